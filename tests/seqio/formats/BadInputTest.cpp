// What every reader does with input that is not what it expects: empty,
// UTF-16, binary, another format, other line breaks, a file cut short.

#include <gtest/gtest.h>


#include <functional>
#include <string>
#include <vector>

#include "SeqTestUtil.h"
#include "foundation/CatchError.h"
#include "foundation/StrUtil.h"
#include "seqio/formats/ReadSeqEntries.h"
#include "seqio/formats/ReadSeqFasta.h"
#include "seqio/formats/ReadSeqGCG.h"
#include "seqio/formats/ReadSeqMega.h"
#include "seqio/formats/ReadSeqNexus.h"
#include "seqio/formats/ReadSeqPhylip.h"
#include "seqio/buffer/SeqBufferIO.h"
#include "seqio/databases/GBIndex.h"
#include "seqio/formats/SeqText.h"
#include "seqio/formats/TraceLib.h"
#include "seqio/formats/cSeqFmt.h"
#include "support/RunErrorChecks.h"
#include "support/SilentFifo.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

using namespace korvi;
using namespace korvi::seqio;

namespace {

struct Format {
    const char* name;
    test::TextReader reader;
    std::string sample;  // a good file, LF line breaks
    bool statesLengths;  // the file says how long the sequences are
};

const std::vector<Format>& Formats() {
    static const std::vector<Format> formats = {
        {"FASTA", ParseFASTA, ">a one\nACGT\nAC\n>b\nACGTAC\n", false},
        {"PHYLIP", ReadPhylip, "2 6\nalpha     ACGTAC\nbeta      ACGTAA\n", true},
        {"PAML", ReadPAML, "2 6\nalpha\nACG TAC\nbeta\nACGTAA\n", true},
        {"NEXUS", ReadPAUPStr, "#NEXUS\nbegin data;\ndimensions ntax=2 nchar=6;\nmatrix\na ACGTAC\nb ACGTAA\n;\nend;\n", true},
        {"MEGA", ReadMEGA, "#mega\n!Title t;\n\n#a\nACGTAC\n#b\nACGTAA\n", false},
        {"Clustal", ReadClustal, "CLUSTAL W\n\na ACG\nb ACG\n\na TAC\nb TAA\n", false},
        {"GCG", ReadGCGSingle, "a  Length: 6  ..\n\n1 ACGTAC\n", false},
        {"MSF", ReadMSF, "PileUp\n\n x MSF: 6 Type: N Check: 1 ..\n\n Name: a Len: 6\n\n//\n\na ACGTAC\nb ACGTAA\n", false},
        {"IG", ReadIG, "; c\na\nACGTAC1\n; c\nb\nACGTAA1\n", false},
        {"Strider", ReadStrider, "; ### x\n; DNA sequence  a, 6 bases\n;\nACGTAC\n//\n", false},
        {"CODATA", ReadCODATA, "\\\\\\\nENTRY           a\nSEQUENCE\n 1 A C G T A C\n///\n", false},
        {"NBRF", ReadNBRFDescribed, ">P1;a\na - x\nACGTAC*\n", false},
        {"NBRF linear", ReadNBRFLinearDNA, ">DL;a\na, 6 bases, 1 checksum.\n ACGTAC*\n", false},
        {"Fitch", ReadFitch, "a, 6 bases\n ACG TAC\nb\n ACG TAA\n", false},
        {"rRNA", ReadrRNASecStructStr, "seq: a\nACG(TAC)//\n", false},
    };
    return formats;
}

TEST(BadInput, EmptyUtf16AndBinaryFailClearly) {
    for (const Format& f : Formats()) {
        SCOPED_TRACE(f.name);
        EXPECT_NE(test::FailureOf(f.reader, ""), "no failure");
        EXPECT_NE(test::FailureOf(f.reader, std::string("\xFF\xFE", 2) + f.sample).find("UTF-16"), std::string::npos);
        EXPECT_NE(test::FailureOf(f.reader, std::string("\xFE\xFF", 2) + f.sample).find("UTF-16"), std::string::npos);
        std::string binary = f.sample;
        binary[binary.size() / 2] = '\0';
        EXPECT_NE(test::FailureOf(f.reader, binary).find("binary bytes"), std::string::npos);
        EXPECT_NE(test::FailureOf(f.reader, binary).find("\"t.x\", line "), std::string::npos);
    }
}

TEST(BadInput, EveryLineBreakAndAUtf8MarkReadTheSame) {
    for (const Format& f : Formats()) {
        SCOPED_TRACE(f.name);
        const SeqRecords lf = f.reader(f.sample, "");
        EXPECT_GE(lf.lNumSeq, 1);
        for (const std::string& text : {ReplaceAll(f.sample, "\n", "\r\n"), ReplaceAll(f.sample, "\n", "\r"),
                                        "\xEF\xBB\xBF" + f.sample}) {
            const SeqRecords other = f.reader(text, "");
            EXPECT_EQ(other.sSeq, lf.sSeq);
            EXPECT_EQ(other.sSeqName, lf.sSeqName);
        }
    }
}

// Files typed by hand or written by other programs set names and columns
// apart with TABs as often as with blanks. A FASTA title keeps a TAB as a
// character of the name; the Fitch format marks name lines with it.
TEST(BadInput, TabsReadAsBlanks) {
    for (const Format& f : Formats()) {
        const std::string name = f.name;
        if (name == "FASTA" || name == "Fitch" || name == "rRNA") continue;
        SCOPED_TRACE(name);
        const SeqRecords blanks = f.reader(f.sample, "");
        const auto failed = CatchRunError([&] {
            const SeqRecords tabs = f.reader(ReplaceAll(f.sample, " ", "\t"), "");
            EXPECT_EQ(tabs.sSeq, blanks.sSeq);
            EXPECT_EQ(tabs.sSeqName, blanks.sSeqName);
        });
        if (failed) ADD_FAILURE() << failed->description;
    }
}

// A TAB inside a sequence line is never a residue, whichever reader reads
// it (the rRNA server's entries keep every character but their marks).
TEST(BadInput, TabsInsideSequenceLinesAreNoResidues) {
    for (const Format& f : Formats()) {
        const std::string name = f.name;
        if (name == "rRNA") continue;
        SCOPED_TRACE(name);
        const std::string tabbed = name == "CODATA" ? ReplaceAll(f.sample, "A C G", "A\tC \t G")
                                                    : ReplaceAll(f.sample, "ACG", "AC\t\tG");
        ASSERT_NE(tabbed, f.sample);
        const SeqRecords plain = f.reader(f.sample, "");
        const auto failed = CatchRunError([&] {
            const SeqRecords tabs = f.reader(tabbed, "");
            EXPECT_EQ(tabs.sSeq, plain.sSeq);
            EXPECT_EQ(tabs.sSeqName, plain.sSeqName);
        });
        if (failed) ADD_FAILURE() << failed->description;
    }
}

TEST(BadInput, OtherFormatsNeverCrash) {
    for (const Format& reader : Formats())
        for (const Format& text : Formats()) {
            CatchRunError([&] { reader.reader(text.sample, "t"); });
        }
}

TEST(BadInput, AFileCutShortFailsWhenItStatesItsLengths) {
    for (const Format& f : Formats()) {
        if (!f.statesLengths) continue;
        SCOPED_TRACE(f.name);
        const SeqRecords whole = f.reader(f.sample, "");
        for (std::size_t cut = 0; cut < f.sample.size(); ++cut) {
            CatchRunError([&] {
                const SeqRecords part = f.reader(f.sample.substr(0, cut), "");
                EXPECT_EQ(part.sSeq, whole.sSeq) << "cut at " << cut;
            });
        }
    }
}

// A FIFO with no writer and a device are refused in words by every road that
// reads a sequence file, before anything opens them: none waits for a
// writer, none reads without end. A folder is no empty file either: it is
// the platform's error, which names it.
TEST(BadInput, PathsThatAreNoFilesAreRefusedByEverySequenceRoad) {
    test::ScriptedHost scripted;
    test::UseHost use(scripted);
    test::TempFolder temp;
    const test::SilentFifo silent(temp / "fifo");
    ASSERT_TRUE(silent.ok());
    const std::string& fifo = silent.path();
    std::vector<std::pair<std::string, std::function<void(const std::string&)>>> roads = {
        {"format detection", [](const std::string& path) { RequireReadableFile("OpenSequenceFile", path); }},
        {"FASTA in blocks", [](const std::string& path) { ReadFASTAFile(path); }},
        {"a text format", [](const std::string& path) { ReadSeqFileText("ReadPhylip", path); }},
        {"a trace file",
         [](const std::string& path) {
             TraceReading reading;
             ReadTraceReading(path, reading);
         }},
        {"the GenBank index",
         [](const std::string& path) {
             GBIndex index;
             std::int64_t length = 0;
             bool circular = false;
             IndexGenBankFile(path, index, host().progress(), length, circular);
         }},
    };
    // By its format's code, also one that has no reader here: the path is
    // refused before the format is looked at.
    for (const InFmt format : {InFmt::PHYLIP, InFmt::Zuker})
        roads.emplace_back("format " + std::to_string(static_cast<int>(format)) + " by its code",
                           [format](const std::string& path) {
                               std::vector<std::string> seqs, names;
                               std::int32_t count = 0, length = 0;
                               ReadSeqFile(path, static_cast<std::int16_t>(format), seqs, names, count, length,
                                           host().progress());
                           });
    for (const std::string& path : {fifo, std::string("/dev/zero"), temp.path()}) {
        const bool folder = path == temp.path();  // the platform's error, with Retry
        for (const auto& road : roads) {
            const std::function<void(const std::string&)>& read = road.second;
            SCOPED_TRACE(road.first + " of " + path);
            const CaughtError e = test::Raised([&] { read(path); });
            EXPECT_EQ(e.refusal, !folder);
            EXPECT_EQ(e.number, errnum::PathFileAccessError);
            if (!folder) {
                EXPECT_NE(e.description.find("The path " + path + " names "), std::string::npos) << e.description;
            }
            EXPECT_EQ(e.context, "File: " + path);
        }
    }
    EXPECT_TRUE(scripted.messages.empty());
}

// A name or a line of any length goes into a refusal cut to a few dozen
// characters, with its length.
TEST(BadInput, RefusalsQuoteLongNamesAndLinesCut) {
    const std::string name(100'000, 'n');
    const std::string cut = "\"" + std::string(24, 'n') + "...\" (100000 characters)";
    const struct {
        const char* what;
        std::function<void()> read;
        std::string says;
    } cases[] = {
        {"PHYLIP first line", [&] { ReadPhylip(name + " x\nA ACGT\n", "t.phy"); },
         "the first line must give the number of sequences and their length (found \"" + std::string(24, 'n') +
             "...\" (100002 characters))."},
        {"PAML sequence cut short", [&] { ReadPAML("2 6\n" + name + "\nACG\n", "t.paml"); },
         "sequence 1 (" + cut + ") ends with 3 characters"},
        {"NEXUS length", [&] {
             ReadPAUPStr("#NEXUS\nbegin data;\ndimensions ntax=2 nchar=6;\nformat interleave;\nmatrix\n" + name +
                             " ACGTA\nb ACGTAC\n;\nend;\n",
                         "t.nex");
         },
         "sequence 1 (" + cut + ") has 5 characters, NCHAR=6."},
        {"Clustal unknown name",
         [&] { ReadClustal("CLUSTAL W\n\na ACG\nb ACG\n\n" + name + " TAC\nb TAA\n", "t.aln"); },
         "the name " + cut + " is not among the names of the first block."},
        {"Clustal lengths", [&] { ReadClustal("CLUSTAL W\n\na ACGT\n" + name + " ACG\n", "t.aln"); },
         "sequence 2 (" + cut + ") has 3 characters, sequence 1 has 4."},
        {"aligned writer",
         [&] {
             std::string changes;
             NEXUSText({"ACGT", "AC"}, {"a", name}, 2, 4, 10, true, "", changes);
         },
         "Sequence " + cut + " has 2 characters, fewer than the alignment length 4."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CaughtError e = test::Raised(c.read);
        EXPECT_TRUE(e.refusal);
        EXPECT_NE(e.description.find(c.says), std::string::npos) << e.description.substr(0, 300);
        EXPECT_LT(e.description.size(), 300u);
    }
}

}  // namespace
