/* A Windows caller of ZEQJTAG.DLL written the way a caller without this
 * project's header writes one: its own WINAPI function pointer types and pin
 * structure, the library loaded by LoadLibraryA from the program's folder and
 * each of the 26 entry points found by its plain name with GetProcAddress.
 * On 32-bit Windows a wrong calling convention, argument size or structure
 * layout in the library shows up here as a corrupted stack, a missing name or
 * a wrong answer. Runs on the library's own adapters: "ZW4402D A" (one
 * device, IR 5, IDCODE 0x12345679 by opcode 6) and "ZW4402D B". Prints one
 * line per step; exits 0 when every step gave what it should. */
#include <windows.h>

#include <stdio.h>
#include <string.h>

/* The pins of one bank, pin 1 first: four 32-bit flags. */
typedef struct {
    DWORD Pin1, Pin2, Pin3, Pin4;
} GpioPins;

typedef DWORD(WINAPI *GetNumDevicesFn)(INT32 *);
typedef DWORD(WINAPI *GetDeviceNameLocIDFn)(UINT32, char *, UINT32, INT32 *);
typedef DWORD(WINAPI *OpenFn)(INT32 *);
typedef DWORD(WINAPI *OpenExFn)(const char *, INT32, INT32 *);
typedef DWORD(WINAPI *CloseFn)(INT32);
typedef DWORD(WINAPI *InitDeviceFn)(INT32, UINT32);
typedef DWORD(WINAPI *GetClockFn)(UINT32, INT32 *);
typedef DWORD(WINAPI *SetClockFn)(INT32, UINT32, INT32 *);
typedef DWORD(WINAPI *SetLoopbackFn)(INT32, DWORD);
typedef DWORD(WINAPI *GetGPIOsFn)(INT32, DWORD, GpioPins *, DWORD, GpioPins *);
typedef DWORD(WINAPI *SetGPIOsFn)(INT32, DWORD, const GpioPins *, DWORD, const GpioPins *);
typedef DWORD(WINAPI *WriteFn)(INT32, DWORD, UINT32, const BYTE *, UINT32, UINT32);
typedef DWORD(WINAPI *ReadFn)(INT32, DWORD, UINT32, BYTE *, UINT32 *, UINT32);
typedef DWORD(WINAPI *WriteReadFn)(INT32, DWORD, UINT32, const BYTE *, UINT32, BYTE *, UINT32 *, UINT32);
typedef DWORD(WINAPI *GenerateClockPulsesFn)(INT32, UINT32);
typedef DWORD(WINAPI *ClearCmdSequenceFn)(void);
typedef DWORD(WINAPI *ClearDeviceCmdSequenceFn)(INT32);
typedef DWORD(WINAPI *AddWriteCmdFn)(DWORD, UINT32, const BYTE *, UINT32, UINT32);
typedef DWORD(WINAPI *AddDeviceWriteCmdFn)(INT32, DWORD, UINT32, const BYTE *, UINT32, UINT32);
typedef DWORD(WINAPI *AddReadCmdFn)(DWORD, UINT32, UINT32);
typedef DWORD(WINAPI *AddDeviceReadCmdFn)(INT32, DWORD, UINT32, UINT32);
typedef DWORD(WINAPI *AddWriteReadCmdFn)(DWORD, UINT32, const BYTE *, UINT32, UINT32);
typedef DWORD(WINAPI *AddDeviceWriteReadCmdFn)(INT32, DWORD, UINT32, const BYTE *, UINT32, UINT32);
typedef DWORD(WINAPI *ExecuteCmdSequenceFn)(INT32, BYTE *, UINT32 *);
typedef DWORD(WINAPI *GetDllVersionFn)(char *, UINT32);
typedef DWORD(WINAPI *GetErrorCodeStringFn)(const char *, DWORD, char *, UINT32);

#define YES 0xFFFFFFFFu
#define NO 0u
#define RUN_TEST_IDLE 2u
#define PAUSE_DR 3u
#define IDCODE_A 0x12345679u

static int failures;

static void check(int good, const char *step)
{
    printf("%s %s\n", good ? "ok" : "FAILED", step);
    failures += !good;
}

static DWORD word(const BYTE *bytes)
{
    return bytes[0] | (DWORD)bytes[1] << 8 | (DWORD)bytes[2] << 16 | (DWORD)bytes[3] << 24;
}

int main(void)
{
    char folder[MAX_PATH];
    const DWORD length = GetModuleFileNameA(NULL, folder, MAX_PATH);
    char *slash = length > 0 && length < MAX_PATH ? strrchr(folder, '\\') : NULL;
    if (!slash) {
        puts("FAILED no program folder");
        return 1;
    }
    strcpy(slash + 1, "ZEQJTAG.DLL");
    HMODULE library = LoadLibraryA(folder);
    check(library != NULL, "LoadLibraryA");
    if (!library)
        return 1;

    int found = 0;
#define FIND(name)                                                                           \
    name##Fn JTAG_##name = (name##Fn)(void (*)(void))GetProcAddress(library, "JTAG_" #name); \
    found += JTAG_##name != NULL;                                                            \
    if (!JTAG_##name)                                                                        \
    puts("FAILED GetProcAddress JTAG_" #name)
    FIND(GetNumDevices);
    FIND(GetDeviceNameLocID);
    FIND(Open);
    FIND(OpenEx);
    FIND(Close);
    FIND(InitDevice);
    FIND(GetClock);
    FIND(SetClock);
    FIND(SetLoopback);
    FIND(GetGPIOs);
    FIND(SetGPIOs);
    FIND(Write);
    FIND(Read);
    FIND(WriteRead);
    FIND(GenerateClockPulses);
    FIND(ClearCmdSequence);
    FIND(ClearDeviceCmdSequence);
    FIND(AddWriteCmd);
    FIND(AddDeviceWriteCmd);
    FIND(AddReadCmd);
    FIND(AddDeviceReadCmd);
    FIND(AddWriteReadCmd);
    FIND(AddDeviceWriteReadCmd);
    FIND(ExecuteCmdSequence);
    FIND(GetDllVersion);
    FIND(GetErrorCodeString);
#undef FIND
    check(found == 26, "GetProcAddress finds the 26 entry points");
    if (found != 26)
        return 1;

    char version[10] = "";
    check(JTAG_GetDllVersion(version, sizeof version) == 0 && version[0] != '\0', "JTAG_GetDllVersion");
    printf("version %s\n", version);

    INT32 count = -1;
    check(JTAG_GetNumDevices(&count) == 0 && count == 2, "JTAG_GetNumDevices");
    char name[50] = "";
    INT32 location = -1;
    check(JTAG_GetDeviceNameLocID(0, name, sizeof name, &location) == 0 && strcmp(name, "ZW4402D A") == 0 &&
              location == 273,
          "JTAG_GetDeviceNameLocID");
    printf("adapter 0: %s at %ld\n", name, (long)location);
    INT32 hz = 0;
    check(JTAG_GetClock(5, &hz) == 0 && hz == 1000000, "JTAG_GetClock: 6 MHz over 1 + 5");

    INT32 a = 0, b = 0;
    check(JTAG_OpenEx(name, location, &a) == 0 && a != 0, "JTAG_OpenEx");
    check(JTAG_Open(&b) == 0 && b != 0 && b != a, "JTAG_Open: the first not in use");
    check(JTAG_InitDevice(a, 5) == 0, "JTAG_InitDevice");
    check(JTAG_SetClock(a, 2, &hz) == 0 && hz == 2000000, "JTAG_SetClock");

    /* Each pin's own flag read back through the structure, both banks. */
    const GpioPins lower = {YES, NO, YES, NO}, upper = {NO, NO, NO, YES};
    GpioPins lo = {7, 7, 7, 7}, up = {7, 7, 7, 7};
    check(JTAG_SetGPIOs(a, YES, &lower, YES, &upper) == 0 && JTAG_GetGPIOs(a, YES, &lo, YES, &up) == 0 && lo.Pin1 &&
              !lo.Pin2 && lo.Pin3 && !lo.Pin4 && !up.Pin1 && !up.Pin2 && !up.Pin3 && up.Pin4,
          "JTAG_SetGPIOs and JTAG_GetGPIOs");

    /* IDCODE as the console reads it: the instruction, then 32 data bits. */
    const BYTE opcode = 6;
    BYTE read[5] = {0, 0, 0, 0, 0xA5};
    UINT32 bytesRead = 0;
    check(JTAG_Write(a, YES, 5, &opcode, 1, RUN_TEST_IDLE) == 0 &&
              JTAG_Read(a, NO, 32, read, &bytesRead, RUN_TEST_IDLE) == 0 && bytesRead == 4 && word(read) == IDCODE_A &&
              read[4] == 0xA5,
          "JTAG_Write and JTAG_Read: IDCODE 0x12345679");
    check(JTAG_GenerateClockPulses(a, 1000) == 0, "JTAG_GenerateClockPulses");

    /* A command sequence: the plain calls go to the adapter opened first.
     * Each read starts a fresh byte: the IDCODE; its first 12 bits; from
     * Pause-DR, with no new capture, its next 20; a fresh capture's 32. */
    const BYTE zeros[4] = {0};
    BYTE sequence[14];
    memset(sequence, 0xA5, sizeof sequence);
    check(JTAG_ClearDeviceCmdSequence(a) == 0 && JTAG_AddWriteCmd(YES, 5, &opcode, 1, RUN_TEST_IDLE) == 0 &&
              JTAG_AddDeviceReadCmd(a, NO, 32, RUN_TEST_IDLE) == 0 &&
              JTAG_AddDeviceWriteCmd(a, YES, 5, &opcode, 1, RUN_TEST_IDLE) == 0 &&
              JTAG_AddReadCmd(NO, 12, PAUSE_DR) == 0 &&
              JTAG_AddDeviceWriteReadCmd(a, NO, 20, zeros, 4, RUN_TEST_IDLE) == 0 &&
              JTAG_AddWriteReadCmd(NO, 32, zeros, 4, RUN_TEST_IDLE) == 0,
          "JTAG_ClearDeviceCmdSequence and the six JTAG_Add*Cmd");
    const BYTE expected[14] = {0x79, 0x56, 0x34, 0x12, 0x79, 0x06, 0x45, 0x23, 0x01, 0x79, 0x56, 0x34, 0x12, 0xA5};
    bytesRead = 0;
    check(JTAG_ExecuteCmdSequence(a, sequence, &bytesRead) == 0 && bytesRead == 13 &&
              memcmp(sequence, expected, sizeof expected) == 0,
          "JTAG_ExecuteCmdSequence");
    check(JTAG_ClearCmdSequence() == 0 && JTAG_ExecuteCmdSequence(a, sequence, &bytesRead) == 39,
          "JTAG_ClearCmdSequence leaves no sequence (39)");

    /* Loop-back: what is written comes back, over eight arguments. */
    check(JTAG_SetLoopback(a, YES) == 0, "JTAG_SetLoopback");
    const BYTE written[3] = {0xA5, 0x3C, 0x01};
    BYTE echoed[3] = {0};
    bytesRead = 0;
    check(JTAG_WriteRead(a, NO, 17, written, sizeof written, echoed, &bytesRead, RUN_TEST_IDLE) == 0 &&
              bytesRead == 3 && memcmp(echoed, written, sizeof echoed) == 0,
          "JTAG_WriteRead loop-back");

    check(JTAG_Close(b) == 0 && JTAG_Close(a) == 0, "JTAG_Close");
    const DWORD closed = JTAG_Close(a);
    check(closed == 1, "JTAG_Close of a closed handle: 1");

    char message[128] = "";
    check(JTAG_GetErrorCodeString("EN", closed, message, sizeof message) == 0 &&
              strcmp(message, "The handle does not belong to an open device.") == 0,
          "JTAG_GetErrorCodeString");
    printf("message %s\n", message);

    check(FreeLibrary(library) != 0, "FreeLibrary");
    return failures == 0 ? 0 : 1;
}
