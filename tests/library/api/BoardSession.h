// Boundary scans of a simulated board through the shared library: each
// device's instruction and boundary register bits, with what a cell means
// read from the same BSDL files with the BSDL reader.
#pragma once

#include "BsdlRead.h"
#include "zeqjtag.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace boardtest {

// The folder of tests/support/boards/three.json, ending in a separator.
std::string BoardFilesDir();

inline BsdlPart readPart(const std::string &path)
{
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

    void add(const std::string &name, const std::string &bsdl)
    {
        devs_.emplace(name, Dev(readPart(bsdl))), order_.push_back(name);
    }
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
    static std::uint32_t word(const std::vector<bool> &bits)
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

} // namespace boardtest
