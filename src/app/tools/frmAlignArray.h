#pragma once
// The options of the column join: two table files and the key column of each.

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace korvi::app {

class frmAlignArray : public QDialog {
    Q_OBJECT
public:
    explicit frmAlignArray(QWidget* parent = nullptr);

    // Shows the window modally. True, with the outputs set, only when Run
    // accepted the choices; otherwise the outputs are left untouched.
    static bool GetParam(std::string& sFile1, std::string& sFile2, int& ColID1, int& ColID2, QWidget* parent = nullptr);
    // The same on this window, for callers that prepared it.
    bool getParam(std::string& sFile1, std::string& sFile2, int& ColID1, int& ColID2);

    void cmdBrowseFile1_Click();
    void cmdBrowseFile2_Click();
    void cmdRun_Click();

    QLabel* lblHelp;
    QLineEdit* txtFile1;
    QLineEdit* txtFile2;
    QLineEdit* txtID1;
    QLineEdit* txtID2;
    QPushButton* cmdBrowseFile1;
    QPushButton* cmdBrowseFile2;
    QPushButton* cmdRun;

private:
    bool accepted_ = false;
    std::string file1_, file2_;
    int col1_ = 1, col2_ = 1;
};

}  // namespace korvi::app
