/*
 * The factory at the end makes the application, whose launch builds a scene with one InputLayer
 * and runs it through the Director. Tests find that layer again through the running scene and read
 * the touches and key presses it recorded. Creation and lifecycle calls are tallied in one shared
 * Counters object.
 */
#include "TestApplication.h"

#include "eng/Application.h"
#include "eng/Create.h"
#include "eng/Director.h"
#include "eng/Image.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"
#include "lunetta/AppFactory.h"

namespace testapp {
namespace {

class TestApplication : public eng::Application {
public:
    bool applicationDidFinishLaunching() override {
        ++counters().launched;
        auto& d = eng::Director::instance();
        d.setOpenGLView(&eng::GLView::shared());
        // ExactFit scales each axis on its own: a 300 x 400 frame gives 768 / 300 = 1024 / 400 =
        // 2.56 units per pixel.
        d.setDesignResolutionSize({768, 1024}, eng::ResolutionPolicy::ExactFit);
        eng::Scene* scene = eng::Scene::create();
        InputLayer* layer = InputLayer::create();
        scene->addChild(layer);
        d.runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {
        ++counters().background;
        eng::Director::instance().stopAnimation();
    }
    void applicationWillEnterForeground() override {
        ++counters().foreground;
        eng::Director::instance().startAnimation();
    }
};

}  // namespace

Counters& counters() {
    // One object for the whole process and not reset here, so tests compare against an earlier
    // copy.
    static Counters c;
    return c;
}

InputLayer* InputLayer::create() {
    return eng::createObject<InputLayer>();
}

bool InputLayer::init() {
    if (!Layer::init()) return false;
    eng::Image image(4, 4);
    // The index modulo 4 repeats the colour's four bytes over all 16 pixels.
    for (std::size_t i = 0; i < image.rgba.size(); ++i)
        image.rgba[i] = kPictureRgba[i % 4];
    eng::Texture2D* texture = eng::Texture2D::createWithImage(std::move(image), "");
    eng::Sprite* picture = eng::Sprite::createWithTexture(texture);
    picture->setPosition(384, 512);
    // Scales of 192 and 256 stretch the 4 x 4 texture to 768 x 1024.
    picture->setScale(768 / 4.0f, 1024 / 4.0f);
    addChild(picture);
    setTouchEnabled(true);
    setKeypadEnabled(true);
    return true;
}

void InputLayer::note(eng::TouchPhase phase, const eng::TouchSet& set) {
    // Stores values rather than Touch pointers, so the record does not depend on the touches'
    // lifetime.
    for (const eng::Touch* t : set)
        touches.push_back({phase, t->id(), t->location()});
}

InputLayer* inputLayer() {
    eng::Scene* s = eng::Director::instance().runningScene();
    if (!s || s->children().empty()) return nullptr;
    // Relies on the layer being the scene's first child; another type there gives null.
    return dynamic_cast<InputLayer*>(s->children().front());
}

}  // namespace testapp

eng::Application* lunettaCreateApplication() {
    ++testapp::counters().created;
    return new testapp::TestApplication();
}
