#pragma once
// "Open miscelaneous files": which kind of data file without sequences to
// open (allele frequencies, continuous characters, a distance matrix, SAGE
// tag counts).

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QLabel;
class QRadioButton;

namespace korvi::seqio {

class frmMiscFile : public QDialog {
    Q_OBJECT
public:
    explicit frmMiscFile(QWidget* parent = nullptr);

    // Shows the window modally: false when it was closed without "OK";
    // otherwise true with the kind (0 to 3, 4 for microsatellite allele
    // frequencies).
    static bool GetFileInd(std::uint8_t& byteFileInd, QWidget* parent = nullptr);

    void optMiscFile_Click(int index);
    void cmdOK_Click();

private:
    bool bOK_ = false;
    std::uint8_t kind_ = 0;
    QRadioButton* optMiscFile_[4];
    QCheckBox* chkMicrosatellite_;
    QLabel* lblDescription_;
};

}  // namespace korvi::seqio
