// Boundary scan's port over the library's entry points: each scan one
// JTAG_WriteRead ending in Run-Test/Idle, where Update-IR/DR has taken effect.
#pragma once

#include "ChainScans.h"
#include "ZEQJTAGDllInterface.h"

class LibraryBscanPort final : public zeqbscan::BscanPort {
public:
    explicit LibraryBscanPort(ZEQ_HANDLE handle) : handle_(handle) {}

    TByteArray scan(bool instructionRegister, const TByteArray &bits, std::uint32_t count) override;

private:
    ZEQ_HANDLE handle_;
};
