#pragma once
// Station 4, the dress-up room: the princess stands in the middle wearing
// the makeup chosen at the makeup table; a hair style, a crown and a dress
// are picked from three scrolling lists on a side panel and fly onto her,
// each with a sparkle, a praise picture and a spoken compliment. Once one of
// each kind is worn, a done button records the station, writes her picture
// (the princess alone on a transparent ground) and goes on to the finale.
#include <deque>
#include <string>
#include <vector>

#include "Layout.h"
#include "ScreenShell.h"
#include "eng/Ref.h"

namespace eng {
class ParticleSystem;
class ScrollView;
class Sprite;
}  // namespace eng

class DressUpScene : public lunetta::Screen<DressUpScene> {
public:
    // The room's nodes in creation order, for the chosen princess and the
    // makeup she wears; the lists take their sizes from the panel's and the
    // items' pictures. The rows point into `images`: keep the whole value
    // alive while a Layout or a test reads them.
    struct Rows {
        std::deque<std::string> images;
        std::vector<lunetta::NodeRow> rows;
    };
    static Rows layout();
    // The picture file of princess 1 to 3 in the writable folder; empty for others.
    static std::string picturePath(int princess);
    // Removes the temporary files that saves of the pictures left when their
    // process was killed (never a live process's). Call at start, before any
    // picture is saved.
    static void removeLeftoverPictureFiles();
    // The run's praise draws start again from the engine-wide seed.
    static void resetRun();

    // Out of line: the retained members are incomplete types here.
    DressUpScene();
    ~DressUpScene() override;
    bool init() override;

    // The hairs and dresses buttons answer from now on.
    void playOn();
    // Items can be picked again: a list's spring has ended.
    void gridflagfun();
    // A pick of item n of that kind, flying from `from` onto her.
    void showhair(int n, eng::Point from);
    void showCrown(int n, eng::Point from);
    void showDress(int n, eng::Point from);
    // That kind's flying copy has landed: she wears it.
    void hairset();
    void crownset();
    void dressset();
    // The praise picture and its voice.
    void createEffect();
    // Make the sparkle emitter and the star burst (their rows).
    void showParticle();
    void createStarParticle();
    void takescreenshot();
    // To the finale.
    void GotoLevelSelection();

    void onTouchesBegan(const eng::TouchSet& touches) override;
    void onTouchesEnded(const eng::TouchSet& touches) override;
    void onBackKey() override;

    // The lists, in the order a touch up tests them.
    enum Category { Crowns, Dresses, Hairs, kCategories };

private:
    // Touch down.
    bool doneTapped(eng::Point p, Category);
    void finish(eng::Point, Category);
    bool buttonTapped(eng::Point p, Category c);
    void openList(eng::Point, Category c);
    bool itemTouched(eng::Point p, Category c);
    void rememberTouchDown(eng::Point p, Category);
    // Touch up.
    bool itemTapped(eng::Point q, Category c);
    void pickItem(eng::Point q, Category c);
    eng::Sprite* button(Category c) const;
    eng::ScrollView* listOf(Category c) const;
    // The number of the open list's item of category c under p, 0 for none.
    int itemAt(Category c, eng::Point p) const;
    bool allPicked() const {
        return pickedOnce[Crowns] && pickedOnce[Dresses] && pickedOnce[Hairs];
    }

    void startPick(Category c, int n, eng::Point from);
    // Where category c's worn picture stands.
    eng::Point wornPlace(Category c) const;
    void land(Category c);
    // What a landing shows: the last pick worn in place of what it replaces.
    void wear(Category c);
    // Every item still flying lands at once, without its praise, so a picture
    // taken now shows what she has picked.
    void landFlights();
    void endFlight(eng::Sprite* copy);
    void showFace(eng::Sprite* face);

    static const lunetta::NodeRow kSparkleRow[1];
    static const lunetta::NodeRow kStarBurstRow[1];

    Rows rows;
    lunetta::Layout nodes;
    eng::Sprite* background = nullptr;
    eng::Sprite* closedEyes = nullptr;
    eng::Sprite* neutralFace = nullptr;
    eng::Sprite* smilingFace = nullptr;
    eng::Sprite* finalFace = nullptr;
    eng::Sprite* worn[kCategories] = {};  // replaced on every landing
    struct Flight {
        Category category;
        eng::Sprite* copy;
    };
    std::vector<Flight> flights;  // the flying copies, each until it lands
    eng::Sprite* categoryFrame = nullptr;
    eng::Sprite* itemPanel = nullptr;
    eng::Sprite* doneButton = nullptr;
    eng::Sprite* praise = nullptr;
    eng::RefPtr<eng::ParticleSystem> sparkle;
    eng::RefPtr<eng::ParticleSystem> starBurst;

    bool picksEnabled = false;
    bool buttonsReady = false;
    bool finished = false;  // done was tapped: her picture is taken, the room is going
    Category openCategory = kCategories;  // the list that shows; none until one is opened
    bool pickedOnce[kCategories] = {};
    int lastPick[kCategories] = {};
    eng::Point touchDownPoint{};
};
