#include "MainScene.h"

#include "Links.h"
#include "SelectionScene.h"
#include "eng/Audio.h"
#include "eng/Easing.h"
#include "eng/InstantActions.h"
#include "eng/IntervalActions.h"
#include "eng/Menu.h"
#include "lunetta/HostBridge.h"

using namespace eng;

namespace {
constexpr const char* kClick = "sounds/btn_click.wav";

Sprite* picture(Node* parent, const char* image, Point at, int z = 0) {
    Sprite* s = Sprite::create(image);
    s->setPosition(at);
    parent->addChild(s, z);
    return s;
}

// Waits, then moves in over 0.5 s with the given easing, then maybe calls back.
template <class Ease>
Action* entrance(double delay, Point to, Action* after = nullptr) {
    return Sequence::create(
        {DelayTime::create(delay), Ease::create(MoveTo::create(0.5, to)), after});
}
}  // namespace

bool MainScene::init() {
    if (!beginScreen()) return false;
    background = addBackground("mainscene/bg.png");
    background->setOpacity(255);
    titleText = picture(this, "mainscene/text.png", {0.5f * w, 1.8f * h});
    princess1 = picture(this, "mainscene/1.png", {1.848177f * w, 0.350781f * h});
    princess2 = picture(this, "mainscene/2.png", {-1.180208f * w, 0.348828f * h});
    playButton = picture(this, "mainscene/button.png", {0.5f * w, -1.379151f * h});
    moreGamesButton = picture(this, "mainscene/moregames.png", {-0.394966f * w, 0.22467f * h});
    moreGamesButton->setScale(1.15f);
    rateButton = picture(this, "mainscene/b3.png", {1.603516f * w, 0.22467f * h});
    quitDialog = picture(this, "mainscene/are-you-sure-you-to-quit.png", {0.5f * w, 0.5f * h}, 100);
    quitDialog->setScale(0);
    dialogNo = picture(quitDialog, "mainscene/no.png", {410, 88.00009f});
    dialogYes = picture(quitDialog, "mainscene/yes.png", {169, 88.00009f});
    CreatePrivacyPolicyButton();

    princess1->runAction(entrance<EaseBackOut>(0.5, {0.848177f * w, 0.350781f * h}));
    princess2->runAction(entrance<EaseBackOut>(1.0, {0.180208f * w, 0.348828f * h}));
    titleText->runAction(entrance<EaseBounceOut>(1.5, {0.5f * w, 0.8f * h},
                                                 CallFunc::create(this, &MainScene::rotateText)));
    rateButton->runAction(entrance<EaseBackOut>(2.0, {0.603516f * w, 0.22467f * h}));
    moreGamesButton->runAction(entrance<EaseBackOut>(2.5, {0.394966f * w, 0.22467f * h}));
    playButton->runAction(entrance<EaseBackOut>(3.0, {0.5f * w, 0.379151f * h}));
    playButton->runAction(RepeatForever::create(
        Sequence::create({EaseBounceOut::create(ScaleTo::create(0.2, 0.8f, 1.0f)),
                          ScaleTo::create(0.2, 1.0f, 1.0f), DelayTime::create(1.5)})));
    return finishScreen();
}

void MainScene::rotateText() {
    titleText->runAction(RepeatForever::create(
        Sequence::create({EaseBounceOut::create(ScaleTo::create(0.4, 0.9f, 1.0f)),
                          ScaleTo::create(0.3, 1.0f, 1.0f), DelayTime::create(2.0)})));
}

void MainScene::CreatePrivacyPolicyButton() {
    auto* item = MenuItem::create(Sprite::create("mainscene/quillmoth.png"),
                                  Sprite::create("mainscene/quillmoth.png"), this,
                                  &MainScene::OnPrivacyPolicyButtonClicked);
    item->setPosition(0.92f * w, 0.05f * h);
    item->setTag(4);
    Menu* menu = Menu::create({item});
    menu->setPosition(0, 0);
    addChild(menu, 0);
    privacyButton = item;
}

void MainScene::OnPrivacyPolicyButtonClicked(Node* sender) {
    if (const char* page = lunetta::links::privacyPage(sender ? sender->tag() : 0)) openURL(page);
}

void MainScene::onTouchesBegan(const TouchSet& touches) {
    const Point p = touches.front()->location();
    Audio& audio = Audio::instance();
    // Every test is made; none stops the others.
    if (quitDialog->scaleX() >= 1.0f) {
        const Point inDialog = quitDialog->convertToNodeSpace(p);
        if (dialogYes->boundingBox().containsPoint(inDialog)) {
            audio.playEffect(kClick);
            Director::instance().end();
        }
        if (dialogNo->boundingBox().containsPoint(inDialog)) {
            audio.playEffect(kClick);
            quitDialog->runAction(
                Sequence::create({ScaleTo::create(0.1, 1.2f), ScaleTo::create(0.1, 0.0f)}));
        }
    }
    if (playButton->boundingBox().containsPoint(p)) {
        audio.playEffect(kClick);
        lunetta::crossFadeScreen(SelectionScene::scene());
    }
    if (moreGamesButton->boundingBox().containsPoint(p)) {
        audio.playEffect(kClick);
        openURL(lunetta::links::kMoreGamesPage);
    }
    if (rateButton->boundingBox().containsPoint(p)) {
        audio.playEffect(kClick);
        openURL(lunetta::links::kRatePage);
    }
}

void MainScene::onBackKey() {
    quitDialog->runAction(Sequence::create(
        {ScaleTo::create(0.1, 1.1f), ScaleTo::create(0.1, 0.9f), ScaleTo::create(0.1, 1.0f)}));
    lunetta::host::showChartBoostInterstital("quit");
}
