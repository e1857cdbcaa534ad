// The console's one window: every button runs one handler, every outcome is a
// line in the log.
#pragma once

#include "BitTextField.h"
#include "zeqjtag.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class LogView;
class MaskedNumericField;
class RadioGroup;
class SelectorComboBox;

class TfrmJtagTest : public QWidget {
    Q_OBJECT

public:
    explicit TfrmJtagTest(QWidget *parent = nullptr);

    // Appends one entry to the log; CR LF inside it starts further lines.
    void Log(const QString &entry);
    // One entry of the console's own text (ASCII).
    void LogLine(std::string_view entry);
    // Several lines as one entry, closed by one empty line that sets it off
    // from the next.
    void LogLines(std::span<const std::string> lines);
    // printf-style entry of the console's own text (ASCII); the library's
    // text enters a line through LibraryString instead.
    void Logf(const char *format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(2, 3);
    // "<entryPoint> error: <status name>"
    void LogError(const char *entryPoint, ZEQ_STATUS status);

    // Window level
    QFrame *pnlTest = nullptr;
    QFrame *pnlHandles = nullptr;
    QFrame *pnlFunctions = nullptr;
    LogView *mmoInfo = nullptr;
    QPushButton *btnExit = nullptr;

    // Library panel
    QPushButton *btnJTAG_GetNumDevices = nullptr;
    QPushButton *btnJTAG_GetDeviceNameLocID = nullptr;
    QPushButton *btnJTAG_Open = nullptr;
    QPushButton *btnJTAG_OpenEx = nullptr;
    QPushButton *btnJTAG_Close = nullptr;
    QPushButton *btnJTAG_GetDllVersion = nullptr;
    QPushButton *btnGetAllErrorCodes = nullptr;
    QPushButton *btnJTAG_GetErrorCodeString = nullptr;
    MaskedNumericField *mskErrorCode = nullptr;

    // Device panel
    SelectorComboBox *cmbDevices = nullptr;
    QFrame *Panel1 = nullptr;
    QPushButton *btnJTAG_SetLoopback = nullptr;
    QCheckBox *chkLoopback = nullptr;
    QPushButton *btnJTAG_GetGPIOs = nullptr;
    QPushButton *btnJTAG_SetGPIOs = nullptr;
    QCheckBox *chkUpperGpios = nullptr;
    QCheckBox *chkUpper4 = nullptr;
    QCheckBox *chkUpper3 = nullptr;
    QCheckBox *chkUpper2 = nullptr;
    QCheckBox *chkUpper1 = nullptr;
    QCheckBox *chkLowerGpios = nullptr;
    QCheckBox *chkLower4 = nullptr;
    QCheckBox *chkLower3 = nullptr;
    QCheckBox *chkLower2 = nullptr;
    QCheckBox *chkLower1 = nullptr;
    QPushButton *btnJTAG_GenerateClockPulses = nullptr;
    MaskedNumericField *mskClockPulses = nullptr;
    QFrame *Panel2 = nullptr;

    // Clock panel
    MaskedNumericField *mskClockDivisor = nullptr;
    QPushButton *btnJTAG_InitDevice = nullptr;
    QPushButton *btnOpenOCD_JTAG_Initdevice = nullptr;
    QPushButton *btnJTAG_GetClock = nullptr;
    QPushButton *btnJTAG_SetClock = nullptr;

    // Scan panel
    SelectorComboBox *cmbTapState = nullptr;
    QPushButton *btnJTAG_Write = nullptr;
    QPushButton *btnJTAG_Read = nullptr;
    QPushButton *btnJTAG_WriteRead = nullptr;
    QPushButton *btnJTAG_ClearCmdSequence = nullptr;
    QPushButton *btnJTAG_AddWriteCmd = nullptr;
    QPushButton *btnJTAG_AddReadCmd = nullptr;
    QPushButton *btnJTAG_AddWriteReadCmd = nullptr;
    QPushButton *btnJTAG_ClearDeviceCmdSequence = nullptr;
    QPushButton *btnJTAG_AddDeviceReadCmd = nullptr;
    QPushButton *btnJTAG_AddDeviceWriteCmd = nullptr;
    QPushButton *btnJTAG_AddDeviceWriteReadCmd = nullptr;
    QPushButton *btnJTAG_ExecuteCmdSequence = nullptr;
    RadioGroup *rgWriteRegister = nullptr;
    BitTextField *edtWrite = nullptr;
    MaskedNumericField *mskReadBits = nullptr;

    // Chain-identification panel
    QPushButton *btnBlindInterrogation = nullptr;
    QFrame *Panel3 = nullptr;
    MaskedNumericField *mskIRLength = nullptr;
    MaskedNumericField *mskIDCODEBitCode = nullptr;
    QPushButton *btnReadIDCODE = nullptr;

    // Creation handler: the first log line, and the library panel hidden when
    // there is no library.
    void FormCreate();

    // Device table
    void btnJTAG_GetNumDevicesClick();
    void btnJTAG_GetDeviceNameLocIDClick();
    void btnJTAG_OpenClick();
    void btnJTAG_OpenExClick();
    void btnJTAG_CloseClick();
    // Clock, loop-back and pins
    void btnJTAG_InitDeviceClick();
    void btnJTAG_GetClockClick();
    void btnJTAG_SetClockClick();
    void btnJTAG_SetLoopbackClick();
    void btnJTAG_GetGPIOsClick();
    void btnJTAG_SetGPIOsClick();
    void btnJTAG_GenerateClockPulsesClick();
    void btnOpenOCD_JTAG_InitdeviceClick();
    // Scans
    void btnJTAG_WriteClick();
    void btnJTAG_ReadClick();
    void btnJTAG_WriteReadClick();
    // Command sequences
    void btnJTAG_ClearCmdSequenceClick();
    void btnJTAG_ClearDeviceCmdSequenceClick();
    void btnJTAG_AddWriteCmdClick();
    void btnJTAG_AddDeviceWriteCmdClick();
    void btnJTAG_AddReadCmdClick();
    void btnJTAG_AddDeviceReadCmdClick();
    void btnJTAG_AddWriteReadCmdClick();
    void btnJTAG_AddDeviceWriteReadCmdClick();
    void btnJTAG_ExecuteCmdSequenceClick();
    // Library information
    void btnJTAG_GetDllVersionClick();
    void btnJTAG_GetErrorCodeStringClick();
    void btnGetAllErrorCodesClick();
    // Chain identification
    void btnReadIDCODEClick();
    void btnBlindInterrogationClick();
    void btnExitClick();

    // Operands shared by the device-level handlers, read afresh for each call.
    // The handle of the row the selected device item was added for; 0 when no
    // item is selected.
    std::int32_t SelectedHandle() const;
    // Item index of the TAP exit state + 1; 0 when no item is selected.
    std::uint32_t SelectedTapExitState() const;
    // True (instruction register) when item 1 of the register group is selected.
    ZEQ_BOOL SelectedRegisterFlag() const;
    // The text of the write-data field, without a copy: it can run to a
    // million characters. Valid until the field is next edited.
    std::u16string_view WriteText() const;
    // "<head> (<text of edtWrite>)", joined without printf formatting.
    void LogWithWriteText(const char *head);
    // "<head> (<bits>)" for a rendered bit text.
    void LogWithBits(const char *head, std::uint32_t bitCount, std::span<std::uint8_t> buffer);

    // Every library call of a handler: run as RunLibraryCall runs it, with
    // what the library writes to its standard error meanwhile logged as
    // entries of their own after the handler's next line.
    template <typename EntryPoint, typename... Arguments>
    ZEQ_STATUS CallLibrary(EntryPoint *entryPoint, Arguments... arguments)
    {
        return RunCall([&] { return entryPoint(arguments...); });
    }

    // The device selector keeps the row number with each item.
    void AddDeviceItem(const QString &caption, int row);
    void ShowDevicePanels();
    void HideDevicePanels();

protected:
    // Enter and the keypad's Enter press the push button they are typed
    // into, as on Windows.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Creates the controls, binds them to their members and their clicks to
    // their handlers.
    void BuildLayout();
    void RunHandler(void (TfrmJtagTest::*handler)());
    ZEQ_STATUS RunCall(const std::function<ZEQ_STATUS()> &call);
    // Logs what the library wrote during its last call, if not yet logged.
    void LogLibraryText();

    // The library's standard error from its last call, one entry per line.
    std::vector<std::string> m_libraryText;
};

// Library booleans as the console passes them.
constexpr ZEQ_BOOL LibraryBool(bool value)
{
    return value ? ZEQ_TRUE : ZEQ_FALSE;
}
