/* How the hostile libzeqjtag misbehaves. The test finds the one script with
 * dlsym("HostileControl") and changes it between clicks. Zeroed, the library
 * answers every call with success and plain values. */
#ifndef HOSTILE_SCRIPT_H
#define HOSTILE_SCRIPT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct HostileScript {
    /* Returned by every entry point, or only by failOnly when that is set. */
    uint32_t status;
    char failOnly[32];

    int32_t deviceCount;
    int32_t location;
    int32_t handle;    /* written by a successful open */
    int32_t frequency; /* Hz, written by the clock calls */
    uint32_t pinValue; /* written for every pin of a bank asked for */

    /* Texts fill their whole buffer, with no zero byte anywhere. */
    int32_t unterminatedTexts;

    /* The out byte count of Read, WriteRead and ExecuteCmdSequence, when
     * reportBytes is set; otherwise the bytes actually written. */
    int32_t reportBytes;
    uint32_t bytesReported;
    /* The byte written into read buffers. The 544-bit scan writes instead a
     * chain of one device, 0x12345679, and the end marker. */
    uint8_t fill;
    /* Bytes ExecuteCmdSequence writes; 0 means none. */
    uint32_t executeBytesWritten;

    /* What the library saw. */
    int32_t lastHandle;
    int32_t lastNameLength; /* strlen of the name OpenEx got */
    uint32_t calls;
} HostileScript;

typedef HostileScript *HostileControl_fn(void);

#ifdef __cplusplus
}
#endif

#endif
