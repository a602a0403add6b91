/*
 * Keeps the process-wide application pointer and the shared view, and passes a new frame size on
 * to the director when it holds that view.
 */
#include "eng/Application.h"

#include "eng/Director.h"
#include "eng/Log.h"

namespace eng {
namespace {
Application* gApp = nullptr;
}

GLView& GLView::shared() {
    static GLView v;
    return v;
}

void GLView::setFrameSize(Size px) {
    if (!(px.width > 0 && px.height > 0)) return;
    frameSize_ = px;
    Director& d = Director::instance();
    if (d.openGLView() == this) d.setFrameSize(px);
}

Application* Application::instance() {
    return gApp;
}

Application::Application() {
    if (gApp) logWarning("a second Application was created; the first stays the one");
    if (!gApp) gApp = this;
}

// Only the registered instance clears the pointer, so destroying a second one leaves the first
// reachable.
Application::~Application() {
    if (gApp == this) gApp = nullptr;
}

bool Application::run() {
    return applicationDidFinishLaunching();
}

}  // namespace eng
