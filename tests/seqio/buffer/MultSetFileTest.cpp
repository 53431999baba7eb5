// The binary multi-set file: its layout pinned byte for byte, a round trip
// that keeps every field, and foreign, truncated or inconsistent files
// refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "SampleMultSet.h"
#include "seqio/buffer/MultSetFile.h"
#include "support/RunErrorChecks.h"

namespace korvi::test {
namespace {

using namespace seqio;
using Strings = std::vector<std::string>;

// Turns the outcome of parsing into one string: the description of the error when one is raised,
// otherwise the word "read". The refusal checks can then compare text and show it on failure.
std::string Describe(const std::string& bytes) {
    const auto failed = CatchRunError([&] { ParseMultSetBytes(bytes, "x.MultSet"); });
    return failed ? failed->description : "read";
}

TEST(MultSetFile, LayoutIsPinnedByteForByte) {
    MultSetData r;
    r.sFileName = "f";
    r.vSeqSet = {Strings{"AC"}, std::nullopt};
    r.sSeqName = {"n"};
    r.lNumSeqPerSet = 1;
    r.lSetSeqLen = {2, 0};
    r.lNumSet = 2;
    r.bAligned = true;
    r.Nuc0AA1Cod2 = 2;
    // The lengths are spelled out because the pieces contain zero bytes, which would end a plain C
    // string. The literals are split before "f" and "AC" since those letters are hexadecimal
    // digits and would be taken into the escape before them.
    const std::string expected = std::string("KORVIMSB\x01\x00", 10) + std::string("\x01\x00" "f", 3) +
                                 std::string("\x01\x00\x02\x00\x00\x00\x00\x00\x00\x00", 10) +  // vSeqSet header
                                 std::string("\x08\x20\x01\x00\x01\x00\x00\x00\x00\x00\x00\x00\x02\x00" "AC", 16) +
                                 std::string("\x00\x00", 2) +                                   // empty slot
                                 std::string("\x01\x00\x01\x00\x00\x00\x00\x00\x00\x00\x01\x00" "n", 13) +
                                 std::string("\x01\x00\x00\x00", 4) +                           // lNumSeqPerSet
                                 std::string("\x01\x00\x02\x00\x00\x00\x00\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00", 18) +
                                 std::string("\x02\x00\x00\x00\xFF\xFF\x00\x00\x02\x00\x00\x00", 12);
    EXPECT_EQ(MultSetBytes(r), expected);
}

TEST(MultSetFile, RoundTripKeepsEveryFieldAndLongSequences) {
    MultSetData r = SampleRecord();
    (*r.vSeqSet[0])[1] = std::string(70000, 'G');  // past the 16-bit length
    std::string bytes = MultSetBytes(r);
    // Bytes after the record are ignored: the parser stops once the last field is read.
    EXPECT_EQ(ParseMultSetBytes(bytes + "trailing bytes", "x"), r);

    TempFolder folder;
    const std::string path = folder / "s.MultSet";
    SaveMultSetBin(path, r);
    MultSetData back = ReadMultSetBin(path);
    EXPECT_EQ(back.sFileName, path);
    back.sFileName = r.sFileName;
    EXPECT_EQ(back, r);
}

TEST(MultSetFile, RefusesForeignTruncatedAndInconsistentFiles) {
    const std::string good = MultSetBytes(SampleRecord());
    // Every cut short of the whole record fails cleanly.
    for (std::size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_NE(Describe(good.substr(0, cut)), "read") << "cut at " << cut;
    EXPECT_NE(Describe("ID   X; SV 1; linear;"), "read");

    std::string huge = good;
    // The count lies behind the 10-byte head, the two length bytes and the text of the file name,
    // and two bytes that open the array.
    const std::size_t count = 10 + 2 + SampleRecord().sFileName.size() + 2;  // vSeqSet's element count
    // Written low byte first, these four bytes are 2147483647. The reader must hold the count
    // against the bytes that remain before it trusts it.
    huge.replace(count, 4, "\xFF\xFF\xFF\x7F");  // far more entries than bytes
    EXPECT_NE(Describe(huge).find("claims more entries than the file holds"), std::string::npos) << Describe(huge);

    MultSetData wrong = SampleRecord();
    // The count no longer agrees with the stored sets. The bytes are well formed, so only a
    // comparison between fields can find this.
    wrong.lNumSet = 5;
    EXPECT_NE(Describe(MultSetBytes(wrong)).find("number of sets does not match"), std::string::npos);
    wrong = SampleRecord();
    wrong.lNumSeqPerSet = 3;
    EXPECT_NE(Describe(MultSetBytes(wrong)), "read");
    EXPECT_NE(Describe(good).find("read"), std::string::npos);
}

}  // namespace
}  // namespace korvi::test
