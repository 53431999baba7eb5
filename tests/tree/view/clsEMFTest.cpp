/*
 * Drives the clsEMF metafile writer through its drawing calls and reads the finished file back as
 * a list of records, so the checks are on the bytes written and not on the writer's own state.
 * Each test that reads the file calls emfEndDoc first. The offsets given to Int32At and UInt32At
 * count from the start of a record, whose first 8 bytes are its type and size. Playback is checked
 * apart from that, through a target that notes down the calls it receives.
 */
#include "support/RunErrorChecks.h"
#include "tree/view/clsEMF.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::tree {
namespace {

std::vector<std::uint32_t> Types(const std::vector<EmfRecord>& records) {
    std::vector<std::uint32_t> types;
    for (const auto& r : records)
        types.push_back(r.type);
    return types;
}

TEST(clsEMF, SmallDrawingWritesItsRecordsInOrderWithYFlipped) {
    test::TempFolder folder;
    // Declared after the folder, so the writer is destroyed before the folder object its file
    // lives under.
    clsEMF emf(folder.path());
    const std::string path = emf.GetEmfFileName();
    EXPECT_EQ(std::filesystem::path(path).parent_path(), folder.path());
    EXPECT_TRUE(std::filesystem::path(path).filename().string().starts_with("qel"));
    EXPECT_TRUE(std::filesystem::exists(path)) << "the file exists from the start";

    emf.SetEmfWidth(3000);
    emf.SetEmfHeight(1500);
    emf.emfMoveToEx(400, 300);
    emf.emfLineTo(1400, 300);
    emf.emfPrint("Homo");  // at the line's end point
    // Setting the current point moves where the next text goes but writes no record: the list
    // below holds a single MoveToEx, the one from emfMoveToEx.
    emf.SetEmfCurrentX(100);
    emf.SetEmfCurrentY(900);
    emf.emfPrint("Pan");
    emf.emfEllipse(10, 20, 110, 220);
    emf.emfCreatePen(kPenSolid, 30, 0x0000FF);
    emf.emfEndDoc();

    const auto records = ReadEmfRecords(test::ReadWholeFile(path));  // sizes add up to the file
    using namespace emr;
    EXPECT_EQ(Types(records),
              (std::vector<std::uint32_t>{Header, SetMapMode, CreatePen, SelectObject, MoveToEx, LineTo, ExtTextOutW,
                                          ExtTextOutW, Ellipse, CreatePen, SelectObject, DeleteObject, SelectObject,
                                          DeleteObject, Eof}));
    const EmfRecord& header = records[0];
    // The header stands first in the file yet holds a total known only at the end, here 15
    // records.
    EXPECT_EQ(header.UInt32At(52), records.size());
    EXPECT_EQ(header.UInt32At(56) & 0xFFFF, 3u) << "metafile slot and two pen slots";
    // Bounds in 96 dpi pixels (15 twips each) over what was drawn: (10,20)-(1400,900).
    EXPECT_EQ(header.Int32At(8), 0);
    EXPECT_EQ(header.Int32At(12), 1);
    // The line's end sets the right edge, 1400 / 15 = 93.3 cut to 93, and the text placed at y 900
    // sets the bottom, 900 / 15 = 60.
    EXPECT_EQ(header.Int32At(16), 93);
    EXPECT_EQ(header.Int32At(20), 60);
    // Frame in 0.01 mm: the 3000 x 1500 twips of the playback rectangle.
    EXPECT_EQ(header.Int32At(32), 5291);
    // 1500 twips are 1500 / 1440 inch; times 2540 that is 2645.8, cut to 2645 and not rounded up.
    EXPECT_EQ(header.Int32At(36), 2645);
    EXPECT_EQ(header.UInt32At(60), 27u) << "description length with its NULs";

    EXPECT_EQ(records[1].Int32At(8), kMapModeTwips);
    EXPECT_EQ(records[2].Int32At(8), 1) << "first pen in slot 1";
    EXPECT_EQ(records[2].Int32At(16), 2) << "width 2";
    EXPECT_EQ(records[4].Int32At(8), 400);
    // In the twips map mode y grows upwards, so a y of 300 counted downwards is stored as -300.
    EXPECT_EQ(records[4].Int32At(12), -300);
    EXPECT_EQ(records[5].Int32At(8), 1400);
    EXPECT_EQ(records[5].Int32At(12), -300);
    EXPECT_EQ(records[6].Text(), "Homo");
    EXPECT_EQ(records[6].Int32At(36), 1400);
    EXPECT_EQ(records[6].Int32At(40), -300);
    EXPECT_EQ(records[7].Text(), "Pan");
    EXPECT_EQ(records[7].Int32At(36), 100);
    EXPECT_EQ(records[7].Int32At(40), -900);
    EXPECT_EQ(records[8].Int32At(12), -20);
    EXPECT_EQ(records[8].Int32At(20), -220);
    EXPECT_EQ(records[9].Int32At(8), 2) << "new pen in the other slot";
    EXPECT_EQ(records[9].UInt32At(24), 0x0000FFu);
    // The new pen is created and selected before the old one is deleted, because GDI must not
    // delete an object that is still selected. For the same reason the stock pen is selected at
    // the end, before slot 2 is released.
    EXPECT_EQ(records[11].Int32At(8), 1) << "the replaced pen is released";
    EXPECT_EQ(records[12].UInt32At(8), kStockBlackPen);
    EXPECT_EQ(records[13].Int32At(8), 2);
}

TEST(clsEMF, WriterEndedWithoutDrawingLeavesAValidEmptyMetafile) {
    test::TempFolder folder;
    clsEMF emf(folder.path());
    emf.emfEndDoc();
    // Clearing after the end must leave the finished file whole, as it is read only after this
    // call.
    emf.emfCls();
    const auto records = ReadEmfRecords(test::ReadWholeFile(emf.GetEmfFileName()));
    using namespace emr;
    EXPECT_EQ(Types(records),
              (std::vector<std::uint32_t>{Header, SetMapMode, CreatePen, SelectObject, SelectObject, DeleteObject, Eof}));
    EXPECT_EQ(records[0].Int32At(16), -1) << "empty bounds";
}

TEST(clsEMF, TextKeepsCharactersBeyondAscii) {
    test::TempFolder folder;
    clsEMF emf(folder.path());
    emf.emfPrint("\xC3\x85ngstr\xC3\xB6m");  // UTF-8
    emf.emfPrint("caf\xE9");                 // Latin-1 byte, not UTF-8
    emf.emfEndDoc();
    const auto records = ReadEmfRecords(test::ReadWholeFile(emf.GetEmfFileName()));
    // Four set-up records (header, map mode, pen, selection) come first, so the first text is
    // record 4.
    EXPECT_EQ(records[4].Text(), "\xC3\x85ngstr\xC3\xB6m");
    // The length counts UTF-16 units: the 10 bytes of UTF-8 become 8.
    EXPECT_EQ(records[4].UInt32At(44), 8u);
    EXPECT_EQ(records[5].Text(), "caf\xC3\xA9");
}

TEST(clsEMF, PlaybackRectangleFollowsTopAndLeft) {
    clsEMF emf;
    // Top and left are set before height and width. The getters then give the far edges, 50 + 200
    // = 250 and 30 + 70 = 100, and not the sizes passed in.
    emf.SetEmfTop(50);
    emf.SetEmfHeight(200);
    emf.SetEmfLeft(30);
    emf.SetEmfWidth(70);
    EXPECT_EQ(emf.GetEmfHeight(), 250);
    EXPECT_EQ(emf.GetEmfWidth(), 100);
    // This writer was given no folder, so no TempFolder holds its file and the test removes it
    // itself.
    std::filesystem::remove(emf.GetEmfFileName());
}

struct RecordingTarget : EmfPlayTarget {
    // The -1 stays if Begin is not called, so the viewport checks would notice that too.
    std::int32_t viewX = -1, viewY = -1;
    std::vector<std::string> calls;
    void Begin(std::int32_t, std::int32_t x, std::int32_t y, const EmfRect&, const EmfRect&) override {
        viewX = x;
        viewY = y;
    }
    void Pen(std::int32_t, std::int32_t width, std::uint32_t) override { calls.push_back("pen " + std::to_string(width)); }
    void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override {
        calls.push_back("line " + std::to_string(x1) + "," + std::to_string(y1) + " " + std::to_string(x2) + "," +
                        std::to_string(y2));
    }
    void Ellipse(const EmfRect&) override { calls.push_back("ellipse"); }
    void Text(std::int32_t x, std::int32_t y, const std::string& text) override {
        calls.push_back("text " + std::to_string(x) + "," + std::to_string(y) + " " + text);
    }
};

TEST(clsEMF, PlaybackGivesBackTheCallsAndClampsTheViewport) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    test::TempFolder folder;
    clsEMF emf(folder.path());
    emf.emfMoveToEx(5, 7);
    emf.emfLineTo(50, 70);
    emf.emfPrint("A");
    emf.emfEndDoc();

    ui.answerMessage(MsgResult::OK);
    RecordingTarget target;
    // The x of 150 is over the limit, so it brings up the box and becomes 90; the y of 20 is
    // within range and passes unchanged.
    emf.emfPlayEMF(target, kMapModeTwips, 150, 20);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "ViewPortX > MAXRECTRIGHT. Adjusted to 90% of MAXRECTRIGHT.");
    EXPECT_EQ(target.viewX, 90);
    EXPECT_EQ(target.viewY, 20);
    // Heights come back positive, as they were drawn, and the text stands at the line's end point.
    // The pen is the writer's initial one, since the drawing created none.
    EXPECT_EQ(target.calls, (std::vector<std::string>{"pen 2", "line 5,7 50,70", "text 50,70 A"}));
}

TEST(clsEMF, ReaderRejectsBytesThatAreNoMetafile) {
    EXPECT_TRUE_ERROR(ReadEmfRecords("not a metafile at all"));
    EXPECT_TRUE_ERROR(ReadEmfRecords(""));
}

}  // namespace
}  // namespace korvi::tree
