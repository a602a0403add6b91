/*
 * Captures a node into a render texture and lets a stamp sprite wear down that texture's alpha;
 * the display blend decides whether stamped spots vanish from the picture (erasing) or come into
 * view (painting). The create calls end in setUp, which makes or takes over the texture; a mask
 * call then captures the object and stamps it, and reDrawMask adds stamps without a new capture.
 * Painting layers also keep a table of tiles known to be opaque, hence invisible, from which
 * updateDisplayedParts builds the rectangles to draw. That table may miss an opaque tile but must
 * not list one that shows.
 */
#include "MaskLayer.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/ParticleSystem.h"
#include "eng/ProgressTimer.h"
#include "eng/RenderTexture.h"
#include "eng/ScrollView.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"

namespace {

// Adds nothing of the stamp's own and scales what is there by 1 - stamp alpha. Alpha 1 under a
// stamp of 0.25 becomes 0.75, then 0.5625 after a second one, so repeated stamps build up.
constexpr eng::BlendFunc kStampBlend{eng::kBlendZero, eng::kBlendOneMinusSrcAlpha};
// The capture shows in proportion to its alpha, so stamped spots fade out.
constexpr eng::BlendFunc kErasing{eng::kBlendSrcAlpha, eng::kBlendOneMinusSrcAlpha};
// The reverse of kErasing: picture x (1 - a) + backdrop x a. At alpha 1 only the backdrop is seen;
// stamped down to 0.75, a quarter of the picture comes through.
constexpr eng::BlendFunc kPainting{eng::kBlendOneMinusSrcAlpha, eng::kBlendSrcAlpha};

// The failure report of a missing image: a debug line and a platform error line.
void reportInvalid(const char* what, const char* function, int line) {
    eng::log("Assert failed: %s", what);
    eng::logError("%s function:%s line:%d", "jni/../../Classes/MaskLayer", function, line);
}

// Over a pixel of alpha 1, alpha stays 1 whatever this blend draws (GL
// applies the factors to alpha too): a' = src factor x sa + dst factor x 1.
bool keepsOpaque(eng::BlendFunc b) {
    // With sa = 0.5, One / OneMinusSrcAlpha gives 0.5 + 0.5 = 1, but the common SrcAlpha /
    // OneMinusSrcAlpha gives 0.25 + 0.5 = 0.75 and is refused. Sums above 1 are clamped to 1. A
    // blend not listed counts as lowering alpha, which costs extra drawing but hides nothing.
    switch (b.dst) {
        case eng::kBlendOne:
        case eng::kBlendDstAlpha:
            return true;
        case eng::kBlendOneMinusSrcAlpha:
        case eng::kBlendOneMinusSrcColor:
            return b.src == eng::kBlendOne || b.src == eng::kBlendDstAlpha;
        default:
            return false;
    }
}

// A source of alpha 1 leaves alpha 1 under this blend.
bool opaqueSourceMakesOpaque(eng::BlendFunc b) {
    // In the alpha channel SrcColor means source alpha, so each of these factors is 1 here; the
    // destination's share can only add to that, and the sum is clamped.
    return b.src == eng::kBlendOne || b.src == eng::kBlendSrcAlpha || b.src == eng::kBlendSrcColor;
}

// Follows a capture's drawing (the same walk and order as Node::visit) and
// keeps which tiles of the target it leaves wholly opaque: a tile becomes
// opaque under an upright picture that is opaque all over it, and is no
// longer known opaque under anything whose blend can lower alpha.
class OpaqueTileWalk {
public:
    // `tiles` is changed in place and must hold tilesX * tilesY entries that describe the target
    // before the capture; w and h are the target's size in pixels.
    OpaqueTileWalk(std::vector<std::uint8_t>& tiles, int tilesX, int tilesY, int w, int h)
        : tiles_(tiles), tilesX_(tilesX), tilesY_(tilesY), w_(w), h_(h) {}

    // `clipped` says that some ancestor is a scroll view. Such pictures can still make tiles
    // forgotten, but never mark them opaque.
    void node(const eng::Node* n, const eng::AffineTransform& parentToTarget, bool clipped) {
        if (!n->isVisible()) return;
        const eng::AffineTransform toTarget = n->nodeToParentTransform().concat(parentToTarget);
        // A scroll view clips what it holds: that covers less than it seems.
        const bool clips = clipped || dynamic_cast<const eng::ScrollView*>(n) != nullptr;
        const std::vector<eng::Node*>& children = n->children();
        std::size_t i = 0;
        // Stops at the first child whose z order is not negative, so it relies on the children
        // being sorted by z order.
        for (; i < children.size() && children[i]->zOrder() < 0; ++i)
            node(children[i], toTarget, clips);
        // Takes `clipped`, not `clips`: a scroll view clips its children, not what it draws
        // itself.
        drawn(n, toTarget, clipped);
        for (; i < children.size(); ++i)
            node(children[i], toTarget, clips);
    }

private:
    static constexpr float kSlack = 1e-3f;

    // What the node itself draws.
    void drawn(const eng::Node* n, const eng::AffineTransform& toTarget, bool clipped) {
        if (const auto* s = dynamic_cast<const eng::Sprite*>(n)) {
            sprite(s, toTarget, clipped);
        } else if (const auto* rt = dynamic_cast<const eng::RenderTexture*>(n)) {
            // The texture's picture is shown by an inner sprite with a transform of its own, which
            // has to be applied before the node's.
            if (const eng::Sprite* shown = rt->sprite())
                sprite(shown, shown->nodeToParentTransform().concat(toTarget), clipped);
        } else if (const auto* p = dynamic_cast<const eng::ParticleSystem*>(n)) {
            if (!keepsOpaque(p->blendFunc())) forgetAll();  // particles fly anywhere
        } else if (const auto* bar = dynamic_cast<const eng::ProgressTimer*>(n)) {
            if (bar->sprite() && !keepsOpaque(bar->sprite()->blendFunc())) forgetAll();
        }
    }

    void sprite(const eng::Sprite* s, const eng::AffineTransform& toTarget, bool clipped) {
        if (!s->isVisible()) return;
        const eng::Rect& rect = s->textureRect();
        if (rect.size.width <= 0 || rect.size.height <= 0) return;  // draws nothing
        const eng::SpriteQuad& q = s->quad();
        // The quad, not the content size, gives the area really drawn.
        const eng::Rect local{q.x0, q.y0, q.x1 - q.x0, q.y1 - q.y0};
        const eng::Rect box = toTarget.apply(local);
        const eng::BlendFunc blend = s->blendFunc();
        // Forgetting comes before marking: an opaque picture with ordinary blending clears each
        // tile it touches, then wins back the ones it fully covers.
        if (!keepsOpaque(blend)) forget(box);
        // Vertex alpha scales the texture's alpha, so anything under 255 leaves even an opaque
        // picture translucent.
        if (clipped || !s->drawsWholePicture() || s->vertexColor()[3] != 255 ||
            !opaqueSourceMakesOpaque(blend) || s->isTextureRectRotated())
            return;
        // Upright only (scales and flips): a turned picture is left to show.
        if (std::fabs(toTarget.b) > kSlack || std::fabs(toTarget.c) > kSlack) return;
        const eng::Texture2D* texture = s->texture();  // none: a rectangle of its colour
        const eng::AffineTransform toSprite = toTarget.inverse();
        // Rounds up to the first tile that lies wholly inside the box; the slack keeps a tile
        // whose edge misses the box's edge only by float error.
        const int tx0 = std::max(0, static_cast<int>(std::ceil(box.minX() / kTile - kSlack)));
        const int ty0 = std::max(0, static_cast<int>(std::ceil(box.minY() / kTile - kSlack)));
        for (int ty = ty0; ty < tilesY_; ++ty) {
            const eng::Rect rowTile = tileRect(0, ty);
            if (rowTile.maxY() > box.maxY() + kSlack) break;
            for (int tx = tx0; tx < tilesX_; ++tx) {
                const eng::Rect tile = tileRect(tx, ty);
                if (tile.maxX() > box.maxX() + kSlack) break;
                std::uint8_t& t = tiles_[static_cast<std::size_t>(ty) * tilesX_ + tx];
                if (t) continue;
                if (!texture) {
                    t = 1;
                    continue;
                }
                // The texels under the tile, one more on each side for filtering.
                const eng::Rect part = toSprite.apply(tile);
                // The tile's place inside the quad as fractions, 0 to 1, which are then carried
                // over to the texture rectangle.
                float fx0 = (part.minX() - local.minX()) / local.size.width;
                float fx1 = (part.maxX() - local.minX()) / local.size.width;
                float fy0 = (part.minY() - local.minY()) / local.size.height;
                float fy1 = (part.maxY() - local.minY()) / local.size.height;
                // Mirrors the span and swaps its ends so it stays ascending: 0.25..0.5 becomes
                // 0.5..0.75.
                if (s->isFlippedX()) std::tie(fx0, fx1) = std::pair(1 - fx1, 1 - fx0);
                // Texture rows count down from the top while node y counts up, so it is the
                // unflipped sprite that needs mirroring.
                if (!s->isFlippedY()) std::tie(fy0, fy1) = std::pair(1 - fy1, 1 - fy0);
                const float x0 = rect.minX() + fx0 * rect.size.width - 1;
                const float x1 = rect.minX() + fx1 * rect.size.width + 1;
                const float y0 = rect.minY() + fy0 * rect.size.height - 1;
                const float y1 = rect.minY() + fy1 * rect.size.height + 1;
                if (texture->isOpaque({x0, y0, x1 - x0, y1 - y0})) t = 1;
            }
        }
    }

    // Tiles in the last column and row are cut at the target's edge. At a width of 2 * kTile + 1
    // the third tile is one pixel wide, so a picture that just fills the target can still cover
    // it.
    eng::Rect tileRect(int tx, int ty) const {
        const float x0 = static_cast<float>(tx * kTile), y0 = static_cast<float>(ty * kTile);
        const float x1 = static_cast<float>(std::min(w_, (tx + 1) * kTile));
        const float y1 = static_cast<float>(std::min(h_, (ty + 1) * kTile));
        return {x0, y0, x1 - x0, y1 - y0};
    }

    // The tiles under `box` may have lost alpha.
    void forget(const eng::Rect& box) {
        const int x0 = std::max(0, static_cast<int>(std::floor(box.minX() / kTile)));
        const int y0 = std::max(0, static_cast<int>(std::floor(box.minY() / kTile)));
        // Reaches one tile beyond the box, erring towards forgetting too much. A box outside the
        // target gives an empty range.
        const int x1 = std::min(tilesX_, static_cast<int>(std::ceil(box.maxX() / kTile)) + 1);
        const int y1 = std::min(tilesY_, static_cast<int>(std::ceil(box.maxY() / kTile)) + 1);
        for (int ty = y0; ty < y1; ++ty)
            for (int tx = x0; tx < x1; ++tx)
                tiles_[static_cast<std::size_t>(ty) * tilesX_ + tx] = 0;
    }
    void forgetAll() { std::fill(tiles_.begin(), tiles_.end(), 0); }

    static constexpr int kTile = MaskLayer::kTile;
    std::vector<std::uint8_t>& tiles_;
    int tilesX_, tilesY_, w_, h_;
};

// Init is a template argument, so each create function is bound to its init at compile time. On
// failure the delete also drops the references setUp may already have taken.
template <bool (MaskLayer::*Init)(eng::Node*, eng::Sprite*)>
MaskLayer* createWith(eng::Node* object, eng::Sprite* mask) {
    auto* layer = new MaskLayer();
    if ((layer->*Init)(object, mask)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

}  // namespace

MaskLayer* MaskLayer::createMaskForObject(eng::Node* object, eng::Sprite* mask) {
    return createWith<&MaskLayer::initWithObject>(object, mask);
}

MaskLayer* MaskLayer::createMaskForObject1(eng::Node* object, eng::Sprite* mask) {
    return createWith<&MaskLayer::initWithObject1>(object, mask);
}

// `function` and `line` come from the caller, so the report names the init or create call that got
// the null. Both pointers are tested before returning, so two missing sprites give two reports.
bool MaskLayer::checkSprites(eng::Node* object, eng::Sprite* mask, const char* function, int line) {
    if (!object) reportInvalid("Invalid sprite for OBJECT", function, line);
    if (!mask) reportInvalid("Invalid sprite for mask", function, line);
    return object && mask;
}

namespace {
// Whole units, because setUp turns the size into a pixel count.
eng::Rect window() {
    const eng::Size size = eng::Director::instance().winSize();
    return {0, 0, std::floor(size.width), std::floor(size.height)};
}
}  // namespace

// Covers only `area` instead of the window. `reuse` may be null; it is taken only if it fits, and
// no reference to it is released here, so one obtained from handOverTarget remains the caller's to
// release.
MaskLayer* MaskLayer::createPainting(eng::Node* object, eng::Sprite* mask, const eng::Rect& area,
                                     eng::RenderTexture* reuse) {
    auto* layer = new MaskLayer();
    if (checkSprites(object, mask, __func__, __LINE__)) {
        // Must be set before setUp, which makes the tile table only for painting layers.
        layer->painting = true;
        const float x0 = std::floor(area.minX()), y0 = std::floor(area.minY());
        // Rounds outwards to whole pixels: x from 10.4 to 20.2 gives origin 10 and width 11.
        const eng::Rect whole{x0, y0, std::ceil(area.maxX()) - x0, std::ceil(area.maxY()) - y0};
        if (layer->setUp(object, mask, kPainting, whole, reuse)) {
            layer->autorelease();
            return layer;
        }
    }
    delete layer;
    return nullptr;
}

bool MaskLayer::initWithObject(eng::Node* object, eng::Sprite* mask) {
    if (!checkSprites(object, mask, __func__, __LINE__)) return false;
    return setUp(object, mask, kErasing, window(), nullptr);
}

bool MaskLayer::initWithObject1(eng::Node* object, eng::Sprite* mask) {
    if (!checkSprites(object, mask, __func__, __LINE__)) return false;
    painting = true;
    return setUp(object, mask, kPainting, window(), nullptr);
}

bool MaskLayer::setUp(eng::Node* newObject, eng::Sprite* newMask, eng::BlendFunc display,
                      const eng::Rect& area, eng::RenderTexture* reuse) {
    if (!Node::init()) return false;
    setObject(newObject);
    setMask(newMask);
    origin = area.origin;
    const int w = static_cast<int>(area.size.width), h = static_cast<int>(area.size.height);
    // A target that still has a parent belongs to another layer and is not taken; a different size
    // also leads to a new texture.
    if (reuse && reuse->pixelWidth() == w && reuse->pixelHeight() == h && !reuse->parent()) {
        target = reuse;
        // Clearing waits for the first drawing, and the target stays hidden until then.
        clearOwed = true;
        target->setVisible(false);  // its picture is another layer's
    } else {
        target = eng::RenderTexture::create(w, h);
        if (!target) return false;  // no room for the picture: no layer
    }
    target->sprite()->setBlendFunc(display);
    // The target is positioned by its centre, so half its size is added to the area's corner.
    target->setPosition(origin.x + static_cast<float>(w) * 0.5f,
                        origin.y + static_cast<float>(h) * 0.5f);
    addChild(target);
    if (painting) {
        // Rounded up, so a partly filled tile at the edge has an entry too.
        tilesX = (w + kTile - 1) / kTile;
        tilesY = (h + kTile - 1) / kTile;
        opaqueTiles.assign(static_cast<std::size_t>(tilesX) * tilesY, 0);  // none known opaque
        // With no tile known opaque this yields one rectangle over the whole target, replacing any
        // that a reused target's sprite still carries from its former layer.
        updateDisplayedParts();
    }
    return true;
}

MaskLayer::~MaskLayer() {
    removeAllChildren(true);
    if (stamp) stamp->release();
    if (object) object->release();
}

// Retains the new node before releasing the old one, so setting the same node again cannot destroy
// it in between.
void MaskLayer::setObject(eng::Node* node) {
    if (node) node->retain();
    if (object) object->release();
    object = node;
}

// Changes the sprite itself: its blend is replaced for good, so a sprite used as a stamp no longer
// draws normally elsewhere.
void MaskLayer::setMask(eng::Sprite* sprite) {
    if (sprite) {
        sprite->setBlendFunc(kStampBlend);
        sprite->retain();
    }
    if (stamp) stamp->release();
    stamp = sprite;
}

// Shifts the layer's coordinates to the target's, where the area's lower left corner is 0,0. With
// origin (100, 200), a point at (130, 250) is drawn at (30, 50).
eng::AffineTransform MaskLayer::placement() const {
    eng::AffineTransform t;
    t.tx = -origin.x;
    t.ty = -origin.y;
    return t;
}

// Gives the texture away with one reference that the caller must release. Afterwards this layer
// shows nothing, and its mask and stamp calls return without drawing.
eng::RenderTexture* MaskLayer::handOverTarget() {
    eng::RenderTexture* t = std::exchange(target, nullptr);
    if (!t) return nullptr;
    // Retained before removal, which could otherwise drop the last reference.
    t->retain();
    removeChild(t, true);
    return t;
}

// On true the target is open and the caller must end it. On false nothing has changed; a clear
// still owed stays owed for the next try.
bool MaskLayer::beginDrawing() {
    if (!target) return false;
    if (clearOwed)
        target->beginWithClear(0, 0, 0, 0);
    else
        target->begin();
    if (!target->isOpen()) return false;  // another target is open: refused and logged
    clearOwed = false;
    target->setVisible(true);
    return true;
}

// Needs the target open. Only alpha is written, so the captured colours survive under the stamp.
// The colour mask is renderer state and must be restored, or later drawing would lose its colours.
void MaskLayer::stampAlpha() {
    eng::Renderer& r = eng::Renderer::instance();
    r.setColorMask(false, false, false, true);
    target->drawNode(stamp, placement());
    r.setColorMask(true, true, true, true);
}

// Opens the target itself rather than through beginDrawing, since this clear, with the given
// colour, also settles one still owed.
void MaskLayer::maskWithClear(float r, float g, float b, float a) {
    if (!target) return;
    target->beginWithClear(r, g, b, a);
    if (!target->isOpen()) return;  // another target is open: refused and logged
    clearOwed = false;
    target->setVisible(true);
    target->drawNode(object, placement());
    stampAlpha();
    target->end();
    // The table must match the cleared target before noteCapture walks the object: a clear of
    // alpha 1 starts with every tile opaque, any other with none.
    if (painting) std::fill(opaqueTiles.begin(), opaqueTiles.end(), a >= 1.0f ? 1 : 0);
    noteCapture();
}

void MaskLayer::mask() {
    maskWithClear(0, 0, 0, 0);
}

// Draws over what is there, so the tile table is carried on from its present state instead of
// being reset.
void MaskLayer::maskWithoutClear() {
    if (!beginDrawing()) return;
    target->drawNode(object, placement());
    stampAlpha();
    target->end();
    noteCapture();
}

// Touches alpha only and leaves the object undrawn, so a stroke is a series of these calls with
// the stamp moved in between.
void MaskLayer::reDrawMask() {
    if (!beginDrawing()) return;
    stampAlpha();
    target->end();
    markStamped();
}

// --- drawing only what shows -----------------------------------------------------

bool MaskLayer::canSkipOpaqueParts() const {
    const eng::Sprite* shown = target->sprite();
    const std::uint8_t* c = shown->vertexColor();
    return painting && shown->blendFunc() == kPainting && c[0] == 255 && c[1] == 255 &&
           c[2] == 255 && c[3] == 255;
}

void MaskLayer::noteCapture() {
    if (!painting) return;
    // Same order as the drawing: the object may make tiles opaque, then the stamp takes them away
    // again.
    OpaqueTileWalk walk(opaqueTiles, tilesX, tilesY, target->pixelWidth(), target->pixelHeight());
    walk.node(object, placement(), false);
    forgetStamped();
    updateDisplayedParts();
}

void MaskLayer::markStamped() {
    if (painting && forgetStamped()) updateDisplayedParts();
}

// Returns whether a known opaque tile was lost. Stamping again over tiles already forgotten gives
// false, which spares markStamped the rebuilding of the rectangles.
bool MaskLayer::forgetStamped() {
    if (!stamp || !stamp->isVisible()) return false;
    int x0 = 0, y0 = 0, x1 = tilesX, y1 = tilesY;
    // Children of a stamp may draw anywhere: then every tile may have changed.
    if (stamp->childCount() == 0) {
        const eng::Size s = stamp->contentSize();
        const eng::Rect box = stamp->nodeToParentTransform()
                                  .concat(placement())
                                  .apply(eng::Rect{0, 0, s.width, s.height});
        x0 = std::max(0, static_cast<int>(std::floor(box.minX())) / kTile);
        y0 = std::max(0, static_cast<int>(std::floor(box.minY())) / kTile);
        x1 = std::min(tilesX, static_cast<int>(std::ceil(box.maxX() / kTile)));
        y1 = std::min(tilesY, static_cast<int>(std::ceil(box.maxY() / kTile)));
        // Dividing and cutting towards zero could still leave a box just off the left or lower
        // edge touching the first tiles, hence this test.
        if (box.maxX() <= 0 || box.maxY() <= 0) return false;  // wholly left of or below
    }
    bool changed = false;
    for (int ty = y0; ty < y1; ++ty)
        for (int tx = x0; tx < x1; ++tx) {
            std::uint8_t& t = opaqueTiles[static_cast<std::size_t>(ty) * tilesX + tx];
            changed |= t != 0;
            t = 0;
        }
    return changed;
}

// Rectangles must not overlap, or the shared pixels would be blended twice. Runs in a row are
// disjoint, and a rectangle grows only from the row directly below.
void MaskLayer::updateDisplayedParts() {
    eng::Sprite* shown = target->sprite();
    if (!canSkipOpaqueParts()) {
        shown->drawWholePicture();
        return;
    }
    // Runs of tiles that may show, row by row; a run that repeats the one
    // below it exactly grows that rectangle upwards.
    const float w = static_cast<float>(target->pixelWidth());
    const float h = static_cast<float>(target->pixelHeight());
    const float t = static_cast<float>(kTile);
    struct Run {
        int x0, x1;
        // An index into shownParts, not a pointer, because push_back may move the elements.
        std::size_t rect;
    };
    std::vector<Run> below, here;
    shownParts.clear();
    for (int ty = 0; ty < tilesY; ++ty) {
        here.clear();
        const std::uint8_t* row = &opaqueTiles[static_cast<std::size_t>(ty) * tilesX];
        std::size_t k = 0;  // walks `below`, whose runs are sorted too
        for (int tx = 0; tx < tilesX;) {
            if (row[tx]) {
                ++tx;
                continue;
            }
            const int x0 = tx;
            while (tx < tilesX && !row[tx])
                ++tx;
            while (k < below.size() && below[k].x0 < x0)
                ++k;
            const float top = std::min(h, static_cast<float>(ty + 1) * t);
            // Both ends must agree. Runs 0..3 in two successive rows make one rectangle two tiles
            // high; 0..3 followed by 0..2 starts a second one.
            if (k < below.size() && below[k].x0 == x0 && below[k].x1 == tx) {
                eng::Rect& r = shownParts[below[k].rect];
                r.size.height = top - r.origin.y;
                here.push_back({x0, tx, below[k].rect});
            } else {
                const float left = static_cast<float>(x0) * t, bottom = static_cast<float>(ty) * t;
                shownParts.push_back(
                    {left, bottom, std::min(w, static_cast<float>(tx) * t) - left, top - bottom});
                here.push_back({x0, tx, shownParts.size() - 1});
            }
        }
        // Only the row just finished can be extended, so a gap of one row ends a rectangle.
        std::swap(below, here);
    }
    shown->setDrawRects(shownParts);
}
