// The boxes that line text up in columns get a font that draws at one pitch
// on any machine. The machine is made here: a child process whose font
// matching knows only the DejaVu fonts, gives "Courier New" a proportional
// face and "Courier" a fixed-width one that it does not call monospaced (as
// fontconfig does with Noto Sans Mono); a second such machine gives
// "Courier" a proportional face as well.
// Every window that asks for a fixed-pitch font is opened on that machine
// and the controls that show its columns must draw at one pitch, judged by
// the advances of what they draw, never by the family's name. The census
// reads src/ for the ways of asking (FixedPitchFont, the desktop's fixed
// font, a Courier or Monospace family) and fails on a source that asks and
// is neither opened here nor checked by a named test.

#include <gtest/gtest.h>

#include <QFontInfo>

#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "analysis/codonusage/ui/frmCodonSite.h"
#include "analysis/motifs/hmm/ui/frmHMM.h"
#include "analysis/motifs/hmm/ui/frmTrainHMM.h"
#include "analysis/motifs/perceptron/ui/frmPerceptron.h"
#include "analysis/motifs/ui/frmMotif.h"
#include "analysis/simulation/ui/frmEvolver.h"
#include "app/commands/SeqFileCommands.h"
#include "app/frmStart.h"
#include "app/tools/frmAlignArray.h"
#include "foundation/ui/FixedPitchFont.h"
#include "foundation/ui/frmMyMsgBox.h"
#include "phylo/external/ui/ConsolePane.h"
#include "procrustes/ui/frmFaceTool.h"
#include "seqio/buffer/ui/frmNEXML.h"
#include "sequence/editing/ui/frmSeqEdit.h"
#include "sequence/ui/frmShowCode.h"
#include "stats/ui/frmGetXY.h"
#include "stats/ui/frmStats.h"
#include "support/Installed.h"
#include "support/QtApp.h"
#include "support/SourceCensus.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"

namespace korvi {
namespace {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu";

const std::string kUnflaggedMono = "DejaVu Sans Mono";

std::string FontMatching(const test::TempFolder& folder, const std::string& courierFace) {
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
           "  <dir>" + kDejaVu + "</dir>\n"
           "  <cachedir>" + folder.path() + "/cache</cachedir>\n"
           "  <match target=\"scan\">\n"
           "    <test name=\"family\"><string>DejaVu Sans Mono</string></test>\n"
           "    <edit name=\"spacing\" mode=\"assign\"><int>0</int></edit>\n"
           "  </match>\n"
           "  <alias binding=\"strong\"><family>Courier New</family><prefer><family>DejaVu Sans</family></prefer></alias>\n"
           "  <alias binding=\"strong\"><family>Courier</family><prefer><family>" + courierFace + "</family></prefer></alias>\n"
           "  <alias binding=\"strong\"><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer>"
           "</alias>\n"
           "</fontconfig>\n";
}

// Runs `checks` under the made machine's font matching, in a fresh run of
// this program: the font matching is read once, when the application starts.
[[noreturn]] void RunOnTheMadeMachine(const test::TempFolder& folder, const std::function<void()>& checks) {
    setenv("FONTCONFIG_FILE", (folder / "fonts.conf").c_str(), 1);
    test::EnsureQApplication();
    checks();
    const bool failed = ::testing::Test::HasFailure();
    // This run ends without its destructors: its own copy of the folder goes here.
    std::filesystem::remove_all(folder.path());
    std::_Exit(failed ? 1 : 0);
}

// Runs `checks` in a child process on the made machine; the child's
// failures are printed there and fail the test here.
void ExpectOnTheMadeMachine(const std::function<void()>& checks, const std::string& courierFace = kUnflaggedMono) {
    ASSERT_TRUE(test::Installed(kDejaVu + "/DejaVuSans.ttf", "fonts-dejavu-core"));
    const test::TempFolder folder;
    test::WriteWholeFile(folder / "fonts.conf", FontMatching(folder, courierFace));
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunOnTheMadeMachine(folder, checks), ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST(FixedPitchFont, DrawsAtOnePitchWhateverTheMachineMatchesTheFamilyWith) {
    ExpectOnTheMadeMachine([] {
        EXPECT_FALSE(DrawsAtFixedPitch(QFont("DejaVu Sans")));
        EXPECT_TRUE(DrawsAtFixedPitch(QFont("DejaVu Sans Mono")));

        const QFont proportional = FixedPitchFont("Courier New", 8.25);
        EXPECT_TRUE(DrawsAtFixedPitch(proportional)) << "kept " << QFontInfo(proportional).family().toStdString();
        EXPECT_EQ(proportional.pointSizeF(), 8.25);

        const QFont unflagged = FixedPitchFont("Courier", 9);
        EXPECT_FALSE(QFontInfo(unflagged).fixedPitch()) << "the made machine no longer shows the case";
        EXPECT_EQ(unflagged.family(), "Courier") << "a face that draws at one pitch was passed over";
        EXPECT_TRUE(DrawsAtFixedPitch(unflagged));
        EXPECT_EQ(unflagged.pointSizeF(), 9.0);
    });
}

// A window that asks for a fixed-pitch font, shown to a visit, and the
// names of the controls that show its columns.
using Visit = std::function<void(QWidget&)>;
struct ColumnWindow {
    std::function<void(const Visit&)> show;
    std::vector<const char*> controls;
};

template <class Window, class... Args>
std::function<void(const Visit&)> Opened(Args... args) {
    return [=](const Visit& visit) {
        Window window(args...);
        visit(window);
    };
}

// By the source that asks for the font.
const std::map<std::string, ColumnWindow>& ColumnWindows() {
    static const std::map<std::string, ColumnWindow> windows = {
        {"src/analysis/codonusage/ui/frmCodonSite.cpp", {Opened<analysis::codonusage::frmCodonSite>(), {"lblInfo"}}},
        {"src/analysis/motifs/hmm/ui/HMMWindowParts.cpp", {Opened<motifs::frmHMM>(), {"MSFlexGrid1"}}},
        {"src/analysis/motifs/hmm/ui/frmTrainHMM.cpp",
         {Opened<motifs::frmTrainHMM>(motifs::TrainingSequences{"ACGTACGT", "HHLLHHLL"}, std::string("HL"),
                                      std::string("ACGT")),
          {"txtOS", "txtHS", "MSFlexGrid1"}}},
        {"src/analysis/motifs/perceptron/ui/frmPerceptron.cpp", {Opened<motifs::frmPerceptron>(), {"RichTextBox1"}}},
        // Shown only by its own modal question.
        {"src/analysis/motifs/ui/frmMotif.cpp",
         {[](const Visit& visit) {
              std::string motif;
              std::int32_t most = 0;
              test::WhileShown<motifs::frmMotif, bool>([&] { return motifs::frmMotif::GetMotifParam(motif, most); },
                                                       [&](motifs::frmMotif& window) { visit(window); });
          },
          {"lblInfo"}}},
        {"src/analysis/simulation/ui/frmEvolver.cpp", {Opened<analysis::simulation::frmEvolver>(), {"txtFreq"}}},
        {"src/app/frmStart.cpp", {Opened<app::frmStart>(), {"RichTextBox1"}}},
        // The main window's display as it shows the sequences of a file.
        {"src/app/commands/SeqFileCommands.cpp",
         {[](const Visit& visit) {
              app::frmStart window;
              app::MainBufferWindow(window)->setDisplayText(">a\r\nACGT\r\n");
              visit(window);
          },
          {"RichTextBox1"}}},
        {"src/app/tools/frmAlignArray.cpp", {Opened<app::frmAlignArray>(), {"lblHelp"}}},
        {"src/foundation/ui/frmMyMsgBox.cpp",
         {Opened<frmMyMsgBox>(std::string("Title"), std::string("a  b\r\nc  d"), 4L), {"lblInfo"}}},
        {"src/phylo/external/ui/ConsolePane.cpp",
         {[](const Visit& visit) {
              QWidget window;
              new phylo::external::ConsolePane("Standard output", &window);
              visit(window);
          },
          {"txtScreen"}}},
        {"src/procrustes/ui/frmFaceTool.cpp", {Opened<procrustes::frmFaceTool>(), {"lblInfo"}}},
        {"src/seqio/buffer/ui/frmNEXML.cpp",
         {[](const Visit& visit) {
              seqio::frmNEXML window(seqio::NeXMLDoc{});
              visit(window);
          },
          {"rtfInfo"}}},
        {"src/sequence/editing/ui/frmSeqEdit.cpp",
         {[](const Visit& visit) {
              sequence::SeqEditPanels panels({"ACGT", "GG"}, {"one", "two"}, 2, "NonProtein");
              sequence::frmSeqEdit window(panels);
              visit(window);
          },
          {"rtfSeqName", "rtfSeq"}}},
        {"src/sequence/ui/frmShowCode.cpp", {Opened<sequence::frmShowCode>(), {"txtGenCode"}}},
        {"src/stats/ui/frmGetXY.cpp", {Opened<stats::frmGetXY>(0), {"lblHelp"}}},
        {"src/stats/ui/frmStats.cpp", {Opened<stats::frmStats>(), {"RichTextBox1"}}},
    };
    return windows;
}

// Sources that ask for the font and are checked by a test of their own
// that runs what they show: the test, which judges by DrawsAtFixedPitch.
const std::map<std::string, std::string>& CheckedElsewhere() {
    static const std::map<std::string, std::string> checked = {};
    return checked;
}

// Each source that asks for a fixed-pitch font, with a line that asks; the
// font's own code and the inline helper of the statistics windows are the
// means, not members.
std::map<std::string, std::string> SourcesAskingForFixedPitch() {
    static const std::regex asks(
        R"(FixedPitchFont\(|CourierFont\(\)|QFontDatabase::FixedFont|"(Courier|Monospace)[^"]*")");
    std::map<std::string, std::string> found;
    test::ForEachSourceLine([&](const std::string& file, int number, const std::string& line) {
        if (file.rfind("foundation/ui/FixedPitchFont.", 0) == 0 || file == "stats/ui/StatsControls.h") return;
        if (line.find("Font") == std::string::npos && line.find("Courier") == std::string::npos &&
            line.find("Monospace") == std::string::npos)
            return;  // most lines, passed over before the slow pattern
        const std::string code = test::WithoutComment(line);
        if (code.find("#include") == std::string::npos && std::regex_search(code, asks))
            found.emplace("src/" + file, std::to_string(number) + ": " + line);
    });
    return found;
}

TEST(FixedPitchFont, EveryWindowThatAsksForItIsOpenedOrCheckedElsewhere) {
    const std::map<std::string, std::string> asking = SourcesAskingForFixedPitch();
    for (const auto& [source, line] : asking)
        EXPECT_TRUE(ColumnWindows().count(source) || CheckedElsewhere().count(source))
            << source << " asks for a fixed-pitch font (line " << line
            << "): open its window in ColumnWindows with the controls that show its columns";
    for (const auto& [source, window] : ColumnWindows())
        EXPECT_TRUE(asking.count(source)) << source << " no longer asks for a fixed-pitch font: its entry goes";
    for (const auto& [source, test] : CheckedElsewhere()) {
        EXPECT_TRUE(asking.count(source)) << source << " no longer asks for a fixed-pitch font: its entry goes";
        EXPECT_TRUE(test::TestExists(test)) << "there is no test " << test;
    }
}

TEST(FixedPitchFont, EveryWindowThatAsksForItDrawsItsColumnsAtOnePitchOnTheMadeMachine) {
    for (const std::string& courierFace : {kUnflaggedMono, std::string("DejaVu Sans")}) {
        SCOPED_TRACE("Courier matched with " + courierFace);
        ExpectOnTheMadeMachine(
            [] {
                for (const auto& source : ColumnWindows()) {
                    const ColumnWindow& entry = source.second;
                    entry.show([&](QWidget& window) {
                        for (const char* name : entry.controls) {
                            // This run's failures reach the parent through its standard error only.
                            const QWidget* control = window.findChild<QWidget*>(name);
                            const std::string problem =
                                !control ? "no control" : DrawsAtFixedPitch(control->font()) ? "" :
                                "draws in " + QFontInfo(control->font()).family().toStdString() +
                                    " at more than one pitch";
                            if (problem.empty()) continue;
                            std::cerr << source.first << " " << name << ": " << problem << "\n";
                            ADD_FAILURE() << source.first << " " << name << ": " << problem;
                        }
                    });
                }
            },
            courierFace);
    }
}

}  // namespace
}  // namespace korvi
