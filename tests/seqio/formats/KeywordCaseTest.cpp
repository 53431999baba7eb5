// Keywords of sequence files in either case, read under a locale whose "i"
// and "I" are no case pair (Turkish): what a file means never follows the
// user's locale.

#include <gtest/gtest.h>

#include <string>

#include "SeqTestUtil.h"
#include "seqio/formats/ReadSeqGCG.h"
#include "seqio/formats/ReadSeqNexus.h"
#include "seqio/formats/ReadSeqPhylip.h"
#include "seqio/formats/cSeqFmt.h"
#include "support/LocaleSwitch.h"

namespace korvi::seqio {
namespace {

// Checks that three sequence texts, whose keywords are chosen around the letter "i", are read and
// recognised alike once a Turkish locale is in force. The locale is switched first; then each text
// goes through its own reader, and the same text through the format detection, whose code must
// match the one in the table.
const std::string kLowerCaseNexus =
    "#nexus\nbegin data;\n dimensions ntax=2 nchar=4;\n format datatype=dna missing=? gap=-;\n matrix\n"
    " alpha ACGT\n beta ACGA\n;\nend;\n";
// The "i" in the header makes the rows after the names two blocks of three: alpha gets rows one
// and four, ACGT and TTTT.
const std::string kPamlOptionI = "3 8 i\nalpha\nbeta\ngamma\nACGT\nACGA\nACGG\nTTTT\nTTTA\nTTTG\n";
const std::string kPileUpInCapitals =
    "PILEUP\n\n MSF: 8 Type: N Check: 1234 ..\n\n Name: alpha Len: 8 Check: 1 Weight: 1.00\n"
    " Name: beta Len: 8 Check: 1 Weight: 1.00\n\n//\n\nalpha ACGTACGT\nbeta ACGAACGA\n";

std::int16_t FormatCodeOf(const std::string& text) {
    // Starts at a value no case expects, so a detection that sets nothing fails the comparison.
    std::int16_t code = -1;
    SeqFmt().GetFileTypeStr(text, code);
    return code;
}

TEST(KeywordCase, ReadTheSameUnderATurkishLocale) {
    test::LocaleSwitch turkish(test::kTurkishLocale);
    // Stops the test when the locale cannot be set; going on would pass without testing anything.
    ASSERT_TRUE(turkish.Taken());
    const struct {
        test::TextReader reader;
        test::ReadCase read;
        int format;
    } cases[] = {
        {ReadPAUPStr, {"NEXUS commands in lower case", kLowerCaseNexus, {"alpha", "beta"}, {"ACGT", "ACGA"}}, 7},
        {ReadPAML,
         {"PAML's interleaved option in lower case", kPamlOptionI, {"alpha", "beta", "gamma"},
          {"ACGTTTTT", "ACGATTTA", "ACGGTTTG"}},
         9},
        {ReadMSF, {"MSF named PILEUP in capitals", kPileUpInCapitals, {"alpha", "beta"}, {"ACGTACGT", "ACGAACGA"}}, 13},
    };
    for (const auto& c : cases) {
        test::ExpectRead(c.reader, c.read);
        EXPECT_EQ(FormatCodeOf(c.read.text), c.format) << c.read.what;
    }
}

}  // namespace
}  // namespace korvi::seqio
