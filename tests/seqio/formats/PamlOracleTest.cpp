// PAML sequence files read as PAML's own baseml reads them: baseml echoes the
// names and sequences it read at the head of its main output, which is
// compared with what ReadPAML gives, on the examples Debian's paml package
// ships and on the interleaved layout that PAML's programs write (each name
// on its row of the first block).

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "foundation/CatchError.h"
#include "foundation/StrUtil.h"
#include "seqio/formats/ReadSeqPhylip.h"
#include "support/CommandOutput.h"
#include "support/Installed.h"
#include "support/TempFolder.h"

using namespace korvi;
using namespace korvi::seqio;

namespace {

const char* const kBaseml = "/usr/lib/paml/bin/baseml";

struct Alignment {
    std::vector<std::string> names, sequences;
};

// The alignment baseml echoes at the head of its output file: the line of
// counts, then one line to a sequence, the name padded by blanks and the
// letters in groups of ten.
Alignment BasemlReading(const std::string& seqFile, std::size_t count) {
    test::TempFolder run;
    std::string star = "(1";
    for (std::size_t k = 2; k <= count; ++k) star += "," + std::to_string(k);
    test::WriteWholeFile(run / "star.tree", star + ");\n");
    test::WriteWholeFile(run / "baseml.ctl", "seqfile = " + seqFile +
                                                 "\ntreefile = star.tree\noutfile = mlb\nnoisy = 0\nverbose = 1\n"
                                                 "runmode = 0\nmodel = 0\nclock = 0\nfix_alpha = 1\nalpha = 0\n"
                                                 "cleandata = 0\ngetSE = 0\nRateAncestor = 0\n");
    test::CommandOutput("cd '" + run.path() + "' && " + kBaseml + " baseml.ctl > /dev/null");
    std::istringstream echo(test::ReadWholeFile(run / "mlb"));
    Alignment read;
    std::string line;
    std::getline(echo, line);  // the counts
    while (read.names.size() < count && std::getline(echo, line)) {
        if (TrimWhiteSpace(line).empty()) continue;
        const std::size_t gap = line.find("  ");
        read.names.push_back(line.substr(0, gap));
        std::string letters = line.substr(gap);
        std::erase(letters, ' ');
        read.sequences.push_back(letters);
    }
    return read;
}

TEST(PamlOracle, ReadsAsBasemlReads) {
    ASSERT_TRUE(test::Installed(kBaseml, "paml"));
    test::TempFolder temp;
    // Interleaved as PAML writes it: names on the rows of the first block,
    // position counters above the blocks.
    test::WriteWholeFile(temp / "names-on-rows.txt",
                         "  4  60  I\n"
                         "Alpha_one   ACGTACGTAC GTTCGAACGT ACGTTTGTAC\nBeta        ACGTACGTAC GTACGTACGA ACGTACGTAC\n"
                         "Gamma.2     ACGAACGTAC GTACGTTCGT ACGTACGGAC\nDelta       ACGTACCTAC GTACGTACGT ACCTACGTAC\n\n"
                         "31\nGGCCAATTGG CCAATTGGCC AATTGGCCAA\nGGCCAATTGG CCTATTGGCC AATTGGCCAA\n"
                         "GGCCAATTGA CCAATTGGCC AATAGGCCAA\nGGCCAATTGG CCAATTGGCT AATTGGCCAA\n");
    const std::vector<std::string> files = {
        temp / "names-on-rows.txt",
        "/usr/lib/paml/data/abglobin.nuc",       // "I" with names on lines of their own
        "/usr/lib/paml/data/brown.nuc",          // names on lines of their own
        "/usr/lib/paml/data/lysozymeSmall.nuc",  // codons apart
        "/usr/lib/paml/data/mtprim9.nuc",        // counters at the line ends
        "/usr/lib/paml/data/mtCDNApri123.txt",   // name and sequence on one line
    };
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(test::Installed(file, "paml"));
        SeqRecords ours;
        const auto failed = CatchRunError([&] { ours = ReadPAML(test::ReadWholeFile(file), file); });
        ASSERT_FALSE(failed) << failed->description;
        Alignment baseml = BasemlReading(file, ours.sSeq.size());
        // The reader's own rules: a name loses its blanks ("ce macaque"), and
        // a "." (the first sequence's letter) stays for the buffer, which asks
        // the user about identity dots, where baseml puts in the letter.
        for (std::string& name : baseml.names) std::erase(name, ' ');
        for (std::string& sequence : ours.sSeq)
            for (std::size_t i = 0; i < sequence.size(); ++i)
                if (sequence[i] == '.') sequence[i] = ours.sSeq.front()[i];
        EXPECT_EQ(ours.sSeqName, baseml.names);
        EXPECT_EQ(ours.sSeq, baseml.sequences);
    }
}

}  // namespace
