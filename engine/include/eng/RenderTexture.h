#pragma once
// An offscreen render target and the sprite that shows it.
//
// Size: w x h RGBA8 pixels; a design unit is a pixel in the target (content
// scale 1), with (0, 0) at its lower left. A new target is transparent.
//
// Drawing: between begin() (keeps the contents) or beginWithClear() and
// end(), drawNode() draws any node with its subtree, placed by the node's own
// transform only (its parents are ignored) in the target's space. The colour
// write mask (Renderer::setColorMask) applies as usual. Only one target is
// open at a time: a begin while another is open, or an end without a begin,
// is refused and logged as an error.
//
// On screen the target is a node of its size, anchored at its centre, that
// draws its display sprite; sprite()->setBlendFunc() picks how it blends.
// Its texels are premultiplied (Texture.h).
//
// saveToFile writes a PNG with an alpha channel, straight alpha, top row
// first, exactly w x h, atomically (temporary file, rename); a relative path
// goes under the writable folder. The texture cache then holds the new
// picture under that path (the file need not be decoded to show it).
//
// Contents survive a lost GL context, announced or not (Renderer.h).
//
//   auto* rt = RenderTexture::create(768, 1024);
//   rt->setPosition(384, 512);
//   rt->begin();
//   rt->drawNode(Director::instance().runningScene());
//   rt->end();
//   rt->saveToFile(files::writablePath() + "screenshot1.png");
#include <string>

#include "eng/Image.h"
#include "eng/Node.h"

namespace eng {

class Sprite;
class Texture2D;

class RenderTexture : public Node {
public:
    static RenderTexture* create(int w, int h);
    using Node::init;  // an overload beside the inherited one, not a replacement
    bool init(int w, int h);
    ~RenderTexture() override;

    void begin();
    void beginWithClear(float r, float g, float b, float a);
    void end();
    bool isOpen() const { return open_; }
    void drawNode(Node* node);
    // Clears the contents (inside or outside begin/end).
    void clear(float r, float g, float b, float a);
    bool saveToFile(const std::string& path);

    Sprite* sprite() const { return sprite_; }
    Texture2D* texture() const { return texture_; }
    int pixelWidth() const;
    int pixelHeight() const;
    // The contents, straight alpha, top row first.
    Image readImage();

    void draw(Renderer& r) override;

private:
    Texture2D* texture_ = nullptr;
    Sprite* sprite_ = nullptr;
    bool open_ = false;
};

}  // namespace eng
