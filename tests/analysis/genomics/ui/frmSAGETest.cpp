// The SAGE window: the input checks that keep it open with their messages, a
// run that hands its report on, writes the SSG file and closes the window,
// and the chart that only a distribution past 20 matches gets.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "analysis/genomics/ui/frmSAGE.h"
#include "foundation/FileUtil.h"
#include "support/MendingHost.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"

namespace korvi::analysis::genomics {
namespace {

using test::Control;

// Twenty-one tags, AAAA to AAUA, each counted once more than the one
// before, and one gene that holds them all after its CATG sites.
struct TagsAndGene {
    std::string tags, gene;
};
TagsAndGene TwentyOneTags() {
    TagsAndGene made{"", "CAUGAAAA"};
    for (int k = 0; k < 21; ++k) {
        std::string tag = "AA";
        tag += static_cast<char>('A' + k);
        made.tags += tag + "A " + std::to_string(k + 1) + "\r\n";
        made.gene += "CAUG" + tag + "A";
    }
    return made;
}

class SAGEWindow : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureQApplication(); }
    void Write(const std::string& name, const std::string& text) { std::ofstream(folder / name) << text; }
    void Set(frmSAGE& w, const char* box, const std::string& text) {
        Control<QLineEdit>(w, box)->setText(QString::fromStdString(text));
    }
    test::ScriptedHost ui;
    test::UseHost use{ui};
    // Each test its own folder: ctest runs the tests side by side.
    test::TempFolder temp;
    std::filesystem::path folder{temp.path()};
    std::string report;
    int charts = 0;
    void AnswerOK(int n) {
        for (int i = 0; i < n; ++i) ui.answerMessage(MsgResult::OK);
    }
};

TEST_F(SAGEWindow, ChecksKeepItOpenThenARunReportsAndCloses) {
    frmSAGE w([&](const std::string& r) { report = r; }, [&](const std::vector<double>&, const std::string&) { ++charts; });
    AnswerOK(3);
    w.cmdRun_Click();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages.back().text, "Please specify the tag/count file.");
    Set(w, "txtTagCountFile", (folder / "tags.txt").string());
    Set(w, "txtFasFile", (folder / "genes.fas").string());
    w.cmdRun_Click();
    EXPECT_EQ(ui.messages.back().text,
              "Please specify the name of the output FASTA file. A tentative name has been suggested.");
    EXPECT_EQ(Control<QLineEdit>(w, "txtSSGFile")->text().toStdString(), (folder / "SSG.FAS").string());
    w.cmdRun_Click();
    EXPECT_EQ(ui.messages.back().text, "The specified " + (folder / "tags.txt").string() + " does not exist.");
    EXPECT_TRUE(report.empty());

    // One gene holds 21 tags: a chart of matches per gene, none per tag.
    const TagsAndGene many = TwentyOneTags();
    Write("tags.txt", many.tags);
    Write("genes.fas", ">one\n" + many.gene + "\n>none\nGGGG\n");
    w.cmdRun_Click();
    EXPECT_EQ(charts, 1);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(report.rfind("Advanced analysis of SAGE data. Output on ", 0), 0u);
    EXPECT_EQ(report.find("Part III"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder / "SSG.FAS"));
}

TEST_F(SAGEWindow, AnSsgIsSavedAndAnnounced) {
    frmSAGE w([&](const std::string& r) { report = r; }, [&](const std::vector<double>&, const std::string&) { ++charts; });
    Write("tags.txt", "aatg 4\n");
    Write("genes.fas", ">g1 first\nCATGAATG\n");
    Set(w, "txtTagCountFile", (folder / "tags.txt").string());
    Set(w, "txtFasFile", (folder / "genes.fas").string());
    Set(w, "txtSSGFile", (folder / "out.fas").string());
    AnswerOK(1);
    w.cmdRun_Click();
    EXPECT_EQ(ui.messages.back().text,
              "The SSG sequences have been saved in file " + (folder / "out.fas").string() + " in FASTA format.");
    EXPECT_EQ(GetFileText((folder / "out.fas").string()), ">g1_AAUG_4\r\nCATGAATG\r\n\r\n");
    EXPECT_NE(report.find("Part III: Expression of SSGs.\r\ng1                  AAUG      4.00\r\n"), std::string::npos);
    EXPECT_EQ(charts, 0);
}

// A full disk as the SSG file is written: Retry writes it again, without
// running the analysis anew (a second chart would show it); Abort leaves the
// file unwritten and says so in the report, which the run still hands on.
TEST_F(SAGEWindow, OnAFullDiskRetryWritesTheSsgWithoutRunningAgain) {
    const TagsAndGene many = TwentyOneTags();
    Write("tags.txt", "AATG 4\r\n" + many.tags);
    Write("genes.fas", ">one\n" + many.gene + "\n>g1 first\nCATGAATG\n");
    const std::string ssg = (folder / "out.fas").string();
    for (const MsgResult answer : {MsgResult::Retry, MsgResult::Abort}) {
        SCOPED_TRACE(answer == MsgResult::Retry ? "Retry" : "Abort");
        std::filesystem::remove(ssg);
        test::MendingHost mending;
        test::UseHost useMending(mending);
        mending.fault.emplace(FileFault{FileStep::Write, ENOSPC, 3, ssg});
        mending.answerMessage(answer);
        if (answer == MsgResult::Retry) mending.answerMessage(MsgResult::OK);  // "... have been saved ..."
        charts = 0;
        report.clear();
        frmSAGE w([&](const std::string& r) { report = r; },
                  [&](const std::vector<double>&, const std::string&) { ++charts; });
        Set(w, "txtTagCountFile", (folder / "tags.txt").string());
        Set(w, "txtFasFile", (folder / "genes.fas").string());
        Set(w, "txtSSGFile", ssg);
        w.cmdRun_Click();
        EXPECT_EQ(charts, 1) << "the analysis ran again";
        EXPECT_EQ(w.result(), QDialog::Accepted);
        EXPECT_EQ(report.rfind("Advanced analysis of SAGE data. Output on ", 0), 0u);
        if (answer == MsgResult::Retry) {
            EXPECT_EQ(GetFileText(ssg).rfind(">g1_AAUG_4\r\n", 0), 0u);
            EXPECT_EQ(mending.messages.back().text, "The SSG sequences have been saved in file " + ssg + " in FASTA format.");
        } else {
            EXPECT_FALSE(std::filesystem::exists(ssg));
            EXPECT_NE(report.find("The SSG sequences have not been saved."), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace korvi::analysis::genomics
