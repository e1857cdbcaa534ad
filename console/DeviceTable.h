// The adapters the console knows about: up to ten rows, numbered as the
// library numbers its devices.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct TDevices {
    std::int32_t Handle = 0; // 0: the row is not open
    std::string DeviceName;  // empty until the library has named the device
    std::int32_t LocationID = 0;
};

inline constexpr int MaxDevices = 10;

extern std::array<TDevices, MaxDevices> Devices;

inline bool RowIsOpen(const TDevices &row)
{
    return row.Handle != 0;
}
inline bool RowIsAssigned(const TDevices &row)
{
    return !row.DeviceName.empty() && row.LocationID != 0;
}

// Program start: every row not assigned.
void ClearDeviceTable();
// Program end: closes every row still open, ignoring the statuses.
void CloseAllDevices();
