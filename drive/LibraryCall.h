// A call into the adapter library, checked: a refusal becomes LibraryFailure,
// which each program reports in its own way (the command line as one line and
// exit status 1, the tools library as a JSON report).
#pragma once

#include "ZEQJTAGDllInterface.h"

#include <string>

struct LibraryFailure {
    const char *entryPoint;
    ZEQ_STATUS status;
    std::string note = {}; // what the caller adds to the library's words
};

inline void Check(const char *entryPoint, ZEQ_STATUS status)
{
    if (status != ZEQ_SUCCESS)
        throw LibraryFailure{entryPoint, status};
}
