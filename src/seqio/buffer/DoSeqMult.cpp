/*
 * Runs one chosen job over a record of sequence sets. DoSeqMult first settles the jobs that have
 * nothing to do, then refuses records it cannot use, and hands the rest to a helper here or
 * straight to an analysis window. Report text travels back in sOut and the reason for a failure in
 * sError; a false return with an emptied sError means there is nothing left to report.
 * Concatenation ends differently: its result is installed in the sequence buffer, and the record
 * is cleared after that.
 */
#include "seqio/buffer/DoSeqMult.h"

#include <algorithm>

#include "foundation/LineBreak.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/clsIni.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "seqio/buffer/PostProcess.h"
#include "seqio/buffer/mBatch.h"
#include "seqio/formats/SeqText.h"
#include "sequence/SeqBuffer.h"

namespace korvi::seqio {

namespace {

// lOption picks the file extension here and, through a cast, the export format further down, so
// the order of ext has to agree with the order of ExportFmt. An option of 2 gives "Phy"; a value
// outside 0 to 4 gives an empty extension instead of reading past the array.
bool SaveSets(BufferWindow& window, MultSetData& r, const MultJobChoice& choice, std::string& sError) {
    static const char* const ext[] = {"Fas", "Meg", "Phy", "Nexus", "PML"};
    const std::string extension = choice.lOption >= 0 && choice.lOption <= 4 ? ext[choice.lOption] : "";
    // A count below 1 is raised to 1, so the export is asked for at least one file. With 3 the
    // user is told beforehand of MyNewFile_1 to MyNewFile_3; with 1 that notice is skipped.
    const std::int32_t files = std::max<std::int32_t>(LeadingInt(choice.sOption), 1);
    if (files > 1) {
        Inform("You have chosen to save " + std::to_string(r.lNumSet) + " sets of sequences to " +
               std::to_string(files) + " files. You will choose an output file name, e.g., MyNewFile." + extension +
               " and KORVI will save your sequences to MyNewFile_i." + extension + ", where i is {1, 2, ... " +
               std::to_string(files) + "}");
    }
    const std::string path = FileDialogPick("Save to file...", extension, 2, oIni().DefaultSaveDir(), "");
    // No path means the dialog was given up, which counts as a cancel: sError is emptied so that
    // no stale reason is reported.
    if (path.empty()) {
        sError.clear();
        return false;
    }
    std::string message;
    const bool written = ExportMultiSets(r, static_cast<ExportFmt>(choice.lOption), files, path, message,
                                         window.progress());
    // The export's message is shown on success and on failure alike; a failure also hands it to
    // the caller through sError.
    Inform(message);
    if (!written) sError = message;
    return written;
}

// Codon sets may be measured as nucleotides (aligned sets) or aligned as
// nucleotides (unaligned sets): the user decides.
bool Saturation(MultSetWindows& windows, const MultSetData& r, std::string& sOut, std::string& sError) {
    // The refusal is told to the user right here, so sError is emptied to keep the caller from
    // reporting it again.
    if (!r.bAligned) {
        Inform("Sequences are not aligned.");
        sError.clear();
        return false;
    }
    const std::vector<std::string>& first = SetSeqs(r, 0);
    const bool bHasGap = std::any_of(first.begin(), first.end(),
                                     [](const std::string& s) { return s.find('-') != std::string::npos; });
    if (windows.DoSubSaturMult(bHasGap, r.Nuc0AA1Cod2 == 1, sOut)) return true;
    sError.clear();  // the window was closed: nothing to report
    return false;
}

// Gives the kind of distance to compute: 0 nucleotide, 1 amino acid, 2 codon. Kinds 0 and 1 pass
// through without a question. Codon sets prompt the user, with a text that depends on whether the
// sets still need pairwise alignment.
std::int16_t DistanceKind(const MultSetData& r) {
    if (r.Nuc0AA1Cod2 != 2) return static_cast<std::int16_t>(r.Nuc0AA1Cod2);
    const std::string question =
        r.bAligned
            ? std::string("The sequences in KORVI are codon sequences. Do you wish to treat them as nucleotide "
                          "sequences (with nucleotide-based substitution models which tend to produce better trees "
                          "than with codon-based models) or codon sequences (with distances based on "
                          "synonymous/nonsynonymous substitutions)?") +
                  kCrLf + kCrLf + "No for nucleotide-based distances" + kCrLf + "Yes for codon-based distances"
            : UnalignedCodonQuestion();
    const MsgResult answer = host().message(question, MsgButtons::YesNo, MsgIcon::None, "Warning");
    // Only an explicit No changes codon sets to nucleotide treatment; whatever else the message
    // box returns keeps them as codons.
    return answer == MsgResult::No ? 0 : 2;
}

// The error of a distance window that built no trees: none when it was
// closed without a run (a value it refused, then Cancel), which is no error.
std::string DistanceRunError(const std::string& where, const std::string& reason) {
    return reason.empty() ? std::string() : where + kCrLf + reason;
}

// Unaligned sets: every pair of each set aligned with the scheme the user
// chooses, which heads the report.
bool UnalignedDistanceTrees(MultSetWindows& windows, std::int16_t kind, std::string& sOut, std::string& sError) {
    PairwiseScheme scheme;
    if (!windows.GetAlnParam(kind, scheme)) {
        sError = "Error in frmPairwiseAlnParam.GetAlnParam";
        return false;
    }
    std::string reason;
    if (!windows.RunDistUnalignMult(kind, scheme, sOut, reason)) {
        sError = DistanceRunError("Error in frmDistOpt.RunDistUnaligned", reason);
        return false;
    }
    // The scheme is put in front after the run, because the run itself fills sOut with the report.
    sOut = "[1] Scoring scheme: " + kCrLf + "Gap open penalty      = " + std::to_string(scheme.lGapOpen) + kCrLf +
           "Gap extension penalty = " + std::to_string(scheme.lGapExtend) + kCrLf +
           "Match-mismatch matrix = " + scheme.sScoreMatName + kCrLf + kCrLf + kCrLf + sOut;
    return true;
}

// The kind is settled before the sets are split by alignment, since both branches need it.
// bTreeOnly reaches the aligned run alone; unaligned sets first go through the scoring-scheme
// window.
bool DistanceTrees(MultSetWindows& windows, const MultSetData& r, const MultJobChoice& choice, std::string& sOut,
                   std::string& sError) {
    const std::int16_t kind = DistanceKind(r);
    if (!r.bAligned) return UnalignedDistanceTrees(windows, kind, sOut, sError);
    std::string reason;
    if (windows.RunDistAlignMult(kind, choice.bTreeOnly, sOut, reason)) return true;
    sError = DistanceRunError("Error in frmDistOpt.RunDistAlignMult", reason);
    return false;
}

// Every sequence becomes its counterparts of all sets joined in set order.
bool Concatenate(BufferWindow& window, MultSetData& r, std::string& sOut, std::string& sError) {
    if (!r.bAligned) {
        Inform("Sequences are not aligned.");
        sError = "Sequences are not aligned.";
        return false;
    }
    // The result is built in a local buffer, so giving up before the install leaves the record's
    // sets in place.
    sequence::SeqBuffer joined;
    joined.lNumSeq = r.lNumSeqPerSet;
    joined.sSeqName.assign(r.sSeqName.begin(), r.sSeqName.begin() + r.lNumSeqPerSet);
    joined.sSeq.resize(static_cast<std::size_t>(r.lNumSeqPerSet));
    // Sequence i of each set is appended to joined sequence i, so the sets must list their
    // sequences in the same order; the names come from the first set's share of sSeqName. For
    // example, sets {ACG, ACT} and {TT, TA} become {ACGTT, ACTTA}.
    for (std::int32_t k = 0; k < r.lNumSet; ++k) {
        const std::vector<std::string>& set = SetSeqs(r, k);
        for (std::int32_t i = 0; i < r.lNumSeqPerSet; ++i) joined.sSeq[i] += set[i];
    }
    // The sets are aligned, so the first joined sequence gives the length for all of them; 0
    // covers a record without sequences.
    joined.lSeqLen = joined.sSeq.empty() ? 0 : static_cast<std::int32_t>(joined.sSeq[0].size());
    joined.bAligned = true;
    joined.bIsRNA = r.bIsNuc;
    PostProcessSwitches sw;
    sw.bCheckAligned = sw.bAskSeqType = sw.bShowBuffer = sw.bStatusBar = true;
    PreparedLoad prepared;
    // This step can be cancelled, so it comes before the install and before the record is cleared.
    if (PrepareLoadedSeqs(window, joined, sw, nullptr, {}, prepared) == PostProcessResult::Cancelled) {
        sError = "Operation cancelled.";
        return false;
    }
    // The counts are read here because joined is moved away by the install that follows.
    sOut = "The new data in KORVI has " + std::to_string(joined.lNumSeq) + " sequences each of length " +
           std::to_string(joined.lSeqLen) + kCrLf +
           "You may click 'Sequences|View sequences' to view the aligned sequences." + kCrLf +
           "You may need to click 'Tools|Options' to specify the maximum sequence length.";
    InstallLoadedBuffer(window, std::move(joined), sw, prepared, 0, {});
    ClearDataSets(r);
    return true;
}

}  // namespace

// Only supplies the text; the caller interprets the answer, as DistanceKind does by turning No
// into kind 0. To follow the formula with numbers: AAA codes for lysine and CAA for glutamine, B
// is 1 and ND is 1, so S(AAA,CAA) = 1 - 1 = 0, while S(AAG,CAA) = 1 - 2 = -1.
std::string UnalignedCodonQuestion() {
    return std::string("The sequences in KORVI are unaligned codon sequences. They will be pairwise aligned with a 64 "
                       "by 64 substitution score matrix (S) which combines Blosum62 matrix (B) and a matrix of "
                       "nucleotide differences between two codons.") +
           kCrLf + kCrLf +
           "For example, S(codon1,codon2) = B(aa1,aa2) \xE2\x80\x93 ND(codon1,codon2), where aa1 and aa2 are the amino "
           "acids corresponding to codon1 and codon2, B(aa1,aa2) is the BLOSUM62 score between aa1 and aa2, and "
           "ND(codon1,codon2) is the number of nucleotides differing between the two codons, e.g., ND(AAA,CAA) = 1, "
           "ND(AAG,CAA) = 2, and so on. Codon-based alignment ensures that all indels will be of length 3 or "
           "multiples of 3. If you suspect the presence of ambiguous codes or any frameshifting substitutions in the "
           "sequences, click 'No' so that sequences will be aligned as nucleotide sequences instead of codon "
           "sequences." +
           kCrLf + kCrLf + "Click Yes to align as codon sequences (better and faster, but assume fully resolved sequences)" +
           kCrLf + "Click No to align as nucleotide sequences";
}

bool DoSeqMult(BufferWindow& window, MultSetWindows& windows, MultSetData& r, const MultJobChoice& choice,
               std::string& sOut, std::string& sError) {
    const auto job = static_cast<MultJob>(choice.DoWhat);
    // These jobs count as finished without any work: sOut and sError stay as the caller passed
    // them, and the record is not even checked.
    if (job == MultJob::Clock || job == MultJob::Dating || job == MultJob::BestModel) return true;
    if (job == MultJob::External && r.lNumSet < 1) {
        Inform("You have not read in a sequence file yet. Open a sequence file first.");
        return false;
    }
    // The set number counts from 1, so it can go into the message as it is, and a result of 0 or
    // less lets the job go on.
    if (const std::int32_t empty = FirstEmptySet(r); empty > 0) {
        sError = "Data set " + std::to_string(empty) + " holds no sequences.";
        return false;
    }
    const bool aminoAcids = r.Nuc0AA1Cod2 == 1;
    switch (job) {
        case MultJob::Convert: return SaveSets(window, r, choice, sError);
        case MultJob::DistanceTrees: return DistanceTrees(windows, r, choice, sOut, sError);
        case MultJob::ParsimonyOrAlign:
            // The same job code has two meanings: unaligned sets go to an external aligner,
            // aligned ones to parsimony. For the aligner sOption names the program, and lOption 2
            // asks for codon sets to be aligned through their translations.
            if (!r.bAligned)
                return windows.ExternalAlignProg(r.Nuc0AA1Cod2, choice.sOption, choice.lOption == 2, sError);
            if (aminoAcids) {
                Inform("This maximum parsimony function work with only nucleotide sequences at present. You may "
                       "choose 'Run external programs' at the buttom of the list.");
                return false;
            }
            if (windows.DoMPTreeMult(sOut)) return true;
            sError.clear();  // the window was closed: nothing to report
            return false;
        case MultJob::LikelihoodTrees:
            if (aminoAcids) {
                Inform("This maximum likelihood function work with only nucleotide sequences at present.");
                return false;
            }
            if (windows.DoDNAMLMult(sOut)) return true;
            sError.clear();  // the window was closed: nothing to report
            return false;
        case MultJob::Saturation: return Saturation(windows, r, sOut, sError);
        case MultJob::Concatenate: return Concatenate(window, r, sOut, sError);
        case MultJob::External:
            // RunExternal leaves sOut untouched when a program hands back no text, so it is
            // emptied first; otherwise an older report would pass for a new result in the test
            // below.
            sError.clear();
            sOut.clear();
            if (!windows.RunExternal(sOut)) {
                Inform("RunExternal function failed.");
                return false;
            }
            // A program window closed unrun, or after the user stopped its
            // run, hands back nothing: the display keeps what it showed.
            return !sOut.empty();
        // An unknown job code is treated like a job with nothing to do.
        default: return true;
    }
}

}  // namespace korvi::seqio
