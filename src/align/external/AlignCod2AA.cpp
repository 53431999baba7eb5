/*
 * Turns an aligned protein buffer and the nucleotide sequences of a file into a codon alignment.
 * Cod2AABufferRefusal looks at the proteins alone, so it can run before a file is chosen;
 * AlignNucToAlignedAA then checks the nucleotide record against them, pairs the two by sorted name
 * and places each sequence's codons under its protein. The pairing leans on the unique names that
 * the first check demands. The result is built in a new buffer, and WithCod2AANotes can join the
 * notes gathered on the way to the display text.
 */
#include "align/external/AlignCod2AA.h"

#include <algorithm>
#include <numeric>

#include "sequence/AASeqUtil.h"
#include "sequence/SiteWiseOps.h"

namespace korvi::align {

namespace {

std::optional<Cod2AARefusal> Refuse(std::string text, MsgIcon icon = MsgIcon::Critical) {
    return Cod2AARefusal{std::move(text), icon};
}

// Gives the indexes of the first n names in ascending order and leaves the names where they are:
// {"b", "a", "c"} yields {1, 0, 2}. names must hold at least n entries.
std::vector<std::size_t> ByName(const std::vector<std::string>& names, std::size_t n) {
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return names[a] < names[b]; });
    return order;
}

}  // namespace

std::optional<Cod2AARefusal> Cod2AABufferRefusal(const sequence::SeqBuffer& b) {
    if (b.lNumSeq < 2) return Refuse("You need to have at least two sequences to align.", MsgIcon::Information);
    if (b.sSeqType != "AA")
        return Refuse("The sequences in the buffer should be amino acid sequences, but the sequence type registered "
                      "is " + b.sSeqType +
                      ". If they are amino acid sequences, then please click Sequences|Change Sequence Type");
    if (!b.bAligned) return Refuse("The sequences in the buffer are not aligned.");
    const auto n = static_cast<std::size_t>(b.lNumSeq);
    // Two equal names would make the pairing by sorted name in AlignNucToAlignedAA ambiguous.
    for (std::size_t i = 1; i < n; ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (b.sSeqName[i] == b.sSeqName[j])
                return Refuse("Sequence " + std::to_string(i + 1) + " and sequence " + std::to_string(j + 1) +
                              " have the same name. This function requires all sequences have unique names.");
    for (std::size_t i = 0; i < n; ++i) {
        // Only the first "*" needs a look: if it stands in the last column, none precedes it. With
        // lSeqLen 10, index 9 gives 10 < 10 and passes, while index 8 gives 9 < 10 and is refused
        // as position 9. The test is against the alignment's width, so a "*" followed by nothing
        // but gaps is refused as well.
        const std::size_t p = b.sSeq[i].find('*');
        if (p != std::string::npos && p + 1 < static_cast<std::size_t>(b.lSeqLen))
            return Refuse("Sequence " + b.sSeqName[i] + " contains embedded stop codon(s) at position " +
                              std::to_string(p + 1) +
                              ". Such a sequence indicates either a poorly sequenced gene or a pseudogene that is "
                              "inappropriate to guide the alignment of nucleotide sequences. Please align nucleotide "
                              "sequences directly.",
                          MsgIcon::Information);
    }
    // A separate pass, so a stop codon in any sequence is reported ahead of an unresolved residue
    // in an earlier one. Here the last column is not exempt.
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t p = b.sSeq[i].find('?');
        if (p != std::string::npos)
            return Refuse("Sequence " + b.sSeqName[i] + " contains unresolved codon at position " +
                              std::to_string(p + 1) +
                              ". Such a sequence indicates a poorly sequenced gene that is inappropriate to guide the "
                              "alignment of nucleotide sequences. Please align nucleotide sequences directly.",
                          MsgIcon::Information);
    }
    return std::nullopt;
}

std::string Cod2AAExplanation() {
    return "You are going to read in protein-coding nucleotide sequences to be aligned against amino acid sequences "
           "in the buffer. If the operation is successful, then the aligned nucleotide sequences will replace the "
           "amino acid sequences in the buffer.\r\n\r\nThere are a few requirements for this operation to be "
           "successful:\r\n1. The sequence names for the nucleotide sequences should match those for the amino acid "
           "sequences.\r\n2. The amino acid sequences in the buffer were originally translated from the nucleotide "
           "sequences.\r\n3. The unresolved codons, if any, in the nucleotide sequences should have already been "
           "deleted.\r\n\r\nDo you wish to proceed?";
}

Cod2AAResult AlignNucToAlignedAA(const sequence::SeqBuffer& protein, sequence::SeqBuffer nuc,
                                 const std::string& file, const std::array<char, 64>& AAByCodon) {
    Cod2AAResult result;
    if (nuc.lNumSeq < 1 || nuc.sSeqName.empty() || nuc.sSeqName[0].empty() || nuc.lSeqLen == 0) {
        result.refusal = Refuse("The file " + file + " has not been read in successfully. Please check the file.");
        return result;
    }
    if (nuc.sSeqType == "AA" || nuc.sSeqType == "Binary") {
        result.refusal = Refuse(
            "The file " + file + " was read as " + (nuc.sSeqType == "AA" ? "amino acid" : "binary") +
            " sequences. Aligning the amino acid sequences in the buffer needs a nucleotide file of the "
            "protein-coding sequences that translate to them. If the file holds such sequences, please read it "
            "again and choose \"Protein-coding Nuc. Seq.\" as its sequence type.");
        return result;
    }
    // Only the second sequence is searched for dots, and the count is tested first because sSeq[1]
    // need not exist. This has to come before the placement loop, which reads the codons from
    // nuc.sSeq.
    if (nuc.lNumSeq >= 2 && nuc.sSeq[1].find('.') != std::string::npos)
        sequence::DotsToFirstSeqStr(nuc.sSeq, nuc.lNumSeq, nuc.lSeqLen);
    // From here on one n serves both records, so the counts must agree before ByName and the loops
    // index either of them.
    if (nuc.lNumSeq != protein.lNumSeq) {
        result.refusal = Refuse(
            "The number of the nucleotide sequences does not match the number of amino acid sequences in the "
            "buffer.\r\n\r\nNumber of nucleotide sequences: " + std::to_string(nuc.lNumSeq) +
            "\r\nNumber of amino acid sequences in buffer: " + std::to_string(protein.lNumSeq));
        return result;
    }
    const auto n = static_cast<std::size_t>(nuc.lNumSeq);
    // Equal ranks in the two orders make a pair. With nucleotide names {b, a} and protein names
    // {a, b}, nucOrder is {1, 0} and aaOrder is {0, 1}, so rank 0 joins nucleotide 1 to protein 0.
    const std::vector<std::size_t> aaOrder = ByName(protein.sSeqName, n), nucOrder = ByName(nuc.sSeqName, n);
    // With unique protein names this also catches a name repeated in the file: {a, a} against {a,
    // b} differs at rank 1.
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& nucName = nuc.sSeqName[nucOrder[i]];
        const std::string& aaName = protein.sSeqName[aaOrder[i]];
        if (nucName != aaName) {
            result.refusal = Refuse(
                "The names of the nucleotide sequences do not match those of amino acid sequences in the "
                "buffer.\r\n\r\nNucleotide sequence name: " + nucName + "\r\nAmino acid sequence name: " + aaName);
            return result;
        }
    }
    // Copying the proteins carries over the fields that are not set below. lSeqLen restarts at 0
    // so that the maximum in the loop is taken over the codon rows alone.
    sequence::SeqBuffer out = protein;
    out.lSeqLen = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Rows and names are written at k, the index in the file; writing them at i would leave
        // them sorted by name.
        const std::size_t k = nucOrder[i];
        const std::string& aa = protein.sSeq[aaOrder[i]];
        std::string aligned = sequence::AlignCodonsToAA(nuc.sSeq[k], nuc.sSeqName[k], aa,
                                                        static_cast<std::int32_t>(aa.size()), result.notes, AAByCodon);
        out.lSeqLen = std::max(out.lSeqLen, static_cast<std::int32_t>(aligned.size()));
        out.sSeq[k] = std::move(aligned);
        out.sSeqName[k] = nuc.sSeqName[k];
    }
    out.bAligned = true;
    out.iReadingFrame = 1;
    out.sSeqType = nuc.sSeqType;
    out.bIsRNA = nuc.bIsRNA;
    result.buffer = std::move(out);
    return result;
}

std::string WithCod2AANotes(const std::string& view, const std::string& notes) {
    if (notes.empty()) return view;
    return "A descriptive message is appended at the end of display.\r\n\r\n" + view +
           "\r\n\r\nPlease check the following ORIGINAL sequence(s):\r\n\r\n" + notes;
}

}  // namespace korvi::align
