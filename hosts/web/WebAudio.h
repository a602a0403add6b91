#pragma once
// The browser's sound back end: WebAudio, played by the page (host.js).
//
//   if (auto web = lunetta::web::makeWebAudio()) eng::Audio::useBackend(std::move(web));
//
// Each file is read from the virtual file system and decoded once, on its
// first play; an effect or music asked for while its file decodes starts
// when it is ready, from the beginning, unless it was stopped meanwhile. A
// file the browser cannot decode ends at once (a loop never starts): the
// facade has already reported the play. The audio context starts suspended
// until the player's first touch or key, as browsers require; sounds started
// before that play from then on.
#include <memory>

#include "eng/AudioBackend.h"

namespace lunetta::web {

// Null when the browser has no WebAudio.
std::unique_ptr<eng::AudioBackend> makeWebAudio();

}  // namespace lunetta::web
