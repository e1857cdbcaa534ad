// Library calls as the window makes them, over the recording fake: what the
// library writes to its standard error is logged after the line of the call
// that wrote it and still reaches the console's own standard error; a long
// call leaves the window painting, busy and deaf to input.
#include "ConsoleFixture.h"
#include "DeviceTable.h"
#include "PaintCounter.h"

#include <QApplication>
#include <QTimer>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The test's standard error sent to a file for a while: what a terminal
// would have shown.
class Terminal {
public:
    Terminal()
    {
        std::fflush(stderr);
        saved_ = dup(2);
        file_ = std::tmpfile();
        dup2(fileno(file_), 2);
    }
    ~Terminal() { restore(); }
    Terminal(const Terminal &) = delete;
    Terminal &operator=(const Terminal &) = delete;

    std::string text()
    {
        restore();
        std::string all;
        std::rewind(file_);
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file_)) > 0;)
            all.append(buffer, got);
        return all;
    }

private:
    void restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }
    int saved_ = -1;
    std::FILE *file_ = nullptr;
};

class LibraryCall : public ConsoleFixture {
protected:
    // The next call to the entry point writes the text to standard error.
    void writesOnNextCall(const std::string &entryPoint, std::string text)
    {
        fake.during[entryPoint].push_back([text] { std::fputs(text.c_str(), stderr); });
    }
};

TEST_F(LibraryCall, LibraryTextFollowsTheLineOfItsCallUnchanged)
{
    openFirstDevice();
    fake.status["JTAG_InitDevice"] = ZEQ_IO_ERROR;
    // The C stream, the descriptor itself and the C++ stream, a CR LF line
    // end, and a last line without an end.
    fake.during["JTAG_InitDevice"].push_back([] {
        std::fputs("libzeqjtag: ZW4402D R: the connection was closed\n", stderr);
        const char raw[] = "libzeqjtag:  two  spaces\r\n";
        EXPECT_EQ(write(2, raw, sizeof raw - 1), static_cast<ssize_t>(sizeof raw - 1));
        std::cerr << "no line end";
    });
    Terminal terminal;
    EXPECT_EQ(clicked(window->btnJTAG_InitDevice),
              (Lines{"JTAG_InitDevice error: ZEQ_IO_ERROR", "libzeqjtag: ZW4402D R: the connection was closed",
                     "libzeqjtag:  two  spaces", "no line end"}));
    // Standard error is back: later text reaches the terminal, not the log.
    std::fputs("after the call\n", stderr);
    EXPECT_EQ(terminal.text(), "libzeqjtag: ZW4402D R: the connection was closed\nlibzeqjtag:  two  spaces\r\n"
                               "no line endafter the call\n");
    EXPECT_EQ(lastLine(), "no line end");

    // A library that writes nothing changes nothing.
    fake.status["JTAG_InitDevice"] = ZEQ_SUCCESS;
    EXPECT_EQ(clicked(window->btnJTAG_InitDevice), Lines{"JTAG_InitDevice: Initialized with clock divisor of 5"});
}

// A call that logs no line of its own (names past row 0) has its text logged
// before the next call's, or at the end of the click.
TEST_F(LibraryCall, TextOfASilentCallIsLoggedBeforeTheNextCall)
{
    fake.devices = {{"A", 11}};
    for (int row = 0; row < MaxDevices; ++row)
        writesOnNextCall("JTAG_GetDeviceNameLocID",
                         row == 0 || row == 1 || row == 9 ? "row " + std::to_string(row) + "\n" : "");
    EXPECT_EQ(clicked(window->btnJTAG_GetDeviceNameLocID),
              (Lines{"JTAG_GetDeviceNameLocID: Device number 0 ('A') has location identifier 11", "row 0", "row 1",
                     "row 9"}));
    EXPECT_EQ(clicked(window->btnJTAG_GetNumDevices), Lines{"JTAG_GetNumDevices: no ZW4402D device available"});
}

// Far more than a pipe holds, written in one call: the call is not held up
// and every line arrives, in the log and on the terminal.
TEST_F(LibraryCall, TextBeyondAPipeFullArrivesWhole)
{
    constexpr int LineCount = 32 * 1024; // 2 MiB
    std::string text;
    for (int i = 0; i < LineCount; ++i) {
        std::string line = "libzeqjtag: line " + std::to_string(i);
        line.resize(63, '.');
        text += line + '\n';
    }
    writesOnNextCall("JTAG_GetNumDevices", text);
    Terminal terminal;
    const Lines lines = clicked(window->btnJTAG_GetNumDevices);
    ASSERT_EQ(lines.size(), LineCount + 1u);
    EXPECT_EQ(lines[0], "JTAG_GetNumDevices: no ZW4402D device available");
    EXPECT_EQ(lines[1], text.substr(0, 63));
    EXPECT_EQ(lines.back(), text.substr(text.size() - 64, 63));
    EXPECT_EQ(terminal.text(), text);
}

// While a long call runs the log repaints, the cursor shows the wait, and a
// click, a key press and the close box meanwhile come to nothing, neither
// then nor afterwards. Qt's own warnings meanwhile are not the library's.
TEST_F(LibraryCall, ALongCallKeepsTheWindowPaintedAndDropsInput)
{
    openFirstDevice();
    fake.during["JTAG_InitDevice"].push_back([] { std::this_thread::sleep_for(800ms); });
    int paints = 0;
    PaintCounter counter(paints);
    window->mmoInfo->viewport()->installEventFilter(&counter);

    std::optional<Qt::CursorShape> cursor;
    int paintsBefore = -1;
    int paintsAfter = -1;
    bool closed = true;
    QTimer::singleShot(200ms, [&] {
        cursor = QGuiApplication::overrideCursor() ? std::optional(QGuiApplication::overrideCursor()->shape())
                                                   : std::nullopt;
        paintsBefore = paints;
        window->mmoInfo->viewport()->update();
        QTest::mouseClick(window->btnJTAG_GetNumDevices, Qt::LeftButton);
        window->btnJTAG_GetClock->setFocus();
        QTest::keyClick(window->btnJTAG_GetClock, Qt::Key_Space);
        closed = window->close();
        qWarning("the toolkit's own warning");
    });
    QTimer::singleShot(400ms, [&] { paintsAfter = paints; });
    const std::size_t from = mark();
    click(window->btnJTAG_InitDevice);
    QTest::qWait(100); // input kept for later would run now
    EXPECT_EQ(logSince(from), Lines{"JTAG_InitDevice: Initialized with clock divisor of 5"});
    EXPECT_EQ(fake.callNames(), std::vector<std::string>{"JTAG_InitDevice"});
    EXPECT_EQ(cursor, std::optional(Qt::WaitCursor));
    EXPECT_GT(paintsAfter, paintsBefore);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // And input is taken again.
    EXPECT_EQ(clicked(window->btnJTAG_GetNumDevices), Lines{"JTAG_GetNumDevices: no ZW4402D device available"});
}

} // namespace
