// SAGE tag analysis: reading tag/count files, matching tags after their site
// against the genes, the distributions, the genes owning a tag of their own and
// the report's parts; the matches per gene and per tag beside seqkit locate.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/genomics/SAGE.h"
#include "support/CommandOutput.h"
#include "support/RunErrorChecks.h"
#include "support/TempFolder.h"

namespace korvi::analysis::genomics {
namespace {

using Strings = std::vector<std::string>;

// The report without its dated first line.
std::string Body(const SageResult& r) { return r.report.substr(r.report.find("\r\n") + 2); }

// Runs of spaces or a tab may part tag and count, a count may be a fraction, and the last line
// needs no line end. The width comes from the first line's tag, here 10 letters, and later tags
// are held to it.
TEST(SageTagFile, FirstLineSetsTheTagWidth) {
    // Five lines give three tags: the empty line and the line of spaces are skipped, not refused.
    const SageTags t = ReadTagCounts("  AAAAAAAAAA 12\r\n\r\n   \r\nCCCCCCCCCC\t3\r\nGGGGGGGGGG  2.5", "tags.txt");
    EXPECT_EQ(t.tagLen, 10);
    EXPECT_EQ(t.tags, (Strings{"AAAAAAAAAA", "CCCCCCCCCC", "GGGGGGGGGG"}));
    EXPECT_EQ(t.counts, (std::vector<double>{12, 3, 2.5}));
    // A lone carriage return ends a line too; otherwise this text would be one line instead of two
    // tags of width 2.
    EXPECT_EQ(ReadTagCounts("AC 1\rGT 2\r", "tags.txt").tags, (Strings{"AC", "GT"}));
}

TEST(SageTagFile, UnreadableFilesAreRefused) {
    // In order: no count on the first line, no text, blank lines only, a tag shorter and one
    // longer than the first, a count that is no number, and a later line without its count.
    for (const char* text : {"AAAA\r\nCCCC 2", "", " \n \n", "AAAA 1\nCC 2", "AAAA 1\nCCCCCC 2", "AAAA x", "AAAA 1\nCCCC"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(test::RaisesRunError([&] { ReadTagCounts(text, "tags.txt"); }, test::ErrorKind::Refusal));
    }
    // Counts that cannot be data are refused with the file and the line.
    struct Refusal {
        const char* text;
        // The start of the expected description; some rows stop before the tag width.
        const char* message;
    };
    for (const Refusal& r : {
             Refusal{"AAAAAAAAAA -12\n", "Line 1 of the tag/count file tags.txt gives the count -12, which is negative."},
             Refusal{"AAAAAAAAAA 3\nCCCCCCCCCC nan\n",
                     "Line 2 of the tag/count file tags.txt does not hold a tag of 10 letters followed by its count."},
             Refusal{"AAAAAAAAAA 3\n\nGGGGGGGGGG inf\n", "Line 3 of the tag/count file tags.txt does not hold a tag"},
             Refusal{"AAAAAAAAAA 1e400\n", "Line 1 of the tag/count file tags.txt does not hold a tag"},
             Refusal{"AAAAAAAAAA -nan\n", "Line 1 of the tag/count file tags.txt does not hold a tag"},
         }) {
        const CaughtError error = test::Raised([&] { ReadTagCounts(r.text, "tags.txt"); });
        EXPECT_EQ(error.number, errnum::TypeMismatch) << r.text;
        // Searching backwards from position 0 can find the message only at the very start, so this
        // is a prefix test.
        EXPECT_EQ(error.description.rfind(r.message, 0), 0u) << error.description;
    }
}

// A gene matches a tag when the site is directly followed by the tag, and a repeated match in the
// same gene counts once. With default options the site is CATG, which reads CAUG once normalised.
TEST(SageMatching, TagsAfterTheSiteMatchNormalisedGenes) {
    // Normalising gives upper case and turns T into U, so DNA and RNA spellings of genes, tags and
    // site compare equal.
    EXPECT_EQ(SageNormalised("aatgcatgca"), "AAUGCAUGCA");
    SageTags t;
    // The tags are built by hand here, so the width that ReadTagCounts would take from the first
    // line has to be set as well.
    t.tagLen = 4;
    t.tags = {"aatg", "CCCC", "GGGG", "tttt"};
    t.counts = {4, 7, 12, 9};
    const Strings names{"g1", "g2", "g3", "g4", "g5"};
    const Strings seqs{
        "xcatgaatgyycatgaatgcatgaatg",  // aatg three times, lower case, with T: one match
        "CAUGCCCCAAACAUGGGGG",          // two tags each of its own: no SSG
        "CAUGUUUU",                     // tttt only here: an SSG
        "GGGGAAAA",                     // GGGG without its site
        "CAUGAAUG",                     // shares aatg with g1
    };
    const SageResult r = SAGE(t, names, seqs, {}, 0);
    EXPECT_EQ(r.geneMatch, (std::vector<std::int32_t>{1, 2, 1, 0, 1}));
    EXPECT_EQ(r.tagMatch, (std::vector<std::int32_t>{2, 1, 1, 1}));
    // The index is a number of matches and the value tells how many genes have it: g4 has 0, g1,
    // g3 and g5 have 1, g2 has 2. The values add up to the five genes, and those of tagDist to the
    // four tags.
    EXPECT_EQ(r.geneDist, (std::vector<double>{1, 3, 1}));
    EXPECT_EQ(r.tagDist, (std::vector<double>{0, 3, 1}));
    // A pair holds the zero-based gene and tag. Both sides must have exactly one match: g2 drops
    // out for its two tags, g1 and g5 because they share aatg, which leaves g3 with tttt.
    ASSERT_EQ(r.ssg, (std::vector<std::pair<int, int>>{{2, 3}}));
    EXPECT_EQ(r.ssgFasta, ">g3_UUUU_9\r\nCAUGUUUU\r\n");
    // The mean count of the tags a gene matches: g2 has CCCC with 7 and GGGG with 12, so (7 + 12)
    // / 2 = 9.5.
    EXPECT_DOUBLE_EQ(r.geneMean[1], 9.5);
    EXPECT_EQ(Body(r),
              "\r\nPart I. Frequency distribution of the number of matches per gene.\r\n"
              "(A value Y in the 2nd column corresponding to a value X in the first column means Y genes match X tags.)\r\n"
              "0              1\r\n1              3\r\n2              1\r\n"
              "\r\n\r\nPart II. Frequency distribution of the number of matches per tag.\r\n"
              "(A value Y in the 2nd column corresponding to a value X in the first column means Y tags match X genes.)\r\n"
              "0              0\r\n1              3\r\n2              1\r\n"
              "\r\n\r\nPart III: Expression of SSGs.\r\n"
              "g3                  UUUU      9.00\r\n");
}

TEST(SageMatching, EmptySiteAndPartFour) {
    SageTags t;
    t.tagLen = 6;
    t.tags = {"CATGAA", "CATGCC"};
    t.counts = {4, 7};
    SageOptions options;
    // Without a site a tag may lie anywhere in the gene. CAUGAA and CAUGCC are then found directly
    // in the first gene, where the default site would have to stand once more in front of them.
    options.site.clear();
    options.outAll = true;
    const SageResult r = SAGE(t, {"both", "none"}, {"CAUGAACAUGCC", "AAAA"}, options, 0);
    // Both tags fall on the same gene, so it has two matches and no tag is its own; Part III is
    // then left out, heading and all.
    EXPECT_TRUE(r.ssg.empty());
    EXPECT_TRUE(r.ssgFasta.empty());
    EXPECT_EQ(r.report.find("Part III"), std::string::npos);
    // The columns are the name, the mean count (4 + 7) / 2 = 5.5 and the number of matches.
    EXPECT_NE(r.report.find("\r\n\r\n\r\nPart IV: Expression of all genes with NumMatch>0.\r\n"
                            "both                     5.500   2\r\n"),
              std::string::npos);

    // With one gene holding only the first tag the match is one to one, and the record is named by
    // gene, tag and count.
    const SageResult own = SAGE(t, {"one"}, {"CAUGAA"}, options, 0);
    EXPECT_EQ(own.ssgFasta, ">one_CAUGAA_4\r\nCAUGAA\r\n");  // no site to strip
}

// Upper-case DNA: the form both sides are given to the other tool in.
std::string AsDna(std::string text) {
    text = SageNormalised(std::move(text));
    std::replace(text.begin(), text.end(), 'U', 'T');
    return text;
}

// Planted tags can overwrite each other and random ones can match by chance, so the expected
// numbers are not taken from the planting but from a search of the same data by seqkit.
TEST(SageMatching, MatchesPerGeneAndPerTagAgreeWithSeqkitLocate) {
    std::mt19937 rng(73);
    const auto base = [&rng] { return "ACGT"[std::uniform_int_distribution<int>(0, 3)(rng)]; };
    Strings genes(300), names;
    for (std::size_t j = 0; j < genes.size(); ++j) {
        // At least 200 bases leave ample room for the 14 that a planted site and tag take up.
        for (int k = std::uniform_int_distribution<int>(200, 800)(rng); k > 0; --k) genes[j] += base();
        names.push_back("g" + std::to_string(j));
    }
    // Half the tags are planted after the site in one to three genes, some
    // of them twice in a gene; the others are random and mostly absent.
    SageTags tags;
    tags.tagLen = 10;
    std::uniform_int_distribution<std::size_t> anyGene(0, genes.size() - 1);
    for (int t = 0; t < 400; ++t) {
        std::string tag;
        for (int k = 0; k < 10; ++k) tag += base();
        if (t % 2 == 0)
            for (int copies = 1 + t % 3; copies > 0; --copies) {
                std::string& gene = genes[anyGene(rng)];
                // The distribution includes its upper end, so size - 14 is the last start at which
                // the 4 letters of the site and the 10 of the tag still fit.
                const auto at = std::uniform_int_distribution<std::size_t>(0, gene.size() - 14)(rng);
                // Replacing 14 letters by 14 keeps the gene's length.
                gene.replace(at, 14, "CATG" + tag);
            }
        tags.tags.push_back(t % 5 == 0 ? tag : AsDna(tag));
        tags.counts.push_back(t);
    }
    // Lower case and the T of DNA on our side.
    for (std::size_t j = 0; j < genes.size(); j += 3)
        std::transform(genes[j].begin(), genes[j].end(), genes[j].begin(),
                       [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    // This comes after the planting, so the copies in the genes keep their own case and a match
    // depends on the normalising.
    for (std::string& tag : tags.tags)
        if (tag[0] == 'A') std::transform(tag.begin(), tag.end(), tag.begin(), [](char c) {
                return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            });
    const SageResult ours = SAGE(tags, names, genes, {}, 0);

    test::TempFolder folder;
    std::string geneFasta, tagFasta;
    for (std::size_t j = 0; j < genes.size(); ++j) geneFasta += ">" + names[j] + "\n" + AsDna(genes[j]) + "\n";
    // The pattern spells out CATG before the tag because seqkit knows nothing of a site; its name
    // carries the tag's index for the lookup below.
    for (std::size_t t = 0; t < tags.tags.size(); ++t)
        tagFasta += ">t" + std::to_string(t) + "\nCATG" + AsDna(tags.tags[t]) + "\n";
    test::WriteWholeFile(folder / "genes.fa", geneFasta);
    test::WriteWholeFile(folder / "tags.fa", tagFasta);
    // The option -P keeps the search to the given strand, the only one SAGE reads; hits on the
    // reverse complement would raise the counts.
    std::istringstream located(test::CommandOutput("seqkit locate -P -j 1 -f " + (folder / "tags.fa") + " " +
                                                   (folder / "genes.fa")));
    // One row is printed for each hit, so a tag found twice in a gene comes twice; the set keeps
    // one pair, as SAGE counts it.
    std::set<std::pair<std::string, std::string>> pairs;
    std::string line;
    std::getline(located, line);  // the header
    while (std::getline(located, line)) {
        std::istringstream fields(line);
        std::string gene, tag;
        // The first two columns are the gene and the pattern name; the rest of the row is not
        // needed.
        if (fields >> gene >> tag) pairs.emplace(gene, tag);
    }
    std::map<std::string, int> perGene, perTag;
    for (const auto& [gene, tag] : pairs) {
        ++perGene[gene];
        ++perTag[tag];
    }
    // A gene without a hit is not in the map, and the lookup then yields the 0 it should have.
    for (std::size_t j = 0; j < genes.size(); ++j) EXPECT_EQ(ours.geneMatch[j], perGene[names[j]]) << names[j];
    for (std::size_t t = 0; t < tags.tags.size(); ++t)
        EXPECT_EQ(ours.tagMatch[t], perTag["t" + std::to_string(t)]) << tags.tags[t];
    // The loop plants 400 copies, some of them repeats in one gene or overwritten; more than 300
    // pairs show that the comparison did not run on nearly empty data.
    EXPECT_GT(pairs.size(), 300u);
}

}  // namespace
}  // namespace korvi::analysis::genomics
