// Collects what is written to the process's standard error while it lives,
// and passes it on to where it went before, as it arrives. A thread of its
// own drains the pipe, so a writer never waits on a full pipe. One at a time.
#pragma once

#include "StandardError.h"

#include <atomic>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class StandardErrorCapture {
public:
    StandardErrorCapture();
    // Ends the capture if finish() has not.
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture &) = delete;
    StandardErrorCapture &operator=(const StandardErrorCapture &) = delete;

    // Puts the standard error back and returns everything written meanwhile.
    std::string finish();
    // Writes to the standard error as it was before, bypassing the capture:
    // for the program's own messages while the capture runs.
    void writeToOriginal(std::string_view text) const;

private:
    void drain();

    RedirectedStandardError redirect_;
    std::atomic<bool> restored_{false};
    std::string text_; // the drain thread's until it is joined
    std::thread drainer_;
};

// The captured text as log entries: one per line, without its line end (LF or
// CR LF). A last line without an end is an entry too.
std::vector<std::string> StandardErrorLines(std::string_view text);
