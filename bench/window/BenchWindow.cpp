// The longest scans end to end: from the click to the log line laid out and
// painted, the cost of one more line in a long log or of one very long line,
// and of wrapping the whole log again for a new width. Runs on the offscreen
// platform over the recording fake, so the library's own time is ~0.
#include "FakeJtagLibrary.h"
#include "HugePages.h"
#include "LogView.h"
#include "MainWindow.h"
#include "MaskedNumericField.h"
#include "RandomBytes.h"

#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdint>
#include <memory>

namespace {

// A shown window with the device panels open on row 0.
struct Console {
    FakeJtagLibrary fake;
    std::unique_ptr<TfrmJtagTest> window;

    Console()
    {
        window = std::make_unique<TfrmJtagTest>();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qFatal("window not exposed");
        fake.deviceCount = 1;
        QTest::mouseClick(window->btnJTAG_Open, Qt::LeftButton);
        if (!window->pnlHandles->isVisible()) { // before the device handlers existed
            window->AddDeviceItem(QStringLiteral("bench"), 0);
            window->ShowDevicePanels();
        }
        QApplication::processEvents();
    }

    // Peak resident memory of the process so far, in MiB.
    static double PeakMiB()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return static_cast<double>(usage.ru_maxrss) / 1024.0;
    }

    // What the user waits for: the new lines laid out and on screen, and
    // what else the click left for the event loop (the scroll bar) done.
    void paint()
    {
        window->mmoInfo->viewport()->repaint();
        QApplication::processEvents();
    }
};

void BM_ReadClick524280Bits(benchmark::State &state)
{
    Console console;
    console.window->mskReadBits->setText(QStringLiteral("524280"));
    const std::vector<std::uint8_t> bytes = RandomBytes(65535);
    for (auto _ : state) {
        console.fake.readAnswers.push_back({bytes, {}});
        QTest::mouseClick(console.window->btnJTAG_Read, Qt::LeftButton);
        console.paint();
    }
    state.counters["line_chars"] = static_cast<double>(console.window->mmoInfo->lines().back().size());
    state.counters["peak_MiB"] = Console::PeakMiB();
}

void BM_ExecuteClick131072Bytes(benchmark::State &state)
{
    Console console;
    const std::vector<std::uint8_t> bytes = RandomBytes(ZEQ_EXECUTE_BUFFER_SIZE);
    for (auto _ : state) {
        console.fake.readAnswers.push_back({bytes, {}});
        QTest::mouseClick(console.window->btnJTAG_ExecuteCmdSequence, Qt::LeftButton);
        console.paint();
    }
    state.counters["line_chars"] = static_cast<double>(console.window->mmoInfo->lines().back().size());
    state.counters["peak_MiB"] = Console::PeakMiB();
}

// One ordinary line appended to a log already holding range(0) lines;
// range(1) says whether the paint is timed too.
void BM_AppendLine(benchmark::State &state)
{
    Console console;
    for (std::int64_t i = 0; i < state.range(0); ++i)
        console.window->Log(QStringLiteral("JTAG_Read: JTAG data read (00000000 11111111 00000000 %1)").arg(i));
    console.paint();
    const bool painted = state.range(1) != 0;
    for (auto _ : state) {
        console.window->Log(QStringLiteral("JTAG_Write: JTAG data written (00110)"));
        if (painted)
            console.paint();
    }
    state.counters["lines"] = static_cast<double>(console.window->mmoInfo->lines().size());
    state.counters["peak_MiB"] = Console::PeakMiB();
}

// One line of range(0) characters, a head and then one word (a scan's bit
// text), appended to the log and painted: wrapping must not grow with it.
void BM_AppendLongLine(benchmark::State &state)
{
    Console console;
    const QString line = QStringLiteral("JTAG_ExecuteCmdSequence: JTAG data read (") +
                         QString(static_cast<qsizetype>(state.range(0)), u'1') + u')';
    for (auto _ : state) {
        console.window->mmoInfo->appendEntry(line);
        console.paint();
    }
    state.counters["line_chars"] = static_cast<double>(line.size());
}

// The log re-wrapped for a new width: range(0) ordinary lines of words and
// range(1) whole execute lines.
void BM_RewrapLog(benchmark::State &state)
{
    Console console;
    LogView *log = console.window->mmoInfo;
    for (std::int64_t i = 0; i < state.range(0); ++i)
        log->appendEntry(QStringLiteral("JTAG_GetDeviceNameLocID: Device number %1 ('ZW4402D A') has location "
                                        "identifier %1")
                             .arg(i));
    for (std::int64_t i = 0; i < state.range(1); ++i)
        log->appendEntry(QStringLiteral("JTAG_ExecuteCmdSequence: JTAG data read (") + QString(1048576, u'1') + u')');
    const QSize size = log->size();
    bool narrow = false;
    for (auto _ : state) {
        narrow = !narrow;
        log->resize(size.width() - (narrow ? 97 : 0), size.height());
        console.paint();
    }
    log->resize(size);
    state.counters["lines"] = static_cast<double>(log->lines().size());
    state.counters["peak_MiB"] = Console::PeakMiB();
}

} // namespace

BENCHMARK(BM_ReadClick524280Bits)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ExecuteClick131072Bytes)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_AppendLine)
    ->ArgsProduct({{0, 100000}, {0, 1}})
    ->ArgNames({"lines", "painted"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendLongLine)->Arg(40)->Arg(1200000)->ArgName("bits")->Iterations(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RewrapLog)
    ->Args({0, 0})
    ->Args({100000, 0})
    ->Args({0, 10})
    ->ArgNames({"lines", "execute_lines"})
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    RestartWithHugePages(argv); // as the console starts
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
