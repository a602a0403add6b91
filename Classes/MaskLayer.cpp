#include "MaskLayer.h"

#include <algorithm>
#include <cmath>

#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/RenderTexture.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"

namespace {

constexpr eng::BlendFunc kStampBlend{eng::kBlendZero, eng::kBlendOneMinusSrcAlpha};
constexpr eng::BlendFunc kErasing{eng::kBlendSrcAlpha, eng::kBlendOneMinusSrcAlpha};
constexpr eng::BlendFunc kPainting{eng::kBlendOneMinusSrcAlpha, eng::kBlendSrcAlpha};

// The failure report of a missing image: a debug line and a platform error line.
void reportInvalid(const char* what, const char* function, int line) {
    eng::log("Assert failed: %s", what);
    eng::logError("%s function:%s line:%d", "jni/../../Classes/MaskLayer", function, line);
}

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

bool MaskLayer::checkSprites(eng::Node* object, eng::Sprite* mask, const char* function, int line) {
    if (!object) reportInvalid("Invalid sprite for OBJECT", function, line);
    if (!mask) reportInvalid("Invalid sprite for mask", function, line);
    return object && mask;
}

bool MaskLayer::initWithObject(eng::Node* object, eng::Sprite* mask) {
    if (!checkSprites(object, mask, __func__, __LINE__)) return false;
    return setUp(object, mask, kErasing);
}

bool MaskLayer::initWithObject1(eng::Node* object, eng::Sprite* mask) {
    if (!checkSprites(object, mask, __func__, __LINE__)) return false;
    painting = true;
    return setUp(object, mask, kPainting);
}

bool MaskLayer::setUp(eng::Node* newObject, eng::Sprite* newMask, eng::BlendFunc display) {
    if (!Node::init()) return false;
    setObject(newObject);
    setMask(newMask);
    size = eng::Director::instance().winSize();
    const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    target = eng::RenderTexture::create(w, h);
    if (!target) return false;  // no room for the picture: no layer
    target->sprite()->setBlendFunc(display);
    target->setPosition(static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f);
    addChild(target);
    if (painting) {
        tilesX = (w + kTile - 1) / kTile;
        tilesY = (h + kTile - 1) / kTile;
        opaqueTiles.assign(static_cast<std::size_t>(tilesX) * tilesY, 0);  // a new target is clear
        updateDisplayedParts();
    }
    return true;
}

MaskLayer::~MaskLayer() {
    removeAllChildren(true);
    if (stamp) stamp->release();
    if (object) object->release();
}

void MaskLayer::setObject(eng::Node* node) {
    if (node) node->retain();
    if (object) object->release();
    object = node;
}

void MaskLayer::setMask(eng::Sprite* sprite) {
    if (sprite) {
        sprite->setBlendFunc(kStampBlend);
        sprite->retain();
    }
    if (stamp) stamp->release();
    stamp = sprite;
}

void MaskLayer::stampAlpha() {
    eng::Renderer& r = eng::Renderer::instance();
    r.setColorMask(false, false, false, true);
    target->drawNode(stamp);
    r.setColorMask(true, true, true, true);
}

void MaskLayer::maskWithClear(float r, float g, float b, float a) {
    target->beginWithClear(r, g, b, a);
    if (!target->isOpen()) return;  // another target is open: refused and logged
    target->drawNode(object);
    stampAlpha();
    target->end();
    readOpaqueTiles();
}

void MaskLayer::mask() {
    maskWithClear(0, 0, 0, 0);
}

void MaskLayer::maskWithoutClear() {
    target->begin();
    if (!target->isOpen()) return;
    target->drawNode(object);
    stampAlpha();
    target->end();
    readOpaqueTiles();
}

void MaskLayer::reDrawMask() {
    target->begin();
    if (!target->isOpen()) return;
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

void MaskLayer::readOpaqueTiles() {
    if (!painting) return;
    const int w = target->pixelWidth(), h = target->pixelHeight();
    const std::vector<std::uint8_t> px = target->texture()->readPixels();  // bottom row first
    std::fill(opaqueTiles.begin(), opaqueTiles.end(), 1);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = &px[static_cast<std::size_t>(y) * w * 4];
        std::uint8_t* tiles = &opaqueTiles[static_cast<std::size_t>(y / kTile) * tilesX];
        for (int x = 0; x < w; ++x)
            if (row[x * 4 + 3] != 255) tiles[x / kTile] = 0;
    }
    updateDisplayedParts();
}

void MaskLayer::markStamped() {
    if (!painting || !stamp || !stamp->isVisible()) return;
    int x0 = 0, y0 = 0, x1 = tilesX, y1 = tilesY;
    // Children of a stamp may draw anywhere: then every tile may have changed.
    if (stamp->childCount() == 0) {
        const eng::Size s = stamp->contentSize();
        const eng::Rect box =
            stamp->nodeToParentTransform().apply(eng::Rect{0, 0, s.width, s.height});
        x0 = std::max(0, static_cast<int>(std::floor(box.minX())) / kTile);
        y0 = std::max(0, static_cast<int>(std::floor(box.minY())) / kTile);
        x1 = std::min(tilesX, static_cast<int>(std::ceil(box.maxX() / kTile)));
        y1 = std::min(tilesY, static_cast<int>(std::ceil(box.maxY() / kTile)));
        if (box.maxX() <= 0 || box.maxY() <= 0) return;  // wholly left of or below the target
    }
    bool changed = false;
    for (int ty = y0; ty < y1; ++ty)
        for (int tx = x0; tx < x1; ++tx) {
            std::uint8_t& t = opaqueTiles[static_cast<std::size_t>(ty) * tilesX + tx];
            changed |= t != 0;
            t = 0;
        }
    if (changed) updateDisplayedParts();
}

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
        std::swap(below, here);
    }
    shown->setDrawRects(shownParts);
}
