#pragma once
// The 80x25 text screen: a character byte (CP852) and an attribute byte per cell.
#include <array>
#include <cstdint>
#include <string>

namespace platform {

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;  // background << 4 | foreground; bit 7 blinks
    bool operator==(const Cell&) const = default;
};

enum class CursorShape : std::uint8_t { Underline, Block };

class TextScreen {
public:
    static constexpr int kColumns = 80;
    static constexpr int kRows = 25;

    Cell& At(int column, int row) { return cells_[Index(column, row)]; }
    const Cell& At(int column, int row) const { return cells_[Index(column, row)]; }
    void Clear(Cell fill = {});

    // The character bytes of one row, or of the whole screen as UTF-8 lines.
    std::string RowText(int row) const;
    std::string ToUtf8() const;
    // Whether the blink phase changes the picture: a visible cursor or a blinking cell.
    bool Blinks() const;

    bool operator==(const TextScreen&) const = default;

    int cursorColumn = 0;
    int cursorRow = 0;
    bool cursorVisible = false;
    CursorShape cursorShape = CursorShape::Underline;

private:
    static std::size_t Index(int column, int row) { return static_cast<std::size_t>(row * kColumns + column); }
    std::array<Cell, kColumns * kRows> cells_{};
};

}  // namespace platform
