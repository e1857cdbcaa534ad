// The library's text as the window shows it, in the log and the device
// selector: well-formed UTF-8 (the simulated library's names come from a
// UTF-8 file) as its characters, a leading byte-order mark included; any
// other text byte for byte, one character per byte (Latin-1), so no byte
// becomes a replacement character. Only the library's text takes this rule;
// the console's own text is ASCII.
#pragma once

#include <QString>

#include <string_view>

QString LibraryString(std::string_view text);
