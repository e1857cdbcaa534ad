// Queued command sequences.
#include "MainWindow.h"

void TfrmJtagTest::btnJTAG_ClearCmdSequenceClick() {}
void TfrmJtagTest::btnJTAG_ClearDeviceCmdSequenceClick() {}
void TfrmJtagTest::btnJTAG_AddWriteCmdClick() {}
void TfrmJtagTest::btnJTAG_AddDeviceWriteCmdClick() {}
void TfrmJtagTest::btnJTAG_AddReadCmdClick() {}
void TfrmJtagTest::btnJTAG_AddDeviceReadCmdClick() {}
void TfrmJtagTest::btnJTAG_AddWriteReadCmdClick() {}
void TfrmJtagTest::btnJTAG_AddDeviceWriteReadCmdClick() {}
void TfrmJtagTest::btnJTAG_ExecuteCmdSequenceClick() {}
