// Sound synthesis and encoding for the asset set: short effects, loops that wrap without a
// click, spoken words (espeak-ng over a chime, when espeak-ng is installed) and the music.
// Everything is seeded from the asset path, so a run always gives the same samples.
#pragma once

#include <string>
#include <vector>

#include "Manifest.h"

namespace assetgen {

struct Sound {
    std::vector<float> samples;  // mono, -1..1
    int rate = 22050;
};

// Synthesises the sound an entry asks for (`synth=` recipe, optional `voice=` words).
Sound synthesise(const Entry& e, const std::string& path);

std::vector<unsigned char> encodeWav(const Sound& s);
// CBR MP3 through libmp3lame with its LAME tag, so players can trim the encoder delay.
std::vector<unsigned char> encodeMp3(const Sound& s, int kbps);

// True when espeak-ng could be run (checked once).
bool haveSpeech();

}  // namespace assetgen
