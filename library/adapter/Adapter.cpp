#include "adapter/Adapter.h"

#include "adapter/ChainLink.h"
#include "adapter/RemoteBitbangLink.h"

#include <utility>

namespace zeqlib {

using zeqsim::BitVector;
using zeqsim::PinBank;
using zeqsim::TapState;

namespace {

std::unique_ptr<JtagLink> makeLink(zeqsim::AdapterSpec &setup)
{
    if (setup.remote)
        return std::make_unique<RemoteBitbangLink>(setup.name, std::move(*setup.remote));
    return std::make_unique<ChainLink>(zeqsim::Chain(std::move(setup.chain), setup.tdoIdle, setup.board), std::move(setup.record),
                                       "recorded by libzeqjtag from adapter " + setup.name);
}

} // namespace

Adapter::Adapter(zeqsim::AdapterSpec setup)
    : name_(setup.name), location_(setup.location), trst_(setup.trst), link_(makeLink(setup))
{
    applyTrst();
}

std::int32_t Adapter::frequency(std::uint32_t divisor)
{
    return static_cast<std::int32_t>(BaseClockHz / (std::int64_t{divisor} + 1));
}

bool Adapter::open(std::int32_t handle, std::string &error)
{
    if (!link_->connect(error))
        return false;
    handle_ = handle;
    initialised_ = false;
    return true;
}

void Adapter::close()
{
    link_->disconnect();
    handle_ = 0;
    initialised_ = false;
    sequence_.clear();
}

void Adapter::initialise(std::uint32_t divisor)
{
    initialised_ = false;
    divisor_ = divisor;
    lowerPins_ = 0;
    upperPins_ = 0;
    applyTrst();
    loopback_ = false;
    link_->resetByTms();
    link_->flush();
    initialised_ = true;
}

std::uint8_t Adapter::pins(PinBank bank) const
{
    return bank == PinBank::Lower ? lowerPins_ : upperPins_;
}

void Adapter::setPins(PinBank bank, std::uint8_t levels)
{
    (bank == PinBank::Lower ? lowerPins_ : upperPins_) = levels & 0x0F;
    applyTrst();
    link_->flush();
}

void Adapter::applyTrst()
{
    if (trst_) {
        const bool high = (pins(trst_->bank) >> (trst_->pin - 1)) & 1;
        link_->setTrst(!high);
    }
}

void Adapter::queueScan(bool instructionRegister, const BitVector &tdi, TapState exitState, BitVector *tdo)
{
    // A remote target sees nothing of a loop-back scan.
    if (loopback_ && link_->remote())
        return;
    link_->moveTo(instructionRegister ? TapState::ShiftIr : TapState::ShiftDr);
    link_->shift(tdi, true, loopback_ ? nullptr : tdo);
    link_->moveTo(exitState);
}

BitVector Adapter::scan(bool instructionRegister, const BitVector &tdi, TapState exitState, bool readTdo)
{
    BitVector tdo;
    queueScan(instructionRegister, tdi, exitState, readTdo ? &tdo : nullptr);
    link_->flush();
    return loopback_ ? tdi : tdo;
}

void Adapter::clockPulses(std::uint64_t count)
{
    link_->idleClocks(count, true);
    link_->flush();
}

void Adapter::clockTms(const std::vector<bool> &tms)
{
    link_->clockTms(tms);
    link_->flush();
}

void Adapter::emptyScan(bool instructionRegister, TapState exitState)
{
    if (loopback_ && link_->remote())
        return;
    link_->moveTo(instructionRegister ? TapState::CaptureIr : TapState::CaptureDr);
    link_->clockTms({true});
    link_->moveTo(exitState);
    link_->flush();
}

void Adapter::execute(std::uint8_t *readData)
{
    // Queued together, so a remote target gets the whole sequence in as few
    // round trips as its length allows.
    const std::vector<ScanCommand> &commands = sequence_.commands();
    std::vector<BitVector> tdo(commands.size());
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const ScanCommand &command = commands[i];
        queueScan(command.instructionRegister, command.tdi, command.exitState,
                  command.returnsData() ? &tdo[i] : nullptr);
    }
    link_->flush();
    std::size_t offset = 0;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const ScanCommand &command = commands[i];
        if (command.returnsData()) {
            (loopback_ ? command.tdi : tdo[i]).toBytes(readData + offset);
            offset += command.readBytes();
        }
    }
}

} // namespace zeqlib
