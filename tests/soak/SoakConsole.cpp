// A seeded random bench session on the real window: clicks, key presses and
// pastes on every control a user can reach, now and then the frame closed
// and the program's units started again, against the real libzeqjtag (with
// a configuration, and a remote_bitbang server this program kills and
// restarts) or the hostile test library. After every action the log must
// keep every line it had, and every line the action added must be one the
// acted-on control may log (LogFormats). With loop-back on, a write-read
// must read back what it wrote. Stops at the first fault, printing the seed
// and the action index, so that the run can be replayed.
//
//   soak_console --library real|hostile [--config FILE] [--remote-target FILE]
//                [--seed N|fresh] [--actions N] [--seconds S]
//
// A configuration holding "@PORT@" gets the port of a zeqjtag-rbb-server
// started here on the chain of --remote-target.

#include "ConsoleLifecycle.h"
#include "DeviceTable.h"
#include "HostileScript.h"
#include "LogFormats.h"
#include "LogView.h"
#include "MainWindow.h"
#include "MaskedNumericField.h"
#include "RadioGroup.h"
#include "SelectorComboBox.h"
#include "TestTargets.h"
#include "ZEQJTAGDllInterface.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QPushButton>
#include <QTest>

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The defaults give a replayable run of 2000 actions on the real library with seed 1. remoteTarget
// is used only when the configuration holds the port placeholder, since that is what starts the
// server.
struct Options {
    std::string library = "real";
    std::string config;
    std::string remoteTarget;
    std::uint64_t seed = 1;
    long actions = 2000;
    double seconds = 0; // when set, runs for this long instead of a count
};

// Thrown by the checks in Session and caught in run(), which adds the seed, the action index and
// the recent actions. It does not derive from std::exception, so a handler for that type does not
// swallow it.
class Failure {
public:
    explicit Failure(std::string what) : what_(std::move(what)) {}
    const std::string &what() const { return what_; }

private:
    std::string what_;
};

// Keeps million-character lines out of the report. Up to 240 UTF-8 bytes pass unchanged; a longer
// text keeps its first 200 bytes and ends with its full length, which is counted in UTF-16 units
// rather than bytes.
std::string Shorten(const QString &text)
{
    std::string s = text.toStdString();
    if (s.size() > 240)
        s = s.substr(0, 200) + "...[" + std::to_string(text.size()) + " characters]";
    return s;
}

// Written bits as the read line renders them: blanks dropped, groups of eight
// from the right.
QString Grouped(QStringView written)
{
    QString bits;
    for (QChar c : written)
        if (c != u' ')
            bits.append(c);
    QString out;
    out.reserve(bits.size() + bits.size() / 8);
    // Length of the first group, 1 to 8. The written text "1 0110011001" has 11 bits, so lead is 3
    // and the result is "101 10011001"; with 16 bits lead is 8 and both groups are full.
    const qsizetype lead = bits.size() % 8 == 0 ? 8 : bits.size() % 8;
    for (qsizetype i = 0; i < bits.size(); ++i) {
        // With a lead of 8, index 0 also satisfies the remainder test, so without the i != 0 check
        // the text would start with a blank.
        if (i != 0 && (i - lead) % 8 == 0)
            out.append(u' ');
        out.append(bits[i]);
    }
    return out;
}

// Owns the window, the random generator and the picture of the log and of loop-back that the
// checks compare against. run() prepares the library, opens a window and calls step() until the
// limit. An action that finds a reachable control draws its choices from random_, drives the
// widget with QTest and ends in checkLog(); button clicks go on to checkMeaning(). Replay depends
// on the order of the draws: adding, removing or moving one changes what an existing seed does
// from there on.
class Session {
public:
    Session(const Options &options) : options_(options), random_(options.seed) {}

    int run()
    {
        try {
            prepareLibrary();
            startWindow();
            const auto start = std::chrono::steady_clock::now();
            for (index_ = 0;; ++index_) {
                if (options_.seconds > 0) {
                    // The clock is read once in 64 actions, so a timed run ends on a multiple of
                    // 64. Reading it draws no random number, which lets a fault found with
                    // --seconds be replayed with --actions set above the printed index.
                    if ((index_ & 63) == 0 &&
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >
                            options_.seconds)
                        break;
                } else if (index_ >= options_.actions) {
                    break;
                }
                step();
                // A long run that is stopped from outside still tells how far it got.
                if (index_ % 10000 == 9999) {
                    std::printf("progress: seed=%llu actions=%ld\n", static_cast<unsigned long long>(options_.seed),
                                index_ + 1);
                    std::fflush(stdout);
                }
            }
            stopWindow(false);
        } catch (const Failure &failure) {
            std::printf("SOAK FAILURE library=%s seed=%llu action=%ld: %s\n", options_.library.c_str(),
                        static_cast<unsigned long long>(options_.seed), index_, failure.what().c_str());
            std::printf("last actions:\n");
            for (const std::string &action : recent_)
                std::printf("  %s\n", action.c_str());
            std::fflush(stdout);
            return 1;
        }
        std::printf("soak passed: library=%s seed=%llu actions=%ld clicks=%ld windows=%ld loopback_checks=%ld "
                    "server_restarts=%ld internal_errors=%ld\n",
                    options_.library.c_str(), static_cast<unsigned long long>(options_.seed), index_, clicks_, windows_,
                    loopbackChecks_, serverRestarts_, internalErrors_);
        return 0;
    }

private:
    // --- the library ------------------------------------------------------

    void prepareLibrary()
    {
        if (options_.library != "real")
            return;
        if (options_.config.empty()) {
            // A value inherited from the shell would otherwise change a run that was started
            // without --config.
            unsetenv("ZEQJTAG_SIM_CONFIG");
            return;
        }
        std::ifstream in(options_.config);
        std::stringstream text;
        text << in.rdbuf();
        std::string config = text.str();
        if (config.empty())
            throw Failure("cannot read " + options_.config);
        const auto placeholder = config.find("@PORT@");
        if (placeholder != std::string::npos) {
            // With port 0 the number is not chosen here: startServer() stores the one the server
            // reports, and that goes into the configuration. The server therefore has to be
            // running before the text can be completed.
            startServer(0);
            if (port_ == 0)
                throw Failure("the remote_bitbang server did not start");
            config.replace(placeholder, 6, std::to_string(port_));
        }
        const char *dir = std::getenv("TMPDIR");
        // The process id keeps runs that share a temporary directory from overwriting each other's
        // configuration.
        configPath_ = std::string(dir && *dir ? dir : "/tmp") + "/soak_config_" + std::to_string(::getpid()) + ".json";
        // The temporary stream is destroyed at the end of the statement, which writes out and
        // closes the file before the variable below points the library to it.
        std::ofstream(configPath_) << config;
        setenv("ZEQJTAG_SIM_CONFIG", configPath_.c_str(), 1);
    }

    void startServer(std::uint16_t port)
    {
        server_ = std::make_unique<rbbtest::ServerProcess>(std::vector<std::string>{
            "--config", options_.remoteTarget, "--adapter", "Served chain", "--port", std::to_string(port)});
        // Only the first start sets port_. Later starts leave it alone, so maybeToggleServer() can
        // compare the new server's port with the one already written into the configuration.
        if (port_ == 0)
            port_ = server_->port();
    }

    // The server dies now and then, and comes back on the same port.
    void maybeToggleServer()
    {
        // Without a server no random number is drawn here, and maybeRescript() likewise draws none
        // for the real library. A replay therefore needs the same library and configuration as
        // well as the same seed.
        if (port_ == 0)
            return;
        if (server_)
            server_->moreLines(0, 0); // keeps its output pipe from filling
        if (chance(400)) {
            if (server_) {
                note("server killed");
                server_.reset();
            } else {
                note("server restarted");
                startServer(port_);
                ++serverRestarts_;
                if (server_->port() != port_)
                    throw Failure("the server did not come back on port " + std::to_string(port_) + ": " +
                                  server_->firstLine());
            }
        }
    }

    // The hostile library changes its misbehaviour between actions.
    void maybeRescript()
    {
        if (hostile_ == nullptr || !chance(15))
            return;
        HostileScript s{};
        // Four of the 13 entries are 0, so roughly one script in three carries status 0 and leaves
        // it to the other odd values to cause trouble.
        const std::uint32_t statuses[] = {0, 0, 0, 0, 1, 4, 6, 19, 31, 47, 48, 0x7FFFFFFF, 0xFFFFFFFF};
        s.status = pick(statuses);
        static const char *const entryPoints[] = {"JTAG_Open",
                                                  "JTAG_OpenEx",
                                                  "JTAG_Close",
                                                  "JTAG_Read",
                                                  "JTAG_WriteRead",
                                                  "JTAG_Write",
                                                  "JTAG_SetGPIOs",
                                                  "JTAG_InitDevice",
                                                  "JTAG_ExecuteCmdSequence",
                                                  "JTAG_GetErrorCodeString",
                                                  "JTAG_GetDeviceNameLocID"};
        // Half of the scripts with a non-zero status name a single entry point; snprintf bounds
        // the copy to the array and terminates it.
        if (s.status != 0 && chance(2))
            std::snprintf(s.failOnly, sizeof s.failOnly, "%s", pick(entryPoints));
        const std::int32_t numbers[] = {0, 1, 2, 9, 10, 11, -1, INT_MAX, INT_MIN};
        s.deviceCount = pick(numbers);
        s.location = pick(numbers);
        const std::int32_t handles[] = {9, 9, 1, 0, -1, INT_MIN, INT_MAX};
        s.handle = pick(handles);
        s.frequency = pick(numbers);
        const std::uint32_t pins[] = {0, 1, 0x80000000u, 0xFFFFFFFFu, 2};
        s.pinValue = pick(pins);
        s.unterminatedTexts = chance(4);
        s.reportBytes = chance(3);
        const std::uint32_t counts[] = {0, 1, 3, 4, 67, 68, 69, 65535, 131072, 131073, 0x7FFFFFFF, 0xFFFFFFFF};
        s.bytesReported = pick(counts);
        s.fill = static_cast<std::uint8_t>(random_());
        const std::uint32_t executed[] = {0, 0, 1, 3, 68, 4096, ZEQ_EXECUTE_BUFFER_SIZE, ZEQ_EXECUTE_BUFFER_SIZE + 1};
        s.executeBytesWritten = pick(executed);
        *hostile_ = s;
        note("hostile script: status " + std::to_string(s.status) + " only '" + s.failOnly + "' handle " +
             std::to_string(s.handle) + " report " + std::to_string(s.reportBytes) + "/" +
             std::to_string(s.bytesReported) + " execute " + std::to_string(s.executeBytesWritten));
    }

    // --- the window's life --------------------------------------------------

    void startWindow()
    {
        StartConsoleUnits();
        window_ = std::make_unique<TfrmJtagTest>();
        window_->show();
        if (!QTest::qWaitForWindowExposed(window_.get()))
            throw Failure("the window was not shown");
        ++windows_;
        // A new window in the same process starts afresh.
        const QStringList &lines = window_->mmoInfo->lines();
        if (lines != QStringList{QStringLiteral("Library loaded")})
            throw Failure("a fresh window's log is not just \"Library loaded\": " +
                          Shorten(lines.join(QStringLiteral(" | "))));
        if (window_->pnlHandles->isVisible() || window_->pnlFunctions->isVisible() || window_->cmbDevices->count() != 0)
            throw Failure("a fresh window shows device panels or devices");
        // Devices is a global table that outlives the window. stopWindow() clears it, and a row
        // that survived would offer the new window a handle from the old one.
        for (const TDevices &row : Devices)
            if (row.Handle != 0 || !row.DeviceName.empty() || row.LocationID != 0)
                throw Failure("the device table was not cleared for the fresh window");
        // Baseline for checkLog(): lines beyond these count as added by the next action. The
        // loop-back set is emptied with it because the handles of the previous window no longer
        // apply.
        held_ = lines;
        loopback_.clear();
        // Gathered once per window. The pointers belong to the window and dangle once stopWindow()
        // resets it, so nothing may use them until this runs again.
        buttons_ = childrenOf<QPushButton>(window_.get());
        checkBoxes_ = childrenOf<QCheckBox>(window_.get());
        fields_ = childrenOf<MaskedNumericField>(window_.get());
        combos_ = childrenOf<SelectorComboBox>(window_.get());
        if (options_.library == "hostile") {
            // The symbol is looked up through JtagLibraryHandle after StartConsoleUnits(), and its
            // absence is taken to mean that another library was loaded.
            const auto control = reinterpret_cast<HostileControl_fn *>(dlsym(JtagLibraryHandle, "HostileControl"));
            if (control == nullptr)
                throw Failure("the hostile library was not loaded");
            // Scripts are written through this pointer, here and in maybeRescript(). The first one
            // offers two devices and a non-zero handle, so the session has something to open
            // before the first rescript.
            hostile_ = control();
            *hostile_ = HostileScript{};
            hostile_->deviceCount = 2;
            hostile_->location = 7;
            hostile_->handle = 9;
        }
    }

    // Closes the window by one of its two ways out, checks it and tears everything down. The log
    // is checked before window_ is reset, since closing hides the window but its lines can still
    // be read until then.
    void stopWindow(bool exitButton)
    {
        if (exitButton)
            QTest::mouseClick(window_->btnExit, Qt::LeftButton);
        else
            window_->close(); // the frame's close box: a close event
        if (window_->isVisible())
            throw Failure("the window did not close");
        checkLog(exitButton ? QStringLiteral("btnExit") : QStringLiteral("frame"));
        EndConsoleUnits();
        hostile_ = nullptr;
        window_.reset();
        ClearDeviceTable();
    }

    // --- one action -----------------------------------------------------------

    void step()
    {
        maybeToggleServer();
        maybeRescript();
        // The line limit bounds memory and the cost of checkLog(), which goes over every held line
        // after an action. chance(3000) stands first so that it draws its number whatever the
        // log's length.
        if (chance(3000) || window_->mmoInfo->lines().size() > 40000) {
            const bool exitButton = chance(3);
            note(exitButton ? "Exit button, new window" : "frame closed, new window");
            stopWindow(exitButton);
            startWindow();
            return;
        }
        // Out of 100: 50 button clicks, 8 check boxes, 3 radio items, 6 combo boxes, 15 number
        // fields, 16 edtWrite edits and 2 log visits.
        const int kind = static_cast<int>(below(100));
        if (kind < 50)
            clickButton();
        else if (kind < 58)
            toggleCheckBox();
        else if (kind < 61)
            pickRadioItem();
        else if (kind < 67)
            useCombo();
        else if (kind < 82)
            editField();
        else if (kind < 98)
            editWriteText();
        else
            useLog();
        // Now and then the window paints what it holds.
        if ((index_ & 31) == 0)
            QCoreApplication::processEvents();
    }

    template <typename W>
    static std::vector<W *> reachable(const std::vector<W *> &widgets)
    {
        // isVisible() and isEnabled() also take the parents into account, so a button on a hidden
        // panel is left out, just as a user could not click it.
        std::vector<W *> out;
        for (W *w : widgets)
            if (w->isVisible() && w->isEnabled())
                out.push_back(w);
        return out;
    }
    template <typename W>
    static std::vector<W *> childrenOf(QWidget *window)
    {
        const QList<W *> found = window->findChildren<W *>();
        return std::vector<W *>(found.begin(), found.end());
    }
    template <typename W>
    W *any(const std::vector<W *> &widgets)
    {
        // The list must not be empty: below(0) returns 0, which would index past the end. The
        // callers return early in that case.
        return widgets[below(widgets.size())];
    }

    void clickButton()
    {
        std::vector<QPushButton *> buttons = reachable(buttons_);
        // Exit is left to stopWindow(), which also checks that the window closed; step() then
        // opens a fresh one.
        std::erase(buttons, window_->btnExit);
        if (buttons.empty())
            return;
        QPushButton *button = any(buttons);
        // A bench day opens, initialises and scans more than it does anything
        // else; without the bias, loop-back scans would be rare.
        if (chance(4)) {
            QPushButton *const favoured[] = {window_->btnJTAG_GetDeviceNameLocID, window_->btnJTAG_OpenEx,
                                             window_->btnJTAG_InitDevice, window_->btnJTAG_SetLoopback,
                                             window_->btnJTAG_WriteRead};
            QPushButton *candidate = pick(favoured);
            if (candidate->isVisible() && candidate->isEnabled())
                button = candidate;
        }
        const QString name = button->objectName();
        note("click " + name.toStdString());
        // Taken before the click, because the handler may change the selection or the fields, and
        // checkMeaning() has to judge the lines by what the handler started from.
        const std::int32_t handle = window_->SelectedHandle();
        const QString written = window_->edtWrite->text();
        const bool loopbackTicked = window_->chkLoopback->isChecked();
        QTest::mouseClick(button, Qt::LeftButton);
        ++clicks_;
        const QStringList added = checkLog(name);
        checkMeaning(name, added, handle, written, loopbackTicked);
    }

    void toggleCheckBox()
    {
        const std::vector<QCheckBox *> boxes = reachable(checkBoxes_);
        if (boxes.empty())
            return;
        QCheckBox *box = any(boxes);
        note("toggle " + box->objectName().toStdString());
        if (chance(2)) {
            QTest::mouseClick(box, Qt::LeftButton);
        } else {
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Space);
        }
        // This is a label rather than an object name. Such controls have no formats, so a single
        // added line is a fault.
        checkLog(QStringLiteral("check box"));
    }

    void pickRadioItem()
    {
        if (!window_->rgWriteRegister->isVisible())
            return;
        const int item = static_cast<int>(below(2));
        note("radio item " + std::to_string(item));
        QTest::mouseClick(window_->rgWriteRegister->item(item), Qt::LeftButton);
        checkLog(QStringLiteral("radio group"));
    }

    void useCombo()
    {
        const std::vector<SelectorComboBox *> combos = reachable(combos_);
        if (combos.empty())
            return;
        SelectorComboBox *combo = any(combos);
        combo->setFocus();
        const int how = static_cast<int>(below(6));
        note("combo " + combo->objectName().toStdString() + " way " + std::to_string(how));
        switch (how) {
        case 0:
            QTest::keyClick(combo, Qt::Key_Down);
            break;
        case 1:
            QTest::keyClick(combo, Qt::Key_Up);
            break;
        case 2:
            QTest::keyClick(combo, Qt::Key_Home);
            break;
        case 3:
            QTest::keyClick(combo, Qt::Key_End);
            break;
        case 4:
            typeText(combo, junk(12));
            break; // typed into the text part
        default:
            // Typing an existing entry and pressing Return is how a user selects by text. An empty
            // list has no entry 0, so junk takes its place.
            typeText(combo, combo->count() > 0 ? combo->itemText(0) : junk(4));
            QTest::keyClick(combo, Qt::Key_Return);
            break;
        }
        checkLog(QStringLiteral("combo box"));
    }

    void editField()
    {
        const std::vector<MaskedNumericField *> fields = reachable(fields_);
        if (fields.empty())
            return;
        MaskedNumericField *field = any(fields);
        field->setFocus();
        const int how = static_cast<int>(below(8));
        note("field " + field->objectName().toStdString() + " way " + std::to_string(how));
        switch (how) {
        case 0:
        case 1:
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            typeText(field, numberLike(field->positions()));
            break;
        case 2:
            moveCursor(field);
            typeText(field, junk(static_cast<int>(below(10))));
            break;
        case 3:
            moveCursor(field);
            for (int i = static_cast<int>(below(5)); i >= 0; --i)
                QTest::keyClick(field, chance(2) ? Qt::Key_Backspace : Qt::Key_Delete);
            break;
        case 4:
        case 5:
            moveCursor(field);
            paste(field, chance(2) ? numberLike(field->positions()) : junk(longLength()));
            break;
        case 6:
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
            break;
        default:
            typeText(field, numberLike(3));
            break;
        }
        // The field has a fixed number of positions, and no edit, cut or oversized paste may
        // change the length of its text.
        if (field->text().size() != field->positions())
            throw Failure(field->objectName().toStdString() + " holds " + std::to_string(field->text().size()) +
                          " characters, not " + std::to_string(field->positions()));
        checkLog(QStringLiteral("field"));
    }

    void editWriteText()
    {
        BitTextField *field = window_->edtWrite;
        if (!field->isVisible())
            return;
        field->setFocus();
        const int how = static_cast<int>(below(10));
        note("edtWrite way " + std::to_string(how));
        switch (how) {
        case 0:
        case 1:
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            typeText(field, bits(static_cast<int>(below(40)) + 1));
            break;
        case 2:
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            paste(field, bits(longLength()));
            break;
        case 3:
            QTest::keyClick(field, chance(2) ? Qt::Key_End : Qt::Key_Home);
            typeText(field, junk(static_cast<int>(below(12))));
            break;
        case 4:
            paste(field, junk(longLength()));
            break;
        case 5:
            for (int i = static_cast<int>(below(6)); i >= 0; --i)
                QTest::keyClick(field, chance(2) ? Qt::Key_Backspace : Qt::Key_Delete);
            break;
        case 6:
            QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
            break;
        case 7:
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
            break;
        case 8:
            QTest::keyClick(field, Qt::Key_Left, chance(2) ? Qt::ShiftModifier : Qt::NoModifier);
            typeText(field, bits(static_cast<int>(below(9))));
            break;
        default:
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            paste(field, bits(static_cast<int>(below(600)) + 1));
            break;
        }
        checkLog(QStringLiteral("edtWrite"));
    }

    void useLog()
    {
        LogView *log = window_->mmoInfo;
        note("log keys");
        log->setFocus();
        QTest::keyClick(log, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(log, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(log, chance(2) ? Qt::Key_PageUp : Qt::Key_End);
        typeText(log, junk(3)); // read-only: nothing changes
        checkLog(QStringLiteral("log"));
    }

    // Types each character as one key, also those QTest's ASCII table does
    // not know: control characters as their keys where they have one,
    // anything else as an unnamed key carrying the character.
    static void typeText(QWidget *widget, const QString &text)
    {
        for (QChar c : text) {
            const char16_t u = c.unicode();
            Qt::Key key = Qt::Key_unknown;
            // Qt's key codes for letters are those of the capitals: 'a' is sent as Key_A, while
            // the event's text keeps the small letter.
            if (u >= 0x20 && u < 0x7F)
                key = static_cast<Qt::Key>(c.toUpper().unicode());
            else if (u == u'\t')
                key = Qt::Key_Tab;
            else if (u == u'\r' || u == u'\n')
                key = Qt::Key_Return;
            else if (u == 0x08)
                key = Qt::Key_Backspace;
            else if (u == 0x1B)
                key = Qt::Key_Escape;
            else if (u == 0x7F)
                key = Qt::Key_Delete;
            QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
        }
    }

    // One to three key presses, some with Shift, so the next input may replace a selection instead
    // of inserting at the cursor.
    void moveCursor(QWidget *field)
    {
        const Qt::Key keys[] = {Qt::Key_Home, Qt::Key_End, Qt::Key_Left, Qt::Key_Right};
        for (int i = static_cast<int>(below(3)); i >= 0; --i)
            QTest::keyClick(field, pick(keys), chance(4) ? Qt::ShiftModifier : Qt::NoModifier);
    }

    void paste(QWidget *field, const QString &text)
    {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    }

    // --- the oracle -----------------------------------------------------------

    // Every line held before is still there, unchanged; every new line is one
    // the control may log. Returns the new lines.
    QStringList checkLog(const QString &control)
    {
        const QStringList &lines = window_->mmoInfo->lines();
        if (lines.size() < held_.size())
            throw Failure("the log lost lines: " + std::to_string(held_.size()) + " before, " +
                          std::to_string(lines.size()) + " after " + control.toStdString());
        // Unchanged lines still share their data with held_, so comparing the pointers settles
        // them at once. The text comparison runs only when the pointers differ, which keeps
        // million-character lines from being compared after every action.
        for (qsizetype i = 0; i < held_.size(); ++i)
            if (lines[i].constData() != held_[i].constData() && lines[i] != held_[i])
                throw Failure("log line " + std::to_string(i) + " changed: was '" + Shorten(held_[i]) + "', now '" +
                              Shorten(lines[i]) + "'");
        const QStringList added = lines.mid(held_.size());
        for (const QString &line : added) {
            if (!formats_.matches(control, line))
                throw Failure(control.toStdString() + " logged a line none of its formats allows: '" + Shorten(line) +
                              "'");
            // An internal error that the formats allow does not end the run. It is counted and
            // printed with its seed and action index for a closer look.
            if (line.startsWith(QLatin1String("Internal error"))) {
                ++internalErrors_;
                std::printf("note: seed=%llu action=%ld %s logged '%s'\n",
                            static_cast<unsigned long long>(options_.seed), index_, control.toStdString().c_str(),
                            Shorten(line).c_str());
            }
        }
        // The copy shares its strings with the log, which is what makes the pointer comparison
        // above work, and it makes the lines just checked part of the baseline.
        held_ = lines;
        return added;
    }

    // What the formats cannot say: texts echoed unchanged, the loop-back line
    // following its check box, and loop-back scans reading what they wrote.
    void checkMeaning(const QString &control, const QStringList &added, std::int32_t handle, const QString &written,
                      bool loopbackTicked)
    {
        const QString writtenLine = QStringLiteral(" (") + written + QStringLiteral(")");
        for (const QString &line : added) {
            const qsizetype cut = line.indexOf(QLatin1String(" ("));
            if (cut > 0 && line.contains(QLatin1String(": JTAG data written")) && line.mid(cut) != writtenLine)
                throw Failure(control.toStdString() + " logged another text than edtWrite holds: '" + Shorten(line) +
                              "', field '" + Shorten(written) + "'");
            if (line.startsWith(QLatin1String("JTAG_SetLoopback: Loopback set o"))) {
                // The shared prefix covers both endings: a line ending in "on" passes for a ticked
                // box, and one with another ending for an unticked box.
                if (line.endsWith(QLatin1String("on")) != loopbackTicked)
                    throw Failure("the loop-back line does not follow chkLoopback: '" + Shorten(line) + "'");
                // The hostile library's answers come from its script, so its success says nothing
                // about real loop-back. Its handles never enter the set, and the read-back check
                // at the end is skipped for it.
                if (options_.library == "real") {
                    if (loopbackTicked)
                        loopback_.insert(handle);
                    else
                        loopback_.erase(handle);
                }
            }
            if (line.startsWith(QLatin1String("JTAG_InitDevice: Initialized")))
                loopback_.erase(handle); // initialising switches loop-back off
        }
        if (control == QLatin1String("btnJTAG_Close") || control == QLatin1String("btnJTAG_Open") ||
            control == QLatin1String("btnJTAG_OpenEx")) {
            // Handles that no longer stand in the device table are forgotten. Otherwise a number
            // the library hands out again would count as looped back before loop-back was switched
            // on.
            std::set<std::int32_t> open;
            for (const TDevices &row : Devices)
                if (row.Handle != 0)
                    open.insert(row.Handle);
            for (auto it = loopback_.begin(); it != loopback_.end();)
                it = open.count(*it) ? std::next(it) : loopback_.erase(it);
        }
        // Needs exactly the written line and the read line, since without both there is no
        // read-back to compare. handle and written are the values from before the click.
        if (control == QLatin1String("btnJTAG_WriteRead") && added.size() == 2 && handle != 0 &&
            loopback_.count(handle) && added[0].startsWith(QLatin1String("JTAG_WriteRead: JTAG data written"))) {
            ++loopbackChecks_;
            const QString expected =
                QStringLiteral("JTAG_WriteRead: JTAG data read (") + Grouped(written) + QStringLiteral(")");
            if (added[1] != expected)
                throw Failure("loop-back read another text than was written: '" + Shorten(added[1]) + "', expected '" +
                              Shorten(expected) + "'");
        }
    }

    // --- random choices ---------------------------------------------------------

    std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : random_() % n; }
    bool chance(std::uint64_t oneIn) { return below(oneIn) == 0; }
    template <typename T, std::size_t N>
    const T &pick(const T (&items)[N])
    {
        return items[below(N)];
    }

    // Short mostly, long now and then, a million characters rarely.
    int longLength()
    {
        // Of the 400 buckets, 1 gives 500000 to 1000000, 7 give up to 69999, 52 give up to 599 and
        // 340 give up to 19. Apart from the first, each may return 0.
        const int bucket = static_cast<int>(below(400));
        if (bucket == 0)
            return 500000 + static_cast<int>(below(500001));
        if (bucket < 8)
            return static_cast<int>(below(70000));
        if (bucket < 60)
            return static_cast<int>(below(600));
        return static_cast<int>(below(20));
    }

    // Bits with a blank now and then.
    QString bits(int length)
    {
        QString text;
        text.reserve(length);
        const bool blanks = chance(3);
        for (int i = 0; i < length; ++i) {
            const std::uint64_t r = random_();
            // Bits 4 to 6 of r are all 0 once in 8, and bit 0 chooses the digit, so one draw
            // settles both without one influencing the other.
            text.append(blanks && (r & 0x70) == 0 ? QChar(u' ') : QChar((r & 1) ? u'1' : u'0'));
        }
        return text;
    }

    // Digits with blanks and signs, as a number field might hold.
    QString numberLike(int length)
    {
        static const char16_t characters[] = u"0123456789012345678901234567890123456789  +-";
        QString text;
        // The - 1 leaves out the terminating null, so the index runs over 44 characters: 40
        // digits, two blanks, a plus and a minus.
        for (int i = 0; i < length; ++i)
            text.append(QChar(characters[below(sizeof characters / sizeof characters[0] - 1)]));
        return text;
    }

    // Anything: digits, blanks, signs, letters, control characters,
    // non-ASCII, unpaired surrogates, binary junk.
    QString junk(int length)
    {
        QString text;
        text.reserve(length);
        static const char16_t special[] = {u'\t',  u'\r',  u'\n',  0x7F,   0x00, 0xE9, 0x3A9, 0x4E2D, 0xFEFF,
                                           0x2028, 0xD800, 0xDFFF, 0xFFFF, u'$', u'x', u'%',  u'\\',  u'\''};
        // Modes 0 to 2 keep the whole text to one kind. Mode 3 picks a kind anew for each
        // character by r % 7, where 3 and 6 fall to the default; cases 4 and 5 and the default are
        // reached through this mode alone.
        const int mode = static_cast<int>(below(4));
        for (int i = 0; i < length; ++i) {
            const std::uint64_t r = random_();
            switch (mode == 3 ? static_cast<int>(r % 7) : mode) {
            case 0:
                text.append(QChar(u"01 +-0123456789"[r % 15]));
                break;
            case 1:
                // 58 codes from 'A' (65) to 'z' (122), which takes in the six punctuation
                // characters between the capitals and the small letters.
                text.append(QChar(static_cast<char16_t>(u'A' + r % 58)));
                break;
            case 2:
                text.append(QChar(special[r % (sizeof special / sizeof special[0])]));
                break;
            case 4:
                text.append(QChar(static_cast<char16_t>(r % 32)));
                break;
            case 5:
                // A valid surrogate pair, U+1F600 to U+1F63F. It adds two units, so the result can
                // be longer than length.
                text.append(QChar(static_cast<char16_t>(0xD83D)));
                text.append(QChar(static_cast<char16_t>(0xDE00 + r % 64)));
                break;
            default:
                text.append(QChar(static_cast<char16_t>(r >> 8)));
                break;
            }
        }
        return text;
    }

    void note(std::string action)
    {
        // An action notes itself before it sends its input, so a fault it causes is reported with
        // that action in the list. The twelve latest entries are kept.
        recent_.push_back(std::to_string(index_) + ": " + std::move(action));
        if (recent_.size() > 12)
            recent_.pop_front();
    }

    // Kept by reference, so the Options object must outlive the session; main() holds it until
    // run() returns.
    const Options &options_;
    std::mt19937_64 random_;
    LogFormats formats_;
    long index_ = 0;
    std::unique_ptr<TfrmJtagTest> window_;
    QStringList held_;
    std::vector<QPushButton *> buttons_;
    std::vector<QCheckBox *> checkBoxes_;
    std::vector<MaskedNumericField *> fields_;
    std::vector<SelectorComboBox *> combos_;
    std::set<std::int32_t> loopback_; // handles with loop-back switched on
    HostileScript *hostile_ = nullptr;
    std::unique_ptr<rbbtest::ServerProcess> server_;
    // 0 means that no server is used; once set, it stays the same across restarts.
    std::uint16_t port_ = 0;
    std::string configPath_;
    std::deque<std::string> recent_;
    long clicks_ = 0;
    long windows_ = 0;
    long loopbackChecks_ = 0;
    long serverRestarts_ = 0;
    long internalErrors_ = 0;
};

// Fills options and returns false for an unknown name, a name without a value or a library other
// than the two. "fresh" joins two 32-bit random values into a 64-bit seed, which main() prints so
// that it can be passed back as a number.
bool ParseOptions(int argc, char **argv, Options &options)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const std::string value = argv[i + 1];
        if (key == "--library")
            options.library = value;
        else if (key == "--config")
            options.config = value;
        else if (key == "--remote-target")
            options.remoteTarget = value;
        else if (key == "--seed")
            options.seed = value == "fresh" ? std::random_device{}() ^ (std::uint64_t{std::random_device{}()} << 32)
                                            : std::strtoull(value.c_str(), nullptr, 10);
        else if (key == "--actions")
            options.actions = std::strtol(value.c_str(), nullptr, 10);
        else if (key == "--seconds")
            options.seconds = std::strtod(value.c_str(), nullptr);
        else
            return false;
    }
    // argc counts the program name, so complete pairs make it odd. With no arguments argc is 1 and
    // the defaults apply.
    return argc % 2 == 1 && (options.library == "real" || options.library == "hostile");
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    // Parsing comes before QApplication has removed Qt's own arguments, so one such as -platform
    // is refused as unknown.
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s --library real|hostile [--config FILE] [--remote-target FILE] "
                     "[--seed N|fresh] [--actions N] [--seconds S]\n",
                     argv[0]);
        return 2;
    }
    // Printed first, so that a run that dies under a sanitizer can be replayed.
    std::printf("soak: library=%s config=%s seed=%llu\n", options.library.c_str(),
                options.config.empty() ? "-" : options.config.c_str(), static_cast<unsigned long long>(options.seed));
    // stdout is usually fully buffered when it goes to a file or a pipe, and a crash would lose
    // the line without this flush.
    std::fflush(stdout);
    QApplication application(argc, argv);
    // The session closes windows and opens new ones within one process, so the last window closing
    // must not make the application quit.
    QApplication::setQuitOnLastWindowClosed(false);
    return Session(options).run();
}
