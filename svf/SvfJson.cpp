#include "SvfJson.h"

#include "MismatchReport.h"

namespace zeqsvf {

nlohmann::ordered_json MismatchJson(const Mismatch &mismatch)
{
    return {{"line", mismatch.line},
            {"statement", std::string(CommandName(mismatch.command))},
            {"bits", mismatch.bits},
            {"want", HexText(mismatch.want, mismatch.bits)},
            {"read", HexText(mismatch.read, mismatch.bits)},
            {"mask", HexText(mismatch.mask, mismatch.bits)}};
}

nlohmann::ordered_json SummaryJson(const PlaySummary &summary)
{
    nlohmann::ordered_json document;
    document["statements"] = summary.statements;
    document["scans"] = summary.scans;
    document["bits"] = summary.bits;
    document["checks"] = summary.checks;
    document["seconds"] = summary.seconds;
    document["stopped"] = summary.stopped;
    document["mismatches"] = nlohmann::ordered_json::array();
    for (const Mismatch &mismatch : summary.mismatches)
        document["mismatches"].push_back(MismatchJson(mismatch));
    return document;
}

} // namespace zeqsvf
