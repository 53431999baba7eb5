// Feature locations: the forms that are read, the ones left out, and a table
// of real-world location strings read by Biopython as well.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GBOracle.h"
#include "seqio/databases/GBLocation.h"

using namespace korvi;
using namespace korvi::seqio;

namespace {

// Writes the segments in stored order as "start-end" pairs joined by commas, so one string
// comparison checks their number, order and bounds. A feature with no segments gives an empty
// string, which is also what a rejected row of the table expects.
std::string Segments(const GBFeature& f) {
    std::string out;
    for (int u = 0; u < f.iNumSeg; ++u) out += (u ? "," : "") + std::to_string(f.lStart[u]) + "-" + std::to_string(f.lEnd[u]);
    return out;
}

// One row of the table. The three flags count only for a text that is read; for a rejected one the
// test checks for no segments and cleared partial flags instead.
struct Case {
    const char* text;
    const char* segments;  // "" when rejected
    bool complement, startPartial, endPartial;
};

TEST(GBLocation, FormsReadAndRejected) {
    // A single range has one partial flag: "<" or ">" on either side sets bStartPartial, so
    // "complement(1..>300)" expects the same flags as "complement(<1..300)". Inside a join the two
    // ends are kept apart, and ">260" on the last segment sets bEndPartial alone. Segments stay in
    // written order, as in "join(5763..5833,1..106)", where the second starts below the first;
    // within one segment a start above its end, as in "5..3", is refused.
    const Case cases[] = {
        {"120..450", "120-450", false, false, false},
        {"complement(<1..300)", "1-300", true, true, false},
        {"complement(1..>300)", "1-300", true, true, false},
        {"join(12..80,200..>260)", "12-80,200-260", false, false, true},
        {"complement(join(5..40,90..130))", "5-40,90-130", true, false, false},
        {"join(1..10,15,20..30)", "1-10,15-15,20-30", false, false, false},
        {"77", "77-77", false, false, false},
        {"join(5763..5833,1..106)", "5763-5833,1-106", false, false, false},
        {"J00194.1:100..202", "", false, false, false},
        {"order(1..10,20..30)", "", false, false, false},
        {"join(1..10,J00194.1:5..9)", "", false, false, false},
        {"12^13", "", false, false, false},
        {"join(complement(1..10),20..30)", "", false, false, false},
        {"join(5..3,order(", "", false, false, false},
        {"complement(<1..>99999999999999)", "", false, false, false},
        {"join(1..10,20..30", "", false, false, false},
        {"5..3", "", false, false, false},
        {"", "", false, false, false},
    };
    for (const Case& c : cases) {
        GBFeature f;
        f.bStartPartial = f.bEndPartial = true;  // a rejected read must not keep old flags
        const bool read = ParseLocationText(c.text, f);
        // An empty expected text marks rejection, so its first character being the terminator
        // means ParseLocationText must return false.
        EXPECT_EQ(read, *c.segments != '\0') << c.text;
        EXPECT_EQ(Segments(f), c.segments) << c.text;
        // A rejected read must also undo segments stored before the fault was met:
        // "join(1..10,J00194.1:5..9)" fails only at its second part, yet no segment may remain.
        if (!read) {
            EXPECT_EQ(f.iNumSeg, 0);
            EXPECT_FALSE(f.bStartPartial || f.bEndPartial) << c.text;
            continue;
        }
        EXPECT_EQ(f.bComplement, c.complement) << c.text;
        EXPECT_EQ(f.bStartPartial, c.startPartial) << c.text;
        EXPECT_EQ(f.bEndPartial, c.endPartial) << c.text;
    }
}

TEST(GBLocation, ContinuationLinesWithEitherLineBreak) {
    for (const std::string lb : {"\n", "\r\n", "\r"}) {
        // Each feature line has five blanks, the key CDS and thirteen more blanks, so the location
        // begins at offset 21. Continuation and qualifier lines carry 21 blanks, and a comma ends
        // the first line in the middle of the join.
        const std::string table = "     CDS             join(100..200," + lb + "                     300..400,500..600)" +
                                  lb + "                     /gene=\"abcD\"" + lb + "     CDS             1..9" + lb;
        GBFeature f;
        std::size_t next = 0;
        ASSERT_TRUE(ParseFeatureLocation(table, 21, f, next));
        EXPECT_EQ(Segments(f), "100-200,300-400,500-600");
        // The position handed back is the start of the qualifier line, not its slash: 21 blanks
        // and "/" make the 22 characters compared. ReadQualifiers takes over from there.
        EXPECT_EQ(table.substr(next, 22), "                     /");
        std::size_t end = 0;
        const auto qualifiers = ReadQualifiers(table, next, kGenBankIndent, end);
        ASSERT_EQ(qualifiers.size(), 1u);
        EXPECT_EQ(qualifiers[0].second, "abcD");
        // Reading qualifiers stops at the start of the next feature's line, so a caller can go on
        // from this position to the second CDS.
        EXPECT_EQ(table.substr(end, 8), "     CDS");
    }
}

// On the complement strand transcription runs from the high coordinates down, so the first exon is
// the segment stored last: 90..130 comes before 5..40. On the forward strand stored order holds,
// and the "<" before 5 marks only the first segment as partial.
TEST(GBLocation, FirstAndLastExonInTranscriptDirection) {
    GBFeature f;
    ASSERT_TRUE(ParseLocationText("complement(join(5..40,90..130))", f));
    EXPECT_EQ(FirstSegment(f).lStart, 90);
    EXPECT_EQ(LastSegment(f).lStart, 5);
    ASSERT_TRUE(ParseLocationText("join(<5..40,90..130)", f));
    EXPECT_TRUE(FirstSegment(f).bPartial);
    EXPECT_FALSE(LastSegment(f).bPartial);
}

// Real-world forms from GenBank and EMBL records.
const char* const kRealWorld[] = {
    "467",
    "340..565",
    "<345..500",
    "<1..888",
    "1..>888",
    "<1..>888",
    "102.110",
    "123^124",
    "145^177",
    "complement(34..126)",
    "complement(<1..2021)",
    "complement(1..>2021)",
    "join(12..78,134..202)",
    "join(1..100,200..>300)",
    "join(<1..100,200..300)",
    "complement(join(2691..4571,4918..5163))",
    "complement(join(<2691..4571,4918..>5163))",
    "join(complement(4918..5163),complement(2691..4571))",
    "complement(join(4918..5163,complement(2691..4571)))",
    "order(1..69,1306..1845)",
    "order(join(1..10,20..30),40..50)",
    "J00194.1:100..202",
    "join(1..100,J00194.1:100..202)",
    "complement(J00194.1:100..202)",
    "join(5763..5833,1..106)",
    "join(350..446,537..604,1042..1189,1447..1640)",
    "join(1..3,3..5)",
    "join(53787..54104,54198..54510,54598..54797,54953..55073,55160..55421)",
    "complement(join(25534101..25540121,25575864..25576181,25587108..25587321,25591315..25591413,"
    "25621931..25622026))",
    "complement(3101154..3102702)",
    "359862..361404",
    "join(1..10,15,20..30)",
    "complement(77)",
    "join(complement(1..10),20..30)",
    "bond(12,63)",
    "gap(100)",
    "1..1",
};

// Sends the whole table to the oracle in one run, one location per line, and compares its rows by
// position with what ParseLocationText makes of the same text.
TEST(GBLocation, RealWorldFormsAgreeWithBiopython) {
    std::string input;
    for (const char* text : kRealWorld) input += std::string(text) + "\n";
    const std::vector<test::Row> rows = test::RunGBOracle("locations", input);
    // Row k answers text k, so the sizes must agree before either is indexed. A failed oracle run,
    // which leaves too few rows, ends the test here.
    ASSERT_EQ(rows.size(), std::size(kRealWorld));
    int read = 0;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const std::string text = kRealWorld[k];
        GBFeature f;
        const bool ours = ParseLocationText(text, f);
        const test::Row& oracle = rows[k];
        // A row starting with OUTSIDE has no columns to compare; the text must simply be refused.
        // The other rows hold four columns: segments, strand, and the partial marks before and
        // after.
        if (oracle[0] == "OUTSIDE") {
            EXPECT_FALSE(ours) << text;
            continue;
        }
        ASSERT_EQ(oracle.size(), 4u) << text;
        // Biopython reads "102.110" (one base within a range) and "123^124"
        // beside ranges; both are forms this program leaves out.
        if (text.find('^') != std::string::npos || text == "102.110") {
            EXPECT_FALSE(ours) << text;
            continue;
        }
        ASSERT_TRUE(ours) << text;
        ++read;
        EXPECT_EQ(Segments(f), oracle[0]) << text;
        EXPECT_EQ(f.bComplement, oracle[1] == "-1") << text;
        const bool before = oracle[2] == "1";
        const bool after = oracle[3] == "1";
        // The flags follow the same rule as in the table above. For "1..>888" the oracle gives
        // before 0 and after 1, and bStartPartial is expected to be set, since a single range
        // folds both marks into it.
        if (text.find("join") != std::string::npos) {
            EXPECT_EQ(f.bStartPartial, before) << text;
            EXPECT_EQ(f.bEndPartial, after) << text;
        } else {
            EXPECT_EQ(f.bStartPartial, before || after) << text;
        }
    }
    // Two branches above skip the detailed comparison, so this floor keeps the test from passing
    // when hardly any location was really compared.
    EXPECT_GE(read, 20);
}

}  // namespace
