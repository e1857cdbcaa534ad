// The board keys of the configuration: BSDL chain entries, "nets" and
// "faults", read with the BSDL files served from memory; and a file's BSDL
// names relative to the file, on disk.
#include "config/SimConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

const std::string PartText = R"BSDL(entity TINY is
  generic (PHYSICAL_PIN_MAP : string := "P8");
  port (TCK, TMS, TDI : in bit; TDO : out bit; A : inout bit; D : out bit_vector (1 downto 0));
  use STD_1149_1_2001.all;
  attribute PIN_MAP of TINY : entity is PHYSICAL_PIN_MAP;
  constant P8 : PIN_MAP_STRING := "TCK:1, TMS:2, TDI:3, TDO:4, A:5, D:(6,7)";
  attribute TAP_SCAN_IN of TDI : signal is true;
  attribute TAP_SCAN_OUT of TDO : signal is true;
  attribute TAP_SCAN_MODE of TMS : signal is true;
  attribute TAP_SCAN_CLOCK of TCK : signal is (1.0e6, BOTH);
  attribute INSTRUCTION_LENGTH of TINY : entity is 3;
  attribute INSTRUCTION_OPCODE of TINY : entity is "BYPASS (111), EXTEST (000), SAMPLE (001), IDCODE (010)";
  attribute INSTRUCTION_CAPTURE of TINY : entity is "001";
  attribute IDCODE_REGISTER of TINY : entity is "XXXX0000000000000001000000000001";
  attribute BOUNDARY_LENGTH of TINY : entity is 4;
  attribute BOUNDARY_REGISTER of TINY : entity is
    "0 (BC_7, A, bidir, X, 1, 0, Z), 1 (BC_1, *, control, 0), " &
    "2 (BC_1, D(0), output2, X), 3 (BC_1, D(1), output2, X)";
end TINY;
)BSDL";

zeqsim::SimConfig parse(const std::string &adapterKeys)
{
    zeqsim::ConfigFiles files;
    files.read = [](const std::string &path, std::string &text) -> std::string {
        if (path == "tiny.bsd")
            text = PartText;
        else if (path == "broken.bsd")
            text = PartText.substr(0, PartText.find("  attribute BOUNDARY_LENGTH")) + "  attribute X of TINY is 1;\n";
        else
            return "cannot read the file (No such file or directory)";
        return {};
    };
    return zeqsim::ParseSimConfig(R"J({"adapters": [{"name": "B", "location": 1, "chain": [
        {"name": "u1", "bsdl": "tiny.bsd"}, {"name": "u2", "bsdl": "tiny.bsd"}, {"ir_length": 4})J" +
                                      adapterKeys + "}]}",
                                  files);
}

TEST(BoardConfig, AGoodBoardIsRead)
{
    const zeqsim::SimConfig config = parse(R"J(], "nets": [
        {"name": "N1", "pins": ["u1.A", "u2.d(1)"], "pull": "up"},
        {"name": "N2", "pins": ["u1.6", "u2.A"], "source": {"square": {"period_scans": 4}}},
        {"name": "N3", "pins": ["u1.D(0)"], "source": {"level": 0}},
        {"name": "N4", "pins": [], "source": {"square": {"hz": 2}}}],
      "faults": [{"open": "u2.A"}, {"short": ["N1", "N2"]}, {"stuck": "N3", "value": 1}])J");
    ASSERT_TRUE(config.ok()) << config.error;
    const zeqsim::AdapterSpec &adapter = config.adapters[0];
    ASSERT_EQ(adapter.chain.size(), 3u);
    EXPECT_EQ(adapter.chain[0].irLength, 3u);
    EXPECT_EQ(adapter.chain[0].idcode, 0x00001001u);
    EXPECT_EQ(adapter.chain[0].boundary->cells.size(), 4u);
    const zeqsim::BoardSpec &board = adapter.board;
    ASSERT_EQ(board.nets.size(), 4u);
    // Ports by name in any case, or by package pin ("6" is D(1)).
    ASSERT_EQ(board.nets[0].pins.size(), 2u);
    EXPECT_EQ(board.nets[0].pins[0], (zeqsim::BoardPin{0, 4}));
    EXPECT_EQ(board.nets[1].pins, (std::vector<zeqsim::BoardPin>{{0, board.nets[0].pins[1].pin}, {1, 4}}));
    EXPECT_NE(board.nets[2].pins[0].pin, board.nets[0].pins[1].pin);
    EXPECT_EQ(board.nets[0].pull, zeqsim::NetPull::Up);
    EXPECT_EQ(board.nets[1].source->periodScans, 4u);
    EXPECT_EQ(board.nets[3].source->periodScans, 0u);
    EXPECT_EQ(board.nets[3].source->halfPeriodNanoseconds, 250'000'000u);
    EXPECT_EQ(board.opens, (std::vector<zeqsim::BoardPin>{{1, 4}}));
    ASSERT_EQ(board.shorts.size(), 1u);
    ASSERT_EQ(board.stuck.size(), 1u);
    EXPECT_TRUE(board.stuck[0].level);
}

TEST(BoardConfig, MistakesAreRefusedWithWhereAndWhat)
{
    const std::string at = "adapters[0].";
    struct Row {
        const char *keys;
        std::string error;
    } rows[] = {
        {R"J(, {"name": "u1", "ir_length": 2}])J", at + "chain[3].name: \"u1\" names two devices of the chain"},
        {R"J(, {"bsdl": "missing.bsd"}])J",
         at + "chain[3].bsdl: missing.bsd: cannot read the file (No such file or directory)"},
        {R"J(, {"bsdl": "broken.bsd"}])J", at + "chain[3].bsdl: broken.bsd:15: "},
        {R"J(, {"bsdl": "tiny.bsd", "ir_length": 3}])J", at + "chain[3]: unknown key \"ir_length\""},
        {R"J(, {"bsdl": "tiny.bsd", "package": "BGA"}])J", at + "chain[3].bsdl: tiny.bsd"},
        {R"J(, {"bsdl": "tiny.bsd", "idcode": "0x00002001"}])J",
         at + "chain[3].idcode: differs from the file's IDCODE pattern XXXX0000000000000001000000000001 where it is "
              "not X"},
        {R"J(], "nets": [{"name": "N", "pins": ["u9.A"]}])J",
         at + "nets[0].pins[0]: no device of the chain is named \"u9\""},
        {R"J(], "nets": [{"name": "N", "pins": ["u1.B"]}])J",
         at + "nets[0].pins[0]: device \"u1\" has no port or package pin \"B\""},
        {R"J(], "nets": [{"name": "N", "pins": ["u1"]}])J", at + "nets[0].pins[0]: \"u1\" is not DEVICE.PORT"},
        {R"J(], "nets": [{"name": "N", "pins": ["u1.A"]}, {"name": "M", "pins": ["u1.5"]}])J",
         at + "nets[1].pins[0]: u1.5 is already on net \"N\""},
        {R"J(], "nets": [{"name": "N", "pins": []}, {"name": "N", "pins": []}])J",
         at + "nets[1].name: \"N\" names two nets"},
        {R"J(], "nets": [{"name": "N", "pins": [], "pull": "sideways"}])J",
         at + "nets[0].pull: must be \"up\", \"down\" or \"none\""},
        {R"J(], "nets": [{"name": "N", "pins": [], "source": {"square": {"period_scans": 1}}}])J",
         at + "nets[0].source.square.period_scans: must be at least 2"},
        {R"J(], "nets": [{"name": "N", "pins": [], "source": {"square": {"hz": 0}}}])J",
         at + "nets[0].source.square.hz: must be a number from 0.001 to 1000000"},
        {R"J(], "nets": [{"name": "N", "pins": [], "source": {"square": {"hz": 2, "period_scans": 2}}}])J",
         at + "nets[0].source.square: needs exactly one of \"period_scans\" and \"hz\""},
        {R"J(], "nets": [{"name": "N", "pins": [], "source": {"level": 0, "square": {}}}])J",
         at + "nets[0].source: needs exactly one of \"level\" and \"square\""},
        {R"J(], "faults": [{"open": "u1.A"}])J", at + "faults[0].open: u1.A is on no net"},
        {R"J(], "nets": [{"name": "N", "pins": []}], "faults": [{"short": ["N", "M"]}])J",
         at + "faults[0].short[1]: no net is named \"M\""},
        {R"J(], "nets": [{"name": "N", "pins": []}], "faults": [{"stuck": "N", "value": 2}])J",
         at + "faults[0].value: must be 0 or 1"},
        {R"J(], "faults": [{"bent": "N"}])J", at + "faults[0]: needs one of \"open\", \"short\" and \"stuck\""},
    };
    for (const Row &row : rows) {
        const zeqsim::SimConfig config = parse(row.keys);
        EXPECT_EQ(config.error.substr(0, row.error.size()), row.error) << row.keys << "\n" << config.error;
        EXPECT_TRUE(config.adapters.empty());
    }
    // A device without a BSDL file has no pins to name.
    const zeqsim::SimConfig plain = zeqsim::ParseSimConfig(R"J({"adapters": [{"name": "B", "location": 1,
        "chain": [{"name": "p", "ir_length": 2}], "nets": [{"name": "N", "pins": ["p.A"]}]}]})J");
    EXPECT_EQ(plain.error, "adapters[0].nets[0].pins[0]: device \"p\" has no BSDL file, so no pins");
    const zeqsim::SimConfig remote = zeqsim::ParseSimConfig(R"J({"adapters": [{"name": "B", "location": 1,
        "remote_bitbang": "localhost:1", "nets": []}]})J");
    EXPECT_EQ(remote.error,
              "adapters[0]: \"nets\" and \"faults\" describe a simulated board, not a remote_bitbang target");
}

TEST(BoardConfig, BsdlNamesAreRelativeToTheFile)
{
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "zeq_board_config";
    std::filesystem::create_directories(dir / "parts");
    std::ofstream(dir / "parts" / "tiny.bsd", std::ios::binary) << PartText;
    std::ofstream(dir / "board.json", std::ios::binary)
        << R"J({"adapters": [{"name": "B", "location": 1, "chain": [{"name": "u1", "bsdl": "parts/tiny.bsd"}]}]})J";
    const zeqsim::SimConfig config = zeqsim::LoadSimConfigFile((dir / "board.json").string());
    ASSERT_TRUE(config.ok()) << config.error;
    EXPECT_EQ(config.adapters[0].chain[0].name, "u1");
    std::filesystem::remove_all(dir);
}

} // namespace
