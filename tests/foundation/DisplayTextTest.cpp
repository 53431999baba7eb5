#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "foundation/DisplayText.h"
#include "support/CommandOutput.h"
#include "support/Installed.h"
#include "support/TempFolder.h"

using namespace korvi;

namespace {

TEST(DisplayText, ATreeSelectionEndsWithItsLastCloseAndSemicolonOrOneCharacterLater) {
    struct Case {
        std::string selection;
        bool tree;
        std::string extension;  // offered for PHYLIP
    };
    const Case cases[] = {
        {"(a,b);", true, "dnd"},
        {"(a,b);\n", true, "dnd"},
        {"(a,b); ", true, "dnd"},
        {"(a,b);\n\n", false, ""},
        {"(a,b);;", true, "nhm"},
        {"(a,b);(a,c);", true, "dnd"},
        {"(a,b); x", false, ""},
        {"a;b", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        EXPECT_EQ(IsTreeSelection(c.selection), c.tree);
        if (c.tree) {
            EXPECT_EQ(TreeFileExtension(c.selection, false), c.extension);
            EXPECT_EQ(TreeFileExtension(c.selection, true), "nex");
        }
    }
}

TEST(DisplayText, PreviewPagesHaveAreasOf120And60And30PercentOfThePage) {
    const PageTwips letter{12240, 15840}, a4Landscape{16838, 11906};
    EXPECT_EQ(PreviewPageTwips(letter, 0), letter);
    EXPECT_EQ(PreviewPageTwips(letter, 1), (PageTwips{13408, 17352}));
    EXPECT_EQ(PreviewPageTwips(letter, 2), (PageTwips{9481, 12270}));
    EXPECT_EQ(PreviewPageTwips(letter, 3), (PageTwips{6704, 8676}));
    EXPECT_EQ(PreviewPageTwips(a4Landscape, 2), (PageTwips{13043, 9222}));
}

// UTF-16 with its byte-order mark decodes as Python decodes it (broken
// characters as U+FFFD): either byte order, a character beyond the first
// plane (a surrogate pair, the first and the last there are), a lone
// surrogate of either half, the units just outside the surrogates (alone,
// and beside a half they would make a pair with were they inside), an odd
// last byte, nothing after the mark. Bytes without the mark are no UTF-16.
TEST(DisplayText, Utf16DecodesAsPythonDecodesIt) {
    ASSERT_TRUE(test::Installed("/usr/bin/python3", "python3"));
    const std::string cases[] = {
        std::string("\xFF\xFE" "G\0r\0\xFC\0\xDF\0" "e\0\n\0", 14),
        std::string("\xFE\xFF\0K\0\xF6\0l\0n\0\r\0\n", 14),
        std::string("\xFF\xFE" "=\xD8\0\xDE" "a\0", 8),
        std::string("\xFE\xFF\xD8=\0a", 6),
        std::string("\xFF\xFE\0\xD8\0\xDC", 6),
        std::string("\xFE\xFF\xDB\xFF\xDF\xFF", 6),
        std::string("\xFF\xFE\xFF\xD7\0\xE0", 6),
        std::string("\xFF\xFE\xFF\xD7\0\xDC", 6),
        std::string("\xFF\xFE\0\xD8\0\xE0", 6),
        std::string("\xFF\xFE\0\xDC" "a\0" "=\xD8", 8),
        std::string("\xFF\xFE" "a\0b", 5),
        std::string("\xFF\xFE", 2),
    };
    const test::TempFolder folder;
    for (const std::string& bytes : cases) {
        const std::string path = folder / "utf16.txt";
        test::WriteWholeFile(path, bytes);
        const std::string python = test::CommandOutput(
            "/usr/bin/python3 -c \"import sys; sys.stdout.buffer.write(open(sys.argv[1], 'rb').read()"
            ".decode('utf-16', errors='replace').encode('utf-8'))\" '" + path + "'");
        EXPECT_EQ(Utf16AsUtf8(bytes), python) << path;
    }
    for (const char* other : {"", "\xFF", "plain text", "\xEF\xBB\xBFUTF-8 with its mark"})
        EXPECT_EQ(Utf16AsUtf8(other), std::nullopt) << other;
}

}  // namespace

