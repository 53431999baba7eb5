/*
 * Checks the Knuth-Morris-Pratt searches and the text reports on runs of one letter in sequences.
 * The search tests go from the failure table to single searches with a start offset, then to lists
 * of non-overlapping hits, which are also compared with what Python finds in the same text. The
 * report tests compare the text with its column widths and CRLF line ends, several of them also
 * checking the progress calls recorded on the way. Positions are zero-based in both halves.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "foundation/DOSOutput.h"
#include "foundation/Host.h"
#include "foundation/PatternSearch.h"
#include "support/TempFolder.h"

using namespace korvi;

namespace {

// Keeps the calls in the order they came, so a test can compare the whole sequence and not just
// the final state.
class RecordingProgress : public ProgressSink {
public:
    void setRange(double minimum, double maximum) override { ranges.emplace_back(minimum, maximum); }
    void setValue(double value) override { values.push_back(value); }
    std::vector<std::pair<double, double>> ranges;
    std::vector<double> values;
};

const std::string kEq104(104, '=');
const std::string kDash104(104, '-');
const std::string kEq108(108, '=');

// The name must have at most 30 characters: the subtraction is unsigned, so a longer one wraps to
// a huge count and the string constructor throws.
std::string name30(const std::string& name) { return name + std::string(30 - name.size(), ' '); }

}  // namespace

// Entry k is the length of the longest proper prefix of the pattern that also ends its first k
// characters: for ABABC, k = 4 gives ABAB and so 2. The table has one entry more than the pattern,
// starts with -1 and closes with 0 even where a prefix repeats, as in AAAA.
TEST(KMPFailureTable, ClassicFailureFunction) {
    EXPECT_EQ(KMPFailureTable("ABABC"), (std::vector<int>{-1, 0, 0, 1, 2, 0}));
    EXPECT_EQ(KMPFailureTable("AAAA"), (std::vector<int>{-1, 0, 1, 2, 0}));
    EXPECT_EQ(KMPFailureTable("ABACABAB"), (std::vector<int>{-1, 0, 0, 1, 0, 1, 2, 3, 0}));
}

// A hit is an index into the whole text, not counted from the start offset, and -1 means none. An
// empty pattern, or a start at the end of the text, finds nothing. In the last case the hit at 0
// lies before the start, so the overlapping one at 3 is expected.
TEST(KMPSearch, FirstOccurrences) {
    struct Case {
        const char* text;
        const char* pattern;
        std::ptrdiff_t start;
        std::ptrdiff_t expected;
    } cases[] = {
        {"ZZABC", "ABC", 0, 2},        {"ABD", "ABC", 0, -1},     {"XXABC", "ABC", 0, 2},
        {"ABCABC", "ABC", 3, 3},       {"ABCABC", "ABC", 4, -1},  {"ABABABC", "ABABC", 0, 2},
        {"aBC", "ABC", 0, -1},         {"", "A", 0, -1},          {"ABC", "", 0, -1},
        {"ABC", "ABC", 3, -1},         {"AB", "ABC", 0, -1},      {"ABAABAABAAB", "ABAABAAB", 1, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KMPFindFrom(c.text, c.pattern, c.start), c.expected) << c.text << " / " << c.pattern;
        EXPECT_EQ(KMPFindWithTable(c.text, c.pattern, KMPFailureTable(c.pattern), c.start), c.expected);
        // KMPFindFirst takes no start offset, so only the cases starting at 0 apply to it.
        if (c.start == 0) {
            EXPECT_EQ(KMPFindFirst(c.text, c.pattern), c.expected);
        }
    }
    // Bytes above 127 and zero bytes are ordinary bytes.
    const std::string binary("\x00\xff\x00\xfe\x00\xff", 6);
    // The explicit length 2 is needed: built from the bare literal, the string would end at its
    // leading zero byte and be empty.
    EXPECT_EQ(KMPFindFirst(binary, std::string("\x00\xff", 2)), 0);
    EXPECT_EQ(KMPFindFrom(binary, std::string("\x00\xff", 2), 1), 4);
}

// The search goes on after the end of a hit, so AAAAA gives AA at 0 and 2, and the last A stays
// unmatched.
TEST(KMPFindAll, NonOverlappingHitsLeftToRight) {
    EXPECT_EQ(KMPFindAll("AAAAA", "AA"), (std::vector<std::ptrdiff_t>{0, 2}));
    EXPECT_EQ(KMPFindAll("AAAA", "AA"), (std::vector<std::ptrdiff_t>{0, 2}));
    EXPECT_EQ(KMPFindAll("ABCXABC", "ABC"), (std::vector<std::ptrdiff_t>{0, 4}));
    EXPECT_TRUE(KMPFindAll("ABC", "X").empty());
    EXPECT_TRUE(KMPFindAll("", "X").empty());
    // More hits than one growth step.
    EXPECT_EQ(KMPFindAll(std::string(1000, 'G'), "GG").size(), 500u);
}

// Python's re.finditer over a literal gives the non-overlapping left-to-right
// matches; str.count their number.
TEST(KMPFindAll, AgreesWithPythonOnRandomText) {
    // The C++ standard fixes this generator's output, so the seed gives the same text on each
    // platform.
    std::mt19937 rng(13);
    std::string text(200000, ' ');
    for (auto& c : text) c = "ACGT"[rng() % 4];
    const std::vector<std::string> patterns = {"A", "AC", "ACA", "AAAA", "ACGTAC", "GAGAGA", "TTTTTTT"};

    korvi::test::TempFolder dir;
    // The temporary stream closes at the end of this statement, so the text is fully written
    // before Python opens it.
    std::ofstream(dir / "text.txt", std::ios::binary) << text;
    const std::string script =
        "import re,sys\n"
        "t=open(sys.argv[1]).read()\n"
        "for p in sys.argv[2:]:\n"
        "  s=[m.start() for m in re.finditer(re.escape(p),t)]\n"
        "  assert len(s)==t.count(p)\n"
        "  print(','.join(map(str,s)))\n";
    ConsoleCommand command{{"python3", "-c", script, dir / "text.txt"}, ""};
    // The patterns follow the file's path, which is where the script reads them, as sys.argv[2:].
    command.arguments.insert(command.arguments.end(), patterns.begin(), patterns.end());
    DOSOutput python;
    std::string error, output;
    ASSERT_TRUE(python.ExecuteCommand(command, error, true, output)) << error;
    ASSERT_TRUE(python.lastRun().succeeded()) << output;

    std::string ours;
    for (const auto& p : patterns) {
        auto hits = KMPFindAll(text, p);
        // Same layout as the script prints: positions joined by commas, one line per pattern, an
        // empty line for no hits.
        for (size_t k = 0; k < hits.size(); ++k) ours += (k ? "," : "") + std::to_string(hits[k]);
        ours += "\n";
    }
    // A plain comparison keeps a mismatch from printing both position lists, each of which holds
    // tens of thousands of numbers.
    EXPECT_TRUE(ours == output);
}

// In s1 the run of three at 1 counts and the run of four at 5 does not. GGGG has no run and gets
// no line; neither does AAA, whose length 3 is below the last number passed, 4.
TEST(FindExactRuns, ReportOfRunsOfExactlyTheLength) {
    RecordingProgress progress;
    std::string report = FindExactRuns({"GAAAGAAAAG", "AAAGG", "GGAAA", "GGGG", "AAA"}, {"s1", "s2", "s3", "s4", "short"},
                                       5, 'A', 3, 4, progress);
    EXPECT_EQ(report, kEq104 + "\r\n" + "SeqName                         SeqLen    ObsN  FindAt\r\n" + kDash104 +
                          "\r\n" + name30("s1") + "      10       1    1\r\n" + name30("s2") +
                          "       5       1    0\r\n" + name30("s3") + "       5       1    2\r\n" + kEq104 +
                          "\r\nObserved Total: 3\r\n");
    EXPECT_EQ(progress.ranges, (std::vector<std::pair<double, double>>{{0, 5}}));
    // One value per sequence, those without a line included, then a return to 0.
    EXPECT_EQ(progress.values, (std::vector<double>{0, 1, 2, 3, 4, 0}));
}

// Each CAAG adds a run of two at 4k + 1, so 60 of them give 240 letters and positions 1 to 237,
// all listed. The name is cut to its first 30 characters.
TEST(FindExactRuns, ManyRunsAndLongNames) {
    RecordingProgress progress;
    std::string seq;
    for (int k = 0; k < 60; ++k) seq += "CAAG";
    std::string report =
        FindExactRuns({seq}, {"a-name-longer-than-thirty-characters"}, 1, 'A', 2, 0, progress);
    std::string positions;
    for (int k = 0; k < 60; ++k) positions += (k ? "," : "") + std::to_string(4 * k + 1);
    EXPECT_NE(report.find("a-name-longer-than-thirty-char     240      60    " + positions + "\r\n"),
              std::string::npos);
    EXPECT_NE(report.find("Observed Total: 60\r\n"), std::string::npos);
}

// For x, with runs of two at 1 and three at 4, only the longer length is reported. The run of six
// in y exceeds the upper limit 4, so its line shows that limit with a count of 0 and no positions.
TEST(FindRunsInRange, LongestLengthThatOccurs) {
    RecordingProgress progress;
    std::string report =
        FindRunsInRange({"GAAGAAAG", "AAAAAAG", "GGGG"}, {"x", "y", "z"}, 3, 'A', 2, 4, 0, progress);
    EXPECT_EQ(report, kEq104 + "\r\n" + "SeqName                         SeqLen    ObsN LenCh  FindAt\r\n" +
                          kDash104 + "\r\n" + name30("x") + "       8       1     3  4\r\n" + name30("y") +
                          "       7       0     4  \r\n" + kEq104 + "\r\n");
    EXPECT_EQ(progress.values.back(), 0);
}

// Length 4 with the interruption at place 2, counted from 1, makes the pattern ANAA. In q, ATAA
// stands at 1 and AGAA at 6, and the lines follow the letters, G before T, not the positions.
TEST(FindInterruptedRuns, OneLinePerInterruptingLetter) {
    RecordingProgress progress;
    std::string report = FindInterruptedRuns({"GACAAG", "GATAAGAGAA", "ACA"}, {"p", "q", "tiny"}, 3, 'A', 4, 2,
                                             5, 1, progress);
    EXPECT_EQ(report, "Search for ANAA\r\n" + kEq108 + "\r\n" +
                          "SeqName                         SeqLen    ObsN Code  FindAt\r\n" +
                          std::string(108, '-') + "\r\n" + name30("p") + "       6       1    C  1\r\n" +
                          name30("q") + "      10       1    G  6\r\n" + name30("q") +
                          "      10       1    T  1\r\n" + kEq108 + "\r\nObserved Total: 3\r\n\r\n");
    EXPECT_EQ(progress.values.size(), 4u * 3u + 1u);  // every letter but the residue, then back to 0
}

// Length 12 with place 3 puts N after two A's; the 25 characters compared are the 11 of the
// opening words, the 12 of the pattern and the line end. The last argument is 0 here and 1 in the
// nucleotide test above, and W is found as an interrupting letter.
TEST(FindInterruptedRuns, HeaderShowsThePatternAndAminoAcidsUseTheirAlphabet) {
    RecordingProgress progress;
    std::string report = FindInterruptedRuns({"KAAWAAAAAAAAAK"}, {"prot"}, 1, 'A', 12, 3, 0, 0, progress);
    EXPECT_EQ(report.substr(0, 25), "Search for AANAAAAAAAAA\r\n");
    EXPECT_NE(report.find(name30("prot") + "      14       1    W  1\r\n"), std::string::npos);
}
