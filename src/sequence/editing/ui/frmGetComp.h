#pragma once
// The chooser of "Get Complementary Sequences": the buffer's sequences on
// the left, the chosen ones on the right; "Go!" turns the chosen ones into
// their reverse complements.

#include <QDialog>

class QGroupBox;
class QListWidget;
class QPushButton;

namespace korvi::sequence {

class frmGetComp : public QDialog {
    Q_OBJECT
public:
    explicit frmGetComp(QWidget* parent = nullptr);

    // Shows the chooser on the buffer; true when "Go!" changed it.
    static bool ChooseAndComplement(QWidget* parent = nullptr);

    void cmdShiftRight_Click();
    void cmdShiftLeft_Click();
    void cmdShiftRightAll_Click();
    void cmdShiftLeftAll_Click();
    void cmdDone_Click();

private:
    void Form_Activate();

    QGroupBox* frame_;
    QListWidget* List1_;
    QListWidget* List2_;
    QPushButton* cmdDone_;
    bool done_ = false;
};

}  // namespace korvi::sequence
