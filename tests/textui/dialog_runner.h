#pragma once
// Dialog tests run on the real event loop: input is pushed through the headless host, and
// whenever it runs dry the program keeps a copy of the screen and cancels the innermost
// modal view. So every run ends, and a test can look at what was shown at each pause.
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp852.h"
#include "platform/host.h"
#include "support/headless_fixture.h"
#include "textui/app.h"
#include "textui/history.h"

namespace textui_testing {

class PausingApp : public textui::TApplication {
public:
    PausingApp() { InitViews(); }

    void Idle() override {
        pauses.push_back(platform::TheHost().Screen());
        TopView()->EndModal(textui::cmCancel);
    }

    std::vector<platform::TextScreen> pauses;
};

class DialogTest : public testing_support::HeadlessTest {
protected:
    DialogTest() { textui::ClearHistory(); }
    ~DialogTest() override { textui::ClearHistory(); }

    void Keys(std::initializer_list<platform::KeyCode> keys) {
        for (platform::KeyCode key : keys) host().PushKey(key);
    }
    // CP852 characters as typed keys.
    void Type(std::string_view text) {
        for (char c : text) host().PushKey(static_cast<platform::KeyCode>(static_cast<unsigned char>(c)));
    }
    void Click(int column, int row, bool doubleClick = false) {
        auto down = platform::InputEvent::Mouse(platform::InputEvent::Type::MouseDown, column, row,
                                                platform::kMouseLeft);
        down.doubleClick = doubleClick;
        host().PushEvent(down);
        host().PushEvent(platform::InputEvent::Mouse(platform::InputEvent::Type::MouseUp, column, row, 0));
    }
    std::uint16_t Run(textui::TView& view) { return textui::TProgram::deskTop->ExecView(&view); }

    // A row of the screen at a pause (CP852 bytes), or of the screen now.
    std::string PauseRow(std::size_t pause, int row) const {
        return pause < app->pauses.size() ? app->pauses[pause].RowText(row) : std::string();
    }
    std::string ScreenText(std::size_t pause) const {
        return pause < app->pauses.size() ? app->pauses[pause].ToUtf8() : std::string();
    }

    std::unique_ptr<PausingApp> app = std::make_unique<PausingApp>();
};

}  // namespace textui_testing
