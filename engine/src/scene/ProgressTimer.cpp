/*
 * Draws a sprite cut down to the part that a percentage uncovers. The sprite is retained but not
 * added as a child, so content size and opacity are copied between it and this node by hand. The
 * setters clamp their input, visibleRect() turns percentage, midpoint and change rate into a
 * rectangle in node space, and draw() cuts the sprite's quad to it and emits one quad.
 */
#include "eng/ProgressTimer.h"

#include <algorithm>

#include "eng/Create.h"
#include "eng/Renderer.h"
#include "eng/Sprite.h"
#include "eng/TreeDump.h"

namespace eng {
namespace {
float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
// Interpolates a corner attribute across the quad (it is affine in x and y).
float bilinear(const float c[4], float fx, float fy) {
    const float bottom = c[0] + (c[1] - c[0]) * fx;
    const float top = c[2] + (c[3] - c[2]) * fx;
    return bottom + (top - bottom) * fy;
}
}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    return createObject<ProgressTimer>(sprite);
}

bool ProgressTimer::init(Sprite* sprite) {
    setAnchorPoint({0.5f, 0.5f});
    setSprite(sprite);
    return true;
}

ProgressTimer::~ProgressTimer() {
    if (sprite_) sprite_->release();
}

void ProgressTimer::setSprite(Sprite* s) {
    if (s == sprite_) return;
    // The new sprite is retained before the old one is released, as the old one may hold the last
    // other reference to it.
    if (s) s->retain();
    if (sprite_) sprite_->release();
    sprite_ = s;
    // draw() takes its colours from the sprite's vertexColor(), so a sprite set later must pick up
    // this node's opacity here.
    if (s) s->setOpacity(opacity());
    setContentSize(s ? s->contentSize() : Size{});
}

void ProgressTimer::setOpacity(std::uint8_t o) {
    Node::setOpacity(o);
    if (sprite_) sprite_->setOpacity(o);
}

void ProgressTimer::setMidpoint(Point m) {
    midpoint_ = {clamp01(m.x), clamp01(m.y)};
}

void ProgressTimer::setBarChangeRate(Point r) {
    rate_ = {clamp01(r.x), clamp01(r.y)};
}

void ProgressTimer::setPercentage(float p) {
    percentage_ = std::clamp(p, 0.0f, 100.0f);
}

Rect ProgressTimer::visibleRect() const {
    const float alpha = percentage_ / 100.0f;
    // Along an axis: the covered fraction, placed so that it grows out of the midpoint.
    const auto span = [alpha](float mid, float rate, float& lo, float& hi) {
        // A rate of 0 keeps the axis fully covered at any percentage, and a rate of 1 makes the
        // cover equal alpha. At 25 percent with rate 1 and midpoint 0.5, cover is 0.25, lo 0.375
        // and hi 0.625, so a node 200 wide shows x from 75 to 125.
        const float cover = 1.0f - rate * (1.0f - alpha);
        lo = mid * (1.0f - cover);
        hi = lo + cover;
    };
    float x0, x1, y0, y1;
    span(midpoint_.x, rate_.x, x0, x1);
    span(midpoint_.y, rate_.y, y0, y1);
    const Size s = contentSize();
    return {x0 * s.width, y0 * s.height, (x1 - x0) * s.width, (y1 - y0) * s.height};
}

void ProgressTimer::draw(Renderer& r) {
    if (!sprite_ || !sprite_->texture()) return;
    const SpriteQuad& q = sprite_->quad();
    const Rect vis = visibleRect();
    // The sprite's drawn rectangle (it may be trimmed) cut to the visible part.
    const float qx0 = std::min(q.x0, q.x1), qx1 = std::max(q.x0, q.x1);
    const float qy0 = std::min(q.y0, q.y1), qy1 = std::max(q.y0, q.y1);
    const float x0 = std::max(qx0, vis.minX()), x1 = std::min(qx1, vis.maxX());
    const float y0 = std::max(qy0, vis.minY()), y1 = std::min(qy1, vis.maxY());
    // Rejecting an empty quad here also keeps w and h below from being zero divisors.
    if (x1 <= x0 || y1 <= y0 || qx1 <= qx0 || qy1 <= qy0) return;

    // Corner attributes are given for (x0, y0)..(x1, y1) of the quad as stored.
    const float w = q.x1 - q.x0, h = q.y1 - q.y0;
    const float xs[4] = {x0, x1, x0, x1};
    const float ys[4] = {y0, y0, y1, y1};
    const AffineTransform& t = r.transform();
    const std::uint8_t* c = sprite_->vertexColor();
    QuadVertices* out = r.addQuad(sprite_->texture(), sprite_->blendFunc());
    for (int i = 0; i < 4; ++i) {
        // Measured from the stored corner with signed w and h, so the fractions also hold for a
        // quad whose x1 is less than its x0.
        const float fx = (xs[i] - q.x0) / w, fy = (ys[i] - q.y0) / h;
        Vertex& v = out->v[i];
        v.x = t.a * xs[i] + t.c * ys[i] + t.tx;
        v.y = t.b * xs[i] + t.d * ys[i] + t.ty;
        v.u = bilinear(q.u, fx, fy);
        v.v = bilinear(q.v, fx, fy);
        v.r = c[0], v.g = c[1], v.b = c[2], v.a = c[3];
    }
}

void ProgressTimer::describe(JsonWriter& out) const {
    Node::describe(out);
    out.field("percent", static_cast<double>(percentage_));
    out.field("midpoint", midpoint_);
    out.field("barChangeRate", rate_);
}

}  // namespace eng
