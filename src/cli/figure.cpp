/*
 * Turns a list of shapes into either pixels or SVG markup. WriteFigure chooses by the path's
 * extension: Rasterize paints into a Pixels buffer and hands its image to the PNG writer, while
 * FigureSvg writes elements as text. Both go through boxes, then polylines, then labels, so later
 * shapes cover earlier ones and the two outputs must keep the same order. AddLabel cuts a text
 * before storing it, so neither output has to measure it again.
 */
#include "cli/figure.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "cli/tablefiles.h"
#include "graph/font8x8.h"
#include "platform/cp852.h"

namespace cli {

namespace {

class Pixels {
public:
    // The width is widened to size_t before multiplying, so a large figure does not overflow int.
    // The dimensions must not be negative.
    explicit Pixels(const Figure& figure)
        : image_{figure.width, figure.height,
                 std::vector<platform::Rgb>(static_cast<std::size_t>(figure.width) * figure.height, figure.background)} {}

    // Clips to the image. Fill, Line and Text all draw through here, so shapes may reach over the
    // edges without checks of their own.
    void Set(int x, int y, platform::Rgb colour) {
        if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) return;
        image_.pixels[static_cast<std::size_t>(y) * image_.width + x] = colour;
    }
    void Fill(const Box& box) {
        for (int y = box.y; y < box.y + box.height; ++y)
            for (int x = box.x; x < box.x + box.width; ++x) Set(x, y, box.fill);
    }
    // Bresenham; a thicker line is drawn as squares along it.
    void Line(std::pair<int, int> from, std::pair<int, int> to, platform::Rgb colour, int thickness) {
        auto [x, y] = from;
        const auto [x2, y2] = to;
        // dy is kept negative so that one error term serves both axes. From (0,0) to (3,1), dx is
        // 3, dy is -1 and the error starts at 2; the pixels are (0,0), (1,0), (2,1) and (3,1).
        const int dx = std::abs(x2 - x), dy = -std::abs(y2 - y), sx = x < x2 ? 1 : -1, sy = y < y2 ? 1 : -1;
        for (int error = dx + dy;;) {
            // The square grows right and down from the point, so a thick line is not centred on
            // its path.
            for (int i = 0; i < thickness; ++i)
                for (int j = 0; j < thickness; ++j) Set(x + i, y + j, colour);
            if (x == x2 && y == y2) return;
            // Both tests below use this value from before either step, which lets x and y move
            // together on a diagonal.
            const int twice = 2 * error;
            if (twice >= dy) error += dy, x += sx;
            if (twice <= dx) error += dx, y += sy;
        }
    }
    void Text(const Label& label) {
        for (std::size_t i = 0; i < label.text.size(); ++i) {
            // The cast to an unsigned byte keeps characters from 0x80 up from giving a negative
            // index into the font.
            const auto* rows = &graph::kDefaultFont[static_cast<std::uint8_t>(label.text[i]) * std::size_t{graph::kGlyphSize}];
            const int left = label.x + static_cast<int>(i) * graph::kGlyphSize * label.scale;
            for (int row = 0; row < graph::kGlyphSize; ++row)
                for (int column = 0; column < graph::kGlyphSize; ++column)
                    if (rows[row] & (0x80 >> column))
                        Fill({left + column * label.scale, label.y + row * label.scale, label.scale, label.scale, label.colour});
        }
    }
    // Moves the image out, so the object must not be drawn on afterwards.
    platform::RgbImage Take() { return std::move(image_); }

private:
    platform::RgbImage image_;
};

std::string Colour(platform::Rgb rgb) {
    // Seven characters, as in "#FF8000", and the terminating null fill this exactly.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", rgb.r, rgb.g, rgb.b);
    return text;
}

}  // namespace

std::string MarkupEscaped(std::string_view utf8) {
    std::string text;
    for (char c : utf8) {
        if (c == '<') text += "&lt;";
        else if (c == '>') text += "&gt;";
        else if (c == '&') text += "&amp;";
        else if (c == '"') text += "&quot;";
        else text += c;
    }
    return text;
}

std::string FigureSvg(const Figure& figure) {
    const std::string w = std::to_string(figure.width), h = std::to_string(figure.height);
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
                      "\" viewBox=\"0 0 " + w + ' ' + h + "\">\n<rect width=\"" + w + "\" height=\"" + h +
                      "\" fill=\"" + Colour(figure.background) + "\"/>\n";
    for (const Box& box : figure.boxes)
        svg += "<rect x=\"" + std::to_string(box.x) + "\" y=\"" + std::to_string(box.y) + "\" width=\"" +
               std::to_string(box.width) + "\" height=\"" + std::to_string(box.height) + "\" fill=\"" +
               Colour(box.fill) + "\"/>\n";
    for (const Polyline& line : figure.polylines) {
        svg += "<polyline fill=\"none\" stroke=\"" + Colour(line.colour) + "\" stroke-width=\"" +
               std::to_string(line.thickness) + "\" points=\"";
        for (const auto& [x, y] : line.points) svg += std::to_string(x) + ',' + std::to_string(y) + ' ';
        // The space after the last point becomes the closing quote of the attribute.
        svg.back() = '"';
        svg += "/>\n";
    }
    for (const Label& label : figure.labels) {
        // SVG places text by its baseline, a Label by its top. At scale 2 the size is 16 and the
        // baseline is y + 14, one font pixel above the cell's bottom. textLength holds the text to
        // the width the bitmap font would take.
        const int size = graph::kGlyphSize * label.scale;
        svg += "<text x=\"" + std::to_string(label.x) + "\" y=\"" + std::to_string(label.y + size - label.scale) +
               "\" font-family=\"monospace\" font-size=\"" + std::to_string(size) + "\" textLength=\"" +
               std::to_string(static_cast<int>(label.text.size()) * size) + "\" fill=\"" + Colour(label.colour) +
               "\">" + MarkupEscaped(platform::Cp852ToUtf8(label.text)) + "</text>\n";
    }
    return svg + "</svg>\n";
}

void Figure::AddLabel(int x, int y, std::string_view text, platform::Rgb colour, int scale, int room) {
    const int cell = graph::kGlyphSize * scale;
    // One byte is one cell in code page 852, so cutting by bytes is cutting by characters. With a
    // room of 100 and scale 2 a cell is 16 pixels and 6 characters fit. A negative room counts as
    // 0 and adds no label; scale must be at least 1.
    const auto fits = static_cast<std::size_t>(std::max(room, 0) / cell);
    if (fits == 0 || text.empty()) return;
    labels.push_back({x, y, std::string(text.substr(0, fits)), colour, scale});
}

platform::RgbImage Rasterize(const Figure& figure) {
    Pixels pixels(figure);
    for (const Box& box : figure.boxes) pixels.Fill(box);
    for (const Polyline& line : figure.polylines)
        for (std::size_t i = 1; i < line.points.size(); ++i)
            pixels.Line(line.points[i - 1], line.points[i], line.colour, line.thickness);
    for (const Label& label : figure.labels) pixels.Text(label);
    return pixels.Take();
}

namespace {

std::string ExtensionOf(const std::string& path) {
    // Takes the last four characters, dot included; a shorter path gives an empty text, which
    // matches neither format.
    std::string extension = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

}  // namespace

std::string FigurePathProblem(const std::string& path) {
    const std::string extension = ExtensionOf(path);
    return extension == ".png" || extension == ".svg" ? std::string() : path + ": a chart is a .png or a .svg file";
}

std::string WriteFigure(const std::string& path, const Figure& figure) {
    // Checked before any drawing, so past this point an extension other than .png means .svg.
    if (std::string problem = FigurePathProblem(path); !problem.empty()) return problem;
    if (ExtensionOf(path) == ".png") return platform::WritePng(path, Rasterize(figure));
    std::string problem;
    WriteWholeFile(path, FigureSvg(figure), problem);
    return problem;
}

}  // namespace cli
