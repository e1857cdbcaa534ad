// ZEQJTAG bench console: one window that drives ZW4402D JTAG adapters through
// libzeqjtag and logs every outcome.
#include "ConsoleLifecycle.h"

int main(int argc, char **argv)
{
    return RunConsole(argc, argv);
}
