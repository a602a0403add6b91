/*
 * Turns a short recipe name into sound and encodes the result as WAV or MP3 bytes. synthesise
 * picks a recipe, which fills a float buffer from oscillators, filtered noise and overlapping bell
 * notes; the buffer is then scaled to a set peak and, for one-shot sounds, faded at its edges.
 * Looping sounds leave by an early return instead, because their ends have already been made to
 * join. Spoken words come from the espeak-ng program, run as a child process and read through a
 * pipe. Random choices draw on a generator seeded from the path, so the order and number of draws
 * shape the output.
 */
#include "Audio.h"

#include <lame/lame.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <stdexcept>

// POSIX leaves this declaration to the program. runEspeak passes it on so that the child inherits
// this process's environment.
extern char** environ;

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Small deterministic generator (the standard distributions differ between libraries).
struct Rng {
    // The whole generator state. It must never be zero, since the shifts and xors in next() would
    // then return zero for ever.
    uint64_t s;
    // Hashes the seed one byte at a time, xor then multiply, so equal strings give equal
    // sequences.
    explicit Rng(const std::string& seed) : s(1469598103934665603ull) {
        for (unsigned char c : seed)
            s = (s ^ c) * 1099511628211ull;
        if (!s) s = 1;
    }
    uint64_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    // Dropping 11 bits leaves 53, which a double holds exactly; dividing by 2^53 then keeps the
    // result below 1.
    double uni() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }  // [0,1)
    double sym() { return uni() * 2.0 - 1.0; }
};

using Buf = std::vector<float>;

// A negative duration gives an empty buffer, because it is clamped before the cast to an unsigned
// size.
Buf silence(double seconds, int rate) {
    return Buf(static_cast<size_t>(std::max(0.0, seconds) * rate), 0.0f);
}

// Adds src into dst starting `at` seconds in, on top of what is already there. `at` must not be
// negative, as the offset is unsigned.
void mixInto(Buf& dst, const Buf& src, double at, int rate, double gain = 1.0) {
    size_t off = static_cast<size_t>(at * rate);
    // Growing dst on demand lets callers start from an empty buffer and lay notes end over end.
    if (dst.size() < off + src.size()) dst.resize(off + src.size(), 0.0f);
    for (size_t i = 0; i < src.size(); ++i)
        dst[off + i] += static_cast<float>(src[i] * gain);
}

// Scales quiet sounds up as well as loud ones down, so that the largest absolute sample equals
// peak.
void normalise(Buf& b, double peak) {
    float m = 0;
    for (float v : b)
        m = std::max(m, std::fabs(v));
    // An empty or practically silent buffer is left as it is; dividing by its peak would give
    // infinities or blow up noise.
    if (m < 1e-6f) return;
    float k = static_cast<float>(peak / m);
    for (float& v : b)
        v *= k;
}

// Short fades at both ends so nothing starts or stops with a click.
void edgeFade(Buf& b, int rate, double in = 0.003, double out = 0.01) {
    // Capping the fade at the buffer size keeps very short sounds in bounds. At 22050 Hz the
    // defaults are 66 samples in and 220 out.
    size_t ni = std::min(b.size(), static_cast<size_t>(in * rate));
    size_t no = std::min(b.size(), static_cast<size_t>(out * rate));
    for (size_t i = 0; i < ni; ++i)
        b[i] *= static_cast<float>(i) / ni;
    // Counts back from the end, so the very last sample is multiplied by zero.
    for (size_t i = 0; i < no; ++i)
        b[b.size() - 1 - i] *= static_cast<float>(i) / no;
}

// Folds the samples past `length` back onto the start, so the sound loops seamlessly.
void wrapLoop(Buf& b, size_t length) {
    // length must not be zero. With length 100, sample 130 is added to sample 30, so a ringing
    // tail sounds over the start of the next round. A buffer shorter than length is padded with
    // silence.
    for (size_t i = length; i < b.size(); ++i)
        b[i % length] += b[i];
    b.resize(length);
}

// Crossfades the last `overlap` samples into the first ones (for noisy loops).
Buf crossfadeLoop(const Buf& src, size_t length, size_t overlap) {
    // src must hold at least length + overlap samples, and overlap must not exceed length.
    Buf out(src.begin(), src.begin() + static_cast<long>(length));
    for (size_t i = 0; i < overlap; ++i) {
        double t = static_cast<double>(i) / overlap;
        // At i = 0 the weights are 0 and 1, so out[0] is src[length], the natural successor of the
        // loop's last sample. The squares of the weights sum to 1, which holds the loudness of
        // noise steady through the fade, where linear weights would dip.
        double a = std::sin(t * kPi / 2), c = std::cos(t * kPi / 2);
        out[i] = static_cast<float>(src[i] * a + src[length + i] * c);
    }
    return out;
}

// One-pole low-pass filter. It carries state from sample to sample, so each signal needs its own
// instance and samples must be fed in order. Subtracting its output from its input gives a
// high-pass, which water and chew use to make a band of noise.
struct OnePole {
    double a, z = 0;
    // The closer the result is to 1, the slower the filter follows its input: 3500 Hz at a rate of
    // 22050 gives about 0.37.
    OnePole(double cutoff, int rate) : a(std::exp(-2.0 * kPi * cutoff / rate)) {}
    double low(double x) { return z = x * (1 - a) + z * a; }
};

// A soft bell (music-box tine): a few partials with their own decays.
Buf bell(double freq, double dur, int rate, double bright = 1.0) {
    Buf b(static_cast<size_t>(dur * rate));
    // Each row holds a frequency ratio, a level and a decay speed. bright scales only the two
    // highest partials, whose ratios are not whole numbers and give the metallic edge.
    const double partials[][3] = {
        {1.0, 1.0, 1.0}, {2.0, 0.35, 1.8}, {3.01, 0.12 * bright, 2.6}, {4.2, 0.08 * bright, 4.0}};
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        double v = 0;
        // Decay is relative to dur: the first partial is down to e^-3, about 5%, at the end of the
        // note, and the higher ones die sooner.
        for (const auto& p : partials)
            v += p[1] * std::sin(2 * kPi * freq * p[0] * t) * std::exp(-t * p[2] * 3.0 / dur);
        // A 4 ms ramp from zero, so that notes mixed into the middle of a sound start without a
        // click; edgeFade reaches only the ends of the finished buffer.
        double attack = std::min(1.0, t / 0.004);
        b[i] = static_cast<float>(v * attack);
    }
    return b;
}

// Note 69 is 440 Hz and every 12 steps double it, so 81 gives 880 Hz. Fractions are allowed.
double midiHz(double m) {
    return 440.0 * std::pow(2.0, (m - 69) / 12.0);
}

// ---- recipes ---------------------------------------------------------------------------

Buf click(int rate, Rng& r) {
    Buf b(static_cast<size_t>(0.045 * rate));
    OnePole lp(3500, rate);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        double env = std::exp(-t * 160);
        b[i] =
            static_cast<float>((0.6 * std::sin(2 * kPi * 1800 * t) + 0.5 * lp.low(r.sym())) * env);
    }
    return b;
}

Buf pop(int rate, Rng& r) {
    Buf b(static_cast<size_t>(0.07 * rate));
    double ph = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        double f = 950 - 500 * (t / 0.07);
        // The phase is summed step by step because the pitch falls from 950 to 450 Hz; sin(2 * pi
        // * f * t) with a changing f would sweep at the wrong rate.
        ph += 2 * kPi * f / rate;
        b[i] = static_cast<float>((std::sin(ph) + 0.1 * r.sym()) * std::exp(-t * 65));
    }
    return b;
}

// Rising notes start 60 ms apart and ring for 0.7 s, so they overlap. A higher speed shortens the
// gaps but not the notes.
Buf chime(int rate, Rng&, double speed = 1.0) {
    Buf out;
    const double notes[] = {84, 88, 91, 96, 100};
    for (int k = 0; k < 5; ++k)
        mixInto(out, bell(midiHz(notes[k]), 0.7, rate, 1.3), k * 0.06 / speed, rate,
                1.0 - k * 0.08);
    return out;
}

Buf jingle(int rate, int variant) {
    // Three or four cheerful notes; each praise word gets its own little tune.
    static const double tunes[][4] = {{72, 76, 79, 84}, {79, 76, 79, 84}, {72, 79, 77, 84},
                                      {76, 79, 84, 88}, {84, 79, 84, 91}, {74, 78, 81, 86}};
    // Variants beyond the table wrap round, so 7 plays row 1. variant must not be negative, since
    // % would keep the sign and index before the table.
    const double* t = tunes[variant % 6];
    Buf out;
    for (int k = 0; k < 4; ++k)
        mixInto(out, bell(midiHz(t[k]), 0.55, rate), k * 0.11, rate, 0.8);
    return out;
}

Buf buzz(int rate, double freq, double wing, double seconds) {
    // Every frequency is a whole number of cycles per loop, so the loop closes exactly.
    size_t n = static_cast<size_t>(seconds * rate);
    Buf b(n);
    OnePole lp(1400, rate);
    // Rounds to whole cycles per loop: 190.3 Hz over 2 s is 380.6 cycles, rounded to 381, giving
    // 190.5 Hz.
    double f0 = std::round(freq * seconds) / seconds, fw = std::round(wing * seconds) / seconds;
    double fv = std::round(3 * seconds) / seconds;
    for (int pass = 0; pass < 2; ++pass) {  // second pass settles the filter state at the seam
        double ph = 0;
        for (size_t i = 0; i < n; ++i) {
            double t = static_cast<double>(i) / rate;
            // Phase is computed from t rather than accumulated, so both passes see identical input
            // and only the filter state differs between them.
            ph = 2 * kPi * f0 * t + 0.6 * std::sin(2 * kPi * fv * t);
            double saw = 0;
            for (int h = 1; h <= 6; ++h)
                saw += std::sin(h * ph) / h;
            double am = 0.7 + 0.3 * std::sin(2 * kPi * fw * t);
            b[i] = static_cast<float>(lp.low(saw * am));
        }
    }
    return b;
}

// A fast-fading burst of noise for the impact over a slower tone that drops from 620 Hz to about
// 86 Hz.
Buf swat(int rate, Rng& r) {
    Buf b(static_cast<size_t>(0.22 * rate));
    OnePole lp(1200, rate);
    double ph = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        double f = 620 * std::exp(-t * 9);
        ph += 2 * kPi * f / rate;
        double thwack = lp.low(r.sym()) * std::exp(-t * 60) * 2.0;
        b[i] = static_cast<float>(thwack + 0.6 * std::sin(ph) * std::exp(-t * 14));
    }
    return b;
}

Buf water(int rate, Rng& r, double seconds) {
    // The extra quarter second is rendered only to be blended into the start by crossfadeLoop.
    size_t n = static_cast<size_t>(seconds * rate), ov = static_cast<size_t>(0.25 * rate);
    Buf raw(n + ov);
    OnePole lp(5000, rate), hp(400, rate);
    for (auto& v : raw) {
        double x = r.sym();
        double l = lp.low(x);
        v = static_cast<float>(l - hp.low(l));
    }
    // Droplet ticks on top of the hiss.
    for (int k = 0; k < static_cast<int>(seconds * 30); ++k) {
        // Each tick writes 300 samples, so starting at least 400 before the end keeps it inside
        // raw. The 0.25 s overlap alone is over 5000 samples, so the subtraction does not wrap for
        // a loop of zero or more seconds.
        size_t at = static_cast<size_t>(r.uni() * (n + ov - 400));
        double f = 1800 + r.uni() * 2500;
        for (size_t i = 0; i < 300; ++i)
            raw[at + i] += static_cast<float>(0.25 * std::sin(2 * kPi * f * i / rate) *
                                              std::exp(-static_cast<double>(i) / 60));
    }
    return crossfadeLoop(raw, n, ov);
}

Buf chew(int rate, Rng& r) {
    Buf out = silence(1.1, rate);
    for (int k = 0; k < 4; ++k) {
        Buf c(static_cast<size_t>(0.16 * rate));
        OnePole lp(2600, rate), hp(700, rate);
        for (size_t i = 0; i < c.size(); ++i) {
            double t = static_cast<double>(i) / rate;
            double env = std::min(1.0, t / 0.01) * std::exp(-t * 22);
            // About a third of the samples are at full strength and the rest at 0.3, which makes
            // the noise crackle rather than hiss.
            double crunch = (r.uni() < 0.35 ? r.sym() : r.sym() * 0.3);
            double l = lp.low(crunch);
            double hum = 0.35 * std::sin(2 * kPi * 160 * t) * std::exp(-t * 12);
            c[i] = static_cast<float>((l - hp.low(l)) * 1.6 * env + hum);
        }
        // Bites start at 0.05, 0.30, 0.55 and 0.80 s and last 0.16 s, so they stay apart and end
        // within the 1.1 s buffer.
        mixInto(out, c, 0.05 + k * 0.25, rate);
    }
    return out;
}

Buf shimmer(int rate, Rng& r, double seconds) {
    size_t n = static_cast<size_t>(seconds * rate), ov = static_cast<size_t>(0.3 * rate);
    // Notes start anywhere up to seconds + 0.3 and ring for 0.35 s, so the further 0.4 s takes in
    // the last tail. Only the part up to n + ov reaches the loop.
    Buf raw = silence(seconds + 0.3 + 0.4, rate);
    for (int k = 0; k < static_cast<int>(seconds * 14); ++k) {
        double at = r.uni() * (seconds + 0.3);
        double m = 88 + std::floor(r.uni() * 16);
        mixInto(raw, bell(midiHz(m), 0.35, rate, 0.5), at, rate, 0.25 + 0.2 * r.uni());
    }
    OnePole lp(3000, rate);
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] += static_cast<float>(0.12 * lp.low(r.sym()));
    return crossfadeLoop(raw, n, ov);
}

Buf snip(int rate, Rng& r) {
    Buf out = silence(0.16, rate);
    for (int k = 0; k < 2; ++k) {
        Buf t(static_cast<size_t>(0.03 * rate));
        // The first blade sound is the lower one, the second follows 70 ms later and higher.
        double f = k ? 5200 : 3400;
        for (size_t i = 0; i < t.size(); ++i) {
            double s = static_cast<double>(i) / rate;
            t[i] = static_cast<float>((std::sin(2 * kPi * f * s) + 0.4 * r.sym()) *
                                      std::exp(-s * 220));
        }
        mixInto(out, t, k * 0.07, rate);
    }
    return out;
}

Buf dryer(int rate, Rng& r, double seconds) {
    size_t n = static_cast<size_t>(seconds * rate), ov = static_cast<size_t>(0.25 * rate);
    Buf raw(n + ov);
    OnePole lp(1800, rate), lp2(600, rate);
    for (size_t i = 0; i < raw.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        double whoosh = lp.low(r.sym());
        double hum = 0.25 * std::sin(2 * kPi * 120 * t) + 0.12 * std::sin(2 * kPi * 240 * t);
        raw[i] = static_cast<float>(whoosh * 1.5 + lp2.low(hum) * 2.0);
    }
    return crossfadeLoop(raw, n, ov);
}

Buf bloops(int rate, Rng& r) {
    Buf out = silence(0.8, rate);
    for (int k = 0; k < 7; ++k) {
        double dur = 0.06 + 0.04 * r.uni();
        Buf b(static_cast<size_t>(dur * rate));
        double f0 = 280 + 200 * r.uni(), ph = 0;
        for (size_t i = 0; i < b.size(); ++i) {
            double t = static_cast<double>(i) / rate;
            // Pitch climbs from f0 to 3.2 times f0 over the blip, while the half-sine envelope
            // below starts and ends it at silence.
            ph += 2 * kPi * f0 * (1 + 2.2 * t / dur) / rate;
            b[i] = static_cast<float>(std::sin(ph) * std::sin(kPi * t / dur));
        }
        mixInto(out, b, k * 0.09 + 0.02 * r.uni(), rate, 0.7);
    }
    return out;
}

Buf squeak(int rate) {
    Buf b(static_cast<size_t>(0.18 * rate));
    double ph = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        // Pitch rises from 900 to 1600 Hz at the middle and falls back, in step with the loudness.
        double f = 900 + 700 * std::sin(kPi * t / 0.18);
        ph += 2 * kPi * f / rate;
        b[i] = static_cast<float>(std::sin(ph) * std::sin(kPi * t / 0.18) * 0.5);
    }
    return b;
}

// A calm music-box waltz: sixteen bars in 3/4, melody over oom-pah-pah, looping exactly.
Buf waltz(int rate, Rng& r) {
    const double beat = 0.625;  // 96 beats a minute; 16 bars = 30 s
    const int bars = 16;
    // Chord roots (MIDI) and qualities per bar: C F G C | Am F G C | F G Em Am | Dm G C C
    const int roots[bars] = {48, 53, 55, 48, 57, 53, 55, 48, 53, 55, 52, 57, 50, 55, 48, 48};
    const bool minor[bars] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0};
    const int scale[] = {0, 2, 4, 5, 7, 9, 11};
    auto inScale = [&](int m) {
        int pc = ((m % 12) + 12) % 12;
        for (int s : scale)
            if (s == pc) return true;
        return false;
    };
    // The 2 s of extra room holds notes that outlast the final bar; wrapLoop folds them onto the
    // opening.
    Buf out = silence(bars * 3 * beat + 2.0, rate);
    // Last melody note of the bar before; the second note of each bar is drawn towards it so the
    // line moves smoothly across bar lines.
    int prev = 76;
    for (int b = 0; b < bars; ++b) {
        double t0 = b * 3 * beat;
        int root = roots[b];
        int third = root + (minor[b] ? 3 : 4), fifth = root + 7;
        // Left hand: bass on one, a soft chord on two and three.
        mixInto(out, bell(midiHz(root - 12 + 12), 1.6, rate, 0.4), t0, rate, 0.45);
        for (int k = 1; k <= 2; ++k) {
            mixInto(out, bell(midiHz(third + 12), 0.9, rate, 0.3), t0 + k * beat, rate, 0.18);
            mixInto(out, bell(midiHz(fifth + 12), 0.9, rate, 0.3), t0 + k * beat, rate, 0.16);
        }
        // Melody: chord tones near a gentle arch, a passing note now and then.
        double contour = 76 + 6 * std::sin(kPi * (b % 8) / 8.0);
        // Candidate melody notes, all from the bar's own chord. In bar 0 (root 48) they are 72,
        // 76, 79, 84, 64 and 67.
        int tones[6] = {root + 24, third + 24, fifth + 24, root + 36, third + 12, fifth + 12};
        auto nearest = [&](double target) {
            int best = tones[0];
            // On a tie the earlier entry in tones wins, because the comparison is strict.
            for (int tn : tones)
                if (std::fabs(tn - target) < std::fabs(best - target)) best = tn;
            return best;
        };
        bool last = b == bars - 1;
        // The target wanders up to 2 semitones around the arch. In bar 0 the arch is at 76, so a
        // draw of 0.5 picks 76. The last bar holds 72, a C, to close the tune before it loops.
        int n1 = last ? 72 : nearest(contour + (r.uni() - 0.5) * 4);
        mixInto(out, bell(midiHz(n1), 1.8, rate), t0, rate, 0.55);
        if (!last) {
            int n2 = nearest((n1 + prev) / 2.0 + (r.uni() < 0.5 ? 2 : -2));
            mixInto(out, bell(midiHz(n2), 1.2, rate), t0 + beat, rate, 0.42);
            if (r.uni() < 0.5) {
                int pass = n2 + (n2 < n1 ? 1 : -1);
                // Steps on until the note belongs to C major, whose gaps are at most two
                // semitones, so this soon ends. From n2 = 79 towards 84, 80 is rejected and 81 is
                // taken.
                while (!inScale(pass))
                    pass += (n2 < n1 ? 1 : -1);
                mixInto(out, bell(midiHz(pass), 0.8, rate), t0 + 1.5 * beat, rate, 0.3);
            }
            int n3 = nearest(contour + 2);
            mixInto(out, bell(midiHz(n3), 1.2, rate), t0 + 2 * beat, rate, 0.42);
            prev = n3;
        }
    }
    wrapLoop(out, static_cast<size_t>(bars * 3 * beat * rate));
    return out;
}

// ---- speech ------------------------------------------------------------------------------

std::once_flag speechOnce;
// Written only inside the call_once in haveSpeech, which also orders that write before the reads
// of other threads.
bool speechOk = false;

// Runs espeak-ng and returns its speech as floats from -1 to just under 1. A failed pipe, a failed
// start or a non-zero exit all give an empty buffer, which callers read as no speech.
Buf runEspeak(const std::string& text, int pitch) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", 0, 0);
    std::string p = std::to_string(pitch);
    // The text is one argument of its own and no shell is involved, so spaces and quotes in it
    // need no escaping.
    std::vector<std::string> args = {"espeak-ng", "-v",  "en-us+f3", "-p", p,
                                     "-s",        "145", "--stdout", text};
    // These pointers lead into the strings of args, so args must stay alive and unchanged until
    // the spawn. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "espeak-ng", &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The parent must drop its write end before reading; while it stays open, read would wait for
    // ever instead of reporting the end of the stream.
    close(fds[1]);
    std::vector<unsigned char> bytes;
    if (rc == 0) {
        unsigned char buf[65536];
        // The pipe is drained before waitpid. In the opposite order a child with more output than
        // the pipe holds would block on writing while the parent waits for it to exit.
        ssize_t got;
        while ((got = read(fds[0], buf, sizeof buf)) > 0)
            bytes.insert(bytes.end(), buf, buf + got);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) bytes.clear();
    }
    close(fds[0]);
    // espeak-ng streams a 22050 Hz 16-bit mono WAV; find the data chunk.
    Buf out;
    // Chunks begin after the 12-byte RIFF header, each with a 4-byte name and a 4-byte length.
    // With a 16-byte format chunk the walk goes from 12 to 36, and samples start at 44.
    for (size_t i = 12; i + 8 <= bytes.size();) {
        uint32_t len;
        std::memcpy(&len, &bytes[i + 4], 4);
        if (std::memcmp(&bytes[i], "data", 4) == 0) {
            // Samples are read to the end of the captured bytes whatever length the chunk states.
            // A leftover odd byte is ignored.
            for (size_t j = i + 8; j + 1 < bytes.size(); j += 2) {
                int16_t s;
                // memcpy avoids an unaligned read and takes the bytes in host order, so this
                // relies on a little-endian machine.
                std::memcpy(&s, &bytes[j], 2);
                out.push_back(s / 32768.0f);
            }
            break;
        }
        i += 8 + len;
    }
    return out;
}

Buf speak(const std::string& text, int pitch) {
    if (!haveSpeech()) return {};
    Buf v = runEspeak(text, pitch);
    // Trim the leading and trailing silence espeak leaves.
    size_t a = 0, b = v.size();
    // Samples below about 1% of full scale count as silence. If nothing is louder, a meets b and
    // the result is empty.
    while (a < b && std::fabs(v[a]) < 0.01f)
        ++a;
    while (b > a && std::fabs(v[b - 1]) < 0.01f)
        --b;
    return Buf(v.begin() + static_cast<long>(a), v.begin() + static_cast<long>(b));
}

}  // namespace

bool haveSpeech() {
    // Tries one real utterance, once per process, and keeps the answer. It calls runEspeak and not
    // speak, because speak calls haveSpeech and would re-enter this call_once.
    std::call_once(speechOnce, [] { speechOk = !runEspeak("a", 50).empty(); });
    return speechOk;
}

Sound synthesise(const Entry& e, const std::string& path) {
    Sound s;
    std::string kind = e.str("synth");
    // The voice recipe mixes speech in without resampling, so the rate for everything but music
    // has to match the 22050 Hz of espeak-ng.
    s.rate = kind == "music" ? 44100 : 22050;
    const int rate = s.rate;
    // Seeding with the path gives each asset its own variation and repeats it exactly on the next
    // run.
    Rng r(path);
    Buf b;
    double loop = e.num("loop", 2.0);
    if (kind == "click") {
        b = click(rate, r);
    } else if (kind == "pop") {
        b = pop(rate, r);
    } else if (kind == "chime") {
        b = chime(rate, r);
    } else if (kind == "buzz") {
        b = buzz(rate, e.num("freq", 190), e.num("wing", 25), loop);
        // Loops skip the shared ending below: edgeFade would bring both ends to silence and leave
        // an audible gap at every repeat.
        normalise(b, 0.4);
        s.samples = b;
        return s;
    } else if (kind == "swat") {
        b = swat(rate, r);
    } else if (kind == "water") {
        b = water(rate, r, loop);
        normalise(b, 0.4);
        s.samples = b;
        return s;
    } else if (kind == "chew") {
        b = chew(rate, r);
    } else if (kind == "shimmer") {
        b = shimmer(rate, r, loop);
        normalise(b, 0.45);
        s.samples = b;
        return s;
    } else if (kind == "snip") {
        b = snip(rate, r);
    } else if (kind == "dryer") {
        b = dryer(rate, r, loop);
        normalise(b, 0.4);
        s.samples = b;
        return s;
    } else if (kind == "pour") {
        b = bloops(rate, r);
    } else if (kind == "voice") {
        // A little tune, the word spoken over its tail; without espeak-ng the tune alone.
        b = jingle(rate, static_cast<int>(e.num("tune", 0)));
        normalise(b, 0.35);
        Buf word = speak(e.str("voice"), static_cast<int>(e.num("pitch", 85)));
        if (e.str("extra") == "squeak") mixInto(b, squeak(rate), 0.0, rate, 0.6);
        // The word is set to about twice the tune's peak before mixing. The final normalise scales
        // both together, so this balance survives. An empty word passes through unchanged and adds
        // nothing.
        normalise(word, 0.75);
        mixInto(b, word, e.num("wordAt", 0.12), rate);
    } else if (kind == "music") {
        b = waltz(rate, r);
        normalise(b, 0.5);
        s.samples = b;
        return s;
    } else {
        throw std::runtime_error(path + ": unknown synth " + kind);
    }
    // Scaling comes first; the fades can then only lower samples, so the peak stays within 0.7.
    normalise(b, 0.7);
    edgeFade(b, rate);
    s.samples = b;
    return s;
}

std::vector<unsigned char> encodeWav(const Sound& s) {
    std::vector<unsigned char> out;
    // Writes the low byte first by shifting, so the file is little-endian on whatever machine runs
    // this.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<unsigned char>(v));
        out.push_back(static_cast<unsigned char>(v >> 8));
    };
    uint32_t dataBytes = static_cast<uint32_t>(s.samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: a 44-byte header less 8 is 36, plus the
    // samples.
    u32(36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<uint32_t>(s.rate));
    u32(static_cast<uint32_t>(s.rate * 2));
    u16(2);
    u16(16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    u32(dataBytes);
    for (float v : s.samples) {
        // Clamping first keeps loud samples from wrapping to the opposite sign. Scaling by 32767
        // maps 1 and -1 to 32767 and -32767.
        long q = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
        u16(static_cast<uint16_t>(static_cast<int16_t>(q)));
    }
    return out;
}

std::vector<unsigned char> encodeMp3(const Sound& s, int kbps) {
    lame_global_flags* gf = lame_init();
    if (!gf) throw std::runtime_error("lame_init failed");
    lame_set_in_samplerate(gf, s.rate);
    // Equal input and output rates keep LAME from choosing a lower rate and resampling.
    lame_set_out_samplerate(gf, s.rate);
    lame_set_num_channels(gf, 1);
    lame_set_mode(gf, MONO);
    lame_set_brate(gf, kbps);
    lame_set_VBR(gf, vbr_off);
    lame_set_quality(gf, 2);
    lame_set_bWriteVbrTag(gf, 1);
    if (lame_init_params(gf) < 0) {
        // The handle is a plain pointer, so each error path has to close it before throwing.
        lame_close(gf);
        throw std::runtime_error("lame_init_params failed");
    }
    std::vector<short> pcm(s.samples.size());
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<short>(std::lround(std::clamp(s.samples[i], -1.0f, 1.0f) * 32767.0f));
    // LAME's worst case for one encode call is 1.25 bytes per sample plus 7200; the other 16384
    // bytes leave room for the flush. One second at 22050 Hz gets 51146 bytes.
    std::vector<unsigned char> out(pcm.size() * 5 / 4 + 7200 + 16384);
    int n = lame_encode_buffer(gf, pcm.data(), pcm.data(), static_cast<int>(pcm.size()), out.data(),
                               static_cast<int>(out.size()));
    if (n < 0) {
        lame_close(gf);
        throw std::runtime_error("lame_encode_buffer failed");
    }
    // Flushing pushes out the samples LAME still holds back. It writes after the n bytes already
    // produced, into what is left of the buffer.
    int m = lame_encode_flush(gf, out.data() + n, static_cast<int>(out.size()) - n);
    if (m < 0) {
        lame_close(gf);
        throw std::runtime_error("lame_encode_flush failed");
    }
    out.resize(static_cast<size_t>(n + m));
    // The first frame was reserved for the LAME tag (delay and padding for gapless play).
    unsigned char tag[4096];
    // The tag is complete only after the flush and is read from the encoder, so this has to come
    // before lame_close. It overwrites the reserved frame in place, leaving the size unchanged.
    size_t tagLen = lame_get_lametag_frame(gf, tag, sizeof tag);
    if (tagLen > 0 && tagLen <= out.size()) std::memcpy(out.data(), tag, tagLen);
    lame_close(gf);
    return out;
}

}  // namespace assetgen
