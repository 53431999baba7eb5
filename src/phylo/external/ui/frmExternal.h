#pragma once
// The launcher of the external programs: the user picks a package (PAML,
// PHYLIP, PhyML) and one of its programs, the choice is checked against the
// loaded data, and the program's window opens and hands its text back.

#include <QDialog>

#include <array>
#include <string>

class QLabel;
class QListWidget;
class QPushButton;

namespace korvi::phylo::external {

class frmExternal : public QDialog {
    Q_OBJECT
public:
    // Shows the launcher modally. When a program's window came back with
    // text, sOut receives it and a note on drawing trees is shown; otherwise
    // sOut stays as it was. True unless an error ended the call.
    static bool RunExternal(std::string& sOut, QWidget* parent = nullptr);

    // ---- event handlers.
    void lstPackage_Click();
    void lstModule_Click();
    void cmdRun_Click();

private:
    explicit frmExternal(QWidget* parent);
    void Form_Load();
    bool AminoAcids() const;
    void RunModule();

    std::array<std::string, 4> descriptions_;
    std::string returned_;
    bool done_ = false;
    int package_ = -1;
    int module_ = -1;

    QListWidget* lstPackage_ = nullptr;
    QListWidget* lstModule_ = nullptr;
    QLabel* lblModDesc_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QPushButton* cmdRun_ = nullptr;
};

}  // namespace korvi::phylo::external
