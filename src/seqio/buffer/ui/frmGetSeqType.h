#pragma once
// The "Sequence  Info" window: what kind of sequences the buffer holds and,
// for protein-coding nucleotides, which genetic code applies. Nothing changes
// before "Go!"; the close box cancels.

#include <QDialog>

#include <array>
#include <cstdint>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace korvi::seqio {

class frmGetSeqType : public QDialog {
    Q_OBJECT
public:
    frmGetSeqType(bool bTransTableOnly, QWidget* parent = nullptr);

    // Shows the window modally. With "Go!" sets the type (0 non-protein, 1
    // amino acids, 2 protein-coding, 3 binary) and, for type 2 or the tRNA
    // question, the code id 1..18, and returns true; the other ids keep their
    // values. The close box returns false and changes nothing.
    static bool GetSeqTypeParam(std::int16_t& SeqtypeID, std::int16_t& GenCodID, bool bTransTableOnly,
                                QWidget* parent = nullptr);

private:
    void Form_Load();
    void Option1_Click(int index);
    void cboGenCode_Click();
    void cmdShowCode_Click();
    void cmdDone_Click();
    std::int16_t chosenType() const;
    void fitHeight(const QWidget& lowest);

    bool tRNA_;
    std::int16_t type_ = 0;
    std::int16_t code_ = 0;
    std::array<QRadioButton*, 4> Option1_{};
    QComboBox* cboGenCode_;
    QLabel* lblGenCode_;
    QPushButton* cmdDone_;
    QPushButton* cmdShowCode_;
};

}  // namespace korvi::seqio
