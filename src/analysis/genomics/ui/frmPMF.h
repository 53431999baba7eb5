#pragma once
// Peptide mass fingerprinting: the protease, the peak list and the tolerance,
// then the proteins of the buffer ranked by the peptides matching a measured
// mass. The digest and the peak list outlive the window, so that a later
// opening can match again without digesting or reading anew; the digest is
// offered again only while the buffer holds the proteins it was made from.

#include <QDialog>

#include <functional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QRadioButton;

namespace korvi::analysis::genomics {

class frmPMF : public QDialog {
    Q_OBJECT
public:
    using ReportSink = std::function<void(const std::string&)>;
    explicit frmPMF(ReportSink showReport, QWidget* parent = nullptr);

    // Shows the window modally until Cancel or the close box; each run that
    // finds matches hands its report to `showReport`, the window staying open.
    static void ShowPMF(const ReportSink& showReport, QWidget* parent = nullptr);

    // Forgets the kept digest and peak list, as when the program starts.
    static void ForgetKeptDigest();

    void cboProtease_Click();
    void cmdBrowse_Click();
    void cmdRun_Click();

private:
    QRadioButton* optUsePreviousDigestion_;
    QRadioButton* optUseNewDigestion_;
    QComboBox* cboProtease_;
    QLabel* lblProteaseProperty_;
    QListWidget* lstPMFQuery_;
    QLineEdit* txtPrecision_;
    QLineEdit* txtBestN_;
    QProgressBar* ProgressBar1_;
    ReportSink showReport_;
};

}  // namespace korvi::analysis::genomics
