// The long runs of the analyses that test and date trees: the molecular
// clock, tip dating, relative rates, saturation of codon positions, the
// binary likelihoods of trees and the outside programs.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/comparative/ui/frmCntML.h"
#include "app/ui/stop/StopRoads.h"
#include "phylo/clock/ui/frmClockLS.h"
#include "phylo/clock/ui/frmDatingLS.h"
#include "phylo/clock/ui/frmMLClockOptions.h"
#include "phylo/clock/ui/frmTipDatingLS.h"
#include "phylo/external/ui/PhylipWindow.h"
#include "phylo/external/ui/frmExternal.h"
#include "phylo/saturation/ui/frmRATest.h"
#include "phylo/saturation/ui/frmSSPlot.h"
#include "phylo/saturation/ui/frmSubSatur.h"
#include "seqio/buffer/DoSeqMult.h"
#include "seqio/buffer/MultSetData.h"
#include "seqio/buffer/MultSetFile.h"
#include "seqio/buffer/ui/frmMiscFile.h"
#include "seqio/buffer/ui/frmMultFileTask.h"
#include "support/Descendants.h"
#include "support/TempFolder.h"
#include "tree/view/ui/frmUserTree.h"

namespace korvi::app::stop_roads::analysis_roads {
namespace {

// Aligned sequences of a protein-coding gene: the codon analyses are offered
// for them only.
sequence::SeqBuffer CodingBufferOf(const std::vector<std::string>& seqs) {
    sequence::SeqBuffer b = BufferOf(seqs);
    b.sSeqType = "Standard";
    b.iReadingFrame = 1;
    b.bIsRNA = true;
    return b;
}

// The first, middle and last of a line of descendants: three sequences
// apart enough to share few columns.
std::vector<std::string> FarApart(const std::vector<std::string>& line) {
    return {line.front(), line[line.size() / 2], line.back()};
}

// Each sequence named with the year it was sampled in, a year apart.
sequence::SeqBuffer SampledInYears(const std::vector<std::string>& seqs) {
    sequence::SeqBuffer b = BufferOf(seqs);
    for (std::size_t i = 0; i < b.sSeqName.size(); ++i) b.sSeqName[i] += "@" + std::to_string(1990 + i);
    return b;
}

// A rooted tree over the buffer's names, each joining the ones before: the
// clock and the dating windows take a rooted tree from the file without
// asking the user to root it.
std::string RootedLadder(const std::vector<std::string>& names) {
    std::string tree = names.front();
    for (std::size_t i = 1; i < names.size(); ++i) tree = "(" + tree + "," + names[i] + ")";
    return tree + ";\n";
}

// The tree from the file, handed back by the tree editor as it is or with
// the age of the root's first child set.
template <class W>
void TakeTreeFromFile(W& w, bool calibrate) {
    test::WriteWholeFile(RunningHost()->treeFile, RootedLadder(sequence::tSeq().sSeqName));
    test::WhenShown<tree::frmUserTree>([calibrate](tree::frmUserTree& editor) {
        if (calibrate) editor.editor().SetCalibration(*editor.editor().MyRoot()->Children[0], 10);
        editor.findChild<QAction*>("FileExit")->trigger();
    });
    test::Click(w, "optUserTree");
}

// The clock and dating windows: the tree from the file, then `sets`
// bootstrapped data sets of JC69 distances.
template <class W>
void RunResampledOnFileTree(frmStart& main, const char* command, const char* sets, bool calibrate = false) {
    test::WhenShown<W>([sets, calibrate](W& w) {
        TakeTreeFromFile(w, calibrate);
        w.template findChild<QComboBox*>("cboNucAADis")->setCurrentIndex(2);
        test::Click(w, "chkResample");
        w.template findChild<QLineEdit*>("txtNumSet")->setText(sets);
        Go(w, "cmdDone");
    });
    main.runCommand(command);
}

// The relative rates of the first two sequences, the third their outgroup,
// with the codon models too.
void RunRelativeRates(frmStart& main) {
    test::WhenShown<phylo::frmRATest>([](phylo::frmRATest& w) {
        auto* sequences = w.findChild<QListWidget*>("List1");
        for (int row = 0; row < 2; ++row) {
            sequences->setCurrentRow(0);
            test::Click(w, "cmdShiftRight");
        }
        sequences->setCurrentRow(0);
        test::Click(w, "chkCodonToo");
        Go(w, "cmdDone");
    });
    main.runCommand("PhylRATest");
}

// `count` sets of `seqs` aligned sequences of `sites` sites each, named
// t1..t`seqs` in every set.
seqio::MultSetData SetsOf(int count, int seqs, int sites) {
    seqio::MultSetData sets;
    const std::vector<std::string> all = test::Descendants(count * seqs, sites);
    for (int k = 0; k < count; ++k)
        sets.vSeqSet.emplace_back(std::vector<std::string>(all.begin() + k * seqs, all.begin() + (k + 1) * seqs));
    sets.sSeqName = BufferOf(sets.vSeqSet.front().value()).sSeqName;
    sets.lNumSeqPerSet = seqs;
    sets.lSetSeqLen.assign(static_cast<std::size_t>(count), sites);
    sets.lNumSet = count;
    sets.bAligned = true;
    sets.bIsNuc = true;
    return sets;
}

// The user opens a file of data sets in the program's own format, chooses
// the job, and answers the windows that follow with `answer`. The record of
// the sets is the program's: it is put back as it was.
void RunSetsJobWith(frmStart& main, const seqio::MultSetData& sets, seqio::MultJob job,
                    const std::function<void()>& answer) {
    const seqio::MultSetData before = seqio::tMultSet();
    seqio::SaveMultSetBin(RunningHost()->treeFile, sets);
    test::WhenShown<seqio::frmMultFileTask>([job](seqio::frmMultFileTask& chooser) {
        auto* jobs = chooser.findChild<QComboBox*>("cboJob");
        jobs->setCurrentIndex(static_cast<int>(job));
        emit jobs->activated(jobs->currentIndex());
        test::Click(chooser, "cmdRun");
    });
    answer();
    main.runCommand("FileReadMultSetBin");
    seqio::tMultSet() = before;
}

// The same with one option window of type W, answered with `go`.
template <class W>
void RunSetsJob(frmStart& main, const seqio::MultSetData& sets, seqio::MultJob job, const char* go) {
    RunSetsJobWith(main, sets, job, [go] { test::WhenShown<W>([go](W& w) { Go(w, go); }); });
}

// The sets as FASTA files beside the fixture's tree file, one set a file.
std::vector<std::string> FastaFilesOf(const seqio::MultSetData& sets) {
    const std::filesystem::path folder = std::filesystem::path(RunningHost()->treeFile).parent_path();
    std::vector<std::string> files;
    for (std::size_t k = 0; k < sets.vSeqSet.size(); ++k) {
        std::string fasta;
        for (std::size_t i = 0; i < sets.sSeqName.size(); ++i)
            fasta += ">" + sets.sSeqName[i] + "\n" + (*sets.vSeqSet[k])[i] + "\n";
        files.push_back(folder / ("set" + std::to_string(k + 1) + ".fas"));
        test::WriteWholeFile(files.back(), fasta);
    }
    return files;
}

// Related sequences as binary characters: purines 0, pyrimidines 1.
sequence::SeqBuffer BinaryBufferOf(const std::vector<std::string>& seqs) {
    sequence::SeqBuffer b = BufferOf(seqs);
    for (std::string& s : b.sSeq)
        for (char& c : s) c = c == 'C' || c == 'T' ? '1' : '0';
    b.sSeqType = "Binary";
    return b;
}

// The ladder of the names, every branch 0.1 long: the binary likelihoods
// take trees with branch lengths only.
std::string LadderWithLengths(const std::vector<std::string>& names) {
    std::string tree = names.front() + ":0.1";
    for (std::size_t i = 1; i < names.size(); ++i) tree = "(" + tree + "," + names[i] + ":0.1):0.1";
    return tree + ";\n";
}

// The PHYLIP likelihood tree, chosen in the window of outside programs.
// Stopped, the program's window stays for another choice: the user closes
// it, which ends the command without a word.
void AnswerPhylipLikelihood() {
    test::WhenShown<phylo::external::PhylipWindow>([](phylo::external::PhylipWindow& w) {
        Go(w, "cmdOK");
        if (w.isVisible()) test::Click(w, "cmdCancel");
    });
    test::WhenShown<phylo::external::frmExternal>([](phylo::external::frmExternal& w) {
        auto* packages = w.findChild<QListWidget*>("lstPackage");
        QListWidgetItem* phylip = packages->findItems("PHYLIP", Qt::MatchExactly).front();
        QTest::mouseClick(packages->viewport(), Qt::LeftButton, {}, packages->visualItemRect(phylip).center());
        test::Click(w, "cmdRun");
    });
}

// A file of `species` species with `characters` continuous characters in
// the PHYLIP layout, read as "other data" and resampled `sets` times for
// the likelihood trees. The reading empties the sequence buffer: the user
// holds no sequences, and the road's buffer is put back afterwards.
void RunContinuousResampled(frmStart& main, int species, int characters, const char* sets) {
    std::string table = std::to_string(species) + " " + std::to_string(characters) + "\n";
    for (int i = 0; i < species; ++i) {
        std::string row = "s" + std::to_string(i + 1);
        row.resize(10, ' ');
        for (int j = 0; j < characters; ++j) row += " " + std::to_string(std::sin(i * 1.7 + j * 0.9) + 0.1 * i);
        table += row + "\n";
    }
    test::WriteWholeFile(RunningHost()->treeFile, table);
    test::WhenShown<seqio::frmMiscFile>([](seqio::frmMiscFile& w) {
        test::Click(w, "optMiscFile1");
        test::Click(w, "cmdOK");
    });
    test::WhenShown<analysis::comparative::frmCntML>([sets](analysis::comparative::frmCntML& w) {
        test::Click(w, "chkResample");
        w.findChild<QLineEdit*>("txtNumofDatasets")->setText(sets);
        Go(w, "cmdGo");
        if (w.isVisible()) test::Click(w, "cmdCancel");
    });
    const sequence::SeqBuffer kept = sequence::tSeq();
    sequence::tSeq() = {};
    main.runCommand("FileOpenOther");
    sequence::tSeq() = kept;
}

}  // namespace
}  // namespace korvi::app::stop_roads::analysis_roads

namespace korvi::app::stop_roads {

const std::vector<StopRoad>& AnalysisRoads() {
    using namespace analysis_roads;
    static const std::vector<StopRoad> roads = {
        {"SaturationPlotOfCodonPositions",
         {{"src/phylo/saturation/mSSPlot.cpp: ThrowIfCancelled(\"SSPlotCodonBased\");", 1},
          {"src/numeric/ThinPointsForScreen.cpp: ThrowIfCancelled(\"ThinPointsForScreen\");", 1}},
         [] { return CodingBufferOf(test::Descendants(450, 600)); },
         [](frmStart& main) {
             test::WhenShown<phylo::frmSSPlot>([](phylo::frmSSPlot& w) {
                 test::Click(w, "optCodonBased");
                 Go(w, "cmdDone");
             });
             main.runCommand("GraphSaturation");
         }},
        {"ResampledClockTest",
         {{"src/phylo/clock/ClockLS.cpp: ThrowIfCancelled(kSource);", 2}},
         [] { return BufferOf(test::Descendants(60, 1000)); },
         [](frmStart& main) { RunResampledOnFileTree<phylo::clock::frmClockLS>(main, "PhylMolClockLS", "200"); }},
        {"ResampledDatingOfNodes",
         {{"src/phylo/clock/DatingLS.cpp: ThrowIfCancelled(kDatingSource);", 2}},
         [] { return BufferOf(test::Descendants(60, 1000)); },
         [](frmStart& main) {
             RunResampledOnFileTree<phylo::clock::frmDatingLS>(main, "PhylDistDatingInternalNodeCalibration", "200",
                                                               true);
         }},
        {"ResampledTipDating",
         {{"src/phylo/clock/TipDatingLS.cpp: ThrowIfCancelled(kTipSource);", 2}},
         [] { return SampledInYears(test::Descendants(40, 1000)); },
         [](frmStart& main) {
             RunResampledOnFileTree<phylo::clock::frmTipDatingLS>(main, "PhylDistTipDating", "100");
         }},
        {"RelativeRates",
         {{"src/phylo/saturation/mCodRates.cpp: ThrowIfCancelled(\"FitRates\");", 1}},
         [] { return CodingBufferOf(FarApart(test::Descendants(61, 6000))); },
         RunRelativeRates},
        {"PrincipalComponentsOfSites",
         {{"src/numeric/KoNumRec.cpp: ThrowIfCancelled(\"JacobiEigen\");", 1}},
         [] { return BufferOf(test::Descendants(40, 60)); },
         [](frmStart& main) {
             // The command asks for the number of components only.
             RunningHost()->answerInput("2");
             RunningHost()->runStarts();
             main.runCommand("BioinfoMotifPCA");
         }},
        {"LikelihoodTreesOfDataSets",
         {{"src/phylo/ml/MLResampling.cpp: ThrowIfCancelled(\"RunMultSetML\");", 1}},
         [] { return BufferOf(test::Descendants(4, 10)); },
         [](frmStart& main) {
             RunSetsJob<phylo::frmDNAMLOpt>(main, SetsOf(4, 40, 500), seqio::MultJob::LikelihoodTrees, "cmdGo");
         }},
        {"SaturationOfDataSets",
         {{"src/phylo/saturation/mSubSatur.cpp: ThrowIfCancelled(\"SubSaturDataSets\");", 1}},
         [] { return BufferOf(test::Descendants(4, 10)); },
         [](frmStart& main) {
             RunSetsJob<phylo::frmSubSatur>(main, SetsOf(16, 64, 4000), seqio::MultJob::Saturation, "cmdGo");
         }},
        {"SaturationOfSequenceFiles",
         {{"src/phylo/saturation/mSubSatur.cpp: ThrowIfCancelled(\"SubSaturFiles\");", 1}},
         [] { return BufferOf(test::Descendants(4, 10)); },
         [](frmStart& main) {
             RunningHost()->sequenceFiles = FastaFilesOf(SetsOf(16, 64, 4000));
             test::WhenShown<phylo::frmSubSatur>([](phylo::frmSubSatur& w) {
                 test::Click(w, "chkMultFile");
                 Go(w, "cmdGo");
             });
             main.runCommand("AnaSubSatQel");
         }},
        {"LikelihoodRatioClockTest",
         {{"src/foundation/DOSOutput.cpp: ThrowIfCancelled(\"ExecuteConcurrently\");", 1}},
         [] { return BufferOf(test::Descendants(30, 3000)); },
         [](frmStart& main) {
             test::WhenShown<phylo::clock::frmMLClockOptions>([](phylo::clock::frmMLClockOptions& w) {
                 TakeTreeFromFile(w, false);
                 // The command's questions come before the run and are not its own.
                 RunningHost()->messages.clear();
                 Go(w, "cmdGo");
             });
             main.runCommand("PhylMolClockLRT");
         }},
        {"BinaryLikelihoodsOfTrees",
         {{"src/analysis/comparative/Minimisers.cpp: ThrowIfCancelled(\"SimplexMinLnL\");", 1}},
         [] { return BinaryBufferOf(test::Descendants(16, 1000)); },
         [](frmStart& main) {
             std::string trees;
             for (int copy = 0; copy < 40; ++copy) trees += LadderWithLengths(sequence::tSeq().sSeqName);
             test::WriteWholeFile(RunningHost()->treeFile, trees);
             RunningHost()->runStarts();
             main.runCommand("PhylMLBinary");
             // The command's note before it asks for the trees is not the run's.
             std::erase_if(RunningHost()->messages, [](const MessageBoxRequest& m) {
                 return m.text.starts_with("This function evaluates phylogenetic trees");
             });
         }},
        {"PhylipLikelihoodTree",
         {{"src/foundation/DOSOutput.cpp: ThrowIfCancelled(\"ExecuteCommand\");", 1}},
         [] { return BufferOf(test::Descendants(10, 400)); },
         [](frmStart& main) {
             AnswerPhylipLikelihood();
             main.runCommand("PhyRunExternal");
         }},
        {"PhylipLikelihoodTreesOfDataSets",
         {{"src/phylo/external/PhylipPlans.cpp: if (!stop_ && CancelRequested()) stop_ = true;", 1}},
         [] { return BufferOf(test::Descendants(4, 10)); },
         [](frmStart& main) {
             // The program's window takes the sets only when the buffer holds no sequences.
             const sequence::SeqBuffer kept = sequence::tSeq();
             sequence::tSeq() = {};
             RunSetsJobWith(main, SetsOf(4, 10, 400), seqio::MultJob::External, AnswerPhylipLikelihood);
             sequence::tSeq() = kept;
         }},
        {"ResampledContinuousCharacters",
         {{"src/analysis/comparative/CntMLRun.cpp: ThrowIfCancelled(\"RunContML\");", 1}},
         [] { return BufferOf(test::Descendants(4, 10)); },
         [](frmStart& main) { RunContinuousResampled(main, 12, 6, "100"); }},
    };
    return roads;
}

INSTANTIATE_TEST_SUITE_P(Analyses, StopRoads, ::testing::ValuesIn(AnalysisRoads()), RoadName);

}  // namespace korvi::app::stop_roads
