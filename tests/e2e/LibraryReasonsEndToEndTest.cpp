// The library's own reasons in the window's log, end to end against the real
// libzeqjtag: a broken configuration file, and a remote target that accepts
// and never answers, during whose time-out the window stays painted and
// drops the user's clicks. (The killed server is in the remote_bitbang test.)
#include "EndToEndFixture.h"
#include "PaintCounter.h"
#include "TestTargets.h"

#include <QGuiApplication>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

using namespace std::chrono_literals;

namespace {

using LibraryReasons = EndToEndFixture;

TEST_F(LibraryReasons, ABrokenConfigurationFileIsNamedAfterTheFailedCall)
{
    start(R"({"adapters": [{"name": "ZW4402D A", "location": 1,}]})");
    const Lines lines = clicked(window->btnJTAG_GetNumDevices);
    ASSERT_EQ(lines.size(), 2u) << (lines.empty() ? std::string() : lines[0]);
    EXPECT_EQ(lines[0], "JTAG_GetNumDevices error: ZEQ_IO_ERROR");
    const std::string reason = "libzeqjtag: " + configFile.fileName().toStdString() + ": line 1, column ";
    EXPECT_EQ(lines[1].substr(0, reason.size()), reason) << lines[1];
}

class SilentRemote : public EndToEndFixture {
protected:
    void SetUp() override
    {
        start(
            R"({"adapters": [{"name": "ZW4402D S", "location": 3, "timeout_ms": 1500, "remote_bitbang": "127.0.0.1:)" +
            std::to_string(target.port()) + "\"}]}");
    }
    rbbtest::SilentTarget target;
};

TEST_F(SilentRemote, TheWindowStaysAliveThroughTheTimeOutAndLogsWhy)
{
    clicked(window->btnJTAG_GetDeviceNameLocID);
    ASSERT_EQ(clicked(window->btnJTAG_OpenEx).size(), 1u);
    ASSERT_TRUE(window->pnlFunctions->isVisible());

    int paints = 0;
    PaintCounter counter(paints);
    window->mmoInfo->viewport()->installEventFilter(&counter);
    std::optional<Qt::CursorShape> cursor;
    int paintsBefore = -1;
    int paintsAfter = -1;
    QTimer::singleShot(500ms, [&] {
        if (QGuiApplication::overrideCursor())
            cursor = QGuiApplication::overrideCursor()->shape();
        paintsBefore = paints;
        window->mmoInfo->viewport()->update();
        QTest::mouseClick(window->btnJTAG_GetNumDevices, Qt::LeftButton);
        QTest::mouseClick(window->btnJTAG_Close, Qt::LeftButton);
    });
    QTimer::singleShot(1000ms, [&] { paintsAfter = paints; });

    const std::size_t from = mark();
    click(window->btnJTAG_InitDevice); // waits for the target's answer
    QTest::qWait(200);                 // clicks kept for later would run now
    EXPECT_EQ(logSince(from), (Lines{"JTAG_InitDevice error: ZEQ_IO_ERROR",
                                     "libzeqjtag: ZW4402D S: remote_bitbang target at 127.0.0.1:" +
                                         std::to_string(target.port()) + ": no answer within 1500 ms"}));
    EXPECT_EQ(cursor, std::optional(Qt::WaitCursor));
    EXPECT_GT(paintsAfter, paintsBefore);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(window->pnlFunctions->isVisible()) << "the close clicked meanwhile ran";
}

} // namespace
