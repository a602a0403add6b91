// A small stand-in for libFuzzer's driver, so the fuzz targets build and run
// with g++: it feeds every seed file, then a fixed number of mutated inputs
// from a seeded generator, so a run is repeatable.
//
//   png_fuzz --runs=20000 --seed=1 fuzz/corpus/png_fuzz
//   png_fuzz --runs=0 fuzz/regressions/png_fuzz      # only the files given
//
// When an input makes the target fail (a sanitizer report, an abort, a
// crash), the driver keeps it as crash-HASH in --artifacts=DIR (the current
// folder by default), as libFuzzer does; once the fault is fixed, the file goes
// into fuzz/regressions/TARGET/, which CI feeds to the target on every run.
// Files whose names start with '.' are not inputs.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Rng {
    std::uint64_t s;
    std::uint64_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    std::size_t below(std::size_t n) { return n ? static_cast<std::size_t>(next() % n) : 0; }
};

Bytes readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void mutate(Bytes& b, const std::vector<Bytes>& corpus, Rng& rng, std::size_t maxLen) {
    const int edits = 1 + static_cast<int>(rng.below(4));
    for (int i = 0; i < edits; ++i) {
        switch (rng.below(7)) {
            case 0:  // flip a bit
                if (!b.empty())
                    b[rng.below(b.size())] ^= static_cast<std::uint8_t>(1u << rng.below(8));
                break;
            case 1:  // an interesting byte
                if (!b.empty()) {
                    static const std::uint8_t kBytes[] = {0,    1,    0x7f, 0x80, 0xff, '"',
                                                          '\\', '\n', '<',  '>',  '='};
                    b[rng.below(b.size())] = kBytes[rng.below(sizeof kBytes)];
                }
                break;
            case 2: {  // insert random bytes
                const std::size_t at = rng.below(b.size() + 1), n = 1 + rng.below(16);
                Bytes ins(n);
                for (auto& x : ins)
                    x = static_cast<std::uint8_t>(rng.next());
                b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), ins.begin(), ins.end());
                break;
            }
            case 3:  // delete a range
                if (!b.empty()) {
                    const std::size_t at = rng.below(b.size());
                    const std::size_t n = 1 + rng.below(std::min<std::size_t>(64, b.size() - at));
                    b.erase(b.begin() + static_cast<std::ptrdiff_t>(at),
                            b.begin() + static_cast<std::ptrdiff_t>(at + n));
                }
                break;
            case 4:  // duplicate a range
                if (!b.empty()) {
                    const std::size_t at = rng.below(b.size());
                    const std::size_t n = 1 + rng.below(std::min<std::size_t>(256, b.size() - at));
                    Bytes piece(b.begin() + static_cast<std::ptrdiff_t>(at),
                                b.begin() + static_cast<std::ptrdiff_t>(at + n));
                    b.insert(b.begin() + static_cast<std::ptrdiff_t>(rng.below(b.size() + 1)),
                             piece.begin(), piece.end());
                }
                break;
            case 5:  // truncate
                if (!b.empty()) b.resize(rng.below(b.size()));
                break;
            case 6:  // splice with another seed
                if (!corpus.empty()) {
                    const Bytes& o = corpus[rng.below(corpus.size())];
                    const std::size_t cut = rng.below(b.size() + 1), from = rng.below(o.size() + 1);
                    b.resize(cut);
                    b.insert(b.end(), o.begin() + static_cast<std::ptrdiff_t>(from), o.end());
                }
                break;
        }
    }
    if (b.size() > maxLen) b.resize(maxLen);
}

// The input being run, kept where the failure handlers can reach it.
const Bytes* gCurrent = nullptr;
char gArtifactPath[4096] = "./";

// Async-signal-safe: only open, write and close.
void keepCurrentInput() {
    static bool kept = false;
    if (kept || !gCurrent) return;
    kept = true;
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::uint8_t b : *gCurrent)
        h = (h ^ b) * 0x100000001b3ull;
    char path[sizeof gArtifactPath + 32];
    std::size_t n = 0;
    for (const char* p = gArtifactPath; *p && n < sizeof gArtifactPath; ++p)
        path[n++] = *p;
    for (const char* p = "crash-"; *p; ++p)
        path[n++] = *p;
    for (int i = 15; i >= 0; --i)
        path[n++] = "0123456789abcdef"[(h >> (i * 4)) & 0xf];
    path[n] = '\0';
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::uint8_t* p = gCurrent->data();
    std::size_t left = gCurrent->size();
    while (left > 0) {
        const ssize_t w = ::write(fd, p, left);
        if (w <= 0) break;
        p += w;
        left -= static_cast<std::size_t>(w);
    }
    ::close(fd);
    static const char kSaid[] = "fuzz driver: the failing input is kept as ";
    [[maybe_unused]] ssize_t ignored = ::write(2, kSaid, sizeof kSaid - 1);
    ignored = ::write(2, path, n);
    ignored = ::write(2, "\n", 1);
}

void onFatalSignal(int sig) {
    keepCurrentInput();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void run(const Bytes& b) {
    gCurrent = &b;
    LLVMFuzzerTestOneInput(b.data(), b.size());
    gCurrent = nullptr;
}

}  // namespace

// The sanitizers call this before they end the process.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

int main(int argc, char** argv) {
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(keepCurrentInput);
    for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        ::signal(sig, onFatalSignal);
    long runs = 10000;
    std::uint64_t seed = 1;
    std::size_t maxLen = 1 << 16;
    std::vector<Bytes> corpus;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--runs=", 0) == 0 || a.rfind("-runs=", 0) == 0) {
            runs = std::atol(a.c_str() + a.find('=') + 1);
        } else if (a.rfind("--seed=", 0) == 0 || a.rfind("-seed=", 0) == 0) {
            seed = std::strtoull(a.c_str() + a.find('=') + 1, nullptr, 10);
        } else if (a.rfind("--artifacts=", 0) == 0) {
            std::string dir = a.substr(a.find('=') + 1);
            if (dir.empty() || dir.back() != '/') dir += '/';
            if (dir.size() >= sizeof gArtifactPath) return 2;
            std::memcpy(gArtifactPath, dir.c_str(), dir.size() + 1);
        } else if (a.rfind("--max-len=", 0) == 0) {
            maxLen = std::strtoull(a.c_str() + a.find('=') + 1, nullptr, 10);
        } else if (std::filesystem::is_directory(a)) {
            std::vector<std::filesystem::path> files;
            for (const auto& e : std::filesystem::directory_iterator(a))
                if (e.is_regular_file() && e.path().filename().string().front() != '.')
                    files.push_back(e.path());
            std::sort(files.begin(), files.end());  // same order on every machine
            for (const auto& f : files)
                corpus.push_back(readAll(f));
        } else if (std::filesystem::is_regular_file(a)) {
            corpus.push_back(readAll(a));
        } else {
            std::fprintf(stderr, "fuzz driver: no such file or folder: %s\n", a.c_str());
            return 2;
        }
    }
    for (const Bytes& b : corpus)
        run(b);
    run(Bytes{});
    Rng rng{seed ? seed : 1};
    Bytes input;
    for (long i = 0; i < runs; ++i) {
        input = corpus.empty() ? Bytes{} : corpus[rng.below(corpus.size())];
        mutate(input, corpus, rng, maxLen);
        run(input);
    }
    std::printf("fuzz driver: %zu seeds and %ld mutated inputs, no failure\n", corpus.size(), runs);
    return 0;
}
