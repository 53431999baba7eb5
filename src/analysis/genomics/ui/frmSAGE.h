#pragma once
// SAGE tag analysis: a tag/count file and a FASTA file of genes in, the report,
// the charts of the two match distributions and the SSG FASTA file out.

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
class QProgressBar;

namespace korvi::analysis::genomics {

class frmSAGE : public QDialog {
    Q_OBJECT
public:
    using ReportSink = std::function<void(const std::string&)>;
    // Draws a distribution (counts for x = 0 ..) as a bar chart under its x title.
    using ChartSink = std::function<void(const std::vector<double>&, const std::string&)>;
    frmSAGE(ReportSink showReport, ChartSink drawChart, QWidget* parent = nullptr);

    // Shows the window modally; it closes after every run that got past the checks.
    static void ShowSAGE(const ReportSink& showReport, const ChartSink& drawChart, QWidget* parent = nullptr);

    void cmdBrowseTagCount_Click();
    void cmdFasFile_Click();
    void cmdRun_Click();

private:
    bool InputsReady();
    bool SaveSSG(const std::string& fasta);

    QLineEdit* txtTagCountFile_;
    QLineEdit* txtFasFile_;
    QLineEdit* txtRestCutSite_;
    QCheckBox* chkHistM_;
    QCheckBox* chkHistN_;
    QCheckBox* chkSSGOut_;
    QLineEdit* txtSSGFile_;
    QCheckBox* chkOutAll_;
    QProgressBar* ProgressBar1_;
    ReportSink showReport_;
    ChartSink drawChart_;
};

}  // namespace korvi::analysis::genomics
