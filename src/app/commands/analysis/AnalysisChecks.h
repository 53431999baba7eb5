#pragma once
// The checks of the loaded buffer that the analysis commands share. Each
// check shows its message in a box with OK and returns false when the buffer
// fails it; nothing else changes. A handler tests its checks in its own
// order and ends at the first false:
//
//     if (!CheckAligned(b) || !CheckHasSequences(b)) return;
//
// Wordings of a single command go through Decline.

#include <string>

#include "foundation/Host.h"

namespace korvi::sequence {
struct SeqBuffer;
}

namespace korvi::app {

class AnalysisRun;

// "Please read a sequence file first." when no sequence is loaded.
bool CheckHasSequences(const sequence::SeqBuffer& b);
// "The sequences are not aligned. Operation aborted." (no icon).
bool CheckAligned(const sequence::SeqBuffer& b);
// Two sequences at least, for the commands that compare sequence pairs.
bool CheckHasPairs(const sequence::SeqBuffer& b);
// Three sequences at least, for a tree.
bool CheckEnoughForTree(const sequence::SeqBuffer& b);
// Codon data needed: refuses amino acids, with the amino-acid message.
bool CheckCodonNotAminoAcid(const sequence::SeqBuffer& b);
// Codon data needed: refuses non-protein-coding data.
bool CheckCodonNotNonProtein(const sequence::SeqBuffer& b);
// Codon data needed, one test for both kinds (no icon).
bool CheckCodingNucleotide(const sequence::SeqBuffer& b);
// Codon data needed, judged by the genetic code: without one, the
// amino-acid or the non-protein-coding message.
bool CheckGeneticCodeSet(const sequence::SeqBuffer& b);
// Amino-acid data needed.
bool CheckAminoAcid(const sequence::SeqBuffer& b);
// Nucleotide data needed: amino acids are shown in the display, then refused.
bool CheckNotAminoAcid(const sequence::SeqBuffer& b, AnalysisRun& run);
// No sequence to test the clock on.
bool CheckHasSequencesForClock(const sequence::SeqBuffer& b);

// True when the input file holds observed and reconstructed ancestral
// sequences: its extension is "RST" or "MP", in any case.
bool AncestralInputLoaded();

// A Yes/No question without icon: true when the user answered Yes.
bool Agrees(const std::string& question, const std::string& title = "KORVI");

// Declines the command: shows its own sentence why (OK button) and returns
// false. (A refusal raised as an error is korvi::Refuse.)
bool Decline(const std::string& message, MsgIcon icon = MsgIcon::Information, const std::string& title = "KORVI");
// A command's own check: true when the condition holds, else its refusal.
bool Require(bool condition, const std::string& message, MsgIcon icon = MsgIcon::Information);

}  // namespace korvi::app
