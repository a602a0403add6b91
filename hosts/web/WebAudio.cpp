/*
 * Plays the engine's sound through the page: WebAudio holds no state of its own and turns each
 * call into one on lunettaHost. Effects are addressed by the caller's id, while music has no id,
 * so its calls act on the page's one music channel. Whether something sounds is asked of the page
 * each time, not remembered here. makeWebAudio checks for browser support before it creates the
 * object.
 */
#include "WebAudio.h"

#include <emscripten/emscripten.h>

namespace lunetta::web {
namespace {

// clang-format off
EM_JS(int, jsAudioAvailable, (), { return lunettaHost.audioAvailable() ? 1 : 0; });
// The file name is turned into a JavaScript string during the call, so the C pointer need not
// outlive it; !! makes the int a real boolean.
EM_JS(void, jsPlayEffect, (unsigned id, const char* file, int loop), {
    lunettaHost.playEffect(id, UTF8ToString(file), !!loop);
});
EM_JS(void, jsStopEffect, (unsigned id), { lunettaHost.stopEffect(id); });
EM_JS(void, jsPauseEffect, (unsigned id), { lunettaHost.pauseEffect(id); });
EM_JS(void, jsResumeEffect, (unsigned id), { lunettaHost.resumeEffect(id); });
EM_JS(int, jsEffectSounding, (unsigned id), { return lunettaHost.effectSounding(id) ? 1 : 0; });
EM_JS(void, jsPlayMusic, (const char* file, int loop), {
    lunettaHost.playMusic(UTF8ToString(file), !!loop);
});
EM_JS(void, jsStopMusic, (), { lunettaHost.stopMusic(); });
EM_JS(void, jsPauseMusic, (), { lunettaHost.pauseMusic(); });
EM_JS(void, jsResumeMusic, (), { lunettaHost.resumeMusic(); });
EM_JS(int, jsMusicSounding, (), { return lunettaHost.musicSounding() ? 1 : 0; });
EM_JS(void, jsSilenceAll, (), { lunettaHost.silenceAll(); });
// clang-format on

class WebAudio final : public eng::AudioBackend {
public:
    WebAudio() = default;
    // A copy would silence the page when destroyed, cutting off what the original still plays.
    WebAudio(const WebAudio&) = delete;
    WebAudio& operator=(const WebAudio&) = delete;
    // The sounds live in the page, not in this object, so they have to be stopped explicitly.
    ~WebAudio() override { jsSilenceAll(); }

    const char* name() const override { return "webaudio"; }

    bool playEffect(unsigned id, const std::string& file, bool loop) override {
        jsPlayEffect(id, file.c_str(), loop ? 1 : 0);
        // True means only that the request was handed over; the page reports nothing back here,
        // not even a file it cannot decode.
        return true;
    }
    void stopEffect(unsigned id) override { jsStopEffect(id); }
    void pauseEffect(unsigned id) override { jsPauseEffect(id); }
    void resumeEffect(unsigned id) override { jsResumeEffect(id); }
    bool effectSounding(unsigned id) override { return jsEffectSounding(id) != 0; }

    bool playMusic(const std::string& file, bool loop) override {
        jsPlayMusic(file.c_str(), loop ? 1 : 0);
        return true;
    }
    void stopMusic() override { jsStopMusic(); }
    void pauseMusic() override { jsPauseMusic(); }
    void resumeMusic() override { jsResumeMusic(); }
    bool musicSounding() override { return jsMusicSounding() != 0; }
};

}  // namespace

std::unique_ptr<eng::AudioBackend> makeWebAudio() {
    if (!jsAudioAvailable()) return nullptr;
    return std::make_unique<WebAudio>();
}

}  // namespace lunetta::web
