// The ABIF reader on files built here byte by byte: where the block starts,
// how the filter-wheel order assigns channels, and damaged files, which must
// fail with a message and never be read past their end.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "seqio/formats/ABITrace.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

using namespace korvi;
using namespace korvi::seqio;

namespace {

// Builds ABIF trace files in memory, writes them to a temporary folder and checks what the
// single-file reader and the batch reader make of them. Numbers are stored high byte first, and
// masking turns negative ones into two's complement, so -32768 becomes 80 00. Abif::bytes lays out
// a 128-byte head, the payloads and then the directory, and its fields let a test bend one count
// or offset while the rest stays well formed. Several tests read repeatedly with one reader, so
// leftovers from an earlier read would show.
void Put16(std::string& b, std::int64_t v) {
    b += static_cast<char>((v >> 8) & 0xFF);
    b += static_cast<char>(v & 0xFF);
}
// The high half goes first, so 128 is stored as 00 00 00 80.
void Put32(std::string& b, std::int64_t v) {
    Put16(b, (v >> 16) & 0xFFFF);
    Put16(b, v & 0xFFFF);
}

struct Abif {
    std::string bases = "ACGTN";
    // The letters name the bases of DATA 9 to 12, in that order.
    std::string fwo = "GATC";
    std::vector<std::int16_t> channel9 = {10, 20, -32768, 40};  // one channel; the others are offsets of it
    bool preamble = false;
    // Any value from 0 up replaces the true count, so -1 leaves it alone; data12Count works the
    // same way.
    std::int64_t countOverride = -1;     // the directory's entry count, when set
    std::int64_t dataOffsetShift = 0;    // added to the stored offset of DATA 12
    std::int32_t data12Count = -1;       // the element count of DATA 12, when set

    // Payloads and directory entries grow in two separate strings, because the head needs the
    // number of entries and the place of the directory and so is made last. Offsets count from the
    // start of the block, not of the file, so the preamble changes none of them.
    std::string bytes() const {
        std::string data, dir;
        const std::int64_t start = 128;
        int entries = 0;
        // Appends one 28-byte directory entry: tag, number, two 16-bit fields, element count,
        // payload size, the payload or its offset, and a closing 32-bit zero. The tag must have
        // four characters, since exactly four are copied.
        auto add = [&](const char* tag, int number, std::int32_t count, const std::string& payload,
                       std::int64_t shift = 0) {
            dir += std::string(tag, 4);
            Put32(dir, number);
            Put16(dir, 2);
            Put16(dir, 1);
            Put32(dir, count);
            Put32(dir, static_cast<std::int64_t>(payload.size()));
            // A payload of up to four bytes sits in the offset field itself, padded with zeros.
            // The four letters of FWO_ do, and so does a channel of two points; `shift` has no
            // effect on these.
            if (payload.size() <= 4) {
                dir += payload + std::string(4 - payload.size(), '\0');
            } else {
                // The offset is taken before the payload is appended, while the size of `data` is
                // still the place where the payload will start.
                Put32(dir, start + static_cast<std::int64_t>(data.size()) + shift);
                data += payload;
            }
            Put32(dir, 0);
            ++entries;
        };
        add("FWO_", 1, 4, fwo);
        for (int i = 1; i <= 12; ++i) {
            std::string points;
            // DATA 9 gets the values as they are and each later channel one more: 20 becomes 21,
            // 22 and 23 in DATA 10, 11 and 12. DATA 1 to 8 hold only ones, so taking a channel
            // from there would show.
            for (std::int16_t v : channel9) Put16(points, i >= 9 ? static_cast<std::int16_t>(v + (i - 9)) : 1);
            const auto count = static_cast<std::int32_t>(channel9.size());
            add("DATA", i, i == 12 && data12Count >= 0 ? data12Count : count, points, i == 12 ? dataOffsetShift : 0);
        }
        std::string peaks;
        // Peaks fall on odd positions: five bases give 1, 3, 5, 7, 9.
        for (std::size_t k = 0; k < bases.size(); ++k) Put16(peaks, static_cast<std::int64_t>(k * 2 + 1));
        // Entry 1 holds a decoy and entry 2 the bases the tests expect, so a reader that took the
        // first PBAS would return X's.
        add("PBAS", 1, static_cast<std::int32_t>(bases.size()), "XXXXXXXX");
        add("PBAS", 2, static_cast<std::int32_t>(bases.size()), bases);
        add("PLOC", 1, static_cast<std::int32_t>(bases.size()), peaks);
        add("PLOC", 2, static_cast<std::int32_t>(bases.size()), peaks);
        std::string head = "ABIF";
        Put16(head, 101);
        head += "tdir";
        Put32(head, 1);
        Put16(head, 1023);
        Put16(head, 28);
        // Only the count can be overridden; the byte size on the next line always follows the real
        // number of entries.
        Put32(head, countOverride >= 0 ? countOverride : entries);
        Put32(head, 28 * entries);
        Put32(head, start + static_cast<std::int64_t>(data.size()));
        // The 30 bytes written so far are padded to 128, the place from which the payload offsets
        // were counted.
        head.resize(static_cast<std::size_t>(start), '\0');
        return (preamble ? std::string(128, 'x') : std::string()) + head + data + dir;
    }
};

std::string Write(const test::TempFolder& temp, const std::string& name, const std::string& bytes) {
    test::WriteWholeFile(temp / name, bytes);
    return temp / name;
}

}  // namespace

TEST(AbiTrace, ReadsWithAndWithoutPreambleThroughOneReader) {
    test::TempFolder temp;
    test::ScriptedHost ui;
    test::UseHost use(ui);
    Abif withPreamble;
    withPreamble.preamble = true;
    std::string bytes = withPreamble.bytes();
    clsABI reader;
    std::string error;
    // Starts above every point in the file, whose highest is 43, to see that reading does not
    // lower it.
    std::int16_t largest = 1000;
    ASSERT_TRUE(reader.ReadTrace(Write(temp, "p.ab1", bytes), error, &ui.progress(), true, largest)) << error;
    EXPECT_EQ(reader.BlockStart(), 128);
    EXPECT_EQ(reader.GetBaseCalls(), "ACGTN");
    EXPECT_EQ(reader.GetPeakLocations(), (std::vector<std::int16_t>{1, 3, 5, 7, 9}));
    EXPECT_EQ(reader.GetTraceLength(), 4);
    // FWO_ "GATC": DATA 9 holds G, 10 A, 11 C, 12 T; 0x8000 reads as -32768.
    EXPECT_EQ(reader.GetChannel('g'), (std::vector<std::int16_t>{10, 20, -32768, 40}));
    EXPECT_EQ(reader.GetChannel('A'), (std::vector<std::int16_t>{11, 21, -32767, 41}));
    EXPECT_EQ(reader.GetChannel('c'), (std::vector<std::int16_t>{13, 23, -32765, 43}));
    EXPECT_EQ(largest, 1000) << "the running maximum is never lowered";
    ASSERT_FALSE(ui.progressCalls.empty());
    EXPECT_EQ(ui.progressCalls.back().a, 0);

    // Bytes 0-2 "ABI" win whatever stands at 128; lower-case FWO_ letters are taken.
    Abif plain;
    plain.fwo = "tcag";
    plain.channel9 = {100, 900};
    largest = 0;
    ASSERT_TRUE(reader.ReadTrace(Write(temp, "a.ab1", plain.bytes()), error, nullptr, true, largest)) << error;
    EXPECT_EQ(reader.BlockStart(), 0);
    // 903 is 900 + 3 from DATA 12, so the last channel counts towards the maximum too.
    EXPECT_EQ(largest, 903);
    // C is the second letter of "tcag", so it gets DATA 10: 100 + 1 and 900 + 1.
    EXPECT_EQ(reader.GetChannel('C'), (std::vector<std::int16_t>{101, 901}));

    ui.answerMessage(MsgResult::OK);
    // An unknown base raises the message and falls back to A's channel. Asking for A itself raises
    // nothing, which is why one message is expected for the two calls.
    EXPECT_EQ(reader.GetChannel('N'), reader.GetChannel('A'));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Unrecognized base character: N");
}

TEST(AbiTrace, WrongFilterLetterIsReportedAndLeavesAFlatChannel) {
    test::TempFolder temp;
    test::ScriptedHost ui;
    test::UseHost use(ui);
    ui.answerMessage(MsgResult::OK);
    ui.answerMessage(MsgResult::OK);
    Abif abif;
    // X takes the place of T, so DATA 11 goes to no base and T has no channel of its own.
    abif.fwo = "GAXC";
    clsABI reader;
    std::string error;
    std::int16_t largest = 0;
    const std::string path = Write(temp, "x.ab1", abif.bytes());
    ASSERT_TRUE(reader.ReadTrace(path, error, nullptr, false, largest));
    EXPECT_EQ(ui.messages[0].text, "mFWO held innapropriate characters, e.g., X");
    // T still has one zero for each of the four trace points, so its length agrees with the other
    // channels.
    EXPECT_EQ(reader.GetChannel('T'), (std::vector<std::int16_t>(4, 0)));
    // The same file again with the fourth argument true: the message then leaves out the offending
    // letter.
    ASSERT_TRUE(reader.ReadTrace(path, error, nullptr, true, largest));
    EXPECT_EQ(ui.messages[1].text, "mFWO held innapropriate characters");
}

TEST(AbiTrace, DamagedFilesFailWithAMessageAndKeepThePreviousRead) {
    test::TempFolder temp;
    test::ScriptedHost ui;
    test::UseHost use(ui);
    clsABI reader;
    std::string error;
    std::int16_t largest = 0;
    // A good read comes first, so that each failure below has earlier contents it could spoil.
    ASSERT_TRUE(reader.ReadTrace(Write(temp, "good.ab1", Abif().bytes()), error, nullptr, false, largest));

    struct Case {
        const char* what;
        std::string bytes;
        const char* says;
    };
    Abif huge, past, longTrace, lowerMark;
    huge.countOverride = 2000000000;
    // The count stays right and only the offset moves, to far beyond the end of the file.
    past.dataOffsetShift = 1 << 30;
    longTrace.data12Count = 2000000000;
    std::string lower = Abif().bytes();
    // One letter of the mark changes to lower case, giving "aBIF"; the mark is compared with
    // regard to case.
    lower[0] = 'a';
    // The directory stands last in the file, so cutting 30 bytes removes its last 28-byte entry
    // and two bytes of the one before.
    const std::string full = Abif().bytes();
    const Case cases[] = {
        {"count of two billion entries", huge.bytes(), "directory of 2000000000 entries"},
        {"channel data past the end", past.bytes(), "trace length"},
        {"trace length of two billion", longTrace.bytes(), "trace length of 2000000000"},
        {"cut in the directory", full.substr(0, full.size() - 30), "directory"},
        {"lower-case mark", lower, "Not an ABI file."},
        {"empty file", "", "Not an ABI file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that text left by the previous one cannot satisfy the search
        // below.
        error.clear();
        EXPECT_FALSE(reader.ReadTrace(Write(temp, "bad.ab1", c.bytes), error, nullptr, false, largest));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(reader.GetBaseCalls(), "ACGTN");
        EXPECT_EQ(reader.GetTraceLength(), 4);
    }
}

TEST(AbiTrace, BatchKeepsNamesWithTheirSequences) {
    test::TempFolder temp;
    test::ScriptedHost ui;
    test::UseHost use(ui);
    // One answer for each of the two files that cannot be read: the one with a bad mark and the
    // missing one.
    ui.answerMessage(MsgResult::OK);
    ui.answerMessage(MsgResult::OK);
    Abif first, third;
    first.bases = "acgtt";
    third.bases = "GGCA";
    const std::vector<std::string> paths = {Write(temp, "one.ab1", first.bytes()), Write(temp, "two.ab1", "ABx"),
                                            temp / "missing.ab1", Write(temp, "three.old.ab1", third.bytes())};
    // The outputs start with old contents and impossible counts, to see that the batch replaces
    // them and does not add to them.
    std::vector<std::string> seqs{"stale"}, names;
    std::int32_t count = -1, length = -1;
    ReadABITraceFiles(paths, seqs, names, count, length);
    EXPECT_EQ(seqs, (std::vector<std::string>{"ACGTT", "GGCA"}));
    // Failed files leave no gap in either list, so names and sequences still match by index. Only
    // the last extension is removed: "three.old.ab1" becomes "three.old".
    EXPECT_EQ(names, (std::vector<std::string>{"one", "three.old"}));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(length, 5);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, paths[1] + "Not an ABI file.");
    // rfind with position 0 can match only at the very start, so this asks whether the message
    // begins with the path.
    EXPECT_EQ(ui.messages[1].text.rfind(paths[2], 0), 0u);
}
