/*
 * Turns C print calls into text-appending assignments in two passes over the same string. The
 * first pass reads each call and overwrites its parts with blanks, leaving the word "printf" as a
 * marker; the second swaps the markers, in order, for the statements built meanwhile. The first
 * pass must keep the text's length, because the call positions are all found before it starts.
 */
#include "foundation/clsPrintPostProcess.h"

#include <cstddef>
#include <vector>

#include "foundation/PatternSearch.h"

namespace korvi {

namespace {

constexpr std::size_t kPrintfLength = 6;

struct PrintCall {
    std::string target = "sScreenOut";
    std::string format;
    std::vector<std::string> arguments;
};

// Blanks around the parts are kept, and a text without a comma comes back as one part.
std::vector<std::string> splitAtCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t comma; (comma = text.find(',', from)) != std::string::npos; from = comma + 1)
        parts.push_back(text.substr(from, comma - from));
    parts.push_back(text.substr(from));
    return parts;
}

// Reads the call whose "printf" starts at p, blanking its parentheses,
// arguments and ";" in the text.
PrintCall readCall(std::string& text, std::size_t p) {
    PrintCall call;
    const bool toStream = p > 0 && (text[p - 1] == 'f' || text[p - 1] == 's');
    // The leading "f" or "s" is blanked rather than erased, so that later call positions stay
    // valid.
    if (toStream) text[p - 1] = ' ';

    std::size_t openParen = p + kPrintfLength, openQuote = std::string::npos, closeQuote = std::string::npos;
    std::size_t commaAfterFormat = std::string::npos, closeParen = std::string::npos;
    for (std::size_t i = p + kPrintfLength; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '(') {
            openParen = i;
        } else if (c == ',') {
            // Before the format opens, the text between the parenthesis and the comma is the
            // destination: "fp" in fprintf(fp, ...).
            if (toStream && openQuote == std::string::npos) call.target = text.substr(openParen + 1, i - openParen - 1);
        } else if (c == '"') {
            if (openQuote == std::string::npos) {
                openQuote = i;
                continue;
            }
            closeQuote = i;
            call.format = text.substr(openQuote + 1, i - openQuote - 1);
            const std::size_t comma = text.find(',', i + 1);
            // The comma may stand up to three characters after the closing quote, which leaves
            // room for blanks.
            if (comma != std::string::npos && comma <= i + 3) {
                commaAfterFormat = comma;
                i = comma;
            }
        } else if (c == ')') {
            closeParen = i;
        } else if (c == ';') {
            const bool hasArguments = closeQuote != std::string::npos && commaAfterFormat != std::string::npos &&
                                      closeQuote < commaAfterFormat && closeParen != std::string::npos &&
                                      closeParen > commaAfterFormat;
            if (hasArguments)
                call.arguments = splitAtCommas(text.substr(commaAfterFormat + 1, closeParen - commaAfterFormat - 1));
            // Without a "(" openParen still points just behind "printf", so blanking starts there.
            const std::size_t from = openParen < i ? openParen : i;
            // As many blanks go in as characters come out. If no ";" follows, the loop ends
            // without reaching this and the call gets no arguments.
            text.replace(from, i - from + 1, i - from + 1, ' ');
            break;
        }
    }
    return call;
}

// With target fp, format "x=%d y=%d" and arguments " a" and " b", the result is fp=fp & " x= ad y=
// bd". Surplus arguments are dropped and surplus "%" signs stay.
std::string replacementOf(const PrintCall& call) {
    std::string format = call.format;
    for (const auto& argument : call.arguments) {
        const std::size_t percent = format.find('%');
        if (percent == std::string::npos) break;
        format.replace(percent, 1, argument);
    }
    return call.target + "=" + call.target + " & \" " + format + "\"";
}

}  // namespace

void clsPrintPostProcess::DoPrintF(std::string& sFunction) const {
    const auto starts = KMPFindAll(sFunction, "printf");
    std::vector<std::string> replacements;
    replacements.reserve(starts.size());
    for (auto start : starts) replacements.push_back(replacementOf(readCall(sFunction, static_cast<std::size_t>(start))));
    for (const auto& replacement : replacements) {
        // Markers are searched afresh because each replacement changes the length and makes the
        // first pass's positions stale.
        const std::size_t at = sFunction.find("printf");
        if (at == std::string::npos) break;
        sFunction.replace(at, kPrintfLength, replacement);
    }
}

}  // namespace korvi
