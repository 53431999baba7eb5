// The long runs over the sequences themselves: their codon view, their
// differences, the searches in them, and their reading from a UniGene file.

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "align/search/ui/frmExactMatch.h"
#include "align/search/ui/frmFASTA.h"
#include "app/commands/SeqFileCommands.h"
#include "app/ui/stop/StopRoads.h"
#include "seqio/buffer/ui/frmGetSeqType.h"
#include "sequence/composition/ui/frmNucDiff.h"
#include "sequence/ui/frmAnalyze5UTR.h"
#include "support/Descendants.h"
#include "support/TempFolder.h"

namespace korvi::app::stop_roads::sequence_roads {
namespace {

using sequence::SeqBuffer;

// The buffer of `seqs` as sequences of `type`, aligned or not.
SeqBuffer Typed(const std::vector<std::string>& seqs, const char* type, bool aligned) {
    SeqBuffer b = BufferOf(seqs);
    b.sSeqType = type;
    b.bAligned = aligned;
    if (type != std::string("NonProtein")) b.iReadingFrame = 1;
    return b;
}

// A file of the fixture's temp folder, beside the user trees.
std::string TempFile(const std::string& name) {
    const std::string& trees = RunningHost()->treeFile;
    return trees.substr(0, trees.rfind('/') + 1) + name;
}

// FASTA text of `seqs`, named q1..qN.
std::string Fasta(const std::vector<std::string>& seqs) {
    std::string text;
    for (std::size_t i = 0; i < seqs.size(); ++i) text += ">q" + std::to_string(i + 1) + "\n" + seqs[i] + "\n";
    return text;
}

// A UniGene file of `count` transcripts, each with its coding region.
std::string UniGene(int count, int length) {
    std::string text;
    int k = 0;
    for (const std::string& rna : test::Descendants(count, length))
        text += ">gnl|UG|Hs#S" + std::to_string(++k) + " transcript /cds=p(11," + std::to_string(length - 90) +
                ") /len=" + std::to_string(length) + "\n" + rna + "\n";
    return text;
}

// A command whose options are typed into boxes or answered as questions
// (`choices`), not set in a window: its run starts with the command.
void Started(const std::function<void()>& command, std::vector<MsgResult> choices = {},
             std::vector<std::string> typed = {}) {
    StopHost& host = *RunningHost();
    for (MsgResult choice : choices) host.choices.push_back(choice);
    for (std::string& text : typed) host.answerInput(std::move(text));
    host.runStarts();
    command();
}

void Started(frmStart& main, const char* command, std::vector<MsgResult> choices = {},
             std::vector<std::string> typed = {}) {
    Started([&main, command] { main.runCommand(command); }, std::move(choices), std::move(typed));
}

// A window of type W whose controls `choose` sets before `go` is clicked.
template <class W>
void Chosen(frmStart& main, const char* command, std::function<void(W&)> choose, const char* go) {
    test::WhenShown<W>([choose, go](W& w) {
        choose(w);
        Go(w, go);
    });
    main.runCommand(command);
}

void Type(QWidget& w, const char* box, const std::string& text) {
    w.findChild<QLineEdit*>(box)->setText(QString::fromStdString(text));
}

// The pair-wise deletion, which asks nothing before the run.
void PairWise(QWidget& w) { test::Click(w, "optDelete(1)"); }

// The first half of the sequences in the second set, the rest in the first.
void HalfInTheSecondSet(sequence::frmNucDiff& w) {
    PairWise(w);
    auto* left = w.findChild<QListWidget*>("List1");
    for (int i = 0; i < left->count(); ++i) left->item(i)->setSelected(i < left->count() / 2);
    test::Click(w, "cmdShiftRight");
}

// The census's key of a poll named by its source, with its count in the file.
std::pair<std::string, int> Poll(const char* file, const char* source, int count = 1) {
    return {std::string("src/") + file + ": ThrowIfCancelled(\"" + source + "\");", count};
}

// A coloured view's polls: its rows, the reading of its document and the
// display's layout of it.
const std::vector<std::pair<std::string, int>> kColoredViewPolls = {
    Poll("sequence/ColoredSeqViews.cpp", "ColoredSeqViews", 2), Poll("foundation/RichText.cpp", "ReadRtf"),
    Poll("foundation/ui/RichTextBox.cpp", "SetRichDocument")};

}  // namespace
}  // namespace korvi::app::stop_roads::sequence_roads

namespace korvi::app::stop_roads {

const std::vector<StopRoad>& SequenceRoads() {
    using namespace sequence_roads;
    static const std::vector<StopRoad> roads = {
        {"CodonView",
         {Poll("sequence/CodonView.cpp", "CodonView")},
         [] { return Typed(test::Descendants(300, 5000), "Standard", true); },
         [](frmStart& main) { Started(main, "SeqCodView", {}, {"20"}); }},
        {"ShineDalgarnoMatches",
         {Poll("sequence/UTR5.cpp", "UTR5")},
         [] { return Typed(test::Descendants(500, 4000), "NonProtein", true); },
         [](frmStart& main) {
             // A long rRNA end: many pieces of every length to look for.
             Chosen<sequence::frmAnalyze5UTR>(main, "Genome5UTR", [](sequence::frmAnalyze5UTR& w) {
                 Type(w, "txtRRNA", "GAUCACCUCCUUAGAUCACCUCCUUAGAUCACCUCCUUAG");
                 Type(w, "txtMaxMatchL", "14");
                 Type(w, "txtMinMatchL", "3");
             }, "cmdRun");
         }},
        {"RunsOfOneResidue",
         {Poll("foundation/PatternSearch.cpp", "PatternSearch")},
         [] { return Typed(test::Descendants(300, 5000), "NonProtein", false); },
         [](frmStart& main) { Started(main, "AnaPoly", {}, {"A,1-2000,0"}); }},
        {"ExactMatches",
         {{"src/align/search/mNucAAExactMatch.cpp: ThrowIfCancelled(kSource);", 1}},
         [] { return Typed(test::Descendants(200, 100000), "NonProtein", false); },
         [](frmStart& main) {
             Chosen<align::frmExactMatch>(main, "AlignExact", [](align::frmExactMatch& w) {
                 Type(w, "txtMotif", "ACGU");
                 Type(w, "txtMinSeqLen", "0");
             }, "cmdOK");
         }},
        {"MotifsAlongAGenome",
         {Poll("align/search/mNucAAExactMatch.cpp", "SeqMotif")},
         [] { return Typed(test::Descendants(1, 2000000), "NonProtein", false); },
         [](frmStart& main) {
             test::WriteWholeFile(RunningHost()->treeFile, Fasta(test::Descendants(400, 12)));
             Started(main, "SeqMotif", {MsgResult::Yes});
         }},
        {"NucleotideDifferencesOfChosenPairs",
         {Poll("sequence/composition/reports/NucDiffReport.cpp", "NucDiff", 2)},
         [] { return BufferOf(test::Descendants(100, 80000)); },
         [](frmStart& main) {
             Chosen<sequence::frmNucDiff>(main, "AnaNucDiffDetailed", [](sequence::frmNucDiff& w) {
                 PairWise(w);
                 test::Click(w, "cmdShiftRightAll");
             }, "cmdDone");
         }},
        {"NucleotideDifferencesOfAllPairs",
         {Poll("sequence/composition/reports/NucDiffReport.cpp", "NucDiff", 2)},
         [] { return BufferOf(test::Descendants(800, 25000)); },
         [](frmStart& main) { Chosen<sequence::frmNucDiff>(main, "AnaNucDiffDetailed", PairWise, "cmdDone"); }},
        {"NucleotideDifferencesBetweenTwoSets",
         {Poll("sequence/composition/reports/TwoSetComparison.cpp", "CompareTwoSets")},
         [] { return BufferOf(test::Descendants(100, 40000)); },
         [](frmStart& main) { Chosen<sequence::frmNucDiff>(main, "AnaTwoSets", HalfInTheSecondSet, "cmdDone"); }},
        {"CodingRegionsOfAUniGeneFile",
         {{"src/seqio/formats/ReadSeqFasta.cpp: ThrowIfCancelled(\"ParseUniGeneCDS\");", 1}},
         [] { return BufferOf(test::Descendants(4, 30)); },
         [](frmStart& main) {
             test::WriteWholeFile(RunningHost()->treeFile, UniGene(150000, 200));
             // Read to its end, the file's sequences are loaded as of the type proposed.
             if (RunningHost()->pressAfter == 0)
                 test::WhenShown<seqio::frmGetSeqType>([](seqio::frmGetSeqType& w) { test::Click(w, "cmdDone"); });
             Started([&main] { FileOpenSeqFile(main); }, {MsgResult::Yes}, {"1"});
         }},
        {"FastaSearchOfQueriesInAFile",
         {Poll("align/search/FastaRun.cpp", "AlignFASTA")},
         [] { return BufferOf(test::Descendants(500, 1000)); },
         [](frmStart& main) {
             const std::string queries = TempFile("queries.fas");
             test::WriteWholeFile(queries, Fasta(test::Descendants(50, 300)));
             Chosen<align::frmFASTA>(main, "AlignFASTA", [queries](align::frmFASTA& w) {
                 test::Click(w, "optType(2)");
                 Type(w, "txtFileName", queries);
                 auto* which = w.findChild<QComboBox*>("cboSeqIndOrAll");
                 which->setCurrentIndex(which->count() - 1);
             }, "cmdRun");
         }},
        // The coloured views: their rows are ready in a moment, and most of
        // the run is the display's layout of the coloured document.
        {"ColoredViewOfLongRows",
         kColoredViewPolls,
         [] { return BufferOf(test::Descendants(80, 3000)); },
         [](frmStart& main) { Started(main, "SeqViewBuffer"); }},
        {"ColoredViewInBlocks",
         kColoredViewPolls,
         [] { return BufferOf(test::Descendants(200, 2000)); },
         [](frmStart& main) { Started(main, "SeqViewPretty"); }},
    };
    return roads;
}

INSTANTIATE_TEST_SUITE_P(SequenceReports, StopRoads, ::testing::ValuesIn(SequenceRoads()), RoadName);

}  // namespace korvi::app::stop_roads
