#pragma once
// Pixel painting in absolute screen coordinates, clipped to a rectangle: the drawing
// work behind the library's calls.
#include <cstdint>

#include "graph/graph.h"
#include "platform/framebuffer.h"

namespace graph {

struct ClipRect {
    int left = 0, top = 0, right = 0, bottom = 0;  // edges included
};

class Canvas {
public:
    Canvas(platform::FrameBuffer& frame, ClipRect clip);

    void Plot(int x, int y, std::uint8_t colour);
    // Pattern bits come from screen x mod 8 and y mod 8, so neighbouring bars line up;
    // set bits take `colour`, clear bits `background`.
    void FillRect(int x1, int y1, int x2, int y2, const FillPatternType& pattern, std::uint8_t colour,
                  std::uint8_t background);
    void FillSolid(int x1, int y1, int x2, int y2, std::uint8_t colour);
    // The pattern starts again with bit 15 at each line's first pixel; a thick line is
    // three lines side by side across the minor axis.
    void Line(int x1, int y1, int x2, int y2, std::uint16_t pattern, int thickness, std::uint8_t colour);
    // Ellipse outline from `startAngle` to `endAngle` degrees, counter-clockwise from
    // three o'clock; a thick arc adds the radii one less and one more.
    void Arc(int cx, int cy, int startAngle, int endAngle, int radiusX, int radiusY, int thickness,
             std::uint8_t colour);

private:
    void ArcOnce(int cx, int cy, int startAngle, int endAngle, int radiusX, int radiusY, std::uint8_t colour);

    platform::FrameBuffer& frame_;
    ClipRect clip_;
};

}  // namespace graph
