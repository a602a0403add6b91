#include "eng/RenderTexture.h"

#include <cstring>

#include "eng/Background.h"
#include "eng/Create.h"
#include "eng/Files.h"
#include "eng/Log.h"
#include "eng/Renderer.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"
#include "eng/TextureCache.h"

namespace eng {

RenderTexture* RenderTexture::create(int w, int h) {
    return createObject<RenderTexture>(w, h);
}

bool RenderTexture::init(int w, int h) {
    texture_ = Texture2D::createTarget(w, h);
    if (!texture_) return false;
    texture_->retain();
    sprite_ = Sprite::createWithTexture(texture_);
    sprite_->retain();
    sprite_->setPosition(static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f);
    setContentSize(texture_->size());
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

RenderTexture::~RenderTexture() {
    // Closes a target left open before its texture is released, so the renderer does not keep it
    // as its target.
    if (open_) end();
    if (sprite_) sprite_->release();
    if (texture_) texture_->release();
}

int RenderTexture::pixelWidth() const {
    return texture_->width();
}
int RenderTexture::pixelHeight() const {
    return texture_->height();
}

void RenderTexture::begin() {
    if (open_) {
        logError("render target begin: this target is already open; refused");
        return;
    }
    // Takes the renderer's answer: if the target is refused, open_ stays false and drawNode(),
    // clear() and end() leave the renderer alone.
    open_ = Renderer::instance().beginTarget(texture_);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    if (open_) Renderer::instance().clear({r, g, b, a});
}

void RenderTexture::end() {
    if (!open_) {
        logError("render target end without a begin; ignored");
        return;
    }
    Renderer::instance().endTarget();
    open_ = false;
}

void RenderTexture::drawNode(Node* node) {
    drawNode(node, AffineTransform::identity());
}

void RenderTexture::drawNode(Node* node, const AffineTransform& placement) {
    if (!node) return;
    if (!open_) {
        logError("render target: drawNode outside begin/end; ignored");
        return;
    }
    node->visit(Renderer::instance(), placement);
}

void RenderTexture::clear(float r, float g, float b, float a) {
    // Works inside or outside a begin/end pair. A target opened just for the clear is closed
    // again, while one the caller opened stays open.
    const bool wasOpen = open_;
    if (!wasOpen) begin();
    if (!open_) return;
    Renderer::instance().clear({r, g, b, a});
    if (!wasOpen) end();
}

Image RenderTexture::readImage() {
    Image img(texture_->width(), texture_->height());
    std::vector<std::uint8_t> rows = texture_->readPixels();
    unpremultiplyAlpha(rows);
    const std::size_t row = static_cast<std::size_t>(img.width) * 4;
    // The rows arrive bottom row first and the image wants the top first, so they are copied in
    // reverse: with a height of 3, y 0 takes row 2 and y 2 takes row 0.
    for (int y = 0; y < img.height; ++y)
        std::memcpy(img.pixel(0, y), &rows[static_cast<std::size_t>(img.height - 1 - y) * row],
                    row);
    return img;
}

namespace {
std::string savePath(const std::string& name) {
    return !name.empty() && name.front() == '/' ? name : files::writablePath() + name;
}

// Colour above alpha cannot be stored straight; it is cut to alpha, as a
// round trip through the file would. True when anything was cut.
bool cutColourAboveAlpha(std::vector<std::uint8_t>& rgba) {
    bool cut = false;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        std::uint8_t* p = &rgba[i];
        if (p[3] == 255) continue;
        for (int c = 0; c < 3; ++c)
            if (p[c] > p[3]) {
                p[c] = p[3];
                cut = true;
            }
    }
    return cut;
}
}  // namespace

bool RenderTexture::saveToFile(const std::string& name) {
    const std::string path = savePath(name);
    Image image = readImage();
    std::string why;
    auto png = encodePng(image, &why);
    // The file's picture is these pixels, saved or not: whoever shows it
    // next shows them and need not decode the file.
    TextureCache::instance().addImage(path, std::move(image));
    if (!png || !files::writeFileAtomically(path, png->data(), png->size(), &why)) {
        logWarning("render target: cannot save %s (%s)", path.c_str(), why.c_str());
        return false;
    }
    return true;
}

void RenderTexture::saveToFileInBackground(const std::string& name,
                                           std::function<void(bool saved)> done) {
    const std::string path = savePath(name);
    // The texels as they are, premultiplied: read now, in the tick that asked,
    // and everything else off the game thread. The picture shows from the
    // target's own texture meanwhile.
    std::vector<std::uint8_t> shown = texture_->readRows();
    const int w = texture_->width(), h = texture_->height();
    Texture2D* picture = Texture2D::createFromTarget(texture_, files::assetPath(path));
    if (!picture) return;
    TextureCache::instance().addTexture(path, picture);
    // Held for the hand-over, which runs on the game thread; the worker only
    // carries the pointer (reference counts are the game thread's).
    picture->retain();
    background::run(
        [path, w, h, shown = std::move(shown), picture, done = std::move(done)]() mutable {
            const bool cut = cutColourAboveAlpha(shown);
            Image image;
            image.width = w;
            image.height = h;
            image.rgba = shown;
            unpremultiplyAlpha(image.rgba);
            std::string why;
            auto png = encodePng(image, &why);
            image = Image();  // the worker holds no more than it must
            const bool saved =
                png && files::writeFileAtomicallyUnreported(path, png->data(), png->size(), &why);
            return background::Result([path, saved, why, cut, picture, shown = std::move(shown),
                                       done = std::move(done)]() mutable {
                picture->adoptPixels(std::move(shown), cut);
                picture->release();
                if (saved)
                    files::reportFileWritten(path);
                else
                    logWarning("render target: cannot save %s (%s)", path.c_str(), why.c_str());
                if (done) done(saved);
            });
        });
}

void RenderTexture::draw(Renderer& r) {
    // The sprite is not a child of this node, so it is visited by hand with this node's transform
    // as its parent's.
    sprite_->visit(r, r.transform());
}

}  // namespace eng
