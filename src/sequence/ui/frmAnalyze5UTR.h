#pragma once
// The options of the 5' UTR analysis: the range of match lengths, the 3' end
// of the small-subunit rRNA and the triplet table.

#include <QDialog>

#include <cstdint>
#include <optional>
#include <string>

#include "sequence/UTR5.h"

class QCheckBox;
class QLineEdit;

namespace korvi::sequence {

class frmAnalyze5UTR : public QDialog {
    Q_OBJECT
public:
    explicit frmAnalyze5UTR(QWidget* parent = nullptr);

    // Shows a fresh dialog modally. True with the four values when Run
    // accepted the entries; Cancel and the close box leave them unchanged.
    static bool Get5UTR_Param(std::int32_t& lMinMatchL, std::int32_t& lMaxMatchL, std::string& sRRNA,
                              bool& bTripletOE, QWidget* parent = nullptr);

    void cmdRun_Click();
    void cmdCancel_Click();

    bool accepted() const { return accepted_; }
    const UTRParam& choices() const { return choices_; }

private:
    QLineEdit* txtMinMatchL_;
    QLineEdit* txtMaxMatchL_;
    QLineEdit* txtRRNA_;
    QCheckBox* chkTripletOE_;
    bool accepted_ = false;
    UTRParam choices_;
};

// Genomics > "Analyzing 5UTR": checks that the buffer holds non-protein
// nucleotide sequences (else a message), asks for the options and runs the
// analysis on the buffer. The report for the display, or nothing when the
// command ended without one. The buffer is not changed.
std::optional<std::string> Run5UTRAnalysis(QWidget* parent = nullptr);

}  // namespace korvi::sequence
