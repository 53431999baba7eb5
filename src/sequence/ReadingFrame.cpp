#include "sequence/ReadingFrame.h"

#include <algorithm>

#include "foundation/CancelRequest.h"
#include "foundation/RaiseError.h"
#include "sequence/GenCode.h"
#include "sequence/Translate.h"

namespace korvi::sequence {

namespace {

struct FrameCounts {
    std::array<std::int32_t, 3> count{};
    bool allFrames() const { return count[0] > 0 && count[1] > 0 && count[2] > 0; }
};

// The listed codons as a set of codon indices. Only codons of A, C, G and U
// can be listed (they come from a code table), so a codon holding any other
// letter is never one of them.
class CodonSet {
public:
    explicit CodonSet(const CodonList& codons) {
        for (const auto& c : codons)
            if (const int x = CodonIndex(c[0], c[1], c[2]); x >= 0) member_[x] = true;
    }
    bool contains(const char* codon) const {
        const int x = CodonIndex(codon[0], codon[1], codon[2]);
        return x >= 0 && member_[x];
    }

private:
    std::array<bool, 64> member_{};
};

// The three frames are counted at the same steps j = 0, 3, ..., j <= length - 5.
FrameCounts CountInFrames(std::string_view sequence, std::int32_t length, const CodonSet& codons) {
    FrameCounts counts;
    const std::int64_t sites = std::min<std::int64_t>(length, static_cast<std::int64_t>(sequence.size()));
    for (std::int64_t j = 0; j + 5 <= sites; j += 3)
        for (int f = 0; f < 3; ++f)
            if (codons.contains(sequence.data() + j + f)) ++counts.count[f];
    return counts;
}

bool IsCleanCodon(const char* codon) { return CodonIndex(codon[0], codon[1], codon[2]) >= 0; }

void CheckFrame(std::int16_t frame, const char* source) {
    if (frame < 1 || frame > 3)
        Refuse(errnum::InvalidCall, source,
               "The reading frame of the data is not known (" + std::to_string(frame) + ").");
}

// The clean whole codons of frame f, in order.
std::string CleanCodonsOfFrame(const std::string& sequence, int frame) {
    std::string kept;
    for (std::size_t i = frame - 1; i + 3 <= sequence.size(); i += 3)
        if (IsCleanCodon(sequence.data() + i)) kept.append(sequence, i, 3);
    return kept;
}

}  // namespace

std::int16_t GetSeqReadingFrame(std::string_view sequence, std::int32_t length, const CodonList& codons) {
    const auto [c1, c2, c3] = CountInFrames(sequence, length, CodonSet(codons)).count;
    if (c1 == 0) return 1;
    if (c1 < c2) return c1 >= c3 ? 3 : 1;
    return c2 >= c3 ? 3 : 2;
}

std::int16_t GetBestReadingFrame(const std::vector<std::string>& sequences, std::int32_t count,
                                 std::int32_t length, std::vector<std::int32_t>& stopList) {
    const CodonSet stops(GetStopCodons());
    stopList.clear();
    std::array<std::int64_t, 3> total{};
    for (std::int32_t i = 0; i < count; ++i) {
        const FrameCounts counts = CountInFrames(sequences.at(i), length, stops);
        if (counts.allFrames()) stopList.push_back(i);
        for (int f = 0; f < 3; ++f) total[f] += counts.count[f];
    }
    const auto [t1, t2, t3] = total;
    if (t1 == 0) return 1;
    if (t2 == 0) return 2;
    if (t3 == 0) return 3;
    if (t1 <= t2 && t1 <= t3) return 1;
    if (t2 < t1 && t2 <= t3) return 2;
    return 3;
}

std::int16_t SeqAlignNuc2AA(std::string_view nucleotides, const std::string& name, std::string_view aminoAcids,
                            const std::array<char, 64>& AAByCodon, std::string& report) {
    const std::size_t n = aminoAcids.size();
    std::size_t p = 1;
    while (p < n && aminoAcids[p] == '-') ++p;
    ++p;  // one past the first residue that is not a gap
    while (p + 4 <= n && aminoAcids.substr(p, 4).find('-') != std::string_view::npos) ++p;
    if (p + 4 > n)
        Refuse(errnum::SubscriptOutOfRange, "SeqAlignNuc2AA",
               "The amino-acid sequence " + name + " has no four residues free of gaps to match.");
    const std::string_view probe = aminoAcids.substr(p, 4);

    for (std::size_t c = 3; c + 12 <= nucleotides.size(); ++c) {
        if (TranslateSeq(nucleotides.substr(c, 12), 1, AAByCodon) != probe) continue;
        const auto frame = static_cast<std::int16_t>(c % 3 + 1);
        if (frame > 1)
            report += "Sequence " + name + " is translated from nucleotide site " + std::to_string(frame) + ", \r\n" +
                      (frame == 2 ? "   with the first nucleotide dropped off." :
                                    "   with the first two nucleotide dropped off.") +
                      "\r\n";
        return frame;
    }
    Refuse(
        errnum::UserDefined, "SeqAlignNuc2AA",
        "No reading frame of the nucleotide sequence " + name + " translates to the segment " + std::string(probe) +
            " of its aligned amino acid sequence. The nucleotide file must hold the protein-coding sequences from "
            "which the aligned amino acids were translated.");
}

void TrimToCleanCodons(std::vector<std::string>& sequences, std::int16_t& frame, std::int32_t count,
                       std::int32_t& length) {
    CheckFrame(frame, "TrimToCleanCodons");
    const std::size_t numCodons = length >= frame ? (length - frame + 1) / 3 : 0;
    // A column is kept when its codon is clean in every sequence; a sequence
    // shorter than the alignment has no clean codon where it has no sites.
    std::vector<std::size_t> kept;
    for (std::size_t col = 0; col < numCodons; ++col) {
        const std::size_t at = frame - 1 + 3 * col;
        const bool clean = std::all_of(sequences.begin(), sequences.begin() + count, [at](const std::string& s) {
            return at + 3 <= s.size() && IsCleanCodon(s.data() + at);
        });
        if (clean) kept.push_back(at);
    }
    if (kept.empty())
        Refuse(errnum::SubscriptOutOfRange, "TrimToCleanCodons",
               "No codon column is free of gaps and ambiguity codes in every sequence.");
    for (std::int32_t i = 0; i < count; ++i) {
        std::string trimmed;
        trimmed.reserve(3 * kept.size());
        for (std::size_t at : kept) trimmed.append(sequences[i], at, 3);
        sequences[i] = std::move(trimmed);
    }
    length = static_cast<std::int32_t>(3 * kept.size());
    frame = 1;
}

void TrimSeqsToOwnFrame(std::vector<std::string>& sequences, std::int32_t count, ProgressSink& progress) {
    const CodonList stops = GetStopCodons();
    progress.setRange(0, count);
    std::vector<std::string> trimmed(count);
    for (std::int32_t i = 0; i < count; ++i) {
        progress.setValue(i);
        ThrowIfCancelled("TrimSeqsToOwnFrame");
        const std::string& sequence = sequences.at(i);
        const int frame = GetSeqReadingFrame(sequence, static_cast<std::int32_t>(sequence.size()), stops);
        trimmed[i] = CleanCodonsOfFrame(sequence, frame);
        if (trimmed[i].empty()) {
            progress.setValue(0);
            Refuse(errnum::SubscriptOutOfRange, "TrimSeqsToOwnFrame",
                   "Sequence " + std::to_string(i + 1) + " has no codon free of gaps and ambiguity codes.");
        }
    }
    std::move(trimmed.begin(), trimmed.end(), sequences.begin());
    progress.setValue(0);
}

std::vector<std::string> TranslateInCommonFrame(const std::vector<std::string>& sequences,
                                                const std::vector<std::string>& names, std::int32_t count,
                                                std::int32_t length, const std::array<char, 64>& AAByCodon,
                                                std::string& report) {
    std::vector<std::int32_t> stopList;
    const int frame = GetBestReadingFrame(sequences, count, length, stopList);
    if (!stopList.empty()) report = StopCodonListText(stopList, names);
    std::vector<std::string> proteins;
    proteins.reserve(count);
    for (std::int32_t i = 0; i < count; ++i) proteins.push_back(TranslateSeq(sequences.at(i), frame, AAByCodon));
    return proteins;
}

void TranslateAllSeqs(std::vector<std::string>& sequences, const std::vector<std::string>& names,
                      std::int32_t count, std::int32_t& length, const std::array<char, 64>& AAByCodon,
                      std::string& report) {
    std::vector<std::string> proteins = TranslateInCommonFrame(sequences, names, count, length, AAByCodon, report);
    std::move(proteins.begin(), proteins.end(), sequences.begin());
    length = count > 0 ? static_cast<std::int32_t>(sequences[0].size()) : 0;
}

std::string StopCodonListText(const std::vector<std::int32_t>& stopList, const std::vector<std::string>& names) {
    std::string text = "The following sequences have embedded stop codons:\r\n";
    for (std::int32_t i : stopList) text += std::to_string(i) + " " + names.at(i) + "\r\n";
    return text;
}

void TranslateBuffer(SeqBuffer& buffer, bool fromFirstSite, ProgressSink& progress, std::string& report) {
    const auto& code = tGenCode().AAByCodon;
    std::vector<std::string> proteins;
    std::string stops;
    if (buffer.bAligned) {
        proteins = TranslateInCommonFrame(buffer.sSeq, buffer.sSeqName, buffer.lNumSeq, buffer.lSeqLen, code, stops);
    } else {
        progress.setRange(0, buffer.lNumSeq);
        proteins.reserve(buffer.lNumSeq);
        for (std::int32_t i = 0; i < buffer.lNumSeq; ++i) {
            ThrowIfCancelled("TranslateBuffer");
            const std::string& sequence = buffer.sSeq.at(i);
            proteins.push_back(fromFirstSite ? TranslateSeq(sequence, 1, code) : TranslateBestFrame(sequence, code));
            progress.setValue(i);
        }
    }
    const std::int32_t length = proteins.empty() ? 0 : static_cast<std::int32_t>(proteins[0].size());
    PushSeqUndo(buffer, tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    std::move(proteins.begin(), proteins.end(), buffer.sSeq.begin());
    buffer.lSeqLen = length;
    buffer.bIsRNA = false;
    buffer.sSeqType = "AA";
    report = std::move(stops);
    progress.setValue(0);
}

}  // namespace korvi::sequence
