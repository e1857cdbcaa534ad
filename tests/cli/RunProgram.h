// Runs a program as its user would: arguments, environment, standard input;
// gives back its exit status and both outputs.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct ProgramRun {
    int status = -1; // the exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;

    std::vector<std::string> outLines() const;
};

// environment: NAME=VALUE entries added to (or replacing those of) this process's.
ProgramRun RunProgram(const std::vector<std::string> &argv, const std::vector<std::string> &environment = {},
                      const std::string &input = {});
