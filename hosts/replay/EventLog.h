#pragma once
// The run's event log: every engine event as one JSON object a line, with
// "t" (game seconds) and "kind" first.
//
//   kind            fields
//   scene           name                     the running screen changed
//   sound           path, loop, id           an effect started
//   music           path, loop               music started
//   audio           op, id where one applies op: stop, pause, resume (one effect);
//                                            stopAll, pauseAll, resumeAll;
//                                            pauseMusic, resumeMusic, stopMusic
//   host            class, method, arg       a call into the host
//   log             level, text              level: debug, warning or error
//   stdout          text
//   settings        op, key, value           op "set"; value true, false or a number
//   settings        op, ok [, error]         op "flush"
//   file            op, path                 op "write"; path relative to the
//                                            writable folder when it is inside it
//   missing-asset   path                     relative to the asset root when inside it
//   notification    name
//   end                                      the game asked to end
//
// Paths come out relative so that the same script gives the same log
// whichever folders the run used.
#include <cstdio>
#include <optional>
#include <string>

#include "eng/Events.h"

namespace replay {

// The line for one event, without the line break.
std::string eventLine(const eng::Event& e, const std::string& writableFolder,
                      const std::string& assetRoot);

// Writes every event to a file as it comes, one flushed line each.
class EventLog : public eng::EventObserver {
public:
    EventLog(std::FILE* file, std::string writableFolder, std::string assetRoot);
    ~EventLog() override;
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    void onEvent(const eng::Event& e) override;
    // False once a line could not be written.
    bool healthy() const { return healthy_; }
    // While muted nothing is written: the runner's own output files are not
    // events of the game.
    void setMuted(bool muted) { muted_ = muted; }

private:
    std::FILE* file_;
    std::string writable_;
    std::string assets_;
    bool healthy_ = true;
    bool muted_ = false;
};

}  // namespace replay
