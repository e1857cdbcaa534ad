// The process's standard error, sent into a pipe for a while: what the loaded
// library writes there during a call can then be shown in the log. One
// implementation per platform, in platform/. Nothing here is thread-safe: one
// redirection at a time, started and ended on one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct RedirectedStandardError {
    bool active = false;         // false when the system refused; nothing was changed then
    std::intptr_t pipeRead = -1; // what was written to standard error meanwhile
    std::intptr_t original = -1; // a duplicate of the standard error before; -1 when there was none
    std::intptr_t osHandle = 0;  // Windows: the process's standard error handle before
};

// Flushes the C stream, then points descriptor 2 (and on Windows the process's
// standard error handle) at a new pipe.
RedirectedStandardError RedirectStandardError();
// Flushes the C stream and puts the standard error back as it was. The pipe
// is then at its end once what was written has been read.
void RestoreStandardError(RedirectedStandardError &redirect);
// Reads what the pipe holds, waiting up to waitMilliseconds for something.
// Returns the bytes read, 0 when nothing came, -1 at the pipe's end.
std::ptrdiff_t ReadStandardErrorPipe(std::intptr_t pipeRead, char *buffer, std::size_t size, int waitMilliseconds);
// Writes to the standard error as it was before (nothing when there was none).
void WriteOriginalStandardError(std::intptr_t original, std::string_view text);
// Closes the pipe's reading end and the duplicate.
void CloseStandardErrorPipe(RedirectedStandardError &redirect);
