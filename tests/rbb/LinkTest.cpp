// The adapter model over a remote_bitbang link, against a simulated chain
// served from a thread: the same results as the chain in process, the
// bytes on the wire, and how few round trips a scan takes.

#include "RbbServer.h"
#include "TestTargets.h"
#include "adapter/Adapter.h"
#include "adapter/RemoteBitbangLink.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using zeqlib::Adapter;
using zeqsim::BitVector;
using zeqsim::PinBank;
using zeqsim::TapState;

namespace {

std::vector<zeqsim::DeviceSpec> BoardChain()
{
    const std::string text = R"({"adapters": [{"name": "B", "location": 1, "chain": [
        {"ir_length": 4, "idcode": "0x4BA00477", "idcode_opcode": "0b1110"},
        {"ir_length": 6, "idcode": "0x0362D093", "idcode_opcode": "0b001001",
         "registers": [{"opcode": "0b000010", "length": 700, "capture": "last"}]},
        {"ir_length": 8, "ir_capture": "0b10000001"},
        {"ir_length": 10, "idcode": "0x020F30DD", "idcode_opcode": "0b0000000110"}]}]})";
    return zeqsim::ParseSimConfig(text).adapters.at(0).chain;
}

zeqsim::AdapterSpec LocalSpec()
{
    zeqsim::AdapterSpec setup;
    setup.name = "Local";
    setup.location = 1;
    setup.trst = zeqsim::PinRef{PinBank::Upper, 1};
    setup.chain = BoardChain();
    return setup;
}

zeqsim::AdapterSpec RemoteSpec(std::uint16_t port)
{
    zeqsim::AdapterSpec setup;
    setup.name = "Remote";
    setup.location = 2;
    setup.trst = zeqsim::PinRef{PinBank::Upper, 1};
    setup.remote = zeqsim::RemoteTarget{"127.0.0.1", port, 5000};
    return setup;
}

BitVector RandomBits(std::mt19937 &random, std::size_t n)
{
    BitVector bits(n);
    for (std::size_t i = 0; i < n; ++i)
        bits.set(i, random() & 1);
    return bits;
}

constexpr TapState ExitStates[] = {TapState::TestLogicReset, TapState::RunTestIdle, TapState::PauseDr,
                                   TapState::PauseIr,        TapState::ShiftDr,     TapState::ShiftIr};

class RemoteLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(remote.open(1, error)) << error;
        ASSERT_TRUE(local.open(1, error));
        remote.initialise(0);
        local.initialise(0);
    }
    void TearDown() override
    {
        remote.close();
        local.close();
    }
    zeqlib::RemoteBitbangLink &link() { return dynamic_cast<zeqlib::RemoteBitbangLink &>(remote.link()); }

    rbbtest::ThreadTarget target{zeqsim::Chain(BoardChain())};
    Adapter local{LocalSpec()};
    Adapter remote{RemoteSpec(target.port())};
};

// Random scans, exit states, pins (TRST), pulses and command sequences
// give the same TDO through the remote link as in process, and
// the state the host follows stays the chain's.
TEST_F(RemoteLink, MatchesTheChainInProcess)
{
    std::mt19937 random(2024);
    for (int op = 0; op < 400; ++op) {
        const unsigned kind = random() % 10;
        if (kind < 5) {
            const bool ir = random() % 2;
            const std::size_t n = random() % 8 == 0 ? 2 + random() % 20000 : 2 + random() % 300;
            const BitVector tdi = random() % 4 == 0 ? BitVector(n, true) : RandomBits(random, n);
            const TapState exit = ExitStates[random() % 6];
            ASSERT_EQ(remote.scan(ir, tdi, exit), local.scan(ir, tdi, exit)) << "operation " << op;
        } else if (kind == 5) {
            const auto pins = static_cast<std::uint8_t>(random() % 3 ? 1 : random() % 16); // mostly TRST released
            remote.setPins(PinBank::Upper, pins);
            local.setPins(PinBank::Upper, pins);
        } else if (kind == 6) {
            const std::uint64_t count = random() % 2 ? random() % 10 : random() % 100000;
            remote.clockPulses(count);
            local.clockPulses(count);
        } else if (kind == 7) {
            // Loop-back clocks the chain in process but sends nothing to a
            // remote target, so both start again afterwards.
            const BitVector tdi = RandomBits(random, 2 + random() % 100);
            remote.setLoopback(true);
            EXPECT_EQ(remote.scan(false, tdi, TapState::RunTestIdle), tdi);
            remote.initialise(0);
            local.initialise(0);
        } else if (kind == 8) {
            for (Adapter *a : {&remote, &local})
                a->sequence().clear();
            const int commands = 1 + static_cast<int>(random() % 6);
            for (int c = 0; c < commands; ++c) {
                const auto scanKind = static_cast<zeqlib::ScanKind>(random() % 3);
                const std::size_t n = 2 + random() % 500;
                zeqlib::ScanCommand command{scanKind, random() % 2 == 0,
                                            scanKind == zeqlib::ScanKind::Read ? BitVector(n, true)
                                                                               : RandomBits(random, n),
                                            ExitStates[random() % 6]};
                remote.sequence().add(command);
                local.sequence().add(command);
            }
            std::vector<std::uint8_t> a(remote.sequence().readBytes()), b(local.sequence().readBytes());
            remote.execute(a.data());
            local.execute(b.data());
            ASSERT_EQ(a, b) << "operation " << op;
        } else {
            remote.initialise(random() % 100);
            local.initialise(random() % 100);
        }
        ASSERT_EQ(remote.link().state(), local.link().state()) << "operation " << op;
    }
}

TEST_F(RemoteLink, FewRoundTripsPerScan)
{
    remote.setPins(PinBank::Upper, 1);
    const auto roundTrips = [&](auto &&run) {
        const std::uint64_t before = link().roundTrips();
        run();
        return link().roundTrips() - before;
    };
    // The console's blind interrogation scan: one round trip.
    EXPECT_EQ(roundTrips([&] { remote.scan(false, BitVector(544, true), TapState::RunTestIdle); }), 1u);
    // A full-size read: its 1.5 MB of requests stream out while the answers
    // come back, every answer where it belongs; the flush at its end is the
    // one wait.
    local.setPins(PinBank::Upper, 1);
    std::mt19937 random(7);
    const BitVector tdi = RandomBits(random, 524280);
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(remote.scan(false, tdi, TapState::PauseDr), local.scan(false, tdi, TapState::PauseDr));
    EXPECT_EQ(roundTrips([&] { remote.scan(false, tdi, TapState::PauseDr); }), 1u);
    // A sequence goes out as one.
    for (int i = 0; i < 20; ++i)
        remote.sequence().add({zeqlib::ScanKind::WriteRead, i % 2 == 0, BitVector(100, true), TapState::RunTestIdle});
    std::vector<std::uint8_t> data(remote.sequence().readBytes());
    EXPECT_EQ(roundTrips([&] { remote.execute(data.data()); }), 1u);
    // Pulses need no answers but the one that confirms them.
    EXPECT_EQ(roundTrips([&] { remote.clockPulses(1000000); }), 1u);
}

// What goes over the wire for an initialisation, a read, a loop-back scan
// and the close.
TEST_F(RemoteLink, BytesOnTheWire)
{
    remote.setPins(PinBank::Upper, 1); // TRST released
    remote.scan(false, BitVector(3, true), TapState::RunTestIdle);
    remote.setLoopback(true);
    EXPECT_EQ(remote.scan(true, BitVector::fromUint(0b10, 2), TapState::RunTestIdle), BitVector::fromUint(0b10, 2));
    remote.close();
    for (int i = 0; i < 200 && target.received().back() != 'Q'; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string init = "t"
                             "37"
                             "37"
                             "37"
                             "37"
                             "37"
                             "R"; // TRST asserted, five clocks TMS high, a check
    const std::string release = "r"
                                "R";
    const std::string read = "15"
                             "37"
                             "15"
                             "15" // Test-Logic-Reset to Shift-DR
                             "1R5"
                             "1R5"
                             "3R7" // three bits, TMS high with the last
                             "37"
                             "15";                             // Exit1-DR to Run-Test/Idle
    EXPECT_EQ(target.received(), init + release + read + "Q"); // nothing for loop-back
}

TEST(RemoteLinkFailures, RefusedSilentAndLost)
{
    std::string error;
    const std::uint16_t unused = rbbtest::UnusedPort();
    Adapter refused(RemoteSpec(unused));
    EXPECT_FALSE(refused.open(1, error));
    EXPECT_EQ(error, "Remote: cannot connect to the remote_bitbang target at 127.0.0.1:" + std::to_string(unused) +
                         " (Connection refused)");
    EXPECT_FALSE(refused.isOpen());

    rbbtest::SilentTarget silent;
    zeqsim::AdapterSpec setup = RemoteSpec(silent.port());
    setup.remote->timeoutMs = 100;
    Adapter quiet(setup);
    ASSERT_TRUE(quiet.open(1, error)) << error;
    try {
        quiet.initialise(0);
        ADD_FAILURE() << "a target that never answers was taken for one";
    } catch (const zeqlib::LinkError &e) {
        EXPECT_EQ(std::string(e.what()), "Remote: remote_bitbang target at 127.0.0.1:" + std::to_string(silent.port()) +
                                             ": no answer within 100 ms");
    }
    EXPECT_TRUE(quiet.linkFailed());
    EXPECT_THROW(quiet.scan(false, BitVector(8, true), TapState::RunTestIdle), zeqlib::LinkError);
    quiet.close();
    EXPECT_FALSE(quiet.linkFailed());
}

// A target that sends text instead of answers: its first line is the
// reason, found at open when it is there already, else at the first call
// that talks to the target.
TEST(RemoteLinkFailures, TextInsteadOfAnswers)
{
    struct Case {
        std::string sent;
        std::string reason;
    };
    const Case cases[] = {
        {zeqrbb::BusyLine, "zeqjtag-rbb-server: busy: another host is connected; try again later"},
        {"HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {std::string(300, 'x'), std::string(zeqlib::RemoteBitbangLink::MaxReasonBytes, 'x')},
    };
    for (const Case &c : cases) {
        rbbtest::SilentTarget refusing(c.sent);
        Adapter adapter(RemoteSpec(refusing.port()));
        for (int attempt = 0; attempt < 5; ++attempt) {
            std::string reason;
            try {
                std::string error;
                ASSERT_TRUE(adapter.open(1, error)) << error;
                adapter.initialise(0);
            } catch (const zeqlib::LinkError &e) {
                reason = e.what();
            }
            EXPECT_EQ(reason, "Remote: remote_bitbang target at 127.0.0.1:" + std::to_string(refusing.port()) + ": " +
                                  c.reason);
            adapter.close();
        }
    }
}

} // namespace
