/*
 * Reads and formats the numbers of tree text, explains why a text cannot be read as a tree, and
 * cleans or rewrites labels. The two problem functions return a sentence for the caller to use, or
 * an empty string, while RequireBranchLength refuses at once. CompactNewick and RewriteTipLabels
 * each walk the text once from left to right, with flags that tell names, comments and the rest
 * apart. They share no state, so the functions can be called in any order.
 */
#include "tree/model/TreeText.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/CancelRequest.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "foundation/WideText.h"

namespace korvi::tree {

std::optional<double> ReadFiniteNumber(std::string_view text) {
    const std::string trimmed = TrimWhiteSpace(text);
    return trimmed.empty() ? std::optional<double>(0.0) : FiniteNumber(trimmed);
}

double RequireBranchLength(std::string_view text, const std::string& owner, const char* source) {
    // The text is tested as it stands: unlike ReadFiniteNumber, this neither trims it nor takes a
    // blank one as 0.
    if (const std::optional<double> value = FiniteNumber(text))
        return *value;
    Refuse(errnum::InvalidCall, source,
           "The branch length " + QuotedValue(text) + " of " + owner +
               " is not a number. Please write it as a decimal number with a point, such as 0.25.");
}

namespace {

bool IsControl(char c) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test below 0x20;
    // the cast keeps UTF-8 letters from counting as control characters.
    const auto code = static_cast<unsigned char>(c);
    return (code < 0x20 && c != '\t' && c != '\r' && c != '\n') || code == 0x7F;
}

}  // namespace

std::string WideTextProblem(std::string_view text) {
    // The head only: preparing a tree text for the reader moves its labels
    // into comments, which leaves the bytes after them out of step.
    const std::optional<WideForm> wide = WideFormOf(text.substr(0, 16));
    if (!wide)
        return "";
    // A text cut before its first "(" may have lost its mark and the byte
    // that told the order: the width alone is named.
    const bool four = wide->encoding == WideEncoding::Utf32Little || wide->encoding == WideEncoding::Utf32Big;
    return std::string("the text is ") + (four ? "UTF-32, four" : "UTF-16, two") +
           " bytes to a character; please save the tree file as plain (ASCII or UTF-8) text.";
}

std::string ControlCharacterProblem(std::string_view tree, std::string_view where) {
    const std::size_t at =
        static_cast<std::size_t>(std::find_if(tree.begin(), tree.end(), IsControl) - tree.begin());
    if (at == tree.size())
        return "";
    // With no delimiter before the character, find_last_of gives npos, and npos + 1 wraps to 0,
    // the start of the text. On the next line min likewise turns npos into the end of the text.
    const std::size_t from = tree.find_last_of("(),:;", at) + 1;
    const std::size_t to = std::min(tree.find_first_of("(),:;", at), tree.size());
    std::string shown;
    for (const char c : tree.substr(from, to - from)) {
        if (!IsControl(c)) {
            shown += c;
            continue;
        }
        // A backslash, "x", two hex digits and the closing NUL take five of the eight bytes.
        char code[8];
        std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
        shown += code;
    }
    return "The name " + QuotedValue(shown) + " " + std::string(where) + " holds a control character (code " +
           std::to_string(static_cast<unsigned char>(tree[at])) +
           "), which no tree program reads as part of a name. Please remove it from the file.";
}

bool IsWholeNumber(std::string_view text) { return FiniteNumber(TrimWhiteSpace(text)).has_value(); }

std::string FormatFixed(double value, int decimals) {
    // FormatNumFixed fills a field: ask for one just wide enough (sign,
    // integer digits with room for a rounding carry, point, decimals) and
    // drop the padding.
    const double magnitude = std::fabs(value);
    // With one decimal, 99.96 has log10 just under 2, so 1 + 2 = 3 integer digits, enough for the
    // carry to 100.0. Values below 1 take their own branch because log10(0) is minus infinity,
    // which cannot be cast to int; non-finite values get a fixed width for the same reason.
    const int integerDigits = !std::isfinite(magnitude) ? 4 : magnitude < 1 ? 1 : static_cast<int>(std::log10(magnitude)) + 2;
    std::string text = FormatNumFixed(value, integerDigits + decimals + 2, decimals);
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

bool IsNewickReserved(char c) {
    switch (c) {
    case ' ': case '\t': case '\r': case '\n':
    case ',': case ':': case ';': case '(': case ')': case '[': case ']': case '\'': case '"':
        return true;
    default:
        return false;
    }
}

std::string NewickName(std::string_view name) {
    std::string out(name);
    // One character is swapped for one "_", so the length stays the same, and "a b" and "a:b" both
    // become "a_b".
    for (char& c : out)
        if (IsNewickReserved(c))
            c = '_';
    return out;
}

void RemoveChars(std::string& text, std::string_view chars) {
    std::erase_if(text, [&](char c) { return chars.find(c) != std::string_view::npos; });
}

std::string CompactNewick(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool quoted = false;  // '' inside a quoted name closes and reopens it, which keeps its blanks alike
    bool comment = false;  // a quote in a comment opens no name
    for (const char c : text) {
        // Brackets inside a quoted name are part of the name and open no comment. Comments do not
        // nest: the first "]" ends one.
        if (c == '\'' && !comment)
            quoted = !quoted;
        else if (!quoted && (c == '[' || c == ']'))
            comment = c == '[';
        const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (!quoted && blank)
            continue;
        // Thus ('a b', c) becomes ('a_b',c): the quotes stay, and the blank after the comma goes.
        // Comments are kept but lose their blanks.
        out += quoted && blank ? '_' : c;
    }
    return out;
}

std::vector<std::string> BlankSeparatedParts(const std::string& text) {
    std::vector<std::string> parts;
    long count = 0;
    SplitRuns(text, count, parts, " ");
    // SplitRuns reports the number of parts in count; the list is cut to it so that its size can
    // be trusted by callers.
    parts.resize(static_cast<std::size_t>(count));
    return parts;
}

std::string RewriteTipLabels(std::string_view text,
                             const std::function<std::optional<std::string>(std::string_view)>& replace) {
    std::string out;
    out.reserve(text.size());
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    auto isDelimiter = [](char c) {
        return c == '(' || c == ')' || c == ',' || c == ':' || c == ';' || c == '[';
    };
    // Comments and blanks leave this flag as it is, so in "([x] a" the label a is still offered.
    // It is false after ")" and ":", which keeps internal labels and lengths from being offered.
    bool tipMayStart = false;  // just after "(" or ","
    TextStopPoll stop("RewriteTipLabels");
    std::size_t i = 0;
    while (i < text.size()) {
        stop.at(i);
        const char c = text[i];
        if (c == '[') {  // a comment is copied as it stands
            const std::size_t close = text.find(']', i);
            // An unclosed comment runs to the end of the text.
            const std::size_t end = close == std::string_view::npos ? text.size() : close + 1;
            out.append(text.substr(i, end - i));
            i = end;
            continue;
        }
        // A delimiter met while a tip may start means an empty label, as in "(,b)"; it is copied
        // and nothing is offered.
        if (isSpace(c) || !tipMayStart || isDelimiter(c)) {
            out += c;
            if (c == '(' || c == ',')
                tipMayStart = true;
            else if (!isSpace(c))
                tipMayStart = false;
            ++i;
            continue;
        }
        // A tip label: up to the next delimiter outside quotes, trailing blanks excluded.
        std::size_t end = i;
        bool quoted = false;
        // Delimiters inside quotes do not end the label, so 'a,b' is one label, offered with its
        // quotes. A doubled quote flips the flag twice and leaves it unchanged.
        while (end < text.size() && (quoted || !isDelimiter(text[end]))) {
            if (text[end] == '\'')
                quoted = !quoted;
            ++end;
        }
        std::size_t labelEnd = end;
        while (labelEnd > i && isSpace(text[labelEnd - 1]))
            --labelEnd;
        const std::string_view label = text.substr(i, labelEnd - i);
        // The optional is tested, not its text: an empty replacement still removes the label.
        if (auto replacement = replace(label))
            out += *replacement;
        else
            out.append(label);
        // The blanks cut from the label are put back, so "(a ,b)" with a replaced by x gives "(x
        // ,b)".
        out.append(text.substr(labelEnd, end - labelEnd));
        i = end;
        tipMayStart = false;
    }
    return out;
}

}  // namespace korvi::tree
