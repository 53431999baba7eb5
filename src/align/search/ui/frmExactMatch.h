#pragma once
// The options of exact motif matching: the motif (letters, with {..} sets of
// alternatives), the flanking sites shown beside each occurrence and the
// shortest sequence searched.

#include <QDialog>

#include <cstdint>
#include <string>

class QLineEdit;

namespace korvi::align {

class frmExactMatch : public QDialog {
    Q_OBJECT
public:
    explicit frmExactMatch(bool bIsAA, QWidget* parent = nullptr);

    // Shows a fresh window modally (bIsAA picks the help's examples). True
    // after OK with the three values; false after Cancel or the close box,
    // nothing set.
    static bool GetExactMatchParam(bool bIsAA, std::int32_t& lNumFlank, std::int32_t& lMinSeqLen, std::string& sMotif,
                                   QWidget* parent = nullptr);

    void cmdHelpMotif_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    bool bIsAA_;
    QLineEdit* txtMotif_;
    QLineEdit* txtNumFlank_;
    QLineEdit* txtMinSeqLen_;
    bool accepted_ = false;
    std::int32_t lNumFlank_ = 0, lMinSeqLen_ = 0;
    std::string sMotif_;
};

}  // namespace korvi::align
