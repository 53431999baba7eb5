// NeXML documents and trace files on the road that opens a sequence file: a
// NeXML file goes through the NeXML window, a trace file is known by its
// first bytes and read through the trace library.

#include <gtest/gtest.h>

#include "seqio/formats/AbifBuilder.h"
#include "seqio/buffer/BufferFileCommands.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "seqio/buffer/RecordingBufferWindow.h"
#include "seqio/formats/NeXMLModel.h"
#include "seqio/formats/NeXMLWrite.h"
#include "seqio/formats/cSeqFmt.h"
#include "sequence/SeqBuffer.h"

namespace korvi::test {
namespace {

using Strings = std::vector<std::string>;

// A user who takes the first data set of the document, or cancels.
class NeXMLWindow : public RecordingBufferWindow {
public:
    // When this is false, parseNEXML returns before it opens the file, so a cancelled window
    // leaves the records it was given untouched.
    bool take = true;
    int shown = 0;
    bool parseNEXML(const std::string& path, seqio::SeqRecords& records) override {
        ++shown;
        seqio::NeXMLDoc doc;
        if (!take || !seqio::LoadNEXMLDoc(path, doc)) return false;
        // The document must hold at least one data set, since at(0) throws on an empty list, and
        // that set at least one sequence, since SeqArray[0] is read below.
        const seqio::NeXMLData& data = doc.colDataSets.at(0).GetData();
        records.sSeq = data.SeqArray;
        records.sSeqName = data.SeqNameArray;
        records.lNumSeq = data.lNumOTU;
        // The length comes from the first sequence alone, so it stands for the whole set only if
        // the rows are equally long, as the two of six letters here are.
        records.lSeqLen = static_cast<std::int32_t>(data.SeqArray[0].size());
        return true;
    }
};

class NeXMLTraceRoad : public BufferTest {};

TEST_F(NeXMLTraceRoad, NeXMLGoesThroughItsWindow) {
    NoticeHost ui;
    UseHost use(ui);
    const std::string path = folder / "d.xml";
    seqio::WriteNeXML(path, {"ACGUAC", "ACGUUC"}, {"a", "b"}, 2, false, true);
    ASSERT_EQ(seqio::DetectSeqFileFormat(path), static_cast<std::int16_t>(seqio::InFmt::NeXML));
    {
        NeXMLWindow window;
        window.take = false;
        EXPECT_FALSE(seqio::OpenSequenceFile(window, path));
        EXPECT_EQ(window.shown, 1);
        EXPECT_TRUE(ui.messages.empty()) << "a cancelled window needs no further message";
        // The count is still zero because nothing was loaded before this open; a cancelled window
        // must not leave half a load behind.
        EXPECT_EQ(sequence::tSeq().lNumSeq, 0);
    }
    NeXMLWindow window;
    window.answerType(0);
    ASSERT_TRUE(seqio::OpenSequenceFile(window, path));
    EXPECT_EQ(sequence::tSeq().sSeq, (Strings{"ACGUAC", "ACGUUC"}));
    // The names are those LoadNEXMLDoc puts in SeqNameArray, here t1 and t2, and not the a and b
    // handed to the writer.
    EXPECT_EQ(sequence::tSeq().sSeqName, (Strings{"t1", "t2"}));
}

TEST_F(NeXMLTraceRoad, TraceFilesAreKnownByTheirMark) {
    NoticeHost ui;
    UseHost use(ui);
    Abif abif;
    abif.bases = "acgttgacgt";
    for (bool preamble : {false, true}) {
        // Both passes expect the same bases and name, so without the reset the second could find
        // the first pass's data and prove nothing.
        Reset();
        abif.preamble = preamble;
        const std::string path = folder / "read.ab1";
        WriteWholeFile(path, abif.bytes());
        ASSERT_EQ(seqio::DetectSeqFileFormat(path), static_cast<std::int16_t>(seqio::InFmt::Trace));
        RecordingBufferWindow window;
        window.answerType(0);
        ASSERT_TRUE(seqio::OpenSequenceFile(window, path));
        EXPECT_EQ(sequence::tSeq().sSeq, (Strings{"ACGUUGACGU"}));
        // A trace load takes the sequence's name from the file name without its extension:
        // read.ab1 gives "read".
        EXPECT_EQ(sequence::tSeq().sSeqName, (Strings{"read"}));
    }
}

TEST_F(NeXMLTraceRoad, ConvertWritesNeXMLWithTheBuffersType) {
    struct Case {
        const char* type;
        bool rna;
        const char* xsiType;
        const char* seq;
    };
    // The nucleotide case holds ACGU and must show ACGT in the report; the protein case holds the
    // same letters and must keep the U, which is there a residue and no base.
    for (const Case& c : {Case{"NonProtein", true, "nex:DnaSeqs", "<seq>ACGT"}, Case{"AA", false, "nex:ProteinSeqs",
                                                                                   "<seq>ACGU"}}) {
        SCOPED_TRACE(c.type);
        sequence::tSeq() = MakeBuffer({"a", "b"}, {"ACGU", "ACGA"}, c.type);
        sequence::tSeq().bIsRNA = c.rna;
        NoticeHost ui;
        UseHost use(ui);
        RecordingBufferWindow window;
        // The output format is set in the settings before the click, and the scripted file answer
        // supplies only the path.
        oIni().setLastOutFormat(static_cast<std::uint8_t>(seqio::OutFmt::NeXML));
        ui.answerFile(folder / "c.xml");
        seqio::FileConvert_Click(window);
        seqio::NeXMLDoc doc;
        ASSERT_TRUE(seqio::LoadNEXMLDoc(folder / "c.xml", doc));
        EXPECT_EQ(doc.colDataSets.at(0).sXsiType, c.xsiType);
        EXPECT_NE(window.display.find(c.seq), std::string::npos) << window.display;
    }
}

}  // namespace
}  // namespace korvi::test
