// The long runs of skews, codons, motifs and RNA structures: the search for
// the window size of the skews, CpG effects on codons, the codon indices,
// the motif sampler, hidden Markov models, weight matrices, palindromes, the
// perceptron, folds and structure distances.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/codonusage/ui/frmCodFreq.h"
#include "analysis/codonusage/ui/frmITE.h"
#include "analysis/genomics/ui/frmGCSkew.h"
#include "analysis/motifs/cpg/ui/frmCpG.h"
#include "analysis/motifs/gibbs/ui/frmGibbsSampler.h"
#include "analysis/motifs/hmm/HMMModel.h"
#include "analysis/motifs/hmm/ui/frmHMM.h"
#include "analysis/motifs/perceptron/ui/frmFeatureIDOption.h"
#include "analysis/motifs/perceptron/ui/frmInputTrainingData.h"
#include "analysis/motifs/perceptron/ui/frmPerceptron.h"
#include "analysis/motifs/perceptron/ui/frmTrainPerceptron.h"
#include "analysis/motifs/pwm/ui/frmPWM.h"
#include "analysis/motifs/ui/frmPalinOpt.h"
#include "analysis/motifs/ui/frmSeqContextMotif.h"
#include "analysis/structure/ui/frmRNAMFE.h"
#include "app/ui/stop/StopRoads.h"
#include "support/Descendants.h"
#include "support/ui/WindowDriving.h"
#include "tree/build/ui/frmDistOpt.h"

namespace korvi::app::stop_roads::motif_roads {
namespace {

// The codon section alone: the other two ask questions and run in a blink.
void RunCpGOfCodons(frmStart& main) {
    const StandardCode standard;
    test::WhenShown<motifs::frmCpG>([](motifs::frmCpG& w) {
        test::Control<QCheckBox>(w, "chkRA")->setChecked(false);
        test::Control<QCheckBox>(w, "chkFlanking")->setChecked(false);
        Go(w, "cmdRun");
    });
    main.runCommand("AnaCpG");
}

// The genes of the RSCU tables, pooled and each by itself.
const std::pair<std::string, int> kRSCU = {"src/analysis/codonusage/CodSeqUtil.cpp: ThrowIfCancelled(\"ReportRSCU\");",
                                           2};

// A codon index of every gene, by `command` from the codon-usage window
// with its defaults, under the Standard code.
void RunCodonIndex(frmStart& main, const char* command) {
    const StandardCode standard;
    EverySequence<analysis::codonusage::frmCodFreq>(main, command, "cmdDone");
}

// FASTA records of `count` random sequences of `length` letters from one
// draw, named by `stem`.
std::string RandomRecords(const char* stem, int count, std::size_t length) {
    const std::string letters = Letters("ACGT", static_cast<std::size_t>(count) * length);
    std::string records;
    for (int i = 0; i < count; ++i)
        records += ">" + std::string(stem) + std::to_string(i + 1) + "\n" +
                   letters.substr(static_cast<std::size_t>(i) * length, length) + "\n";
    return records;
}

// A model of 64 states that move to any other alike and emit the events x, y,
// z in shares of 1, 2 and 3 sixths in turn: every step of the recursions
// weighs 64 x 64 moves.
motifs::HMMModel ManyStates() {
    constexpr int kStates = 64;
    motifs::HMMModel model;
    model.lNumState = kStates;
    model.lNumSymbol = 3;
    for (int i = 0; i < kStates; ++i) model.sStateCode.emplace_back(1, static_cast<char>('0' + i));
    model.sSymbolCode = {"x", "y", "z"};
    model.dblTransProb.reset(kStates, kStates);
    model.dblEmitProb.reset(kStates, 3);
    for (int i = 0; i < kStates; ++i) {
        for (int j = 0; j < kStates; ++j) model.dblTransProb(i, j) = 1.0 / kStates;
        for (int k = 0; k < 3; ++k) model.dblEmitProb(i, k) = (1 + (i + k) % 3) / 6.0;
    }
    return model;
}

// The most probable path and the probability of a sequence of events under
// a model of many states loaded from its file, without the matrices of every
// step.
void RunHiddenMarkovModel(frmStart& main) {
    motifs::WriteHMMModelFile(RunningHost()->treeFile, ManyStates());
    test::WhenShown<motifs::frmHMM>([](motifs::frmHMM& w) {
        test::Click(w, "cmdLoadMat");
        test::Control<QCheckBox>(w, "chkOutMatrix")->setChecked(false);
        test::Control<QLineEdit>(w, "txtObsSeq")->setText(QString::fromStdString(Letters("xyz", 150000)));
        Go(w, "cmdRun");
    });
    main.runCommand("BioinfoHMMApply");
}

// Sites of the aligned sequences weighed against chance by many resamples,
// and the matrix run along every sequence of another set, which the file
// dialog answers with.
void RunWeightMatrix(frmStart& main) {
    test::WriteWholeFile(RunningHost()->treeFile, RandomRecords("other", 200, 80000));
    test::WhenShown<motifs::frmPWM>([](motifs::frmPWM& w) {
        test::Control<QCheckBox>(w, "chkScoreAnother")->setChecked(true);
        test::Control<QCheckBox>(w, "chkEvalSig")->setChecked(true);
        test::Control<QLineEdit>(w, "txtNumResample")->setText("200000");
        Go(w, "cmdRun");
    });
    main.runCommand("AnaPWM");
}

// Unaligned RNA sequences, as folds and structure distances take them.
sequence::SeqBuffer Unaligned(int count, int bases) {
    sequence::SeqBuffer b = BufferOf(test::Descendants(count, bases));
    b.bAligned = false;
    return b;
}

// Palindromes and stem-loops of every sequence, the distances of their
// profiles resampled; the matrices are for a tree (typed 1), which the tree
// window builds with its defaults once the run has ended. Its trees ask at
// every join of every replicate: four long sequences keep the Stop after a
// quarter of all polls in the palindromes' own loops.
void RunPalindromeTree(frmStart& main) {
    RunningHost()->choices.push_back(MsgResult::Yes);  // to proceed
    RunningHost()->typed = "1";
    test::WhenShown<motifs::frmPalinOpt>([](motifs::frmPalinOpt& w) {
        test::Click(w, "chkResample");
        test::Control<QLineEdit>(w, "txtNumResample")->setText("300");
        Go(w, "cmdOK");
    });
    const test::WindowWatch treeWindow(test::FirstShown<tree::frmDistOpt>,
                                       [](QWidget& options) { test::Click(options, "cmdDone"); });
    main.runCommand("PhyDistPalin");
}

// Opens the perceptron's entry `entry` and lets `answer` work the dialog it shows.
template <class Dialog>
void Answer(motifs::frmPerceptron& w, const char* entry, std::function<void(Dialog&)> answer) {
    test::WhenShown<Dialog>(std::move(answer));
    test::Control<QAction>(w, entry)->trigger();
}

// Training data for the perceptron: random sites against random ones,
// which no weights tell apart.
void OpenTrainingData(motifs::frmPerceptron& w) {
    const std::string positive = RunningHost()->treeFile + ".positive.fas";
    test::WriteWholeFile(positive, RandomRecords("site", 10000, 20));
    Answer<motifs::frmInputTrainingData>(w, "PerceptronOpenTraining", [positive](motifs::frmInputTrainingData& d) {
        test::Control<QLineEdit>(d, "txtPositive")->setText(QString::fromStdString(positive));
        test::Click(d, "optRandomNegative");
        test::Control<QLineEdit>(d, "txtNumNeg")->setText("10000");
        test::Click(d, "cmdRun");
    });
}

// Training of at most `iterations` iterations; `answer` clicks its Run.
void Train(motifs::frmPerceptron& w, const char* iterations,
           const std::function<void(QWidget&, const char*)>& answer) {
    Answer<motifs::frmTrainPerceptron>(w, "PerceptronTrain", [iterations, answer](motifs::frmTrainPerceptron& d) {
        test::Control<QLineEdit>(d, "txtMaxIteration")->setText(iterations);
        answer(d, "cmdRun");
    });
}

// The run in the perceptron's window that `work` starts. The user exits to
// keep the result in the main window, and closes the window after a stop.
// The perceptron's workspace outlives the window: the road empties it.
void InPerceptronWindow(frmStart& main, const std::function<void(motifs::frmPerceptron&)>& work) {
    test::WhenShown<motifs::frmPerceptron>([work](motifs::frmPerceptron& w) {
        work(w);
        if (!RunningHost()->seen.pressedAt) test::Control<QAction>(w, "Exit")->trigger();
    });
    main.runCommand("BioinfoPerceptron");
    motifs::frmPerceptron::Workspace() = {};
}

// Training goes on to its last iteration: no weights tell the sites apart.
void RunPerceptronTraining(frmStart& main) {
    InPerceptronWindow(main, [](motifs::frmPerceptron& w) {
        OpenTrainingData(w);
        Train(w, "2000", Go);
    });
}

// A perceptron trained a little scans the targets, which the file dialog
// answers with.
void RunPerceptronScan(frmStart& main) {
    test::WriteWholeFile(RunningHost()->treeFile, RandomRecords("target", 16, 100000));
    InPerceptronWindow(main, [](motifs::frmPerceptron& w) {
        OpenTrainingData(w);
        Train(w, "5", [](QWidget& d, const char* run) { test::Click(d, run); });
        test::Control<QAction>(w, "PerceptronOpenTarget")->trigger();
        // A cutoff above every score: the report stays short.
        Answer<motifs::frmFeatureIDOption>(w, "PerceptronApply", [](motifs::frmFeatureIDOption& d) {
            test::Control<QComboBox>(d, "cboStrand")->setCurrentIndex(1);
            test::Control<QComboBox>(d, "cboCritical")->setCurrentIndex(5);
            test::Control<QLineEdit>(d, "txtUserScore")->setText("1000000");
            Go(d, "cmdGo");
        });
    });
}

const std::pair<std::string, int> kFolding = {
    "src/analysis/structure/RnaFoldLib.cpp: void PollCancel(void*) { ThrowIfCancelled(\"FoldRNA\"); }", 1};

}  // namespace
}  // namespace korvi::app::stop_roads::motif_roads

namespace korvi::app::stop_roads {

const std::vector<StopRoad>& MotifRoads() {
    using namespace motif_roads;
    static const std::vector<StopRoad> roads = {
        {"SkewsWindowSizeSearch",
         {{"src/analysis/genomics/GenomeSkew.cpp: ThrowIfCancelled(\"GetSkew\");", 1}},
         [] { return BufferOf({Letters("ACGU", 20000000)}); },
         [](frmStart& main) {
             test::WhenShown<analysis::genomics::frmGCSkew>([](analysis::genomics::frmGCSkew& w) {
                 test::Click(w, "optOptimalWinsizeGC");
                 test::Control<QLineEdit>(w, "txtStepSize")->setText("1000");
                 Go(w, "cmdGo");
             });
             main.runCommand("GenomeAc");
         }},
        {"CpGEffectsOnCodons",
         {{"src/analysis/motifs/cpg/mDNAMethy.cpp: ThrowIfCancelled(\"DNAMethyNew\");", 1},
          {"src/analysis/motifs/cpg/mDNAMethy.cpp: ThrowIfCancelled(\"DNAMethyAllCod\");", 1}},
         [] { return Genes(300, 100000); },
         RunCpGOfCodons},
        // The codon usage of the genes pooled, and then with a table of the
        // codons of each gene.
        {"CodonUsageByRSCU",
         {kRSCU},
         [] { return Genes(300, 3000); },
         [](frmStart& main) { RunCodonIndex(main, "AnaCodUsageRSCU"); }},
        {"CodonUsageByRSCUOfEachGene",
         {kRSCU},
         [] { return Genes(300, 3000); },
         [](frmStart& main) {
             const StandardCode standard;
             EverySequence<analysis::codonusage::frmCodFreq>(main, "AnaCodUsageRSCU", "cmdDone", [](auto& w) {
                 test::Control<QCheckBox>(w, "chkDetailedOut")->setChecked(true);
             });
         }},
        {"CodonAdaptationIndex",
         {{"src/analysis/codonusage/CodSeqUtil.cpp: ThrowIfCancelled(in.w2 ? \"ReportCAIBySeq\" : \"ReportCAI\");", 1}},
         [] { return Genes(300, 3000); },
         [](frmStart& main) { RunCodonIndex(main, "AnaCodUsageCAI"); }},
        {"CodonAndAminoAcidAdaptationIndex",
         {{"src/analysis/codonusage/CodSeqUtil.cpp: ThrowIfCancelled(\"ReportCAAI\");", 1}},
         [] { return Genes(300, 3000); },
         [](frmStart& main) { RunCodonIndex(main, "AnaCodUsageCAAI"); }},
        {"IndexOfTranslationElongation",
         {{"src/analysis/codonusage/mGPR.cpp: ThrowIfCancelled(\"ComputeITE\");", 1}},
         [] { return Genes(300, 3000); },
         [](frmStart& main) {
             const StandardCode standard;
             RunWithDefaults<analysis::codonusage::frmITE>(main, "AnaCodonUsageITE", "cmdOK");
         }},
        // Unaligned genes are trimmed each to the whole codons of its own
        // frame before their bases are counted by codon position.
        {"BasesByCodonPositionOfUnalignedGenes",
         {{"src/sequence/ReadingFrame.cpp: ThrowIfCancelled(\"TrimSeqsToOwnFrame\");", 1}},
         [] { return Genes(300, 3000, false); },
         [](frmStart& main) { RunCodonIndex(main, "AnaCodUsageNucBysite"); }},
        {"GibbsSampler",
         {{"src/analysis/motifs/gibbs/GibbsSampler.cpp: ThrowIfCancelled(kSource);", 2}},
         [] { return BufferOf(test::Descendants(60, 10000)); },
         [](frmStart& main) {
             RunningHost()->choices.push_back(MsgResult::Yes);  // to proceed
             RunWithDefaults<motifs::frmGibbsSampler>(main, "BioinfoGibbs", "cmdRun");
         }},
        {"HiddenMarkovModel",
         {{"src/analysis/motifs/hmm/HMM.cpp: ThrowIfCancelled(source);", 1},
          {"src/analysis/motifs/hmm/HMM.cpp: if (t % kHmmProgressStride == 0) ThrowIfCancelled(\"ForwardLong\");", 1}},
         [] { return BufferOf({"A"}); },
         RunHiddenMarkovModel},
        {"PositionWeightMatrix",
         {{"src/analysis/motifs/pwm/PWMScoreSet.cpp: ThrowIfCancelled(\"ScoreAnotherSet\");", 1},
          {"src/analysis/motifs/pwm/PWMSignificance.cpp: if (r % 64 == 0) ThrowIfCancelled(\"TestPWMSignificance\");", 1}},
         [] { return BufferOf(test::Descendants(200, 12)); },
         RunWeightMatrix},
        {"PalindromeTree",
         {{"src/analysis/motifs/Palindrome.cpp: ThrowIfCancelled(\"PalindromeTree\");", 2}},
         [] { return Unaligned(4, 2500000); },
         RunPalindromeTree},
        {"PerceptronTraining",
         {{"src/analysis/motifs/perceptron/PerceptronTrain.cpp: if (progress.cancelRequested()) RaiseError(errnum::DialogCancelled, \"TrainPerceptron\");", 1}},
         [] { return BufferOf({"A"}); },
         RunPerceptronTraining},
        {"PerceptronScan",
         {{"src/analysis/motifs/perceptron/PerceptronScan.cpp: if (progress.cancelRequested()) RaiseError(errnum::DialogCancelled, \"ScanTarget\");", 1}},
         [] { return BufferOf({"A"}); },
         RunPerceptronScan},
        // One quick poll per sequence.
        {"MotifContexts",
         {{"src/analysis/motifs/SeqContext.cpp: ThrowIfCancelled(\"SeqContextMotif\");", 1}},
         [] { return Unaligned(600, 20000); },
         [](frmStart& main) {
             test::WhenShown<motifs::frmSeqContextMotif>([](motifs::frmSeqContextMotif& w) {
                 test::Click(w, "optMotif");
                 Go(w, "cmdRun");
             });
             main.runCommand("SeqMotifContext");
         }},
        // Longer sequences are folded only after a warning that they are slow.
        {"MinimumFreeEnergyFolds",
         {kFolding},
         [] { return Unaligned(150, 200); },
         [](frmStart& main) { RunWithDefaults<analysis::structure::frmRNAMFE>(main, "AnaRNAMFE", "cmdRun"); }},
        {"TreeOfStructureDistances",
         {kFolding, {"src/analysis/structure/RnaFoldLib.cpp: if (onCaller) ThrowIfCancelled(\"getDistMatCol\");", 1}},
         [] { return Unaligned(80, 120); },
         [](frmStart& main) { RunWithDefaults<tree::frmDistOpt>(main, "PhyPheneticsRNA", "cmdDone"); }},
    };
    return roads;
}

INSTANTIATE_TEST_SUITE_P(MotifsAndCodons, StopRoads, ::testing::ValuesIn(MotifRoads()), RoadName);

}  // namespace korvi::app::stop_roads
