#pragma once
// Points and rectangles of the text screen. A rectangle covers [a, b): columns a.x .. b.x-1
// and rows a.y .. b.y-1.
#include <algorithm>

namespace textui {

struct TPoint {
    int x = 0, y = 0;
    TPoint& operator+=(TPoint other) { x += other.x; y += other.y; return *this; }
    TPoint& operator-=(TPoint other) { x -= other.x; y -= other.y; return *this; }
    friend TPoint operator+(TPoint a, TPoint b) { return a += b; }
    friend TPoint operator-(TPoint a, TPoint b) { return a -= b; }
    friend bool operator==(TPoint, TPoint) = default;
};

struct TRect {
    TPoint a, b;
    TRect() = default;
    TRect(int ax, int ay, int bx, int by) : a{ax, ay}, b{bx, by} {}
    TRect(TPoint topLeft, TPoint bottomRight) : a(topLeft), b(bottomRight) {}

    void Move(int dx, int dy) { a.x += dx; a.y += dy; b.x += dx; b.y += dy; }
    void Grow(int dx, int dy) { a.x -= dx; a.y -= dy; b.x += dx; b.y += dy; }
    // Intersection; an empty result may have a > b.
    void Intersect(const TRect& r) {
        a.x = std::max(a.x, r.a.x); a.y = std::max(a.y, r.a.y);
        b.x = std::min(b.x, r.b.x); b.y = std::min(b.y, r.b.y);
    }
    bool Contains(TPoint p) const { return p.x >= a.x && p.x < b.x && p.y >= a.y && p.y < b.y; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

}  // namespace textui
