#pragma once
// The motif to scan the protein sequences for, and how many of its
// occurrences each sequence may report.

#include <QDialog>

#include <cstdint>
#include <string>

class QLineEdit;

namespace korvi::motifs {

class frmMotif : public QDialog {
    Q_OBJECT
public:
    // True after OK with the motif (trimmed) and the most motifs per
    // sequence; false when the window was closed, the arguments untouched.
    static bool GetMotifParam(std::string& sMotif, std::int32_t& MaxMotif, QWidget* parent = nullptr);

private:
    explicit frmMotif(QWidget* parent);
    void cmdOK_Click();

    std::string sMotif_;
    std::int32_t MaxMotif_ = 1;
    QLineEdit* txtMotif_;
    QLineEdit* txtMaxMotif_;
};

}  // namespace korvi::motifs
