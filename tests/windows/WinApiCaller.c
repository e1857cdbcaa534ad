/* A Windows caller of ZEQJTAG.DLL written the way a caller without this
 * project's header writes one: its own WINAPI function pointer types, the
 * library loaded by LoadLibraryA from the program's folder and each entry
 * point found by its plain name with GetProcAddress. On 32-bit Windows a
 * wrong calling convention or argument size in the library shows up here as
 * a corrupted stack or a missing name. Prints one line per step; exits 0
 * when every step gave what it should. */
#include <windows.h>

#include <stdio.h>
#include <string.h>

typedef DWORD(WINAPI *GetNumDevicesFn)(INT32 *);
typedef DWORD(WINAPI *GetDeviceNameLocIDFn)(UINT32, char *, UINT32, INT32 *);
typedef DWORD(WINAPI *OpenExFn)(const char *, INT32, INT32 *);
typedef DWORD(WINAPI *InitDeviceFn)(INT32, UINT32);
typedef DWORD(WINAPI *SetLoopbackFn)(INT32, DWORD);
typedef DWORD(WINAPI *WriteReadFn)(INT32, DWORD, UINT32, const BYTE *, UINT32, BYTE *, UINT32 *, UINT32);
typedef DWORD(WINAPI *CloseFn)(INT32);
typedef DWORD(WINAPI *GetDllVersionFn)(char *, UINT32);
typedef DWORD(WINAPI *GetErrorCodeStringFn)(const char *, DWORD, char *, UINT32);

static int failures;

static void check(int good, const char *step)
{
    printf("%s %s\n", good ? "ok" : "FAILED", step);
    failures += !good;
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

#define FIND(type, name)                                              \
    type name = (type)(void (*)(void))GetProcAddress(library, #name); \
    check(name != NULL, "GetProcAddress " #name);                     \
    if (!name)                                                        \
    return 1
    FIND(GetNumDevicesFn, JTAG_GetNumDevices);
    FIND(GetDeviceNameLocIDFn, JTAG_GetDeviceNameLocID);
    FIND(OpenExFn, JTAG_OpenEx);
    FIND(InitDeviceFn, JTAG_InitDevice);
    FIND(SetLoopbackFn, JTAG_SetLoopback);
    FIND(WriteReadFn, JTAG_WriteRead);
    FIND(CloseFn, JTAG_Close);
    FIND(GetDllVersionFn, JTAG_GetDllVersion);
    FIND(GetErrorCodeStringFn, JTAG_GetErrorCodeString);
#undef FIND

    char version[10] = "";
    check(JTAG_GetDllVersion(version, sizeof version) == 0 && version[0] != '\0', "JTAG_GetDllVersion");
    printf("version %s\n", version);

    INT32 count = -1;
    check(JTAG_GetNumDevices(&count) == 0 && count > 0, "JTAG_GetNumDevices");
    char name[50] = "";
    INT32 location = -1;
    check(JTAG_GetDeviceNameLocID(0, name, sizeof name, &location) == 0 && name[0] != '\0', "JTAG_GetDeviceNameLocID");
    printf("adapter 0: %s at %ld\n", name, (long)location);

    /* Loop-back: what is written comes back, over eight arguments. */
    INT32 handle = 0;
    check(JTAG_OpenEx(name, location, &handle) == 0, "JTAG_OpenEx");
    check(JTAG_InitDevice(handle, 5) == 0, "JTAG_InitDevice");
    check(JTAG_SetLoopback(handle, 0xFFFFFFFFu) == 0, "JTAG_SetLoopback");
    const BYTE written[3] = {0xA5, 0x3C, 0x01};
    BYTE read[3] = {0};
    UINT32 bytesRead = 0;
    check(JTAG_WriteRead(handle, 0, 17, written, sizeof written, read, &bytesRead, 2) == 0 && bytesRead == 3 &&
              memcmp(read, written, sizeof read) == 0,
          "JTAG_WriteRead loop-back");
    check(JTAG_Close(handle) == 0, "JTAG_Close");
    check(JTAG_Close(handle) != 0, "JTAG_Close of a closed handle fails");

    char message[128] = "";
    check(JTAG_GetErrorCodeString("EN", JTAG_Close(handle), message, sizeof message) == 0 && message[0] != '\0',
          "JTAG_GetErrorCodeString");
    printf("message %s\n", message);

    check(FreeLibrary(library) != 0, "FreeLibrary");
    return failures == 0 ? 0 : 1;
}
