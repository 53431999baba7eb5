/*
 * Turns the text typed into option boxes into checked numbers and words the questions and messages
 * that go with them. The checks come in layers: PositiveOption and NonNegativeOption test the
 * range of a typed number, and AlphaOption and RatioOption add a Yes/No question for a value that
 * is allowed but unusual. An empty result from those two means the user answered No, and the focus
 * argument then holds the name of a control. No state is kept between calls.
 */
#include "phylo/external/OptionText.h"

#include <charconv>
#include <cmath>

#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"

namespace korvi::phylo::external {

std::optional<double> OptionNumber(const std::string& text) { return FiniteNumber(TrimWhiteSpace(text)); }

bool ConfirmOption(const std::string& question) {
    return host().message(question, MsgButtons::YesNo, MsgIcon::Question) == MsgResult::Yes;
}

// The result is always false, so a check can show the message, set the focus and leave with a
// single return statement.
bool RefuseOption(const std::string& message, const std::string& control, std::string& focus) {
    Inform(message);
    focus = control;
    return false;
}

std::string KeyNumber(double value) {
    char text[40];
    // With 15 significant digits the longest result, such as -1.23456789012345e-308, has 22
    // characters, so 40 are enough and the error code needs no test. The sum 0.1 + 0.2 comes out
    // as 0.3, because the digits that differ lie beyond the fifteenth.
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
    // to_chars writes no terminating zero, so the end pointer has to bound the string.
    return std::string(text, end.ptr);
}

double PositiveOption(const std::string& text, const std::string& caption) {
    const double value = RequireTypedNumber(text, caption);
    if (value <= 0) RefuseTypedValue(text, caption, "a positive number");
    return value;
}

double NonNegativeOption(const std::string& text, const std::string& caption) {
    const double value = RequireTypedNumber(text, caption);
    if (value < 0) RefuseTypedValue(text, caption, "a number from 0 up");
    return value;
}

std::optional<double> AlphaOption(const std::string& text, std::string& focus) {
    const double alpha = PositiveOption(text, "Alpha parameter");
    // The range check has already run, so the question is only put for values above 0 and below
    // 0.1; exactly 0.1 passes unasked. On Yes the focus is left as it was.
    if (alpha < 0.1 && !ConfirmOption("Are you sure that you want to set the alpha parameter to " + KeyNumber(alpha) +
                                       " (which means unusually high rate heterogeneity over sites)?")) {
        focus = "txtAlpha";
        return std::nullopt;
    }
    return alpha;
}

std::optional<double> RatioOption(const std::string& text, std::string& focus) {
    const double ratio = PositiveOption(text, "Transition/transversion ratio");
    // Works as in AlphaOption with 0.5 as the limit: 0.4 is asked about, 0.5 is not.
    if (ratio < 0.5 && !ConfirmOption("Are you sure that you want to set 'Transition/transversion ratio' to " +
                                       KeyNumber(ratio) + " (which is unusually small)?")) {
        focus = "txtT";
        return std::nullopt;
    }
    return ratio;
}

std::string UnpairedTreesMessage(std::size_t sets, std::size_t trees) {
    return "You have " + std::to_string(sets) + " data sets and " + std::to_string(trees) +
           " user tree. Each user tree will be evaluated against each data set, totaling " +
           std::to_string(sets * trees) +
           " evaluation. This function is not activated because of the risk of faulty user trees leading to running "
           "errors. If you have a good reason to use this function and know what you are doing, please let me know "
           "as korvi-support@example.org.";
}

std::string PairedTreesQuestion(std::size_t sets, std::size_t trees) {
    return "You have " + std::to_string(sets) + " data sets and " + std::to_string(trees) +
           " user trees. User tree 1 will be evaluated by data set 1, user tree2 will be evaluated by data set 2, and "
           "so on. This is useful when you" +
           kCrLf + "1. have simulated N sets of sequences," + kCrLf +
           "2. used likelihood|parsimony|distance methods to build N trees, and" + kCrLf +
           "3. wish to know if those N parsimony or distance trees actually have higher likelihood than those from "
           "the likelihood method (which could happen with limited search of tree space in the likelihood method)." +
           kCrLf + kCrLf + "Proceed?";
}

}  // namespace korvi::phylo::external
