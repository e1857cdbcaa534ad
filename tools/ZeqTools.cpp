#include "ZeqTools.h"

#include "BsdlJson.h"
#include "BsdlRead.h"
#include "LibraryCall.h"
#include "LibrarySvfPort.h"
#include "SvfJson.h"
#include "SvfPlayer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {

using Json = nlohmann::ordered_json;

enum Outcome { Done = 0, Failed = 1, BadInput = 2, Internal = 3 };

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The report in memory the caller frees with ZEQT_Free; null when even that
// could not be made.
int Answer(int outcome, const Json &report, char **out)
{
    if (out == nullptr)
        return outcome;
    *out = nullptr;
    try {
        const std::string text = report.dump(-1, ' ', false, Json::error_handler_t::replace);
        if (char *copy = static_cast<char *>(std::malloc(text.size() + 1))) {
            std::memcpy(copy, text.c_str(), text.size() + 1);
            *out = copy;
        }
    } catch (...) {
    }
    return outcome;
}

Json Fault(const char *kind, const std::string &message)
{
    return {{"error", kind}, {"message", message}};
}

// No exception leaves a C entry point.
template <typename Body>
int Guarded(char **report, Body body)
{
    try {
        return body();
    } catch (const std::exception &exception) {
        return Answer(Internal, Fault("internal", exception.what()), report);
    } catch (...) {
        return Answer(Internal, Fault("internal", "an unknown exception"), report);
    }
}

File OpenFile(const char *path, std::string &why)
{
    File file(path ? std::fopen(path, "rb") : nullptr);
    if (!file)
        why = std::string(path ? path : "(no path)") + ": " + (path ? std::strerror(errno) : "no file named");
    return file;
}

} // namespace

extern "C" int ZEQT_Bind(void *(*resolve)(const char *name))
{
    return resolve != nullptr && AdoptJtagLibrary(resolve) ? 0 : 1;
}

extern "C" int ZEQT_PlaySvf(int32_t handle, const char *path, uint32_t divisor, int trstPin, int keepGoing,
                            char **report)
{
    return Guarded(report, [&] {
        if (!JtagLibraryLoaded)
            return Answer(BadInput, Fault("unbound", "no adapter library is bound"), report);
        if (trstPin < -1 || trstPin > 7)
            return Answer(BadInput, Fault("file", "the TRST pin is 0..7 or -1"), report);
        std::string why;
        const File file = OpenFile(path, why);
        if (!file)
            return Answer(BadInput, Fault("file", why), report);

        zeqsvf::PlayOptions options = LibraryPlayOptions(trstPin >= 0, divisor);
        options.keepGoing = keepGoing != 0;
        const auto syntax = [&](const zeqsvf::SvfError &error) {
            Json fault = Fault("syntax", error.what);
            fault["line"] = error.at.line;
            fault["column"] = error.at.column;
            return Answer(BadInput, fault, report);
        };
        if (const auto error = zeqsvf::CheckSvf(file.get(), options))
            return syntax(*error);
        std::rewind(file.get());

        std::optional<TrstPin> trst;
        if (trstPin >= 0)
            trst = TrstPin{trstPin >= 4, static_cast<unsigned>(trstPin % 4)};
        LibrarySvfPort port(handle, trst);
        std::uint64_t line = 0;
        options.statement = [&line](std::uint64_t at) { line = at; };
        try {
            const zeqsvf::PlaySummary summary = zeqsvf::PlaySvf(file.get(), port, options);
            return Answer(summary.mismatches.empty() ? Done : Failed, zeqsvf::SummaryJson(summary), report);
        } catch (const LibraryFailure &failure) {
            // A queued scan's failure shows at the later statement that ran the queue.
            return Answer(Failed,
                          {{"error", "library"},
                           {"entry_point", failure.entryPoint},
                           {"status", failure.status},
                           {"line", line}},
                          report);
        } catch (const zeqsvf::SvfError &error) {
            return syntax(error); // the file changed between the passes
        }
    });
}

extern "C" int ZEQT_ReadBsdl(const char *path, const char *package, char **report)
{
    return Guarded(report, [&] {
        std::string why;
        const File file = OpenFile(path, why);
        if (!file)
            return Answer(BadInput, Fault("file", why), report);
        std::string text;
        char buffer[1 << 16];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
            text.append(buffer, got);
        if (std::ferror(file.get()))
            return Answer(BadInput, Fault("file", std::string(path) + ": cannot be read"), report);
        auto read = ReadBsdl(text, path, package ? package : "");
        if (const auto *error = std::get_if<BsdlError>(&read)) {
            Json fault = Fault("bsdl", error->message);
            fault["file"] = error->file;
            fault["line"] = error->line;
            fault["text"] = error->text();
            return Answer(BadInput, fault, report);
        }
        return Answer(Done, BsdlPartJson(std::get<BsdlPart>(read)), report);
    });
}

extern "C" void ZEQT_Free(char *report)
{
    std::free(report);
}
