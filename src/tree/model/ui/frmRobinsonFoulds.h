#pragma once
// "Robinson–Foulds distance": which trees to compare by their shared
// bipartitions, all pairs of one file or one tree against the trees of a
// second file. It checks that the files exist; reading them is the
// command's business.

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace korvi::tree {

class frmRobinsonFoulds : public QDialog {
    Q_OBJECT
public:
    explicit frmRobinsonFoulds(QWidget* parent = nullptr);

    // Shows a fresh window modally. True when OK accepted the choices: then
    // sTreeFileN is the file with all (other) trees, bAllPairwise the mode,
    // and in the one-against-others mode sTreeFile1 the one-tree file.
    // False leaves the arguments alone.
    static bool GetParamRF(std::string& sTreeFileN, bool& bAllPairwise, std::string& sTreeFile1,
                           QWidget* parent = nullptr);

private:
    void setLowerEnabled(bool enabled);
    void browse(QLineEdit* box, const std::string& title, const std::string& extensions);
    void cmdOK_Click();
    void cmdHelp_Click();

    bool accepted_ = false;
    QRadioButton* optAllPairwise_;
    QRadioButton* optOneAndAll_;
    QLineEdit* txtTreeFile_;
    QLineEdit* txtTreeFile1_;
    QLineEdit* txtTreeFileN_;
    QLabel* lblTree1_;
    QLabel* lblTreeN_;
    QPushButton* cmdTreeFile1_;
    QPushButton* cmdTreeFileN_;
};

}  // namespace korvi::tree
