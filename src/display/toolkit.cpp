#include "display/toolkit.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/graphics.h"
#include "graph/graph.h"
#include "platform/cp852.h"
#include "platform/host.h"
#include "platform/keys.h"

namespace display {
namespace {

FatalExitHook fatalExitHook = nullptr;

// Writes one line at the text cursor and moves to the next, as Writeln does; the screen
// scrolls at the bottom.
void WriteLine(platform::TextScreen& screen, std::string_view line) {
    using platform::TextScreen;
    if (screen.cursorRow >= TextScreen::kRows) {
        for (int row = 1; row < TextScreen::kRows; ++row)
            for (int column = 0; column < TextScreen::kColumns; ++column)
                screen.At(column, row - 1) = screen.At(column, row);
        for (int column = 0; column < TextScreen::kColumns; ++column)
            screen.At(column, TextScreen::kRows - 1) = platform::Cell{};
        screen.cursorRow = TextScreen::kRows - 1;
    }
    for (char ch : line) {
        if (screen.cursorColumn >= TextScreen::kColumns) break;
        screen.At(screen.cursorColumn++, screen.cursorRow) =
            platform::Cell{static_cast<std::uint8_t>(ch), 0x07};
    }
    screen.cursorColumn = 0;
    ++screen.cursorRow;
}

enum class AnyKey : bool { No, Yes };

// Until Enter (or any key) is pressed. A closed window also ends the wait, so the program
// cannot hang on a message.
void WaitForKey(platform::Host& host, AnyKey any) {
    for (;;) {
        while (auto event = host.PollEvent()) {
            if (event->type == platform::InputEvent::Type::Quit) return;
            if (event->type == platform::InputEvent::Type::Key &&
                (any == AnyKey::Yes || event->keyCode == platform::kbEnter))
                return;
        }
        host.WaitForEvent(1000);
    }
}

}  // namespace

void SetFatalExitHook(FatalExitHook hook) { fatalExitHook = hook; }

void FailGraphics(std::initializer_list<std::string_view> lines, ClearScreen clear,
                  AwaitEnter await) {
    platform::Host& host = platform::TheHost();
    if (host.Mode() == platform::VideoMode::Graphics) graph::RestoreCrtMode();
    host.SetMode(platform::VideoMode::Text);
    platform::TextScreen& screen = host.Screen();
    if (clear == ClearScreen::Yes) {
        screen.Clear();
        screen.cursorColumn = 0;
        screen.cursorRow = 0;
    }
    for (std::string_view line : lines) {
        WriteLine(screen, line);
        // Also on stderr: a window closes with the program and takes the message along.
        std::fprintf(stderr, "%s\n", platform::Cp852ToUtf8(line).c_str());
    }
    if (await == AwaitEnter::Yes)
        WaitForKey(host, AnyKey::No);
    else if (host.screenClosesWithProgram)
        WaitForKey(host, AnyKey::Yes);  // else the window would close over the message
    if (fatalExitHook) fatalExitHook();
    std::exit(1);
}

}  // namespace display
