#pragma once
// A picture shown through a hand-drawn stamp: how the spa paints soap and
// cream and washes them off, and how the makeup table paints colours.
//
// The layer owns a render target the size of the window (its only child,
// centred in the window, so the target's space is the design space). Into
// it the layer draws an object (any node, with its own transform and
// children; its parents are ignored) and then the mask sprite with only
// alpha writable. The mask's blend (zero, one minus source alpha) turns
// every stamp into alpha' = alpha x (1 - stamp alpha) and leaves the colour
// the object left. The target is shown with a blend fixed at initialisation:
//   variant 0, initWithObject:  (src alpha, 1 - src alpha): the picture with
//                               the stamped places cut out (erasing);
//   variant 1, initWithObject1: (1 - src alpha, src alpha): the scene behind
//                               unchanged, the captured picture showing where
//                               stamped (painting).
//
// Alpha: textures are premultiplied and these factors are applied as given.
// An object of straight colour c and alpha a lands in a cleared target as
// (c a, a); after stamps the texel is (c a, a'); the display multiplies it
// by white. So over a screen colour s the layer shows
//   variant 0: c a a' + s (1 - a')      variant 1: c a (1 - a') + s a'
// Where the capture is opaque (a = 1) that is exactly the cross-fade the
// layer is for, c a' + s (1 - a') and c (1 - a') + s a', and both the spa
// and the makeup table capture a full-window opaque picture first. Where the
// capture is itself partly transparent the colour is weighted by a twice:
// variant 0 shows soft object edges darker than a plain sprite would, and
// variant 1 dims the scene there towards black, as it shows black wherever
// the target was cleared to transparent black and nothing was drawn.
//
// Ownership: the layer retains its object and its mask and releases them
// when destroyed or replaced; neither becomes a child. The caller adds the
// layer to a parent; the layer stays at (0, 0).
//
// Drawing only what shows: where a variant 1 target's alpha is 1 the layer
// leaves the screen exactly as it was (colour x 0 + screen x 1). Such a layer
// keeps, in tiles of kTile x kTile pixels, which parts are wholly opaque,
// without reading the target back (that would stall a phone's GPU): a
// capture knows what it drew, and a tile is opaque where an upright picture
// opaque all over it was drawn (Texture2D::isOpaque) or a clear to alpha 1
// left it, and nothing after that could lower alpha (by its blend); every
// stamp marks the tiles under its box. The display then draws only the
// other tiles. A turned or clipped picture, or one shown in part, is drawn
// as if it were transparent. The object's nodes must draw only as the
// engine's sprites, render targets, emitters and progress bars do. The
// target must change only through the operations below, and its display
// sprite keep the layer's blend, white colour and full opacity (a change to
// those is noticed at the next operation, which then draws all).
//
// A painting layer may hold only part of the window (createPainting): its
// target covers that area and keeps what lands there; a stamp or a picture
// outside it is not kept. It suits a screen whose stamps cannot leave the
// area, and shows the same pixels there as a window-sized layer would. It
// may take over a target an earlier layer let go (of the area's size); that
// one is cleared by the layer's first operation and shows nothing until then.
//
// Engine thread only; no other render target may be open during a call.
//
//   MaskLayer* paint = MaskLayer::createMaskForObject1(faceLayer, stamp);
//   if (paint) {
//       addChild(paint, 2);
//       paint->mask();
//       paint->setObject(cream);
//       paint->setMask(stamp);
//       paint->maskWithoutClear();
//   }
//   ... on every finger move:
//   paint->maskSprite()->setPosition(finger);
//   paint->reDrawMask();
#include <cstdint>
#include <vector>

#include "eng/Geometry.h"
#include "eng/Node.h"
#include "eng/Renderer.h"

namespace eng {
class RenderTexture;
class Sprite;
}  // namespace eng

class MaskLayer : public eng::Node {
public:
    static constexpr int kTile = 16;

    // Autoreleased; null (after the report) when the object or the mask is missing.
    static MaskLayer* createMaskForObject(eng::Node* object, eng::Sprite* mask);
    static MaskLayer* createMaskForObject1(eng::Node* object, eng::Sprite* mask);
    bool initWithObject(eng::Node* object, eng::Sprite* mask);
    bool initWithObject1(eng::Node* object, eng::Sprite* mask);
    // Variant 1 over `area` of the window (design units, rounded out to whole
    // ones), on `reuse` when given and of that size, else on a new target.
    static MaskLayer* createPainting(eng::Node* object, eng::Sprite* mask, const eng::Rect& area,
                                     eng::RenderTexture* reuse = nullptr);
    ~MaskLayer() override;

    // Clears the target to (r, g, b, a), each 0..1, and draws object and mask.
    void maskWithClear(float r, float g, float b, float a);
    // maskWithClear(0, 0, 0, 0).
    void mask();
    // Object and mask over the current contents.
    void maskWithoutClear();
    // The mask alone over the current contents: one small draw per finger move.
    void reDrawMask();
    // Replace the object or the mask; nothing is redrawn until the next
    // operation. A new mask gets the blend (zero, one minus source alpha).
    void setObject(eng::Node* object);
    void setMask(eng::Sprite* mask);
    eng::Sprite* maskSprite() const { return stamp; }

    // The target: whoever later merges older layers into one reads it here.
    eng::RenderTexture* renderTarget() const { return target; }
    // Lets the target go, retained, for a new layer to take over; the layer
    // then shows and draws nothing. Null when it has none.
    eng::RenderTexture* handOverTarget();

private:
    // Reports a missing object or mask; true when both are there.
    static bool checkSprites(eng::Node* object, eng::Sprite* mask, const char* function, int line);
    bool setUp(eng::Node* object, eng::Sprite* mask, eng::BlendFunc display, const eng::Rect& area,
               eng::RenderTexture* reuse);
    // Opens the target, clearing it first if it still holds a picture of
    // another layer; false when it could not be opened.
    bool beginDrawing();
    // From the window's design space to the target's.
    eng::AffineTransform placement() const;
    // Draws the mask with only alpha writable (the target is open).
    void stampAlpha();
    // After a capture: which tiles the object left wholly opaque, from what
    // was drawn (variant 1 only). A clearing capture has set them first.
    void noteCapture();
    // After a stamp: the tiles under the mask's box are no longer known opaque.
    void markStamped();
    // The same without showing it yet; true when a tile changed.
    bool forgetStamped();
    // Hands the tiles that may show to the display sprite.
    void updateDisplayedParts();
    bool canSkipOpaqueParts() const;

    eng::Point origin;       // the window's point the target's lower left pixel holds
    bool clearOwed = false;  // a target taken over, not cleared yet
    // The mask sprite ("mask" names the operation above).
    eng::Sprite* stamp = nullptr;
    eng::Node* object = nullptr;
    eng::RenderTexture* target = nullptr;

    bool painting = false;  // variant 1
    int tilesX = 0, tilesY = 0;
    // 1 where the tile is known to have alpha 1 in every pixel.
    std::vector<std::uint8_t> opaqueTiles;
    std::vector<eng::Rect> shownParts;
};
