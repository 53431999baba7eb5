/*
 * Reads a sequence file into name and sequence arrays by a numeric format code, and writes such
 * arrays out again. ReadSeqFile passes the code to ReadRecords, which calls a reader that takes
 * the path, fits a reader with other arguments into a SeqRecords, or loads the text for the
 * function TextReaderFor picks. The result is checked and evened out before the caller's arguments
 * change. On the way out, WriteSeqFileByFormat asks the user what it needs first and then runs the
 * matching writer inside GuardStep.
 */
#include "seqio/buffer/SeqBufferIO.h"

#include <algorithm>
#include <filesystem>

#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/StrUtil.h"
#include "seqio/databases/GBExtract.h"
#include "seqio/databases/GBIndex.h"
#include "seqio/databases/mEMBL.h"
#include "seqio/formats/ReadSeqEMBL.h"
#include "seqio/formats/ReadSeqEntries.h"
#include "seqio/formats/ReadSeqFasta.h"
#include "seqio/formats/ReadSeqGCG.h"
#include "seqio/formats/ReadSeqMega.h"
#include "seqio/formats/ReadSeqNexus.h"
#include "seqio/formats/NeXMLChoice.h"
#include "seqio/formats/NeXMLWrite.h"
#include "seqio/formats/ReadSeqPhylip.h"
#include "seqio/formats/SeqText.h"
#include "seqio/formats/TraceLib.h"
#include "seqio/formats/cSeqFmt.h"
#include "sequence/SeqUtilDepend.h"

namespace korvi::seqio {

namespace {

using TextReader = SeqRecords (*)(std::string_view, const std::string&);

// Lists the readers that share one signature, the text in memory plus the file name. A null result
// makes ReadRecords report an unknown format, so a new format of this shape needs its case here.
TextReader TextReaderFor(InFmt code) {
    switch (code) {
        case InFmt::Clustal: return ReadClustal;
        case InFmt::MEGA: return ReadMEGA;
        case InFmt::PHYLIP: return ReadPhylip;
        case InFmt::NEXUS: return ReadPAUPStr;
        case InFmt::PAML: return ReadPAML;
        case InFmt::IG: return ReadIG;
        case InFmt::GCGSingle: return ReadGCGSingle;
        case InFmt::MSF: return ReadMSF;
        case InFmt::Strider: return ReadStrider;
        case InFmt::Fitch: return ReadFitch;
        case InFmt::CODATA: return ReadCODATA;
        case InFmt::rRNA: return ReadrRNASecStructStr;
        default: return nullptr;
    }
}

void ReportNoReader() { host().message("Error!!!\r\nUnknown sequence format.", MsgButtons::OK, MsgIcon::Information); }

// The open command takes these files down roads that ask the user what to
// take; without a window (a batch) they give what those roads offer first.

// Every LOCUS whole, named by the LOCUS.
SeqRecords ReadGenBankWhole(const std::string& sFile) {
    GBIndex index;
    std::int64_t firstLength = 0;
    bool circular = false;
    SeqRecords records;
    // A failed index gives empty records, which ReadSeqFile answers with false.
    if (!IndexGenBankFile(sFile, index, host().progress(), firstLength, circular)) return records;
    sequence::SeqBuffer whole;
    ExtractWholeSeqs(index, whole, 0, host().progress());
    records.sSeq = std::move(whole.sSeq);
    records.sSeqName = std::move(whole.sSeqName);
    records.lNumSeq = whole.lNumSeq;
    records.lSeqLen = whole.lSeqLen;
    return records;
}

// The first data set of sequences, its OTUs named by their labels.
SeqRecords ReadNeXMLSequences(const std::string& sFile) {
    NeXMLDoc doc;
    SeqRecords records;
    if (!LoadNEXMLDoc(sFile, doc)) return records;
    for (std::size_t k = 0; k < doc.colDataSets.size(); ++k) {
        cNEXMLDataSet& set = doc.colDataSets.at(k);
        // Sets of other data are skipped, and the break below stops at the first that fits. If
        // none does, the records stay empty.
        if (DataKindOf(set.sXsiType) != NeXMLDataKind::Sequences) continue;
        NeXMLChosen chosen = ChosenFromData(set.GetData());
        // The names from ChosenFromData stand unless the OTU set that sOTUS refers to is found, so
        // a missing one costs the labels, not the read.
        if (const cNEXMLOTUSet* otus = doc.colOTUSets.find(set.sOTUS)) UseFullNames(chosen, *otus, kNeXMLNameLimit);
        records.sSeq = std::move(chosen.seqs);
        records.sSeqName = std::move(chosen.names);
        records.lNumSeq = chosen.count;
        records.lSeqLen = chosen.length;
        break;
    }
    return records;
}

// An ancestral reconstruction: the marginal report when the file is named
// ".rst", the parsimony report otherwise.
SeqRecords ReadReconstruction(const std::string& sFile) {
    std::string text = ReadSeqFileText("ReadSeqFile", sFile);
    SeqRecords records;
    if (text.empty()) return records;
    // extension() takes the last suffix, and upper case makes the test blind to case: run.rst and
    // run.RST are marginal, run.rst.txt is not.
    const bool marginal = UpperAscii(std::filesystem::path(sFile).extension().string()) == ".RST";
    (marginal ? sequence::ReadPAMLRst : sequence::ReadRstMP)(text, records.sSeq, records.sSeqName, records.lNumSeq,
                                                             records.lSeqLen);
    return records;
}

// The records of the file, or nothing when the format has no reader here.
std::optional<SeqRecords> ReadRecords(const std::string& sFile, std::int16_t iInFmt) {
    const auto code = static_cast<InFmt>(iInFmt);
    // Formats that need the path or a special call are served here; the rest leave the switch for
    // TextReaderFor. The two empty results differ: nullopt follows a message to the user, while an
    // empty SeqRecords means the text held nothing, with no message from this function.
    switch (code) {
        case InFmt::FASTA: return ReadFASTAFile(sFile);  // read in blocks, any size
        case InFmt::NBRF: return ReadNBRF(sFile);
        case InFmt::Trace: return ReadTraceRecords(sFile);
        case InFmt::EMBL: {
            // ReadEMBL fills separate arrays and counts, so it does not fit the TextReader
            // signature and its text is loaded here.
            std::string text = ReadSeqFileText("ReadSeqFile", sFile);
            SeqRecords records;
            if (!text.empty())
                ReadEMBL(text, records.sSeq, records.sSeqName, records.lNumSeq, records.lSeqLen, host().progress());
            return records;
        }
        case InFmt::RST: return ReadReconstruction(sFile);
        case InFmt::GenBank: return ReadGenBankWhole(sFile);
        case InFmt::UniGene: return ParseUniGeneCDS(sFile, 1, host().progress());  // the coding sequences
        case InFmt::NeXML: return ReadNeXMLSequences(sFile);
        case InFmt::Zuker:
        case InFmt::Olsen:
        case InFmt::Unknown: ReportUnsupportedFormat(); return std::nullopt;
        default: break;
    }
    const TextReader reader = TextReaderFor(code);
    // A number that matches no InFmt name also ends here, since both switches fall to their
    // default.
    if (!reader) {
        ReportNoReader();
        return std::nullopt;
    }
    const std::string text = ReadSeqFileText("ReadSeqFile", sFile);
    if (text.empty()) return SeqRecords{};
    return reader(text, sFile);
}

}  // namespace

bool ReadSeqFile(const std::string& sFile, std::int16_t iInFmt, std::vector<std::string>& sSeq,
                 std::vector<std::string>& sSeqName, std::int32_t& lNumSeq, std::int32_t& lSeqLen,
                 ProgressSink& oProgress) {
    RequireRegularFile(sFile);
    std::optional<SeqRecords> read = ReadRecords(sFile, iInFmt);
    oProgress.setValue(0);
    // The order of the tests matters: read must hold a value before it is dereferenced, and sSeq
    // must have an element before [0]. An empty first sequence counts as a failed read even if
    // later ones have letters.
    if (!read || read->lNumSeq < 1 || read->sSeq.empty() || read->sSeq[0].empty()) return false;
    // Makes both arrays exactly lNumSeq long, so callers may index either from 0 to lNumSeq - 1. A
    // short list is filled up with empty strings and surplus entries are cut.
    read->sSeq.resize(read->lNumSeq);
    read->sSeqName.resize(read->lNumSeq);
    for (std::string& name : read->sSeqName) name = TrimBlanks(name);
    // The caller's variables are written from here on, past the last test that can return false.
    sSeq = std::move(read->sSeq);
    sSeqName = std::move(read->sSeqName);
    lNumSeq = read->lNumSeq;
    lSeqLen = read->lSeqLen;
    return true;
}

// Has to name the same formats as UnalignedRefusal: one listed here alone would be refused with an
// empty text.
bool OutFmtNeedsAlignment(std::int16_t iOutFmt) {
    switch (static_cast<OutFmt>(iOutFmt)) {
        case OutFmt::MEGA:
        case OutFmt::PHYLIP:
        case OutFmt::NEXUS:
        case OutFmt::PAML:
        case OutFmt::MSF: return true;
        default: return false;
    }
}

// Gives an empty string for a format that OutFmtNeedsAlignment does not list.
std::string UnalignedRefusal(std::int16_t iOutFmt) {
    const char* format = "";
    switch (static_cast<OutFmt>(iOutFmt)) {
        case OutFmt::MEGA: format = "MEGA"; break;
        case OutFmt::PHYLIP: format = "PHILIP"; break;
        case OutFmt::NEXUS: format = "PAUP"; break;
        case OutFmt::PAML: format = "PAML"; break;
        case OutFmt::MSF: format = "GCG multi-sequence"; break;
        default: return {};
    }
    return std::string(format) +
           " format requires aligned sequences, but your sequences are not aligned. Operation aborted.";
}

namespace {

// Gives the width of the name field. Names of up to 10 characters fit the classic PHYLIP field and
// need no question; with a longest name of 14, Yes gives 10 and another answer gives 14.
int PhylipNameWidth(const std::vector<std::string>& sSeqName, std::int32_t lNumSeq) {
    const int longest = static_cast<int>(MaxNameLen(sSeqName, lNumSeq));
    if (longest <= 10) return 10;
    const MsgResult answer = host().message("Do you want to limit file name to 10 characters long?",
                                            MsgButtons::YesNo, MsgIcon::Information);
    return answer == MsgResult::Yes ? 10 : longest;
}

}  // namespace

bool WriteSeqFileByFormat(const std::string& sFile, std::int16_t iOutFmt, const std::vector<std::string>& sSeq,
                          const std::vector<std::string>& sSeqName, std::int32_t lNumSeq, bool bIsRNA,
                          const std::string& sSeqType, std::int32_t lSeqLen, bool bIsAA) {
    const auto code = static_cast<OutFmt>(iOutFmt);
    // EMBL is the upper bound, so a format numbered above it is refused here until this test is
    // changed too.
    if (iOutFmt < 0 || code > OutFmt::EMBL) {
        host().message("Unknown format.");
        return false;
    }
    // The questions come before the write, so that Retry does not ask them again.
    const int phylipWidth = code == OutFmt::PHYLIP ? PhylipNameWidth(sSeqName, lNumSeq) : 0;
    const std::string megaTitle = code == OutFmt::MEGA ? AskMEGATitle() : std::string();
    const long nameLen = MaxNameLen(sSeqName, lNumSeq);
    // The lambda may run more than once, so it must work from values settled outside it: the
    // width, title and name length above are captured, not asked for inside.
    const StepResult written = GuardStep([&] {
        switch (code) {
            case OutFmt::FASTA: WriteFASTA(sFile, sSeq, sSeqName, lNumSeq, bIsRNA); break;
            case OutFmt::MEGA: WriteMEGA(sFile, megaTitle, sSeq, sSeqName, lNumSeq, lSeqLen); break;
            case OutFmt::PHYLIP: WritePhylipInterleaved(sFile, sSeq, sSeqName, lNumSeq, lSeqLen, phylipWidth); break;
            case OutFmt::NEXUS:
                WriteNEXUS(sFile, sSeq, sSeqName, lNumSeq, lSeqLen, static_cast<int>(nameLen), bIsRNA, sSeqType);
                break;
            case OutFmt::PAML: WritePAMLSeq(sFile, sSeq, sSeqName, lNumSeq, lSeqLen); break;
            case OutFmt::MSF: WriteMSF(sFile, sSeq, sSeqName, lNumSeq, lSeqLen, sSeqType, nameLen); break;
            case OutFmt::EMBL: WriteEMBL(sFile, sSeq, sSeqName, lNumSeq); break;
            case OutFmt::NeXML: WriteNeXML(sFile, sSeq, sSeqName, lNumSeq, bIsAA, bIsRNA); break;
            default: break;
        }
    });
    return written == StepResult::Done;
}

}  // namespace korvi::seqio
