// Where Windows looks for the library: the program's own folder, by full
// path, and nowhere when that path cannot be formed.
#include "LibraryFile.h"

#include <gtest/gtest.h>

#include <string>

TEST(LibraryPathBesideProgram, TheProgramsFolderAndTheFileName)
{
    struct Case {
        const char *program;
        std::size_t maxPath;
        const char *expected;
    };
    const Case cases[] = {
        {R"(C:\Tools\Bench\zeqjtag-console.exe)", 260, R"(C:\Tools\Bench\ZEQJTAG.DLL)"},
        {R"(\\server\share\console.exe)", 260, R"(\\server\share\ZEQJTAG.DLL)"},
        {"C:/Tools/console.exe", 260, "C:/Tools/ZEQJTAG.DLL"},
        {R"(C:\console.exe)", 260, R"(C:\ZEQJTAG.DLL)"},
        // No folder: the bare name would go through the default search.
        {"console.exe", 260, ""},
        {"", 260, ""},
        // "C:\ZEQJTAG.DLL" is 14 characters; with its zero it needs 15.
        {R"(C:\console.exe)", 15, R"(C:\ZEQJTAG.DLL)"},
        {R"(C:\console.exe)", 14, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LibraryPathBesideProgram(c.program, "ZEQJTAG.DLL", c.maxPath), c.expected) << c.program;
}

// The wide form keeps a folder named beyond any code page, and counts the
// limit in wide characters.
TEST(LibraryPathBesideProgram, AWideFolderNamedInAnyScript)
{
    const std::wstring anyScript = L"C:\\\u30c6\u30b9\u30c8\\\U0001F50C\\";
    EXPECT_EQ(LibraryPathBesideProgram(anyScript + L"zeqjtag.exe", L"ZEQJTAG.DLL", 260), anyScript + L"ZEQJTAG.DLL");
    EXPECT_EQ(LibraryPathBesideProgram(L"zeqjtag.exe", L"ZEQJTAG.DLL", 260), L"");
    // Seven characters of folder, eleven of name, and the zero.
    const std::wstring folder = L"C:\\\u30c6\u30b9\u30c8\\";
    EXPECT_EQ(LibraryPathBesideProgram(folder + L"zeqjtag.exe", L"ZEQJTAG.DLL", 19), folder + L"ZEQJTAG.DLL");
    EXPECT_EQ(LibraryPathBesideProgram(folder + L"zeqjtag.exe", L"ZEQJTAG.DLL", 18), L"");
}

TEST(LibraryPathBesideProgram, AFolderNearTheLimitFailsCleanly)
{
    const std::string folder = "C:\\" + std::string(250, 'a') + "\\";
    EXPECT_EQ(LibraryPathBesideProgram(folder + "console.exe", "ZEQJTAG.DLL", 260), "");
    EXPECT_EQ(LibraryPathBesideProgram(folder + "console.exe", "ZEQJTAG.DLL", 300), folder + "ZEQJTAG.DLL");
}
