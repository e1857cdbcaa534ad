// A shown console window over the recording fake.
#pragma once

#include "FakeJtagLibrary.h"
#include "WindowDriver.h"

class ConsoleFixture : public WindowDriver {
protected:
    void SetUp() override { openWindow(); }
    void TearDown() override { window.reset(); }

    // Builds the window again, after the test has scripted the fake.
    void openWindow() { showWindow(); }

    // Opens row 0 with JTAG_Open, so the device panels are shown.
    void openFirstDevice()
    {
        click(window->btnJTAG_Open);
        ASSERT_TRUE(window->pnlHandles->isVisible());
        fake.forgetCalls();
    }

    FakeJtagLibrary fake;
};
