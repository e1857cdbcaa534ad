// The window's fixed layout, control by control: positions in pixels from the
// parent's top-left corner at 96 dots per inch.
#include "BitTextField.h"
#include "LogView.h"
#include "MainWindow.h"
#include "MaskedNumericField.h"
#include "RadioGroup.h"
#include "SelectorComboBox.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QPalette>

#include <algorithm>
#include <vector>

namespace {

enum class Kind { Panel, GreyPanel, Button, Masked, Text, Combo, Check, CheckCaptionLeft, Radio, Log, Label, WrappedLabel, NumberLabel };

struct ControlSpec {
    const char *name;
    const char *parent; // nullptr: the window
    Kind kind;
    int left, top, width, height;
    int tab;             // position in the parent's tab order, -1 for none
    const char *caption; // caption, label text, start value or start text
    int positions = 0;   // masked numeric fields only
};

const char *const OpenOcdNote =
    "For OpenOCD devices the first upper GPIO controls TRST. Just click on JTAG_SetGPIOs with the default values "
    "to de-assert the reset. If this is not done then no JTAG communication will take place when TRST is used for "
    "the JTAG chain.";

// clang-format off
const std::vector<ControlSpec> Controls = {
    {"pnlTest",      nullptr, Kind::Panel,    8,   8, 320, 200, 0, ""},
    {"pnlHandles",   nullptr, Kind::Panel,    8, 214, 1031, 440, 1, ""},
    {"pnlFunctions", nullptr, Kind::Panel,    8, 660, 1031, 118, 2, ""},
    {"mmoInfo",      nullptr, Kind::Log,    334,   8, 705, 200, 3, ""},
    {"btnExit",      nullptr, Kind::Button,   8, 784, 1031, 25, 4, "Exit"},

    {"btnJTAG_GetNumDevices",      "pnlTest", Kind::Button,  25,   7, 184, 20, 0, "JTAG_GetNumDevices"},
    {"btnJTAG_GetDeviceNameLocID", "pnlTest", Kind::Button,  25,  33, 184, 20, 1, "JTAG_GetDeviceNameLocID"},
    {"btnJTAG_Open",               "pnlTest", Kind::Button,  25,  59, 184, 20, 2, "JTAG_Open"},
    {"btnJTAG_OpenEx",             "pnlTest", Kind::Button,  25,  85, 184, 20, 3, "JTAG_OpenEx"},
    {"btnJTAG_Close",              "pnlTest", Kind::Button,  25, 111, 184, 20, 4, "JTAG_Close"},
    {"btnJTAG_GetDllVersion",      "pnlTest", Kind::Button,  25, 137, 184, 20, 5, "JTAG_GetDllVersion"},
    {"btnGetAllErrorCodes",        "pnlTest", Kind::Button, 215, 163, 100, 20, 6, "Get all error codes"},
    {"btnJTAG_GetErrorCodeString", "pnlTest", Kind::Button,  25, 163, 184, 20, 7, "JTAG_GetErrorCodeString"},
    {"mskErrorCode",               "pnlTest", Kind::Masked,   4, 162,  20, 21, 8, "", 2},
    {"Label15",                    "pnlTest", Kind::NumberLabel, 222, 33, 8, 16, -1, "1"},
    {"Label16",                    "pnlTest", Kind::NumberLabel, 222, 85, 8, 16, -1, "2"},

    {"Label2",                      "pnlHandles", Kind::Label,      26,   3,  36,  13, -1, "Device:"},
    {"cmbDevices",                  "pnlHandles", Kind::Combo,      25,  18, 184,  21,  0, ""},
    {"Panel1",                      "pnlHandles", Kind::GreyPanel,  19,  43, 430, 100,  1, ""},
    {"btnJTAG_SetLoopback",         "pnlHandles", Kind::Button,     25, 145, 184,  20,  2, "JTAG_SetLoopback"},
    {"chkLoopback",                 "pnlHandles", Kind::CheckCaptionLeft, 215, 146, 84, 17, 3, "Loopback:"},
    {"btnJTAG_GetGPIOs",            "pnlHandles", Kind::Button,     25, 171, 184,  20,  4, "JTAG_GetGPIOs"},
    {"btnJTAG_SetGPIOs",            "pnlHandles", Kind::Button,     25, 197, 184,  20,  5, "JTAG_SetGPIOs"},
    {"chkUpperGpios",               "pnlHandles", Kind::CheckCaptionLeft, 215, 173, 84, 17, 6, "Upper GPIO's:"},
    {"chkUpper4",                   "pnlHandles", Kind::Check,     316, 175,  13,  13,  7, ""},
    {"chkUpper3",                   "pnlHandles", Kind::Check,     332, 175,  13,  13,  8, ""},
    {"chkUpper2",                   "pnlHandles", Kind::Check,     348, 175,  13,  13,  9, ""},
    {"chkUpper1",                   "pnlHandles", Kind::Check,     364, 175,  13,  13, 10, ""},
    {"chkLowerGpios",               "pnlHandles", Kind::CheckCaptionLeft, 215, 199, 84, 17, 11, "Lower GPIO's:"},
    {"chkLower4",                   "pnlHandles", Kind::Check,     316, 201,  13,  13, 12, ""},
    {"chkLower3",                   "pnlHandles", Kind::Check,     332, 201,  13,  13, 13, ""},
    {"chkLower2",                   "pnlHandles", Kind::Check,     348, 201,  13,  13, 14, ""},
    {"chkLower1",                   "pnlHandles", Kind::Check,     364, 201,  13,  13, 15, ""},
    {"btnJTAG_GenerateClockPulses", "pnlHandles", Kind::Button,     25, 223, 184,  20, 16, "JTAG_GenerateClockPulses"},
    {"Label7",                      "pnlHandles", Kind::Label,     215, 225,  62,  13, -1, "Clock pulses:"},
    {"mskClockPulses",              "pnlHandles", Kind::Masked,    285, 221,  45,  21, 17, "16", 6},
    {"Panel2",                      "pnlHandles", Kind::GreyPanel,  19, 248, 1004, 183, 18, ""},
    {"Label13",                     "pnlHandles", Kind::WrappedLabel, 455, 50, 498, 39, -1, OpenOcdNote},
    {"Label14",                     "pnlHandles", Kind::WrappedLabel, 455, 89, 277, 13, -1, "Note that this must be done after every JTAG_Initdevice."},
    {"Label3",                      "pnlHandles", Kind::WrappedLabel, 455, 103, 245, 13, -1, "OpenOCD JTAG_Initdevice does this automatically."},

    {"Label1",                     "Panel1", Kind::Label,        79,  7,  63, 13, -1, "Clock divisor:"},
    {"mskClockDivisor",            "Panel1", Kind::Masked,      150,  4,  40, 21,  0, "5", 5},
    {"btnJTAG_InitDevice",         "Panel1", Kind::Button,        6, 29, 184, 20,  1, "JTAG_InitDevice"},
    {"btnOpenOCD_JTAG_Initdevice", "Panel1", Kind::Button,      224, 29, 184, 20,  2, "OpenOCD JTAG_InitDevice"},
    {"btnJTAG_GetClock",           "Panel1", Kind::Button,        6, 78, 184, 20,  3, "JTAG_GetClock"},
    {"btnJTAG_SetClock",           "Panel1", Kind::Button,        6, 53, 184, 20,  4, "JTAG_SetClock"},
    {"Label5",                     "Panel1", Kind::NumberLabel, 197, 29,   8, 16, -1, "3"},
    {"Label17",                    "Panel1", Kind::NumberLabel, 416, 29,   8, 16, -1, "3"},

    {"Label29",                        "Panel2", Kind::Label,    7,   7, 120, 13, -1, "TAP controller exit state:"},
    {"cmbTapState",                    "Panel2", Kind::Combo,    6,  22, 184, 21,  0, ""},
    {"btnJTAG_Write",                  "Panel2", Kind::Button,   6,  80, 184, 20,  1, "JTAG_Write"},
    {"btnJTAG_Read",                   "Panel2", Kind::Button,   6, 106, 184, 20,  2, "JTAG_Read"},
    {"btnJTAG_WriteRead",              "Panel2", Kind::Button,   6, 132, 184, 20,  3, "JTAG_WriteRead"},
    {"btnJTAG_ClearCmdSequence",       "Panel2", Kind::Button, 192,  54, 184, 20,  4, "JTAG_ClearCmdSequence"},
    {"btnJTAG_AddWriteCmd",            "Panel2", Kind::Button, 192,  80, 184, 20,  5, "JTAG_AddWriteCmd"},
    {"btnJTAG_AddReadCmd",             "Panel2", Kind::Button, 192, 106, 184, 20,  6, "JTAG_AddReadCmd"},
    {"btnJTAG_AddWriteReadCmd",        "Panel2", Kind::Button, 192, 132, 184, 20,  7, "JTAG_AddWriteReadCmd"},
    {"btnJTAG_ClearDeviceCmdSequence", "Panel2", Kind::Button, 380,  54, 184, 20,  8, "JTAG_ClearDeviceCmdSequence"},
    {"btnJTAG_AddDeviceReadCmd",       "Panel2", Kind::Button, 380, 106, 184, 20,  9, "JTAG_AddDeviceReadCmd"},
    {"btnJTAG_AddDeviceWriteCmd",      "Panel2", Kind::Button, 380,  80, 184, 20, 10, "JTAG_AddDeviceWriteCmd"},
    {"btnJTAG_AddDeviceWriteReadCmd",  "Panel2", Kind::Button, 380, 132, 184, 20, 11, "JTAG_AddDeviceWriteReadCmd"},
    {"btnJTAG_ExecuteCmdSequence",     "Panel2", Kind::Button, 192, 157, 372, 20, 12, "JTAG_ExecuteCmdSequence"},
    {"rgWriteRegister",                "Panel2", Kind::Radio,  570,  48, 122, 52, 13, "Write"},
    {"edtWrite",                       "Panel2", Kind::Text,   698,  79, 302, 21, 14, "00110"},
    {"mskReadBits",                    "Panel2", Kind::Masked, 568, 105,  44, 21, 15, "32", 6},
    {"Label6",                         "Panel2", Kind::Label,  620, 108,  17, 13, -1, "bits"},
    {"Label8",                         "Panel2", Kind::WrappedLabel, 698, 48, 293, 26, -1,
     "Rightmost bit is output first (consistent with the IEEE 1149.1 convention). Spaces are allowed and are skipped."},

    {"btnBlindInterrogation", "pnlFunctions", Kind::Button,       26,  7, 184, 20,  0, "Blind interrogation"},
    {"Panel3",                "pnlFunctions", Kind::GreyPanel,    19, 33, 198, 78,  1, ""},
    {"Label18",               "pnlFunctions", Kind::NumberLabel, 216,  7,   8, 16, -1, "4"},
    {"Label4",                "pnlFunctions", Kind::WrappedLabel, 223, 88, 277, 17, -1,
     "Can only be used if there is only one device in the chain!"},

    {"Label11",          "Panel3", Kind::Label,   30,  5, 129, 13, -1, "Instruction register length:"},
    {"mskIRLength",      "Panel3", Kind::Masked, 159,  3,  32, 21,  0, "5", 4},
    {"Label12",          "Panel3", Kind::Label,   30, 30,  84, 13, -1, "IDCODE bit code:"},
    {"mskIDCODEBitCode", "Panel3", Kind::Masked, 159, 27,  32, 21,  1, "6", 4},
    {"btnReadIDCODE",    "Panel3", Kind::Button,   7, 53, 184, 20,  2, "Read IDCODE"},
};
// clang-format on

// Debian's fonts-wine ships a Tahoma clone outside the font search path;
// register it when it is there, else the nearest sans face stands in. Its
// bold file draws barely heavier than the regular one, so bold is left to the
// renderer's emboldening of the regular face, which reads as bold.
void RegisterWindowFaces()
{
    static const bool registered = [] {
        const QString path = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");
        if (QFile::exists(path))
            QFontDatabase::addApplicationFont(path);
        return true;
    }();
    (void)registered;
}

QFont Face(const QStringList &families, int pixelSize, bool bold = false, QFont::StyleHint hint = QFont::SansSerif)
{
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(hint);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

const QStringList SansFaces = {QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
const QStringList MonoFaces = {QStringLiteral("Lucida Console"), QStringLiteral("Liberation Mono"),
                               QStringLiteral("DejaVu Sans Mono")};

QWidget *Create(const ControlSpec &control, QWidget *parent)
{
    const QString caption = QString::fromUtf8(control.caption);
    QWidget *widget = nullptr;
    switch (control.kind) {
    case Kind::Panel:
    case Kind::GreyPanel: {
        auto *frame = new QFrame(parent);
        if (control.kind == Kind::Panel) {
            frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
        } else {
            frame->setFrameStyle(QFrame::NoFrame);
            QPalette palette = frame->palette();
            palette.setColor(QPalette::Window, QColor(0xA0, 0xA0, 0xA4));
            frame->setPalette(palette);
            frame->setAutoFillBackground(true);
        }
        widget = frame;
        break;
    }
    case Kind::Button:
        widget = new QPushButton(caption, parent);
        break;
    case Kind::Masked:
        widget = new MaskedNumericField(control.positions, caption, parent);
        break;
    case Kind::Text:
        widget = new BitTextField(caption, parent);
        break;
    case Kind::Combo:
        widget = new SelectorComboBox(parent);
        break;
    case Kind::Check:
    case Kind::CheckCaptionLeft: {
        auto *box = new QCheckBox(caption, parent);
        if (control.kind == Kind::CheckCaptionLeft) {
            box->setLayoutDirection(Qt::RightToLeft);
            box->setStyleSheet(QStringLiteral("QCheckBox { spacing: 2px; }")); // the caption fills the width
        }
        widget = box;
        break;
    }
    case Kind::Radio:
        widget = new RadioGroup(caption, {QStringLiteral("Data register"), QStringLiteral("Instruction register")}, parent);
        break;
    case Kind::Log:
        widget = new LogView(parent);
        widget->setFont(Face(MonoFaces, 11, false, QFont::TypeWriter));
        break;
    case Kind::Label:
    case Kind::WrappedLabel:
    case Kind::NumberLabel: {
        auto *label = new QLabel(caption, parent);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(control.kind == Kind::WrappedLabel);
        if (control.kind == Kind::NumberLabel)
            label->setFont(Face(SansFaces, 13, true));
        widget = label;
        break;
    }
    }
    widget->setObjectName(QString::fromLatin1(control.name));
    widget->setGeometry(control.left, control.top, control.width, control.height);
    // Labels size themselves to their text, as the originals do: a plain one
    // grows to its text's width, a wrapped one to the height of its lines.
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        if (label->wordWrap())
            label->resize(control.width, std::max(control.height, label->heightForWidth(control.width)));
        else
            label->resize(std::max(control.width, label->sizeHint().width()), control.height);
    }
    return widget;
}

// Focus moves through each parent's controls in their tab order, entering a
// panel where the panel stands in its parent's order.
void AppendTabChain(QWidget *window, const char *parent, std::vector<QWidget *> &chain)
{
    std::vector<const ControlSpec *> children;
    for (const ControlSpec &control : Controls)
        if (control.tab >= 0 && ((parent == nullptr && control.parent == nullptr) ||
                              (parent != nullptr && control.parent != nullptr && qstrcmp(parent, control.parent) == 0)))
            children.push_back(&control);
    std::sort(children.begin(), children.end(), [](auto *a, auto *b) { return a->tab < b->tab; });
    for (const ControlSpec *control : children) {
        if (control->kind == Kind::Panel || control->kind == Kind::GreyPanel)
            AppendTabChain(window, control->name, chain);
        else
            chain.push_back(window->findChild<QWidget *>(QString::fromLatin1(control->name)));
    }
}

template <typename T>
void Bind(QWidget *window, T *&member, const char *name)
{
    member = window->findChild<T *>(QString::fromLatin1(name));
    Q_ASSERT(member != nullptr);
}

} // namespace

void TfrmJtagTest::BuildLayout()
{
    RegisterWindowFaces();
    setWindowTitle(QStringLiteral("ZEQJTAGDllInterface test"));
    setFont(Face(SansFaces, 11));
    resize(1047, 814);

    for (const ControlSpec &control : Controls) {
        QWidget *parent = control.parent ? findChild<QWidget *>(QString::fromLatin1(control.parent)) : this;
        Create(control, parent);
    }

#define BIND(name) Bind(this, name, #name)
    BIND(pnlTest); BIND(pnlHandles); BIND(pnlFunctions); BIND(mmoInfo); BIND(btnExit);
    BIND(btnJTAG_GetNumDevices); BIND(btnJTAG_GetDeviceNameLocID); BIND(btnJTAG_Open); BIND(btnJTAG_OpenEx);
    BIND(btnJTAG_Close); BIND(btnJTAG_GetDllVersion); BIND(btnGetAllErrorCodes); BIND(btnJTAG_GetErrorCodeString);
    BIND(mskErrorCode);
    BIND(cmbDevices); BIND(Panel1); BIND(btnJTAG_SetLoopback); BIND(chkLoopback); BIND(btnJTAG_GetGPIOs);
    BIND(btnJTAG_SetGPIOs); BIND(chkUpperGpios); BIND(chkUpper4); BIND(chkUpper3); BIND(chkUpper2); BIND(chkUpper1);
    BIND(chkLowerGpios); BIND(chkLower4); BIND(chkLower3); BIND(chkLower2); BIND(chkLower1);
    BIND(btnJTAG_GenerateClockPulses); BIND(mskClockPulses); BIND(Panel2);
    BIND(mskClockDivisor); BIND(btnJTAG_InitDevice); BIND(btnOpenOCD_JTAG_Initdevice); BIND(btnJTAG_GetClock);
    BIND(btnJTAG_SetClock);
    BIND(cmbTapState); BIND(btnJTAG_Write); BIND(btnJTAG_Read); BIND(btnJTAG_WriteRead);
    BIND(btnJTAG_ClearCmdSequence); BIND(btnJTAG_AddWriteCmd); BIND(btnJTAG_AddReadCmd); BIND(btnJTAG_AddWriteReadCmd);
    BIND(btnJTAG_ClearDeviceCmdSequence); BIND(btnJTAG_AddDeviceReadCmd); BIND(btnJTAG_AddDeviceWriteCmd);
    BIND(btnJTAG_AddDeviceWriteReadCmd); BIND(btnJTAG_ExecuteCmdSequence); BIND(rgWriteRegister); BIND(edtWrite);
    BIND(mskReadBits);
    BIND(btnBlindInterrogation); BIND(Panel3); BIND(mskIRLength); BIND(mskIDCODEBitCode); BIND(btnReadIDCODE);
#undef BIND

    // Start values beyond captions.
    btnExit->setFont(Face(SansFaces, 19, true));
    QPalette exitPalette = btnExit->palette();
    exitPalette.setColor(QPalette::ButtonText, Qt::black);
    btnExit->setPalette(exitPalette);
    chkUpperGpios->setChecked(true);
    chkUpper1->setChecked(true);
    cmbTapState->addItems({QStringLiteral("Test-Logic-Reset"), QStringLiteral("Run-Test/Idle"), QStringLiteral("Pause-DR"),
                           QStringLiteral("Pause-IR"), QStringLiteral("Shift-DR"), QStringLiteral("Shift-IR")});
    cmbTapState->selectItem(1);
    rgWriteRegister->setItemIndex(1);
    // Kept with the button but never shown: the window shows no tooltips.
    btnOpenOCD_JTAG_Initdevice->setAccessibleDescription(QStringLiteral(
        "Note that the TAP controller state is set to the 'Test-Logic-Reset' state. All other commands will use the "
        "'TAP exit state'."));
    pnlHandles->hide();
    pnlFunctions->hide();

    std::vector<QWidget *> chain;
    AppendTabChain(this, nullptr, chain);
    for (std::size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}
