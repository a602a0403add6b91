/*
 * Front end for music and sound effects, which keeps its own record of what is live and passes the
 * work to a replaceable AudioBackend. A sound that cannot be played is reported once per path, and
 * if it loops it is still tracked as live, so callers see the same states as with a working file.
 * Nothing notifies this class when a sound ends; the queries and most calls first ask the back end
 * and drop what has finished. Calls are also emitted as events, before any check of whether they
 * have an effect.
 */
#include "eng/Audio.h"

#include <algorithm>
#include <string>
#include <utility>

#include "eng/AudioBackend.h"
#include "eng/Events.h"
#include "eng/Files.h"
#include "eng/Log.h"

namespace eng {
namespace {

void emitSound(std::string_view call, std::string_view detail = {}) {
    events::emit(EventKind::Sound, call, detail);
}

void emitIdCall(std::string_view call, unsigned id) {
    // Avoids building the detail string when nobody is listening.
    if (!events::hasObservers()) return;
    emitSound(call, "id=" + std::to_string(id));
}

}  // namespace

Audio& Audio::instance() {
    static Audio audio;
    return audio;
}

Audio::Audio() : backend_(makeSilentAudio()) {}
Audio::~Audio() = default;

void Audio::useBackend(std::unique_ptr<AudioBackend> backend) {
    // A null back end selects the silent one, so backend_ can be used without null checks.
    instance().reset(backend ? std::move(backend) : makeSilentAudio());
}

void Audio::reset(std::unique_ptr<AudioBackend> backend) {
    // The old back end goes first, so two never hold the device at once.
    backend_.reset();
    backend_ = std::move(backend);
    // Effects and music of the old back end are forgotten, but nextId_ runs on. An id from before
    // the switch thus reads as Ended and cannot match a new effect.
    effects_.clear();
    music_ = {};
    musicStandIn_ = false;
    reported_.clear();
}

const char* Audio::backendName() const {
    return backend_->name();
}

void Audio::reportMissing(std::string_view path, const char* why) {
    // One report per path, whatever the reason, until reset() clears the list. A sound requested
    // again and again would otherwise flood the log.
    if (std::find(reported_.begin(), reported_.end(), path) != reported_.end()) return;
    reported_.emplace_back(path);
    const std::string p(path);
    logWarning("sound %s: %s", p.c_str(), why);
    events::emit(EventKind::AssetMissing, path, why);
}

bool Audio::checkExists(std::string_view path, const std::string& file) {
    if (files::exists(file)) return true;
    reportMissing(path, "not found");
    return false;
}

// ---- music ----

void Audio::dropEndedMusic() {
    // Music without a playable file is left out of the check, because the back end knows nothing
    // of it and would report it as ended.
    if (music_.status != MusicStatus::Stopped && !musicStandIn_ && !backend_->musicSounding())
        music_.status = MusicStatus::Stopped;
}

void Audio::playBackgroundMusic(std::string_view path, bool loop) {
    if (events::hasObservers()) {
        events::emit(EventKind::Music, "play",
                     std::string(loop ? "loop=1" : "loop=0") + " path=" + std::string(path));
    }
    // Stops the old track before the new file is checked. If that file is missing, playMusic() is
    // never called and the old track would play on.
    backend_->stopMusic();
    const std::string file = files::assetPath(path);
    bool sounds = false;
    if (checkExists(path, file)) {
        sounds = backend_->playMusic(file, loop);
        if (!sounds) reportMissing(path, "undecodable");
    }
    // A looping track that cannot be played stays Playing and can be paused and resumed, though
    // nothing is heard. One that does not loop goes straight to Stopped below.
    music_ = {std::string(path), loop, MusicStatus::Playing};
    musicStandIn_ = !sounds;
    // Silence that does not loop is over as soon as it starts.
    if (musicStandIn_ && !loop) music_.status = MusicStatus::Stopped;
}

void Audio::pauseBackgroundMusic() {
    events::emit(EventKind::Music, "pause");
    dropEndedMusic();
    if (music_.status != MusicStatus::Playing) return;
    if (!musicStandIn_) backend_->pauseMusic();
    music_.status = MusicStatus::Paused;
}

void Audio::resumeBackgroundMusic() {
    events::emit(EventKind::Music, "resume");
    dropEndedMusic();
    if (music_.status != MusicStatus::Paused) return;
    if (!musicStandIn_) backend_->resumeMusic();
    music_.status = MusicStatus::Playing;
}

void Audio::stopBackgroundMusic() {
    events::emit(EventKind::Music, "stop");
    if (music_.status == MusicStatus::Stopped) return;
    if (!musicStandIn_) backend_->stopMusic();
    music_.status = MusicStatus::Stopped;
}

bool Audio::isBackgroundMusicPlaying() {
    dropEndedMusic();
    return music_.status == MusicStatus::Playing;
}

// After the end only the status changes; path and loop still describe the last track.
MusicInfo Audio::music() {
    dropEndedMusic();
    return music_;
}

// ---- effects ----

void Audio::dropEndedEffects() {
    std::erase_if(effects_, [this](const Effect& e) {
        // A looping stand-in is live until stopped; a one-shot one never is.
        return !e.standIn && !backend_->effectSounding(e.info.id);
    });
}

// The pointer leads into effects_, so it holds only until that vector next changes.
Audio::Effect* Audio::findLive(unsigned id) {
    dropEndedEffects();
    const auto it = std::find_if(effects_.begin(), effects_.end(),
                                 [id](const Effect& e) { return e.info.id == id; });
    return it == effects_.end() ? nullptr : &*it;
}

unsigned Audio::playEffect(std::string_view path, bool loop) {
    dropEndedEffects();
    // An id is used up even when the file cannot be played, so the caller gets a valid handle
    // either way.
    const unsigned id = nextId_++;
    if (events::hasObservers()) {
        emitSound("play", "id=" + std::to_string(id) + (loop ? " loop=1" : " loop=0") +
                              " path=" + std::string(path));
    }
    const std::string file = files::assetPath(path);
    bool sounds = false;
    if (checkExists(path, file)) {
        sounds = backend_->playEffect(id, file, loop);
        if (!sounds) reportMissing(path, "undecodable");
    }
    // A one-shot effect that failed gets no entry, and effectStatus() reports it as Ended at once.
    // A failed loop is stored with standIn set, which keeps later calls for it away from the back
    // end.
    if (sounds || loop) effects_.push_back({{id, std::string(path), loop, false}, !sounds});
    return id;
}

void Audio::stopEffect(unsigned id) {
    emitIdCall("stop", id);
    Effect* e = findLive(id);
    if (!e) return;
    if (!e->standIn) backend_->stopEffect(id);
    // Turns the pointer from findLive() back into an index to erase that entry; e is invalid
    // afterwards.
    effects_.erase(effects_.begin() + (e - effects_.data()));
}

void Audio::pauseEffect(unsigned id) {
    emitIdCall("pause", id);
    Effect* e = findLive(id);
    if (!e || e->info.paused) return;
    if (!e->standIn) backend_->pauseEffect(id);
    e->info.paused = true;
}

void Audio::resumeEffect(unsigned id) {
    emitIdCall("resume", id);
    Effect* e = findLive(id);
    if (!e || !e->info.paused) return;
    if (!e->standIn) backend_->resumeEffect(id);
    e->info.paused = false;
}

void Audio::stopAllEffects() {
    emitSound("stopAll");
    for (const Effect& e : effects_) {
        if (!e.standIn) backend_->stopEffect(e.info.id);
    }
    effects_.clear();
}

void Audio::pauseAllEffects() {
    emitSound("pauseAll");
    dropEndedEffects();
    for (Effect& e : effects_) {
        if (e.info.paused) continue;
        if (!e.standIn) backend_->pauseEffect(e.info.id);
        e.info.paused = true;
    }
}

void Audio::resumeAllEffects() {
    emitSound("resumeAll");
    dropEndedEffects();
    // There is one paused flag per effect, so this also resumes effects that were paused singly
    // through pauseEffect().
    for (Effect& e : effects_) {
        if (!e.info.paused) continue;
        if (!e.standIn) backend_->resumeEffect(e.info.id);
        e.info.paused = false;
    }
}

EffectStatus Audio::effectStatus(unsigned id) {
    // Ids are given out in rising order, so one at or above nextId_ has not been issued yet. An
    // issued id without a live entry has ended.
    if (id == 0 || id >= nextId_) return EffectStatus::Unknown;
    const Effect* e = findLive(id);
    if (!e) return EffectStatus::Ended;
    return e->info.paused ? EffectStatus::Paused : EffectStatus::Playing;
}

std::vector<EffectInfo> Audio::liveEffects() {
    dropEndedEffects();
    std::vector<EffectInfo> out;
    out.reserve(effects_.size());
    for (const Effect& e : effects_)
        out.push_back(e.info);
    return out;
}

std::vector<unsigned> Audio::loopingEffects() {
    dropEndedEffects();
    std::vector<unsigned> out;
    for (const Effect& e : effects_) {
        if (e.info.loop) out.push_back(e.info.id);
    }
    return out;
}

}  // namespace eng
