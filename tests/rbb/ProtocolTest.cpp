// The pieces of remote_bitbang without a connection: the byte codes, the
// target end applied to a chain, "HOST:PORT" in the configuration, and the
// server's command line.

#include "remote/Protocol.h"
#include "ServerOptions.h"
#include "TargetSession.h"
#include "config/SimConfig.h"
#include "sim/SvfRecorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using zeqsim::Chain;
using zeqsim::DeviceSpec;
using zeqsim::TapState;

namespace {

std::vector<DeviceSpec> MixedChain()
{
    DeviceSpec dp;
    dp.irLength = 4;
    dp.idcode = 0x4BA00477;
    dp.idcodeOpcode = 0b1110;
    DeviceSpec buffer;
    buffer.irLength = 8;
    buffer.irCapture = 0b10000001;
    DeviceSpec fpga;
    fpga.irLength = 6;
    fpga.idcode = 0x0362D093;
    fpga.idcodeOpcode = 0b001001;
    zeqsim::DataRegisterSpec user;
    user.opcode = 0b000010;
    user.length = 300;
    user.captureLast = true;
    fpga.registers.push_back(user);
    return {dp, buffer, fpga};
}

TEST(RbbProtocol, ByteCodes)
{
    EXPECT_EQ(zeqrbb::PinsByte(false, false, false), '0');
    EXPECT_EQ(zeqrbb::PinsByte(false, false, true), '1');
    EXPECT_EQ(zeqrbb::PinsByte(false, true, false), '2');
    EXPECT_EQ(zeqrbb::PinsByte(true, false, false), '4');
    EXPECT_EQ(zeqrbb::PinsByte(true, true, true), '7');
    EXPECT_EQ(zeqrbb::ResetByte(false, false), 'r');
    EXPECT_EQ(zeqrbb::ResetByte(false, true), 's');
    EXPECT_EQ(zeqrbb::ResetByte(true, false), 't');
    EXPECT_EQ(zeqrbb::ResetByte(true, true), 'u');

    char bytes[3];
    ASSERT_EQ(zeqrbb::EncodeClock(bytes, true, false, true), 3u);
    EXPECT_EQ(std::string(bytes, 3), "2R6");
    ASSERT_EQ(zeqrbb::EncodeClock(bytes, false, true, false), 2u);
    EXPECT_EQ(std::string(bytes, 2), "15");
}

// The byte stream of random clocks, each sampled or not, with bytes a
// target must ignore in between, answers exactly what stepping the same
// chain directly gives; and leaves it in the same state.
TEST(RbbTargetSession, AnswersAsTheChainSteps)
{
    Chain served(MixedChain());
    Chain reference(MixedChain());
    zeqrbb::TargetSession session(served);
    std::mt19937 random(7);
    std::string stream;
    std::string expected;
    for (int i = 0; i < 20000; ++i) {
        // Mostly TMS low, so that scans get long enough to pass data through.
        const bool tms = random() % 8 == 0;
        const bool tdi = random() % 2;
        const bool sample = random() % 3 != 0;
        char bytes[3];
        stream.append(bytes, zeqrbb::EncodeClock(bytes, tms, tdi, sample));
        const bool tdo = reference.step(tms, tdi);
        if (sample)
            expected.push_back(tdo ? '1' : '0');
        if (random() % 50 == 0)
            stream += "Bb\n xZ"; // blink, and bytes no target knows
    }
    std::string answers;
    // In uneven pieces, as reads would deliver them.
    for (std::size_t at = 0; at < stream.size();) {
        const std::size_t n = std::min<std::size_t>(stream.size() - at, 1 + random() % 5000);
        EXPECT_TRUE(session.feed(stream.data() + at, n, answers));
        at += n;
    }
    EXPECT_EQ(answers, expected);
    EXPECT_EQ(served.state(), reference.state());
    EXPECT_EQ(session.clocks(), 20000u);
}

// Long runs of unsampled clocks go through Chain::idleClocks; what comes
// out afterwards must be what clock-by-clock stepping gives.
TEST(RbbTargetSession, LongIdleRunsMatchStepping)
{
    for (const std::vector<bool> &walk : {std::vector<bool>{false},                              // Run-Test/Idle
                                          std::vector<bool>{false, true, false, false},          // Shift-DR
                                          std::vector<bool>{false, true, true, false, false}}) { // Shift-IR
        for (std::uint64_t count : {1u, 64u, 65u, 299u, 100000u}) {
            Chain served(MixedChain());
            Chain reference(MixedChain());
            zeqrbb::TargetSession session(served);
            std::string stream;
            for (bool tms : walk) {
                stream += zeqrbb::PinsByte(false, tms, true);
                stream += zeqrbb::PinsByte(true, tms, true);
                reference.step(tms, true);
            }
            for (std::uint64_t i = 0; i < count; ++i) {
                stream += "04"; // TDI low
                reference.step(false, false);
            }
            std::string expected;
            for (int i = 0; i < 400; ++i) {
                stream += "1R5";
                expected.push_back(reference.step(false, true) ? '1' : '0');
            }
            std::string answers;
            session.feed(stream.data(), stream.size(), answers);
            EXPECT_EQ(answers, expected) << walk.size() << " walk clocks, " << count << " idle";
        }
    }
}

// What a host does, recorded at the target end, is what the same clocks
// stepped one by one record: the session's bulk runs of idle clocks and of
// read scans, TRST, and pieces of every size.
TEST(RbbTargetSession, RecordsWhatSteppingRecords)
{
    Chain served(MixedChain());
    Chain reference(MixedChain());
    std::string servedText, referenceText;
    {
        zeqsim::SvfRecorder servedRecorder([&](std::string_view t) { servedText += t; });
        zeqsim::SvfRecorder referenceRecorder([&](std::string_view t) { referenceText += t; });
        served.setObserver(&servedRecorder);
        reference.setObserver(&referenceRecorder);
        std::mt19937 random(11);
        std::string stream;
        const auto clock = [&](bool tms, bool tdi, bool sample) {
            char bytes[3];
            stream.append(bytes, zeqrbb::EncodeClock(bytes, tms, tdi, sample));
            reference.step(tms, tdi);
        };
        for (int i = 0; i < 20000; ++i) {
            clock(random() % 8 == 0, random() % 2, random() % 3 == 0);
            if (random() % 500 == 0) {
                // A long run, unsampled or read: held back and applied in bulk.
                const bool tdi = random() % 2, sample = random() % 2;
                for (int k = 0; k < 300; ++k)
                    clock(false, tdi, sample);
            }
            if (random() % 2000 == 0) {
                stream += "tr";
                reference.setResetHeld(true);
                reference.setResetHeld(false);
            }
        }
        zeqrbb::TargetSession session(served);
        std::string answers;
        for (std::size_t at = 0; at < stream.size();) {
            const std::size_t n = std::min<std::size_t>(stream.size() - at, 1 + random() % 5000);
            EXPECT_TRUE(session.feed(stream.data() + at, n, answers));
            at += n;
        }
        referenceRecorder.sessionEnded(); // as the session's end does for the served one
    }
    EXPECT_EQ(servedText, referenceText);
    EXPECT_NE(servedText.find("TRST ON;\nTRST OFF;\n"), std::string::npos);
    EXPECT_NE(servedText.find("SDR "), std::string::npos);
    EXPECT_NE(servedText.find("RUNTEST IDLE "), std::string::npos);
}

// Each request's complete statements are in the file when it has been
// served, so a server killed between requests leaves them; clocks still
// being counted follow when the host leaves.
TEST(RbbTargetSession, ARecordingIsOnDiskAfterEachRequest)
{
    const std::string path = ::testing::TempDir() + "zeq_rbb_recording.svf";
    const auto contents = [&] {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    DeviceSpec device;
    device.irLength = 8;
    device.idcode = 0x1A2B3C4D;
    device.idcodeOpcode = 0xE0;
    Chain chain({device});
    std::string error;
    auto recorder = zeqsim::SvfRecorder::toFile(path, "", error);
    ASSERT_TRUE(recorder) << error;
    chain.setObserver(recorder.get());
    const auto clocks = [](std::initializer_list<bool> tms, std::uint8_t tdi = 0) {
        std::string bytes;
        std::size_t k = 0;
        for (bool level : tms) {
            bytes += zeqrbb::PinsByte(false, level, (tdi >> k) & 1u);
            bytes += zeqrbb::PinsByte(true, level, (tdi >> k++) & 1u);
        }
        return bytes;
    };
    std::string answers;
    {
        zeqrbb::TargetSession session(chain);
        const std::string scan = clocks({false, true, true, false, false}) + // to Shift-IR
                                 clocks({false, false, false, false, false, false, false, true}, 0xE0) +
                                 clocks({true, false}) + "R"; // Update-IR, Run-Test/Idle
        session.feed(scan.data(), scan.size(), answers);
        EXPECT_EQ(contents(), "STATE IDLE;\nSIR 8 TDI (E0) TDO (01);\n");
        std::string idle;
        for (int i = 0; i < 100; ++i)
            idle += clocks({false});
        session.feed(idle.data(), idle.size(), answers);
        EXPECT_EQ(contents(), "STATE IDLE;\nSIR 8 TDI (E0) TDO (01);\n");
    }
    EXPECT_EQ(contents(), "STATE IDLE;\nSIR 8 TDI (E0) TDO (01);\nRUNTEST IDLE 100 TCK;\n");
    recorder.reset();
    std::remove(path.c_str());
}

TEST(RbbTargetSession, ResetQuitAndBlink)
{
    Chain chain(MixedChain(), false);
    zeqrbb::TargetSession session(chain);
    std::string answers;
    // TRST asserted: Test-Logic-Reset whatever TMS does, TDO at its idle level.
    session.feed("t0426R", 6, answers);
    EXPECT_TRUE(chain.resetHeld());
    EXPECT_EQ(chain.state(), TapState::TestLogicReset);
    EXPECT_EQ(answers, "0");
    // Released, with SRST asserted (the chain does not see it).
    session.feed("s04BR", 5, answers);
    EXPECT_FALSE(chain.resetHeld());
    EXPECT_TRUE(session.srstAsserted());
    EXPECT_TRUE(session.blinking());
    EXPECT_EQ(chain.state(), TapState::RunTestIdle);
    // 'Q' ends the session; what follows is not applied.
    EXPECT_FALSE(session.feed("Q2604", 5, answers));
    EXPECT_EQ(chain.state(), TapState::RunTestIdle);
    EXPECT_EQ(answers, "00");
}

TEST(RbbTargetSession, NewConnectionReleasesTrstAndKeepsTheTapState)
{
    Chain chain(MixedChain());
    {
        zeqrbb::TargetSession first(chain);
        std::string answers;
        first.feed("0426t", 5, answers); // Select-DR-Scan, then TRST
    }
    EXPECT_TRUE(chain.resetHeld());
    zeqrbb::TargetSession second(chain);
    EXPECT_FALSE(chain.resetHeld());
    EXPECT_EQ(chain.state(), TapState::TestLogicReset);
}

TEST(RbbRemoteTarget, HostAndPort)
{
    struct Case {
        const char *text;
        const char *host; // null: refused
        unsigned port;
    };
    const Case cases[] = {
        {"127.0.0.1:4444", "127.0.0.1", 4444},
        {"localhost:1", "localhost", 1},
        {"sim.example:65535", "sim.example", 65535},
        {"[::1]:9824", "::1", 9824},
        {"", nullptr, 0},
        {"127.0.0.1", nullptr, 0},
        {":4444", nullptr, 0},
        {"host:", nullptr, 0},
        {"host:0", nullptr, 0},
        {"host:65536", nullptr, 0},
        {"host:123456", nullptr, 0},
        {"host:-1", nullptr, 0},
        {"host:44a", nullptr, 0},
        {"::1:4444", nullptr, 0},
        {"[::1]", nullptr, 0},
        {"[]:4444", nullptr, 0},
        {"a host:4444", nullptr, 0},
    };
    for (const Case &c : cases) {
        const auto target = zeqsim::ParseRemoteTarget(c.text);
        if (!c.host) {
            EXPECT_FALSE(target) << c.text;
            continue;
        }
        ASSERT_TRUE(target) << c.text;
        EXPECT_EQ(target->host, c.host);
        EXPECT_EQ(target->port, c.port);
        EXPECT_EQ(target->timeoutMs, zeqsim::DefaultRemoteTimeoutMs);
        EXPECT_EQ(zeqsim::RemoteTargetText(*target), c.text);
    }
}

std::string Adapter(const std::string &keys)
{
    return R"({"adapters": [{"name": "R", "location": 1)" + keys + "}]}";
}

TEST(RbbConfig, RemoteAdapterEntries)
{
    const zeqsim::SimConfig plain = zeqsim::ParseSimConfig(Adapter(R"(, "remote_bitbang": "127.0.0.1:4444")"));
    ASSERT_TRUE(plain.ok()) << plain.error;
    ASSERT_TRUE(plain.adapters[0].remote);
    EXPECT_EQ(plain.adapters[0].remote->port, 4444);
    EXPECT_EQ(plain.adapters[0].remote->timeoutMs, 5000u);
    EXPECT_TRUE(plain.adapters[0].chain.empty());

    const zeqsim::SimConfig timed =
        zeqsim::ParseSimConfig(Adapter(R"(, "remote_bitbang": "[::1]:1", "timeout_ms": 250, "trst": "upper1")"));
    ASSERT_TRUE(timed.ok()) << timed.error;
    EXPECT_EQ(timed.adapters[0].remote->timeoutMs, 250u);
    EXPECT_TRUE(timed.adapters[0].trst);

    struct Fault {
        const char *keys;
        const char *error;
    };
    const Fault faults[] = {
        {R"(, "remote_bitbang": "127.0.0.1:4444", "chain": [])",
         "adapters[0]: \"chain\" and \"remote_bitbang\" exclude each other: the chain of a remote_bitbang target is "
         "wherever that target runs"},
        {R"(, "remote_bitbang": "127.0.0.1:4444", "tdo_idle": 0)",
         "adapters[0]: \"tdo_idle\" describes a simulated chain, not a remote_bitbang target"},
        {R"(, "timeout_ms": 100)", "adapters[0]: \"timeout_ms\" needs \"remote_bitbang\""},
        {R"(, "remote_bitbang": 4444)", "adapters[0].remote_bitbang: must be a string \"HOST:PORT\""},
        {R"(, "remote_bitbang": "127.0.0.1:0")",
         "adapters[0].remote_bitbang: \"127.0.0.1:0\" is not HOST:PORT with a port from 1 to 65535"},
        {R"(, "remote_bitbang": "h:1", "timeout_ms": 0)", "adapters[0].timeout_ms: must be at least 1"},
        {R"(, "remote_bitbang": "h:1", "timeout_ms": 600001)", "adapters[0].timeout_ms: must be at most 600000"},
    };
    for (const Fault &f : faults)
        EXPECT_EQ(zeqsim::ParseSimConfig(Adapter(f.keys)).error, f.error) << f.keys;
}

// Each option's value as the next argument or after '='.
TEST(RbbServerArguments, Parsing)
{
    std::string error;
    bool help = false;
    const std::vector<std::vector<std::string>> spellings = {
        {"--config", "c.json", "--adapter", "ZW4402D B", "--port", "0", "--listen", "::1", "--record", "r.svf"},
        {"--config=c.json", "--adapter=ZW4402D B", "--port=0", "--listen=::1", "--record=r.svf"},
        {"--config=c.json", "--adapter", "ZW4402D B", "--port=0", "--listen", "::1", "--record", "r.svf"}};
    std::optional<zeqrbb::ServerOptions> options;
    for (const auto &args : spellings) {
        options = zeqrbb::ParseServerArguments(args, error, help);
        ASSERT_TRUE(options) << error;
        EXPECT_EQ(options->configPath, "c.json");
        EXPECT_EQ(options->adapter, "ZW4402D B");
        EXPECT_EQ(options->port, 0);
        EXPECT_EQ(options->listenAddress, "::1");
        EXPECT_EQ(options->recordPath, "r.svf");
    }
    // The value runs to the end of the argument, '=' and blanks included.
    options = zeqrbb::ParseServerArguments({"--adapter=a=b c"}, error, help);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->adapter, "a=b c");

    options = zeqrbb::ParseServerArguments({"--adapter", "A"}, error, help);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->listenAddress, "127.0.0.1"); // loopback unless told otherwise
    EXPECT_EQ(options->port, zeqrbb::DefaultPort);
    EXPECT_TRUE(options->configPath.empty());
    EXPECT_TRUE(options->recordPath.empty());

    const std::vector<std::vector<std::string>> bad = {{},
                                                       {"--adapter"},
                                                       {"--adapter", "A", "--port", "65536"},
                                                       {"--adapter", "A", "--port", "x"},
                                                       {"--adapter", "A", "extra"},
                                                       {"--adapter=A", "--port="},
                                                       {"--adapter=A", "--port=1x"},
                                                       {"--adapter=A", "--record="},
                                                       {"--adapter=A", "--verbose=1"},
                                                       {"--adapter=A", "-port=1"}};
    for (const auto &args : bad) {
        error.clear();
        EXPECT_FALSE(zeqrbb::ParseServerArguments(args, error, help));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(zeqrbb::ParseServerArguments({"--adapter=A", "--listen=::1", "--verbose=1"}, error, help));
    EXPECT_EQ(error, "unknown argument \"--verbose=1\"");
    EXPECT_FALSE(zeqrbb::ParseServerArguments({"--help"}, error, help));
    EXPECT_TRUE(help);
}

TEST(RbbServerArguments, ServedChain)
{
    std::string error;
    zeqrbb::ServerOptions options;
    options.adapter = "ZW4402D B";
    const auto chain = zeqrbb::LoadServedChain(options, error);
    ASSERT_TRUE(chain) << error;
    EXPECT_EQ(chain->size(), 4u);

    options.adapter = "nobody";
    EXPECT_FALSE(zeqrbb::LoadServedChain(options, error));
    EXPECT_EQ(error, "no adapter named \"nobody\"; the adapters are \"ZW4402D A\", \"ZW4402D B\"");
}

} // namespace
