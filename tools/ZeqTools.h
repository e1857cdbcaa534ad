/* libzeqjtag-tools: the SVF player and the BSDL reader behind a C ABI, for
 * programs that load an adapter library themselves (Python's ctypes) and
 * cannot link C++. The player drives the adapter through the 26 entry points
 * of whatever library the caller loaded, so it plays onto a vendor's library
 * as onto libzeqjtag.
 *
 * Every call answers with a status and a JSON report that the caller frees
 * with ZEQT_Free (the report is null only when memory ran out):
 *   0  done: the report is the outcome;
 *   1  the device disagreed (a TDO mismatch) or a library call failed:
 *      {"error": "library", "entry_point": ..., "status": ..., "line": ...}
 *      for the latter;
 *   2  the input is wrong, nothing was played: {"error": "syntax" | "file" |
 *      "bsdl" | "unbound", "message": ..., and "line", "column" where known};
 *   3  something unforeseen: {"error": "internal", "message": ...}.
 * Not thread-safe: one call at a time, as the adapter library's own calls. */
#ifndef ZEQJTAG_TOOLS_H
#define ZEQJTAG_TOOLS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define ZEQT_API __declspec(dllexport)
#else
#define ZEQT_API __attribute__((visibility("default")))
#endif

/* The adapter library's entry points, each looked up by name through
 * `resolve` (null for a name the library lacks). 0 when all 26 resolved;
 * ZEQX_TmsSequence and ZEQX_Scan are used when both resolve. */
ZEQT_API int ZEQT_Bind(void *(*resolve)(const char *name));

/* Checks the SVF file at `path` whole, then plays it onto the opened adapter
 * `handle`, whose clock divisor is `divisor`; stops at the first mismatch
 * unless `keepGoing`. `trstPin` is the general-purpose pin wired to TRST,
 * 0..3 the lower bank's pins 1..4 and 4..7 the upper's, or -1 for none. The
 * report: statements, scans, bits, checks, seconds, stopped, mismatches
 * (line, statement, bits, want, read, mask). */
ZEQT_API int ZEQT_PlaySvf(int32_t handle, const char *path, uint32_t divisor, int trstPin, int keepGoing,
                          char **report);

/* Reads the BSDL file at `path`; `package` (or null) chooses a package map by
 * name. The report: the part, as `zeqjtag bsdl --json` gives it. */
ZEQT_API int ZEQT_ReadBsdl(const char *path, const char *package, char **report);

/* Boundary scan on one device of the opened adapter `handle`'s chain, the
 * others in BYPASS, as `zeqjtag bscan` does. `request` is JSON:
 *   "ir_lengths": every device's instruction-register length, nearest TDO first;
 *   "device": the device, 1 nearest TDO; "bsdl": its BSDL file; "package":
 *   a package map's name or null; "action": "sample", "extest" or "release";
 *   "drives" (extest): port or package pin to "0", "1" or "z";
 *   "reload": true when the instruction registers may hold something else
 *   since the last call (another program's scans): every device's
 *   instruction is loaded again first.
 * Devices driving their pins (EXTEST) keep driving from call to call until
 * released, while others sample. The report: sample gives "ports", each
 * port's name, direction, pins and value; extest gives "drives". Bad
 * requests (a port that cannot drive, a file that cannot be read) are 2. */
ZEQT_API int ZEQT_Bscan(int32_t handle, const char *request, char **report);

ZEQT_API void ZEQT_Free(char *report);

#ifdef __cplusplus
}
#endif

#endif
