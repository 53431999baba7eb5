// Cross-checks against independent readers and writers of sequence files:
// Biopython, EMBOSS seqret and readseq. Each test makes one run of the
// Python script tests/seqio/oracles/seq_oracles.py.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/CatchError.h"
#include "foundation/StrUtil.h"
#include "seqio/formats/ReadSeqEMBL.h"
#include "seqio/formats/ReadSeqEntries.h"
#include "seqio/formats/ReadSeqFasta.h"
#include "seqio/formats/ReadSeqGCG.h"
#include "seqio/formats/ReadSeqMega.h"
#include "seqio/formats/ReadSeqNexus.h"
#include "seqio/formats/ReadSeqPhylip.h"
#include "seqio/formats/cSeqFmt.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

using namespace korvi;
using namespace korvi::seqio;

namespace {

using Names = std::vector<std::string>;

// The names are short enough for the 10-character name field of PHYLIP and hold no blank, so a
// format has no reason to cut or change them.
const Names kNames = {"seqA", "seqB_2", "Homo"};
// All three have 77 residues, so the aligned formats accept them and writers with shorter lines
// must wrap them. The gap in the second one, at position 33, shows whether a gap sign survives the
// way through a format.
const Names kSeqs = {
    "ACGTACGTACGTTTGACCAGTACGATCGATCGTAGCTAGCTAGCTGACTGACTGATCGATCGTAGCTAGCTAGCTGA",
    "ACGTACGTACGTTTGACCAGTACGATCGATCG-AGCTAGCTAGCTGACTGACTGATCGATCGTAGCTAGCTAGCTGA",
    "ACGTTCGTACGTTTGACCAGTACGATCGATCGTAGCTAGCTAGCTGACTGACTGATCGATCGTAGCTAGCTAGGGGA",
};
// The first word of each title is the entry in kNames at the same index; readers are expected to
// drop the rest.
const Names kTitles = {"seqA first sequence", "seqB_2 second", "Homo third one"};

// The arguments are the rest of the command line, beginning with the script's mode: write, read or
// seqret. Standard error goes into the same output file, so a failed run can be explained by
// printing that file. The result is the status from std::system, 0 for success.
int RunOracles(const std::string& arguments, const std::string& output) {
    const std::string script = std::string(KORVI_SOURCE_DIR) + "/tests/seqio/oracles/seq_oracles.py";
    return std::system(("/usr/bin/python3 " + script + " " + arguments + " > " + output + " 2>&1").c_str());
}

// What the oracle script printed: "file by reader" -> the names and sequences it found.
std::map<std::string, std::pair<Names, Names>> OracleRecords(const std::string& printed) {
    std::map<std::string, std::pair<Names, Names>> found;
    std::istringstream lines(test::ReadWholeFile(printed));
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> fields = SplitAt(line, "\t");
        // A record has four fields: file, reader, name and sequence. Anything else, such as an
        // error message that went into the same output, fails the test but does not stop the loop,
        // so the remaining records are still collected.
        if (fields.size() != 4u || fields[2] == "ERROR") {
            ADD_FAILURE() << line;
            continue;
        }
        // The first record of a pair creates its entry. Name and sequence are appended together,
        // so the same index in both lists means the same record.
        auto& [names, seqs] = found[fields[0] + " by " + fields[1]];
        names.push_back(fields[2]);
        seqs.push_back(fields[3]);
    }
    return found;
}

// Gaps written as "." or "~" (MSF) and identity dots (MEGA) read as the tools mean them.
Names AsGapped(Names seqs) {
    // For example "AC.G~T" becomes "AC-G-T", the form in which kSeqs writes gaps.
    for (std::string& s : seqs) std::replace_if(s.begin(), s.end(), [](char c) { return c == '.' || c == '~'; }, '-');
    return seqs;
}
// A "." repeats the residue of the first sequence in the same column: with ACGT first, "..T."
// becomes ACTT. Columns beyond the end of the first sequence stay as they are, since there is
// nothing to copy.
Names WithIdentities(Names seqs) {
    for (std::string& s : seqs)
        for (std::size_t i = 0; i < s.size() && i < seqs[0].size(); ++i)
            if (s[i] == '.') s[i] = seqs[0][i];
    return seqs;
}

// One file made by another tool, with the code that detection must give and the way to read it.
// The reader gets both path and text because ReadNBRF opens the file itself, while the others
// parse text.
struct Fixture {
    const char* file;
    int code;  // what GetFileTypeStr says
    std::function<SeqRecords(const std::string& path, const std::string& text)> read;
    // Makes the sequences comparable with kSeqs. It may be null, which the GCG rows use to reach
    // the count behind it; the test then leaves the sequences unchanged.
    Names (*normal)(Names) = [](Names s) { return s; };
    // How many of the leading kSeqs the file holds: 1 for the GCG files, which carry a single
    // sequence.
    std::size_t count = 3;
};

// Swaps the arguments: a fixture is called with the path first, the parsers take the text first
// and the file name second.
SeqRecords Text(SeqRecords (*reader)(std::string_view, const std::string&), const std::string& path,
                const std::string& text) {
    return reader(text, path);
}

// Writes the three sequences as FASTA, has the other tools convert that seed into their formats,
// then checks detection and reading of each result. The files are named after tool and format, and
// the table below must use the same names as the script.
TEST(IndependentTools, FilesTheyWriteAreReadHereAndDetected) {
    test::TempFolder temp;
    std::string seed;
    for (std::size_t i = 0; i < kSeqs.size(); ++i) seed += ">" + kTitles[i] + "\n" + kSeqs[i] + "\n";
    test::WriteWholeFile(temp / "seed.fa", seed);
    // Without the converted files each fixture would fail for the same reason, so the test stops
    // here and shows the script's output.
    ASSERT_EQ(RunOracles("write " + temp.path(), temp / "log"), 0) << test::ReadWholeFile(temp / "log");

    using namespace std::placeholders;
    // Wraps a parser in the signature that Fixture::read needs. The pointer is captured by value
    // because the returned function is called long after this call has ended.
    const auto text = [](SeqRecords (*reader)(std::string_view, const std::string&)) {
        return [reader](const std::string& path, const std::string& body) { return Text(reader, path, body); };
    };
    test::ScriptedHost ui;
    test::UseHost use(ui);
    // Detection and reading are checked independently: the expected code is what detection gives
    // for this tool's file, and it can differ between two files read by the same parser, as with
    // 22 and 13 for the two MSF files.
    const Fixture fixtures[] = {
        {"biopython-fasta", 0, text(ParseFASTA)},
        {"seqret-fasta", 0, text(ParseFASTA)},
        {"readseq-fasta", 0, text(ParseFASTA)},
        {"biopython-phylip", 6, text(ReadPhylip)},
        {"biopython-phylip-sequential", 6, text(ReadPhylip)},
        {"biopython-phylip-relaxed", 6, text(ReadPhylip)},
        {"seqret-phylip", 6, text(ReadPhylip)},
        {"seqret-phylipnon", 6, text(ReadPhylip)},
        {"readseq-phylip", 6, text(ReadPhylip)},
        {"biopython-nexus", 7, text(ReadPAUPStr)},
        {"seqret-nexus", 7, text(ReadPAUPStr)},
        {"readseq-nexus", 7, text(ReadPAUPStr)},
        {"seqret-mega", 5, text(ReadMEGA), WithIdentities},
        {"seqret-meganon", 5, text(ReadMEGA), WithIdentities},
        {"biopython-clustal", 4, text(ReadClustal)},
        {"seqret-clustal", 4, text(ReadClustal)},
        {"seqret-msf", 22, text(ReadMSF), AsGapped},
        {"readseq-msf", 13, text(ReadMSF), AsGapped},
        {"seqret-gcg", 22, text(ReadGCGSingle), nullptr, 1},
        {"readseq-gcg", 12, text(ReadGCGSingle), nullptr, 1},
        {"seqret-ig", 10, text(ReadIG)},
        {"readseq-ig", 10, text(ReadIG)},
        {"seqret-strider", 14, text(ReadStrider)},
        {"readseq-strider", 14, text(ReadStrider)},
        {"seqret-fitch", 15, text(ReadFitch)},
        {"readseq-fitch", 15, text(ReadFitch)},
        {"seqret-codata", 22, text(ReadCODATA)},
        {"readseq-codata", 18, text(ReadCODATA)},
        {"seqret-nbrf", 19, [](const std::string& path, const std::string&) { return ReadNBRF(path); }},
        {"readseq-nbrf", 19, [](const std::string& path, const std::string&) { return ReadNBRF(path); }},
        {"biopython-nbrf", 19, [](const std::string& path, const std::string&) { return ReadNBRF(path); }},
    };
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.file);
        const std::string path = temp / f.file;
        const std::string body = test::ReadWholeFile(path);
        // No fixture expects -1, so a detection that leaves the code unset cannot pass.
        std::int16_t code = -1;
        SeqFmt().GetFileTypeStr(body, code);
        EXPECT_EQ(code, f.code);
        // A refusal by one reader is caught and reported under its file name, and the loop goes on
        // to the other fixtures.
        const auto failed = CatchRunError([&] {
            const SeqRecords r = f.read(path, body);
            const auto normal = f.normal ? f.normal : [](Names s) { return s; };
            EXPECT_EQ(r.sSeqName, Names(kNames.begin(), kNames.begin() + f.count));
            EXPECT_EQ(normal(r.sSeq), Names(kSeqs.begin(), kSeqs.begin() + f.count));
        });
        if (failed) ADD_FAILURE() << failed->description;
    }
}

// The reverse direction: the writers here make six files from the same sequences, and the script
// reports what the other tools find in them. The sequences are compared without any conversion, so
// gaps have to come back as "-".
TEST(IndependentTools, FilesWrittenHereAreReadByThem) {
    test::TempFolder temp;
    const long n = 3, length = static_cast<long>(kSeqs[0].size());
    WriteFASTA(temp / "here.fas", kSeqs, kNames, n, true);
    WritePhylipInterleaved(temp / "here.phy", kSeqs, kNames, n, length, 10);
    WriteNEXUS(temp / "here.nex", kSeqs, kNames, n, length, 6, true, "NonProtein");
    WriteMSF(temp / "here.msf", kSeqs, kNames, n, length, "NonProtein", 6);
    WriteEMBL(temp / "here.emb", kSeqs, kNames, n);
    WriteMEGA(temp / "here.meg", "written here", kSeqs, kNames, n, length);
    // Each argument after the folder pairs a file with the format in which the tools are to read
    // it.
    ASSERT_EQ(RunOracles("read " + temp.path() +
                             " here.fas:fasta here.phy:phylip here.nex:nexus here.msf:msf here.emb:embl here.meg:mega",
                         temp / "read"),
              0)
        << test::ReadWholeFile(temp / "read");

    std::map<std::string, std::pair<Names, Names>> found = OracleRecords(temp / "read");
    // Five files are read by both tools and the MEGA file by seqret alone, which makes 11 keys.
    // They must match the "file by reader" form that OracleRecords builds.
    const char* expected[] = {"here.fas by biopython", "here.fas by seqret",    "here.phy by biopython",
                              "here.phy by seqret",    "here.nex by biopython", "here.nex by seqret",
                              "here.msf by biopython", "here.msf by seqret",    "here.emb by biopython",
                              "here.emb by seqret",    "here.meg by seqret"};
    for (const char* key : expected) {
        SCOPED_TRACE(key);
        // Checked first because found[key] would otherwise create an empty record and hide that
        // the tool printed nothing for this file.
        ASSERT_TRUE(found.count(key));
        EXPECT_EQ(found[key].first, kNames);
        EXPECT_EQ(found[key].second, kSeqs);
    }
}

// NEXUS reads "_" as a blank: a taxon quoted with a blank in one block and
// written with "_" in the next is one taxon, as Biopython reads it (EMBOSS
// seqret refuses the file). A blank in a name is kept as "_", its NEXUS form.
TEST(IndependentTools, NexusBlocksMatchBlankAndUnderscoreAsBiopythonDoes) {
    test::TempFolder temp;
    const std::string text =
        "#NEXUS\nBEGIN DATA;\n  DIMENSIONS NTAX=3 NCHAR=16;\n  FORMAT DATATYPE=DNA MISSING=? GAP=- INTERLEAVE;\n"
        "  MATRIX\n    'taxon one'   ACGTACGT\n    taxon_two     ACGTTCGT\n    'taxon three' ACGAACGT\n\n"
        "    taxon_one     GGCCAATT\n    'taxon two'   GGCCTATT\n    taxon_three   GGCCGATT\n  ;\nEND;\n";
    test::WriteWholeFile(temp / "names.nex", text);
    // The status is not checked, since seqret refuses this file; the number of Biopython records
    // below decides whether the run was of use.
    RunOracles("read " + temp.path() + " names.nex:nexus", temp / "read");
    Names bioNames, bioSeqs;
    std::istringstream lines(test::ReadWholeFile(temp / "read"));
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> fields = SplitAt(line, "\t");
        // The lines are filtered here instead of going through OracleRecords, which would count
        // seqret's refusal as a failure of the test.
        if (fields.size() != 4u || fields[1] != "biopython") continue;
        ASSERT_NE(fields[2], "ERROR") << line;
        // Brings Biopython's names to the form kept here: "taxon one" becomes "taxon_one".
        bioNames.push_back(ReplaceAll(fields[2], " ", "_"));
        bioSeqs.push_back(fields[3]);
    }
    // The six rows of the two blocks must merge into three taxa of 8 + 8 = 16 residues, which is
    // NCHAR.
    ASSERT_EQ(bioNames.size(), 3u) << test::ReadWholeFile(temp / "read");
    const SeqRecords ours = ReadPAUPStr(text, "names.nex");
    EXPECT_EQ(ours.sSeqName, bioNames);
    EXPECT_EQ(ours.sSeq, bioSeqs);
}

// Names that fill the 10-character field run straight into the sequence in
// the files seqret writes; sequences longer than one line take the
// sequential layout out of step unless the field is honoured.
TEST(IndependentTools, PhylipWithFullNameFieldsReadsAsBiopythonReadsIt) {
    test::TempFolder temp;
    const std::string body = "AAAGGTTTGGACCCGTATATACGTACGTACGATCGATCGATCGTAGCTAGCTAGCTAGCTAGCTAGCTAGCATCGATCGATCGATCGTAGCTAG";
    // The first name is cut to ten characters, the second has exactly ten, and the third leaves
    // the field partly blank. The sequences differ only in their last residue (A, T, G), so a lost
    // end or a mix-up between records shows.
    test::WriteWholeFile(temp / "long.fa", ">WhiteRhinoceros\n" + body + "CTGATCGA\n>Ceratother\n" + body +
                                                "CTGATCGT\n>Equus\n" + body + "CTGATCGG\n");
    ASSERT_EQ(RunOracles("seqret " + temp.path() + " long.fa phylipnon:phylip-sequential phylip:phylip", temp / "read"),
              0)
        << test::ReadWholeFile(temp / "read");
    std::map<std::string, std::pair<Names, Names>> byBiopython = OracleRecords(temp / "read");
    test::ScriptedHost ui;
    test::UseHost use(ui);
    for (const char* file : {"seqret-phylipnon", "seqret-phylip"}) {
        SCOPED_TRACE(file);
        const auto failed = CatchRunError([&] {
            // The file name is passed only for use in messages; the text has already been read.
            const SeqRecords r = ReadPhylip(test::ReadWholeFile(temp / file), file);
            EXPECT_EQ(r.sSeqName, byBiopython[file + std::string(" by biopython")].first);
            EXPECT_EQ(r.sSeq, byBiopython[file + std::string(" by biopython")].second);
            // Pins the names as well, so the test does not rest on agreement with Biopython alone:
            // WhiteRhinoceros must come back as its first ten characters, with no residue drawn
            // into the name.
            EXPECT_EQ(r.sSeqName, (Names{"WhiteRhino", "Ceratother", "Equus"}));
        });
        if (failed) ADD_FAILURE() << failed->description;
    }
    // The reader has to settle the layout from the file itself, without asking the user or showing
    // a message.
    EXPECT_TRUE(ui.inputs.empty());
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
