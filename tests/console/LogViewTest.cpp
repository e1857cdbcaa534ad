// The log as the user meets it: entries and lines, scrolling to the new text,
// and selecting and copying with the mouse, the keyboard and the menu.
#include "ConsoleFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cmath>

namespace {

class LogViewTest : public ConsoleFixture {
protected:
    LogView *view() const { return window->mmoInfo; }

    // A point inside the cell of a column on a visible row: left quarter, so
    // the nearer character boundary is the one before that column.
    QPoint cell(int row, int column) const
    {
        const QFontMetricsF metrics(view()->font());
        const qreal width = std::max(metrics.horizontalAdvance(u'W'), metrics.horizontalAdvance(u'0'));
        const int height = static_cast<int>(std::ceil(metrics.lineSpacing()));
        return QPoint(static_cast<int>(2 + (column + 0.25) * width), 2 + row * height + height / 2);
    }
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(view()->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(view()->viewport(), to);
        QTest::mouseRelease(view()->viewport(), Qt::LeftButton, {}, to);
    }
    void copyKeys()
    {
        view()->setFocus();
        QTest::keyClick(view(), Qt::Key_C, Qt::ControlModifier);
    }
    static QString clipboard() { return QApplication::clipboard()->text(); }

    // Characters a row of the log holds, and rows the view shows.
    int columns() const
    {
        const QFontMetricsF metrics(view()->font());
        const qreal width = std::max(metrics.horizontalAdvance(u'W'), metrics.horizontalAdvance(u'0'));
        return static_cast<int>((view()->viewport()->width() - 4) / width);
    }
    int visibleRows() const
    {
        const int height = static_cast<int>(std::ceil(QFontMetricsF(view()->font()).lineSpacing()));
        return (view()->viewport()->height() - 2) / height;
    }
    // The text shown on a row of the view, as dragging across it selects it.
    QString rowText(int row)
    {
        drag(cell(row, 0), cell(row, columns() + 2));
        return view()->selectedText();
    }
    // The actions of the context menu by their text, separators left out.
    static QStringList actionTexts(const QMenu &menu)
    {
        QStringList texts;
        for (const QAction *action : menu.actions())
            if (!action->isSeparator())
                texts << action->text();
        return texts;
    }
    static QAction *action(const QMenu &menu, const QString &text)
    {
        for (QAction *action : menu.actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
};

TEST_F(LogViewTest, EntriesBecomeLinesByTheirLineBreaks)
{
    struct Case {
        QString entry;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"one\r\ntwo\r\nthree\r\n", {"one", "two", "three", ""}},
        {"plain", {"plain"}},
        {"", {""}},
        {"a\r\n\r\nb", {"a", "", "b"}},
    };
    for (const Case &c : cases) {
        const std::size_t before = mark();
        window->Log(c.entry);
        EXPECT_EQ(logSince(before), c.lines) << c.entry.toStdString();
    }
}

TEST_F(LogViewTest, NewTextIsScrolledIntoViewAndNeverScrollsSideways)
{
    for (int i = 0; i < 100; ++i)
        window->Log(QStringLiteral("line %1").arg(i));
    QScrollBar *bar = view()->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    const int shortEnd = bar->maximum();
    // One long line wraps over several rows rather than widening the log.
    window->Log(QString(5000, u'1'));
    EXPECT_GT(bar->maximum(), shortEnd + 5000 / 200);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(view()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(view()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Read-only: typing into the log changes nothing.
    const QStringList shown = view()->lines();
    QTest::keyClicks(view(), QStringLiteral("x\b"));
    QTest::keyClick(view(), Qt::Key_Return);
    EXPECT_EQ(view()->lines(), shown);
}

// A word that does not fit the rest of a row starts the next one; only a word
// wider than the whole view (a scan's bit text) is broken, at the view's edge.
TEST_F(LogViewTest, LongLinesWrapAtBlanksAndBreakOnlyWordsWiderThanTheView)
{
    const int width = columns();
    ASSERT_GT(width, 40);
    const QString head(width - 4, u'x');
    window->Log(head + QStringLiteral(" check its configuration file"));
    EXPECT_EQ(rowText(1), head);
    EXPECT_EQ(rowText(2), QStringLiteral("check its configuration file"));

    // A whole execute line: its head on one row, the bit text from the next
    // row on, full rows of it down to the last.
    const QString bits(1048576, u'1');
    const QString readHead = QStringLiteral("JTAG_ExecuteCmdSequence: JTAG data read");
    const QString word = u'(' + bits + u')';
    window->Log(readHead + u' ' + word);
    const int last = visibleRows() - 1;
    const int lastLength = static_cast<int>(word.size() % width == 0 ? width : word.size() % width);
    EXPECT_EQ(rowText(last), word.right(lastLength));
    EXPECT_EQ(rowText(last - 1), word.right(lastLength + width).left(width));
    const auto wordRows = static_cast<int>((word.size() + width - 1) / width);
    view()->verticalScrollBar()->setValue(view()->verticalScrollBar()->maximum() + visibleRows() - wordRows - 1);
    EXPECT_EQ(rowText(0), readHead);
    EXPECT_EQ(rowText(1), word.left(width));
    // The line itself is kept whole.
    EXPECT_EQ(view()->lines().back(), readHead + u' ' + word);
}

TEST_F(LogViewTest, DraggingSelectsAndCtrlCCopies)
{
    window->Log(QStringLiteral("alpha beta gamma")); // row 1, under "Library loaded"
    drag(cell(1, 6), cell(1, 10));
    copyKeys();
    EXPECT_EQ(clipboard(), "beta");

    // Across lines the line break is "\n".
    drag(cell(0, 8), cell(1, 5));
    copyKeys();
    EXPECT_EQ(clipboard(), "loaded\nalpha");

    // Shift-click moves the end of the selection.
    drag(cell(1, 6), cell(1, 6));
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::ShiftModifier, cell(1, 16));
    copyKeys();
    EXPECT_EQ(clipboard(), "beta gamma");

    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, cell(1, 13));
    EXPECT_EQ(view()->selectedText(), "gamma");
}

TEST_F(LogViewTest, CtrlACtrlCCopiesTheWholeLog)
{
    window->Log(QStringLiteral("first\r\nsecond\r\n"));
    view()->setFocus();
    QTest::keyClick(view(), Qt::Key_A, Qt::ControlModifier);
    copyKeys();
    EXPECT_EQ(clipboard(), "Library loaded\nfirst\nsecond\n");
}

TEST_F(LogViewTest, ContextMenuCopiesAndSelectsAll)
{
    window->Log(QStringLiteral("menu"));
    std::unique_ptr<QMenu> menu = view()->createContextMenu();
    EXPECT_EQ(actionTexts(*menu), (QStringList{"&Copy", "Select All", "C&lear", "Save &As\u2026"}));
    EXPECT_FALSE(action(*menu, "&Copy")->isEnabled()); // nothing selected yet
    action(*menu, "Select All")->trigger();

    menu = view()->createContextMenu();
    ASSERT_TRUE(action(*menu, "&Copy")->isEnabled());
    action(*menu, "&Copy")->trigger();
    EXPECT_EQ(clipboard(), "Library loaded\nmenu");
}

// Saved as the log shows it: UTF-8, every line closed by CR LF, a whole
// execute line and an empty line kept; a cancelled dialog writes nothing.
TEST_F(LogViewTest, SaveAsWritesEveryLineWithCrLfAndClearEmptiesTheLog)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    QString asked = path;
    view()->setSaveFileNameAsker([&asked](QWidget *) { return asked; });

    const QString bits(1048576, u'0');
    window->Log(QStringLiteral("JTAG_GetDllVersion: DLL Version 'M\u00e4rz'\r\n"));
    window->Log(QStringLiteral("JTAG_ExecuteCmdSequence: JTAG data read (") + bits + u')');
    action(*view()->createContextMenu(), QStringLiteral("Save &As\u2026"))->trigger();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray expected = "Library loaded\r\nJTAG_GetDllVersion: DLL Version 'M\xC3\xA4rz'\r\n\r\n"
                                "JTAG_ExecuteCmdSequence: JTAG data read (" +
                                bits.toLatin1() + ")\r\n";
    EXPECT_TRUE(file.readAll() == expected) << file.size() << " bytes saved";
    file.close();

    asked.clear(); // the dialog cancelled
    QFile::remove(path);
    action(*view()->createContextMenu(), QStringLiteral("Save &As\u2026"))->trigger();
    EXPECT_FALSE(QFile::exists(path));

    QString error;
    EXPECT_FALSE(view()->saveTo(dir.filePath(QStringLiteral("no/such/folder/log.txt")), error));
    EXPECT_FALSE(error.isEmpty());

    action(*view()->createContextMenu(), QStringLiteral("C&lear"))->trigger();
    EXPECT_TRUE(view()->lines().isEmpty());
    EXPECT_EQ(view()->verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(action(*view()->createContextMenu(), QStringLiteral("C&lear"))->isEnabled());
    window->Log(QStringLiteral("after"));
    EXPECT_EQ(log(), std::vector<std::string>{"after"});
}

} // namespace
