// The run-time binding to libzeqjtag: loads the library once, resolves its 26
// entry points all-or-nothing, and keeps them in program-wide variables named
// after the entry points. Nothing may call them unless JtagLibraryLoaded.
#pragma once

#include "zeqjtag.h"

extern void *JtagLibraryHandle;
extern bool JtagLibraryLoaded;

#define ZEQ_DECLARE_ENTRY_POINT_VARIABLE(name) extern name##_fn *name;
ZEQJTAG_ENTRY_POINTS(ZEQ_DECLARE_ENTRY_POINT_VARIABLE)

// Frees a library already held, loads the library, resolves all 26 names and
// keeps the library only when every one resolved.
bool LoadJtagLibrary();
// True when all 26 entry-point variables are set.
bool AllEntryPointsAssigned();
// Frees the library if one is held and forgets its handle. The entry-point
// variables are left as they are (stale); JtagLibraryLoaded says not to call them.
void UnloadJtagLibrary();

// libzeqjtag's ZEQX_ extension, apart from the 26: looked up only by a
// program that asks, after the 26 loaded, and never part of their
// all-or-nothing load. Null when the library lacks a name.
ZEQX_ENTRY_POINTS(ZEQ_DECLARE_ENTRY_POINT_VARIABLE)
// True when every ZEQX_ name resolved; otherwise all of them are null.
bool LoadJtagExtension();
#undef ZEQ_DECLARE_ENTRY_POINT_VARIABLE

// A library someone else loaded (Python's ctypes), its names looked up
// through `resolve`: all 26 or none, and the ZEQX_ names when all of them
// resolve. The library is not ours to free: JtagLibraryHandle stays null.
bool AdoptJtagLibrary(void *(*resolve)(const char *name));

// Binding start and end, run by the program's start-up and shut-down.
void StartJtagBinding();
void EndJtagBinding();
