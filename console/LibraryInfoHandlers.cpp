// The library's version and its own messages for status codes.
#include "MainWindow.h"

void TfrmJtagTest::btnJTAG_GetDllVersionClick() {}
void TfrmJtagTest::btnJTAG_GetErrorCodeStringClick() {}
void TfrmJtagTest::btnGetAllErrorCodesClick() {}
