/*
 * Turns lines, arcs and filled rectangles into palette-index pixels of a frame buffer. Lines and
 * arcs compute their points and hand them to Plot, which drops those outside the clip; fills cut
 * their rectangle once and write straight into the rows. Arcs walk one quadrant, mirror its points
 * into the other three and keep those within the angle range. Both paths rely on the constructor
 * having cut the clip down to the frame, since neither checks the frame's size again.
 */
#include "graph/raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

namespace graph {
namespace {

// Whether the angle (degrees, 0..360) lies on the arc from start to end.
class AngleRange {
public:
    AngleRange(int startAngle, int endAngle) {
        // A span of a whole turn or more has to be caught before the ends are normalised: 0 to 450
        // would shrink to 0 to 90.
        full_ = endAngle - startAngle >= 360 || startAngle - endAngle >= 360;
        start_ = Normalised(startAngle);
        end_ = Normalised(endAngle);
        // Arc(0, 360) is the full circle although both ends normalise to 0.
        if (start_ == end_ && startAngle != endAngle) full_ = true;
    }
    bool Contains(double angle) const {
        if (full_) return true;
        if (start_ <= end_) return angle >= start_ && angle <= end_;
        // The range passes through 0: from 300 to 60 it takes in 330 and 30 but not 180.
        return angle >= start_ || angle <= end_;
    }

private:
    // The % operator keeps the dividend's sign, hence the second round: -90 stays -90, then
    // becomes 270.
    static int Normalised(int angle) { return ((angle % 360) + 360) % 360; }
    bool full_ = false;
    int start_ = 0, end_ = 0;
};

// Halves away from zero; `denominator` is positive.
std::int64_t RoundedDivision(std::int64_t numerator, std::int64_t denominator) {
    // Adding half the denominator before dividing rounds to nearest: -3 over 2 gives (6 + 2) / 4 =
    // 2, then -2.
    const std::int64_t magnitude = (2 * std::abs(numerator) + denominator) / (2 * denominator);
    return numerator < 0 ? -magnitude : magnitude;
}

double AngleOf(int dx, int dyUp) {
    if (dx == 0 && dyUp == 0) return 0;
    double degrees = std::atan2(dyUp, dx) * 180.0 / std::numbers::pi;
    // atan2 gives -180 to 180, but AngleRange compares from 0 upwards: straight down arrives as
    // -90 and becomes 270.
    if (degrees < 0) degrees += 360;
    return degrees;
}

// Calls f(dx, dy) for the first-quadrant points of the ellipse (midpoint algorithm,
// decision values scaled by 4 to stay in integers).
template <typename F>
void QuadrantPoints(int rx, int ry, F f) {
    if (rx == 0 || ry == 0) {
        for (int x = 0; x <= rx; ++x) f(x, 0);
        for (int y = 0; y <= ry; ++y) f(0, y);
        return;
    }
    const std::int64_t rx2 = std::int64_t{rx} * rx, ry2 = std::int64_t{ry} * ry;
    std::int64_t x = 0, y = ry;
    std::int64_t px = 0, py = 2 * rx2 * y;
    std::int64_t p = 4 * ry2 - 4 * rx2 * ry + rx2;
    // While px < py the curve is flatter than 45 degrees, so x moves at each step and p decides
    // whether y drops too. Radii 2 and 2 give (0, 2) and (1, 2) here, then (2, 1) and (2, 0) in
    // the steep loop.
    while (px < py) {
        f(static_cast<int>(x), static_cast<int>(y));
        ++x;
        px += 2 * ry2;
        if (p < 0) {
            p += 4 * (ry2 + px);
        } else {
            --y;
            py -= 2 * rx2;
            p += 4 * (ry2 + px - py);
        }
    }
    // From here y moves at each step, so the decision value is worked out afresh for the midpoint
    // (x + 1/2, y - 1); the scale of 4 turns the half into 2x + 1.
    p = ry2 * (2 * x + 1) * (2 * x + 1) + 4 * rx2 * (y - 1) * (y - 1) - 4 * rx2 * ry2;
    while (y >= 0) {
        f(static_cast<int>(x), static_cast<int>(y));
        --y;
        py -= 2 * rx2;
        if (p > 0) {
            p += 4 * (rx2 - py);
        } else {
            ++x;
            px += 2 * ry2;
            p += 4 * (rx2 - py + px);
        }
    }
}

}  // namespace

Canvas::Canvas(platform::FrameBuffer& frame, ClipRect clip) : frame_(frame), clip_(clip) {
    clip_.left = std::max(clip_.left, 0);
    clip_.top = std::max(clip_.top, 0);
    clip_.right = std::min(clip_.right, frame.Width() - 1);
    clip_.bottom = std::min(clip_.bottom, frame.Height() - 1);
}

void Canvas::Plot(int x, int y, std::uint8_t colour) {
    if (x < clip_.left || x > clip_.right || y < clip_.top || y > clip_.bottom) return;
    frame_.Set(x, y, colour);
}

void Canvas::FillRect(int x1, int y1, int x2, int y2, const FillPatternType& pattern, std::uint8_t colour,
                      std::uint8_t background) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const int left = std::max(x1, clip_.left), right = std::min(x2, clip_.right);
    const int top = std::max(y1, clip_.top), bottom = std::min(y2, clip_.bottom);
    // Otherwise DrawRow would be asked for a reversed range; an empty height simply skips the
    // loop.
    if (left > right) return;
    for (int y = top; y <= bottom; ++y) {
        const std::uint8_t bits = pattern[static_cast<std::size_t>(y & 7)];
        std::array<std::uint8_t, 8> rowColours{};
        for (std::size_t bit = 0; bit < rowColours.size(); ++bit)
            rowColours[bit] = (bits & (0x80 >> bit)) ? colour : background;
        std::uint8_t* row = frame_.DrawRow(y, left, right + 1);
        // The row is indexed by absolute x, not from left. With pattern bits 0x0F, x = 12 picks
        // entry 4, the colour, and x = 10 entry 2, the background.
        for (int x = left; x <= right; ++x) row[x] = rowColours[static_cast<std::size_t>(x & 7)];
    }
}

void Canvas::FillSolid(int x1, int y1, int x2, int y2, std::uint8_t colour) {
    static constexpr FillPatternType kSolid = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    FillRect(x1, y1, x2, y2, kSolid, colour, colour);
}

void Canvas::Line(int x1, int y1, int x2, int y2, std::uint16_t pattern, int thickness, std::uint8_t colour) {
    const bool xMajor = std::abs(x2 - x1) >= std::abs(y2 - y1);
    const int majorStart = xMajor ? x1 : y1, majorEnd = xMajor ? x2 : y2;
    const int minorStart = xMajor ? y1 : x1, minorEnd = xMajor ? y2 : x2;
    const int majorStep = majorStart <= majorEnd ? 1 : -1;
    const std::int64_t steps = std::abs(majorEnd - majorStart);
    const std::int64_t minorDelta = minorEnd - minorStart;
    const int half = thickness > 1 ? thickness / 2 : 0;

    // Only the steps whose major coordinate lies inside the clip range can show, so a
    // line reaching far outside costs no more than its visible part.
    const int low = xMajor ? clip_.left : clip_.top, high = xMajor ? clip_.right : clip_.bottom;
    // Steps count from the line's own start, so clipping does not shift the dashes: from x = -100
    // to 100 with the clip starting at 0, first is 100 and the pattern goes on at 100 & 15 = 4.
    const std::int64_t first = std::max<std::int64_t>(0, majorStep > 0 ? low - majorStart : majorStart - high);
    const std::int64_t last = std::min<std::int64_t>(steps, majorStep > 0 ? high - majorStart : majorStart - low);
    for (std::int64_t i = first; i <= last; ++i) {
        if (!(pattern & (0x8000 >> (i & 15)))) continue;
        const int major = majorStart + static_cast<int>(i) * majorStep;
        // The pixel nearest to the ideal line.
        const int minor = minorStart + (steps == 0 ? 0 : static_cast<int>(RoundedDivision(i * minorDelta, steps)));
        for (int offset = -half; offset <= half; ++offset) {
            if (xMajor) Plot(major, minor + offset, colour);
            else Plot(minor + offset, major, colour);
        }
    }
}

void Canvas::Arc(int cx, int cy, int startAngle, int endAngle, int radiusX, int radiusY, int thickness,
                 std::uint8_t colour) {
    ArcOnce(cx, cy, startAngle, endAngle, radiusX, radiusY, colour);
    if (thickness <= 1) return;
    // At radius 0 there is no inner ring, as its radius would be negative.
    if (radiusX > 0 && radiusY > 0) ArcOnce(cx, cy, startAngle, endAngle, radiusX - 1, radiusY - 1, colour);
    ArcOnce(cx, cy, startAngle, endAngle, radiusX + 1, radiusY + 1, colour);
}

void Canvas::ArcOnce(int cx, int cy, int startAngle, int endAngle, int radiusX, int radiusY, std::uint8_t colour) {
    const AngleRange range(startAngle, endAngle);
    QuadrantPoints(radiusX, radiusY, [&](int dx, int dy) {
        // Screen y grows downwards, angles count upwards.
        const std::pair<int, int> mirrored[] = {{dx, dy}, {-dx, dy}, {-dx, -dy}, {dx, -dy}};
        for (const auto& [mx, my] : mirrored)
            if (range.Contains(AngleOf(mx, my))) Plot(cx + mx, cy - my, colour);
    });
}

}  // namespace graph
