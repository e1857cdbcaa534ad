// The window as the program opens it, on the screen the test runs with (a
// laptop's 1366 x 768, 1600 x 1000 at scale factor 2, a large monitor: see
// CMakeLists.txt): inside the screen's available area, at the layout's size
// when that fits, else smaller with scroll bars that reach Exit.
#include "ConsoleFixture.h"
#include "ConsoleLifecycle.h"

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace {

constexpr QSize LayoutSize(1047, 814);

class ScreenFit : public ConsoleFixture {
protected:
    void SetUp() override
    {
        window = std::make_unique<TfrmJtagTest>();
        PlaceOnScreen(*window);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    QScrollArea *scroller() const { return window->findChild<QScrollArea *>("clientScroller"); }
};

TEST_F(ScreenFit, OpensWithinTheAvailableArea)
{
    const QRect available = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(available.contains(frame))
        << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height() << " on "
        << available.width() << "x" << available.height();
    // Centred, give or take what the frame adds, which is known only once shown.
    EXPECT_LE(std::abs(frame.center().x() - available.center().x()), 40);
    EXPECT_LE(std::abs(frame.center().y() - available.center().y()), 40);

    const bool fits = available.width() >= LayoutSize.width() + 16 && available.height() >= LayoutSize.height() + 40;
    if (fits) {
        EXPECT_EQ(window->size(), LayoutSize);
        EXPECT_FALSE(scroller()->verticalScrollBar()->isVisible());
        return;
    }
    EXPECT_LT(window->height(), LayoutSize.height());
    EXPECT_TRUE(scroller()->verticalScrollBar()->isVisible());
    EXPECT_EQ(scroller()->horizontalScrollBar()->isVisible(), window->width() < LayoutSize.width());
}

// Exit, the control farthest down, is reached by scrolling and closes the
// window.
TEST_F(ScreenFit, ExitIsReachedAndWorks)
{
    scroller()->ensureWidgetVisible(window->btnExit, 0, 0);
    const QWidget *viewport = scroller()->viewport();
    const QPoint corner = window->btnExit->mapTo(viewport, QPoint(0, 0));
    const QRect shown = QRect(corner, window->btnExit->size()) & viewport->rect();
    ASSERT_EQ(shown.height(), window->btnExit->height());
    ASSERT_GE(shown.width(), 100);
    QTest::mouseClick(window->btnExit, Qt::LeftButton, {}, shown.center() - corner);
    EXPECT_FALSE(window->isVisible());
}

} // namespace
