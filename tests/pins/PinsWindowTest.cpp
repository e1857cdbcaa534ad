// zeqjtag-pins' window on the simulated demonstration board (a scan-counted
// clock, so every run is the same), opened as its command line opens it.
#include "PackageView.h"
#include "PinsWindow.h"
#include "TraceStrip.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>
#include <QHelpEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <utility>

namespace {

std::unique_ptr<PinsWindow> OpenOn(std::uint32_t device)
{
    zeqpins::PinsOptions options;
    options.adapter = "Demo";
    options.device = device;
    options.bsdlDir = ZEQ_DEMO_DIR;
    auto window = std::make_unique<PinsWindow>(options);
    window->show();
    return window;
}

// Waits until the window has taken at least `samples` captures.
bool WaitForSamples(PinsWindow &window, std::uint64_t samples)
{
    for (int i = 0; i < 500; ++i) {
        if (window.levels() && window.levels()->samples() >= samples)
            return true;
        QTest::qWait(10);
    }
    return false;
}

int RowOf(PinsWindow &window, const QString &port)
{
    for (int row = 0; row < window.table()->rowCount(); ++row)
        if (window.table()->item(row, 1)->text() == port)
            return row;
    return -1;
}

QString LevelOf(PinsWindow &window, const QString &port)
{
    return window.table()->item(RowOf(window, port), 3)->text();
}

std::size_t PortIndex(const BsdlPart &part, const std::string &name)
{
    for (std::size_t i = 0; i < part.ports.size(); ++i)
        if (part.ports[i].name == name)
            return i;
    return part.ports.size();
}

// The colour drawn at the middle of a port's pin.
QColor ColourAt(PinsWindow &window, const std::string &port)
{
    const std::size_t index = PortIndex(*window.part(), port);
    const auto &pins = window.view()->pinLayout().pins;
    for (std::size_t i = 0; i < pins.size(); ++i)
        if (pins[i].port == index) {
            const QImage image = window.view()->grab().toImage();
            const QPointF centre = window.view()->pinRect(i).center();
            const double scale = image.devicePixelRatio();
            // Off the pin's number, which is drawn in the middle.
            return image.pixelColor(
                QPoint(static_cast<int>((centre.x() - window.view()->pinRect(i).width() * 0.35) * scale),
                       static_cast<int>(centre.y() * scale)));
        }
    return {};
}

TEST(PinsWindow, TheChainIsListedAndTheNetsLevelsShow)
{
    auto window = OpenOn(2);
    ASSERT_TRUE(WaitForSamples(*window, 20));
    EXPECT_EQ(window->adapterBox()->currentText(), "Demo");
    ASSERT_EQ(window->deviceBox()->count(), 2);
    EXPECT_TRUE(window->deviceBox()->itemText(0).contains("ZQB36"));
    EXPECT_TRUE(window->deviceBox()->itemText(1).contains("ZQ44"));
    EXPECT_TRUE(window->deviceBox()->itemText(1).contains("unknown (bank 16, code 126)"));
    EXPECT_EQ(window->deviceBox()->currentIndex(), 1);
    EXPECT_EQ(window->part()->entity, "ZQ44");
    EXPECT_EQ(QApplication::focusWidget(), window->table());
    // Within the screen, at any scale (the screen entries run this on a
    // laptop's and at twice the scale).
    EXPECT_TRUE(window->screen()->availableGeometry().contains(window->geometry()))
        << window->geometry().x() << "," << window->geometry().y() << " " << window->geometry().width() << "x"
        << window->geometry().height() << " min " << window->minimumSizeHint().width() << "x"
        << window->minimumSizeHint().height();

    // DATA0 is pulled down, DATA1 up; power is no boundary pin.
    window->setPaused(true);
    QTest::qWait(100);
    EXPECT_EQ(LevelOf(*window, "PA(0)"), "0");
    EXPECT_EQ(LevelOf(*window, "PA(1)"), "1");
    EXPECT_EQ(LevelOf(*window, "VCC1"), "not boundary");
    EXPECT_EQ(ColourAt(*window, "PA(0)"), PackageView::ColourOf(zeqpins::PinClass::Low));
    EXPECT_EQ(ColourAt(*window, "PA(1)"), PackageView::ColourOf(zeqpins::PinClass::High));
    EXPECT_EQ(ColourAt(*window, "GND1"), PackageView::ColourOf(zeqpins::PinClass::NotBoundary));

    // The clock's net turns every scan; the pulled nets hold still.
    const std::uint64_t samples = window->levels()->samples();
    const std::size_t clk = PortIndex(*window->part(), "CLK");
    EXPECT_GE(window->levels()->changes(clk), samples - 2);
    EXPECT_EQ(window->table()->item(RowOf(*window, "CLK"), 4)->text().toULongLong(), window->levels()->changes(clk));
    EXPECT_EQ(window->levels()->changes(PortIndex(*window->part(), "PA(0)")), 0u);
}

TEST(PinsWindow, TheFilterAndTheSelectionAreSharedByBothViews)
{
    auto window = OpenOn(2);
    ASSERT_TRUE(WaitForSamples(*window, 1));
    window->filterBox()->setText("pb");
    int shown = 0;
    for (int row = 0; row < window->table()->rowCount(); ++row)
        shown += !window->table()->isRowHidden(row);
    EXPECT_EQ(shown, 8);
    EXPECT_TRUE(window->table()->isRowHidden(RowOf(*window, "CLK")));

    // A click on the picture selects the table's row, and the other way round.
    const std::size_t pb3 = PortIndex(*window->part(), "PB(3)");
    const auto &pins = window->view()->pinLayout().pins;
    std::size_t place = 0;
    while (pins[place].port != pb3)
        ++place;
    const QPoint centre = window->view()->pinRect(place).center().toPoint();
    // Hover names the pin.
    QHelpEvent hover(QEvent::ToolTip, centre, window->view()->mapToGlobal(centre));
    QApplication::sendEvent(window->view(), &hover);
    EXPECT_EQ(QToolTip::text(), "pin 30: PB(3) (out), 1");
    QTest::mouseClick(window->view(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(window->table()->currentRow(), RowOf(*window, "PB(3)"));
    window->table()->selectRow(RowOf(*window, "PB(5)"));
    EXPECT_EQ(window->view()->selectedPort(), PortIndex(*window->part(), "PB(5)"));
}

TEST(PinsWindow, ExtestDrivesAClickedPinAndLeavingItGivesThePinsBack)
{
    auto window = OpenOn(2);
    ASSERT_TRUE(WaitForSamples(*window, 1));
    const std::size_t pb1 = PortIndex(*window->part(), "PB(1)");
    window->clickPort(pb1); // not in EXTEST: only selects
    EXPECT_EQ(LevelOf(*window, "PB(1)"), "1");

    window->extestBox()->setChecked(true);
    QStringList seen;
    for (int i = 0; i < 4; ++i) {
        window->clickPort(pb1);
        seen << LevelOf(*window, "PB(1)");
    }
    EXPECT_EQ(seen, (QStringList{"driven 1", "driven 0", "driven z", "driven 1"}));
    window->clickPort(pb1); // driven 0 now, on a net pulled up
    EXPECT_EQ(ColourAt(*window, "PB(1)"), PackageView::ColourOf(zeqpins::PinClass::Driven));
    const std::uint64_t before = window->levels()->samples();
    ASSERT_TRUE(WaitForSamples(*window, before + 10));
    EXPECT_EQ(window->levels()->levels()[pb1], false); // its output cell reads the pin back

    window->extestBox()->setChecked(false);
    const std::uint64_t released = window->levels()->samples();
    ASSERT_TRUE(WaitForSamples(*window, released + 10));
    EXPECT_EQ(LevelOf(*window, "PB(1)"), "1");
}

TEST(PinsWindow, ClosedItReleasesTheDeviceAndReachesNoWorker)
{
    auto window = OpenOn(2);
    ASSERT_TRUE(WaitForSamples(*window, 1));
    const std::size_t pb1 = PortIndex(*window->part(), "PB(1)");
    window->extestBox()->setChecked(true);
    window->clickPort(pb1);
    window->clickPort(pb1); // driven 0 on a net pulled up
    ASSERT_TRUE(WaitForSamples(*window, window->levels()->samples() + 5));
    ASSERT_EQ(window->levels()->levels()[pb1], false);

    window->close();
    const std::uint64_t samples = window->levels()->samples();
    // The window outlives its worker: its timers, a click and a pause reach nothing.
    window->clickPort(pb1);
    window->setPaused(false);
    QTest::qWait(300);
    EXPECT_EQ(window->levels()->samples(), samples);

    // Released: the next window finds the pin at its net's level.
    window.reset();
    auto again = OpenOn(2);
    ASSERT_TRUE(WaitForSamples(*again, 3));
    EXPECT_EQ(LevelOf(*again, "PB(1)"), "1");
}

TEST(PinsWindow, TheRecordExportsAsVcdAndTheTableCopies)
{
    auto window = OpenOn(2);
    ASSERT_TRUE(WaitForSamples(*window, 12));
    window->setPaused(true);
    QTest::qWait(100);
    const std::string path = ::testing::TempDir() + "pins-record.vcd";
    ASSERT_TRUE(window->exportVcd(QString::fromStdString(path)));

    // CLK's wire: its first level, then one line a change.
    std::ifstream in(path);
    std::string line, clkId;
    std::size_t clkLines = 0, tickLines = 0;
    std::string tickId;
    bool body = false;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string w0, w1, w2, id, name;
        if (line.rfind("$var", 0) == 0) {
            words >> w0 >> w1 >> w2 >> id >> name;
            if (name == "CLK")
                clkId = id;
            if (name == "PA[8]")
                tickId = id;
        }
        if (line.rfind("$enddefinitions", 0) == 0)
            body = true;
        if (body && !line.empty() && (line[0] == '0' || line[0] == '1')) {
            clkLines += line.substr(1) == clkId;
            tickLines += line.substr(1) == tickId;
        }
    }
    ASSERT_FALSE(clkId.empty());
    ASSERT_FALSE(tickId.empty());
    EXPECT_EQ(clkLines, window->levels()->changes(PortIndex(*window->part(), "CLK")) + 1);
    EXPECT_EQ(tickLines, window->levels()->changes(PortIndex(*window->part(), "PA(8)")) + 1);
    EXPECT_GT(tickLines, 1u);

    QApplication::clipboard()->clear();
    window->table()->setFocus();
    QTest::keyClick(window->table(), Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 45);
    EXPECT_EQ(lines[0], "pin\tport\tdirection\tlevel\tchanges");
    EXPECT_TRUE(lines[1].startsWith("1\tTCK\tin\tnot boundary\t0"));
    EXPECT_EQ(QApplication::clipboard()->text(), window->tableText());
}

// Whether a row's trace is drawn along its high line and along its low line.
std::pair<bool, bool> TraceLevelsDrawn(const QImage &strip, int row, int rows)
{
    const double scale = strip.devicePixelRatio();
    const double rowHeight = strip.height() / scale / rows;
    auto drawnAt = [&](double fraction) {
        const int y = static_cast<int>((row + fraction) * rowHeight * scale);
        for (int dy = -1; dy <= 1; ++dy)
            for (int x = 0; x < strip.width(); ++x)
                if (strip.pixelColor(x, std::clamp(y + dy, 0, strip.height() - 1)) == TraceStrip::LevelColour())
                    return true;
        return false;
    };
    return {drawnAt(TraceStrip::HighLine), drawnAt(TraceStrip::LowLine)};
}

TEST(PinsWindow, TheTraceDrawsTheSelectedPinsLevels)
{
    auto window = OpenOn(2);
    ASSERT_TRUE(WaitForSamples(*window, 1));
    QImage strip = window->traceStrip()->grab().toImage();
    EXPECT_EQ(TraceLevelsDrawn(strip, 0, 1), std::make_pair(false, false)); // nothing chosen: no trace

    // The clock's net turns every scan; PA(1)'s is pulled up, PA(0)'s down.
    using Drawn = std::pair<bool, bool>; // along the high line, along the low line
    const std::map<QString, Drawn> expected{
        {"CLK", {true, true}}, {"PA(1)", {true, false}}, {"PA(0)", {false, true}}};
    auto *selection = window->table()->selectionModel();
    selection->clearSelection();
    for (const auto &[port, drawn] : expected)
        selection->select(window->table()->model()->index(RowOf(*window, port), 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_TRUE(WaitForSamples(*window, window->levels()->samples() + 20));
    window->setPaused(true);
    QTest::qWait(100);
    strip = window->traceStrip()->grab().toImage();
    // The rows in the table's order of the selection.
    std::vector<Drawn> want, seen;
    for (const QModelIndex &index : selection->selectedRows()) {
        want.push_back(expected.at(window->table()->item(index.row(), 1)->text()));
        seen.push_back(TraceLevelsDrawn(strip, static_cast<int>(seen.size()), 3));
    }
    EXPECT_EQ(seen, want);
}

TEST(PinsWindow, ConnectingInTheWindowOpensTheFirstDeviceWithAFile)
{
    zeqpins::PinsOptions options; // nothing named: the window asks
    options.bsdlDir = ZEQ_DEMO_DIR;
    PinsWindow window(options);
    window.show();
    QPushButton *connect = nullptr;
    for (QPushButton *button : window.findChildren<QPushButton *>())
        if (button->text() == "Connect")
            connect = button;
    ASSERT_NE(connect, nullptr);
    QTest::qWait(100); // the adapters listed
    QTest::mouseClick(connect, Qt::LeftButton);
    ASSERT_TRUE(WaitForSamples(window, 1));
    EXPECT_EQ(window.deviceBox()->currentIndex(), 0);
    EXPECT_EQ(window.part()->entity, "ZQB36");
    EXPECT_EQ(window.view()->pinLayout().shape, zeqpins::Shape::Grid);
    EXPECT_EQ(LevelOf(window, "T(0)"), "1");
}

} // namespace
