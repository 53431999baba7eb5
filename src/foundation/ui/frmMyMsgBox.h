#pragma once
// A long help text in a fixed-pitch font, in a window as wide as the text's
// widest line needs.

#include <QDialog>
#include <string>

class QLabel;
class QPushButton;

namespace korvi {

class frmMyMsgBox : public QDialog {
    Q_OBJECT
public:
    // lMaxLineLen: the number of fixed-pitch characters the widest line needs.
    frmMyMsgBox(const std::string& sTitle, const std::string& sMsg, long lMaxLineLen, QWidget* parent = nullptr);

    QLabel* lblInfo() const { return lblInfo_; }
    QPushButton* cmdOK() const { return cmdOK_; }

private:
    QLabel* lblInfo_;
    QPushButton* cmdOK_;
};

// Shows the text modally and returns when the user has closed the window.
void MyMsgBox(const std::string& sTitle, const std::string& sMsg, long lMaxLineLen, QWidget* parent = nullptr);

}  // namespace korvi
