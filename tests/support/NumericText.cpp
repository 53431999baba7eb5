/*
 * Compares two texts word by word, and reads rows of numbers from a stream. SameTextUpToDigits
 * splits both texts with WordsOf and turns to NumberOf only for pairs spelled differently, so
 * equal words pass without being parsed. NumbersOfNextLine stands apart and parses by stream
 * extraction.
 */
#include "support/NumericText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <sstream>
#include <vector>

namespace korvi::test {

namespace {

std::vector<std::string> WordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text) {
        if (std::string_view(" \t\r\n(),:;=").find(c) != std::string_view::npos) {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// The whole word must be a number: "1.5x" leaves a rest and gives none. from_chars takes a minus
// but no leading plus, so that is stepped over. The word must not be empty, which WordsOf ensures.
std::optional<double> NumberOf(const std::string& word) {
    double value = 0;
    const char* begin = word.data() + (word.front() == '+' ? 1 : 0);
    const auto read = std::from_chars(begin, word.data() + word.size(), value);
    if (read.ec != std::errc() || read.ptr != word.data() + word.size()) return std::nullopt;
    return value;
}

}  // namespace

::testing::AssertionResult SameTextUpToDigits(const std::string& expected, const std::string& actual,
                                              double tolerance) {
    const std::vector<std::string> a = WordsOf(expected), b = WordsOf(actual);
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] == b[i]) continue;
        const auto x = NumberOf(a[i]), y = NumberOf(b[i]);
        // The slack follows the expected number: at 1e-4, 1000 allows 0.1 either way and 0.002
        // allows 0.0001. A NaN never passes here, only when spelled alike.
        if (x && y && std::fabs(*x - *y) <= tolerance * std::max(1.0, std::fabs(*x))) continue;
        return ::testing::AssertionFailure() << "word " << i << " differs: \"" << a[i] << "\" against \"" << b[i]
                                             << "\"";
    }
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << a.size() << " words against " << b.size();
    return ::testing::AssertionSuccess();
}

std::vector<double> NumbersOfNextLine(std::istream& in) {
    std::string line;
    std::getline(in, line);
    std::istringstream words(line);
    std::vector<double> values;
    double v;
    while (words >> v) values.push_back(v);
    return values;
}

}  // namespace korvi::test
