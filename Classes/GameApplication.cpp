#include "GameApplication.h"

#include "DressUpScene.h"
#include "GDPRScene.h"
#include "MainScene.h"
#include "eng/Audio.h"
#include "eng/Director.h"
#include "lunetta/AppFactory.h"

using namespace eng;

bool GameApplication::applicationDidFinishLaunching() {
    Director& director = Director::instance();
    director.setOpenGLView(&GLView::shared());
    director.setProjection2D();
    director.setDisplayStats(false);
    director.setAnimationInterval(kAnimationInterval);
    Audio::instance().playBackgroundMusic(kMusic, true);
    director.setDesignResolutionSize({768, 1024}, ResolutionPolicy::ExactFit);
    // A picture save killed in an earlier run leaves its temporary behind.
    DressUpScene::removeLeftoverPictureFiles();
    director.runWithScene(GDPRScene::scene(4, MainScene::scene()));
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    Director::instance().stopAnimation();
    Audio& audio = Audio::instance();
    audio.pauseBackgroundMusic();
    audio.pauseAllEffects();
}

void GameApplication::applicationWillEnterForeground() {
    Director::instance().startAnimation();
    Audio& audio = Audio::instance();
    audio.resumeBackgroundMusic();
    audio.resumeAllEffects();
}

// The entry points create the application through this, once per process.
eng::Application* lunettaCreateApplication() {
    return new GameApplication();
}
