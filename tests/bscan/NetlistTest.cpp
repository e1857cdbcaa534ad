#include "Netlist.h"
#include "Parts.h"

#include <gtest/gtest.h>

using namespace zeqbscan;

namespace {

const std::string Devices = R"("devices": {"u1": {"device": 1, "bsdl": "pins6.bsd"},
                                         "u2": {"device": 2, "bsdl": "mini.bsd", "package": "SO8"}})";

std::string NetlistText(const std::string &nets)
{
    return "{" + Devices + R"(, "nets": )" + nets + "}";
}

// The plan's fault, or "" when the netlist plans.
std::string PlanFault(const std::string &text)
{
    static const BsdlPart pins6 = Pins6();
    static const BsdlPart mini = Mini();
    auto parsed = ParseNetlist(text);
    if (const auto *error = std::get_if<std::string>(&parsed))
        return "parse: " + *error;
    auto plan = PlanBoard(std::get<zeqbscan::Netlist>(parsed), {&pins6, &mini});
    if (const auto *error = std::get_if<std::string>(&plan))
        return *error;
    return "";
}

} // namespace

TEST(Netlist, ReadsDevicesAndNetsInTheFilesOrder)
{
    auto parsed = ParseNetlist(NetlistText(R"([{"name": "SDA", "pins": ["u1.IO_Z", "u2.B"]}])"));
    ASSERT_TRUE(std::holds_alternative<zeqbscan::Netlist>(parsed)) << std::get<std::string>(parsed);
    const auto &netlist = std::get<zeqbscan::Netlist>(parsed);
    ASSERT_EQ(netlist.devices.size(), 2u);
    EXPECT_EQ(netlist.devices[0].ref, "u1");
    EXPECT_EQ(netlist.devices[1].device, 2u);
    EXPECT_EQ(netlist.devices[1].package, "SO8");
    ASSERT_EQ(netlist.nets.size(), 1u);
    EXPECT_EQ(netlist.nets[0].pins[1].ref, "u2");
    EXPECT_EQ(netlist.nets[0].pins[1].port, "B");
}

TEST(Netlist, PlanPicksADriverAndReleasesTheOtherOutputs)
{
    const BsdlPart pins6 = Pins6();
    const BsdlPart mini = Mini();
    // OUT0 cannot read, so it drives; the bidirectionals are released and read;
    // a pin may be named by its package pin ("u1.7" is IO_Z).
    auto parsed = ParseNetlist(NetlistText(R"([{"name": "N", "pins": ["u1.7", "u1.OUT0", "u2.B", "u1.IN0"]}])"));
    auto planned = PlanBoard(std::get<zeqbscan::Netlist>(parsed), {&pins6, &mini});
    ASSERT_TRUE(std::holds_alternative<BoardPlan>(planned)) << std::get<std::string>(planned);
    const PlannedNet &net = std::get<BoardPlan>(planned).nets.at(0);
    EXPECT_EQ(net.pins[net.driver].label, "u1.OUT0");
    EXPECT_EQ(net.pins[0].port->name, "IO_Z");
    EXPECT_EQ(net.released, (std::vector<std::size_t>{0, 2}));
}

TEST(Netlist, FaultsAreNamed)
{
    struct Row {
        std::string text;
        std::string fault;
    };
    const std::vector<Row> rows = {
        {"not json", "parse: not JSON"},
        {"[]", "parse: not a JSON object"},
        {R"({"nets": []})", "parse: the netlist: no \"devices\""},
        {R"({"devices": {"u1": {"device": 0, "bsdl": "a"}}, "nets": []})",
         "parse: devices.u1.device: a device number (1 and up)"},
        {R"({"devices": {"u1": {"device": 1, "bsdl": "a"}, "u2": {"device": 1, "bsdl": "b"}}, "nets": []})",
         "parse: devices.u2.device: device 1 is named twice"},
        {R"({"devices": {"u1": {"device": 1}}, "nets": []})", "parse: devices.u1: no \"bsdl\""},
        {NetlistText("[]"), "parse: nets: a list of at least one net"},
        {NetlistText(R"([{"name": "A", "pins": ["u1IN0"]}])"), "parse: nets[0].pins[0]: u1IN0 is not DEVICE.PIN"},
        {NetlistText(R"([{"name": "A", "pins": ["u9.IN0"]}])"),
         "parse: nets[0].pins[0]: u9.IN0: no device u9 in devices"},
        {NetlistText(R"([{"name": "A", "pins": []}, {"name": "A", "pins": []}])"),
         "parse: nets[1]: net A is named twice"},
        {NetlistText(R"([{"name": "A", "pins": ["u1.NOPE", "u2.A"]}])"),
         "net A: u1.NOPE: PINS6 has no port or pin NOPE"},
        {NetlistText(R"([{"name": "A", "pins": ["u1.IN0", "u2.A"]}])"), "net A: no pin can drive it"},
        {NetlistText(R"([{"name": "A", "pins": ["u1.OUT0", "u2.Q"]}])"), "net A: no pin besides u1.OUT0 can read it"},
        {NetlistText(R"([{"name": "A", "pins": ["u1.OUT0", "u2.A"]}, {"name": "B", "pins": ["u1.OUT0", "u2.B"]}])"),
         "net B: u1.OUT0 is in another net too"},
        {NetlistText(R"([{"name": "A", "pins": ["u2.OC", "u2.Q", "u1.IN0"]}])"), ""},
        {NetlistText(R"([{"name": "A", "pins": ["u2.OC", "u1.OD", "u1.IN0"]}])"), ""},
        {NetlistText(R"([{"name": "A", "pins": ["u2.VCC"]}])"), "net A: u2.VCC: MINI has no port or pin VCC"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(PlanFault(row.text), row.fault) << row.text;
}
