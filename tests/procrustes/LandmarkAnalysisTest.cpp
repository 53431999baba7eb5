// The landmark analysis on small files in a temporary folder: the matched
// text to the character, the distances against the fit itself, the layouts
// that must read alike, and every way a run ends early.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/RunError.h"
#include "foundation/WorkerLease.h"
#include "procrustes/LandmarkAnalysis.h"
#include "procrustes/mProcrustes.h"
#include "support/Leases.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/SilentFifo.h"
#include "support/TempFolder.h"
#include "support/TextForms.h"
#include "foundation/HostRequests.h"

namespace korvi::procrustes {
namespace {

using test::ScriptedHost;
using test::TempFolder;
using test::UseHost;

// Three small 2-D faces of five landmarks.
const std::vector<Matrix> kFaces = {
    Matrix{{0, 0}, {2, 0.5}, {1, 2}, {0.5, 3}, {1.5, 3.25}},
    Matrix{{0.25, 0}, {2, 0}, {1.5, 2.5}, {0, 3}, {2, 3.5}},
    Matrix{{-1, 0.5}, {1, 0}, {0.5, 1.5}, {-0.5, 2.5}, {1, 3}},
};

struct Layout {
    bool labelRow = true;
    bool labelColumn = true;
    bool comma = false;
    std::string lineBreak = "\r\n";
};

std::string FaceText(const Matrix& face, const Layout& layout) {
    const std::string sep = layout.comma ? "," : "   ";
    std::ostringstream out;
    if (layout.labelRow) out << (layout.labelColumn ? "FeatureID" + sep : "") << "X" << sep << "Y" << layout.lineBreak;
    for (std::size_t k = 0; k < face.rows(); ++k) {
        if (layout.labelColumn) out << "Pt_" << k + 1 << sep;
        out << face(k, 0) << sep << face(k, 1) << layout.lineBreak;
    }
    return out.str();
}

void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

FaceToolParam Options(const Layout& layout, bool outMatrix = true) {
    FaceToolParam options;
    options.bOutMatrix = outMatrix;
    options.bHasColID = layout.labelRow;
    options.bHasRowID = layout.labelColumn;
    options.bCommaDelimited = layout.comma;
    return options;
}

double Distance(const Matrix& a, const Matrix& b) {
    Matrix as, bs;
    double rss = 0.0;
    EXPECT_TRUE(Procrustes(a, b, static_cast<int>(a.rows()), 2, as, bs, rss));
    return std::sqrt(rss);
}

// The bytes of address space the process holds now.
rlim_t AddressSpaceInUse() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == "VmSize:") {
            rlim_t kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
    ADD_FAILURE() << "no VmSize in /proc/self/status";
    return RLIM_INFINITY;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t k; (k = text.find("\r\n", start)) != std::string::npos; start = k + 2)
        lines.push_back(text.substr(start, k - start));
    EXPECT_EQ(start, text.size()) << "text must end with CR LF";
    return lines;
}

class LandmarkAnalysisTest : public ::testing::Test {
protected:
    std::vector<std::string> WriteFaces(const std::vector<std::string>& names, const Layout& layout = {}) {
        std::vector<std::string> paths;
        for (std::size_t k = 0; k < names.size(); ++k) {
            paths.push_back(folder / names[k]);
            Write(paths.back(), FaceText(kFaces[k % kFaces.size()], layout));
        }
        return paths;
    }

    // Faces of six landmarks, each unlike the others.
    std::vector<std::string> WriteManyFaces(int count) {
        std::vector<std::string> files;
        for (int f = 0; f < count; ++f) {
            Matrix face(6, 2);
            for (int k = 0; k < 6; ++k)
                for (int c = 0; c < 2; ++c) face(k, c) = std::sin(1.7 * f + 2.3 * k + 0.9 * c) + 0.1 * k * (c + 1);
            files.push_back(folder / ("face" + std::to_string(100 + f) + ".txt"));
            Write(files.back(), FaceText(face, {}));
        }
        return files;
    }

    TempFolder folder;
    ScriptedHost ui;
    UseHost use{ui};
};

TEST_F(LandmarkAnalysisTest, MatchedTextAndDistancesInPairOrder) {
    const auto files = WriteFaces({"face01.txt", "face02.dat", "a.b.txt"});
    const auto run = RunLandmarkAnalysis(Options({}), files);
    ASSERT_TRUE(run);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(run->MatArray.names(), (std::vector<std::string>{"face01", "face02", "a"}));

    // Pairs (1,0), (2,0), (2,1).
    ASSERT_EQ(run->MatArray.packed().size(), 3u);
    EXPECT_NEAR(run->MatArray.packed()[0], Distance(kFaces[1], kFaces[0]), 1e-12);
    EXPECT_NEAR(run->MatArray.packed()[1], Distance(kFaces[2], kFaces[0]), 1e-12);
    EXPECT_NEAR(run->MatArray.packed()[2], Distance(kFaces[2], kFaces[1]), 1e-12);
    EXPECT_NEAR(run->MatArray.packed()[0], Distance(kFaces[0], kFaces[1]), 1e-12);  // order of the pair does not matter

    const auto lines = Lines(run->matchedText);
    ASSERT_EQ(lines.size(), 3u + 3 * 7);
    EXPECT_EQ(lines[0], "Matrices after Procrustes Analysis");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "FeatureID  " + std::string("            X1            Y1            X2            Y2"));
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "face02..face01");  // the later file first
    EXPECT_EQ(lines[11], "a..face01");
    EXPECT_EQ(lines[18], "a..face02");
    const std::regex row(R"(Pt_[1-5] {7}( +-?\d+\.\d{6}){4})");
    for (int block = 0; block < 3; ++block)
        for (int k = 0; k < 5; ++k) {
            const std::string& line = lines[5 + block * 7 + k];
            EXPECT_EQ(line.size(), 11u + 56) << line;
            EXPECT_TRUE(std::regex_match(line, row)) << line;
            for (int c = 0; c < 4; ++c) EXPECT_EQ(line[11 + 14 * c + 13 - 6], '.') << line;  // 6 decimals
        }

    // X1/Y1 is file i standardised; its mean is 0 and every X2/Y2 column too.
    double sumX1 = 0.0;
    for (int k = 0; k < 5; ++k) sumX1 += std::stod(lines[5 + k].substr(11, 14));
    EXPECT_NEAR(sumX1, 0.0, 5e-6);
}

TEST_F(LandmarkAnalysisTest, ThreeDimensionalHeadingAndWideNames) {
    std::vector<std::string> files;
    for (const std::string name : {"a_rather_long_face_name.txt", "b.txt"}) {
        files.push_back(folder / name);
        Write(files.back(), "0 0 1\n2 1 0\n1 3 2\n4 0.5 1\n");
    }
    FaceToolParam options;
    options.bIs2D = false;
    options.bHasColID = options.bHasRowID = false;
    const auto run = RunLandmarkAnalysis(options, files);
    ASSERT_TRUE(run);
    EXPECT_NEAR(run->MatArray.packed()[0], 0.0, 1e-7);  // identical files, no crash
    const auto lines = Lines(run->matchedText);
    const std::size_t w = 23 + 1;
    EXPECT_EQ(lines[2], "FeatureID" + std::string(w - 9, ' ') +
                            "            X1            Y1            Z1            X2            Y2            Z2");
    EXPECT_EQ(lines[4], "b..a_rather_long_face_name");
    EXPECT_EQ(lines[5].substr(0, w), "ID0" + std::string(w - 3, ' '));
    EXPECT_EQ(lines[8].size(), w + 84);
    EXPECT_EQ(lines[8].substr(0, 3), "ID3");
}

TEST_F(LandmarkAnalysisTest, EveryLayoutAndLineBreakReadsAlike) {
    const auto reference = RunLandmarkAnalysis(Options({}, false), WriteFaces({"r0.txt", "r1.txt", "r2.txt"}));
    ASSERT_TRUE(reference);
    for (const std::string lineBreak : {"\r\n", "\n", "\r"})
        for (const bool labelRow : {false, true})
            for (const bool labelColumn : {false, true})
                for (const bool comma : {false, true}) {
                    const Layout layout{labelRow, labelColumn, comma, lineBreak};
                    const auto files = WriteFaces({"f0.txt", "f1.txt", "f2.txt"}, layout);
                    // Mixed breaks in one selection, and trailing blank lines, change nothing.
                    Write(files[1], FaceText(kFaces[1], Layout{labelRow, labelColumn, comma, "\n"}) + "\n  \n\n");
                    const auto run = RunLandmarkAnalysis(Options(layout, true), files);
                    ASSERT_TRUE(run);
                    for (std::size_t p = 0; p < 3; ++p)
                        EXPECT_DOUBLE_EQ(run->MatArray.packed()[p], reference->MatArray.packed()[p])
                            << "row " << labelRow << " column " << labelColumn << " comma " << comma;
                    const auto lines = Lines(run->matchedText);
                    EXPECT_EQ(lines[5].substr(0, 11), labelColumn ? "Pt_1       "
                                                      : labelRow  ? "ID1        "
                                                                  : "ID0        ");
                }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(LandmarkAnalysisTest, TabsAndLeadingBlanksInBlankDelimitedFiles) {
    const auto files = WriteFaces({"f0.txt", "f1.txt"});
    // A leading blank gives an empty label but the fields are still read.
    Write(files[0], "FeatureID X Y\n\tPt_1\t0\t0\n Pt_2 2 0.5\nPt_3  1  2\nPt_4 0.5 3\nPt_5 1.5 3.25\n");
    const auto run = RunLandmarkAnalysis(Options({}), files);
    ASSERT_TRUE(run);
    EXPECT_NEAR(run->MatArray.packed()[0], Distance(kFaces[0], kFaces[1]), 1e-12);
    const auto lines = Lines(run->matchedText);
    EXPECT_EQ(lines[5].substr(0, 11), std::string(11, ' '));
    EXPECT_EQ(lines[6].substr(0, 11), std::string(11, ' '));
    EXPECT_EQ(lines[7].substr(0, 11), "Pt_3       ");
}

// A file an editor saved after a UTF-8 mark, or two or four bytes to a
// character, reads as the plain file; a refusal quotes decoded text.
TEST_F(LandmarkAnalysisTest, EveryFormAnEditorSavesReadsAsPlainText) {
    const auto files = WriteFaces({"f0.txt", "f1.txt"});
    const std::string plain = FaceText(kFaces[1], {});
    std::string misread = plain;
    misread.replace(misread.find("0.25"), 4, "3.O");
    for (const test::TextForm& form : test::SavedTextForms()) {
        Write(files[1], test::SavedAs(plain, form));
        const auto run = RunLandmarkAnalysis(Options({}), files);
        ASSERT_TRUE(run) << form.name << ": " << (ui.messages.empty() ? "" : ui.messages.back().text);
        EXPECT_NEAR(run->MatArray.packed()[0], Distance(kFaces[0], kFaces[1]), 1e-12) << form.name;
        ui.messages.clear();
        ui.answerMessage(MsgResult::OK);
        Write(files[1], test::SavedAs(misread, form));
        EXPECT_FALSE(RunLandmarkAnalysis(Options({}), files));
        ASSERT_EQ(ui.messages.size(), 1u) << form.name;
        EXPECT_NE(ui.messages[0].text.find("holds \"3.O\" where a coordinate should be"), std::string::npos)
            << form.name << ": " << ui.messages[0].text;
        ui.messages.clear();
    }
}

// Sets whose 3-D cross-product has no inverse (two landmarks, three on a
// plane through their centre, three on a line), each fitted onto itself and
// onto a copy turned a quarter round z: the fit falls back to the turning
// fit, whatever the build's checks of floating-point division.
TEST_F(LandmarkAnalysisTest, SingularThreeDimensionalSetsFitWithoutDividingByZero) {
    FaceToolParam options = Options({false, false, false, "\n"});
    options.bIs2D = false;
    struct Case {
        std::string set, turned;
    };
    const std::vector<Case> cases = {
        {"1 2 3\n4 5 6\n", "-2 1 3\n-5 4 6\n"},
        {"1 0 0\n0 1 0\n0 0 1\n", "0 1 0\n-1 0 0\n0 0 1\n"},
        {"0 0 0\n1 1 1\n2 2 2\n", "0 0 0\n-1 1 1\n-2 2 2\n"},
        {"2 134011 22\n34 011 2\n", "-134011 2 22\n-11 34 2\n"},
    };
    for (const Case& c : cases) {
        const std::string set = folder / "set.txt", copy = folder / "copy.txt", turned = folder / "turned.txt";
        Write(set, c.set);
        Write(copy, c.set);
        Write(turned, c.turned);
        const auto run = RunLandmarkAnalysis(options, {set, copy, turned});
        ASSERT_TRUE(run) << c.set << (ui.messages.empty() ? "" : ui.messages.back().text);
        for (const double distance : run->MatArray.packed()) EXPECT_NEAR(distance, 0.0, 1e-7) << c.set;
    }
}

TEST_F(LandmarkAnalysisTest, RowCountMismatchNamesBothCounts) {
    const auto files = WriteFaces({"f0.txt", "f1.txt", "f2.txt"});
    Write(files[2], FaceText(Matrix{{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {}));
    ui.answerMessage(MsgResult::OK);
    EXPECT_FALSE(RunLandmarkAnalysis(Options({}), files));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "File: " + files[2] + " has 5 rows but is expected to have 6 rows. Will quit now.");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
}

TEST_F(LandmarkAnalysisTest, RunsThatCannotStartTellWhy) {
    const auto files = WriteFaces({"f0.txt", "f1.txt", "f2.txt"});
    const std::string empty = folder / "empty.txt";
    Write(empty, " \r\n\r\n");
    const std::string headerOnly = folder / "header.txt";
    Write(headerOnly, "FeatureID X Y\n");
    const std::string oneRow = folder / "one.txt";
    Write(oneRow, "FeatureID X Y\nA 0 0\n");
    const std::string gap = folder / "gap.txt";
    Write(gap, "FeatureID X Y\nA 0 0\nB 2 0.5\n\nD 0.5 3\nE 1.5 3.25\n");

    struct Case {
        std::vector<std::string> files;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{files[0]}, "Please choose at least two landmark files: the analysis compares the files in pairs."},
        {{}, "Please choose at least two landmark files: the analysis compares the files in pairs."},
        {{empty, files[0]}, "File: " + empty + " has no landmark rows. Will quit now."},
        {{headerOnly, files[0]}, "File: " + headerOnly + " has no landmark rows. Will quit now."},
        {{oneRow, files[0]},
         "File: " + oneRow + " has only one landmark row; the fit of a pair needs at least two. Will quit now."},
        {{files[0], empty}, "File: " + empty + " has 0 rows but is expected to have 6 rows. Will quit now."},
        {{gap, files[1]}, "File: " + gap + " has an empty line (line 4) among its landmark rows. Will quit now."},
        {{files[0], gap}, "File: " + gap + " has an empty line (line 4) among its landmark rows. Will quit now."},
    };
    for (const auto& c : cases) {
        ui.messages.clear();
        ui.answerMessage(MsgResult::OK);
        EXPECT_FALSE(RunLandmarkAnalysis(Options({}), c.files));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, c.message);
    }
}

// A field that is not what the layout settings make of it ends the run in
// one plain box: the file, the line and the field, and the setting that may
// not match the files.
TEST_F(LandmarkAnalysisTest, LinesTheLayoutMisreadsAreRefusedNamingTheSetting) {
    struct Case {
        std::string what;
        Layout files;
        Layout read;  // the options
        bool is2D;
        std::string text;  // of the second file, when not its face in the files' layout
        std::string line;    // its number
        std::string said;    // of the line, after its number and the file's name
        std::string advice;  // the setting it names
        std::string quoted;  // the line, below the sentence
    };
    const Layout labelled;
    const Layout unlabelled{true, false};
    const Layout comma{true, true, true};
    const std::string face = "FeatureID X Y\nA 0 0\nB 2 0.5\nC 1 2\nD 0.5 3\nE 1.5 3.25\n";
    auto faceWith = [&](const std::string& from, const std::string& to) {
        std::string text = face;
        return text.replace(text.find(from), from.size(), to);
    };
    const std::string checkFile = "check the file and the layout settings.";
    const std::vector<Case> cases = {
        {"a label row read as landmarks", labelled, {false, true}, true, "", "1", "holds \"X\" where a coordinate",
         "If the first line holds the column labels, tick \"Label in first row\".", "FeatureID   X   Y"},
        {"labels read as coordinates", labelled, {true, false}, true, "", "2", "holds \"Pt_1\" where a coordinate",
         "If every line starts with the landmark's label, tick \"Label in first column\".", "Pt_1   0   0"},
        {"blanks read as commas", labelled, comma, true, "",
         "2", "has 1 field where the label and 2 coordinates need 3.",
         "The line holds no comma: if blanks separate the fields, untick \"Comma-delimited\".", "Pt_1   0   0"},
        {"commas read as blanks", comma, labelled, true, "",
         "2", "has 1 field where the label and 2 coordinates need 3.",
         "If commas separate the fields, tick \"Comma-delimited\".", "Pt_1,0,0"},
        {"2-D read as 3-D", labelled, labelled, false, "",
         "2", "has 3 fields where the label and 3 coordinates need 4.",
         "If the landmarks have two coordinates, choose \"2D data (x, y)\".", "Pt_1   0   0"},
        {"no labels, read as labelled", unlabelled, labelled, true, "",
         "2", "has 2 fields where the label and 2 coordinates need 3.",
         "If the lines hold no landmark labels, untick \"Label in first column\".", "0   0"},
        {"a decimal comma", labelled, labelled, true, faceWith("A 0 0", "A 0,5 0"),
         "2", "holds \"0,5\" where a coordinate", "If commas separate the fields, tick \"Comma-delimited\"; a coordinate "
         "takes a decimal point.", "A 0,5 0"},
        {"a word", labelled, labelled, true, faceWith("B 2 0.5", "B 2 x"), "3", "holds \"x\" where a coordinate",
         "Every coordinate must be one number with a decimal point; " + checkFile, "B 2 x"},
        {"an infinite number", labelled, labelled, true, faceWith("B 2 0.5", "B 2 1e999"),
         "3", "holds \"1e999\" where a coordinate", "Every coordinate must be one number", "B 2 1e999"},
        {"control characters", labelled, labelled, true, faceWith("B 2 0.5", std::string("B \x01\xff\x7f\0 1", 8)),
         "3", "holds \"????\" where a coordinate", "Every coordinate must be one number", "B ???? 1"},
        {"a short line", labelled, labelled, true, faceWith("B 2 0.5", "B 2"),
         "3", "has 2 fields where the label and 2 coordinates need 3.", "Check the file and the layout settings.",
         "B 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui.messages.clear();
        const auto files = WriteFaces({"f0.txt", "f1.txt"}, c.files);
        if (!c.text.empty()) Write(files[1], c.text);
        FaceToolParam options = Options(c.read);
        options.bIs2D = c.is2D;
        ui.answerMessage(MsgResult::OK);
        EXPECT_FALSE(RunLandmarkAnalysis(options, files));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].buttons, MsgButtons::OK);
        const std::string& text = ui.messages[0].text;
        // The first file's line, unless the second file holds the fault.
        const std::string& file = c.text.empty() ? files[0] : files[1];
        EXPECT_TRUE(text.starts_with("Line " + c.line + " of the landmark file " + file + " " + c.said)) << text;
        EXPECT_NE(text.find(c.advice), std::string::npos) << text;
        EXPECT_TRUE(text.ends_with("File: " + file + ", line " + c.line + ": \"" + c.quoted + "\"")) << text;
    }
}

// What no setting explains, a file whose coordinates cannot be standardised,
// goes through the error box, which can read the file again or leave it out.
TEST_F(LandmarkAnalysisTest, FilesThatCannotBeStandardisedGoThroughTheErrorBox) {
    const auto files = WriteFaces({"f0.txt", "f1.txt"});
    struct Case {
        std::string text;
        std::string title;    // of the error box
        std::string words;    // of its own text
        std::string context;  // what the box adds: where to look
    };
    const std::string at = "File: " + files[1];
    const std::vector<Case> cases = {
        {"FeatureID X Y\nA 1 0\nB 1 1\nC 1 2\nD 1 3\nE 1 3.25\n", "Erorr!", "11",
         at + ": a coordinate column has the same value in every landmark row."},
        {"FeatureID X Y\nA 1e200 0\nB 2e200 1\nC 3e200 2\nD 1 3\nE 1 3.25\n", "System error!", "Overflow!",
         at + ": the coordinates are too large to standardise."},
    };
    for (const auto& c : cases) {
        ui.messages.clear();
        Write(files[1], c.text);
        ui.answerMessage(MsgResult::Abort);
        EXPECT_FALSE(RunLandmarkAnalysis(Options({}), files)) << c.text;
        ASSERT_EQ(ui.messages.size(), 1u);
        const std::string& text = ui.messages[0].text;
        EXPECT_EQ(ui.messages[0].title, c.title);
        EXPECT_EQ(ui.messages[0].buttons, MsgButtons::AbortRetryIgnore);
        EXPECT_NE(text.find(c.words), std::string::npos) << text;
        EXPECT_TRUE(text.ends_with("\r\n\r\n" + c.context)) << text;
    }
}

TEST_F(LandmarkAnalysisTest, ThreeDimensionalFilesReadAs2DAreNotedOnceAndDistancesUseTwoColumns) {
    std::vector<std::string> files;
    for (const std::string name : {"a.txt", "b.txt", "c.txt"}) {
        files.push_back(folder / name);
        Write(files.back(), "FeatureID X Y Z\nP 0 0 1\nQ 2 1 0\nR 1 3 2\nS 4 0.5 1\n");
    }
    Write(files[2], "FeatureID X Y\nP 0 0\nQ 2 1\nR 1 3\nS 4 0.5 label\n");
    const auto run = RunLandmarkAnalysis(Options({}, false), files);
    ASSERT_TRUE(run);
    EXPECT_TRUE(ui.messages.empty());
    for (const double distance : run->MatArray.packed()) EXPECT_NEAR(distance, 0.0, 1e-7);
    EXPECT_EQ(run->notes,
              "Every landmark row of these files holds more numbers than the 2 coordinates read; only the first 2 "
              "were used (3-D files read as 2-D?):\r\n  " +
                  files[0] + "\r\n  " + files[1] + "\r\n\r\n");
}

TEST_F(LandmarkAnalysisTest, FilesOfTheSameNameGetNumberedNamesEverywhere) {
    const auto files = WriteFaces({"f.1.txt", "f.2.txt", "h one.txt", "h_one.txt", "f_1.txt"});
    const auto run = RunLandmarkAnalysis(Options({}), files);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->MatArray.names(), (std::vector<std::string>{"f_2", "f_3", "h_one_1", "h_one_2", "f_1"}));
    EXPECT_NE(run->matchedText.find("\r\nf_3..f_2\r\n"), std::string::npos);
    EXPECT_NE(run->matchedText.find("\r\nh_one_2..h_one_1\r\n"), std::string::npos);
    EXPECT_EQ(run->notes, "Files with the same name, renamed so that the tree and the matrix tell them apart:\r\n  " +
                              files[0] + " as f_2\r\n  " + files[1] + " as f_3\r\n  " + files[2] +
                              " as h_one_1\r\n  " + files[3] + " as h_one_2\r\n\r\n");
}

TEST_F(LandmarkAnalysisTest, OnlyRegularFilesAreRead) {
    const auto files = WriteFaces({"f0.txt", "f1.txt"});
    const test::SilentFifo silent(folder / "pipe.txt");
    ASSERT_TRUE(silent.ok());
    const std::string& pipe = silent.path();
    // The pipe is refused as every road refuses it, naming it; the run ends.
    ui.messages.clear();
    ui.answerMessage(MsgResult::OK);
    EXPECT_FALSE(RunLandmarkAnalysis(Options({}), {files[0], pipe, files[1]}));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::OK);
    EXPECT_NE(ui.messages[0].text.find("The path " + pipe + " names a FIFO"), std::string::npos)
        << ui.messages[0].text;
    // A folder is the platform's error, naming it; Ignore leaves it out, even
    // as the first file.
    ui.messages.clear();
    ui.answerMessage(MsgResult::Ignore);
    const auto run = RunLandmarkAnalysis(Options({}), {folder.path(), files[0], files[1]});
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "System file error number 75!");
    EXPECT_NE(ui.messages[0].text.find("File: " + folder.path()), std::string::npos) << ui.messages[0].text;
    ASSERT_TRUE(run);
    EXPECT_EQ(run->MatArray.names(), (std::vector<std::string>{"f0", "f1"}));
    EXPECT_TRUE(run->notes.starts_with("Files left out of the analysis:\r\n  " + folder.path() + ": "))
        << run->notes;
}

// A data line of 60 MB, of which two fields are used, is read in a few
// times its size: the address space of the reading process is capped.
TEST_F(LandmarkAnalysisTest, VeryLongLinesAreReadInLittleMoreThanTheirSize) {
    const auto files = WriteFaces({"f0.txt", "f1.txt"});
    std::string text = "FeatureID X Y\nA 0 0 ";
    constexpr std::size_t kLine = 60u << 20;
    text.reserve(kLine + 100);
    while (text.size() < kLine) text += "7 ";
    text += "\nB 2 0.5\nC 1 2\nD 0.5 3\nE 1.5 3.25\n";
    Write(files[1], text);
    text = std::string();
    EXPECT_EXIT(
        {
            rlimit cap{};
            cap.rlim_cur = cap.rlim_max = AddressSpaceInUse() + 6 * kLine;
            ::setrlimit(RLIMIT_AS, &cap);
            const auto run = RunLandmarkAnalysis(Options({}, false), files);
            std::exit(run && ui.messages.empty() && run->notes.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(LandmarkAnalysisTest, RetryReadsTheFileAgainAndIgnoreLeavesTheFileOut) {
    const auto files = WriteFaces({"f0.txt", "f1.txt", "f2.txt"});
    // A column of one value cannot be standardised.
    const std::string kFlat = "FeatureID X Y\nA 1 0\nB 1 1\nC 1 2\nD 1 3\nE 1 3.25\n";
    const std::string good = FaceText(kFaces[1], {});
    Write(files[1], kFlat);

    // Retry after the file was put right: the run completes.
    struct FixingHost : ScriptedHost {
        std::string path, text;
        MsgResult messageBox(const MessageBoxRequest& request) override {
            Write(path, text);
            return ScriptedHost::messageBox(request);
        }
    } fixer;
    fixer.path = files[1];
    fixer.text = good;
    {
        UseHost useFixer(fixer);
        fixer.answerMessage(MsgResult::Retry);
        const auto run = RunLandmarkAnalysis(Options({}), files);
        ASSERT_TRUE(run);
        EXPECT_NEAR(run->MatArray.packed()[0], Distance(kFaces[1], kFaces[0]), 1e-12);
        EXPECT_EQ(fixer.messages.size(), 1u);
    }

    Write(files[1], kFlat);
    ui.answerMessage(MsgResult::Ignore);
    const auto run = RunLandmarkAnalysis(Options({}), files);
    ASSERT_TRUE(run);
    // The file is left out: no zero distances, no name, no block, and the
    // notes say which file went and why.
    EXPECT_EQ(run->MatArray.names(), (std::vector<std::string>{"f0", "f2"}));
    ASSERT_EQ(run->MatArray.packed().size(), 1u);
    EXPECT_NEAR(run->MatArray.packed()[0], Distance(kFaces[2], kFaces[0]), 1e-12);
    EXPECT_EQ(run->matchedText.find("f1"), std::string::npos);
    EXPECT_EQ(run->notes, "Files left out of the analysis:\r\n  " + files[1] + ": Division by zero: File: " + files[1] +
                              ": a coordinate column has the same value in every landmark row.\r\n\r\n");

    // With one file left there is no pair: the run ends with a message.
    ui.messages.clear();
    Write(files[2], kFlat);
    ui.answerMessage(MsgResult::Ignore);
    ui.answerMessage(MsgResult::Ignore);
    ui.answerMessage(MsgResult::OK);
    EXPECT_FALSE(RunLandmarkAnalysis(Options({}), files));
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[2].text,
              "Fewer than two landmark files are left after leaving out 2 files: there is no pair to compare. "
              "Will quit now.");
}

// The pairs' distances, and their matched text when wanted, are held in
// memory whole: a run says their size before it makes them. 100,000 files
// make 4,999,950,000 pairs, whose distances alone take 40 GB; the run asks or
// refuses with its address space capped far below that.
TEST_F(LandmarkAnalysisTest, ARunLargerThanTheMemoryIsRefusedAndALargeOneAskedBeforeItsPairsAreMade) {
    const std::vector<std::string> files(100000, WriteFaces({"face.txt"})[0]);
    EXPECT_EXIT(
        {
            rlimit cap{};
            cap.rlim_cur = cap.rlim_max = AddressSpaceInUse() + (std::size_t{1} << 30);
            ::setrlimit(RLIMIT_AS, &cap);
            std::string wrong;
            const auto refusal = test::Raised([&] { RunLandmarkAnalysis(Options({}, false), files, 16e9); });
            if (refusal.number != errnum::OutOfMemory ||
                refusal.description != "Comparing 100000 landmark files in pairs (4999950000 pairs) would hold "
                                       "about 40.0 GB in memory, more than the 16.0 GB of memory of this "
                                       "machine. Please choose fewer files.")
                wrong += "refusal: " + refusal.description + "\n";
            const auto withText = test::Raised([&] { RunLandmarkAnalysis(Options({}, true), files, 1e12); });
            if (withText.description !=
                "Comparing 100000 landmark files in pairs (4999950000 pairs, with their matched matrices) would "
                "hold about 1.9 TB in memory, more than the 1.0 TB of memory of this machine. Please choose fewer "
                "files, or leave out the matched matrices.")
                wrong += "refusal with the matched text: " + withText.description + "\n";
            ui.answerMessage(MsgResult::No);
            if (RunLandmarkAnalysis(Options({}, false), files, 1e15)) wrong += "run after No\n";
            if (ui.messages.size() != 1 || ui.messages[0].buttons != MsgButtons::YesNo ||
                ui.messages[0].text != "Comparing 100000 landmark files in pairs (4999950000 pairs) would hold "
                                       "about 40.0 GB in memory. Do you want to go on?")
                wrong += "question: " + (ui.messages.empty() ? "none" : ui.messages[0].text) + "\n";
            if (!ui.progressCalls.empty()) wrong += "the pairs were started\n";
            std::fputs(wrong.c_str(), stderr);
            std::exit(wrong.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The size told is the size of the run: a machine that holds the run
// exactly runs it; one byte less is refused as a plain message.
TEST_F(LandmarkAnalysisTest, TheSizeToldIsTheSizeTheRunHolds) {
    const auto files = WriteFaces({"f0.txt", "f1.txt", "f2.txt"});
    for (const bool matrices : {false, true}) {
        SCOPED_TRACE(matrices);
        const auto run = RunLandmarkAnalysis(Options({}, matrices), files);
        ASSERT_TRUE(run);
        const double held = 3 * sizeof(double) + (matrices ? run->matchedText.size() + (1u << 20) : 0);
        EXPECT_TRUE(RunLandmarkAnalysis(Options({}, matrices), files, held));
        EXPECT_TRUE(test::RaisesRunError([&] { RunLandmarkAnalysis(Options({}, matrices), files, held - 1); },
                                         test::ErrorKind::Refusal, errnum::OutOfMemory));
    }
    EXPECT_TRUE(ui.messages.empty());
}

// A run of many files fits its pairs in batches on several threads and
// writes each block in its place: every block and distance is that of the
// two files run alone.
TEST_F(LandmarkAnalysisTest, EveryPairOfALargeRunIsThePairRunAlone) {
    const int count = 70;  // 2,415 pairs: many batches
    const std::vector<std::string> files = WriteManyFaces(count);
    const auto all = RunLandmarkAnalysis(Options({}), files);
    ASSERT_TRUE(all);
    std::string blocks;
    std::vector<double> distances;
    for (int i = 1; i < count; ++i)
        for (int j = 0; j < i; ++j) {
            const auto pair = RunLandmarkAnalysis(Options({}), {files[j], files[i]});
            ASSERT_TRUE(pair);
            blocks += pair->matchedText.substr(pair->matchedText.find("\r\n\r\nface") + 2);
            distances.push_back(pair->MatArray.packed()[0]);
        }
    const std::size_t heading = all->matchedText.find("\r\n\r\nface");
    EXPECT_TRUE(all->matchedText.substr(heading + 2) == blocks);
    EXPECT_EQ(all->MatArray.packed(), distances);
}

// The pairs fitted ahead keep to the lease of cores, and give the same
// report on one thread as on many.
TEST_F(LandmarkAnalysisTest, PairsFittedAheadKeepToTheLeaseWithTheSameReport) {
    const std::vector<std::string> files = WriteManyFaces(70);
    std::optional<LandmarkAnalysis> alone;
    {
        const test::LeaseOf lease(1);
        alone = RunLandmarkAnalysis(Options({}), files);
        ASSERT_TRUE(alone);
    }
    for (const test::LeaseWay& way : test::LeaseWays()) {
        SCOPED_TRACE(way.name);
        const test::LeaseOf lease(way.threads, way.cores);
        ResetThreadsAtWorkPeak();
        const auto run = RunLandmarkAnalysis(Options({}), files);
        EXPECT_LE(ThreadsAtWorkPeak(), way.most);
        ASSERT_TRUE(run);
        EXPECT_TRUE(run->matchedText == alone->matchedText);
        EXPECT_EQ(run->MatArray.packed(), alone->MatArray.packed());
    }
}

// Stop during the fits: the run leaves with the cancel error, the bar is back
// at 0, and no box is shown. Without the matched text the run stops between
// two pairs; with it, the pairs are fitted ahead and the run stops as soon as
// that work notices the Stop.
TEST_F(LandmarkAnalysisTest, StopEndsTheRunDuringTheFits) {
    const auto files = WriteFaces({"f1.txt", "f2.txt", "f3.txt", "f4.txt"});
    struct Case {
        bool matchedText;
        int stopAtUpdate;
        int pollsAfterReading;
    };
    for (const Case& c : {Case{false, 3, 3}, Case{true, 1, 2}}) {
        ui.progressCalls.clear();
        ui.cancelPolls = 0;
        ui.requestCancelAfter(c.stopAtUpdate);
        try {
            RunLandmarkAnalysis(Options({}, c.matchedText), files);
            ADD_FAILURE() << "the run was not stopped";
        } catch (const RunError& e) {
            EXPECT_EQ(e.number(), errnum::DialogCancelled);
        }
        EXPECT_TRUE(ui.messages.empty());
        ASSERT_FALSE(ui.progressCalls.empty());
        EXPECT_EQ(ui.progressCalls.front().kind, test::ProgressCall::Range);
        EXPECT_EQ(ui.progressCalls.front().b, 6.0);  // six pairs
        EXPECT_EQ(ui.progressCalls.back().kind, test::ProgressCall::Value);
        EXPECT_EQ(ui.progressCalls.back().a, 0.0);
        // One poll for each of the four files read, then the fits' own.
        EXPECT_EQ(ui.cancelPolls, 4 + c.pollsAfterReading) << c.matchedText;
    }
}

TEST(LandmarkFileName, CutAtTheFirstDotWithNewickCharactersReplaced) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/data/face01.txt", "face01"},
        {"/data/face02.dat", "face02"},
        {"/data/a.b.txt", "a"},
        {"/data.d/noext", "noext"},
        {"/data/my face(1),x:y;z[2]'q'.txt", "my_face_1__x_y_z_2__q_"},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(LandmarkFileName(path), name) << path;
}

}  // namespace
}  // namespace korvi::procrustes
