// The soak's oracle is only as good as its table: documented lines pass,
// lines a fault would produce do not.
#include "LogFormats.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: a control's object name, a whole log line, and the verdict LogFormats must
// give. Several rejected rows sit beside an accepted one that differs in a single detail, so a
// pattern that is too loose fails its row.
struct Case {
    const char *control;
    // A null QString() stands for an empty line, which btnBlindInterrogation may log and "field"
    // may not.
    QString line;
    bool allowed;
};

TEST(LogFormats, DocumentedLinesPassAndNearMissesDoNot)
{
    // One group of eight followed by 130000 more gives 8 + 130000 * 9 = 1170008 characters. A
    // pattern whose matching ran into the regular expression engine's limits would report no
    // match, so the accepted row with this text also shows that the pattern copes with very long
    // scans.
    const QString million = QStringLiteral("1") + QString(7, u'0') + QStringLiteral(" 10101010").repeated(130000);
    // A short group may only come first, because bits are grouped from the right: (0001 00010010)
    // passes and (00010010 0001) fails. An IDCODE is valid when its lowest bit is 1, so $12345679
    // may not be logged as invalid while $87654320 may.
    const Case cases[] = {
        {"btnJTAG_Read", QStringLiteral("JTAG_Read: JTAG data read (00010010 00110100 01010110 01111000)"), true},
        {"btnJTAG_Read", QStringLiteral("JTAG_Read: JTAG data read (") + million + QStringLiteral(")"), true},
        {"btnJTAG_Read", QStringLiteral("JTAG_Read: JTAG data read (") + million + QStringLiteral(" 1)"), false},
        {"btnJTAG_Read", QStringLiteral("JTAG_Read: JTAG data read (0001 00010010)"), true},
        {"btnJTAG_Read", QStringLiteral("JTAG_Read: JTAG data read (00010010 0001)"), false},
        {"btnJTAG_Read", QStringLiteral("JTAG_Read error: ZEQ_INVALID_HANDLE"), true},
        {"btnJTAG_Read", QStringLiteral("JTAG_Read error: "), true}, // a status without a name
        {"btnJTAG_Read", QStringLiteral("JTAG_Read error: ZEQ_SUCCESS"), false},
        {"btnJTAG_Read", QStringLiteral("JTAG_Write error: ZEQ_IO_ERROR"), false},
        {"btnJTAG_GetNumDevices", QStringLiteral("JTAG_GetNumDevices: 2 ZW4402D devices available"), true},
        {"btnJTAG_GetNumDevices", QStringLiteral("JTAG_GetNumDevices: 1 ZW4402D devices available"), false},
        {"btnJTAG_Close",
         QStringLiteral("JTAG_Close: Device ('') with location 0 has no handle to close (use JTAG_Open or "
                        "JTAG_OpenEx first)"),
         true},
        {"btnGetAllErrorCodes", QStringLiteral("Status code 05: 'x'"), true},
        {"btnGetAllErrorCodes", QStringLiteral("Status code 5: 'x'"), false},
        {"btnGetAllErrorCodes", QStringLiteral("Status code 64: 'x'"), false},
        {"btnReadIDCODE", QStringLiteral("IDCODE returned: $12345679 (0001 0010001101000101 01100111100 1)"), true},
        {"btnReadIDCODE", QStringLiteral("  Part number : $2345 (0010001101000101)"), true},
        {"btnReadIDCODE", QStringLiteral("No valid IDCODE was returned: $87654320"), true},
        {"btnReadIDCODE", QStringLiteral("No valid IDCODE was returned: $12345679"), false},
        {"btnBlindInterrogation",
         QStringLiteral("      Manufacturer : $     33C == %                      01100111100"), true},
        {"btnBlindInterrogation", QStringLiteral("      Manufacturer : $    33C == %                      01100111100"),
         false},
        {"btnBlindInterrogation", QStringLiteral("  Device 120 has no identification (bypass detected)"), true},
        {"btnBlindInterrogation", QStringLiteral("  Device 1 has no identification (bypass detected)"), false},
        {"btnBlindInterrogation", QString(), true},
        {"btnJTAG_ExecuteCmdSequence", QStringLiteral("JTAG_ExecuteCmdSequence: JTAG data read ()"), true},
        {"btnJTAG_ExecuteCmdSequence", QStringLiteral("JTAG_ExecuteCmdSequence: JTAG data read (011)"), false},
        {"btnJTAG_SetLoopback", QStringLiteral("Internal error: std::bad_alloc"), true},
        // Controls that log nothing may add nothing, not even an empty line.
        {"field", QString(), false},
        {"btnExit", QStringLiteral("Internal error"), false},
    };
    const LogFormats formats;
    // EXPECT_EQ carries on after a failed row, so one run reports every wrong verdict. The message
    // cuts the line to 120 characters to keep the million-character rows readable.
    for (const Case &c : cases)
        EXPECT_EQ(formats.matches(QLatin1String(c.control), c.line), c.allowed)
            << c.control << ": " << c.line.left(120).toStdString();
}

} // namespace
