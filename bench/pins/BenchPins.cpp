// zeqjtag-pins' figures on a generated device of 1,000 input cells: samples
// per second through the link the window's worker uses, over the simulated
// adapter and over remote_bitbang on loopback (the same board served from
// this process), and the time from a capture's arrival to its pixels (the
// levels taken, the classes worked out, the 1,004-pin package repainted).
// Figures only: nothing is asserted.
//   bench_pins [SECONDS]   (QT_QPA_PLATFORM=offscreen without a display)
#include "PackageView.h"
#include "PinModel.h"
#include "PinsLink.h"
#include "RbbServer.h"
#include "ServerOptions.h"
#include "ZEQJTAGDllInterface.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int Cells = 1000;

std::string WidePart()
{
    std::string ports, pins, cells;
    for (int i = 0; i < Cells; ++i) {
        ports += (i ? ", P" : "P") + std::to_string(i);
        pins += ", P" + std::to_string(i) + ":" + std::to_string(i + 5);
        cells += std::string(i ? ", \" &\n    \"" : "") + std::to_string(i) + " (BC_1, P" + std::to_string(i) +
                 ", input, X)";
    }
    return "entity WIDE1000 is\n"
           "  generic (PHYSICAL_PIN_MAP : string := \"QFP1004\");\n"
           "  port (TCK, TMS, TDI : in bit; TDO : out bit; " +
           ports +
           " : in bit);\n"
           "  use STD_1149_1_2001.all;\n"
           "  attribute PIN_MAP of WIDE1000 : entity is PHYSICAL_PIN_MAP;\n"
           "  constant QFP1004 : PIN_MAP_STRING := \"TCK:1, TMS:2, TDI:3, TDO:4" +
           pins +
           "\";\n"
           "  attribute TAP_SCAN_IN of TDI : signal is true;\n"
           "  attribute TAP_SCAN_OUT of TDO : signal is true;\n"
           "  attribute TAP_SCAN_MODE of TMS : signal is true;\n"
           "  attribute TAP_SCAN_CLOCK of TCK : signal is (20.0e6, BOTH);\n"
           "  attribute INSTRUCTION_LENGTH of WIDE1000 : entity is 4;\n"
           "  attribute INSTRUCTION_OPCODE of WIDE1000 : entity is\n"
           "    \"BYPASS (1111), EXTEST (0000), SAMPLE (0001), IDCODE (0010)\";\n"
           "  attribute INSTRUCTION_CAPTURE of WIDE1000 : entity is \"0101\";\n"
           "  attribute IDCODE_REGISTER of WIDE1000 : entity is \"0001\" & \"0101010101010111\" & "
           "\"00001111001\" & \"1\";\n"
           "  attribute BOUNDARY_LENGTH of WIDE1000 : entity is " +
           std::to_string(Cells) +
           ";\n"
           "  attribute BOUNDARY_REGISTER of WIDE1000 : entity is\n    \"" +
           cells +
           "\";\n"
           "end WIDE1000;\n";
}

// Every tenth pin on a clock counted in scans, so every sample changes some.
// The simulated board, and another adapter (a JSON object) in front of it.
std::string Board(const std::string &otherAdapter = {})
{
    std::string nets;
    for (int i = 0; i < Cells; i += 10)
        nets += std::string(i ? ",\n" : "") + "{\"name\": \"N" + std::to_string(i) + "\", \"pins\": [\"u1.P" +
                std::to_string(i) + "\"], \"source\": {\"square\": {\"period_scans\": " + std::to_string(2 + i % 7) +
                "}}}";
    return "{\"adapters\": [" + otherAdapter + (otherAdapter.empty() ? "" : ", ") + "{\"name\": \"Wide\", \"location\": 9000, \"chain\": [{\"name\": \"u1\", \"bsdl\": "
           "\"wide.bsd\"}], \"nets\": [" +
           nets + "]}]}\n";
}

// Samples taken for the given time through the link to the named adapter.
std::vector<TByteArray> SampleFor(const std::string &adapter, const PartsDatabase &parts, double seconds,
                                  BsdlPart &part)
{
    zeqpins::PinsLink link({adapter, std::nullopt, false}, parts);
    link.choose(0);
    part = link.part();
    std::vector<TByteArray> captures;
    QElapsedTimer timer;
    timer.start();
    while (timer.nsecsElapsed() < static_cast<qint64>(seconds * 1e9))
        captures.push_back(link.sample());
    const double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    std::printf("SAMPLE over %-30s %6zu samples in %.2f s = %6.0f samples/s\n", (adapter + ":").c_str(),
                captures.size(), elapsed, static_cast<double>(captures.size()) / elapsed);
    return captures;
}

double Percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    QTemporaryDir folder;
    const std::string root = folder.path().toStdString();
    std::ofstream(root + "/wide.bsd") << WidePart();
    std::ofstream(root + "/board.json") << Board();

    // The board served over remote_bitbang by this process, beside the
    // simulated one, before the library reads its configuration.
    zeqrbb::ServerOptions served;
    served.configPath = root + "/board.json";
    served.adapter = "Wide";
    std::string error;
    auto chain = zeqrbb::LoadServedChain(served, error);
    if (!chain) {
        std::fprintf(stderr, "bench_pins: %s\n", error.c_str());
        return 1;
    }
    zeqrbb::RbbServer server(std::move(*chain));
    if (!server.listen("127.0.0.1", 0, error)) {
        std::fprintf(stderr, "bench_pins: %s\n", error.c_str());
        return 1;
    }
    std::FILE *serverLog = std::tmpfile(); // its "connection from" line, unread
    if (!serverLog)
        return 1;
    std::thread serving([&server, serverLog] { server.serveOne(serverLog); });
    std::ofstream(root + "/bench.json") << Board("{\"name\": \"Wide remote\", \"location\": 9001, "
                                                 "\"remote_bitbang\": \"127.0.0.1:" +
                                                 std::to_string(server.port()) + "\"}");
    qputenv("ZEQJTAG_SIM_CONFIG", QByteArray::fromStdString(root + "/bench.json"));
    if (!LoadJtagLibrary()) {
        std::fprintf(stderr, "bench_pins: libzeqjtag could not be loaded\n");
        return 1;
    }

    PartsDatabase parts;
    std::vector<std::string> notes;
    zeqpins::AddBsdlFolder(root, parts, notes);
    BsdlPart part;
    std::vector<TByteArray> captures;
    std::printf("device: WIDE1000, %d boundary cells\n", Cells);
    try {
        captures = SampleFor("Wide", parts, seconds, part);
        SampleFor("Wide remote", parts, seconds, part);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_pins: %s\n", e.what());
        serving.detach(); // it may wait for a host that never came
        return 1;
    }
    serving.join();

    PackageView view;
    const zeqpins::PinLayout layout = zeqpins::LayoutOf(part);
    view.setLayoutOf(layout, &part, "WIDE1000");
    view.resize(1000, 1000);
    // The picture rendered into an image the screen's size: every pixel painted.
    QImage pixels(view.size(), QImage::Format_ARGB32_Premultiplied);
    zeqpins::PortLevels levels(part);
    std::vector<double> micros;
    QElapsedTimer timer;
    const std::size_t frames = std::min<std::size_t>(captures.size(), 300);
    for (std::size_t i = 0; i < frames; ++i) {
        timer.start();
        const std::vector<std::size_t> changed = levels.take(captures[i]);
        std::vector<zeqpins::PinClass> classes(part.ports.size());
        for (std::size_t p = 0; p < classes.size(); ++p)
            classes[p] = zeqpins::ClassOf(levels.levels()[p], false);
        view.setClasses(std::move(classes));
        view.setFlashing({changed.begin(), changed.end()});
        view.render(&pixels);
        micros.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e3);
    }
    std::printf("capture to pixels at %zu pins (1000 x 1000 view, %zu frames): median %.0f us, 95th %.0f us, "
                "max %.0f us\n",
                layout.pins.size(), frames, Percentile(micros, 0.5), Percentile(micros, 0.95), Percentile(micros, 1.0));
    return 0;
}
