// The SDL2_mixer back end on SDL's dummy audio driver (no device needed): real
// decoding and mixing, wall-clock lengths. And its silent fallback.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "EventRecorder.h"
#include "audio_test_files.h"
#include "eng/Audio.h"
#include "eng/AudioBackend.h"
#include "eng/Events.h"
#include "eng/Log.h"
#include "eng/SdlMixerAudio.h"

namespace {

using eng::Audio;
using eng::EffectStatus;
using eng::EventKind;
using eng::MusicStatus;
using namespace std::chrono_literals;

// Polls until `done` or the deadline; the dummy driver mixes in real time.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 60s) {
    // The steady clock keeps the deadline right even if the system time is changed during the
    // wait.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // The deadline is looked at after `done` has failed, so the condition gets at least one
        // try. The default of 60 s costs time only when a test fails; otherwise the wait ends
        // within about 10 ms of the change.
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// The asset folder exists before SetUp writes into it, and TearDown runs before the members are
// destroyed, so the back end is replaced while its sound files are still on disk.
class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::setLogQuiet(true);
        dir.write("sounds/tone.wav", audio_test::wav(2.0));
        dir.write("sounds/blip.wav", audio_test::wav(0.1));
        dir.write("sounds/tone.mp3", audio_test::mp3(80));  // about 2 s
        dir.write("sounds/blip.mp3", audio_test::mp3(4));   // about 0.1 s
        // Both of these exist but cannot be decoded, which is a different failure from a file that
        // is absent.
        dir.write("sounds/broken.wav", "RIFF but no wave inside");
        dir.write("sounds/noise.mp3", "not a sound at all, only words");
        eng::events::setClock(0, 0);
        useDriver("dummy");
        // Drops whatever the set-up itself recorded, so the counts in a test cover its own calls.
        rec.clear();
    }
    void TearDown() override {
        // Audio is shared by all the tests, so the back end chosen here must not carry over to the
        // next one.
        Audio::useBackend(nullptr);
        ::unsetenv("SDL_AUDIODRIVER");
        eng::events::setClock(0, 0);
        eng::setLogQuiet(false);
    }
    // SDL reads the driver name when the back end opens the device.
    static void useDriver(const char* driver) {
        ::setenv("SDL_AUDIODRIVER", driver, 1);
        // Comes after setenv, so a test that wants another driver needs a new back end as well as
        // a new name.
        Audio::useBackend(eng::makeSdlMixerAudio());
    }

    // Stays valid when useBackend swaps the back end, which two tests do halfway through.
    Audio& audio = Audio::instance();
    audio_test::SoundDir dir;
    testing_support::EventRecorder rec;
};

TEST_F(SdlAudioTest, ManyEffectsOverlapWithoutCuttingEachOffWavAndMp3) {
    std::vector<unsigned> ids;
    // SDL_mixer starts with 8 channels, so 40 effects fit only if the back end makes more. Each
    // lasts about 2 s, long enough for the first to be still playing when the last begins.
    for (int i = 0; i < 40; ++i)
        ids.push_back(audio.playEffect(i % 2 ? "sounds/tone.mp3" : "sounds/tone.wav"));
    // The silent fallback would satisfy much of this test too; the name shows that the real mixer
    // ran.
    EXPECT_STREQ(audio.backendName(), "sdl-mixer");
    EXPECT_EQ(rec.count(EventKind::Warning), 0u);
    EXPECT_EQ(rec.count(EventKind::AssetMissing), 0u);
    for (std::size_t i = 1; i < ids.size(); ++i)
        EXPECT_LT(ids[i - 1], ids[i]);
    const auto live = audio.liveEffects();
    // Fatal on a mismatch, because the loop below indexes `live` by the positions in `ids`.
    ASSERT_EQ(live.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(live[i].id, ids[i]);

    // Stopping one leaves the others, and its channel serves a new effect.
    audio.stopEffect(ids[3]);
    const unsigned next = audio.playEffect("sounds/tone.wav");
    // Asked after the new effect has started: an old id must stay ended and not take on the state
    // of its successor.
    EXPECT_EQ(audio.effectStatus(ids[3]), EffectStatus::Ended);
    EXPECT_EQ(audio.effectStatus(next), EffectStatus::Playing);
    // 40 started, one stopped, one added: 40 again.
    EXPECT_EQ(audio.liveEffects().size(), ids.size());
    audio.stopAllEffects();
    EXPECT_TRUE(audio.liveEffects().empty());
}

TEST_F(SdlAudioTest, OneShotsEndByThemselvesLoopsPlayUntilStopped) {
    const unsigned loop = audio.playEffect("sounds/blip.wav", true);
    const unsigned wavOnce = audio.playEffect("sounds/blip.wav");
    const unsigned mp3Once = audio.playEffect("sounds/blip.mp3");
    EXPECT_TRUE(waitUntil([&] {
        return audio.effectStatus(wavOnce) == EffectStatus::Ended &&
               audio.effectStatus(mp3Once) == EffectStatus::Ended;
    }));
    std::this_thread::sleep_for(300ms);  // three times its length
    EXPECT_EQ(audio.effectStatus(loop), EffectStatus::Playing);
    EXPECT_EQ(audio.loopingEffects(), std::vector<unsigned>{loop});
    audio.stopEffect(loop);
    EXPECT_EQ(audio.effectStatus(loop), EffectStatus::Ended);
}

TEST_F(SdlAudioTest, PausedEffectsAndMusicHoldUntilResumed) {
    // Two seconds long, so a busy machine cannot let it end before the pause.
    const unsigned once = audio.playEffect("sounds/tone.wav");
    const unsigned loop = audio.playEffect("sounds/blip.mp3", true);
    audio.playBackgroundMusic("sounds/blip.mp3", false);
    audio.pauseAllEffects();
    audio.pauseBackgroundMusic();
    // About four times the length of the blip, so music that ignored the pause would have ended by
    // now.
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(audio.effectStatus(once), EffectStatus::Paused);
    EXPECT_EQ(audio.effectStatus(loop), EffectStatus::Paused);
    EXPECT_EQ(audio.music().status, MusicStatus::Paused);

    audio.resumeAllEffects();
    audio.resumeBackgroundMusic();
    EXPECT_EQ(audio.effectStatus(loop), EffectStatus::Playing);
    EXPECT_TRUE(waitUntil([&] { return audio.effectStatus(once) == EffectStatus::Ended; }));
    EXPECT_TRUE(waitUntil([&] { return !audio.isBackgroundMusicPlaying(); }));
    EXPECT_EQ(audio.music().status, MusicStatus::Stopped);
    EXPECT_EQ(audio.effectStatus(loop), EffectStatus::Playing);
}

TEST_F(SdlAudioTest, LoopingMusicPlaysOnUntilStoppedAndNewMusicReplacesIt) {
    audio.playBackgroundMusic("sounds/blip.wav", true);
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.playBackgroundMusic("sounds/tone.mp3", true);
    EXPECT_EQ(audio.music().path, "sounds/tone.mp3");
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
}

// The same calls give the same event stream on both back ends.
TEST_F(SdlAudioTest, EventsMatchTheSilentBackEnd) {
    const auto script = [this] {
        audio.playBackgroundMusic("sounds/tone.mp3", true);
        const unsigned buzz = audio.playEffect("sounds/tone.wav", true);
        const unsigned click = audio.playEffect("sounds/blip.mp3");
        audio.playEffect("sounds/absent.wav");
        audio.playEffect("sounds/broken.wav");
        audio.playEffect("sounds/noise.mp3", true);
        audio.playEffect("sounds/broken.wav");
        audio.pauseEffect(click);
        audio.resumeEffect(click);
        audio.pauseBackgroundMusic();
        audio.pauseAllEffects();
        audio.resumeBackgroundMusic();
        audio.resumeAllEffects();
        audio.stopEffect(buzz);
        audio.stopEffect(0);
        audio.stopAllEffects();
        audio.playBackgroundMusic("sounds/noise.mp3", false);
        audio.stopBackgroundMusic();
    };
    script();
    const auto onSdl = audio_test::flatten(rec.events);
    // Five calls name a file that cannot be played, but they share three names: absent.wav,
    // broken.wav and noise.mp3.
    EXPECT_EQ(rec.count(EventKind::AssetMissing), 3u);

    Audio::useBackend(eng::makeSilentAudio());
    // Cleared after the swap, so events caused by changing back ends stay out of the second
    // stream.
    rec.clear();
    script();
    EXPECT_EQ(audio_test::flatten(rec.events), onSdl);
}

TEST_F(SdlAudioTest, WithoutADeviceItWarnsOnceAndPlaysSilently) {
    dir.write("sounds/half.wav", audio_test::wav(0.5));
    useDriver("no-such-driver");
    rec.clear();
    const unsigned once = audio.playEffect("sounds/half.wav");
    const unsigned loop = audio.playEffect("sounds/half.wav", true);
    audio.playBackgroundMusic("sounds/tone.mp3", true);
    audio.playEffect("sounds/broken.wav");

    const auto warnings = rec.subjects(EventKind::Warning);
    // Three playable sounds were asked for, yet the lost device accounts for one warning; the
    // other belongs to the broken file.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("no sound device"), std::string::npos) << warnings[0];
    EXPECT_EQ(warnings[1], "sound sounds/broken.wav: undecodable");
    EXPECT_NE(std::string(audio.backendName()).find("silent"), std::string::npos);

    // Game time, as on the silent back end.
    eng::events::setClock(29, 0.49);
    EXPECT_EQ(audio.effectStatus(once), EffectStatus::Playing);
    // No real waiting: moving the clock from 0.49 to 0.51 crosses the end of the 0.5 s file, while
    // the looping effect and music carry on.
    eng::events::setClock(31, 0.51);
    EXPECT_EQ(audio.effectStatus(once), EffectStatus::Ended);
    EXPECT_EQ(audio.effectStatus(loop), EffectStatus::Playing);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
}

}  // namespace
