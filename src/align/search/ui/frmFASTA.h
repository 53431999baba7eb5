#pragma once
// The options of the k-tuple search: word length, critical E value, the
// sequence kind, and what is compared with what (two typed sequences, a
// typed query with the buffer, or a FASTA file with the buffer).

#include <QDialog>

#include <array>
#include <string>
#include <vector>

#include "align/search/FastaRun.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace korvi::align {

class frmFASTA : public QDialog {
    Q_OBJECT
public:
    frmFASTA(std::int32_t lNumSeq, bool bIsNuc, const std::vector<std::string>& vName, QWidget* parent = nullptr);

    // Shows a fresh window modally (the buffer's names fill the pick list;
    // modes 1 and 2 are off without a buffer). True after "Run" with the
    // accepted entries in p (SeqIndOrAll only in mode 2 with a buffer);
    // false after Cancel or the close box, p untouched.
    static bool GetFASTAParam(std::int32_t lNumSeq, bool bIsNuc, const std::vector<std::string>& vName, FastaParam& p,
                              QWidget* parent = nullptr);

    void optType_Click(int index);
    void cmdFileName_Click();
    void cmdRun_Click();
    void cmdCancel_Click();

private:
    std::int32_t lNumSeq_;
    QCheckBox* chkIsNuc_;
    QLineEdit* txtWordLen_;
    QLineEdit* txtCriticalE_;
    std::array<QRadioButton*, 3> optType_{};
    QLabel* lblFileName_;
    QLineEdit* txtFileName_;
    QPushButton* cmdFileName_;
    QLabel* lblSeqInKORVI_;
    QComboBox* cboSeqIndOrAll_;
    std::array<QLabel*, 2> lblSeq_{};
    std::array<QLineEdit*, 2> txtSeq_{};
    bool accepted_ = false;
    FastaParam chosen_;
};

}  // namespace korvi::align
