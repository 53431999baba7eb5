// NEXUS data files in the shapes other programs write, read here as
// Biopython's Bio.Nexus and DendroPy read them: titles and block names that
// hold keywords as words, comments and quoted names that hold ";", "=",
// brackets and quotes, a doubled quote inside a quoted name, NTAX in a TAXA
// block, a DISTANCES matrix before the character matrix.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/CatchError.h"
#include "foundation/StrUtil.h"
#include "seqio/formats/ReadSeqNexus.h"
#include "support/Installed.h"
#include "support/TempFolder.h"

using namespace korvi;
using namespace korvi::seqio;

namespace {

using Names = std::vector<std::string>;

// The commands go in ahead of DIMENSIONS. Both arguments must bring their own line ends, because
// the text that follows each is added directly. The counts are fixed, so the rows must hold three
// sequences of 12 letters.
std::string DataBlock(const std::string& commands, const std::string& rows) {
    return "BEGIN DATA;\n" + commands + "    DIMENSIONS NTAX=3 NCHAR=12;\n    FORMAT DATATYPE=DNA MISSING=? GAP=-;\n"
           "    MATRIX\n" + rows + "    ;\nEND;\n";
}

// These rows are the base for the shapes below. Variants may change names, comments or layout but
// must keep these letters, since the test ends by comparing each shape with them.
const std::string kRows = "        Alpha        ACGTACGTACGT\n        Beta         ACGTTCGTACGA\n"
                          "        Gamma        ACGAACGTTCGT\n";

// The file name has three uses: the file written for the oracle, the name handed to the reader,
// and the first half of the key into the oracle's rows.
struct Shape {
    const char* file;
    std::string text;
    bool biopythonReads;  // Bio.Nexus refuses data on the MATRIX keyword's line
};

// The table is built from kRows at start-up, so kRows has to stay above it in this file. In the
// interleaved shape each sequence comes in two halves: ACGTAC and GTACGT join to ACGTACGTACGT.
const Shape kShapes[] = {
    {"clean.nex", "#NEXUS\n" + DataBlock("", kRows), true},
    {"title-matrix.nex", "#NEXUS\n" + DataBlock("    TITLE 'Matrix of three genes';\n", kRows), true},
    {"block-matrix.nex",
     "#NEXUS\nBEGIN MATRIXNOTES;\n    [a private block of notes, named like the MATRIX command]\nEND;\n" +
         DataBlock("", kRows),
     true},
    {"quote-doubled.nex",
     "#NEXUS\n" + DataBlock("", "        'it''s'      ACGTACGTACGT\n        Beta         ACGTTCGTACGA\n"
                                "        Gamma        ACGAACGTTCGT\n"),
     true},
    {"comment-punctuation.nex",
     "#NEXUS\n[written by hand; NTAX=9, it's a note = nothing]\n" +
         DataBlock("", "        Alpha        ACGTACGTACGT [first; of 'three]\n        Beta         ACGTTCGTACGA\n"
                       "        Gamma        ACGAACGTTCGT\n"),
     true},
    {"taxa-characters.nex",
     "#NEXUS\nBEGIN TAXA;\n    TITLE 'Taxa; MATRIX of names';\n    DIMENSIONS NTAX=3;\n"
     "    TAXLABELS Alpha Beta Gamma;\nEND;\nBEGIN CHARACTERS;\n    TITLE 'Character matrix interleave no';\n"
     "    DIMENSIONS NCHAR=12;\n    FORMAT DATATYPE=DNA MISSING=? GAP=-;\n    MATRIX\n" +
         kRows + "    ;\nEND;\n",
     true},
    {"quoted-interleaved.nex",
     "#NEXUS\nBEGIN DATA;\n    DIMENSIONS NTAX=3 NCHAR=12;\n    FORMAT DATATYPE=DNA MISSING=? GAP=- INTERLEAVE=YES;\n"
     "    MATRIX\n        'it''s one'  ACGTAC\n        'Beta; [b]'  ACGTTC\n        Gamma        ACGAAC\n\n"
     "        'it''s one'  GTACGT\n        'Beta; [b]'  GTACGA\n        Gamma        GTTCGT\n    ;\nEND;\n",
     true},
    {"distances-first.nex",
     "#NEXUS\nBEGIN DISTANCES;\n    DIMENSIONS NTAX=3;\n    FORMAT TRIANGLE=LOWER;\n    MATRIX\n        Alpha 0\n"
     "        Beta  1 0\n        Gamma 2 3 0\n    ;\nEND;\n" +
         DataBlock("", kRows),
     true},
    {"matrix-on-keyword-line.nex",
     "#NEXUS\nBEGIN DATA;\n    DIMENSIONS NTAX=3 NCHAR=12;\n    FORMAT DATATYPE=DNA MISSING=? GAP=-;\n"
     "    MATRIX Alpha ACGTACGTACGT\n        Beta         ACGTTCGTACGA\n        Gamma        ACGAACGTTCGT;\nEND;\n",
     false},
};

// What the oracle script printed: "file by reader" -> the names (a blank
// as "_", as names are kept here) and sequences it found.
std::map<std::string, std::pair<Names, Names>> OracleRows(const std::string& printed) {
    std::map<std::string, std::pair<Names, Names>> found;
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> fields = SplitAt(line, "\t");
        // The script's error output is mixed into the same text, so a warning from Python arrives
        // here. It is reported as a failure and skipped, and the remaining rows are still read.
        if (fields.size() != 4u) {
            ADD_FAILURE() << line;
            continue;
        }
        // The first row for a key creates two empty lists, and later rows append to them in
        // printed order, so the order of the taxa is compared too.
        auto& [names, seqs] = found[fields[0] + " by " + fields[1]];
        // "it's one" becomes "it's_one", the form that the reader here returns.
        names.push_back(ReplaceAll(fields[2], " ", "_"));
        seqs.push_back(fields[3]);
    }
    return found;
}

TEST(NexusCrossCheck, ShapesOtherProgramsWriteReadAsBiopythonAndDendroPyReadThem) {
    // The packages are looked for first, so a missing one is named as such and does not show up as
    // a failed script.
    ASSERT_TRUE(test::Installed("/usr/lib/python3/dist-packages/Bio/Nexus/Nexus.py", "python3-biopython"));
    ASSERT_TRUE(test::Installed("/usr/lib/python3/dist-packages/dendropy/__init__.py", "python3-dendropy"));
    test::TempFolder temp;
    std::string files;
    for (const Shape& shape : kShapes) {
        test::WriteWholeFile(temp / shape.file, shape.text);
        // Each path is quoted and set off by a blank, so a single run of the script receives all
        // the shapes as separate arguments.
        files += " '" + (temp / shape.file) + "'";
    }
    // KORVI_SOURCE_DIR is joined to its neighbours as adjacent literals, so it has to be defined
    // as a string literal.
    const std::string command = "/usr/bin/python3 '" KORVI_SOURCE_DIR "/tests/seqio/oracles/nexus_matrix.py'" + files +
                                " > '" + (temp / "read") + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << test::ReadWholeFile(temp / "read");
    std::map<std::string, std::pair<Names, Names>> found = OracleRows(test::ReadWholeFile(temp / "read"));

    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.file);
        SeqRecords ours;
        // The error is caught and kept as a value, so the failure message can show the reader's
        // own description next to the shape's name.
        const auto failed = CatchRunError([&] { ours = ReadPAUPStr(shape.text, shape.file); });
        ASSERT_FALSE(failed) << failed->description;
        for (const char* reader : {"biopython", "dendropy"}) {
            if (std::string(reader) == "biopython" && !shape.biopythonReads)
                continue;
            // Looking up a key that the oracle did not print inserts two empty lists. The
            // comparisons below then fail, so a reader that silently gave nothing is noticed.
            const auto& [names, seqs] = found[shape.file + std::string(" by ") + reader];
            EXPECT_EQ(ours.sSeqName, names) << reader;
            EXPECT_EQ(ours.sSeq, seqs) << reader;
        }
    }
    // The shapes whose text differs from the clean file in names or layout
    // only read the same three sequences.
    const Names clean = {"ACGTACGTACGT", "ACGTTCGTACGA", "ACGAACGTTCGT"};
    // This check does not depend on the oracle's output, and it also covers the sequences of the
    // shape that Biopython is not asked about.
    for (const Shape& shape : kShapes) EXPECT_EQ(ReadPAUPStr(shape.text, shape.file).sSeq, clean) << shape.file;
}

}  // namespace
