#include "StandardErrorCapture.h"

#include <array>
#include <iostream>

namespace {

// How long the drain thread waits for text before it looks whether the
// capture has ended.
constexpr int DrainPollMilliseconds = 20;

} // namespace

StandardErrorCapture::StandardErrorCapture()
{
    std::cerr.flush();
    redirect_ = RedirectStandardError();
    if (!redirect_.active)
        return;
    try {
        drainer_ = std::thread([this] { drain(); });
    } catch (...) {
        // No thread to drain the pipe: the standard error is put back at once.
        RestoreStandardError(redirect_);
        CloseStandardErrorPipe(redirect_);
        throw;
    }
}

StandardErrorCapture::~StandardErrorCapture()
{
    finish();
}

std::string StandardErrorCapture::finish()
{
    if (!drainer_.joinable())
        return std::move(text_);
    std::cerr.flush();
    RestoreStandardError(redirect_);
    // Everything written before the restore is in the pipe now; the drain
    // thread reads it and stops even if a child process keeps a writing end.
    restored_.store(true);
    drainer_.join();
    CloseStandardErrorPipe(redirect_);
    return std::move(text_);
}

void StandardErrorCapture::writeToOriginal(std::string_view text) const
{
    WriteOriginalStandardError(redirect_.original, text);
}

void StandardErrorCapture::drain()
{
    std::array<char, 16 * 1024> buffer;
    for (;;) {
        const bool last = restored_.load();
        const std::ptrdiff_t got =
            ReadStandardErrorPipe(redirect_.pipeRead, buffer.data(), buffer.size(), last ? 0 : DrainPollMilliseconds);
        if (got > 0) {
            const std::string_view text(buffer.data(), static_cast<std::size_t>(got));
            text_.append(text);
            WriteOriginalStandardError(redirect_.original, text);
        } else if (got < 0 || last) {
            return;
        }
    }
}

std::vector<std::string> StandardErrorLines(std::string_view text)
{
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (end != std::string_view::npos && line.ends_with('\r'))
            line.remove_suffix(1);
        lines.emplace_back(line);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}
