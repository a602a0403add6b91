#pragma once
// The player's sound back end, on SDL2_mixer (target eng_audio_sdl).
//
//   eng::Audio::useBackend(eng::makeSdlMixerAudio());
//
// The audio device is opened at the first call that needs it, not here.
// When no device can be opened (no sound card, CI) it writes one warning
// line and from then on behaves exactly like the silent back end.
// Decodes WAV and MP3 (and what else the installed SDL2_mixer knows).
// Effects are decoded once per file and kept until the back end goes; mixing
// channels are added whenever all are busy, so overlapping effects never cut
// each other off. Put the silent back end back (Audio::useBackend(nullptr))
// before the host calls SDL_Quit.
#include <memory>

#include "eng/AudioBackend.h"

namespace eng {

std::unique_ptr<AudioBackend> makeSdlMixerAudio();

}  // namespace eng
