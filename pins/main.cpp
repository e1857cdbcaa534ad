// zeqjtag-pins: a device's boundary scan, live, as a picture of its package.
#include "PinsWindow.h"
#include "ZEQJTAGDllInterface.h"
#include "ZeqVersion.h"

#include <QApplication>
#include <QMessageBox>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    // Answered before any window opens, so they work without a display; the
    // Qt toolkit's own options are refused as any unknown word, as the
    // console does.
    std::vector<std::string> words(argv + std::min(argc, 1), argv + argc);
    const zeqpins::ParsedOptions early = zeqpins::ParsePinsOptions(words);
    if (!early.error.empty()) {
        std::fprintf(stderr, "zeqjtag-pins: %s\n%s", early.error.c_str(), zeqpins::PinsUsage);
        return 2;
    }
    if (early.options.help) {
        std::fputs(zeqpins::PinsUsage, stdout);
        return 0;
    }
    if (early.options.version) {
        std::printf("zeqjtag-pins %s\n", ZEQ_VERSION_TEXT);
        return 0;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName("zeqjtag-pins");
    QApplication::setApplicationVersion(ZEQ_VERSION_TEXT);
    // The same words again as Qt decodes them (on Windows from the wide
    // command line), for file names beyond the local code page.
    words.clear();
    for (const QString &word : QApplication::arguments().mid(1))
        words.push_back(word.toStdString());
    zeqpins::ParsedOptions parsed = zeqpins::ParsePinsOptions(words);
    if (!parsed.error.empty())
        parsed = early;
    if (!LoadJtagLibrary()) {
        QMessageBox::critical(nullptr, "zeqjtag-pins", "The adapter library libzeqjtag could not be loaded.");
        return 1;
    }
    PinsWindow window(parsed.options);
    window.show();
    return application.exec();
}
