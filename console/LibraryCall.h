// One library call as the window makes it. The call runs on a thread of its
// own while the window's thread goes on painting; a call that outlasts a
// frame shows the busy cursor, and the user's input to the window meanwhile
// is dropped, not kept for afterwards. What the library writes to its
// standard error during the call comes back with the status (and still
// reaches the console's own standard error).
#pragma once

#include "zeqjtag.h"

#include <functional>
#include <string>

struct LibraryCallOutcome {
    ZEQ_STATUS status = 0;
    std::string errorText; // the library's standard error during the call
};

// The caller's thread waits until the call has returned (its writes are then
// visible to the caller). Only one call runs at a time.
LibraryCallOutcome RunLibraryCall(const std::function<ZEQ_STATUS()> &call);
