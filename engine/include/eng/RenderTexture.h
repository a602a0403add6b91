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
// picture under that path, saved or not (the file need not be decoded to
// show it; a failed save still shows what was drawn).
// saveToFileInBackground reads the contents at once (what is drawn now) and
// puts them in the texture cache under the path at once, handing the
// target's texture over to that picture (the target is empty afterwards:
// it is for taking one picture), then encodes and
// writes the same file, the same way, on a worker thread (Background.h).
// When its result is handed over on the game thread, the picture gets the
// pixels it keeps for restores (Texture2D::adoptPixels), a success is reported
// as a FileWritten event, a failure logged as saveToFile logs it, and then
// `done` runs with the outcome.
//
// Contents survive a lost GL context, announced or not (Renderer.h).
//
//   auto* rt = RenderTexture::create(768, 1024);
//   rt->setPosition(384, 512);
//   rt->begin();
//   rt->drawNode(Director::instance().runningScene());
//   rt->end();
//   rt->saveToFile(files::writablePath() + "screenshot1.png");
#include <functional>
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
    // The same, placed by `placement` after the node's own transform: a
    // target that holds only part of a scene draws it moved by minus that
    // part's origin.
    void drawNode(Node* node, const AffineTransform& placement);
    // Clears the contents (inside or outside begin/end).
    void clear(float r, float g, float b, float a);
    bool saveToFile(const std::string& path);
    void saveToFileInBackground(const std::string& path,
                                std::function<void(bool saved)> done = nullptr);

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
