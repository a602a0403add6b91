#pragma once
// Work taken off the game thread, its result handed back on it.
//
// run(work): `work` runs on a worker thread and returns what is to be done
// with its result on the game thread (a log line, an event, a call-back).
// Works run one after another, in the order they were given, so two saves
// of one file never overlap; they must not touch the scene graph, the event
// stream or the log.
//
// collect() hands the results over, oldest first. The scene manager calls
// it once a tick, after the actions and scheduled call-backs and before a
// pending screen change takes effect (Director.h). When results are awaited
// (the default: tests and the headless runner), collect() first waits for
// every work given so far, so a result always comes in the tick its work was
// given, whatever the machine, and runs stay deterministic. A host that runs
// in real time (the player, Android) turns waiting off: collect() then hands
// over only what has finished and the game thread never waits for it.
//
//   eng::background::run([bytes = std::move(png), path] {
//       const bool ok = writeIt(path, bytes);
//       return [ok, path] { if (!ok) eng::logError("cannot save %s", path.c_str()); };
//   });
//
// finish() waits for every work and hands all results over (the scene
// manager's reset; before the app ends). Built without threads (a browser
// build without pthreads), run() does the work at once and keeps its result
// for collect().
#include <functional>

namespace eng::background {

using Result = std::function<void()>;

void run(std::function<Result()> work);
void collect();
void finish();
// Works given and not yet handed over.
int pending();

void setAwaitResults(bool await);

}  // namespace eng::background
