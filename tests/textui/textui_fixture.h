#pragma once
// A program on the headless host, driven by pushed host events. The program records the
// commands it sees and can take screen snapshots in the middle of a run.
#include <memory>
#include <string>
#include <vector>

#include "platform/cp852.h"
#include "platform/host.h"
#include "support/headless_fixture.h"
#include "textui/app.h"

namespace textui_testing {

// A key no keyboard sends: the test program takes a snapshot when it arrives.
inline constexpr platform::KeyCode kSnapshotKey = 0xFE00;

struct Snapshot {
    platform::TextScreen screen;
    std::uint16_t helpCtx = 0;
};

class TestProgram : public textui::TApplication {
public:
    void GetEvent(textui::TEvent& event) override {
        TApplication::GetEvent(event);
        if (event.what == textui::evKeyDown && event.keyDown.keyCode == kSnapshotKey) {
            snapshots.push_back({platform::TheHost().Screen(), GetHelpCtx()});
            event.what = textui::evNothing;
        }
        if (event.what == textui::evCommand) commandsSeen.push_back(event.message.command);
    }
    void HandleEvent(textui::TEvent& event) override {
        TApplication::HandleEvent(event);
        if (event.what == textui::evCommand) {
            commandsLeft.push_back(event.message.command);
            ClearEvent(event);
        }
    }

    std::vector<std::uint16_t> commandsSeen;  // commands that reached GetEvent, in order
    std::vector<std::uint16_t> commandsLeft;  // commands nothing else handled
    std::vector<Snapshot> snapshots;
};

class ProgramTest : public testing_support::HeadlessTest {
protected:
    using Type = platform::InputEvent::Type;

    // Builds the program `T` (a TestProgram) with its views.
    template <class T = TestProgram>
    T& Start() {
        auto program = std::make_unique<T>();
        T& raw = *program;
        program_ = std::move(program);
        program_->InitViews();
        return raw;
    }
    TestProgram& program() { return *program_; }
    void Stop() { program_.reset(); }
    textui::TDeskTop& desk() { return *textui::TProgram::deskTop; }

    void Key(platform::KeyCode code, std::uint8_t shift = 0) { host().PushKey(code, shift); }
    void Keys(std::initializer_list<platform::KeyCode> codes) {
        for (platform::KeyCode code : codes) Key(code);
    }
    void Mouse(Type type, int column, int row, std::uint8_t buttons = platform::kMouseLeft) {
        host().PushEvent(platform::InputEvent::Mouse(type, column, row, buttons));
    }
    void Click(int column, int row, std::uint8_t buttons = platform::kMouseLeft) {
        Mouse(Type::MouseDown, column, row, buttons);
        Mouse(Type::MouseUp, column, row, 0);
    }
    void TakeSnapshot() { Key(kSnapshotKey); }
    // Ends whatever runs once the pushed events are used up, so no test can hang.
    void QuitAfterInput() {
        platform::InputEvent quit;
        quit.type = Type::Quit;
        host().PushEvent(quit);
    }
    void RunProgram() {
        QuitAfterInput();
        program_->Run();
        DrainInput();
    }
    // Drops what a run left unread (such as the closing Quit).
    void DrainInput() {
        while (host().PollEvent()) {}
    }

    const platform::Cell& CellAt(int column, int row) { return host().Screen().At(column, row); }
    // Screen text as UTF-8, control bytes as the glyphs the screen shows.
    std::string Text(int column, int row, int length) { return Text(host().Screen(), column, row, length); }
    static std::string Text(const platform::TextScreen& screen, int column, int row, int length) {
        std::string out;
        for (int c = column; c < column + length; ++c)
            platform::AppendUtf8(out, platform::Cp852GlyphToUnicode(screen.At(c, row).ch));
        return out;
    }

    ~ProgramTest() override { program_.reset(); }

private:
    std::unique_ptr<TestProgram> program_;
};

}  // namespace textui_testing
