// "Phylogenetics by pairwse alignment" from end to end: the questions, the
// pairwise-alignment parameter window, the distance-method window, the
// report with its scoring scheme, and the buffer as it was; nucleotide,
// amino-acid and codon data, aligned in full or on BLAST+ anchors; and
// several unaligned data sets through the same two windows.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>

#include <functional>
#include <random>

#include "align/pairwise/PairwiseAlnParam.h"
#include "align/pairwise/ui/frmPairwiseAlnParam.h"
#include "app/frmStart.h"
#include "foundation/WinAPI.h"
#include "seqio/buffer/MultSetData.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/ui/WindowDriving.h"
#include "tree/build/ui/frmDistOpt.h"

namespace korvi::app {
namespace {

using Strings = std::vector<std::string>;

// Works the modal windows as they come up, in order: each step names the
// window (its object name), what to do in it and the button that closes it.
struct ModalStep {
    std::string window;
    std::function<void(QWidget&)> look;
    std::string press;
};

void WorkModalWindows(std::vector<ModalStep> steps) {
    if (steps.empty()) return;
    const QString first = QString::fromStdString(steps.front().window);
    test::WhenModalNamed(first, [steps = std::move(steps)](QWidget& shown) {
        QPointer<QWidget> w = &shown;
        for (auto step = steps.begin(); step != steps.end(); ++step) {
            if (step->look) step->look(*w);
            // A window that a refusal keeps up takes its next step at once; any
            // other is waited for from this press on, before which it may show.
            const bool again = step + 1 != steps.end() && step[1].window == step->window;
            if (!again) WorkModalWindows({step + 1, steps.end()});
            w->findChild<QPushButton*>(QString::fromStdString(step->press))->click();
            if (!again) return;
            if (!w || !w->isVisible()) return WorkModalWindows({step + 1, steps.end()});
        }
    });
}

std::string RandomText(const std::string& letters, std::size_t n, std::mt19937& rng) {
    std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
    std::string s;
    for (std::size_t k = 0; k < n; ++k) s += letters[pick(rng)];
    return s;
}

// Five related, unaligned sequences: substitutions and a deletion or two.
Strings RelatedSeqs(const std::string& letters, std::size_t n, std::uint32_t seed, std::size_t unit = 1) {
    std::mt19937 rng(seed);
    const std::string root = RandomText(letters, n, rng);
    Strings out;
    std::uniform_real_distribution<double> u(0, 1);
    for (int k = 0; k < 5; ++k) {
        std::string s = root;
        for (char& c : s)
            if (u(rng) < 0.04 * (k + 1)) c = letters[static_cast<std::size_t>(u(rng) * static_cast<double>(letters.size()))];
        s.erase(unit * static_cast<std::size_t>(3 + 2 * k), unit * static_cast<std::size_t>(k % 3));
        out.push_back(s);
    }
    return out;
}

void LoadUnaligned(const Strings& seqs, const std::string& type, bool aligned = false) {
    using namespace sequence;
    ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    SeqBuffer& b = tSeq();
    b.lNumSeq = static_cast<std::int32_t>(seqs.size());
    b.sSeq = seqs;
    b.sSeqName.clear();
    for (std::size_t k = 0; k < seqs.size(); ++k) b.sSeqName.push_back("s" + std::to_string(k));
    b.lSeqLen = static_cast<std::int32_t>(seqs.front().size());
    b.bAligned = aligned;
    b.sSeqType = type;
    b.iReadingFrame = type == "NonProtein" || type == "AA" ? 0 : 1;
}

class PairwiseTreeCommand : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQApplication();
        window = std::make_unique<frmStart>();
        window->RichTextBox1()->setPlainText("before");
    }
    void TearDown() override {
        using namespace sequence;
        window.reset();
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    }
    std::string Display() const { return window->RichTextBox1()->toPlainText().toStdString(); }

    // The answers to the length questions of sequences this long.
    void AnswerLength(std::size_t longest, bool approximate) {
        const std::int32_t limit = align::FullAlignmentLimit(GetFreeMemory(), sequence::tSeq().sSeqType == "AA");
        if (static_cast<std::size_t>(limit) < longest)
            ui.answerMessage(MsgResult::OK);
        else if (static_cast<std::size_t>(std::nearbyint(limit / 2.0)) < longest)
            ui.answerMessage(approximate ? MsgResult::Yes : MsgResult::No);
    }

    // Runs the command through both windows with their defaults.
    void RunThroughBothWindows() {
        WorkModalWindows({{"frmPairwiseAlnParam", nullptr, "cmdDone"}, {"frmDistOpt", nullptr, "cmdDone"}});
        window->runCommand("PhyPairwise");
    }

    test::ScriptedHost ui;
    test::UseHost use{ui};
    std::unique_ptr<frmStart> window;
};

TEST_F(PairwiseTreeCommand, EachKindOfDataGivesATreeAndItsScoringScheme) {
    struct Case {
        std::string type;
        Strings seqs;
        const char* matrix;
        const char* model;
    };
    const Strings codons = [] {
        Strings s = RelatedSeqs("ACGU", 60, 5, 3);
        for (std::string& x : s) x = "AUG" + x.substr(0, x.size() / 3 * 3);
        s[1] += "UAA";  // a final stop codon: cut from the working copy only
        return s;
    }();
    for (const Case& c : {Case{"NonProtein", RelatedSeqs("ACGU", 80, 1), "Transition bias 2", "MLCompositeTN93"},
                          Case{"AA", RelatedSeqs("ACDEFGHIKLMNPQRSTVWY", 60, 2), "Blosum62", "PoissonP"},
                          Case{"Standard", codons, "Blosum62", "MLCompositeTN93"}}) {
        ui.messages.clear();
        ui.trees.clear();
        LoadUnaligned(c.seqs, c.type);
        const sequence::SeqBuffer before = sequence::tSeq();
        if (c.type == "Standard") {
            ui.answerMessage(MsgResult::Yes);  // align codon by codon
            ui.answerMessage(MsgResult::OK);   // the assumptions
        }
        ui.answerMessage(MsgResult::Yes);  // all pairwise alignments: proceed
        RunThroughBothWindows();
        const std::string report = Display();
        EXPECT_EQ(report.rfind("Tree caption: Phylogenetic tree from 5 unaligned sequences, based on the PhyPA", 0), 0u)
            << c.type << report;
        EXPECT_NE(report.find(std::string(c.model) + " distance"), std::string::npos) << c.type << report;
        EXPECT_NE(report.find("[1] Scoring scheme: "), std::string::npos) << report;
        EXPECT_NE(report.find("Gap extension penalty = "), std::string::npos) << report;
        EXPECT_NE(report.find(std::string("Match-mismatch matrix = ") + c.matrix), std::string::npos) << report;
        EXPECT_EQ(report.find("NaN"), std::string::npos);
        EXPECT_EQ(ui.trees.size(), 1u) << c.type;
        EXPECT_EQ(sequence::tSeq(), before) << c.type;
    }
}

// Two sequences make no tree: after the questions and the windows, one
// notice, and no error box after it.
TEST_F(PairwiseTreeCommand, TwoSequencesEndWithOneNotice) {
    LoadUnaligned({"ACGUUGCAAGCUAGCUAGGAUCC", "ACGUUGCAAGCUUGCUAGGAUCA"}, "NonProtein", true);
    ui.answerMessage(MsgResult::Yes);  // aligned: delete the gaps and go on
    ui.answerMessage(MsgResult::Yes);  // all pairwise alignments: proceed
    ui.answerMessage(MsgResult::OK);   // the notice
    RunThroughBothWindows();
    ASSERT_EQ(ui.messages.size(), 3u) << ui.messages.back().text;
    EXPECT_EQ(ui.messages[2].text.rfind("No function implemented for two unaligned sequences.", 0), 0u);
    EXPECT_EQ(Display(), "before");
}

TEST_F(PairwiseTreeCommand, LongSequencesAreAlignedOnBlastAnchors) {
    for (const std::string type : {"NonProtein", "Standard"}) {
        ui.messages.clear();
        ui.trees.clear();
        Strings seqs = RelatedSeqs("ACGU", 3400, 7, 3);
        if (type == "Standard")
            for (std::string& s : seqs) s = s.substr(0, s.size() / 3 * 3);
        LoadUnaligned(seqs, type);
        const sequence::SeqBuffer before = sequence::tSeq();
        AnswerLength(seqs.front().size(), true);
        if (type == "Standard") {
            ui.answerMessage(MsgResult::Yes);
            ui.answerMessage(MsgResult::OK);
        }
        ui.answerMessage(MsgResult::Yes);  // proceed
        ui.answerMessage(MsgResult::Yes);  // approximate alignment, asked again
        bool anchored = false;
        WorkModalWindows({{"frmPairwiseAlnParam", nullptr, "cmdDone"},
                          {"frmDistOpt",
                           [&anchored](QWidget&) { anchored = tree::frmDistOpt::State().tAnchors != nullptr; },
                           "cmdDone"}});
        window->runCommand("PhyPairwise");
        EXPECT_TRUE(anchored) << type;
        EXPECT_EQ(Display().rfind("Tree caption: Phylogenetic tree from 5 ", 0), 0u) << type << Display();
        EXPECT_EQ(ui.trees.size(), 1u);
        EXPECT_EQ(sequence::tSeq(), before);
        for (const auto& m : ui.messages) EXPECT_EQ(m.text.find("Error"), std::string::npos) << m.text;
    }
}

TEST_F(PairwiseTreeCommand, RefusalsAndCancelsLeaveBufferAndDisplay) {
    ui.answerMessage(MsgResult::OK);
    LoadUnaligned({"A"}, "NonProtein");
    sequence::tSeq().lNumSeq = 0;
    window->runCommand("PhyPairwise");
    EXPECT_EQ(ui.messages.back().text, "There is no sequence in KORVI. Read in a sequence file first.");

    // Aligned input: the gaps go from the working copy only, also on a cancel.
    LoadUnaligned({"ACG-UACGUA", "ACGGUACG-A", "ACGGUUCGUA"}, "NonProtein", true);
    const sequence::SeqBuffer before = sequence::tSeq();
    ui.answerMessage(MsgResult::Yes);  // delete the gaps
    ui.answerMessage(MsgResult::Yes);  // proceed
    WorkModalWindows({{"frmPairwiseAlnParam", nullptr, "cmdCancel"}});
    window->runCommand("PhyPairwise");
    EXPECT_EQ(ui.messages.at(ui.messages.size() - 2).text.rfind("Your sequences are aligned. This function is for "
                                                                "unaligned sequences.", 0),
              0u);
    EXPECT_EQ(sequence::tSeq(), before);
    EXPECT_EQ(Display(), "before");
    ui.answerMessage(MsgResult::No);
    window->runCommand("PhyPairwise");
    EXPECT_EQ(sequence::tSeq(), before);
}

// The boxes take gap penalties up to the largest whole number, but a pair of
// different lengths pays at least one opening: a score beyond 32 bits is
// refused naming the penalties, not the error box.
TEST_F(PairwiseTreeCommand, GapPenaltiesTooLargeForTheScoreAreRefused) {
    LoadUnaligned(RelatedSeqs("ACGU", 80, 1), "NonProtein");
    const sequence::SeqBuffer before = sequence::tSeq();
    ui.answerMessage(MsgResult::Yes);  // all pairwise alignments: proceed
    ui.answerMessage(MsgResult::OK);   // the refusal
    WorkModalWindows({{"frmPairwiseAlnParam",
                       [](QWidget& w) {
                           w.findChild<QLineEdit*>("txtGapOpen")->setText("2147483647");
                           w.findChild<QLineEdit*>("txtGapExtend")->setText("2147483647");
                       },
                       "cmdDone"},
                      {"frmDistOpt", nullptr, "cmdDone"},
                      {"frmDistOpt", nullptr, "cmdCancel"}});  // the refusal keeps Run usable
    window->runCommand("PhyPairwise");
    ASSERT_EQ(ui.messages.size(), 2u);
    const MessageBoxRequest& refusal = ui.messages[1];
    EXPECT_EQ(refusal.buttons, MsgButtons::OK) << refusal.text;
    EXPECT_NE(refusal.text.find("gap opening penalty 2147483647 and gap extension penalty 2147483647"),
              std::string::npos)
        << refusal.text;
    EXPECT_NE(refusal.text.find("Please choose smaller gap penalties"), std::string::npos) << refusal.text;
    EXPECT_EQ(Display(), "before");
    EXPECT_EQ(sequence::tSeq(), before);
}

TEST_F(PairwiseTreeCommand, SeveralUnalignedDataSetsGiveTheirConsensus) {
    const Strings one = RelatedSeqs("ACGU", 70, 11), two = RelatedSeqs("ACGU", 90, 12);
    seqio::tMultSet() = seqio::MultSetData{"sets.fas", {one, two}, {"a", "b", "c", "d", "e"}, 5, {70, 90}, 2};
    seqio::tMultSet().bAligned = false;
    std::int32_t open = 0, extend = 0, codeLen = 0;
    std::string code, name;
    numeric::Matrix table;
    WorkModalWindows({{"frmPairwiseAlnParam",
                       [](QWidget& w) { w.findChild<QComboBox*>("cboSubMat")->setCurrentIndex(0); },
                       "cmdDone"}});
    ASSERT_TRUE(align::frmPairwiseAlnParam::GetAlnParam(0, open, extend, code, codeLen, table, name));
    EXPECT_EQ(name, "Standard IUB");
    WorkModalWindows({{"frmDistOpt", nullptr, "cmdDone"}});
    tree::Done0Cancel1Error2 outcome = tree::Done0Cancel1Error2::Cancel;
    std::string sOut, sError, trees;
    ASSERT_TRUE(tree::frmDistOpt::RunDistUnalignMult(0, open, extend, code, codeLen, table, outcome, false, sOut,
                                                     sError, trees))
        << sError;
    EXPECT_EQ(sOut.rfind("Tree caption: Phylogenetic tree from 2 sets of sequences each with 5 unaligned", 0), 0u) << sOut;
    EXPECT_NE(sOut.find("Consensus tree"), std::string::npos);
    EXPECT_EQ(ui.trees.size(), 1u);
    seqio::tMultSet() = seqio::MultSetData{};
}

}  // namespace
}  // namespace korvi::app
