#pragma once
// The codon-usage options window of RSCU, CAI, CAAI, the amino-acid
// adaptation index and the nucleotide frequencies by codon site: the chosen
// sequences, the options and, where the analysis takes one, the reference
// species and the values computed from its record. The frame frModifyCut
// adds or replaces species of the EMBOSS reference file.
//
// Each Get...Param method shows a fresh window modally and returns true with
// the choices when Run accepted them; Cancel and the close box both leave it
// as a cancel (bCancel true), nothing else set.

#include <QDialog>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/codonusage/CodSeqUtil.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace korvi::analysis::codonusage {

class frmCodFreq : public QDialog {
    Q_OBJECT
public:
    enum class Mode { RSCU, CAI, AAAI, CodonSite, CAAI };

    frmCodFreq(Mode mode, QWidget* parent = nullptr);

    static bool GetRSCUParam(std::vector<std::int32_t>& lSeqInd, std::int32_t& lNumSelected, bool& bDetailedOut,
                             std::int32_t& lMinLen, QWidget* parent = nullptr);
    static bool GetCAIParam(std::vector<std::int32_t>& lSeqInd, std::int32_t& lNumSelected, CodonValues& wSortedByCod,
                            std::int32_t& lMinLen, bool& bDetailedOut, std::string& sRefSpecies, bool& bCancel,
                            bool& bExclude1stCodon, bool& bW2, CodonValues& w2, QWidget* parent = nullptr);
    static bool GetNucBySiteParam(std::vector<std::int32_t>& lSeqInd, std::int32_t& lNumSelected, bool& bDetailedOut,
                                  QWidget* parent = nullptr);
    static bool GetAAAIParam(std::vector<std::int32_t>& lSeqInd, std::int32_t& lNumSelected, std::int32_t& lMinLen,
                             bool& bDetailedOut, std::array<double, 20>& FreqAASorted, std::string& sRefSpecies,
                             bool& bCancel, QWidget* parent = nullptr);
    // The codon-anticodon adaptation index: the tRNA reference set first, the
    // record returned by codon index (names, letters, counts).
    static bool GetCAAIParam(std::vector<std::int32_t>& lSeqInd, std::int32_t& lNumSelected, std::int32_t& lMinLen,
                             bool& bDetailedOut, CodonNames& names, CodonLetters& letters, CodonValues& reference,
                             std::string& sRefSpecies, bool& bCancel, QWidget* parent = nullptr);

    // The reference file in use.
    const std::string& currentFile() const { return sCurrentFile_; }

private:
    void Form_Activate();
    void ListSpecies(const std::string& table, bool bLongName, int select);
    void optEMBOSSRef_Click();
    void optTRNARef_Click();
    void cboKingdom_Click();
    void cmdView_Click();
    void ShowModifyFrame(bool add);
    void cmdBrowse_Click();
    void cmdChangeNow_Click();
    void CloseModifyFrame();
    void cmdDone_Click();
    // False, after saying so, when no reference species can be read.
    bool RunReadsReference();

    Mode mode_;
    bool accepted_ = false;
    bool settingUp_ = false;
    bool addRecord_ = true;
    std::string sCurrentFile_;
    std::vector<std::string> speciesNames_;

    QGroupBox* frChooseSeq_;
    QListWidget* List1_;
    QListWidget* List2_;
    QGroupBox* frOutput_;
    QCheckBox* chkDetailedOut_;
    QCheckBox* chkExclude1stCodon_;
    QCheckBox* chkW2_;
    QPushButton* cmdHelp1_;
    QLineEdit* txtMinLen_;
    QRadioButton* optEMBOSSRef_;
    QRadioButton* optTRNARef_;
    QComboBox* cboKingdom_;
    QLabel* lblSpecies_;
    QComboBox* cboSpecies_;
    QPushButton* cmdView_;
    QPushButton* cmdAdd_;
    QPushButton* cmdChange_;
    QGroupBox* frModifyCut_;
    QLabel* lblHelp_;
    QLineEdit* txtFile_;
    QLineEdit* txtCodonAt_;
    QLineEdit* txtAAat_;
    QLineEdit* txtCodFreqAt_;
    QPushButton* cmdDone_;

    // What Run gathered.
    std::vector<std::int32_t> chosen_;
    bool bDetailedOut_ = false, bExclude1stCodon_ = false, bW2_ = false;
    std::int32_t lMinLen_ = 0;
    std::string sRefSpecies_;
    CodonValues w_{}, w2_{};
    std::array<double, 20> aaTotals_{};
    CodonNames names_{};
    CodonLetters letters_{};
    CodonValues reference_{};
};

}  // namespace korvi::analysis::codonusage
