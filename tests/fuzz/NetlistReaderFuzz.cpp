// Any text as an interconnect test's netlist, planned against two small
// parts. A refused text says why in one line; an accepted one names each
// device once, and each pin a device it lists; a plan gives every net a
// driver that can drive and another pin that reads, and the patterns'
// PRELOAD bits fit each part's register.
#include "BoardTest.h"
#include "BsdlRead.h"
#include "FuzzCheck.h"
#include "Netlist.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace {

const char *const PartText = R"BSDL(entity FUZZ is
  generic (PHYSICAL_PIN_MAP : string := "P");
  port (TCK, TMS, TDI : in bit; TDO : out bit; A : in bit; Q : out bit; OC : out bit; B : inout bit;
        V : linkage bit);
  use STD_1149_1_2001.all;
  attribute PIN_MAP of FUZZ : entity is PHYSICAL_PIN_MAP;
  constant P : PIN_MAP_STRING := "TCK:1, TMS:2, TDI:3, TDO:4, A:5, Q:6, OC:7, B:8, V:9";
  attribute TAP_SCAN_IN of TDI : signal is true;
  attribute TAP_SCAN_OUT of TDO : signal is true;
  attribute TAP_SCAN_MODE of TMS : signal is true;
  attribute TAP_SCAN_CLOCK of TCK : signal is (10.0e6, BOTH);
  attribute INSTRUCTION_LENGTH of FUZZ : entity is 2;
  attribute INSTRUCTION_OPCODE of FUZZ : entity is "BYPASS (11), EXTEST (00), SAMPLE (01)";
  attribute INSTRUCTION_CAPTURE of FUZZ : entity is "01";
  attribute BOUNDARY_LENGTH of FUZZ : entity is 6;
  attribute BOUNDARY_REGISTER of FUZZ : entity is
    "0 (BC_1, Q, output3, X, 1, 0, Z), 1 (BC_1, *, control, 0), 2 (BC_1, OC, output2, X), " &
    "3 (BC_1, A, input, X), 4 (BC_7, B, bidir, X, 5, 0, Z), 5 (BC_1, *, control, 0)";
end FUZZ;
)BSDL";

const BsdlPart &Part()
{
    static const BsdlPart part = std::get<BsdlPart>(ReadBsdl(PartText, "fuzz.bsd"));
    return part;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace zeqbscan;
    const auto parsed = ParseNetlist(std::string_view(reinterpret_cast<const char *>(data), size));
    if (const auto *refusal = std::get_if<std::string>(&parsed)) {
        FUZZ_CHECK(!refusal->empty() && refusal->find('\n') == std::string::npos);
        return 0;
    }
    const Netlist &netlist = std::get<Netlist>(parsed);
    FUZZ_CHECK(!netlist.devices.empty() && !netlist.nets.empty());
    std::set<std::string> refs;
    std::set<std::uint32_t> numbers;
    for (const NetlistDevice &device : netlist.devices) {
        FUZZ_CHECK(refs.insert(device.ref).second && numbers.insert(device.device).second);
        FUZZ_CHECK(device.device >= 1 && !device.bsdl.empty());
    }
    for (const Net &net : netlist.nets)
        for (const NetPin &pin : net.pins)
            FUZZ_CHECK(refs.count(pin.ref) == 1 && pin.text == pin.ref + "." + pin.port);

    const std::vector<const BsdlPart *> parts(netlist.devices.size(), &Part());
    const auto planned = PlanBoard(netlist, parts);
    if (const auto *refusal = std::get_if<std::string>(&planned)) {
        FUZZ_CHECK(!refusal->empty());
        return 0;
    }
    const BoardPlan &plan = std::get<BoardPlan>(planned);
    FUZZ_CHECK(plan.nets.size() == netlist.nets.size());
    for (const PlannedNet &net : plan.nets) {
        FUZZ_CHECK(net.driver < net.pins.size());
        FUZZ_CHECK(!DriveProblem(Part(), *net.pins[net.driver].port, PinLevel::Low));
        bool reader = false;
        for (std::size_t i = 0; i < net.pins.size(); ++i)
            reader = reader || (i != net.driver && net.pins[i].reads);
        FUZZ_CHECK(reader);
    }
    if (plan.nets.size() <= 64) {
        const auto drives = PatternDrives(plan, netlist.devices.size(), 0);
        for (const auto &device : drives)
            FUZZ_CHECK(PreloadBits(Part(), device).size() == 1);
    }
    return 0;
}
