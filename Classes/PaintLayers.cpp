#include "PaintLayers.h"

#include <algorithm>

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
}  // namespace

PaintLayers* PaintLayers::create() {
    return eng::createObject<PaintLayers>();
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
    MaskLayer* layer = MaskLayer::createMaskForObject1(object, stamp);
    if (!layer) return nullptr;
    while (targets() + 1 > maxTargets_ && foldOldest()) {
    }
    addChild(layer, 0);
    layers_.push_back(layer);
    return layer;
}

// Folds the oldest live layer into the fold; false when there is none or
// the fold cannot be made (then the stack simply grows).
bool PaintLayers::foldOldest() {
    if (layers_.empty()) return false;
    const eng::Size win = eng::Director::instance().winSize();
    const int w = static_cast<int>(win.width), h = static_cast<int>(win.height);
    if (!fold_) {
        fold_ = eng::RenderTexture::create(w, h);
        if (!fold_) {
            eng::logWarning("paint layers: no room for the fold; keeping every layer");
            return false;
        }
        fold_->setPosition(static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f);
        fold_->sprite()->setBlendFunc(kFolded);
        fold_->clear(0, 0, 0, 1);  // shows nothing: P = 0, A = 1
        addChild(fold_, -1);
    }
    MaskLayer* oldest = layers_.front();
    if (oldest->isVisible()) {
        // The layer's target, where the layer shows it: its centre at the window's.
        eng::Sprite* reader = eng::Sprite::createWithTexture(oldest->renderTarget()->texture());
        reader->setPosition(static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f);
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
    removeChild(layer, true);
}

void PaintLayers::clear() {
    while (!layers_.empty())
        remove(layers_.back());
    clearFold();
}

void PaintLayers::clearFold() {
    if (fold_) removeChild(fold_, true);
    fold_ = nullptr;
}
