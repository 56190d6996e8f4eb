/*
 * Shows a message on the bottom screen line and blocks until the user answers it. SystemError
 * saves the line's cells and the cursor's visibility, draws over them, polls the host until
 * AnswerOf recognises an answer, and then restores what it saved. It writes straight to the screen
 * cells and runs its own event loop, so events that are no answer are dropped while it waits.
 */
#include "tables/systemerror.h"

#include <array>
#include <optional>

#include "platform/host.h"
#include "textui/app.h"
#include "textui/drivers.h"

namespace tables {

namespace {

constexpr std::string_view kAnswers = "~Enter~ Retry  ~Esc~ Cancel";
constexpr int kAnswersEnd = 79;  // the answers end at column 78

// White and yellow on red; plain reverse on a monochrome screen.
std::uint16_t LineAttributes() {
    // The low byte colours the message and the plain text, the high byte the key names between
    // tildes.
    return textui::TProgram::appPalette == textui::apMonochrome ? 0x7070 : 0x4E4F;
}

std::optional<ErrorAnswer> AnswerOf(const platform::InputEvent& input) {
    using Type = platform::InputEvent::Type;
    if (input.type == Type::Quit) {
        // The poll has already consumed the quit event, so the quit is requested anew for the
        // program's own loop to see.
        platform::Host::RequestQuit();
        return ErrorAnswer::Cancel;
    }
    if (input.type != Type::Key) return std::nullopt;
    if (input.keyCode == platform::kbEnter) return ErrorAnswer::Retry;
    if (input.keyCode == platform::kbEsc) return ErrorAnswer::Cancel;
    return std::nullopt;
}

}  // namespace

ErrorAnswer SystemError(std::string_view message) {
    platform::Host& host = platform::TheHost();
    platform::TextScreen& screen = host.Screen();
    constexpr int kRow = platform::TextScreen::kRows - 1;
    constexpr int kColumns = platform::TextScreen::kColumns;

    std::array<platform::Cell, kColumns> saved;
    for (int x = 0; x < kColumns; ++x) saved[static_cast<std::size_t>(x)] = screen.At(x, kRow);
    const bool cursorWasVisible = screen.cursorVisible;

    const std::uint16_t attributes = LineAttributes();
    textui::TDrawBuffer line;
    line.MoveChar(0, ' ', static_cast<std::uint8_t>(attributes & 0xFF), kColumns);
    line.MoveStr(1, message, static_cast<std::uint8_t>(attributes & 0xFF));
    // Drawn after the message, so the answers stay readable over a long one. Their 23 visible
    // characters, tildes not counted, start at column 56.
    line.MoveCStr(kAnswersEnd - textui::CStrLen(kAnswers), kAnswers, attributes);
    for (int x = 0; x < kColumns; ++x) {
        // A buffer cell holds the character in its low byte and the attribute in its high byte.
        const std::uint16_t cell = line[x];
        screen.At(x, kRow) = {static_cast<std::uint8_t>(cell & 0xFF), static_cast<std::uint8_t>(cell >> 8)};
    }
    screen.cursorVisible = false;

    std::optional<ErrorAnswer> answer;
    while (!answer) {
        if (auto input = host.PollEvent()) answer = AnswerOf(*input);
        else host.WaitForEvent(55);
    }

    for (int x = 0; x < kColumns; ++x) screen.At(x, kRow) = saved[static_cast<std::size_t>(x)];
    screen.cursorVisible = cursorWasVisible;
    return *answer;
}

}  // namespace tables
