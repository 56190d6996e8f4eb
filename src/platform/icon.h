#pragma once
// The program's icon, drawn at any size: the card's green board with a table on a blue
// screen and a traffic light. The window shows it, and the installation puts it in the
// desktop's icon theme.
#include <cstdint>
#include <vector>

namespace platform {

struct RgbaImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // row by row, 4 bytes a pixel, not premultiplied
};

RgbaImage ProgramIcon(int size);

}  // namespace platform
