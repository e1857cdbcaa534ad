#include "MainWindow.h"

#include "BitStringCodec.h"
#include "BitTextField.h"
#include "DeviceTable.h"
#include "LibraryCall.h"
#include "LibraryString.h"
#include "LogView.h"
#include "RadioGroup.h"
#include "SelectorComboBox.h"
#include "StandardErrorCapture.h"
#include "StatusCodeName.h"
#include "ZEQJTAGDllInterface.h"

#include <QKeyEvent>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <exception>

TfrmJtagTest::TfrmJtagTest(QWidget *parent) : QWidget(parent)
{
    BuildLayout();
    for (QPushButton *button : findChildren<QPushButton *>())
        button->installEventFilter(this);
    FormCreate();
}

void TfrmJtagTest::Log(const QString &entry)
{
    mmoInfo->appendEntry(entry);
    LogLibraryText();
}

namespace {

QString OwnText(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

void TfrmJtagTest::LogLine(std::string_view entry)
{
    Log(OwnText(entry));
}

void TfrmJtagTest::LogLines(std::span<const std::string> lines)
{
    QStringList decoded;
    decoded.reserve(static_cast<qsizetype>(lines.size()) + 1);
    for (const std::string &line : lines)
        decoded.append(OwnText(line));
    decoded.append(QString());
    mmoInfo->appendLines(decoded);
    LogLibraryText();
}

void TfrmJtagTest::Logf(const char *format, ...)
{
    // Most entries fit the first buffer; a scan's bit text takes a second pass.
    std::string entry(256, '\0');
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(entry.data(), entry.size(), format, arguments);
    va_end(arguments);
    entry.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    if (entry.size() >= 256)
        std::vsnprintf(entry.data(), entry.size() + 1, format, again);
    va_end(again);
    Log(OwnText(entry));
}

void TfrmJtagTest::LogError(const char *entryPoint, ZEQ_STATUS status)
{
    Logf("%s error: %s", entryPoint, std::string(StatusCodeName(status)).c_str());
}

void TfrmJtagTest::FormCreate()
{
    if (JtagLibraryLoaded) {
        Log(QStringLiteral("Library loaded"));
    } else {
        Log(QStringLiteral("Library not loaded - ZEQJTAG.DLL not found or functions missing"));
        pnlTest->hide();
    }
}

bool TfrmJtagTest::eventFilter(QObject *watched, QEvent *event)
{
    // A push button outside a dialog ignores Enter unless it is a default.
    auto *button = qobject_cast<QPushButton *>(watched);
    if (button && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            button->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmJtagTest::btnExitClick()
{
    close();
}

std::int32_t TfrmJtagTest::SelectedHandle() const
{
    const int index = cmbDevices->selectedIndex();
    if (index < 0)
        return 0;
    const int row = cmbDevices->itemData(index).toInt();
    return row >= 0 && row < MaxDevices ? Devices[static_cast<std::size_t>(row)].Handle : 0;
}

std::uint32_t TfrmJtagTest::SelectedTapExitState() const
{
    return static_cast<std::uint32_t>(cmbTapState->selectedIndex() + 1);
}

ZEQ_BOOL TfrmJtagTest::SelectedRegisterFlag() const
{
    return LibraryBool(rgWriteRegister->itemIndex() == 1);
}

std::u16string_view TfrmJtagTest::WriteText() const
{
    const QStringView text = edtWrite->view();
    return {text.utf16(), static_cast<std::size_t>(text.size())};
}

void TfrmJtagTest::LogWithWriteText(const char *head)
{
    const QStringView text(WriteText());
    const QLatin1String prefix(head);
    QString entry;
    entry.reserve(prefix.size() + text.size() + 3);
    entry.append(prefix).append(QLatin1String(" (")).append(text).append(QLatin1Char(')'));
    Log(entry);
}

void TfrmJtagTest::LogWithBits(const char *head, std::uint32_t bitCount, std::span<std::uint8_t> buffer)
{
    // The bit text is rendered straight into the line: a full-size execute
    // read is 1,179,647 characters, and a narrow copy to widen would cost
    // more than the rest of the click.
    const QLatin1String prefix(head);
    const QLatin1String open(" (");
    const std::size_t bits = BitStringLength(bitCount);
    const qsizetype lead = prefix.size() + open.size();
    QString entry(lead + static_cast<qsizetype>(bits) + 1, Qt::Uninitialized);
    QChar *out = std::copy(open.begin(), open.end(), std::copy(prefix.begin(), prefix.end(), entry.data()));
    if (!RenderBitString({reinterpret_cast<char16_t *>(out), bits}, bitCount, buffer))
        entry.truncate(lead + 1); // the codec's refusal: no bits shown
    entry.data()[entry.size() - 1] = u')';
    // A fixed head and the codec's 0, 1 and blanks: one line, whatever its length.
    mmoInfo->appendOneLine(entry);
    LogLibraryText();
}

void TfrmJtagTest::AddDeviceItem(const QString &caption, int row)
{
    cmbDevices->addItem(caption, row);
    cmbDevices->selectItem(0);
}

void TfrmJtagTest::ShowDevicePanels()
{
    pnlHandles->show();
    pnlFunctions->show();
}

void TfrmJtagTest::HideDevicePanels()
{
    pnlHandles->hide();
    pnlFunctions->hide();
}

// A handler must never let an exception reach the event loop: the log is the
// session's only record.
void TfrmJtagTest::RunHandler(void (TfrmJtagTest::*handler)())
{
    try {
        (this->*handler)();
    } catch (const std::exception &error) {
        Logf("Internal error: %s", error.what());
    } catch (...) {
        Log(QStringLiteral("Internal error"));
    }
    LogLibraryText(); // a last call that logged no line of its own
}

ZEQ_STATUS TfrmJtagTest::RunCall(const std::function<ZEQ_STATUS()> &call)
{
    LogLibraryText(); // an earlier call that logged no line of its own
    LibraryCallOutcome outcome = RunLibraryCall(call);
    m_libraryText = StandardErrorLines(outcome.errorText);
    return outcome.status;
}

void TfrmJtagTest::LogLibraryText()
{
    if (m_libraryText.empty())
        return;
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(m_libraryText.size()));
    for (const std::string &line : m_libraryText)
        lines.append(LibraryString(line));
    m_libraryText.clear();
    mmoInfo->appendLines(lines);
}
