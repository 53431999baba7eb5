#include "analysis/structure/RNAMFEOptions.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "analysis/structure/RnaFoldLib.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"

namespace korvi::analysis::structure {

namespace {

bool Agrees(const std::string& question) {
    return host().message(question, MsgButtons::YesNo, MsgIcon::Question) == MsgResult::Yes;
}

}  // namespace

std::optional<double> NumericText(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    const auto last = text.find_last_not_of(' ');
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    if (*begin == '+') ++begin;
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string FoldTemperatureFault(double celsius) {
    if (UsableTemperature(celsius)) return "";
    return "The fold temperature " + PlainNumberText(celsius) +
           " (Celsius) is one the folding energies are not defined for. Please type a temperature above " +
           PlainNumberText(kColdestFoldT) + " and below " + PlainNumberText(kHottestFoldT) + ".";
}

std::optional<MFEOptions> CheckMFEParam(const MFEOptionTexts& entries, std::optional<MFEField>& focus) {
    MFEOptions options;
    options.sw = entries.sw;
    const double T = RequireTypedNumber(entries.temperature, "Folding T");
    if (const std::string fault = FoldTemperatureFault(T); !fault.empty()) {
        Inform(fault);
        focus = MFEField::Temperature;
        return std::nullopt;
    }
    options.FoldT = T;
    options.bSlidingWindow = entries.slidingWindow;
    if (!options.bSlidingWindow) return options;

    constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
    options.WindowSize = RequireTypedWhole(entries.windowSize, "Window size", 1, kMost);
    if (options.WindowSize < 10) {
        Inform("MFE with a window size less than 10 is hardly meaningful.");
        focus = MFEField::WindowSize;
        return std::nullopt;
    }
    if (options.WindowSize < 20 &&
        !Agrees("MFE with a window size less than 20 may miss important structural features. Do you want to "
                "proceed?"))
        return std::nullopt;
    // A step below 1 would never move the window on.
    options.StepSize = RequireTypedWhole(entries.stepSize, "StepSize", 1, kMost);
    if (options.WindowSize / 2 < options.StepSize &&
        Agrees("Step size generally should be less than half of the window size. Do you want to set step size to "
               "half of the window size?"))
        options.StepSize = options.WindowSize / 2;
    return options;
}

}  // namespace korvi::analysis::structure
