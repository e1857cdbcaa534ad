#include "BsdlBoundary.h"

#include "BsdlPackages.h"

#include <algorithm>

namespace {

std::string Cell(unsigned number)
{
    return "cell " + std::to_string(number);
}

bool NeedsNoPort(CellFunction function)
{
    return function == CellFunction::Control || function == CellFunction::Controlr ||
           function == CellFunction::Internal;
}

// Cells of the 1149.6 package need its use clause; a cell no standard
// package defines needs the vendor's package, which is named when the file
// uses one.
void CheckCellType(const BsdlCell &cell, const std::vector<BsdlUse> &uses)
{
    const auto uses_ = [&](std::string_view package) {
        return std::any_of(uses.begin(), uses.end(), [&](const BsdlUse &use) { return use.package == package; });
    };
    if (const auto package = StandardPackageOfCell(cell.type)) {
        if (*package == "STD_1149_6_2003" && !uses_(*package))
            throw BsdlFailure{cell.line, Cell(cell.number) + ": cell type " + cell.type + " is defined in " +
                                             std::string(*package) + ", which the file does not use"};
        return;
    }
    std::string vendor;
    for (const BsdlUse &use : uses)
        if (!IsStandardPackage(use.package))
            vendor += (vendor.empty() ? "" : ", ") + use.package;
    if (vendor.empty())
        throw BsdlFailure{cell.line, Cell(cell.number) + ": cell type " + cell.type +
                                         " is defined by none of the packages the file uses"};
    throw BsdlFailure{cell.line, Cell(cell.number) + ": cell type " + cell.type +
                                     " is not a standard cell; it comes from the file's package " + vendor +
                                     ", which is not built in"};
}

void TakeCell(BsdlPort &port, const BsdlCell &cell)
{
    const bool input = cell.function == CellFunction::Input || cell.function == CellFunction::Clock ||
                       cell.function == CellFunction::ObserveOnly || cell.function == CellFunction::Bidir;
    const bool output = cell.function == CellFunction::Output2 || cell.function == CellFunction::Output3 ||
                        cell.function == CellFunction::Bidir;
    if (input && !port.inputCell)
        port.inputCell = cell.number;
    if (output && !port.outputCell) {
        port.outputCell = cell.number;
        port.controlCell = cell.controlCell;
    }
}

} // namespace

void BuildBoundary(BsdlPart &part, const PortIndex &ports, std::vector<CellEntry> cells,
                   const std::vector<BsdlUse> &uses, unsigned line)
{
    const unsigned length = part.boundaryLength;
    std::vector<std::vector<std::size_t>> listed(length);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const BsdlCell &cell = cells[i].cell;
        if (cell.number >= length)
            throw BsdlFailure{cell.line, Cell(cell.number) + " lies beyond BOUNDARY_LENGTH " +
                                             std::to_string(length) + " (cells 0 to " +
                                             std::to_string(length == 0 ? 0 : length - 1) + ")"};
        std::vector<std::size_t> &same = listed[cell.number];
        // A merged cell is listed once for each of its two functions.
        for (std::size_t other : same)
            if (cells[other].cell.function == cell.function || same.size() >= 2)
                throw BsdlFailure{cell.line, Cell(cell.number) + " is listed again (first at line " +
                                                 std::to_string(cells[other].cell.line) + ")"};
        same.push_back(i);
    }
    for (unsigned number = 0; number < length; ++number)
        if (listed[number].empty())
            throw BsdlFailure{line, "BOUNDARY_LENGTH is " + std::to_string(length) + ", but " + Cell(number) +
                                        " is not listed"};

    for (CellEntry &entry : cells) {
        BsdlCell &cell = entry.cell;
        CheckCellType(cell, uses);
        if (cell.controlCell && *cell.controlCell >= length)
            throw BsdlFailure{cell.line, Cell(cell.number) + " names " + Cell(*cell.controlCell) +
                                             " as its control cell; the register has cells 0 to " +
                                             std::to_string(length - 1)};
        if (entry.portKey.empty()) {
            if (!NeedsNoPort(cell.function))
                throw BsdlFailure{cell.line, Cell(cell.number) + ": a cell of function " +
                                                 std::string(FunctionName(cell.function)) + " needs a port, not *"};
            continue;
        }
        const auto port = ports.find(entry.portKey);
        if (port == ports.end())
            throw BsdlFailure{cell.line, Cell(cell.number) + " names port " + entry.portKey +
                                             ", which the port list does not declare"};
        cell.port = part.ports[port->second].name;
        TakeCell(part.ports[port->second], cell);
    }
    std::stable_sort(cells.begin(), cells.end(),
                     [](const CellEntry &a, const CellEntry &b) { return a.cell.number < b.cell.number; });
    part.boundary.clear();
    part.boundary.reserve(cells.size());
    for (CellEntry &entry : cells)
        part.boundary.push_back(std::move(entry.cell));
}
