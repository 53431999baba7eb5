#include "phylo/ml/MLInputText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <optional>
#include <string_view>

#include "foundation/AsciiCase.h"
#include "foundation/StrUtil.h"

namespace korvi::phylo {

namespace {

constexpr std::size_t kNameWidth = 10;

class LineCursor {
public:
    explicit LineCursor(const std::string& text) : text_(text) {}

    bool atEnd() const { return pos_ >= text_.size(); }
    std::size_t bytesLeft() const { return atEnd() ? 0 : text_.size() - pos_; }

    std::string_view next() {
        const std::size_t end = text_.find('\n', pos_);
        const std::size_t stop = end == std::string::npos ? text_.size() : end;
        std::string_view line(text_.data() + pos_, stop - pos_);
        pos_ = end == std::string::npos ? text_.size() : end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    }

    // The next line that holds more than blanks; empty at the end.
    bool nextFilled(std::string_view& line) {
        while (!atEnd()) {
            line = next();
            if (line.find_first_not_of(" \t") != std::string_view::npos) return true;
        }
        return false;
    }

    std::string rest() const { return pos_ < text_.size() ? text_.substr(pos_) : std::string(); }

private:
    const std::string& text_;
    std::size_t pos_ = 0;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Whole numbers and decimals, separated by blanks.
std::vector<std::string> WordsOf(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) ++i;
        if (i > start) words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

bool ToInt(const std::string& word, std::int64_t& value) {
    const char* first = word.data();
    const char* last = word.data() + word.size();
    const auto result = std::from_chars(first, last, value);
    return result.ec == std::errc() && result.ptr == last;
}

bool ToDouble(const std::string& word, double& value) {
    const std::optional<double> number = FiniteNumber(word);
    if (number) value = *number;
    return number.has_value();
}

bool ReadCountLine(std::string_view line, MLInput& in, std::string& error) {
    const auto words = WordsOf(line);
    std::int64_t n = 0, sites = 0;
    if (words.size() < 2 || !ToInt(words[0], n) || !ToInt(words[1], sites)) {
        error = "The first line must start with the numbers of sequences and sites.";
        return false;
    }
    if (n < 3 || n > 100000) {
        error = "At least three sequences are needed (the count line says " + words[0] + ").";
        return false;
    }
    if (sites < 1 || sites > 100000000) {
        error = "The number of sites must be positive (the count line says " + words[1] + ").";
        return false;
    }
    in.numSeq = static_cast<std::int32_t>(n);
    in.numSites = static_cast<std::int32_t>(sites);
    for (std::size_t w = 2; w < words.size(); ++w) {
        for (const char c : words[w]) {
            switch (UpperAscii(c)) {
            case '3': in.noTreeInOutput = true; break;
            case 'K': in.keep = -1; break;  // value line follows
            case 'G': in.global = true; break;
            case 'U': in.userTrees = true; break;
            case 'L': in.useLengths = true; break;
            case 'J': in.jumble = true; break;
            case 'Q': in.thoroughAdd = true; break;
            case 'O': in.outgroup = -1; break;  // value line follows
            case 'F': in.haveFreq = true; break;
            case 'T': in.ratio = -1.0; break;  // value line follows
            default:
                error = std::string("Unknown option letter \"") + c + "\" on the first line.";
                return false;
            }
        }
    }
    return true;
}

// The value line of an option: its letter, then whole numbers.
bool ReadValueLine(LineCursor& lines, char letter, std::vector<std::string>& values, std::string& error) {
    std::string_view line;
    if (!lines.nextFilled(line)) {
        error = std::string("The value line of option ") + letter + " is missing.";
        return false;
    }
    auto words = WordsOf(line);
    if (words.empty() || UpperAscii(words[0][0]) != letter) {
        error = std::string("The value line of option ") + letter + " is missing (found \"" +
                std::string(line.substr(0, 40)) + "\").";
        return false;
    }
    if (words[0].size() > 1) words[0].erase(0, 1);
    else words.erase(words.begin());
    if (words.empty()) {
        error = std::string("The value line of option ") + letter + " holds no value.";
        return false;
    }
    values = std::move(words);
    return true;
}

bool ReadIntValue(const std::vector<std::string>& values, std::size_t i, std::int64_t lo, std::int64_t hi,
                  char letter, std::int64_t& value, std::string& error) {
    if (i >= values.size() || !ToInt(values[i], value) || value < lo || value > hi) {
        error = std::string("The value of option ") + letter + " must be a whole number from " +
                std::to_string(lo) + " to " + std::to_string(hi) + ".";
        return false;
    }
    return true;
}

bool ReadValues(LineCursor& lines, MLInput& in, std::string& error) {
    std::vector<std::string> v;
    std::int64_t x = 0;
    if (in.keep < 0) {
        if (!ReadValueLine(lines, 'K', v, error) || !ReadIntValue(v, 0, 1, 10000, 'K', x, error)) return false;
        in.keep = static_cast<std::int32_t>(x);
    }
    if (in.global) {
        if (!ReadValueLine(lines, 'G', v, error) || !ReadIntValue(v, 0, 0, 100000, 'G', x, error)) return false;
        in.crossGlobal = static_cast<std::int32_t>(x);
        if (v.size() > 1) {
            if (!ReadIntValue(v, 1, 0, 100000, 'G', x, error)) return false;
            in.crossLocal = static_cast<std::int32_t>(x);
        }
    }
    if (in.jumble) {
        if (!ReadValueLine(lines, 'J', v, error) ||
            !ReadIntValue(v, 0, 0, std::numeric_limits<std::uint32_t>::max(), 'J', x, error))
            return false;
        in.seed = static_cast<std::uint32_t>(x);
    }
    if (in.outgroup < 0) {
        if (!ReadValueLine(lines, 'O', v, error) || !ReadIntValue(v, 0, 1, in.numSeq, 'O', x, error)) return false;
        in.outgroup = static_cast<std::int32_t>(x - 1);
    }
    // Without the letter the ratio keeps its default.
    if (in.ratio < 0.0 && !ReadValueLine(lines, 'T', v, error)) return false;
    if (in.ratio < 0.0 && (!ToDouble(v[0], in.ratio) || !(in.ratio > 0.0))) {
        error = "The transition/transversion ratio must be a positive number (found \"" + v[0] + "\").";
        return false;
    }
    if (in.haveFreq) {
        std::string_view line;
        if (!lines.nextFilled(line)) {
            error = "The line of base frequencies is missing.";
            return false;
        }
        const auto words = WordsOf(line);
        double sum = 0.0;
        for (std::size_t b = 0; b < 4; ++b) {
            if (b >= words.size() || !ToDouble(words[b], in.freq[b]) || !(in.freq[b] > 0.0)) {
                error = "The line of base frequencies must hold four positive numbers.";
                return false;
            }
            sum += in.freq[b];
        }
        for (double& f : in.freq) f /= sum;
    }
    return true;
}

// Sites of one line of the block: letters kept, blanks and digits skipped.
bool AppendSites(std::string_view part, std::string& seq, std::int32_t seqIndex, std::string& error) {
    for (const char c : part) {
        if (IsBlank(c) || std::isdigit(static_cast<unsigned char>(c))) continue;
        if (NucleotideCode(c) == 0) {
            error = std::string("Unknown letter \"") + c + "\" in sequence " + std::to_string(seqIndex + 1) + ".";
            return false;
        }
        const char up = UpperAscii(c);
        seq.push_back(up == 'U' ? 'T' : up);
    }
    return true;
}

bool ReadBlock(LineCursor& lines, MLInput& in, std::string& error) {
    const auto n = static_cast<std::size_t>(in.numSeq);
    in.names.assign(n, std::string());
    in.seqs.assign(n, std::string());
    // The count line may promise more sites than the text holds; the
    // sequences share the bytes that are left.
    const std::size_t room = std::min(static_cast<std::size_t>(in.numSites), lines.bytesLeft() / n);
    for (auto& seq : in.seqs) seq.reserve(room);
    bool first = true;
    while (in.seqs[0].size() < static_cast<std::size_t>(in.numSites)) {
        for (std::size_t j = 0; j < n; ++j) {
            std::string_view line;
            if (!lines.nextFilled(line)) {
                error = "The sequences end early: sequence " + std::to_string(j + 1) + " has " +
                        std::to_string(in.seqs[j].size()) + " of " + std::to_string(in.numSites) + " sites.";
                return false;
            }
            if (first) {
                std::string_view name = line.substr(0, std::min(kNameWidth, line.size()));
                while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
                while (!name.empty() && IsBlank(name.front())) name.remove_prefix(1);
                in.names[j] = std::string(name);
                line = line.size() > kNameWidth ? line.substr(kNameWidth) : std::string_view();
            }
            if (!AppendSites(line, in.seqs[j], static_cast<std::int32_t>(j), error)) return false;
            if (in.seqs[j].size() > static_cast<std::size_t>(in.numSites)) {
                error = "Sequence " + std::to_string(j + 1) + " is longer than the " +
                        std::to_string(in.numSites) + " sites of the count line.";
                return false;
            }
        }
        first = false;
    }
    for (std::size_t j = 0; j < n; ++j) {
        if (in.seqs[j].size() != static_cast<std::size_t>(in.numSites)) {
            error = "Sequence " + std::to_string(j + 1) + " has " + std::to_string(in.seqs[j].size()) +
                    " sites, not " + std::to_string(in.numSites) + ".";
            return false;
        }
    }
    for (std::size_t j = 0; j < n; ++j) {
        if (in.names[j].empty()) {
            error = "Sequence " + std::to_string(j + 1) + " has no name.";
            return false;
        }
        for (std::size_t k = 0; k < j; ++k)
            if (in.names[k] == in.names[j]) {
                error = "The name \"" + in.names[j] + "\" is given to two sequences.";
                return false;
            }
    }
    return true;
}

// Tree texts end with ";"; the pieces between are the trees.
std::vector<std::string> SplitTrees(const std::string& text) {
    std::vector<std::string> trees;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ';') continue;
        trees.push_back(text.substr(start, i + 1 - start));
        start = i + 1;
    }
    const std::string tail = text.substr(start);
    if (tail.find_first_not_of(" \t\r\n") != std::string::npos) trees.push_back(tail);
    return trees;
}

bool ReadTrees(LineCursor& lines, MLInput& in, std::string& error) {
    if (in.userTrees) {
        std::string_view line;
        std::int64_t count = 0;
        const bool have = lines.nextFilled(line);
        const auto words = have ? WordsOf(line) : std::vector<std::string>();
        if (words.size() != 1 || !ToInt(words[0], count) || count < 1) {
            error = "The number of user trees is missing after the sequences.";
            return false;
        }
        in.trees = SplitTrees(lines.rest());
        if (static_cast<std::int64_t>(in.trees.size()) != count) {
            error = "The input announces " + std::to_string(count) + " user trees but holds " +
                    std::to_string(in.trees.size()) + ".";
            return false;
        }
        return true;
    }
    in.trees = SplitTrees(lines.rest());
    if (in.trees.size() > 1) {
        error = "A search starts from one partial tree at most; the input holds " + std::to_string(in.trees.size()) +
                ".";
        return false;
    }
    in.partialTree = in.trees.size() == 1;
    return true;
}

}  // namespace

std::uint8_t NucleotideCode(char letter) {
    switch (UpperAscii(letter)) {
    case 'A': return 1;
    case 'C': return 2;
    case 'G': return 4;
    case 'T':
    case 'U': return 8;
    case 'R': return 1 | 4;
    case 'Y': return 2 | 8;
    case 'M': return 1 | 2;
    case 'K': return 4 | 8;
    case 'S': return 2 | 4;
    case 'W': return 1 | 8;
    case 'B': return 2 | 4 | 8;
    case 'D': return 1 | 4 | 8;
    case 'H': return 1 | 2 | 8;
    case 'V': return 1 | 2 | 4;
    case 'N':
    case 'X':
    case '?':
    case '-':
    case 'O': return 15;
    default: return 0;
    }
}

bool ReadMLInput(const std::string& text, MLInput& input, std::string& error) {
    input = MLInput();
    LineCursor lines(text);
    std::string_view first;
    if (!lines.nextFilled(first)) {
        error = "The input text is empty.";
        return false;
    }
    return ReadCountLine(first, input, error) && ReadValues(lines, input, error) && ReadBlock(lines, input, error) &&
           ReadTrees(lines, input, error);
}

}  // namespace korvi::phylo
