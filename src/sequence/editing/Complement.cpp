/*
 * Reverse-complements chosen sequences of a nucleotide buffer in place; ComplementProblem is the
 * check for amino acids, which ComplementChosen does not repeat.
 */
#include "sequence/editing/Complement.h"

#include "foundation/RaiseError.h"
#include "sequence/ReverseComplement.h"

namespace korvi::sequence {

std::string ComplementProblem(const SeqBuffer& buffer) {
    if (buffer.sSeqType == "AA")
        return "Amino acid sequences have no complementary sequences. Please work on nucleotide sequences.";
    return "";
}

std::int32_t ChosenSeqIndex(const std::string& item, std::int32_t lNumSeq) {
    const std::size_t dot = item.find('.');
    const std::string number = item.substr(0, dot);
    // Nine digits at most keep std::stoi within 32 bits. "007. name" gives "007", then index 6;
    // "0. x" gives -1 and is refused below. An item without a dot is read whole.
    if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos) return -1;
    const std::int32_t index = std::stoi(number) - 1;
    return index >= 0 && index < lNumSeq ? index : -1;
}

void ComplementChosen(SeqBuffer& buffer, const std::vector<std::int32_t>& indices) {
    for (const std::int32_t i : indices) {
        if (i < 0 || i >= buffer.lNumSeq) RaiseError(errnum::SubscriptOutOfRange, "ComplementChosen");
        buffer.sSeq[static_cast<std::size_t>(i)] = ReverseComplementStr(buffer.sSeq[static_cast<std::size_t>(i)]);
    }
}

}  // namespace korvi::sequence
