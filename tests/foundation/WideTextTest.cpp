#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "foundation/WideText.h"
#include "support/CommandOutput.h"
#include "support/Installed.h"
#include "support/TempFolder.h"

using namespace korvi;

namespace {

std::string Bytes(const char* text, std::size_t size) { return std::string(text, size); }

// What Python's codec of that name makes of the bytes, with errors='replace',
// as UTF-8.
std::string PythonDecoded(const std::string& bytes, const std::string& codec) {
    const test::TempFolder folder;
    const std::string path = folder / "wide.txt";
    test::WriteWholeFile(path, bytes);
    return test::CommandOutput("/usr/bin/python3 -c \"import sys; sys.stdout.buffer.write(open(sys.argv[1], 'rb')"
                               ".read().decode(sys.argv[2], errors='replace').encode('utf-8'))\" '" +
                               path + "' " + codec);
}

// Wide text is told by its mark, or without one by its NULs, and decodes as
// Python's codec of that form decodes it (the marked forms by the codecs
// that read the mark): every kind of surrogate pair and half, UTF-32 values
// that are surrogates or past U+10FFFF, ends that cut a unit, a mark alone.
TEST(WideText, WideTextIsToldAndDecodesAsPythonDecodesIt) {
    ASSERT_TRUE(test::Installed("/usr/bin/python3", "python3"));
    const struct {
        std::string bytes;
        WideEncoding encoding;
        std::size_t markBytes;
        const char* codec;  // Python's
    } cases[] = {
        {Bytes("\xFF\xFE" "G\0r\0\xFC\0\xDF\0" "e\0\n\0", 14), WideEncoding::Utf16Little, 2, "utf-16"},
        {Bytes("\xFE\xFF\0K\0\xF6\0l\0n\0\r\0\n", 14), WideEncoding::Utf16Big, 2, "utf-16"},
        {Bytes("\xFF\xFE" "=\xD8\0\xDE" "a\0", 8), WideEncoding::Utf16Little, 2, "utf-16"},
        {Bytes("\xFE\xFF\xD8=\0a", 6), WideEncoding::Utf16Big, 2, "utf-16"},
        {Bytes("\xFF\xFE\0\xD8\0\xDC", 6), WideEncoding::Utf16Little, 2, "utf-16"},
        {Bytes("\xFE\xFF\xDB\xFF\xDF\xFF", 6), WideEncoding::Utf16Big, 2, "utf-16"},
        {Bytes("\xFF\xFE\xFF\xD7\0\xE0", 6), WideEncoding::Utf16Little, 2, "utf-16"},
        {Bytes("\xFF\xFE\xFF\xD7\0\xDC", 6), WideEncoding::Utf16Little, 2, "utf-16"},
        {Bytes("\xFF\xFE\0\xD8\0\xE0", 6), WideEncoding::Utf16Little, 2, "utf-16"},
        {Bytes("\xFF\xFE\0\xDC" "a\0" "=\xD8", 8), WideEncoding::Utf16Little, 2, "utf-16"},
        // Low halves, the first at the lowest value a low half takes: no pair.
        {Bytes("\xFF\xFE\0\xDC\0\xDC", 6), WideEncoding::Utf16Little, 2, "utf-16"},
        {Bytes("\xFE\xFF\xDC\0\xDF\xFF", 6), WideEncoding::Utf16Big, 2, "utf-16"},
        {Bytes("\xFF\xFE" "a\0" "=\xD8" "b", 7), WideEncoding::Utf16Little, 2, "utf-16"},
        {Bytes("\xFF\xFE" "a\0b", 5), WideEncoding::Utf16Little, 2, "utf-16"},
        {Bytes("\xFF\xFE", 2), WideEncoding::Utf16Little, 2, "utf-16"},
        // UTF-32 with its mark: ">seq1 / ACGTAC", then values Python refuses.
        {Bytes("\xFF\xFE\0\0>\0\0\0s\0\0\0e\0\0\0q\0\0\0" "1\0\0\0\n\0\0\0A\0\0\0C\0\0\0G\0\0\0T\0\0\0A\0\0\0C\0\0\0\n\0\0\0",
               56), WideEncoding::Utf32Little, 4, "utf-32"},
        {Bytes("\0\0\xFE\xFF\0\0\0G\0\x01\xF6\x00\0\0\0\n", 16), WideEncoding::Utf32Big, 4, "utf-32"},
        {Bytes("\xFF\xFE\0\0" "a\0\0\0" "\0\xD8\0\0" "\0\xDC\0\0" "b\0\0\0", 20), WideEncoding::Utf32Little, 4, "utf-32"},
        {Bytes("\xFF\xFE\0\0" "\0\0\x11\0" "\xFF\xFF\xFF\xFF" "\xFF\xFF\x10\0", 16), WideEncoding::Utf32Little, 4, "utf-32"},
        {Bytes("\xFF\xFE\0\0" "a\0\0\0" "b", 9), WideEncoding::Utf32Little, 4, "utf-32"},
        {Bytes("\xFF\xFE\0\0" "a\0\0\0" "b\0\0", 11), WideEncoding::Utf32Little, 4, "utf-32"},
        {Bytes("\0\0\xFE\xFF", 4), WideEncoding::Utf32Big, 4, "utf-32"},
        // Without a mark: told by the NULs.
        {Bytes(">\0s\0e\0q\0" "1\0\n\0A\0C\0G\0T\0A\0C\0\n\0", 26), WideEncoding::Utf16Little, 0, "utf-16-le"},
        {Bytes("\0>\0s\0\xE9\0q\0\n", 10), WideEncoding::Utf16Big, 0, "utf-16-be"},
        {Bytes("A\0C\0\x14\x20G\0" "T", 9), WideEncoding::Utf16Little, 0, "utf-16-le"},
        {Bytes("A\0\0\0C\0\0\0G\0\0\0", 12), WideEncoding::Utf32Little, 0, "utf-32-le"},
        {Bytes("\0\0\0A\0\0\0C\0\0", 10), WideEncoding::Utf32Big, 0, "utf-32-be"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(WideFormOf(c.bytes), (WideForm{c.encoding, c.markBytes}));
        EXPECT_EQ(WideTextAsUtf8(c.bytes), PythonDecoded(c.bytes, c.codec));
    }
}

// Text of one byte to a character holds no NUL, and is no wide text; nor is
// a lone NUL, one unit alone, or a text whose head holds U+0000.
TEST(WideText, NarrowTextAndTooLittleToTellAreNotWide) {
    for (const std::string& text :
         {std::string(), std::string("\xFF"), std::string("plain text\n"), std::string("\xEF\xBB\xBFUTF-8 with its mark"),
          std::string("Gr\xFC\xDF" "e aus K\xF6ln"), std::string("Gr\xC3\xBC\xC3\x9F" "e"), std::string(1, '\0'),
          std::string("A\0", 2), std::string("A\0\0\0", 4), std::string("AB\0C", 4), std::string("A\0\0\0B\0", 6),
          std::string("\0\0\0\0\0\0\0\0", 8)})
        EXPECT_EQ(WideFormOf(text), std::nullopt) << testing::PrintToString(text);
}

TEST(WideText, EncodingsAreNamedWithTheirByteOrder) {
    EXPECT_EQ(WideEncodingName(WideEncoding::Utf16Little), "UTF-16 (little-endian)");
    EXPECT_EQ(WideEncodingName(WideEncoding::Utf16Big), "UTF-16 (big-endian)");
    EXPECT_EQ(WideEncodingName(WideEncoding::Utf32Little), "UTF-32 (little-endian)");
    EXPECT_EQ(WideEncodingName(WideEncoding::Utf32Big), "UTF-32 (big-endian)");
}

}  // namespace
