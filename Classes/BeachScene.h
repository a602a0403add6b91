#pragma once
// The finale, after the dress-up room: the chosen princess's picture stands
// in the castle, confetti falls again and again and a bee flies to and fro.
// Tapping her turns her round; store buttons come in after a second; replay
// (or the back key) goes back to the princess selection, dropping her picture
// from the texture cache so the next finale shows the next picture.
#include <memory>
#include <string>
#include <vector>

#include "Layout.h"
#include "ScreenShell.h"
#include "eng/Ref.h"

namespace eng {
class ParticleSystem;
class Sprite;
}  // namespace eng

class BeachScene : public lunetta::Screen<BeachScene>,
                   public lunetta::FrameAnimations,
                   public lunetta::WebPages {
public:
    // The finale's nodes in creation order for the chosen princess; the
    // rows point into `picture`: keep the whole value alive while a Layout
    // or a test reads them. Without her picture file (a save that never
    // succeeded) there is no picture and no hit area.
    struct Rows {
        std::shared_ptr<const std::string> picture;  // her picture file; null when there is none
        std::vector<lunetta::NodeRow> rows;
    };
    static Rows layout();
    // The four confetti definitions, confetti 1 to 4.
    static constexpr const char* kConfetti[4] = {
        "mainscene/weddingparticles.plist",
        "mainscene/weddingparticles1.plist",
        "mainscene/weddingparticles2.plist",
        "mainscene/weddingparticles3.plist",
    };
    // Where the bee's second flight of each round ends, window fractions.
    static constexpr eng::Point kBeeBack{0.73698f, 0.38125f};

    // Out of line: the retained members are incomplete types here.
    BeachScene();
    ~BeachScene() override;
    bool init() override;

    void createParticle();
    void showParticles();
    void fly4start();
    void fly4stop();
    void createStarParticle();

    void onTouchesBegan(const eng::TouchSet& touches) override;
    void onBackKey() override;

private:
    // The 3.0 s confetti timer.
    void particlesAgain(float);
    // Drops her picture from the texture cache and goes to the princess selection.
    void leave();

    static const lunetta::NodeRow kConfettiRows[4];

    Rows rows;
    lunetta::Layout nodes;
    eng::Sprite* princessPicture = nullptr;  // null without a picture file
    eng::Sprite* hitArea = nullptr;
    eng::Sprite* replayButton = nullptr;
    eng::Sprite* moreGamesButton = nullptr;
    eng::Sprite* rateButton = nullptr;
    eng::Sprite* bee = nullptr;
    eng::RefPtr<eng::ParticleSystem> confetti[4];
    std::string picturePath;
};
