/*
 * Draws a rectangle of a texture, with support for trimmed and turned atlas frames, flips and
 * tinting. Changes to texture, region or flips go through updateQuad(), which works out corner
 * positions and texture coordinates once, so draw() merely transforms them. Opacity and colour are
 * likewise folded into vertexColor_ when set. draw() emits the whole quad, the parts the texture
 * reports as shown, or the rectangles given by setDrawRects(), each through emitQuad().
 */
#include "eng/Sprite.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "eng/Create.h"
#include "eng/SpriteFrame.h"
#include "eng/Texture.h"
#include "eng/TextureCache.h"
#include "eng/TreeDump.h"

namespace eng {

Sprite* Sprite::create() {
    return createObject<Sprite>();
}

Sprite* Sprite::create(std::string_view file) {
    Texture2D* t = TextureCache::instance().addImage(file);
    Sprite* s = createObject<Sprite>(t, Rect{{0, 0}, t->size()});
    // The requested name is kept even when the texture is a placeholder.
    if (s) s->source_ = std::string(file);
    return s;
}

Sprite* Sprite::create(std::string_view file, const Rect& rect) {
    Texture2D* t = TextureCache::instance().addImage(file);
    // A placeholder has its own size: show all of it rather than a stray corner.
    Sprite* s = createObject<Sprite>(t, t->isPlaceholder() ? Rect{{0, 0}, t->size()} : rect);
    if (s) s->source_ = std::string(file);
    return s;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    if (!texture) return nullptr;
    return createObject<Sprite>(texture, Rect{{0, 0}, texture->size()});
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createObject<Sprite>(texture, rect);
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* s = new Sprite();
    // A null frame makes this fail, and the sprite is then deleted directly, as it has not yet
    // been handed to autorelease.
    if (s->initWithSpriteFrame(frame)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

Sprite* Sprite::createWithSpriteFrameName(std::string_view name) {
    SpriteFrame* f = SpriteFrameCache::instance().spriteFrameByName(name);
    Sprite* s = nullptr;
    if (f) {
        s = createWithSpriteFrame(f);
    } else {
        // An unknown name still yields a sprite, showing the placeholder at its full size.
        Texture2D* p = TextureCache::instance().placeholder();
        s = createObject<Sprite>(p, Rect{{0, 0}, p->size()});
    }
    if (s) s->source_ = std::string(name);
    return s;
}

bool Sprite::init() {
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    if (!texture) return false;
    setTexture(texture);
    setTextureRect(rect);
    return true;
}

bool Sprite::init(Texture2D* texture, const Rect& rect) {
    return initWithTexture(texture, rect);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    setSpriteFrame(frame);
    return true;
}

Sprite::~Sprite() {
    if (texture_) texture_->release();
}

void Sprite::setTexture(Texture2D* t) {
    if (t == texture_) return;
    // A texture of equal size keeps the current region, so pictures with the same layout can be
    // exchanged. A first texture or one of another size resets the region to the whole.
    const bool sameSize = t && texture_ && t->size() == texture_->size();
    // Retained before the old texture is released, so the two steps cannot destroy a texture still
    // needed.
    if (t) t->retain();
    if (texture_) texture_->release();
    texture_ = t;
    if (t && !sameSize) setTextureRect(Rect{{0, 0}, t->size()});
    // Still needed when the region was kept or the texture became null, since setTextureRect() was
    // not called then.
    updateQuad();
}

void Sprite::setTextureRect(const Rect& rect) {
    setTextureRect(rect, false, {0, 0}, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, Point offset, Size untrimmed) {
    rect_ = rect;
    rotated_ = rotated;
    offset_ = offset;
    // The content size is the untrimmed one, so trimming a frame changes neither its layout nor
    // its anchor position.
    setContentSize(untrimmed);
    updateQuad();
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    frame->retain();  // the frame may hold the only other reference to its texture
    setTexture(frame->texture());
    // Must follow setTexture(), which may reset the region to the whole texture.
    setTextureRect(frame->rect(), frame->isRotated(), frame->offset(), frame->originalSize());
    frame->release();
}

bool Sprite::isFrameDisplayed(const SpriteFrame* f) const {
    return f && f->texture() == texture_ && f->rect() == rect_ && f->isRotated() == rotated_ &&
           f->offset() == offset_;
}

void Sprite::setFlippedX(bool f) {
    flipX_ = f;
    updateQuad();
}

void Sprite::setFlippedY(bool f) {
    flipY_ = f;
    updateQuad();
}

void Sprite::setOpacity(std::uint8_t o) {
    Node::setOpacity(o);
    updateColor();
}

void Sprite::setColor(Color3B c) {
    Node::setColor(c);
    updateColor();
}

void Sprite::updateColor() {
    const unsigned o = opacity();
    const Color3B c = color();
    // Colours are premultiplied by opacity, and adding 127 rounds to the nearest value: 100 at
    // opacity 129 gives 13027 / 255 = 51, where plain division would give 50.
    vertexColor_[0] = static_cast<std::uint8_t>((c.r * o + 127) / 255);
    vertexColor_[1] = static_cast<std::uint8_t>((c.g * o + 127) / 255);
    vertexColor_[2] = static_cast<std::uint8_t>((c.b * o + 127) / 255);
    vertexColor_[3] = static_cast<std::uint8_t>(o);
}

void Sprite::updateQuad() {
    const Size box = contentSize();
    const float w = rect_.size.width, h = rect_.size.height;
    // The offset runs from the centre of the untrimmed box to the centre of the trimmed picture.
    // With a box 100 wide, a picture 60 wide and offset 5, x0 is 5 + 20 = 25 and x1 is 85.
    float x0 = offset_.x + (box.width - w) * 0.5f;
    float y0 = offset_.y + (box.height - h) * 0.5f;
    float x1 = x0 + w, y1 = y0 + h;
    // Mirrors the picture within the untrimmed box, so a trimmed picture changes sides: 25..85 in
    // a box of 100 becomes 75..15, and the swap restores x0 < x1 as 15..75.
    if (flipX_) {
        x0 = box.width - x0;
        x1 = box.width - x1;
        std::swap(x0, x1);
    }
    if (flipY_) {
        y0 = box.height - y0;
        y1 = box.height - y1;
        std::swap(y0, y1);
    }
    quad_.x0 = x0, quad_.y0 = y0, quad_.x1 = x1, quad_.y1 = y1;
    // The cached parts were placed using the old quad and region, so shownParts() must find them
    // again.
    shownFound_ = false;

    if (!texture_) {
        // Drawn from the renderer's 1 x 1 white texture: its colour alone.
        std::fill(std::begin(quad_.u), std::end(quad_.u), 0.5f);
        std::fill(std::begin(quad_.v), std::end(quad_.v), 0.5f);
        return;
    }
    if (texture_->width() <= 0 || texture_->height() <= 0) return;
    const float tw = static_cast<float>(texture_->width());
    const float th = static_cast<float>(texture_->height());
    enum { BL, BR, TL, TR };
    float* u = quad_.u;
    float* v = quad_.v;
    if (!rotated_) {
        // Texel rows count down from the top, so the quad's top corners take the smaller v.
        const float l = rect_.origin.x / tw, r = (rect_.origin.x + w) / tw;
        const float t = rect_.origin.y / th, b = (rect_.origin.y + h) / th;
        u[BL] = l, v[BL] = b;
        u[BR] = r, v[BR] = b;
        u[TL] = l, v[TL] = t;
        u[TR] = r, v[TR] = t;
    } else {
        // Stored turned clockwise: the picture's left edge runs along the
        // region's top, its top edge down the region's right side.
        const float l = rect_.origin.x / tw, r = (rect_.origin.x + h) / tw;
        const float t = rect_.origin.y / th, b = (rect_.origin.y + w) / th;
        u[BL] = l, v[BL] = t;
        u[BR] = l, v[BR] = b;
        u[TL] = r, v[TL] = t;
        u[TR] = r, v[TR] = b;
    }
    // The positions were mirrored above; exchanging the coordinates of opposite corners mirrors
    // the picture itself, for turned frames as well.
    if (flipX_) {
        std::swap(u[BL], u[BR]), std::swap(v[BL], v[BR]);
        std::swap(u[TL], u[TR]), std::swap(v[TL], v[TR]);
    }
    if (flipY_) {
        std::swap(u[BL], u[TL]), std::swap(v[BL], v[TL]);
        std::swap(u[BR], u[TR]), std::swap(v[BR], v[TR]);
    }
}

void Sprite::setDrawRects(std::span<const Rect> rects) {
    // Set even for an empty list, which therefore draws nothing; drawWholePicture() returns to
    // normal drawing.
    partial_ = true;
    drawRects_.assign(rects.begin(), rects.end());
}

void Sprite::drawWholePicture() {
    partial_ = false;
    drawRects_.clear();
}

const std::vector<Rect>* Sprite::shownParts() {
    // Small pictures gain nothing from more quads; turned frames and blends
    // that change the target under a clear texel are drawn whole.
    constexpr float kSmallest = 96 * 96;
    if (!texture_ || rotated_ || !keepsTargetWhereSourceIsZero(blend_) ||
        rect_.size.width * rect_.size.height < kSmallest)
        return nullptr;
    // The search is repeated when the texture's pixels change or updateQuad() has cleared the
    // flag; otherwise the stored parts are reused on each draw.
    if (!shownFound_ || shownVersion_ != texture_->pixelVersion()) {
        shownFound_ = true;
        shownVersion_ = texture_->pixelVersion();
        std::vector<Rect> texels;
        shownWhole_ = !texture_->shownParts(rect_, texels);
        shown_.clear();
        // Texel rows run down from the picture's top; the sprite's y runs up.
        const float ox = rect_.origin.x, oy = rect_.origin.y;
        for (const Rect& p : texels) {
            const float l = p.minX() - ox, rgt = p.maxX() - ox;
            const float t = p.minY() - oy, b = p.maxY() - oy;
            const float x0 = flipX_ ? quad_.x1 - rgt : quad_.x0 + l;
            const float x1 = flipX_ ? quad_.x1 - l : quad_.x0 + rgt;
            // For a quad from y 0 to 100 and a part 20 to 40 texels below the region's top, this
            // gives 60 to 80; flipped, it gives 20 to 40.
            const float y0 = flipY_ ? quad_.y0 + t : quad_.y1 - b;
            const float y1 = flipY_ ? quad_.y0 + b : quad_.y1 - t;
            shown_.push_back({x0, y0, x1 - x0, y1 - y0});
        }
    }
    return shownWhole_ ? nullptr : &shown_;
}

void Sprite::draw(Renderer& r) {
    // An empty region draws nothing, which also keeps emitQuad() from dividing by a zero width or
    // height.
    if (rect_.size.width <= 0 || rect_.size.height <= 0) return;
    if (!partial_) {
        if (const std::vector<Rect>* parts = shownParts()) {
            for (const Rect& p : *parts)
                emitQuad(r, p.minX(), p.minY(), p.maxX(), p.maxY());
        } else {
            emitQuad(r, quad_.x0, quad_.y0, quad_.x1, quad_.y1);
        }
        return;
    }
    // The rectangles are in the sprite's own space and are cut to its quad. Each gives its own
    // quad, so with a blending mode an overlap is blended twice.
    for (const Rect& d : drawRects_) {
        const float x0 = std::max(d.minX(), quad_.x0), x1 = std::min(d.maxX(), quad_.x1);
        const float y0 = std::max(d.minY(), quad_.y0), y1 = std::min(d.maxY(), quad_.y1);
        if (x0 < x1 && y0 < y1) emitQuad(r, x0, y0, x1, y1);
    }
}

void Sprite::emitQuad(Renderer& r, float x0, float y0, float x1, float y1) {
    // The texture coordinates are affine over the quad (flips and turned
    // frames included), so a part's corners interpolate the whole's.
    enum { BL, BR, TL, TR };
    const float w = quad_.x1 - quad_.x0, h = quad_.y1 - quad_.y0;
    const auto at = [&](const float* c, float x, float y) {
        const float fx = (x - quad_.x0) / w, fy = (y - quad_.y0) / h;
        // Three corners are enough for an affine attribute: the bottom left value plus a step
        // along each edge.
        return c[BL] + fx * (c[BR] - c[BL]) + fy * (c[TL] - c[BL]);
    };
    const AffineTransform& t = r.transform();
    QuadVertices* q = r.addQuad(texture_ ? texture_ : r.whiteTexture(), blend_);
    const float xs[4] = {x0, x1, x0, x1};
    const float ys[4] = {y0, y0, y1, y1};
    // The whole quad takes its stored corner values directly, free of rounding from the
    // interpolation.
    const bool whole = x0 == quad_.x0 && y0 == quad_.y0 && x1 == quad_.x1 && y1 == quad_.y1;
    for (int i = 0; i < 4; ++i) {
        Vertex& v = q->v[i];
        v.x = t.a * xs[i] + t.c * ys[i] + t.tx;
        v.y = t.b * xs[i] + t.d * ys[i] + t.ty;
        v.u = whole ? quad_.u[i] : at(quad_.u, xs[i], ys[i]);
        v.v = whole ? quad_.v[i] : at(quad_.v, xs[i], ys[i]);
        v.r = vertexColor_[0];
        v.g = vertexColor_[1];
        v.b = vertexColor_[2];
        v.a = vertexColor_[3];
    }
}

void Sprite::describe(JsonWriter& out) const {
    Node::describe(out);
    if (texture_ && texture_->isPlaceholder()) out.field("placeholder", true);
}

}  // namespace eng
