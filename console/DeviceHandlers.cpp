// Counting, naming, opening and closing adapters.
#include "MainWindow.h"

void TfrmJtagTest::btnJTAG_GetNumDevicesClick() {}
void TfrmJtagTest::btnJTAG_GetDeviceNameLocIDClick() {}
void TfrmJtagTest::btnJTAG_OpenClick() {}
void TfrmJtagTest::btnJTAG_OpenExClick() {}
void TfrmJtagTest::btnJTAG_CloseClick() {}
