#pragma once

#include "adapter/CommandSequence.h"
#include "adapter/JtagLink.h"
#include "config/SimConfig.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zeqlib {

// One ZW4402D adapter: identity, clock, pins, loop-back and the JTAG link
// to its target, a simulated chain or a remote_bitbang target. Arguments
// are checked by the caller. Calls that use the link throw LinkError when a
// remote target is lost; linkFailed() then stays true until the next open.
class Adapter {
public:
    static constexpr std::int32_t BaseClockHz = 6000000;

    explicit Adapter(zeqsim::AdapterSpec setup);

    const std::string &name() const { return name_; }
    std::int32_t location() const { return location_; }
    static std::int32_t frequency(std::uint32_t divisor);

    bool isOpen() const { return handle_ != 0; }
    std::int32_t handle() const { return handle_; }
    // A new session: not initialised until initialise(). Connects a remote
    // target; false, with error set, when it cannot.
    bool open(std::int32_t handle, std::string &error);
    // Ends the session and drops its command sequence.
    void close();
    bool linkFailed() const { return link_->failed(); }

    bool initialised() const { return initialised_; }
    // Divisor, every pin low, loop-back off, every TAP to Test-Logic-Reset.
    void initialise(std::uint32_t divisor);
    std::uint32_t divisor() const { return divisor_; }
    void setDivisor(std::uint32_t divisor) { divisor_ = divisor; }
    bool loopback() const { return loopback_; }
    void setLoopback(bool on) { loopback_ = on; }

    // Pin k of a bank is bit k - 1.
    std::uint8_t pins(zeqsim::PinBank bank) const;
    void setPins(zeqsim::PinBank bank, std::uint8_t levels);

    // One scan as ScanCommand describes it; returns TDO, one bit per TDI bit
    // (nothing when readTdo is false and the target is remote).
    zeqsim::BitVector scan(bool instructionRegister, const zeqsim::BitVector &tdi, zeqsim::TapState exitState,
                           bool readTdo = true);
    // TCK pulses with TMS low and TDI high.
    void clockPulses(std::uint64_t count);
    // One clock per TMS level, TDI high (ZEQX_TmsSequence).
    void clockTms(const std::vector<bool> &tms);
    // A scan of no bits: to Capture-IR/DR, straight on to Exit1 with no
    // Shift clock, then to the exit state. Not from a Shift state.
    void emptyScan(bool instructionRegister, zeqsim::TapState exitState);

    CommandSequence &sequence() { return sequence_; }
    // Runs the sequence; the data of each command that returns some starts
    // at a fresh byte. Writes sequence().readBytes() bytes.
    void execute(std::uint8_t *readData);

    JtagLink &link() { return *link_; }

private:
    void applyTrst();
    // Queues one scan on the link; TDO goes to *tdo when given.
    void queueScan(bool instructionRegister, const zeqsim::BitVector &tdi, zeqsim::TapState exitState,
                   zeqsim::BitVector *tdo);

    std::string name_;
    std::int32_t location_;
    std::optional<zeqsim::PinRef> trst_;
    std::unique_ptr<JtagLink> link_;

    std::int32_t handle_ = 0;
    bool initialised_ = false;
    std::uint32_t divisor_ = 0;
    bool loopback_ = false;
    std::uint8_t lowerPins_ = 0;
    std::uint8_t upperPins_ = 0;
    CommandSequence sequence_;
};

} // namespace zeqlib
