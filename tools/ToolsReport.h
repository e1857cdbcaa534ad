// How the tools library answers: a status and a JSON report in memory the
// caller frees, never an exception across the C boundary.
#pragma once

#include "BsdlPart.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace zeqtools {

using Json = nlohmann::ordered_json;

enum Outcome { Done = 0, Failed = 1, BadInput = 2, Internal = 3 };

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The report put where `out` says (null when even that could not be made).
int Answer(int outcome, const Json &report, char **out);
// {"error": kind, "message": message}
Json Fault(const char *kind, const std::string &message);
// The file opened for reading, or null with why in `why`.
File OpenFile(const char *path, std::string &why);

// The part the BSDL file at `path` describes (`package`, or null, choosing a
// package map), or nothing with the fault as a report: {"error": "file"} or
// {"error": "bsdl", "file", "line", "text"}.
std::optional<BsdlPart> ReadPartFile(const char *path, const char *package, Json &fault);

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

} // namespace zeqtools
