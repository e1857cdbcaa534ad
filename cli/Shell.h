// zeqjtag shell: the run language a line at a time, one adapter session kept
// open, so that settings (loop-back, clock, pins) and the TAP state hold from
// line to line. A line that fails says why and the shell goes on.
#pragma once

#include "Commands.h"

// Reads standard input to its end (or `exit`). At a terminal it prompts and
// keeps a history; otherwise every failing line is named by its number, as a
// run script's are. Returns the exit status: 0, or the status of the last
// line that failed when the input was not a terminal.
int RunShell(Context &context);
