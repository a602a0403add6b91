#include "GameApplication.h"

#include "ScreenAssets.h"
#include "eng/Audio.h"
#include "eng/Director.h"
#include "eng/Preload.h"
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
    // The title's pictures decode on the workers and here at once.
    const auto title = lunetta::screenPictures(lunetta::ScreenId::Title);
    Preloader::instance().prefetch(title);
    Preloader::instance().wait(title);
    director.runWithScene(lunetta::makeScreen(lunetta::ScreenId::Consent));
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    // A drag in progress ends now, as the finger lifted where it was, so a held
    // tool goes home and its sound stops before the rest are paused.
    Director::instance().touchDispatcher().cancelAll();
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
