#include "analysis/motifs/hmm/HMMInput.h"

#include <array>
#include <cmath>
#include <limits>

#include "foundation/StrUtil.h"

namespace korvi::motifs {

namespace {

constexpr std::int32_t kMostCodes = std::numeric_limits<std::int32_t>::max();

// How a message names one character: printable ones in quotes, the others by
// their code.
std::string CharName(char c) {
    const auto code = static_cast<unsigned char>(c);
    if (code == ' ') return "a blank";
    if (code > ' ' && code < 127) return "\"" + std::string(1, c) + "\"";
    return "the character of code " + std::to_string(code);
}

// The first character that occurs twice in the code, if any.
std::optional<char> RepeatedCode(const std::string& code) {
    std::array<bool, 256> seen{};
    for (char c : code) {
        auto& mark = seen[static_cast<unsigned char>(c)];
        if (mark) return c;
        mark = true;
    }
    return std::nullopt;
}

// The check failed with this message, the focus going to the box at fault.
HMMInputCheck FailedAt(HMMInputCheck check, std::string message, const char* box) {
    check.passed = false;
    check.message = std::move(message);
    check.focus = box;
    return check;
}

std::string LengthMismatch(const char* kind, std::int32_t number, std::size_t length) {
    return std::string("The number of ") + kind + "s is " + std::to_string(number) + ", but the length of the " +
           kind + " code is " + std::to_string(length) + ". The two should match.";
}

std::string RepeatedMessage(const char* kind, const std::string& code, char c) {
    return std::string("The ") + kind + " code " + code + " holds " + CharName(c) +
           " more than once. Each " + kind + " needs a code of its own.";
}

}  // namespace

HMMInputCheck CheckHMMOptions(const HMMInputTexts& texts, const HMMInputBoxes& boxes) {
    HMMInputCheck check;
    std::string refused;
    const auto N = TypedWhole(texts.numState, "Number of hidden states", 1, kMostCodes, refused);
    if (!N) return FailedAt(check, refused, boxes.numState);
    const auto M = TypedWhole(texts.numSymbol, "Number of symbols in observed sequence of events", 1, kMostCodes, refused);
    if (!M) return FailedAt(check, refused, boxes.numSymbol);
    check.N = *N;
    check.M = *M;
    check.symbolCode = TrimBlanks(texts.symbolCode);
    check.stateCode = TrimBlanks(texts.stateCode);
    if (static_cast<std::size_t>(check.M) != check.symbolCode.size())
        return FailedAt(check, LengthMismatch("symbol", check.M, check.symbolCode.size()), boxes.symbolCode);
    if (static_cast<std::size_t>(check.N) != check.stateCode.size())
        return FailedAt(check, LengthMismatch("state", check.N, check.stateCode.size()), boxes.stateCode);
    if (const auto c = RepeatedCode(check.symbolCode))
        return FailedAt(check, RepeatedMessage("symbol", check.symbolCode, *c), boxes.symbolCode);
    if (const auto c = RepeatedCode(check.stateCode))
        return FailedAt(check, RepeatedMessage("state", check.stateCode, *c), boxes.stateCode);
    check.observed = TrimBlanks(texts.observed);
    if (check.observed.empty())
        return FailedAt(check, "The text box for the observed sequence of events is empty.", boxes.observed);
    check.passed = true;
    return check;
}

HMMInputCheck CheckTrainingInput(const HMMInputTexts& texts, const HMMInputBoxes& boxes) {
    HMMInputCheck check = CheckHMMOptions(texts, boxes);
    if (!check.passed) return check;
    check.hidden = TrimBlanks(texts.hidden);
    if (check.hidden.empty())
        return FailedAt(check, "The text box for the sequence hidden states is empty.", boxes.hidden);
    if (check.hidden.size() != check.observed.size())
        return FailedAt(check,
                        "The observed sequence of events and the sequence of hidden states should be of the same "
                      "length. Make sure that there is no space within each sequence.",
                      boxes.observed);
    return check;
}

std::optional<double> CellProbability(const std::string& text, int row, int column, std::string& message) {
    const std::optional<double> value = FiniteNumber(TrimBlanks(text));
    if (!value || *value < 0) {
        message = "The cell in row " + std::to_string(row) + ", column " + std::to_string(column) + " holds \"" +
                  text + "\", which is not a probability (a number of at least 0).";
        return std::nullopt;
    }
    return value;
}

std::optional<IndexSeq> CodeIndices(const std::string& sequence, const std::string& codes, const std::string& what,
                                    const std::string& kind, std::string& message) {
    std::array<int, 256> index;
    index.fill(-1);
    for (std::size_t p = 0; p < codes.size(); ++p) index[static_cast<unsigned char>(codes[p])] = static_cast<int>(p);
    IndexSeq out(sequence.size());
    for (std::size_t t = 0; t < sequence.size(); ++t) {
        const int i = index[static_cast<unsigned char>(sequence[t])];
        if (i < 0) {
            message = "The " + what + " holds " + CharName(sequence[t]) + " at position " + std::to_string(t + 1) +
                      ", which is not one of the " + kind + " codes " + codes + ".";
            return std::nullopt;
        }
        out[t] = static_cast<std::uint8_t>(i);
    }
    return out;
}

}  // namespace korvi::motifs
