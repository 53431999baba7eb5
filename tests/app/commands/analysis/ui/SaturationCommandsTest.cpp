// Seq. Analysis > "Measure Substitution Saturation" on the main window: the
// saturation index and the quartet test, their windows, checks and reports.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>

#include "app/frmStart.h"
#include "foundation/Random.h"
#include "foundation/clsIni.h"
#include "phylo/saturation/ui/frmPhyloInfo.h"
#include "phylo/saturation/ui/frmSSPlot.h"
#include "phylo/saturation/ui/frmSteel.h"
#include "phylo/saturation/ui/frmSubSatur.h"
#include "phylo/saturation/ui/frmVarSubSite.h"
#include "seqio/buffer/MultSetData.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"

namespace korvi::app {
namespace {

using phylo::frmPhyloInfo;
using phylo::frmSSPlot;
using phylo::frmSteel;
using phylo::frmVarSubSite;
using phylo::frmSubSatur;
using Strings = std::vector<std::string>;

void LoadSatData(Strings seqs, const std::string& type = "NonProtein") {
    using namespace sequence;
    ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    SeqBuffer b;
    for (std::size_t k = 0; k < seqs.size(); ++k) b.sSeqName.push_back("taxon" + std::to_string(k + 1));
    b.lNumSeq = static_cast<std::int32_t>(seqs.size());
    b.lSeqLen = static_cast<std::int32_t>(seqs[0].size());
    b.bAligned = true;
    for (const auto& s : seqs) b.bAligned = b.bAligned && s.size() == seqs[0].size();
    b.sSeq = std::move(seqs);
    b.sSeqType = type;
    b.bIsRNA = type != "AA";
    b.iReadingFrame = 1;
    tSeq() = b;
}

const Strings kSix = {"ACGUACGUACGUAACG", "ACGUACGAACGCAACG", "ACGAACUUAGGUAAUG",
                      "UCGAACUUAGGAAGCG", "UCGAAGUUCGGAAGCA", "ACGAAGUUCGGAAGCA"};

class SaturationCommands : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQApplication();
        window = std::make_unique<frmStart>();
        window->RichTextBox1()->setPlainText("before");
    }
    void TearDown() override {
        window.reset();
        using namespace sequence;
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
        seqio::tMultSet() = {};
    }
    std::string Display() const { return window->RichTextBox1()->toPlainText().toStdString(); }

    test::ScriptedHost ui;
    test::UseHost use{ui};
    std::unique_ptr<frmStart> window;
};

TEST_F(SaturationCommands, QelRefusesUnalignedAndShortGappedData) {
    struct Case {
        Strings seqs;
        const char* message;
    };
    const std::vector<Case> cases = {
        {{"ACGUAC", "ACGU", "ACGUAA", "ACGUAA"}, "The sequences are not aligned. Operation aborted."},
        {{"A-G", "AC-", "ACG", "ACG"},
         "There is 1 gap-free site. The function can't generate sensible output. Will quit now."},
        {{"ACGU-CGUA", "ACGUACGUA", "ACGUACGU-", "ACGUACGUA"},
         "There are only 7 gap-free sites. The function can't generate sensible output. Will quit now."},
    };
    for (const Case& c : cases) {
        LoadSatData(c.seqs);
        ui.answerMessage(MsgResult::OK);
        window->runCommand("AnaSubSatQel");
        ASSERT_FALSE(ui.messages.empty());
        EXPECT_EQ(ui.messages.back().text, c.message);
        EXPECT_EQ(Display(), "before");
    }
}

TEST_F(SaturationCommands, QelWindowChecksThenReports) {
    Strings gapped = kSix;
    gapped[0][3] = '-';
    LoadSatData(gapped);
    const Strings before = sequence::tSeq().sSeq;
    ui.answerMessage(MsgResult::OK);  // the advice on gaps
    ui.answerMessage(MsgResult::OK);  // proportion 1
    test::WhenShown<frmSubSatur>([](frmSubSatur& w) {
        EXPECT_EQ(w.windowTitle(), "Substitution saturation");
        EXPECT_TRUE(test::Control<QRadioButton>(w, "optGapless")->isEnabled());
        EXPECT_FALSE(test::Control<QLineEdit>(w, "txtJackknife")->isVisible());
        EXPECT_EQ(test::Control<QSpinBox>(w, "udMinNumResolved")->maximum(), 6);
        test::Control<QLineEdit>(w, "txtPropInv")->setText("1");
        test::Click(w, "cmdGo");
        ASSERT_TRUE(w.isVisible());
        test::Control<QLineEdit>(w, "txtPropInv")->setText("0.1");
        test::Click(w, "optGapAsUnknown");
        test::Control<QSpinBox>(w, "udMinNumResolved")->setValue(6);
        EXPECT_EQ(test::Control<QLabel>(w, "lblMinNumResolved")->text(), "6");
        test::Click(w, "cmdGo");  // site 4 has five resolved entries and goes
        EXPECT_FALSE(w.isVisible());
    });
    window->runCommand("AnaSubSatQel");
    ASSERT_GE(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text.rfind("Sites containing gaps and unresolved sites", 0), 0u);
    EXPECT_EQ(ui.messages[1].text,
              "The box \"Proportion of invariant sites\" holds \"1\", which is not a proportion from 0 to below 1.");
    const std::string report = Display();
    EXPECT_NE(report.find("Analysis performed on all sites with gaps treated as unknown nucleotide."),
              std::string::npos);
    EXPECT_NE(report.find("Prop. invar. sites" + std::string(16, ' ') + "0.1000"), std::string::npos);
    EXPECT_NE(report.find("DF" + std::string(28, ' ') + "   13"), std::string::npos);  // 14 of the 15 sites left
    EXPECT_NE(report.find("Interpretation of results:"), std::string::npos);
    EXPECT_EQ(sequence::tSeq().sSeq, before);
}

TEST_F(SaturationCommands, QelNoSiteLeftKeepsTheWindowOnTheFullData) {
    Strings gapped = kSix;
    for (auto& s : gapped) s[0] = '-';
    for (std::size_t k = 0; k < gapped.size(); ++k) gapped[k][1 + k] = '-';
    for (std::size_t i = 7; i < 16; ++i) gapped[i % 6][i] = '-';
    LoadSatData(gapped);
    ui.answerMessage(MsgResult::OK);
    ui.answerMessage(MsgResult::OK);
    test::WhenShown<frmSubSatur>([](frmSubSatur& w) {
        test::Click(w, "optGapless");
        test::Click(w, "cmdGo");
        ASSERT_TRUE(w.isVisible());
        test::Click(w, "optAll");
        test::Click(w, "cmdGo");
    });
    window->runCommand("AnaSubSatQel");
    EXPECT_EQ(ui.messages[1].text, "There is no site left after deleting sites containing indels.");
    EXPECT_NE(Display().find("Test of substitution saturation"), std::string::npos);
    EXPECT_EQ(Display().find("Analysis performed"), std::string::npos);
}

TEST_F(SaturationCommands, QelCancelAndAminoAcids) {
    LoadSatData(kSix);
    test::WhenShown<frmSubSatur>([](frmSubSatur& w) {
        EXPECT_FALSE(test::Control<QRadioButton>(w, "optGapless")->isEnabled());
        test::Click(w, "cmdCancel");
    });
    window->runCommand("AnaSubSatQel");
    EXPECT_EQ(Display(), "before");

    LoadSatData({"MKVLAW", "MKILAW", "MRVLSW", "MKVIAF", "MRVLAW"}, "AA");
    test::WhenShown<frmSubSatur>([](frmSubSatur& w) {
        EXPECT_FALSE(test::Control<QLineEdit>(w, "txtPropInv")->isEnabled());
        EXPECT_FALSE(test::Control<QCheckBox>(w, "chkMultFile")->isEnabled());
        test::Click(w, "cmdGo");
    });
    window->runCommand("AnaSubSatQel");
    EXPECT_EQ(Display().rfind("Measure of substitution saturation", 0), 0u);
}

TEST_F(SaturationCommands, QelOnFilesOnDisk) {
    test::TempFolder folder;
    std::string fasta;
    for (std::size_t k = 0; k < kSix.size(); ++k) fasta += ">s" + std::to_string(k) + "\n" + kSix[k] + "\n";
    for (char& c : fasta)
        if (c == 'U') c = 't';
    test::WriteWholeFile(folder / "a.fas", fasta);
    LoadSatData(kSix);
    oIni().setLastInFormat(0);  // FASTA
    ui.answerFiles({folder.path() + "/missing.fas", folder.path() + "/a.fas"});
    test::WhenShown<frmSubSatur>([](frmSubSatur& w) {
        test::Click(w, "chkMultFile");
        test::Click(w, "cmdGo");
    });
    window->runCommand("AnaSubSatQel");
    const std::string report = Display();
    EXPECT_NE(report.find("missing.fas not read successfully."), std::string::npos);
    EXPECT_NE(report.find("a.fas with sequence length = 16"), std::string::npos);
    EXPECT_NE(report.find("Iss.c"), std::string::npos);

    ui.answerFile("");
    test::WhenShown<frmSubSatur>([](frmSubSatur& w) {
        test::Click(w, "chkMultFile");
        test::Click(w, "cmdGo");
    });
    window->runCommand("AnaSubSatQel");
    EXPECT_EQ(Display(), "Did not read any file in.");
}

TEST_F(SaturationCommands, MultiSetRunAppliesTheSiteOptionToEverySet) {
    seqio::MultSetData& r = seqio::tMultSet();
    Strings gapped = kSix;
    gapped[2][5] = '-';
    r.vSeqSet = {kSix, gapped};
    r.lSetSeqLen = {16, 16};
    r.lNumSet = 2;
    r.lNumSeqPerSet = 6;
    r.bAligned = true;
    std::string sOut;
    ui.answerMessage(MsgResult::OK);  // the advice on gaps
    const bool ran = test::WhileShown<frmSubSatur, bool>(
        [&] { return frmSubSatur::DoSubSaturMult(true, false, sOut); },
        [](frmSubSatur& w) {
            EXPECT_FALSE(test::Control<QCheckBox>(w, "chkMultFile")->isEnabled());
            test::Click(w, "optGapless");
            test::Click(w, "cmdGo");
        });
    ASSERT_TRUE(ran);
    EXPECT_EQ(sOut.rfind("Output from dataset : 1 with sequence length = 16\r\n\r\nTest of", 0), 0u);
    EXPECT_NE(sOut.find("Output from dataset : 2 with sequence length = 16"), std::string::npos);
    // The second set lost its gapped site: fewer degrees of freedom.
    EXPECT_NE(sOut.find(std::string(28, ' ') + "   15\r\n"), std::string::npos);
    EXPECT_NE(sOut.find(std::string(28, ' ') + "   14\r\n"), std::string::npos);
}

TEST_F(SaturationCommands, SteelChecksCancelAndReport) {
    LoadSatData({"ACGUAC", "ACGU", "ACGUAA", "ACGUAA"});
    ui.answerMessage(MsgResult::OK);
    window->runCommand("AnaSubSatSteel");
    EXPECT_EQ(ui.messages.back().text, "This function requires aligned sequences.");

    LoadSatData(kSix);
    ui.answerMessage(MsgResult::OK);
    test::WhenShown<frmSteel>([](frmSteel& w) { test::Click(w, "cmdCancel"); });
    window->runCommand("AnaSubSatSteel");
    EXPECT_EQ(ui.messages.back().text, "Operation canceled by user.");
    EXPECT_EQ(Display(), "before");

    test::WhenShown<frmSteel>([](frmSteel& w) {
        EXPECT_TRUE(test::Control<QRadioButton>(w, "optDatatype_0")->isChecked());
        EXPECT_FALSE(test::Control<QWidget>(w, "frMoreThan16")->isVisible());
        test::Click(w, "chkOutModelTest");
        EXPECT_FALSE(test::Control<QCheckBox>(w, "chkOutQuartetTest")->isEnabled());
        test::Click(w, "chkOutModelTest");
        test::Click(w, "cndDone");
    });
    window->runCommand("AnaSubSatSteel");
    const std::string report = Display();
    EXPECT_EQ(report.rfind("Test the presence of phylogenetic signal", 0), 0u);
    EXPECT_NE(report.find("Sequences ranked from the best to the worst."), std::string::npos);
    EXPECT_NE(report.find("2,3,4,5"), std::string::npos);  // the last of the 15 quartets
}

TEST_F(SaturationCommands, SteelWindowAboveSixteenSequences) {
    phylo::SteelData kind = phylo::SteelData::AminoAcid;
    bool freq = false, model = false, detail = false, rank = false;
    std::int32_t resample = -1;
    ui.answerMessage(MsgResult::OK);  // a count of 1
    ui.answerMessage(MsgResult::No);  // no output: go on choosing
    const bool accepted = test::WhileShown<frmSteel, bool>(
        [&] { return frmSteel::GetSteelParam(17, kind, freq, resample, model, detail, rank); },
        [](frmSteel& w) {
            EXPECT_TRUE(test::Control<QRadioButton>(w, "optDatatype_1")->isChecked());
            EXPECT_TRUE(test::Control<QWidget>(w, "frMoreThan16")->isVisible());
            test::Control<QLineEdit>(w, "txtNumResample")->setText("1");
            test::Click(w, "cndDone");
            ASSERT_TRUE(w.isVisible());
            test::Control<QLineEdit>(w, "txtNumResample")->setText("2");
            for (const char* box : {"chkOutFreq", "chkOutModelTest", "chkOutRank"}) test::Click(w, box);
            test::Click(w, "cndDone");
            ASSERT_TRUE(w.isVisible());
            test::Click(w, "chkOutRank");
            test::Click(w, "cndDone");
        });
    ASSERT_TRUE(accepted);
    EXPECT_EQ(ui.messages[0].text, "The box \"Random quartet resampling\" holds \"1\", which is not a whole number "
                                   "from 2 to 2147483647.");
    EXPECT_EQ(resample, 2);
    EXPECT_TRUE(rank);
    EXPECT_FALSE(freq || model || detail);
    EXPECT_EQ(kind, phylo::SteelData::AminoAcid);

    // The close box cancels, whatever an earlier use chose.
    resample = -1;
    const bool closed = test::WhileShown<frmSteel, bool>(
        [&] { return frmSteel::GetSteelParam(17, kind, freq, resample, model, detail, rank); },
        [](frmSteel& w) { w.close(); });
    EXPECT_FALSE(closed);
    EXPECT_EQ(resample, -1);
}

TEST_F(SaturationCommands, PhyloInfoCancelShowsTheBufferAndRunReports) {
    LoadSatData(kSix);
    test::WhenShown<frmPhyloInfo>([](frmPhyloInfo& w) {
        EXPECT_EQ(w.windowTitle(), "Measure phylogenetic signals");
        EXPECT_EQ(test::Control<QComboBox>(w, "cboNucAADis")->currentText(), "MLCompositeTN93");
        EXPECT_FALSE(test::Control<QWidget>(w, "frCodDis")->isVisible());
        test::Click(w, "cmdCancel");
    });
    window->runCommand("AnaPhyloInfo");
    EXPECT_NE(Display().find("taxon1"), std::string::npos);  // the buffer view

    ui.answerMessage(MsgResult::OK);  // 1 data set
    ui.answerMessage(MsgResult::OK);  // 2.5 data sets
    test::WhenShown<frmPhyloInfo>([](frmPhyloInfo& w) {
        test::Control<QLineEdit>(w, "txtNumSet")->setText("1");
        test::Click(w, "cmdDone");
        ASSERT_TRUE(w.isVisible());
        test::Control<QComboBox>(w, "cboNucAADis")->setCurrentIndex(0);  // P: defined for every replicate
        test::Click(w, "optJackknife");
        test::Control<QLineEdit>(w, "txtNumSet")->setText("2.5");
        test::Click(w, "cmdDone");
        ASSERT_TRUE(w.isVisible());
        test::Control<QLineEdit>(w, "txtNumSet")->setText("2");
        test::Click(w, "cmdDone");
    });
    window->runCommand("AnaPhyloInfo");
    ASSERT_GE(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[ui.messages.size() - 2].text, "You have chosen to output resmapling statistics, but the "
                                                        "number of data sets is not specified in the text box.");
    EXPECT_EQ(ui.messages[ui.messages.size() - 2].title, "Info");
    EXPECT_EQ(ui.messages.back().text, "The box \"Number of data sets\" holds \"2.5\", which is not a whole number.");
    EXPECT_EQ(Display().rfind("Measure phylogenetic information of 6 aligned sequences of 16 sites, based on the P "
                              "distance.",
                              0),
              0u);
    EXPECT_NE(Display().find("The sequences are jackknifed 2 times."), std::string::npos);
}

TEST_F(SaturationCommands, PhyloInfoRefusalKeepsTheWindowForAnotherChoice) {
    LoadSatData({"AAAA", "CCCC", "GGGG"});
    ui.answerMessage(MsgResult::OK);  // the refusal
    bool stayed = false;
    test::WhenShown<frmPhyloInfo>([&](frmPhyloInfo& w) {
        test::Control<QComboBox>(w, "cboNucAADis")->setCurrentIndex(2);  // JC69: undefined for every pair
        test::Click(w, "cmdDone");
        stayed = w.isVisible();
    });
    window->runCommand("AnaPhyloInfo");
    EXPECT_TRUE(stayed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::OK);
    EXPECT_NE(ui.messages[0].text.find("could not be computed"), std::string::npos) << ui.messages[0].text;
    EXPECT_EQ(Display().find("could not be computed"), std::string::npos) << Display();  // no report
}

// The gamma shape is offered with F84 and TN93, read whole, and reaches the
// distances of the resampled sets.
TEST_F(SaturationCommands, PhyloInfoTakesTheGammaShapeOfF84AndTN93) {
    Strings longer;
    for (const std::string& s : kSix) longer.push_back(s + s + s + s);
    LoadSatData(longer);
    const std::mt19937_64 saved = Random::global().engine();
    // The report of one run with the distance and the shape typed; "" when the window stayed open.
    auto run = [&](const char* model, const char* alpha) {
        std::string shown;
        window->RichTextBox1()->setPlainText("before");
        test::WhenShown<frmPhyloInfo>([&](frmPhyloInfo& w) {
            auto* list = test::Control<QComboBox>(w, "cboNucAADis");
            list->setCurrentIndex(list->findText(model));
            auto* box = test::Control<QLineEdit>(w, "txtAlpha");
            EXPECT_TRUE(box->isVisibleTo(&w) && test::Control<QLabel>(w, "lblAlpha")->isVisibleTo(&w)) << model;
            box->setText(alpha);
            test::Control<QLineEdit>(w, "txtNumSet")->setText("20");
            test::Click(w, "cmdDone");
            if (w.isVisible()) test::Click(w, "cmdCancel");
        });
        Random::global().seed(5);
        window->runCommand("AnaPhyloInfo");
        return Display().rfind("Measure", 0) == 0 ? Display() : "";
    };
    for (const char* model : {"F84", "TN93"}) {
        const std::string gamma = run(model, "0.5"), even = run(model, "0");
        EXPECT_NE(gamma.find(std::string("based on the ") + model +
                             " distance with gamma-distributed rates (alpha = 0.5)."),
                  std::string::npos)
            << gamma.substr(0, 300);
        EXPECT_NE(even.find(std::string("based on the ") + model + " distance."), std::string::npos);
        EXPECT_NE(gamma.substr(gamma.find("Phylogenetic information:"), 40),
                  even.substr(even.find("Phylogenetic information:"), 40));
    }
    const struct {
        const char* typed;
        const char* said;
    } refused[] = {
        {"0.5x", "The box \"Alpha parameter\" holds \"0.5x\", which is not a number."},
        {"-1", "The box \"Alpha parameter\" holds \"-1\": the gamma shape cannot be negative (0 for rates equal at "
               "all sites)."},
    };
    for (const auto& r : refused) {
        ui.answerMessage(MsgResult::OK);
        EXPECT_EQ(run("F84", r.typed), "");
        EXPECT_EQ(ui.messages.back().text, r.said);
    }
    // Other distances take no shape: the box is hidden.
    test::WhenShown<frmPhyloInfo>([](frmPhyloInfo& w) {
        auto* list = test::Control<QComboBox>(w, "cboNucAADis");
        for (const char* model : {"P", "K80", "MLCompositeTN93"}) {
            list->setCurrentIndex(list->findText(model));
            EXPECT_FALSE(test::Control<QLineEdit>(w, "txtAlpha")->isVisibleTo(&w)) << model;
        }
        test::Click(w, "cmdCancel");
    });
    window->runCommand("AnaPhyloInfo");
    Random::global().engine() = saved;
}

TEST_F(SaturationCommands, SiteVariabilityChart) {
    LoadSatData({"ACGU", "ACG"});
    ui.answerMessage(MsgResult::OK);
    window->runCommand("GraphSiteVar");
    EXPECT_EQ(ui.messages.back().text, "Sequences are not aligned. This function is used with aligned sequences.");

    Strings gapped = kSix;
    gapped[1][2] = '-';
    gapped[3][5] = 'R';
    LoadSatData(gapped);
    test::WhenShown<frmVarSubSite>([](frmVarSubSite& w) {
        EXPECT_EQ(test::Control<QLabel>(w, "lblSeqTypeText")->text(), "nucleotide.");
        EXPECT_EQ(test::Control<QSpinBox>(w, "udMinNumResolved")->maximum(), 6);
        test::Click(w, "cmdCancel");
    });
    window->runCommand("GraphSiteVar");
    EXPECT_TRUE(ui.charts.empty());

    for (const char* option : {"optFullyResolved", "optGapless"}) {
        test::WhenShown<frmVarSubSite>([option](frmVarSubSite& w) {
            test::Click(w, option);
            test::Control<QSpinBox>(w, "spnWinSize")->setValue(3);
            test::Click(w, "cmdGo");
        });
        window->runCommand("GraphSiteVar");
    }
    ASSERT_EQ(ui.charts.size(), 2u);
    EXPECT_EQ(ui.charts[0].x.size(), 14u);  // the gapped and the ambiguous site are left out
    EXPECT_EQ(ui.charts[1].x.size(), 15u);  // only the gapped one
    EXPECT_EQ(ui.charts[0].xName, "Site numbering");
    EXPECT_EQ(ui.charts[0].graphType, 6);
}

TEST_F(SaturationCommands, SaturationPlotChecks) {
    LoadSatData({"ACGU", "ACG"});
    ui.answerMessage(MsgResult::OK);
    window->runCommand("GraphSaturation");
    EXPECT_EQ(ui.messages.back().text, "The sequences are not aligned!!!");

    // Amino acids get their message even when the first holds a U.
    LoadSatData({"MKUL", "MKVL", "MRVL", "MKIL"}, "AA");
    ui.answerMessage(MsgResult::OK);
    window->runCommand("GraphSaturation");
    EXPECT_EQ(ui.messages.back().text.rfind("The saturation plot is drawn for nucleotide sequences", 0), 0u);
    EXPECT_NE(Display().find("taxon1"), std::string::npos);
    EXPECT_TRUE(ui.charts.empty());
}

TEST_F(SaturationCommands, SaturationPlotOfWholeSequences) {
    LoadSatData(kSix);
    ui.answerMessage(MsgResult::OK);  // a minimum of 1
    test::WhenShown<frmSSPlot>([](frmSSPlot& w) {
        EXPECT_EQ(w.windowTitle(), "Ns & Nv versus Genetic Distance");
        EXPECT_FALSE(test::Control<QRadioButton>(w, "optCodonBased")->isEnabled());
        EXPECT_EQ(test::Control<QComboBox>(w, "cboGenDist")->currentText(), "F84");
        test::Control<QLineEdit>(w, "txtMinShared")->setText("1");
        test::Click(w, "cmdDone");
        ASSERT_TRUE(w.isVisible());
        EXPECT_EQ(test::Control<QLineEdit>(w, "txtMinShared")->text(), "20");
        test::Control<QLineEdit>(w, "txtMinShared")->setText("2");
        test::Control<QComboBox>(w, "cboGenDist")->setCurrentIndex(1);  // K80
        test::Click(w, "cmdDone");
    });
    window->runCommand("GraphSaturation");
    EXPECT_EQ(ui.messages.back().text, "Minimum number of shared sites should be at least 2");
    ASSERT_EQ(ui.charts.size(), 1u);
    EXPECT_EQ(ui.charts[0].xName, "K80 distance");
    EXPECT_EQ(ui.charts[0].x.size(), 15u);
    EXPECT_EQ(Display().rfind("Fig. X. Substitution saturation plot. The x-axes 'K80 distance' is based on the K80 "
                              "substitution model",
                              0),
              0u);
    EXPECT_NE(Display().find("Transition and transversion versus K80 distance"), std::string::npos);
    EXPECT_NE(Display().find("taxon5 taxon6 "), std::string::npos);
}

TEST_F(SaturationCommands, SaturationPlotOfCodonPositionsKeepsTheData) {
    Strings coding = {"AUGAAACCCGGGUUUAAACCCGGGUUUGCA", "AUGAAGCCAGGGUUCAAGCCAGGGUUCGCU",
                      "AUGAGACCUGGAUUUAGACCUGGAUUUGCG", "AUGCGACCUGCAUUACGACCUGCAUUAGCC"};
    for (auto& s : coding) s += "A-";  // no whole codon at the end
    LoadSatData(coding, "Standard");
    const sequence::SeqBuffer before = sequence::tSeq();
    test::WhenShown<frmSSPlot>([](frmSSPlot& w) {
        EXPECT_FALSE(test::Control<QComboBox>(w, "cboCodPos")->isVisible());
        test::Click(w, "optCodonBased");
        EXPECT_TRUE(test::Control<QComboBox>(w, "cboCodPos")->isVisible());
        test::Control<QComboBox>(w, "cboGenDist")->setCurrentIndex(0);  // JC69
        test::Click(w, "cmdDone");
    });
    window->runCommand("GraphSaturation");
    ASSERT_EQ(ui.charts.size(), 1u);
    EXPECT_EQ(ui.charts[0].seriesNames, (std::vector<std::string>{"s (3rd)", "v (3rd)"}));
    EXPECT_EQ(ui.charts[0].x.size(), 6u);
    EXPECT_EQ(Display(), "");
    EXPECT_EQ(sequence::tSeq().sSeq, before.sSeq);
    EXPECT_EQ(sequence::tSeq().lSeqLen, before.lSeqLen);
}

TEST_F(SaturationCommands, ReconstructedAncestorsLeaveWithAnUndoLevel) {
    Strings seqs = kSix;
    LoadSatData(seqs);
    sequence::tSeq().sSeqName[4] = "node #7";
    sequence::tSeq().sSeqName[5] = "node #8";
    seqio::sSeqFile() = "/tmp/anc.rst";
    ui.answerMessage(MsgResult::No);
    ui.answerMessage(MsgResult::OK);
    window->runCommand("GraphSaturation");
    EXPECT_EQ(ui.messages.back().text, "Operation cancelled.");
    EXPECT_EQ(sequence::tSeq().lNumSeq, 6);

    ui.answerMessage(MsgResult::Yes);
    test::WhenShown<frmSSPlot>([](frmSSPlot& w) { test::Click(w, "cmdCancel"); });
    window->runCommand("GraphSaturation");
    EXPECT_EQ(sequence::tSeq().lNumSeq, 4);
    EXPECT_EQ(sequence::iNumUndo(), 1);
    sequence::PopSeqUndo();
    EXPECT_EQ(sequence::tSeq().lNumSeq, 6);
    seqio::sSeqFile().clear();
}

}  // namespace
}  // namespace korvi::app
