#include "analysis/motifs/pwm/PWMChoices.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "analysis/motifs/pwm/PwmTexts.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"

namespace korvi::motifs {

std::optional<double> PWMNumber(const std::string& text) { return FiniteNumber(TrimWhiteSpace(text)); }

namespace {

void Tell(const std::string& text) { host().message(text, MsgButtons::OK, MsgIcon::Information); }
void Warn(const std::string& text) { host().message(text, MsgButtons::OK, MsgIcon::None, "Warning"); }
bool Confirm(const std::string& text) { return host().message(text, MsgButtons::YesNo) == MsgResult::Yes; }

std::string CountWarning(std::size_t n, std::size_t m) {
    return "You should specify " + std::to_string(n) + " frequencies, but there are " + std::to_string(m) +
           " frequencies specified.";
}

std::vector<std::string> SplitAt(const std::string& text, char at) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t pos; (pos = text.find(at, start)) != std::string::npos; start = pos + 1)
        pieces.push_back(text.substr(start, pos - start));
    pieces.push_back(text.substr(start));
    return pieces;
}

// Alpha, when asked for: nothing when a check stopped Run.
std::optional<double> GatherAlpha(const PWMChoices& c, PWMFocus& focus) {
    if (!c.chkAlpha) return 0.0;
    constexpr const char* kBox = "Specify alpha";
    const double alpha = RequireTypedNumber(c.txtAlpha, kBox);
    if (alpha == 0) {
        if (Confirm("Alpha = 0. Are you sure that all p(i) and p(i,j) values are greater than 0?")) return 0.0;
        focus = PWMFocus::Alpha;
        return std::nullopt;
    }
    if (alpha < 0) RefuseTypedValue(c.txtAlpha, kBox, "an alpha of 0 or more");
    if (alpha > 0.01 &&
        !Confirm("Many statistical evils come into being when alpha is greater than 0.01. Are you sure that you want "
                 "to proceed?")) {
        focus = PWMFocus::Alpha;
        return std::nullopt;
    }
    return alpha;
}

}  // namespace

std::optional<std::vector<double>> ReadPWMBackground(const std::string& typed, std::size_t n) {
    std::string text = TrimBlanks(typed);
    const std::string lineBreak = DetectLineBreak(text);
    std::vector<std::string> pieces = lineBreak.empty() ? std::vector<std::string>{text} : SplitAt(text, lineBreak[0]);
    if (pieces.size() < n) {
        if (text.find('\t') != std::string::npos) {
            pieces = SplitAt(text, '\t');
        } else if (text.find(' ') != std::string::npos) {
            long count = 0;
            std::vector<std::string> fields(text.size() + 1);
            SplitRuns(text, count, fields, " ");
            if (static_cast<std::size_t>(count) != n) {
                Warn(CountWarning(n, static_cast<std::size_t>(count)));
                return std::nullopt;
            }
            fields.resize(static_cast<std::size_t>(count));
            pieces = fields;
        }
    }
    std::vector<double> values;
    double sum = 0;
    for (std::size_t k = 0; k < pieces.size() && k < n; ++k) {
        const std::string entry = "The " + std::to_string(k + 1) + "th entry in background frequencies is ";
        const auto value = PWMNumber(pieces[k]);
        if (!value) {
            Tell(entry + pieces[k] + ", which is not a numeric value.");
            return std::nullopt;
        }
        if (*value == 0) {
            Tell(entry + "0, which is not valid.");
            return std::nullopt;
        }
        // A frequency outside (0, 1] would make the weights meaningless.
        if (*value < 0 || *value > 1) {
            Tell(entry + TrimWhiteSpace(pieces[k]) + ", which is not a frequency between 0 and 1.");
            return std::nullopt;
        }
        values.push_back(*value);
        sum += *value;
    }
    if (pieces.size() < n) {
        Warn(CountWarning(n, pieces.size()));
        return std::nullopt;
    }
    if (std::fabs(sum - 1) > 0.0001) {
        char total[64];
        std::snprintf(total, sizeof total, "%.5f", sum);
        Warn(std::string("The frequencies should sum to 1, but your specified frequencies sum to ") + total);
        return std::nullopt;
    }
    return values;
}

std::optional<PWMOptions> GatherPWMOptions(const PWMChoices& c, PWMFocus& focus) {
    focus = PWMFocus::None;
    PWMOptions o;
    o.sAlphabet = c.bIsAA ? pwmtext::kAlphabetAA : pwmtext::kAlphabetNuc;
    const std::size_t n = o.sAlphabet.size();
    o.dblBg.assign(n, 0.0);
    const auto alpha = GatherAlpha(c, focus);
    if (!alpha) return std::nullopt;
    o.bSpecifyAlpha = c.chkAlpha;
    o.dblAlpha = *alpha;
    if (c.chkEvalSig)
        o.lNumResample = RequireTypedWhole(c.txtNumResample, "Number of resamples", 2,
                                           std::numeric_limits<std::int32_t>::max());
    o.lBgCode = c.background;
    if (c.background == 3) {
        const auto bg = ReadPWMBackground(c.txtBackgroundP, n);
        if (!bg) {
            focus = PWMFocus::BackgroundP;
            return std::nullopt;
        }
        o.dblBg = *bg;
    } else if (c.background == 2) {
        o.dblBg.assign(n, 1.0 / static_cast<double>(n));
    }
    o.bEvalSig = c.chkEvalSig;
    // Neighbouring doublets are built for the four nucleotides only.
    o.bDoublet = c.chkDoublet && !c.bIsAA;
    o.bScoreAnother = c.chkScoreAnother && !o.bDoublet;
    o.bIncludeIC = c.chkIncludeIC;
    o.bShowGraphs = true;
    return o;
}

}  // namespace korvi::motifs
