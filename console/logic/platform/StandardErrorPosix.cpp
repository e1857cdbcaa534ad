// POSIX: dup2 of a pipe onto descriptor 2, poll to wait for its text.
#include "StandardError.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

RedirectedStandardError RedirectStandardError()
{
    RedirectedStandardError redirect;
    std::fflush(stderr);
    // Taken before the pipe: with descriptor 2 closed, the pipe's first end
    // would be numbered 2 and be taken for the standard error.
    const int original = fcntl(2, F_DUPFD_CLOEXEC, 3); // -1 when descriptor 2 was closed
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        if (original >= 0)
            close(original);
        return redirect;
    }
    if (ends[0] == 2) {
        const int moved = fcntl(ends[0], F_DUPFD_CLOEXEC, 3);
        close(ends[0]);
        ends[0] = moved;
    }
    bool placed = ends[0] >= 0;
    if (placed && ends[1] == 2) {
        fcntl(2, F_SETFD, 0); // the standard error is inherited, unlike the pipe
    } else if (placed) {
        placed = dup2(ends[1], 2) >= 0;
        close(ends[1]); // descriptor 2 is now the pipe's only writing end
    } else {
        close(ends[1]);
    }
    if (!placed) {
        if (ends[0] >= 0)
            close(ends[0]);
        if (original >= 0)
            close(original);
        return redirect;
    }
    redirect.active = true;
    redirect.pipeRead = ends[0];
    redirect.original = original;
    return redirect;
}

void RestoreStandardError(RedirectedStandardError &redirect)
{
    if (!redirect.active)
        return;
    std::fflush(stderr);
    if (redirect.original >= 0)
        dup2(static_cast<int>(redirect.original), 2);
    else
        close(2);
    redirect.active = false;
}

std::ptrdiff_t ReadStandardErrorPipe(std::intptr_t pipeRead, char *buffer, std::size_t size, int waitMilliseconds)
{
    pollfd ready{static_cast<int>(pipeRead), POLLIN, 0};
    const int polled = poll(&ready, 1, waitMilliseconds);
    if (polled == 0 || (polled < 0 && errno == EINTR))
        return 0;
    if (polled < 0)
        return -1;
    const ssize_t got = read(static_cast<int>(pipeRead), buffer, size);
    if (got < 0)
        return errno == EINTR || errno == EAGAIN ? 0 : -1;
    return got == 0 ? -1 : got;
}

void WriteOriginalStandardError(std::intptr_t original, std::string_view text)
{
    while (original >= 0 && !text.empty()) {
        const ssize_t written = write(static_cast<int>(original), text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

void CloseStandardErrorPipe(RedirectedStandardError &redirect)
{
    if (redirect.pipeRead >= 0)
        close(static_cast<int>(redirect.pipeRead));
    if (redirect.original >= 0)
        close(static_cast<int>(redirect.original));
    redirect.pipeRead = -1;
    redirect.original = -1;
}
