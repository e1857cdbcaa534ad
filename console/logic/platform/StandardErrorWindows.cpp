// Windows: an anonymous pipe put behind the C run time's descriptor 2 and the
// process's standard error handle; PeekNamedPipe to wait for its text, since
// anonymous pipes cannot be waited on.
#include "StandardError.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr DWORD PipeBufferBytes = 64 * 1024;
constexpr DWORD PollMilliseconds = 5;

} // namespace

RedirectedStandardError RedirectStandardError()
{
    RedirectedStandardError redirect;
    std::fflush(stderr);
    // The C run time buffers its stderr stream when it is no console; C wants
    // it unbuffered, and the library's lines keep their order only so.
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    // Taken before the pipe gets a descriptor: with descriptor 2 closed (a
    // program started without a console has none) the pipe's would be 2.
    const int original = _dup(2); // -1 when there is no descriptor 2
    const HANDLE osHandle = GetStdHandle(STD_ERROR_HANDLE);
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, nullptr, PipeBufferBytes)) {
        if (original >= 0)
            _close(original);
        return redirect;
    }
    const int writeDescriptor = _open_osfhandle(reinterpret_cast<std::intptr_t>(writeEnd), _O_WRONLY | _O_BINARY);
    bool placed = writeDescriptor >= 0;
    if (!placed)
        CloseHandle(writeEnd);
    if (placed && writeDescriptor != 2) {
        placed = _dup2(writeDescriptor, 2) == 0;
        _close(writeDescriptor); // descriptor 2 holds its own duplicate of the writing end
    }
    if (!placed) {
        CloseHandle(readEnd);
        if (original >= 0)
            _close(original);
        return redirect;
    }
    SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(2)));
    redirect.active = true;
    redirect.pipeRead = reinterpret_cast<std::intptr_t>(readEnd);
    redirect.original = original;
    redirect.osHandle = reinterpret_cast<std::intptr_t>(osHandle);
    return redirect;
}

void RestoreStandardError(RedirectedStandardError &redirect)
{
    if (!redirect.active)
        return;
    std::fflush(stderr);
    // Moving descriptor 2 closes its old handle, so the process's handle is
    // taken from the descriptor again rather than from before.
    if (redirect.original >= 0) {
        _dup2(static_cast<int>(redirect.original), 2);
        SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(2)));
    } else {
        _close(2);
        SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(redirect.osHandle));
    }
    redirect.active = false;
}

std::ptrdiff_t ReadStandardErrorPipe(std::intptr_t pipeRead, char *buffer, std::size_t size, int waitMilliseconds)
{
    const HANDLE pipe = reinterpret_cast<HANDLE>(pipeRead);
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(std::max(waitMilliseconds, 0));
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr))
            return -1; // the writing end is closed and everything was read
        if (available > 0) {
            DWORD got = 0;
            const auto wanted = static_cast<DWORD>(std::min<std::size_t>(available, size));
            if (!ReadFile(pipe, buffer, wanted, &got, nullptr))
                return -1;
            return static_cast<std::ptrdiff_t>(got);
        }
        if (GetTickCount64() >= deadline)
            return 0;
        Sleep(PollMilliseconds);
    }
}

void WriteOriginalStandardError(std::intptr_t original, std::string_view text)
{
    while (original >= 0 && !text.empty()) {
        const auto chunk = static_cast<unsigned>(std::min<std::size_t>(text.size(), 1u << 20));
        const int written = _write(static_cast<int>(original), text.data(), chunk);
        if (written <= 0)
            return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

void CloseStandardErrorPipe(RedirectedStandardError &redirect)
{
    if (redirect.pipeRead != -1)
        CloseHandle(reinterpret_cast<HANDLE>(redirect.pipeRead));
    if (redirect.original >= 0)
        _close(static_cast<int>(redirect.original));
    redirect.pipeRead = -1;
    redirect.original = -1;
}
