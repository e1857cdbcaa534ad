// The log as the user meets it: entries and lines, scrolling to the new text,
// and selecting and copying with the mouse, the keyboard and the menu.
#include "ConsoleFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QScrollBar>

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
    const QList<QAction *> actions = menu->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), "&Copy");
    EXPECT_FALSE(actions[0]->isEnabled()); // nothing selected yet
    EXPECT_EQ(actions[1]->text(), "Select All");
    actions[1]->trigger();

    menu = view()->createContextMenu();
    ASSERT_TRUE(menu->actions()[0]->isEnabled());
    menu->actions()[0]->trigger();
    EXPECT_EQ(clipboard(), "Library loaded\nmenu");
}

} // namespace
