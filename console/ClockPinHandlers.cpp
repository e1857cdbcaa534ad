// Clock, loop-back, general-purpose pins and clock pulses.
#include "MainWindow.h"

void TfrmJtagTest::btnJTAG_InitDeviceClick() {}
void TfrmJtagTest::btnJTAG_GetClockClick() {}
void TfrmJtagTest::btnJTAG_SetClockClick() {}
void TfrmJtagTest::btnJTAG_SetLoopbackClick() {}
void TfrmJtagTest::btnJTAG_GetGPIOsClick() {}
void TfrmJtagTest::btnJTAG_SetGPIOsClick() {}
void TfrmJtagTest::btnJTAG_GenerateClockPulsesClick() {}
void TfrmJtagTest::btnOpenOCD_JTAG_InitdeviceClick() {}
