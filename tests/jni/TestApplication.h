#pragma once
// The application the JNI entry creates in these tests (lunettaCreateApplication).
//
// Its launch attaches the shared GL view, sets the 768 x 1024 design space
// and runs one screen: an input layer that records what it receives, behind
// a full-screen picture of one colour. Going to the background stops the
// frames; returning starts them.
#include <cstdint>
#include <vector>

#include "eng/Geometry.h"
#include "eng/Scene.h"
#include "eng/Touch.h"

namespace testapp {

struct Counters {
    int created = 0;
    int launched = 0;
    int background = 0;
    int foreground = 0;
};
Counters& counters();

struct SeenTouch {
    eng::TouchPhase phase;
    int id;
    eng::Point location;  // design units
};

class InputLayer : public eng::Layer {
public:
    static InputLayer* create();
    bool init() override;
    void onTouchesBegan(const eng::TouchSet& t) override { note(eng::TouchPhase::Began, t); }
    void onTouchesMoved(const eng::TouchSet& t) override { note(eng::TouchPhase::Moved, t); }
    void onTouchesEnded(const eng::TouchSet& t) override { note(eng::TouchPhase::Ended, t); }
    void onTouchesCancelled(const eng::TouchSet& t) override {
        note(eng::TouchPhase::Cancelled, t);
    }
    void onBackKey() override { ++backKeys; }

    std::vector<SeenTouch> touches;
    int backKeys = 0;

private:
    void note(eng::TouchPhase phase, const eng::TouchSet& set);
};

// The running screen's input layer, or null.
InputLayer* inputLayer();

// The picture's colour (opaque, so premultiplied is the same).
inline constexpr std::uint8_t kPictureRgba[4] = {40, 200, 90, 255};

}  // namespace testapp
