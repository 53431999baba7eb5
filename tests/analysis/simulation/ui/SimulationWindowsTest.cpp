// The simulation window and the many-data-set tree window, driven through
// their controls with the scripted Host.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

#include <QTextEdit>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "analysis/simulation/EvolverCalls.h"
#include "analysis/simulation/SimuInput.h"
#include "analysis/simulation/ui/frmEvolver.h"
#include "analysis/simulation/ui/frmSeqMult.h"
#include "app/commands/SeqFileCommands.h"
#include "app/frmStart.h"
#include "foundation/FileUtil.h"
#include "foundation/Random.h"
#include "seqio/buffer/MultSetData.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "seqio/buffer/ui/frmGetSeqType.h"
#include "sequence/GenCode.h"
#include "sequence/SeqBuffer.h"
#include "support/Installed.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/MenuRun.h"
#include "support/ui/WindowDriving.h"

namespace korvi::analysis::simulation {
namespace {

using test::Click;
using test::Control;

std::string Text(QWidget& w, const char* name) { return Control<QLineEdit>(w, name)->text().toStdString(); }
// `setText` puts in any text, even one a validator would stop at the keyboard, which lets the
// tests reach the window's own checks. It raises `textChanged` but not `textEdited`.
void Type(QWidget& w, const char* name, const char* text) { Control<QLineEdit>(w, name)->setText(text); }
std::string FreqBox(QWidget& w) { return Control<QPlainTextEdit>(w, "txtFreq")->toPlainText().toStdString(); }

// Gives each test a scripted host, a folder with a small tree and a fixed seed for the program's
// random numbers. The record of simulated sets is shared by the whole process, so it is copied
// before the test and put back afterwards; otherwise sets left by one test would be there for the
// next.
class SimulationWindows : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQApplication();
        Random::global().seed(5);
        // The line break inside the tree is deliberate test input, as a Newick tree may run over
        // several lines. Its lengths add up to 0.1 + 0.2 + 0.3 + 0.4 + 0.05 = 1.05, the sum the
        // window's box is checked against.
        test::WriteWholeFile(folder / "four.nhm", "(A:0.1,B:0.2,\n(C:0.3,D:0.4):0.05);\n");
        saved_ = seqio::tMultSet();
    }
    void TearDown() override { seqio::tMultSet() = saved_; }

    // The record holds one set of four short RNA sequences, w to z.
    static void OneSetOfFour() {
        seqio::MultSetData& record = seqio::tMultSet();
        // Emptied first, so that fields not set below hold their defaults instead of values from
        // an earlier run. The counts are kept beside the vectors and must agree with them: one
        // set, four names, four sequences, ten sites in each.
        record = {};
        record.vSeqSet = {std::vector<std::string>{"ACGUACGUAC", "ACGUACGUAA", "ACGAACGUAC", "UCGUACGUAC"}};
        record.sSeqName = {"w", "x", "y", "z"};
        record.lNumSeqPerSet = 4;
        record.lSetSeqLen = {10};
        record.lNumSet = 1;
    }

    test::ScriptedHost ui;
    // Must follow `ui`, which it refers to, so that it is destroyed first.
    test::UseHost use{ui};
    test::TempFolder folder;

private:
    seqio::MultSetData saved_;
};

TEST_F(SimulationWindows, NoSequencesThenATreeFileThenOneNucleotideSet) {
    // A type of 1 with no sequences: the window opens on the first tab with its defaults.
    std::int32_t type = 1, n = 0, len = 0, sets = 0;
    std::vector<std::string> seqs, names;
    std::string out = "kept";
    ui.answerMessage(MsgResult::OK);
    test::WhenShown<frmEvolver>([&](frmEvolver& w) {
        EXPECT_EQ(Control<QTabBar>(w, "TabStrip1")->currentIndex(), 0);
        EXPECT_EQ(Text(w, "txtNumSeq"), "10");
        EXPECT_EQ(Text(w, "txtSeqLen"), "1000");
        EXPECT_EQ(Text(w, "txtNumSet"), "10");
        EXPECT_EQ(FreqBox(w), "A 0.25\nC 0.25\nG 0.25\nT 0.25\n");
        EXPECT_EQ(Control<QComboBox>(w, "cboModel0")->currentText(), "TN93");
        // Without a tree Done must refuse and stay, which uses up the one queued answer. Cancel
        // then ends the call.
        Control<QPushButton>(w, "cmdDone")->click();  // no tree yet: the window stays
        EXPECT_TRUE(w.isVisible());
        Control<QPushButton>(w, "cmdCancel")->click();
    });
    EXPECT_FALSE(frmEvolver::GetSimuSeq(type, n, len, seqs, names, sets, out));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Please either input a tree from a file or create a new tree.");
    // The type went in as 1 and is 0 even after the cancel, while the report text is left as it
    // was.
    EXPECT_EQ(type, 0);
    EXPECT_EQ(out, "kept");

    ui.answerFile(folder / "four.nhm");
    test::WhenShown<frmEvolver>([&](frmEvolver& w) {
        Click(w, "optTree0");
        EXPECT_EQ(Text(w, "txtTreeLen"), "1.05");
        // Loading the tree replaces the default count of 10 by the number of its leaves, and the
        // length box takes the sum of its branches.
        EXPECT_EQ(Text(w, "txtNumSeq"), "4");
        Type(w, "txtSeqLen", "250");
        Type(w, "txtNumSet", "1");
        Control<QPushButton>(w, "cmdDone")->click();
    });
    ASSERT_TRUE(frmEvolver::GetSimuSeq(type, n, len, seqs, names, sets, out));
    EXPECT_EQ(sets, 1);
    // The type returned is the tab's index plus one: 1 for the first tab here, 3 for the third
    // below. A single set comes back in `seqs`, its names made up as S1 to S4 instead of the A to
    // D in the tree file.
    EXPECT_EQ(type, 1);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(len, 250);
    EXPECT_EQ(names, (std::vector<std::string>{"S1", "S2", "S3", "S4"}));
    ASSERT_EQ(seqs.size(), 4u);
    EXPECT_EQ(seqs[3].find_first_not_of("ACGU"), std::string::npos);

    // The tree stays for the next showing; a codon length not divisible by 3
    // comes back as whole codons.
    n = 0;
    // No file answer is queued and `optTree0` is not clicked, so this run succeeds only if the
    // tree read in the showing before is still held. The number of sequences is typed by hand to
    // match its four leaves.
    test::WhenShown<frmEvolver>([&](frmEvolver& w) {
        Control<QTabBar>(w, "TabStrip1")->setCurrentIndex(2);
        // The tab is moved and its click handler then called directly with the same index. The two
        // have to agree, or the page shown and the page the window works with could differ.
        w.TabStrip1_Click(2);
        // Even codon frequencies over all 64 codons: 1/64 = 0.015625, shown with five decimals.
        EXPECT_NE(FreqBox(w).find(" 0.01563"), std::string::npos);
        Type(w, "txtNumSeq", "4");
        Type(w, "txtSeqLen", "301");
        Type(w, "txtNumSet", "1");
        Control<QPushButton>(w, "cmdDone")->click();
    });
    ASSERT_TRUE(frmEvolver::GetSimuSeq(type, n, len, seqs, names, sets, out));
    EXPECT_EQ(type, 3);
    // 301 sites hold 100 whole codons and one site over, so 300 come back, both as the length and
    // in the sequence itself.
    EXPECT_EQ(len, 300);
    EXPECT_EQ(seqs[0].size(), 300u);
}

TEST_F(SimulationWindows, ATreeFileWithALengthThatIsNotAFiniteNumberOrIsNegativeIsRefused) {
    const std::string data = KORVI_TEST_DATA "/nonfinite/";
    const struct {
        const char* file;
        const char* why;
    } cases[] = {
        {"simtree-one-nan-length.nwk", "The branch length \"nan\" is not a finite number."},
        {"simtree-nan-inf-negative-lengths.nwk", "The branch length \"nan\" is not a finite number."},
        {"simtree-overflow-length.nwk", "The branch length \"1e999\" is not a finite number."},
        // evolver reads "0x1A" as 26: the tree it would simulate is not the one the box sums.
        {"simtree-09-trail.nwk", "The branch length \"0.2x\" is not a finite number."},
        {"simtree-10-hex.nwk", "The branch length \"0x1A\" is not a finite number."},
        {"simtree-11-twodots.nwk", "The branch length \"0.2.5\" is not a finite number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Emptied for each file, so that the first message is this file's refusal and not one from
        // an earlier turn.
        ui.messages.clear();
        ui.answerFile(data + c.file);
        ui.answerMessage(MsgResult::OK);  // the refusal
        ui.answerMessage(MsgResult::OK);  // no tree yet
        std::int32_t type = 1, n = 0, len = 0, sets = 0;
        std::vector<std::string> seqs, names;
        std::string out = "kept";
        test::WhenShown<frmEvolver>([&](frmEvolver& w) {
            // Whatever the box shows before the file is chosen is the value to keep. Reading it
            // first makes the check independent of what an earlier turn or the window's defaults
            // put there.
            const std::string length = Text(w, "txtTreeLen");
            Click(w, "optTree0");
            EXPECT_EQ(Text(w, "txtTreeLen"), length);  // the box does not take the file's sum
            Control<QPushButton>(w, "cmdDone")->click();  // still no tree: the window stays
            Control<QPushButton>(w, "cmdCancel")->click();
        });
        EXPECT_FALSE(frmEvolver::GetSimuSeq(type, n, len, seqs, names, sets, out));
        ASSERT_GE(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].buttons, MsgButtons::OK);
        EXPECT_EQ(ui.messages[0].text, "The tree of the file " + data + c.file + " cannot be used. " + c.why);
        EXPECT_EQ(out, "kept");
    }
    // A negative length, once the others are good.
    std::string why;
    // The check is called directly here. It returns false and puts the reason in `why`, quoting
    // the length as it was written.
    EXPECT_FALSE(NumberTreeLeaves("(a:1,b:inf,c:1);", why));
    EXPECT_EQ(why, "The branch length \"inf\" is not a finite number.");
    EXPECT_FALSE(NumberTreeLeaves("(a:1,b:1,c:-5,d:1);", why));
    EXPECT_EQ(why, "The branch length \"-5\" is negative.");
    // Too small is not refused the way too large is: 1e-999 underflows to 0, which is a valid
    // length, while 1e999 above overflows to infinity. A length of 0 and a leaf with no length at
    // all are accepted too.
    EXPECT_TRUE(NumberTreeLeaves("(a:1,b:1e-999,c:0,d);", why)) << why;
}

TEST_F(SimulationWindows, HostileTreeFilesAreRefusedSayingWhatIsWrong) {
    const std::string data = KORVI_TEST_DATA "/hostile/";
    const struct {
        const char* file;
        // The whole message is compared. It is a `std::string` and not a plain literal because the
        // path of the data folder is part of it.
        std::string message;
    } cases[] = {
        {"simtree-sum-overflow.nwk",
         "The tree of the file " + data + "simtree-sum-overflow.nwk cannot be used. The branch lengths of the tree add "
         "up to more than the largest number a double holds, so the tree has no length to simulate along. Please "
         "scale the lengths down."},
        {"simtree-nul-in-name.nwk",
         "The tree of the file " + data + "simtree-nul-in-name.nwk cannot be used. The name \"b\\x00\" in the tree "
         "holds a control character (code 0), which no tree program reads as part of a name. Please remove it from "
         "the file."},
        {"refusal-text-no-tree.nwk", "The file " + data + "refusal-text-no-tree.nwk holds no tree: a tree in Newick "
                                     "format is a text in parentheses ended by \";\". Please choose a file with a "
                                     "tree."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ui.messages.clear();
        ui.answerFile(data + c.file);
        ui.answerMessage(MsgResult::OK);
        std::int32_t type = 1, n = 0, len = 0, sets = 0;
        std::vector<std::string> seqs, names;
        std::string out;
        test::WhenShown<frmEvolver>([&](frmEvolver& w) {
            // A value of the test's own is typed before the file is chosen, so a refused file that
            // still wrote its sum into the box would show.
            Type(w, "txtTreeLen", "2.5");
            Click(w, "optTree0");
            EXPECT_EQ(Text(w, "txtTreeLen"), "2.5");
            // Cancel is pressed without trying Done, so the refusal of the file is the only
            // message. Done would add a second one about the missing tree.
            Control<QPushButton>(w, "cmdCancel")->click();
        });
        EXPECT_FALSE(frmEvolver::GetSimuSeq(type, n, len, seqs, names, sets, out));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, c.message);
    }
}

TEST_F(SimulationWindows, TheTreeOutsideCommentsIsTakenAndTwoLeavesAreSimulated) {
    const std::string data = KORVI_TEST_DATA "/hostile/";
    std::int32_t type = 1, n = 0, len = 0, sets = 0;
    std::vector<std::string> seqs, names;
    std::string out;
    // "[;(x,y);]" before the tree is a comment, "a;b" and "in;ner" are quoted
    // names: the tree is the one of four leaves, lengths 1 + 2 + 1 + 1 + 1.
    ui.answerFile(data + "simtree-4-comment-quote-semicolon.nwk");
    // Only the reading of the tree is looked at here, so the window is cancelled and evolver does
    // not have to run. No message may appear, as the comment and the quoted semicolons are legal
    // Newick.
    test::WhenShown<frmEvolver>([&](frmEvolver& w) {
        Click(w, "optTree0");
        EXPECT_EQ(Text(w, "txtNumSeq"), "4");
        EXPECT_EQ(Text(w, "txtTreeLen"), "6");
        Control<QPushButton>(w, "cmdCancel")->click();
    });
    EXPECT_FALSE(frmEvolver::GetSimuSeq(type, n, len, seqs, names, sets, out));
    EXPECT_TRUE(ui.messages.empty());

    // From here on the simulation is really run, so evolver has to be present; the check stops the
    // test with that as the cause and not with a failed simulation.
    ASSERT_TRUE(test::Installed(EvolverProgramPath(), "paml"));
    ui.answerFile(data + "simtree-two-leaves.nwk");
    test::WhenShown<frmEvolver>([&](frmEvolver& w) {
        Click(w, "optTree0");
        // Two leaves are the smallest tree tried in these tests, and it has to be simulated as
        // well as larger ones.
        EXPECT_EQ(Text(w, "txtNumSeq"), "2");
        EXPECT_EQ(Text(w, "txtTreeLen"), "3");
        Type(w, "txtSeqLen", "60");
        Type(w, "txtNumSet", "1");
        Control<QPushButton>(w, "cmdDone")->click();
    });
    ASSERT_TRUE(frmEvolver::GetSimuSeq(type, n, len, seqs, names, sets, out));
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(seqs.size(), 2u);
    EXPECT_EQ(seqs[1].size(), 60u);
}

TEST_F(SimulationWindows, AminoAcidDataThenSeveralSetsCompared) {
    // Loaded data of type 2 makes the window open on the second tab, with the frequencies counted
    // from the sequences.
    std::int32_t type = 2, n = 4, len = 12, sets = 0;
    std::vector<std::string> seqs{"ARNDCQEGHILK", "ARNDCQEGHILK", "MFPSTWYVARND", "AAAAAAAAAAAA"};
    std::vector<std::string> names{"A", "B", "C", "D"};
    std::string out;
    ui.answerFile(folder / "four.nhm");
    // Answers the input box that comes up for several sets. With 2 the report also holds Part 2,
    // which compares the trees of the sets with the input tree.
    ui.answerInput("2");
    test::WhenShown<frmEvolver>([&](frmEvolver& w) {
        EXPECT_EQ(Control<QTabBar>(w, "TabStrip1")->currentIndex(), 1);
        EXPECT_EQ(Control<QComboBox>(w, "cboModel1")->currentText(), "Proportional");
        EXPECT_FALSE(Control<QComboBox>(w, "cboSubMat")->isEnabled());
        // The letter A occurs once in each of the first three sequences and 12 times in the last:
        // 15 of 48 residues, or 0.31250. Letter, blank, seven characters and line break make the
        // ten characters compared.
        EXPECT_EQ(FreqBox(w).substr(0, 10), "A 0.31250\n");
        Control<QComboBox>(w, "cboModel1")->setCurrentIndex(2);
        // The handler is called directly after the index is set. Under the model chosen now the
        // list of substitution matrices opens, which "Proportional" had kept closed.
        w.cboModel_Click();
        EXPECT_TRUE(Control<QComboBox>(w, "cboSubMat")->isEnabled());
        Click(w, "optTree0");
        Type(w, "txtNumSet", "3");
        Type(w, "txtSeqLen", "300");
        // Handed over inside the first window's driver and before its Done, because that press
        // opens the trees window and does not come back until it is closed.
        test::WhenShown<frmSeqMult>([](frmSeqMult& m) {
            Click(m, "optMethodNJ");
            Control<QPushButton>(m, "cmdDone")->click();
        });
        Control<QPushButton>(w, "cmdDone")->click();
    });
    ASSERT_TRUE(frmEvolver::GetSimuSeq(type, n, len, seqs, names, sets, out));
    EXPECT_EQ(sets, 3);
    EXPECT_EQ(seqs[0], "ARNDCQEGHILK");  // the buffer's sequences stay
    EXPECT_NE(out.find("Majority-rule consensus tree from 3 data sets."), std::string::npos) << out;
    // A tree of four leaves has a single inner branch, the one that parts A and B from C and D.
    // Hence the one non-trivial bipartition.
    EXPECT_NE(out.find("Part 2. Bipartitions shared with input tree which has 1 non-trivial bi-partitions)"),
              std::string::npos)
        << out;
    // Several sets go to the shared record and not into `seqs`, which still holds the loaded data.
    // The simulated sequences are named by number.
    EXPECT_EQ(seqio::tMultSet().lNumSet, 3);
    EXPECT_EQ(seqio::tMultSet().sSeqName, (std::vector<std::string>{"1", "2", "3", "4"}));
}

TEST_F(SimulationWindows, NucleotideAndCodonRunsGiveTheNumberOfSetsTyped) {
    ASSERT_TRUE(test::Installed(EvolverProgramPath(), "paml"));
    const struct {
        int tab;
        std::int32_t kind;
        const char* length;
        // What a set's length must be after the run. Nucleotides keep the 40 typed, but codons are
        // cut to whole ones: 13 × 3 = 39.
        std::int32_t setLength;
    } runs[] = {{0, 0, "40", 40}, {2, 2, "40", 39}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.kind);
        std::int32_t type = 0, n = 0, len = 0, sets = 0;
        std::vector<std::string> seqs, names;
        std::string out;
        ui.answerFile(folder / "four.nhm");
        ui.answerInput("1");
        test::WhenShown<frmEvolver>([&](frmEvolver& w) {
            // The type passed in is 0 for both runs, so the kind of data simulated comes from the
            // tab chosen here.
            Control<QTabBar>(w, "TabStrip1")->setCurrentIndex(run.tab);
            w.TabStrip1_Click(run.tab);
            Click(w, "optTree0");
            Type(w, "txtNumSet", "3");
            Type(w, "txtSeqLen", run.length);
            // The trees window opens from within the Done below, so its driver has to be waiting
            // before that press.
            test::WhenShown<frmSeqMult>([](frmSeqMult& m) {
                Click(m, "optMethodNJ");
                Control<QPushButton>(m, "cmdDone")->click();
            });
            Control<QPushButton>(w, "cmdDone")->click();
        });
        ASSERT_TRUE(frmEvolver::GetSimuSeq(type, n, len, seqs, names, sets, out));
        EXPECT_EQ(sets, 3);
        EXPECT_NE(out.find("Majority-rule consensus tree from 3 data sets."), std::string::npos) << out;
        const seqio::MultSetData& record = seqio::tMultSet();
        EXPECT_EQ(record.lNumSet, 3);
        EXPECT_EQ(record.Nuc0AA1Cod2, run.kind);
        EXPECT_EQ(record.lSetSeqLen, std::vector<std::int32_t>(3, run.setLength));
        // A set's entry can be empty, so it is checked before it is dereferenced. The last of the
        // three sets and its last sequence are looked at, as a run cut short would show there
        // first.
        ASSERT_TRUE(record.vSeqSet[2]);
        EXPECT_EQ(record.vSeqSet[2]->size(), 4u);
        EXPECT_EQ((*record.vSeqSet[2])[3].find_first_not_of("ACGU"), std::string::npos);
    }
}

// Codons evolve under the code of the list: its stop codons never appear, a
// stop of the standard code that it reads as sense does. The program's own
// code stays as it was, and a code evolver lacks is refused.
TEST_F(SimulationWindows, CodonsEvolveUnderTheCodeChosenAndTheProgramsCodeStays) {
    ASSERT_TRUE(test::Installed(EvolverProgramPath(), "paml"));
    // The program's code is shared by the whole process. It is kept here and put back at the end
    // of the test; in between it is set to the first code of the list, so that the comparisons
    // have a known base.
    const sequence::GenCodeTable kept = sequence::tGenCode();
    std::string shortName;
    sequence::GetGenCode(1, sequence::tGenCode(), shortName);
    const sequence::GenCodeTable standard = sequence::tGenCode();
    const struct {
        // Position in the list, counted from 0. The lookup further down counts from 1 and so gets
        // this value plus one.
        int listed;
        // Codons read as stops under the code must not occur, and the others named must. The
        // second case turns the first around: AGA and AGG become stops while UGA is read as an
        // amino acid. In the third UGA is the only stop.
        std::vector<std::string> absent, present;
    } cases[] = {
        {0, {"UAA", "UAG", "UGA"}, {"AGA", "AGG"}},
        {1, {"UAA", "UAG", "AGA", "AGG"}, {"UGA"}},
        {5, {"UGA"}, {"UAA", "UAG"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listed);
        std::int32_t type = 0, n = 0, len = 0, sets = 0;
        std::vector<std::string> seqs, names;
        std::string out;
        sequence::GenCodeTable code;
        ui.answerFile(folder / "four.nhm");
        test::WhenShown<frmEvolver>([&](frmEvolver& w) {
            Control<QTabBar>(w, "TabStrip1")->setCurrentIndex(2);
            w.TabStrip1_Click(2);
            Click(w, "optTree0");
            Type(w, "txtNumSet", "1");
            // Four sequences of 3000 sites hold 4000 codons. Spread evenly over some 60 sense
            // codons that is about 65 of each, so a count of 0 does not come about by chance.
            Type(w, "txtSeqLen", "3000");
            auto* codes = Control<QComboBox>(w, "cboGenCode");
            codes->setCurrentIndex(c.listed);
            // Setting the index of a combo box from code does not raise `activated`, which Qt
            // sends only for a choice made by the user. It is sent by hand so that the window
            // reacts as it would to a real choice.
            emit codes->activated(c.listed);
            Control<QPushButton>(w, "cmdDone")->click();
        });
        ASSERT_TRUE(frmEvolver::GetSimuSeq(type, n, len, seqs, names, sets, out, nullptr, &code));
        std::map<std::string, int> counts;
        // Steps through each sequence codon by codon from its first site. The bound keeps a last
        // piece of fewer than three sites from being counted.
        for (const std::string& seq : seqs)
            for (std::size_t k = 0; k + 3 <= seq.size(); k += 3) ++counts[seq.substr(k, 3)];
        // Looking up a codon the map does not hold adds it with a count of 0, so codons that never
        // occurred compare correctly here and fail in the check below.
        for (const std::string& codon : c.absent) EXPECT_EQ(counts[codon], 0) << codon;
        for (const std::string& codon : c.present) EXPECT_GT(counts[codon], 0) << codon;
        sequence::GenCodeTable listed;
        sequence::GetGenCode(static_cast<std::int16_t>(c.listed + 1), listed, shortName);
        // The code handed back is the one chosen in the window, compared with the list's own
        // table, while the program's shared code must still be the one set before the loop.
        EXPECT_EQ(code.AAByCodon, listed.AAByCodon);
        EXPECT_EQ(sequence::tGenCode().AAByCodon, standard.AAByCodon);
    }
    ui.answerFile(folder / "four.nhm");
    ui.answerMessage(MsgResult::OK);
    test::WhenShown<frmEvolver>([&](frmEvolver& w) {
        Control<QTabBar>(w, "TabStrip1")->setCurrentIndex(2);
        w.TabStrip1_Click(2);
        Click(w, "optTree0");
        // Index 11 is the twelfth entry. Table numbers leave out 7 and 8, so the twelfth table is
        // number 14, which the message names and which is missing from the ones evolver knows.
        // Only the index is set here, without `activated`, so the refusal at Done goes by the
        // entry shown.
        Control<QComboBox>(w, "cboGenCode")->setCurrentIndex(11);
        Control<QPushButton>(w, "cmdDone")->click();
        EXPECT_TRUE(w.isVisible());
        Control<QPushButton>(w, "cmdCancel")->click();
    });
    std::int32_t type = 0, n = 0, len = 0, sets = 0;
    std::vector<std::string> seqs, names;
    std::string out;
    EXPECT_FALSE(frmEvolver::GetSimuSeq(type, n, len, seqs, names, sets, out));
    EXPECT_EQ(ui.messages.back().text,
              "Codons cannot be simulated under the Flatworm Mitochondrial code (Trans_Table=14): evolver, which "
              "simulates them, knows the codes of the tables 1 to 6, 9 to 13 and 15 only. Please choose one of those.");
    EXPECT_EQ(sequence::tGenCode().AAByCodon, standard.AAByCodon);
    sequence::tGenCode() = kept;
}

TEST_F(SimulationWindows, AModelValueThatIsNotOneNumberIsRefusedNamingItsBox) {
    const struct {
        int tab;
        // The box that gets the text. Between them the rows cover letters, trailing text, a
        // negative value, a fraction where a whole number is needed, hexadecimal, a blank inside
        // the number, a decimal comma, and "nan" and "inf", which common number parsers accept.
        const char* box;
        const char* typed;
        const char* caption;
    } cases[] = {
        {0, "txtKappa0", "abc", "Kappa"},  {0, "txtAlpha0", "0.5x", "Alpha"},   {0, "txtTreeLen", "nan", "Tree length"},
        {0, "txtKappa0", "-2", "Kappa"},   {0, "txtNumCat0", "4.5", "N. Category"}, {0, "txtNumSet", "0x1A", "Number of data sets"},
        {1, "txtAlpha1", "1 000", "Alpha"}, {2, "txtOmega", "0,4", "Omega"},    {2, "txtKappa1", "inf", "Kappa"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        ui.messages.clear();
        std::int32_t type = 0, n = 0, len = 0, sets = 0;
        std::vector<std::string> seqs, names;
        std::string out;
        ui.answerFile(folder / "four.nhm");
        ui.answerMessage(MsgResult::OK);
        test::WhenShown<frmEvolver>([&](frmEvolver& w) {
            Control<QTabBar>(w, "TabStrip1")->setCurrentIndex(c.tab);
            w.TabStrip1_Click(c.tab);
            // The tree is loaded before the bad text is typed, because loading writes the sum of
            // the branch lengths into the tree length box and would wipe out the "nan" of that
            // row.
            Click(w, "optTree0");
            Type(w, "txtNumSet", "1");
            // Comes after the number of sets is typed, as that box is itself one of the cases:
            // there "0x1A" has to replace the 1.
            Type(w, c.box, c.typed);
            Control<QPushButton>(w, "cmdDone")->click();
            EXPECT_TRUE(w.isVisible());
            Control<QPushButton>(w, "cmdCancel")->click();
        });
        EXPECT_FALSE(frmEvolver::GetSimuSeq(type, n, len, seqs, names, sets, out));
        EXPECT_TRUE(seqs.empty());
        ASSERT_EQ(ui.messages.size(), 1u);
        const std::string& said = ui.messages[0].text;
        // The message has to quote both the caption of the box and the text as typed, so the user
        // can tell which of the many boxes is meant.
        EXPECT_NE(said.find("\"" + std::string(c.caption) + "\""), std::string::npos) << said;
        EXPECT_NE(said.find("\"" + std::string(c.typed) + "\""), std::string::npos) << said;
    }
}

TEST_F(SimulationWindows, SeqMultDefaultsCancelAndMatricesOnly) {
    seqio::MultSetData& record = seqio::tMultSet();
    // Two sets of four sequences, built by hand so that the trees window can be opened without a
    // simulation before it. Counts, names and lengths have to match the vectors.
    record = {};
    record.vSeqSet = {std::vector<std::string>{"ACGUACGUAC", "ACGUACGUAA", "ACGAACGUAC", "UCGUACGUAC"},
                      std::vector<std::string>{"ACGUACGUAC", "ACGUACGUUU", "ACGAACGUAC", "UCGUACGAAC"}};
    record.sSeqName = {"w", "x", "y", "z"};
    record.lNumSeqPerSet = 4;
    record.lSetSeqLen = {10, 10};
    record.lNumSet = 2;

    tree::Done0Cancel1Error2 outcome{};
    // Both texts start with a value of their own, which a cancel has to leave in place.
    std::string out = "out", error = "error";
    test::WhenShown<frmSeqMult>([](frmSeqMult& m) {
        EXPECT_EQ(Control<QComboBox>(m, "cboNucAADis")->currentText(), "MLCompositeF84");
        EXPECT_FALSE(Control<QWidget>(m, "chkEstimateK")->isVisible());
        EXPECT_TRUE(Control<QRadioButton>(m, "optMethodFastME")->isChecked());
        EXPECT_EQ(Control<QComboBox>(m, "cboInitialTree")->currentText(), "GME");
        EXPECT_EQ(Control<QComboBox>(m, "cboTreeEval")->currentText(), "bNNI+Balanced");
        EXPECT_EQ(Control<QComboBox>(m, "cboOG")->currentText(), "w");
        Click(m, "optMethodFitch");
        EXPECT_TRUE(Control<QWidget>(m, "chkGlobal")->isVisible());
        // The jumble count is open only where Fitch-Margoliash reads it.
        auto* count = Control<QLineEdit>(m, "txtNumJumble");
        EXPECT_FALSE(count->isEnabled());
        Click(m, "chkJumble");
        EXPECT_TRUE(count->isEnabled());
        // The jumble box was checked just before and is not clicked again, yet the count closes:
        // it needs the box checked and Fitch-Margoliash chosen, both at once.
        Click(m, "optMethodNJ");
        EXPECT_FALSE(Control<QWidget>(m, "chkGlobal")->isVisible());
        EXPECT_FALSE(count->isEnabled());
        EXPECT_FALSE(Control<QWidget>(m, "lblNumJumble")->isEnabled());
        Control<QPushButton>(m, "cmdCancel")->click();
    });
    EXPECT_FALSE(frmSeqMult::RunSeqMult(0, outcome, out, error));
    EXPECT_EQ(outcome, tree::Done0Cancel1Error2::Cancel);
    EXPECT_EQ(out, "out");
    EXPECT_EQ(error, "error");

    test::WhenShown<frmSeqMult>([](frmSeqMult& m) {
        // Kind 2 is codon data: the window offers codon distances and hides the frame for
        // nucleotides and amino acids.
        EXPECT_EQ(Control<QComboBox>(m, "cboCodDis")->currentText(), "Li93Ka");
        EXPECT_FALSE(Control<QWidget>(m, "frNucAADis")->isVisible());
        Control<QPushButton>(m, "cmdCancel")->click();
    });
    EXPECT_FALSE(frmSeqMult::RunSeqMult(2, outcome, out, error));

    // Matrices only without an input file: the path is asked for.
    seqio::sSeqFile().clear();
    ui.answerFile(folder / "sets.dis");
    test::WhenShown<frmSeqMult>([](frmSeqMult& m) {
        Control<QComboBox>(m, "cboNucAADis")->setCurrentIndex(2);
        Click(m, "chkOutDisOnly");
        Control<QPushButton>(m, "cmdDone")->click();
    });
    ASSERT_TRUE(frmSeqMult::RunSeqMult(0, outcome, out, error)) << error;
    EXPECT_EQ(outcome, tree::Done0Cancel1Error2::Done);
    EXPECT_EQ(out, "Distance matrices have been saved to " + folder / "sets.dis");
    // Lines end in CR LF, the number of sequences stands on a line of its own and names are filled
    // up to ten characters. The row of "w" ends right after its name, since the matrix is a lower
    // triangle and the first sequence has none before it to be compared with.
    EXPECT_NE(test::ReadWholeFile(folder / "sets.dis").find("\r\n4\r\nw         \r\nx "), std::string::npos);
}

// With a sequence file read, the matrices go beside it under its name; a
// file of that name already there is the user's, and is replaced only where
// the user says so in the save dialog, which proposes it.
TEST_F(SimulationWindows, SeqMultMatricesBesideTheDataReplaceNoFileUnasked) {
    OneSetOfFour();
    // Only the path is needed: its folder and its name without the extension give the proposed
    // "sim.dis". No sequence file is written, as the sequences come from the record.
    seqio::sSeqFile() = folder / "sim.fas";
    // Called once before each run, because each showing of the window needs a driver waiting for
    // it.
    const auto matricesOnly = [] {
        test::WhenShown<frmSeqMult>([](frmSeqMult& m) {
            Control<QComboBox>(m, "cboNucAADis")->setCurrentIndex(2);
            Click(m, "chkOutDisOnly");
            Control<QPushButton>(m, "cmdDone")->click();
        });
    };
    tree::Done0Cancel1Error2 outcome{};
    std::string out, error;

    matricesOnly();
    ASSERT_TRUE(frmSeqMult::RunSeqMult(0, outcome, out, error)) << error;
    EXPECT_TRUE(ui.fileDialogs.empty()) << "no file of that name was there: nothing to ask";
    EXPECT_EQ(out, "Distance matrices have been saved to " + folder / "sim.dis");

    // Replaces the matrices the first run has just written, so that a text which is plainly not
    // the program's stands under the proposed name.
    test::WriteWholeFile(folder / "sim.dis", "the user's own matrix");
    ui.answerFile(folder / "other.dis");
    matricesOnly();
    ASSERT_TRUE(frmSeqMult::RunSeqMult(0, outcome, out, error)) << error;
    // Exactly one dialog, opened on the data's folder with the name "sim.dis". The answer names
    // another file, so the existing one must keep its text and the matrices must go to the file
    // chosen.
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_EQ(ui.fileDialogs[0].request.initialDir, folder.path());
    EXPECT_EQ(ui.fileDialogs[0].request.fileName, "sim.dis");
    EXPECT_EQ(test::ReadWholeFile(folder / "sim.dis"), "the user's own matrix");
    EXPECT_EQ(out, "Distance matrices have been saved to " + folder / "other.dis");
    EXPECT_NE(test::ReadWholeFile(folder / "other.dis").find("\r\n4\r\nw         \r\nx "), std::string::npos);
    seqio::sSeqFile().clear();
}

// The user's sequence file read from the main window, and a file of the
// user's beside it under the name the simulated sets' matrices take.
class MatricesBesideTheUsersData : public SimulationWindows {
protected:
    void SetUp() override {
        // Runs first because it makes the QApplication that the main window needs and saves the
        // shared record.
        SimulationWindows::SetUp();
        sequences = folder / "woodmouse.fas";
        matrices = folder / "woodmouse.dis";
        // The sequences are copied into the temporary folder because the matrices are written
        // beside the file that was read, and the test data folder must stay as it is.
        test::WriteWholeFile(sequences, test::ReadWholeFile(KORVI_TEST_DATA "/menus/woodmouse.fas"));
        test::WriteWholeFile(matrices, "mine\n");
        window = std::make_unique<app::frmStart>();
        // Opening the file brings up the window asking for the sequence type, so its driver and
        // the two answers below have to be ready before the file is opened.
        test::WhenShown<seqio::frmGetSeqType>([](seqio::frmGetSeqType& w) { Click(w, "cmdDone"); });
        ui.answerFile(sequences);
        ui.answerInput("2");  // its unresolved bases left as they are
        app::FileOpenSeqFile(*window);
        ASSERT_EQ(seqio::sSeqFile(), sequences);
        // A copy of the sequences as read, compared after each simulation to show that the buffer
        // was left alone.
        bufferKept_ = sequence::tSeq();
        // Text that a finished run has to replace. The tests compare the whole display, so remains
        // of it would show.
        window->RichTextBox1()->setPlainText("the report of an earlier run");
        // Drops the dialog used to open the sequences, so the counts in the tests start with the
        // simulation's own.
        ui.fileDialogs.clear();
    }
    void TearDown() override {
        // The window goes first, before the path, the undo data and the sequence buffer are
        // emptied. The base class comes last, undoing the set-up in reverse.
        window.reset();
        seqio::sSeqFile().clear();
        test::ClearBufferUndo();
        sequence::tSeq() = sequence::SeqBuffer{};
        SimulationWindows::TearDown();
    }

    // File > Simulate: 3 sets of 200 sites along the data's tree, trees only,
    // and of the trees window the matrices alone. A save dialog gets
    // `saveAnswer`; `inTheWindow` acts in the trees window after Done (it
    // stays when the save dialog is given up).
    void SimulateMatricesOnly(std::optional<std::string> saveAnswer = {},
                              const std::function<void(frmSeqMult&)>& inTheWindow = {}) {
        ui.answerFile(KORVI_TEST_DATA "/menus/woodmouse.nwk");
        // Both file answers are handed out in the order they are queued: the tree first, then the
        // place for the matrices. Without `saveAnswer` no save dialog is expected.
        if (saveAnswer) ui.answerFile(*saveAnswer);
        ui.answerInput("1");
        test::WhenShown<frmEvolver>([inTheWindow](frmEvolver& w) {
            Click(w, "optTree0");
            Type(w, "txtNumSet", "3");
            Type(w, "txtSeqLen", "200");
            test::WhenShown<frmSeqMult>([inTheWindow](frmSeqMult& m) {
                Click(m, "chkOutDisOnly");
                Click(m, "cmdDone");
                // Runs while the trees window is still being driven. When the save dialog was
                // given up, the window is open and this call has to close it, or the command below
                // would not return.
                if (inTheWindow) inTheWindow(m);
            });
            Click(w, "cmdDone");
        });
        // Goes through the menu command, so the whole path from the main window to the report is
        // run. It returns after both windows have closed.
        window->runCommand("FileSimulate");
        EXPECT_EQ(sequence::tSeq(), bufferKept_) << "the user's sequences are not the simulation's to change";
    }
    std::string Display() const { return window->RichTextBox1()->toPlainText().toStdString(); }

    std::string sequences, matrices;
    std::unique_ptr<app::frmStart> window;

private:
    sequence::SeqBuffer bufferKept_;
};

// The user's file is asked about, and given up at the save dialog it stays
// as it was; without it, the matrices go there unasked.
TEST_F(MatricesBesideTheUsersData, TheUsersFileIsAskedAboutAndWithoutItTheMatricesGoThere) {
    // An empty file name stands for the save dialog being given up. The trees window is then still
    // open, which is checked before it is cancelled.
    SimulateMatricesOnly("", [](frmSeqMult& m) {
        EXPECT_TRUE(m.isVisible());
        Click(m, "cmdCancel");
    });
    ASSERT_EQ(ui.fileDialogs.size(), 2u);  // the tree, then the matrices
    EXPECT_EQ(ui.fileDialogs[1].kind, test::FileDialogKind::Save);
    EXPECT_EQ(ui.fileDialogs[1].request.initialDir, folder.path());
    EXPECT_EQ(ui.fileDialogs[1].request.fileName, "woodmouse.dis");
    EXPECT_TRUE(ui.fileDialogs[1].request.askOverwrite) << "the dialog asks before it takes the user's file";
    EXPECT_EQ(test::ReadWholeFile(matrices), "mine\n");

    std::filesystem::remove(matrices);
    ui.fileDialogs.clear();
    // With the user's file gone nothing asks any more, and the matrices take the name that was
    // refused to them before.
    SimulateMatricesOnly();
    ASSERT_EQ(ui.fileDialogs.size(), 1u) << "only the tree is asked for";
    EXPECT_EQ(Display(), "Distance matrices have been saved to " + matrices);
    const std::string written = test::ReadWholeFile(matrices);
    std::size_t blocks = 0;
    // Each matrix starts with a line holding only the number of sequences, 15, so counting these
    // lines counts the matrices, one for each of the three simulated sets.
    for (std::size_t at = written.find("\r\n15\r\n"); at != std::string::npos; at = written.find("\r\n15\r\n", at + 1))
        ++blocks;
    EXPECT_EQ(blocks, 3u) << "three matrices of the 15 sequences:\n" << written.substr(0, 300);
}

// A save that fails and is given up at its box says why in the report.
TEST_F(MatricesBesideTheUsersData, ASaveGivenUpAtItsBoxSaysWhyInTheReport) {
    // With no file of that name the save starts without a dialog, so it is the planned fault that
    // stops it and not a question.
    std::filesystem::remove(matrices);
    // Makes writing to this one path fail with the error of a full disk. The object has to live
    // until the simulation has run, so it is named and kept to the end of the test.
    const PlannedFileFault fullDisk(FileFault{FileStep::Write, ENOSPC, 3, matrices});
    ui.answerMessage(MsgResult::Abort);
    SimulateMatricesOnly();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find(matrices), std::string::npos) << ui.messages[0].text;
    EXPECT_EQ(Display(), "The distance matrices were not saved to " + matrices + ".");
    // Giving up must not leave a partly written file under the name of the matrices.
    EXPECT_FALSE(std::filesystem::exists(matrices));
}

TEST_F(SimulationWindows, SeqMultBoxesAreReadWholeOrRefusedNamingThem) {
    OneSetOfFour();
    const struct {
        // The kind of data the window is opened for, which decides the boxes in use: the alpha
        // value is tried for nucleotides (0), the Ks/Ka weight for codons (2).
        std::int16_t kind;
        const char* box;
        const char* typed;
        const char* caption;
    } cases[] = {{0, "txtAlpha", "abc", "Alpha parameter"}, {0, "txtAlpha", "-0.5", "Alpha parameter"},
                 {2, "txtKsKaWt", "0.5x", "Ks/Ka weight"}};
    for (const auto& c : cases) {
        ui.answerMessage(MsgResult::OK);
        test::WhenShown<frmSeqMult>([&c](frmSeqMult& m) {
            Type(m, c.box, c.typed);
            Control<QPushButton>(m, "cmdDone")->click();
            // A text such as "0.5x" must not be read as 0.5 and run. The window stays for a
            // correction, and the cancel after it is what the outcome below reports.
            EXPECT_TRUE(m.isVisible());
            Control<QPushButton>(m, "cmdCancel")->click();
        });
        tree::Done0Cancel1Error2 outcome{};
        std::string out, error;
        EXPECT_FALSE(frmSeqMult::RunSeqMult(c.kind, outcome, out, error));
        EXPECT_EQ(outcome, tree::Done0Cancel1Error2::Cancel);
        const std::string& said = ui.messages.back().text;
        EXPECT_NE(said.find("\"" + std::string(c.caption) + "\" holds \"" + c.typed + "\""), std::string::npos)
            << said;
    }
}

}  // namespace
}  // namespace korvi::analysis::simulation
