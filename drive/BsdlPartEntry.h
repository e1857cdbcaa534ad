// A BSDL file as an entry of the parts database, so the chain's part naming
// finds a device's file by its IDCODE: the command line's --bsdl-dir and the
// pin view's BSDL folders alike.
#pragma once

#include "BsdlPart.h"
#include "PartsDatabase.h"

#include <optional>
#include <string>

// The entry for a part, or nothing when the file cannot name a device by
// its IDCODE (no IDCODE_REGISTER, all X) or its length is outside 2..64.
std::optional<PartEntry> PartEntryOf(const BsdlPart &part, const std::string &file);
