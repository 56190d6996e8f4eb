#pragma once
// A drawing made of a few shapes, written as PNG (pixels, the built-in 8x8 font) or SVG
// (the same shapes as vector graphics): the timing charts are laid out once for both.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/png.h"

namespace cli {

struct Box {
    int x, y, width, height;
    platform::Rgb fill;
};
struct Polyline {
    std::vector<std::pair<int, int>> points;
    platform::Rgb colour;
    int thickness = 1;
};
// Code page 852 text from its top left corner, in cells of 8 * scale pixels.
struct Label {
    int x, y;
    std::string text;
    platform::Rgb colour;
    int scale = 2;
};

struct Figure {
    int width = 0, height = 0;
    platform::Rgb background{255, 255, 255};
    std::vector<Box> boxes;          // drawn first,
    std::vector<Polyline> polylines; // then lines,
    std::vector<Label> labels;       // then texts

    // A label cut to what fits in `width` pixels.
    void AddLabel(int x, int y, std::string_view text, platform::Rgb colour, int scale, int width);
};

// Why a figure cannot go to `path` (not .png or .svg, in any case); empty when it can.
std::string FigurePathProblem(const std::string& path);
// By the path's extension, .png or .svg; an error text, empty when written.
std::string WriteFigure(const std::string& path, const Figure& figure);

// UTF-8 text as SVG and HTML take it, `<`, `>`, `&` and `"` as entities.
std::string MarkupEscaped(std::string_view utf8);

// The figure as an SVG document, as the .svg file has it.
std::string FigureSvg(const Figure& figure);

// The figure's pixels, as the PNG has them.
platform::RgbImage Rasterize(const Figure& figure);

}  // namespace cli
