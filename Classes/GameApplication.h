#pragma once
// The application: the launch settings, the first scene, and what happens
// when the app goes to the background and comes back.
#include "eng/Application.h"

class GameApplication : public eng::Application {
public:
    static constexpr const char* kMusic = "sounds/Magic Royalty-free Music_2_Cutted.mp3";
    static constexpr double kAnimationInterval = 0.016666666666666666;  // 60 frames a second

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
