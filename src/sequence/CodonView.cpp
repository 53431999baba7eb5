#include "sequence/CodonView.h"

#include <algorithm>

#include "foundation/CancelRequest.h"
#include "foundation/StrUtil.h"
#include "sequence/Translate.h"

namespace korvi::sequence {

namespace {

struct Block {
    std::size_t s, e;  // sites, counted from 1
    bool first;
};

// The blocks of `blockWidth` sites over `length` sites, the first starting at
// the site of the frame.
std::vector<Block> BlocksOf(std::size_t length, std::int32_t blockWidth, std::int16_t frame) {
    std::vector<Block> blocks;
    const std::size_t width = static_cast<std::size_t>(std::max(blockWidth, 1));
    std::size_t s = frame % 3 == 0 ? 3 : frame % 3;
    for (bool first = true; s <= length; first = false) {
        const std::size_t e = std::min(s + width - 1, length);
        blocks.push_back({s, e, first});
        s = e + 1;
    }
    return blocks;
}

std::string CodonRulerLine(std::size_t nameWidth, const Block& b) {
    std::size_t blanks = nameWidth + b.e + (b.e - b.s) / 3 + 2;
    if (!b.first) blanks -= b.s;
    return std::string(blanks, ' ') + std::to_string(b.e) + kCrLf;
}

// The letters of sites from..to (counted from 1) that the sequence has.
std::string Sites(const std::string& sequence, std::size_t from, std::size_t count) {
    return from - 1 < sequence.size() ? sequence.substr(from - 1, count) : std::string();
}

// The codon line and the label line of one sequence in one block.
std::string CodonAndLabelLines(const std::string& sequence, const std::string& nameField, const Block& b,
                               const std::array<std::string, 64>& labels) {
    std::string codons = nameField + " ";
    if (b.first) codons += Sites(sequence, 1, b.s - 1) + " ";
    std::string labelLine(codons.size(), ' ');
    const auto& sorted = tGenCode().SortedCodon;
    for (std::size_t o = b.s; o <= b.e; o += 3) {
        const std::string codon = Sites(sequence, o, 3);
        codons += codon + " ";
        labelLine += CodonLabel(codon, sorted, labels) + " ";
    }
    return codons + kCrLf + labelLine + kCrLf;
}

// "*" under every site of the block where all sequences agree with sequence 0.
std::string MarksOf(const std::vector<std::string>& sequences, const Block& b, ProgressSink& progress) {
    const std::string& reference = sequences[0];
    std::string marks(b.e - b.s + 1, '*');
    for (std::size_t i = 1; i < sequences.size(); ++i) {
        for (std::size_t site = b.s; site <= b.e; ++site)
            if (site > sequences[i].size() || sequences[i][site - 1] != reference[site - 1]) marks[site - b.s] = ' ';
        progress.setValue(static_cast<double>(i));
    }
    std::string spaced;
    for (std::size_t k = 0; k < marks.size(); ++k) spaced += std::string(1, marks[k]) + (k % 3 == 2 ? " " : "");
    return spaced;
}

}  // namespace

std::string CodonLabel(std::string_view codon, const std::array<std::string, 64>& SortedCodon,
                       const std::array<std::string, 64>& labels) {
    const auto at = std::lower_bound(SortedCodon.begin(), SortedCodon.end(), codon);
    return at != SortedCodon.end() && *at == codon ? labels[at - SortedCodon.begin()] : "   ";
}

std::array<std::string, 64> CodonLabels(bool threeLetter) {
    const GenCodeTable& code = tGenCode();
    if (threeLetter) return code.AA3ByCodon;
    std::array<std::string, 64> labels;
    for (int x = 0; x < 64; ++x) labels[x] = std::string(" ") + TranslateCodon(code.SortedCodon[x]) + " ";
    return labels;
}

std::string FormatCodonView(const std::vector<std::string>& sequences, const std::vector<std::string>& names,
                            std::int32_t nameWidth, std::int32_t blockWidth, ProgressSink& progress,
                            std::int16_t frame, bool threeLetter) {
    if (sequences.empty()) return "";
    const auto labels = CodonLabels(threeLetter);
    const auto m = static_cast<std::int32_t>(sequences.size()) - 1;
    // A name wider than the column widens the column rather than being cut.
    const int width = static_cast<int>(std::max<long>(nameWidth, MaxNameLen(names, m + 1)));
    progress.setRange(0, m);
    std::string view;
    for (const Block& b : BlocksOf(sequences[0].size(), blockWidth, frame)) {
        const std::string marks = MarksOf(sequences, b, progress);
        view += CodonRulerLine(width, b);
        for (std::int32_t i = 0; i <= m; ++i) {
            view += CodonAndLabelLines(sequences[i], PadFixed(names.at(i), width, true), b, labels);
            progress.setValue(i);
            ThrowIfCancelled("CodonView");
        }
        view += std::string(width + 1 + (b.first ? b.s : 0), ' ') + marks + kCrLf + kCrLf;
    }
    progress.setValue(0);
    return view;
}

std::string FormatCodonViewSeq(const std::string& sequence, const std::string& name, std::int32_t blockWidth,
                               std::int16_t frame, bool threeLetter) {
    const auto labels = CodonLabels(threeLetter);
    std::string view;
    for (const Block& b : BlocksOf(sequence.size(), blockWidth, frame))
        view += CodonRulerLine(name.size(), b) + CodonAndLabelLines(sequence, name, b, labels) + kCrLf + kCrLf;
    return view;
}

std::string FormatGenCodeTable(const GenCodeTable& code) {
    static constexpr char kLayoutBases[] = "UCAG";
    std::string table = "Codon  AA    Codon  AA    Codon  AA    Codon  AA\r\n"
                        "---------------------------------------------------\r\n";
    for (const char b1 : std::string_view(kLayoutBases)) {
        for (const char b3 : std::string_view(kLayoutBases)) {
            for (const char b2 : std::string_view(kLayoutBases)) {
                const int x = CodonIndex(b1, b2, b3);
                table += " " + code.SortedCodon[x] + "  " + code.AA3ByCodon[x] + "(" + code.AAByCodon[x] + ") ";
            }
            table += kCrLf;
        }
        table += kCrLf;
    }
    return table + kCrLf + "Genetic code: " + code.sGenCodeName + kCrLf;
}

}  // namespace korvi::sequence
