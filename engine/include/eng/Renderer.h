#pragma once
// The one renderer: OpenGL ES 2.0 on whatever context is current.
//
// Drawing: nodes hand over textured quads whose corners are already in the
// current target's space (design units for the screen, pixels for a render
// target). Consecutive quads with the same texture, program and blend
// function go to GL as one draw call; anything that changes GL state (a
// colour mask, a scissor, a target switch, the end of a frame) flushes first.
// The projection is a 2D orthographic one: the target's space, (0, 0) at the
// lower left, stretched to its viewport (exact fit).
//
// Alpha: textures hold premultiplied colour (Texture.h), so the default
// blend is (kOne, kOneMinusSrcAlpha) and vertex colours are premultiplied by
// their opacity. A node that sets another blend function gets exactly those
// factors applied to texel x vertex colour.
//
// GL state (blend factors, colour write mask, scissor, bound program, texture
// and buffer) goes through a cache so unchanged state costs no GL call.
//
// Fill is what a phone (and a software rasteriser) pays for most, so three
// choices are made per batch, none of which changes a pixel: a clear is kept
// pending and dropped when the first batch after it is a quad that replaces
// every pixel of the target (blend ignoring the destination, full colour mask,
// no scissor); a short batch drawn in plain white skips the colour multiply;
// a single quad that puts each texel on exactly one pixel samples nearest.
// Debug builds check glGetError after every batch and target switch, log
// each error (EventKind::Error) and count it in glErrorCount(); release
// builds skip the check (it can stall a real GPU).
//
// A lost context (the host hands over a new one) is restored in this order:
//   Renderer::instance().invalidateStateCache();   // every GL name is stale
//   Renderer::instance().reloadDefaultPrograms();
//   Renderer::instance().reinitPrimitives();
//   TextureCache::instance().reloadAllTextures();  // files and render targets
//   ... post "event_come_to_foreground" ...
//   Director::instance().setGLDefaultValues();
// Render targets come back with their contents either way: from what
// prepareForContextLoss() read back while the old context was still current
// (the host calls it when the app goes to the background), or, for a loss
// with no warning, from their last snapshot with what was drawn into them
// since then drawn again (redraw).
#include <cstdint>
#include <vector>

#include "eng/Geometry.h"

namespace eng {

class Texture2D;

// GL blend factors, by their OpenGL ES values (game code sees no GL header).
inline constexpr unsigned kBlendZero = 0;
inline constexpr unsigned kBlendOne = 1;
inline constexpr unsigned kBlendSrcColor = 0x0300;
inline constexpr unsigned kBlendOneMinusSrcColor = 0x0301;
inline constexpr unsigned kBlendSrcAlpha = 0x0302;
inline constexpr unsigned kBlendOneMinusSrcAlpha = 0x0303;
inline constexpr unsigned kBlendDstAlpha = 0x0304;
inline constexpr unsigned kBlendOneMinusDstAlpha = 0x0305;
inline constexpr unsigned kBlendDstColor = 0x0306;
inline constexpr unsigned kBlendOneMinusDstColor = 0x0307;

struct BlendFunc {
    unsigned src = kBlendOne;
    unsigned dst = kBlendOneMinusSrcAlpha;
    constexpr bool operator==(const BlendFunc&) const = default;
};
// Premultiplied "over": what every sprite uses unless told otherwise.
inline constexpr BlendFunc kBlendPremultiplied{kBlendOne, kBlendOneMinusSrcAlpha};
// Where the source is zero (a transparent texel, a colour of opacity 0),
// these blends leave the target as it was: such a draw can be left out.
constexpr bool keepsTargetWhereSourceIsZero(BlendFunc b) {
    return b.dst == kBlendOne || b.dst == kBlendOneMinusSrcAlpha || b.dst == kBlendOneMinusSrcColor;
}
// Adds the (premultiplied) colour: glows and sparks.
inline constexpr BlendFunc kBlendAdditive{kBlendOne, kBlendOne};

// One corner of a quad: position in target space, texture coordinate
// (0..1, v = 0 at the picture's top row), premultiplied colour.
struct Vertex {
    float x, y;
    float u, v;
    std::uint8_t r, g, b, a;
};
static_assert(sizeof(Vertex) == 20);

// Corners in the order bottom-left, bottom-right, top-left, top-right.
struct QuadVertices {
    Vertex v[4];
};

// The shader programs the engine ships.
enum class Program : std::uint8_t { TextureColor };

struct RenderStats {
    unsigned drawCalls = 0;
    unsigned quads = 0;
    // Pixels the quads covered, in whichever target they were drawn: a
    // software rasteriser's work is about proportional to it.
    double pixels = 0;
};

class Renderer {
public:
    static Renderer& instance();

    // --- frames and targets ------------------------------------------------
    // Starts drawing into the framebuffer bound now: viewport (0, 0, pixelsW,
    // pixelsH), target space (0, 0)..space, cleared to `clear`. Stats restart.
    void beginFrame(int pixelsW, int pixelsH, Size space, Color4F clear);
    void endFrame();
    // Redirects drawing into `target` (a render-target texture) with target
    // space = its pixels; endTarget returns to what was bound before.
    // One target at a time: a second begin while one is open is refused.
    bool beginTarget(Texture2D* target);
    void endTarget();
    bool inTarget() const { return target_ != nullptr; }
    // Clears the current target (honours the colour write mask, like GL).
    void clear(Color4F c);

    // --- state -------------------------------------------------------------
    // Node-to-target transform for the node being drawn (set by Node::visit).
    void setTransform(const AffineTransform& t) { transform_ = t; }
    const AffineTransform& transform() const { return transform_; }
    void setColorMask(bool r, bool g, bool b, bool a);
    // In target pixels, (0, 0) at the lower left; off by default.
    void setScissor(bool enabled, int x = 0, int y = 0, int w = 0, int h = 0);
    // Clips to a rectangle in target space (design units for the screen),
    // rounded out to whole pixels under the current stretch.
    void setClipRect(const Rect& r);

    // --- quads -------------------------------------------------------------
    // Room for one quad in the current batch; fill all four corners.
    QuadVertices* addQuad(Texture2D* texture, BlendFunc blend,
                          Program program = Program::TextureColor);
    // A solid rectangle in the current node's space (fades, placeholders).
    void drawSolidRect(const Rect& r, Color4F premultiplied);
    // Sends the pending batch to GL.
    void flush();

    // The largest viewport the current context can draw (GL_MAX_VIEWPORT_DIMS),
    // read once per context.
    Size maxViewportSize();

    RenderStats stats() const { return stats_; }
    // GL errors seen since start (debug builds); tests fail when it moves.
    unsigned long glErrorCount() const { return glErrors_; }
    // Debug builds: logs and counts a pending GL error, naming `where`.
    void checkGL(const char* where);

    // --- context life --------------------------------------------------------
    // Bumped by invalidateStateCache: GL names of an older generation belong
    // to a lost context and are never used or deleted again.
    unsigned generation() const { return generation_; }
    void invalidateStateCache();
    // False when one of them did not link (each failure is logged as well).
    [[nodiscard]] bool reloadDefaultPrograms();
    void reinitPrimitives();
    // Sets the GL values the renderer assumes (blend on, depth and cull off,
    // full colour mask, no scissor).
    void restoreDefaultState();
    // Reads every render target back to memory so the next context can have
    // their contents; call while the old context is still current.
    void prepareForContextLoss();
    // Draws again into a target, just refilled from its snapshot, what was
    // drawn into it since that snapshot (Texture2D::restore calls it).
    void redraw(Texture2D* target);
    // Deletes the renderer's own GL objects (the context stays); the next
    // draw creates them again.
    void releaseGLObjects();
    // A 1 x 1 white texture for solid fills.
    Texture2D* whiteTexture();

    // For textures that bind or clear behind the cache's back.
    void invalidateTextureBinding() { boundTexture_ = 0; }
    // Clears the bound framebuffer to transparent whatever the colour mask
    // and scissor are (a new render target), then puts both back.
    void clearFramebufferNow();

    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

private:
    Renderer();
    ~Renderer() = default;
    struct ProgramInfo {
        unsigned name = 0;
        int projection = -1;
        int sampler = -1;
    };
    void ensureReady();
    void applyViewport(int w, int h, Size space, bool flipRows = false);
    // Target pixels per unit of target space (positive; rows counted upwards).
    float pixelsPerUnitX() const;
    float pixelsPerUnitY() const;
    double coveredPixels(const QuadVertices* quads, std::size_t n) const;
    // Every quad of the batch puts each texel on exactly one pixel.
    bool allTexelExact(std::size_t count) const;
    // Every quad of the batch is opaque throughout (its texels and colour)
    // under an "over" blend, so drawing it is a copy.
    bool coversOpaque(std::size_t count) const;
    // For llvmpipe's quirks (see Renderer.cpp).
    void separateTurned(std::size_t count);
    void primeRasteriser();
    void bindTexture(unsigned name);
    void useProgram(unsigned name);
    void applyBlend(BlendFunc b);
    // The pending clear goes to GL now (before anything else touches the target).
    void resolveClear();
    // The open target keeps the batch (or the clear) for a redraw.
    void keepForRedraw(std::size_t count);
    void keepClearForRedraw(Color4F c);
    // The scissor box as GL counts it.
    void applyScissorBox(bool enabled, const int box[4]);
    bool replacesWholeTarget(const QuadVertices& q, BlendFunc b) const;
    bool texelExact(const QuadVertices& q, const Texture2D& t) const;
    bool loadProgram(int index, const char* fragmentSource);

    AffineTransform transform_;
    // The batch.
    std::vector<QuadVertices> quads_;  // capacity; the first quadCount_ are pending
    std::size_t quadCount_ = 0;
    Texture2D* batchTexture_ = nullptr;
    BlendFunc batchBlend_;
    Program batchProgram_ = Program::TextureColor;
    RenderStats stats_;

    // GL objects of the current generation.
    unsigned generation_ = 1;
    // TextureColor, then the texture-only one used for plain white quads.
    ProgramInfo programs_[2];
    unsigned vertexBuffer_ = 0;
    unsigned indexBuffer_ = 0;
    std::size_t indexQuads_ = 0;
    bool uintIndices_ = false;
    // llvmpipe: batches of turned quads go to a scene of their own (separateTurned).
    bool splitTurned_ = false;
    enum class SceneHolds : std::uint8_t { Nothing, Upright, Turned };
    SceneHolds sceneHolds_ = SceneHolds::Nothing;
    std::vector<std::uint8_t> touchedTiles_;
    Texture2D* white_ = nullptr;

    // Cached GL state; "known" false means the next set goes to GL.
    bool stateKnown_ = false;
    Size maxViewport_{0, 0};
    unsigned maxViewportGeneration_ = 0;
    BlendFunc blend_;
    bool blendOn_ = true;
    bool mask_[4] = {true, true, true, true};
    bool scissorOn_ = false;
    int scissor_[4] = {0, 0, 0, 0};
    unsigned boundTexture_ = 0;
    unsigned program_ = 0;
    unsigned arrayBuffer_ = 0;

    // Viewport and projection of the current target.
    int viewW_ = 0, viewH_ = 0;
    float projection_[4] = {1, 1, 0, 0};  // scale x, scale y, offset x, offset y
    bool projectionDirty_ = true;
    bool clearPending_ = false;
    Color4F clearColor_;

    // The open render target and what to return to.
    Texture2D* target_ = nullptr;
    bool redrawing_ = false;  // drawing a journal again, not into it
    int savedFramebuffer_ = 0;
    int savedViewW_ = 0, savedViewH_ = 0;
    float savedProjection_[4] = {1, 1, 0, 0};
    AffineTransform savedTransform_;

    unsigned long glErrors_ = 0;
};

struct Image;
// What the bound framebuffer shows, w x h pixels, top row first and opaque:
// a screen shows colour only, whatever the blends left in its alpha.
Image readScreen(int w, int h);

}  // namespace eng
