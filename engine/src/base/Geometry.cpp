/*
 * Does the plane geometry: distances, rectangle tests, and affine transforms that are applied,
 * chained and inverted.
 */
#include "eng/Geometry.h"

#include <algorithm>
#include <cmath>

namespace eng {

float Vec2::length() const {
    return std::sqrt(x * x + y * y);
}

float distance(Point a, Point b) {
    return (a - b).length();
}

bool Rect::containsPoint(Point p) const {
    return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
}

bool Rect::intersectsRect(const Rect& r) const {
    // Rectangles that merely share an edge do not intersect, although containsPoint counts edge
    // points as inside.
    return !(maxX() <= r.minX() || r.maxX() <= minX() || maxY() <= r.minY() || r.maxY() <= minY());
}

Rect AffineTransform::apply(const Rect& r) const {
    // All four corners are needed because rotation or skew can make any of them the extreme one;
    // the result is the upright box around them.
    const Point p[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                        apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Point& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

AffineTransform AffineTransform::concat(const AffineTransform& t) const {
    // Applies this transform first and t second: the translation (tx, ty) is itself carried
    // through t before t's own is added.
    return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
            c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

AffineTransform AffineTransform::inverse() const {
    const float det = a * d - b * c;
    if (det == 0) return {};  // a collapsed node maps nothing back; identity is harmless
    const float k = 1.0f / det;
    return {k * d, -k * b, -k * c, k * a, k * (c * ty - d * tx), k * (b * tx - a * ty)};
}

}  // namespace eng
