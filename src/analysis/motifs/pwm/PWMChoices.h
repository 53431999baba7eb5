#pragma once
// The checks of the PWM option window's Run, on the window's texts and
// switches, so that every message path runs without a display.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/motifs/pwm/ComputePWM.h"

namespace korvi::motifs {

// What the option window shows when Run is pressed.
struct PWMChoices {
    bool bIsAA = false;
    bool chkAlpha = false;
    std::string txtAlpha = "0.0001";
    bool chkEvalSig = false;
    std::string txtNumResample = "5000";
    int background = 1;  // 1 from the input, 2 equal, 3 the user's text
    std::string txtBackgroundP;
    bool chkDoublet = false;
    bool chkScoreAnother = false;
    bool chkIncludeIC = true;
};

// The box that should take the focus after a refused check.
enum class PWMFocus { None, Alpha, BackgroundP };

// The options for the analysis, or nothing after the check that refused
// them (its message or question shown through the Host; `focus` names the
// box to return to). A typed number that is none, or out of its range, is
// refused naming its box.
std::optional<PWMOptions> GatherPWMOptions(const PWMChoices& choices, PWMFocus& focus);

// The user's background text read into n frequencies, or nothing after its
// message. Pieces are lines; when there are fewer than n, tabs or runs of
// blanks separate them instead.
std::optional<std::vector<double>> ReadPWMBackground(const std::string& text, std::size_t n);

// A whole number written as a plain decimal text, or nothing.
std::optional<double> PWMNumber(const std::string& text);

}  // namespace korvi::motifs
