#pragma once
// Three compilations over the codon sites of many sequences: nucleotides by
// codon position per sequence, the codons of two segments side by side, and
// the codon pairs found at two sites.

#include <QDialog>

#include <optional>
#include <string>

class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace korvi::analysis::codonusage {

class frmCodonSite : public QDialog {
    Q_OBJECT
public:
    explicit frmCodonSite(QWidget* parent = nullptr);

    // Shows a fresh window modally over the sequence buffer. After Run sets
    // sOut to the chosen compilation and answers true; after Cancel or the
    // close box answers false and leaves sOut alone.
    static bool CodSiteSpecific(std::string& sOut, QWidget* parent = nullptr);

    void optSeqByCP123_Click();
    void optTwoSiteFreq_Click();
    void optAssociation_Click();
    void cmdHelp_Click();
    void cmdDone_Click();
    void cmdCancel_Click();

private:
    // The whole number in the box when it is 1 or more (or -1 where allowed);
    // otherwise a message naming the box, and nothing: the window stays.
    std::optional<long> SiteNumber(QLineEdit* box, const char* caption, bool minusOneToo);
    void EnableSegments(bool enabled);

    QRadioButton* optSeqByCP123_;
    QRadioButton* optTwoSiteFreq_;
    QRadioButton* optAssociation_;
    QGroupBox* frSegment1Opt_;
    QGroupBox* frSegment2Opt_;
    QLineEdit* txtStart1_;
    QLineEdit* txtLen1_;
    QLineEdit* txtStart2_;
    QLineEdit* txtLen2_;
    bool accepted_ = false;
    std::string report_;
};

}  // namespace korvi::analysis::codonusage
