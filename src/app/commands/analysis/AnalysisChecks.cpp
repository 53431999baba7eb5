#include "app/commands/analysis/AnalysisChecks.h"

#include "app/commands/analysis/AnalysisFrame.h"
#include "foundation/StrUtil.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "sequence/GenCode.h"
#include "sequence/SeqBuffer.h"
#include "sequence/SeqUtilDepend.h"

namespace korvi::app {

namespace {

const char kAminoAcidNotCodon[] =
    "The sequences were marked as amino acid sequences and therefore inappropriate for this operation. If they "
    "really are codon sequences, please click 'Seq|Change Seq. Type' to change.";
const char kNonProteinNotCodon[] =
    "The sequences were marked as non-protein-coding sequences and therefore inappropriate for this operation. If "
    "they really are codon sequences, please click 'Seq|Change Seq. Type' to change.";

}  // namespace

bool Require(bool condition, const std::string& message, MsgIcon icon) {
    return condition || Decline(message, icon);
}

bool AncestralInputLoaded() { return sequence::IsAncestralFileName(seqio::sSeqFile()); }

bool Agrees(const std::string& question, const std::string& title) {
    return host().message(question, MsgButtons::YesNo, MsgIcon::None, title) == MsgResult::Yes;
}

bool Decline(const std::string& message, MsgIcon icon, const std::string& title) {
    host().message(message, MsgButtons::OK, icon, title);
    return false;
}

bool CheckHasSequences(const sequence::SeqBuffer& b) {
    return Require(b.lNumSeq > 0, "Please read a sequence file first.", MsgIcon::Information);
}

bool CheckAligned(const sequence::SeqBuffer& b) {
    return Require(b.bAligned, "The sequences are not aligned. Operation aborted.", MsgIcon::None);
}

bool CheckHasPairs(const sequence::SeqBuffer& b) {
    return Require(b.lNumSeq >= 2, "At least two sequences are needed to compare sequence pairs.",
                   MsgIcon::Information);
}

bool CheckEnoughForTree(const sequence::SeqBuffer& b) {
    return Require(b.lNumSeq >= 3, "You must have at least three sequences to make a tree.", MsgIcon::Information);
}

bool CheckCodonNotAminoAcid(const sequence::SeqBuffer& b) {
    return Require(b.sSeqType != "AA", kAminoAcidNotCodon, MsgIcon::Information);
}

bool CheckCodonNotNonProtein(const sequence::SeqBuffer& b) {
    return Require(b.sSeqType != "NonProtein", kNonProteinNotCodon, MsgIcon::Information);
}

bool CheckCodingNucleotide(const sequence::SeqBuffer& b) {
    return Require(b.sSeqType != "AA" && b.sSeqType != "NonProtein",
                  "The sequences are not designated as coding nucleotide sequences. Operation aborted.",
                  MsgIcon::None);
}

bool CheckGeneticCodeSet(const sequence::SeqBuffer& b) {
    if (sequence::tGenCode().lTransTableID != 0) return true;
    return Decline(b.sSeqType == "AA" ? kAminoAcidNotCodon : kNonProteinNotCodon, MsgIcon::Information);
}

bool CheckAminoAcid(const sequence::SeqBuffer& b) {
    return Require(b.sSeqType == "AA",
                  "The sequences are not amino acid sequences and therefore inappropriate for this operation. If "
                  "they really are amino acid sequences, please click 'Seq|Change Seq. Type' to change.",
                  MsgIcon::Information);
}

bool CheckNotAminoAcid(const sequence::SeqBuffer& b, AnalysisRun& run) {
    if (b.sSeqType != "AA") return true;
    run.showSeqBuffer();
    return Decline("You are currently working on amino acid sequences. Please choose options relevant to amino acid "
                   "sequences.",
                   MsgIcon::Information, "Warning!");
}

bool CheckHasSequencesForClock(const sequence::SeqBuffer& b) {
    return Require(b.lNumSeq > 0, "There is no sequence to test the molecular clock hypothesis.",
                  MsgIcon::Information);
}

}  // namespace korvi::app
