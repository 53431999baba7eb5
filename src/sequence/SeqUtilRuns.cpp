/*
 * Guards the buffer commands, so that the counting and isoelectric-point routines start only when
 * there are sequences to work on. Both commands ask BufferHoldsSequences first, which shows its
 * own message. After that the buffer's alignment flag picks the direction of counting, and the
 * number of chosen proteins picks the form of the report.
 */
#include "sequence/SeqUtilRuns.h"

#include "numeric/Matrix.h"
#include "sequence/ProteinIE.h"
#include "sequence/SiteFreq.h"

namespace korvi::sequence {

namespace {

bool BufferHoldsSequences(const SeqBuffer& buffer) {
    if (buffer.lNumSeq > 0) return true;
    host().message("There are no sequences in the buffer. Please open a sequence file first.", MsgButtons::OK,
                   MsgIcon::Information);
    return false;
}

}  // namespace

bool RunSiteNucFreq(const SeqBuffer& buffer, std::string& sOut, ProgressSink& progress) {
    if (!BufferHoldsSequences(buffer)) return false;
    numeric::Matrix freq;
    // Only aligned data have columns to compare, so lSeqLen is used here alone; unaligned
    // sequences are lined up by their last character instead.
    if (buffer.bAligned) {
        SiteNucFreqFrom5End(buffer.sSeq, buffer.lNumSeq, buffer.lSeqLen, freq, sOut, progress);
        return true;
    }
    if (host().message("This function is for site-specific nucleotide frequencies from the 3' end. Proceed?",
                       MsgButtons::YesNo, MsgIcon::Question) != MsgResult::Yes)
        return false;
    SiteNucFreqFrom3End(buffer.sSeq, buffer.lNumSeq, freq, sOut, progress);
    return true;
}

bool RunProteinIE(const SeqBuffer& buffer, const std::vector<std::int32_t>& chosen, std::int32_t minLength,
                  std::string& sOut, ProgressSink& progress) {
    if (!BufferHoldsSequences(buffer)) return false;
    std::vector<std::string> seqs, names;
    for (std::int32_t i : chosen) {
        // Stops at the first bad index, before the buffer is read with it. The message counts from
        // 1: index 4 in a buffer of 4 is reported as sequence 5.
        if (i < 0 || i >= buffer.lNumSeq) {
            host().message("The chosen sequence " + std::to_string(i + 1) + " is not in the buffer.", MsgButtons::OK,
                           MsgIcon::Exclamation);
            return false;
        }
        seqs.push_back(buffer.sSeq[i]);
        names.push_back(buffer.sSeqName[i]);
    }
    if (seqs.empty()) {
        host().message("Please choose at least one sequence.", MsgButtons::OK, MsgIcon::Information);
        return false;
    }
    // A single protein is reported whatever its length, because minLength goes only to the table
    // of several.
    if (seqs.size() == 1) return ProteinIEReport(seqs[0], sOut);
    std::vector<double> points;
    std::int32_t used = 0;
    return ProteinIEAll(seqs, names, static_cast<std::int32_t>(seqs.size()), points, sOut, minLength, used, progress);
}

}  // namespace korvi::sequence
