// bsdl FILE: the part a BSDL file describes, for a bench engineer (text) or
// a script (one JSON document). No adapter is opened.
#pragma once

#include "BsdlPart.h"
#include "CommandLine.h"
#include "Output.h"

#include <string>
#include <vector>

// The file read and its part, or LateUsageError with "FILE:LINE: what is
// wrong" (exit status 2).
BsdlPart ReadBsdlFile(const std::string &path, const std::string &package = {});

Json BsdlJson(const BsdlPart &part, const std::string &file);
std::vector<std::string> BsdlText(const BsdlPart &part, const std::string &file);

void RunBsdl(const GlobalOptions &options, const Command &command);
