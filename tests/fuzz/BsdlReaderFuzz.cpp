// Any text as a BSDL file. A refused text says what is wrong at a line the
// text has; an accepted one keeps the reader's promises: opcodes as long as
// the instruction register, a 32-bit IDCODE pattern, every boundary cell
// from 0 to BOUNDARY_LENGTH-1 listed once or (merged) twice, in order,
// control cells inside the register, every cell's port declared and every
// port's cells naming it, and the package chosen among the file's maps.
#include "BsdlRead.h"
#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

namespace {

bool IsPattern(const std::string &bits)
{
    return bits.find_first_not_of("01X") == std::string::npos;
}

bool CellNames(const BsdlPart &part, unsigned number, const std::string &port)
{
    for (const BsdlCell &cell : part.boundary)
        if (cell.number == number && cell.port == port)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const auto read = ReadBsdl(text, "fuzz.bsd");
    if (const auto *error = std::get_if<BsdlError>(&read)) {
        std::size_t lines = 1;
        for (const char c : text)
            lines += c == '\n';
        FUZZ_CHECK(error->line <= lines);
        FUZZ_CHECK(!error->message.empty() && error->file == "fuzz.bsd");
        return 0;
    }
    const BsdlPart &part = std::get<BsdlPart>(read);
    FUZZ_CHECK(part.instructionLength >= 1 && !part.instructions.empty());
    for (const BsdlInstruction &instruction : part.instructions) {
        FUZZ_CHECK(part.instruction(instruction.name) == &instruction);
        for (const std::string &opcode : instruction.opcodes)
            FUZZ_CHECK(opcode.size() == part.instructionLength && IsPattern(opcode));
    }
    FUZZ_CHECK(!part.idcode || (part.idcode->size() == 32 && IsPattern(*part.idcode)));
    FUZZ_CHECK(!part.instructionCapture ||
               (part.instructionCapture->size() == part.instructionLength && IsPattern(*part.instructionCapture)));

    std::vector<unsigned> listed(part.boundaryLength, 0);
    unsigned previous = 0;
    for (const BsdlCell &cell : part.boundary) {
        FUZZ_CHECK(cell.number < part.boundaryLength && cell.number >= previous);
        previous = cell.number;
        FUZZ_CHECK(++listed[cell.number] <= 2);
        FUZZ_CHECK(!cell.controlCell || *cell.controlCell < part.boundaryLength);
        FUZZ_CHECK(cell.safe == '0' || cell.safe == '1' || cell.safe == 'X');
        FUZZ_CHECK(cell.port.empty() || part.port(cell.port) != nullptr);
    }
    for (unsigned count : listed)
        FUZZ_CHECK(count >= 1);
    for (const BsdlPort &port : part.ports) {
        FUZZ_CHECK(!port.inputCell || CellNames(part, *port.inputCell, port.name));
        FUZZ_CHECK(!port.outputCell || CellNames(part, *port.outputCell, port.name));
        FUZZ_CHECK(!port.controlCell || *port.controlCell < part.boundaryLength);
    }
    if (part.package) {
        bool mapped = false;
        for (const std::string &name : part.packageMaps)
            mapped = mapped || name == *part.package;
        FUZZ_CHECK(mapped);
    }
    return 0;
}
