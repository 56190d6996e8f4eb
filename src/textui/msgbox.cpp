#include "textui/msgbox.h"

#include <array>
#include <memory>
#include <vector>

#include "textui/app.h"
#include "textui/dialogs.h"

namespace textui {
namespace {

constexpr std::array<std::string_view, 4> kTitles = {"Warning", "Error", "Information", "Confirm"};
constexpr std::array<std::string_view, 4> kButtonNames = {"~Y~es", "~N~o", "O~K~", "Cancel"};
constexpr std::array<std::uint16_t, 4> kButtonCommands = {cmYes, cmNo, cmOK, cmCancel};
constexpr int kButtonWidth = 10, kButtonHeight = 2, kButtonGap = 2;

}  // namespace

std::uint16_t MessageBoxRect(const TRect& r, std::string_view message, std::uint16_t options,
                             std::uint16_t helpCtx) {
    auto dialog = std::make_unique<TDialog>(r, kTitles[options & 3]);
    dialog->helpCtx = helpCtx;
    dialog->Insert(std::make_unique<TStaticText>(TRect(3, 2, dialog->size.x - 2, dialog->size.y - 3), message));
    std::vector<std::unique_ptr<TButton>> buttons;
    for (std::size_t i = 0; i < kButtonNames.size(); ++i)
        if (options & (0x0100 << i))
            buttons.push_back(std::make_unique<TButton>(TRect(0, 0, kButtonWidth, kButtonHeight), kButtonNames[i],
                                                        kButtonCommands[i], bfNormal));
    const int rowWidth = static_cast<int>(buttons.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
    int x = (dialog->size.x - rowWidth) / 2;
    for (auto& button : buttons) {
        TButton* placed = dialog->Insert(std::move(button));
        placed->MoveTo(x, dialog->size.y - 3);
        x += kButtonWidth + kButtonGap;
    }
    dialog->SelectNext(false);
    TGroup* owner = TProgram::deskTop ? static_cast<TGroup*>(TProgram::deskTop) : TProgram::application;
    return owner ? owner->ExecView(dialog.get()) : cmCancel;
}

std::uint16_t MessageBox(std::string_view message, std::uint16_t options, std::uint16_t helpCtx) {
    TRect r(0, 0, 40, 9);
    if (const TGroup* desk = TProgram::deskTop) r.Move((desk->size.x - r.b.x) / 2, (desk->size.y - r.b.y) / 2);
    return MessageBoxRect(r, message, options, helpCtx);
}

}  // namespace textui
