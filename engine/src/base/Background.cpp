#include "eng/Background.h"

#include <chrono>
#include <deque>
#include <exception>
#include <string>

#include "eng/Log.h"

#if LUNETTA_THREADS
#include <future>

#include "WorkerThreads.h"
#endif

namespace eng::background {
namespace {

bool gAwait = true;

// A work that threw hands back a line saying so (nothing crosses threads).
Result guarded(const std::function<Result()>& work) {
    try {
        return work();
    } catch (const std::exception& e) {
        const std::string what = e.what();
        return [what] { logError("background work failed: %s", what.c_str()); };
    } catch (...) {
        return [] { logError("background work failed"); };
    }
}

#if !LUNETTA_THREADS
// Never destroyed: results may still be handed over during exit.
std::deque<Result>& results() {
    static auto* q = new std::deque<Result>();
    return *q;
}
#else
std::deque<std::shared_future<Result>>& works() {
    static auto* q = new std::deque<std::shared_future<Result>>();
    return *q;
}
#endif

}  // namespace

void run(std::function<Result()> work) {
#if !LUNETTA_THREADS
    results().push_back(guarded(work));
#else
    auto& q = works();
    // One after another: each waits for the one before it.
    std::shared_future<Result> before = q.empty() ? std::shared_future<Result>() : q.back();
    // Work nobody waits for gives way to the frames. Awaited, it keeps the
    // game's priority: the game thread is blocked on it anyway, and given
    // way it could starve behind other programs.
    const bool giveWay = !gAwait;
    q.push_back(std::async(std::launch::async, [work = std::move(work), before, giveWay] {
                    if (giveWay) giveWayToTheGame();
                    if (before.valid()) before.wait();
                    return guarded(work);
                }).share());
#endif
}

namespace {
void handOver(bool wait) {
#if !LUNETTA_THREADS
    (void)wait;
    auto& q = results();
    while (!q.empty()) {
        Result r = std::move(q.front());
        q.pop_front();
        if (r) r();
    }
#else
    auto& q = works();
    while (!q.empty()) {
        if (!wait && q.front().wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            break;
        Result r = q.front().get();
        q.pop_front();  // before r runs: it may give more work
        if (r) r();
    }
#endif
}
}  // namespace

void collect() {
    handOver(gAwait);
}

void finish() {
    handOver(true);
}

int pending() {
#if !LUNETTA_THREADS
    return static_cast<int>(results().size());
#else
    return static_cast<int>(works().size());
#endif
}

void setAwaitResults(bool await) {
    gAwait = await;
}

}  // namespace eng::background
