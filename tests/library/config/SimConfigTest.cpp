// The configuration reader: the documented example, the defaults, and every
// fault with its message.

#include "config/SimConfig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

using namespace zeqsim;

namespace {

const char *const Example = R"({
  "adapters": [
    {
      "name": "ZW4402D A",
      "location": 273,
      "trst": "upper1",
      "tdo_idle": 1,
      "chain": [
        { "ir_length": 4, "idcode": "0x4BA00477", "idcode_opcode": "0b1110" },
        { "ir_length": 6, "ir_capture": "0b000001" },
        { "ir_length": 5, "idcode": 305419897, "idcode_opcode": 6,
          "registers": [ { "opcode": 3, "length": 16, "capture": "0x1234" },
                         { "opcode": 4, "length": 8, "capture": "last" } ] }
      ]
    }
  ]
})";

TEST(SimConfig, ReadsTheDocumentedExample)
{
    const SimConfig config = ParseSimConfig(Example);
    ASSERT_TRUE(config.ok()) << config.error;
    ASSERT_EQ(config.adapters.size(), 1u);
    const AdapterSpec &a = config.adapters[0];
    EXPECT_EQ(a.name, "ZW4402D A");
    EXPECT_EQ(a.location, 273);
    ASSERT_TRUE(a.trst);
    EXPECT_EQ(a.trst->bank, PinBank::Upper);
    EXPECT_EQ(a.trst->pin, 1);
    EXPECT_TRUE(a.tdoIdle);
    ASSERT_EQ(a.chain.size(), 3u);
    EXPECT_EQ(a.chain[0].irLength, 4u);
    EXPECT_EQ(a.chain[0].idcode, 0x4BA00477u);
    EXPECT_EQ(a.chain[0].idcodeOpcode, 0xEu);
    EXPECT_EQ(a.chain[1].irCapture, 1u);
    EXPECT_FALSE(a.chain[1].idcode);
    EXPECT_EQ(a.chain[2].idcode, 305419897u);
    ASSERT_EQ(a.chain[2].registers.size(), 2u);
    EXPECT_EQ(a.chain[2].registers[0].capture, BitVector::fromUint(0x1234, 16));
    EXPECT_FALSE(a.chain[2].registers[0].captureLast);
    EXPECT_EQ(a.chain[2].registers[1].length, 8u);
    EXPECT_TRUE(a.chain[2].registers[1].captureLast);
}

TEST(SimConfig, DefaultsAreTwoAdaptersWithTheConsolesDefaultsOnTheFirst)
{
    const SimConfig config = ParseSimConfig(DefaultSimConfigText);
    ASSERT_TRUE(config.ok()) << config.error;
    ASSERT_EQ(config.adapters.size(), 2u);
    EXPECT_EQ(config.adapters[0].name, "ZW4402D A");
    ASSERT_EQ(config.adapters[0].chain.size(), 1u);
    EXPECT_EQ(config.adapters[0].chain[0].irLength, 5u);
    EXPECT_EQ(config.adapters[0].chain[0].idcodeOpcode, 6u);
    EXPECT_EQ(config.adapters[1].name, "ZW4402D B");
    EXPECT_EQ(config.adapters[1].chain.size(), 4u);
    ASSERT_TRUE(config.adapters[1].trst);
    EXPECT_EQ(config.adapters[1].trst->bank, PinBank::Upper);
}

TEST(SimConfig, LongValuesAndOptionalParts)
{
    const SimConfig ok = ParseSimConfig(R"({"adapters": [
        {"name": "n", "location": "0x7FFFFFFF", "tdo_idle": 0, "trst": "lower4"},
        {"name": "m", "location": 2, "chain": [
          {"ir_length": 64, "ir_capture": "0x8000000000000001"},
          {"ir_length": 3, "registers": [{"opcode": 1, "length": 524280,
                                          "capture": "0x100000000000000000000000000000001"}]}]}]})");
    ASSERT_TRUE(ok.ok()) << ok.error;
    EXPECT_EQ(ok.adapters[0].location, 0x7FFFFFFF);
    EXPECT_FALSE(ok.adapters[0].tdoIdle);
    EXPECT_EQ(ok.adapters[0].trst->bank, PinBank::Lower);
    EXPECT_EQ(ok.adapters[0].trst->pin, 4);
    EXPECT_TRUE(ok.adapters[0].chain.empty());
    EXPECT_EQ(ok.adapters[1].chain[0].irCapture, 0x8000000000000001u);
    const BitVector &capture = ok.adapters[1].chain[1].registers[0].capture;
    EXPECT_EQ(capture.size(), 524280u);
    EXPECT_TRUE(capture.get(0));
    EXPECT_TRUE(capture.get(128));
    EXPECT_EQ(capture.significantBits(), 129u);
}

// One adapter with `device` as its only chain entry.
std::string withDevice(const std::string &device)
{
    return R"({"adapters": [{"name": "A", "location": 1, "chain": [)" + device + "]}]}";
}

std::string withAdapter(const std::string &fields)
{
    return R"({"adapters": [{)" + fields + "}]}";
}

TEST(SimConfig, EveryFaultIsNamedWithItsPlace)
{
    struct Case {
        std::string text;
        std::string error;
    };
    std::string eleven = R"({"adapters": [)";
    for (int i = 0; i < 11; ++i)
        eleven += (i ? "," : "") + std::string(R"({"name": "A)") + std::to_string(i) + R"(", "location": 1})";
    eleven += "]}";
    const std::string fifty(50, 'x');
    const Case cases[] = {
        {"{\"adapters\": [\n  {\"name\": \"A\",, }]}", "line 2, column 16: syntax error while parsing object key - "
                                                       "unexpected ','; expected string literal"},
        {"", "line 1, column 1: syntax error while parsing value - unexpected end of input; expected '[', '{', or "
             "a literal"},
        {"[]", "the top level: must be an object"},
        {"{}", "the top level: missing key \"adapters\""},
        {R"({"adapters": [], "extra": 1})", "the top level: unknown key \"extra\""},
        {R"({"adapters": {}})", "adapters: must be an array"},
        {eleven, "adapters: more than 10 adapters"},
        {R"({"adapters": [1]})", "adapters[0]: must be an object"},
        {withAdapter(R"("location": 1)"), "adapters[0]: missing key \"name\""},
        {withAdapter(R"("name": "A")"), "adapters[0]: missing key \"location\""},
        {withAdapter(R"("name": "A", "location": 1, "colour": "red")"), "adapters[0]: unknown key \"colour\""},
        {withAdapter(R"("name": 5, "location": 1)"), "adapters[0].name: must be a string"},
        {withAdapter(R"("name": "A", "location": 1, "record": "")"), "adapters[0].record: must be a file name"},
        {withAdapter(R"("name": "A", "location": 1, "record": 1)"), "adapters[0].record: must be a file name"},
        {withAdapter(R"("name": "A", "location": 1, "remote_bitbang": "h:1", "record": "r.svf")"),
         "adapters[0].record: a remote_bitbang target is recorded where it runs (zeqjtag-rbb-server --record)"},
        {withAdapter(R"("name": "", "location": 1)"), "adapters[0].name: must not be empty"},
        {withAdapter(R"("name": ")" + fifty + R"(", "location": 1)"), "adapters[0].name: longer than 49 bytes"},
        {withAdapter(R"("name": "A\u0000B", "location": 1)"), "adapters[0].name: must not contain a zero byte"},
        {R"({"adapters": [{"name": "A", "location": 1}, {"name": "A", "location": 2}]})",
         "adapters[1].name: \"A\" is already the name of adapters[0]"},
        {withAdapter(R"("name": "A", "location": 0)"), "adapters[0].location: must not be 0"},
        {withAdapter(R"("name": "A", "location": -3)"), "adapters[0].location: must not be negative"},
        {withAdapter(R"("name": "A", "location": 2147483648)"), "adapters[0].location: must be at most 2147483647"},
        {withAdapter(R"("name": "A", "location": 1.5)"),
         "adapters[0].location: must be an integer, or a string starting with 0x or 0b"},
        {withAdapter(R"("name": "A", "location": "12")"),
         "adapters[0].location: must be an integer, or a string starting with 0x or 0b"},
        {withAdapter(R"("name": "A", "location": "0x")"),
         "adapters[0].location: must be an integer, or a string starting with 0x or 0b"},
        {withAdapter(R"("name": "A", "location": "0b102")"), "adapters[0].location: \"0b102\" is not a valid number"},
        {withAdapter(R"("name": "A", "location": "0x1_")"), "adapters[0].location: \"0x1_\" is not a valid number"},
        {withAdapter(R"("name": "A", "location": 1, "trst": "upper5")"),
         "adapters[0].trst: must be one of \"lower1\"..\"lower4\", \"upper1\"..\"upper4\""},
        {withAdapter(R"("name": "A", "location": 1, "tdo_idle": 2)"), "adapters[0].tdo_idle: must be 0 or 1"},
        {withAdapter(R"("name": "A", "location": 1, "tdo_idle": true)"),
         "adapters[0].tdo_idle: must be an integer, or a string starting with 0x or 0b"},
        {withAdapter(R"("name": "A", "location": 1, "chain": {})"), "adapters[0].chain: must be an array"},
        {withDevice("{}"), "adapters[0].chain[0]: missing key \"ir_length\""},
        {withDevice(R"({"ir_length": 1})"), "adapters[0].chain[0].ir_length: must be at least 2"},
        {withDevice(R"({"ir_length": 65})"), "adapters[0].chain[0].ir_length: must be at most 64"},
        {withDevice(R"({"ir_length": 4, "idcode": 1})"), "adapters[0].chain[0]: \"idcode\" needs \"idcode_opcode\""},
        {withDevice(R"({"ir_length": 4, "idcode_opcode": 1})"),
         "adapters[0].chain[0]: \"idcode_opcode\" needs \"idcode\""},
        {withDevice(R"({"ir_length": 4, "idcode": "0x4BA00476", "idcode_opcode": 14})"),
         "adapters[0].chain[0].idcode: bit 0 must be 1"},
        {withDevice(R"({"ir_length": 4, "idcode": "0x14BA00477", "idcode_opcode": 14})"),
         "adapters[0].chain[0].idcode: wider than the 32-bit IDCODE register"},
        {withDevice(R"({"ir_length": 4, "idcode": 1, "idcode_opcode": "0b10000"})"),
         "adapters[0].chain[0].idcode_opcode: wider than the 4-bit instruction register"},
        {withDevice(R"({"ir_length": 4, "idcode": 1, "idcode_opcode": 15})"),
         "adapters[0].chain[0].idcode_opcode: the all-ones opcode is BYPASS"},
        {withDevice(R"({"ir_length": 6, "ir_capture": "0b000011"})"),
         "adapters[0].chain[0].ir_capture: must end in binary 01"},
        {withDevice(R"({"ir_length": 6, "ir_capture": "0b1000001"})"),
         "adapters[0].chain[0].ir_capture: wider than the 6-bit instruction register"},
        {withDevice(R"({"ir_length": 4, "registers": [{"opcode": 2, "length": 8}]})"),
         "adapters[0].chain[0].registers[0]: missing key \"capture\""},
        {withDevice(R"({"ir_length": 4, "registers": [{"opcode": 2, "length": 8, "capture": 256}]})"),
         "adapters[0].chain[0].registers[0].capture: wider than the 8-bit register"},
        {withDevice(R"({"ir_length": 4, "registers": [{"opcode": 2, "length": 0, "capture": 0}]})"),
         "adapters[0].chain[0].registers[0].length: must be at least 1"},
        {withDevice(R"({"ir_length": 4, "registers": [{"opcode": 2, "length": 1048577, "capture": 0}]})"),
         "adapters[0].chain[0].registers[0].length: must be at most 1048576"},
        {withDevice(R"({"ir_length": 4, "registers": [{"opcode": 2, "length": 8, "capture": "first"}]})"),
         "adapters[0].chain[0].registers[0].capture: must be an integer, or a string starting with 0x or 0b"},
        {withDevice(R"({"ir_length": 4, "idcode": 1, "idcode_opcode": 2,
                        "registers": [{"opcode": 2, "length": 8, "capture": 0}]})"),
         "adapters[0].chain[0].registers[0].opcode: the IDCODE opcode is taken"},
        {withDevice(R"({"ir_length": 4, "registers": [{"opcode": 2, "length": 8, "capture": 0},
                                                      {"opcode": 2, "length": 4, "capture": 0}]})"),
         "adapters[0].chain[0].registers[1].opcode: used twice"},
        {withDevice(R"({"ir_length": 4, "registers": [{"opcode": 16, "length": 8, "capture": 0}]})"),
         "adapters[0].chain[0].registers[0].opcode: wider than the 4-bit instruction register"},
        {withDevice(R"({"ir_length": 4, "registers": [{"opcode": 2, "length": 8, "capture": 0, "x": 0}]})"),
         "adapters[0].chain[0].registers[0]: unknown key \"x\""},
    };
    for (const Case &c : cases) {
        const SimConfig config = ParseSimConfig(c.text);
        EXPECT_EQ(config.error, c.error) << c.text;
        EXPECT_TRUE(config.adapters.empty());
    }
}

TEST(SimConfig, ChainRegistersAreBoundedInAll)
{
    std::string devices;
    for (int i = 0; i < 17; ++i)
        devices += (i ? "," : "") +
                   std::string(R"({"ir_length": 2, "registers": [{"opcode": 1, "length": 1048576, "capture": 0}]})");
    EXPECT_EQ(ParseSimConfig(withDevice(devices)).error, "adapters[0].chain: more than 16777216 register bits in all");
}

TEST(SimConfig, FileFaultsNameTheFile)
{
    EXPECT_EQ(LoadSimConfigFile("/nonexistent/zeq.json").error,
              "/nonexistent/zeq.json: cannot read the file (No such file or directory)");
    EXPECT_EQ(LoadSimConfigFile("/").error, "/: is a directory, not a regular file");

    const std::string path = ::testing::TempDir() + "zeq_config_test.json";
    std::ofstream(path) << "{\"adapters\": [\n  {\"name\": \"A\", \"location\": 0}\n]}\n";
    EXPECT_EQ(LoadSimConfigFile(path).error, path + ": adapters[0].location: must not be 0");
    std::ofstream(path) << Example;
    EXPECT_TRUE(LoadSimConfigFile(path).ok());

    // A recording named relative to the file goes beside it; an absolute
    // name, and the text read without a file, stay as written.
#ifdef _WIN32
    const std::string absolute = "C:/abs/b.svf"; // "/abs" names no drive: relative there
#else
    const std::string absolute = "/abs/b.svf";
#endif
    const std::string recorded = R"({"adapters": [{"name": "A", "location": 1, "record": "sub/a.svf"},
                                                  {"name": "B", "location": 2, "record": ")" + absolute + R"("}]})";
    std::ofstream(path) << recorded;
    const SimConfig loaded = LoadSimConfigFile(path);
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    EXPECT_EQ(loaded.adapters[0].record, ::testing::TempDir() + "sub/a.svf");
    EXPECT_EQ(loaded.adapters[1].record, absolute);
    EXPECT_EQ(ParseSimConfig(recorded).adapters[0].record, "sub/a.svf");
    std::remove(path.c_str());
}

} // namespace
