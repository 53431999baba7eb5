/*
 * Drives a real tree window through its menu actions, mouse clicks and the clipboard, then checks
 * its layout and what it saves, copies or prints. A scripted host stands in for the message and
 * file boxes, so a test queues the answers before it triggers a command. Output is read back from
 * outside the window: metafiles as records, PDFs as text and page images, and re-rooted trees
 * against the R package ape. Layout positions are in twips, 1440 to the inch and 15 to a screen
 * pixel, while PDF places are in points, 72 to the inch.
 */
#include "tree/view/ui/Naryform.h"
#include "tree/view/UserTreeEdit.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QKeySequence>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <sstream>
#include <tuple>

#include "foundation/HostRequests.h"
#include "foundation/RaiseError.h"
#include "foundation/TempFiles.h"
#include "foundation/ui/DesktopPages.h"
#include "foundation/ui/QtHost.h"
#include "support/QtApp.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/ui/OpenedUrls.h"
#include "support/TempFolder.h"
#include "support/ui/PopplerPdf.h"
#include "support/ui/WindowDriving.h"
#include "tree/view/Caterpillar.h"
#include "tree/view/clsEMF.h"

namespace korvi::tree {
namespace {

using Type = TreeTypeNH0Dated1MRC2;

class NaryformTest : public ::testing::Test {
protected:
    void Plot(const std::string& tree, Type type = Type::NH) {
        form.PlotTree(type, tree, false, false, false, nullptr, false);
    }
    void Trigger(const char* action) {
        // Actions are found by object name, so renaming one in the window breaks the tests at run
        // time and not at compile time. A failed ASSERT here leaves only this helper; the calling
        // test goes on.
        auto* found = form.findChild<QAction*>(action);
        ASSERT_NE(found, nullptr) << action;
        found->trigger();
    }
    bool HasInk(const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).lightness() < 128)
                    return true;
        return false;
    }

    // The members are built in this order and destroyed in reverse: the host is in place before
    // the window is made and is still there when the window goes.
    QApplication& app = test::EnsureQApplication();  // before any window
    test::ScriptedHost ui;
    test::UseHost use{ui};
    test::TempFolder folder;
    Naryform form;
};

// Clicks a node's label where the picture shows it.
void ClickNodeLabel(Naryform& window, const LabelInfo& label) {
    auto* picture = window.findChild<QWidget*>("Picture1");
    ASSERT_NE(picture, nullptr);
    // The label must have a Node, since its box is read without a check. The box is in twips: with
    // Left 300 and Width 150 the centre is at 375, which is pixel 25.
    const NodeLabel& box = label.Node->Box;
    const QPoint centre(static_cast<int>((box.Left + box.Width / 2) / Naryform::kTwipsPerPixel),
                        static_cast<int>((box.Top + box.Height / 2) / Naryform::kTwipsPerPixel));
    QTest::mouseClick(picture, Qt::LeftButton, {}, centre);
}

// Rooted clades (sorted tip names) of every inner node.
std::set<std::string> Clades(const MyNode& root) {
    std::set<std::string> clades;
    // Works from the tips up: each call returns the sorted tips below its node, and the parent
    // merges those lists. For ((A,B),C) the set becomes "A,B" and "A,B,C"; a tip returns its own
    // name and adds no clade. It recurses once a level, so it suits the small trees here and not
    // the deep caterpillar below.
    std::function<std::vector<std::string>(const MyNode&)> walk = [&](const MyNode& node) {
        std::vector<std::string> tips;
        if (node.Tip)
            return std::vector<std::string>{node.Caption};
        for (const auto& child : node.Children) {
            auto below = walk(*child);
            tips.insert(tips.end(), below.begin(), below.end());
        }
        // Sorting makes the text independent of the order of the children, which two programs may
        // well choose differently after re-rooting.
        std::sort(tips.begin(), tips.end());
        std::string clade;
        for (const auto& tip : tips)
            clade += (clade.empty() ? "" : ",") + tip;
        // Re-rooting can leave the old root with a single child; both nodes then give the same
        // text, and the set keeps it once.
        clades.insert(clade);
        return tips;
    };
    walk(root);
    return clades;
}

TEST_F(NaryformTest, ReRootingAtAClickedNodeAgreesWithApe) {
    struct Case {
        std::string tree;
        int apeNode;  // tips 1..n, root n + 1, inner nodes in pre-order after it
    };
    // In the first tree the five tips are 1 to 5, the root is 6, (C,(D,E)) is 7 and (D,E) is 8,
    // the node clicked. In the second it is (E,F), in the third (3,(4,5)).
    const std::vector<Case> cases = {
        {"(A:0.1,B:0.2,(C:0.3,(D:0.4,E:0.5):0.6):0.7);", 8},
        {"((A:1,B:2):3,((C:4,D:5):6,(E:7,F:8):9):10);", 11},
        // Tips named by numbers: the click must still find the inner node.
        {"((1:0.5,2:0.5):0.25,(3:0.5,(4:0.5,5:0.5):0.5):0.25,6:1);", 9},
    };
    std::vector<std::set<std::string>> ours;
    for (const Case& c : cases) {
        Naryform window;
        window.PlotTree(Type::NH, c.tree, false, false, false, nullptr, false);
        window.show();
        ui.answerMessage(MsgResult::OK);
        window.findChild<QAction*>("TreeReRoot")->trigger();
        ASSERT_EQ(ui.messages.back().text, "Click the node that you wish to mRoot by");
        // Our node numbers start at 0 where ape's start at 1.
        const auto& labels = window.Layout().NodeLabels;
        // Source may be null, so it is tested before its Index is read. Node 8 of ape is Index 7
        // here.
        auto clicked = std::find_if(labels.begin(), labels.end(),
                                    [&](const LabelInfo& l) { return l.Source && l.Source->Index == c.apeNode - 1; });
        ASSERT_NE(clicked, labels.end());
        // The command makes the labels visible so that one can be clicked; after the click they
        // must all be hidden again.
        ASSERT_TRUE(clicked->Visible);
        ClickNodeLabel(window, *clicked);
        // The clicked node keeps its Index when it becomes the root, which is how the test knows
        // it.
        ASSERT_EQ(window.Layout().MyRoot()->Index, c.apeNode - 1);
        for (const auto& label : window.Layout().NodeLabels)
            EXPECT_FALSE(label.Visible);
        // The clades are copied out as strings while the window, which owns the nodes, is still
        // open.
        ours.push_back(Clades(*window.Layout().MyRoot()));
    }

    // All cases go to R in one run, a line each: the node's number, a tab, the tree.
    const std::string input = folder / "trees.txt";
    {
        std::ofstream out(input);
        for (const Case& c : cases)
            out << c.apeNode << "\t" << c.tree << "\n";
    }
    // Error output is merged into the normal output, so that a failing script's own words appear
    // in the message of the exit status check.
    const std::string command =
        "Rscript '" + std::string(KORVI_TEST_DATA) + "/tree/view/reroot_clades.R' '" + input + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    // Reads to the end of the output before closing the pipe; a script with more to write than the
    // pipe holds would otherwise not finish properly.
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    ASSERT_EQ(pclose(pipe), 0) << output;
    std::vector<std::set<std::string>> ape(cases.size());
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const auto tab = line.find('\t');
        // Each line must be a case number, a tab and a clade, so a stray warning from R fails here
        // and is shown.
        ASSERT_NE(tab, std::string::npos) << line;
        // The script counts cases from 1, so case 1 goes to set 0. A number outside the cases
        // makes at() throw instead of writing past the end.
        ape.at(std::stoul(line.substr(0, tab)) - 1).insert(line.substr(tab + 1));
    }
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(ours[i], ape[i]) << cases[i].tree;
}

TEST_F(NaryformTest, SavedTreeTextIsTheTreeAsShownWithCrLfAfterReRootingAndCladogram) {
    Plot("((A:1,B:2):3,(C:4,D:5):6);");
    form.show();
    ui.answerMessage(MsgResult::OK);
    Trigger("TreeReRoot");
    std::size_t ab = 0;
    // Looks for the inner node by its first child, A, so the test does not depend on how the
    // labels are ordered.
    for (std::size_t i = 0; i < form.Layout().NodeLabels.size(); ++i)
        if (const MyNode* node = form.Layout().NodeLabels[i].Source; node && !node->Tip && node->Children.size() == 2 &&
                                                                    node->Children[0]->Caption == "A")
            ab = i;
    ClickNodeLabel(form, form.Layout().NodeLabels[ab]);  // re-rooted at the (A,B) node
    ui.answerFile(folder / "tree.DND");
    ui.answerMessage(MsgResult::OK);
    Trigger("FileSave");
    // The new root holds A, B and the old root, now at the end of the branch of length 3. The old
    // root has only (C,D) left as a child, hence the doubled brackets. Lengths are written with
    // five decimals.
    EXPECT_EQ(test::ReadWholeFile(folder / "tree.DND"),
              "(A:1.00000,B:2.00000,((C:4.00000,D:5.00000):6.00000):3.00000);\r\n");
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_EQ(ui.fileDialogs[0].request.title, "Supply a file name and leave the extension as is.");
    EXPECT_NE(ui.fileDialogs[0].request.filter.find("*.DND"), std::string::npos);
    EXPECT_EQ(ui.messages.back().title, "File Saved");
    EXPECT_EQ(ui.messages.back().text, TreeSavedMessage(folder / "tree.DND"));

    Trigger("TreeNoBranch");
    ui.answerFile(folder / "cladogram.DND");
    ui.answerMessage(MsgResult::OK);
    Trigger("FileSave");
    // The cladogram keeps the re-rooted shape, with its single-child node, and drops only the
    // lengths.
    EXPECT_EQ(test::ReadWholeFile(folder / "cladogram.DND"), "(A,B,((C,D)));\r\n");
}

TEST_F(NaryformTest, FailedWriteIsNotReportedAsSavedAndItsBoxNamesTheFile) {
    Plot("(A:1,B:2);");
    // A folder that cannot take the file: a missing one, and a plain file.
    test::WriteWholeFile(folder / "plain", "");
    // Three commands on two paths make six failing saves.
    for (const char* command : {"FileSave", "FileSaveBMP", "FileSaveSVG"})
        for (const std::string& path : {folder / "missing-folder/tree.x", folder / "plain/tree.x"}) {
            // The list of messages grows from one command to the next, so it is emptied to let the
            // count below speak of this save alone.
            ui.messages.clear();
            ui.answerFile(path);
            ui.answerMessage(MsgResult::Ignore);  // the error box
            Trigger(command);
            // Exactly one box, the error; after Ignore no second box may report success.
            ASSERT_EQ(ui.messages.size(), 1u) << command;
            EXPECT_NE(ui.messages[0].title, "File Saved");
            EXPECT_NE(ui.messages[0].text.find(path), std::string::npos) << command << ": " << ui.messages[0].text;
        }
}

TEST_F(NaryformTest, PastingBadTextShowsTheMessageAndLeavesNoTree) {
    Plot("(A:1,B:2);");
    QApplication::clipboard()->setText("  (C:1,D:2)  ");
    // The first answer agrees to replace the tree, the second closes the box about the missing
    // semicolon.
    ui.answerMessage(MsgResult::Yes);
    ui.answerMessage(MsgResult::OK);
    Trigger("EditPasteTree");
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "The existing tree in the tree panel will be replaced. Proceed?");
    EXPECT_EQ(ui.messages[1].text,
              "A valid tree should end with a \";\". Make sure that you have a valid tree in the clipboard (e.g., "
              "paste it in a word-processing document).");
    // The old tree is gone although the new text was refused, so the window shows neither of them.
    EXPECT_EQ(form.Layout().MyRoot(), nullptr);
    EXPECT_TRUE(form.Layout().Picture.Lines.empty());

    // A good text pasted after the refusal must be taken as usual.
    QApplication::clipboard()->setText("(C:1,D:2);");
    ui.answerMessage(MsgResult::Yes);
    Trigger("EditPasteTree");
    ASSERT_NE(form.Layout().MyRoot(), nullptr);
    EXPECT_EQ(form.Layout().sNHTree, "(C:1,D:2);");
}

// Shows the request through the Host's tree viewer, checks the modal window
// it opens, and closes it.
void ShowThroughHost(const TreeShowRequest& request, const std::function<void(Naryform&)>& check) {
    QtHost qtHost;
    RegisterTreeWindow(qtHost);
    bool seen = false;
    // The check is registered first because showTree does not return until the modal window is
    // closed, and it is the callback that closes it through FileExit.
    test::WhenModal<Naryform>([&](Naryform& window) {
        seen = true;
        check(window);
        window.findChild<QAction*>("FileExit")->trigger();
    });
    qtHost.showTree(request);
    // Without this the test would pass if no window opened and the check never ran.
    EXPECT_TRUE(seen);
}

TEST_F(NaryformTest, ZeroLengthTreeOpensModallyThroughTheHostAndPaints) {
    ShowThroughHost({"(A:0,B:0,C:0);", "", 0, true}, [&](Naryform& window) {
        EXPECT_EQ(window.windowTitle(), "Tree Tool");
        // One text for each tip, even though all branches are 0 long and give no length to scale
        // the drawing by.
        EXPECT_EQ(window.Layout().Picture.Texts.size(), 3u);
        EXPECT_TRUE(HasInk(window.findChild<QWidget*>("Picture1")->grab().toImage()));
    });
}

TEST_F(NaryformTest, ConsensusShownWithoutBranchLengthsIsACladogramThatMayBeReRooted) {
    TreeShowRequest request{"(((A:[100]0.1,B:[100]0.5):[66]0.1,C:[100]0.1):[100]0.3,D:[100]0.1);", "Consensus tree",
                            2, true};
    // The tree text does carry lengths; this alone asks for them not to be drawn, and bNoBranch
    // below shows it arrived.
    request.drawBranchLengths = false;
    ShowThroughHost(request, [](Naryform& window) {
        const NaryLayout& layout = window.Layout();
        EXPECT_EQ(layout.TreeType, Type::MRC);
        EXPECT_TRUE(layout.bNoBranch);
        EXPECT_TRUE(window.findChild<QAction*>("TreeReRoot")->isEnabled());
        // Lengths ignored: A (two levels down) ends where C (one level down) does.
        double xA = 0, xC = 0;
        for (const auto& text : layout.Picture.Texts) {
            if (text.text == "A")
                xA = text.x;
            if (text.text == "C")
                xC = text.x;
        }
        // Both places start at 0, so if neither name were found the comparison after this would
        // pass on its own.
        EXPECT_GT(xA, 0);
        // With lengths drawn, A would end at 0.3 + 0.1 + 0.1 = 0.5 and C at 0.3 + 0.1 = 0.4, so
        // equal places show that the lengths were left out.
        EXPECT_DOUBLE_EQ(xA, xC);
    });
}

TEST_F(NaryformTest, CaterpillarTooDeepForRecursionIsPastedCopiedReRootedAndPainted) {
    // At this depth a parser, layout, writer or re-rooting that called itself once a level would
    // run out of stack, so each of those walks has to be a loop.
    constexpr int kTips = 200000;
    const std::string text = test::Caterpillar(kTips);
    QApplication::clipboard()->setText(QString::fromStdString(text));
    ui.answerMessage(MsgResult::Yes);
    Trigger("EditPasteTree");
    ASSERT_EQ(form.Layout().Picture.Texts.size(), static_cast<std::size_t>(kTips));
    Trigger("EditCopyNH");
    EXPECT_EQ(QApplication::clipboard()->text().size(), static_cast<qsizetype>(text.size()));

    // Keeps the last inner node in the list of labels. Re-rooting there turns round the long chain
    // of branches above it and brings t199998 to the top of the picture.
    std::size_t deepest = 0;
    for (std::size_t i = 0; i < form.Layout().NodeLabels.size(); ++i)
        if (form.Layout().NodeLabels[i].Source && !form.Layout().NodeLabels[i].Source->Tip)
            deepest = i;
    ui.answerMessage(MsgResult::OK);
    Trigger("TreeReRoot");
    ASSERT_TRUE(form.Layout().NodeLabels[deepest].Visible);
    ClickNodeLabel(form, form.Layout().NodeLabels[deepest]);
    const auto& texts = form.Layout().Picture.Texts;
    ASSERT_EQ(texts.size(), static_cast<std::size_t>(kTips));
    EXPECT_EQ(texts.front().text, "t199998");

    // Only a corner is painted: an image of all 200000 rows would be far too tall.
    QImage corner(400, 400, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, which could pass for ink.
    corner.fill(Qt::white);
    QPainter painter(&corner);
    // The last argument is the line width in twips: 30 is 2 pixels.
    Naryform::PaintPicture(painter, form.Layout().Picture, Naryform::kTwipsPerPixel, 30);
    painter.end();
    EXPECT_TRUE(HasInk(corner));
}

TEST_F(NaryformTest, MetafileSvgAndPdfPicturesAreWrittenThePdfOnOnePage) {
    Plot("((Homo:0.1,Pan:0.12):0.05,Gorilla:0.2);");
    ui.answerFile(folder / "tree.emf");
    Trigger("FileSaveEMF");
    const auto records = ReadEmfRecords(test::ReadWholeFile(folder / "tree.emf"));
    // One text record for each of the three tips.
    EXPECT_EQ(std::count_if(records.begin(), records.end(), [](const EmfRecord& r) { return r.type == emr::ExtTextOutW; }),
              3);

    ui.answerFile(folder / "tree.svg");
    Trigger("FileSaveSVG");
    const std::string svg = test::ReadWholeFile(folder / "tree.svg");
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    // The name is found in the file as it stands, so the SVG holds it as text and not as outlines.
    EXPECT_NE(svg.find("Gorilla"), std::string::npos);

    ui.answerFile(folder / "tree.pdf");
    Trigger("FileSavePDF");
    EXPECT_TRUE(test::ReadWholeFile(folder / "tree.pdf").starts_with("%PDF"));
    EXPECT_EQ(test::PdfPageCount(folder / "tree.pdf"), 1);
}

TEST_F(NaryformTest, PrintingOnePageAndCancellingThePrintDialog) {
    Plot("((Homo:0.1,Pan:0.12):0.05,Gorilla:0.2);");
    const std::string pdf = folder / "printed.pdf";
    // Takes the place of the print dialog: it sets up the printer as a user would, and its return
    // value is true for print and false for cancel.
    form.PrintDialog = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        return true;
    };
    Trigger("FilePrint1Page");
    EXPECT_EQ(test::PdfPageCount(pdf), 1);
    // Drawn on the printer itself, so a PDF print holds text and lines at
    // any magnification rather than one picture of the screen.
    EXPECT_EQ(test::PdfImageCount(pdf), 0);
    const std::string text = test::PdfText(pdf);
    for (const char* tip : {"Homo", "Pan", "Gorilla"}) EXPECT_NE(text.find(tip), std::string::npos) << text;

    // A cancel in the dialog ends the command without a word or a print.
    std::filesystem::remove(pdf);
    form.PrintDialog = [](QPrinter&) { return false; };
    Trigger("FilePrint1Page");
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

// A star tree of tips T0001, T0002, ... whose branches differ in length.
std::string StarTree(int tips) {
    // Tip 7 gives "T0007:3.7,", as 1 + 7 % 5 is 3 and 7 % 10 is 7. Four digits keep the names
    // equally long up to 9999, so that a search for one name cannot match inside another.
    std::string tree = "(";
    for (int k = 1; k <= tips; ++k) {
        char tip[32];
        std::snprintf(tip, sizeof tip, "T%04d:%d.%d,", k, 1 + k % 5, k % 10);
        tree += tip;
    }
    // The last comma becomes the closing bracket, so there must be at least one tip; with none the
    // opening bracket would be overwritten.
    tree.back() = ')';
    return tree + ";";
}

// A PDF printer on A4, as the tree window's prints set it up.
void SetUpA4Pdf(QPrinter& printer, const std::string& pdf) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    printer.setPageSize(QPageSize(QPageSize::A4));
}

// The print on several pages draws the picture on the printer, a band a
// page: lines and texts, no image; each tip on the page whose band holds it
// and on no other; each page as the whole picture drawn on it looks inside
// the page's printable part; and only what reaches into a page's band in
// that page, so that the print is a fraction of the whole picture drawn on
// every page.
TEST_F(NaryformTest, PrintingOnSeveralPagesDrawsEachPagesBandAtThePrintersResolution) {
    Plot(StarTree(900));
    const std::string pdf = folder / "pages.pdf";
    form.PrintDialog = [&](QPrinter& printer) {
        SetUpA4Pdf(printer, pdf);
        return true;
    };
    Trigger("FilePrintLarge");

    // The plain road: the whole picture on every page, moved up to its band.
    const std::string whole = folder / "whole.pdf";
    // Set up exactly like the printer of the command, since the layout and the bands are worked
    // out from the printer and must agree for the pages to be comparable.
    QPrinter plain(QPrinter::HighResolution);
    SetUpA4Pdf(plain, whole);
    const TreePicture picture = form.LargePrintPicture(plain);
    // With 1200 dots to the inch, a dot is 1.2 twips.
    const double twipsPerDot = 1440.0 / plain.resolution();
    const std::vector<PrintBand> bands = Naryform::PageBandsOnPrinter(plain, picture);
    const int pages = static_cast<int>(bands.size());
    // Ensures that the first, the second and the last page, compared below, are different pages.
    ASSERT_GE(pages, 4);
    QPainter painter(&plain);
    for (int page = 0; page < pages; ++page) {
        // A painter starts on the first page, so a new page is asked for only from the second on.
        if (page > 0) plain.newPage();
        // Without save and restore the shifts would add up, and the third page would be moved by
        // the tops of two bands.
        painter.save();
        painter.translate(0, -bands[page].top);
        Naryform::PaintPicture(painter, picture, twipsPerDot, picture.DrawWidth * Naryform::kTwipsPerPixel);
        painter.restore();
    }
    // Ends the print and completes the file, which is read from here on.
    painter.end();

    EXPECT_EQ(test::PdfPageCount(pdf), pages);
    EXPECT_EQ(test::PdfImageCount(pdf), 0);
    std::vector<std::string> texts;
    // PdfText counts pages from 1 while texts and bands count from 0.
    for (int page = 1; page <= pages; ++page) texts.push_back(test::PdfText(pdf, page));
    int tips = 0;
    for (const auto& text : picture.Texts) {
        if (text.text[0] != 'T') continue;
        // The band that begins at or above the name (at its top where a
        // join was placed above it).
        const double y = text.y / twipsPerDot + 1e-6;
        // Walks back from the last band to the first one that does not begin below the name. With
        // bands at 0, 100 and 200 and a name at 150, band 2 is passed over and band 1 is taken.
        // The tiny addition above keeps a name lying exactly on a band's top from falling into the
        // band before it through rounding.
        int band = pages - 1;
        while (band > 0 && bands[band].top > y) --band;
        ++tips;
        // Every page is searched, so a name repeated on a neighbouring page fails as surely as a
        // missing one.
        for (int page = 0; page < pages; ++page)
            EXPECT_EQ(texts[page].find(text.text) != std::string::npos, page == band) << text.text << " page " << page;
    }
    // Shows that the loop met all the names and did not skip them at the test of the first letter.
    EXPECT_EQ(tips, 900);

    const QRectF printable = plain.pageLayout().paintRect(QPageLayout::Point);
    constexpr double kDpi = 40;
    // Turns points into pixels, 72 points being 40 pixels here, and trims 2 pixels on each side to
    // stay clear of the edge of the printable part.
    const QRect inside = QRectF(printable.topLeft() * kDpi / 72, printable.size() * kDpi / 72).toRect().adjusted(2, 2, -2, -2);
    for (const int page : {1, 2, pages}) {
        SCOPED_TRACE(page);
        const QImage printed = test::PdfPageImage(pdf, page, kDpi, folder / "printed");
        const QImage drawn = test::PdfPageImage(whole, page, kDpi, folder / "drawn");
        ASSERT_FALSE(printed.isNull());
        if (page < pages) {
            EXPECT_TRUE(HasInk(printed.copy(inside)));
        }
        // The page's band; below it the plain road's page shows the next
        // band's top.
        const QRect shown(inside.topLeft(),
                          QSize(inside.width(), static_cast<int>(bands[page - 1].height * kDpi / plain.resolution()) - 4));
        if (page == 2) {
            // The star's stem, a line down the whole band.
            const QImage band = printed.copy(shown);
            bool stem = false;
            for (int x = 0; x < band.width() && !stem; ++x) {
                int inked = 0;
                // The limit is 230 and not 128, because a thin line at this low resolution is
                // smoothed to a pale grey.
                for (int y = 0; y < band.height(); ++y) inked += band.pixelColor(x, y).lightness() < 230;
                // Only a column inked from top to bottom counts, so a gap in the stem or a page
                // without it fails.
                stem = inked == band.height();
            }
            EXPECT_TRUE(stem);
        }
        // Pixel for pixel the same: leaving out what lies outside the band must not change
        // anything inside it.
        EXPECT_TRUE(printed.copy(shown) == drawn.copy(shown));
    }
    // With at least four pages the plain road writes the whole picture as many times, so the band
    // print has to come in under half its size.
    EXPECT_LT(std::filesystem::file_size(pdf) * 2, std::filesystem::file_size(whole));
}

// PrintImage has the box paint itself onto the printer: lines and texts, no
// image, at (X, Y) twips from the corner of the page's printable part and
// `resize` times its size.
TEST_F(NaryformTest, PrintImagePaintsTheBoxOnThePrinterWhereAndAsLargeAsAsked) {
    Plot("((Homo:0.1,Pan:0.12):0.05,Gorilla:0.2);");
    auto* box = form.findChild<QWidget*>("Picture1");
    ASSERT_NE(box, nullptr);
    // Finds the smallest rectangle around the dark pixels; it stays empty for a blank page, which
    // is asserted against below.
    const auto inkOf = [](const QImage& page) {
        QRect ink;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (page.pixelColor(x, y).lightness() < 128) ink |= QRect(x, y, 1, 1);
        return QRectF(ink);
    };
    // At 72 dots to the inch a pixel is a point, so the result needs no conversion.
    const auto inkInPoints = [&](const std::string& pdf) { return inkOf(test::PdfPageImage(pdf, 1, 72, folder / "page")); };
    const std::string plain = folder / "plain.pdf", moved = folder / "moved.pdf";
    // The second print asks for 1440 twips across and 720 down, which is 72 and 36 points, at half
    // size.
    for (const auto& [pdf, x, y, resize] : {std::tuple{plain, 0.0, 0.0, 1.0}, std::tuple{moved, 1440.0, 720.0, 0.5}}) {
        QPrinter printer(QPrinter::HighResolution);
        SetUpA4Pdf(printer, pdf);
        Naryform::PrintImage(printer, *box, x, y, resize);
        EXPECT_EQ(test::PdfImageCount(pdf), 0);
        const std::string text = test::PdfText(pdf);
        for (const char* tip : {"Homo", "Pan", "Gorilla"}) EXPECT_NE(text.find(tip), std::string::npos) << text;
    }
    // In points: the page's printable part starts at its margin; an inch is 72.
    QPrinter printer(QPrinter::HighResolution);
    // Nothing is painted on this printer; it only tells where the printable part of such a page
    // begins.
    SetUpA4Pdf(printer, folder / "unused.pdf");
    const QPointF corner = printer.pageLayout().paintRect(QPageLayout::Point).topLeft();
    const QRectF one = inkInPoints(plain), two = inkInPoints(moved);
    ASSERT_FALSE(one.isEmpty());
    // As large as on the screen, whose pixel is 15 twips, three quarters of a point.
    const QRectF shown = inkOf(box->grab().toImage());
    for (const auto& [printed, onScreen] : {std::pair{one.topLeft() - corner, shown.topLeft() * 0.75},
                                            std::pair{one.bottomRight() - corner, shown.bottomRight() * 0.75}}) {
        EXPECT_NEAR(printed.x(), onScreen.x(), 3);
        EXPECT_NEAR(printed.y(), onScreen.y(), 3);
    }
    // The gap between the corner and the ink is part of the box, so it shrinks too: a gap of 20
    // points in the first print adds 10 to the shift of 72.
    const QPointF expected = corner + QPointF(72, 36) + 0.5 * (one.topLeft() - corner);
    EXPECT_NEAR(two.left(), expected.x(), 2);
    EXPECT_NEAR(two.top(), expected.y(), 2);
    // The tolerances of 2 and 3 points allow for whole pixels and for lines and letters rounded at
    // another scale.
    EXPECT_NEAR(two.width(), 0.5 * one.width(), 3);
    EXPECT_NEAR(two.height(), 0.5 * one.height(), 3);

    // A printer that cannot start says so, rather than printing nothing.
    QPrinter nowhere(QPrinter::HighResolution);
    SetUpA4Pdf(nowhere, folder / "no such folder/box.pdf");
    EXPECT_TRUE_ERROR(Naryform::PrintImage(nowhere, *box), errnum::DeviceIOError);
}

TEST_F(NaryformTest, MetafileCopyHoldsTheTreeUprightOnTheClipboard) {
    Plot("(Homo:0.1,Pan:0.2);");
    ui.answerMessage(MsgResult::OK);
    // Counted beforehand and compared afterwards, so names already in the list from elsewhere do
    // not matter.
    const std::size_t tracked = TrackedTempFiles().size();
    Trigger("EditCopyEMF");
    // The metafile's temp file is gone, and so is its name from the list
    // that the exit clears: a later file of that name stays.
    EXPECT_EQ(TrackedTempFiles().size(), tracked);
    EXPECT_EQ(ui.messages.back().text, "Tree copied. You may now go to a grpahic program such MS PowerPoint and "
                                       "click Paste and then click Draw|Ungroup.");
    const QByteArray data = QApplication::clipboard()->mimeData()->data("image/emf");
    // The size is passed along because a metafile contains zero bytes, at which a plain C string
    // would end.
    const auto records = ReadEmfRecords(std::string(data.constData(), data.size()));
    std::vector<std::pair<std::string, std::int32_t>> texts;
    for (const auto& r : records)
        if (r.type == emr::ExtTextOutW)
            texts.push_back({r.Text(), r.Int32At(40)});
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].first, "Homo");
    // Heights are stored negative, growing upwards, so the larger value is the higher place on the
    // page: -300 lies above -900.
    EXPECT_GT(texts[0].second, texts[1].second) << "the first tip stays above the second";
}

TEST_F(NaryformTest, SpinButtonsActAtTheEndsOfTheirRange) {
    Plot("(A:1,B:2);");
    auto* vertical = form.findChild<QSpinBox*>("UpDownVertSpace");
    ASSERT_NE(vertical, nullptr);
    // The spin box already stands at its minimum, so the step below leaves its value alone and Qt
    // reports no change of value; the spacing has to follow the step itself.
    ASSERT_EQ(vertical->value(), vertical->minimum());
    vertical->stepBy(-1);
    EXPECT_DOUBLE_EQ(form.Layout().sngVertSpace, 90);
}

// Every item of the Help menu answers: General Help, from the menu or by
// F1, shows the help page, or says why it cannot and where the page is;
// Print tree tells the two prints apart.
TEST_F(NaryformTest, EveryHelpItemAnswers) {
    Plot("(A:1,B:2);");
    EXPECT_EQ(form.findChild<QAction*>("HelpHelp")->shortcut(), QKeySequence("F1"));
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, 60000)) << "the shortcuts work in the active window";
    // The same checks run for the menu item and for the key.
    const std::function<void()> asks[] = {[this] { Trigger("HelpHelp"); },
                                          [this] { QTest::keyClick(&form, Qt::Key_F1); }};
    for (const auto& ask : asks) {
        // A new recorder for each way of asking, so the count of one address belongs to that
        // request alone.
        test::OpenedUrls opened;
        ask();
        ASSERT_EQ(opened.urls.size(), 1u);
        EXPECT_EQ(opened.urls[0].toLocalFile().toStdString(), HelpFilePath());
    }

    // These two are replaceable functions shared by the whole program; they are kept here and put
    // back after the loop, so that later tests find the real ones.
    const std::function<bool()> machineCheck = HtmlViewerPresent;
    const std::function<void(const ViewerAnswer&)> desktopQuestion = AskDesktopForHtmlViewer;
    HtmlViewerPresent = [] { return false; };
    // Answers no at once, within the call, so the message is already there when ask() returns.
    AskDesktopForHtmlViewer = [](const ViewerAnswer& answer) { answer(false); };
    for (const auto& ask : asks) {
        ui.messages.clear();
        ui.answerMessage(MsgResult::OK);
        ask();
        ASSERT_EQ(ui.messages.size(), 1u);
        // The message must name the place of the help page, so that the user can still open it by
        // other means.
        EXPECT_EQ(ui.messages[0].text, NoBrowserMessage("the help", HelpFilePath()));
        EXPECT_EQ(ui.messages[0].title, "General Help");
    }
    HtmlViewerPresent = machineCheck;
    AskDesktopForHtmlViewer = desktopQuestion;

    ui.messages.clear();
    ui.answerMessage(MsgResult::OK);
    Trigger("HelpPrint");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Help with print");
    EXPECT_NE(ui.messages[0].text.find("'Print tree (multiple pages)'"), std::string::npos);
    form.close();
}

}  // namespace
}  // namespace korvi::tree
