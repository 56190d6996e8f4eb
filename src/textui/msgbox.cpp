/*
 * Builds a dialog with a message and a centred row of buttons, runs it modally and returns the
 * resulting command. The public functions differ only in where the bounds and buttons come from;
 * RunBox does the work for them.
 */
#include "textui/msgbox.h"

#include <array>
#include <memory>
#include <vector>

#include "textui/app.h"
#include "textui/dialogs.h"

namespace textui {
namespace {

// Indexed by the low two bits of the flags, in the order of mfWarning to mfConfirmation.
constexpr std::array<std::string_view, 4> kTitles = {"Warning", "Error", "Information", "Confirm"};
// Entry i belongs to flag 0x0100 << i, so the order must match the mf...Button values.
constexpr std::array<TMessageButton, 4> kStandardButtons = {
    {{"~Y~es", cmYes}, {"~N~o", cmNo}, {"O~K~", cmOK}, {"Cancel", cmCancel}}};
constexpr int kButtonWidth = 10, kButtonHeight = 2, kButtonGap = 2;

TRect CentredBox() {
    TRect r(0, 0, 40, 9);
    // A desktop of 80x23 puts the box at (20, 7). Without a desktop it stays at (0, 0).
    if (const TGroup* desk = TProgram::deskTop) r.Move((desk->size.x - r.b.x) / 2, (desk->size.y - r.b.y) / 2);
    return r;
}

std::uint16_t RunBox(const TRect& r, std::string_view message, std::uint16_t kind,
                     std::span<const TMessageButton> buttons, std::uint16_t helpCtx) {
    // The mask drops the button flags and keeps the index within the titles.
    auto dialog = std::make_unique<TDialog>(r, kTitles[kind & 3]);
    dialog->helpCtx = helpCtx;
    dialog->Insert(std::make_unique<TStaticText>(TRect(3, 2, dialog->size.x - 2, dialog->size.y - 3), message));
    // Two buttons take 2 * 12 - 2 = 22 cells, so in a width of 40 they start at x = 9 and 21.
    const int rowWidth = static_cast<int>(buttons.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
    int x = (dialog->size.x - rowWidth) / 2;
    for (const TMessageButton& button : buttons) {
        TButton* placed = dialog->Insert(std::make_unique<TButton>(TRect(0, 0, kButtonWidth, kButtonHeight),
                                                                   button.label, button.command, bfNormal));
        placed->MoveTo(x, dialog->size.y - 3);
        x += kButtonWidth + kButtonGap;
    }
    // Done after the buttons are in, to leave the focus on the first.
    dialog->SelectNext(false);
    TGroup* owner = TProgram::deskTop ? static_cast<TGroup*>(TProgram::deskTop) : TProgram::application;
    // With neither desktop nor application the box is not shown and counts as cancelled.
    return owner ? owner->ExecView(dialog.get()) : cmCancel;
}

}  // namespace

std::uint16_t MessageBoxRect(const TRect& r, std::string_view message, std::uint16_t options,
                             std::uint16_t helpCtx) {
    // mfError | mfOKCancel is 0x0C01: title "Error", then OK and Cancel.
    std::vector<TMessageButton> buttons;
    for (std::size_t i = 0; i < kStandardButtons.size(); ++i)
        if (options & (0x0100 << i)) buttons.push_back(kStandardButtons[i]);
    return RunBox(r, message, options, buttons, helpCtx);
}

std::uint16_t MessageBox(std::string_view message, std::uint16_t options, std::uint16_t helpCtx) {
    return MessageBoxRect(CentredBox(), message, options, helpCtx);
}

std::uint16_t MessageBox(std::string_view message, std::uint16_t kind, std::span<const TMessageButton> buttons,
                         std::uint16_t helpCtx) {
    return RunBox(CentredBox(), message, kind, buttons, helpCtx);
}

}  // namespace textui
