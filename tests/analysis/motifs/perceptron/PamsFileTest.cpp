// The saved perceptron workspace: a file laid out by hand as older files are
// read into the fields it holds and written back byte for byte; 16-bit
// features survive a round trip; truncated, oversized, inconsistent and
// crafted files are refused with a reason; a text too long for the layout
// is refused, not cut.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "analysis/motifs/perceptron/PamsFile.h"
#include "analysis/motifs/perceptron/PerceptronTrain.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::motifs {
// Named, not anonymous: unity builds join this file with its neighbours.
namespace pams_file_test {

// Writes the layout field by field, the way the older program's binary
// record comes out.
struct Layout {
    // The record so far; the writers append here in call order and return the object, so a chain
    // of calls reads in file order.
    std::string bytes;
    template <class T>
    Layout& raw(T v) {
        // The bytes are taken as they lie in memory, so numbers come out in the byte order of the
        // machine.
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        bytes.append(b, sizeof(T));
        return *this;
    }
    Layout& i32(std::int32_t v) { return raw(v); }
    // A 16-bit length comes before the characters, which limits a text to 65,535 of them. The
    // comma operator fixes the order: length first, then text.
    Layout& str(const std::string& s) { return raw(std::uint16_t(s.size())), bytes += s, *this; }
    // An array starts with its number of dimensions in 16 bits; then each extent follows, with a
    // 32-bit zero after it. One dimension thus takes 2 + 8 = 10 bytes.
    Layout& dims(std::vector<std::int32_t> extents) {
        raw(std::int16_t(extents.size()));
        for (auto n : extents) i32(n).i32(0);
        return *this;
    }
    Layout& strs(const std::vector<std::string>& list) {
        dims({std::int32_t(list.size())});
        for (const auto& s : list) str(s);
        return *this;
    }
    Layout& bytesOf(const std::string& b) { return bytes += b, *this; }
};

// One positive "AC", one negative "GU", trained without a step, one target.
std::string OlderFile() {
    Layout f;
    // Two lists of one two-letter text take 14 bytes each, so the count of positives lies at byte
    // 28. The -1 is the 16-bit form of true for bIsNuc.
    f.strs({"AC"}).strs({"p1"}).i32(1).strs({"GU"}).strs({"n1"}).i32(1).i32(2).raw(std::int16_t(-1)).str("ACGU-").i32(5);
    // Codes are nested arrays: an outer header for the sequences, then a header and the bytes for
    // each one. The feature tables further down are single two-dimensional arrays instead.
    f.dims({1}).dims({2}).bytesOf(std::string("\x00\x01", 2));
    f.dims({1}).dims({2}).bytesOf(std::string("\x02\x03", 2));
    f.i32(0).i32(500);
    f.dims({1, 2}).bytesOf(std::string("\x00\x01", 2));
    f.dims({1, 2}).bytesOf(std::string("\x02\x03", 2));
    f.dims({1}).dims({3}).bytesOf(std::string("\x00\x01\x02", 3)).strs({"t1"}).dims({1}).i32(3).i32(1);
    f.strs({"A", "C", "G", "U", "-"}).strs({"1", "2"}).dims({5, 2});
    // Weights are stored with the feature running fastest: five for the first site, then five for
    // the second. AC scores 1 + 1 = 2 and GU scores -1 - 1 = -2, which are the scores written
    // next.
    for (double w : {1.0, -1.0, -1.0, 0.0, 0.0, 0.0, 1.0, 0.0, -1.0, 0.0}) f.raw(w);
    f.i32(5).i32(2).dims({1}).i32(2).dims({1}).i32(-2).i32(1).raw(0.5).str("train report").str("scan report");
    return f.bytes;
}

TEST(PamsFile, AnOlderFileReadsIntoItsFieldsAndWritesBackTheSameBytes) {
    const std::string older = OlderFile();
    std::string why;
    const auto ws = ParsePams(older, why);
    ASSERT_TRUE(ws) << why;
    EXPECT_EQ(ws->train.sPosSeq, std::vector<std::string>{"AC"});
    EXPECT_TRUE(ws->train.bIsNuc);
    EXPECT_EQ(ws->train.NegCode[0], (std::vector<std::uint8_t>{2, 3}));
    EXPECT_EQ(ws->coding.lMaxIteration, 500);
    EXPECT_EQ(ws->coding.NegSiteFeature(0, 1), 3);
    EXPECT_EQ(ws->target.TargetCode[0], (std::vector<std::uint8_t>{0, 1, 2}));
    // The file holds the alphabet once, with the training data; the reader gives it to the target
    // too.
    EXPECT_EQ(ws->target.sCodedWith, "ACGU-");
    // These two cells tell the storage order apart: read row by row, the second would be 0 and not
    // 1.
    EXPECT_DOUBLE_EQ(ws->model.dWeight(1, 0), -1);
    EXPECT_DOUBLE_EQ(ws->model.dWeight(1, 1), 1);
    EXPECT_EQ(ws->model.lNegScore, std::vector<std::int32_t>{-2});
    EXPECT_DOUBLE_EQ(ws->model.dCutoff, 0.5);
    EXPECT_EQ(ws->sFeatureIDReport, "scan report");
    const auto again = PamsBytes(*ws, why);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, older);
    // Bytes after the record (an older file rewritten in place) are ignored.
    EXPECT_TRUE(ParsePams(older + "tail", why));
}

TEST(PamsFile, SixteenBitFeaturesOfAminoAcidPairsSurviveARoundTrip) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    ProgressSink& bar = silentHost().progress();
    PerceptronWorkspace ws;
    ws.train.bIsNuc = false;
    ws.train.sAlphabet = PerceptronAlphabet(false, false);
    ws.train.lNumSymbol = 21;
    ws.train.sPosSeq = {"WY-Y", "WYAY"};
    ws.train.sNegSeq = {"AAAA", "ACDE"};
    ws.train.sPosName = {"p1", "p2"};
    ws.train.sNegName = {"n1", "n2"};
    ws.train.lNumPosSeq = ws.train.lNumNegSeq = 2;
    ws.train.lSeqLen = 4;
    ws.train.PosCode = CodeWithAlphabet(ws.train.sPosSeq, ws.train.sAlphabet);
    ws.train.NegCode = CodeWithAlphabet(ws.train.sNegSeq, ws.train.sAlphabet);
    ASSERT_TRUE(TrainWorkspace(ws, 1, 50, bar));
    // Guards the purpose of the test: unless a feature index exceeds 255, one byte would be enough
    // and the round trip would prove nothing. Pairs of 21 symbols give up to 441 features.
    ASSERT_GT(ws.coding.PosSiteFeature(0, 1), 255);
    std::string why;
    const auto bytes = PamsBytes(ws, why);
    ASSERT_TRUE(bytes) << why;
    const auto back = ParsePams(*bytes, why);
    ASSERT_TRUE(back) << why;
    // Reading fills this field from the training alphabet, so it is set here before the two
    // workspaces are compared.
    ws.target.sCodedWith = ws.train.sAlphabet;
    EXPECT_EQ(*back, ws);
}

TEST(PamsFile, DamagedOrCraftedFilesAreRefusedWithAReason) {
    const std::string older = OlderFile();
    std::string why;
    // The record ends with the last character of its last text, so cutting even one byte leaves it
    // incomplete.
    for (std::size_t n = 0; n < older.size(); ++n) {
        // Cleared on each pass, so that a reason left from the previous length cannot satisfy the
        // check.
        why.clear();
        EXPECT_FALSE(ParsePams(older.substr(0, n), why)) << n;
        EXPECT_FALSE(why.empty()) << n;
    }
    const auto patched = [&](std::size_t at, const std::string& with) {
        // Bytes are overwritten in place, which keeps the length and the offsets of all other
        // fields.
        std::string b = older;
        b.replace(at, with.size(), with);
        return b;
    };
    const auto i32 = [](std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    // The pattern is the header of the weight matrix: two dimensions, the first of extent 5. The
    // header takes 2 + 2 * 8 = 18 bytes and the ten doubles 80, so the number of features follows
    // 98 bytes on.
    const std::size_t weightsAt = older.find(std::string("\x02\x00\x05\x00\x00\x00", 6));
    // Counted from the end: two texts of 11 and 12 characters with their 2-byte lengths, then the
    // 8 bytes of the cutoff itself.
    const std::size_t cutoffAt = older.size() - (2 + 11) - (2 + 12) - 8;
    double nan = std::numeric_limits<double>::quiet_NaN();
    // The first positive's code with no symbols at all.
    std::string emptyCode = older;
    const std::string firstCode = Layout().dims({2}).bytesOf(std::string("\x00\x01", 2)).bytes;
    // This is the one case that changes the length of the file: the code's header stays with
    // extent 0, and its two symbols go.
    emptyCode.replace(older.find(firstCode), firstCode.size(), Layout().dims({0}).bytes);
    struct Case {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {patched(2, i32(std::numeric_limits<std::int32_t>::max())), "the file ends before the workspace does"},
        {patched(2, i32(-1)), "an array is not laid out as expected"},
        {patched(6, i32(1)), "an array is not laid out as expected"},
        // lNumPosSeq after two lists of one two-letter text each
        {patched(28, i32(2)), "the training data do not match their counts and alphabet"},
        // the second code of the positive, past the five symbols
        {patched(102, std::string("\x07", 1)), "the training data do not match their counts and alphabet"},
        {emptyCode, "the training data do not match their counts and alphabet"},
        // lNumFeature after the 5 x 2 weights
        {patched(weightsAt + 18 + 80, i32(4)), "the weight matrix does not match its numbers of features and sites"},
        {patched(cutoffAt, std::string(reinterpret_cast<const char*>(&nan), 8)), "a number is not finite"},
    };
    for (const Case& c : cases) {
        why.clear();
        EXPECT_FALSE(ParsePams(c.bytes, why)) << c.reason;
        EXPECT_EQ(why, c.reason);
    }
}

TEST(PamsFile, ATextLongerThanTheLayoutHoldsIsRefusedAndNothingIsWritten) {
    test::TempFolder folder;
    std::string why;
    auto ws = ParsePams(OlderFile(), why);
    ASSERT_TRUE(ws);
    const std::string path = folder / "kept.PAMS";
    test::WriteWholeFile(path, "earlier");
    // One character past the limit; a 16-bit length would wrap to 0.
    ws->sFeatureIDReport.assign(65536, 'x');
    std::string message;
    EXPECT_FALSE(WritePamsFile(path, *ws, message));
    EXPECT_EQ(message,
              "The results cannot be saved: the feature identification report is longer than 65,535 characters, more "
              "than the file can hold. Nothing was written.");
    // The refusal comes before the file is touched, so the earlier content survives.
    EXPECT_EQ(test::ReadWholeFile(path), "earlier");
    // Exactly the limit must still be written and read back unchanged.
    ws->sFeatureIDReport.resize(65535);
    EXPECT_TRUE(WritePamsFile(path, *ws, message));
    const auto back = ReadPamsFile(path, message);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, *ws);

    test::WriteWholeFile(path, "");
    EXPECT_FALSE(ReadPamsFile(path, message));
    EXPECT_EQ(message, "The file " + path + " is not a saved perceptron workspace: the file ends before the workspace does.");
}

}  // namespace pams_file_test
}  // namespace korvi::motifs
