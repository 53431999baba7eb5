/*
 * These tests run the list, text search, layout and printing helpers on real Qt widgets and
 * compare the state they leave behind. Each test first makes sure a QApplication exists, since
 * widgets cannot be built without one. Tests that expect message or input boxes, or want proof
 * that none came up, keep a RecordingHost alive around the helper calls; it stores the requests
 * and replies at once, so nothing waits for a user. The text searches carry state from one call to
 * the next in the box's "Tag" property, so the order of calls within those tests matters.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextEdit>
#include <deque>
#include <utility>
#include <vector>

#include "foundation/ErrHandler.h"
#include "foundation/RaiseError.h"
#include "foundation/HostRequests.h"
#include "foundation/ui/SimpTool.h"
#include "foundation/ui/WinAPI.h"
#include "foundation/ui/WinAPIUtilDepend.h"
#include "support/QtApp.h"
#include "support/RunErrorChecks.h"

using namespace korvi;

namespace {

// Records every box and answers input boxes from a queue.
class RecordingHost : public Host {
public:
    // The object installs itself as the host for as long as it lives. The destructor sets null
    // rather than the host that was there before, so two of these must not overlap in scope.
    RecordingHost() { setHost(this); }
    ~RecordingHost() override { setHost(nullptr); }
    MsgResult messageBox(const MessageBoxRequest& r) override {
        messages.push_back(r);
        return MsgResult::OK;
    }
    std::optional<std::string> inputBox(const InputBoxRequest& r) override {
        prompts.push_back(r);
        // An empty queue answers like a cancelled box. The queue holds optionals so that a test
        // can also place a cancel ahead of a real answer.
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<std::string> openFile(const FileDialogRequest&) override { return std::nullopt; }
    std::vector<std::string> openFiles(const FileDialogRequest&) override { return {}; }
    std::optional<std::string> saveFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> browseFolder(const std::string&, const std::string&) override { return std::nullopt; }
    ProgressSink& progress() override { return host().progress(); }
    void yieldEvents() override {}
    void setBusy(bool) override {}
    void showTree(const TreeShowRequest&) override {}
    void showChart(const ChartShowRequest&) override {}

    std::vector<MessageBoxRequest> messages;
    std::vector<InputBoxRequest> prompts;
    std::deque<std::optional<std::string>> answers;
};

// Reads the rows from top to bottom, so comparing the result checks the order of the items as well
// as their texts.
QStringList texts(const QListWidget& list) {
    QStringList all;
    for (int i = 0; i < list.count(); ++i) all << list.item(i)->text();
    return all;
}

void fill(QListWidget& list, const QStringList& items) {
    list.clear();
    list.addItems(items);
}

// Every row must exist, because item() returns null for a row out of range. A list in single
// selection mode keeps just the last row selected, so tests that highlight several rows set
// MultiSelection first.
void highlight(QListWidget& list, std::initializer_list<int> rows) {
    for (int row : rows) list.item(row)->setSelected(true);
}

}  // namespace

TEST(ListHelpers, FillNumberedListPadsToTheDigitsOfTheCount) {
    test::EnsureQApplication();
    const std::vector<std::string> names = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"};
    QListWidget nine, ten, none;
    // The count argument, not the twelve names, decides how many items are added and how wide the
    // numbers are: 9 has one digit and gives "1. a", 10 has two and gives "01. a".
    FillNumberedList(nine, names, 9);
    FillNumberedList(ten, names, 10);
    FillNumberedList(none, names, 0);
    EXPECT_EQ(nine.item(0)->text(), "1. a");
    EXPECT_EQ(nine.item(8)->text(), "9. i");
    EXPECT_EQ(ten.item(0)->text(), "01. a");
    EXPECT_EQ(ten.item(9)->text(), "10. j");
    EXPECT_EQ(none.count(), 0);
}

TEST(ListHelpers, ShiftListMovesHighlightedItemsInOrder) {
    test::EnsureQApplication();
    RecordingHost recorder;
    QListWidget source, target;
    source.setSelectionMode(QAbstractItemView::MultiSelection);
    fill(source, {"1. a", "2. b", "3. c", "4. d", "5. e", "6. f"});
    fill(target, {"9. z"});
    // The rows are selected in the order 4, 1, yet the items must arrive in list order, "2. b"
    // before "5. e", behind what the target already held.
    highlight(source, {4, 1});
    ShiftList(source, target, false);
    EXPECT_EQ(texts(target), (QStringList{"9. z", "2. b", "5. e"}));
    EXPECT_EQ(texts(source), (QStringList{"1. a", "3. c", "4. d", "6. f"}));
    EXPECT_TRUE(recorder.messages.empty());
}

TEST(ListHelpers, ShiftListWithSortOrdersByNumberAndDropsPadding) {
    test::EnsureQApplication();
    QListWidget source, target;
    fill(source, {"02. y"});
    fill(target, {"10. x"});
    highlight(source, {0});
    // Once the padding is gone, plain text order would put "10. x" before "2. y", so the expected
    // result proves that the numbers 2 and 10 are compared as numbers.
    ShiftList(source, target, true);
    EXPECT_EQ(texts(target), (QStringList{"2. y", "10. x"}));
    EXPECT_EQ(source.count(), 0);

    // An item without "." fails after the items were added, before any leaves the source.
    fill(source, {"03. w"});
    fill(target, {"no number"});
    highlight(source, {0});
    EXPECT_TRUE_ERROR(ShiftList(source, target, true));
    // After the failure the moved item stands in both lists, and its padding is still there.
    EXPECT_EQ(texts(target), (QStringList{"no number", "03. w"}));
    EXPECT_EQ(source.count(), 1);
}

TEST(ListHelpers, ShiftListIgnoresEmptySourceAndRefusesMissingHighlight) {
    test::EnsureQApplication();
    RecordingHost recorder;
    QListWidget source, target;
    fill(target, {"1. a"});
    // An empty source returns silently, while a filled source with nothing highlighted brings up
    // one message. Neither case changes a list.
    ShiftList(source, target, false);
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_EQ(texts(target), QStringList{"1. a"});
    fill(source, {"2. b"});
    ShiftList(source, target, false);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].text,
              "You need to heightlight the list items (by clicking) before you you can shift them to the other "
              "listbox.");
    EXPECT_EQ(recorder.messages[0].title, "Info");
    EXPECT_EQ(recorder.messages[0].buttons, MsgButtons::OK);
    EXPECT_EQ(texts(source), QStringList{"2. b"});
    EXPECT_EQ(texts(target), QStringList{"1. a"});
}

TEST(ListHelpers, CopyAllListItemsKeepsItemData) {
    test::EnsureQApplication();
    QListWidget source, target;
    fill(source, {"s1", "s2", "s3"});
    fill(target, {"t1", "t2", "t3"});
    for (int i = 0; i < 3; ++i) {
        // Item data does not show in the text, so it is checked separately. The ranges from 100
        // and from 200 reveal which list an item came from.
        source.item(i)->setData(Qt::UserRole, 100 + i);
        target.item(i)->setData(Qt::UserRole, 200 + i);
    }
    // With both flags true the target keeps its own items in front and the source ends up empty.
    // With both false, further down, the target's items are replaced and the source keeps its own.
    CopyAllListItems(source, target, true, true);
    EXPECT_EQ(texts(target), (QStringList{"t1", "t2", "t3", "s1", "s2", "s3"}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(target.item(i)->data(Qt::UserRole).toInt(), 200 + i);
        EXPECT_EQ(target.item(3 + i)->data(Qt::UserRole).toInt(), 100 + i);
    }
    EXPECT_EQ(source.count(), 0);

    QListWidget other;
    fill(other, {"o"});
    CopyAllListItems(other, target, false, false);
    EXPECT_EQ(texts(target), QStringList{"o"});
    EXPECT_EQ(other.count(), 1);
}

TEST(ListHelpers, ArraysItemsAndSearchesOnListsAndCombos) {
    test::EnsureQApplication();
    QListWidget list;
    QComboBox combo;
    QLineEdit textBox;
    const std::vector<std::string> items = {"Alpha", "beta", "Gamma", "alphabet"};
    AddArrayToList(&list, items, false);
    // The true flag replaces the four items added before, and the bounds 1 and 2 are both
    // inclusive, which leaves "beta" and "Gamma".
    AddArrayToList(&list, items, true, 1, 2);
    EXPECT_EQ(texts(list), (QStringList{"beta", "Gamma"}));
    AddArrayToList(&combo, items, false);
    EXPECT_EQ(combo.count(), 4);
    AddArrayToList(&textBox, items, true);  // left alone

    EXPECT_EQ(FindListItem(&combo, "ALPHA", -1, false), 0);
    // The search begins on the row after the given index, so -1 begins at row 0. From 0 it passes
    // over "Alpha" and finds "alphabet" in row 3. The last argument asks for a match of the whole
    // text, still ignoring case.
    EXPECT_EQ(FindListItem(&combo, "alpha", 0, false), 3);
    EXPECT_EQ(FindListItem(&combo, "alpha", 3, false), 0);  // wraps round
    EXPECT_EQ(FindListItem(&combo, "alpha", -1, true), 0);
    EXPECT_EQ(FindListItem(&combo, "alph", -1, true), -1);
    EXPECT_EQ(FindListItem(&list, "gam", -1, false), 1);
    // A widget of another kind gives 0, not the -1 of a failed search, so a caller cannot take 0
    // alone as a hit in the first row.
    EXPECT_EQ(FindListItem(&textBox, "x", -1, false), 0);

    EXPECT_GT(GetItemHeight(&list), 0);
    EXPECT_GT(GetItemHeight(&combo), 0);
    EXPECT_EQ(GetItemHeight(&textBox), 0);

    // Starting at -1 shows that the helper writes the count even when nothing is selected.
    int count = -1;
    list.setSelectionMode(QAbstractItemView::MultiSelection);
    EXPECT_TRUE(GetSelectedIndices(list, count).empty());
    EXPECT_EQ(count, 0);
    // Selected as 1, 0 but expected back in ascending order.
    highlight(list, {1, 0});
    EXPECT_EQ(GetSelectedIndices(list, count), (std::vector<int>{0, 1}));
    EXPECT_EQ(count, 2);
}

TEST(TextSearch, FindAndFindNextWalkThroughTheHits) {
    test::EnsureQApplication();
    RecordingHost recorder;
    QTextEdit box;
    box.setPlainText("abcabc");
    // textCursor() returns a copy, so the new position counts only after setTextCursor().
    QTextCursor caret = box.textCursor();
    caret.setPosition(0);
    box.setTextCursor(caret);

    FindInText(box, std::string("bc"));
    EXPECT_EQ(box.textCursor().selectionStart(), 1);
    EXPECT_EQ(box.textCursor().selectedText(), "bc");
    // The Tag holds the search text, a dot and the one-based position where the next search
    // begins. The hit at zero-based 1 is one-based 2, so the next search begins at 3.
    EXPECT_EQ(box.property("Tag").toString(), "bc.3");

    FindNextInText(box);
    EXPECT_EQ(box.textCursor().selectionStart(), 4);
    EXPECT_EQ(box.property("Tag").toString(), "bc.6");

    FindNextInText(box);  // nothing after 6: searches again from the caret
    // The fallback finds the hit at 4 again; it does not go back to the first one at 1.
    EXPECT_EQ(box.textCursor().selectionStart(), 4);
    EXPECT_EQ(box.property("Tag").toString(), "bc.6");
    EXPECT_TRUE(recorder.messages.empty());

    QTextEdit dotted;
    dotted.setPlainText("x a.b y a.b");
    FindInText(dotted, std::string("a.b"));
    // The Tag is now "a.b.4", so the position has to be split off at the last dot, as the search
    // text may contain dots itself.
    FindNextInText(dotted);
    EXPECT_EQ(dotted.textCursor().selectionStart(), 8);
    EXPECT_EQ(dotted.property("Tag").toString(), "a.b.10");
}

TEST(TextSearch, MessagesForMissingAndEmptySearchText) {
    test::EnsureQApplication();
    RecordingHost recorder;
    QTextEdit box;
    box.setPlainText("abc");
    box.setProperty("Tag", "old.1");
    FindInText(box, std::string("ABC"));
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].text, "String not found.");
    EXPECT_EQ(recorder.messages[0].icon, MsgIcon::None);
    // A failed search leaves the Tag of the earlier one untouched.
    EXPECT_EQ(box.property("Tag").toString(), "old.1");

    // The first answer cancels the first prompt, which is reported like an empty search text. The
    // second serves the next call.
    recorder.answers = {std::nullopt, std::string("c")};
    FindInText(box);  // cancelled input box
    ASSERT_EQ(recorder.prompts.size(), 1u);
    EXPECT_EQ(recorder.prompts[0].prompt, "Enter text to be found (case-sensitive):");
    EXPECT_EQ(recorder.messages.back().text, "You specified an empty search string.");
    EXPECT_EQ(recorder.messages.back().icon, MsgIcon::Information);

    FindInText(box);
    EXPECT_EQ(box.textCursor().selectionStart(), 2);
    EXPECT_EQ(box.property("Tag").toString(), "c.4");
}

TEST(WindowLayout, CenterVerticallyRoundsHalvesToEven) {
    test::EnsureQApplication();
    QWidget reference, control;
    reference.setGeometry(10, 1000, 50, 300);
    control.setGeometry(70, 0, 20, 135);
    CenterVertically(reference, control);
    // The middle lies at 1000 + (300 - 135) / 2 = 1082.5, which goes down to 1082, while the
    // 1083.5 below goes up to 1084. Both cases are needed to tell rounding to even from always
    // rounding up or down.
    EXPECT_EQ(control.y(), 1082);
    EXPECT_EQ(control.x(), 70);
    control.resize(20, 133);
    CenterVertically(reference, control);
    EXPECT_EQ(control.y(), 1084);  // 83.5 goes to 84
}

TEST(PrintPicturePaged, EachBandOnAPageOfItsOwnMovedUpAndClippedToIt) {
    test::EnsureQApplication();
    // Three bands of unequal heights: three pages, each painter moved up to
    // its band and clipped to the band's height across the page.
    QTemporaryDir folder;
    const QString file = folder.filePath("paged.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    // The page size is taken in pixels at the printer's resolution, and the bands are given in the
    // same unit.
    const QSizeF page = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    const std::vector<PrintBand> asked = {{0, page.height()}, {page.height(), 0.6 * page.height()},
                                          {1.6 * page.height(), 0.7 * page.height()}};
    std::vector<QRectF> bands;
    PrintPicturePaged(printer, asked, [&](QPainter& painter) {
        // The clip is reported in the painter's own coordinates, so after the move it should equal
        // the band's place in the whole picture. The callback can therefore draw the full picture
        // each time.
        bands.push_back(painter.clipBoundingRect());
        painter.fillRect(QRectF(0, 0, 100, 2.3 * page.height()), Qt::black);
    });
    ASSERT_EQ(bands.size(), 3u);
    for (std::size_t k = 0; k < bands.size(); ++k) {
        const QRectF band(0, asked[k].top, page.width(), asked[k].height);
        for (const auto& [got, want] : {std::pair{bands[k].topLeft(), band.topLeft()},
                                        std::pair{bands[k].bottomRight(), band.bottomRight()}}) {
            EXPECT_NEAR(got.x(), want.x(), 1e-6) << k;
            EXPECT_NEAR(got.y(), want.y(), 1e-6) << k;
        }
    }
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    // The line break in the pattern keeps the "/Type /Pages" node of the page tree out of the
    // count.
    EXPECT_EQ(bytes.count("/Type /Page\n"), 3);

    // A printer that cannot start says so, rather than printing nothing.
    QPrinter nowhere(QPrinter::HighResolution);
    nowhere.setOutputFormat(QPrinter::PdfFormat);
    // The folder does not exist, so the output file cannot be created and printing fails at the
    // start.
    nowhere.setOutputFileName(folder.filePath("no such folder/paged.pdf"));
    EXPECT_TRUE_ERROR(PrintPicturePaged(nowhere, {{0, page.height()}}, [](QPainter&) {}), errnum::DeviceIOError);
}
