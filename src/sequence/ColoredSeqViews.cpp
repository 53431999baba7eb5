#include "sequence/ColoredSeqViews.h"

#include <algorithm>

#include "foundation/CancelRequest.h"
#include "foundation/StrUtil.h"
#include "foundation/rtfUtil.h"
#include "sequence/SeqConservation.h"

namespace korvi::sequence {

namespace {

const std::string kPar = "\\par ";
const std::string kBlack = "\\cf0 ";

std::size_t residuesPerPiece = kResiduesPerPiece;

// A program or user text for the document: escaped, line breaks as "\par ".
std::string RtfLines(const std::string& text) {
    std::string out;
    const std::vector<std::string> lines = SplitAt(text, "\r\n");
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? kPar : "") + EscapeRtfText(lines[i]);
    return out;
}

// Residues with the characters RTF reserves escaped, then coloured. With
// tLikeU the U of RNA data is shown as T in U's colour.
std::string ColoredResidues(const std::string& residues, bool isAA, bool tLikeU) {
    const std::string escaped = ReplaceAll(ReplaceAll(ReplaceAll(residues, "\\", "\\\\"), "{", "\\{"), "}", "\\}");
    if (isAA) return ColorResidues(escaped);
    std::string colored = ColorRNABases(escaped);
    if (tLikeU) std::replace(colored.begin(), colored.end(), 'U', 'T');
    return colored;
}

struct Layout {
    const std::vector<std::string>& sequences;
    const std::vector<std::string>& names;
    long n, W;
    bool isAA, tLikeU;

    std::string Lead() const { return std::string(static_cast<std::size_t>(W + 1), ' '); }
    // The row's name and its residues from `from` on, `count` of them at
    // most, ending with `end`.
    void Row(long i, bool leftJustify, std::size_t from, std::size_t count, const std::string& end,
             const RtfOut& out) const {
        const std::string& s = sequences[static_cast<std::size_t>(i)];
        out(kBlack + EscapeRtfText(PadFixed(names[static_cast<std::size_t>(i)], static_cast<int>(W), leftJustify)) +
            " ");
        const std::size_t to = from + std::min(count, s.size() > from ? s.size() - from : 0);
        const std::size_t piece = residuesPerPiece;
        for (std::size_t at = from; at < to; at += piece)
            out(ColoredResidues(s.substr(at, std::min(piece, to - at)), isAA, tLikeU));
        out(end);
    }
};

std::string Header(bool isAA, const std::string& caption) { return RTFHeader(isAA) + RtfLines(caption); }

std::string Closing(const std::string& closing) { return kBlack + RtfLines(closing) + "\\par }"; }

// The rows under a ruler, for the unpaged layouts.
void UnpagedBody(const Layout& layout, long L, ProgressSink& progress, const RtfOut& out) {
    out(layout.Lead() + RulerNumberLine(L) + kPar + layout.Lead() + kBlack + RulerLine(L) + kPar);
    progress.setRange(0, static_cast<double>(layout.n));
    for (long i = 0; i < layout.n; ++i) {
        layout.Row(i, true, 0, std::string::npos, kPar, out);
        progress.setValue(static_cast<double>(i));
        ThrowIfCancelled("ColoredSeqViews");
    }
    progress.setValue(0);
}

long LongestLength(const std::vector<std::string>& sequences, long n) {
    long longest = 0;
    for (long i = 0; i < n; ++i) longest = std::max(longest, static_cast<long>(sequences[static_cast<std::size_t>(i)].size()));
    return longest;
}

// The unpaged layouts always left-justify names.
void UnalignedRTF(const Layout& layout, ProgressSink& progress, const std::string& closing, const std::string& caption,
                  const RtfOut& out) {
    out(Header(layout.isAA, caption));
    UnpagedBody(layout, LongestLength(layout.sequences, layout.n), progress, out);
    out(kPar + Closing(closing));
}

void AlignedRTF(const Layout& layout, long L, ProgressSink& progress, const std::string& closing,
                const std::string& caption, const RtfOut& out) {
    out(Header(layout.isAA, caption));
    UnpagedBody(layout, L, progress, out);
    out(kBlack + layout.Lead() + BuildConservationLine(layout.sequences, layout.n, L) + kPar + Closing(closing));
}

void PagedRTF(const Layout& layout, bool leftJustify, long L, ProgressSink& progress, const std::string& closing,
              const std::string& caption, const RtfOut& out) {
    progress.setRange(0, static_cast<double>(L + 1));
    for (long k = 10; k <= L; k += 10) progress.setValue(static_cast<double>(k + 1));
    const std::string numbers = RulerNumberLine(L);
    const std::string ruler = RulerLine(L);
    const std::string conserved = BuildConservationLine(layout.sequences, layout.n, L);

    // Every line ends with a blank before its break; the block's last line
    // adds an empty line. The blank after the last "\par" ends the control
    // word, so the next block's lines keep their full lead.
    auto block = [&](long from, long width) {
        const auto cut = [&](const std::string& line) {
            return static_cast<std::size_t>(from) < line.size() ? line.substr(static_cast<std::size_t>(from), width)
                                                                : std::string();
        };
        out(layout.Lead() + cut(numbers) + " " + kPar + layout.Lead() + kBlack + cut(ruler) + " " + kPar);
        for (long i = 0; i < layout.n; ++i)
            layout.Row(i, leftJustify, static_cast<std::size_t>(from), static_cast<std::size_t>(width), " " + kPar,
                       out);
        out(kBlack + layout.Lead() + cut(conserved) + " " + kPar + kPar);
    };

    out(Header(layout.isAA, caption));
    const long full = L / kPagedBlockWidth;
    if (full > 0) {
        progress.setRange(0, static_cast<double>(full));
        for (long b = 0; b < full; ++b) {
            progress.setValue(static_cast<double>(b + 1));
            ThrowIfCancelled("ColoredSeqViews");
            block(b * kPagedBlockWidth, kPagedBlockWidth);
        }
        progress.setValue(0);
    }
    if (L % kPagedBlockWidth != 0) block(full * kPagedBlockWidth, L % kPagedBlockWidth);
    out(kPar + kPar + Closing(closing));
}

}  // namespace

ResiduesPerPiece::ResiduesPerPiece(std::size_t residues) : before_(residuesPerPiece) {
    residuesPerPiece = std::max<std::size_t>(residues, 1);
}
ResiduesPerPiece::~ResiduesPerPiece() { residuesPerPiece = before_; }

std::string RulerNumberLine(long L) {
    std::string line(static_cast<std::size_t>(std::max(L, 0L)), ' ');
    for (long k = 10; k <= L; k += 10) {
        const std::string digits = std::to_string(k);
        line.replace(static_cast<std::size_t>(k) - digits.size(), digits.size(), digits);
    }
    return line;
}

std::string RulerLine(long L) {
    std::string line(static_cast<std::size_t>(std::max(L, 0L)), '-');
    for (long k = 5; k <= L; k += 5) line[static_cast<std::size_t>(k - 1)] = '|';
    return line;
}

RtfPieces ColoredSeqRTF(const std::vector<std::string>& sequences, const std::vector<std::string>& names,
                        bool leftJustify, long n, long W, ProgressSink& progress, const std::string& closing,
                        bool isAA, const std::string& caption) {
    (void)leftJustify;
    return [&sequences, &names, n, W, &progress, closing, isAA, caption](const RtfOut& out) {
        UnalignedRTF({sequences, names, n, W, isAA, false}, progress, closing, caption, out);
    };
}

RtfPieces ColoredAlignedRTF(const std::vector<std::string>& sequences, const std::vector<std::string>& names,
                            bool leftJustify, long L, long n, long W, ProgressSink& progress,
                            const std::string& closing, bool isAA, const std::string& caption) {
    (void)leftJustify;
    return [&sequences, &names, L, n, W, &progress, closing, isAA, caption](const RtfOut& out) {
        AlignedRTF({sequences, names, n, W, isAA, false}, L, progress, closing, caption, out);
    };
}

RtfPieces ColoredPagedView(const std::vector<std::string>& sequences, const std::vector<std::string>& names,
                           bool leftJustify, long L, long n, long W, ProgressSink& progress,
                           const std::string& closing, bool isAA, const std::string& caption) {
    return [&sequences, &names, leftJustify, L, n, W, &progress, closing, isAA, caption](const RtfOut& out) {
        PagedRTF({sequences, names, n, W, isAA, false}, leftJustify, L, progress, closing, caption, out);
    };
}

RtfPieces ColoredSeqsDocument(const std::vector<std::string>& sequences, const std::vector<std::string>& names,
                              long n, long L, bool aligned, bool uCoded, const std::string& seqType,
                              ProgressSink& progress, const std::string& closing, const std::string& caption,
                              long maxSeqs, long maxLength, long cutLength) {
    const long shown = std::clamp(n, 0L, std::max(maxSeqs, 0L));
    std::vector<std::string> copy(sequences.begin(), sequences.begin() + shown);
    const long longest = LongestLength(copy, shown);
    const bool cut = longest > maxLength;
    if (cut) {
        host().message("The longest sequence length = " + std::to_string(longest) + ".\r\nOnly the first " +
                           std::to_string(cutLength) +
                           " bp are shown.\r\n\r\nTo have a complete view, click 'Edit|Edit Sequences'",
                       MsgButtons::OK, MsgIcon::Information);
        for (std::string& s : copy) s.resize(std::min<std::size_t>(s.size(), static_cast<std::size_t>(cutLength)));
    }
    const bool isAA = seqType == "AA";
    const long W = n > 0 ? MaxNameLen(names, n) : 0;
    const bool tLikeU = uCoded && !isAA;
    const long width = cut ? cutLength : L;
    return [copy = std::move(copy), &names, shown, W, isAA, tLikeU, aligned, width, &progress, closing,
            caption](const RtfOut& out) {
        const Layout layout{copy, names, shown, W, isAA, tLikeU};
        if (aligned)
            AlignedRTF(layout, width, progress, closing, caption, out);
        else
            UnalignedRTF(layout, progress, closing, caption, out);
    };
}

}  // namespace korvi::sequence
