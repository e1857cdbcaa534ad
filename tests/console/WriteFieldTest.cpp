// The write field through its keys and mouse: whole scans pasted, edited and
// sent, and the line-edit behaviour at normal sizes.
#include "BitText.h"
#include "RandomBytes.h"
#include "ScanFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>

namespace {

// Feeds bit texts to the write field by clipboard, keys, mouse and drop, then checks the field's
// text and the bytes that the write buttons hand to the fake library. The text reads from the
// highest bit on the left to bit 0 on the right, while the bytes go out lowest first, so the end
// of the text ends up in the first byte. Blanks separate bits without counting as any. Tests that
// send more than once clear the recorded calls before the next click, since they look at the first
// call.
class WriteFieldTest : public ScanFixture {
protected:
    // Replaces the whole text through the clipboard and real shortcuts, so the field's own paste
    // code runs. The clipboard keeps the text afterwards.
    void pasteOver(const QString &text)
    {
        QGuiApplication::clipboard()->setText(text);
        window->edtWrite->setFocus();
        QTest::keyClick(window->edtWrite, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window->edtWrite, Qt::Key_V, Qt::ControlModifier);
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window->edtWrite, key, modifiers);
    }
    QString clipboard() const { return QGuiApplication::clipboard()->text(); }
};

// Past Qt's 32767-character line-edit limit the start of the scan used to be
// dropped without a word while the log showed the cut text.
TEST_F(WriteFieldTest, LongTextsReachTheLibraryWholeAndAreLoggedWhole)
{
    // The group is the number of bits between blanks, with 0 for no blanks. The last member is the
    // expected length: 65,535 bytes are 524,280 bits, which in eights need 65,534 blanks, 589,814
    // characters together.
    struct Case {
        const char *name;
        std::size_t bytes, group, chars;
    };
    const Case cases[] = {
        {"40,000 bits, no blanks", 5000, 0, 40000},
        {"524,280 bits in eights", 65535, 8, 589814},
        {"524,280 bits, blank after each", 65535, 1, 1048559},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes = RandomBytes(c.bytes);
        const QString text = BitText(bytes, c.group);
        // Checks the test's own input first, so that a wrong text length is not blamed on the
        // field.
        ASSERT_EQ(text.size(), static_cast<qsizetype>(c.chars));
        pasteOver(text);
        ASSERT_EQ(window->edtWrite->view(), text);

        fake.forgetCalls();
        const Lines lines = clicked(window->btnJTAG_Write);
        ASSERT_EQ(fake.callNames(), std::vector<std::string>{"JTAG_Write"});
        const FakeCall &call = fake.calls[0];
        // Eight bits for each byte, however many blanks the text holds: the third case has
        // 1,048,559 characters but still 524,280 bits.
        EXPECT_EQ(call.args[2], static_cast<std::int64_t>(8 * c.bytes)) << "bit count";
        EXPECT_EQ(call.args[3], static_cast<std::int64_t>(c.bytes)) << "byte count";
        ASSERT_EQ(call.data.size(), bytes.size());
        EXPECT_EQ(call.data.front(), bytes.front()) << "the rightmost characters, first on the wire";
        EXPECT_EQ(call.data.back(), bytes.back()) << "the leftmost characters";
        EXPECT_TRUE(call.data == bytes);
        ASSERT_EQ(lines.size(), 1u);
        // Compared inside EXPECT_TRUE so that a failure prints the number of characters and not a
        // text of up to a million of them.
        EXPECT_TRUE(lines[0] == "JTAG_Write: JTAG data written (" + text.toStdString() + ")")
            << lines[0].size() << " characters logged";
    }
}

// Keys at both ends of a whole scan: the last character is scan bit 0, the
// first is bit 524279.
TEST_F(WriteFieldTest, EditsAtBothEndsOfAWholeScan)
{
    // Only the two end bytes matter to the edits. 0xFE makes the last character 0 and 0xFF makes
    // the first one 1, so each edit below flips a known bit.
    std::vector<std::uint8_t> bytes(65535, 0x00);
    bytes.front() = 0xFE; // bit 0 clear
    bytes.back() = 0xFF;  // bit 524279 set
    const QString text = BitText(bytes, 1);
    pasteOver(text);

    // Backspace removes the final 0 and a 1 takes its place; Delete removes the leading 1 and a 0
    // takes its place. The length is unchanged, and the caret ends up behind the new first
    // character.
    key(Qt::Key_End);
    key(Qt::Key_Backspace);
    key(Qt::Key_1);
    key(Qt::Key_Home);
    key(Qt::Key_Delete);
    key(Qt::Key_0);
    QString expected = text;
    expected.back() = u'1';
    expected.front() = u'0';
    ASSERT_EQ(window->edtWrite->view(), expected);
    EXPECT_EQ(window->edtWrite->cursorPosition(), 1);

    const Lines lines = clicked(window->btnJTAG_AddWriteCmd);
    ASSERT_EQ(fake.calls.size(), 1u);
    EXPECT_EQ(fake.calls[0].args[1], 524280) << "bit count";
    // Setting bit 0 turns 0xFE into 0xFF. Bit 524279 is bit 7 of the last byte, so clearing it
    // turns 0xFF into 0x7F.
    EXPECT_EQ(fake.calls[0].data.front(), 0xFF);
    EXPECT_EQ(fake.calls[0].data.back(), 0x7F);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(),
              std::string("JTAG_AddWriteCmd: JTAG data written to internal buffer ()").size() + 1048559);

    // Undo takes the typed 0 back, then the deleted 1.
    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ControlModifier);
    // The first undo leaves the text starting with a blank, the second brings back the 1 before
    // it. Typing and deleting are therefore separate undo steps.
    EXPECT_EQ(window->edtWrite->view().first(3), QStringLiteral("1 1"));
}

// Bits copied from the log end in a line break, or span several lines; the
// one-line field turns each CR, LF or CR LF into one blank, which the bit
// text allows, whether the text is pasted, middle-clicked or dropped.
TEST_F(WriteFieldTest, LineBreaksInPastedOrDroppedTextBecomeBlanks)
{
    // In the second case the bits are 01011100110. The last eight, 11100110, form the first byte,
    // 0xE6, and the remaining 010 form 0x02. LF followed by CR counts as two breaks, while CR LF
    // is one.
    const struct {
        const char *pasted, *shown;
        std::vector<std::uint8_t> sent;
    } cases[] = {
        {"0101 1\r\n", "0101 1 ", {0x0B}},
        {"0101\r\n1100\n11\r0", "0101 1100 11 0", {0xE6, 0x02}},
        {"\n\r1", "  1", {0x01}},
        {"\r\n\r\n1", "  1", {0x01}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pasted);
        pasteOver(QString::fromLatin1(c.pasted));
        ASSERT_EQ(window->edtWrite->text(), QString::fromLatin1(c.shown));
        fake.forgetCalls();
        const Lines lines = clicked(window->btnJTAG_Write);
        ASSERT_EQ(fake.callNames(), std::vector<std::string>{"JTAG_Write"}) << lines[0];
        EXPECT_EQ(fake.calls[0].data, c.sent);
    }

    // A whole read line's bits, copied from the log as it wrapped them.
    const std::vector<std::uint8_t> bytes = RandomBytes(65535);
    const QString bits = BitText(bytes, 0);
    QString copied;
    // Cuts 524,280 bits into 5,243 lines, the last one 80 long, each ending in CR LF. The blanks
    // they become fall inside bytes, and one stands at the very end, without changing the bytes
    // sent.
    for (qsizetype i = 0; i < bits.size(); i += 100)
        copied += bits.mid(i, 100) + QStringLiteral("\r\n");
    pasteOver(copied);
    EXPECT_FALSE(window->edtWrite->view().contains(u'\n'));
    fake.forgetCalls();
    clicked(window->btnJTAG_Write);
    ASSERT_EQ(fake.callNames(), std::vector<std::string>{"JTAG_Write"});
    EXPECT_TRUE(fake.calls[0].data == bytes);

    // Dropped on the field: inserted where it lands, line breaks as blanks.
    BitTextField *field = window->edtWrite;
    field->setText(QStringLiteral("11"));
    // The events below only point to this object, so it has to outlive both of them.
    QMimeData mime;
    mime.setText(QStringLiteral("00\r\n"));
    // Near the right edge, well past the two characters, so the drop lands at the end of the text.
    const QPointF at(field->width() - 5, field->height() / 2);
    // A drop is preceded by a drag entering the widget, so that event is sent and must be accepted
    // first.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(field->text(), "1100 ");
}

// One continuous session: each step starts from the text, caret, selection and clipboard left by
// the one before, so steps cannot be reordered or removed on their own.
TEST_F(WriteFieldTest, KeysEditAsInALineEdit)
{
    BitTextField *field = window->edtWrite;
    EXPECT_EQ(field->text(), "00110");
    field->setFocus();
    key(Qt::Key_End);
    key(Qt::Key_Backspace);
    EXPECT_EQ(field->text(), "0011");
    key(Qt::Key_Home);
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(field->selectedText(), "00");
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard(), "00");
    // With a selection, Delete removes just the selected "00" and leaves "11"; the copy made
    // before is still on the clipboard for the paste.
    key(Qt::Key_Delete);
    EXPECT_EQ(field->text(), "11");
    key(Qt::Key_End);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "1100");
    // Moves the caret before the last 0, so Shift+Home selects "110" and not the whole "1100".
    key(Qt::Key_Left);
    key(Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(field->selectedText(), "110");
    key(Qt::Key_Left); // collapses to the selection's start
    EXPECT_EQ(field->cursorPosition(), 0);
    EXPECT_FALSE(field->hasSelectedText());
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(clipboard(), "1100");
    // Undoing the cut restores the selection as well as the text, which is why the typing below
    // replaces "1100" instead of adding to it.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "1100");
    QTest::keyClicks(field, "01 ");
    EXPECT_EQ(field->text(), "01 ") << "typing replaces the selection undo restored";

    // Enter and Escape are left to the window.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // Sent as an event object of its own, because keyClick gives the test nothing whose accepted
    // flag could be read afterwards.
    QApplication::sendEvent(field, &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_EQ(field->text(), "01 ");
}

TEST_F(WriteFieldTest, MouseSetsTheCaretAndSelects)
{
    BitTextField *field = window->edtWrite;
    field->setText(QStringLiteral("0011 0101"));
    const int y = field->height() / 2;
    // A click beyond the end of the text puts the caret behind the last character, at 9 for these
    // eight bits and one blank.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() - 5, y));
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->cursorPosition(), 9);
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(1, y));
    EXPECT_EQ(field->cursorPosition(), 0);
    // Shift+click selects from the caret, which the click before left at 0, to the clicked place.
    QTest::mouseClick(field, Qt::LeftButton, Qt::ShiftModifier, QPoint(field->width() - 5, y));
    EXPECT_EQ(field->selectedText(), "0011 0101");

    QTest::mousePress(field, Qt::LeftButton, {}, QPoint(1, y));
    QTest::mouseMove(field, QPoint(field->width() / 2, y));
    QTest::mouseRelease(field, Qt::LeftButton, {}, QPoint(field->width() / 2, y));
    EXPECT_EQ(field->selectedText(), "0011 0101") << "the text is far narrower than half the field";

    // A double click selects up to the blank, one group of bits, not the whole text.
    QTest::mouseDClick(field, Qt::LeftButton, {}, QPoint(3, y));
    EXPECT_EQ(field->selectedText(), "0011");
}

TEST_F(WriteFieldTest, TabbingInSelectsTheTextAndTheMenuOffersTheLineEditActions)
{
    BitTextField *field = window->edtWrite;
    field->setFocus();
    key(Qt::Key_Tab);
    EXPECT_TRUE(window->mskReadBits->hasFocus());
    EXPECT_FALSE(field->hasSelectedText());
    // Focus has to come back by the keyboard here: selecting the whole text is tied to tabbing in,
    // and the field held no selection when it was left.
    QTest::keyClick(window->mskReadBits, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(field->hasFocus());
    EXPECT_EQ(field->selectedText(), "00110");

    // Paste needs something on the clipboard to be enabled, while Cut, Copy and Delete rely on the
    // selection made by tabbing in.
    QGuiApplication::clipboard()->setText(QStringLiteral("1"));
    const std::unique_ptr<QMenu> menu = field->createContextMenu();
    QStringList enabled;
    // Collects the enabled entries in menu order, cutting each text at the tab that separates the
    // caption from its shortcut. An extra enabled entry fails the comparison as much as a missing
    // one.
    for (const QAction *action : menu->actions())
        if (!action->isSeparator() && action->isEnabled())
            enabled << action->text().section(u'\t', 0, 0);
    EXPECT_EQ(enabled, (QStringList{"Cu&t", "&Copy", "&Paste", "Delete"})) << enabled.join(u", ").toStdString();
}

} // namespace
