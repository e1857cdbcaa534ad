// Reading one device's IDCODE and interrogating a whole chain.
#include "MainWindow.h"

void TfrmJtagTest::btnReadIDCODEClick() {}
void TfrmJtagTest::btnBlindInterrogationClick() {}
