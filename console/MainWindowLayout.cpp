// The window's fixed layout, control by control: positions in pixels from the
// parent's top-left corner at 96 dots per inch.
#include "BitTextField.h"
#include "LogView.h"
#include "MainWindow.h"
#include "MaskedNumericField.h"
#include "RadioGroup.h"
#include "SelectorComboBox.h"
#include "TapStates.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QPalette>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace {

using W = TfrmJtagTest;
// A pointer to one of the window's widget members rather than to a widget. The table below can
// therefore name a control before any window exists, and window.*member reaches the slot once
// there is one.
template <typename Widget>
using MemberOf = Widget *TfrmJtagTest::*;
using Handler = void (TfrmJtagTest::*)();

// A button is bound with the handler its click runs.
struct ButtonBinding {
    MemberOf<QPushButton> member;
    Handler onClick;
};

// The window's member a control is kept in; labels have none.
using Member =
    std::variant<std::monostate, MemberOf<QFrame>, MemberOf<LogView>, ButtonBinding, MemberOf<MaskedNumericField>,
                 MemberOf<BitTextField>, MemberOf<SelectorComboBox>, MemberOf<QCheckBox>, MemberOf<RadioGroup>>;

// The panel a control sits on; OnWindow for the window itself.
using Parent = MemberOf<QFrame>;
// A null member pointer. BuildLayout tests it to pick the client area as parent, and
// AppendTabChain compares it like any other parent to find the top-level rows.
constexpr Parent OnWindow = nullptr;

// Variants of one kind of control: a grey panel, a check box with its caption
// on the left, a wrapped or a bold number label.
enum class Look { Plain, Grey, CaptionLeft, Wrapped, Number };

// Pixels relative to the parent, not to the window. The table fills it by position, so the order
// left, top, width, height must not change.
struct Box {
    int left, top, width, height;
};

// How a window-level control follows a window larger than the layout: the
// log takes the extra width and height; the panels below it and Exit move
// down by the extra height and take the extra width; the rest stays.
enum class Follow { Stays, Grows, MovesDownAndWidens };

// One row of the layout table. The helper functions below fill it by position, so reordering or
// inserting a field means changing each of them. It holds pointers to string literals and owns no
// text.
struct ControlSpec {
    // The alternative held here decides which widget class Create makes and where the pointer is
    // stored.
    Member member;
    const char *name; // the object name, which tests and accessibility tools see
    Parent parent;
    Box box;
    // Only the relative order counts, so gaps do no harm. Two equal numbers under one parent would
    // leave their order open, because the sort in AppendTabChain is not stable.
    int tab;             // position in the parent's tab order, -1 for none
    const char *caption; // caption, label text, start value or start text
    int positions = 0;   // masked numeric fields only
    Look look = Look::Plain;
    Follow follow = Follow::Stays;
};

// The empty caption and zero positions are fillers that Make does not read for a frame; only look
// matters there.
ControlSpec Panel(MemberOf<QFrame> member, const char *name, Parent parent, Box box, int tab, Look look = Look::Plain)
{
    return {member, name, parent, box, tab, "", 0, look};
}

// Wraps member and handler in a ButtonBinding, the alternative by which BuildLayout recognises a
// row whose click it must connect. Look and follow keep their defaults.
ControlSpec Button(MemberOf<QPushButton> member, const char *name, Parent parent, Box box, int tab, const char *caption,
                   Handler onClick)
{
    return {ButtonBinding{member, onClick}, name, parent, box, tab, caption};
}

// The start text travels in the caption field, and positions is handed to the field's constructor
// beside it: mskClockPulses starts as "16" with 6 positions.
ControlSpec Masked(MemberOf<MaskedNumericField> member, const char *name, Parent parent, Box box, int tab,
                   const char *start, int positions)
{
    return {member, name, parent, box, tab, start, positions};
}

// Serves the classes without a helper of their own. Widget is deduced from the member's type, so a
// row cannot pair a member with the wrong class.
template <typename Widget>
ControlSpec Control(MemberOf<Widget> member, const char *name, Parent parent, Box box, int tab,
                    const char *caption = "", Look look = Look::Plain)
{
    return {member, name, parent, box, tab, caption, 0, look};
}

// The empty alternative means that no window member receives the label, and tab -1 keeps it out of
// the focus chain.
ControlSpec Label(const char *name, Parent parent, Box box, const char *text, Look look = Look::Plain)
{
    return {std::monostate{}, name, parent, box, -1, text, 0, look};
}

// Works on a copy of the row and hands that back, so it can wrap any of the other helpers. It
// suits rows on OnWindow only: ClientArea computes positions from its own size, which would be
// wrong for a control inside a panel.
ControlSpec Following(ControlSpec control, Follow follow)
{
    control.follow = follow;
    return control;
}

const char *const OpenOcdNote =
    "For OpenOCD devices the first upper GPIO controls TRST. Just click on JTAG_SetGPIOs with the default values "
    "to de-assert the reset. If this is not done then no JTAG communication will take place when TRST is used for "
    "the JTAG chain.";

// A member and its object name, spelled once.
#define NAMED(member) &W::member, #member

// Parents come before their controls.
// clang-format off
const std::vector<ControlSpec> Controls = {
    Panel(NAMED(pnlTest), OnWindow, {8, 8, 320, 200}, 0),
    Following(Panel(NAMED(pnlHandles), OnWindow, {8, 214, 1031, 440}, 1), Follow::MovesDownAndWidens),
    Following(Panel(NAMED(pnlFunctions), OnWindow, {8, 660, 1031, 118}, 2), Follow::MovesDownAndWidens),
    Following(Control(NAMED(mmoInfo), OnWindow, {334, 8, 705, 200}, 3), Follow::Grows),
    Following(Button(NAMED(btnExit), OnWindow, {8, 784, 1031, 25}, 4, "Exit", &W::btnExitClick), Follow::MovesDownAndWidens),

    Button(NAMED(btnJTAG_GetNumDevices), &W::pnlTest, {25, 7, 184, 20}, 0, "JTAG_GetNumDevices", &W::btnJTAG_GetNumDevicesClick),
    Button(NAMED(btnJTAG_GetDeviceNameLocID), &W::pnlTest, {25, 33, 184, 20}, 1, "JTAG_GetDeviceNameLocID", &W::btnJTAG_GetDeviceNameLocIDClick),
    Button(NAMED(btnJTAG_Open), &W::pnlTest, {25, 59, 184, 20}, 2, "JTAG_Open", &W::btnJTAG_OpenClick),
    Button(NAMED(btnJTAG_OpenEx), &W::pnlTest, {25, 85, 184, 20}, 3, "JTAG_OpenEx", &W::btnJTAG_OpenExClick),
    Button(NAMED(btnJTAG_Close), &W::pnlTest, {25, 111, 184, 20}, 4, "JTAG_Close", &W::btnJTAG_CloseClick),
    Button(NAMED(btnJTAG_GetDllVersion), &W::pnlTest, {25, 137, 184, 20}, 5, "JTAG_GetDllVersion", &W::btnJTAG_GetDllVersionClick),
    Button(NAMED(btnGetAllErrorCodes), &W::pnlTest, {215, 163, 100, 20}, 6, "Get all error codes", &W::btnGetAllErrorCodesClick),
    Button(NAMED(btnJTAG_GetErrorCodeString), &W::pnlTest, {25, 163, 184, 20}, 7, "JTAG_GetErrorCodeString", &W::btnJTAG_GetErrorCodeStringClick),
    Masked(NAMED(mskErrorCode), &W::pnlTest, {4, 162, 20, 21}, 8, "", 2),
    Label("Label15", &W::pnlTest, {222, 33, 8, 16}, "1", Look::Number),
    Label("Label16", &W::pnlTest, {222, 85, 8, 16}, "2", Look::Number),

    Label("Label2", &W::pnlHandles, {26, 3, 36, 13}, "Device:"),
    Control(NAMED(cmbDevices), &W::pnlHandles, {25, 18, 184, 21}, 0),
    Panel(NAMED(Panel1), &W::pnlHandles, {19, 43, 430, 100}, 1, Look::Grey),
    Button(NAMED(btnJTAG_SetLoopback), &W::pnlHandles, {25, 145, 184, 20}, 2, "JTAG_SetLoopback", &W::btnJTAG_SetLoopbackClick),
    Control(NAMED(chkLoopback), &W::pnlHandles, {215, 146, 84, 17}, 3, "Loopback:", Look::CaptionLeft),
    Button(NAMED(btnJTAG_GetGPIOs), &W::pnlHandles, {25, 171, 184, 20}, 4, "JTAG_GetGPIOs", &W::btnJTAG_GetGPIOsClick),
    Button(NAMED(btnJTAG_SetGPIOs), &W::pnlHandles, {25, 197, 184, 20}, 5, "JTAG_SetGPIOs", &W::btnJTAG_SetGPIOsClick),
    Control(NAMED(chkUpperGpios), &W::pnlHandles, {215, 173, 84, 17}, 6, "Upper GPIO's:", Look::CaptionLeft),
    Control(NAMED(chkUpper4), &W::pnlHandles, {316, 175, 13, 13}, 7),
    Control(NAMED(chkUpper3), &W::pnlHandles, {332, 175, 13, 13}, 8),
    Control(NAMED(chkUpper2), &W::pnlHandles, {348, 175, 13, 13}, 9),
    Control(NAMED(chkUpper1), &W::pnlHandles, {364, 175, 13, 13}, 10),
    Control(NAMED(chkLowerGpios), &W::pnlHandles, {215, 199, 84, 17}, 11, "Lower GPIO's:", Look::CaptionLeft),
    Control(NAMED(chkLower4), &W::pnlHandles, {316, 201, 13, 13}, 12),
    Control(NAMED(chkLower3), &W::pnlHandles, {332, 201, 13, 13}, 13),
    Control(NAMED(chkLower2), &W::pnlHandles, {348, 201, 13, 13}, 14),
    Control(NAMED(chkLower1), &W::pnlHandles, {364, 201, 13, 13}, 15),
    Button(NAMED(btnJTAG_GenerateClockPulses), &W::pnlHandles, {25, 223, 184, 20}, 16, "JTAG_GenerateClockPulses", &W::btnJTAG_GenerateClockPulsesClick),
    Label("Label7", &W::pnlHandles, {215, 225, 62, 13}, "Clock pulses:"),
    Masked(NAMED(mskClockPulses), &W::pnlHandles, {285, 221, 45, 21}, 17, "16", 6),
    Panel(NAMED(Panel2), &W::pnlHandles, {19, 248, 1004, 183}, 18, Look::Grey),
    Label("Label13", &W::pnlHandles, {455, 50, 498, 39}, OpenOcdNote, Look::Wrapped),
    Label("Label14", &W::pnlHandles, {455, 89, 277, 13}, "Note that this must be done after every JTAG_Initdevice.", Look::Wrapped),
    Label("Label3", &W::pnlHandles, {455, 103, 245, 13}, "OpenOCD JTAG_Initdevice does this automatically.", Look::Wrapped),

    Label("Label1", &W::Panel1, {79, 7, 63, 13}, "Clock divisor:"),
    Masked(NAMED(mskClockDivisor), &W::Panel1, {150, 4, 40, 21}, 0, "5", 5),
    Button(NAMED(btnJTAG_InitDevice), &W::Panel1, {6, 29, 184, 20}, 1, "JTAG_InitDevice", &W::btnJTAG_InitDeviceClick),
    Button(NAMED(btnOpenOCD_JTAG_Initdevice), &W::Panel1, {224, 29, 184, 20}, 2, "OpenOCD JTAG_InitDevice", &W::btnOpenOCD_JTAG_InitdeviceClick),
    Button(NAMED(btnJTAG_GetClock), &W::Panel1, {6, 78, 184, 20}, 3, "JTAG_GetClock", &W::btnJTAG_GetClockClick),
    Button(NAMED(btnJTAG_SetClock), &W::Panel1, {6, 53, 184, 20}, 4, "JTAG_SetClock", &W::btnJTAG_SetClockClick),
    Label("Label5", &W::Panel1, {197, 29, 8, 16}, "3", Look::Number),
    Label("Label17", &W::Panel1, {416, 29, 8, 16}, "3", Look::Number),

    Label("Label29", &W::Panel2, {7, 7, 120, 13}, "TAP controller exit state:"),
    Control(NAMED(cmbTapState), &W::Panel2, {6, 22, 184, 21}, 0),
    Button(NAMED(btnJTAG_Write), &W::Panel2, {6, 80, 184, 20}, 1, "JTAG_Write", &W::btnJTAG_WriteClick),
    Button(NAMED(btnJTAG_Read), &W::Panel2, {6, 106, 184, 20}, 2, "JTAG_Read", &W::btnJTAG_ReadClick),
    Button(NAMED(btnJTAG_WriteRead), &W::Panel2, {6, 132, 184, 20}, 3, "JTAG_WriteRead", &W::btnJTAG_WriteReadClick),
    Button(NAMED(btnJTAG_ClearCmdSequence), &W::Panel2, {192, 54, 184, 20}, 4, "JTAG_ClearCmdSequence", &W::btnJTAG_ClearCmdSequenceClick),
    Button(NAMED(btnJTAG_AddWriteCmd), &W::Panel2, {192, 80, 184, 20}, 5, "JTAG_AddWriteCmd", &W::btnJTAG_AddWriteCmdClick),
    Button(NAMED(btnJTAG_AddReadCmd), &W::Panel2, {192, 106, 184, 20}, 6, "JTAG_AddReadCmd", &W::btnJTAG_AddReadCmdClick),
    Button(NAMED(btnJTAG_AddWriteReadCmd), &W::Panel2, {192, 132, 184, 20}, 7, "JTAG_AddWriteReadCmd", &W::btnJTAG_AddWriteReadCmdClick),
    Button(NAMED(btnJTAG_ClearDeviceCmdSequence), &W::Panel2, {380, 54, 184, 20}, 8, "JTAG_ClearDeviceCmdSequence", &W::btnJTAG_ClearDeviceCmdSequenceClick),
    Button(NAMED(btnJTAG_AddDeviceReadCmd), &W::Panel2, {380, 106, 184, 20}, 9, "JTAG_AddDeviceReadCmd", &W::btnJTAG_AddDeviceReadCmdClick),
    Button(NAMED(btnJTAG_AddDeviceWriteCmd), &W::Panel2, {380, 80, 184, 20}, 10, "JTAG_AddDeviceWriteCmd", &W::btnJTAG_AddDeviceWriteCmdClick),
    Button(NAMED(btnJTAG_AddDeviceWriteReadCmd), &W::Panel2, {380, 132, 184, 20}, 11, "JTAG_AddDeviceWriteReadCmd", &W::btnJTAG_AddDeviceWriteReadCmdClick),
    Button(NAMED(btnJTAG_ExecuteCmdSequence), &W::Panel2, {192, 157, 372, 20}, 12, "JTAG_ExecuteCmdSequence", &W::btnJTAG_ExecuteCmdSequenceClick),
    Control(NAMED(rgWriteRegister), &W::Panel2, {570, 48, 122, 52}, 13, "Write"),
    Control(NAMED(edtWrite), &W::Panel2, {698, 79, 302, 21}, 14, "00110"),
    Masked(NAMED(mskReadBits), &W::Panel2, {568, 105, 44, 21}, 15, "32", 6),
    Label("Label6", &W::Panel2, {620, 108, 17, 13}, "bits"),
    Label("Label8", &W::Panel2, {698, 48, 293, 26}, "Rightmost bit is output first (consistent with the IEEE 1149.1 convention). Spaces are allowed and are skipped.", Look::Wrapped),

    Button(NAMED(btnBlindInterrogation), &W::pnlFunctions, {26, 7, 184, 20}, 0, "Blind interrogation", &W::btnBlindInterrogationClick),
    Panel(NAMED(Panel3), &W::pnlFunctions, {19, 33, 198, 78}, 1, Look::Grey),
    Label("Label18", &W::pnlFunctions, {216, 7, 8, 16}, "4", Look::Number),
    Label("Label4", &W::pnlFunctions, {223, 88, 277, 17}, "Can only be used if there is only one device in the chain!", Look::Wrapped),

    Label("Label11", &W::Panel3, {30, 5, 129, 13}, "Instruction register length:"),
    Masked(NAMED(mskIRLength), &W::Panel3, {159, 3, 32, 21}, 0, "5", 4),
    Label("Label12", &W::Panel3, {30, 30, 84, 13}, "IDCODE bit code:"),
    Masked(NAMED(mskIDCODEBitCode), &W::Panel3, {159, 27, 32, 21}, 1, "6", 4),
    Button(NAMED(btnReadIDCODE), &W::Panel3, {7, 53, 184, 20}, 2, "Read IDCODE", &W::btnReadIDCODEClick),
};
// clang-format on
#undef NAMED

// The client area the layout is drawn for.
constexpr int LayoutWidth = 1047;
// The lowest control, Exit, ends at 784 + 25 = 809, and the right edge of the wide panels is 8 +
// 1031 = 1039, so both fit with a small margin. A row placed beyond these limits needs them
// raised, since they also set the client area's minimum size and the base for its growth.
constexpr int LayoutHeight = 814;

// The window's client area: never smaller than the layout (the scroll area
// around it shows scroll bars instead), and on a larger window the
// window-level controls follow its size.
class ClientArea : public QWidget {
public:
    // The minimum size is what makes the surrounding scroll area show scroll bars instead of
    // squeezing the client area below the layout.
    ClientArea()
    {
        setObjectName(QStringLiteral("clientArea"));
        setMinimumSize(LayoutWidth, LayoutHeight);
    }
    // Takes any row and keeps only those that move or grow. The row's address is stored, so the
    // row must outlive this object; rows of the constant Controls table do.
    void addFollower(QWidget *widget, const ControlSpec &control)
    {
        if (control.follow != Follow::Stays)
            followers_.emplace_back(widget, &control);
    }

protected:
    // Positions are worked out from the table's boxes each time, not from the widgets' current
    // geometry, so repeated resizing adds up no error. At 1247 by 914 the extra is 200 and 100:
    // the log grows from 705 by 200 to 905 by 300, and pnlHandles moves from top 214 to 314 and
    // widens from 1031 to 1231.
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        const int wider = std::max(0, width() - LayoutWidth);
        const int taller = std::max(0, height() - LayoutHeight);
        // The log grows by the same height by which the panels move down, so the gap of 6 pixels
        // between its bottom at 208 and pnlHandles at 214 is kept at every size.
        for (const auto &[widget, control] : followers_) {
            const Box &box = control->box;
            if (control->follow == Follow::Grows)
                widget->setGeometry(box.left, box.top, box.width + wider, box.height + taller);
            else
                widget->setGeometry(box.left, box.top + taller, box.width + wider, box.height);
        }
    }

private:
    // Does not own the widgets. Those added from the table are direct children of this client
    // area, which deletes them as their Qt parent.
    std::vector<std::pair<QWidget *, const ControlSpec *>> followers_;
};

// Debian's fonts-wine ships a Tahoma clone outside the font search path;
// register it when it is there, else the nearest sans face stands in. Its
// bold file draws barely heavier than the regular one, so bold is left to the
// renderer's emboldening of the regular face, which reads as bold.
void RegisterWindowFaces()
{
    // A static local is initialised once per process, so further windows do not register the font
    // again. It sits in a function because the font database needs a running application object,
    // which does not exist yet while namespace-scope variables are set up.
    static const bool registered = [] {
        const QString path = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");
        if (QFile::exists(path))
            QFontDatabase::addApplicationFont(path);
        return true;
    }();
    (void)registered;
}

// Sizes are given in pixels, not points, so that text keeps its proportion to the pixel boxes of
// the layout whatever the screen's resolution. The families are tried in order, and the style hint
// guides the choice when none of them is installed.
QFont Face(const QStringList &families, int pixelSize, bool bold = false, QFont::StyleHint hint = QFont::SansSerif)
{
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(hint);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// In order of preference; the later names stand in where the first is not installed.
const QStringList SansFaces = {QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"),
                               QStringLiteral("DejaVu Sans")};
const QStringList MonoFaces = {QStringLiteral("Lucida Console"), QStringLiteral("Liberation Mono"),
                               QStringLiteral("DejaVu Sans Mono")};

// Builds one control from its row. Each class needs different constructor arguments, so the branch
// is chosen at compile time. The parent owns the result. Apart from labels, the position is left
// to Create.
template <typename Widget>
Widget *Make(const ControlSpec &control, QWidget *parent)
{
    const QString caption = QString::fromUtf8(control.caption);
    if constexpr (std::is_same_v<Widget, QFrame>) {
        auto *frame = new QFrame(parent);
        if (control.look == Look::Grey) {
            frame->setFrameStyle(QFrame::NoFrame);
            QPalette palette = frame->palette();
            palette.setColor(QPalette::Window, QColor(0xA0, 0xA0, 0xA4));
            frame->setPalette(palette);
            // A child widget does not paint its own background by default; without this the grey
            // set in the palette would not show.
            frame->setAutoFillBackground(true);
        } else {
            frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
        }
        return frame;
    } else if constexpr (std::is_same_v<Widget, QPushButton>) {
        return new QPushButton(caption, parent);
    } else if constexpr (std::is_same_v<Widget, MaskedNumericField>) {
        // Here the caption is the field's start value, not a label.
        return new MaskedNumericField(control.positions, caption, parent);
    } else if constexpr (std::is_same_v<Widget, BitTextField>) {
        return new BitTextField(caption, parent);
    } else if constexpr (std::is_same_v<Widget, SelectorComboBox>) {
        return new SelectorComboBox(parent);
    } else if constexpr (std::is_same_v<Widget, QCheckBox>) {
        auto *box = new QCheckBox(caption, parent);
        if (control.look == Look::CaptionLeft) {
            // Reversing the direction puts the tick box at the right end, after its caption.
            box->setLayoutDirection(Qt::RightToLeft);
            box->setStyleSheet(QStringLiteral("QCheckBox { spacing: 2px; }")); // the caption fills the width
        }
        return box;
    } else if constexpr (std::is_same_v<Widget, RadioGroup>) {
        // The order carries meaning: item 1 is the one SelectedRegisterFlag reports as the
        // instruction register, and BuildLayout preselects it by that index.
        return new RadioGroup(caption, {QStringLiteral("Data register"), QStringLiteral("Instruction register")},
                              parent);
    } else if constexpr (std::is_same_v<Widget, LogView>) {
        auto *log = new LogView(parent);
        log->setFont(Face(MonoFaces, 11, false, QFont::TypeWriter));
        return log;
    } else {
        // Stops the build when a new widget class is added to Member without a branch here,
        // instead of letting it fall through to the label code.
        static_assert(std::is_same_v<Widget, QLabel>);
        auto *label = new QLabel(caption, parent);
        // Text anchored at the top left stays where the layout puts it when the label grows to the
        // right or downwards.
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(control.look == Look::Wrapped);
        // The font and the word wrap must be set before the sizes below are taken, because both
        // change what sizeHint and heightForWidth return.
        if (control.look == Look::Number)
            label->setFont(Face(SansFaces, 13, true));
        // The box is the label's least size: a plain label grows to its text's
        // width and a wrapped one to its lines' height, so that no caption is
        // cut off in whatever face stands in for the window's.
        label->setGeometry(control.box.left, control.box.top, control.box.width, control.box.height);
        // If "Device:" needed 41 pixels in the face in use, its 36 by 13 box would become 41 by
        // 13. If a wrapped text needed 39 pixels of height in a 293 by 26 box, it would become 293
        // by 39. A text that needs less keeps the box.
        if (label->wordWrap())
            label->resize(control.box.width, std::max(control.box.height, label->heightForWidth(control.box.width)));
        else
            label->resize(std::max(control.box.width, label->sizeHint().width()), control.box.height);
        return label;
    }
}

// Left undefined on purpose of the lookup: a binding that is not a pointer to a widget member
// finds no type and does not compile.
template <typename T>
struct WidgetOf;
// Takes the member pointer type apart again, so that QCheckBox *TfrmJtagTest::* yields QCheckBox
// for Make.
template <typename Widget>
struct WidgetOf<MemberOf<Widget>> {
    using type = Widget;
};

// Creates the control on its parent and stores it in the window's member; the
// member's type decides the widget's class.
QWidget *Create(const ControlSpec &control, QWidget *parent, TfrmJtagTest &window)
{
    // Visits the row's binding; each branch returns the new widget, and the assignment to the
    // window's member doubles as that return value. A button's member lies one level deeper,
    // inside its ButtonBinding.
    QWidget *widget = std::visit(
        [&]<typename Binding>(const Binding &binding) -> QWidget * {
            if constexpr (std::is_same_v<Binding, std::monostate>)
                return Make<QLabel>(control, parent);
            else if constexpr (std::is_same_v<Binding, ButtonBinding>)
                return window.*binding.member = Make<QPushButton>(control, parent);
            else
                return window.*binding = Make<typename WidgetOf<Binding>::type>(control, parent);
        },
        control.member);
    widget->setObjectName(QString::fromLatin1(control.name));
    // Applying the box to a label here would undo the growth that Make gave it and cut off its
    // text.
    if (!std::holds_alternative<std::monostate>(control.member)) // labels have placed themselves
        widget->setGeometry(control.box.left, control.box.top, control.box.width, control.box.height);
    return widget;
}

// Focus moves through each parent's controls in their tab order, entering a
// panel where the panel stands in its parent's order. widgets[i] is the
// control of row i.
void AppendTabChain(const std::vector<QWidget *> &widgets, Parent parent, std::vector<QWidget *> &chain)
{
    // Indices rather than pointers, because the same index reaches both the row in Controls and
    // its widget in widgets.
    std::vector<std::size_t> children;
    // Skips labels by their tab of -1 and takes only direct children; controls deeper down are
    // reached by the recursion.
    for (std::size_t i = 0; i < Controls.size(); ++i)
        if (Controls[i].tab >= 0 && Controls[i].parent == parent)
            children.push_back(i);
    // The tab number decides, so rows may be reordered in the table without changing the focus
    // order, as long as panels still precede their controls.
    std::sort(children.begin(), children.end(),
              [](std::size_t a, std::size_t b) { return Controls[a].tab < Controls[b].tab; });
    // A panel is replaced by its contents and does not enter the chain itself. Within pnlHandles
    // the order is cmbDevices, then the five controls of Panel1 from mskClockDivisor to
    // btnJTAG_SetClock, then btnJTAG_SetLoopback. The recursion ends because parent links form a
    // tree; a panel named as its own parent would not let it stop.
    for (const std::size_t i : children) {
        if (const auto *panel = std::get_if<MemberOf<QFrame>>(&Controls[i].member))
            AppendTabChain(widgets, *panel, chain);
        else
            chain.push_back(widgets[i]);
    }
}

} // namespace

// Turns the Controls table into widgets, then sets start values and the focus order. The window's
// control members are null until the loop has filled them, so nothing may use them earlier. Run it
// once per window: a widget accepts only one layout, and a second pass would overwrite the stored
// pointers.
void TfrmJtagTest::BuildLayout()
{
    // Comes first so that Tahoma can be found when the fonts below are resolved.
    RegisterWindowFaces();
    setWindowTitle(QStringLiteral("ZEQJTAGDllInterface test"));
    // Set before any control is made, since controls inherit it and labels measure their text in
    // it while being created.
    setFont(Face(SansFaces, 11));

    // Created without a parent; setWidget below hands it to the scroll area, which then owns it.
    auto *client = new ClientArea;
    auto *scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("clientScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    // Lets the scroll area stretch the client area with the viewport, down to its minimum size.
    // Without this the client area would keep its own size, and its resizeEvent would not follow
    // the window.
    scroller->setWidgetResizable(true);
    scroller->setWidget(client);
    auto *fill = new QVBoxLayout(this);
    // Without margins the scroll area fills the window exactly, so a window of the layout's size
    // gives the client area that same size.
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(scroller);
    resize(LayoutWidth, LayoutHeight);

    // One entry per row of Controls, in the same order. AppendTabChain relies on the matching
    // indices, so the loop must not skip a row.
    std::vector<QWidget *> widgets;
    widgets.reserve(Controls.size());
    for (const ControlSpec &control : Controls) {
        // Reads the panel pointer that an earlier pass of this loop stored. A row placed before
        // its panel would find null here, and its control would become a separate top-level
        // window.
        QWidget *parent = control.parent ? static_cast<QWidget *>(this->*control.parent) : client;
        widgets.push_back(Create(control, parent, *this));
        // Rows inside panels have Follow::Stays and are dropped there; they move along with their
        // panel.
        client->addFollower(widgets.back(), control);
        // Every click runs through RunHandler, the one guard against exceptions.
        if (const auto *button = std::get_if<ButtonBinding>(&control.member))
            connect(this->*button->member, &QPushButton::clicked, this,
                    [this, onClick = button->onClick] { RunHandler(onClick); });
    }

    // Start values beyond captions.
    btnExit->setFont(Face(SansFaces, 19, true));
    QPalette exitPalette = btnExit->palette();
    exitPalette.setColor(QPalette::ButtonText, Qt::black);
    btnExit->setPalette(exitPalette);
    // These two ticks are the default values OpenOcdNote tells the user to send with
    // JTAG_SetGPIOs. Changing them changes what that advice does.
    chkUpperGpios->setChecked(true);
    chkUpper1->setChecked(true);
    QStringList tapStates;
    // The item order must stay that of TapStateNames, because SelectedTapExitState derives its
    // value from the item's index alone.
    for (const TapStateName &state : TapStateNames)
        tapStates.append(QLatin1String(state.full));
    cmbTapState->addItems(tapStates);
    // Index 1 is the second state in the list, which SelectedTapExitState reports as 1 + 1 = 2.
    cmbTapState->selectItem(1);
    // Preselects the instruction register.
    rgWriteRegister->setItemIndex(1);
    // Kept with the button but never shown: the window shows no tooltips.
    btnOpenOCD_JTAG_Initdevice->setAccessibleDescription(QStringLiteral(
        "Note that the TAP controller state is set to the 'Test-Logic-Reset' state. All other commands will use the "
        "'TAP exit state'."));
    // Hiding a panel hides its controls too, and Tab passes over hidden widgets, so the focus
    // chain below can be built once for the whole window.
    pnlHandles->hide();
    pnlFunctions->hide();

    std::vector<QWidget *> chain;
    AppendTabChain(widgets, OnWindow, chain);
    // Links each control to the one before it, in chain order, because setTabOrder only places its
    // second widget right after its first. Starting at 1 also makes an empty or single-entry chain
    // harmless.
    for (std::size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}
