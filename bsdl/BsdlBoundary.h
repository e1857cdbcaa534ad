// The boundary register put together from its listed cells and checked
// against the rest of the file: every cell from 0 to BOUNDARY_LENGTH-1
// listed, once or (merged) twice with two functions; ports and control cells
// that exist; cell types the packages used define. Each port learns its
// input, output and control cells.
#pragma once

#include "BsdlPart.h"
#include "BsdlStrings.h"
#include "BsdlSyntax.h"

#include <map>
#include <string>
#include <vector>

// A port's upper-case name ("D(3)" for an element) to its place in part.ports.
using PortIndex = std::map<std::string, std::size_t>;

// Throws BsdlFailure; `line` is the BOUNDARY_REGISTER attribute's.
void BuildBoundary(BsdlPart &part, const PortIndex &ports, std::vector<CellEntry> cells,
                   const std::vector<BsdlUse> &uses, unsigned line);
