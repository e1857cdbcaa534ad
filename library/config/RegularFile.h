// Reading the configuration file: only a regular file is read, and never one
// that could block (a FIFO waits for a writer forever) or that is a device.
// One platform file each in platform/.
#pragma once

#include <cstddef>
#include <string>

namespace zeqsim {

// Appends the whole file to text and returns an empty string, or returns why
// not: "cannot read the file (<reason>)", "is a FIFO, not a regular file",
// "larger than <maxBytes> bytes", and so on.
std::string ReadRegularFile(const std::string &path, std::string &text, std::size_t maxBytes);

} // namespace zeqsim
