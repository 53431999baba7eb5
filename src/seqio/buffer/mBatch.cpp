#include "seqio/buffer/mBatch.h"

#include <algorithm>

#include "foundation/CatchError.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "seqio/buffer/SeqBufferIO.h"
#include "seqio/formats/ReadSeqFasta.h"
#include "seqio/formats/ReadSeqMega.h"
#include "seqio/formats/ReadSeqNexus.h"
#include "seqio/formats/ReadSeqPhylip.h"
#include "seqio/formats/cSeqFmt.h"

namespace korvi::seqio {

namespace {

constexpr const char* kExportSource = "ExportMultiSets";

// The sequences as files hold them: T for the U of nucleotide data.
std::vector<std::string> SetForFile(const MultSetData& r, std::int32_t k) {
    std::vector<std::string> seqs = SetSeqs(r, k);
    if (r.Nuc0AA1Cod2 != 1) {
        for (std::string& s : seqs) std::replace(s.begin(), s.end(), 'U', 'T');
    }
    return seqs;
}

std::string SeqTypeText(const MultSetData& r) { return r.Nuc0AA1Cod2 == 1 ? "AA" : "NonProtien"; }

OutFmt WriterCode(ExportFmt format) {
    switch (format) {
        case ExportFmt::MEGA: return OutFmt::MEGA;
        case ExportFmt::PHYLIP: return OutFmt::PHYLIP;
        case ExportFmt::NEXUS: return OutFmt::NEXUS;
        case ExportFmt::PAML: return OutFmt::PAML;
        default: return OutFmt::FASTA;
    }
}

// The text of set k in the format, as the writers build it.
std::string SetText(const MultSetData& r, std::int32_t k, ExportFmt format) {
    const std::vector<std::string> seqs = SetForFile(r, k);
    const long n = r.lNumSeqPerSet;
    const long len = r.lSetSeqLen.at(static_cast<std::size_t>(k));
    std::string changes;
    switch (format) {
        case ExportFmt::MEGA: return MEGAText(AskMEGATitle(), std::time(nullptr), seqs, r.sSeqName, n, len);
        case ExportFmt::PHYLIP: return PhylipInterleavedText(seqs, r.sSeqName, n, len, 10, changes);
        case ExportFmt::NEXUS: return NEXUSText(seqs, r.sSeqName, n, len, 10, false, SeqTypeText(r), changes);
        case ExportFmt::PAML: return PAMLSeqText(seqs, r.sSeqName, n, len);
        default: return BuildFASTAText(seqs, r.sSeqName, n, r.bIsNuc);
    }
}

std::string PerFilePattern(const std::string& base, const std::string& ext) { return base + "_" + "i" + ext; }

// Writes one export file whose text (with any title asked for it) is made:
// a failure has its box, and Retry writes the same text again. False when
// the user gave the file up.
bool SaveExportFile(const std::string& file, const std::string& text) {
    return GuardStep([&] { SaveSeqText(kExportSource, file, text); }) == StepResult::Done;
}

}  // namespace

const std::vector<std::string>& BatchOutputList() {
    static const std::vector<std::string> list = {
        "MEGA files,*.MEG",       "IntelliGenetics, *.IG",
        "Pearson/FASTA, *.FAS",   "PAML, *.PML",
        "GenBank, *.GB",          "GCG single sequence format, *.GCG",
        "GCG multiple sequence format, *.MSF", "PHYLIP, *.PHY",
        "EMBL, *.EBL",            "DNA Strider, *.STR",
        "Fitch, *.FIT",           "PIR/CODATA, *.PIR",
        "PAUP/NEXUS, *.NEX",      "NBRF, *.NBR"};
    return list;
}

std::int16_t BatchListWriterCode(int position) {
    switch (position) {
        case 0: return static_cast<std::int16_t>(OutFmt::MEGA);
        case 2: return static_cast<std::int16_t>(OutFmt::FASTA);
        case 3: return static_cast<std::int16_t>(OutFmt::PAML);
        case 6: return static_cast<std::int16_t>(OutFmt::MSF);
        case 7: return static_cast<std::int16_t>(OutFmt::PHYLIP);
        case 8: return static_cast<std::int16_t>(OutFmt::EMBL);
        case 12: return static_cast<std::int16_t>(OutFmt::NEXUS);
        default: return -1;
    }
}

bool BatchConvertFiles(const std::vector<std::string>& files, std::int16_t iInFmt, std::int16_t iOutFmt,
                       const std::string& outDir, std::string& failures, const std::string& outExt, bool bIsNuc,
                       const std::string& Seqtype, std::int32_t NameLen, ProgressSink& progress) {
    progress.setRange(0, static_cast<double>(files.size()));
    const bool phylip = iOutFmt == static_cast<std::int16_t>(OutFmt::PHYLIP);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& file = files[i];
        SeqRecords set;
        bool converted = false;
        bool read = false;
        // A file that does not read is listed in the report, not shown one box at a time.
        CatchRunError([&] {
            const std::int16_t code =
                iInFmt == static_cast<std::int16_t>(InFmt::Unknown) ? DetectSeqFileFormat(file) : iInFmt;
            read = ReadSeqFile(file, code, set.sSeq, set.sSeqName, set.lNumSeq, set.lSeqLen, progress);
        });
        if (read) GuardStep([&] {
            const std::string out = AddBackslash(outDir) + FileNamePart(file, false) + outExt;
            if (phylip) {
                // The width chosen in the window serves every file: no question per file.
                WritePhylipInterleaved(out, set.sSeq, set.sSeqName, set.lNumSeq, set.lSeqLen, std::max(NameLen, 1));
                converted = true;
            } else {
                converted = WriteSeqFileByFormat(out, iOutFmt, set.sSeq, set.sSeqName, set.lNumSeq, bIsNuc, Seqtype,
                                                 set.lSeqLen, Seqtype == "AA");
            }
        });
        if (!converted) failures += std::to_string(i) + ". " + file + "\r\n";
        progress.setValue(static_cast<double>(i));
    }
    progress.setValue(0);
    if (failures.empty()) return true;
    failures = "Cannot convert the following files:" + failures;
    return false;
}

std::string ExportExtension(ExportFmt format) {
    static const char* const ext[] = {".fas", ".meg", ".phy", ".paup", ".pml"};
    const auto i = static_cast<std::size_t>(format);
    return i < 5 ? ext[i] : ".fas";
}

std::vector<std::int32_t> ExportSplit(std::int32_t S, std::int32_t F) {
    F = std::clamp(F, 1, std::max(S, 1));
    std::vector<std::int32_t> sizes(static_cast<std::size_t>(F), S / F);
    for (std::int32_t j = 0; j < S % F; ++j) ++sizes[static_cast<std::size_t>(j)];
    return sizes;
}

bool ExportMultiSets(const MultSetData& r, ExportFmt format, std::int32_t F, const std::string& path,
                     std::string& message, ProgressSink& progress) {
    const std::int32_t S = r.lNumSet;
    const std::string ext = ExportExtension(format);
    progress.setRange(0, S);
    if (F <= 1) {
        std::string text;
        for (std::int32_t k = 0; k < S; ++k) {
            text += (k ? "\r\n" : "") + SetText(r, k, format);
            progress.setValue(k);
        }
        progress.setValue(0);
        if (!SaveExportFile(path, text)) {
            message = "Exported no file; writing " + path + " failed.";
            return false;
        }
        message = "Exported one file: " + path + " with " + std::to_string(S) + " data sets.";
        return true;
    }
    const std::string base = FileNamePart(path, true);
    const std::vector<std::int32_t> sizes = ExportSplit(S, F);
    std::int32_t k = 0;
    for (std::size_t j = 0; j < sizes.size(); ++j) {
        const std::string file = base + "_" + std::to_string(j + 1) + ext;
        bool written = false;
        if (sizes.size() == static_cast<std::size_t>(S)) {
            // One set per file goes through the writers with their own questions.
            written = WriteSeqFileByFormat(file, static_cast<std::int16_t>(WriterCode(format)), SetForFile(r, k),
                                           r.sSeqName, r.lNumSeqPerSet, r.bIsNuc, SeqTypeText(r), r.lSetSeqLen[k],
                                           r.Nuc0AA1Cod2 == 1);
            ++k;
        } else {
            std::string text;
            for (std::int32_t m = 0; m < sizes[j]; ++m, ++k) text += (m ? "\r\n" : "") + SetText(r, k, format);
            written = SaveExportFile(file, text);
        }
        if (!written) {
            message = "Exported " + std::to_string(j) + " of " + std::to_string(sizes.size()) +
                      " sequence files named " + PerFilePattern(base, ext) + "; writing " + file + " failed.";
            progress.setValue(0);
            return false;
        }
        progress.setValue(k);
    }
    progress.setValue(0);
    message = "Exported " + std::to_string(sizes.size()) + " sequence files named " + PerFilePattern(base, ext);
    return true;
}

}  // namespace korvi::seqio
