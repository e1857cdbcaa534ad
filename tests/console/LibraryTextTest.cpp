// How the window decodes the library's text: well-formed UTF-8 as its
// characters, anything else byte for byte (Latin-1).
#include "LibraryString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Which of the two decodings a text must get; there is no mixed result within one text.
enum class TextEncoding { Utf8, Latin1 };

// The bytes are built from a literal, so an entry with a zero byte inside would be cut there.
struct Case {
    const char *what;
    std::string bytes;
    TextEncoding expected;
};

// The Latin-1 entries each break one rule of UTF-8, such as the shortest form, the surrogate range
// or the upper limit. "\xC3" and "a" are separate literals because the letter would otherwise be
// read as part of the hex escape.
const Case kCases[] = {
    {"empty", "", TextEncoding::Utf8},
    {"ASCII", "ZW4402D A", TextEncoding::Utf8},
    {"two-byte a-umlaut", "M\xC3\xA4rz", TextEncoding::Utf8},
    {"three-byte euro sign", "\xE2\x82\xAC", TextEncoding::Utf8},
    {"four-byte, highest code point", "\xF4\x8F\xBF\xBF", TextEncoding::Utf8},
    {"lone 0xE4", "M\xE4rz", TextEncoding::Latin1},
    {"lone 0xFF", "bad \xFF", TextEncoding::Latin1},
    {"UTF-8 mixed with a lone byte", "\xC3\xA4\xE4", TextEncoding::Latin1},
    {"lone continuation byte", "\x80", TextEncoding::Latin1},
    {"sequence cut at the end", "ab\xE2\x82", TextEncoding::Latin1},
    {"sequence cut by ASCII",
     "\xC3"
     "a",
     TextEncoding::Latin1},
    {"overlong two-byte", "\xC0\x80", TextEncoding::Latin1},
    {"overlong three-byte", "\xE0\x80\xAF", TextEncoding::Latin1},
    {"overlong four-byte", "\xF0\x8F\xBF\xBF", TextEncoding::Latin1},
    {"encoded surrogate", "\xED\xA0\x80", TextEncoding::Latin1},
    {"above U+10FFFF", "\xF4\x90\x80\x80", TextEncoding::Latin1},
    {"five-byte lead", "\xF8\x88\x80\x80\x80", TextEncoding::Latin1},
};

TEST(LibraryText, DecodesAsUtf8OnlyWhenTheWholeTextIsWellFormed)
{
    for (const Case &c : kCases) {
        const auto size = static_cast<qsizetype>(c.bytes.size());
        // Qt supplies the expected text, so the test checks the choice of decoding: "M\xE4rz" must
        // give four characters, with U+00E4 and no replacement character.
        const QString expected = c.expected == TextEncoding::Utf8 ? QString::fromUtf8(c.bytes.data(), size)
                                                                  : QString::fromLatin1(c.bytes.data(), size);
        EXPECT_EQ(LibraryString(c.bytes), expected) << c.what;
    }
}

} // namespace
