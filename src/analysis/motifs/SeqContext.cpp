/*
 * Cuts out the stretches around non-initiating AUGs or around a motif, writes them to two FASTA
 * files and returns a report. Both extractions run through RunContexts and differ in the callback
 * that decides whether a sequence takes part and may blank its first letter. CutContexts adds the
 * records of one sequence after another to a shared ContextRecords. The files are written only
 * when the loop is through, and SavedParts then turns the same records into text.
 */
#include "analysis/motifs/SeqContext.h"

#include "foundation/CancelRequest.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/PatternSearch.h"
#include "foundation/RaiseError.h"
#include "seqio/formats/ReadSeqFasta.h"

namespace korvi::motifs {

namespace {

// What a run gathers over the sequences. firstSeq and firstName run in parallel, as do otherSeq
// and otherName, so a record and its name must be added together.
struct ContextRecords {
    std::vector<std::string> firstSeq, firstName, otherSeq, otherName;
    // The occurrences too close to the 5' and 3' ends, one line each.
    std::string fivePrime, threePrime;
};

// Cuts the contexts of one sequence: `searched` is the sequence as searched
// (its first letter masked or not), `seq` as stored.
void CutContexts(std::size_t index, const std::string& seq, const std::string& searched, const std::string& name,
                 const std::string& pattern, std::int32_t Left, std::int32_t Right, ContextRecords& r) {
    // Positions count from 0, and both end loops below rely on them rising: once one hit has room
    // on the left, so do the later ones.
    const std::vector<std::ptrdiff_t> hits = KMPFindAll(searched, pattern);
    const auto Lm = static_cast<std::ptrdiff_t>(pattern.size()), N = static_cast<std::ptrdiff_t>(seq.size());
    const auto h = static_cast<std::ptrdiff_t>(hits.size());
    const std::string head = std::to_string(index) + " " + name + " ";
    std::ptrdiff_t F = 0;
    // A hit needs Left letters before it: with Left 5, a hit at 4 goes to the list and one at 5
    // has its full flank. A hit refused here is not looked at for the 3' end.
    for (; F < h && hits[static_cast<std::size_t>(F)] < Left; ++F)
        r.fivePrime += head + std::to_string(hits[static_cast<std::size_t>(F)]) + "\n";
    if (F == h) return;
    std::ptrdiff_t G = h - 1;
    // Runs backwards from the last hit, so the 3' list of a sequence has its highest position
    // first. With a motif of 3 letters, Right 5 and a sequence of 20, a hit at 12 just fits (12 +
    // 3 + 5 = 20) and one at 13 does not.
    for (; G >= F && hits[static_cast<std::size_t>(G)] + Lm + Right > N; --G)
        r.threePrime += head + std::to_string(hits[static_cast<std::size_t>(G)] + 1) + " " + std::to_string(N) + "\n";
    if (G < F) return;
    const auto context = [&](std::ptrdiff_t k) {
        return seq.substr(static_cast<std::size_t>(hits[static_cast<std::size_t>(k)] - Left),
                          static_cast<std::size_t>(Left + Lm + Right));
    };
    r.firstSeq.push_back(context(F));
    // The number in the name is the index among all hits of the sequence, near-end ones included:
    // after two hits too close to the start, the first record ends in _2.
    r.firstName.push_back(name + "_" + std::to_string(F));
    for (std::ptrdiff_t k = F + 1; k <= G; ++k) {
        r.otherSeq.push_back(context(k));
        r.otherName.push_back(name + "_" + std::to_string(k));
    }
}

void WriteContexts(const std::string& file, const std::vector<std::string>& seqs, const std::vector<std::string>& names,
                   bool bIsAA) {
    if (!seqs.empty()) return seqio::WriteFASTA(file, seqs, names, static_cast<long>(seqs.size()), !bIsAA);
    ReplaceFileContent(file, std::string());
}

// Runs the search over the sequences; `maskFirst` says whether a sequence
// takes part (false: it does not) and masks its first letter.
template <class Prepare>
ContextRecords RunContexts(const std::vector<std::string>& sSeq, const std::vector<std::string>& sName,
                           std::int32_t lNumSeq, const SeqContextJob& job, const std::string& pattern,
                           ProgressSink& progress, Prepare&& prepare) {
    const auto n = static_cast<std::size_t>(std::max(lNumSeq, 0));
    if (sSeq.size() < n || sName.size() < n) RaiseError(errnum::SubscriptOutOfRange, "SeqContextMotif");
    ContextRecords r;
    progress.setRange(0, static_cast<double>(n));
    for (std::size_t i = 0; i < n; ++i) {
        ThrowIfCancelled("SeqContextMotif");
        // The callback may blank a letter, so it works on a copy, while the cut is made from the
        // stored sequence. For AUGCCAUG with Left 5 and Right 0, the hit at 5 gives a context that
        // begins with the real A and not with the blank.
        std::string searched = sSeq[i];
        if (prepare(searched)) CutContexts(i, sSeq[i], searched, sName[i], pattern, job.Left, job.Right, r);
        progress.setValue(static_cast<double>(i));
    }
    progress.setValue(0);
    WriteContexts(job.sFile1, r.firstSeq, r.firstName, job.bIsAA);
    WriteContexts(job.sFile2, r.otherSeq, r.otherName, job.bIsAA);
    return r;
}

// The file statements with their lists of occurrences too close to an end.
std::string SavedParts(const ContextRecords& r, const SeqContextJob& job, const std::string& firstSaved,
                       const std::string& fiveHeading, const std::string& otherSaved, const std::string& threeHeading) {
    std::string out;
    if (!r.firstSeq.empty()) {
        out += firstSaved + job.sFile1 + kCrLf;
        if (!r.fivePrime.empty()) out += fiveHeading + kCrLf + r.fivePrime + kCrLf + kCrLf;
    }
    if (!r.otherSeq.empty()) {
        out += otherSaved + job.sFile2 + kCrLf;
        if (!r.threePrime.empty()) out += threeHeading + kCrLf + r.threePrime + kCrLf;
    }
    return out;
}

}  // namespace

std::string ContextFlankProblem(std::int32_t Left, std::int32_t Right) {
    if (Left < 0 || Right < 0) return "Number of flanking nucleotides must be 0 or positive.";
    if (Left == 0 && Right == 0) return "The result would be uninformative if you do not include any flanking sequences.";
    return {};
}

std::string ContextFileProblem(const SeqContextJob& job) {
    for (const std::string* file : {&job.sFile1, &job.sFile2}) {
        if (file->empty()) return "Please give both file names.";
        const std::string folder = FolderPart(*file);
        if (!folder.empty() && !FolderExists(folder)) return "The folder " + folder + " does not exist.";
    }
    return {};
}

std::string ExtractAUGContext(const std::vector<std::string>& sSeq, const std::vector<std::string>& sName,
                              std::int32_t lNumSeq, const SeqContextJob& job, ProgressSink& progress) {
    std::int32_t startingWithAUG = 0;
    const ContextRecords r = RunContexts(sSeq, sName, lNumSeq, job, "AUG", progress, [&](std::string& s) {
        // compare looks at no more letters than there are, so a sequence shorter than 3 is simply
        // unequal and is left out.
        if (s.compare(0, 3, "AUG") != 0) return false;
        ++startingWithAUG;
        s[0] = ' ';  // the initiating AUG is not one of the occurrences
        return true;
    });
    std::string out = "Extraction of sequence context for non-initiating AUGs." + kCrLf + kCrLf +
                      "Only coding sequences starting with AUG are included in the analysis." + kCrLf;
    // RunContexts has written both files by now, so they exist, empty, even though the report ends
    // here.
    if (startingWithAUG == 0) return out + "There is no sequence starting with AUG." + kCrLf;
    return out + SavedParts(r, job, "The sequence context for the first non-initiating AUG has been saved to ",
                            "The following AUGs are too close to the 5'-end (SeqInd, SeqName, AUG_at):",
                            "The sequence context for all other non-initiating AUGs has been saved to ",
                            "The following AUGs are too close to the 3'-end (SeqInd, SeqName, AUG_at, SeqLen):");
}

std::string ExtractMotifContext(const std::vector<std::string>& sSeq, const std::vector<std::string>& sName,
                                std::int32_t lNumSeq, const SeqContextJob& job, ProgressSink& progress) {
    const std::string& M = job.sMotif;
    if (M.empty()) Refuse(errnum::InvalidCall, "ExtractMotifContext", "The motif is empty.");
    const ContextRecords r = RunContexts(sSeq, sName, lNumSeq, job, M, progress, [&](std::string& s) {
        // Only the occurrence that starts at the first letter is hidden. In AAAA with motif AAA
        // the masked text is a blank and three A, which still holds an occurrence at position 1.
        if (job.bSkipFirst && s.compare(0, M.size(), M) == 0) s[0] = ' ';
        return true;
    });
    return "Extraction of sequence context flanking motif " + M + kCrLf + kCrLf +
           SavedParts(r, job, "The sequence context flanking the first " + M + " has been saved to ",
                      "The following " + M + " are too close to the 5'-end (SeqInd, SeqName, Motif_at):",
                      "The sequence context flanking motif " + M + " has been saved to ",
                      "The following " + M + " are too close to the 3'-end (SeqInd, SeqName, Motif_at, SeqLen):");
}

}  // namespace korvi::motifs
