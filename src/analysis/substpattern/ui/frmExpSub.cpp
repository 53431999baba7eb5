/*
 * Runs one modal dialog that collects the options of an expected-substitution calculation,
 * computes it over sequence::tSeq() and hands the report on. Control starts in the static
 * GetExpSub, which blocks in exec() while cmdGo_Click fills options_ and result_ and raises
 * bDone_. Only after the window has closed does GetExpSub read those members to pass the text out,
 * offer to save it and request the chart.
 */
#include "analysis/substpattern/ui/frmExpSub.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "analysis/substpattern/CodDiff.h"
#include "foundation/ErrHandler.h"
#include "foundation/HostRequests.h"
#include "foundation/ui/QtText.h"
#include "foundation/ui/TwoListChooser.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "sequence/SeqBuffer.h"

namespace korvi::analysis::substpattern {

frmExpSub::frmExpSub(QWidget* parent) : QDialog(parent) {
    SetUpDialog(*this, "frmExpSub", "Expected Substitution Pattern");
    auto* outer = new QHBoxLayout(this);
    auto* frames = new QVBoxLayout;
    auto* upper = new QGroupBox(this);
    auto* upperLayout = new QVBoxLayout(upper);
    optAdjusted_ = new QRadioButton("Codon frequencies adjusted for", upper);
    optAdjusted_->setObjectName("optAdjusted");
    optUnAdjusted_ = new QRadioButton("Codon frequencies assumed equal", upper);
    optUnAdjusted_->setObjectName("optUnAdjusted");
    // The two radio buttons share one parent, so Qt keeps them exclusive and reading optAdjusted_
    // alone is enough later.
    optUnAdjusted_->setChecked(true);
    upperLayout->addWidget(optAdjusted_);
    upperLayout->addWidget(optUnAdjusted_);
    auto* lower = new QGroupBox(this);
    auto* lowerLayout = new QGridLayout(lower);
    auto* lblSV = new QLabel("s/v bias:", lower);
    lblSV->setObjectName("lblSV");
    cbosvRatio_ = new QComboBox(lower);
    cbosvRatio_->setObjectName("cbosvRatio");
    // Entries run from 1 to 20 in order, because cmdGo_Click derives the ratio from the position:
    // index 3 shows 4 and gives svBias 4.
    for (int k = 1; k <= 20; ++k) cbosvRatio_->addItem(QString::number(k));
    auto* lblAADis = new QLabel("AA dissimilarity index:", lower);
    lblAADis->setObjectName("lblAADis");
    cboAADis_ = new QComboBox(lower);
    cboAADis_->setObjectName("cboAADis");
    // The order is part of the option's meaning: the index goes unchanged into AADisG0M1MyD2, so 0
    // is Grantham, 1 Miyata and 2 the last entry.
    cboAADis_->addItems({"Grantham's D", "Miyata's D", "Qel's D"});
    chkGraph_ = new QCheckBox("Plot substitutions versus Daa1,aa2", lower);
    chkGraph_->setObjectName("chkGraph");
    chkGraph_->setChecked(true);
    lowerLayout->addWidget(lblSV, 0, 0);
    lowerLayout->addWidget(cbosvRatio_, 0, 1);
    lowerLayout->addWidget(lblAADis, 1, 0);
    lowerLayout->addWidget(cboAADis_, 1, 1);
    lowerLayout->addWidget(chkGraph_, 2, 0, 1, 2);
    frames->addWidget(upper);
    frames->addWidget(lower);
    outer->addLayout(frames);
    cmdGo_ = NamedButton(this, "cmdGo", "Run");
    outer->addWidget(cmdGo_, 0, Qt::AlignVCenter);
    connect(cmdGo_, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdGo_Click(); }); });
}

void frmExpSub::cmdGo_Click() {
    cmdGo_->setEnabled(false);
    options_.bAdjusted = optAdjusted_->isChecked();
    options_.AADisG0M1MyD2 = cboAADis_->currentIndex();
    options_.bPlot = chkGraph_->isChecked();
    options_.svBias = cbosvRatio_->currentIndex() + 1;
    const StepResult step = GuardStep([this] { result_ = GetExpSubPatter(sequence::tSeq(), options_); });
    // After a failed run the window stays for another try.
    cmdGo_->setEnabled(true);
    if (step != StepResult::Done) return;
    bDone_ = true;
    accept();
}

bool frmExpSub::GetExpSub(std::string& sOut, QWidget* parent) {
    frmExpSub window(parent);
    window.exec();
    // Cleared before the test, so a caller's old text does not survive a window closed without a
    // run.
    sOut.clear();
    if (!window.bDone_) return false;
    const ExpSubResult& r = window.result_;
    sOut = r.text;
    // Saving is a guarded step of its own whose outcome is ignored: when it ends without success,
    // the chart still follows and the return is still true.
    GuardStep([&] { SaveReportAs(r.text, seqio::sSeqFile(), "Output has been saved to file "); });
    if (window.options_.bPlot) {
        ChartShowRequest chart;
        chart.graphType = 9;
        chart.x = r.distinct;
        chart.series.push_back(r.proportion);
        chart.xName = "D(aai,aaj)";
        chart.yName = "Proportion";
        chart.yAllowNegative = true;
        host().showChart(chart);
    }
    return true;
}

}  // namespace korvi::analysis::substpattern
