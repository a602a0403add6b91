#pragma once
// The paint layers of one screen, bounded: each press of a paint tool opens
// a new painting MaskLayer (variant 1) over the older ones, and each holds a
// window-sized target. At most kMaxTargets targets live at a time; when a
// new layer would pass that, the oldest layers are folded into one picture
// of what they show, drawn where they stood, and removed. The screen looks
// the same as before the fold (to rounding, a level or two of 255), and the
// newest layers go on being painted as usual.
//
// The stack is a node at (0, 0): the screen adds it once where its paint
// goes, and the layers are its children, oldest first, above the fold.
//
// What a fold keeps: a variant 1 layer with target texel (c, a) shows
// c (1 - a) + s a over the screen s. A stack of them shows P + s A, so the
// fold holds (P, A) and is shown with the blend (one, source alpha); folding
// one more layer in is P' = c (1 - a) + P a and A' = A a. Where a layer
// draws nothing (MaskLayer leaves out its wholly opaque parts: a = 1) that
// is P and A again, so the fold takes in, and shows, only the parts its
// layers drew.
//
// A screen whose paint cannot leave part of the window names that part with
// setArea(): every target and the fold then cover only it, and targets are
// reused: a layer that is folded or removed leaves its target to the next
// layer opened (at most the bound's worth are kept, live, folded and spare
// together), so once the stack is full a press makes no new one.
//
// Pointers the screen keeps to layers: register them with track(); a slot
// pointing at a layer that is folded or removed is set to null, and a
// tracked list loses it.
//
// Engine thread only; no other render target may be open during open().
//
//   paint = PaintLayers::create();
//   addChild(paint, 2);
//   paint->track(&lipsPaintLayer);
//   if (MaskLayer* layer = paint->open(bodyLayer, stamp)) {
//       layer->mask();
//       ...
//       lipsPaintLayer = layer;
//   }
#include <cstdint>
#include <vector>

#include "eng/Geometry.h"
#include "eng/Node.h"

class MaskLayer;

namespace eng {
class RenderTexture;
class Sprite;
}  // namespace eng

class PaintLayers : public eng::Node {
public:
    // Window-sized targets at a time: the live layers and the fold.
    static constexpr int kMaxTargets = 8;

    static PaintLayers* create();
    ~PaintLayers() override;

    // A new painting layer (MaskLayer variant 1) over the area, added on top
    // of the others, after folding the oldest if the bound asks for it; on a
    // target an older layer let go when there is one. Null (nothing added)
    // when the layer cannot be made.
    MaskLayer* open(eng::Node* object, eng::Sprite* stamp);
    // The part of the window (design units) the layers can paint; the whole
    // window unless set. Set it before the first open: once a layer or the
    // fold is there, it is kept (and a warning logged).
    void setArea(const eng::Rect& area);
    const eng::Rect& area() const { return area_; }
    // Takes a layer out of the stack (and the tree); nothing for one it does not hold.
    void remove(MaskLayer* layer);
    // Every layer, the fold and the targets kept for reuse.
    void clear();
    // The fold alone: for a screen that knows what the folded layers show
    // has stopped showing (the spa, whose layers left after its soap and
    // cream go are rinses: the face they lie on, captured).
    void clearFold();

    // The live layers, oldest first.
    const std::vector<MaskLayer*>& layers() const { return layers_; }
    // What the folded layers show; null until something is folded.
    eng::RenderTexture* folded() const { return fold_; }
    // Target count now: live layers plus the fold.
    int targets() const;
    void track(MaskLayer** slot);
    void track(std::vector<MaskLayer*>* list);
    // The bound: kMaxTargets, or fewer for a screen that paints only its
    // newest layers (a frame then draws fewer over one another), or more for
    // a comparison that sees the same paint never folded.
    void setMaxTargets(int targets) { maxTargets_ = targets; }

private:
    bool foldOldest();
    void forget(MaskLayer* layer);
    // A target of the area's size that no layer holds, or null.
    eng::RenderTexture* takeSpare();
    // The area in whole design units; the window when none was set.
    eng::Rect wholeArea() const;
    void dropSpares();

    std::vector<MaskLayer*> layers_;          // children
    std::vector<eng::RenderTexture*> spare_;  // retained, no parent
    eng::Rect area_;                          // empty: the window
    eng::RenderTexture* fold_ = nullptr;      // a child at z -1, when there is one
    // Tiles (MaskLayer::kTile) where a folded layer drew: all the fold shows.
    std::vector<std::uint8_t> foldTiles_;
    int tilesX_ = 0, tilesY_ = 0;
    std::vector<MaskLayer**> slots_;
    std::vector<std::vector<MaskLayer*>*> lists_;
    int maxTargets_ = kMaxTargets;
};
