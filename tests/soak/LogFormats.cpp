/*
 * Decides whether a line of the log is one that a given button may produce. The constructor joins
 * small regular expression fragments into a table from control name to line patterns and compiles
 * them once; matches() then tries a line against the patterns of one control, and formats() hands
 * out their text. Each line is judged by itself, so neither the order nor the number of lines is
 * checked. The fragments are namespace-scope objects set up in the order they stand, so a fragment
 * must follow those it uses, and a LogFormats must not be built during the static initialization
 * of another source file.
 */
#include "LogFormats.h"

#include <initializer_list>

namespace {

// A status name in a failure line: one of the console's names of a non-zero
// status, or nothing for a status without a name. Success is never named.
const QString Status = QStringLiteral(
    "(?:ZEQ_INVALID_HANDLE|ZEQ_DEVICE_NOT_FOUND|ZEQ_DEVICE_NOT_OPENED|ZEQ_IO_ERROR|ZEQ_INSUFFICIENT_RESOURCES"
    "|ZEQ_FAILED_TO_COMPLETE_COMMAND|ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG|ZEQ_INVALID_DEVICE_NAME_INDEX"
    "|ZEQ_NULL_DEVICE_NAME_BUFFER_POINTER|ZEQ_DEVICE_NAME_BUFFER_TOO_SMALL|ZEQ_INVALID_DEVICE_NAME"
    "|ZEQ_INVALID_LOCATION_ID|ZEQ_DEVICE_IN_USE|ZEQ_TOO_MANY_DEVICES|ZEQ_INVALID_CLOCK_DIVISOR"
    "|ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER|ZEQ_INVALID_NUMBER_BITS|ZEQ_NULL_WRITE_DATA_BUFFER_POINTER"
    "|ZEQ_INVALID_NUMBER_BYTES|ZEQ_NUMBER_BYTES_TOO_SMALL|ZEQ_INVALID_TAP_CONTROLLER_STATE"
    "|ZEQ_NULL_READ_DATA_BUFFER_POINTER|ZEQ_COMMAND_SEQUENCE_BUFFER_FULL|ZEQ_NULL_READ_CMDS_DATA_BUFFER_POINTER"
    "|ZEQ_NO_COMMAND_SEQUENCE|ZEQ_INVALID_NUMBER_CLOCK_PULSES|ZEQ_NULL_DLL_VERSION_BUFFER_POINTER"
    "|ZEQ_DLL_VERSION_BUFFER_TOO_SMALL|ZEQ_NULL_LANGUAGE_CODE_BUFFER_POINTER"
    "|ZEQ_NULL_ERROR_MESSAGE_BUFFER_POINTER|ZEQ_ERROR_MESSAGE_BUFFER_TOO_SMALL|ZEQ_INVALID_LANGUAGE_CODE"
    "|ZEQ_INVALID_STATUS_CODE)?");

// Checks the form only, not a range: "-1" and "007" pass, "+1" and an empty text do not.
const QString Int = QStringLiteral("-?[0-9]+");
// Any text a line can carry: library names and messages, the user's field.
const QString Text = QStringLiteral(".*");
// A rendered bit text: groups of eight from the right, the leftmost group
// shorter, one blank between groups. Possessive, so that a million bits
// match without backtracking state.
const QString Bits = QStringLiteral("(?:[01]{1,8}+(?: [01]{8})*+)");
// The execute handler renders whole bytes only.
const QString Bytes = QStringLiteral("(?:[01]{8}(?: [01]{8})*+)?");
// One upper-case digit; the pattern that uses it appends the count. In the IDCODE rows Hex{7} and
// an odd last digit stand for 32 bits whose lowest bit is 1: 12345679 passes there, while 12345678
// fits only the "No valid IDCODE" row. The manufacturer's 11 bits are one digit from 0 to 7 (3
// bits) and two full digits (8 bits). That the hexadecimal and the binary text show the same value
// is not checked.
const QString Hex = QStringLiteral("[0-9A-F]");

// Gives, for example, "JTAG_Open error: ZEQ_IO_ERROR". As Status may be empty, "JTAG_Open error: "
// with its trailing blank matches too, but an unlisted name does not. The entry point goes into
// the pattern unescaped, so it must hold no character that is special in a regular expression.
QString Error(const char *entryPoint)
{
    return QLatin1String(entryPoint) + QStringLiteral(" error: ") + Status;
}

// These three lines name no entry point, so the same text is allowed under several buttons, and
// only the table row ties it to one.
const QString BitStringError = QStringLiteral("Error in bit string");
const QString DivisorError = QStringLiteral("ClockDivisor conversion error");
const QString ReadBitsError = QStringLiteral("Bits to read conversion error");

// The brackets and dots of the message are escaped to match literally: the line reads "JTAG_Read:
// Nothing to read (must be in range 2..524280)".
QString NothingToRead(const char *entryPoint)
{
    return QLatin1String(entryPoint) + QStringLiteral(": Nothing to read \\(must be in range 2\\.\\.524280\\)");
}
// What stands between the brackets is not checked, unlike the data that JTAG_Read reports: "(abc)"
// passes here but fails against Bits there.
QString WrittenToBuffer(const char *entryPoint)
{
    return QLatin1String(entryPoint) + QStringLiteral(": JTAG data written to internal buffer \\(") + Text +
           QStringLiteral("\\)");
}
// The fixed wording must agree with the logged line letter for letter, spelling included. The
// write-read rows list this next to WrittenToBuffer, and either line is accepted without the
// other.
QString ReadQueued(const char *entryPoint)
{
    return QLatin1String(entryPoint) + QStringLiteral(": JTAG data to read succesfully put in command buffer");
}

} // namespace

LogFormats::LogFormats()
{
    // Kept apart because two buttons, btnJTAG_InitDevice and btnOpenOCD_JTAG_Initdevice, share
    // these lines. A braced row cannot take in a whole array, so both name the elements one by
    // one; a fourth element would have to be added to both rows.
    const QString initDevice[] = {
        DivisorError,
        QStringLiteral("JTAG_InitDevice: Initialized with clock divisor of ") + Int,
        Error("JTAG_InitDevice"),
    };
    // Every whole number except 0 and 1, which have their own wording in the table: the three
    // branches take negative numbers, 2 to 9, and 10 upwards. "1 ZW4402D devices available" is
    // therefore refused, as is a number with a leading zero such as "02".
    const QString plural = QStringLiteral("(?:-[1-9][0-9]*|[2-9]|[1-9][0-9]+)");
    // The common middle of the JTAG_OpenEx and JTAG_Close lines, for example "Device ('Board')
    // with location 7001". It is no complete line: each row adds its own beginning and end.
    const QString device = QStringLiteral("Device \\('") + Text + QStringLiteral("'\\) with location ") + Int;

    // One row per control, each pattern describing one complete line without anchors, which the
    // loop below adds. Literal brackets, dots and dollar signs must be escaped. Numbers of fixed
    // width are spelled out as ranges: "Status code" takes 00 to 63, and the device numbers of the
    // blind interrogation run from 01 to 999, padded to two digits, so "00" and "1" fail. A
    // handler that gains a new message needs it here, or matches() refuses the line.
    const std::initializer_list<std::pair<const char *, std::vector<QString>>> table = {
        // The library panel
        {"btnJTAG_GetNumDevices",
         {Error("JTAG_GetNumDevices"), QStringLiteral("JTAG_GetNumDevices: no ZW4402D device available"),
          QStringLiteral("JTAG_GetNumDevices: 1 ZW4402D device available"),
          QStringLiteral("JTAG_GetNumDevices: ") + plural + QStringLiteral(" ZW4402D devices available")}},
        {"btnJTAG_GetDeviceNameLocID",
         {QStringLiteral("JTAG_GetDeviceNameLocID: Device number [0-9] is already opened, use JTAG_Close first"),
          QStringLiteral("JTAG_GetDeviceNameLocID: Device number [0-9] \\('") + Text +
              QStringLiteral("'\\) has location identifier ") + Int,
          QStringLiteral("JTAG_GetDeviceNameLocID: Device number 0 has error: ") + Status}},
        {"btnJTAG_Open",
         {QStringLiteral("JTAG_Open: an opened handle already exists, use JTAG_Close first"), Error("JTAG_Open"),
          QStringLiteral("JTAG_Open: Handle openend \\(") + Int + QStringLiteral("\\)")}},
        {"btnJTAG_OpenEx",
         {QStringLiteral("JTAG_OpenEx: Device number [0-9] is already opened, use JTAG_Close first"),
          QStringLiteral("JTAG_OpenEx: Device number 0 not assigned, use JTAG_GetDeviceNameLocID first"),
          QStringLiteral("JTAG_OpenEx: ") + device + QStringLiteral(" has error: ") + Status,
          QStringLiteral("JTAG_OpenEx: ") + device + QStringLiteral(" has open handle ") + Int}},
        {"btnJTAG_Close",
         {QStringLiteral("JTAG_Close: ") + device + QStringLiteral(" handle closed"),
          QStringLiteral("JTAG_Close: ") + device + QStringLiteral(" has error: ") + Status,
          QStringLiteral("JTAG_Close: ") + device +
              QStringLiteral(" has no handle to close \\(use JTAG_Open or JTAG_OpenEx first\\)")}},
        {"btnJTAG_GetDllVersion",
         {QStringLiteral("JTAG_GetDllVersion: DLL Version '") + Text + QStringLiteral("'"),
          Error("JTAG_GetDllVersion")}},
        {"btnJTAG_GetErrorCodeString",
         {QStringLiteral("Error code conversion error"),
          QStringLiteral("JTAG_GetErrorCodeString: Error string '") + Text + QStringLiteral("'"),
          Error("JTAG_GetErrorCodeString")}},
        {"btnGetAllErrorCodes", {QStringLiteral("Status code (?:[0-5][0-9]|6[0-3]): '") + Text + QStringLiteral("'")}},

        // Clock, loop-back and pins
        {"btnJTAG_InitDevice", {initDevice[0], initDevice[1], initDevice[2]}},
        {"btnJTAG_GetClock",
         {DivisorError,
          QStringLiteral("JTAG_GetClock: Clock divisor ") + Int + QStringLiteral(" equals ") + Int +
              QStringLiteral(" Hz"),
          Error("JTAG_GetClock")}},
        {"btnJTAG_SetClock",
         {DivisorError,
          QStringLiteral("JTAG_SetClock: Clock has been set to divisor ") + Int + QStringLiteral(" \\(== ") + Int +
              QStringLiteral(" Hz\\)"),
          Error("JTAG_SetClock")}},
        {"btnJTAG_SetLoopback",
         {QStringLiteral("JTAG_SetLoopback: Loopback set o(?:n|ff)"), Error("JTAG_SetLoopback")}},
        {"btnJTAG_GetGPIOs",
         {QStringLiteral("JTAG_GetGPIOs:"), QStringLiteral("  Upper pins: [01]{4}"),
          QStringLiteral("  Lower pins: [01]{4}"), Error("JTAG_GetGPIOs")}},
        {"btnJTAG_SetGPIOs", {QStringLiteral("JTAG_SetGPIOs: Pins set"), Error("JTAG_SetGPIOs")}},
        {"btnJTAG_GenerateClockPulses",
         {QStringLiteral("Clock pulses to output conversion error"),
          QStringLiteral("JTAG_GenerateClockPulses: Nothing to generate \\(must be in range 1\\.\\.2000000000\\)"),
          QStringLiteral("JTAG_GenerateClockPulses: ") + Int + QStringLiteral(" JTAG clock pulses generated"),
          Error("JTAG_GenerateClockPulses")}},
        {"btnOpenOCD_JTAG_Initdevice",
         {initDevice[0], initDevice[1], initDevice[2], Error("JTAG_SetGPIOs"),
          QStringLiteral("JTAG_Read: OpenOCD TRST de-asserted \\(first high GPIO pin\\)"), Error("JTAG_Read")}},

        // Scans
        {"btnJTAG_Write",
         {BitStringError, QStringLiteral("JTAG_Write: JTAG data written \\(") + Text + QStringLiteral("\\)"),
          Error("JTAG_Write")}},
        {"btnJTAG_Read",
         {ReadBitsError, NothingToRead("JTAG_Read"),
          QStringLiteral("JTAG_Read: JTAG data read \\(") + Bits + QStringLiteral("\\)"), Error("JTAG_Read")}},
        {"btnJTAG_WriteRead",
         {BitStringError, QStringLiteral("JTAG_WriteRead: JTAG data written \\(") + Text + QStringLiteral("\\)"),
          QStringLiteral("JTAG_WriteRead: JTAG data read \\(") + Bits + QStringLiteral("\\)"),
          Error("JTAG_WriteRead")}},

        // Command sequences
        {"btnJTAG_ClearCmdSequence",
         {QStringLiteral("JTAG_ClearCmdSequences success"), QStringLiteral("JTAG_ClearCmdSequences error: ") + Status}},
        {"btnJTAG_ClearDeviceCmdSequence",
         {QStringLiteral("JTAG_ClearDeviceCmdSequence success"), Error("JTAG_ClearDeviceCmdSequence")}},
        {"btnJTAG_AddWriteCmd", {BitStringError, WrittenToBuffer("JTAG_AddWriteCmd"), Error("JTAG_AddWriteCmd")}},
        {"btnJTAG_AddDeviceWriteCmd",
         {BitStringError, WrittenToBuffer("JTAG_AddDeviceWriteCmd"), Error("JTAG_AddDeviceWriteCmd")}},
        {"btnJTAG_AddReadCmd",
         {ReadBitsError, NothingToRead("JTAG_AddReadCmd"), ReadQueued("JTAG_AddReadCmd"), Error("JTAG_AddReadCmd")}},
        {"btnJTAG_AddDeviceReadCmd",
         {ReadBitsError, NothingToRead("JTAG_AddDeviceReadCmd"), ReadQueued("JTAG_AddDeviceReadCmd"),
          Error("JTAG_AddDeviceReadCmd")}},
        {"btnJTAG_AddWriteReadCmd",
         {BitStringError, WrittenToBuffer("JTAG_AddWriteReadCmd"), ReadQueued("JTAG_AddWriteReadCmd"),
          Error("JTAG_AddWriteReadCmd")}},
        {"btnJTAG_AddDeviceWriteReadCmd",
         {BitStringError, WrittenToBuffer("JTAG_AddDeviceWriteReadCmd"), ReadQueued("JTAG_AddDeviceWriteReadCmd"),
          Error("JTAG_AddDeviceWriteReadCmd")}},
        {"btnJTAG_ExecuteCmdSequence",
         {QStringLiteral("JTAG_ExecuteCmdSequence: JTAG command buffer executed \\(") + Int +
              QStringLiteral(" bytes read\\)"),
          QStringLiteral("JTAG_ExecuteCmdSequence: JTAG data read \\(") + Bytes + QStringLiteral("\\)"),
          Error("JTAG_ExecuteCmdSequence")}},

        // Chain identification
        {"btnReadIDCODE",
         {QStringLiteral("Instruction register length conversion error"),
          QStringLiteral("Instruction register must be >= 2"), QStringLiteral("IDCODE bit code conversion error"),
          Error("JTAG_Write"), QStringLiteral("Reading IDCODE failed with error: ") + Status,
          QStringLiteral("IDCODE returned: \\$") + Hex +
              QStringLiteral("{7}[13579BDF] \\([01]{4} [01]{16} [01]{11} 1\\)"),
          QStringLiteral("  Manufacturer: \\$[0-7]") + Hex + QStringLiteral("{2} \\([01]{11}\\)"),
          QStringLiteral("  Part number : \\$") + Hex + QStringLiteral("{4} \\([01]{16}\\)"),
          QStringLiteral("  Version     : \\$") + Hex + QStringLiteral(" \\([01]{4}\\)"),
          QStringLiteral("No valid IDCODE was returned: \\$") + Hex + QStringLiteral("{7}[02468ACE]")}},
        {"btnBlindInterrogation",
         {Error("JTAG_Read"), Error("JTAG_WriteRead"),
          QStringLiteral("Blind interrogation: First detected device is the device at the end of the chain"),
          QStringLiteral("  Error: No end of chain detected \\(check target/power\\)"),
          QStringLiteral("  Device (?:0[1-9]|[1-9][0-9]{1,2}):"),
          QStringLiteral("  Device (?:0[1-9]|[1-9][0-9]{1,2}) has no identification \\(bypass detected\\)"),
          QStringLiteral("    IDCODE returned: \\$") + Hex +
              QStringLiteral("{7}[13579BDF] == %[01]{4} [01]{16} [01]{11} 1"),
          QStringLiteral("      Manufacturer : \\$     [0-7]") + Hex +
              QStringLiteral("{2} == %                      [01]{11}"),
          QStringLiteral("      Part number  : \\$ ") + Hex + QStringLiteral("{4}    == %     [01]{16}"),
          QStringLiteral("      Version      : \\$") + Hex + QStringLiteral("        == %[01]{4}"),
          // The collected lines end with a line break: one empty line.
          QString()}},

        // The Exit button closes the window and logs nothing.
        {"btnExit", {}},
    };

    // Any handler's guard for an exception that must not reach the event
    // loop. Allowed by the table; the driver counts and reports it.
    const QString guard = QStringLiteral("Internal error(?:: .*)?");
    // What libzeqjtag writes to its standard error during a call, which the
    // window logs after the call's line.
    const QString libraryReason = QStringLiteral("libzeqjtag: .*");
    for (const auto &[control, patterns] : table) {
        // Creates the entry even for a row without patterns. A second row for the same control
        // would add to the first rather than replace it.
        std::vector<QRegularExpression> &compiled = m_table[QLatin1String(control)];
        // anchoredPattern makes the pattern cover the whole line; without it "JTAG_SetGPIOs: Pins
        // set" would also accept a longer line that merely contains it. It wraps the pattern in a
        // group, so an alternation at the top level stays inside the anchors. The option lets the
        // dot match line breaks as well, which a name or message within Text may contain.
        for (const QString &pattern : patterns)
            compiled.emplace_back(QRegularExpression::anchoredPattern(pattern),
                                  QRegularExpression::DotMatchesEverythingOption);
        // Both general patterns come after the control's own ones. btnExit gets neither, so its
        // list stays empty and any line reported for it is refused.
        if (QLatin1String(control) != QLatin1String("btnExit"))
            for (const QString &pattern : {guard, libraryReason})
                compiled.emplace_back(QRegularExpression::anchoredPattern(pattern),
                                      QRegularExpression::DotMatchesEverythingOption);
        // Compiles each pattern now, so that the cost falls on construction and not on the first
        // line matched.
        for (QRegularExpression &expression : compiled)
            expression.optimize();
    }
}

// The control matters as much as the text: "JTAG_SetGPIOs: Pins set" is accepted for
// btnJTAG_SetGPIOs and refused for btnJTAG_GetGPIOs. An unknown control gives false, just like a
// line that fits no pattern, so a caller cannot tell the two apart from the result.
bool LogFormats::matches(const QString &control, QStringView line) const
{
    const auto formats = m_table.find(control);
    if (formats == m_table.end())
        return false;
    for (const QRegularExpression &expression : formats->second) {
        // The line is passed as a view, so its characters must stay alive during the call. A
        // pattern with a syntax error never matches in Qt and throws nothing; a slip in the table
        // thus shows up as a refused line.
        const QRegularExpressionMatch match = expression.match(line);
        // The first hit decides, so the order of the patterns affects the time taken but not the
        // result.
        if (match.hasMatch())
            return true;
    }
    return false;
}

// Returns the patterns as compiled, with their anchors and the two general ones at the end, not as
// the table spells them: "Pins set" comes back inside \A(?:...)\z. The list is empty both for an
// unknown control and for btnExit.
QStringList LogFormats::formats(const QString &control) const
{
    QStringList patterns;
    const auto formats = m_table.find(control);
    if (formats != m_table.end())
        for (const QRegularExpression &expression : formats->second)
            patterns.append(expression.pattern());
    return patterns;
}
