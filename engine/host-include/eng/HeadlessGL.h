#pragma once
// A GL context with no display and no window: Mesa's EGL surfaceless
// platform (llvmpipe on machines without a GPU) with an OpenGL ES 2.0
// context and a framebuffer object of the view size that stays bound as the
// "screen". Tests and the headless runner draw through it.
//
//   std::string why;
//   auto gl = eng::HeadlessGL::create(768, 1024, &why);   // null on failure
//   Director::instance().drawScene();
//   eng::Image frame = gl->readFrame();                    // top row first
//
// recreateContext() throws the context and every GL object away and makes a
// new one, as a phone does when the app goes to the background: the engine
// must then run its restore path (Renderer.h).
#include <memory>
#include <string>

#include "eng/Image.h"

namespace eng {

class HeadlessGL {
public:
    static std::unique_ptr<HeadlessGL> create(int width, int height, std::string* why = nullptr);
    ~HeadlessGL();
    HeadlessGL(const HeadlessGL&) = delete;
    HeadlessGL& operator=(const HeadlessGL&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // A new view framebuffer of this size (contents cleared to opaque black).
    bool resize(int width, int height);
    // Makes the context current and binds the view framebuffer.
    void makeCurrent();
    void bindViewFramebuffer();
    // The view's pixels as drawn, top row first.
    Image readFrame();
    // The same into `out`, reusing its storage (no allocation once sized).
    void readFrame(Image& out);
    bool recreateContext(std::string* why = nullptr);
    // The end of a frame, as a window's buffer swap is: the drawing so far is
    // handed to the rasteriser, and, as a swap throttles, finished before the
    // game goes on. Without the wait the game runs ahead of llvmpipe's
    // threads, and llvmpipe takes a new scene each time, which it keeps for
    // the context's life.
    void present();
    // Waits until every drawing command so far is done (a frame's true cost
    // on a software rasteriser, which otherwise draws when read).
    void finish();
    // The GL_RENDERER string ("llvmpipe (LLVM 15.0.6, 256 bits)").
    std::string rendererName() const;

private:
    HeadlessGL() = default;
    bool makeContext(std::string* why);
    bool makeViewFramebuffer(std::string* why);
    void destroyContext();

    void* display_ = nullptr;
    void* context_ = nullptr;
    unsigned framebuffer_ = 0;
    unsigned colour_ = 0;
    bool blueFirst_ = false;  // the view's texture holds blue, green, red, alpha
    int width_ = 0, height_ = 0;
};

}  // namespace eng
