/*
 * Binds the adapter library, plays SVF files onto it and reads BSDL files for C callers. ZEQT_Bind
 * has to succeed before ZEQT_PlaySvf gets past its first test, while ZEQT_ReadBsdl needs no
 * adapter. Both run their bodies inside Guarded and leave through Answer, so their reports are
 * released with ZEQT_Free.
 */
#include "ZeqTools.h"

#include "BsdlJson.h"
#include "LibraryCall.h"
#include "LibrarySvfPort.h"
#include "SvfJson.h"
#include "SvfPlayer.h"
#include "ToolsReport.h"

#include <cstdio>
#include <optional>
#include <string>

using namespace zeqtools;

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
        // Shared by the check and the play pass, so a syntax error gives the same report and
        // status from either.
        const auto syntax = [&](const zeqsvf::SvfError &error) {
            Json fault = Fault("syntax", error.what);
            fault["line"] = error.at.line;
            fault["column"] = error.at.column;
            return Answer(BadInput, fault, report);
        };
        // This pass is given no port, so a malformed file is answered before anything reaches the
        // adapter.
        if (const auto error = zeqsvf::CheckSvf(file.get(), options))
            return syntax(*error);
        // Both passes read the same stream; without the rewind, playing would start where the
        // check left off.
        std::rewind(file.get());

        std::optional<TrstPin> trst;
        // Splits the number into bank and pin within the bank: 5 gives true and 1, the upper
        // bank's second pin.
        if (trstPin >= 0)
            trst = TrstPin{trstPin >= 4, static_cast<unsigned>(trstPin % 4)};
        LibrarySvfPort port(handle, trst);
        std::uint64_t line = 0;
        // `line` lives outside the try block so that the handler below can still read the last
        // line passed here.
        options.statement = [&line](std::uint64_t at) { line = at; };
        try {
            const zeqsvf::PlaySummary summary = zeqsvf::PlaySvf(file.get(), port, options);
            // A mismatch changes only the status: the caller still gets the full summary.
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
        Json fault;
        const std::optional<BsdlPart> part = ReadPartFile(path, package, fault);
        if (!part)
            return Answer(BadInput, fault, report);
        return Answer(Done, BsdlPartJson(*part), report);
    });
}

extern "C" void ZEQT_Free(char *report)
{
    std::free(report);
}
