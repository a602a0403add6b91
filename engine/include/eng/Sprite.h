#pragma once
// A textured rectangle: a picture file, an atlas frame, or nothing at all.
//
// Content size is the picture's (for a frame: its untrimmed size) in design
// units; a design unit is a texel at scale 1. A sprite with no texture and a
// texture rectangle has the rectangle's size and draws it in its colour and
// opacity (a backdrop); hide it (setVisible(false)) for an invisible hit
// area. A missing picture or frame shows the placeholder texture.
//
// Look: colour tints, opacity 0-255 fades (both multiply the texels, premultiplied);
// flips mirror the picture inside its box (the box does not move); the blend
// function is applied as given (default: premultiplied "over", Renderer.h).
//
// Partial drawing: setDrawRects() makes draw() send only those rectangles of
// the sprite's own space (clipped to its picture), each as one quad of the
// texels under it; an empty list draws nothing. Rectangles that overlap are
// drawn twice. drawWholePicture() goes back to the whole picture.
//
//   auto* bg = Sprite::create("spa/tabel.png");
//   bg->setPosition(0.5f * w, 0.5f * h);
//   auto* bee = Sprite::createWithSpriteFrameName("bee1.png");
//   bee->setFlippedX(true);
//   auto* hit = Sprite::create();
//   hit->setTextureRect({0, 0, 120, 80});
//   hit->setVisible(false);
//   shown->setDrawRects(changedParts);   // only what changed shows anew
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "eng/InstantActions.h"
#include "eng/Node.h"
#include "eng/Renderer.h"

namespace eng {

class SpriteFrame;
class Texture2D;

// The sprite's rectangle in its own space, with the texture coordinates of
// its corners (bottom-left, bottom-right, top-left, top-right).
struct SpriteQuad {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u[4] = {0, 0, 0, 0};
    float v[4] = {0, 0, 0, 0};
};

class Sprite : public Node, public FlipTarget {
public:
    static Sprite* create();
    static Sprite* create(std::string_view file);
    static Sprite* create(std::string_view file, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(std::string_view name);
    bool init() override;
    bool initWithTexture(Texture2D* texture, const Rect& rect);
    bool init(Texture2D* texture, const Rect& rect);  // for createObject
    bool initWithSpriteFrame(SpriteFrame* frame);
    ~Sprite() override;

    // Keeps the texture rectangle when the texture's size matches; otherwise
    // shows the whole new texture.
    void setTexture(Texture2D* texture);
    Texture2D* texture() const { return texture_; }
    // In texels, y down from the texture's top; the content size becomes its size.
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, Point offset, Size untrimmedSize);
    const Rect& textureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rotated_; }
    void setSpriteFrame(SpriteFrame* frame);
    // True when the sprite shows exactly that frame's texture and rectangle.
    bool isFrameDisplayed(const SpriteFrame* frame) const;

    void setFlippedX(bool f) override;
    bool isFlippedX() const override { return flipX_; }
    void setFlippedY(bool f);
    bool isFlippedY() const { return flipY_; }
    void setOpacity(std::uint8_t o) override;
    void setColor(Color3B c) override;
    void setBlendFunc(BlendFunc b) { blend_ = b; }
    BlendFunc blendFunc() const { return blend_; }

    void setDrawRects(std::span<const Rect> rects);
    void drawWholePicture();
    bool drawsWholePicture() const { return !partial_; }
    const std::vector<Rect>& drawRects() const { return drawRects_; }

    const SpriteQuad& quad() const { return quad_; }
    // The premultiplied vertex colour from colour and opacity.
    const std::uint8_t* vertexColor() const { return vertexColor_; }

    void draw(Renderer& r) override;
    void describe(JsonWriter& out) const override;
    // The file or atlas frame name the sprite was made from ("" for none).
    const std::string& source() const { return source_; }
    std::string_view imageName() const override { return source_; }
    bool flippedX() const override { return flipX_; }
    bool flippedY() const override { return flipY_; }

private:
    void updateQuad();
    void updateColor();
    // One quad of the picture: the part [x0, x1] x [y0, y1] of the sprite's space.
    void emitQuad(Renderer& r, float x0, float y0, float x1, float y1);
    // The parts of a big picture worth drawing, in the sprite's space
    // (Texture2D::shownParts); null to draw it whole.
    const std::vector<Rect>* shownParts();

    Texture2D* texture_ = nullptr;
    Rect rect_;
    bool rotated_ = false;
    Point offset_;
    bool flipX_ = false, flipY_ = false;
    BlendFunc blend_ = kBlendPremultiplied;
    SpriteQuad quad_;
    std::uint8_t vertexColor_[4] = {255, 255, 255, 255};
    std::string source_;  // file or frame name, for the tree dump
    bool partial_ = false;
    std::vector<Rect> drawRects_;
    // shownParts(), kept while the texture's pixels and the quad stay.
    std::vector<Rect> shown_;
    bool shownWhole_ = true;
    bool shownFound_ = false;  // false: to be found again
    unsigned shownVersion_ = 0;
};

}  // namespace eng
