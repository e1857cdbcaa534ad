// zeqjtag-pins: a device's boundary scan, live, as a picture of its package.
#include "PinsWindow.h"
#include "ZEQJTAGDllInterface.h"
#include "ZeqVersion.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName("zeqjtag-pins");
    QApplication::setApplicationVersion(ZEQ_VERSION_TEXT);
    std::vector<std::string> words;
    for (const QString &word : QApplication::arguments().mid(1))
        words.push_back(word.toStdString());
    const zeqpins::ParsedOptions parsed = zeqpins::ParsePinsOptions(words);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "zeqjtag-pins: %s\n%s", parsed.error.c_str(), zeqpins::PinsUsage);
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(zeqpins::PinsUsage, stdout);
        return 0;
    }
    if (parsed.options.version) {
        std::printf("zeqjtag-pins %s\n", ZEQ_VERSION_TEXT);
        return 0;
    }
    if (!LoadJtagLibrary()) {
        QMessageBox::critical(nullptr, "zeqjtag-pins", "The adapter library libzeqjtag could not be loaded.");
        return 1;
    }
    PinsWindow window(parsed.options);
    window.show();
    const int status = application.exec();
    return status;
}
