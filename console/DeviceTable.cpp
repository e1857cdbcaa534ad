/*
 * Holds the shared adapter table; the closing pass calls the library only when loaded and leaves
 * the handles set.
 */
#include "DeviceTable.h"

#include "ZEQJTAGDllInterface.h"

std::array<TDevices, MaxDevices> Devices;

void ClearDeviceTable()
{
    for (TDevices &row : Devices)
        row = TDevices{};
}

void CloseAllDevices()
{
    if (!JtagLibraryLoaded)
        return;
    for (const TDevices &row : Devices)
        if (RowIsOpen(row))
            JTAG_Close(row.Handle);
}
