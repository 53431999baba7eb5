/*
 * Offers residue frequencies as a starting point, checks whether new sequences may join the loaded
 * ones, and stores randomly drawn sequences in the buffer. RandomSeqStart takes the kind and the
 * frequencies from the buffer, and the caller hands both, possibly changed, to StoreRandomSeqs.
 * StoreRandomSeqs does not compare kinds itself, so RandomSeqAppendProblem has to be asked before
 * appending.
 */
#include "sequence/editing/RandomSeqs.h"

#include "foundation/RaiseError.h"
#include "sequence/SeqUtil.h"

namespace korvi::sequence {

namespace {

// A residue's position in these strings is its index in dblFreq.
const char* const kNucOrder = "ACGU";
const char* const kAAOrder = "ARNDCQEGHILKMFPSTWYV";

}  // namespace

void RandomSeqStart(const SeqBuffer& buffer, bool& bIsNucSeq, std::vector<double>& dblFreq) {
    bIsNucSeq = buffer.sSeqType != "AA";
    const std::string order = bIsNucSeq ? kNucOrder : kAAOrder;
    std::vector<double> counts(order.size(), 0.0);
    double total = 0;
    for (std::int32_t i = 0; i < buffer.lNumSeq && i < static_cast<std::int32_t>(buffer.sSeq.size()); ++i)
        for (const char c : buffer.sSeq[i])
            if (const auto k = order.find(c); k != std::string::npos) {
                counts[k] += 1;
                total += 1;
            }
    // Equal shares stand when nothing was counted, which also avoids a division by zero below.
    dblFreq.assign(order.size(), 1.0 / static_cast<double>(order.size()));
    if (total > 0)
        for (std::size_t k = 0; k < order.size(); ++k) dblFreq[k] = counts[k] / total;
}

std::string RandomSeqAppendProblem(const SeqBuffer& buffer, bool bIsNucSeq, bool bAddToExisting) {
    if (!bAddToExisting || buffer.lNumSeq == 0) return "";
    const bool loadedAA = buffer.sSeqType == "AA";
    // True when both sides are amino acids or both are nucleotides.
    if (loadedAA == !bIsNucSeq) return "";
    return loadedAA ? "Random nucleotide sequences cannot be added to amino acid sequences."
                    : "Random amino acid sequences cannot be added to nucleotide sequences.";
}

void StoreRandomSeqs(SeqBuffer& buffer, std::int32_t lNumSeq, bool bSeqLenSameAsInput, std::int32_t lSeqLen,
                     bool bIsNucSeq, const std::vector<double>& dblFreq, bool bAddToExisting) {
    if (lNumSeq < 1) RaiseError(errnum::InvalidCall, "StoreRandomSeqs");
    // The loaded lengths must be read before the buffer is cut down below, since replacing drops
    // those sequences. In that mode lNumSeq may not exceed the loaded sequences, or at() throws.
    std::vector<std::int32_t> lengths(static_cast<std::size_t>(lNumSeq), lSeqLen);
    if (bSeqLenSameAsInput)
        for (std::int32_t i = 0; i < lNumSeq; ++i)
            lengths[i] = static_cast<std::int32_t>(buffer.sSeq.at(static_cast<std::size_t>(i)).size());
    std::vector<std::string> made;
    RandomSeqFromFreq(lNumSeq, lengths, bIsNucSeq, dblFreq, made);
    const std::int32_t kept = bAddToExisting ? buffer.lNumSeq : 0;
    // With kept 0 this empties the buffer; otherwise it leaves the first lNumSeq entries of both
    // lists, so names and sequences stay paired.
    buffer.sSeq.resize(static_cast<std::size_t>(kept));
    buffer.sSeqName.resize(static_cast<std::size_t>(kept));
    for (std::int32_t j = 0; j < lNumSeq; ++j) {
        buffer.sSeq.push_back(std::move(made[j]));
        // Numbering goes on from the kept sequences: with 3 kept, the first new one is RndSeq4.
        buffer.sSeqName.push_back("RndSeq" + std::to_string(kept + j + 1));
    }
    buffer.lNumSeq = kept + lNumSeq;
    if (!bSeqLenSameAsInput) buffer.lSeqLen = lSeqLen;
    buffer.bIsRNA = bIsNucSeq;
    // Has to follow the update of lNumSeq, so that kept and new sequences are compared together.
    buffer.bAligned = SeqsAreAligned(buffer, buffer.lNumSeq);
    buffer.iReadingFrame = 0;
    buffer.sSeqType = bIsNucSeq ? "NonProtein" : "AA";
}

}  // namespace korvi::sequence
