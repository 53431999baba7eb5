// Sequence contexts: the worked AUG cases (AUGGCCAUG, Left = 3 and the real
// first letter), DNA written with T, the motif's skip rule, the 3'-end
// boundary, the _2 suffix, non-overlapping motifs, the report's parts, the
// files written on every run; and the occurrences and contexts against
// Python's re and slicing, and against seqkit's locate and subseq, on random
// sequences.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "analysis/motifs/SeqContext.h"
#include "foundation/DOSOutput.h"
#include "foundation/Host.h"
#include "support/CommandOutput.h"
#include "support/RunErrorChecks.h"
#include "support/TempFolder.h"

namespace korvi::motifs {
namespace {

class NoBar : public ProgressSink {
public:
    void setRange(double, double) override {}
    void setValue(double) override {}
};

class SeqContext : public ::testing::Test {
protected:
    SeqContextJob Job(std::int32_t left, std::int32_t right, const std::string& motif = {}, bool skip = false) {
        SeqContextJob job;
        job.sFile1 = dir / "first.fas";
        job.sFile2 = dir / "other.fas";
        job.Left = left;
        job.Right = right;
        job.sMotif = motif;
        job.bSkipFirst = skip;
        return job;
    }
    std::string Run(const std::vector<std::string>& seqs, const SeqContextJob& job) {
        std::vector<std::string> names;
        for (std::size_t k = 0; k < seqs.size(); ++k) names.push_back("s" + std::to_string(k));
        const auto n = static_cast<std::int32_t>(seqs.size());
        return job.sMotif.empty() ? ExtractAUGContext(seqs, names, n, job, bar) : ExtractMotifContext(seqs, names, n, job, bar);
    }
    std::string First() { return test::ReadWholeFile(dir / "first.fas"); }
    std::string Other() { return test::ReadWholeFile(dir / "other.fas"); }
    test::TempFolder dir;
    NoBar bar;
};

TEST_F(SeqContext, AugMode) {
    const std::string report = Run({"AUGGCCAUGAAACCCGGG", "AUGAUGCCAUGCC", "ATGGCCATGAAA"}, Job(5, 5));
    // s0: the AUG at 6 is the first, its context positions 1 to 13; s1: the
    // AUG at 3 is too close to the 5' end, the one at 8 too close to the 3' end.
    EXPECT_EQ(First(), ">s0_0 13 bases\r\nUGGCCAUGAAACC\r\n\r\n");
    EXPECT_EQ(Other(), "");
    EXPECT_EQ(report,
              "Extraction of sequence context for non-initiating AUGs.\r\n\r\n"
              "Only coding sequences starting with AUG are included in the analysis.\r\n"
              "The sequence context for the first non-initiating AUG has been saved to " + (dir / "first.fas") + "\r\n"
              "The following AUGs are too close to the 5'-end (SeqInd, SeqName, AUG_at):\r\n1 s1 3\n\r\n\r\n");
    // Left = 3: the AUG right after the initiating one is usable and its
    // context begins with the real first letter.
    Run({"AUGAUGCCCAUGCCCCCC"}, Job(3, 3));
    EXPECT_EQ(First(), ">s0_0 9 bases\r\nAUGAUGCCC\r\n\r\n");
    EXPECT_EQ(Other(), ">s0_1 9 bases\r\nCCCAUGCCC\r\n\r\n");
    // DNA written with T, and sequences too short to begin with AUG.
    EXPECT_NE(Run({"ATGATGCCC", "AU", ""}, Job(1, 1)).find("There is no sequence starting with AUG.\r\n"), std::string::npos);
    EXPECT_EQ(First(), "");
}

TEST_F(SeqContext, MotifMode) {
    const std::string M = "GUAUGU";
    // Left = 0 with the skip: the occurrence at 0 is not searched.
    Run({"GUAUGUAAGUAUGUCC", "CCGUAUGUCC"}, Job(0, 2, M, true));
    EXPECT_EQ(First(), ">s0_0 8 bases\r\nGUAUGUCC\r\n>s1_0 8 bases\r\nGUAUGUCC\r\n\r\n");
    // Left = 2: the occurrence at 0 is too close to the 5' end, so the next one is _1.
    std::string report = Run({"GUAUGUAAGUAUGUCC"}, Job(2, 2, M));
    EXPECT_EQ(First(), ">s0_1 10 bases\r\nAAGUAUGUCC\r\n\r\n");
    EXPECT_NE(report.find("are too close to the 5'-end (SeqInd, SeqName, Motif_at):\r\n0 s0 0\n\r\n\r\n"), std::string::npos);
    // The 3' boundary: N = 20, Right = 2: at 12 usable, at 13 too close.
    const std::string base(20, 'C');
    auto at = [&](std::size_t p) { return std::string(base).replace(p, 6, M); };
    Run({at(12)}, Job(1, 2, M));
    EXPECT_EQ(First(), ">s0_0 9 bases\r\nCGUAUGUCC\r\n\r\n");
    report = Run({at(1) , at(1).replace(13, 6, M)}, Job(1, 2, M));
    EXPECT_EQ(First(), ">s0_0 9 bases\r\nCGUAUGUCC\r\n>s1_0 9 bases\r\nCGUAUGUCC\r\n\r\n");
    EXPECT_EQ(Other(), "");  // s1's second occurrence (at 13) is too close, and no other is written
    EXPECT_EQ(report.find("3'-end"), std::string::npos);  // its list goes only with the other file's statement
    // _2: the first two occurrences too close to the 5' end; AA in AAAA at 0 and 2 only.
    report = Run({"AAAAGGAAGG"}, Job(3, 1, "AA"));
    EXPECT_EQ(First(), ">s0_2 6 bases\r\nAGGAAG\r\n\r\n");
    EXPECT_NE(report.find("0 s0 0\n0 s0 2\n"), std::string::npos) << report;
    // Other records, with a 3'-end list in the order found from the end.
    report = Run({"ACGUACGUACGUAC"}, Job(1, 2, "ACG"));
    EXPECT_EQ(Other(), ">s0_2 6 bases\r\nUACGUA\r\n\r\n");
    EXPECT_EQ(report,
              "Extraction of sequence context flanking motif ACG\r\n\r\n"
              "The sequence context flanking the first ACG has been saved to " + (dir / "first.fas") + "\r\n"
              "The following ACG are too close to the 5'-end (SeqInd, SeqName, Motif_at):\r\n0 s0 0\n\r\n\r\n"
              "The sequence context flanking motif ACG has been saved to " + (dir / "other.fas") + "\r\n");
    // Amino acids are titled " AA".
    SeqContextJob aa = Job(1, 1, "KR");
    aa.bIsAA = true;
    Run({"MKRL"}, aa);
    EXPECT_EQ(First(), ">s0_0 4 AA\r\nMKRL\r\n\r\n");
}

TEST_F(SeqContext, Refusals) {
    EXPECT_EQ(ContextFlankProblem(-1, 5), "Number of flanking nucleotides must be 0 or positive.");
    EXPECT_EQ(ContextFlankProblem(5, -1), "Number of flanking nucleotides must be 0 or positive.");
    EXPECT_EQ(ContextFlankProblem(0, 0), "The result would be uninformative if you do not include any flanking sequences.");
    EXPECT_EQ(ContextFlankProblem(0, 1), "");
    SeqContextJob job = Job(1, 1);
    EXPECT_EQ(ContextFileProblem(job), "");
    job.sFile2 = dir / "missing/other.fas";
    EXPECT_NE(ContextFileProblem(job).find("does not exist"), std::string::npos);
    job.sFile2.clear();
    EXPECT_NE(ContextFileProblem(job), "");
    EXPECT_REFUSAL(ExtractMotifContext({"A"}, {"a"}, 1, Job(1, 1), bar), errnum::InvalidCall);
}

// ---- Python --------------------------------------------------------------------

TEST_F(SeqContext, ContextsEqualPythonSlices) {
    std::mt19937 rng(31);
    std::vector<std::string> seqs;
    for (int k = 0; k < 200; ++k) {
        std::string s(20 + rng() % 120, ' ');
        for (char& c : s) c = "ACGU"[rng() % 4];
        if (k % 2) s.replace(0, 3, "AUG");
        seqs.push_back(s);
    }
    const std::string script = R"(
import re, sys
left, right, motif = int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
first, other = [], []
for i, s in enumerate(open(sys.argv[1]).read().split()):
    if motif == "AUG":
        if not s.startswith("AUG"): continue
        searched = " " + s[1:]
    else:
        searched = s
    hits = [m.start() for m in re.finditer(re.escape(motif), searched)]
    usable = [e for e, p in enumerate(hits) if p >= left and p + len(motif) + right <= len(s)]
    if not usable or usable[0] != next(e for e, p in enumerate(hits) if p >= left): continue
    last = max(usable)
    for e in range(usable[0], last + 1):
        p = hits[e]
        (first if e == usable[0] else other).append(f">s{i}_{e} {left + len(motif) + right} bases\r\n{s[p - left:p + len(motif) + right]}")
for records in (first, other):
    print("\r\n".join(records) + ("\r\n\r\n" if records else "") + "|", end="")
)";
    std::ofstream(dir / "oracle.py") << script;
    {
        std::ofstream all(dir / "seqs.txt");
        for (const auto& s : seqs) all << s << "\n";
    }
    for (const auto& [left, right, motif] : {std::tuple{5, 5, std::string("AUG")}, std::tuple{2, 7, std::string("GC")},
                                             std::tuple{0, 3, std::string("ACA")}}) {
        Run(seqs, Job(left, right, motif == "AUG" ? "" : motif));
        DOSOutput dos;
        std::string err, out;
        ASSERT_TRUE(dos.ExecuteCommand({{"/usr/bin/python3", dir / "oracle.py", dir / "seqs.txt", std::to_string(left),
                                         std::to_string(right), motif}},
                                       err, true, out))
            << err;
        EXPECT_EQ(First() + "|" + Other() + "|", out) << motif;
    }
}

// ---- seqkit --------------------------------------------------------------------

// Which occurrences a run writes, and where each context lies, follow from
// seqkit's occurrences of ATG and GC (neither overlaps itself, so seqkit's
// overlapping search finds what the extraction's search finds); seqkit's
// subseq then cuts every context from the DNA file, to be compared with the
// files the extraction wrote.
TEST_F(SeqContext, OccurrencesAndContextsEqualSeqkitLocateAndSubseq) {
    std::mt19937 rng(47);
    std::vector<std::string> seqs;
    {
        std::ofstream fasta(dir / "seqs.fa");
        for (int k = 0; k < 150; ++k) {
            std::string s(10 + rng() % 90, ' ');
            for (char& c : s) c = "ACGU"[rng() % 4];
            if (k % 2) s.replace(0, 3, "AUG");
            seqs.push_back(s);
            for (char& c : s) c = c == 'U' ? 'T' : c;
            fasta << ">s" << k << "\n" << s << "\n";
        }
    }
    std::map<std::pair<std::string, std::string>, std::vector<std::size_t>> starts;  // (pattern, sequence)
    std::istringstream located(test::CommandOutput("seqkit locate -P -p ATG -p GC " + dir / "seqs.fa"));
    std::string line;
    std::getline(located, line);
    while (std::getline(located, line)) {
        std::istringstream fields(line);
        std::string seqID, name, pattern, strand;
        std::size_t start = 0;
        fields >> seqID >> name >> pattern >> strand >> start;
        starts[{pattern, seqID}].push_back(start - 1);
    }
    struct Mode {
        std::string motif;
        std::int32_t left, right;
    };
    const Mode modes[] = {{"AUG", 5, 5}, {"GC", 2, 7}};
    std::string bed;
    std::vector<std::string> tags;  // motif:first or motif:other, then the record's name
    for (const Mode& mode : modes)
        for (std::size_t k = 0; k < seqs.size(); ++k) {
            const std::string id = "s" + std::to_string(k);
            std::vector<std::size_t> p = starts[{mode.motif == "AUG" ? "ATG" : mode.motif, id}];
            if (mode.motif == "AUG") {
                if (seqs[k].rfind("AUG", 0) != 0) continue;
                p.erase(p.begin());  // the initiating AUG
            }
            const std::size_t Lm = mode.motif.size(), L = mode.left, R = mode.right;
            std::size_t e = 0;
            while (e < p.size() && p[e] < L) ++e;
            for (const std::size_t first = e; e < p.size() && p[e] + Lm + R <= seqs[k].size(); ++e) {
                tags.push_back(mode.motif + (e == first ? ":first:" : ":other:") + id + "_" + std::to_string(e));
                bed += id + "\t" + std::to_string(p[e] - L) + "\t" + std::to_string(p[e] + Lm + R) + "\t" +
                       tags.back() + "\n";
            }
        }
    test::WriteWholeFile(dir / "contexts.bed", bed);
    std::map<std::string, std::string> context;  // by tag
    std::istringstream cut(
        test::CommandOutput("seqkit subseq -w 0 --bed " + dir / "contexts.bed" + " " + dir / "seqs.fa"));
    while (std::getline(cut, line) && std::getline(cut, context[line.substr(line.find(' ') + 1)])) {
    }
    std::map<std::string, std::string> expected;  // by motif:first or motif:other
    for (const std::string& tag : tags) {
        const auto colon = tag.find(':', tag.find(':') + 1);
        std::string seq = context[tag];
        for (char& c : seq) c = c == 'T' ? 'U' : c;
        expected[tag.substr(0, colon)] +=
            ">" + tag.substr(colon + 1) + " " + std::to_string(seq.size()) + " bases\r\n" + seq + "\r\n";
    }
    for (const Mode& mode : modes) {
        Run(seqs, Job(mode.left, mode.right, mode.motif == "AUG" ? "" : mode.motif));
        for (const auto& [which, written] : {std::pair{":first", First()}, std::pair{":other", Other()}}) {
            const std::string records = expected[mode.motif + which];
            EXPECT_NE(records, "") << mode.motif << which;
            EXPECT_EQ(written, records + "\r\n") << mode.motif << which;
        }
    }
}

}  // namespace
}  // namespace korvi::motifs
