/*
 * Turns FASTA files into a coded training set, and a coded set into site features. Both readers
 * load and check the positives, obtain negatives from a file, a reshuffle or random drawing, and
 * hand both groups to Finish, which codes them and replaces the caller's set as its last step.
 * EncodeSites is a separate later step that works on the finished set, since it needs its codes,
 * alphabet and sequence length. The caller must set bIsNuc before a read, because it decides the T
 * to U change, the frequencies and the alphabet.
 */
#include "analysis/motifs/perceptron/PerceptronData.h"

#include <algorithm>
#include <array>
#include <optional>

#include "foundation/CatchError.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/KoSortRank.h"
#include "foundation/Random.h"
#include "foundation/StrUtil.h"
#include "seqio/formats/ReadSeqFasta.h"
#include "sequence/SeqUtil.h"

namespace korvi::motifs {

namespace {

// Residue frequencies of the random negatives are taken in this order, the
// order RandomSeqFromFreq draws in.
constexpr char kNucFreqOrder[] = "ACGU";
constexpr char kAAFreqOrder[] = "ARNDCQEGHILKMFPSTWYV";

// One group as read or made; names[k] belongs to seqs[k], so whatever drops or moves a sequence
// must do the same to its name.
struct Group {
    std::vector<std::string> seqs;
    std::vector<std::string> names;
};

void TellError(const std::string& text, const std::string& title, MsgIcon icon) {
    host().message(text, MsgButtons::OK, icon, title);
}

void TellNoSequence(const std::string& path) {
    TellError("File: " + path + " is either not a FASTA file or has no valid sequence.", "Error",
              MsgIcon::Information);
}

// The records of the file, upper case; nothing (the user told) when the
// file holds none.
std::optional<Group> ReadGroup(const std::string& path) {
    if (path.empty()) {
        TellError("No FASTA file was given for the training data.", "Error", MsgIcon::Information);
        return std::nullopt;
    }
    seqio::SeqRecords records;
    // The file is read outside the CatchRunError below, so a file error goes on to the caller,
    // while a parsing error ends as the "no valid sequence" message.
    const std::string text = GetFileTextOrRaise(path);
    const auto failed = CatchRunError([&] { records = seqio::ParseFASTA(text, path); });
    // The test of the first sequence matters to the callers, which take the group's length from
    // seqs[0].
    if (failed || records.lNumSeq < 1 || records.sSeq.empty() || records.sSeq[0].empty()) {
        TellNoSequence(path);
        return std::nullopt;
    }
    Group group{std::move(records.sSeq), std::move(records.sSeqName)};
    // Upper case is needed before TToU and the coding: both compare exact characters, and a
    // lower-case residue would be coded as symbol 0.
    for (std::string& s : group.seqs) s = UpperAscii(std::move(s));
    return group;
}

// False (the user told) when a sequence of the group is not seqLen long.
bool SameLength(const Group& group, const std::string& path, std::size_t seqLen, ProgressSink* progress) {
    // The last value set is size - 1, so the range ends there too.
    if (progress) progress->setRange(0, double(group.seqs.size()) - 1);
    for (std::size_t k = 0; k < group.seqs.size(); ++k) {
        if (progress) progress->setValue(double(k));
        if (group.seqs[k].size() == seqLen) continue;
        TellError("Sequences in file " + path + " are not of the same length, e.g., the length of sequence 1 is " +
                      std::to_string(seqLen) + " but the length of sequence " + std::to_string(k + 1) + " is " +
                      std::to_string(group.seqs[k].size()) + ". Click OK to quit",
                  "Error in input!!!", MsgIcon::None);
        return false;
    }
    return true;
}

// The nucleotide alphabets hold U and no T; a T left in place would be coded 0, the same as A.
// Lower-case t is not touched, so this runs after ReadGroup.
void TToU(std::vector<std::string>& seqs) {
    for (std::string& s : seqs) std::replace(s.begin(), s.end(), 'T', 'U');
}

std::vector<std::string> RandomNames(std::size_t n) {
    std::vector<std::string> names(n);
    for (std::size_t k = 0; k < n; ++k) names[k] = "RndSeq" + std::to_string(k + 1);
    return names;
}

// Each site's residues permuted at random among the sequences.
std::vector<std::string> Reshuffled(const std::vector<std::string>& seqs, std::size_t seqLen, ProgressSink& progress) {
    // Sorting a column by fresh random keys carries its residues into random order. Each site
    // keeps its residue counts, while links between sites are broken because the keys are drawn
    // anew for each column. For instance, keys 0.7, 0.1, 0.4 beside A, C, G give C, G, A. The
    // sequences must have seqLen residues, as column i is read from each of them.
    std::vector<std::string> shuffled = seqs;
    const long n = long(seqs.size());
    std::vector<double> keys(n);
    std::vector<char> column(n);
    progress.setRange(0, double(seqLen) - 1);
    Random& random = Random::global();
    for (std::size_t i = 0; i < seqLen; ++i) {
        for (long s = 0; s < n; ++s) {
            keys[s] = random.uniform();
            column[s] = shuffled[s][i];
        }
        // The upper bound is the last index, not the count.
        QuickSortKeyed1(keys, column, 0, n - 1);
        for (long s = 0; s < n; ++s) shuffled[s][i] = column[s];
        progress.setValue(double(i));
    }
    return shuffled;
}

// Residue frequencies of the positives in the drawing order, or nothing
// when none of the residues is counted.
std::optional<std::vector<double>> ResidueFrequencies(const std::vector<std::string>& seqs, bool nuc) {
    // Counts are kept for any byte value, but just the residues of the drawing order enter the
    // total, so gaps and ambiguous letters do not dilute the frequencies. "AAC-" gives a total of
    // 3 with A at 2/3 and C at 1/3.
    std::array<double, 256> count{};
    for (const std::string& s : seqs)
        for (unsigned char c : s) count[c] += 1;
    const std::string order = nuc ? kNucFreqOrder : kAAFreqOrder;
    std::vector<double> freq;
    double total = 0;
    for (unsigned char c : order) total += count[c];
    // Also keeps the division below from having a zero total.
    if (total <= 0) return std::nullopt;
    for (unsigned char c : order) freq.push_back(count[c] / total);
    return freq;
}

// The set made of both groups, coded; false (the user told) when nothing
// is left of the negatives.
bool Finish(PerceptronTrainSet& set, Group pos, Group neg, bool reshuffled, bool bRemovePosFromNeg,
            ProgressSink& progress) {
    auto numNeg = std::int32_t(neg.seqs.size());
    // Shared negatives go before the coding, so that NegCode, the names and lNumNegSeq describe
    // the same remaining sequences. numNeg is updated by the call.
    if (bRemovePosFromNeg) RemoveSharedNeg(pos.seqs, neg.seqs, neg.names, std::int32_t(pos.seqs.size()), numNeg);
    if (numNeg < 1) {
        TellError("No sequence is left in the negative group: every one of them is also in the positive group.",
                  "Error", MsgIcon::Information);
        return false;
    }
    // Everything is built in a fresh set, with bIsNuc as the one value carried over; the caller's
    // set stays untouched until the move at the end.
    PerceptronTrainSet made;
    made.bIsNuc = set.bIsNuc;
    made.lSeqLen = std::int32_t(pos.seqs[0].size());
    made.lNumPosSeq = std::int32_t(pos.seqs.size());
    made.lNumNegSeq = numNeg;
    made.sAlphabet = PerceptronAlphabet(set.bIsNuc, reshuffled);
    made.lNumSymbol = std::int32_t(made.sAlphabet.size());
    // Coding must come before the moves below, which take the strings out of both groups.
    made.PosCode = CodeWithAlphabet(pos.seqs, made.sAlphabet);
    made.NegCode = CodeWithAlphabet(neg.seqs, made.sAlphabet);
    made.sPosSeq = std::move(pos.seqs);
    made.sPosName = std::move(pos.names);
    made.sNegSeq = std::move(neg.seqs);
    made.sNegName = std::move(neg.names);
    progress.setValue(0);
    set = std::move(made);
    return true;
}

}  // namespace

// Old cells are discarded, not rearranged: the matrix is all zeros afterwards, whatever its former
// shape.
void FeatureMatrix::reset(std::int32_t r, std::int32_t c) {
    rows = r;
    cols = c;
    cells.assign(std::size_t(r) * std::size_t(c), 0);
}

// The order of the letters defines the codes. ReverseComplementCode relies on A, C, G, U being 0
// to 3, and the gap comes last so that adding it shifts no other code. The sizes are 4 or 5 for
// nucleotides and 20 or 21 for amino acids.
std::string PerceptronAlphabet(bool bIsNuc, bool reshuffled) {
    std::string alphabet = bIsNuc ? "ACGU" : "ACDEFGHIKLMNPQRSTVWY";
    if (!reshuffled) alphabet += '-';
    return alphabet;
}

SymbolCodes CodeWithAlphabet(const std::vector<std::string>& sequences, const std::string& alphabet) {
    // The table starts as zeros, which is what sends characters outside the alphabet to symbol 0.
    // With "ACGU-", G becomes 2, the gap 4 and N 0.
    std::array<std::uint8_t, 256> table{};
    for (std::size_t k = 0; k < alphabet.size(); ++k) table[static_cast<unsigned char>(alphabet[k])] = std::uint8_t(k);
    SymbolCodes codes(sequences.size());
    for (std::size_t s = 0; s < sequences.size(); ++s) {
        codes[s].resize(sequences[s].size());
        std::transform(sequences[s].begin(), sequences[s].end(), codes[s].begin(),
                       [&](char c) { return table[static_cast<unsigned char>(c)]; });
    }
    return codes;
}

bool ReadTrainingReshuffle(const std::string& sFileYes, PerceptronTrainSet& set, bool bRemovePosFromNeg,
                           ProgressSink& progress) {
    std::optional<Group> pos = ReadGroup(sFileYes);
    // Equal lengths are checked before the reshuffle, which indexes each sequence up to the length
    // of the first.
    if (!pos || !SameLength(*pos, sFileYes, pos->seqs[0].size(), nullptr)) return false;
    if (set.bIsNuc) TToU(pos->seqs);
    // The negatives are made from the positives after T became U, so both groups use the same
    // letters. A single positive reshuffles to itself, so with bRemovePosFromNeg nothing remains
    // and Finish refuses the set.
    Group neg{Reshuffled(pos->seqs, pos->seqs[0].size(), progress), RandomNames(pos->seqs.size())};
    return Finish(set, std::move(*pos), std::move(neg), true, bRemovePosFromNeg, progress);
}

bool ReadTrainingFileOrRandom(const std::string& sFileYes, const std::string& sFileNo, std::int32_t lNumNeg,
                              PerceptronTrainSet& set, bool bRemovePosFromNeg, ProgressSink& progress) {
    std::optional<Group> pos = ReadGroup(sFileYes);
    if (!pos) return false;
    const std::size_t seqLen = pos->seqs[0].size();
    if (!SameLength(*pos, sFileYes, seqLen, &progress)) return false;
    if (set.bIsNuc) TToU(pos->seqs);
    Group neg;
    if (!sFileNo.empty()) {
        std::optional<Group> read = ReadGroup(sFileNo);
        // The negatives are measured against the positives' length, since both groups share one
        // lSeqLen and one set of sites.
        if (!read || !SameLength(*read, sFileNo, seqLen, &progress)) return false;
        neg = std::move(*read);
        if (set.bIsNuc) TToU(neg.seqs);
    } else {
        const auto freq = ResidueFrequencies(pos->seqs, set.bIsNuc);
        if (!freq) {
            TellError("The positive group holds no residue whose frequency the random sequences could take.", "Error",
                      MsgIcon::Information);
            return false;
        }
        // A count of zero or below means as many random sequences as there are positives.
        const std::size_t n = lNumNeg > 0 ? std::size_t(lNumNeg) : pos->seqs.size();
        sequence::RandomSeqFromFreq(std::int32_t(n), std::vector<std::int32_t>(n, std::int32_t(seqLen)), set.bIsNuc,
                                    *freq, neg.seqs);
        neg.names = RandomNames(n);
    }
    return Finish(set, std::move(*pos), std::move(neg), false, bRemovePosFromNeg, progress);
}

void RemoveSharedNeg(const std::vector<std::string>& sPosSeq, std::vector<std::string>& sNegSeq,
                     std::vector<std::string>& sNegName, std::int32_t lNumPosSeq, std::int32_t& lNumNegSeq) {
    // The search needs sorted strings, so a copy is sorted and the caller's positives keep their
    // order. A result of lNumPosSeq or more from the search means that the negative was not found
    // and stays.
    std::vector<std::string> sorted(sPosSeq.begin(), sPosSeq.begin() + lNumPosSeq);
    QuickSortKeyed(sorted, 0, long(lNumPosSeq) - 1);
    std::int32_t kept = 0;
    for (std::int32_t k = 0; k < lNumNegSeq; ++k) {
        if (BinSearchStr(sorted, long(lNumPosSeq), sNegSeq[k], 0) < lNumPosSeq) continue;
        // Kept entries slide down over the dropped ones; if the second of three is dropped, the
        // third moves to index 1. Skipping kept == k avoids moving a string onto itself.
        if (kept != k) {
            sNegSeq[kept] = std::move(sNegSeq[k]);
            sNegName[kept] = std::move(sNegName[k]);
        }
        ++kept;
    }
    lNumNegSeq = kept;
    sNegSeq.resize(std::size_t(kept));
    sNegName.resize(std::size_t(kept));
}

namespace {

// Makes one row per sequence and one column per site. A pair's index is d times the first code
// plus the second: with "ACGU-" (d = 5), G then U gives 5 * 2 + 3 = 13. The largest for 21 symbols
// is 440, which fits the 16-bit cell. Each sequence must hold at least numSite + e codes.
void FillSiteFeatures(const SymbolCodes& codes, std::int32_t d, std::int32_t e, std::int32_t numSite,
                      FeatureMatrix& features) {
    features.reset(std::int32_t(codes.size()), numSite);
    for (std::int32_t s = 0; s < features.rows; ++s) {
        const std::uint8_t* x = codes[s].data();
        for (std::int32_t j = 0; j < numSite; ++j)
            features(s, j) = std::uint16_t(e == 0 ? x[j] : d * x[j] + x[j + e]);
    }
}

}  // namespace

void EncodeSites(const PerceptronTrainSet& set, std::int32_t lSiteDependOrder, std::vector<std::string>& sFeature,
                 std::int32_t& lNumFeature, std::int32_t& lNumSite, FeatureMatrix& PosSiteFeature,
                 FeatureMatrix& NegSiteFeature) {
    const std::int32_t d = set.lNumSymbol;
    const std::int32_t e = lSiteDependOrder;
    sFeature.clear();
    if (e == 0) {
        for (char c : set.sAlphabet) sFeature.emplace_back(1, c);
    } else {
        // The nesting fixes the label order: the first symbol varies slowest, so label a * d + b
        // is the pair FillSiteFeatures codes with that number. Changing one without the other
        // would attach weights to the wrong labels.
        for (char a : set.sAlphabet)
            for (char b : set.sAlphabet) sFeature.push_back(std::string{a, b});
    }
    lNumFeature = std::int32_t(sFeature.size());
    // The last e positions have no partner: length 10 with a step of 2 leaves 8 sites, the last
    // pairing positions 7 and 9 (counted from 0).
    lNumSite = set.lSeqLen - e;
    FillSiteFeatures(set.PosCode, d, e, lNumSite, PosSiteFeature);
    FillSiteFeatures(set.NegCode, d, e, lNumSite, NegSiteFeature);
}

}  // namespace korvi::motifs
