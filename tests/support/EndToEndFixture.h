// A shown console window over the real libzeqjtag. The library reads its
// configuration once per process, so each scenario runs in a process of its
// own (one ctest entry per test).
#pragma once

#include "DeviceTable.h"
#include "WindowDriver.h"
#include "ZEQJTAGDllInterface.h"

#include <QTemporaryFile>

#include <string>

class EndToEndFixture : public WindowDriver {
protected:
    void TearDown() override
    {
        if (window)
            CloseAllDevices();
        UnloadJtagLibrary();
        JtagLibraryLoaded = false;
        window.reset();
        ClearDeviceTable();
    }

    // Names the configuration (empty: the library's own adapters) before the
    // library's first call, loads the library and shows the window.
    void start(const std::string &config = {})
    {
        if (config.empty()) {
            qunsetenv("ZEQJTAG_SIM_CONFIG");
        } else {
            ASSERT_TRUE(configFile.open());
            configFile.write(config.data(), static_cast<qint64>(config.size()));
            configFile.close();
            qputenv("ZEQJTAG_SIM_CONFIG", configFile.fileName().toLocal8Bit());
        }
        ASSERT_TRUE(LoadJtagLibrary());
        JtagLibraryLoaded = true;
        ClearDeviceTable();
        showWindow();
    }

    QTemporaryFile configFile;
};
