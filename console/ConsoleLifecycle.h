// The program's start and end order: binding first and last, the device table
// cleared before the window exists, every open adapter closed before the
// library is freed, and the window destroyed after that.
#pragma once

// Binding start (loads the library), then the device table cleared.
void StartConsoleUnits();
// Every open adapter closed, then the library freed.
void EndConsoleUnits();

class QWidget;

// Centres the window on its screen's available area, first made smaller to
// fit inside it when the screen is too small for it.
void PlaceOnScreen(QWidget &window);

// Qt's Fusion style on every system, unless QT_STYLE_OVERRIDE names another:
// the window's controls sit at fixed pixels measured with its margins, and
// the Windows style's wider ones cut the buttons' captions off at the foot.
void UseConsoleStyle();

// The whole program: start, window, message loop, end.
int RunConsole(int argc, char **argv);
