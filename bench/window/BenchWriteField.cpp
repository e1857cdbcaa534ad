// The write field with a whole scan in it (524280 bits grouped in eights,
// 589814 characters), against a bare QLineEdit with its length limit raised.
// Prints one table of medians; offscreen platform, recording fake library.
//
// Every figure is taken in a child process of its own, so that a fresh heap
// is measured and so that the bare line edit, which can grow past 20 GB on a
// text this long, is held to an address-space limit and a wall-clock limit
// and killed past them instead of taking the machine down.
//
//   bench_write_field [--runs N] [--limit-gb G] [--limit-s S] [--no-baseline]
#include "BitStringCodec.h"
#include "BitText.h"
#include "BitTextField.h"
#include "FakeJtagLibrary.h"
#include "LogView.h"
#include "MainWindow.h"
#include "RandomBytes.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::size_t ScanBytes = 65535; // 524280 bits

struct Options {
    int runs = 7;
    double limitGb = 4;
    int limitSeconds = 60;
    bool baseline = true;
};

enum class Subject { Ours, Bare };
enum class Figure { Paste, KeyAtEnd, KeyAtStart, WriteReadClick, Memory, Codec, LogLine };

double Milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double Time(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return Milliseconds(std::chrono::steady_clock::now() - start);
}

// Heap bytes in use, mapped chunks included.
double HeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// The field under test, shown in a window, with the keys a user presses.
class Subjects {
public:
    explicit Subjects(Subject subject)
    {
        if (subject == Subject::Ours) {
            m_window = std::make_unique<TfrmJtagTest>();
            m_window->show();
            if (!QTest::qWaitForWindowExposed(m_window.get()))
                qFatal("window not exposed");
            m_fake.deviceCount = 1;
            QTest::mouseClick(m_window->btnJTAG_Open, Qt::LeftButton);
            if (!m_window->pnlHandles->isVisible())
                qFatal("device panels not shown");
            m_field = m_window->edtWrite;
        } else {
            m_host = std::make_unique<QWidget>();
            m_host->resize(400, 60);
            auto *edit = new QLineEdit(QStringLiteral("00110"), m_host.get());
            edit->setMaxLength(std::numeric_limits<int>::max());
            edit->setGeometry(10, 10, 302, 21);
            m_host->show();
            if (!QTest::qWaitForWindowExposed(m_host.get()))
                qFatal("window not exposed");
            m_field = edit;
        }
        m_field->setFocus();
        QApplication::processEvents();
    }

    QWidget *field() const { return m_field; }
    TfrmJtagTest *window() const { return m_window.get(); }
    FakeJtagLibrary &fake() { return m_fake; }

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(m_field, key, modifiers);
    }
    void painted(QWidget *widget)
    {
        widget->repaint();
        QApplication::processEvents();
    }
    void pasteOverAll()
    {
        key(Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_V, Qt::ControlModifier);
        painted(m_field);
    }
    void reset()
    {
        if (auto *edit = qobject_cast<QLineEdit *>(m_field))
            edit->setText(QStringLiteral("00110"));
        else
            static_cast<BitTextField *>(m_field)->setText(QStringLiteral("00110"));
        painted(m_field);
    }

private:
    FakeJtagLibrary m_fake;
    std::unique_ptr<TfrmJtagTest> m_window;
    std::unique_ptr<QWidget> m_host;
    QWidget *m_field = nullptr;
};

// Runs in the child: prints one value per line to `out` as it is measured.
void Measure(Subject subject, Figure figure, int runs, FILE *out)
{
    int argc = 1;
    char name[] = "bench_write_field";
    char *argv[] = {name, nullptr};
    QApplication application(argc, argv);
    const std::vector<std::uint8_t> bytes = RandomBytes(ScanBytes, 12345);
    const QString text = BitText(bytes, 8);
    const auto report = [out](double value) {
        std::fprintf(out, "%.6f\n", value);
        std::fflush(out);
    };

    if (figure == Figure::Codec) {
        const QString spaced = BitText(bytes, 1); // 1048559 characters
        std::uint32_t bits = 0;
        TByteArray buffer;
        for (int i = 0; i < runs; ++i)
            report(Time([&] {
                BitStringToBytes(
                    std::u16string_view(QStringView(spaced).utf16(), static_cast<std::size_t>(spaced.size())), bits,
                    buffer);
            }));
        return;
    }
    if (figure == Figure::LogLine) {
        // The write line for the 1048559-character text: printf formatting
        // of its UTF-8 form (value 1) against plain joining (value 2).
        const QString spaced = BitText(bytes, 1);
        for (int i = 0; i < runs; ++i) {
            report(Time([&] {
                const std::string utf8 = spaced.toStdString();
                const QString line = QString::asprintf("JTAG_Write: JTAG data written (%s)", utf8.c_str());
                (void)line;
            }));
            report(Time([&] {
                QString line;
                line.reserve(spaced.size() + 40);
                line.append(QLatin1String("JTAG_Write: JTAG data written (")).append(spaced).append(QLatin1Char(')'));
            }));
        }
        return;
    }

    QGuiApplication::clipboard()->setText(text);
    Subjects subjects(subject);
    switch (figure) {
    case Figure::Paste:
        for (int i = 0; i < runs; ++i) {
            subjects.reset();
            report(Time([&] { subjects.pasteOverAll(); }));
        }
        break;
    case Figure::KeyAtEnd:
    case Figure::KeyAtStart: {
        subjects.pasteOverAll();
        const bool atEnd = figure == Figure::KeyAtEnd;
        subjects.key(atEnd ? Qt::Key_End : Qt::Key_Home);
        subjects.painted(subjects.field());
        for (int i = 0; i < runs; ++i) {
            report(Time([&] {
                subjects.key(Qt::Key_1);
                subjects.painted(subjects.field());
            }));
            subjects.key(atEnd ? Qt::Key_Backspace : Qt::Key_Left);
            if (!atEnd)
                subjects.key(Qt::Key_Delete);
            subjects.painted(subjects.field());
        }
        break;
    }
    case Figure::WriteReadClick: {
        TfrmJtagTest *window = subjects.window();
        window->chkLoopback->setChecked(true);
        QTest::mouseClick(window->btnJTAG_SetLoopback, Qt::LeftButton);
        subjects.pasteOverAll();
        for (int i = 0; i < runs; ++i) {
            subjects.fake().readAnswers.push_back({bytes, {}}); // what loop-back returns
            report(Time([&] {
                QTest::mouseClick(window->btnJTAG_WriteRead, Qt::LeftButton);
                subjects.painted(window->mmoInfo->viewport());
            }));
        }
        const QStringList &lines = window->mmoInfo->lines();
        if (lines.size() < 2 || lines.back().size() != text.size() + 33)
            qFatal("the write-read did not log the whole text");
        break;
    }
    case Figure::Memory: {
        QApplication::processEvents();
        const double before = HeapBytes();
        subjects.pasteOverAll();
        report(HeapBytes() - before);
        break;
    }
    case Figure::Codec:
    case Figure::LogLine:
        break;
    }
}

struct Outcome {
    std::vector<double> values;
    std::string failure; // empty when the child finished
};

Outcome RunChild(Subject subject, Figure figure, const Options &options, bool limited)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {{}, "pipe failed"};
    const pid_t child = fork();
    if (child < 0)
        return {{}, "fork failed"};
    if (child == 0) {
        close(pipeFds[0]);
        if (limited) {
            const auto bytes = static_cast<rlim_t>(options.limitGb * 1024 * 1024 * 1024);
            const rlimit limit{bytes, bytes};
            setrlimit(RLIMIT_AS, &limit);
        }
        FILE *out = fdopen(pipeFds[1], "w");
        Measure(subject, figure, options.runs, out);
        std::fclose(out);
        _exit(0);
    }
    close(pipeFds[1]);
    Outcome outcome;
    std::string pending;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.limitSeconds);
    bool timedOut = false;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            kill(child, SIGKILL);
            break;
        }
        pollfd fd{pipeFds[0], POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char chunk[256];
        const ssize_t got = read(pipeFds[0], chunk, sizeof chunk);
        if (got <= 0)
            break;
        pending.append(chunk, static_cast<std::size_t>(got));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
            outcome.values.push_back(std::stod(pending.substr(0, end)));
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (timedOut)
        outcome.failure = "over " + std::to_string(options.limitSeconds) + " s";
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        outcome.failure = "out of memory";
    return outcome;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string Cell(const Outcome &outcome, std::size_t expected, const std::function<std::string(double)> &format)
{
    if (outcome.values.size() >= expected && outcome.failure.empty())
        return format(Median(outcome.values));
    std::string cell =
        "did not finish (" + (outcome.failure.empty() ? std::string("no result") : outcome.failure) + ")";
    if (!outcome.values.empty())
        cell += ", " + std::to_string(outcome.values.size()) + " run(s): " + format(Median(outcome.values));
    return cell;
}

std::string Ms(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f ms", value);
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            options.runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--limit-gb" && i + 1 < argc)
            options.limitGb = std::atof(argv[++i]);
        else if (arg == "--limit-s" && i + 1 < argc)
            options.limitSeconds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--no-baseline")
            options.baseline = false;
        else {
            std::fprintf(stderr, "usage: %s [--runs N] [--limit-gb G] [--limit-s S] [--no-baseline]\n", argv[0]);
            return 2;
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    const double textBytes = 589814;
    const auto memory = [textBytes](double bytes) {
        char text[64];
        std::snprintf(text, sizeof text, "%.2f MB (%.2f x text)", bytes / 1e6, bytes / textBytes);
        return std::string(text);
    };
    struct Row {
        const char *name;
        Figure figure;
        std::size_t values; // per subject
        const char *aim;
        bool baseline;
        std::function<std::string(double)> format;
    };
    const std::size_t runs = static_cast<std::size_t>(options.runs);
    const Row rows[] = {
        {"paste 589,814 chars, to painted", Figure::Paste, runs, "<= 30 ms", true, Ms},
        {"one key at the end, to painted", Figure::KeyAtEnd, runs, "<= 8 ms", true, Ms},
        {"one key at the start, to painted", Figure::KeyAtStart, runs, "<= 8 ms", true, Ms},
        {"JTAG_WriteRead click (loop-back), 2 lines painted", Figure::WriteReadClick, runs, "<= 30 ms", false, Ms},
        {"heap the field adds after the paste", Figure::Memory, 1, "<= 3 x text", true, memory},
    };

    std::printf(
        "Write field with 524,280 bits grouped in eights (589,814 characters), offscreen, median of %d run(s).\n",
        options.runs);
    std::printf("Bare QLineEdit (length limit raised) in a child held to %.0f GB of address space and %d s.\n\n",
                options.limitGb, options.limitSeconds);
    std::printf("%-50s | %-24s | %-44s | %s\n", "figure", "BitTextField", "bare QLineEdit", "aim");
    std::printf("%s\n", std::string(140, '-').c_str());
    for (const Row &row : rows) {
        const Outcome ours = RunChild(Subject::Ours, row.figure, options, false);
        std::string bare = "n/a: the old field cannot hold the text";
        if (row.baseline && options.baseline)
            bare = Cell(RunChild(Subject::Bare, row.figure, options, true), row.values, row.format);
        else if (row.baseline)
            bare = "not run (--no-baseline)";
        std::printf("%-50s | %-24s | %-44s | %s\n", row.name, Cell(ours, row.values, row.format).c_str(), bare.c_str(),
                    row.aim);
        std::fflush(stdout);
    }

    const Outcome codec = RunChild(Subject::Ours, Figure::Codec, options, false);
    std::printf("\nBitStringToBytes, 1,048,559 characters (blank after every bit): %s\n",
                Cell(codec, runs, Ms).c_str());
    const Outcome log = RunChild(Subject::Ours, Figure::LogLine, options, false);
    if (log.values.size() >= 2 * runs) {
        std::vector<double> formatted, joined;
        for (std::size_t i = 0; i + 1 < log.values.size(); i += 2) {
            formatted.push_back(log.values[i]);
            joined.push_back(log.values[i + 1]);
        }
        std::printf("Write log line for 1,048,559 characters: printf-formatted %s, joined %s\n",
                    Ms(Median(formatted)).c_str(), Ms(Median(joined)).c_str());
    }
    return 0;
}
