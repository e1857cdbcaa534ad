// Counting, naming, opening and closing adapters.
#include "MainWindow.h"

#include "DeviceTable.h"
#include "LibraryText.h"
#include "SelectorComboBox.h"
#include "StatusCodeName.h"
#include "ZEQJTAGDllInterface.h"

#include <string>
#include <vector>

namespace {

std::string NameOf(ZEQ_STATUS status)
{
    return std::string(StatusCodeName(status));
}

} // namespace

void TfrmJtagTest::btnJTAG_GetNumDevicesClick()
{
    std::int32_t count = 0;
    const ZEQ_STATUS status = CallLibrary(JTAG_GetNumDevices, &count);
    if (status != ZEQ_SUCCESS) {
        LogError("JTAG_GetNumDevices", status);
        return;
    }
    if (count == 0)
        Log(QStringLiteral("JTAG_GetNumDevices: no ZW4402D device available"));
    else if (count == 1)
        Log(QStringLiteral("JTAG_GetNumDevices: 1 ZW4402D device available"));
    else
        Logf("JTAG_GetNumDevices: %d ZW4402D devices available", count);
}

void TfrmJtagTest::btnJTAG_GetDeviceNameLocIDClick()
{
    std::vector<char> name(ZEQ_DEVICE_NAME_BUFFER_SIZE, '\0');
    for (int i = 0; i < MaxDevices; ++i) {
        TDevices &row = Devices[static_cast<std::size_t>(i)];
        if (RowIsOpen(row)) {
            Logf("JTAG_GetDeviceNameLocID: Device number %d is already opened, use JTAG_Close first", i);
            continue;
        }
        std::int32_t location = 0;
        const ZEQ_STATUS status = CallLibrary(JTAG_GetDeviceNameLocID, static_cast<std::uint32_t>(i), name.data(),
                                              static_cast<std::uint32_t>(name.size()), &location);
        if (status == ZEQ_SUCCESS) {
            row.DeviceName = TextFromBuffer(name);
            row.LocationID = location;
            Logf("JTAG_GetDeviceNameLocID: Device number %d ('%s') has location identifier %d", i,
                 row.DeviceName.c_str(), row.LocationID);
        } else if (i == 0) {
            // Past the first row a failure just means there is no such adapter.
            Logf("JTAG_GetDeviceNameLocID: Device number %d has error: %s", i, NameOf(status).c_str());
        }
    }
}

void TfrmJtagTest::btnJTAG_OpenClick()
{
    TDevices &row = Devices[0];
    if (RowIsOpen(row)) {
        Log(QStringLiteral("JTAG_Open: an opened handle already exists, use JTAG_Close first"));
        return;
    }
    const ZEQ_STATUS status = CallLibrary(JTAG_Open, &row.Handle);
    if (status != ZEQ_SUCCESS) {
        row.Handle = 0; // a failed open may leave anything there
        LogError("JTAG_Open", status);
        return;
    }
    Logf("JTAG_Open: Handle openend (%d)", row.Handle);
    ShowDevicePanels();
    AddDeviceItem(QStringLiteral("First available device"), 0);
}

void TfrmJtagTest::btnJTAG_OpenExClick()
{
    for (int i = 0; i < MaxDevices; ++i) {
        TDevices &row = Devices[static_cast<std::size_t>(i)];
        if (RowIsOpen(row)) {
            Logf("JTAG_OpenEx: Device number %d is already opened, use JTAG_Close first", i);
            continue;
        }
        if (!RowIsAssigned(row)) {
            if (i == 0)
                Logf("JTAG_OpenEx: Device number %d not assigned, use JTAG_GetDeviceNameLocID first", i);
            continue;
        }
        // The library gets its own copy: it must never hold on to the row's storage.
        std::vector<char> name(row.DeviceName.begin(), row.DeviceName.end());
        name.push_back('\0');
        const ZEQ_STATUS status = CallLibrary(JTAG_OpenEx, name.data(), row.LocationID, &row.Handle);
        if (status != ZEQ_SUCCESS) {
            row.Handle = 0;
            Logf("JTAG_OpenEx: Device ('%s') with location %d has error: %s", row.DeviceName.c_str(), row.LocationID,
                 NameOf(status).c_str());
            continue;
        }
        Logf("JTAG_OpenEx: Device ('%s') with location %d has open handle %d", row.DeviceName.c_str(), row.LocationID,
             row.Handle);
        ShowDevicePanels();
        AddDeviceItem(QString::number(i) + QStringLiteral(": ") + LibraryString(row.DeviceName), i);
    }
}

void TfrmJtagTest::btnJTAG_CloseClick()
{
    for (int i = 0; i < MaxDevices; ++i) {
        TDevices &row = Devices[static_cast<std::size_t>(i)];
        if (!RowIsOpen(row)) {
            if (i == 0)
                Logf("JTAG_Close: Device ('%s') with location %d has no handle to close (use JTAG_Open or "
                     "JTAG_OpenEx first)",
                     row.DeviceName.c_str(), row.LocationID);
            continue;
        }
        const ZEQ_STATUS status = CallLibrary(JTAG_Close, row.Handle);
        if (status != ZEQ_SUCCESS) {
            Logf("JTAG_Close: Device ('%s') with location %d has error: %s", row.DeviceName.c_str(), row.LocationID,
                 NameOf(status).c_str());
            continue;
        }
        // Any successful close empties the selector and hides the panels, even
        // with other adapters still open.
        cmbDevices->clear();
        HideDevicePanels();
        row.Handle = 0;
        Logf("JTAG_Close: Device ('%s') with location %d handle closed", row.DeviceName.c_str(), row.LocationID);
    }
}
