// Scans and command sequences against the real libzeqjtag on its own adapter
// "ZW4402D A": one device, IR 5 bits, IDCODE 0x12345679 behind opcode 6.
#include "EndToEndFixture.h"
#include "LogView.h"
#include "RadioGroup.h"
#include "ZEQJTAGDllInterface.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

class ScansEndToEnd : public EndToEndFixture {
protected:
    void SetUp() override
    {
        start();
        // JTAG_Open takes the first adapter: "ZW4402D A".
        click(window->btnJTAG_Open);
        ASSERT_TRUE(window->pnlHandles->isVisible());
        ASSERT_EQ(clicked(window->btnJTAG_InitDevice).size(), 1u);
    }

    void typeWriteText(const QString &text)
    {
        window->edtWrite->setFocus();
        QTest::keyClick(window->edtWrite, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(window->edtWrite, text);
    }
    void selectRegister(int item) { QTest::mouseClick(window->rgWriteRegister->item(item), Qt::LeftButton); }
};

TEST_F(ScansEndToEnd, LoopBackWriteReadReturnsWhatWasWritten)
{
    window->chkLoopback->setChecked(true);
    ASSERT_EQ(clicked(window->btnJTAG_SetLoopback).size(), 1u);
    typeWriteText(QStringLiteral("1100 1010 0101"));
    EXPECT_EQ(clicked(window->btnJTAG_WriteRead), (Lines{"JTAG_WriteRead: JTAG data written (1100 1010 0101)",
                                                         "JTAG_WriteRead: JTAG data read (1100 10100101)"}));
}

// Start values: the IDCODE opcode 00110 into the instruction register, then
// 32 bits out of the data register.
TEST_F(ScansEndToEnd, IdcodeInstructionThenDataReadGivesTheIdcode)
{
    EXPECT_EQ(clicked(window->btnJTAG_Write), Lines{"JTAG_Write: JTAG data written (00110)"});
    selectRegister(0);
    EXPECT_EQ(clicked(window->btnJTAG_Read), Lines{"JTAG_Read: JTAG data read (00010010 00110100 01010110 01111001)"});
}

// A queued instruction write-read (which shifts out the IR capture, 00001) and
// a queued 32-bit data read come back together, each in whole bytes.
TEST_F(ScansEndToEnd, QueuedWriteReadAndReadExecuteTogether)
{
    EXPECT_EQ(clicked(window->btnJTAG_ClearCmdSequence), Lines{"JTAG_ClearCmdSequences success"});
    EXPECT_EQ(clicked(window->btnJTAG_AddWriteReadCmd).size(), 2u);
    selectRegister(0);
    EXPECT_EQ(clicked(window->btnJTAG_AddReadCmd),
              Lines{"JTAG_AddReadCmd: JTAG data to read succesfully put in command buffer"});
    EXPECT_EQ(clicked(window->btnJTAG_ExecuteCmdSequence),
              (Lines{"JTAG_ExecuteCmdSequence: JTAG command buffer executed (5 bytes read)",
                     "JTAG_ExecuteCmdSequence: JTAG data read (00010010 00110100 01010110 01111001 00000001)"}));
    EXPECT_EQ(clicked(window->btnJTAG_ClearDeviceCmdSequence), Lines{"JTAG_ClearDeviceCmdSequence success"});
}

} // namespace
