// The model file: its byte layout, a round trip, and refusal of files that
// are not model files (the reader never allocates from an unchecked count).

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "analysis/motifs/hmm/HMMModel.h"
#include "support/RunErrorChecks.h"
#include "support/TempFolder.h"

namespace korvi::motifs {
namespace {

using numeric::Matrix;

// Builds a small model whose bytes can be worked out by hand, then uses it three ways: against a
// layout assembled field by field, through a write and a read, and as the good file that single
// edits spoil. Two states and three symbols differ on purpose in number, so swapped dimensions
// show up. A last test takes the reader to its largest size. Reading gives an optional model, with
// the reason for a refusal in a string.
HMMModel TwoByThree() {
    HMMModel m;
    m.lNumState = 2;
    m.lNumSymbol = 3;
    m.sStateCode = {"H", "S"};
    m.sSymbolCode = {"A", "C", "G"};
    m.dblTransProb = Matrix{{0.9, 0.1}, {0.25, 0.75}};
    m.dblEmitProb = Matrix{{0.5, 0.3, 0.2}, {0.1, 0.1, 0.8}};
    return m;
}

// Copies the value's bytes as they lie in memory, so the expected layout is little-endian on a
// little-endian machine.
template <class T>
std::string Le(T value) {
    std::string raw(sizeof(T), '\0');
    std::memcpy(raw.data(), &value, sizeof(T));
    return raw;
}

TEST(HMMModelFile, LayoutIsTheRecordFieldByField) {
    std::string want = Le<std::int32_t>(2) + Le<std::int32_t>(3);
    // An array starts with its number of dimensions (16 bits), then the element count and lower
    // bound of each dimension (32 bits each).
    want += Le<std::int16_t>(1) + Le<std::int32_t>(2) + Le<std::int32_t>(0);
    // Each code is a 16-bit length followed by its characters, 3 bytes for one letter.
    for (const char* c : {"H", "S"}) want += Le<std::int16_t>(1) + c;
    want += Le<std::int16_t>(1) + Le<std::int32_t>(3) + Le<std::int32_t>(0);
    for (const char* c : {"A", "C", "G"}) want += Le<std::int16_t>(1) + c;
    want += Le<std::int16_t>(2) + Le<std::int32_t>(2) + Le<std::int32_t>(0) + Le<std::int32_t>(2) +
            Le<std::int32_t>(0);
    // The state index varies fastest.
    for (double v : {0.9, 0.25, 0.1, 0.75}) want += Le(v);
    want += Le<std::int16_t>(2) + Le<std::int32_t>(2) + Le<std::int32_t>(0) + Le<std::int32_t>(3) +
            Le<std::int32_t>(0);
    // Column by column: 0.5 and 0.1 are both states' probabilities for A.
    for (double v : {0.5, 0.1, 0.3, 0.1, 0.2, 0.8}) want += Le(v);
    EXPECT_EQ(HMMModelBytes(TwoByThree()), want);
    // The two counts take 8 bytes, each code list header 10, each code 3, each matrix header 2 + 4
    // * 4 = 18, and the matrices 4 and 6 doubles.
    EXPECT_EQ(want.size(), 8u + 2 * 10 + 2 * 3 + 3 * 3 + 18 + 32 + 18 + 48);
}

TEST(HMMModelFile, WrittenFileReadsBackAndIgnoresTrailingBytes) {
    test::TempFolder folder;
    const std::string path = folder.path() + "/model.hmm";
    WriteHMMModelFile(path, TwoByThree());
    std::string message;
    std::optional<HMMModel> back = ReadHMMModelFile(path, message);
    ASSERT_TRUE(back) << message;
    EXPECT_EQ(back->sStateCode, TwoByThree().sStateCode);
    EXPECT_EQ(back->sSymbolCode, TwoByThree().sSymbolCode);
    EXPECT_EQ(back->dblTransProb, TwoByThree().dblTransProb);
    EXPECT_EQ(back->dblEmitProb, TwoByThree().dblEmitProb);

    // A smaller model saved over a larger file by a writer that does not
    // shorten the file leaves the old tail behind.
    std::string why;
    EXPECT_TRUE(ParseHMMModel(HMMModelBytes(TwoByThree()) + "old tail", why));

    // A missing file is expected as a run error, unlike bad contents, which give an empty result
    // and a reason.
    EXPECT_TRUE_ERROR(ReadHMMModelFile(folder.path() + "/missing.hmm", message), errnum::FileNotFound);
}

TEST(HMMModelFile, RefusesWhatIsNotAModel) {
    const std::string good = HMMModelBytes(TwoByThree());
    // Overwrites bytes in place without changing the length, so the other fields keep their
    // offsets.
    const auto with = [&](std::size_t at, const std::string& bytes) {
        std::string s = good;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // Offsets follow the layout above: counts at 0 and 4, the state list's header at 8 with its
    // count at 10 and lower bound at 14, the first code's length at 18. Offset 23 is the letter S,
    // so writing H there repeats a code. The last 8 bytes are the final emission probability. In
    // the text row the letters "Just" are read as a huge state count.
    const std::vector<Case> cases{
        {"empty", "", "ends before"},
        {"truncated", good.substr(0, good.size() - 1), "ends before"},
        {"no states", with(0, Le<std::int32_t>(0)), "number of states is 0"},
        {"257 states", with(0, Le<std::int32_t>(257)), "number of states is 257"},
        {"huge symbol count", with(4, Le<std::int32_t>(0x7fffffff)), "number of symbols"},
        {"count unlike N", with(10, Le<std::int32_t>(3)), "does not match"},
        {"lower bound 1", with(14, Le<std::int32_t>(1)), "does not match"},
        {"two-character code", with(18, Le<std::int16_t>(2)), "not one character"},
        {"repeated code", with(23, "H"), "the same"},
        {"three dimensions", with(8 + 2 * 10 + 3 * 2 + 3 * 3, Le<std::int16_t>(3)), "laid out"},
        {"negative probability", with(good.size() - 8, Le(-0.5)), "not a probability"},
        {"not a number", with(good.size() - 8, Le(std::nan(""))), "not a probability"},
        {"text", "Just some text that is long enough to hold a header.", "number of states"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(ParseHMMModel(c.bytes, why)) << c.name;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    }
}

// 256 is the limit, as 257 is refused above, and it uses up every one-byte code, including the
// zero byte and bytes above 127. 1/256 is exact in binary, so equality can be tested without a
// tolerance.
TEST(HMMModelFile, LargestModelsAreRead) {
    HMMModel m;
    m.lNumState = m.lNumSymbol = 256;
    for (int c = 0; c < 256; ++c) m.sStateCode.emplace_back(1, static_cast<char>(c));
    m.sSymbolCode = m.sStateCode;
    m.dblTransProb = Matrix(256, 256, 1.0 / 256);
    m.dblEmitProb = Matrix(256, 256, 1.0 / 256);
    test::TempFolder folder;
    const std::string path = folder.path() + "/big.hmm";
    WriteHMMModelFile(path, m);
    {
        // The inner block closes the stream, which flushes the extra bytes before the file is
        // read.
        std::ofstream more(path, std::ios::binary | std::ios::app);
        more << std::string(100000, 'x');
    }
    std::string message;
    std::optional<HMMModel> back = ReadHMMModelFile(path, message);
    ASSERT_TRUE(back) << message;
    EXPECT_EQ(back->sStateCode[255], std::string(1, '\xFF'));
    EXPECT_EQ(back->dblEmitProb(255, 255), 1.0 / 256);
}

}  // namespace
}  // namespace korvi::motifs
