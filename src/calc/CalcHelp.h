#pragma once
// The four texts of the calculator: the welcome text and the help texts of
// its Help menu.

#include <string>

namespace korvi::calc {

void BuildHelpTexts(std::string& initText, std::string& mathHelpText, std::string& assignHelpText,
                    std::string& funcHelpText);

}  // namespace korvi::calc
