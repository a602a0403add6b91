#pragma once
// Getting a screen's files ready before the screen is made: their bytes
// fetched and their pictures decoded, away from the game thread where there
// are threads.
//
// A path goes through two steps. Fetch: the host's fetch step is asked for
// the file and says when it is there (the default: the local file system,
// where every file is there at once). Decode: a picture (".png") is decoded
// into an Image on a worker thread; any other file is ready once fetched.
// TextureCache::addImage takes a decoded picture from here when there is
// one, waits for one in flight, or decodes the file itself as it always did,
// so what is drawn is the same whatever the timing.
//
// Built without threads (LUNETTA_THREADS=OFF, for a page served without
// cross-origin isolation), pictures are decoded on the game thread: a few a
// frame in pump(), or all at once in wait().
//
// The decoders give way to every other thread: they run in the frames'
// idle time, and the game thread never waits for them. A picture wanted at
// once (wait, take) that a decoder has not finished is decoded where it is
// wanted.
//
// All calls but the fetch step's `arrived` call-back are made on the game
// thread. Paths are asset paths (files::assetPath resolves them).
//
//   auto& pre = eng::Preloader::instance();
//   pre.prefetch(paths);                 // the tap that starts a zoom
//   ...
//   if (pre.ready(paths)) make();        // a host that keeps drawing meanwhile
//   pre.wait(paths); make();             // the headless runner, tests
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "eng/Image.h"

namespace eng {

// A host's fetch step: asked once per file (the resolved path), it calls
// `arrived` once, from any thread, when the file can be read through
// files::readFile, or with false when it never will be (the decode step then
// reports it missing as the cache would).
using FetchStep = std::function<void(const std::string& path, std::function<void(bool)> arrived)>;

// A picture decoded ahead: the pixels, premultiplied already, or why there
// are none ("missing", "not a PNG", ...), as TextureCache reports it.
struct Decoded {
    std::optional<Image> image;  // premultiplied (premultiplyAlpha)
    std::string why;
};

// How far ahead a prefetch gets a screen's pictures.
enum class Ahead {
    Decoded,
    // Decoded, then made into textures and uploaded by pump(), a picture a
    // tick from the tick after the ask: for a screen whose few pictures can
    // be held beside the running screen's, and whose change comes in a tick
    // busy already. On the same ticks on every run, so runs stay alike.
    Uploaded,
};

class Preloader {
public:
    static Preloader& instance();

    // Starts work for each path that is not cached, done or in flight.
    void prefetch(std::span<const std::string> paths, Ahead ahead = Ahead::Decoded);
    // Whether every path is fetched and, for pictures, decoded (or cached).
    bool ready(std::span<const std::string> paths) const;
    // Blocks until ready(paths); without threads it decodes them here.
    void wait(std::span<const std::string> paths);
    // Decodes here the first of `paths` still waiting for a decoder or being
    // decoded: a change that has waited a few frames on a busy machine,
    // where the decoders get no idle cores, goes on a picture a frame. False
    // when there was none (every path done, or still being fetched).
    bool help(std::span<const std::string> paths);
    // The decoded picture of a resolved path, handed over once: after waiting
    // for it when in flight; nothing when it was never asked for (the caller
    // then reads the file itself).
    std::optional<Decoded> take(const std::string& resolvedPath);

    // Game thread, once a frame: decodes up to `budget` pictures here when
    // there are no worker threads, then uploads one picture asked for with
    // Ahead::Uploaded (decoding it here if no decoder has yet).
    void pump(int budget = 1);
    // A screen change happened: pictures asked for before the previous
    // change and never taken are dropped, so a prefetch for a change that
    // did not come holds no memory for long.
    void screenChanged();
    // Drops everything not yet taken (tests, the end of a run); a decode in
    // flight finishes on its worker and is dropped there. Returns once no
    // decoder is reading a file.
    void clear();

    // Replaces the fetch step; null restores the local file system.
    void setFetchStep(FetchStep step);
    // Whether a change waits for its pictures where it is asked for (true:
    // the headless runner and tests, so every screen starts on the same tick)
    // or while the old screen keeps drawing (an interactive host).
    void setBlocking(bool blocking) { blocking_ = blocking; }
    bool blocking() const { return blocking_; }

    // Counts for benchmarks and tests: pictures decoded ahead, and taken.
    std::size_t decodedCount() const;
    std::size_t takenCount() const;
    // Calls to prefetch so far: a benchmark marks the tick a change was known.
    std::size_t requestCount() const;
    // Whether a picture waits for a decoder or is being decoded.
    bool working() const;
    // Bytes of decoded pictures held and not yet taken.
    std::size_t heldBytes() const;

    Preloader(const Preloader&) = delete;
    Preloader& operator=(const Preloader&) = delete;

private:
    Preloader();
    ~Preloader();
    struct State;
    std::unique_ptr<State> state_;
    bool blocking_ = true;
};

}  // namespace eng
