// The library's version and messages through the window, over the recording
// fake. None of these needs an open adapter.
#include "ConsoleFixture.h"

#include <string>

using Lines = std::vector<std::string>;
using Args = std::vector<std::int64_t>;

namespace {

using LibraryInfo = ConsoleFixture;

TEST_F(LibraryInfo, VersionLineAndFailure)
{
    fake.version = "2.07.1";
    EXPECT_EQ(clicked(window->btnJTAG_GetDllVersion), Lines{"JTAG_GetDllVersion: DLL Version '2.07.1'"});
    // The one argument is the size of the version buffer, 10 bytes.
    EXPECT_EQ(fake.last("JTAG_GetDllVersion")->args, Args{10});

    fake.status["JTAG_GetDllVersion"] = ZEQ_DLL_VERSION_BUFFER_TOO_SMALL;
    EXPECT_EQ(clicked(window->btnJTAG_GetDllVersion),
              Lines{"JTAG_GetDllVersion error: ZEQ_DLL_VERSION_BUFFER_TOO_SMALL"});
}

TEST_F(LibraryInfo, MessageForTheTypedCode)
{
    fake.messages = {{5, "Insufficient resources"}};
    // The leading zero is dropped in the conversion: "05" asks for code 5.
    typeInto(window->mskErrorCode, "05");
    EXPECT_EQ(clicked(window->btnJTAG_GetErrorCodeString),
              Lines{"JTAG_GetErrorCodeString: Error string 'Insufficient resources'"});
    const FakeCall *call = fake.last("JTAG_GetErrorCodeString");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->text, "EN");
    // The code asked about, then the size of the message buffer. The language travels as the
    // call's text.
    EXPECT_EQ(call->args, (Args{5, 128}));

    // The failure names the status the call returned, not the code asked about.
    typeInto(window->mskErrorCode, "01");
    // Code 1 has no message in the fake, so the call itself fails, and the name logged is that of
    // its return status.
    EXPECT_EQ(clicked(window->btnJTAG_GetErrorCodeString),
              Lines{"JTAG_GetErrorCodeString error: ZEQ_INVALID_STATUS_CODE"});
}

// A byte that is not UTF-8 shows as the character of that value, never as a
// replacement character.
TEST_F(LibraryInfo, MessageBytesShowWithoutLoss)
{
    fake.messages = {{0, "Success \xFF"}, {1, "Gr\xC3\xBC\xC3\x9F"}};
    // The code field has not been touched, and the start value asks for code 0. The byte 0xFF
    // becomes U+00FF, which the log gives back in UTF-8 as C3 BF.
    EXPECT_EQ(clicked(window->btnJTAG_GetErrorCodeString),
              Lines{"JTAG_GetErrorCodeString: Error string 'Success \xC3\xBF'"});
    // Each message is decoded on its own: the stray byte in code 0 does not turn the well-formed
    // text of code 1 into single bytes.
    EXPECT_EQ(clicked(window->btnGetAllErrorCodes),
              (Lines{"Status code 00: 'Success \xC3\xBF'", "Status code 01: 'Gr\xC3\xBC\xC3\x9F'"}));
    fake.version = "1.\xFF";
    EXPECT_EQ(clicked(window->btnJTAG_GetDllVersion), Lines{"JTAG_GetDllVersion: DLL Version '1.\xC3\xBF'"});
}

TEST_F(LibraryInfo, CodeThatDoesNotConvertCallsNothing)
{
    // A digit followed by a dash is not read as 1: the whole text has to convert.
    typeInto(window->mskErrorCode, "1-");
    EXPECT_EQ(clicked(window->btnJTAG_GetErrorCodeString), Lines{"Error code conversion error"});
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(LibraryInfo, ListingOfACodelessLibraryIsEmpty)
{
    EXPECT_TRUE(clicked(window->btnGetAllErrorCodes).empty());
    // Codes 0 to 63 are all tried, without stopping at the first failure; the loop below checks
    // that they go up by one.
    ASSERT_EQ(fake.count("JTAG_GetErrorCodeString"), 64);
    for (std::size_t code = 0; code < fake.calls.size(); ++code)
        EXPECT_EQ(fake.calls[code].args, (Args{static_cast<std::int64_t>(code), 128}));
}

TEST_F(LibraryInfo, ListingShowsDescribedCodesInOrderWithTwoDigits)
{
    for (std::uint32_t code = 0; code <= 20; ++code)
        fake.messages[code] = "message " + std::to_string(code);
    fake.messages[63] = "last";
    const Lines lines = clicked(window->btnGetAllErrorCodes);
    // Codes 0 to 20 give 21 lines and code 63 one more. Codes 21 to 62 have no message and no
    // line, so index 21 holds code 63.
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_EQ(lines[0], "Status code 00: 'message 0'");
    EXPECT_EQ(lines[5], "Status code 05: 'message 5'");
    EXPECT_EQ(lines[20], "Status code 20: 'message 20'");
    EXPECT_EQ(lines[21], "Status code 63: 'last'");
}

// A library that forgets the zero byte must not take the console past its buffers.
TEST_F(LibraryInfo, TextsWithoutZeroByteAreCutAtTheBufferSize)
{
    // 32 bytes without a zero against a buffer of 10: the text must end where the buffer does.
    fake.rawVersion = std::vector<char>(32, 'V');
    EXPECT_EQ(clicked(window->btnJTAG_GetDllVersion),
              Lines{"JTAG_GetDllVersion: DLL Version '" + std::string(10, 'V') + "'"});

    // Makes code 0 a known one; rawMessage then replaces the text. The other codes stay unknown,
    // so the listing below has a single line.
    fake.messages = {{0, "unused"}};
    fake.rawMessage = std::vector<char>(200, 'M');
    const std::string message(128, 'M');
    EXPECT_EQ(clicked(window->btnJTAG_GetErrorCodeString),
              Lines{"JTAG_GetErrorCodeString: Error string '" + message + "'"});
    EXPECT_EQ(clicked(window->btnGetAllErrorCodes), Lines{"Status code 00: '" + message + "'"});
}

} // namespace
