/*
 * Turns sequences in memory into plain text for display: a ruled view, a table of names and
 * lengths, and a short summary. SeqBufferViewText cuts the data to the limits m and x, copies what
 * is left, fixes the widths in a ViewLines and has AppendBlock lay out each block through
 * AppendLine. The two ShowSeqBuffer forms lead there, one with limits passed in and the other with
 * those of oIni(), and set the result as the window's text.
 */
#include "seqio/buffer/SeqBufferView.h"

#include <algorithm>
#include <cstdio>

#include "foundation/DateText.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "foundation/clsIni.h"
#include "seqio/buffer/BufferWindow.h"
#include "sequence/SeqConservation.h"

namespace korvi::seqio {

namespace {

constexpr std::size_t kBlockWidth = 32000;

// Numbers 10, 20, ... ending in their own column, short of the last column.
std::string NumberRuler(std::size_t L) {
    std::string ruler(L, ' ');
    // The test leaves out a number that would end in the last column: a length of 20 shows 10
    // alone, 21 shows 10 and 20.
    for (std::size_t c = 10; c + 1 <= L; c += 10) {
        const std::string number = std::to_string(c);
        if (number.size() > 8) break;
        // The last digit falls in column c: 120 fills indexes 117 to 119. As many characters go
        // out as come in, so the ruler stays L long.
        ruler.replace(c - number.size(), number.size(), number);
    }
    return ruler;
}

// Marks each fifth column, the last one included when L divides by 5; a length of 12 gives two
// marks.
std::string TickRuler(std::size_t L) {
    std::string ruler(L, '-');
    for (std::size_t c = 5; c <= L; c += 5) ruler[c - 1] = '|';
    return ruler;
}

struct ViewLines {
    std::size_t W = 0;  // name field
    std::size_t L = 0;  // display length
    std::string numbers, ticks, conservation;
};

// Pads both fields, so a line has W + width characters before its break. head must not be longer
// than W, or the unsigned difference would wrap; SeqBufferViewText sets W one above MaxNameLen of
// the shown names.
void AppendLine(std::string& out, std::size_t W, std::string_view head, std::string_view body, std::size_t width) {
    out.append(head);
    out.append(W - head.size(), ' ');
    out.append(body.substr(0, std::min(body.size(), width)));
    if (body.size() < width) out.append(width - body.size(), ' ');
    out.append(kCrLf);
}

// The view in column blocks [from, from + width) of every line.
void AppendBlock(std::string& out, const ViewLines& v, const std::vector<std::string>& copies,
                 const std::vector<std::string>& names, std::size_t from, std::size_t width, bool withConservation,
                 ProgressSink* progress) {
    // A line that ends before the block gives an empty view, which AppendLine fills with blanks;
    // substr with a start past the end would throw.
    auto slice = [&](const std::string& line) {
        return from < line.size() ? std::string_view(line).substr(from) : std::string_view();
    };
    AppendLine(out, v.W, {}, slice(v.numbers), width);
    AppendLine(out, v.W, {}, slice(v.ticks), width);
    if (progress) progress->setRange(0, static_cast<double>(copies.size()));
    for (std::size_t i = 0; i < copies.size(); ++i) {
        AppendLine(out, v.W, names[i], slice(copies[i]), width);
        if (progress) progress->setValue(static_cast<double>(i));
    }
    // The block view asks for this line even with a single sequence, which has no conservation
    // text; width 0 then leaves just the W blanks.
    if (withConservation) AppendLine(out, v.W, {}, slice(v.conservation), v.conservation.empty() ? 0 : width);
}

}  // namespace

std::string SeqBufferViewText(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                              std::int32_t n, bool bAligned, bool bIsRNA, std::int32_t m, std::int32_t x,
                              const std::string& sNote, ProgressSink& progress) {
    if (n <= 0) return "No sequence in memory.";
    std::string messages;
    // n = 50 with m = 20 shows 20, and a negative m counts as 0.
    const std::size_t shown = static_cast<std::size_t>(std::max(0, std::min(n, m)));
    if (n > m) {
        messages = "There are " + std::to_string(n) + " sequences in KORVI's buffer. Only the first " +
                   std::to_string(m) + " sequences are displayed below.\r\n\r\n";
    }
    std::size_t longest = 0;
    for (std::size_t i = 0; i < shown; ++i) longest = std::max(longest, sSeq[i].size());
    const std::size_t limit = static_cast<std::size_t>(std::max(0, x));
    ViewLines v;
    v.L = longest;
    if (longest > limit) {
        v.L = limit;
        messages += "The longest sequence length = " + std::to_string(longest) + ".\r\nOnly the first " +
                    std::to_string(limit) +
                    " bp are shown.\r\n\r\nTo have a complete view, click 'Tools|Options' to change the display "
                    "options.\r\n\r\n";
    }
    std::vector<std::string> copies(shown), names(sSeqName.begin(), sSeqName.begin() + shown);
    for (std::size_t i = 0; i < shown; ++i) {
        copies[i] = sSeq[i].substr(0, v.L);
        // Changes the copies alone, so the caller's sequences keep their U. The conservation line
        // below is built from these changed letters.
        if (bIsRNA) std::replace(copies[i].begin(), copies[i].end(), 'U', 'T');
    }
    // The extra 1 keeps a blank between the longest name and its sequence.
    v.W = static_cast<std::size_t>(MaxNameLen(names, static_cast<long>(shown))) + 1;
    v.numbers = NumberRuler(v.L);
    v.ticks = TickRuler(v.L);
    if (bAligned && shown >= 2) {
        v.conservation = sequence::BuildConservationLine(copies, static_cast<long>(shown), static_cast<long>(v.L));
    }

    std::string view;
    // A guess that saves regrowth, with 3 for the two rulers and the conservation line; a wrong
    // guess costs time, not text.
    view.reserve((shown + 3) * (v.W + v.L + 2) + (v.L / kBlockWidth + 1) * 4 * (v.W + 2));
    if (bAligned && v.L > kBlockWidth) {
        // 70000 columns give blocks of 32000, 32000 and 6000. Unaligned data takes the other
        // branch as one block, however long.
        for (std::size_t from = 0; from < v.L; from += kBlockWidth) {
            AppendBlock(view, v, copies, names, from, std::min(kBlockWidth, v.L - from), true, nullptr);
        }
    } else {
        progress.setRange(0, static_cast<double>(v.L));
        AppendBlock(view, v, copies, names, 0, v.L, bAligned && shown >= 2, &progress);
    }
    progress.setValue(0);
    return messages + view + kCrLf + sNote;
}

void ShowSeqBuffer(BufferWindow& window, const std::vector<std::string>& sSeq,
                   const std::vector<std::string>& sSeqName, std::int32_t n, bool bAligned, bool bIsRNA,
                   std::int32_t m, std::int32_t x, const std::string& sNote) {
    window.setDisplayText(SeqBufferViewText(sSeq, sSeqName, n, bAligned, bIsRNA, m, x, sNote, window.progress()));
}

void ShowSeqBuffer(BufferWindow& window, const sequence::SeqBuffer& buffer, const std::string& sNote) {
    ShowSeqBuffer(window, buffer.sSeq, buffer.sSeqName, buffer.lNumSeq, buffer.bAligned, buffer.bIsRNA,
                  oIni().MaxSeqDisplay(), oIni().MaxSeqLenDisplay(), sNote);
}

std::string SeqNameLenTableText(const std::vector<std::string>& names, const std::vector<std::int32_t>& lengths,
                                std::int32_t n) {
    if (n <= 0) return "No sequence in memory.";
    // At least 8, which holds the heading SeqName and a blank when the names are short.
    const std::size_t w = std::max<std::size_t>(8, static_cast<std::size_t>(MaxNameLen(names, n)));
    auto row = [w](const std::string& name, const std::string& length) {
        std::string line = name;
        line.append(w - std::min(w, name.size()), ' ');
        // Numbers of up to 12 digits end in one column: with w = 8, Homo gets 4 blanks and 1200
        // another 8 before it. The size test keeps the unsigned difference from wrapping.
        line.append(length.size() < 12 ? 12 - length.size() : 0, ' ');
        return line + length + kCrLf;
    };
    std::string table = row("SeqName", "SeqLen");
    for (std::int32_t i = 0; i < n; ++i) table += row(names[i], std::to_string(lengths[i]));
    return table + kCrLf;
}

std::string DataSummaryText(const sequence::SeqBuffer& buffer, std::time_t now) {
    std::string text = "Date and time: " + DateText(now, "%Y-%m-%d %H:%M:%S") + kCrLf;
    text += "Number of sequences: " + std::to_string(buffer.lNumSeq) + kCrLf;
    text += "Sequence type is: " + buffer.sSeqType + kCrLf;
    // A length is given for aligned data alone, where one number holds for all sequences.
    if (buffer.bAligned) {
        text += std::string("Sequences are aligned") + kCrLf;
        text += "Aligned sequence length is " + std::to_string(buffer.lSeqLen) + kCrLf;
    } else {
        text += std::string("Sequences are unaligned") + kCrLf;
    }
    return text;
}

}  // namespace korvi::seqio
