#pragma once
// What the program windows share when they read their boxes and write their
// programs' files: numbers in the C locale, counts rounded as the boxes
// round them, the refusal and question boxes of OK, and files written byte
// for byte.

#include <optional>
#include <string>

namespace korvi::phylo::external {

// A number, blanks around it aside; nothing when the text is no number.
std::optional<double> OptionNumber(const std::string& text);
// A count rounded to the nearest whole number (halves to the even one);
// nothing when the text is no number or beyond any sensible count.
std::optional<long> OptionCount(const std::string& text);
// The Yes/No question of a doubtful value: true on Yes.
bool ConfirmOption(const std::string& question);
// The message of a refused value; `focus` names the control to go to.
bool RefuseOption(const std::string& message, const std::string& control, std::string& focus);
// The file holds exactly the text; error 75 when it cannot be written.
void WriteFileBytes(const std::string& path, const std::string& text);

}  // namespace korvi::phylo::external
