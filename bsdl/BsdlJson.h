// A part as JSON, the shape `zeqjtag bsdl --json` prints and Python's
// parse returns: the entity, its packages, the instructions by name with
// their opcodes, the identification registers, the TAP pins, the boundary
// register cell by cell and the ports with their cells and pins.
#pragma once

#include "BsdlPart.h"

#include <nlohmann/json.hpp>

nlohmann::ordered_json BsdlPartJson(const BsdlPart &part);
