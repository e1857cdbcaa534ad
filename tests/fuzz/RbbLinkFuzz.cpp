// A remote_bitbang adapter of the library against a target that answers
// whatever the input says: wrong characters, too few answers (then silence
// or a closed connection), too many. Through the entry points, an adapter
// opens, initialises, reads N bits and initialises twice more. Each call
// returns within the adapter's time-out (plus slack for the sanitizers);
// answers that are all '0' or '1' and as many as asked, none unasked, give success
// and the bits the target sent; anything else gives ZEQ_IO_ERROR by the last
// call, and from the first failure on every call fails. A simulated adapter
// open beside it reads its IDCODE unharmed after every input.
//
// Input: byte 0 (bit 0: close the connection when the answers run out, else
// go silent; bits 1-2: how many unasked bytes to send), bytes 1-2 (N - 2,
// little end first, modulo 2047), byte 3 (after which answer the unasked
// bytes go), then the target's bytes in order.
#include "FuzzCheck.h"
#include "api/AdapterSetup.h"
#include "config/SimConfig.h"
#include "remote/Protocol.h"
#include "remote/Socket.h"
#include "zeqjtag.h"

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// Short, since every silent input waits for it, yet long enough that a busy
// machine does not make the target thread look silent; the replay tests run
// beside other tests and take longer still.
#ifdef ZEQ_RBB_LINK_TIMEOUT_MS
constexpr std::uint32_t TimeoutMs = ZEQ_RBB_LINK_TIMEOUT_MS;
#else
constexpr std::uint32_t TimeoutMs = 100;
#endif
// Generous: the sanitizers and a busy machine slow everything down, and a
// hang is what this looks for.
constexpr auto CallLimit = std::chrono::milliseconds(TimeoutMs + 2000);

struct Script {
    bool closeAtEnd = false;
    std::size_t unasked = 0;
    std::size_t unaskedAfter = 0; // answer number, from 1
    std::string bytes;
};

// Answers each 'R' with the next byte of the script, in one write per read
// of the host's bytes, until the host closes.
void PlayTarget(zeqrbb::Socket socket, const Script &script)
{
    std::size_t next = 0;
    std::size_t asked = 0;
    bool ended = false;
    std::vector<char> buffer(65536);
    std::string error;
    for (;;) {
        std::size_t got = 0;
        if (zeqrbb::ReceiveSome(socket, buffer.data(), buffer.size(), got, zeqrbb::Millis(5000), error) !=
            zeqrbb::IoResult::Done)
            return;
        std::string out;
        for (std::size_t i = 0; i < got; ++i) {
            if (buffer[i] != zeqrbb::ReadTdo)
                continue;
            ++asked;
            if (next < script.bytes.size())
                out.push_back(script.bytes[next++]);
            if (asked == script.unaskedAfter)
                for (std::size_t k = 0; k < script.unasked && next < script.bytes.size(); ++k)
                    out.push_back(script.bytes[next++]);
        }
        if (!out.empty())
            zeqrbb::SendAll(socket, out.data(), out.size(), zeqrbb::Millis(5000), error);
        if (!ended && next == script.bytes.size() && script.closeAtEnd) {
            ::shutdown(socket.fd(), SHUT_WR);
            ended = true;
        }
    }
}

struct Setup {
    zeqrbb::Socket listener;
    ZEQ_HANDLE local = 0;

    Setup()
    {
        std::string error;
        listener = zeqrbb::ListenTcp("127.0.0.1", 0, error);
        FUZZ_CHECK(listener.valid());
        zeqsim::AdapterSpec remote;
        remote.name = "Remote";
        remote.location = 1;
        remote.remote = zeqsim::RemoteTarget{"127.0.0.1", zeqrbb::LocalPort(listener), TimeoutMs};
        zeqsim::AdapterSpec simulated;
        simulated.name = "Local";
        simulated.location = 2;
        zeqsim::DeviceSpec device;
        device.irLength = 5;
        device.idcode = 0x12345679;
        device.idcodeOpcode = 6;
        simulated.chain.push_back(device);
        zeqlib::ServeAdapters({remote, simulated});
        FUZZ_CHECK(JTAG_OpenEx("Local", 2, &local) == ZEQ_SUCCESS);
        FUZZ_CHECK(JTAG_InitDevice(local, 0) == ZEQ_SUCCESS);
    }
};

std::uint32_t LocalIdcode(ZEQ_HANDLE local)
{
    std::uint8_t word[4] = {};
    std::uint32_t received = 0;
    FUZZ_CHECK(JTAG_InitDevice(local, 0) == ZEQ_SUCCESS);
    FUZZ_CHECK(JTAG_Read(local, ZEQ_FALSE, 32, word, &received, ZEQ_TAP_RUN_TEST_IDLE) == ZEQ_SUCCESS);
    return static_cast<std::uint32_t>(word[0] | word[1] << 8 | word[2] << 16 |
                                      static_cast<std::uint32_t>(word[3]) << 24);
}

template <typename Call>
ZEQ_STATUS Timed(Call &&call)
{
    const auto start = std::chrono::steady_clock::now();
    const ZEQ_STATUS status = call();
    FUZZ_CHECK(std::chrono::steady_clock::now() - start < CallLimit);
    FUZZ_CHECK(status == ZEQ_SUCCESS || status == ZEQ_IO_ERROR);
    return status;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Setup setup;
    if (size < 4)
        return 0;
    Script script;
    script.closeAtEnd = data[0] & 1;
    script.unasked = (data[0] >> 1) & 3;
    // A scan is at least 2 bits long.
    const std::uint32_t bits = 2 + (data[1] | data[2] << 8) % 2047;
    script.unaskedAfter = data[3];
    script.bytes.assign(reinterpret_cast<const char *>(data + 4), size - 4);

    // Answers asked for: one for each initialisation, one per bit read.
    const std::size_t due = bits + 3;
    bool binary = true;
    for (std::size_t i = 0; i < std::min(due, script.bytes.size()); ++i)
        binary = binary && (script.bytes[i] == '0' || script.bytes[i] == '1');
    // Unasked bytes sent before the last question show before its answer.
    const bool unaskedSeen = script.unasked > 0 && script.unaskedAfter >= 1 && script.unaskedAfter < due &&
                             script.bytes.size() > script.unaskedAfter;
    // Bytes past the last answer asked for are never sent, or follow it unseen.
    const bool good = binary && !unaskedSeen && script.bytes.size() >= due;

    ZEQ_HANDLE h = 0;
    FUZZ_CHECK(JTAG_OpenEx("Remote", 1, &h) == ZEQ_SUCCESS);
    std::string peer, error;
    zeqrbb::Socket accepted = zeqrbb::AcceptTcp(setup.listener, peer, error);
    FUZZ_CHECK(accepted.valid());
    std::thread target(PlayTarget, std::move(accepted), std::cref(script));

    std::vector<std::uint8_t> read((bits + 7) / 8);
    std::uint32_t received = 0;
    ZEQ_STATUS statuses[4];
    statuses[0] = Timed([&] { return JTAG_InitDevice(h, 0); });
    statuses[1] = Timed([&] { return JTAG_Read(h, ZEQ_FALSE, bits, read.data(), &received, ZEQ_TAP_RUN_TEST_IDLE); });
    statuses[2] = Timed([&] { return JTAG_InitDevice(h, 0); });
    statuses[3] = Timed([&] { return JTAG_InitDevice(h, 0); });
    for (int i = 1; i < 4; ++i)
        FUZZ_CHECK(statuses[i - 1] == ZEQ_SUCCESS || statuses[i] == ZEQ_IO_ERROR);
    if (good) {
        for (ZEQ_STATUS s : statuses)
            FUZZ_CHECK(s == ZEQ_SUCCESS);
        for (std::uint32_t i = 0; i < bits; ++i)
            FUZZ_CHECK(((read[i / 8] >> (i % 8)) & 1) == (script.bytes[1 + i] == '1'));
    } else {
        FUZZ_CHECK(statuses[3] == ZEQ_IO_ERROR);
    }
    FUZZ_CHECK(JTAG_Close(h) == ZEQ_SUCCESS);
    target.join();

    FUZZ_CHECK(LocalIdcode(setup.local) == 0x12345679);
    return 0;
}
