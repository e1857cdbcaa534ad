// The standard packages a BSDL file names in its use clauses, built in: the
// 1149.1 editions, 1532 (in-system configuration) and 1149.6 (AC-coupled
// lines, with its AC cells). A file that takes cells from any other package
// cannot be read without it.
#pragma once

#include <optional>
#include <string_view>

// Whether `package` (upper case) is one of the packages built in.
bool IsStandardPackage(std::string_view package);

// The package that defines a cell type (upper case): STD_1149_1_2001 for the
// 1149.1 cells (any edition's use clause brings them), STD_1149_6_2003 for
// the AC cells; nothing for a cell no standard package defines.
std::optional<std::string_view> StandardPackageOfCell(std::string_view type);
