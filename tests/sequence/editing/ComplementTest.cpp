// Reverse complements of chosen sequences, and the chooser's item numbers;
// checked against seqkit and EMBOSS revseq.

#include <gtest/gtest.h>

#include <random>

#include "../SequenceTestSupport.h"
#include "foundation/StrUtil.h"
#include "sequence/editing/Complement.h"
#include "support/TempFolder.h"

namespace korvi::sequence {
namespace {

// Checks reverse complementing in place, first on a small buffer with values worked out by hand,
// then on 20 random sequences against two command-line programs. The second test writes the same
// input as FASTA, runs seqkit and revseq on it, and compares all three results after bringing them
// to one alphabet. The parsing of the chooser's numbered items and the refusal of amino-acid data
// are covered along the way.
TEST(Complement, ChosenSequencesInPlace) {
    SeqBuffer b;
    b.sSeq = {"ACGT-N", "AAAA", "CCGU"};
    b.sSeqName = {"one", "two", "three"};
    b.lNumSeq = 3;
    b.lSeqLen = 6;
    b.bAligned = true;
    // The indices are zero-based. "ACGT-N" reads backwards as "N-TGCA" and complements to
    // "N-ACGU": gap and N stand for themselves, and A gives U even though the input had T.
    // Sequence 1 was not chosen and stays.
    ComplementChosen(b, {0, 2});
    EXPECT_EQ(b.sSeq, (std::vector<std::string>{"N-ACGU", "AAAA", "ACGG"}));
    EXPECT_EQ(b.sSeqName[0], "one");
    EXPECT_TRUE(b.bAligned);

    // The number before the first dot, less one, is the index; leading zeros do no harm and later
    // dots belong to the name. A number of 0, one above the limit or no number at all gives -1.
    EXPECT_EQ(ChosenSeqIndex("010. name", 100), 9);
    EXPECT_EQ(ChosenSeqIndex("7. a.b.c", 9), 6);
    EXPECT_EQ(ChosenSeqIndex("10. x", 9), -1);
    EXPECT_EQ(ChosenSeqIndex("x. y", 9), -1);
    EXPECT_EQ(ChosenSeqIndex("0. y", 9), -1);

    b.sSeqType = "AA";
    EXPECT_NE(ComplementProblem(b), "");
    b.sSeqType = "NonProtein";
    EXPECT_EQ(ComplementProblem(b), "");
}

TEST(Complement, EqualsSeqkitAndRevseq) {
    // A fixed seed keeps the 20 sequences the same on every run.
    std::mt19937 rng(5);
    const std::string letters = "ACGTU-";
    SeqBuffer b;
    std::string fasta;
    for (int i = 0; i < 20; ++i) {
        std::string s;
        for (int k = 0; k < 300; ++k) s += letters[rng() % letters.size()];
        b.sSeq.push_back(s);
        b.sSeqName.push_back("s" + std::to_string(i));
        // The FASTA text has to be collected before ComplementChosen overwrites the sequences.
        fasta += ">s" + std::to_string(i) + "\n" + s + "\n";
    }
    b.lNumSeq = 20;
    std::vector<std::int32_t> all(20);
    for (int i = 0; i < 20; ++i) all[i] = i;
    ComplementChosen(b, all);

    test::TempFolder folder;
    test::WriteWholeFile(folder / "in.fa", fasta);
    // seqkit takes one alphabet at a time: it gets the data with T for U.
    std::string dna = fasta;
    for (char& c : dna)
        if (c == 'U') c = 'T';
    test::WriteWholeFile(folder / "dna.fa", dna);
    testing::RunOracle(
        {"/usr/bin/seqkit", "seq", "-r", "-p", "-w", "0", "-t", "dna", "-o", folder / "sk.fa", folder / "dna.fa"});
    testing::RunOracle({"/usr/bin/revseq", "-sequence", folder / "in.fa", "-outseq", folder / "rev.fa", "-auto"});
    // Each header opens a new entry and the lines after it are joined, so output wrapped over
    // several lines compares as one sequence.
    const auto sequencesOf = [](const std::string& text) {
        std::vector<std::string> seqs;
        for (const auto& line : SplitAt(text, "\n")) {
            if (line.empty()) continue;
            if (line[0] == '>') seqs.emplace_back();
            else if (!seqs.empty()) seqs.back() += line;
        }
        return seqs;
    };
    const std::vector<std::string> bySeqkit = sequencesOf(test::ReadWholeFile(folder / "sk.fa")), byRevseq = sequencesOf(test::ReadWholeFile(folder / "rev.fa"));
    // Asserted, because the loop below indexes both lists up to 19.
    ASSERT_EQ(bySeqkit.size(), 20u);
    ASSERT_EQ(byRevseq.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        std::string ours = b.sSeq[i];
        for (char& c : ours)
            if (c == 'U') c = 'T';  // ours is written in RNA letters
        std::string peer = bySeqkit[i], emboss = UpperAscii(byRevseq[i]);
        for (std::string* s : {&peer, &emboss})
            for (char& c : *s)
                if (c == 'U') c = 'T';
        EXPECT_EQ(ours, peer) << i;
        EXPECT_EQ(ours, emboss) << i;
    }
}

}  // namespace
}  // namespace korvi::sequence
