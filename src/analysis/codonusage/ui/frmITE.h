#pragma once
// The options of the index of translation elongation: the .ITE reference
// file (one of the program's or the user's), the minimum length, the first
// codon and how synonymous codons are grouped. DoITE shows it and, on OK,
// computes the index of the sequences it is given.

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace korvi::analysis::codonusage {

class frmITE : public QDialog {
    Q_OBJECT
public:
    explicit frmITE(QWidget* parent = nullptr);

    // True when OK was pressed and the report made: sSeq and sName then hold
    // the sequences that reached the minimum length (without their first
    // codon when asked), ITE their index values, sOut the report. False on
    // Cancel, the close box, or when no sequence reaches the minimum (said in
    // a box); the arguments are then as they were.
    static bool DoITE(std::vector<std::string>& sSeq, std::vector<std::string>& sName, long lNumSeq,
                      std::vector<double>& ITE, std::string& sOut, long& lNumSeqKept, QWidget* parent = nullptr);

    // The folder of the shipped .ITE files.
    static std::string CodonFolder();

private:
    void Form_Activate();
    void optFromKORVI_Click();
    void optUser_Click();
    void cmdBrowse_Click();
    void cmdOK_Click();

    QRadioButton* optFromKORVI_;
    QRadioButton* optUser_;
    QComboBox* cboSpecies_;
    QLineEdit* txtCodUsageFile_;
    QPushButton* cmdBrowse_;
    QLineEdit* txtMinLen_;
    QCheckBox* chkExclude1stCodon_;
    QComboBox* cboMethod_;

    std::vector<std::string> files_;
    bool accepted_ = false;
    std::string path_;
    long lMinLen_ = 9;
    int method_ = 1;
    bool bExclude1stCodon_ = false;
};

// The format help of .ITE files.
void ShowITEFormatHelp();

}  // namespace korvi::analysis::codonusage
