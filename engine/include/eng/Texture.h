#pragma once
// A GL texture with its source, so it can come back after a lost context.
//
// Alpha convention: texels hold PREMULTIPLIED colour. Pictures are
// premultiplied when they are loaded (PNG files store straight alpha), render
// targets hold what premultiplied drawing leaves in them, and saving a target
// to PNG un-premultiplies again. Rows are stored top row first for pictures
// and render targets alike (v = 0 is the top: targets are drawn into upside
// down, so showing one samples forwards, which software rasterisers copy
// fastest).
//
// Upload is lazy: a texture made without a current GL context is uploaded
// when it is first drawn. A texture knows where its texels come from (a file,
// pixels kept in memory, or a render target's snapshot) and restore() makes
// it anew in the current context from there.
//
// Ownership: a Ref. The texture cache (TextureCache.h) holds the picture
// textures; sprites retain the texture they show.
//
//   Texture2D* t = TextureCache::instance().addImage("spa/tabel.png");
//   Size s = t->size();      // pixels
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "eng/Geometry.h"
#include "eng/Image.h"
#include "eng/Ref.h"

namespace eng {

struct TargetJournal;

class Texture2D : public Ref {
public:
    enum class Kind : std::uint8_t { File, Memory, Target };

    // A picture from a decoded straight-alpha image (premultiplied here).
    // `path` names the file it came from ("" for a picture made in memory,
    // which is then kept in memory for restores). `keepPixels` keeps the
    // pixels of a file's picture for restores too: a picture written to a
    // file, which then shows the same after a lost context whether or not
    // the file could be written.
    static Texture2D* createWithImage(Image image, std::string path, bool keepPixels = false);
    // The same from an image already premultiplied (premultiplyAlpha), as
    // the preloader's workers leave it.
    static Texture2D* createWithPremultipliedImage(Image image, std::string path,
                                                   bool keepPixels = false);
    // A picture of a render target's texels: it takes over the target's GL
    // texture, which holds them already, so showing it uploads nothing. The
    // target is empty the next time it is drawn into or shown. The texels,
    // read back by whoever made it, come later (adoptPixels), so the copy and
    // the checks of a window-sized picture can be made off the game thread;
    // a restore before they come waits for background work (Background.h).
    // Null when `target` is not a render target.
    static Texture2D* createFromTarget(Texture2D* target, std::string path);
    // A picture made by createFromTarget gets its texels (premultiplied, top
    // row first, its size), kept for restores. `changed`: they differ from
    // what its GL texture holds, which is then uploaded again.
    void adoptPixels(std::vector<std::uint8_t> premultiplied, bool changed);
    // The placeholder shown for a missing or damaged picture: a magenta and
    // white checker of `w` x `h` pixels (16 x 16 by default).
    static Texture2D* createPlaceholder(int w = 16, int h = 16);
    // An empty (transparent) RGBA8 render target of w x h pixels, with its framebuffer.
    static Texture2D* createTarget(int w, int h);
    // Pictures are held blue-first in GL where it samples that order, and
    // targets where it can also draw into it (a software rasteriser then
    // shades and copies them on its fast paths); pixels read from targets
    // are red-first either way. False keeps targets made or restored from
    // now on red-first, as a GL without that order has them.
    static void allowBlueFirstTargets(bool allowed);
    ~Texture2D() override;

    Kind kind() const { return kind_; }
    // Held blue-first in GL (see allowBlueFirstTargets).
    bool heldBlueFirst() const { return blueFirst_; }
    int width() const { return width_; }
    int height() const { return height_; }
    Size size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    const std::string& path() const { return path_; }
    bool isPlaceholder() const { return placeholder_; }

    // Where a picture leaves no transparency, known from its pixels when they
    // are loaded (no GL read-back), in blocks of kOpaqueBlock x kOpaqueBlock
    // texels: true when every texel of `texels` (in texels, y down from the
    // top row, clipped to the picture) has alpha 1. A texel beside a
    // transparent one may answer false, never the other way. Always false
    // for render targets and for an empty rectangle.
    static constexpr int kOpaqueBlock = 8;
    bool isOpaque(const Rect& texels) const;

    // The parts of `texels` (y down from the top row) that can show
    // anything, for drawing a picture without its wholly transparent
    // margins, which a software rasteriser would otherwise fill for nothing.
    // A tile of kClearTile x kClearTile texels is left out when it, and the
    // texel around it that linear sampling reaches, has alpha 0 throughout.
    // False when every tile of `texels` must be drawn (none is clear, or
    // this is a render target): draw the whole. True with the rectangles
    // to draw instead (runs of tiles, clipped to `texels`; none when all is
    // clear). `pixelVersion` changes whenever the pixels this knows change.
    static constexpr int kClearTile = 32;
    bool shownParts(const Rect& texels, std::vector<Rect>& out) const;
    unsigned pixelVersion() const { return pixelVersion_; }

    // The GL name in the current context, uploading first when needed.
    unsigned glName();
    // For targets: the framebuffer drawing into this texture.
    unsigned framebuffer();

    // Makes the texture anew in the current context: files are read again
    // (a file that has gone shows the placeholder pattern at the same size),
    // memory pictures re-uploaded, targets refilled from their snapshot or
    // cleared when there is none, then what was drawn into them since drawn
    // again (Renderer::redraw).
    void restore();
    // A picture that keeps its pixels gives up its GL texture, to be made
    // again from them when it is next drawn: one kept for a screen that is
    // away holds no GL memory meanwhile. False (and nothing done) for any
    // other texture.
    bool releaseGL();
    // Holds GL storage now, or will at its next draw: false for a picture
    // that released it (releaseGL) and has not been drawn since.
    bool holdsGL() const { return !released_; }
    // Bytes of pixels kept in memory beside GL's copy (pictures that keep
    // them, render targets' snapshots).
    std::size_t keptPixelBytes() const { return pixels_.size(); }
    // Sampling of this texture, bound now: nearest for a draw that puts each
    // texel on exactly one pixel (the renderer decides), linear otherwise.
    void setNearestSampling(bool nearest);
    // Targets: copies the texels to memory (needs the context that drew them).
    // The copy is kept for restores until the whole target is cleared.
    void takeSnapshot();
    // Targets: the whole target was cleared; the snapshot says nothing now.
    void dropSnapshot();
    // Targets: what was drawn since the snapshot (the renderer keeps it).
    TargetJournal& journal();
    // Targets: the texels, bottom row first (y up, like target space), premultiplied.
    std::vector<std::uint8_t> readPixels();
    // Targets: the texels as GL holds them, top row first like a picture's,
    // premultiplied.
    std::vector<std::uint8_t> readRows();

    // Every live texture, in creation order (restores walk it).
    static const std::vector<Texture2D*>& all();
    static long liveCount();

private:
    Texture2D() = default;
    void upload(const std::uint8_t* premultipliedRows);
    void forgetGL();
    // Which blocks of the premultiplied rows are wholly opaque, and which
    // tiles are clear (shownParts).
    void findOpaqueBlocks(const std::vector<std::uint8_t>& rows);

    Kind kind_ = Kind::File;
    std::string path_;
    int width_ = 0, height_ = 0;
    bool placeholder_ = false;
    std::vector<std::uint8_t> pixels_;  // premultiplied; kept until uploaded (or for good)
    bool pixelsBlueFirst_ = false;      // pixels_ swapped into GL's order by an upload
    bool keepPixels_ = false;
    bool awaitsPixels_ = false;  // createFromTarget, until adoptPixels
    bool released_ = false;      // releaseGL, not drawn since
    unsigned name_ = 0;
    unsigned fbo_ = 0;
    unsigned generation_ = 0;  // of name_ and fbo_
    bool nearest_ = false;     // the filter name_ has now
    bool blueFirst_ = false;   // the GL texture holds blue, green, red, alpha
    int blocksX_ = 0;
    std::vector<std::uint8_t> opaqueBlocks_;  // 1 per wholly opaque block, rows top first
    int tilesX_ = 0, tilesY_ = 0;
    std::vector<std::uint8_t> clearTiles_;  // 1 per clear tile, rows top first
    unsigned pixelVersion_ = 0;
    std::unique_ptr<TargetJournal> journal_;  // targets, once drawn into
};

}  // namespace eng
