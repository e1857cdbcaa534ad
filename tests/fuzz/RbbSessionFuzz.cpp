// The server's command reader over any bytes, cut into reads of any size.
// It must answer exactly the 'R's before the first 'Q', each with '0' or '1'
// as a chain stepped clock by clock would (so the bulk idle clocks change
// nothing), stop at 'Q', leave the chain in the same state, and hold
// no more answers than the bytes it was given.
#include "FuzzCheck.h"
#include "TargetSession.h"
#include "remote/Protocol.h"
#include "sim/Chain.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A debug port, a device without IDCODE and one with a 40-bit register: IR,
// IDCODE, bypass and a long data register all answer differently.
std::vector<zeqsim::DeviceSpec> Devices()
{
    zeqsim::DeviceSpec dp;
    dp.irLength = 4;
    dp.idcode = 0x4BA00477;
    dp.idcodeOpcode = 0b1110;
    zeqsim::DeviceSpec buffer;
    buffer.irLength = 8;
    buffer.irCapture = 0b10000001;
    zeqsim::DeviceSpec fpga;
    fpga.irLength = 6;
    fpga.idcode = 0x0362D093;
    fpga.idcodeOpcode = 0b001001;
    zeqsim::DataRegisterSpec user;
    user.opcode = 0b000010;
    user.length = 40;
    user.captureLast = true;
    fpga.registers.push_back(user);
    return {dp, buffer, fpga};
}

// The protocol read plainly, one clock at a time.
std::string ModelAnswers(zeqsim::Chain &chain, const char *bytes, std::size_t size, bool &quit)
{
    std::string answers;
    bool tck = false;
    chain.setResetHeld(false);
    quit = false;
    for (std::size_t i = 0; i < size && !quit; ++i) {
        const char c = bytes[i];
        if (zeqrbb::IsPinsByte(c)) {
            const int v = c - '0';
            if ((v & 4) && !tck)
                chain.step(v & 2, v & 1);
            tck = v & 4;
        } else if (c == zeqrbb::ReadTdo) {
            answers.push_back(zeqrbb::TdoByte(chain.tdo()));
        } else if (zeqrbb::IsResetByte(c)) {
            chain.setResetHeld((c - 'r') & 2);
        } else if (c == zeqrbb::Quit) {
            quit = true;
        }
    }
    return answers;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte is the size of each read; 0 is all at once.
    const std::size_t cut = data[0] == 0 ? size : data[0];
    const char *bytes = reinterpret_cast<const char *>(data + 1);
    const std::size_t length = size - 1;

    zeqsim::Chain served(Devices());
    std::string answers;
    bool more = true;
    {
        zeqrbb::TargetSession session(served);
        for (std::size_t at = 0; at < length && more; at += cut) {
            const std::size_t piece = std::min(cut, length - at);
            const std::size_t before = answers.size();
            more = session.feed(bytes + at, piece, answers);
            FUZZ_CHECK(answers.size() - before <= piece);
        }
    }

    zeqsim::Chain model(Devices());
    bool quit = false;
    const std::string expected = ModelAnswers(model, bytes, length, quit);
    FUZZ_CHECK(answers == expected);
    FUZZ_CHECK(more == !quit);
    FUZZ_CHECK(served.state() == model.state());
    FUZZ_CHECK(served.tdo() == model.tdo());
    // The registers too: the same clocks from here read the same bits.
    const zeqsim::BitVector probe = zeqsim::BitVector::fromUint(0x5A3CF00FC3A5ull, 120);
    FUZZ_CHECK(served.shift(probe, false) == model.shift(probe, false));
    return 0;
}
