#pragma once
// What the program windows share when they read their boxes and write their
// programs' files: numbers in the C locale, the refusal and question boxes
// of OK.

#include <cstddef>
#include <optional>
#include <string>

namespace korvi::phylo::external {

// A number, blanks around it aside; nothing when the text is no number.
std::optional<double> OptionNumber(const std::string& text);
// The Yes/No question of a doubtful value: true on Yes.
bool ConfirmOption(const std::string& question);
// The message of a refused value; `focus` names the control to go to.
bool RefuseOption(const std::string& message, const std::string& control, std::string& focus);

// A number as the programs are given it: 15 significant digits at most,
// no trailing zeros, "." as decimal sign.
std::string KeyNumber(double value);

// A number typed into the box of this caption, above 0 or from 0 up;
// anything else is refused naming the box and what was typed.
double PositiveOption(const std::string& text, const std::string& caption);
double NonNegativeOption(const std::string& text, const std::string& caption);

// The boxes every program window checks, with their messages: a given alpha
// (positive; below 0.1 confirmed) and a given transition/transversion ratio
// (positive; below 0.5 confirmed). A value that is not one is refused (naming
// the box and what was typed); nothing when a question is answered No,
// `focus` then naming the box.
std::optional<double> AlphaOption(const std::string& text, std::string& focus);
std::optional<double> RatioOption(const std::string& text, std::string& focus);

// Several data sets and several user trees: the refusal when the counts
// differ, the question when they agree.
std::string UnpairedTreesMessage(std::size_t sets, std::size_t trees);
std::string PairedTreesQuestion(std::size_t sets, std::size_t trees);

}  // namespace korvi::phylo::external
