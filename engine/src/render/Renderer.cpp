#include "eng/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "GL.h"
#include "PixelOrder.h"
#include "TargetJournal.h"
#include "eng/Image.h"
#include "eng/Log.h"
#include "eng/Texture.h"

namespace eng {
namespace {

const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform vec4 u_projection;
// As precise as the fragment programs take it: where the two differ,
// llvmpipe's linear path reads the texture coordinates as the colour.
varying highp vec2 v_texCoord;
varying lowp vec4 v_color;
void main() {
    gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";

// Put before every fragment program: texture coordinates and the sampler at
// high precision where the GL has it. llvmpipe then shades blue-first
// pictures into blue-first buffers on its 8-bit linear path, about twice as
// fast as its general one; GPUs do not care.
const char* kFragmentPrecision = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
varying highp vec2 v_texCoord;
uniform highp sampler2D u_texture;
#else
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
#endif
)";

const char* kFragmentShader = R"(
varying lowp vec4 v_color;
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
}
)";

// The same for quads whose colour is plain white: the multiply is skipped.
const char* kTextureOnlyShader = R"(
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

constexpr int kTextureOnly = 1;
// Batches up to this many quads are looked at for plain white and for
// texel-exact sampling (a big picture drawn in its shown parts is that
// many); longer ones are small sprites, where the vertices cost more than
// the fill.
constexpr std::size_t kScanQuads = 64;

// The AND of the four bytes is 255 only if each of them is 255, so one comparison tests a whole
// corner.
bool plainWhite(const QuadVertices* q, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        for (const Vertex& v : q[i].v)
            if ((v.r & v.g & v.b & v.a) != 255) return false;
    return true;
}

// Keeps the quads whose colour is not zero at every corner, in order; the
// program multiplies by that colour, so the others draw a zero source.
std::size_t dropZeroColour(QuadVertices* q, std::size_t n) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        bool zero = true;
        for (const Vertex& v : q[i].v)
            zero = zero && (v.r | v.g | v.b | v.a) == 0;
        if (zero) continue;
        // kept never runs ahead of i, so compacting in place overwrites no unread quad. Order
        // matters because later quads paint over earlier ones.
        if (kept != i) q[kept] = q[i];
        ++kept;
    }
    return kept;
}

// Absolute tolerance, meant for values in pixels or texels: a thousandth of one is taken as equal.
bool near(float a, float b) {
    return std::fabs(a - b) < 1e-3f;
}

bool nearWhole(float a) {
    return near(a, std::round(a));
}

// Its edges run along the target's axes (corners BL, BR, TL, TR).
bool upright(const QuadVertices& q) {
    const Vertex* v = q.v;
    return v[0].y == v[1].y && v[2].y == v[3].y && v[0].x == v[2].x && v[1].x == v[3].x;
}

// Fixed attribute slots, bound in every program before linking, so the vertex pointers set in
// flush stay valid when the program changes.
enum Attribute : GLuint { kPosition = 0, kTexCoord = 1, kColor = 2 };

GLuint compile(GLenum type, const char* prelude, const char* source) {
    const GLuint s = glCreateShader(type);
    const char* parts[2] = {prelude, source};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[512] = {};
        glGetShaderInfoLog(s, sizeof info, nullptr, info);
        logError("shader does not compile: %s", info);
    }
    return s;
}

// 16-bit indices reach 16384 quads per draw; 32-bit ones need an extension.
constexpr std::size_t kShortIndexQuads = 16384;

}  // namespace

Renderer& Renderer::instance() {
    // Never destroyed: textures dying at exit still ask it for the generation.
    static Renderer* r = new Renderer();
    return *r;
}

Renderer::Renderer() = default;

void Renderer::checkGL(const char* where) {
#ifndef NDEBUG
    // GL may hold several error flags, and each call returns and clears just one, so the loop runs
    // until none is left. Release builds skip this query.
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        ++glErrors_;
        logError("GL error 0x%04x after %s", e, where);
    }
#else
    (void)where;
#endif
}

// --- context life ------------------------------------------------------------------

void Renderer::invalidateStateCache() {
    // For a context that is already gone: the names are dead, so they are zeroed, not deleted,
    // since in a new context they could belong to other objects. Queued quads and a pending clear
    // are dropped. releaseGLObjects is the counterpart while the context still lives.
    ++generation_;
    stateKnown_ = false;
    boundTexture_ = 0;
    program_ = 0;
    arrayBuffer_ = 0;
    for (ProgramInfo& p : programs_)
        p = {};
    vertexBuffer_ = 0;
    indexBuffer_ = 0;
    indexQuads_ = 0;
    quadCount_ = 0;
    clearPending_ = false;
    batchTexture_ = nullptr;
    projectionDirty_ = true;
    // beginTarget took this reference. endTarget is not used, as it would flush and bind the old
    // framebuffer.
    if (target_) {
        target_->release();
        target_ = nullptr;
    }
}

bool Renderer::loadProgram(int index, const char* fragmentSource) {
    ProgramInfo& info = programs_[index];
    if (info.name) glDeleteProgram(info.name);
    const GLuint vs = compile(GL_VERTEX_SHADER, "", kVertexShader);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentPrecision, fragmentSource);
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glBindAttribLocation(p, kPosition, "a_position");
    glBindAttribLocation(p, kTexCoord, "a_texCoord");
    glBindAttribLocation(p, kColor, "a_color");
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[512] = {};
        glGetProgramInfoLog(p, sizeof info, nullptr, info);
        logError("program does not link: %s", info);
    }
    glDeleteShader(vs);
    glDeleteShader(fs);
    info.name = p;
    info.projection = glGetUniformLocation(p, "u_projection");
    info.sampler = glGetUniformLocation(p, "u_texture");
    glUseProgram(p);
    glUniform1i(info.sampler, 0);
    program_ = p;
    projectionDirty_ = true;
    return ok != 0;
}

bool Renderer::reloadDefaultPrograms() {
    bool ok = loadProgram(0, kFragmentShader);
    ok = loadProgram(kTextureOnly, kTextureOnlyShader) && ok;
    checkGL("program load");
    return ok;
}

void Renderer::reinitPrimitives() {
    if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
    if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    indexQuads_ = 0;
    arrayBuffer_ = 0;
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    uintIndices_ = ext && std::strstr(ext, "GL_OES_element_index_uint");
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    splitTurned_ = name && std::strstr(name, "llvmpipe");
    if (!white_) {
        Image px(1, 1);
        std::fill(px.rgba.begin(), px.rgba.end(), 255);
        white_ = Texture2D::createWithImage(std::move(px), "");
        white_->retain();
    }
    checkGL("primitives");
}

void Renderer::restoreDefaultState() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    blendOn_ = true;
    glBlendFunc(kBlendPremultiplied.src, kBlendPremultiplied.dst);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glActiveTexture(GL_TEXTURE0);
    blend_ = kBlendPremultiplied;
    for (bool& m : mask_)
        m = true;
    scissorOn_ = false;
    boundTexture_ = 0;
    arrayBuffer_ = 0;
    program_ = 0;
    projectionDirty_ = true;
    stateKnown_ = true;
    primeRasteriser();
    checkGL("default state");
}

// llvmpipe bins the first scene of a new context before any draw has told
// it that the framebuffer suits its linear rasteriser, and in that scene
// filtered texels round differently (by up to 3 a channel) from every later
// one: the first frame after a lost context would not match the one before.
// One draw of nothing, flushed, ends that scene.
void Renderer::primeRasteriser() {
#if defined(__EMSCRIPTEN__)
    // No llvmpipe behind WebGL, and WebGL refuses client-side vertex arrays.
    return;
#endif
    if (!programs_[0].name) return;
    useProgram(programs_[0].name);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    arrayBuffer_ = 0;
    static const float nothing[6] = {};
    glEnableVertexAttribArray(kPosition);
    glDisableVertexAttribArray(kTexCoord);
    glDisableVertexAttribArray(kColor);
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, 0, nothing);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDisableVertexAttribArray(kPosition);
    glColorMask(mask_[0], mask_[1], mask_[2], mask_[3]);
    glFlush();
}

// Safe to call before any drawing, as each part runs only when missing. The state comes last
// because loading programs and creating the white texture can disturb it.
void Renderer::ensureReady() {
    if (!programs_[0].name && !reloadDefaultPrograms()) logError("drawing without its programs");
    if (!vertexBuffer_) reinitPrimitives();
    if (!stateKnown_) restoreDefaultState();
}

// Must run while the context still works. The flush comes first so that the snapshots include
// quads still waiting in the queue.
void Renderer::prepareForContextLoss() {
    flush();
    for (Texture2D* t : Texture2D::all())
        if (t->kind() == Texture2D::Kind::Target) t->takeSnapshot();
}

// --- redrawing a target after a loss -------------------------------------------------

void Renderer::keepClearForRedraw(Color4F c) {
    TargetJournal& j = target_->journal();
    if (mask_[0] && mask_[1] && mask_[2] && mask_[3] && !scissorOn_) {
        // Nothing before a whole clear shows any more.
        target_->dropSnapshot();
    }
    TargetJournal::Step step;
    step.clear = c;
    std::copy(std::begin(mask_), std::end(mask_), step.mask);
    step.scissorOn = scissorOn_;
    std::copy(std::begin(scissor_), std::end(scissor_), step.scissor);
    j.steps.push_back(step);
}

void Renderer::keepForRedraw(std::size_t count) {
    TargetJournal& j = target_->journal();
    if (j.needsSnapshot) return;  // read back at the end anyway
    if (batchTexture_->kind() == Texture2D::Kind::Target ||
        j.quads.size() + count > TargetJournal::kMaxQuads) {
        j.reset();
        j.needsSnapshot = true;
        return;
    }
    TargetJournal::Step step;
    step.texture = batchTexture_;
    step.texture->retain();
    step.blend = batchBlend_;
    step.program = batchProgram_;
    std::copy(std::begin(mask_), std::end(mask_), step.mask);
    step.scissorOn = scissorOn_;
    std::copy(std::begin(scissor_), std::end(scissor_), step.scissor);
    step.first = j.quads.size();
    step.count = count;
    j.quads.insert(j.quads.end(), quads_.begin(), quads_.begin() + static_cast<long>(count));
    j.steps.push_back(step);
}

void Renderer::redraw(Texture2D* t) {
    if (!t || t->kind() != Texture2D::Kind::Target || t->journal().empty()) return;
    if (!beginTarget(t)) return;
    redrawing_ = true;
    const TargetJournal& j = t->journal();
    for (const TargetJournal::Step& step : j.steps) {
        setColorMask(step.mask[0], step.mask[1], step.mask[2], step.mask[3]);
        applyScissorBox(step.scissorOn, step.scissor);
        if (!step.texture) {
            clear(step.clear);
            continue;
        }
        for (std::size_t i = 0; i < step.count; ++i)
            *addQuad(step.texture, step.blend, step.program) = j.quads[step.first + i];
        flush();
    }
    setColorMask(true, true, true, true);
    applyScissorBox(false, scissor_);
    endTarget();
    redrawing_ = false;
}

void Renderer::releaseGLObjects() {
    flush();
    for (ProgramInfo& p : programs_) {
        if (p.name) glDeleteProgram(p.name);
        p = {};
    }
    if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
    if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
    vertexBuffer_ = indexBuffer_ = 0;
    indexQuads_ = 0;
    // Makes the next ensureReady run restoreDefaultState, which also forgets the deleted program
    // and buffer still recorded in the mirror.
    stateKnown_ = false;
}

Texture2D* Renderer::whiteTexture() {
    ensureReady();
    return white_;
}

// --- frames and targets ------------------------------------------------------------

void Renderer::applyViewport(int w, int h, Size space, bool flipRows) {
    viewW_ = w;
    viewH_ = h;
    glViewport(0, 0, w, h);
    // Maps 0..width to -1..1, and 0..height likewise or, with flipRows, to 1..-1. For a height of
    // 300 flipped, y = 0 gives 1 and y = 300 gives 300 * (-2 / 300) + 1 = -1.
    projection_[0] = 2.0f / space.width;
    projection_[1] = (flipRows ? -2.0f : 2.0f) / space.height;
    projection_[2] = -1.0f;
    projection_[3] = flipRows ? 1.0f : -1.0f;
    projectionDirty_ = true;
}

Size Renderer::maxViewportSize() {
    if (maxViewport_.width <= 0 || maxViewportGeneration_ != generation_) {
        GLint dims[2] = {0, 0};
        glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
        // A context that answers nothing is held to a size every one has; an
        // answer is held to what a float and an int both hold exactly.
        static constexpr GLint kLeast = 2048, kMost = 1 << 24;
        auto fit = [](GLint d) { return static_cast<float>(d > 0 ? std::min(d, kMost) : kLeast); };
        maxViewport_ = {fit(dims[0]), fit(dims[1])};
        maxViewportGeneration_ = generation_;
    }
    return maxViewport_;
}

// Clip space is two units wide, hence the half: a view 800 pixels wide over a space of 400 gives
// 800 * (2 / 400) * 0.5 = 2.
float Renderer::pixelsPerUnitX() const {
    return static_cast<float>(viewW_) * projection_[0] * 0.5f;
}

float Renderer::pixelsPerUnitY() const {
    // The scale is negative while a target is open, so its size is taken without the sign.
    return static_cast<float>(viewH_) * std::fabs(projection_[1]) * 0.5f;
}

void Renderer::beginFrame(int w, int h, Size space, Color4F clearColor) {
    ensureReady();
    if (target_) {
        logError("a frame began while a render target was open; the target is closed");
        endTarget();
    }
    flush();
    applyViewport(w, h, space);
    sceneHolds_ = SceneHolds::Nothing;
    stats_ = {};
    transform_ = AffineTransform::identity();
    clear(clearColor);
}

void Renderer::endFrame() {
    flush();
    checkGL("frame");
}

bool Renderer::beginTarget(Texture2D* t) {
    if (!t || t->kind() != Texture2D::Kind::Target) return false;
    if (target_) {
        logError("render target begin while another target is open; refused");
        return false;
    }
    ensureReady();
    flush();
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    savedFramebuffer_ = previous;
    savedViewW_ = viewW_;
    savedViewH_ = viewH_;
    std::copy(std::begin(projection_), std::end(projection_), savedProjection_);
    savedTransform_ = transform_;
    glBindFramebuffer(GL_FRAMEBUFFER, t->framebuffer());
    sceneHolds_ = SceneHolds::Nothing;  // another framebuffer, another scene
    // Drawn upside down, so the target's rows are top row first like a
    // picture's and showing it samples forwards.
    applyViewport(t->width(), t->height(), t->size(), true);
    t->retain();
    target_ = t;
    checkGL("target begin");
    return true;
}

void Renderer::endTarget() {
    if (!target_) {
        logError("render target end without a begin; ignored");
        return;
    }
    flush();
    if (!redrawing_ && target_->journal().needsSnapshot) {
        // Read back while the texels are known good (before any loss).
        target_->takeSnapshot();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(savedFramebuffer_));
    sceneHolds_ = SceneHolds::Nothing;
    viewW_ = savedViewW_;
    viewH_ = savedViewH_;
    glViewport(0, 0, viewW_, viewH_);
    std::copy(std::begin(savedProjection_), std::end(savedProjection_), projection_);
    projectionDirty_ = true;
    transform_ = savedTransform_;
    Texture2D* t = std::exchange(target_, nullptr);
    t->release();
    checkGL("target end");
}

void Renderer::clear(Color4F c) {
    ensureReady();
    flush();
    if (target_ && !redrawing_) keepClearForRedraw(c);
    // Kept until something draws or the target changes: a first quad that
    // replaces every pixel makes it unnecessary.
    clearPending_ = true;
    clearColor_ = c;
}

void Renderer::resolveClear() {
    if (!clearPending_) return;
    // The clear runs under the current mask and scissor. setColorMask and setScissor flush before
    // changing them, so it still gets those in force when it was requested.
    clearPending_ = false;
    glClearColor(clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Tells flush that a pending clear would be invisible. The quad must cover the view in pixels,
// with all channels written and no scissor; the blend must take nothing from the target, neither
// through dst nor through a source factor that reads it.
bool Renderer::replacesWholeTarget(const QuadVertices& q, BlendFunc b) const {
    // The result must not depend on what the target held.
    const bool srcIgnoresTarget = b.src == kBlendZero || b.src == kBlendOne ||
                                  b.src == kBlendSrcAlpha || b.src == kBlendOneMinusSrcAlpha ||
                                  b.src == kBlendSrcColor || b.src == kBlendOneMinusSrcColor;
    if (b.dst != kBlendZero || !srcIgnoresTarget) return false;
    if (!(mask_[0] && mask_[1] && mask_[2] && mask_[3]) || scissorOn_) return false;
    const Vertex* v = q.v;
    if (!upright(q)) return false;
    const float kx = pixelsPerUnitX(), ky = pixelsPerUnitY();
    const float x0 = std::min(v[0].x, v[1].x) * kx, x1 = std::max(v[0].x, v[1].x) * kx;
    const float y0 = std::min(v[0].y, v[2].y) * ky, y1 = std::max(v[0].y, v[2].y) * ky;
    return x0 <= 0 && y0 <= 0 && x1 >= static_cast<float>(viewW_) &&
           y1 >= static_cast<float>(viewH_);
}

// When true, nearest and linear sampling agree. For example, 32 units at 2 pixels per unit showing
// 64 texels is one to one. Mirrored quads also pass, since only the lengths of the spans are
// compared.
bool Renderer::texelExact(const QuadVertices& q, const Texture2D& t) const {
    const Vertex* v = q.v;
    // Axis-aligned on screen and in the texture, corners on whole pixels and
    // whole texels, one texel per pixel.
    if (!upright(q)) return false;
    if (v[0].v != v[1].v || v[2].v != v[3].v || v[0].u != v[2].u || v[1].u != v[3].u) return false;
    const float kx = pixelsPerUnitX(), ky = pixelsPerUnitY();
    const float tw = static_cast<float>(t.width()), th = static_cast<float>(t.height());
    const float x0 = v[0].x * kx, x1 = v[1].x * kx, y0 = v[0].y * ky, y1 = v[2].y * ky;
    const float u0 = v[0].u * tw, u1 = v[1].u * tw, t0 = v[0].v * th, t1 = v[2].v * th;
    // One corner on the grid and equal spans place the pixel centres on texel centres. The last
    // two tests reject quads without area.
    return nearWhole(x0) && nearWhole(y0) && nearWhole(u0) && nearWhole(t0) &&
           near(std::fabs(x1 - x0), std::fabs(u1 - u0)) &&
           near(std::fabs(y1 - y0), std::fabs(t1 - t0)) && !near(x1, x0) && !near(y1, y0);
}

bool Renderer::allTexelExact(std::size_t count) const {
    if (count > kScanQuads) return false;
    for (std::size_t i = 0; i < count; ++i)
        if (!texelExact(quads_[i], *batchTexture_)) return false;
    return true;
}

// True when "over" would leave nothing of the target: with source alpha 1 the target's factor is 0
// and either source factor is 1. Both the corner alphas and the texels must be opaque; the corner
// colours do not matter. flush then draws with blending off.
bool Renderer::coversOpaque(std::size_t count) const {
    const BlendFunc b = batchBlend_;
    if (!(b.dst == kBlendOneMinusSrcAlpha && (b.src == kBlendOne || b.src == kBlendSrcAlpha)))
        return false;
    if (count > kScanQuads || batchTexture_->kind() == Texture2D::Kind::Target) return false;
    const float tw = static_cast<float>(batchTexture_->width());
    const float th = static_cast<float>(batchTexture_->height());
    for (std::size_t i = 0; i < count; ++i) {
        const Vertex* v = quads_[i].v;
        float u0 = v[0].u, u1 = v[0].u, t0 = v[0].v, t1 = v[0].v;
        for (int k = 0; k < 4; ++k) {
            if (v[k].a != 255) return false;
            u0 = std::min(u0, v[k].u), u1 = std::max(u1, v[k].u);
            t0 = std::min(t0, v[k].v), t1 = std::max(t1, v[k].v);
        }
        // Linear sampling reads a texel beyond the edges.
        const Rect texels{u0 * tw - 1, t0 * th - 1, (u1 - u0) * tw + 2, (t1 - t0) * th + 2};
        if (!batchTexture_->isOpaque(texels)) return false;
    }
    return true;
}

// Clears the bound framebuffer at once to transparent, whatever mask and scissor are set, then
// puts both back from the mirror. The changed clear colour needs no restoring, as resolveClear
// sets its own each time.
void Renderer::clearFramebufferNow() {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(mask_[0], mask_[1], mask_[2], mask_[3]);
    if (scissorOn_) glEnable(GL_SCISSOR_TEST);
}

// --- state -----------------------------------------------------------------------------

void Renderer::setColorMask(bool r, bool g, bool b, bool a) {
    const bool want[4] = {r, g, b, a};
    if (stateKnown_ && std::equal(want, want + 4, mask_)) return;
    // Must precede the copy into mask_: if the state was unknown, ensureReady resets the mask to
    // all true and would undo it. The flush draws waiting quads under the old mask.
    ensureReady();
    flush();
    std::copy(want, want + 4, mask_);
    glColorMask(r, g, b, a);
}

void Renderer::setClipRect(const Rect& r) {
    // Target units to pixels: the projection maps the space onto the viewport.
    const float sx = pixelsPerUnitX(), sy = pixelsPerUnitY();
    // Rounds outwards so that partly covered pixels stay visible: at one pixel per unit, 10.3 to
    // 20.6 becomes 10 to 21, a width of 11. An inverted rectangle gives an empty box.
    const int x0 = static_cast<int>(std::floor(r.minX() * sx)),
              y0 = static_cast<int>(std::floor(r.minY() * sy));
    const int x1 = static_cast<int>(std::ceil(r.maxX() * sx)),
              y1 = static_cast<int>(std::ceil(r.maxY() * sy));
    setScissor(true, x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

void Renderer::setScissor(bool enabled, int x, int y, int w, int h) {
    // GL counts rows in the framebuffer; a render target's are upside down.
    const int glY = projection_[1] < 0 ? viewH_ - y - h : y;
    const int box[4] = {x, glY, w, h};
    applyScissorBox(enabled, box);
}

void Renderer::applyScissorBox(bool enabled, const int box[4]) {
    if (stateKnown_ && enabled == scissorOn_ && (!enabled || std::equal(box, box + 4, scissor_)))
        return;
    ensureReady();
    flush();
    scissorOn_ = enabled;
    if (enabled) {
        std::copy(box, box + 4, scissor_);
        glScissor(box[0], box[1], box[2], box[3]);
        glEnable(GL_SCISSOR_TEST);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

void Renderer::bindTexture(unsigned name) {
    // The cache is right only if texture binds go through here or boundTexture_ is updated
    // alongside them.
    if (boundTexture_ == name) return;
    glBindTexture(GL_TEXTURE_2D, name);
    boundTexture_ = name;
}

void Renderer::useProgram(unsigned name) {
    if (program_ == name) return;
    glUseProgram(name);
    program_ = name;
    // Uniforms belong to a program, so the one switched to may hold an old projection and must be
    // given the current one.
    projectionDirty_ = true;
}

void Renderer::applyBlend(BlendFunc b) {
    // (one, zero) is a plain copy: with blending off the rasteriser need not
    // read the target at all.
    const bool on = !(b.src == kBlendOne && b.dst == kBlendZero);
    if (on != blendOn_) {
        if (on)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        blendOn_ = on;
    }
    // blend_ keeps what GL last received, even while blending is off, so turning it on again with
    // the same factors needs no glBlendFunc.
    if (!on || blend_ == b) return;
    glBlendFunc(b.src, b.dst);
    blend_ = b;
}

// --- quads -------------------------------------------------------------------------------

QuadVertices* Renderer::addQuad(Texture2D* texture, BlendFunc blend, Program program) {
    if (quadCount_ > 0 &&
        (texture != batchTexture_ || !(blend == batchBlend_) || program != batchProgram_))
        flush();
    batchTexture_ = texture;
    batchBlend_ = blend;
    batchProgram_ = program;
    // Grows to 256 quads, then doubles, and keeps its size across flushes.
    if (quadCount_ == quads_.size()) quads_.resize(std::max<std::size_t>(256, quads_.size() * 2));
    return &quads_[quadCount_++];
}

void Renderer::drawSolidRect(const Rect& r, Color4F c) {
    Texture2D* white = whiteTexture();
    const AffineTransform& t = transform_;
    const auto byte = [](float f) {
        // Clamps and rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128, and values above 1 become
        // 255.
        return static_cast<std::uint8_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    const std::uint8_t cr = byte(c.r), cg = byte(c.g), cb = byte(c.b), ca = byte(c.a);
    QuadVertices* q = addQuad(white, kBlendPremultiplied);
    const Point corners[4] = {
        {r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.minX(), r.maxY()}, {r.maxX(), r.maxY()}};
    for (int i = 0; i < 4; ++i) {
        const Point p = t.apply(corners[i]);
        // Texture coordinate 0.5 is the centre of the single white texel. Corners are transformed
        // here on the CPU, so a change of transform does not break the batch.
        q->v[i] = {p.x, p.y, 0.5f, 0.5f, cr, cg, cb, ca};
    }
}

double Renderer::coveredPixels(const QuadVertices* q, std::size_t n) const {
    // Each quad is a parallelogram, counted inside the view: its area times
    // the share of its bounding box the view holds (exact when upright).
    const double kx = pixelsPerUnitX(), ky = pixelsPerUnitY();
    const double w = viewW_ / kx, h = viewH_ / ky;
    double units = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Vertex* v = q[i].v;
        // The cross product of the two edges leaving corner 0 gives the area of a rotated or
        // skewed quad as well.
        const double area = std::fabs((v[1].x - v[0].x) * (v[2].y - v[0].y) -
                                      (v[1].y - v[0].y) * (v[2].x - v[0].x));
        const auto [x0, x1] = std::minmax({v[0].x, v[1].x, v[2].x, v[3].x});
        const auto [y0, y1] = std::minmax({v[0].y, v[1].y, v[2].y, v[3].y});
        const double box = (double(x1) - x0) * (double(y1) - y0);
        // A quad without width or height has no area, and the division below would fail.
        if (box <= 0) continue;
        const double inX = std::max(0.0, std::min<double>(x1, w) - std::max<double>(x0, 0));
        const double inY = std::max(0.0, std::min<double>(y1, h) - std::max<double>(y0, 0));
        units += area * (inX * inY / box);
    }
    // The sum is in square units; at 2 pixels per unit both ways, each one counts as 4 pixels.
    return units * kx * ky;
}

// llvmpipe shades a 64-pixel tile on its linear rasteriser only when every
// quad in the tile is upright; one turned sparkle sends the background and
// everything else there to the general one, at twice the cost. Ending the
// scene (a flush) between upright and turned batches keeps them apart, but
// a scene has its own cost (about half a millisecond): a batch whose turned
// quads touch only a few tiles stays where it is. Tile-based GPUs pay for a
// flush mid-frame, so only llvmpipe does this.
void Renderer::separateTurned(std::size_t count) {
    constexpr int kTile = 64;
    constexpr int kFewTiles = 16;
    const int tilesX = (viewW_ + kTile - 1) / kTile, tilesY = (viewH_ + kTile - 1) / kTile;
    if (tilesX <= 0 || tilesY <= 0) return;
    const float kx = pixelsPerUnitX(), ky = pixelsPerUnitY();
    touchedTiles_.assign(static_cast<std::size_t>(tilesX * tilesY), 0);
    int touched = 0;
    for (std::size_t i = 0; i < count && touched < kFewTiles; ++i) {
        if (upright(quads_[i])) continue;
        const Vertex* v = quads_[i].v;
        const auto [x0, x1] = std::minmax({v[0].x, v[1].x, v[2].x, v[3].x});
        const auto [y0, y1] = std::minmax({v[0].y, v[1].y, v[2].y, v[3].y});
        // Rows counted either way up: only how many tiles matters.
        const int tx0 = std::clamp(static_cast<int>(x0 * kx) / kTile, 0, tilesX - 1);
        const int tx1 = std::clamp(static_cast<int>(x1 * kx) / kTile, 0, tilesX - 1);
        const int ty0 = std::clamp(static_cast<int>(y0 * ky) / kTile, 0, tilesY - 1);
        const int ty1 = std::clamp(static_cast<int>(y1 * ky) / kTile, 0, tilesY - 1);
        for (int ty = ty0; ty <= ty1; ++ty)
            for (int tx = tx0; tx <= tx1; ++tx) {
                std::uint8_t& t = touchedTiles_[static_cast<std::size_t>(ty * tilesX + tx)];
                touched += t == 0;
                t = 1;
            }
    }
    const SceneHolds now = touched >= kFewTiles ? SceneHolds::Turned : SceneHolds::Upright;
    if (sceneHolds_ != SceneHolds::Nothing && sceneHolds_ != now) glFlush();
    sceneHolds_ = now;
}

void Renderer::flush() {
    // A faded-out picture still in the tree costs a software rasteriser its
    // whole area for nothing.
    if (quadCount_ > 0 && keepsTargetWhereSourceIsZero(batchBlend_))
        quadCount_ = dropZeroColour(quads_.data(), quadCount_);
    if (quadCount_ == 0 || !batchTexture_) {
        quadCount_ = 0;
        resolveClear();
        return;
    }
    const std::size_t count = quadCount_;
    quadCount_ = 0;
    if (target_ && !redrawing_) keepForRedraw(count);
    ensureReady();
    // May upload (and so bind, and clear a new target) first; the cache binds after.
    const unsigned texName = batchTexture_->glName();
    // Opaque texels under "over" replace what is there: a copy, which a
    // software rasteriser does without reading the target.
    const BlendFunc blend = coversOpaque(count) ? BlendFunc{kBlendOne, kBlendZero} : batchBlend_;
    if (clearPending_ && !replacesWholeTarget(quads_[0], blend)) resolveClear();
    clearPending_ = false;
    int program = static_cast<int>(batchProgram_);
    if (batchProgram_ == Program::TextureColor && count <= kScanQuads &&
        plainWhite(quads_.data(), count))
        program = kTextureOnly;
    const ProgramInfo& p = programs_[program];
    useProgram(p.name);
    if (projectionDirty_) {
        glUniform4fv(p.projection, 1, projection_);
        projectionDirty_ = false;
    }
    bindTexture(texName);
    // One texel everywhere samples the same either way, and nearest is the
    // cheaper for a software rasteriser.
    batchTexture_->setNearestSampling(batchTexture_ == white_ || allTexelExact(count));
    applyBlend(blend);
    if (splitTurned_) separateTurned(count);

    if (arrayBuffer_ != vertexBuffer_) {
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
        arrayBuffer_ = vertexBuffer_;
        glEnableVertexAttribArray(kPosition);
        glEnableVertexAttribArray(kTexCoord);
        glEnableVertexAttribArray(kColor);
    }
    const std::size_t perDraw = uintIndices_ ? count : std::min(count, kShortIndexQuads);
    if (indexQuads_ < perDraw) {
        const std::size_t n = std::max(perDraw, indexQuads_ * 2);
        if (uintIndices_) {
            std::vector<GLuint> idx(n * 6);
            for (std::size_t i = 0; i < n; ++i) {
                const GLuint b = static_cast<GLuint>(i * 4);
                GLuint* o = &idx[i * 6];
                o[0] = b, o[1] = b + 1, o[2] = b + 2, o[3] = b + 2, o[4] = b + 1, o[5] = b + 3;
            }
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4),
                         idx.data(), GL_STATIC_DRAW);
        } else {
            const std::size_t m = std::min(n, kShortIndexQuads);
            std::vector<GLushort> idx(m * 6);
            for (std::size_t i = 0; i < m; ++i) {
                const auto b = static_cast<GLushort>(i * 4);
                GLushort* o = &idx[i * 6];
                o[0] = b, o[1] = static_cast<GLushort>(b + 1), o[2] = static_cast<GLushort>(b + 2);
                o[3] = static_cast<GLushort>(b + 2), o[4] = static_cast<GLushort>(b + 1);
                o[5] = static_cast<GLushort>(b + 3);
            }
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 2),
                         idx.data(), GL_STATIC_DRAW);
        }
        indexQuads_ = n;
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(QuadVertices)),
                 quads_.data(), GL_STREAM_DRAW);
    for (std::size_t first = 0; first < count; first += perDraw) {
        const std::size_t n = std::min(perDraw, count - first);
        const auto base = static_cast<std::uintptr_t>(first * sizeof(QuadVertices));
        glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(base + offsetof(Vertex, x)));
        glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(base + offsetof(Vertex, u)));
        glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<const void*>(base + offsetof(Vertex, r)));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n * 6),
                       uintIndices_ ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
        ++stats_.drawCalls;
    }
    stats_.quads += static_cast<unsigned>(count);
    stats_.pixels += coveredPixels(quads_.data(), count);
    checkGL("batch");
}

Image readScreen(int w, int h) {
    Image image(w, h);
    std::vector<std::uint8_t> rows(image.rgba.size());
    pixels::readRedFirst(w, h, false, rows.data());
    // GL's first row is the bottom one.
    const std::size_t stride = static_cast<std::size_t>(w) * 4;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* src = rows.data() + static_cast<std::size_t>(h - 1 - y) * stride;
        std::uint8_t* dst = image.pixel(0, y);
        std::memcpy(dst, src, stride);
        for (std::size_t i = 3; i < stride; i += 4)
            dst[i] = 255;
    }
    return image;
}

}  // namespace eng
