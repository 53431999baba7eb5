#pragma once
// "Batch Convert Sequence Format": the output folder, the output format and
// the sequence type for converting many sequence files at once.

#include <QDialog>

#include <cstdint>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;

namespace korvi::seqio {

class frmBatchConvSeqFmt : public QDialog {
    Q_OBJECT
public:
    frmBatchConvSeqFmt(const std::string& InOutDir, std::uint8_t InOutSeqFmt, QWidget* parent = nullptr);

    // Shows the window modally. On "Run" true with the folder, the list
    // position of the output format, its extension (".MEG"), the name length
    // and the type ("AA" with bIsDNA false for amino acids; "" with bIsDNA
    // true for DNA, false for RNA). On "Cancel" or the close box false, every
    // argument as it was.
    static bool GetConvSeqFmtParam(std::string& InOutDir, std::uint8_t& InOutSeqFmt, std::string& sOutFileType,
                                   std::int32_t& MaxSeqNameLen, bool& bIsDNA, std::string& Seqtype,
                                   QWidget* parent = nullptr);

    // The whole conversion the file utilities offer: the files, this window,
    // the run on `bar`, and the report.
    static void BatchConvertChosenFiles(QProgressBar* bar, QWidget* parent = nullptr);

    void cboOutSeqFmt_Click();
    void cmdBrowseOut_Click();
    void cmdDone_Click();

private:
    bool bDone_ = false;
    std::int32_t maxSeqNameLen_ = 10;
    QLineEdit* txtOutDir_;
    QComboBox* cboOutSeqFmt_;
    QLabel* lblSeqNameLen_;
    QLineEdit* txtSeqNameLen_;
    QRadioButton* optSeqType_[3];
};

}  // namespace korvi::seqio
