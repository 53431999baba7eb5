#pragma once
// The CpG analyses of the buffer's nucleotide sequences: relative abundance,
// the bases flanking CpG and, for coding data, the codon-level traces of
// CpG methylation.

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;

namespace korvi::motifs {

class frmCpG : public QDialog {
    Q_OBJECT
public:
    frmCpG(const std::vector<std::string>& sSeq, const std::vector<std::string>& sName, long lNumSeq,
           const std::string& sSeqType, QWidget* parent = nullptr);

    // Refuses an empty buffer and amino-acid or binary data with a message;
    // otherwise shows a fresh window modally. After Run sets sOut to the
    // report and answers true; after the close box answers false and leaves
    // sOut alone.
    static bool CpGAnalysis(const std::vector<std::string>& sSeq, const std::vector<std::string>& sName,
                            long lNumSeq, const std::string& sSeqType, std::string& sOut, QWidget* parent = nullptr);

    void cmdRun_Click();

private:
    void OfferToSave(const std::string& codonSection);

    const std::vector<std::string>& sSeq_;
    const std::vector<std::string>& sName_;
    long lNumSeq_;
    std::string sSeqType_;
    QCheckBox* chkRA_;
    QCheckBox* chkFlanking_;
    QCheckBox* chkCodon_;
    bool coding_ = false;
    bool done_ = false;
    std::string report_;
};

}  // namespace korvi::motifs
