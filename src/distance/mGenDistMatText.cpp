#include "distance/mGenDistMatText.h"

#include <charconv>
#include <optional>

#include "foundation/StrUtil.h"
#include "foundation/WideText.h"

namespace korvi::distance {
namespace {

struct Token {
    std::string text;
    std::int64_t line;
    bool firstOnLine;
};

std::vector<Token> Tokenise(const std::string& text) {
    std::vector<Token> tokens;
    std::int64_t line = 1;
    bool lineStart = true;
    std::size_t k = 0;
    while (k < text.size()) {
        const char c = text[k];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && k + 1 < text.size() && text[k + 1] == '\n') ++k;
            ++line;
            lineStart = true;
            ++k;
        } else if (c == ' ' || c == '\t') {
            ++k;
        } else {
            const std::size_t start = k;
            while (k < text.size() && text[k] != ' ' && text[k] != '\t' && text[k] != '\r' && text[k] != '\n') ++k;
            tokens.push_back({text.substr(start, k - start), line, lineStart});
            lineStart = false;
        }
    }
    return tokens;
}

std::optional<double> ParsedNumber(const std::string& s) { return FiniteNumber(s); }

enum class Layout { Square, Lower, Upper };

// Token offsets (within a block, from its first name) of the names and of
// the values with their packed index.
struct BlockPlan {
    std::vector<std::size_t> names;
    std::vector<std::pair<std::size_t, std::size_t>> values;  // offset, packed index
    std::size_t size = 0;
};

std::size_t Packed(std::size_t i, std::size_t j) { return i * (i - 1) / 2 + j; }

BlockPlan Plan(Layout layout, std::size_t n) {
    BlockPlan p;
    std::size_t t = 0;
    if (layout == Layout::Upper) {
        for (std::size_t j = 0; j + 1 < n; ++j) {
            p.names.push_back(t++);
            for (std::size_t i = j + 1; i < n; ++i) p.values.emplace_back(t++, Packed(i, j));
        }
        p.names.push_back(t++);
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            p.names.push_back(t++);
            for (std::size_t j = 0; j < i; ++j) p.values.emplace_back(t++, Packed(i, j));
            if (layout == Layout::Square) t += n - i;
        }
    }
    p.size = t;
    return p;
}

std::string TokenPlace(const Token& t) { return "Line " + std::to_string(t.line) + ": "; }

// The first value of the layout that is not a number, or nullptr.
const Token* FirstBadValue(const std::vector<Token>& tokens, const BlockPlan& plan, std::size_t blocks) {
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::size_t base = 1 + b * (plan.size + 1);
        if (b > 0 && !ParsedNumber(tokens[base - 1].text)) return &tokens[base - 1];
        for (const auto& [offset, index] : plan.values)
            if (!ParsedNumber(tokens[base + offset].text)) return &tokens[base + offset];
    }
    return nullptr;
}

std::size_t NumericNames(const std::vector<Token>& tokens, const BlockPlan& plan) {
    std::size_t count = 0;
    for (std::size_t offset : plan.names) count += ParsedNumber(tokens[1 + offset].text) ? 1 : 0;
    return count;
}

}  // namespace

bool GetMatFromFileStr(const std::string& sText, std::vector<numeric::DistMatrix>& MatArray, std::int32_t& lNumMat,
                       std::int32_t& lNumOTU, std::vector<std::string>& sName, std::string& sError) {
    // Whatever an editor saved: two or four bytes to a character, or a UTF-8 mark.
    const std::vector<Token> tokens = Tokenise(TextFileAsUtf8(sText));
    if (tokens.empty()) {
        sError = "The file holds no distance matrix.";
        return false;
    }
    std::int64_t count = 0;
    const auto [end, error] =
        std::from_chars(tokens[0].text.data(), tokens[0].text.data() + tokens[0].text.size(), count);
    if (error != std::errc{} || end != tokens[0].text.data() + tokens[0].text.size()) {
        sError = TokenPlace(tokens[0]) + "the number of OTUs \"" + tokens[0].text + "\" is not a whole number.";
        return false;
    }
    if (count < 2 || count > 100000) {
        sError = TokenPlace(tokens[0]) + "a distance matrix needs from 2 to 100000 OTUs, not " + tokens[0].text + ".";
        return false;
    }
    const std::size_t n = static_cast<std::size_t>(count), T = tokens.size();
    struct Candidate {
        Layout layout;
        BlockPlan plan;
        std::size_t blocks;
    };
    std::vector<Candidate> fitting;
    const Token* badValue = nullptr;
    for (Layout layout : {Layout::Square, Layout::Lower, Layout::Upper}) {
        const std::size_t blockTokens = layout == Layout::Square ? n * n + n : n + n * (n - 1) / 2;
        if (T % (blockTokens + 1) != 0) continue;
        BlockPlan plan = Plan(layout, n);
        const std::size_t blocks = T / (blockTokens + 1);
        if (const Token* bad = FirstBadValue(tokens, plan, blocks)) {
            if (!badValue) badValue = bad;
            continue;
        }
        fitting.push_back({layout, std::move(plan), blocks});
    }
    if (fitting.empty()) {
        sError = badValue ? TokenPlace(*badValue) + "\"" + badValue->text + "\" is not a distance."
                          : "GetMatFromFileStr failed. Is there any OTU name or distance values containing a space?";
        return false;
    }
    // Names that are numbers make a layout doubtful: the layout with fewer
    // of them wins; between the triangles with as many, the lines decide.
    const Candidate* chosen = &fitting.front();
    for (const Candidate& c : fitting) {
        const std::size_t numeric = NumericNames(tokens, c.plan), best = NumericNames(tokens, chosen->plan);
        const bool linesSayLower = tokens.size() > 2 && tokens[2].firstOnLine;
        const bool linesPick = c.layout == (linesSayLower ? Layout::Lower : Layout::Upper);
        if (numeric < best || (numeric == best && numeric > 0 && linesPick)) chosen = &c;
    }
    std::vector<std::string> names;
    for (std::size_t offset : chosen->plan.names) names.push_back(tokens[1 + offset].text);
    std::vector<std::vector<double>> matrices(chosen->blocks, std::vector<double>(n * (n - 1) / 2));
    for (std::size_t b = 0; b < chosen->blocks; ++b) {
        const std::size_t base = 1 + b * (chosen->plan.size + 1);
        if (b > 0 && *ParsedNumber(tokens[base - 1].text) != static_cast<double>(n)) {
            sError = TokenPlace(tokens[base - 1]) + "matrix " + std::to_string(b + 1) + " gives the count " +
                     tokens[base - 1].text + " where the first gives " + std::to_string(n) + ".";
            return false;
        }
        for (std::size_t k = 0; k < n && b > 0; ++k) {
            const Token& name = tokens[base + chosen->plan.names[k]];
            if (name.text != names[k]) {
                sError = TokenPlace(name) + "matrix " + std::to_string(b + 1) + " names \"" + name.text +
                         "\" where the first matrix has \"" + names[k] + "\".";
                return false;
            }
        }
        for (const auto& [offset, index] : chosen->plan.values)
            matrices[b][index] = *ParsedNumber(tokens[base + offset].text);
    }
    MatArray.clear();
    for (auto& m : matrices) MatArray.emplace_back(names, std::move(m));
    lNumMat = static_cast<std::int32_t>(chosen->blocks);
    lNumOTU = static_cast<std::int32_t>(n);
    sName = std::move(names);
    return true;
}

}  // namespace korvi::distance
