// Immediate scans of the instruction and data registers.
#include "MainWindow.h"

void TfrmJtagTest::btnJTAG_WriteClick() {}
void TfrmJtagTest::btnJTAG_ReadClick() {}
void TfrmJtagTest::btnJTAG_WriteReadClick() {}
