#pragma once
// The choices of the folding-energy options window and the checks of its
// Run button, kept apart from the window so that they run without it.

#include <cstdint>
#include <optional>
#include <string>

#include "analysis/structure/SecondaryStruct.h"

namespace korvi::analysis::structure {

struct MFEOptions {
    FoldSwitchValues sw;
    double FoldT = 37.0;
    bool bSlidingWindow = false;
    std::int32_t WindowSize = 40;
    std::int32_t StepSize = 1;
};

// The entries as the window holds them.
struct MFEOptionTexts {
    FoldSwitchValues sw;
    std::string temperature;
    bool slidingWindow = false;
    std::string windowSize;
    std::string stepSize;
};

enum class MFEField { Temperature, WindowSize };

// The number the whole text (blanks around it aside) spells, in the C
// locale; nothing when it is not one number.
std::optional<double> NumericText(const std::string& text);

// The sentence that refuses a fold temperature the energies are not defined
// for, naming it and the range; "" for a usable one.
std::string FoldTemperatureFault(double celsius);

// Checks the entries in the window's order, with its messages and
// questions (through the Host); a box that holds no number, or a fraction
// where a whole number goes, is refused naming it. The options when they are
// accepted; otherwise nothing, with `focus` set to the box to go back to (or
// left alone when the user declined a question).
std::optional<MFEOptions> CheckMFEParam(const MFEOptionTexts& entries, std::optional<MFEField>& focus);

}  // namespace korvi::analysis::structure
