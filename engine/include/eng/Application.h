#pragma once
// The application object and the shared GL view.
//
// The host creates exactly one Application subclass and calls run(), which
// calls its launch handler. The host reports going to the background and
// returning through the two other handlers.
//
// The GL view stands for the host's drawing surface: the host sets its frame
// size (pixels) before the launch; the launch attaches it to the scene manager.
//
//   struct Game : eng::Application {
//       bool applicationDidFinishLaunching() override {
//           auto& d = eng::Director::instance();
//           d.setOpenGLView(&eng::GLView::shared());
//           d.runWithScene(Title::scene());
//           return true;
//       }
//       void applicationDidEnterBackground() override { ... }
//       void applicationWillEnterForeground() override { ... }
//   };
#include "eng/Geometry.h"

namespace eng {

class GLView {
public:
    static GLView& shared();
    void setFrameSize(Size pixels);
    Size frameSize() const { return frameSize_; }

private:
    Size frameSize_{768, 1024};
};

class Application {
public:
    // The one live application, or null.
    static Application* instance();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    virtual ~Application();

    // Runs the launch handler; returns its answer.
    bool run();
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

protected:
    Application();
};

}  // namespace eng
