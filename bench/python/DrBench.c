/* bench_dr_c ITERATIONS: one JTAG_WriteRead of the data register, 32 bits and
 * 524280 bits, on the default adapter "ZW4402D A" in loop-back, from C.
 * Prints "<bits> <microseconds per call>" per size: the baseline that
 * bench/python/dr_overhead.py sets the Python binding against. */
#include "zeqjtag.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double Now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

int main(int argc, char **argv)
{
    const long iterations = argc > 1 ? strtol(argv[1], NULL, 10) : 1000;
    ZEQ_HANDLE handle = 0;
    if (iterations < 1 || JTAG_OpenEx("ZW4402D A", 273, &handle) != ZEQ_SUCCESS ||
        JTAG_InitDevice(handle, 0) != ZEQ_SUCCESS || JTAG_SetLoopback(handle, ZEQ_TRUE) != ZEQ_SUCCESS) {
        fprintf(stderr, "usage: bench_dr_c ITERATIONS (needs the adapter ZW4402D A)\n");
        return 1;
    }
    const uint32_t sizes[] = {32, ZEQ_MAX_SCAN_BITS};
    static uint8_t sent[ZEQ_MAX_SCAN_BYTES], received[ZEQ_MAX_SCAN_BYTES];
    memset(sent, 0xA5, sizeof sent);
    for (size_t s = 0; s < sizeof sizes / sizeof sizes[0]; ++s) {
        const uint32_t bits = sizes[s], bytes = ZEQ_BytesForBits(bits);
        const long rounds = bits > 32 ? (iterations + 99) / 100 : iterations;
        uint32_t got = 0;
        const double start = Now();
        for (long i = 0; i < rounds; ++i) {
            if (JTAG_WriteRead(handle, ZEQ_FALSE, bits, sent, bytes, received, &got, ZEQ_TAP_RUN_TEST_IDLE) != 0) {
                fprintf(stderr, "JTAG_WriteRead failed\n");
                return 1;
            }
        }
        printf("%u %.3f\n", bits, (Now() - start) / (double)rounds * 1e6);
    }
    JTAG_Close(handle);
    return 0;
}
