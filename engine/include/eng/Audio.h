#pragma once
// Background music and sound effects, behind one facade on the game thread.
//
//   auto& audio = eng::Audio::instance();
//   audio.playBackgroundMusic("sounds/theme.mp3", true);
//   unsigned buzz = audio.playEffect("sounds/bee.mp3", true);  // loops until stopped
//   audio.playEffect("sounds/click.wav");                      // overlaps the buzz
//   audio.stopEffect(buzz);
//
// Paths are asset-relative (eng::files::assetPath resolves them). Effects
// overlap; a new one never cuts another off. A one-shot effect ends by
// itself; a looping one plays until it is stopped. Effect ids are positive,
// unique and never reused in a run; an id that is unknown or already ended
// (0 included) is ignored.
//
// A missing or undecodable file is logged once per path (a warning and an
// AssetMissing event, subject the path, detail "not found" or "undecodable"),
// then stands in as silence: its id is still returned and tracked, a looping
// stand-in stays live until stopped, a one-shot one ends at once.
//
// Every call is reported as an event (Events.h), whatever the back end, and
// even when it changes nothing. Detail fields are "key=value" joined by one
// space, in this order, with the path last so it may hold spaces:
//   Sound "play"                          "id=3 loop=1 path=sounds/bee.mp3"
//   Sound "stop" / "pause" / "resume"     "id=3"
//   Sound "stopAll" / "pauseAll" / "resumeAll"   ""
//   Music "play"                          "loop=1 path=sounds/theme.mp3"
//   Music "pause" / "resume" / "stop"     ""
//
// The back end does the sounding: the silent one (the default; tests and the
// headless runner) or SDL2_mixer (the player), installed by the host.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class AudioBackend;

enum class EffectStatus {
    Unknown,  // never handed out
    Playing,
    Paused,
    Ended,  // stopped, or a one-shot that finished
};

enum class MusicStatus { Stopped, Playing, Paused };

struct EffectInfo {
    unsigned id = 0;
    std::string path;
    bool loop = false;
    bool paused = false;
};

struct MusicInfo {
    std::string path;  // the last music started; kept after it stops
    bool loop = false;
    MusicStatus status = MusicStatus::Stopped;
};

class Audio {
public:
    static Audio& instance();

    // Installs a back end (null: a fresh silent one). What the old one played
    // is dropped without events, and the once-per-path warnings start afresh;
    // ids keep counting.
    static void useBackend(std::unique_ptr<AudioBackend> backend);

    // Replaces whatever music plays. Non-looping music stops at its end.
    void playBackgroundMusic(std::string_view path, bool loop = true);
    void pauseBackgroundMusic();   // only playing music pauses
    void resumeBackgroundMusic();  // only paused music resumes
    void stopBackgroundMusic();
    // Sounding now: started, not paused, not stopped, not at its end.
    bool isBackgroundMusicPlaying();

    unsigned playEffect(std::string_view path, bool loop = false);
    void stopEffect(unsigned id);
    void pauseEffect(unsigned id);
    void resumeEffect(unsigned id);
    void stopAllEffects();
    void pauseAllEffects();
    // Resumes every paused effect, also those paused one by one.
    void resumeAllEffects();

    // Queries, mostly for tests and the replay runner.
    EffectStatus effectStatus(unsigned id);
    std::vector<EffectInfo> liveEffects();   // playing or paused, oldest first
    std::vector<unsigned> loopingEffects();  // live looping ids, oldest first
    MusicInfo music();
    const char* backendName() const;

    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

private:
    Audio();
    ~Audio();

    struct Effect {
        EffectInfo info;
        bool standIn = false;  // the file was missing or undecodable: silence
    };

    void dropEndedEffects();
    void dropEndedMusic();
    Effect* findLive(unsigned id);
    // False, reported once per path, when the file is not there.
    bool checkExists(std::string_view path, const std::string& file);
    void reportMissing(std::string_view path, const char* why);
    void reset(std::unique_ptr<AudioBackend> backend);

    std::unique_ptr<AudioBackend> backend_;
    std::vector<Effect> effects_;  // live ones, in id order
    MusicInfo music_;
    bool musicStandIn_ = false;
    unsigned nextId_ = 1;
    std::vector<std::string> reported_;  // paths already warned about
};

}  // namespace eng
