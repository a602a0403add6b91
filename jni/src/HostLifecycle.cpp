#include "lunetta/HostLifecycle.h"

#include "eng/Application.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Notification.h"
#include "eng/Renderer.h"
#include "eng/TextureCache.h"

namespace lunetta::host {

void rendererInit(int width, int height, ApplicationFactory create) {
    eng::Director& director = eng::Director::instance();
    // An application whose launch attached no view is still the one: a later
    // surface must not build a second.
    if (director.openGLView() || eng::Application::instance()) {
        restoreAfterContextLoss();
        return;
    }
    eng::GLView::shared().setFrameSize({static_cast<float>(width), static_cast<float>(height)});
    eng::Application* app = create ? create() : nullptr;
    if (!app) {
        eng::logError("no application to run");
        return;
    }
    if (!app->run()) eng::logError("the application did not launch");
}

void restoreAfterContextLoss() {
    eng::Renderer& renderer = eng::Renderer::instance();
    renderer.invalidateStateCache();
    renderer.reloadDefaultPrograms();
    renderer.reinitPrimitives();
    eng::TextureCache::instance().reloadAllTextures();
    eng::NotificationCenter::instance().post(kComeToForegroundNotification);
    eng::Director::instance().setGLDefaultValues();
}

void surfaceChanged(int width, int height) {
    eng::GLView::shared().setFrameSize({static_cast<float>(width), static_cast<float>(height)});
}

void enterBackground() {
    eng::Application* app = eng::Application::instance();
    if (!app) return;
    eng::Renderer::instance().prepareForContextLoss();
    app->applicationDidEnterBackground();
}

void enterForeground() {
    if (eng::Application* app = eng::Application::instance()) app->applicationWillEnterForeground();
}

bool frame() {
    eng::Director& director = eng::Director::instance();
    if (!director.isAnimating()) return !director.hasEnded();
    director.tick();
    if (director.openGLView()) director.drawScene();
    return !director.hasEnded();
}

}  // namespace lunetta::host
