/*
 * Turns results and failures into the JSON text a C caller receives, and reads a BSDL file into a
 * part. ReadPartFile opens through OpenFile and words each failure with Fault. Its caller passes
 * that report to Answer, which copies it into allocated memory and returns the outcome unchanged.
 */
#include "ToolsReport.h"

#include "BsdlRead.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zeqtools {

int Answer(int outcome, const Json &report, char **out)
{
    if (out == nullptr)
        return outcome;
    *out = nullptr;
    try {
        // The replace handler substitutes invalid UTF-8, say from a file name, where the default
        // would throw and lose the report.
        const std::string text = report.dump(-1, ' ', false, Json::error_handler_t::replace);
        // Paired with std::free in ZEQT_Free; when it fails, *out stays null and the status still
        // gets through.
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

File OpenFile(const char *path, std::string &why)
{
    File file(path ? std::fopen(path, "rb") : nullptr);
    if (!file)
        why = std::string(path ? path : "(no path)") + ": " + (path ? std::strerror(errno) : "no file named");
    return file;
}

std::optional<BsdlPart> ReadPartFile(const char *path, const char *package, Json &fault)
{
    std::string why;
    const File file = OpenFile(path, why);
    if (!file) {
        fault = Fault("file", why);
        return std::nullopt;
    }
    std::string text;
    char buffer[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        text.append(buffer, got);
    // fread gives 0 at the end and on an error alike, so without this a half-read file would be
    // parsed as whole.
    if (std::ferror(file.get())) {
        fault = Fault("file", std::string(path) + ": cannot be read");
        return std::nullopt;
    }
    auto read = ReadBsdl(text, path, package ? package : "");
    if (const auto *error = std::get_if<BsdlError>(&read)) {
        fault = Fault("bsdl", error->message);
        fault["file"] = error->file;
        fault["line"] = error->line;
        fault["text"] = error->text();
        return std::nullopt;
    }
    return std::get<BsdlPart>(std::move(read));
}

} // namespace zeqtools
