// What the tree window prints is what the user asked for: the paper and
// orientation chosen in the print dialog on both print commands, every name
// whole on a page of a print on several pages, and every tip on the page of
// a print on one (or, when the names would come out too small to read, the
// question first).

#include "tree/view/ui/Naryform.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QSpinBox>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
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

// Where each word stands: page (from 0) and box, for every time it shows.
std::multimap<std::string, std::pair<int, QRectF>> WordPlaces(const std::vector<test::PdfPageWords>& pages) {
    std::multimap<std::string, std::pair<int, QRectF>> places;
    for (std::size_t page = 0; page < pages.size(); ++page)
        for (const test::PdfWord& word : pages[page].words)
            places.emplace(word.text, std::pair{static_cast<int>(page), word.box});
    return places;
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

// 900 names over pages: each shows once, whole inside a page's printable
// part; at font size 8, and where the print's spacing differs from the
// window's (6), and where names overlap their neighbours (14).
TEST_F(TreePrintTest, EveryNameOfAPrintOnSeveralPagesIsWholeOnOnePage) {
    plot(900);
    for (const int fontSize : {8, 6, 14}) {
        SCOPED_TRACE("font size " + std::to_string(fontSize));
        form.findChild<QSpinBox*>("UpDownFontSize")->setValue(fontSize);
        const std::string pdf = folder / "pages.pdf";
        printTo(pdf);
        trigger("FilePrintLarge");
        const std::vector<test::PdfPageWords> pages = test::PdfWords(pdf);
        ASSERT_GE(pages.size(), 4u);
        const auto places = WordPlaces(pages);
        for (const std::string& name : TipNames(900)) {
            ASSERT_EQ(places.count(name), 1u) << name;
            const QRectF box = places.find(name)->second.second;
            EXPECT_TRUE(printable.adjusted(-0.5, -0.5, 0.5, 0.5).contains(box))
                << name << " on page " << places.find(name)->second.first + 1 << " at " << box.top() << " to "
                << box.bottom();
        }
    }
    EXPECT_TRUE(ui.messages.empty());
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
