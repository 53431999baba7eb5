/*
 * Lays sequences out in lines of fixed width, either in blank-separated groups or as plain
 * interleaved rows. The grouped layouts share AppendGroups, and the interleaved text is made piece
 * by piece for a sink, with the string version being a sink that appends. Each row is checked
 * against the length it needs just before its characters are taken, so a short sequence raises an
 * error in the middle of the output. Group and line widths are divisors or loop steps and must be
 * above 0.
 */
#include "seqio/formats/SeqTextLayouts.h"

#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"

namespace korvi::seqio {

namespace {

void RequireLength(const std::string& sequence, long length) {
    // Without this check append and substr would quietly give a shorter piece, or throw once the
    // start lies past the end.
    if (static_cast<long>(sequence.size()) < length)
        RaiseError(errnum::InvalidCall, "SeqTextLayouts", "A sequence is shorter than the length to write.");
}

// Appends characters [from, from + count) of the sequence in groups of
// groupLen, each full group followed by a blank.
void AppendGroups(std::string& out, const std::string& sequence, long from, long count, int groupLen) {
    RequireLength(sequence, from + count);
    for (long done = 0; done < count; done += groupLen) {
        const long take = std::min<long>(groupLen, count - done);
        out.append(sequence, static_cast<std::size_t>(from + done), static_cast<std::size_t>(take));
        // A partial group gets no blank: 25 characters in groups of 10 give 10, blank, 10, blank,
        // 5.
        if (take == groupLen) out += ' ';
    }
}

}  // namespace

std::string BuildGroupedBlocks(const std::vector<std::string>& sequences, const std::vector<std::string>& names,
                               bool leftJustify, long length, long count, int nameWidth, int groupLen,
                               int groupsPerLine) {
    const long lineWidth = static_cast<long>(groupLen) * groupsPerLine;
    // For a length of 130 and lines of 5 groups of 10, there are 2 full blocks and a rest of 30.
    const long fullBlocks = length / lineWidth;
    const long rest = length % lineWidth;
    std::string out;
    out.reserve(static_cast<std::size_t>((count * (nameWidth + 3) + 2) * (fullBlocks + 1) +
                                         count * (length + length / groupLen)));
    std::vector<std::string> fields;
    // Each name field recurs in every block, so it is padded once here.
    for (long i = 0; i < count; ++i) fields.push_back(PadFixed(names[i], nameWidth, leftJustify) + " ");
    for (long block = 0; block < fullBlocks; ++block) {
        for (long i = 0; i < count; ++i) {
            out += fields[i];
            AppendGroups(out, sequences[i], block * lineWidth, lineWidth, groupLen);
            out += kCrLf;
        }
        out += kCrLf;
    }
    if (rest > 0) {
        for (long i = 0; i < count; ++i) {
            // The break goes before every line but the first, which leaves the last line open.
            // When the length is a multiple of the line width this part is skipped and the text
            // ends with an empty line.
            if (i > 0) out += kCrLf;
            out += fields[i];
            AppendGroups(out, sequences[i], fullBlocks * lineWidth, rest, groupLen);
        }
    }
    return out;
}

void PutPhylipInterleavedText(const std::vector<std::string>& matrix, const std::vector<std::string>& names,
                              long length, long count, int nameWidth, int blockWidth, const PieceSink& put) {
    // Rounds up, with at least one block so that names are written even for length 0. With a width
    // of 60, length 130 gives 3 blocks, the last of 10 characters.
    const long blocks = length <= blockWidth ? 1 : (length + blockWidth - 1) / blockWidth;
    // Counts the blocks followed by an empty line: 0 for length 60 at width 60, but 2 for length
    // 120, where the last block is full too.
    const long fullBlocks = length > blockWidth ? length / blockWidth : 0;
    const std::string lineHead(static_cast<std::size_t>(nameWidth) + 2, ' ');
    for (long block = 0; block < blocks; ++block) {
        const long from = block * blockWidth;
        const long take = std::min<long>(blockWidth, length - from);
        for (long i = 0; i < count; ++i) {
            const std::string& row = matrix[i];
            RequireLength(row, from + take);
            if (block == 0) {
                const std::string_view name = std::string_view(names[i]).substr(0, static_cast<std::size_t>(nameWidth));
                put(name);
                // The tail of the blank head fills the name field and adds the two blanks: with
                // nameWidth 10, a name of 4 is followed by 8. The cut above keeps the offset
                // within the head.
                put(std::string_view(lineHead).substr(name.size()));
            } else {
                put(lineHead);
            }
            put(std::string_view(row).substr(static_cast<std::size_t>(from), static_cast<std::size_t>(take)));
            put(kCrLf);
        }
        if (block < fullBlocks) put(kCrLf);
    }
}

std::string BuildPhylipInterleavedText(const std::vector<std::string>& matrix, const std::vector<std::string>& names,
                                       long length, long count, int nameWidth, int blockWidth) {
    std::string out;
    PutPhylipInterleavedText(matrix, names, length, count, nameWidth, blockWidth,
                             [&out](std::string_view piece) { out += piece; });
    return out;
}

std::string BuildEMBLSeqLines(const std::string& sequence, int indent, long length, int groupLen, int groupsPerLine) {
    const long lineWidth = static_cast<long>(groupLen) * groupsPerLine;
    std::string out;
    out.reserve(static_cast<std::size_t>(length + length / groupLen + (length / lineWidth + 1) * (indent + 2)));
    for (long from = 0; from < length; from += lineWidth) {
        const long take = std::min(lineWidth, length - from);
        out.append(static_cast<std::size_t>(indent), ' ');
        AppendGroups(out, sequence, from, take, groupLen);
        // A full line gets its break even when it is the last: at 60 a line, length 120 ends with
        // CR LF and 130 ends with an open line of 10.
        if (take == lineWidth) out += kCrLf;
    }
    return out;
}

}  // namespace korvi::seqio
