// The loops that poll the stop gate but end before its Stop shows, on more
// data than a user has: the counts of amino acids and of their neighbours,
// the translation of genes in their own frames, the GenBank index and the
// list of every rooted tree of a few sequences.

#include <QCheckBox>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ui/stop/StopRoads.h"
#include "seqio/databases/GBIndex.h"
#include "sequence/composition/ui/frmAAFreq.h"
#include "tree/model/ListTree.h"
#include "tree/model/Topology.h"

namespace korvi::app::stop_roads::quick_loops {
namespace {

using sequence::frmAAFreq;

// `count` proteins of `residues` residues each.
sequence::SeqBuffer Proteins(int count, int residues) {
    const std::string letters = Letters("ACDEFGHIKLMNPQRSTVWY", static_cast<std::size_t>(count) * residues);
    std::vector<std::string> seqs;
    for (int i = 0; i < count; ++i)
        seqs.push_back(letters.substr(static_cast<std::size_t>(i) * residues, static_cast<std::size_t>(residues)));
    sequence::SeqBuffer b = BufferOf(seqs);
    b.sSeqType = "AA";
    return b;
}

// A GenBank file of `records` records of `bases` bases each, laid out as
// GenBank writers lay it out.
std::string GenBankFile(int records, int bases) {
    const std::string dna = Letters("acgt", static_cast<std::size_t>(bases));
    std::string origin = "ORIGIN\n";
    char number[16];
    for (int at = 0; at < bases; at += 60) {
        std::snprintf(number, sizeof number, "%9d", at + 1);
        origin += number;
        for (int k = at; k < at + 60 && k < bases; k += 10) origin += " " + dna.substr(static_cast<std::size_t>(k), 10);
        origin += "\n";
    }
    origin += "//\n";
    std::string file;
    char locus[96];
    for (int r = 1; r <= records; ++r) {
        std::snprintf(locus, sizeof locus, "LOCUS       %-16s%12d bp    DNA     linear   BCT 01-JAN-2020\n",
                      ("GEN" + std::to_string(r)).c_str(), bases);
        file += std::string(locus) + "DEFINITION  Generated record.\nFEATURES             Location/Qualifiers\n" +
                "     source          1.." + std::to_string(bases) + "\n" + origin;
    }
    return file;
}

constexpr int kGenBankRecords = 500;
constexpr int kGenBankBases = 150000;

// The index of a GenBank file, as every reader of one makes it first.
void IndexGenBank(frmStart&) {
    const std::string file = RunningHost()->treeFile + ".gb";
    if (!std::filesystem::exists(file)) test::WriteWholeFile(file, GenBankFile(kGenBankRecords, kGenBankBases));
    seqio::GBIndex index;
    std::int64_t firstLength = 0;
    bool circular = false;
    RunningHost()->runStarts();
    ASSERT_TRUE(seqio::IndexGenBankFile(file, index, host().progress(), firstLength, circular));
    EXPECT_EQ(index.lNumLocus, kGenBankRecords);
}

constexpr int kListedTaxa = 7;

// Every rooted tree of the sequences, listed for parsimony to evaluate.
void ListRootedTrees(frmStart&) {
    std::string trees;
    RunningHost()->runStarts();
    tree::ListTrees(kListedTaxa, tree::TreeKind::Rooted, tree::CountRootedTrees(kListedTaxa), trees);
    EXPECT_FALSE(trees.empty());
}

}  // namespace
}  // namespace korvi::app::stop_roads::quick_loops

namespace korvi::app::stop_roads {

const std::vector<QuickLoop>& QuickLoops() {
    using namespace quick_loops;
    static const std::vector<QuickLoop> loops = {
        {{"AminoAcidFrequencies",
          {{"src/sequence/composition/AAFreqReport.cpp: ThrowIfCancelled(\"AAFreqReport\");", 1}},
          [] { return Proteins(300, 100000); },
          [](frmStart& main) { EverySequence<frmAAFreq>(main, "AnaAAFreq", "cmdDone"); }},
         "300 proteins of 100,000 residues, more than a proteome, counted",
         300},
        {{"NeighbouringAminoAcids",
          {{"src/sequence/composition/reports/NeighbourDependence.cpp: ThrowIfCancelled(\"RunNeighbourCount\");", 1}},
          [] { return Proteins(300, 100000); },
          [](frmStart& main) {
              EverySequence<frmAAFreq>(main, "AnaAAFreq", "cmdDone", [](frmAAFreq& w) {
                  test::Control<QCheckBox>(w, "chkNeighbor")->setChecked(true);
              });
          }},
         "300 proteins of 100,000 residues, more than a proteome, counted by pairs",
         300},
        // Unaligned genes are translated each in its best frame (the user
        // says that they do not all start with a whole start codon).
        {{"TranslationInOwnFrames",
          {{"src/sequence/ReadingFrame.cpp: ThrowIfCancelled(\"TranslateBuffer\");", 1}},
          [] { return Genes(250, 50000, false); },
          [](frmStart& main) {
              const StandardCode standard;
              RunningHost()->runStarts();
              main.runCommand("SeqAA");
          }},
         "250 unaligned genes of 50,000 codons, more than a genome's coding sequences, each translated in its "
         "best frame",
         250},
        {{"GenBankIndex",
          {{"src/seqio/databases/GBIndex.cpp: if (onCaller) ThrowIfCancelled(\"IndexGenBankFile\");", 1}},
          [] { return BufferOf({"ACGU"}); },
          IndexGenBank},
         "a GenBank file of 500 records of 150,000 bases (95 MB); a file that kept the index going would be "
         "gigabytes",
         1},
        // Eight or nine sequences are listed only after the user's Yes to
        // evaluating 135,135 or 2,027,025 trees, which the roads' user declines.
        {{"EveryRootedTree",
          {{"src/tree/model/ListTree.cpp: ThrowIfCancelled(\"ListTrees\");", 1}},
          [] { return BufferOf({"ACGU"}); },
          ListRootedTrees},
         "every rooted tree of 7 sequences (10,395), the most listed without a question",
         10395},
    };
    return loops;
}

INSTANTIATE_TEST_SUITE_P(Listed, OverBeforeTheStopShows, ::testing::ValuesIn(QuickLoops()), LoopName);

}  // namespace korvi::app::stop_roads
