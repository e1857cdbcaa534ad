// The library's version and its own messages for status codes.
#include "MainWindow.h"

#include "LibraryString.h"
#include "LibraryText.h"
#include "MaskedNumericField.h"
#include "ZEQJTAGDllInterface.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace {

constexpr const char *LanguageCode = "EN";
// Codes 0 to 63 are asked for; the limit itself is not.
constexpr std::uint32_t ListedCodes = 64;

// Narrows the buffer's size to the 32-bit length passed to the library.
std::uint32_t SizeOf(const std::vector<char> &buffer)
{
    return static_cast<std::uint32_t>(buffer.size());
}

} // namespace

void TfrmJtagTest::btnJTAG_GetDllVersionClick()
{
    // Zeroed beforehand, so the buffer holds no stray characters when the library writes only part
    // of it.
    std::vector<char> version(ZEQ_DLL_VERSION_BUFFER_SIZE, '\0');
    const ZEQ_STATUS status = CallLibrary(JTAG_GetDllVersion, version.data(), SizeOf(version));
    if (status == ZEQ_SUCCESS)
        Log(QStringLiteral("JTAG_GetDllVersion: DLL Version '%1'").arg(LibraryString(TextFromBuffer(version))));
    else
        LogError("JTAG_GetDllVersion", status);
}

void TfrmJtagTest::btnJTAG_GetErrorCodeStringClick()
{
    // Text that is not a number ends the click here, before the library is called.
    const std::optional<std::int64_t> value = FieldValue(*mskErrorCode);
    if (!value) {
        Log(QStringLiteral("Error code conversion error"));
        return;
    }
    std::vector<char> message(ZEQ_ERROR_MESSAGE_BUFFER_SIZE, '\0');
    const ZEQ_STATUS status =
        CallLibrary(JTAG_GetErrorCodeString, LanguageCode, Low32(*value), message.data(), SizeOf(message));
    if (status == ZEQ_SUCCESS)
        Log(QStringLiteral("JTAG_GetErrorCodeString: Error string '%1'").arg(LibraryString(TextFromBuffer(message))));
    else
        LogError("JTAG_GetErrorCodeString", status);
}

// Makes one library call for each code and logs the successful ones. The buffer is shared by all
// the calls, but its text is read only after a success, so what a failed call leaves there is not
// shown. Codes are padded to two digits: 5 appears as 05.
void TfrmJtagTest::btnGetAllErrorCodesClick()
{
    std::vector<char> message(ZEQ_ERROR_MESSAGE_BUFFER_SIZE, '\0');
    for (std::uint32_t code = 0; code < ListedCodes; ++code) {
        // Codes the library does not describe are left out without a word.
        if (CallLibrary(JTAG_GetErrorCodeString, LanguageCode, code, message.data(), SizeOf(message)) == ZEQ_SUCCESS)
            Log(QStringLiteral("Status code %1: '%2'")
                    .arg(QString::asprintf("%2.2d", static_cast<int>(code)), LibraryString(TextFromBuffer(message))));
    }
}
