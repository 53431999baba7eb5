#pragma once
// "Output in Brevik's PHYLTEST format": the sequences of the buffer are put
// into groups, one group at a time, and written as PHYLTEST text.

#include <QDialog>

#include <string>

class QGroupBox;
class QLineEdit;
class QListWidget;

namespace korvi::seqio {

class frmOutPHYL : public QDialog {
    Q_OBJECT
public:
    explicit frmOutPHYL(QWidget* parent = nullptr);

    // Shows the window modally on the buffer. The PHYLTEST text once every
    // sequence has its group; closed earlier, the groups written so far when
    // the user wants to keep them, otherwise (and before any group) "".
    static std::string OutPHYL(QWidget* parent = nullptr);

    void cmdToRight_Click();
    void cmdToLeft_Click();
    void cmdAddAll_Click();
    void cmdRemoveAll_Click();
    void cmdGo_Click();

    void reject() override;

private:
    void Form_Activate();
    void ProposeGroupID();

    std::string text_;
    bool bDone_ = false;
    bool bComplete_ = false;
    QGroupBox* Frame1_;
    QListWidget* List1_;
    QListWidget* List2_;
    QLineEdit* Text1_;
};

}  // namespace korvi::seqio
