#pragma once
// What a sound back end does for the Audio facade (Audio.h). The facade owns
// ids, events, missing-file reports and the effect and music states; a back
// end only makes (or stands in for) the sound.
//
//   eng::Audio::useBackend(eng::makeSilentAudio());
//
// Contract, all on the game thread:
//  - `file` is a resolved path to a file that exists.
//  - playEffect / playMusic return false when the file cannot be decoded;
//    nothing sounds then and the facade stands in with silence.
//  - The facade calls the other effect calls only with ids that it handed to
//    playEffect and that have not ended; each may come for an id that ended
//    on its own in the meantime and must then do nothing. Likewise the music
//    calls may come when no music sounds.
//  - effectSounding is false once the effect ended (a one-shot at its end,
//    or stopped); a paused effect is still sounding. Same for musicSounding.
//  - Destroying a back end silences everything it played.
#include <memory>
#include <string>

namespace eng {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;

    virtual bool playEffect(unsigned id, const std::string& file, bool loop) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void pauseEffect(unsigned id) = 0;
    virtual void resumeEffect(unsigned id) = 0;
    virtual bool effectSounding(unsigned id) = 0;

    // Replaces the music that plays, if any.
    virtual bool playMusic(const std::string& file, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual bool musicSounding() = 0;
};

// Plays nothing and keeps time instead: an effect or music lasts the length
// read from its file (WAV and MP3 headers) in game time (events::currentTime),
// pauses excluded. A file of a format it cannot time (Ogg, FLAC, AIFF) ends at
// once when it does not loop; any other file is undecodable.
std::unique_ptr<AudioBackend> makeSilentAudio();

}  // namespace eng
