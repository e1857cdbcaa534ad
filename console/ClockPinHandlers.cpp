// Clock, loop-back, general-purpose pins and clock pulses.
#include "MainWindow.h"

#include "MaskedNumericField.h"
#include "TapStates.h"
#include "ZEQJTAGDllInterface.h"

#include <QThread>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace {

constexpr std::uint32_t MinClockPulses = ZEQ_MIN_CLOCK_PULSES;
constexpr std::uint32_t MaxClockPulses = ZEQ_MAX_CLOCK_PULSES;

// Pin 4 first, as the check boxes stand in the window.
std::string PinText(const TGpioPins &pins)
{
    std::string text;
    for (ZEQ_BOOL pin : {pins.Pin4, pins.Pin3, pins.Pin2, pins.Pin1})
        text += pin != ZEQ_FALSE ? '1' : '0';
    return text;
}

TGpioPins PinsFrom(const QCheckBox *pin1, const QCheckBox *pin2, const QCheckBox *pin3, const QCheckBox *pin4)
{
    return {LibraryBool(pin1->isChecked()), LibraryBool(pin2->isChecked()), LibraryBool(pin3->isChecked()),
            LibraryBool(pin4->isChecked())};
}

// Log lines show the divisor as the 32-bit value passed, in signed decimal.
int Signed32(std::uint32_t value)
{
    return static_cast<std::int32_t>(value);
}

// The divisor field's low 32 bits, or the conversion error logged.
std::optional<std::uint32_t> ClockDivisor(TfrmJtagTest &window)
{
    const std::optional<std::int64_t> value = FieldValue(*window.mskClockDivisor);
    if (!value) {
        window.Log(QStringLiteral("ClockDivisor conversion error"));
        return std::nullopt;
    }
    return Low32(*value);
}

} // namespace

void TfrmJtagTest::btnJTAG_InitDeviceClick()
{
    const std::optional<std::uint32_t> divisor = ClockDivisor(*this);
    if (!divisor)
        return;
    const ZEQ_STATUS status = CallLibrary(JTAG_InitDevice, SelectedHandle(), *divisor);
    if (status == ZEQ_SUCCESS)
        Logf("JTAG_InitDevice: Initialized with clock divisor of %d", Signed32(*divisor));
    else
        LogError("JTAG_InitDevice", status);
}

void TfrmJtagTest::btnJTAG_GetClockClick()
{
    const std::optional<std::uint32_t> divisor = ClockDivisor(*this);
    if (!divisor)
        return;
    std::int32_t frequency = 0;
    const ZEQ_STATUS status = CallLibrary(JTAG_GetClock, *divisor, &frequency);
    if (status == ZEQ_SUCCESS)
        Logf("JTAG_GetClock: Clock divisor %d equals %d Hz", Signed32(*divisor), frequency);
    else
        LogError("JTAG_GetClock", status);
}

void TfrmJtagTest::btnJTAG_SetClockClick()
{
    const std::optional<std::uint32_t> divisor = ClockDivisor(*this);
    if (!divisor)
        return;
    std::int32_t frequency = 0;
    const ZEQ_STATUS status = CallLibrary(JTAG_SetClock, SelectedHandle(), *divisor, &frequency);
    if (status == ZEQ_SUCCESS)
        Logf("JTAG_SetClock: Clock has been set to divisor %d (== %d Hz)", Signed32(*divisor), frequency);
    else
        LogError("JTAG_SetClock", status);
}

void TfrmJtagTest::btnJTAG_SetLoopbackClick()
{
    const bool on = chkLoopback->isChecked();
    const ZEQ_STATUS status = CallLibrary(JTAG_SetLoopback, SelectedHandle(), LibraryBool(on));
    if (status != ZEQ_SUCCESS)
        LogError("JTAG_SetLoopback", status);
    else if (on)
        Log(QStringLiteral("JTAG_SetLoopback: Loopback set on"));
    else
        Log(QStringLiteral("JTAG_SetLoopback: Loopback set off"));
}

void TfrmJtagTest::btnJTAG_GetGPIOsClick()
{
    const bool upperBank = chkUpperGpios->isChecked();
    const bool lowerBank = chkLowerGpios->isChecked();
    TGpioPins lower{};
    TGpioPins upper{};
    const ZEQ_STATUS status =
        CallLibrary(JTAG_GetGPIOs, SelectedHandle(), LibraryBool(lowerBank), &lower, LibraryBool(upperBank), &upper);
    if (status != ZEQ_SUCCESS) {
        LogError("JTAG_GetGPIOs", status);
        return;
    }
    Log(QStringLiteral("JTAG_GetGPIOs:"));
    if (upperBank)
        Logf("  Upper pins: %s", PinText(upper).c_str());
    if (lowerBank)
        Logf("  Lower pins: %s", PinText(lower).c_str());
}

void TfrmJtagTest::btnJTAG_SetGPIOsClick()
{
    // Both records follow their pin boxes; the bank boxes only say which the library applies.
    const TGpioPins lower = PinsFrom(chkLower1, chkLower2, chkLower3, chkLower4);
    const TGpioPins upper = PinsFrom(chkUpper1, chkUpper2, chkUpper3, chkUpper4);
    const ZEQ_STATUS status = CallLibrary(JTAG_SetGPIOs, SelectedHandle(), LibraryBool(chkLowerGpios->isChecked()),
                                          &lower, LibraryBool(chkUpperGpios->isChecked()), &upper);
    if (status == ZEQ_SUCCESS)
        Log(QStringLiteral("JTAG_SetGPIOs: Pins set"));
    else
        LogError("JTAG_SetGPIOs", status);
}

void TfrmJtagTest::btnJTAG_GenerateClockPulsesClick()
{
    const std::optional<std::int64_t> value = FieldValue(*mskClockPulses);
    if (!value) {
        Log(QStringLiteral("Clock pulses to output conversion error"));
        return;
    }
    // A negative entry wraps far above the bound.
    const std::uint32_t pulses = Low32(*value);
    if (pulses < MinClockPulses || pulses > MaxClockPulses) {
        Logf("JTAG_GenerateClockPulses: Nothing to generate (must be in range %u..%u)", MinClockPulses, MaxClockPulses);
        return;
    }
    const ZEQ_STATUS status = CallLibrary(JTAG_GenerateClockPulses, SelectedHandle(), pulses);
    if (status == ZEQ_SUCCESS)
        Logf("JTAG_GenerateClockPulses: %d JTAG clock pulses generated", Signed32(pulses));
    else
        LogError("JTAG_GenerateClockPulses", status);
}

// For adapters whose first upper pin drives the target's TRST: initialise,
// release TRST, then clock the TAP into Test-Logic-Reset.
void TfrmJtagTest::btnOpenOCD_JTAG_InitdeviceClick()
{
    // Goes on whatever the initialisation says: releasing TRST is worth trying anyway.
    btnJTAG_InitDeviceClick();
    QThread::msleep(TrstSettleMilliseconds);

    const TGpioPins lower{}; // not applied: the lower-bank flag is false
    const TGpioPins upper{ZEQ_TRUE, ZEQ_FALSE, ZEQ_FALSE, ZEQ_FALSE};
    ZEQ_STATUS status = CallLibrary(JTAG_SetGPIOs, SelectedHandle(), ZEQ_FALSE, &lower, ZEQ_TRUE, &upper);
    if (status != ZEQ_SUCCESS) {
        LogError("JTAG_SetGPIOs", status);
        return;
    }
    // Two data-register bits are enough to clock the TAP; what they hold is not used.
    std::array<std::uint8_t, 4> readData{};
    std::uint32_t bytesRead = 0;
    status =
        CallLibrary(JTAG_Read, SelectedHandle(), ZEQ_FALSE, 2, readData.data(), &bytesRead, ZEQ_TAP_TEST_LOGIC_RESET);
    if (status == ZEQ_SUCCESS)
        Log(QStringLiteral("JTAG_Read: OpenOCD TRST de-asserted (first high GPIO pin)"));
    else
        LogError("JTAG_Read", status);
}
