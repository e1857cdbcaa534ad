// The window as the user meets it: layout, start values, the numeric fields
// under real key presses, the log convention and closing.
#include "ConsoleFixture.h"
#include "LibraryString.h"
#include "MaskedNumericField.h"
#include "RadioGroup.h"
#include "SelectorComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QScrollArea>
#include <QScrollBar>

#include <functional>
#include <optional>

// Drives the program's main window with key presses, clicks and resizes, then compares what the
// user sees and what the library is told with fixed expectations. Most of the window tests act on
// a control and then read back its text, its geometry or the lines added to the log. The selector
// tests first open a device and then judge a selection by the operands that reach JTAG_Read in the
// fake library. Calls and log lines pile up in the shared fixture, so a test clears the calls or
// marks the log before the action it wants to measure.
class WindowTest : public ConsoleFixture {
protected:
    QScrollArea *scroller() const { return window->findChild<QScrollArea *>("clientScroller"); }
    // Window-level controls are children of this widget, so their geometry is measured in its
    // coordinates and stays the same while the scroll bars move.
    QWidget *clientArea() const { return scroller()->widget(); }
    // Moves the scroll bars as far as they go to bring the control's far
    // corner to the viewport's.
    void scrollTo(const QWidget *control) const
    {
        // Mapped to the client area rather than to the viewport, so the result does not depend on
        // the present scroll position and can be turned straight into scroll bar values.
        const QRect place(control->mapTo(clientArea(), QPoint(0, 0)), control->size());
        // QRect::right() is left + width - 1, hence the + 1. For Exit, at left 8 and 1031 wide,
        // the far edge is 1039, and a viewport 600 wide gives a value of 439. A control near the
        // left edge gives a negative value, which the scroll bar clamps to its minimum.
        scroller()->horizontalScrollBar()->setValue(place.right() + 1 - scroller()->viewport()->width());
        scroller()->verticalScrollBar()->setValue(place.bottom() + 1 - scroller()->viewport()->height());
    }
};

// The state before any device is opened. Other tests build on these start values, such as the
// selected TAP state and the window size of 1047 x 814.
TEST_F(WindowTest, StartsWithTheLibraryPanelAndTheDevicePanelsHidden)
{
    // Compares the whole log, so a second line written during start-up fails as surely as a
    // missing one.
    EXPECT_EQ(log(), std::vector<std::string>{"Library loaded"});
    EXPECT_EQ(window->windowTitle(), "ZEQJTAGDllInterface test");
    EXPECT_EQ(window->size(), QSize(1047, 814));
    EXPECT_TRUE(window->pnlTest->isVisible());
    EXPECT_FALSE(window->pnlHandles->isVisible());
    EXPECT_FALSE(window->pnlFunctions->isVisible());
    EXPECT_EQ(window->cmbDevices->count(), 0);
    // Index 1 matters beyond the display: the selector tests below expect JTAG_Read to be given 2,
    // the index plus one, while this item is selected.
    EXPECT_EQ(window->cmbTapState->selectedIndex(), 1);
    EXPECT_EQ(window->cmbTapState->currentText(), "Run-Test/Idle");
    EXPECT_EQ(window->rgWriteRegister->itemIndex(), 1);
    EXPECT_EQ(window->edtWrite->text(), "00110");
    EXPECT_TRUE(window->chkUpperGpios->isChecked());
    EXPECT_TRUE(window->chkUpper1->isChecked());
    for (QCheckBox *box :
         {window->chkLoopback, window->chkLowerGpios, window->chkUpper2, window->chkUpper3, window->chkUpper4,
          window->chkLower1, window->chkLower2, window->chkLower3, window->chkLower4})
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    // findChildren descends through the panels, so nested controls are covered along with the
    // window-level ones.
    for (const QWidget *widget : window->findChildren<QWidget *>())
        EXPECT_TRUE(widget->toolTip().isEmpty()) << widget->objectName().toStdString();
}

TEST_F(WindowTest, NumericFieldsStartWithTheirValues)
{
    // Each entry holds the field, its text with leading zeros, and the number read from that text:
    // "00005" reads as 5.
    const std::vector<std::tuple<MaskedNumericField *, QString, std::int64_t>> fields = {
        {window->mskErrorCode, "00", 0},        {window->mskClockDivisor, "00005", 5},
        {window->mskClockPulses, "000016", 16}, {window->mskReadBits, "000032", 32},
        {window->mskIRLength, "0005", 5},       {window->mskIDCODEBitCode, "0006", 6},
    };
    for (const auto &[field, text, value] : fields) {
        EXPECT_EQ(field->text(), text) << field->objectName().toStdString();
        EXPECT_EQ(FieldValue(*field), value) << field->objectName().toStdString();
        // The expected mask is built from the field's own number of positions, one # for each. Two
        // positions give "##;1;0".
        EXPECT_EQ(field->editMask(), QString(field->positions(), '#') + ";1;0");
    }
}

// Each case starts from the read-bits field showing "000032". Typing overwrites a position instead
// of inserting, and removing a character puts a 0 in its place, so later characters never shift.
TEST_F(WindowTest, NumericFieldEditingFollowsTheMask)
{
    // The value is empty where the text shown cannot be read as a number. The field accepts such
    // text, so the text and the value have to be checked separately.
    struct Case {
        const char *what;
        std::function<void(MaskedNumericField *)> edit;
        QString shown;
        std::optional<std::int64_t> value;
    };
    const auto home = [](MaskedNumericField *f) { QTest::keyClick(f, Qt::Key_Home); };
    const auto right = [](MaskedNumericField *f, int n) {
        for (int i = 0; i < n; ++i)
            QTest::keyClick(f, Qt::Key_Right);
    };
    const std::vector<Case> cases = {
        {"select all, type 12", [](auto *f) { typeInto(f, "12"); }, "120000", 120000},
        {"sign, placeholders, final 1",
         [&](auto *f) {
             // Typing over the selection leaves "-00000" with the caret after the sign. Four steps
             // right bring it to the last position, where the 1 gives "-00001", read as -1.
             typeInto(f, "-");
             right(f, 4);
             QTest::keyClicks(f, "1");
         },
         "-00001", -1},
        {"all blanks", [](auto *f) { typeInto(f, "      "); }, "      ", std::nullopt},
        {"blank after a digit",
         [&](auto *f) {
             // The blank overwrites the second position. Leading blanks are tolerated, as a later
             // case shows, but one after a digit leaves the text without a value.
             home(f);
             QTest::keyClicks(f, "1 ");
         },
         "1 0032", std::nullopt},
        {"sign in the third position",
         [&](auto *f) {
             // Two steps right put the caret on the third position. The field takes the sign
             // there, yet "00-032" has no value because digits stand before it.
             home(f);
             right(f, 2);
             QTest::keyClicks(f, "-");
         },
         "00-032", std::nullopt},
        {"leading blanks and plus",
         [&](auto *f) {
             home(f);
             QTest::keyClicks(f, " +");
         },
         " +0032", 32},
        {"a letter is refused",
         [&](auto *f) {
             home(f);
             QTest::keyClicks(f, "a");
         },
         "000032", 32},
        {"typing past the end is refused",
         [&](auto *f) {
             // With the caret behind the last position there is nothing left to overwrite, so the
             // 9 is dropped and the text stays as it was.
             QTest::keyClick(f, Qt::Key_End);
             QTest::keyClicks(f, "9");
         },
         "000032", 32},
        {"backspace leaves a placeholder",
         [](auto *f) {
             QTest::keyClick(f, Qt::Key_End);
             QTest::keyClick(f, Qt::Key_Backspace);
         },
         "000030", 30},
        {"delete leaves a placeholder",
         [&](auto *f) {
             // The caret stands before the 3, the fifth character. Delete turns it into 0 and the
             // 2 behind it keeps its place, giving "000002" and not a shifted text.
             home(f);
             right(f, 4);
             QTest::keyClick(f, Qt::Key_Delete);
         },
         "000002", 2},
        {"cut leaves placeholders",
         [](auto *f) {
             f->selectAll();
             QTest::keyClick(f, Qt::Key_X, Qt::ControlModifier);
         },
         "000000", 0},
        {"paste of digits overwrites",
         [&](auto *f) {
             // The clipboard is set inside the case, since the cut case before it also uses the
             // clipboard. The two digits replace the first two positions, turning "000032" into
             // "770032".
             QApplication::clipboard()->setText("77");
             home(f);
             QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
         },
         "770032", 770032},
        {"paste with a letter is refused",
         [&](auto *f) {
             // The paste is refused as a whole: the valid 7 before the letter is not entered
             // either.
             QApplication::clipboard()->setText("7x");
             home(f);
             QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
         },
         "000032", 32},
    };
    for (const Case &c : cases) {
        // A newly opened window for each case keeps one edit from leaking into the next. The field
        // pointer is fetched after this call because it has to belong to the new window.
        openWindow();
        MaskedNumericField *field = window->mskReadBits;
        field->setFocus();
        c.edit(field);
        EXPECT_EQ(field->text(), c.shown) << c.what;
        EXPECT_EQ(FieldValue(*field), c.value) << c.what;
    }
    // A negative value keeps its low 32 bits in two's complement, so -1 becomes 2^32 - 1.
    EXPECT_EQ(Low32(-1), 4294967295u);
}

// What JTAG_Read is given after the user has worked the two selectors: the
// handle and the TAP exit state.
class SelectorTest : public ConsoleFixture {
protected:
    // The base set-up comes first, because opening a device needs the window it creates.
    // Afterwards the handle in use is 1, which the expectations below rely on.
    void SetUp() override
    {
        ConsoleFixture::SetUp();
        openFirstDevice();
    }

    // Clicks Read and returns the first and fourth arguments of the recorded call. If no call was
    // made the result is {-1, -1}, which matches none of the expected pairs, so a missing call
    // shows up as a failed comparison.
    std::pair<std::int64_t, std::int64_t> readOperands()
    {
        // Without this, a read recorded by an earlier call of this helper could be taken for the
        // new one.
        fake.forgetCalls();
        click(window->btnJTAG_Read);
        const FakeCall *read = fake.last("JTAG_Read");
        return read ? std::pair{read->args[0], read->args[3]} : std::pair{std::int64_t{-1}, std::int64_t{-1}};
    }

    // Types over the whole text part as the user would.
    static void typeOver(SelectorComboBox *box, const QString &text)
    {
        // Uses key presses rather than setting the text, so the box goes through the same editing
        // path as under a user's hands.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    }
};

// Typing drops the selection even when the text equals an item's caption, and leaving the field
// must not bring it back. JTAG_Read is then given 0 for whichever selector has nothing selected.
TEST_F(SelectorTest, TypedTextSelectsNothingHoweverTheFieldIsLeft)
{
    struct Leave {
        const char *how;
        std::function<void(SelectorComboBox *)> leave;
    };
    const Leave ways[] = {
        {"Enter", [](SelectorComboBox *box) { QTest::keyClick(box, Qt::Key_Return); }},
        {"Tab", [](SelectorComboBox *box) { QTest::keyClick(box, Qt::Key_Tab); }},
        {"click elsewhere", [this](SelectorComboBox *) { QTest::mouseClick(window->mskReadBits, Qt::LeftButton); }},
    };
    for (const Leave &way : ways) {
        SCOPED_TRACE(way.how);
        // The starting point for each way of leaving: handle 1 and the TAP state at index 1,
        // passed as 2. The changes checked below mean nothing without it, so the test stops here
        // on a mismatch.
        ASSERT_EQ(readOperands(), std::pair(std::int64_t{1}, std::int64_t{2}));

        // An item's exact caption, typed by hand, is still not a pick.
        typeOver(window->cmbTapState, QStringLiteral("Pause-DR"));
        way.leave(window->cmbTapState);
        EXPECT_EQ(window->cmbTapState->selectedIndex(), -1);
        // With index -1 the state operand falls to 0, while the handle is still 1 because the
        // device selector has not been touched yet.
        EXPECT_EQ(readOperands(), std::pair(std::int64_t{1}, std::int64_t{0}));

        typeOver(window->cmbDevices, QStringLiteral("First available device"));
        way.leave(window->cmbDevices);
        EXPECT_EQ(window->cmbDevices->selectedIndex(), -1);
        EXPECT_EQ(readOperands(), std::pair(std::int64_t{0}, std::int64_t{0}));

        // Puts both selections back so that the next way of leaving starts from {1, 2} again.
        window->cmbTapState->selectItem(1);
        window->cmbDevices->selectItem(0);
    }
}

// Picks: Enter on an item of the open list, or an arrow key in the closed box.
TEST_F(SelectorTest, APickSelectsAgainAfterTyping)
{
    // Both selections are dropped first; otherwise the picks below could pass merely because the
    // old selection was still in force.
    typeOver(window->cmbTapState, QStringLiteral("Pause-DR"));
    QTest::keyClick(window->cmbTapState, Qt::Key_Return);
    typeOver(window->cmbDevices, QStringLiteral("First available device"));
    QTest::keyClick(window->cmbDevices, Qt::Key_Return);
    ASSERT_EQ(readOperands(), std::pair(std::int64_t{0}, std::int64_t{0}));

    for (SelectorComboBox *box : {window->cmbTapState, window->cmbDevices}) {
        box->setFocus();
        // Alt+Down opens the list. Enter then goes to the list's view and not to the box, since
        // Enter in the box itself picks nothing.
        QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(box->view()->isVisible()) << box->objectName().toStdString();
        QTest::keyClick(box->view(), Qt::Key_Return);
        EXPECT_FALSE(box->view()->isVisible());
    }
    // State 3 is Pause-DR, so the list opened on the item whose caption had been typed, and Enter
    // picked that one.
    EXPECT_EQ(readOperands(), std::pair(std::int64_t{1}, std::int64_t{3}));

    typeOver(window->cmbTapState, QStringLiteral("x"));
    // Although "x" matches no item, Down goes on from the item picked last: from Pause-DR, passed
    // as 3, to Pause-IR, passed as 4. It does not start again at the top of the list.
    QTest::keyClick(window->cmbTapState, Qt::Key_Down);
    EXPECT_EQ(window->cmbTapState->currentText(), "Pause-IR");
    EXPECT_EQ(readOperands(), std::pair(std::int64_t{1}, std::int64_t{4}));
}

// On a larger window the log takes the extra width and height, the panels
// below it and Exit move down and widen; back at the layout's size every
// control is where it was.
TEST_F(WindowTest, ALargerWindowGivesTheLogTheRoom)
{
    openFirstDevice();
    const QRect libraryPanel = window->pnlTest->geometry();
    // The order matters: the return to the layout's size follows a larger one, so an offset left
    // over from growing would show. The single-pixel steps catch rounding, and a mix-up of width
    // and height.
    for (const QSize extra : {QSize(300, 200), QSize(0, 0), QSize(1, 0), QSize(0, 1), QSize(2000, 1500)}) {
        window->resize(QSize(1047, 814) + extra);
        // Lets pending resize and layout events run before the geometry is read.
        QCoreApplication::processEvents();
        const int w = extra.width(), h = extra.height();
        // With 300 x 200 extra the log becomes 1005 x 400, the handles panel moves from top 214 to
        // 414 and Exit from 784 to 984. The panels below gain width but no height.
        EXPECT_EQ(window->mmoInfo->geometry(), QRect(334, 8, 705 + w, 200 + h));
        EXPECT_EQ(window->pnlHandles->geometry(), QRect(8, 214 + h, 1031 + w, 440));
        EXPECT_EQ(window->pnlFunctions->geometry(), QRect(8, 660 + h, 1031 + w, 118));
        EXPECT_EQ(window->btnExit->geometry(), QRect(8, 784 + h, 1031 + w, 25));
        EXPECT_EQ(window->pnlTest->geometry(), libraryPanel);
        EXPECT_FALSE(scroller()->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(scroller()->verticalScrollBar()->isVisible());
    }
    // The log shows more rows and still takes entries at its end.
    window->resize(1047, 814 + 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(clicked(window->btnJTAG_GetNumDevices), Lines{"JTAG_GetNumDevices: no ZW4402D device available"});
}

// Smaller than the layout: nothing moves, scroll bars appear, and each
// control can be scrolled into view and used.
TEST_F(WindowTest, ASmallerWindowScrollsToEveryControl)
{
    openFirstDevice();
    window->resize(640, 360);
    QCoreApplication::processEvents();
    ASSERT_TRUE(scroller()->horizontalScrollBar()->isVisible());
    ASSERT_TRUE(scroller()->verticalScrollBar()->isVisible());
    // These positions are relative to the client area, which keeps the layout's size here; the
    // viewport only shows a part of it.
    EXPECT_EQ(window->mmoInfo->geometry(), QRect(334, 8, 705, 200));
    EXPECT_EQ(window->btnExit->geometry(), QRect(8, 784, 1031, 25));
    const QWidget *viewport = scroller()->viewport();
    for (QWidget *control : clientArea()->findChildren<QWidget *>()) {
        // Hidden controls cannot be scrolled into view, and an unnamed one could not be identified
        // in a failure message.
        if (!control->isVisible() || control->objectName().isEmpty())
            continue;
        scrollTo(control);
        const QRect shown(control->mapTo(viewport, QPoint(0, 0)), control->size());
        // Wide panels such as pnlHandles, 1031 across, cannot fit in a window 640 wide. For them
        // it is enough that some part shows.
        if (control->width() <= viewport->width() && control->height() <= viewport->height())
            EXPECT_TRUE(viewport->rect().contains(shown))
                << control->objectName().toStdString() << " at " << shown.x() << "," << shown.y() << " "
                << shown.width() << "x" << shown.height();
        else
            EXPECT_TRUE(viewport->rect().intersects(shown)) << control->objectName().toStdString();
    }
    // The far corner, reached by scrolling, takes a click.
    scrollTo(window->btnReadIDCODE);
    EXPECT_FALSE(clicked(window->btnReadIDCODE).empty());
    // The exact list also shows that scrolling past the other controls made no library call of its
    // own.
    EXPECT_EQ(fake.callNames(), (std::vector<std::string>{"JTAG_Write", "JTAG_Read"}));
}

TEST_F(WindowTest, LogEntriesFollowTheLineConvention)
{
    const std::size_t before = mark();
    // The line break at the end of an entry adds an empty line, and the next entry starts on a
    // line of its own instead of filling that empty one.
    window->Log("one\r\ntwo\r\nthree\r\n");
    window->Log("next");
    EXPECT_EQ(logSince(before), (std::vector<std::string>{"one", "two", "three", "", "next"}));
}

// Decoding as the log and the selector show library text; where the text
// stands first, QString::fromUtf8 alone would drop a byte-order mark.
TEST(LibraryString, KeepsEveryByteOfTheText)
{
    EXPECT_EQ(LibraryString("\xEF\xBB\xBFM"), QString(QChar(0xFEFF)) + QLatin1Char('M'));
    EXPECT_EQ(LibraryString("M\xC3\xA4rz"), QString::fromUtf8("M\xC3\xA4rz"));
    // EF BB opens a three-byte UTF-8 sequence that E4 cannot complete. The text is then taken as
    // Latin-1, one character for each byte, so nothing is lost or replaced.
    EXPECT_EQ(LibraryString("\xEF\xBB\xE4"), QString::fromLatin1("\xEF\xBB\xE4"));
    // The explicit length carries the zero byte into the text; a plain C string would end after
    // the "a".
    EXPECT_EQ(LibraryString(std::string_view("a\0b", 3)).size(), 3);
}

// As on Windows: Enter presses the focused push button, and only that.
TEST_F(WindowTest, EnterAndKeypadEnterPressTheFocusedButton)
{
    fake.deviceCount = 2;
    // Qt reports the main Enter key and the one on the keypad as different key codes, and the
    // keypad one carries a modifier as well, so both are tried.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}};
    for (const auto &k : keys) {
        const std::size_t before = mark();
        window->btnJTAG_GetNumDevices->setFocus();
        QTest::keyClick(window->btnJTAG_GetNumDevices, k.key, k.modifiers);
        EXPECT_EQ(logSince(before), std::vector<std::string>{"JTAG_GetNumDevices: 2 ZW4402D devices available"});
    }
    // One mark covers both refusals below: Enter in a numeric field and Ctrl+Enter on the button
    // itself must leave the log unchanged.
    const std::size_t before = mark();
    window->mskErrorCode->setFocus();
    QTest::keyClick(window->mskErrorCode, Qt::Key_Return);
    window->btnJTAG_GetNumDevices->setFocus();
    QTest::keyClick(window->btnJTAG_GetNumDevices, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(logSince(before), std::vector<std::string>{}) << "Enter elsewhere, or with Ctrl, presses nothing";
}

// Long adapter names differ at their end: the open list shows each whole.
TEST_F(WindowTest, DeviceListShowsLongNamesWhole)
{
    SelectorComboBox *box = window->cmbDevices;
    // arg() fills both %1 markers, so each caption carries its number at the start and at the end,
    // where a list that is too narrow would cut it off.
    for (int row = 0; row < 10; ++row)
        window->AddDeviceItem(
            QStringLiteral("%1: ZW4402D adapter on the far end of the long bench, number %1").arg(row), row);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_F4);
    ASSERT_TRUE(box->view()->isVisible());
    const QFontMetrics metrics(box->view()->font());
    // The viewport is measured, not the view, as it is the area left for the items once frame and
    // scroll bar are taken off.
    const int shown = box->view()->viewport()->width();
    EXPECT_GE(shown, box->view()->sizeHintForColumn(0)) << "as wide as the widest item asks";
    for (int row = 0; row < box->count(); ++row)
        EXPECT_GT(shown, metrics.horizontalAdvance(box->itemText(row))) << row;
    // Eliding on the left keeps the end of a name, the part that tells long names apart.
    EXPECT_EQ(box->view()->textElideMode(), Qt::ElideLeft) << "where the screen is narrower still";
    box->hidePopup();
    // Widening the list must not widen the box: these are the same figures as in the layout table
    // below.
    EXPECT_EQ(box->geometry(), QRect(25, 18, 184, 21)) << "the closed box keeps its place and size";
}

TEST_F(WindowTest, ExitClosesTheWindowWithoutAsking)
{
    // A modal question would hold up this click and leave the window visible.
    click(window->btnExit);
    EXPECT_FALSE(window->isVisible());
}

// Where every control stands: parent, left, top, width, height.
TEST_F(WindowTest, EveryControlStandsWhereTheLayoutPutsIt)
{
    // Positions are relative to the parent, so a nested control adds up: btnJTAG_GetClock at 6, 78
    // in Panel1 (19, 43) in pnlHandles (8, 214) stands at 33, 335 on the client area. An empty
    // parent means the client area itself.
    struct Place {
        const char *name, *parent;
        int left, top, width, height;
    };
    // clang-format off
    const Place places[] = {
        {"pnlTest", "", 8, 8, 320, 200}, {"pnlHandles", "", 8, 214, 1031, 440}, {"pnlFunctions", "", 8, 660, 1031, 118},
        {"mmoInfo", "", 334, 8, 705, 200}, {"btnExit", "", 8, 784, 1031, 25},
        {"btnJTAG_GetNumDevices", "pnlTest", 25, 7, 184, 20}, {"btnJTAG_GetDeviceNameLocID", "pnlTest", 25, 33, 184, 20},
        {"btnJTAG_Open", "pnlTest", 25, 59, 184, 20}, {"btnJTAG_OpenEx", "pnlTest", 25, 85, 184, 20},
        {"btnJTAG_Close", "pnlTest", 25, 111, 184, 20}, {"btnJTAG_GetDllVersion", "pnlTest", 25, 137, 184, 20},
        {"btnGetAllErrorCodes", "pnlTest", 215, 163, 100, 20}, {"btnJTAG_GetErrorCodeString", "pnlTest", 25, 163, 184, 20},
        {"mskErrorCode", "pnlTest", 4, 162, 20, 21}, {"Label15", "pnlTest", 222, 33, 8, 16}, {"Label16", "pnlTest", 222, 85, 8, 16},
        {"Label2", "pnlHandles", 26, 3, 36, 13}, {"cmbDevices", "pnlHandles", 25, 18, 184, 21},
        {"Panel1", "pnlHandles", 19, 43, 430, 100}, {"btnJTAG_SetLoopback", "pnlHandles", 25, 145, 184, 20},
        {"chkLoopback", "pnlHandles", 215, 146, 84, 17}, {"btnJTAG_GetGPIOs", "pnlHandles", 25, 171, 184, 20},
        {"btnJTAG_SetGPIOs", "pnlHandles", 25, 197, 184, 20}, {"chkUpperGpios", "pnlHandles", 215, 173, 84, 17},
        {"chkUpper4", "pnlHandles", 316, 175, 13, 13}, {"chkUpper3", "pnlHandles", 332, 175, 13, 13},
        {"chkUpper2", "pnlHandles", 348, 175, 13, 13}, {"chkUpper1", "pnlHandles", 364, 175, 13, 13},
        {"chkLowerGpios", "pnlHandles", 215, 199, 84, 17}, {"chkLower4", "pnlHandles", 316, 201, 13, 13},
        {"chkLower3", "pnlHandles", 332, 201, 13, 13}, {"chkLower2", "pnlHandles", 348, 201, 13, 13},
        {"chkLower1", "pnlHandles", 364, 201, 13, 13}, {"btnJTAG_GenerateClockPulses", "pnlHandles", 25, 223, 184, 20},
        {"Label7", "pnlHandles", 215, 225, 62, 13}, {"mskClockPulses", "pnlHandles", 285, 221, 45, 21},
        {"Panel2", "pnlHandles", 19, 248, 1004, 183}, {"Label13", "pnlHandles", 455, 50, 498, 39},
        {"Label14", "pnlHandles", 455, 89, 277, 13}, {"Label3", "pnlHandles", 455, 103, 245, 13},
        {"Label1", "Panel1", 79, 7, 63, 13}, {"mskClockDivisor", "Panel1", 150, 4, 40, 21},
        {"btnJTAG_InitDevice", "Panel1", 6, 29, 184, 20}, {"btnOpenOCD_JTAG_Initdevice", "Panel1", 224, 29, 184, 20},
        {"btnJTAG_GetClock", "Panel1", 6, 78, 184, 20}, {"btnJTAG_SetClock", "Panel1", 6, 53, 184, 20},
        {"Label5", "Panel1", 197, 29, 8, 16}, {"Label17", "Panel1", 416, 29, 8, 16},
        {"Label29", "Panel2", 7, 7, 120, 13}, {"cmbTapState", "Panel2", 6, 22, 184, 21},
        {"btnJTAG_Write", "Panel2", 6, 80, 184, 20}, {"btnJTAG_Read", "Panel2", 6, 106, 184, 20},
        {"btnJTAG_WriteRead", "Panel2", 6, 132, 184, 20}, {"btnJTAG_ClearCmdSequence", "Panel2", 192, 54, 184, 20},
        {"btnJTAG_AddWriteCmd", "Panel2", 192, 80, 184, 20}, {"btnJTAG_AddReadCmd", "Panel2", 192, 106, 184, 20},
        {"btnJTAG_AddWriteReadCmd", "Panel2", 192, 132, 184, 20}, {"btnJTAG_ClearDeviceCmdSequence", "Panel2", 380, 54, 184, 20},
        {"btnJTAG_AddDeviceReadCmd", "Panel2", 380, 106, 184, 20}, {"btnJTAG_AddDeviceWriteCmd", "Panel2", 380, 80, 184, 20},
        {"btnJTAG_AddDeviceWriteReadCmd", "Panel2", 380, 132, 184, 20}, {"btnJTAG_ExecuteCmdSequence", "Panel2", 192, 157, 372, 20},
        {"rgWriteRegister", "Panel2", 570, 48, 122, 52}, {"edtWrite", "Panel2", 698, 79, 302, 21},
        {"mskReadBits", "Panel2", 568, 105, 44, 21}, {"Label6", "Panel2", 620, 108, 17, 13}, {"Label8", "Panel2", 698, 48, 293, 26},
        {"btnBlindInterrogation", "pnlFunctions", 26, 7, 184, 20}, {"Panel3", "pnlFunctions", 19, 33, 198, 78},
        {"Label18", "pnlFunctions", 216, 7, 8, 16}, {"Label4", "pnlFunctions", 223, 88, 277, 17},
        {"Label11", "Panel3", 30, 5, 129, 13}, {"mskIRLength", "Panel3", 159, 3, 32, 21},
        {"Label12", "Panel3", 30, 30, 84, 13}, {"mskIDCODEBitCode", "Panel3", 159, 27, 32, 21},
        {"btnReadIDCODE", "Panel3", 7, 53, 184, 20},
    };
    // clang-format on
    for (const Place &place : places) {
        const QWidget *widget = window->findChild<QWidget *>(place.name);
        // Stops the test at a missing control, as the lines below use the pointer.
        ASSERT_NE(widget, nullptr) << place.name;
        const QRect expected(place.left, place.top, place.width, place.height);
        // A label's size depends on the font in use, so its position is checked exactly and its
        // size only as a lower limit.
        if (qobject_cast<const QLabel *>(widget)) {
            // Labels grow to fit their text in the face at hand, never shrink.
            EXPECT_EQ(widget->pos(), expected.topLeft()) << place.name;
            EXPECT_GE(widget->width(), place.width) << place.name;
            EXPECT_GE(widget->height(), place.height) << place.name;
        } else {
            EXPECT_EQ(widget->geometry(), expected) << place.name;
        }
        // Window-level controls sit on the client area inside the window's scroll area.
        const QString parent =
            widget->parentWidget() == clientArea() ? QString() : widget->parentWidget()->objectName();
        EXPECT_EQ(parent, QString::fromLatin1(place.parent)) << place.name;
    }
}
