// The report's RTF pieces: headers that end with size and style, the
// residue colour codes, and the five colours rtfConv accepts.

#include <gtest/gtest.h>

#include "foundation/rtfUtil.h"
#include "support/RunErrorChecks.h"

using namespace korvi;

namespace {

TEST(rtfUtil, HeadersEndWithSizeAndStyle) {
    std::string nuc = RTFHeader(false);
    // The colour table fixes what each \cf number means, counting from 0: black, red, blue, green,
    // magenta. The outer brace stays open, so the caller must close it.
    EXPECT_EQ(nuc,
              "{\\rtf1{\\fonttbl{\\f0\\fmodern Courier;}}{\\colortbl\\red0\\green0\\blue0;\\red255\\green0\\blue0;"
              "\\red0\\green0\\blue255;\\red0\\green255\\blue0;\\red255\\green0\\blue255;}"
              "\\deflang1033\\pard\\plain\\f0\\fs22 ");
    std::string ex = RTFHeaderEx(false, 10, true, true);
    // RTF counts font size in half points, so 10 becomes \fs20.
    EXPECT_EQ(ex.substr(ex.size() - 10), "\\fs20\\b\\i ");
    std::string aa = RTFHeader(true);
    // The closing brace in the searched text ties this colour to the table's last entry.
    EXPECT_NE(aa.find("\\red100\\green10\\blue200;}"), std::string::npos);

    // A coloured document reads back with the table's colours.
    RichDocument doc = ReadRtf(RTFHeader(false) + ColorRNABases("AG") + "\\par }");
    ASSERT_EQ(doc.paragraphs[0].runs.size(), 2u);
    EXPECT_EQ(doc.paragraphs[0].runs[0].format.color, (RgbColor{255, 0, 0}));
    EXPECT_EQ(doc.paragraphs[0].runs[1].format.color, (RgbColor{255, 0, 255}));
    EXPECT_EQ(doc.paragraphs[0].runs[0].format.font, "Courier");
}

TEST(rtfUtil, ResidueColourCodes) {
    // N gets no code, so it stays in the colour of the U before it.
    EXPECT_EQ(ColorRNABases("ACGUN"), "\\cf1 A\\cf2 C\\cf4 G\\cf3 UN");
    EXPECT_EQ(ColorRNABases("ACGT"), "\\cf1 A\\cf2 C\\cf4 GT");
    EXPECT_EQ(ColorResidues("AVT"), "\\cf1 A\\cf0 V\\cf3 T");
    // Lowercase letters and symbols add no code either. Index 19 lies beyond the five-entry table
    // of RTFHeader(false).
    EXPECT_EQ(ColorResidues("Y-*a"), "\\cf19 Y-*a");
    EXPECT_EQ(ColorRNABases(""), "");
}

TEST(rtfUtil, rtfConvAcceptsOnlyTheFiveColours) {
    EXPECT_EQ(rtfConv("ACGU", 2), "\\cf2 ACGU");
    EXPECT_EQ(rtfConv("x", 0), "\\cf0 x");
    // 5 is the first number past the valid range 0 to 4.
    const CaughtError e = test::Raised([&] { rtfConv("x", 5); });
    EXPECT_EQ(e.source, "rtfConv");
    EXPECT_EQ(e.description, "Color code not specified in Enum Color");
}

}  // namespace
