// bscan: boundary scan of the chain's devices by their BSDL files. Within
// one run script or shell, what a device was put in (EXTEST driving its
// pins) holds from line to line until release; every instruction scan
// carries each device's current instruction.
#pragma once

#include "Commands.h"

void RunBscan(Context &context, const Command &command);
