#include "eng/Preload.h"

#include <algorithm>
#include <deque>
#include <map>
#include <vector>

#include "eng/Files.h"
#include "eng/TextureCache.h"

#if LUNETTA_THREADS
#include <condition_variable>
#include <mutex>
#include <thread>

#include "WorkerThreads.h"
#endif

namespace eng {
namespace {

bool isPicture(std::string_view path) {
    return path.size() >= 4 && path.substr(path.size() - 4) == ".png";
}

Decoded decodeBytes(const std::optional<std::string>& bytes) {
    Decoded d;
    d.why = "missing";
    if (bytes) d.image = decodePng(bytes->data(), bytes->size(), &d.why);
    // Here too, off the game thread, as the texture would do it.
    if (d.image) premultiplyAlpha(d.image->rgba);
    return d;
}

#if LUNETTA_THREADS
using Mutex = std::mutex;
using Lock = std::unique_lock<std::mutex>;
#else
// One thread: nothing to lock, nothing to wait for.
struct Mutex {};
struct Lock {
    explicit Lock(Mutex&) {}
    void lock() {}
    void unlock() {}
};
#endif

}  // namespace

struct Preloader::State {
    enum class Stage { Fetching, Queued, Decoding, Done };
    struct Entry {
        Stage stage = Stage::Fetching;
        bool picture = false;
        int age = 0;          // screen changes since it was asked for
        bool upload = false;  // Ahead::Uploaded
        // Tells this entry from a later one for the same path, so a decode
        // that finishes after its entry was taken or dropped is thrown away.
        std::uint64_t serial = 0;
        Decoded result;
    };

    mutable Mutex m;
#if LUNETTA_THREADS
    std::condition_variable changed;  // an entry moved on, or a read ended (the game thread waits)
    // A picture waits for a decoder (the decoders wait). Apart from `changed`,
    // so a decoder wakes only for work: one that wakes and takes the lock can
    // be kept off the cores holding it.
    std::condition_variable queued;
    std::vector<std::thread> workers;
#endif
    std::map<std::string, Entry, std::less<>> entries;
    std::deque<std::string> queue;  // fetched pictures waiting for a decoder
    FetchStep fetch;
    static constexpr int kThreads = 2;
    std::size_t decoded = 0, taken = 0, requests = 0;
    std::uint64_t serials = 0;
    // Some entry may be waiting for pump() to upload it; false once pump()
    // found none, so a tick without uploads ahead takes no lock. Set and
    // cleared on the game thread only.
    bool uploadsAsked = false;
    // Decoders reading a file now: clear() waits for them, so none reads
    // through file calls a test has put back (FileCalls.h).
    int reading = 0;
    // Bumped by clear(): an arrival from before it finds nothing to mark.
    std::uint64_t epoch = 0;

    // With the lock held: the file is there (or never will be).
    void arrived(const std::string& path, bool ok) {
        auto it = entries.find(path);
        if (it == entries.end() || it->second.stage != Stage::Fetching) return;
        Entry& e = it->second;
        if (!e.picture) {
            e.stage = Stage::Done;
        } else if (!ok) {
            e.result.why = "missing";
            e.stage = Stage::Done;
        } else {
            e.stage = Stage::Queued;
            queue.push_back(path);
#if LUNETTA_THREADS
            queued.notify_one();
#endif
        }
#if LUNETTA_THREADS
        changed.notify_all();
#endif
    }

    // With the lock held: decodes the next queued picture, the lock let go
    // meanwhile. False when nothing is queued.
    bool decodeOne(Lock& lock) {
        if (queue.empty()) return false;
        const std::string path = std::move(queue.front());
        queue.pop_front();
        decodeEntry(lock, path);
        return true;
    }

    // With the lock held: decodes the entry's picture with the lock let go,
    // and keeps the result if the entry still waits for one. A worker and the
    // game thread may both decode one picture (the game needed it at once);
    // the first to finish gives it.
    void decodeEntry(Lock& lock, const std::string& path) {
        Entry& start = entries.find(path)->second;
        start.stage = Stage::Decoding;
        const std::uint64_t serial = start.serial;
        ++reading;
        lock.unlock();
        std::optional<std::string> bytes = files::readFile(path);
        lock.lock();
        --reading;
#if LUNETTA_THREADS
        changed.notify_all();
#endif
        lock.unlock();
        Decoded d = decodeBytes(bytes);
        bytes.reset();
        lock.lock();
        auto it = entries.find(path);
        if (it == entries.end() || it->second.serial != serial ||
            it->second.stage != Stage::Decoding)
            return;
        it->second.result = std::move(d);
        it->second.stage = Stage::Done;
        ++decoded;
#if LUNETTA_THREADS
        changed.notify_all();
#endif
    }

    // With the lock held: a queued picture decoded on the calling thread.
    void decodeHere(Lock& lock, const std::string& path) {
        for (auto q = queue.begin(); q != queue.end(); ++q)
            if (*q == path) {
                queue.erase(q);
                break;
            }
        decodeEntry(lock, path);
    }

    // With the lock held: until the entry is neither queued nor decoding
    // (nor fetching by the default step). Returns the entry, or null. The
    // game thread never waits for a worker's decode: the workers run only on
    // cores nothing else wants, so on a busy machine one may not get to it
    // for long.
    Entry* settle(Lock& lock, const std::string& path, bool waitForFetch) {
        for (;;) {
            auto it = entries.find(path);
            if (it == entries.end()) return nullptr;
            Entry& e = it->second;
            if (e.stage == Stage::Queued) {
                decodeHere(lock, path);
                continue;
            }
            if (e.stage == Stage::Decoding) {
                decodeEntry(lock, path);
                continue;
            }
#if LUNETTA_THREADS
            if (e.stage == Stage::Fetching && waitForFetch) {
                changed.wait(lock);
                continue;
            }
#else
            (void)waitForFetch;
#endif
            return &e;
        }
    }

#if LUNETTA_THREADS
    void work() {
        Lock lock(m);
        for (;;) {
            queued.wait(lock, [this] { return !queue.empty(); });
            decodeOne(lock);
        }
    }

    // With the lock held.
    void startWorkers() {
        if (!workers.empty()) return;
        for (int i = 0; i < kThreads; ++i)
            workers.emplace_back([this] {
                giveWayToTheGame();
                work();
            });
    }
#endif
};

Preloader& Preloader::instance() {
    // Never destroyed: its workers may still be waiting at exit.
    static auto* p = new Preloader();
    return *p;
}

Preloader::Preloader() : state_(std::make_unique<State>()) {}
Preloader::~Preloader() = default;

void Preloader::prefetch(std::span<const std::string> paths, Ahead ahead) {
    State& s = *state_;
    std::vector<std::string> toFetch;
    {
        Lock lock(s.m);
        ++s.requests;
        for (const std::string& relative : paths) {
            std::string path = files::assetPath(relative);
            const bool picture = isPicture(path);
            if (picture && TextureCache::instance().textureForKey(path)) continue;
            auto [it, added] = s.entries.try_emplace(path);
            if (!added) continue;
            it->second.picture = picture;
            it->second.upload = picture && ahead == Ahead::Uploaded;
            s.uploadsAsked = s.uploadsAsked || it->second.upload;
            it->second.serial = ++s.serials;
            toFetch.push_back(std::move(path));
        }
#if LUNETTA_THREADS
        if (!toFetch.empty()) s.startWorkers();
#endif
    }
    // The fetch step is called without the lock: it may answer at once.
    const std::uint64_t epoch = s.epoch;
    for (const std::string& path : toFetch) {
        auto arrived = [&s, path, epoch](bool ok) {
            Lock lock(s.m);
            if (s.epoch == epoch) s.arrived(path, ok);
        };
        if (s.fetch)
            s.fetch(path, std::move(arrived));
        else
            arrived(true);
    }
}

bool Preloader::ready(std::span<const std::string> paths) const {
    const State& s = *state_;
    Lock lock(s.m);
    for (const std::string& relative : paths) {
        const std::string path = files::assetPath(relative);
        auto it = s.entries.find(path);
        if (it != s.entries.end()) {
            if (it->second.stage != State::Stage::Done) return false;
            continue;
        }
        // Taken already, or never asked for: a picture counts once cached.
        if (!isPicture(path) || !TextureCache::instance().textureForKey(path)) return false;
    }
    return true;
}

void Preloader::wait(std::span<const std::string> paths) {
    State& s = *state_;
    Lock lock(s.m);
    for (const std::string& relative : paths)
        s.settle(lock, files::assetPath(relative), !s.fetch);
}

bool Preloader::help(std::span<const std::string> paths) {
    State& s = *state_;
    Lock lock(s.m);
    for (const std::string& relative : paths) {
        const std::string path = files::assetPath(relative);
        auto it = s.entries.find(path);
        if (it == s.entries.end()) continue;
        const State::Stage stage = it->second.stage;
        if (stage != State::Stage::Queued && stage != State::Stage::Decoding) continue;
        s.settle(lock, path, false);
        return true;
    }
    return false;
}

std::optional<Decoded> Preloader::take(const std::string& resolvedPath) {
    State& s = *state_;
    Lock lock(s.m);
    State::Entry* e = s.settle(lock, resolvedPath, !s.fetch);
    if (!e || e->stage != State::Stage::Done || !e->picture) return std::nullopt;
    Decoded d = std::move(e->result);
    s.entries.erase(resolvedPath);
    ++s.taken;
    return d;
}

void Preloader::pump(int budget) {
    State& s = *state_;
#if !LUNETTA_THREADS
    Lock lock(s.m);
    for (int i = 0; i < budget && s.decodeOne(lock); ++i) {
    }
#else
    (void)budget;
    if (!s.uploadsAsked) return;
    Lock lock(s.m);
#endif
    // The first picture to upload, in path order: the same every run.
    auto it = std::find_if(s.entries.begin(), s.entries.end(), [](const auto& e) {
        return e.second.upload && e.second.stage != State::Stage::Fetching;
    });
    if (it == s.entries.end()) {
        s.uploadsAsked = std::any_of(s.entries.begin(), s.entries.end(),
                                     [](const auto& e) { return e.second.upload; });
        return;
    }
    const std::string path = it->first;
    State::Entry* e = s.settle(lock, path, false);
    if (!e) return;
    e->upload = false;
    // A picture that failed stays for its screen, which reports it then.
    if (e->stage != State::Stage::Done || !e->result.image) return;
    Image image = std::move(*e->result.image);
    s.entries.erase(path);
    ++s.taken;
    lock.unlock();
    TextureCache::instance().uploadDecoded(path, std::move(image));
}

void Preloader::screenChanged() {
    State& s = *state_;
    Lock lock(s.m);
    for (auto it = s.entries.begin(); it != s.entries.end();) {
        State::Entry& e = it->second;
        // Ready and never taken since the change before this one: not wanted.
        if (++e.age >= 2 && e.stage == State::Stage::Done)
            it = s.entries.erase(it);
        else
            ++it;
    }
}

void Preloader::clear() {
    State& s = *state_;
    Lock lock(s.m);
    s.queue.clear();
    ++s.epoch;
    // A decode still on a worker finds its entry gone and drops its picture.
    s.entries.clear();
#if LUNETTA_THREADS
    s.changed.wait(lock, [&s] { return s.reading == 0; });
#endif
}

void Preloader::setFetchStep(FetchStep step) {
    State& s = *state_;
    Lock lock(s.m);
    s.fetch = std::move(step);
}

std::size_t Preloader::decodedCount() const {
    Lock lock(state_->m);
    return state_->decoded;
}

std::size_t Preloader::takenCount() const {
    Lock lock(state_->m);
    return state_->taken;
}

std::size_t Preloader::requestCount() const {
    Lock lock(state_->m);
    return state_->requests;
}

bool Preloader::working() const {
    Lock lock(state_->m);
    for (const auto& [path, e] : state_->entries)
        if (e.stage == State::Stage::Queued || e.stage == State::Stage::Decoding) return true;
    return false;
}

std::size_t Preloader::heldBytes() const {
    Lock lock(state_->m);
    std::size_t bytes = 0;
    for (const auto& [path, e] : state_->entries)
        if (e.result.image) bytes += e.result.image->rgba.size();
    return bytes;
}

}  // namespace eng
