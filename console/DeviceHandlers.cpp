// Counting, naming, opening and closing adapters.
#include "MainWindow.h"

#include "DeviceTable.h"
#include "LibraryString.h"
#include "LibraryText.h"
#include "SelectorComboBox.h"
#include "StatusCodeName.h"
#include "ZEQJTAGDllInterface.h"

#include <string>
#include <vector>

namespace {

// The owned copy ends in a null, which Logf's %s needs; the temporary lives until the whole
// logging statement has finished.
std::string NameOf(ZEQ_STATUS status)
{
    return std::string(StatusCodeName(status));
}

QString StatusText(ZEQ_STATUS status)
{
    return QString::fromLatin1(StatusCodeName(status));
}

} // namespace

void TfrmJtagTest::btnJTAG_GetNumDevicesClick()
{
    // Starts at 0, so a successful call that writes nothing is reported as no device.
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

// Asks for all ten rows whatever number JTAG_GetNumDevices gave. A failed query leaves the row's
// earlier name and location in place, and JTAG_OpenEx would still use them.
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
            // Name and location together make the row assigned. An empty name or a location of 0
            // is logged here, yet JTAG_OpenEx will still skip the row.
            row.DeviceName = TextFromBuffer(name);
            row.LocationID = location;
            // One arg call fills all three places in a single pass, so a device name that itself
            // contains %3 is shown unchanged.
            Log(QStringLiteral("JTAG_GetDeviceNameLocID: Device number %1 ('%2') has location identifier %3")
                    .arg(QString::number(i), LibraryString(row.DeviceName), QString::number(row.LocationID)));
        } else if (i == 0) {
            // Past the first row a failure just means there is no such adapter.
            Logf("JTAG_GetDeviceNameLocID: Device number %d has error: %s", i, NameOf(status).c_str());
        }
    }
}

// Works on row 0 alone and needs no name or location. It fills in neither, so a later close
// message shows whatever the row already held.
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
    // The item carries row number 0, through which SelectedHandle finds the handle in the table.
    AddDeviceItem(QStringLiteral("First available device"), 0);
}

// Tries every row on its own: an open, unassigned or failing row is passed over and the next one
// is still tried.
void TfrmJtagTest::btnJTAG_OpenExClick()
{
    for (int i = 0; i < MaxDevices; ++i) {
        TDevices &row = Devices[static_cast<std::size_t>(i)];
        if (RowIsOpen(row)) {
            Logf("JTAG_OpenEx: Device number %d is already opened, use JTAG_Close first", i);
            continue;
        }
        if (!RowIsAssigned(row)) {
            // Only row 0 is reported, so one unassigned table gives one line instead of ten.
            if (i == 0)
                Logf("JTAG_OpenEx: Device number %d not assigned, use JTAG_GetDeviceNameLocID first", i);
            continue;
        }
        // The library gets its own copy: it must never hold on to the row's storage.
        std::vector<char> name(row.DeviceName.begin(), row.DeviceName.end());
        // The characters copied from the string carry no terminator, so it is added here: the name
        // AB is passed as three bytes.
        name.push_back('\0');
        const ZEQ_STATUS status = CallLibrary(JTAG_OpenEx, name.data(), row.LocationID, &row.Handle);
        if (status != ZEQ_SUCCESS) {
            // A nonzero handle is what marks a row as open, so whatever the failed call left there
            // must not stay.
            row.Handle = 0;
            Log(QStringLiteral("JTAG_OpenEx: Device ('%1') with location %2 has error: %3")
                    .arg(LibraryString(row.DeviceName), QString::number(row.LocationID), StatusText(status)));
            continue;
        }
        Log(QStringLiteral("JTAG_OpenEx: Device ('%1') with location %2 has open handle %3")
                .arg(LibraryString(row.DeviceName), QString::number(row.LocationID), QString::number(row.Handle)));
        ShowDevicePanels();
        // The row number goes in as item data because selector positions can differ from it: with
        // only rows 0 and 2 opened into an empty selector, the second item carries 2.
        AddDeviceItem(QString::number(i) + QStringLiteral(": ") + LibraryString(row.DeviceName), i);
    }
}

// Closes every open row, not just the selected one, and goes on to the next row when one fails.
void TfrmJtagTest::btnJTAG_CloseClick()
{
    for (int i = 0; i < MaxDevices; ++i) {
        TDevices &row = Devices[static_cast<std::size_t>(i)];
        if (!RowIsOpen(row)) {
            if (i == 0)
                Log(QStringLiteral("JTAG_Close: Device ('%1') with location %2 has no handle to close (use "
                                   "JTAG_Open or JTAG_OpenEx first)")
                        .arg(LibraryString(row.DeviceName), QString::number(row.LocationID)));
            continue;
        }
        const ZEQ_STATUS status = CallLibrary(JTAG_Close, row.Handle);
        if (status != ZEQ_SUCCESS) {
            Log(QStringLiteral("JTAG_Close: Device ('%1') with location %2 has error: %3")
                    .arg(LibraryString(row.DeviceName), QString::number(row.LocationID), StatusText(status)));
            // The handle stays set, so the row still counts as open and another click, or
            // CloseAllDevices at program end, tries it again.
            continue;
        }
        // Any successful close empties the selector and hides the panels, even
        // with other adapters still open.
        cmbDevices->clear();
        HideDevicePanels();
        // Only the handle is cleared. An assigned row keeps its name and location, so JTAG_OpenEx
        // can open it again without a new name query.
        row.Handle = 0;
        Log(QStringLiteral("JTAG_Close: Device ('%1') with location %2 handle closed")
                .arg(LibraryString(row.DeviceName), QString::number(row.LocationID)));
    }
}
