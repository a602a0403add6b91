// The silent back end: no device, only the clock. Each effect and the music
// last as long as their file says, in game time, so tests and the headless
// runner see one-shot sounds end when a player would hear them end.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "eng/AudioBackend.h"
#include "eng/Events.h"
#include "eng/Files.h"

namespace eng {
namespace {

struct Length {
    enum Kind { Timed, Untimed, Undecodable } kind = Undecodable;
    double seconds = 0;
};

std::uint32_t le32(std::string_view b, std::size_t at) {
    const auto u = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i]));
    };
    return u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24;
}

bool startsWith(std::string_view b, std::size_t at, std::string_view tag) {
    return b.size() >= at + tag.size() && b.substr(at, tag.size()) == tag;
}

// RIFF WAVE: the data chunk's size over the format's byte rate.
Length wavLength(std::string_view b) {
    if (!startsWith(b, 8, "WAVE")) return {};
    std::uint64_t byteRate = 0;
    std::optional<std::uint64_t> dataBytes;
    bool haveFormat = false;
    std::uint64_t pos = 12;
    while (pos + 8 <= b.size()) {
        const std::uint64_t len = le32(b, pos + 4);
        const std::uint64_t body = pos + 8;
        if (startsWith(b, pos, "fmt ")) {
            if (len < 16 || body + 16 > b.size()) return {};
            byteRate = le32(b, body + 8);
            haveFormat = true;
        } else if (startsWith(b, pos, "data")) {
            // A truncated data chunk still plays what is there.
            dataBytes = std::min<std::uint64_t>(len, b.size() - body);
        }
        pos = body + len + (len & 1);
    }
    if (!haveFormat || !dataBytes || byteRate == 0) return {};
    return {Length::Timed, static_cast<double>(*dataBytes) / static_cast<double>(byteRate)};
}

struct Mp3Frame {
    std::size_t bytes = 0;
    double seconds = 0;
};

// One MPEG audio frame header (layers I to III, MPEG 1, 2 and 2.5).
std::optional<Mp3Frame> mp3FrameAt(std::string_view b, std::size_t at) {
    if (at + 4 > b.size()) return std::nullopt;
    const auto h = [&](std::size_t i) {
        return static_cast<unsigned>(static_cast<unsigned char>(b[at + i]));
    };
    if (h(0) != 0xFF || (h(1) & 0xE0) != 0xE0) return std::nullopt;
    const unsigned version = (h(1) >> 3) & 3;  // 0: 2.5, 1: reserved, 2: 2, 3: 1
    const unsigned layer = (h(1) >> 1) & 3;    // 1: III, 2: II, 3: I
    const unsigned rateIndex = h(2) >> 4;
    const unsigned freqIndex = (h(2) >> 2) & 3;
    const unsigned padding = (h(2) >> 1) & 1;
    if (version == 1 || layer == 0 || rateIndex == 0 || rateIndex == 15 || freqIndex == 3)
        return std::nullopt;

    static constexpr std::array<std::array<unsigned, 14>, 5> kKbps{{
        {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // MPEG 1, I
        {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // MPEG 1, II
        {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // MPEG 1, III
        {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // MPEG 2, I
        {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // MPEG 2, II and III
    }};
    static constexpr std::array<unsigned, 3> kMpeg1Hz{44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const std::size_t table = mpeg1 ? 3 - layer : (layer == 3 ? 3 : 4);
    const unsigned bitrate = kKbps[table][rateIndex - 1] * 1000;
    const unsigned hz = kMpeg1Hz[freqIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);

    Mp3Frame f;
    unsigned samples = 0;
    if (layer == 3) {
        samples = 384;
        f.bytes = (12 * bitrate / hz + padding) * 4;
    } else if (layer == 2 || mpeg1) {
        samples = 1152;
        f.bytes = 144 * bitrate / hz + padding;
    } else {
        samples = 576;
        f.bytes = 72 * bitrate / hz + padding;
    }
    f.seconds = static_cast<double>(samples) / hz;
    return f;
}

// Sums the frames from the first one that a second one confirms; a stray
// 0xFFE bit pattern in a tag or in junk is not taken for a frame.
Length mp3Length(std::string_view b) {
    std::size_t pos = 0;
    if (startsWith(b, 0, "ID3") && b.size() >= 10) {
        std::size_t tag = 0;
        for (std::size_t i = 6; i < 10; ++i)
            tag = tag << 7 | (static_cast<unsigned char>(b[i]) & 0x7F);
        pos = 10 + tag + ((static_cast<unsigned char>(b[5]) & 0x10) ? 10 : 0);
    }
    constexpr std::size_t kSyncSearch = 64 * 1024;
    const std::size_t searchEnd = std::min(b.size(), pos + kSyncSearch);
    bool synced = false;
    for (; pos < searchEnd; ++pos) {
        const auto first = mp3FrameAt(b, pos);
        if (!first || pos + first->bytes > b.size()) continue;
        synced = pos + first->bytes == b.size() || mp3FrameAt(b, pos + first->bytes);
        if (synced) break;
    }
    if (!synced) return {};
    double seconds = 0;
    bool any = false;
    while (const auto f = mp3FrameAt(b, pos)) {
        if (pos + f->bytes > b.size()) break;  // a cut last frame is not played
        seconds += f->seconds;
        pos += f->bytes;
        any = true;
    }
    if (!any) return {};
    return {Length::Timed, seconds};
}

Length probe(std::string_view b) {
    if (startsWith(b, 0, "RIFF")) return wavLength(b);
    // Formats SDL2_mixer also plays but whose length we do not work out.
    if (startsWith(b, 0, "OggS") || startsWith(b, 0, "fLaC") || startsWith(b, 0, "FORM"))
        return {Length::Untimed, 0};
    return mp3Length(b);
}

// A sound in progress, timed by the game clock.
struct Voice {
    Length length;
    bool loop = false;
    bool paused = false;
    double playedBefore = 0;  // seconds played up to the last pause
    double since = 0;         // game time of the last start or resume

    Voice(Length l, bool lp) : length(l), loop(lp), since(events::currentTime()) {}
    double played() const {
        return playedBefore + (paused ? 0 : std::max(0.0, events::currentTime() - since));
    }
    bool sounding() const {
        if (loop) return true;
        return length.kind == Length::Timed && played() < length.seconds;
    }
    void pause() {
        if (paused) return;
        playedBefore = played();
        paused = true;
    }
    void resume() {
        if (!paused) return;
        since = events::currentTime();
        paused = false;
    }
};

class SilentAudio final : public AudioBackend {
public:
    const char* name() const override { return "silent"; }

    bool playEffect(unsigned id, const std::string& file, bool loop) override {
        const Length l = lengthOf(file);
        if (l.kind == Length::Undecodable) return false;
        effects_.insert_or_assign(id, Voice(l, loop));
        return true;
    }
    void stopEffect(unsigned id) override { effects_.erase(id); }
    void pauseEffect(unsigned id) override {
        if (Voice* v = find(id)) v->pause();
    }
    void resumeEffect(unsigned id) override {
        if (Voice* v = find(id)) v->resume();
    }
    bool effectSounding(unsigned id) override {
        const Voice* v = find(id);
        if (v && v->sounding()) return true;
        effects_.erase(id);
        return false;
    }

    bool playMusic(const std::string& file, bool loop) override {
        music_.reset();
        const Length l = lengthOf(file);
        if (l.kind == Length::Undecodable) return false;
        music_.emplace(l, loop);
        return true;
    }
    void stopMusic() override { music_.reset(); }
    void pauseMusic() override {
        if (music_) music_->pause();
    }
    void resumeMusic() override {
        if (music_) music_->resume();
    }
    bool musicSounding() override { return music_ && music_->sounding(); }

private:
    Voice* find(unsigned id) {
        const auto it = effects_.find(id);
        return it == effects_.end() ? nullptr : &it->second;
    }

    Length lengthOf(const std::string& file) {
        if (const auto it = lengths_.find(file); it != lengths_.end()) return it->second;
        const auto bytes = files::readFile(file);
        const Length l = bytes ? probe(*bytes) : Length{};
        lengths_.emplace(file, l);
        return l;
    }

    std::unordered_map<std::string, Length> lengths_;  // per file, read once
    std::unordered_map<unsigned, Voice> effects_;
    std::optional<Voice> music_;
};

}  // namespace

std::unique_ptr<AudioBackend> makeSilentAudio() {
    return std::make_unique<SilentAudio>();
}

}  // namespace eng
