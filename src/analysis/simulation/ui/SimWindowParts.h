#pragma once
// Parts the option windows of the simulation share: how a text box is read,
// the check of a frequency sum, grouped option buttons, the frame of the
// sequence-length choice and the row of the two closing buttons.

#include <QString>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

class QButtonGroup;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace korvi::analysis::simulation {

// A typed box read whole: one finite number of at least `least`, or a whole
// number from `least` up; anything else is refused naming the caption and
// what was typed.
double BoxNumber(const QLineEdit* box, const std::string& caption,
                 double least = -std::numeric_limits<double>::infinity());
std::int32_t BoxWholeNumber(const QLineEdit* box, const std::string& caption, std::int32_t least);

// "The frequencies add up to 1.0200 which is different from 1" when the sum
// of the values is off 1 by more than 0.01, else "".
std::string FreqSumProblem(const std::vector<double>& values);

// An option button of a group, made with its name; and the group with none
// of its buttons selected (a length option without loaded data).
QRadioButton* GroupedOption(const char* name, const QString& caption, QWidget* parent, QButtonGroup* group);
void UncheckAll(QButtonGroup* group);

// "Sequence lengths": "Same distribution as input seq" (selected) and
// "Equal length" with its length box.
struct SeqLengthFrame {
    QGroupBox* frame;
    QRadioButton* optSameAsInput;
    QRadioButton* optSameLen;
    QLineEdit* txtSeqLen;
};
SeqLengthFrame MakeSeqLengthFrame(QWidget* parent);

// The boxes of the two random-sequence windows: the number of sequences
// (at least 1), and the common length (at least 1) unless the lengths follow
// the loaded sequences. A refusal names the box.
long CheckedSeqCount(const QLineEdit* txtNumSeq);
void CheckedSeqLength(bool bSameAsInput, const QLineEdit* txtSeqLen, long& lSeqLen);

// Cancel on the left, the window's own button on the right.
QHBoxLayout* ButtonRow(QPushButton* cancel, QPushButton* go);

}  // namespace korvi::analysis::simulation
