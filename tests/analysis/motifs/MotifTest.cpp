#include <gtest/gtest.h>

#include "analysis/motifs/Motif.h"
#include "analysis/motifs/PolyRuns.h"
#include "support/RunErrorChecks.h"

namespace korvi::motifs {
namespace {

std::vector<std::int32_t> Starts(const std::string& seq, const std::string& motif, std::int32_t most = 10) {
    std::vector<std::int32_t> hits;
    std::vector<std::vector<std::int32_t>> positions;
    std::int32_t total = 0, length = 0;
    ReportMotifs({seq}, 1, motif, hits, positions, total, length, most);
    return positions[0];
}

TEST(Motif, FreeMotifsAtTheirStarts) {
    struct Case {
        std::string seq, motif;
        std::int32_t most;
        std::vector<std::int32_t> starts;
    };
    const std::vector<Case> cases = {
        {"MNGSAK", "N{P}[ST]{P}", 10, {2}},
        {"NGSAKL", "N{P}[ST]{P}", 10, {1}},
        {"NPSAKL", "N{P}[ST]{P}", 10, {}},
        {"AAAAC", "AAx", 10, {1, 3}},  // the anchor AA is searched without overlap
        {"AAAAC", "AAx", 1, {1}},
        {"MKAAKAAKAAK", "AAK", 2, {3, 6}},
        {"CADACKCEDEC", "Cx[DE]xC", 10, {1, 7}},
        {"MaK", "aK", 10, {2}},
        {"MAK", "aK", 10, {}},
        {"MXKAK", "XK", 10, {2}},
        {"ABBC", "A*C", 10, {}},   // three elements: the piece ABB ends in B
        {"ABCA", "A*C", 10, {1}},
        {"GSTPGT", "x[ST]x", 10, {1, 2}},  // no plain character: every position is tried
        {"M<A>K", "<A>", 10, {2}},            // free motifs read "<" and ">" as characters
        {"A1AA2A", "A#A", 10, {1, 4}},
    };
    for (const Case& c : cases) EXPECT_EQ(Starts(c.seq, c.motif, c.most), c.starts) << c.seq << " " << c.motif;
}

TEST(Motif, AnchorsAndElements) {
    struct Case {
        std::string motif, pattern, anchor;
        std::int32_t length, offset;
    };
    for (const Case& c : {Case{"N{P}[ST]{P}", "N[!P][ST][!P]", "N", 4, 0}, Case{"Cx[DE]xC", "C?[DE]?C", "C", 5, 0},
                          Case{"xxKDEL", "??KDEL", "KDEL", 6, 2}, Case{"A*BC?D", "A*BC?D", "BC", 6, 2}}) {
        const MotifPattern m = TranslateMotif(c.motif, false);
        EXPECT_EQ(m.pattern, c.pattern) << c.motif;
        EXPECT_EQ(m.anchor, c.anchor) << c.motif;
        EXPECT_EQ(m.length, c.length) << c.motif;
        EXPECT_EQ(m.anchorOffset, c.offset) << c.motif;
    }
    for (const char* bad : {"", "N[ST", "N{P", "N[]"}) EXPECT_TRUE(MotifProblem(bad).has_value()) << bad;
    EXPECT_TRUE(test::RaisesRunError([] { TranslateMotif("A[B", false); }, test::ErrorKind::Refusal, 5));
}

TEST(Motif, PatternRulesOfTheHelpTable) {
    struct Row {
        const char* pattern;
        std::vector<const char*> yes, no;
    };
    const std::vector<Row> rows = {
        {"a*a", {"aa", "aBa", "aBBBa"}, {"aBC"}},
        // The help table's AABB and An9 would need letters compared without case;
        // residues are compared by their codes, so they do not match here.
        {"*ab*", {"abc", "Xab"}, {"aZb", "bac", "AABB"}},
        {"a[*]a", {"a*a"}, {"aaa"}},
        {"ab*", {"abcdefg", "abc"}, {"cab", "aab"}},
        {"a?a", {"aaa", "a3a", "aBa"}, {"aBBBa"}},
        {"a#a", {"a0a", "a1a", "a2a"}, {"aaa", "a10a"}},
        {"[a-z]", {"f", "p", "j"}, {"2", "&"}},
        {"[!a-z]", {"9", "&", "%"}, {"b", "a"}},
        {"[!0-9]", {"A", "a", "&", "~"}, {"0", "1", "9"}},
        {"a[!b-m]#", {"az0", "a99"}, {"abc", "aj0", "An9"}},
    };
    for (const Row& r : rows) {
        for (const char* text : r.yes) EXPECT_TRUE(MatchesPattern(text, r.pattern)) << r.pattern << " " << text;
        for (const char* text : r.no) EXPECT_FALSE(MatchesPattern(text, r.pattern)) << r.pattern << " " << text;
    }
}

TEST(Motif, AnchoredScanReport) {
    const std::vector<std::string> seqs = {"MKVL", "AKVL", "MRAQ"}, names = {"one", "two", "three"};
    const auto start = MotifScanReport(seqs, names, 3, "<M", 1);
    ASSERT_TRUE(start);
    EXPECT_EQ(*start, "Genes found to have motif <M\r\n" + std::string(22, '=') + "\r\nSeqName             Mo\r\n" +
                          std::string(22, '-') + "\r\none                 M \r\nthree               M \r\n" +
                          std::string(22, '=') + "\r\n");
    const auto end = MotifScanReport(seqs, names, 3, "[LQ]>", 1);
    ASSERT_TRUE(end);
    EXPECT_NE(end->find("three               Q    \r\n"), std::string::npos);
    EXPECT_FALSE(MotifScanReport(seqs, names, 3, "<W", 1));
    const auto free = MotifScanReport({"KVKVKVKVKV"}, {"rep"}, 1, "KV", 3);
    ASSERT_TRUE(free);
    EXPECT_NE(free->find("rep" + std::string(17, ' ') + "         1         3         5\r\n"), std::string::npos);
    EXPECT_NE(free->find("SeqName               Motif at\r\n" + std::string(50, '-')), std::string::npos);
}

TEST(PolyX, AnswersOfTheThreeForms) {
    const PolyXQuery exact = ParsePolyXAnswer(" A,6,6 ");
    EXPECT_EQ(exact.kind, PolyRunKind::Exact);
    EXPECT_EQ(exact.runLength, 6);
    EXPECT_EQ(exact.minSeqLen, 6);
    const PolyXQuery interrupted = ParsePolyXAnswer("A,2N9,15");
    EXPECT_EQ(interrupted.kind, PolyRunKind::Interrupted);
    EXPECT_EQ(interrupted.runLength, 12);
    EXPECT_EQ(interrupted.interruptedAt, 3);
    const PolyXQuery range = ParsePolyXAnswer("A,2-29,6");
    EXPECT_EQ(range.kind, PolyRunKind::Range);
    EXPECT_EQ(range.shortest, 2);
    EXPECT_EQ(range.longest, 29);
    EXPECT_EQ(ParsePolyXAnswer("A,x,6").kind, PolyRunKind::None);
    EXPECT_EQ(ParsePolyXAnswer("T,6,6").residue, 'T');
    for (const char* bad : {"A,6", ",,", "A,6,x", "A,0,6", "A,5-2,6", "A,2Nx,6"})
        EXPECT_TRUE(test::RaisesRunError([bad] { ParsePolyXAnswer(bad); }, test::ErrorKind::Refusal, 13)) << bad;
}

}  // namespace
}  // namespace korvi::motifs
