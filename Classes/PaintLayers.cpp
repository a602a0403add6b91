#include "PaintLayers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "MaskLayer.h"
#include "eng/Create.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/RenderTexture.h"
#include "eng/Renderer.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"

namespace {
// How a layer shows (MaskLayer's variant 1), and how the fold's alpha takes
// a layer's alpha in.
constexpr eng::BlendFunc kPainting{eng::kBlendOneMinusSrcAlpha, eng::kBlendSrcAlpha};
constexpr eng::BlendFunc kKeepAlpha{eng::kBlendZero, eng::kBlendSrcAlpha};
// How the fold shows: P + screen x A.
constexpr eng::BlendFunc kFolded{eng::kBlendOne, eng::kBlendSrcAlpha};
constexpr int kTile = MaskLayer::kTile;

// The tiles marked in `tiles` as rectangles of pixels that do not overlap:
// runs along each row, a run that repeats the one below it growing that
// rectangle upwards.
std::vector<eng::Rect> rectsOf(const std::vector<std::uint8_t>& tiles, int tilesX, int tilesY,
                               int w, int h) {
    struct Run {
        int x0, x1;
        std::size_t rect;
    };
    std::vector<eng::Rect> rects;
    std::vector<Run> below, here;
    for (int ty = 0; ty < tilesY; ++ty) {
        here.clear();
        const std::uint8_t* row = &tiles[static_cast<std::size_t>(ty) * tilesX];
        const float bottom = static_cast<float>(ty * kTile);
        const float top = static_cast<float>(std::min(h, (ty + 1) * kTile));
        std::size_t k = 0;
        for (int tx = 0; tx < tilesX;) {
            if (!row[tx]) {
                ++tx;
                continue;
            }
            const int x0 = tx;
            while (tx < tilesX && row[tx])
                ++tx;
            while (k < below.size() && below[k].x0 < x0)
                ++k;
            if (k < below.size() && below[k].x0 == x0 && below[k].x1 == tx) {
                eng::Rect& r = rects[below[k].rect];
                r.size.height = top - r.origin.y;
                here.push_back({x0, tx, below[k].rect});
            } else {
                const float left = static_cast<float>(x0 * kTile);
                const float right = static_cast<float>(std::min(w, tx * kTile));
                rects.push_back({left, bottom, right - left, top - bottom});
                here.push_back({x0, tx, rects.size() - 1});
            }
        }
        std::swap(below, here);
    }
    return rects;
}
}  // namespace

PaintLayers* PaintLayers::create() {
    return eng::createObject<PaintLayers>();
}

PaintLayers::~PaintLayers() {
    dropSpares();
}

void PaintLayers::setArea(const eng::Rect& area) {
    if (!layers_.empty() || fold_) {
        eng::logWarning("paint layers: the area is set before the first layer; kept as it was");
        return;
    }
    dropSpares();
    const float x0 = std::floor(area.minX()), y0 = std::floor(area.minY());
    area_ = {x0, y0, std::ceil(area.maxX()) - x0, std::ceil(area.maxY()) - y0};
}

eng::Rect PaintLayers::wholeArea() const {
    if (area_.size.width > 0 && area_.size.height > 0) return area_;
    const eng::Size win = eng::Director::instance().winSize();
    return {0, 0, std::floor(win.width), std::floor(win.height)};
}

eng::RenderTexture* PaintLayers::takeSpare() {
    if (spare_.empty()) return nullptr;
    eng::RenderTexture* t = spare_.back();
    spare_.pop_back();
    return t;
}

void PaintLayers::dropSpares() {
    for (eng::RenderTexture* t : spare_)
        t->release();
    spare_.clear();
}

int PaintLayers::targets() const {
    return static_cast<int>(layers_.size()) + (fold_ ? 1 : 0);
}

void PaintLayers::track(MaskLayer** slot) {
    if (slot) slots_.push_back(slot);
}

void PaintLayers::track(std::vector<MaskLayer*>* list) {
    if (list) lists_.push_back(list);
}

MaskLayer* PaintLayers::open(eng::Node* object, eng::Sprite* stamp) {
    if (!object || !stamp) return MaskLayer::createMaskForObject1(object, stamp);  // reported: null
    // Folding first frees the target the new layer then takes over.
    while (targets() + 1 > maxTargets_ && foldOldest()) {
    }
    eng::RenderTexture* reuse = takeSpare();
    MaskLayer* layer = MaskLayer::createPainting(object, stamp, wholeArea(), reuse);
    if (reuse) reuse->release();  // the layer holds it now, if it took it
    if (!layer) return nullptr;
    addChild(layer, 0);
    layers_.push_back(layer);
    return layer;
}

// Folds the oldest live layer into the fold; false when there is none or
// the fold cannot be made (then the stack simply grows).
bool PaintLayers::foldOldest() {
    if (layers_.empty()) return false;
    const eng::Rect area = wholeArea();
    const int w = static_cast<int>(area.size.width), h = static_cast<int>(area.size.height);
    if (!fold_) {
        fold_ = eng::RenderTexture::create(w, h);
        if (!fold_) {
            eng::logWarning("paint layers: no room for the fold; keeping every layer");
            return false;
        }
        fold_->setPosition(area.minX() + static_cast<float>(w) * 0.5f,
                           area.minY() + static_cast<float>(h) * 0.5f);
        fold_->sprite()->setBlendFunc(kFolded);
        fold_->clear(0, 0, 0, 1);  // shows nothing: P = 0, A = 1
        addChild(fold_, -1);
        tilesX_ = (w + kTile - 1) / kTile;
        tilesY_ = (h + kTile - 1) / kTile;
        foldTiles_.assign(static_cast<std::size_t>(tilesX_) * tilesY_, 0);
        fold_->sprite()->setDrawRects({});
    }
    MaskLayer* oldest = layers_.front();
    if (oldest->isVisible()) {
        // The layer's target, where the layer shows it: over the same area.
        eng::Sprite* reader = eng::Sprite::createWithTexture(oldest->renderTarget()->texture());
        reader->setPosition(static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f);
        // Where a layer draws nothing it shows the screen unchanged, and
        // folding it there changes nothing: both the fold and its display
        // keep to the parts the folded layers draw.
        const eng::Sprite* shown = oldest->renderTarget()->sprite();
        if (shown->drawsWholePicture()) {
            std::fill(foldTiles_.begin(), foldTiles_.end(), 1);
        } else {
            reader->setDrawRects(shown->drawRects());
            for (const eng::Rect& r : shown->drawRects()) {
                const int x1 = std::min(tilesX_, static_cast<int>(std::ceil(r.maxX() / kTile)));
                const int y1 = std::min(tilesY_, static_cast<int>(std::ceil(r.maxY() / kTile)));
                for (int ty = std::max(0, static_cast<int>(r.minY()) / kTile); ty < y1; ++ty)
                    for (int tx = std::max(0, static_cast<int>(r.minX()) / kTile); tx < x1; ++tx)
                        foldTiles_[static_cast<std::size_t>(ty) * tilesX_ + tx] = 1;
            }
        }
        fold_->begin();
        if (!fold_->isOpen()) return false;  // another target is open: refused and logged
        eng::Renderer& r = eng::Renderer::instance();
        r.setColorMask(true, true, true, false);
        reader->setBlendFunc(kPainting);
        fold_->drawNode(reader);
        r.setColorMask(false, false, false, true);
        reader->setBlendFunc(kKeepAlpha);
        fold_->drawNode(reader);
        r.setColorMask(true, true, true, true);
        fold_->end();
        fold_->sprite()->setDrawRects(rectsOf(foldTiles_, tilesX_, tilesY_, w, h));
    }
    remove(oldest);
    return true;
}

void PaintLayers::forget(MaskLayer* layer) {
    for (MaskLayer** slot : slots_)
        if (*slot == layer) *slot = nullptr;
    for (std::vector<MaskLayer*>* list : lists_)
        std::erase(*list, layer);
}

void PaintLayers::remove(MaskLayer* layer) {
    const auto it = std::find(layers_.begin(), layers_.end(), layer);
    if (it == layers_.end()) return;
    layers_.erase(it);
    forget(layer);
    // Its target serves the next layer, within the bound. A window-sized
    // stack (the spa's) lets it go: between its steps it holds only what
    // shows, as before.
    if (area_.size.width > 0 && targets() + static_cast<int>(spare_.size()) < maxTargets_)
        if (eng::RenderTexture* t = layer->handOverTarget()) spare_.push_back(t);
    removeChild(layer, true);
}

void PaintLayers::clear() {
    while (!layers_.empty())
        remove(layers_.back());
    clearFold();
    dropSpares();
}

void PaintLayers::clearFold() {
    if (fold_) removeChild(fold_, true);
    fold_ = nullptr;
}
