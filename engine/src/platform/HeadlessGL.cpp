/*
 * Gives the engine an OpenGL ES 2 context with no window: EGL's surfaceless platform supplies the
 * display, and a texture-backed framebuffer stands in for the window's own. create sets up the
 * display, then makeContext, which ends by building the view framebuffer; resize rebuilds just
 * that framebuffer, and recreateContext rebuilds the context on the same display. Drawing meant
 * for the view needs its framebuffer bound, since there is no default surface to fall back on.
 * readFrame copies the view out as red-first pixels, top row first.
 */
#include "eng/HeadlessGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <cstring>

#include "../render/PixelOrder.h"

namespace eng {
namespace {

void setWhy(std::string* why, const std::string& s) {
    if (why) *why = s;
}

EGLDisplay surfacelessDisplay(std::string* why) {
    // Asked without a display, this lists the extensions of EGL itself; the result is null where
    // EGL cannot answer that.
    const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!clientExt || !std::strstr(clientExt, "EGL_MESA_platform_surfaceless")) {
        setWhy(why, "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)");
        return EGL_NO_DISPLAY;
    }
    // An extension function is looked up at run time, as the EGL library need not export it for
    // linking.
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        setWhy(why, "eglGetPlatformDisplayEXT is missing");
        return EGL_NO_DISPLAY;
    }
    EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d == EGL_NO_DISPLAY) setWhy(why, "no surfaceless EGL display");
    return d;
}

}  // namespace

std::unique_ptr<HeadlessGL> HeadlessGL::create(int width, int height, std::string* why) {
    if (width <= 0 || height <= 0) {
        setWhy(why, "empty view");
        return nullptr;
    }
    std::unique_ptr<HeadlessGL> gl(new HeadlessGL());
    gl->width_ = width;
    gl->height_ = height;
    EGLDisplay d = surfacelessDisplay(why);
    if (d == EGL_NO_DISPLAY) return nullptr;
    EGLint major = 0, minor = 0;
    if (!eglInitialize(d, &major, &minor)) {
        setWhy(why, "eglInitialize failed");
        return nullptr;
    }
    // Stored once initialisation has worked. If makeContext then fails, the unique_ptr destroys
    // the object, and destroyContext copes with a context that was never made.
    gl->display_ = d;
    if (!gl->makeContext(why)) return nullptr;
    return gl;
}

bool HeadlessGL::makeContext(std::string* why) {
    auto d = static_cast<EGLDisplay>(display_);
    // The surface type must be given as 0: left out, EGL asks for configs that can draw to
    // windows, which a surfaceless display may not have.
    const EGLint configAttrs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, 0,
                                  EGL_NONE};
    EGLConfig config = nullptr;
    EGLint n = 0;
    // A search that matches nothing still succeeds, so the count is checked too.
    if (!eglChooseConfig(d, configAttrs, &config, 1, &n) || n < 1) {
        setWhy(why, "no EGL config for OpenGL ES 2");
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        setWhy(why, "eglBindAPI(EGL_OPENGL_ES_API) failed");
        return false;
    }
    const EGLint contextAttrs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext c = eglCreateContext(d, config, EGL_NO_CONTEXT, contextAttrs);
    if (c == EGL_NO_CONTEXT) {
        setWhy(why, "eglCreateContext failed");
        return false;
    }
    if (!eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, c)) {
        // context_ is not set yet, so the destructor would not know of this context.
        eglDestroyContext(d, c);
        setWhy(why, "eglMakeCurrent without a surface failed");
        return false;
    }
    context_ = c;
    return makeViewFramebuffer(why);
}

bool HeadlessGL::makeViewFramebuffer(std::string* why) {
    // Both names are 0 on a fresh context, so nothing is deleted then; on a resize the old pair
    // goes first.
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (colour_) glDeleteTextures(1, &colour_);
    framebuffer_ = colour_ = 0;
    // Blue-first where it can be drawn into, like render targets, so that a
    // target shown 1:1 is a plain copy for a software rasteriser.
    blueFirst_ = pixels::blueFirstTextures();
    // Runs at most twice: if a blue-first texture cannot be drawn into, the pair is deleted and
    // made again red-first, and a failure there is final.
    for (;;) {
        const GLenum format = blueFirst_ ? GL_BGRA_EXT : GL_RGBA;
        glGenTextures(1, &colour_);
        glBindTexture(GL_TEXTURE_2D, colour_);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width_, height_, 0, format,
                     GL_UNSIGNED_BYTE, nullptr);
        // The default minification filter expects mip levels, which this texture does not have.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) break;
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteTextures(1, &colour_);
        framebuffer_ = colour_ = 0;
        if (!blueFirst_) {
            setWhy(why, "view framebuffer incomplete");
            return false;
        }
        blueFirst_ = false;  // not drawable here: red-first after all
    }
    glViewport(0, 0, width_, height_);
    // New texture storage has undefined contents, so the view starts as opaque black.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    return glGetError() == GL_NO_ERROR;
}

bool HeadlessGL::resize(int width, int height) {
    if (width <= 0 || height <= 0 || !context_) return false;
    // An unchanged size keeps the picture; any other size starts again from black.
    if (width == width_ && height == height_) return true;
    width_ = width;
    height_ = height;
    // The caller's texture binding is disturbed; the renderer is told by its owner.
    return makeViewFramebuffer(nullptr);
}

void HeadlessGL::destroyContext() {
    auto d = static_cast<EGLDisplay>(display_);
    if (!context_) return;
    // Released from the thread first, because EGL puts off destroying a context that is still
    // current.
    eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(d, static_cast<EGLContext>(context_));
    context_ = nullptr;
    // The names died with the context. Left set, they would make makeViewFramebuffer delete
    // unrelated objects of the next one.
    framebuffer_ = colour_ = 0;
}

HeadlessGL::~HeadlessGL() {
    destroyContext();
    // The display stays initialised: EGL shares it per process and other
    // contexts (a second HeadlessGL, SDL) may still use it.
}

void HeadlessGL::makeCurrent() {
    eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                   static_cast<EGLContext>(context_));
    bindViewFramebuffer();
}

void HeadlessGL::bindViewFramebuffer() {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

void HeadlessGL::present() {
    // There is no surface to swap; this waits until GL has finished all drawing.
    glFinish();
}

void HeadlessGL::finish() {
    glFinish();
}

Image HeadlessGL::readFrame() {
    Image img;
    readFrame(img);
    return img;
}

// Passing the same image again at an unchanged size reuses its pixel buffer. The framebuffer bound
// by the caller is put back after the read.
void HeadlessGL::readFrame(Image& img) {
    img.width = width_;
    img.height = height_;
    const std::size_t row = static_cast<std::size_t>(width_) * 4;
    img.rgba.resize(row * static_cast<std::size_t>(height_));
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    pixels::readRedFirst(width_, height_, blueFirst_, img.rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    // GL gives the bottom row first.
    std::vector<std::uint8_t> tmp(row);
    // Rows are swapped in place from the outside in. With a height of 5, rows 0 and 4 and then 1
    // and 3 trade places, and row 2 stays.
    for (int y = 0; y < height_ / 2; ++y) {
        std::uint8_t* a = img.pixel(0, y);
        std::uint8_t* b = img.pixel(0, height_ - 1 - y);
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

// The new context shares nothing with the old one, so textures, shaders and buffers made before
// must be created again by their owners.
bool HeadlessGL::recreateContext(std::string* why) {
    destroyContext();
    return makeContext(why);
}

std::string HeadlessGL::rendererName() const {
    const auto* s = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString gives null when no context is current, and a std::string must not be built from
    // that.
    return s ? s : "";
}

}  // namespace eng
