// Simulated boards of BSDL devices through the shared library: the board in
// tests/support/boards/three.json (adapter "Board") and the adapters of
// configs/boards.json, one process each (see CMakeLists.txt). What a cell
// means is read from the same BSDL files with the BSDL reader.
#include "BsdlRead.h"
#include "zeqjtag.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace {

std::string configDir()
{
    const std::string path = std::getenv("ZEQJTAG_SIM_CONFIG");
    return path.substr(0, path.find_last_of("/\\") + 1);
}

BsdlPart readPart(const std::string &relative)
{
    const std::string path = configDir() + relative;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto part = ReadBsdl(text.str(), path);
    if (auto *error = std::get_if<BsdlError>(&part))
        ADD_FAILURE() << error->text();
    return std::get<BsdlPart>(part);
}

// One device of the chain: its part, the instruction it is given and the
// boundary register bits scanned into it.
struct Dev {
    BsdlPart part;
    std::string instruction = "BYPASS";
    std::vector<bool> cells;

    explicit Dev(BsdlPart p) : part(std::move(p)), cells(part.boundaryLength, false)
    {
        for (const BsdlCell &cell : part.boundary)
            if (cell.function == CellFunction::Control || cell.function == CellFunction::Controlr)
                cells[cell.number] = *disableOf(cell.number);
    }
    // The disable value that the output cells controlled by `control` name.
    std::optional<bool> disableOf(unsigned control) const
    {
        for (const BsdlCell &cell : part.boundary)
            if (cell.controlCell == control && cell.disableValue)
                return *cell.disableValue == 1;
        return std::nullopt;
    }
    std::uint64_t opcode() const { return PatternValue(part.instruction(instruction)->opcodes.front()).value; }
    bool boundarySelected() const
    {
        return instruction == "EXTEST" || instruction == "SAMPLE" || instruction == "PRELOAD";
    }
    std::size_t drLength() const
    {
        if (boundarySelected())
            return part.boundaryLength;
        return instruction == "IDCODE" || instruction == "USERCODE" ? 32 : 1;
    }
    // Drives the port (enabled) or releases it (level absent).
    void drive(const std::string &port, std::optional<bool> level)
    {
        const BsdlPort *p = part.port(port);
        ASSERT_TRUE(p && p->outputCell) << port;
        if (p->controlCell) {
            const bool disable = *disableOf(*p->controlCell);
            if (*p->controlCell == *p->outputCell) { // open drain: only 0 drives
                cells[*p->outputCell] = level ? *level : disable;
                return;
            }
            cells[*p->controlCell] = level ? !disable : disable;
        }
        cells[*p->outputCell] = level.value_or(false);
    }
};

class Board {
public:
    Board(const char *name, std::int32_t location) { open(name, location); }
    ~Board() { JTAG_Close(handle_); }

    void add(const std::string &name, const std::string &bsdl) { devs_.emplace(name, Dev(readPart(bsdl))), order_.push_back(name); }
    Dev &operator[](const std::string &name) { return devs_.at(name); }

    // Every device's instruction, then a DR scan of every device's bits;
    // returns what each captured.
    std::map<std::string, std::vector<bool>> scan()
    {
        std::vector<bool> ir, dr;
        for (auto it = order_.rbegin(); it != order_.rend(); ++it) { // the TDO end first
            const Dev &dev = devs_.at(*it);
            for (unsigned b = 0; b < dev.part.instructionLength; ++b)
                ir.push_back((dev.opcode() >> b) & 1);
            for (std::size_t b = 0; b < dev.drLength(); ++b)
                dr.push_back(dev.boundarySelected() && dev.cells[b]);
        }
        shift(true, ir);
        const std::vector<bool> out = shift(false, dr);
        std::map<std::string, std::vector<bool>> captured;
        std::size_t at = 0;
        for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
            const std::size_t n = devs_.at(*it).drLength();
            captured[*it].assign(out.begin() + static_cast<long>(at), out.begin() + static_cast<long>(at + n));
            at += n;
        }
        return captured;
    }
    // What the port's input (or bidirectional) cell captured.
    bool sampled(const std::map<std::string, std::vector<bool>> &captured, const std::string &device,
                 const std::string &port)
    {
        const BsdlPort *p = devs_.at(device).part.port(port);
        EXPECT_TRUE(p && p->inputCell) << port;
        return captured.at(device).at(*p->inputCell);
    }
    std::uint32_t word(const std::vector<bool> &bits)
    {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 32 && i < bits.size(); ++i)
            v |= static_cast<std::uint32_t>(bits[i]) << i;
        return v;
    }

    std::vector<bool> shift(bool ir, const std::vector<bool> &bits)
    {
        std::vector<std::uint8_t> in((bits.size() + 7) / 8), out(in.size() + 1);
        for (std::size_t i = 0; i < bits.size(); ++i)
            in[i / 8] |= static_cast<std::uint8_t>(bits[i] << (i % 8));
        std::uint32_t received = 0;
        EXPECT_EQ(JTAG_WriteRead(handle_, ir ? ZEQ_TRUE : ZEQ_FALSE, static_cast<std::uint32_t>(bits.size()), in.data(),
                                 static_cast<std::uint32_t>(in.size()), out.data(), &received, ZEQ_TAP_RUN_TEST_IDLE),
                  ZEQ_SUCCESS);
        std::vector<bool> result(bits.size());
        for (std::size_t i = 0; i < bits.size(); ++i)
            result[i] = (out[i / 8] >> (i % 8)) & 1;
        return result;
    }

private:
    void open(const char *name, std::int32_t location)
    {
        ASSERT_EQ(JTAG_OpenEx(name, location, &handle_), ZEQ_SUCCESS);
        ASSERT_EQ(JTAG_InitDevice(handle_, 0), ZEQ_SUCCESS);
    }

    ZEQ_HANDLE handle_ = 0;
    std::map<std::string, Dev> devs_;
    std::vector<std::string> order_; // the TDI end first
};

class ThreeDevices : public ::testing::Test {
protected:
    ThreeDevices() : board("Board", 7001)
    {
        board.add("u1", "../../bsdl/data/BSDLLCMXO2-256HCQFN32.BSM");
        board.add("u2", "../../bsdl/data/XA3S400_FG456.bsdl");
        board.add("u3", "pins6.bsd");
    }
    Board board;
};

TEST_F(ThreeDevices, IdcodesAreTheFilesPatternsWithXAsZero)
{
    // After InitDevice every device holds IDCODE (Test-Logic-Reset).
    const std::vector<bool> out = board.shift(false, std::vector<bool>(96, true));
    const std::vector<bool> u3(out.begin(), out.begin() + 32), u2(out.begin() + 32, out.begin() + 64),
        u1(out.begin() + 64, out.end());
    EXPECT_EQ(board.word(u1), 0x012B8043u);
    EXPECT_EQ(board.word(u2), PatternValue(*board["u2"].part.idcode).value);
    EXPECT_EQ(board.word(u3), 0x0A5360F3u);
    // USERCODE as the file gives it; an opcode the file marks private selects BYPASS.
    board["u3"].instruction = "USERCODE";
    board["u1"].instruction = "IDCODE";
    EXPECT_EQ(board.word(board.scan()["u3"]), 0xCAFEBABEu);
    board["u3"].instruction = "SECRET";
    EXPECT_EQ(board.scan()["u3"].size(), 1u);
}

TEST_F(ThreeDevices, ExtestOnOneDeviceIsSampledByTheOthers)
{
    board["u2"].instruction = "SAMPLE";
    board["u3"].instruction = "SAMPLE";
    board["u1"].instruction = "EXTEST";
    for (bool level : {false, true, false}) {
        board["u1"].drive("PL5C", level); // SDA
        board["u1"].drive("PT9A", level); // LED
        board.scan();                     // Update-DR drives; the next capture sees it
        auto captured = board.scan();
        EXPECT_EQ(board.sampled(captured, "u2", "IO_B20"), level);
        EXPECT_EQ(board.sampled(captured, "u3", "IO_Z"), level);
        // An output cell reads its pin back.
        EXPECT_EQ(captured["u3"].at(*board["u3"].part.port("OUT0")->outputCell), level);
        EXPECT_EQ(board.sampled(captured, "u1", "PL5C"), level);
    }
    // Released: the net's pull-up; a net without a pull: u3's WEAK0 on SCL.
    board["u1"].drive("PL5C", std::nullopt);
    board.scan();
    auto captured = board.scan();
    EXPECT_TRUE(board.sampled(captured, "u2", "IO_B20"));
    EXPECT_FALSE(board.sampled(captured, "u2", "IO_C19"));
}

TEST_F(ThreeDevices, DriversThatDisagreeReadLow)
{
    board["u1"].instruction = "EXTEST";
    board["u3"].instruction = "EXTEST";
    board["u1"].drive("PL5C", true);
    board["u3"].drive("IO_Z", false);
    board.scan();
    EXPECT_FALSE(board.sampled(board.scan(), "u1", "PL5C"));
}

TEST_F(ThreeDevices, HighzReleasesAndClampHoldsWithBypassSelected)
{
    board["u1"].instruction = "SAMPLE"; // PRELOAD: the update stage, pins untouched
    board["u3"].instruction = "PRELOAD";
    board["u1"].drive("PL5C", false);
    board["u3"].drive("OUT0", false);
    board.scan();
    board["u1"].instruction = "EXTEST";
    board["u3"].instruction = "SAMPLE";
    EXPECT_FALSE(board.sampled(board.scan(), "u3", "IO_Z")); // u1 drives SDA low from its preload
    board["u1"].instruction = "HIGHZ";
    auto captured = board.scan();
    EXPECT_EQ(captured["u1"].size(), 1u);
    captured = board.scan();
    EXPECT_TRUE(board.sampled(captured, "u3", "IO_Z")); // released: SDA's pull-up
    // CLAMP drives what was preloaded.
    board["u1"].instruction = "SAMPLE";
    board["u3"].instruction = "CLAMP";
    board.scan();
    captured = board.scan();
    EXPECT_EQ(captured["u3"].size(), 1u);
    EXPECT_FALSE(board.sampled(captured, "u1", "PT9A")); // LED low from u3's OUT0
}

TEST_F(ThreeDevices, ASquareWaveSourceChangesEveryScan)
{
    board["u3"].instruction = "SAMPLE";
    board.scan();
    std::vector<bool> seen;
    for (int i = 0; i < 4; ++i)
        seen.push_back(board.sampled(board.scan(), "u3", "IO_K"));
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_EQ(seen[0], seen[2]);
    EXPECT_EQ(seen[1], seen[3]);
}

class LoneDevice : public ::testing::Test {
protected:
    LoneDevice() : board("Pins", 7100) { board.add("u3", "../../../support/boards/pins6.bsd"); }
    bool after(const std::string &port, std::optional<bool> level)
    {
        board["u3"].drive(port, level);
        board.scan();
        return board.sampled(board.scan(), "u3", port);
    }
    Board board;
};

TEST_F(LoneDevice, EachDisableResultIsWhatAReleasedPinReads)
{
    board["u3"].instruction = "EXTEST";
    struct Row {
        const char *port;
        bool released;
    };
    for (const Row &row : {Row{"IO_Z", true}, Row{"IO_W0", false}, Row{"IO_W1", true}, Row{"IO_P0", false},
                           Row{"IO_P1", true}}) {
        SCOPED_TRACE(row.port);
        EXPECT_FALSE(after(row.port, false));
        EXPECT_TRUE(after(row.port, true));
        EXPECT_EQ(after(row.port, std::nullopt), row.released);
    }
    // A keeper holds the last level driven.
    EXPECT_FALSE(after("IO_K", false));
    EXPECT_FALSE(after("IO_K", std::nullopt));
    EXPECT_TRUE(after("IO_K", true));
    EXPECT_TRUE(after("IO_K", std::nullopt));
    // Open drain: 0 drives, 1 releases to its weak 1.
    board["u3"].drive("OD", false);
    board.scan();
    EXPECT_FALSE(board.scan()["u3"].at(*board["u3"].part.port("OD")->outputCell));
    board["u3"].drive("OD", true);
    board.scan();
    EXPECT_TRUE(board.scan()["u3"].at(*board["u3"].part.port("OD")->outputCell));
}

class Faulty : public ::testing::Test {
protected:
    Faulty() : board("Faulty", 7101)
    {
        board.add("u1", "../../../bsdl/data/BSDLLCMXO2-256HCQFN32.BSM");
        board.add("u2", "../../../bsdl/data/XA3S400_FG456.bsdl");
        board.add("u3", "../../../support/boards/pins6.bsd");
        board["u1"].instruction = "EXTEST";
        board["u2"].instruction = "SAMPLE";
        board["u3"].instruction = "EXTEST";
    }
    Board board;
};

TEST_F(Faulty, EachFaultIsAWrongSample)
{
    board["u1"].drive("PL5C", false); // SDA, whose u3.IO_Z is open
    board["u1"].drive("PB2A", false); // SCL, shorted to RST
    board["u3"].drive("OUT0", false); // LED, stuck at 1
    board.scan();
    const auto captured = board.scan();
    EXPECT_FALSE(board.sampled(captured, "u2", "IO_B20"));
    EXPECT_TRUE(board.sampled(captured, "u3", "IO_Z")); // cut off: floats
    EXPECT_FALSE(board.sampled(captured, "u2", "IO_B19")); // RST low through the short
    EXPECT_FALSE(board.sampled(captured, "u3", "IN0"));
    EXPECT_TRUE(board.sampled(captured, "u1", "PT9A")); // stuck
}

} // namespace
