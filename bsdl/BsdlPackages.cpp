#include "BsdlPackages.h"

#include <array>

namespace {

constexpr std::array<std::string_view, 7> StandardPackages = {
    "STD_1149_1_1990", "STD_1149_1_1994", "STD_1149_1_2001", "STD_1149_1_2013",
    "STD_1532_2001",   "STD_1532_2002",   "STD_1149_6_2003"};

// BC_1 to BC_6 from 1990, BC_7 from 1994, BC_0 and BC_8 to BC_10 from 2001,
// CBSC_1 from 2013. Files of every era mix them with whichever edition they
// name, and readers in the field take them all, so any 1149.1 clause will do.
constexpr std::array<std::string_view, 12> BoundaryCells = {"BC_0", "BC_1", "BC_2", "BC_3", "BC_4",  "BC_5",
                                                            "BC_6", "BC_7", "BC_8", "BC_9", "BC_10", "CBSC_1"};

constexpr std::array<std::string_view, 5> AcCells = {"AC_1", "AC_2", "AC_7", "AC_SELU", "AC_SELX"};

} // namespace

bool IsStandardPackage(std::string_view package)
{
    for (std::string_view name : StandardPackages)
        if (package == name)
            return true;
    return false;
}

std::optional<std::string_view> StandardPackageOfCell(std::string_view type)
{
    for (std::string_view name : BoundaryCells)
        if (type == name)
            return "STD_1149_1_2001";
    for (std::string_view name : AcCells)
        if (type == name)
            return "STD_1149_6_2003";
    return std::nullopt;
}
