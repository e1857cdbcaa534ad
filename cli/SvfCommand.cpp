#include "SvfCommand.h"

#include "Files.h"
#include "LibrarySvfPort.h"
#include "MismatchReport.h"
#include "Output.h"
#include "SvfJson.h"
#include "SvfPlayer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

enum ExitStatus { Success = 0, Failed = 1, Usage = 2 };

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

int Refuse(const std::string &line)
{
    std::fflush(stdout);
    std::fprintf(stderr, "zeqjtag: %s\n", line.c_str());
    return Usage;
}

// The file, read twice: a regular file as it is; standard input copied
// into a temporary file first, so neither pass holds it in memory.
File OpenInput(const std::string &name, std::uint64_t &size, std::string &error)
{
    if (name == "-") {
        File copy(OpenTemporaryFile(error));
        if (!copy) {
            error = "cannot make a temporary file: " + error;
            return nullptr;
        }
        std::vector<char> buffer(1 << 16);
        std::size_t got = 0;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), stdin)) > 0)
            if (std::fwrite(buffer.data(), 1, got, copy.get()) != got) {
                error = std::string("cannot copy standard input: ") + std::strerror(errno);
                return nullptr;
            }
        if (std::ferror(stdin) || std::fflush(copy.get()) != 0) {
            error = "cannot read standard input";
            return nullptr;
        }
        size = static_cast<std::uint64_t>(std::ftell(copy.get()));
        std::rewind(copy.get());
        return copy;
    }
    // Read twice, so a FIFO or a device will not do.
    return File(OpenRegularFile(name, size, error));
}

// A bar on standard error, redrawn when its percentage changes.
class ProgressBar {
public:
    ProgressBar(bool shown, std::uint64_t total) : shown_(shown), total_(total) {}
    ~ProgressBar() { finish(); }

    void show(std::uint64_t done)
    {
        if (!shown_)
            return;
        const int percent = total_ == 0 ? 100 : static_cast<int>(std::min<std::uint64_t>(done, total_) * 100 / total_);
        if (percent == percent_)
            return;
        percent_ = percent;
        const int filled = percent * Width / 100;
        std::fprintf(stderr, "\r[%s%s] %3d %%", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                     std::string(static_cast<std::size_t>(Width - filled), '.').c_str(), percent);
        std::fflush(stderr);
        drawn_ = true;
    }
    // Ends the bar's line, so what follows starts on a fresh one.
    void finish()
    {
        if (drawn_)
            std::fputc('\n', stderr);
        drawn_ = false;
    }

private:
    static constexpr int Width = 40;
    bool shown_;
    std::uint64_t total_;
    int percent_ = -1;
    bool drawn_ = false;
};

// "1 scan", "2 scans".
std::string Count(std::uint64_t n, const std::string &what)
{
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

std::string Seconds(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", seconds);
    return text;
}

} // namespace

int RunSvf(Context &context, const Command &command)
{
    const std::string &name = command.file;
    const bool json = context.options.format == OutputFormat::Json;
    std::uint64_t size = 0;
    std::string why;
    const File file = OpenInput(name, size, why);
    if (!file)
        return Refuse(name + ": " + why);

    LoadJtagExtension();
    zeqsvf::PlayOptions options = LibraryPlayOptions(command.trst.has_value(), context.options.divisor);
    options.keepGoing = command.keepGoing;

    std::uint64_t statements = 0;
    if (const auto error = zeqsvf::CheckSvf(file.get(), options, &statements)) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s:%llu:%llu: %s\n", name.c_str(), static_cast<unsigned long long>(error->at.line),
                     static_cast<unsigned long long>(error->at.column), error->what.c_str());
        return Usage;
    }
    if (command.checkOnly) {
        if (json) {
            Json document = JsonDocument("svf");
            document["file"] = name;
            document["checked"] = true;
            document["statements"] = statements;
            PrintJson(document);
        } else {
            PrintLine(name + ": " + Count(statements, "statement") + ", nothing wrong");
        }
        return Success;
    }
    std::rewind(file.get());

    const ZEQ_HANDLE handle = context.handle();
    std::optional<TrstPin> trst;
    if (command.trst)
        trst = TrstPin{command.trst->upper, command.trst->pin};
    LibrarySvfPort port(handle, trst);
    ProgressBar bar(!command.quiet && (command.progress || isatty(STDERR_FILENO)), size);
    options.progress = [&bar](std::uint64_t done) { bar.show(done); };
    options.mismatch = [&](const zeqsvf::Mismatch &mismatch) {
        bar.finish();
        std::fflush(stdout);
        std::fputs(zeqsvf::MismatchText(name, mismatch).c_str(), stderr);
    };
    std::uint64_t line = 0;
    options.statement = [&line](std::uint64_t at) { line = at; };
    zeqsvf::PlaySummary summary;
    try {
        summary = zeqsvf::PlaySvf(file.get(), port, options);
    } catch (const LibraryFailure &failure) {
        // Scans that check nothing wait in the queue until a later call
        // runs it: a failure there is reported at that later statement.
        bar.finish();
        std::fflush(stdout);
        std::fprintf(stderr, "zeqjtag: %s:%llu: %s\n", name.c_str(), static_cast<unsigned long long>(line),
                     DescribeFailure(failure).c_str());
        return Failed;
    } catch (const zeqsvf::SvfError &error) {
        // The file changed between the passes.
        bar.finish();
        std::fprintf(stderr, "%s:%llu:%llu: %s\n", name.c_str(), static_cast<unsigned long long>(error.at.line),
                     static_cast<unsigned long long>(error.at.column), error.what.c_str());
        return Usage;
    }
    bar.finish();

    const std::size_t mismatches = summary.mismatches.size();
    if (json) {
        Json document = JsonDocument("svf");
        document["file"] = name;
        document.update(zeqsvf::SummaryJson(summary));
        PrintJson(document);
    } else {
        std::string line = name + ": " + Count(summary.statements, "statement") + ", " + Count(summary.scans, "scan") +
                           ", " + Count(summary.bits, "bit") + ", " + Count(summary.checks, "check") + ", " +
                           Seconds(summary.seconds);
        if (mismatches > 0)
            line += ", " + std::to_string(mismatches) + (mismatches == 1 ? " mismatch" : " mismatches");
        if (summary.stopped)
            line += ", stopped";
        PrintLine(line);
    }
    return mismatches > 0 ? Failed : Success;
}
