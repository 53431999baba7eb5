// What the tree window prints is what the user asked for: the paper and
// orientation chosen in the print dialog on both print commands, every name
// whole on a page of a print on several pages, and every tip on the page of
// a print on one (or, when the names would come out too small to read, the
// question first).

#include "tree/view/ui/Naryform.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QSpinBox>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "foundation/Host.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/PopplerPdf.h"
#include "tree/view/HalvesTree.h"

namespace korvi::tree {
namespace {

// The names of the tips T0001 ... of a tree of `tips`.
std::vector<std::string> TipNames(int tips) {
    std::vector<std::string> names;
    for (int k = 1; k <= tips; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "T%04d", k);
        names.push_back(name);
    }
    return names;
}

// Where each tip's name stands: page (from 0) and box, for every time it
// shows. Names that touch (large names at a close spacing) are read as one
// word, which each of them stands in.
std::multimap<std::string, std::pair<int, QRectF>> WordPlaces(const std::vector<test::PdfPageWords>& pages) {
    static const std::regex name("T\\d{4}");
    std::multimap<std::string, std::pair<int, QRectF>> places;
    for (std::size_t page = 0; page < pages.size(); ++page)
        for (const test::PdfWord& word : pages[page].words)
            for (auto at = std::sregex_iterator(word.text.begin(), word.text.end(), name); at != std::sregex_iterator();
                 ++at)
                places.emplace(at->str(), std::pair{static_cast<int>(page), word.box});
    return places;
}

// Whether any pixel of a page drawn is darker than the paper.
bool HasInk(const QImage& page) {
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 200) return true;
    return false;
}

class TreePrintTest : public ::testing::Test {
protected:
    void plot(int tips) { form.PlotTree(TreeTypeNH0Dated1MRC2::NH, test::HalvesTree(tips), false, false, false, nullptr, false); }
    void trigger(const char* action) {
        auto* found = form.findChild<QAction*>(action);
        ASSERT_NE(found, nullptr) << action;
        found->trigger();
    }
    // The print dialog's answer: the PDF file `pdf`, the paper set up by
    // `setUp`; the printable part of its pages is kept (points).
    void printTo(const std::string& pdf, std::function<void(QPrinter&)> setUp = [](QPrinter&) {}) {
        std::filesystem::remove(pdf);
        form.PrintDialog = [this, pdf, setUp](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf));
            setUp(printer);
            printable = printer.pageLayout().paintRect(QPageLayout::Point);
            return true;
        };
    }

    // What a print on several pages shows, at names of `fontSize` points:
    // ink on every page, and each name of a tree of `tips` once, whole
    // inside the printable part of its page; a name taller than that part
    // opens a page, which shows it from its top.
    void expectEveryPageInkedAndEveryNameOnce(const std::string& pdf, int tips, int fontSize) {
        const std::vector<test::PdfPageWords> pages = test::PdfWords(pdf);
        const std::vector<QImage> images = test::PdfPageImages(pdf, 20, folder / "page");
        ASSERT_EQ(images.size(), pages.size());
        for (std::size_t page = 0; page < images.size(); ++page)
            EXPECT_TRUE(HasInk(images[page])) << "page " << page + 1 << " of " << pages.size() << " is blank";
        // A font's lines are taller than its size, by less than half of it.
        const bool namesFit = 1.5 * fontSize < printable.height();
        const QRectF slack = printable.adjusted(-0.5, -0.5, 0.5, 0.5);
        const auto places = WordPlaces(pages);
        double lowestBox = std::numeric_limits<double>::infinity();
        for (const std::string& name : TipNames(tips)) {
            ASSERT_EQ(places.count(name), 1u) << name;
            const auto [page, box] = places.find(name)->second;
            EXPECT_TRUE(namesFit ? slack.contains(box) : slack.contains(box.topLeft()))
                << name << " on page " << page + 1 << " at " << box.top() << " to " << box.bottom();
            lowestBox = std::min(lowestBox, box.height());
        }
        // The names print at the size chosen: a word is as high as its
        // font's lines (names that touch make higher words).
        EXPECT_GE(lowestBox, 0.8 * fontSize);
        EXPECT_LE(lowestBox, 2.0 * fontSize);
    }

    QApplication& app = test::EnsureQApplication();  // before any window
    test::ScriptedHost ui;
    test::UseHost use{ui};
    test::TempFolder folder;
    Naryform form;
    QRectF printable;
};

TEST_F(TreePrintTest, ThePaperAndOrientationChosenInTheDialogAreThoseOfThePrint) {
    const struct {
        const char* name;
        QPageSize::PageSizeId size;
        QPageLayout::Orientation orientation;
        QSizeF points;
    } papers[] = {{"A4", QPageSize::A4, QPageLayout::Portrait, {595.28, 841.89}},
                  {"A4 across", QPageSize::A4, QPageLayout::Landscape, {841.89, 595.28}},
                  {"Letter", QPageSize::Letter, QPageLayout::Portrait, {612, 792}},
                  {"Letter across", QPageSize::Letter, QPageLayout::Landscape, {792, 612}}};
    plot(60);
    for (const char* command : {"FilePrint1Page", "FilePrintLarge"}) {
        for (const auto& paper : papers) {
            SCOPED_TRACE(std::string(command) + " on " + paper.name);
            const std::string pdf = folder / "tree.pdf";
            printTo(pdf, [&paper](QPrinter& printer) {
                printer.setPageSize(QPageSize(paper.size));
                printer.setPageOrientation(paper.orientation);
            });
            trigger(command);
            const std::vector<test::PdfPageWords> pages = test::PdfWords(pdf);
            ASSERT_FALSE(pages.empty());
            double right = 0;
            for (const test::PdfPageWords& page : pages) {
                EXPECT_NEAR(page.size.width(), paper.points.width(), 0.5);
                EXPECT_NEAR(page.size.height(), paper.points.height(), 0.5);
                for (const test::PdfWord& word : page.words) {
                    EXPECT_TRUE(printable.adjusted(-0.5, -0.5, 0.5, 0.5).contains(word.box)) << word.text;
                    right = std::max(right, word.box.right());
                }
            }
            // The tree takes the page's width as it is chosen.
            EXPECT_GT(right, 0.5 * paper.points.width());
        }
    }
    EXPECT_TRUE(ui.messages.empty());
}

// The print dialog offers what was chosen in it last, for as long as the
// program runs: A4 upright at first; Letter across, once chosen, on each
// print command after, in a new tree window too; a cancelled dialog changes
// nothing.
TEST_F(TreePrintTest, ThePrintDialogOffersThePaperAndOrientationChosenLast) {
    using Offer = std::pair<QPageSize::PageSizeId, QPageLayout::Orientation>;
    std::vector<Offer> offered;
    const std::string pdf = folder / "kept.pdf";
    const auto dialog = [&](std::function<void(QPrinter&)> choose, bool accepted) {
        return [&offered, &pdf, choose, accepted](QPrinter& printer) {
            offered.emplace_back(printer.pageLayout().pageSize().id(), printer.pageLayout().orientation());
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf));
            choose(printer);
            return accepted;
        };
    };
    const auto choose = [](QPageSize::PageSizeId size, QPageLayout::Orientation orientation) {
        return [size, orientation](QPrinter& printer) {
            printer.setPageSize(QPageSize(size));
            printer.setPageOrientation(orientation);
        };
    };
    const auto asOffered = [](QPrinter&) {};
    plot(20);
    form.PrintDialog = dialog(choose(QPageSize::Letter, QPageLayout::Landscape), true);
    trigger("FilePrintLarge");
    form.PrintDialog = dialog(choose(QPageSize::A3, QPageLayout::Portrait), false);
    trigger("FilePrint1Page");
    form.PrintDialog = dialog(asOffered, true);
    trigger("FilePrintLarge");
    trigger("FilePrint1Page");
    const std::vector<test::PdfPageWords> pages = test::PdfWords(pdf);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NEAR(pages[0].size.width(), 792, 0.5);
    EXPECT_NEAR(pages[0].size.height(), 612, 0.5);
    Naryform another;
    another.PlotTree(TreeTypeNH0Dated1MRC2::NH, test::HalvesTree(20), false, false, false, nullptr, false);
    another.PrintDialog = dialog(asOffered, true);
    another.findChild<QAction*>("FilePrintLarge")->trigger();

    const Offer letterAcross{QPageSize::Letter, QPageLayout::Landscape};
    EXPECT_EQ(offered, (std::vector<Offer>{{QPageSize::A4, QPageLayout::Portrait}, letterAcross, letterAcross,
                                          letterAcross, letterAcross}));
}

// 900 names over pages: each shows once, whole inside a page's printable
// part, and no page is blank; at font size 8, and where the print's spacing
// differs from the window's (6), and where names overlap their neighbours
// (10, 14).
TEST_F(TreePrintTest, EveryNameOfAPrintOnSeveralPagesIsWholeOnOnePage) {
    plot(900);
    for (const int fontSize : {8, 6, 10, 14}) {
        SCOPED_TRACE("font size " + std::to_string(fontSize));
        form.findChild<QSpinBox*>("UpDownFontSize")->setValue(fontSize);
        const std::string pdf = folder / "pages.pdf";
        printTo(pdf);
        trigger("FilePrintLarge");
        ASSERT_GE(test::PdfPageCount(pdf), 4);
        expectEveryPageInkedAndEveryNameOnce(pdf, 900, fontSize);
    }
    EXPECT_TRUE(ui.messages.empty());
}

// Every font size the window offers, on each paper in each orientation, and
// on a strip lower than the largest names: a print on several pages has ink
// on every page and shows every name once, whole where it fits a page. One
// paper and orientation a test, so that they run side by side.
struct Paper {
    const char* name;
    QPageSize size;
    QPageLayout::Orientation orientation;
    QMarginsF millimetres;
};

void PrintTo(const Paper& paper, std::ostream* out) { *out << paper.name; }

class TreePrintOnPaperTest : public TreePrintTest, public ::testing::WithParamInterface<Paper> {};

TEST_P(TreePrintOnPaperTest, EveryPageHasInkAndEveryNameShowsAtEveryFontSize) {
    constexpr int kTips = 100;
    const Paper& paper = GetParam();
    plot(kTips);
    auto* fontSize = form.findChild<QSpinBox*>("UpDownFontSize");
    for (int size = fontSize->minimum(); size <= fontSize->maximum(); ++size) {
        SCOPED_TRACE("font size " + std::to_string(size));
        fontSize->setValue(size);
        const std::string pdf = folder / "pages.pdf";
        printTo(pdf, [&](QPrinter& printer) {
            printer.setPageSize(paper.size);
            printer.setPageOrientation(paper.orientation);
            printer.setPageMargins(paper.millimetres, QPageLayout::Millimeter);
        });
        trigger("FilePrintLarge");
        expectEveryPageInkedAndEveryNameOnce(pdf, kTips, size);
        if (HasFailure()) return;
    }
    EXPECT_TRUE(ui.messages.empty());
}

const QMarginsF kTenMillimetres(10, 10, 10, 10);
const QPageSize kCustom(QSizeF(120, 160), QPageSize::Millimeter, "Custom");
// A label strip, 15 mm printable across: names from about 30 points up are
// taller than that.
const QPageSize kStrip(QSizeF(25, 100), QPageSize::Millimeter, "Strip");

INSTANTIATE_TEST_SUITE_P(
    Papers, TreePrintOnPaperTest,
    ::testing::Values(Paper{"A4", QPageSize(QPageSize::A4), QPageLayout::Portrait, kTenMillimetres},
                      Paper{"A4across", QPageSize(QPageSize::A4), QPageLayout::Landscape, kTenMillimetres},
                      Paper{"Letter", QPageSize(QPageSize::Letter), QPageLayout::Portrait, kTenMillimetres},
                      Paper{"LetterAcross", QPageSize(QPageSize::Letter), QPageLayout::Landscape, kTenMillimetres},
                      Paper{"A3", QPageSize(QPageSize::A3), QPageLayout::Portrait, kTenMillimetres},
                      Paper{"A3across", QPageSize(QPageSize::A3), QPageLayout::Landscape, kTenMillimetres},
                      Paper{"Custom", kCustom, QPageLayout::Portrait, kTenMillimetres},
                      Paper{"CustomAcross", kCustom, QPageLayout::Landscape, kTenMillimetres},
                      Paper{"StripAcross", kStrip, QPageLayout::Landscape, QMarginsF(5, 5, 5, 5)}),
    [](const ::testing::TestParamInfo<Paper>& info) { return std::string(info.param.name); });

// The words of a PDF with their places, to a hundredth of a point, page by
// page: what two prints are compared by.
std::string PrintedWords(const std::string& pdf) {
    std::string text;
    for (const test::PdfPageWords& page : test::PdfWords(pdf)) {
        text += "page\n";
        for (const test::PdfWord& word : page.words)
            text += word.text + QString(" %1 %2 %3 %4\n")
                                    .arg(word.box.left(), 0, 'f', 2)
                                    .arg(word.box.top(), 0, 'f', 2)
                                    .arg(word.box.right(), 0, 'f', 2)
                                    .arg(word.box.bottom(), 0, 'f', 2)
                                    .toStdString();
    }
    return text;
}

// A print lays the tree out from the window's settings and leaves them, and
// the window's drawing, as they were: at font size 12 each print command,
// given five times, prints the same pages each time, and the window shows
// what it showed before, its node labels where they were. So does a copy as
// a metafile.
TEST_F(TreePrintTest, APrintLeavesTheWindowAsItWasSoTheSamePrintGivesTheSamePages) {
    const auto labelPlaces = [this] {
        std::vector<std::pair<double, double>> places;
        for (const LabelInfo& label : form.Layout().NodeLabels)
            if (label.Node) places.emplace_back(label.Node->Box.Left, label.Node->Box.Top);
        return places;
    };
    for (const char* command : {"FilePrintLarge", "FilePrint1Page", "EditCopyEMF"}) {
        SCOPED_TRACE(command);
        plot(100);
        form.findChild<QSpinBox*>("UpDownFontSize")->setValue(12);
        const NaryLayout& layout = form.Layout();
        const double spacing = layout.sngVertSpace, scale = layout.dblScaleX, width = layout.Picture.Width;
        const QImage shown = form.PictureImage();
        const auto places = labelPlaces();
        std::string first;
        for (int print = 1; print <= 5; ++print) {
            SCOPED_TRACE("time " + std::to_string(print));
            const std::string pdf = folder / "again.pdf";
            printTo(pdf);
            const bool copy = std::string(command) == "EditCopyEMF";
            if (copy) ui.answerMessage(MsgResult::OK);
            trigger(command);
            const std::string output =
                copy ? QApplication::clipboard()->mimeData()->data("image/emf").toBase64().toStdString()
                     : PrintedWords(pdf);
            ASSERT_FALSE(output.empty());
            if (print == 1) first = output;
            EXPECT_EQ(output, first);
        }
        EXPECT_EQ(layout.sngVertSpace, spacing);
        EXPECT_EQ(layout.dblScaleX, scale);
        EXPECT_EQ(layout.Picture.Width, width);
        EXPECT_TRUE(form.PictureImage() == shown);
        EXPECT_EQ(labelPlaces(), places);
    }
}

// One page: 60 tips print at once, every name on the page; 900 would have
// names too small to read, which is asked first: No prints nothing, Yes
// prints every name on the page, in the tips' order down the page.
TEST_F(TreePrintTest, OnePageHoldsEveryTipOrAsksFirstWhenTheNamesWouldBeTooSmall) {
    const struct {
        int tips;
        std::vector<MsgResult> answers;
        bool printed;
    } cases[] = {{60, {}, true}, {900, {MsgResult::No}, false}, {900, {MsgResult::Yes}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.tips) + " tips, " + std::to_string(c.answers.size()) + " answers");
        plot(c.tips);
        ui.messages.clear();
        for (const MsgResult answer : c.answers) ui.answerMessage(answer);
        const std::string pdf = folder / "page.pdf";
        printTo(pdf);
        trigger("FilePrint1Page");
        ASSERT_EQ(ui.messages.size(), c.answers.size());
        if (!c.answers.empty()) {
            EXPECT_NE(ui.messages[0].text.find("The 900 tips fit on one page only"), std::string::npos)
                << ui.messages[0].text;
            EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNo);
        }
        ASSERT_EQ(std::filesystem::exists(pdf), c.printed);
        if (!c.printed) continue;
        const std::vector<test::PdfPageWords> pages = test::PdfWords(pdf);
        ASSERT_EQ(pages.size(), 1u);
        const auto places = WordPlaces(pages);
        double above = -1;
        for (const std::string& name : TipNames(c.tips)) {
            ASSERT_EQ(places.count(name), 1u) << name;
            const QRectF box = places.find(name)->second.second;
            EXPECT_TRUE(printable.adjusted(-0.5, -0.5, 0.5, 0.5).contains(box)) << name;
            EXPECT_GT(box.center().y(), above) << name;
            above = box.center().y();
        }
    }
}

}  // namespace
}  // namespace korvi::tree
