// Parts named by BSDL files: every file of a folder read, each that has an
// IDCODE_REGISTER becoming an entry of the parts database, its IDCODE
// pattern's X bits left out of the mask, its instruction-register length and
// capture (X bits unchecked) taken from the file, and the file named.
#pragma once

#include "BsdlPartEntry.h"
#include "PartsDatabase.h"

#include <optional>
#include <string>


// Appends the entries of every .bsd, .bsdl and .bsm file (any case) of the
// folder, in name order. A folder that cannot be read, or a file that does
// not read as BSDL, is an error ("FILE:LINE: what"); an absent folder is one
// only when `required`.
bool LoadBsdlParts(const std::string &folder, bool required, PartsDatabase &parts, std::string &error);
