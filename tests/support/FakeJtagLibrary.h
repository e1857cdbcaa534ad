// A scriptable in-process stand-in for the 26 entry points. It installs itself
// into the binding's entry-point variables, records every call with its
// arguments, and answers as the test scripted it.
#pragma once

#include "zeqjtag.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct FakeCall {
    std::string name;
    std::vector<std::int64_t> args; // integer arguments in call order (handles, flags, counts, states)
    std::vector<std::uint8_t> data; // write data, or the pins passed (pin 1 first, lower bank then upper)
    std::string text;               // a text passed in: OpenEx's name, the language code
};

// One answer for a call that returns data (Read, WriteRead, ExecuteCmdSequence).
struct FakeReadAnswer {
    std::vector<std::uint8_t> bytes;        // copied to the caller's buffer (never past what it may hold)
    std::optional<std::uint32_t> byteCount; // written to the out byte count; default: bytes the call filled
};

class FakeJtagLibrary {
public:
    FakeJtagLibrary();
    ~FakeJtagLibrary();
    FakeJtagLibrary(const FakeJtagLibrary &) = delete;
    FakeJtagLibrary &operator=(const FakeJtagLibrary &) = delete;

    // --- what happened
    std::vector<FakeCall> calls;
    std::vector<std::string> callNames() const;
    int count(std::string_view name) const;
    const FakeCall *last(std::string_view name) const;
    void forgetCalls() { calls.clear(); }

    // --- script
    // Status of every call to an entry point (default 0) ...
    std::map<std::string, ZEQ_STATUS, std::less<>> status;
    // ... unless a queued status is waiting for it; each call takes one.
    std::map<std::string, std::deque<ZEQ_STATUS>, std::less<>> statusQueue;

    // Run inside the next call to an entry point, on the thread the console
    // calls from (to write to standard error, or to take time); each call takes one.
    std::map<std::string, std::deque<std::function<void()>>, std::less<>> during;

    std::int32_t deviceCount = 0;
    // Devices by index for JTAG_GetDeviceNameLocID; other indexes fail with ZEQ_INVALID_DEVICE_NAME_INDEX.
    struct Device {
        std::string name;
        std::int32_t location;
    };
    std::vector<Device> devices;
    // Raw name bytes to write instead (for names without a zero byte).
    std::optional<std::vector<char>> rawName;
    std::int32_t nextHandle = 1; // handed out by each open, then incremented
    std::int32_t frequency = 1000000;
    TGpioPins lowerPins{};
    TGpioPins upperPins{};
    std::deque<FakeReadAnswer> readAnswers; // one per data-returning call; zeros when empty
    std::string version = "1.0.0";
    std::map<std::uint32_t, std::string> messages; // codes the library describes
    std::optional<std::vector<char>> rawVersion;   // raw bytes to write instead of version
    std::optional<std::vector<char>> rawMessage;   // raw bytes to write instead of a message

    // Internal: used by the fake entry points.
    ZEQ_STATUS record(FakeCall call);
    std::uint32_t fillRead(std::uint8_t *buffer, std::size_t capacity);

    static FakeJtagLibrary *current;
};
