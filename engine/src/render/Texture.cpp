/*
 * Keeps pictures and render targets as GL textures that are made when first needed and can be made
 * again after a context is lost. The factory functions only record size, kind and pixels. glName()
 * compares the texture's generation with the renderer's and, on a mismatch or a missing name, goes
 * through upload(), or through restore() when no pixels are in memory. The object, pixels_ and the
 * snapshot outlive a context; name_ and fbo_ mean something only while the generations match. A
 * scan of the alpha channel also builds two coarse maps, which let callers ask which parts of a
 * picture are opaque or can be skipped.
 */
#include "eng/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "GL.h"
#include "PixelOrder.h"
#include "TargetJournal.h"
#include "eng/Background.h"
#include "eng/Files.h"
#include "eng/Log.h"
#include "eng/Renderer.h"

namespace eng {
namespace {

// Allocated once and not deleted, so a texture destroyed during program exit still finds the list
// to take itself out of.
std::vector<Texture2D*>& registry() {
    static auto* r = new std::vector<Texture2D*>();
    return *r;
}

bool& blueFirstTargetsAllowed() {
    static bool allowed = true;
    return allowed;
}

// Set once a blue-first target turned out not to be drawable on this GL.
bool& blueFirstTargetsRefused() {
    static bool refused = false;
    return refused;
}

// Asked again at each target upload, so a change to either flag reaches a target only when its
// texture is next made; until then its own blueFirst_ says how it is laid out.
bool blueFirstTargets() {
    return blueFirstTargetsAllowed() && !blueFirstTargetsRefused() && pixels::blueFirstTextures();
}

// Squares of 4 texels: (0,0) gives 0 + 0, even, so magenta; (4,0) gives 1 + 0, odd, so white.
// Alpha is 255 throughout, so premultiplying changes nothing, and red equals blue, so either
// channel order shows the same picture.
std::vector<std::uint8_t> checker(int w, int h) {
    std::vector<std::uint8_t> p(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* px = &p[(static_cast<std::size_t>(y) * w + x) * 4];
            const bool magenta = ((x / 4) + (y / 4)) % 2 == 0;
            px[0] = 255;
            px[1] = magenta ? 0 : 255;
            px[2] = 255;
            px[3] = 255;
        }
    }
    return p;
}

}  // namespace

// Takes straight alpha. Pixels already multiplied must go to createWithPremultipliedImage instead,
// or translucent texels would be darkened twice.
Texture2D* Texture2D::createWithImage(Image image, std::string path, bool keepPixels) {
    premultiplyAlpha(image.rgba);
    return createWithPremultipliedImage(std::move(image), std::move(path), keepPixels);
}

Texture2D* Texture2D::createWithPremultipliedImage(Image image, std::string path, bool keepPixels) {
    if (image.width <= 0 || image.height <= 0) return nullptr;
    auto* t = new Texture2D();
    t->kind_ = path.empty() ? Kind::Memory : Kind::File;
    // Without a path there is no file to read again, so the pixels in memory are the only source
    // for a rebuild and have to stay.
    t->keepPixels_ = path.empty() || keepPixels;
    t->path_ = std::move(path);
    t->width_ = image.width;
    t->height_ = image.height;
    t->pixels_ = std::move(image.rgba);
    // Done here because upload() may drop pixels_ afterwards, and the maps are needed without
    // them.
    t->findOpaqueBlocks(t->pixels_);
    registry().push_back(t);
    t->autorelease();
    return t;
}

// Turns a finished target into a picture without copying texels: the GL texture itself changes
// owner. The pixels are expected later through adoptPixels(). The target stays usable, and with
// its name and snapshot gone its next use makes a new transparent texture.
Texture2D* Texture2D::createFromTarget(Texture2D* target, std::string path) {
    if (!target || target->kind_ != Kind::Target) return nullptr;
    auto* t = new Texture2D();
    t->kind_ = Kind::File;
    t->keepPixels_ = true;
    t->awaitsPixels_ = true;
    t->path_ = std::move(path);
    t->width_ = target->width_;
    t->height_ = target->height_;
    registry().push_back(t);
    t->autorelease();
    Renderer& r = Renderer::instance();
    // A name from an earlier context is worthless, so nothing is handed over then and the new
    // picture depends wholly on the pixels still to come.
    if (target->name_ != 0 && target->generation_ == r.generation()) {
        // Quads still waiting in the renderer may belong to this target; they have to be drawn
        // before its framebuffer is deleted.
        r.flush();
        if (target->fbo_) glDeleteFramebuffers(1, &target->fbo_);
        target->fbo_ = 0;
        t->name_ = std::exchange(target->name_, 0);
        t->generation_ = std::exchange(target->generation_, 0);
        t->blueFirst_ = target->blueFirst_;
        t->nearest_ = target->nearest_;
        r.invalidateTextureBinding();
    }
    target->dropSnapshot();
    return t;
}

// Takes the late pixels of a picture made by createFromTarget(). They must be red first and fill
// the picture exactly: 64 x 32 needs 8192 bytes. A buffer of another size is ignored and the
// picture goes on waiting.
void Texture2D::adoptPixels(std::vector<std::uint8_t> premultiplied, bool changed) {
    if (!awaitsPixels_ || premultiplied.size() != static_cast<std::size_t>(width_) * height_ * 4)
        return;
    awaitsPixels_ = false;
    pixels_ = std::move(premultiplied);
    pixelsBlueFirst_ = false;
    findOpaqueBlocks(pixels_);
    const bool holds = name_ != 0 && generation_ == Renderer::instance().generation();
    // Unchanged pixels match what the GL texture already holds, so no upload is spent on them.
    // Without a current texture, glName() uploads them at the next use.
    if (changed && holds) upload(pixels_.data());
}

Texture2D* Texture2D::createPlaceholder(int w, int h) {
    Image img;
    // At least one texel a side, since createWithPremultipliedImage() returns null for an empty
    // image and the result is dereferenced below.
    img.width = std::max(w, 1);
    img.height = std::max(h, 1);
    img.rgba = checker(img.width, img.height);
    Texture2D* t = createWithImage(std::move(img), "");
    t->placeholder_ = true;
    return t;
}

// Makes no GL calls: the texture and framebuffer come with the first glName() or framebuffer().
// The result is autoreleased, so a caller that keeps it must retain it.
Texture2D* Texture2D::createTarget(int w, int h) {
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) {
        logWarning("render target of %d x %d refused (1..%d a side)", w, h, kMaxImageSide);
        return nullptr;
    }
    auto* t = new Texture2D();
    t->kind_ = Kind::Target;
    t->width_ = w;
    t->height_ = h;
    registry().push_back(t);
    t->autorelease();
    return t;
}

void Texture2D::allowBlueFirstTargets(bool allowed) {
    blueFirstTargetsAllowed() = allowed;
}

Texture2D::~Texture2D() {
    auto& r = registry();
    r.erase(std::find(r.begin(), r.end(), this));
    // Names are numbers that a new context hands out afresh. Deleting one left from an older
    // context could destroy some other texture that now has the same number.
    if (generation_ == Renderer::instance().generation()) {
        if (fbo_) glDeleteFramebuffers(1, &fbo_);
        if (name_) glDeleteTextures(1, &name_);
    }
}

const std::vector<Texture2D*>& Texture2D::all() {
    return registry();
}

long Texture2D::liveCount() {
    return static_cast<long>(registry().size());
}

void Texture2D::forgetGL() {
    if (generation_ == Renderer::instance().generation()) {
        if (fbo_) glDeleteFramebuffers(1, &fbo_);
        if (name_) glDeleteTextures(1, &name_);
    }
    name_ = 0;
    fbo_ = 0;
    generation_ = 0;
}

// Makes a new GL texture from width_ * height_ * 4 bytes, or with undefined texels when rows is
// null. Rows from outside must be red first; pixels_ may be in either order, as pixelsBlueFirst_
// tells.
void Texture2D::upload(const std::uint8_t* rows) {
    Renderer& r = Renderer::instance();
    forgetGL();
    glGenTextures(1, &name_);
    generation_ = r.generation();
    // Bound outside the renderer's cache: tell it.
    r.invalidateTextureBinding();
    glBindTexture(GL_TEXTURE_2D, name_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    nearest_ = false;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Pictures only need sampling in that order; targets must also be drawable.
    blueFirst_ = kind_ == Kind::Target ? blueFirstTargets() : pixels::blueFirstTextures();
    // Recognised by address: only our own buffer may be swapped in place, while a caller's rows
    // are const and have to be copied first.
    const bool own = rows && !pixels_.empty() && rows == pixels_.data();
    const std::size_t count = static_cast<std::size_t>(width_) * height_;
    // Our own pixels are put in GL's order where they lie, and a picture
    // that keeps them keeps them so: uploading them again (a kept picture
    // back on screen, a restore) swaps nothing. A screen's pictures copied
    // into new buffers at its first frame cost that frame milliseconds.
    if (own && pixelsBlueFirst_ != blueFirst_) {
        pixels::swapRedBlue(pixels_.data(), pixels_.data(), count);
        pixelsBlueFirst_ = blueFirst_;
    }
    std::vector<std::uint8_t> swapped;
    const std::uint8_t* data = rows;
    if (blueFirst_ && rows && !own) {
        swapped.resize(count * 4);
        pixels::swapRedBlue(rows, swapped.data(), count);
        data = swapped.data();
    }
    // The BGRA extension of GL ES wants the internal format and the data format to be the same, so
    // one value serves for both.
    const GLenum format = blueFirst_ ? GL_BGRA_EXT : GL_RGBA;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width_, height_, 0, format,
                 GL_UNSIGNED_BYTE, data);
    // A target's snapshot stays red-first, as it was read.
    if (own && kind_ == Kind::Target && pixelsBlueFirst_) {
        pixels::swapRedBlue(pixels_.data(), pixels_.data(), count);
        pixelsBlueFirst_ = false;
    }
    if (kind_ == Kind::Target) {
        // An upload can happen while another target is being drawn into, so its framebuffer is put
        // back on both ways out.
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name_, 0);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE && blueFirst_) {
            // This GL samples blue-first textures but cannot draw into them.
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
            // With this set, blueFirstTargets() is false, so the nested call picks red first and
            // cannot come back here. It also deletes the texture and framebuffer of this attempt.
            // Any snapshot was already swapped back above, so rows can be read again as they are.
            blueFirstTargetsRefused() = true;
            upload(rows);
            return;
        }
        if (status != GL_FRAMEBUFFER_COMPLETE)
            logError("render target %d x %d: framebuffer incomplete (0x%x)", width_, height_,
                     status);
        if (!rows) {
            // GL leaves new texels undefined; a new target is transparent.
            r.clearFramebufferNow();
        }
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    }
    r.checkGL("texture upload");
    // A target's snapshot is what a later restore starts from.
    if (!keepPixels_ && kind_ != Kind::Target) {
        pixels_.clear();
        pixels_.shrink_to_fit();
        pixelsBlueFirst_ = false;
    }
}

// Gives up the GL texture of a file picture whose pixels are in memory, and returns false for the
// rest. A picture still waiting for its pixels is refused too, because its texture is then the
// only copy.
bool Texture2D::releaseGL() {
    if (kind_ != Kind::File || !keepPixels_ || pixels_.empty()) return false;
    forgetGL();
    Renderer::instance().invalidateTextureBinding();
    released_ = true;
    return true;
}

unsigned Texture2D::glName() {
    // Being asked for the name means the picture is in use again, which ends the state set by
    // releaseGL(); otherwise restore() would leave it without a texture.
    released_ = false;
    if (generation_ != Renderer::instance().generation() || name_ == 0) {
        if (kind_ == Kind::Target || !pixels_.empty())
            upload(pixels_.empty() ? nullptr : pixels_.data());
        else
            restore();
    }
    return name_;
}

unsigned Texture2D::framebuffer() {
    // Called for its effect: an upload of a target is what creates fbo_, and a rebuild replaces
    // it.
    glName();
    return fbo_;
}

void Texture2D::restore() {
    if (released_) {  // made from its pixels when it is next drawn
        forgetGL();
        return;
    }
    // Its texels are on their way from a worker; a lost context took the
    // only other copy.
    if (awaitsPixels_) background::finish();
    // finish() gave the worker's result its chance to arrive through adoptPixels(). If the flag is
    // still set, clearing keepPixels_ sends the switch below to the file instead of to an empty
    // pixels_.
    if (awaitsPixels_) {
        logWarning("texture %s: its pixels never came; reading the file", path_.c_str());
        awaitsPixels_ = false;
        keepPixels_ = false;
    }
    switch (kind_) {
        case Kind::Memory:
            upload(pixels_.data());
            break;
        case Kind::Target:
            upload(pixels_.empty() ? nullptr : pixels_.data());
            // After the upload, because the batches go on top of the snapshot, or on top of
            // transparent texels when there is none.
            if (journal_ && !journal_->empty()) Renderer::instance().redraw(this);
            break;
        case Kind::File: {
            if (keepPixels_) {  // what the file holds may not be these pixels
                upload(pixels_.data());
                break;
            }
            std::string why = "cannot be read";
            std::optional<Image> img;
            if (auto bytes = files::readFile(path_))
                img = decodePng(bytes->data(), bytes->size(), &why);
            // The size has to match: upload() reads width_ * height_ texels from the buffer, and
            // the maps are laid out for that size.
            if (img && img->width == width_ && img->height == height_) {
                premultiplyAlpha(img->rgba);
                findOpaqueBlocks(img->rgba);  // the file may have changed
                upload(img->rgba.data());
            } else {
                if (img) why = "changed size since it was loaded";
                logWarning("texture %s: %s; showing the placeholder", path_.c_str(), why.c_str());
                const std::vector<std::uint8_t> shown = checker(width_, height_);
                findOpaqueBlocks(shown);
                upload(shown.data());
            }
            break;
        }
    }
}

void Texture2D::findOpaqueBlocks(const std::vector<std::uint8_t>& rows) {
    static unsigned versions = 0;
    // The counter is shared by all textures, so a new scan gets a number different from earlier
    // scans of this or another picture, and results cached under the old one can be told apart.
    pixelVersion_ = ++versions;
    constexpr int k = kOpaqueBlock, t = kClearTile;
    static_assert(t % k == 0, "a block's texels fall in one tile");
    // Rounded up so that a partial block at the edge counts: with blocks of 8, a width of 20 gives
    // (20 + 7) / 8 = 3.
    blocksX_ = (width_ + k - 1) / k;
    const int blocksY = (height_ + k - 1) / k;
    opaqueBlocks_.assign(static_cast<std::size_t>(blocksX_) * blocksY, 1);
    tilesX_ = (width_ + t - 1) / t;
    tilesY_ = (height_ + t - 1) / t;
    clearTiles_.assign(static_cast<std::size_t>(tilesX_) * tilesY_, 1);
    const auto alpha = [&](int x, int y) {
        return rows[(static_cast<std::size_t>(y) * width_ + x) * 4 + 3];
    };
    // A block's row of texels at a time, skipped once its block and tile are
    // both decided: every picture a screen makes comes through here.
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* row = &rows[static_cast<std::size_t>(y) * width_ * 4];
        std::uint8_t* blocks = &opaqueBlocks_[static_cast<std::size_t>(y / k) * blocksX_];
        std::uint8_t* tiles = &clearTiles_[static_cast<std::size_t>(y / t) * tilesX_];
        for (int x0 = 0; x0 < width_; x0 += k) {
            std::uint8_t& opaque = blocks[x0 / k];
            std::uint8_t& clear = tiles[x0 / t];
            if (!opaque && !clear) continue;
            // The AND stays 255 only if each alpha is 255 (255 & 254 is 254), and the OR stays 0
            // only if each is 0, so one pass settles both questions.
            std::uint8_t all = 255, any = 0;
            for (int x = x0, end = std::min(width_, x0 + k); x < end; ++x) {
                all &= row[x * 4 + 3];
                any |= row[x * 4 + 3];
            }
            if (all != 255) opaque = 0;
            if (any != 0) clear = 0;
        }
    }
    // A clear tile stays clear only when the ring of texels around it is too.
    std::vector<std::uint8_t> empty = clearTiles_;
    for (int ty = 0; ty < tilesY_; ++ty)
        for (int tx = 0; tx < tilesX_; ++tx) {
            std::uint8_t& clear = clearTiles_[static_cast<std::size_t>(ty) * tilesX_ + tx];
            if (!clear) continue;
            // The ring is one texel outside the tile: with tiles of 32, tile 1 looks at columns 31
            // and 64. Linear filtering at the tile's edge mixes those texels in, so skipping the
            // tile would cut off a faint border. Texels are tested rather than neighbouring tiles,
            // so one tile losing its mark does not spread to the next.
            const int x0 = tx * t - 1, x1 = std::min(width_, tx * t + t);
            const int y0 = ty * t - 1, y1 = std::min(height_, ty * t + t);
            for (int x = std::max(0, x0); x <= x1 && x < width_ && clear; ++x)
                if ((y0 >= 0 && alpha(x, y0)) || (y1 < height_ && alpha(x, y1))) clear = 0;
            for (int y = std::max(0, y0); y <= y1 && y < height_ && clear; ++y)
                if ((x0 >= 0 && alpha(x0, y)) || (x1 < width_ && alpha(x1, y))) clear = 0;
        }
}

// Covers the tiles of the area that are not clear with rectangles. False leaves out empty and
// means there is nothing to skip, so the whole area counts; true with an empty out means that all
// of it is clear.
bool Texture2D::shownParts(const Rect& texels, std::vector<Rect>& out) const {
    out.clear();
    if (clearTiles_.empty()) return false;
    const float x0 = std::max(0.0f, texels.minX()), y0 = std::max(0.0f, texels.minY());
    const float x1 = std::min(static_cast<float>(width_), texels.maxX());
    const float y1 = std::min(static_cast<float>(height_), texels.maxY());
    if (!(x0 < x1 && y0 < y1)) return false;
    constexpr int t = kClearTile;
    const int tx0 = static_cast<int>(x0) / t, ty0 = static_cast<int>(y0) / t;
    // One past the last tile touched: with tiles of 32, x1 = 64.5 becomes 65, and (65 + 31) / 32 =
    // 3, so tiles up to 2 are visited.
    const int tx1 = std::min(tilesX_, (static_cast<int>(std::ceil(x1)) + t - 1) / t);
    const int ty1 = std::min(tilesY_, (static_cast<int>(std::ceil(y1)) + t - 1) / t);
    bool anyClear = false;
    std::size_t rowStart = 0, previousStart = 0, previousCount = 0;
    for (int ty = ty0; ty < ty1; ++ty) {
        const std::uint8_t* tiles = &clearTiles_[static_cast<std::size_t>(ty) * tilesX_];
        const float top = std::max(y0, static_cast<float>(ty * t));
        const float bottom = std::min(y1, static_cast<float>(ty * t + t));
        rowStart = out.size();
        for (int tx = tx0; tx < tx1;) {
            if (tiles[tx]) {
                anyClear = true;
                ++tx;
                continue;
            }
            int end = tx;
            while (end < tx1 && !tiles[end])
                ++end;
            // Clipped to the area asked for, so a run that starts or ends inside a tile keeps its
            // fractional edge.
            const float left = std::max(x0, static_cast<float>(tx * t));
            const float right = std::min(x1, static_cast<float>(end * t));
            out.push_back({left, top, right - left, bottom - top});
            tx = end;
        }
        // A row with the same runs as the one above lengthens those.
        const std::size_t count = out.size() - rowStart;
        // Two rows with equal runs, one from 0 to 32 and the next from 32 to 64, become rectangles
        // 64 high. A row without runs sets the count to 0, so nothing is joined across a gap.
        bool same = count > 0 && count == previousCount;
        for (std::size_t i = 0; same && i < count; ++i) {
            const Rect& a = out[previousStart + i];
            const Rect& b = out[rowStart + i];
            same = a.minX() == b.minX() && a.maxX() == b.maxX() && a.maxY() == b.minY();
        }
        // previousStart stays where it is, so a third matching row lengthens the same rectangles
        // again.
        if (same) {
            for (std::size_t i = 0; i < count; ++i)
                out[previousStart + i].size.height =
                    out[rowStart + i].maxY() - out[previousStart + i].minY();
            out.resize(rowStart);
        } else {
            previousStart = rowStart;
            previousCount = count;
        }
    }
    if (!anyClear) out.clear();
    return anyClear;
}

// Errs towards false: a translucent texel outside the area but in a block it touches is enough.
// Parts beyond the picture are cut off first, and an area with nothing inside is not opaque.
bool Texture2D::isOpaque(const Rect& texels) const {
    if (opaqueBlocks_.empty()) return false;
    const float x0 = std::max(0.0f, texels.minX()), y0 = std::max(0.0f, texels.minY());
    const float x1 = std::min(static_cast<float>(width_), texels.maxX());
    const float y1 = std::min(static_cast<float>(height_), texels.maxY());
    if (!(x0 < x1 && y0 < y1)) return false;
    constexpr int k = kOpaqueBlock;
    const int bx0 = static_cast<int>(x0) / k, by0 = static_cast<int>(y0) / k;
    const int bx1 = (static_cast<int>(std::ceil(x1)) + k - 1) / k;
    const int by1 = (static_cast<int>(std::ceil(y1)) + k - 1) / k;
    for (int by = by0; by < by1; ++by)
        for (int bx = bx0; bx < bx1; ++bx)
            if (!opaqueBlocks_[static_cast<std::size_t>(by) * blocksX_ + bx]) return false;
    return true;
}

void Texture2D::takeSnapshot() {
    if (kind_ != Kind::Target) return;
    if (generation_ != Renderer::instance().generation() || name_ == 0) return;  // nothing drawn
    // readRows() flushes first, so waiting quads are in the snapshot before the journal is
    // emptied. Batches left in the journal would be drawn a second time on a restore, and
    // translucent ones would come out too strong.
    pixels_ = readRows();
    pixelsBlueFirst_ = false;
    if (journal_) journal_->reset();
}

// The target's content no longer has to survive: if its texture is lost after this, it starts
// again transparent.
void Texture2D::dropSnapshot() {
    pixels_.clear();
    pixels_.shrink_to_fit();
    pixelsBlueFirst_ = false;
    if (journal_) journal_->reset();
}

TargetJournal& Texture2D::journal() {
    if (!journal_) journal_ = std::make_unique<TargetJournal>();
    return *journal_;
}

// Acts on whichever texture is bound, so this one must be bound already. nearest_ mirrors the GL
// state to save calls, and upload() sets it back to false along with the linear filter.
void Texture2D::setNearestSampling(bool nearest) {
    if (nearest == nearest_) return;
    const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    nearest_ = nearest;
}

std::vector<std::uint8_t> Texture2D::readPixels() {
    std::vector<std::uint8_t> rows = readRows();
    // Held top row first; handed out bottom row first, y up like target space.
    const std::size_t row = static_cast<std::size_t>(width_) * 4;
    std::vector<std::uint8_t> out(rows.size());
    // With a height of 3, output row 0 comes from held row 2, row 1 from row 1 and row 2 from row
    // 0.
    for (int y = 0; y < height_; ++y)
        std::memcpy(&out[static_cast<std::size_t>(y) * row],
                    &rows[static_cast<std::size_t>(height_ - 1 - y) * row], row);
    return out;
}

// Reads a target's texels red first, whichever order its texture has; other kinds give an empty
// result.
std::vector<std::uint8_t> Texture2D::readRows() {
    std::vector<std::uint8_t> out;
    if (kind_ != Kind::Target) return out;
    Renderer& r = Renderer::instance();
    r.flush();
    // May upload and so settle blueFirst_ anew, which is why it comes before the read that depends
    // on it.
    const unsigned fbo = framebuffer();
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    out.resize(static_cast<std::size_t>(width_) * height_ * 4);
    pixels::readRedFirst(width_, height_, blueFirst_, out.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    r.checkGL("read target");
    return out;
}

}  // namespace eng
