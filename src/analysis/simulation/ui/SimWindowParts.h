#pragma once
// Parts the option windows of the simulation share: how a text box is read,
// the check of a frequency sum, grouped option buttons, the frame of the
// sequence-length choice and the row of the two closing buttons.

#include <QString>

#include <optional>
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

// A text box read as the option windows read it: its leading number (0 when
// it has none), or that number rounded to a whole one, halves to the even
// neighbour (a number beyond a 32-bit integer raises error 6).
double BoxNumber(const QLineEdit* box);
long BoxWholeNumber(const QLineEdit* box);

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

// The checks of the two random-sequence windows, with their messages: the
// number of sequences (above 0), and the common length (above 0) unless the
// lengths follow the loaded sequences. Nothing, or false, after a message.
std::optional<long> CheckedSeqCount(const QLineEdit* txtNumSeq);
bool CheckedSeqLength(bool bSameAsInput, const QLineEdit* txtSeqLen, long& lSeqLen);

// Cancel on the left, the window's own button on the right.
QHBoxLayout* ButtonRow(QPushButton* cancel, QPushButton* go);

}  // namespace korvi::analysis::simulation
