// The readers of multi-set files and batches, the export, the batch
// conversion and the job dispatcher.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "RecordingBufferWindow.h"
#include "SampleMultSet.h"
#include "ScriptedMultSetWindows.h"
#include "seqio/buffer/DoSeqMult.h"
#include "seqio/buffer/ReadMultSet.h"
#include "seqio/buffer/SeqBufferIO.h"
#include "seqio/buffer/mBatch.h"
#include "seqio/formats/cSeqFmt.h"
#include "sequence/GenCode.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"

namespace korvi::test {
namespace {

using namespace seqio;
using Strings = std::vector<std::string>;

class MultSetRead : public BufferTest {
protected:
    // Hands back the full path, so a test can create a file and pass it to a reader in one
    // expression.
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = folder / name;
        WriteWholeFile(path, text);
        return path;
    }
    // FASTA sets of three sequences named x, y, z; lengths not multiples of 3.
    static std::string FastaSets(int sets, const std::string& tail = "") {
        std::string text;
        // The names repeat from set to set because the reader demands it. Set 0 holds "acgt0"
        // three times, five characters each, and the tail lets a caller add records that break the
        // pattern.
        for (int k = 0; k < sets; ++k)
            for (const char* name : {"x", "y", "z"})
                text += std::string(">") + name + " set " + std::to_string(k) + "\nacgt" + std::to_string(k) + "\n";
        return text + tail;
    }
};

TEST_F(MultSetRead, FastaSetsFollowEachOther) {
    NoticeHost ui;
    UseHost use(ui);
    RecordingBufferWindow window;
    std::string text;
    // Set k gets k more Ts, so the lengths run 5, 6, 7, 8. They are equal inside a set and differ
    // between sets, which still counts as aligned.
    for (int k = 0; k < 4; ++k)
        for (const char* name : {"x", "y", "z"}) text += std::string(">") + name + "\nACGTA" + std::string(k, 'T') + "\n";
    const std::string path = Write("m.fas", text);
    ui.answerInput("3");
    MultSetData r;
    ASSERT_TRUE(ReadMultSet(window, path, MultSetMode::FASTA, r));
    EXPECT_EQ(ui.inputs.at(0).prompt, "Number of sequences per set (should be at least 3)?");
    EXPECT_EQ(r.lNumSet, 4);
    EXPECT_EQ(r.lNumSeqPerSet, 3);
    // Reading FASTA keeps a name for every record, 4 times 3, not just the three names of one set.
    // Code that wants the names of a set must take the first lNumSeqPerSet of them.
    EXPECT_EQ(r.sSeqName.size(), 12u);
    // Set 2 was written as ACGTATT. The reader stores nucleotides with U in place of T.
    EXPECT_EQ(*r.vSeqSet[2], (Strings{"ACGUAUU", "ACGUAUU", "ACGUAUU"}));
    EXPECT_EQ(r.lSetSeqLen, (std::vector<std::int32_t>{5, 6, 7, 8}));
    EXPECT_TRUE(r.bAligned);
    EXPECT_EQ(r.Nuc0AA1Cod2, 0);  // 5 is no multiple of 3: nucleotides without asking
    EXPECT_EQ(r.sFileName, path);
}

TEST_F(MultSetRead, FastaRefusalsLeaveTheRecordAlone) {
    // The last case writes x, y, z, x, z, y. Sequence 5 is the second of the second set, so it is
    // held against y and found to be z. The number in the message counts from 1 through the whole
    // file.
    const struct {
        const char* what;
        std::string text;
        std::string count;
        std::string message;  // "" when none
    } cases[] = {
        {"one set only", FastaSets(1), "3", "Sequence names between different sets are not identical."},
        {"10 records", FastaSets(3, ">x\nAC\n"), "3",
         "Total number of sequences in the file is 10 which is not multiples of 3 (the number of sequences per set)"},
        {"second set begins otherwise", ">x\nA\n>y\nA\n>z\nA\n>w\nA\n>y\nA\n>z\nA\n", "3",
         "Sequence names between different sets are not identical."},
        {"a later name differs", ">x\nA\n>y\nA\n>z\nA\n>x\nA\n>z\nA\n>y\nA\n", "3",
         "Sequence names between different sets are not identical. Sequence 5 is named z where y was expected."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NoticeHost ui;
        UseHost use(ui);
        RecordingBufferWindow window;
        ui.answerInput(c.count);
        // The record is filled beforehand, so that a reader which cleared it or stored half a
        // result before refusing would be noticed.
        MultSetData r = SampleRecord();
        EXPECT_FALSE(ReadMultSet(window, Write("r.fas", c.text), MultSetMode::FASTA, r));
        EXPECT_EQ(r, SampleRecord());
        ASSERT_EQ(ui.messages.size(), c.message.empty() ? 0u : 1u);
        if (!c.message.empty()) { EXPECT_EQ(ui.messages[0].text, c.message); }
    }
    // A set size below 3, or one that is no number, is refused naming what was typed.
    for (const char* typed : {"2", "two"}) {
        NoticeHost ui;
        UseHost use(ui);
        RecordingBufferWindow window;
        ui.answerInput(typed);
        MultSetData r = SampleRecord();
        // An unusable set size is raised as an error, whereas the mismatches above show a box and
        // return false. Callers have to be ready for both ways of refusing.
        EXPECT_REFUSAL(ReadMultSet(window, Write("r.fas", FastaSets(2)), MultSetMode::FASTA, r), errnum::TypeMismatch);
        EXPECT_EQ(r, SampleRecord());
    }
}

TEST_F(MultSetRead, UnevenSetsAreUnalignedWhicheverSetDiffers) {
    NoticeHost ui;
    UseHost use(ui);
    RecordingBufferWindow window;
    ui.answerInput("3");
    // The first set is ragged, the last is not.
    MultSetData r;
    // The lengths are 2, 3, 2 in the first set and 2, 2, 2 in the second. A check that looked only
    // at the last set would call the file aligned.
    ASSERT_TRUE(ReadMultSet(window, Write("u.fas", ">x\nAC\n>y\nACG\n>z\nAC\n>x\nAC\n>y\nAC\n>z\nAC\n"),
                            MultSetMode::FASTA, r));
    EXPECT_FALSE(r.bAligned);
    // Once one set is uneven the lengths are zero for all of them, even for the second set, whose
    // sequences agree. The lengths mean something only while bAligned holds.
    EXPECT_EQ(r.lSetSeqLen, (std::vector<std::int32_t>{0, 0}));
}

TEST_F(MultSetRead, PhylipSetsSplitAtTheirHeaderLinesOnly) {
    NoticeHost ui;
    UseHost use(ui);
    RecordingBufferWindow window;
    // The name "3" begins a data line the way the header begins.
    const std::string set1 = "  3 8\n3         ACGTACGA\nbeta      ACGTACGT\ngamma     ACGTACGG\n";
    const std::string set2 = "  3 5\n3         TTGCA\nbeta      TTGCC\ngamma     TTGCG\n";
    MultSetData r;
    // The blank line between the two sets belongs to neither and must not upset the split.
    ASSERT_TRUE(ReadMultSet(window, Write("m.phy", set1 + "\n" + set2), MultSetMode::PHYLIP, r));
    EXPECT_EQ(r.lNumSet, 2);
    EXPECT_EQ(r.sSeqName, (Strings{"3", "beta", "gamma"}));
    EXPECT_EQ(*r.vSeqSet[1], (Strings{"UUGCA", "UUGCC", "UUGCG"}));
    // Each set keeps the length from its own header, so 8 and 5 stand side by side in one record.
    EXPECT_EQ(r.lSetSeqLen, (std::vector<std::int32_t>{8, 5}));

    const std::string renamed = "3 5\nalpha     TTGCA\nbeta      TTGCC\ngamma     TTGCG\n";
    MultSetData kept;
    // The first set is good and the second names alpha where "3" is expected. The record stays
    // empty, so the first set is not handed over on its own.
    EXPECT_FALSE(ReadMultSet(window, Write("n.phy", set1 + renamed), MultSetMode::PHYLIP, kept));
    EXPECT_EQ(kept, MultSetData{});
    EXPECT_NE(ui.messages.back().text.find("Data set 2"), std::string::npos);
    EXPECT_FALSE(ReadMultSet(window, Write("none.phy", "alpha ACGT\n"), MultSetMode::PHYLIP, kept));
    EXPECT_NE(ui.messages.back().text.find("No PHYLIP header line"), std::string::npos);
}

TEST_F(MultSetRead, NexusBlocksInEitherCase) {
    NoticeHost ui;
    UseHost use(ui);
    RecordingBufferWindow window;
    // Everything but the header word is the same for each block, so the two sets differ in their
    // case and their sequences only.
    const auto block = [](const char* head, const char* a, const char* b, const char* c) {
        return std::string(head) + "\nbegin data;\ndimensions ntax=3 nchar=4;\nformat datatype=dna;\nmatrix\nx " + a +
               "\ny " + b + "\nz " + c + "\n;\nend;\n";
    };
    MultSetData r;
    ASSERT_TRUE(ReadMultSet(window, Write("m.nex", block("#NEXUS", "ACGT", "ACGA", "ACGC") +
                                                       block("#nexus", "TTTA", "TTTC", "TTTG")),
                            MultSetMode::NEXUS, r));
    EXPECT_EQ(r.lNumSet, 2);
    EXPECT_EQ(*r.vSeqSet[1], (Strings{"UUUA", "UUUC", "UUUG"}));
    // A data block alone is not enough: sets are found by their #NEXUS header, and a file without
    // one is refused even when the rest looks like NEXUS.
    EXPECT_FALSE(ReadMultSet(window, Write("e.nex", "begin data;\n"), MultSetMode::NEXUS, r));
    EXPECT_EQ(ui.messages.back().text, "No #NEXUS block was found in file " + folder / "e.nex" + ".");
}

// A "#NEXUS" inside a comment or a quoted title begins no set; a quote
// never closed would hide the sets after it, so the file is refused there.
TEST_F(MultSetRead, NexusSetsBeginAtHeadersOutsideCommentsAndQuotes) {
    NoticeHost ui;
    UseHost use(ui);
    RecordingBufferWindow window;
    // Each set carries the header word again inside a bracketed comment, next to a semicolon, and
    // the title is inserted as given so a test can choose its quotes.
    const auto set = [](const std::string& title, const char* a) {
        return "#NEXUS\n[converted from a #NEXUS file; x]\nbegin data;\ntitle " + title +
               ";\ndimensions ntax=2 nchar=4;\nmatrix\nx " + a + "\ny ACGA\n;\nend;\n";
    };
    MultSetData r;
    // The header word occurs three times in each set, six times in the file, yet only two sets may
    // come out. In the second title the doubled quote stands for an apostrophe and does not close
    // the name, so the word after it is still quoted.
    ASSERT_TRUE(ReadMultSet(window, Write("m.nex", set("'#NEXUS one'", "ACGT") + set("'it''s #nexus'", "TTTT")),
                            MultSetMode::NEXUS, r));
    EXPECT_EQ(r.lNumSet, 2);
    EXPECT_EQ(*r.vSeqSet[0], (Strings{"ACGU", "ACGA"}));
    EXPECT_EQ(*r.vSeqSet[1], (Strings{"UUUU", "ACGA"}));
    const CaughtError e = Raised([&] {
        ReadMultSet(window, Write("q.nex", set("one", "ACGT") + set("it's", "TTTT") + set("three", "GGGG")),
                    MultSetMode::NEXUS, r);
    });
    EXPECT_TRUE(e.refusal) << e.description;
    EXPECT_NE(e.description.find("\"" + folder / "q.nex" + "\", line 14: a quoted name has no closing quote."),
              std::string::npos)
        << e.description;
    // The two sets from the earlier reading are still there, so the failed one stored nothing.
    EXPECT_EQ(r.lNumSet, 2) << "the record stays as it was";
}

TEST_F(MultSetRead, BatchOfFiles) {
    NoticeHost ui;
    UseHost use(ui);
    RecordingBufferWindow window;
    // Each file is one set, and the names p, q, r must come in the same order in all of them. The
    // first sequence is written in lower case to test the change of letters as well.
    const Strings files = {Write("a.fas", ">p\nacgtac\n>q\nACGTAA\n>r\nACGTAG\n"),
                           Write("b.fas", ">p\nTTTTTT\n>q\nACGTAA\n>r\nACGTAG\n"),
                           Write("c.fas", ">p\nGGGGGG\n>q\nACGTAA\n>r\nACGTAG\n")};
    window.answerType(2, 2);  // lengths of 6: the type is asked; protein-coding under code 2
    MultSetData r;
    ASSERT_TRUE(ReadBatchFiles(window, files, static_cast<std::int16_t>(InFmt::FASTA), r));
    // With three files the name lists the first two and ends in dots. Two files are joined by
    // "and", as the amino acid test below shows.
    EXPECT_EQ(r.sFileName, files[0] + ", " + files[1] + ", ...");
    EXPECT_EQ((*r.vSeqSet[0])[0], "ACGUAC");  // lower-case t too
    EXPECT_EQ(r.Nuc0AA1Cod2, 2);
    EXPECT_TRUE(r.bIsNuc);
    // The answer about the type also sets the global genetic code, so it outlives the reading and
    // reaches later translations.
    EXPECT_EQ(sequence::tGenCode().lTransTableID, 2);  // vertebrate mitochondrial

    // A file that cannot be read, or that names its sequences otherwise, refuses the batch.
    const Strings bad = {files[0], Write("d.fas", "no record here\n"), files[2]};
    MultSetData kept = SampleRecord();
    // The unreadable file stands in the middle, after a good one. The refusal is raised, and
    // nothing of the first file may have reached the record.
    EXPECT_REFUSAL(ReadBatchFiles(window, bad, static_cast<std::int16_t>(InFmt::FASTA), kept));
    EXPECT_EQ(kept, SampleRecord());
    const Strings other = {files[0], Write("e.fas", ">p\nACGTAA\n>s\nACGTAA\n>r\nACGTAA\n")};
    // The second name is s where the first file has q. This refusal returns false after a box that
    // names the offending file, so the user can find it in a long batch.
    EXPECT_FALSE(ReadBatchFiles(window, other, static_cast<std::int16_t>(InFmt::FASTA), kept));
    EXPECT_NE(ui.messages.back().text.find(other[1]), std::string::npos);
    EXPECT_EQ(kept, SampleRecord());
}

TEST_F(MultSetRead, AminoAcidsKeepTheirT) {
    NoticeHost ui;
    UseHost use(ui);
    RecordingBufferWindow window;
    const Strings files = {Write("a.fas", ">p\nMEFILT\n>q\nMEFILT\n"), Write("b.fas", ">p\nMEPQLT\n>q\nMEFILT\n")};
    MultSetData r;
    ASSERT_TRUE(ReadBatchFiles(window, files, static_cast<std::int16_t>(InFmt::FASTA), r));
    EXPECT_EQ(r.sFileName, files[0] + " and " + files[1]);
    EXPECT_EQ(r.Nuc0AA1Cod2, 1);
    // Changing T to U is right for nucleotides only. In a protein T is threonine and must stay.
    EXPECT_EQ((*r.vSeqSet[1])[0], "MEPQLT");
}

TEST(MultSetExport, SplitsEvenly) {
    // The remainder goes to the first files, one set each. Ten sets over 3 files give 3 each and 1
    // left, hence 4, 3, 3; seven over 5 give 1 each and 2 left, hence 2, 2, 1, 1, 1. Asking for 20
    // files with ten sets gives only ten, so no file is empty.
    const struct {
        std::int32_t S, F;
        std::vector<std::int32_t> sizes;
    } cases[] = {{10, 3, {4, 3, 3}}, {7, 5, {2, 2, 1, 1, 1}}, {12, 3, {4, 4, 4}},
                 {10, 20, std::vector<std::int32_t>(10, 1)}, {10, 1, {10}}, {1, 1, {1}}};
    for (const auto& c : cases) EXPECT_EQ(ExportSplit(c.S, c.F), c.sizes) << c.S << " sets, " << c.F << " files";
}

// Records of the oracle's output: per set, its names and sequences.
struct OracleSet {
    std::string file;
    Strings names, seqs;
};

// Runs the Python script over the files and parses what it prints: a line starting with SET opens
// a set, and the lines after it hold a name, a tab and a sequence. Lines ahead of the first SET
// line are dropped.
std::vector<OracleSet> ReadWithBiopython(const std::string& format, const Strings& files, const TempFolder& folder) {
    std::string command = "/usr/bin/python3 " + std::string(KORVI_SOURCE_DIR) +
                          "/tests/seqio/oracles/multiset_oracle.py read " + format;
    for (const std::string& f : files) command += " " + f;
    const std::string out = folder / "oracle.out";
    // Errors go to the same file as the output, so a failed run shows the script's own message in
    // the test report.
    EXPECT_EQ(std::system((command + " > " + out + " 2>&1").c_str()), 0) << ReadWholeFile(out);
    std::vector<OracleSet> sets;
    std::istringstream lines(ReadWholeFile(out));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t tab = line.find('\t');
        if (line.rfind("SET\t", 0) == 0) {
            // The file name lies between the first and the last tab. For "SET\ta.phy\t5" the last
            // tab is at index 9, and 9 - 4 = 5 characters from index 4 give "a.phy".
            sets.push_back({line.substr(4, line.rfind('\t') - 4), {}, {}});
        } else if (!sets.empty() && tab != std::string::npos) {
            sets.back().names.push_back(line.substr(0, tab));
            sets.back().seqs.push_back(line.substr(tab + 1));
        }
    }
    return sets;
}

class MultSetOracle : public MultSetRead {
protected:
    // Biopython writes the sets; we read them back.
    MultSetData ReadOracleSets(MultSetMode mode, const std::string& file, RecordingBufferWindow& window) {
        MultSetData r;
        // The ASSERT macros of GoogleTest need a function that returns nothing, so a failed
        // reading is only noted here. The caller's ASSERT on lNumSet stops the test before it
        // indexes into an empty record.
        EXPECT_TRUE(ReadMultSet(window, file, mode, r));
        return r;
    }
};

TEST_F(MultSetOracle, BiopythonSetsReadHereAndOurExportsReadThere) {
    // Four sets of five aligned sequences, lengths 76 (no multiple of 3: no type question).
    std::string seed;
    // The longest name has nine letters and so fits the ten-column name field of PHYLIP without
    // being cut.
    const Strings names = {"Homo", "Pan", "Gorilla", "Pongo", "Hylobates"};
    std::vector<Strings> expected(4);
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < 5; ++i) {
            std::string s;
            // The sum gives each set and each sequence a pattern of its own, gaps included,
            // without a table of data. For k = 0, i = 0, j = 1 it is 2 + 0 + 1 = 3, which picks T.
            // Swapped sets or sequences would therefore show.
            for (int j = 0; j < 76; ++j) s += "ACGT-"[(j * (k + 2) + i * 7 + (j % (i + 2))) % 5];
            seed += ">" + names[i] + "\n" + s + "\n";
            expected[k].push_back(s);
        }
    }
    const std::string seedFile = Write("seed.fa", seed);
    const std::string phy = folder / "bio.phy", nex = folder / "bio.nex", fa = folder / "bio.fa";
    const std::string script = std::string(KORVI_SOURCE_DIR) + "/tests/seqio/oracles/multiset_oracle.py";
    // The seed holds 20 records in a row, and the 4 tells the script how many sets to divide them
    // into. The exit code is checked with ASSERT because the readings below depend on the three
    // files.
    ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " write " + seedFile + " 4 " + phy + " " + nex + " " + fa).c_str()), 0);

    NoticeHost ui;
    UseHost use(ui);
    RecordingBufferWindow window;
    // One answer is enough for three readings: PHYLIP and NEXUS state their set sizes themselves,
    // and only FASTA has to ask.
    ui.answerInput("5");
    const MultSetData fromPhylip = ReadOracleSets(MultSetMode::PHYLIP, phy, window);
    const MultSetData fromNexus = ReadOracleSets(MultSetMode::NEXUS, nex, window);
    const MultSetData fromFasta = ReadOracleSets(MultSetMode::FASTA, fa, window);
    for (const MultSetData* r : {&fromPhylip, &fromNexus, &fromFasta}) {
        ASSERT_EQ(r->lNumSet, 4);
        // The FASTA reading keeps all 20 names, so only the first five are compared in order to
        // treat the three records alike.
        EXPECT_EQ(Strings(r->sSeqName.begin(), r->sSeqName.begin() + 5), names);
        for (int k = 0; k < 4; ++k) {
            Strings withT = *r->vSeqSet[k];
            // The readers store U, while the expected sequences were written with T. The letters
            // are changed back in a copy, leaving the record as it is for the export below.
            for (std::string& s : withT) std::replace(s.begin(), s.end(), 'U', 'T');
            EXPECT_EQ(withT, expected[k]) << "set " << k;
        }
    }

    // Exported again: one FASTA file, two PHYLIP files of two sets, one NEXUS file per set.
    struct Export {
        ExportFmt format;
        std::int32_t files;
        const char* oracleFormat;
        std::string path;
    } exports[] = {{ExportFmt::FASTA, 1, "fasta", folder / "all.fas"},
                   {ExportFmt::PHYLIP, 2, "phylip", folder / "half.phy"},
                   {ExportFmt::NEXUS, 4, "nexus", folder / "one.paup"}};
    for (const Export& e : exports) {
        SCOPED_TRACE(e.oracleFormat);
        std::string message;
        ASSERT_TRUE(ExportMultiSets(fromPhylip, e.format, e.files, e.path, message, ui.progress()));
        Strings written;
        // A single file keeps the name that was asked for. Several files get a number before the
        // extension, so half.phy becomes half_1.phy and half_2.phy.
        if (e.files == 1) {
            written = {e.path};
            EXPECT_EQ(message, "Exported one file: " + e.path + " with 4 data sets.");
        } else {
            const std::string base = e.path.substr(0, e.path.rfind('.'));
            const std::string ext = e.path.substr(e.path.rfind('.'));
            for (int j = 1; j <= e.files; ++j) written.push_back(base + "_" + std::to_string(j) + ext);
            EXPECT_EQ(message, "Exported " + std::to_string(e.files) + " sequence files named " + base + "_i" + ext);
        }
        const std::vector<OracleSet> sets = ReadWithBiopython(e.oracleFormat, written, folder);
        Strings names0, seqs;
        // FASTA has no mark between sets, so the script sees one set of 20 records. Sequence i of
        // set k is record k * 5 + i, for instance 13 for k = 2 and i = 3.
        if (e.format == ExportFmt::FASTA) {
            ASSERT_EQ(sets.size(), 1u);
            ASSERT_EQ(sets[0].seqs.size(), 20u);
            for (int k = 0; k < 4; ++k)
                for (int i = 0; i < 5; ++i) EXPECT_EQ(sets[0].seqs[k * 5 + i], expected[k][i]);
            continue;
        }
        // Two PHYLIP files of two sets and four NEXUS files of one both come to four. The files
        // are passed in the order of their numbers, so the sets line up with the expected ones.
        ASSERT_EQ(sets.size(), 4u);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(sets[k].names, names);
            EXPECT_EQ(sets[k].seqs, expected[k]);
        }
    }
}

TEST_F(MultSetRead, BatchConversionReportsTheFilesItCouldNotConvert) {
    NoticeHost ui;
    UseHost use(ui);
    // The middle file has a FASTA name but PHYLIP text, so it fails when read as FASTA. Standing
    // between two good files, it also shows whether the batch goes on after a failure.
    const Strings files = {Write("x.fas", ">a\nACGT\n>b\nACGA\n"), Write("y.fas", "3 4\na ACGT\n"),
                           Write("z.fas", ">a\nTTTT\n>b\nTTTA\n")};
    // The writer code is looked up from a position in the list of formats. The two numberings are
    // separate, so a list position must not be passed to the converter directly.
    EXPECT_EQ(BatchListWriterCode(7), static_cast<std::int16_t>(OutFmt::PHYLIP));
    EXPECT_EQ(BatchListWriterCode(0), static_cast<std::int16_t>(OutFmt::MEGA));
    EXPECT_EQ(BatchListWriterCode(1), -1);  // IntelliGenetics: nothing writes it
    std::string failures;
    const std::string out = folder / "out";
    std::filesystem::create_directory(out);
    // The result is false as soon as one file fails, although the others are converted. A caller
    // has to read the failure list to learn which ones.
    EXPECT_FALSE(BatchConvertFiles(files, static_cast<std::int16_t>(InFmt::FASTA), BatchListWriterCode(7), out,
                                   failures, ".PHY", true, "", 10, ui.progress()));
    EXPECT_EQ(failures, "Cannot convert the following files:1. " + files[1] + "\r\n");
    Strings seqs, names;
    std::int32_t n = 0, len = 0;
    // The last file is read back to prove it was written after the failure. Its letters are still
    // T, since this conversion from FASTA does not turn them into U.
    ASSERT_TRUE(ReadSeqFile(out + "/z.PHY", static_cast<std::int16_t>(InFmt::PHYLIP), seqs, names, n, len, ui.progress()));
    EXPECT_EQ(seqs, (Strings{"TTTT", "TTTA"}));
    EXPECT_FALSE(std::filesystem::exists(out + "/y.PHY"));
}

// A UTF-16 file among files whose format is found from their text is listed
// as not converted; the batch goes on with the others.
TEST_F(MultSetRead, BatchConversionListsAUtf16FileAndConvertsTheOthers) {
    using namespace std::string_literals;
    NoticeHost ui;
    UseHost use(ui);
    // The s suffix takes the length from the literal, so the zero bytes of the UTF-16 text reach
    // the file. A plain C string would end at the first of them. The two bytes in front are the
    // little-endian byte order mark.
    const Strings files = {Write("v.fas", ">a\nACGT\n>b\nACGA\n"), Write("w.fas", "\xFF\xFE>\0a\0\n\0A\0C\0\n\0"s)};
    std::string failures;
    const std::string out = folder / "out";
    std::filesystem::create_directory(out);
    EXPECT_FALSE(BatchConvertFiles(files, static_cast<std::int16_t>(InFmt::Unknown), static_cast<std::int16_t>(OutFmt::FASTA),
                                   out, failures, ".fas", true, "", 10, ui.progress()));
    EXPECT_EQ(failures, "Cannot convert the following files:1. " + files[1] + "\r\n");
    EXPECT_TRUE(std::filesystem::exists(out + "/v.fas"));
    // The refused file leaves no output behind, not even an empty one that could be taken for a
    // result.
    EXPECT_FALSE(std::filesystem::exists(out + "/w.fas"));
}

// GenBank, UniGene and NeXML files, which the open command takes down roads
// of their own, convert too: every LOCUS whole, the coding sequences, the
// first data set of sequences.
TEST_F(MultSetRead, BatchConversionReadsTheDatabaseAndNeXMLFiles) {
    NoticeHost ui;
    UseHost use(ui);
    // In the UniGene entry the coding part runs from position 3 to 5 of AATGCC, which is TGC and
    // comes out as UGC. The GenBank sequence loses the blank between its blocks, and the NeXML
    // sequences are named by the labels of their otu elements, not by the ids.
    const Strings files = {
        Write("two.gb", "LOCUS       L1                        12 bp    DNA     linear\nFEATURES             "
                        "Location/Qualifiers\nORIGIN\n        1 atggcgtaac cc\n//\n"
                        "LOCUS       L2                         4 bp    DNA     linear\nORIGIN\n        1 ttga\n//\n"),
        Write("u.all", ">gnl|UG|Hs#S1 /cds=p(3,5) /gb=X\nAATGCC\n"),
        Write("n.xml", "<?xml version=\"1.0\"?>\n<nexml xmlns=\"http://www.nexml.org/2009\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                       "<otus id=\"o\"><otu id=\"t1\" label=\"alpha\"/><otu id=\"t2\" label=\"beta\"/></otus>"
                       "<characters otus=\"o\" id=\"m\" xsi:type=\"nex:DnaSeqs\"><format><char id=\"c1\"/><char id=\"c2\"/>"
                       "<char id=\"c3\"/><char id=\"c4\"/></format><matrix>"
                       "<row otu=\"t1\" id=\"r1\"><seq>ACGT</seq></row><row otu=\"t2\" id=\"r2\"><seq>ACGA</seq></row>"
                       "</matrix></characters></nexml>"),
    };
    std::string failures;
    const std::string out = folder / "out";
    std::filesystem::create_directory(out);
    // True is returned only when every file was converted, so the failure text is shown should
    // that not hold.
    EXPECT_TRUE(BatchConvertFiles(files, static_cast<std::int16_t>(InFmt::Unknown), static_cast<std::int16_t>(OutFmt::FASTA),
                                  out, failures, ".fas", true, "", 10, ui.progress()))
        << failures;
    const struct {
        const char* file;
        Strings names, seqs;
    } expected[] = {
        {"two.fas", {"L1", "L2"}, {"AUGGCGUAACCC", "UUGA"}},
        {"u.fas", {"Hs#S1"}, {"UGC"}},
        {"n.fas", {"alpha", "beta"}, {"ACGU", "ACGA"}},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.file);
        Strings seqs, names;
        std::int32_t n = 0, len = 0;
        // The outputs keep the stem of the input name and take the new extension, so two.gb is
        // looked for as two.fas.
        ASSERT_TRUE(ReadSeqFile(out + "/" + e.file, static_cast<std::int16_t>(InFmt::FASTA), seqs, names, n, len,
                                ui.progress()));
        EXPECT_EQ(names, e.names);
        EXPECT_EQ(seqs, e.seqs);
    }

    Strings seqs, names;
    std::int32_t n = 0, len = 0;
    // A format code the reader does not know gives a box and false. The file itself is a readable
    // GenBank file, so the code alone causes the refusal.
    EXPECT_FALSE(ReadSeqFile(files[0], 40, seqs, names, n, len, ui.progress()));
    EXPECT_EQ(ui.messages.back().text, "Error!!!\r\nUnknown sequence format.");
}

class Dispatcher : public MultSetRead {
protected:
    // Builds a record whose counts agree with its data. It needs at least one set with at least
    // one sequence, because the sizes are taken from the first of each. The kind is 0 for
    // nucleotides, 1 for amino acids and 2 for codons, and only 1 turns bIsNuc off.
    static MultSetData Aligned(const std::vector<Strings>& sets, std::int32_t kind = 0) {
        MultSetData r;
        for (const Strings& s : sets) {
            r.vSeqSet.push_back(s);
            r.lSetSeqLen.push_back(static_cast<std::int32_t>(s[0].size()));
        }
        r.lNumSet = static_cast<std::int32_t>(sets.size());
        r.lNumSeqPerSet = static_cast<std::int32_t>(sets[0].size());
        for (std::int32_t i = 0; i < r.lNumSeqPerSet; ++i) r.sSeqName.push_back("s" + std::to_string(i + 1));
        // The record is marked aligned whatever the lengths are. Tests of unaligned sets switch
        // the flag off afterwards.
        r.bAligned = true;
        r.bIsNuc = kind != 1;
        r.Nuc0AA1Cod2 = kind;
        return r;
    }
};

TEST_F(Dispatcher, ConcatenationJoinsEverySetIntoTheBuffer) {
    NoticeHost ui;
    UseHost use(ui);
    RecordingBufferWindow window;
    ScriptedMultSetWindows windows;
    // The sets differ in length, 100 + 200 + 50 = 350, so a set that is left out or joined twice
    // changes the total. The last one contributes only gaps to the second sequence, and these must
    // be kept.
    MultSetData r = Aligned({{std::string(100, 'A'), std::string(100, 'C')},
                             {std::string(200, 'G'), std::string(200, 'U')},
                             {std::string(50, 'C'), std::string(50, '-')}});
    window.answerType(0);
    std::string sOut, sError;
    ASSERT_TRUE(DoSeqMult(window, windows, r, {8, false, 0, ""}, sOut, sError));
    EXPECT_EQ(sequence::tSeq().lSeqLen, 350);
    EXPECT_EQ(sequence::tSeq().sSeq[1], std::string(100, 'C') + std::string(200, 'U') + std::string(50, '-'));
    EXPECT_EQ(sequence::tSeq().sSeqName, (Strings{"s1", "s2"}));
    EXPECT_EQ(sOut.substr(0, sOut.find('\r')), "The new data in KORVI has 2 sequences each of length 350");
    // The sets give way to the joined buffer, just as opening sets empties the buffer. Only one of
    // the two holds data after the job.
    EXPECT_EQ(r.lNumSet, 0);

    MultSetData ragged = Aligned({{"AC", "AC"}, {"AC", "AC"}});
    // The sequences have equal lengths, so it is the flag and not a new measurement that makes the
    // job refuse. A refusal leaves the sets in place.
    ragged.bAligned = false;
    EXPECT_FALSE(DoSeqMult(window, windows, ragged, {8, false, 0, ""}, sOut, sError));
    EXPECT_EQ(ui.messages.back().text, "Sequences are not aligned.");
    EXPECT_EQ(ragged.lNumSet, 2);
}

TEST_F(Dispatcher, JobsGoToTheirWindowsOrSayTheyAreMissing) {
    NoticeHost ui;
    UseHost use(ui);
    RecordingBufferWindow window;
    ScriptedMultSetWindows windows;
    // Kind 2 marks codon sets, which is what brings up the questions about measuring or aligning
    // them as nucleotides further down.
    MultSetData r = Aligned({{"ACGUAC", "ACGUAA"}, {"ACGUAC", "ACGUAA"}}, 2);
    std::string sOut, sError;
    for (int job : {5, 6, 7}) EXPECT_TRUE(DoSeqMult(window, windows, r, {job, false, 0, ""}, sOut, sError)) << job;
    ASSERT_TRUE(DoSeqMult(window, windows, r, {3, false, 0, ""}, sOut, sError));
    EXPECT_EQ(windows.likelihoodRuns, 1);
    EXPECT_EQ(sOut, "likelihood trees");
    // The saturation test gets the gap flag of the first set and the kind.
    MultSetData gapped = Aligned({{"AC-UAC", "ACGUAA"}, {"ACGUAC", "ACGUAA"}}, 1);
    ASSERT_TRUE(DoSeqMult(window, windows, gapped, {4, false, 0, ""}, sOut, sError));
    EXPECT_EQ(sOut, "saturation report");
    ASSERT_TRUE(DoSeqMult(window, windows, r, {4, false, 0, ""}, sOut, sError));
    // The first flag is true when the first set has a gap, the second when the sets are amino
    // acids. The gapped protein record gives true and true, the codon record false and false.
    EXPECT_EQ(windows.saturationRuns, (std::vector<std::pair<bool, bool>>{{true, true}, {false, false}}));
    windows.saturationClosed = true;
    // Old text is put in first, so that the empty string afterwards proves the dispatcher cleared
    // it. An empty reason with a false result means the user backed out and there is nothing to
    // report.
    sError = "stale";
    EXPECT_FALSE(DoSeqMult(window, windows, r, {4, false, 0, ""}, sOut, sError));
    EXPECT_TRUE(sError.empty());
    windows.saturationClosed = false;
    // The launcher's text comes back; a failed launcher says so and leaves no reason.
    ASSERT_TRUE(DoSeqMult(window, windows, r, {9, false, 0, ""}, sOut, sError));
    EXPECT_EQ(sOut, "external program output");
    windows.launcherFails = true;
    sError = "stale";
    // A failed launcher tells the user in a box of its own. The reason stays empty, so the caller
    // does not show a second one.
    EXPECT_FALSE(DoSeqMult(window, windows, r, {9, false, 0, ""}, sOut, sError));
    EXPECT_EQ(ui.messages.back().text, "RunExternal function failed.");
    EXPECT_TRUE(sError.empty());
    windows.launcherFails = false;
    // A program window closed unrun, or after its run was stopped, hands back
    // nothing: no report takes the display.
    windows.launcherClosed = true;
    sError = "stale";
    EXPECT_FALSE(DoSeqMult(window, windows, r, {9, false, 0, ""}, sOut, sError));
    EXPECT_TRUE(sError.empty());
    windows.launcherClosed = false;
    // One run succeeded, one failed and one was closed. All three reached the launcher, so the
    // differences come from its answers.
    EXPECT_EQ(windows.launcherRuns, 3);
    // Codon sets: the user may measure them as nucleotides.
    ui.answerMessage(MsgResult::No);
    ASSERT_TRUE(DoSeqMult(window, windows, r, {1, true, 0, ""}, sOut, sError));
    // No means the codons are not measured as codons, so the window is given kind 0 in place of
    // the record's 2.
    EXPECT_EQ(windows.distanceKinds, (std::vector<std::int16_t>{0}));
    EXPECT_EQ(sOut, "distance trees");

    // Unaligned sets: the scoring scheme is asked, then heads the report;
    // codon sets may be aligned as nucleotides.
    MultSetData unaligned = r;
    unaligned.bAligned = false;
    ui.answerMessage(MsgResult::Yes);
    sError.clear();
    // The codon question comes before the scheme, so this call takes the Yes and then ends for
    // want of a scheme. The next call needs an answer of its own.
    EXPECT_FALSE(DoSeqMult(window, windows, unaligned, {1, false, 0, ""}, sOut, sError));
    EXPECT_EQ(sError, "Error in frmPairwiseAlnParam.GetAlnParam");
    // The gap values 20 and 2 and the matrix name come back in the heading of the report, in front
    // of the text from the window.
    windows.scheme = PairwiseScheme{20, 2, "ARNDCQEGHILKMFPSTWYVBZX", 23, {}, "Blosum62"};
    ui.answerMessage(MsgResult::No);
    ASSERT_TRUE(DoSeqMult(window, windows, unaligned, {1, false, 0, ""}, sOut, sError));
    EXPECT_EQ(windows.unalignedKinds, (std::vector<std::int16_t>{0}));
    EXPECT_EQ(sOut, "[1] Scoring scheme: \r\nGap open penalty      = 20\r\nGap extension penalty = 2\r\n"
                    "Match-mismatch matrix = Blosum62\r\n\r\n\r\nunaligned distance trees");
    EXPECT_EQ(ui.messages.back().text.substr(0, 47), "The sequences in KORVI are unaligned codon sequ");

    MultSetData protein = Aligned({{"MEF", "MEL"}, {"MEF", "MEL"}}, 1);
    // Proteins are turned away with a box before the likelihood window is reached.
    EXPECT_FALSE(DoSeqMult(window, windows, protein, {3, false, 0, ""}, sOut, sError));
    EXPECT_EQ(ui.messages.back().text, "This maximum likelihood function work with only nucleotide sequences at present.");

    // Saving: a cancelled file dialog fails without a reason.
    ui.answerFile("");
    sError = "old";
    EXPECT_FALSE(DoSeqMult(window, windows, r, {0, false, 0, "1"}, sOut, sError));
    EXPECT_EQ(sError, "");
    ui.answerFile(folder / "five");
    // Two sets cannot fill five files, so the split gives two files of one set each. The notice
    // still speaks of the 5 that were asked for. The name was typed without an extension, and the
    // chosen format adds .phy.
    ASSERT_TRUE(DoSeqMult(window, windows, r, {0, false, 2, "5"}, sOut, sError));
    EXPECT_EQ(ui.messages.at(ui.messages.size() - 2).text,
              "You have chosen to save 2 sets of sequences to 5 files. You will choose an output file name, e.g., "
              "MyNewFile.Phy and KORVI will save your sequences to MyNewFile_i.Phy, where i is {1, 2, ... 5}");
    EXPECT_TRUE(std::filesystem::exists(folder / "five_2.phy"));
    EXPECT_FALSE(std::filesystem::exists(folder / "five_3.phy"));

    // Parsimony: nucleotide and codon sets go to its window, a closed window fails without a reason.
    ASSERT_TRUE(DoSeqMult(window, windows, r, {2, false, 0, ""}, sOut, sError));
    EXPECT_EQ(sOut, "parsimony trees");
    windows.parsimonyWindowClosed = true;
    sError = "old";
    EXPECT_FALSE(DoSeqMult(window, windows, r, {2, false, 0, ""}, sOut, sError));
    EXPECT_EQ(sError, "");
    EXPECT_FALSE(DoSeqMult(window, windows, protein, {2, false, 0, ""}, sOut, sError));
    EXPECT_EQ(ui.messages.back().text.substr(0, 60), "This maximum parsimony function work with only nucleotide se");
    // Two runs are the finished one and the closed one. The protein sets were refused before the
    // window was opened.
    EXPECT_EQ(windows.parsimonyRuns, 2);

    // Unaligned sets go to the aligner named by the choice, codon sets
    // through their translations when asked; its failure comes back.
    MultSetData toAlign = Aligned({{"AUGAAA", "AUGAAG"}}, 2);
    toAlign.bAligned = false;
    // Job 2 ran parsimony on the aligned sets above. With bAligned off the same number goes to the
    // aligner, so the flag has to be right before a job is chosen.
    EXPECT_FALSE(DoSeqMult(window, windows, toAlign, {2, false, 2, "MUSCLE"}, sOut, sError));
    EXPECT_EQ(sError, "aligner failed");
    ASSERT_EQ(windows.alignerRuns.size(), 1u);
    EXPECT_EQ(windows.alignerRuns[0], std::make_pair(std::string("MUSCLE"), true));

    MultSetData hole = Aligned({{"AC", "AC"}, {"AC", "AC"}});
    // An entry can be empty while the counts still speak of two sets. The job must notice this
    // before it uses the entry, and it names the set counting from 1, so index 1 is reported as
    // data set 2.
    hole.vSeqSet[1].reset();
    EXPECT_FALSE(DoSeqMult(window, windows, hole, {0, false, 0, "1"}, sOut, sError));
    EXPECT_EQ(sError, "Data set 2 holds no sequences.");
}

}  // namespace
}  // namespace korvi::test
