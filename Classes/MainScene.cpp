/*
 * Shows the title screen and routes its taps to the princess selection, the store pages, the
 * privacy page or the quit dialog. init lets the layout create the nodes and fill the member
 * pointers, then sends each picture from its off-screen start to its resting place on a staggered
 * delay. Touches run through a table that pairs a test with an action. The quit dialog has no open
 * flag: its scale is its state, 0 when closed and 1 when open, so onBackKey, answered and
 * closeQuitDialog work together through that value alone.
 */
#include "MainScene.h"

#include "Layout.h"
#include "Links.h"
#include "Motion.h"
#include "ScreenAssets.h"
#include "SelectionScene.h"
#include "TouchChecks.h"
#include "eng/InstantActions.h"
#include "eng/IntervalActions.h"
#include "eng/Menu.h"
#include "lunetta/HostBridge.h"

using namespace eng;

namespace {
constexpr const char* kButtonClick = "sounds/btn_click.wav";
// Counts from 1, so 4 selects kPrivacyPages[3]. The button's tag and its callback both take it
// from here, which keeps them in step.
constexpr int kPrivacyAccount = 4;  // whose privacy page the title's button opens
}  // namespace

std::span<const lunetta::NodeRow> MainScene::layout() {
    using lunetta::into;
    using lunetta::Shape;
    using lunetta::Units;
    // clang-format off
    static constexpr lunetta::NodeRow kLayout[] = {
        {.name = "background", .into = into<&MainScene::background>, .image = "mainscene/bg.png", .at = {0.5f, 0.5f}},
        {.name = "titleText", .into = into<&MainScene::titleText>, .image = "mainscene/text.png", .at = {0.5f, 1.8f}, .to = {0.5f, 0.8f}},
        {.name = "princess1", .into = into<&MainScene::princess1>, .image = "mainscene/1.png", .at = {1.848177f, 0.350781f}, .to = {0.848177f, 0.350781f}},
        {.name = "princess2", .into = into<&MainScene::princess2>, .image = "mainscene/2.png", .at = {-1.180208f, 0.348828f}, .to = {0.180208f, 0.348828f}},
        {.name = "playButton", .into = into<&MainScene::playButton>, .image = "mainscene/button.png", .at = {0.5f, -1.379151f}, .to = {0.5f, 0.379151f}},
        {.name = "moreGamesButton", .into = into<&MainScene::moreGamesButton>, .image = "mainscene/moregames.png", .at = {-0.394966f, 0.22467f}, .to = {0.394966f, 0.22467f}, .scale = 1.15f},
        {.name = "rateButton", .into = into<&MainScene::rateButton>, .image = "mainscene/b3.png", .at = {1.603516f, 0.22467f}, .to = {0.603516f, 0.22467f}},
        {.name = "quitDialog", .into = into<&MainScene::quitDialog>, .image = "mainscene/are-you-sure-you-to-quit.png", .at = {0.5f, 0.5f}, .z = 100, .scale = 0},
        {.name = "dialogNo", .into = into<&MainScene::dialogNo>, .image = "mainscene/no.png", .parent = "quitDialog", .at = {410, 88.00009f}, .units = Units::Design},
        {.name = "dialogYes", .into = into<&MainScene::dialogYes>, .image = "mainscene/yes.png", .parent = "quitDialog", .at = {169, 88.00009f}, .units = Units::Design},
        {.name = "privacyMenu", .shape = Shape::Menu, .units = Units::Design},
        {.name = "privacyButton", .into = into<&MainScene::privacyButton>, .shape = Shape::Button, .image = "mainscene/quillmoth.png", .parent = "privacyMenu", .at = {0.92f, 0.05f}, .tag = kPrivacyAccount},
    };
    // clang-format on
    return kLayout;
}

bool MainScene::init() {
    if (!beginScreen()) return false;
    const lunetta::Layout nodes(this, layout(), w, h);
    // Has to follow the Layout, which is what sets privacyButton.
    CreatePrivacyPolicyButton();

    // The pictures fly in one after another; the title then sways.
    using lunetta::Ease;
    using lunetta::slideAfter;
    // Each slide lasts 0.5 s and the delays are 0.5 s apart, so one picture arrives as the next
    // sets off; the play button comes last and is in place after 3.5 s.
    princess1->runAction(slideAfter(0.5, nodes.to("princess1"), 0.5, Ease::BackOut));
    princess2->runAction(slideAfter(1.0, nodes.to("princess2"), 0.5, Ease::BackOut));
    titleText->runAction(slideAfter(1.5, nodes.to("titleText"), 0.5, Ease::BounceOut,
                                    CallFunc::create(this, &MainScene::rotateText)));
    rateButton->runAction(slideAfter(2.0, nodes.to("rateButton"), 0.5, Ease::BackOut));
    moreGamesButton->runAction(slideAfter(2.5, nodes.to("moreGamesButton"), 0.5, Ease::BackOut));
    playButton->runAction(slideAfter(3.0, nodes.to("playButton"), 0.5, Ease::BackOut));
    // Runs alongside the slide on the same node without a clash, since the slide changes position
    // and the pulse changes scale.
    playButton->runAction(lunetta::pulse({.scaleX = 0.8f, .scaleY = 1.0f, .pause = 1.5}));
    return finishScreen();
}

// Called back when the title's slide ends, so the pulse begins with the title already in place. It
// changes the title's scale, not its angle.
void MainScene::rotateText() {
    titleText->runAction(
        lunetta::pulse({.scaleX = 0.9f, .scaleY = 1.0f, .out = 0.4, .back = 0.3, .pause = 2.0}));
}

// The privacy button is made with the layout; this gives it its call-back.
void MainScene::CreatePrivacyPolicyButton() {
    privacyButton->setCallback(this, &MainScene::OnPrivacyPolicyButtonClicked);
}

void MainScene::OnPrivacyPolicyButtonClicked(Node*) {
    // privacyPage gives null for an index outside 1 to 5, and then nothing is opened.
    if (const char* page = lunetta::links::privacyPage(kPrivacyAccount)) openURL(page);
}

void MainScene::onTouchesBegan(const TouchSet& touches) {
    using Check = lunetta::TouchCheck<MainScene, Button>;
    // Every check is made; none stops the others.
    static constexpr Check kDown[] = {
        {"dialog yes", &MainScene::answered, &MainScene::quit, &MainScene::dialogYes},
        {"dialog no", &MainScene::answered, &MainScene::closeQuitDialog, &MainScene::dialogNo},
        {"play", &MainScene::pressed, &MainScene::play, &MainScene::playButton},
        {"more games", &MainScene::pressed, &MainScene::openMoreGames, &MainScene::moreGamesButton},
        {"rate", &MainScene::pressed, &MainScene::openRatePage, &MainScene::rateButton},
    };
    // Only the first touch of the set is examined; further fingers are ignored.
    lunetta::runChecks(*this, kDown, touches.front()->location());
}

bool MainScene::pressed(Point p, Button button) {
    // The button arrives as a pointer to member, so one static table can serve every instance and
    // still read the sprite this instance holds.
    return lunetta::tapped(this->*button, p, kButtonClick);
}

// The dialog answers only once fully open.
bool MainScene::answered(Point p, Button answer) {
    // The scale is tested first, so a closed dialog at scale 0 fails before pressed runs and no
    // click is heard.
    return quitDialog->scaleX() >= 1.0f && pressed(p, answer);
}

void MainScene::quit(Point, Button) {
    Director::instance().end();
}

void MainScene::closeQuitDialog(Point, Button) {
    // Swells to 1.2 and then shrinks to 0 within 0.2 s; ending at 0 is what makes answered refuse
    // further taps.
    quitDialog->runAction(
        Sequence::create({ScaleTo::create(0.1, 1.2f), ScaleTo::create(0.1, 0.0f)}));
}

void MainScene::play(Point, Button) {
    lunetta::changeScreen(lunetta::ScreenId::Selection);
}

void MainScene::openMoreGames(Point, Button) {
    openURL(lunetta::links::kMoreGamesPage);
}

void MainScene::openRatePage(Point, Button) {
    openURL(lunetta::links::kRatePage);
}

void MainScene::onBackKey() {
    // Overshoots to 1.1, dips to 0.9 and settles at 1.0. The last step must not end below 1,
    // because answered demands a scale of at least 1 and the dialog would stop responding.
    quitDialog->runAction(Sequence::create(
        {ScaleTo::create(0.1, 1.1f), ScaleTo::create(0.1, 0.9f), ScaleTo::create(0.1, 1.0f)}));
    lunetta::host::showChartBoostInterstital("quit");
}
