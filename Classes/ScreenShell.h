#pragma once
// What every screen shares: the factories, the first and last steps of the
// initialisation, the screen change, and the helpers several screens carry
// (frame animation, opening a web page, the star burst), written once.
//
//   class ForestScene : public lunetta::Screen<ForestScene>, public lunetta::FrameAnimations,
//                       public lunetta::WebPages {
//   public:
//       bool init() override {
//           if (!beginScreen()) return false;
//           const lunetta::Layout nodes(this, kLayout, w, h);  // Layout.h
//           ...
//           return finishScreen();
//       }
//   };
//   lunetta::changeScreen(lunetta::ScreenId::Map);  // ScreenAssets.h
#include <string>
#include <vector>

#include "eng/Create.h"
#include "eng/Director.h"
#include "eng/Scene.h"
#include "eng/Sprite.h"

namespace eng {
class Action;
}  // namespace eng

namespace lunetta {

// The looped sound effects each screen started, so that none outlives it.
// A screen owns the loops its initialisation starts and those started while
// it runs. When it leaves, every live loop stops but those that screens built
// meanwhile (the next one) started as they were built.
namespace screen_loops {
std::vector<unsigned> now();
// Stops the loop unless it has ended already (a stop is reported even then):
// the screen may have silenced every sound before.
void stopLive(unsigned id);
// The loops started since `before` belong to the screen just built.
void built(const eng::Node* screen, const std::vector<unsigned>& before);
// It leaves the running scene: its loops stop.
void left(const eng::Node* screen);
// Its object goes: what it started and never ran with stops.
void gone(const eng::Node* screen);
}  // namespace screen_loops

// X::scene() and X::create() for a screen class X.
template <class T>
class Screen : public eng::Layer {
public:
    ~Screen() override { screen_loops::gone(this); }
    // Built, initialised and autoreleased; null when the initialisation fails.
    static T* create() {
        const std::vector<unsigned> before = screen_loops::now();
        T* screen = eng::createObject<T>();
        screen_loops::built(screen, before);
        return screen;
    }
    // A new scene holding a new screen as its only child.
    static eng::Scene* scene() {
        eng::Scene* s = eng::Scene::create();
        if (T* layer = T::create()) s->addChild(layer);
        return s;
    }

protected:
    // First steps: the layer's own initialisation, then the window size.
    bool beginScreen() {
        if (!eng::Layer::init()) return false;
        const eng::Size s = eng::Director::instance().winSize();
        w = s.width;
        h = s.height;
        return true;
    }
    // Last steps: the back key (unless the screen has none) and touch.
    bool finishScreen(bool backKey = true) {
        if (backKey) setKeypadEnabled(true);
        setTouchEnabled(true);
        return true;
    }

    // A touch the system takes away (a call, a gesture, the app paused) is a
    // release where it last was, on screens whose tools follow the finger:
    // the tool goes home and its sound stops. Other screens ignore it, so a
    // cancel never counts as a tap.
    void onTouchesCancelled(const eng::TouchSet& touches) override {
        if (cancelIsRelease) onTouchesEnded(touches);
    }
    void onTouchCancelled(eng::Touch* touch) override {
        if (cancelIsRelease) onTouchEnded(touch);
    }
    bool cancelIsRelease = false;  // set by screens with tools to drag

    // Replaced: the loops it started stop with it.
    void onExit() override {
        eng::Layer::onExit();
        screen_loops::left(this);
    }

    float w = 0;  // window size in design units, read once at initialisation
    float h = 0;
};

// The hit test: whether a design point lies in the node's box, the point
// taken into the node's parent's space first.
bool hit(const eng::Node* node, eng::Point design);
// "Visible and hit: click and do X": true, after `sound` plays, when the
// node shows and the point hits it.
//
//   if (lunetta::tapped(nextButton, p, "sounds/click.mp3")) ...
bool tapped(const eng::Node* node, eng::Point design, const char* sound);
// The node's box in the space of its parent's parent (its screen's, for a
// grandchild of the screen).
eng::Rect boxInGrandparent(const eng::Node* node);

// The frame-animation helper: a one-shot animation over the atlas frames
// `format` names for 1..count, `delay` seconds a frame.
class FrameAnimations {
public:
    eng::Action* Animation(const char* format, int count, float delay);
};

// The web-page helper: asks the host to open the address.
class WebPages {
public:
    void openURL(const char* url);
};

// A picture path numbered from 1: numbered("makeupscene/crown/%d.png", 3).
std::string numbered(const char* format, int n);
// The voice that cheers item n as it is picked (a dress, a crown, an ear
// ring); null for an item with none.
const char* pickVoice(int n);

}  // namespace lunetta
