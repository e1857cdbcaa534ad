// zeqjtag svf: an SVF file checked whole, then played on the adapter
// through the library's entry points (and libzeqjtag's ZEQX_ extension when
// the library has it).
#pragma once

#include "Commands.h"

// The exit status: 0 played and every check held, 1 a TDO mismatch or a
// failed library call, 2 a fault in the file (nothing played).
int RunSvf(Context &context, const Command &command);
