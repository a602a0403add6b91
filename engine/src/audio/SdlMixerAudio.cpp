/*
 * Audio back end on SDL_mixer, which gives each effect a mixer channel and streams one music
 * track. The device is opened by the first call that goes through ready(), even a stop or a query;
 * if that fails, a silent back end takes all calls from then on. Two tables link effects and
 * channels: channels_ finds the channel of an id, and owners_ tells which id last took a channel.
 * Both are needed because the mixer reuses a finished channel without telling this class, which
 * makes older entries in channels_ stale.
 */
#include "eng/SdlMixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "eng/Log.h"

namespace eng {
namespace {

constexpr int kFirstChannels = 16;
// Only a leak (loops never stopped) gets this far; past it an effect is dropped.
constexpr int kMaxChannels = 1024;

class SdlMixerAudio final : public AudioBackend {
public:
    SdlMixerAudio() = default;
    SdlMixerAudio(const SdlMixerAudio&) = delete;
    SdlMixerAudio& operator=(const SdlMixerAudio&) = delete;
    ~SdlMixerAudio() override { close(); }

    const char* name() const override {
        // The silent name appears only after a failed attempt to open the device; before first use
        // the plain name is returned.
        return state_ == State::Silent ? "sdl-mixer (no device: silent)" : "sdl-mixer";
    }

    bool playEffect(unsigned id, const std::string& file, bool loop) override {
        if (!ready()) return silent_->playEffect(id, file, loop);
        Mix_Chunk* chunk = chunkFor(file);
        // False means the file could not be loaded, which the caller reports as undecodable.
        // Failures after this point return true.
        if (!chunk) return false;
        // Paused channels count as busy too.
        if (Mix_Playing(-1) >= Mix_AllocateChannels(-1)) addChannels();
        // Channel -1 lets the mixer pick a free one. The loop count is of repeats: -1 for endless,
        // 0 for playing once.
        const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (channel < 0) {
            // Not the file's fault: it simply ends at once.
            logWarning("sound %s: cannot play: %s", file.c_str(), Mix_GetError());
            return true;
        }
        // Overwrites the former owner, which is how channelOf() later finds out that an older id
        // has lost this channel.
        owners_[static_cast<std::size_t>(channel)] = id;
        channels_[id] = channel;
        return true;
    }

    void stopEffect(unsigned id) override {
        if (!ready()) return silent_->stopEffect(id);
        const int channel = channelOf(id);
        if (channel < 0) return;
        Mix_HaltChannel(channel);
        release(id, channel);
    }

    void pauseEffect(unsigned id) override {
        if (!ready()) return silent_->pauseEffect(id);
        if (const int channel = channelOf(id); channel >= 0) Mix_Pause(channel);
    }

    void resumeEffect(unsigned id) override {
        if (!ready()) return silent_->resumeEffect(id);
        if (const int channel = channelOf(id); channel >= 0) Mix_Resume(channel);
    }

    bool effectSounding(unsigned id) override {
        if (!ready()) return silent_->effectSounding(id);
        const int channel = channelOf(id);
        if (channel < 0) return false;
        // A paused channel counts as playing.
        if (Mix_Playing(channel)) return true;
        // The sound has ended by itself, so its entries are cleared here, when someone asks.
        release(id, channel);
        return false;
    }

    bool playMusic(const std::string& file, bool loop) override {
        if (!ready()) return silent_->playMusic(file, loop);
        // Frees the previous track first; otherwise the assignment below would lose the only
        // pointer to it.
        stopMusic();
        music_ = Mix_LoadMUS(file.c_str());
        if (!music_) return false;
        // A loaded track that fails to start still counts as a good file. musicSounding() then
        // returns false, so the caller sees it as ended.
        if (Mix_PlayMusic(music_, loop ? -1 : 0) != 0)
            logWarning("music %s: cannot play: %s", file.c_str(), Mix_GetError());
        return true;
    }

    void stopMusic() override {
        if (!ready()) return silent_->stopMusic();
        if (!music_) return;
        Mix_HaltMusic();
        Mix_FreeMusic(music_);
        music_ = nullptr;
    }

    void pauseMusic() override {
        if (!ready()) return silent_->pauseMusic();
        if (music_) Mix_PauseMusic();
    }

    void resumeMusic() override {
        if (!ready()) return silent_->resumeMusic();
        if (music_) Mix_ResumeMusic();
    }

    bool musicSounding() override {
        if (!ready()) return silent_->musicSounding();
        return music_ && Mix_PlayingMusic();  // paused music counts as playing
    }

private:
    enum class State { Closed, Open, Silent };

    // Opens the device on first use; without one, hands over to silence for good.
    bool ready() {
        // Only Closed leads to an attempt, so a missing device is tried and warned about once, not
        // on every call.
        if (state_ == State::Closed) open();
        return state_ == State::Open;
    }

    void open() {
        std::string why;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = SDL_GetError();
        } else if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            why = Mix_GetError();
            // Balances the successful SDL_InitSubSystem() above, since close() does nothing in the
            // Silent state.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        } else {
            Mix_Init(MIX_INIT_MP3);
            // Sized by the count the mixer returns, not the count asked for, so that each channel
            // number is a valid index.
            owners_.assign(static_cast<std::size_t>(Mix_AllocateChannels(kFirstChannels)), 0);
            state_ = State::Open;
            return;
        }
        logWarning("audio: no sound device (%s); playing silently", why.c_str());
        silent_ = makeSilentAudio();
        state_ = State::Silent;
    }

    void close() {
        // Only Open holds device resources. This also makes a second close() harmless.
        if (state_ != State::Open) return;
        // Playback has to stop before the chunks and the music are freed, because the mixer reads
        // from them while they sound.
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        for (auto& [file, chunk] : chunks_) {
            // Files that could not be decoded are stored as null and have nothing to free.
            if (chunk) Mix_FreeChunk(chunk);
        }
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        state_ = State::Closed;
    }

    // Decoded once per file; an undecodable file is remembered as null.
    Mix_Chunk* chunkFor(const std::string& file) {
        const auto it = chunks_.find(file);
        if (it != chunks_.end()) return it->second;
        Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
        // Chunks stay loaded until close(), so a channel can never be playing one that has been
        // freed.
        chunks_.emplace(file, chunk);
        return chunk;
    }

    void addChannels() {
        // An argument of -1 only asks for the current count. Doubling goes 16, 32, 64 and so on up
        // to 1024; after that no channel is added, and Mix_PlayChannel() fails once all are busy.
        const int now = Mix_AllocateChannels(-1);
        if (now >= kMaxChannels) return;
        owners_.resize(static_cast<std::size_t>(Mix_AllocateChannels(now * 2)), 0);
    }

    // The effect's channel, or -1 once the channel went to another effect.
    int channelOf(unsigned id) {
        const auto it = channels_.find(id);
        if (it == channels_.end()) return -1;
        // Say effect 5 ended on channel 2 and effect 9 then took it: owners_[2] is 9, so the entry
        // for 5 is dropped. Without this check, stopping 5 would silence 9.
        if (owners_[static_cast<std::size_t>(it->second)] != id) {
            channels_.erase(it);
            return -1;
        }
        return it->second;
    }

    // Clears both tables together. The caller must have checked through channelOf() that id still
    // owns the channel.
    void release(unsigned id, int channel) {
        owners_[static_cast<std::size_t>(channel)] = 0;
        channels_.erase(id);
    }

    State state_ = State::Closed;
    std::unique_ptr<AudioBackend> silent_;  // stands in when there is no device
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    std::unordered_map<unsigned, int> channels_;  // effect id -> channel
    std::vector<unsigned> owners_;                // channel -> effect id, 0 when free
    Mix_Music* music_ = nullptr;
};

}  // namespace

std::unique_ptr<AudioBackend> makeSdlMixerAudio() {
    return std::make_unique<SdlMixerAudio>();
}

}  // namespace eng
