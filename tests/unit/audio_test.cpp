// The audio facade on the silent back end: state, timing by the game clock,
// events, and what happens with bad files and bad ids.
#include "eng/Audio.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "EventRecorder.h"
#include "audio_test_files.h"
#include "eng/AudioBackend.h"
#include "eng/Events.h"
#include "eng/Log.h"

namespace {

using eng::Audio;
using eng::EffectStatus;
using eng::EventKind;
using eng::MusicStatus;

// Has to match the frame count given to the MP3 file in SetUp.
const double kToneSeconds = 40 * audio_test::kMp3FrameSeconds;

// Time here is whatever the test sets: effects end when the clock is moved past their length, so
// no test sleeps and the moments checked can lie a hundredth of a second from an end.
class SilentAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::setLogQuiet(true);
        dir.write("sounds/half.wav", audio_test::wav(0.5));
        dir.write("sounds/tone.mp3", audio_test::mp3(40));
        dir.write("sounds/broken.wav", "RIFF but no wave inside");
        dir.write("sounds/noise.mp3", "not a sound at all, only words");
        Audio::useBackend(eng::makeSilentAudio());
        // The clock is at zero before the events are cleared, so each test starts with an empty
        // record and its first sounds start at 0.
        at(0);
        rec.clear();
    }
    void TearDown() override {
        // The audio object and the event clock outlive the test, so both are reset for whatever
        // runs next.
        Audio::useBackend(nullptr);
        eng::events::setClock(0, 0);
        eng::setLogQuiet(false);
    }

    // Sets the absolute time, not a step forward. The tick number is cut to a whole number at 60 a
    // second: 0.51 s gives tick 30.
    static void at(double seconds) {
        eng::events::setClock(static_cast<std::uint64_t>(seconds * 60), seconds);
    }
    // Joins subject and detail with a space, so an event without detail ends in one, as in
    // "pauseAll ". The expected texts in the tests contain that space.
    std::vector<std::string> calls(EventKind kind) const {
        std::vector<std::string> out;
        for (const auto& e : rec.of(kind))
            out.push_back(e.subject + " " + e.detail);
        return out;
    }
    // The text calls() gives for a play event; loop is written as 0 or 1.
    static std::string play(unsigned id, bool loop, const std::string& path) {
        return "play id=" + std::to_string(id) + (loop ? " loop=1" : " loop=0") + " path=" + path;
    }

    Audio& audio = Audio::instance();
    audio_test::SoundDir dir;
    testing_support::EventRecorder rec;
};

TEST_F(SilentAudioTest, OverlappingEffectsEachEndAfterTheirOwnLength) {
    const unsigned first = audio.playEffect("sounds/half.wav");
    // The second sound starts at 0.2 and so ends at 0.7, while the first ends at 0.5. The same
    // file played twice keeps two separate ends.
    at(0.2);
    const unsigned second = audio.playEffect("sounds/half.wav");
    const unsigned tone = audio.playEffect("sounds/tone.mp3");
    // Zero is not given out as an id; the tests below use it as one that names nothing.
    EXPECT_GT(first, 0u);
    EXPECT_LT(first, second);
    EXPECT_LT(second, tone);
    EXPECT_EQ(audio.liveEffects().size(), 3u);

    at(0.49);
    EXPECT_EQ(audio.effectStatus(first), EffectStatus::Playing);
    at(0.51);
    EXPECT_EQ(audio.effectStatus(first), EffectStatus::Ended);
    EXPECT_EQ(audio.effectStatus(second), EffectStatus::Playing);
    at(0.71);
    EXPECT_EQ(audio.effectStatus(second), EffectStatus::Ended);
    at(0.2 + kToneSeconds - 0.01);
    EXPECT_EQ(audio.effectStatus(tone), EffectStatus::Playing);
    at(0.2 + kToneSeconds + 0.01);
    EXPECT_EQ(audio.effectStatus(tone), EffectStatus::Ended);
    EXPECT_TRUE(audio.liveEffects().empty());

    // The whole list is compared: three plays and nothing else, so an effect that ends by itself
    // leaves no sound event.
    EXPECT_EQ(calls(EventKind::Sound),
              (std::vector<std::string>{play(first, false, "sounds/half.wav"),
                                        play(second, false, "sounds/half.wav"),
                                        play(tone, false, "sounds/tone.mp3")}));
}

TEST_F(SilentAudioTest, LoopingEffectPlaysUntilStopped) {
    const unsigned buzz = audio.playEffect("sounds/tone.mp3", true);
    const unsigned click = audio.playEffect("sounds/half.wav");
    // Far beyond either length: the one-shot is over and out of the live list, the loop is not.
    at(1000);
    EXPECT_EQ(audio.effectStatus(buzz), EffectStatus::Playing);
    EXPECT_EQ(audio.effectStatus(click), EffectStatus::Ended);
    EXPECT_EQ(audio.loopingEffects(), std::vector<unsigned>{buzz});
    const auto live = audio.liveEffects();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].path, "sounds/tone.mp3");
    EXPECT_TRUE(live[0].loop);
    EXPECT_FALSE(live[0].paused);

    audio.stopEffect(buzz);
    EXPECT_EQ(audio.effectStatus(buzz), EffectStatus::Ended);
    EXPECT_TRUE(audio.loopingEffects().empty());
    EXPECT_EQ(calls(EventKind::Sound).back(), "stop id=" + std::to_string(buzz));
}

// Going to the background and back: loops and one-shots hold, then go on.
TEST_F(SilentAudioTest, PauseAllHoldsEveryEffectUntilResumeAll) {
    const unsigned buzz = audio.playEffect("sounds/half.wav", true);
    const unsigned click = audio.playEffect("sounds/half.wav");
    at(0.1);
    // Both have played 0.1 s, so the one-shot has 0.4 s left, however long the pause lasts.
    // Resumed at 100, it ends at 100.4.
    audio.pauseAllEffects();
    at(100);
    EXPECT_EQ(audio.effectStatus(buzz), EffectStatus::Paused);
    EXPECT_EQ(audio.effectStatus(click), EffectStatus::Paused);
    // A paused loop still counts as looping; being held is a separate state.
    EXPECT_EQ(audio.loopingEffects(), std::vector<unsigned>{buzz});

    audio.resumeAllEffects();
    EXPECT_EQ(audio.effectStatus(buzz), EffectStatus::Playing);
    EXPECT_EQ(audio.effectStatus(click), EffectStatus::Playing);
    at(100.35);  // 0.45 s played
    EXPECT_EQ(audio.effectStatus(click), EffectStatus::Playing);
    at(100.45);
    EXPECT_EQ(audio.effectStatus(click), EffectStatus::Ended);
    EXPECT_EQ(audio.effectStatus(buzz), EffectStatus::Playing);

    // Pausing or resuming all is recorded as one event, not one for each effect, so the last two
    // entries are enough to check.
    const auto sounds = calls(EventKind::Sound);
    EXPECT_EQ(std::vector<std::string>(sounds.end() - 2, sounds.end()),
              (std::vector<std::string>{"pauseAll ", "resumeAll "}));
}

TEST_F(SilentAudioTest, OneEffectPausesAloneAndResumeAllAlsoResumesIt) {
    const unsigned held = audio.playEffect("sounds/half.wav");
    const unsigned other = audio.playEffect("sounds/half.wav");
    at(0.1);
    audio.pauseEffect(held);
    audio.pauseEffect(held);  // twice changes nothing
    at(5);
    EXPECT_EQ(audio.effectStatus(held), EffectStatus::Paused);
    EXPECT_EQ(audio.effectStatus(other), EffectStatus::Ended);

    // Only 0.1 s was played before the pause, so at 5.35 the sound has played 0.45 s.
    audio.resumeEffect(held);
    at(5.35);
    EXPECT_EQ(audio.effectStatus(held), EffectStatus::Playing);
    audio.pauseEffect(held);
    at(9);
    // With 0.05 s left it ends at 9.05, so 9.06 is just past the end. Time from several pauses
    // must add up correctly.
    audio.resumeAllEffects();
    at(9.06);
    EXPECT_EQ(audio.effectStatus(held), EffectStatus::Ended);

    // Skips the two play events. Both pause calls are in the list, though the second had no
    // effect: calls are recorded, not changes.
    const auto sounds = calls(EventKind::Sound);
    const std::string id = "id=" + std::to_string(held);
    EXPECT_EQ(std::vector<std::string>(sounds.begin() + 2, sounds.end()),
              (std::vector<std::string>{"pause " + id, "pause " + id, "resume " + id, "pause " + id,
                                        "resumeAll "}));
}

TEST_F(SilentAudioTest, StopAllEndsLoopsAndOneShots) {
    const std::vector<unsigned> ids{audio.playEffect("sounds/half.wav", true),
                                    audio.playEffect("sounds/tone.mp3", true),
                                    audio.playEffect("sounds/half.wav")};
    // One loop is paused first, since stopping all has to end held effects as well as playing
    // ones.
    audio.pauseEffect(ids[0]);
    audio.stopAllEffects();
    for (unsigned id : ids)
        EXPECT_EQ(audio.effectStatus(id), EffectStatus::Ended);
    EXPECT_TRUE(audio.liveEffects().empty());
    EXPECT_EQ(calls(EventKind::Sound).back(), "stopAll ");
}

TEST_F(SilentAudioTest, MusicPausesResumesAndStops) {
    audio.playBackgroundMusic("sounds/tone.mp3", true);
    at(50);  // loops past its length
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    // Paused music does not count as playing, so this answer alone cannot tell a pause from a
    // stop; the status can.
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(audio.music().status, MusicStatus::Paused);
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic();
    audio.resumeBackgroundMusic();  // stopped music does not come back
    // Stopping keeps the path and loop flag of the last music; only the status changes.
    const auto m = audio.music();
    EXPECT_EQ(m.status, MusicStatus::Stopped);
    EXPECT_EQ(m.path, "sounds/tone.mp3");
    EXPECT_TRUE(m.loop);
    // The resume after the stop did nothing but is still recorded.
    EXPECT_EQ(calls(EventKind::Music),
              (std::vector<std::string>{"play loop=1 path=sounds/tone.mp3", "pause ", "resume ",
                                        "stop ", "resume "}));
}

TEST_F(SilentAudioTest, MusicWithoutLoopStopsAtItsEndPausesExcluded) {
    audio.playBackgroundMusic("sounds/half.wav", false);
    // 0.3 s of the 0.5 s are played before the pause, so after resuming at 10 the music ends at
    // 10.2, between the two checks.
    at(0.3);
    audio.pauseBackgroundMusic();
    at(10);
    EXPECT_EQ(audio.music().status, MusicStatus::Paused);
    audio.resumeBackgroundMusic();
    at(10.19);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    at(10.21);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(audio.music().status, MusicStatus::Stopped);

    // New music replaces the old, whatever state it was in.
    audio.playBackgroundMusic("sounds/tone.mp3", true);
    // The pause belongs to the old music; its replacement starts out playing.
    audio.pauseBackgroundMusic();
    audio.playBackgroundMusic("sounds/half.wav", true);
    EXPECT_EQ(audio.music().path, "sounds/half.wav");
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
}

TEST_F(SilentAudioTest, UnknownAndEndedIdsAreIgnored) {
    const unsigned live = audio.playEffect("sounds/half.wav", true);
    const unsigned ended = audio.playEffect("sounds/half.wav");
    // Stopped by hand, so this id has been given out but no longer names a live effect.
    audio.stopEffect(ended);
    // UINT_MAX is what a caller's -1 turns into.
    for (unsigned id : {0u, ended, live + 1000, static_cast<unsigned>(UINT_MAX)}) {
        // Names the id in a failure message, as the four go through the same checks.
        SCOPED_TRACE(id);
        audio.pauseEffect(id);
        audio.resumeEffect(id);
        audio.stopEffect(id);
        EXPECT_EQ(audio.effectStatus(live), EffectStatus::Playing);
        EXPECT_EQ(audio.liveEffects().size(), 1u);
    }
    // An id that was never given out is Unknown; one that was given out and is over is Ended.
    EXPECT_EQ(audio.effectStatus(0), EffectStatus::Unknown);
    EXPECT_EQ(audio.effectStatus(live + 1000), EffectStatus::Unknown);
    EXPECT_EQ(audio.effectStatus(ended), EffectStatus::Ended);
    // An ended id is not used again, so an old one held by a caller cannot reach a newer sound.
    EXPECT_GT(audio.playEffect("sounds/half.wav"), ended);
    // One stop before the loop and four inside it.
    EXPECT_EQ(rec.count(EventKind::Sound, "stop"), 5u);  // every call is reported
}

TEST_F(SilentAudioTest, BadFilesWarnOncePerPathAndStandInAsSilence) {
    struct Case {
        const char* path;
        const char* why;
    };
    const Case cases[] = {{"sounds/absent.wav", "not found"},
                          {"sounds/broken.wav", "undecodable"},
                          {"sounds/noise.mp3", "undecodable"}};
    std::vector<unsigned> loops;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Each path must be reported afresh, so the count below covers just this case.
        rec.clear();
        const unsigned once = audio.playEffect(c.path);
        const unsigned again = audio.playEffect(c.path);
        const unsigned loop = audio.playEffect(c.path, true);
        EXPECT_GT(once, 0u);
        EXPECT_LT(once, again);
        EXPECT_LT(again, loop);
        // Silence in place of a file has no length: a one-shot is over at once, while a loop plays
        // on and can be paused and stopped like a real one.
        EXPECT_EQ(audio.effectStatus(once), EffectStatus::Ended);
        EXPECT_EQ(audio.effectStatus(loop), EffectStatus::Playing);
        loops.push_back(loop);

        // The play event comes before the warning because the file is looked at after the call is
        // recorded. The repeated play and the loop add only their own events.
        ASSERT_EQ(rec.events.size(), 5u);  // the call, then its report, then two more calls
        EXPECT_EQ(rec.events[0].kind, EventKind::Sound);
        EXPECT_EQ(rec.events[1].kind, EventKind::Warning);
        EXPECT_EQ(rec.events[1].subject, std::string("sound ") + c.path + ": " + c.why);
        EXPECT_EQ(rec.events[2].kind, EventKind::AssetMissing);
        EXPECT_EQ(rec.events[2].subject, c.path);
        EXPECT_EQ(rec.events[2].detail, c.why);
    }
    // The three loops, one from each bad file, are all still alive and listed in starting order.
    EXPECT_EQ(audio.loopingEffects(), loops);
    audio.pauseAllEffects();
    EXPECT_EQ(audio.effectStatus(loops[0]), EffectStatus::Paused);
    audio.stopAllEffects();
    EXPECT_TRUE(audio.liveEffects().empty());

    rec.clear();
    audio.playBackgroundMusic("sounds/absent.mp3", true);
    // Music follows the same rule as effects: the second play of a path already reported adds no
    // report.
    audio.playBackgroundMusic("sounds/absent.mp3", true);
    EXPECT_EQ(rec.subjects(EventKind::AssetMissing), std::vector<std::string>{"sounds/absent.mp3"});
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());  // silence, looping
    audio.pauseBackgroundMusic();
    EXPECT_EQ(audio.music().status, MusicStatus::Paused);
    // Without a loop, silent music is over at once, like the one-shot effects above.
    audio.playBackgroundMusic("sounds/absent.mp3", false);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
}

TEST_F(SilentAudioTest, NewBackEndKeepsCountingIdsAndWarnsAfresh) {
    const unsigned before = audio.playEffect("sounds/absent.wav", true);
    Audio::useBackend(eng::makeSilentAudio());
    // The loop went with the old back end, yet its id is still known and reads as Ended, not
    // Unknown.
    EXPECT_EQ(audio.effectStatus(before), EffectStatus::Ended);
    EXPECT_GT(audio.playEffect("sounds/absent.wav"), before);
    // One report from each back end: what has already been reported is not carried over.
    EXPECT_EQ(rec.count(EventKind::AssetMissing), 2u);
    EXPECT_STREQ(audio.backendName(), "silent");
}

// How long the silent back end lets a file sound, read from its header.
TEST_F(SilentAudioTest, LengthComesFromTheFile) {
    using audio_test::chunk;
    using audio_test::pcmFormat;
    using audio_test::pcmSamples;
    // An ID3 tag: a ten-byte header whose last byte gives the size of what follows, here ten
    // bytes. The length is passed explicitly because the text contains zero bytes, which would
    // otherwise end the string early.
    const std::string id3 = std::string("ID3\x03\0\0\0\0\0\x0A", 10) + std::string(10, 'x');
    struct Case {
        const char* name;
        std::string bytes;
        double seconds;  // 0: ends at once; < 0: undecodable
    };
    // Lengths come from what is really there. The cut wave declares 16000 bytes of data but lasts
    // the 0.25 s it holds; a sync pattern followed by junk and a last frame of four bytes add
    // nothing. Twenty MPEG-2 frames of 576 samples at 24000 Hz last 0.48 s. Ogg is accepted
    // without a report but gets no length, so it ends at once.
    const Case cases[] = {
        {"wav, chunks before the format",
         audio_test::riffWave({chunk("LIST", "odd"), chunk("fmt ", pcmFormat(8000)),
                               chunk("data", pcmSamples(0.25, 8000))}),
         0.25},
        {"wav cut short",
         audio_test::riffWave(
             {chunk("fmt ", pcmFormat(8000)), chunk("data", pcmSamples(0.25, 8000), 16000)}),
         0.25},
        {"wav without data", audio_test::riffWave({chunk("fmt ", pcmFormat(8000))}), -1},
        {"wav with a zero byte rate",
         audio_test::riffWave({chunk("fmt ", std::string(16, '\0')), chunk("data", "ab")}), -1},
        {"mp3 behind an ID3 tag", id3 + audio_test::mp3(10), 10 * audio_test::kMp3FrameSeconds},
        {"mp3 behind junk with a stray sync",
         std::string("\xFF\xFB\x90junk", 7) + audio_test::mp3(10),
         10 * audio_test::kMp3FrameSeconds},
        {"mp3 with a cut last frame", audio_test::mp3(10) + std::string("\xFF\xFB\x90\xC0", 4),
         10 * audio_test::kMp3FrameSeconds},
        {"MPEG-2 layer III at 24 kHz", audio_test::mp3(20, "\xFF\xF3\x84\xC0", 192),
         20 * 576.0 / 24000},
        {"ogg", std::string("OggS\0\x02", 6) + std::string(100, '\0'), 0},
        {"empty", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case overwrites the same path, so a length remembered from the case before would
        // be wrong here.
        dir.write("sounds/case.bin", c.bytes);
        Audio::useBackend(eng::makeSilentAudio());  // forgets the lengths it read
        rec.clear();
        at(0);
        const unsigned id = audio.playEffect("sounds/case.bin");
        // Only a negative length calls for a report; zero means accepted but without a length.
        EXPECT_EQ(rec.count(EventKind::AssetMissing), c.seconds < 0 ? 1u : 0u);
        // Files of no length have no moment at which they play, so only their end is checked.
        if (c.seconds > 0) {
            at(c.seconds - 0.002);
            EXPECT_EQ(audio.effectStatus(id), EffectStatus::Playing);
        }
        // Two milliseconds on either side of the expected end. Negative lengths are raised to
        // zero, since undecodable files end at once too.
        at(std::max(c.seconds, 0.0) + 0.002);
        EXPECT_EQ(audio.effectStatus(id), EffectStatus::Ended);
    }
}

}  // namespace
