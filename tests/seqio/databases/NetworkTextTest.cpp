// The text side of the network clients: listings, filters and folder paths
// of the FTP window; search terms, identifier ranges and search answers of
// the retrieval window; batches of the species look-up.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "seqio/databases/EntrezQuery.h"
#include "seqio/databases/FTPClient.h"
#include "seqio/databases/SpeciesLookup.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::test {
namespace {

using seqio::FilterFTPListing;
using seqio::ParseFTPListing;
using Strings = std::vector<std::string>;

// The name is what follows the facts and a blank, so "a b.fas" keeps its inner space. The entries
// for the folder itself and its parent are dropped, as are a name holding slashes, a ".." that
// claims to be a file, and a line without facts. The symbolic link is listed like a file, without
// a trailing slash.
TEST(FTPListing, MLSDKeepsPlainNamesAndMarksFolders) {
    const std::string answer =
        "type=cdir;perm=el; .\r\ntype=pdir;perm=el; ..\r\ntype=dir;modify=20240101; genomes\r\n"
        "type=file;size=12;modify=20240101; a b.fas\r\ntype=file;size=3; ../../etc/passwd\r\n"
        "type=OS.unix=symlink;size=3; link.fa\r\nno facts here\r\ntype=file;size=1; ..\r\n";
    EXPECT_EQ(ParseFTPListing(answer, true), (Strings{"genomes/", "a b.fas", "link.fa"}));
}

// Covers Unix and DOS style lines in one answer. A leading "d" or a <DIR> mark adds the slash, a
// link loses its " -> x.fas" target, and the "." entry and the "total 12" line are left out. One
// line ends in a bare LF and must still be split off.
TEST(FTPListing, LISTTellsFoldersByTypeLetter) {
    const std::string answer =
        "drwxr-xr-x   2 ftp ftp  4096 Jan 01 12:00 sub dir\r\n"
        "-rw-r--r--   1 ftp ftp    12 Jan 01 12:00 x.fas\r\n"
        "lrwxrwxrwx   1 ftp ftp     5 Jan 01 12:00 y.phy -> x.fas\n"
        "drwxr-xr-x   2 ftp ftp  4096 Jan 01 12:00 .\r\n"
        "total 12\r\n"
        "01-31-24  10:00AM       <DIR>          Data\r\n"
        "01-31-24  10:00AM                 1024 z.nex\r\n";
    EXPECT_EQ(ParseFTPListing(answer, false), (Strings{"sub dir/", "x.fas", "y.phy", "Data/", "z.nex"}));
}

// A file passes when its extension, in upper case, occurs anywhere in the key: PHY is found in
// PHYLIP. Folders pass under any of these keys, and "./" and "../" are put in front. Even "*" asks
// for an extension, so "noext" and "dot." are dropped.
TEST(FTPListing, FilterByTheTypesKey) {
    const Strings entries{"d/", "a.fas", "b.FASTA", "c.fa", "e.a", "f.st", "g.phy", "noext", "dot."};
    // The key of the FASTA type admits FAS, FASTA, FA, and (substring) A and ST.
    EXPECT_EQ(FilterFTPListing(entries, "FASFASTA", true),
              (Strings{"./", "../", "d/", "a.fas", "b.FASTA", "c.fa", "e.a", "f.st"}));
    EXPECT_EQ(FilterFTPListing(entries, "*", false),
              (Strings{"./", "../", "d/", "a.fas", "b.FASTA", "c.fa", "e.a", "f.st", "g.phy"}));
    EXPECT_EQ(FilterFTPListing(entries, "PHYLIP", false), (Strings{"./", "../", "d/", "g.phy"}));
    // Open mode compares in upper case; save mode keys are upper case already.
    EXPECT_EQ(FilterFTPListing({"g.phy"}, "phy", true), (Strings{"./", "../", "g.phy"}));
}

TEST(FTPListing, PathsAndNames) {
    // The top folder is its own parent, so going up repeatedly stops at "~/".
    EXPECT_EQ(seqio::FTPParentDir("~/"), "~/");
    EXPECT_EQ(seqio::FTPParentDir("~/a/"), "~/");
    EXPECT_EQ(seqio::FTPParentDir("~/a/b c/"), "~/a/");
    EXPECT_TRUE(seqio::FTPNameProblem("my file.fas").empty());
    // FTP commands end at a line break, so a name holding CR or LF would be cut into a second
    // command. Slashes and dot names would point outside the current folder.
    for (const std::string bad : {"../x.fas", "a/b", "two\nlines", "cr\r", "..", ".", ""})
        EXPECT_FALSE(seqio::FTPNameProblem(bad).empty()) << bad;
    // A port may follow the host, but a user name or a path may not.
    EXPECT_TRUE(seqio::FTPServerProblem("127.0.0.1:2121").empty());
    EXPECT_FALSE(seqio::FTPServerProblem("user@host").empty());
    EXPECT_FALSE(seqio::FTPServerProblem("host/path").empty());
}

TEST(EntrezText, EncodeSearchTerm) {
    struct Case {
        std::string term, encoded, reduced;
    };
    // EncodeSearchTerm returns the encoded text and also reduces its argument in place, collapsing
    // a run of blanks to one. A comma turns into "+OR+" and the blank after it into another "+",
    // hence "a+OR++b", while the reduced term keeps its comma. An unescaped "&" would begin a new
    // query parameter.
    for (const Case& c : {Case{"ZFX AND Homo AND Nature[JOUR]", "ZFX+AND+Homo+AND+Nature[JOUR]", "ZFX AND Homo AND Nature[JOUR]"},
                          Case{"a, b", "a+OR++b", "a, b"},
                          Case{"a    b", "a+b", "a b"},
                          Case{"x&db=protein#1%", "x%26db%3Dprotein%231%25", "x&db=protein#1%"}}) {
        std::string term = c.term;
        EXPECT_EQ(seqio::EncodeSearchTerm(term), c.encoded);
        EXPECT_EQ(term, c.reduced);
    }
}

TEST(EntrezText, ExpandUIDRanges) {
    EXPECT_EQ(seqio::ExpandUIDRanges("12345-12348"), "12345,12346,12347,12348");
    EXPECT_EQ(seqio::ExpandUIDRanges("AB100-AB103"), "AB100,AB101,AB102,AB103");
    // Ends without digits can't be counted through, so both are kept as two identifiers.
    EXPECT_EQ(seqio::ExpandUIDRanges("X-Y"), "X,Y");
    EXPECT_EQ(seqio::ExpandUIDRanges(" 7 , AB1-AB2 ,Q9"), "7,AB1,AB2,Q9");
    // This range would hold 99,999,900 identifiers; the limit named in the error is 10000.
    const CaughtError e = test::Raised([&] { seqio::ExpandUIDRanges("100-99999999"); });
    EXPECT_EQ(e.number, errnum::InvalidCall);
    EXPECT_NE(e.description.find("more than 10000"), std::string::npos);
    EXPECT_REFUSAL(seqio::ExpandUIDRanges("AB1x-AB5"));
    // Each range has 6001 identifiers and would pass alone; together they make 12002.
    EXPECT_REFUSAL(seqio::ExpandUIDRanges("A10000-A16000,B10000-B16000"));  // the bound holds in all
}

// The identifier lists agree with Biopython's reader of the same answers.
TEST(EntrezText, ParseIdListAgreesWithBiopython) {
    const std::string folder = std::string(KORVI_TEST_DATA) + "/eutils/";
    const Strings files{"esearch_two.xml", "esearch_none.xml", "esearch_long.xml"};
    TempFolder temp;
    std::string command = "/usr/bin/python3 " + std::string(KORVI_SOURCE_DIR) +
                          "/tests/seqio/databases/entrez_oracle.py";
    // The oracle prints one line per file in the order given here, a count, a tab and the
    // identifiers, and the loop below reads them back in that order.
    for (const std::string& f : files) command += " " + folder + f;
    ASSERT_EQ(std::system((command + " > " + temp / "oracle.txt").c_str()), 0);
    std::istringstream oracle(ReadWholeFile(temp / "oracle.txt"));
    for (const std::string& f : files) {
        std::string line;
        ASSERT_TRUE(std::getline(oracle, line)) << f;
        std::string ids = "(unchanged)";
        std::int32_t count = -1;
        ASSERT_TRUE(seqio::ParseIdList(ReadWholeFile(folder + f), ids, count)) << f;
        const std::string expectedIds = line.substr(line.find('\t') + 1);
        EXPECT_EQ(std::to_string(count), line.substr(0, line.find('\t'))) << f;
        // With a count of zero the content of ids isn't compared; the oracle's list must then be
        // empty.
        EXPECT_EQ(count == 0 ? std::string() : ids, expectedIds) << f;
    }
}

TEST(EntrezText, ParseIdListReadsNothingOutsideTheText) {
    TempFolder temp;
    WriteWholeFile(temp / "secret.txt", "SECRET");
    // The answer declares an entity that names a local file and uses it inside an Id. If the
    // reader expanded it, SECRET would turn up in the list. Whether the read succeeds is left
    // open.
    const std::string answer = "<?xml version=\"1.0\"?>\n<!DOCTYPE eSearchResult [\n<!ENTITY xxe SYSTEM \"file://" +
                               temp / "secret.txt" +
                               "\">\n]>\n<eSearchResult><IdList><Id>1</Id><Id>&xxe;2</Id></IdList></eSearchResult>";
    std::string ids;
    std::int32_t count = 0;
    ScriptedHost ui;
    UseHost use(ui);
    seqio::ParseIdList(answer, ids, count);
    EXPECT_EQ(ids.find("SECRET"), std::string::npos);
}

TEST(EntrezText, ParseIdListReportsWhereAWebPageFails) {
    ScriptedHost ui;
    UseHost use(ui);
    ui.answerMessage(MsgResult::OK);
    std::string ids = "kept";
    std::int32_t count = 7;
    EXPECT_FALSE(seqio::ParseIdList("<html>\n<body><p>Down<br></body></html>", ids, count));
    ASSERT_EQ(ui.messages.size(), 1u);
    // <br> is never closed, so </body> doesn't match the open element. In the second line "</"
    // takes columns 18 and 19, which puts the mismatched name at column 20. The message quotes
    // that line, and the caller's values stay as they were.
    EXPECT_EQ(ui.messages[0].text, "Parse Error line 2, character 20\r\n<body><p>Down<br></body></html>");
    EXPECT_EQ(ids, "kept");
    EXPECT_EQ(count, 7);
}

// Each pair is a start and a count: 25 gives 0 and 10, 10 and 10, then 20 and the remaining 5. An
// exact multiple adds no empty batch at the end.
TEST(SpeciesText, BatchesOfTen) {
    using Batches = std::vector<std::pair<std::int32_t, std::int32_t>>;
    EXPECT_EQ(seqio::LookupBatches(10), (Batches{{0, 10}}));
    EXPECT_EQ(seqio::LookupBatches(11), (Batches{{0, 10}, {10, 1}}));
    EXPECT_EQ(seqio::LookupBatches(25), (Batches{{0, 10}, {10, 10}, {20, 5}}));
    EXPECT_TRUE(seqio::LookupBatches(0).empty());
}

}  // namespace
}  // namespace korvi::test
