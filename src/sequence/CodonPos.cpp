#include "sequence/CodonPos.h"

#include <array>
#include <functional>

#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "sequence/GenCode.h"
#include "sequence/ReadingFrame.h"

namespace korvi::sequence {

namespace {

// The codon position 1..3 of the 0-based site under frame f.
int PositionOf(std::size_t site, int frame) { return static_cast<int>((site + 3 - (frame - 1)) % 3) + 1; }

// The menu offers positions 1 to 3 only: any other is a fault of ours.
void CheckPosition(std::int16_t position) {
    if (position < 1 || position > 3)
        RaiseError(errnum::InvalidCall, "ExtractCodonPos",
                   "The codon position " + std::to_string(position) + " is not 1, 2 or 3.");
}

std::int16_t AlignedFrame(const SeqBuffer& buffer, const char* source) {
    if (buffer.iReadingFrame < 1 || buffer.iReadingFrame > 3)
        RaiseError(errnum::InvalidCall, source, "The reading frame of the aligned data is not known.");
    return buffer.iReadingFrame;
}

// The sites (0-based, below `end`) for which keep(site) holds, in order.
std::string KeepSites(const std::string& sequence, std::size_t first, std::size_t end,
                      const std::function<bool(std::size_t)>& keep) {
    std::string kept;
    end = std::min(end, sequence.size());
    for (std::size_t site = first; site < end; ++site)
        if (keep(site)) kept += sequence[site];
    return kept;
}

// Applies `cut` (sequence, frame) to every sequence: aligned data with the
// buffer's frame, unaligned data with each sequence's own frame, after which
// the report is empty.
void CutEverySequence(SeqBuffer& buffer, std::string& report, const char* source,
                      const std::function<std::string(const std::string&, int)>& cut) {
    const int alignedFrame = buffer.bAligned ? AlignedFrame(buffer, source) : 0;
    const CodonList stops = buffer.bAligned ? CodonList{} : GetStopCodons();
    std::vector<std::string> cutSeqs;
    cutSeqs.reserve(buffer.lNumSeq);
    for (std::int32_t i = 0; i < buffer.lNumSeq; ++i) {
        const std::string& sequence = buffer.sSeq.at(i);
        const int frame = buffer.bAligned
                              ? alignedFrame
                              : GetSeqReadingFrame(sequence, static_cast<std::int32_t>(sequence.size()), stops);
        cutSeqs.push_back(cut(sequence, frame));
    }
    std::move(cutSeqs.begin(), cutSeqs.end(), buffer.sSeq.begin());
    if (!buffer.bAligned) report.clear();
    buffer.lSeqLen = buffer.lNumSeq > 0 ? static_cast<std::int32_t>(buffer.sSeq[0].size()) : 0;
    buffer.sSeqType.clear();
}

}  // namespace

void ExtractCodonPos(std::int16_t position, SeqBuffer& buffer, std::string& report) {
    CheckPosition(position);
    const auto alignedLength = static_cast<std::size_t>(std::max(buffer.lSeqLen, 0));
    const bool aligned = buffer.bAligned;
    CutEverySequence(buffer, report, "ExtractCodonPos", [&](const std::string& sequence, int frame) {
        // Aligned data keep the position's nucleotide in an incomplete leading
        // codon; unaligned data start at their first whole codon.
        std::size_t first = position + frame - 2;
        if (aligned && first > 2) first -= 3;
        const std::size_t end = aligned ? alignedLength : sequence.size();
        return KeepSites(sequence, first, end, [first](std::size_t site) { return (site - first) % 3 == 0; });
    });
}

void ExtractCodonPos12(SeqBuffer& buffer, std::string& report) {
    const auto alignedLength = static_cast<std::size_t>(std::max(buffer.lSeqLen, 0));
    const bool aligned = buffer.bAligned;
    CutEverySequence(buffer, report, "ExtractCodonPos12", [&](const std::string& sequence, int frame) {
        if (aligned)
            return KeepSites(sequence, 0, alignedLength,
                             [frame](std::size_t site) { return PositionOf(site, frame) != 3; });
        // Unaligned: positions 1 and 2 of every codon of the frame whose first
        // two sites lie inside the sequence.
        const std::size_t size = sequence.size();
        return KeepSites(sequence, frame - 1, size, [frame, size](std::size_t site) {
            const int codonPosition = PositionOf(site, frame);
            return codonPosition == 2 || (codonPosition == 1 && site + 1 < size);
        });
    });
}

void KeepCodonPositions(SeqBuffer& buffer, std::int16_t positions) {
    SeqBuffer cut = buffer;
    if (cut.bAligned && cut.iReadingFrame == 0) {
        std::vector<std::int32_t> stopList;
        cut.iReadingFrame = GetBestReadingFrame(cut.sSeq, cut.lNumSeq, cut.lSeqLen, stopList);
    }
    std::string report;
    if (positions == 12)
        ExtractCodonPos12(cut, report);
    else
        ExtractCodonPos(positions, cut, report);
    cut.sSeqType = "NonProtein";
    cut.iReadingFrame = 0;
    ApplySeqTypeGenCode(tGenCode(), cut);
    PushSeqUndo(buffer, tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    buffer = std::move(cut);
}

void NucFreqByCodonPos(const std::vector<std::string>& sequences, const std::vector<std::string>& names,
                       std::int32_t count, bool aligned, std::string& report) {
    const int w = 1 + static_cast<int>(count > 0 ? MaxNameLen(names, count) : 0);
    const std::string margin(w, ' ');
    std::string table = margin + "           CodPos1                  CodPos2                  CodPos3\r\n" + margin +
                        " ------------------------ ------------------------ ------------------------\r\n" + margin +
                        "      A     C     G     U      A     C     G     U      A     C     G     U\r\n";

    std::vector<std::int32_t> stopList;
    const CodonList stops = aligned ? CodonList{} : GetStopCodons();
    const std::int32_t alignedLength = count > 0 ? static_cast<std::int32_t>(sequences.at(0).size()) : 0;
    const int alignedFrame = aligned ? GetBestReadingFrame(sequences, count, alignedLength, stopList) : 0;

    table.reserve(table.size() + static_cast<std::size_t>(count) * (w + 77));
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string& sequence = sequences.at(i);
        const int frame = aligned ? alignedFrame
                                  : GetSeqReadingFrame(sequence, static_cast<std::int32_t>(sequence.size()), stops);
        std::array<std::array<long, 4>, 3> counts{};
        for (std::size_t site = 0; site < sequence.size(); ++site)
            if (const int base = BaseCode(sequence[site]); base >= 0) ++counts[PositionOf(site, frame) - 1][base];
        table += PadFixed(names.at(i), w, true);
        for (const auto& position : counts)
            for (int base = 0; base < 4; ++base) table += FormatIntFixed(position[base], base == 0 ? 7 : 6);
        table += "\r\n";
    }

    if (stopList.empty()) {
        report = std::move(table);
        return;
    }
    report = "Warning!!! Sequences with embedded stop codons:\r\n";
    for (std::int32_t i : stopList) report += std::to_string(i) + " " + names.at(i) + "\r\n";
    report += "\r\n" + table;
}

}  // namespace korvi::sequence
