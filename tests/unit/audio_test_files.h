#pragma once
// Small sound files made on the fly for the audio tests, in a throw-away
// asset folder, and a flat view of the audio events for comparing streams.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "eng/Events.h"
#include "eng/Files.h"

namespace audio_test {

inline std::string le(std::uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// A RIFF chunk; `declared` lets a test lie about the size (a cut file).
inline std::string chunk(std::string_view tag, std::string_view body, std::int64_t declared = -1) {
    std::string s(tag);
    s += le(static_cast<std::uint32_t>(declared < 0 ? static_cast<std::int64_t>(body.size())
                                                    : declared),
            4);
    s += body;
    if (body.size() % 2) s += '\0';
    return s;
}

inline std::string riffWave(const std::vector<std::string>& chunks) {
    std::string body = "WAVE";
    for (const auto& c : chunks)
        body += c;
    return "RIFF" + le(static_cast<std::uint32_t>(body.size()), 4) + body;
}

// 16-bit mono PCM format block.
inline std::string pcmFormat(unsigned hz) {
    return le(1, 2) + le(1, 2) + le(hz, 4) + le(hz * 2, 4) + le(2, 2) + le(16, 2);
}

// A 440 Hz square wave, so a decoder has something that is not silence.
inline std::string pcmSamples(double seconds, unsigned hz) {
    const auto n = static_cast<std::size_t>(std::lround(seconds * hz));
    std::string s;
    s.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        const bool high = (i * 880 / hz) % 2 == 0;
        s += le(static_cast<std::uint16_t>(high ? 8000 : -8000), 2);
    }
    return s;
}

inline std::string wav(double seconds, unsigned hz = 22050) {
    return riffWave({chunk("fmt ", pcmFormat(hz)), chunk("data", pcmSamples(seconds, hz))});
}

// MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, mono: 417-byte frames of 1152 samples.
// All-zero side information decodes as silence.
inline std::string mp3(int frames, const char header[4] = "\xFF\xFB\x90\xC0",
                       std::size_t frameBytes = 417) {
    std::string s;
    for (int f = 0; f < frames; ++f) {
        s.append(header, 4);
        s.append(frameBytes - 4, '\0');
    }
    return s;
}
constexpr double kMp3FrameSeconds = 1152.0 / 44100.0;

// An asset root of its own, removed with the object; the old root comes back.
class SoundDir {
public:
    SoundDir() : oldRoot_(eng::files::assetRoot()) {
        static int serial = 0;
        root_ = std::filesystem::temp_directory_path() /
                ("lunetta-audio-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        std::filesystem::create_directories(root_ / "sounds");
        eng::files::setAssetRoot(root_.string());
    }
    ~SoundDir() {
        eng::files::setAssetRoot(oldRoot_);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    SoundDir(const SoundDir&) = delete;
    SoundDir& operator=(const SoundDir&) = delete;

    void write(const std::string& relative, std::string_view bytes) const {
        std::ofstream(root_ / relative, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

private:
    std::filesystem::path root_;
    std::string oldRoot_;
};

// "kind subject | detail" for the audio-related events, ids counted from the
// first one seen so that two runs can be compared (0, never handed out, stays).
inline std::vector<std::string> flatten(const std::vector<eng::Event>& events) {
    static const std::regex id("id=([0-9]+)");
    std::vector<std::string> out;
    long base = -1;
    for (const auto& e : events) {
        using K = eng::EventKind;
        if (e.kind != K::Sound && e.kind != K::Music && e.kind != K::AssetMissing &&
            e.kind != K::Warning)
            continue;
        std::string detail = e.detail;
        std::smatch m;
        if (std::regex_search(detail, m, id) && m[1] != "0") {
            const long n = std::stol(m[1]);
            if (base < 0) base = n;
            detail = m.prefix().str() + "id=+" + std::to_string(n - base) + m.suffix().str();
        }
        out.push_back(std::string(eng::eventKindName(e.kind)) + " " + e.subject + " | " + detail);
    }
    return out;
}

}  // namespace audio_test
