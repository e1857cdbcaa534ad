/* A stand-in libzeqjtag for the loader tests. Every entry point succeeds.
 * OMIT_FIRST / OMIT_LAST leave out the first or the last name. With
 * ZEQ_TEST_EVENTS naming a file, loading, opening, closing and unloading are
 * appended to it, one line each, so a test can see their order. */
#include "zeqjtag.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))

static void record(const char *event, int value)
{
    const char *path = getenv("ZEQ_TEST_EVENTS");
    FILE *file = path ? fopen(path, "a") : NULL;
    if (!file)
        return;
    if (value >= 0)
        fprintf(file, "%s %d\n", event, value);
    else
        fprintf(file, "%s\n", event);
    fclose(file);
}

__attribute__((constructor)) static void loaded(void)
{
    record("load", -1);
}
__attribute__((destructor)) static void unloaded(void)
{
    record("unload", -1);
}

#ifndef OMIT_FIRST
EXPORT ZEQ_STATUS JTAG_GetNumDevices(int32_t *n)
{
    if (n)
        *n = 3;
    return 0;
}
#endif
/* Three adapters, "TEST" at locations 1 to 3. */
EXPORT ZEQ_STATUS JTAG_GetDeviceNameLocID(uint32_t i, char *name, uint32_t size, int32_t *loc)
{
    if (i >= 3)
        return ZEQ_INVALID_DEVICE_NAME_INDEX;
    if (name && size > 4)
        strcpy(name, "TEST");
    if (loc)
        *loc = (int32_t)i + 1;
    return 0;
}
static int32_t nextHandle = 7;
EXPORT ZEQ_STATUS JTAG_Open(ZEQ_HANDLE *h)
{
    if (h)
        *h = nextHandle++;
    record("open", nextHandle - 1);
    return 0;
}
EXPORT ZEQ_STATUS JTAG_OpenEx(const char *n, int32_t l, ZEQ_HANDLE *h)
{
    (void)n;
    (void)l;
    return JTAG_Open(h);
}
EXPORT ZEQ_STATUS JTAG_Close(ZEQ_HANDLE h)
{
    record("close", h);
    return 0;
}
EXPORT ZEQ_STATUS JTAG_InitDevice(ZEQ_HANDLE h, uint32_t d)
{
    (void)h;
    (void)d;
    return 0;
}
EXPORT ZEQ_STATUS JTAG_GetClock(uint32_t d, int32_t *f)
{
    if (f)
        *f = (int32_t)(6000000 / (1 + d));
    return 0;
}
EXPORT ZEQ_STATUS JTAG_SetClock(ZEQ_HANDLE h, uint32_t d, int32_t *f)
{
    (void)h;
    return JTAG_GetClock(d, f);
}
EXPORT ZEQ_STATUS JTAG_SetLoopback(ZEQ_HANDLE h, ZEQ_BOOL on)
{
    (void)h;
    (void)on;
    return 0;
}
EXPORT ZEQ_STATUS JTAG_GetGPIOs(ZEQ_HANDLE h, ZEQ_BOOL lb, TGpioPins *l, ZEQ_BOOL ub, TGpioPins *u)
{
    (void)h;
    (void)lb;
    (void)l;
    (void)ub;
    (void)u;
    return 0;
}
EXPORT ZEQ_STATUS JTAG_SetGPIOs(ZEQ_HANDLE h, ZEQ_BOOL lb, const TGpioPins *l, ZEQ_BOOL ub, const TGpioPins *u)
{
    (void)h;
    (void)lb;
    (void)l;
    (void)ub;
    (void)u;
    return 0;
}
EXPORT ZEQ_STATUS JTAG_Write(ZEQ_HANDLE h, ZEQ_BOOL ir, uint32_t bits, const uint8_t *d, uint32_t n, uint32_t t)
{
    (void)h;
    (void)ir;
    (void)bits;
    (void)d;
    (void)n;
    (void)t;
    return 0;
}
EXPORT ZEQ_STATUS JTAG_Read(ZEQ_HANDLE h, ZEQ_BOOL ir, uint32_t bits, uint8_t *d, uint32_t *n, uint32_t t)
{
    (void)h;
    (void)ir;
    (void)d;
    (void)t;
    if (n)
        *n = (bits + 7) / 8;
    return 0;
}
EXPORT ZEQ_STATUS JTAG_WriteRead(ZEQ_HANDLE h, ZEQ_BOOL ir, uint32_t bits, const uint8_t *w, uint32_t wn, uint8_t *r,
                                 uint32_t *n, uint32_t t)
{
    (void)h;
    (void)ir;
    (void)bits;
    (void)w;
    (void)r;
    (void)t;
    if (n)
        *n = wn;
    return 0;
}
EXPORT ZEQ_STATUS JTAG_GenerateClockPulses(ZEQ_HANDLE h, uint32_t p)
{
    (void)h;
    (void)p;
    return 0;
}
EXPORT ZEQ_STATUS JTAG_ClearCmdSequence(void)
{
    return 0;
}
EXPORT ZEQ_STATUS JTAG_ClearDeviceCmdSequence(ZEQ_HANDLE h)
{
    (void)h;
    return 0;
}
EXPORT ZEQ_STATUS JTAG_AddWriteCmd(ZEQ_BOOL ir, uint32_t b, const uint8_t *d, uint32_t n, uint32_t t)
{
    (void)ir;
    (void)b;
    (void)d;
    (void)n;
    (void)t;
    return 0;
}
EXPORT ZEQ_STATUS JTAG_AddDeviceWriteCmd(ZEQ_HANDLE h, ZEQ_BOOL ir, uint32_t b, const uint8_t *d, uint32_t n,
                                         uint32_t t)
{
    (void)h;
    (void)ir;
    (void)b;
    (void)d;
    (void)n;
    (void)t;
    return 0;
}
EXPORT ZEQ_STATUS JTAG_AddReadCmd(ZEQ_BOOL ir, uint32_t b, uint32_t t)
{
    (void)ir;
    (void)b;
    (void)t;
    return 0;
}
EXPORT ZEQ_STATUS JTAG_AddDeviceReadCmd(ZEQ_HANDLE h, ZEQ_BOOL ir, uint32_t b, uint32_t t)
{
    (void)h;
    (void)ir;
    (void)b;
    (void)t;
    return 0;
}
EXPORT ZEQ_STATUS JTAG_AddWriteReadCmd(ZEQ_BOOL ir, uint32_t b, const uint8_t *d, uint32_t n, uint32_t t)
{
    (void)ir;
    (void)b;
    (void)d;
    (void)n;
    (void)t;
    return 0;
}
EXPORT ZEQ_STATUS JTAG_AddDeviceWriteReadCmd(ZEQ_HANDLE h, ZEQ_BOOL ir, uint32_t b, const uint8_t *d, uint32_t n,
                                             uint32_t t)
{
    (void)h;
    (void)ir;
    (void)b;
    (void)d;
    (void)n;
    (void)t;
    return 0;
}
EXPORT ZEQ_STATUS JTAG_ExecuteCmdSequence(ZEQ_HANDLE h, uint8_t *d, uint32_t *n)
{
    (void)h;
    (void)d;
    if (n)
        *n = 0;
    return 0;
}
EXPORT ZEQ_STATUS JTAG_GetDllVersion(char *v, uint32_t n)
{
    if (v && n > 4)
        strcpy(v, "TEST");
    return 0;
}
#ifndef OMIT_LAST
EXPORT ZEQ_STATUS JTAG_GetErrorCodeString(const char *lang, ZEQ_STATUS s, char *m, uint32_t n)
{
    (void)lang;
    (void)s;
    if (m && n > 2)
        strcpy(m, "ok");
    return 0;
}
#endif
