// "Sequence manipulation" against independent tools on random data: the
// polymorphic sites against ape's seg.sites, the shared-gap deletion against
// ape's del.colgapsonly (one R run for all sets), and sorting by name and by
// length against seqkit sort.

#include <gtest/gtest.h>

#include <random>

#include "../SequenceTestSupport.h"
#include "foundation/StrUtil.h"
#include "sequence/editing/SeqManipulate.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::sequence {
namespace {

using Lines = std::vector<std::string>;

// The records hold U while the files for the tools are written with T, so results pass through
// here before they are compared with the tools' rows.
std::string AsDna(std::string s) {
    std::replace(s.begin(), s.end(), 'U', 'T');
    return s;
}

std::string DnaFasta(const SeqBuffer& b) {
    std::string text;
    for (std::int32_t i = 0; i < b.lNumSeq; ++i) text += ">" + b.sSeqName[i] + "\n" + AsDna(b.sSeq[i]) + "\n";
    return text;
}

// A header opens a new entry and the lines after it are joined to that entry, so wrapped sequences
// come back whole. Text ahead of the first header is dropped, and a name is the full header line
// without its ">".
Lines FastaSequences(const std::string& text, Lines* names = nullptr) {
    Lines seqs;
    for (const std::string& line : SplitAt(text, "\n")) {
        if (line.empty()) continue;
        if (line[0] == '>') {
            seqs.emplace_back();
            if (names) names->push_back(line.substr(1));
        } else if (!seqs.empty()) {
            seqs.back() += UpperAscii(line);
        }
    }
    return seqs;
}

// Changes b in place, so a caller that needs the original must pass a copy. The flag for identical
// sequences is dropped here.
RunEnd RunChoice(SeqBuffer& b, DoWhat what, RidWhat rid = RidWhat::AllGaps) {
    SeqManipulateChoice choice;
    choice.doWhat = what;
    choice.ridWhat = rid;
    bool identical = false;
    return RunSeqManipulation(b, choice, identical, host().progress());
}

TEST(SeqManipulateOracle, SiteFiltersEqualApeAndSortingEqualsSeqkit) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    test::TempFolder folder;
    std::mt19937 random(45);
    std::vector<SeqBuffer> sets;
    std::string files;
    for (int set = 0; set < 20; ++set) {
        // Few changes, so that both kinds of site occur, and some gap columns.
        SeqBuffer b;
        b.lNumSeq = 6;
        b.lSeqLen = 80;
        b.bAligned = true;
        b.sSeqType = "NonProtein";
        std::string root(80, 'A');
        for (char& c : root) c = "ACGU"[random() % 4];
        for (int i = 0; i < 6; ++i) {
            std::string s = root;
            // A draw may hit the same site twice or give the letter already there, so a sequence
            // differs from the root at up to 4 sites. Six sequences change at most 24 of the 80
            // columns, which leaves constant ones for the filter to remove.
            for (int k = 0; k < 4; ++k) s[random() % 80] = "ACGU"[random() % 4];
            b.sSeq.push_back(s);
            b.sSeqName.push_back("s" + std::to_string(i));
        }
        for (int k = 0; k < 5; ++k) {
            const std::size_t col = random() % 80;
            for (int i = 0; i < 6; ++i) b.sSeq[i][col] = '-';
        }
        b.sSeq[random() % 6][random() % 80] = '-';  // a gap column broken by one base stays
        sets.push_back(b);
        const std::string file = folder / ("set" + std::to_string(set) + ".fas");
        test::WriteWholeFile(file, DnaFasta(b));
        files += "\"" + file + "\",";
    }
    // Drops the comma after the last file name, since R's c() fails on an empty last argument.
    files.pop_back();
    // strict = TRUE makes a gap against a base count as a difference, threshold = 1 deletes a
    // column only when all its rows are gaps, and drop = FALSE keeps a matrix even if a single
    // column is selected. Letters are put in upper case because ape gives them in lower case.
    const std::string script =
        "suppressMessages(library(ape)); rows <- function(y) cat(apply(toupper(as.character(y)), 1, paste, "
        "collapse = \"\"), sep = \"\\n\");\n"
        "for (f in c(" + files + ")) { x <- read.dna(f, format = \"fasta\", as.matrix = TRUE);\n"
        "  cat(\">poly\\n\"); rows(x[, seg.sites(x, strict = TRUE), drop = FALSE]);\n"
        "  cat(\">gaps\\n\"); rows(del.colgapsonly(x, threshold = 1)) }\n";
    test::WriteWholeFile(folder / "oracle.R", script);
    const std::string out = testing::RunOracle({"/usr/bin/Rscript", folder / "oracle.R"});
    const Lines lines = SplitAt(out, "\n");
    std::size_t at = 0;
    // Checks one header, hands back the six rows below it and moves on by seven lines. Calls must
    // therefore follow the order in which the script prints: for each set, first poly, then gaps.
    const auto next = [&](const std::string& header) {
        EXPECT_EQ(lines.at(at++), header);
        Lines rows(lines.begin() + static_cast<std::ptrdiff_t>(at), lines.begin() + static_cast<std::ptrdiff_t>(at + 6));
        at += 6;
        return rows;
    };
    for (std::size_t set = 0; set < sets.size(); ++set) {
        SCOPED_TRACE(set);
        const Lines poly = next(">poly"), gaps = next(">gaps");
        SeqBuffer b = sets[set];
        ASSERT_EQ(RunChoice(b, DoWhat::Polymorphic), RunEnd::Done);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(AsDna(b.sSeq[i]), poly[i]);
        // The filter above has cut b down to its polymorphic sites, so the deletion starts again
        // from the untouched set.
        b = sets[set];
        ASSERT_EQ(RunChoice(b, DoWhat::Delete, RidWhat::SharedGaps), RunEnd::Done);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(AsDna(b.sSeq[i]), gaps[i]);
    }

    // Sorting: names and lengths all different, so the order is fixed.
    SeqBuffer b;
    for (int i = 0; i < 30; ++i) {
        b.sSeqName.push_back((i % 2 ? "Q" : "q") + std::to_string(random() % 100000) + "_" + std::to_string(i));
        // 7 and 30 share no factor, so (i * 7) % 30 takes each value from 0 to 29 once and the
        // lengths run from 10 to 97 without a tie. For i = 5 it is 35 % 30 = 5, length 25. The
        // index at the end of a name keeps names apart too, and the change between "Q" and "q"
        // brings letter case into the order.
        b.sSeq.push_back(std::string(static_cast<std::size_t>(10 + 3 * ((i * 7) % 30)), 'A'));
    }
    b.lNumSeq = 30;
    test::WriteWholeFile(folder / "unsorted.fas", DnaFasta(b));
    for (const auto& [what, flag] : {std::pair{DoWhat::SortByName, "-n"}, std::pair{DoWhat::SortByLength, "-l"}}) {
        Lines peerNames;
        // Only the names are compared: they are unique, so their order shows the whole sort. "-w
        // 0" turns off line wrapping.
        FastaSequences(testing::RunOracle({"/usr/bin/seqkit", "sort", flag, "-w", "0", folder / "unsorted.fas"}),
                    &peerNames);
        SeqBuffer sorted = b;
        RunChoice(sorted, what);
        EXPECT_EQ(sorted.sSeqName, peerNames) << flag;
    }
}

}  // namespace
}  // namespace korvi::sequence
