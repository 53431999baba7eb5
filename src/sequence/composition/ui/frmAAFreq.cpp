#include "sequence/composition/ui/frmAAFreq.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/ErrHandler.h"
#include "foundation/ui/ProgressBarSink.h"
#include "foundation/ui/QtText.h"
#include "foundation/ui/SimpTool.h"
#include "sequence/GenCode.h"
#include "sequence/SeqBuffer.h"
#include "sequence/composition/AAFreqReport.h"
#include "sequence/composition/NucFreqReport.h"
#include "sequence/composition/reports/NeighbourDependence.h"

namespace korvi::sequence {

namespace {
constexpr const char* kSelectHelp =
    "Please select sequences in the left (by highlighting) and click them to the right. Then click the Go button.";
}

frmAAFreq::frmAAFreq(bool bPickOnly, const std::string& caption, const std::string& sSeqFile, QWidget* parent)
    : QDialog(parent), bPickOnly_(bPickOnly), sSeqFile_(sSeqFile) {
    SetUpDialog(*this, "frmAAFreq", caption);
    auto* outer = new QVBoxLayout(this);
    Frame1_ = chooser_.Build(this, "Choose Sequences for analysis",
                             "Available Sequences", "Chosen Sequences", "Label4", "Label3");
    chkNeighbor_ = new QCheckBox("Neighbor", Frame1_);
    chkNeighbor_->setObjectName("chkNeighbor");
    chkDetail_ = new QCheckBox("Detailed", Frame1_);
    chkDetail_->setObjectName("chkDetail");
    QPushButton* run = NamedButton(Frame1_, "cmdDone", "Run");
    for (QWidget* w : std::initializer_list<QWidget*>{chkNeighbor_, chkDetail_, run}) {
        QFont plain = w->font();
        plain.setBold(false);
        w->setFont(plain);
    }
    chooser_.middle->addWidget(chkNeighbor_, 4, 0);
    chooser_.middle->addWidget(chkDetail_, 5, 0);
    chooser_.middle->addWidget(run, 6, 0);
    chooser_.middle->setRowStretch(7, 1);
    outer->addWidget(Frame1_);
    ProgressBar1_ = new QProgressBar(this);
    ProgressBar1_->setObjectName("ProgressBar1");
    ProgressBar1_->setValue(0);
    outer->addWidget(ProgressBar1_);
    connect(run, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdDone_Click(); }); });
    GuardCommand([this] { Form_Activate(); });
}

void frmAAFreq::Form_Activate() {
    chooser_.List1->clear();
    chooser_.List2->clear();
    const SeqBuffer& buffer = tSeq();
    FillNumberedList(*chooser_.List1, buffer.sSeqName, buffer.lNumSeq);
}

void frmAAFreq::cmdDone_Click() {
    QListWidget& chosenList = *chooser_.List2;
    if (chosenList.count() == 0) {
        ShowHelp(kSelectHelp);
        return;
    }
    if (bPickOnly_) {
        lChosenInd_ = ChosenIndices(chosenList);
        accept();
        return;
    }
    const SeqBuffer& buffer = tSeq();
    ProgressBarSink progress(ProgressBar1_);
    if (chkNeighbor_->isChecked()) {
        std::vector<std::string> seqs;
        for (std::int32_t s : ChosenIndices(chosenList)) seqs.push_back(buffer.sSeq.at(s));
        sResult_ = RunNeighbourCount(seqs, progress);
    } else {
        AAFreqInput in;
        in.seqs = buffer.sSeq;
        in.names = buffer.sSeqName;
        if (chooser_.List1->count() == 0) {
            for (std::int32_t s = 0; s < buffer.lNumSeq; ++s) in.chosen.push_back(s);
        } else {
            in.chosen = ChosenIndices(chosenList);
        }
        in.bDetail = chkDetail_->isChecked();
        const auto& codons = tGenCode().NumCodonPerAA;
        std::copy(codons.begin(), codons.begin() + 20, in.codonsPerAA.begin());
        in.sSeqFile = sSeqFile_;
        in.date = TodayLongDate();
        sResult_ = AAFreqReport(in, progress);
    }
    bDone_ = true;
    accept();
}

bool frmAAFreq::DoAAFreq(std::string& sOut, const std::string& DialogTitle, const std::string& sSeqFile,
                         QWidget* parent) {
    frmAAFreq window(false, DialogTitle, sSeqFile, parent);
    window.exec();
    if (!window.done()) return false;
    sOut = window.result();
    return true;
}

bool frmAAFreq::GetSeqInd(std::vector<std::int32_t>& dynSeqInd, std::int32_t& lNumInd, const std::string& DialogTitle,
                          QWidget* parent) {
    frmAAFreq window(true, DialogTitle, "", parent);
    const bool picked = window.exec() == QDialog::Accepted;
    dynSeqInd = picked ? window.chosen() : std::vector<std::int32_t>{};
    lNumInd = static_cast<std::int32_t>(dynSeqInd.size());
    return true;
}

}  // namespace korvi::sequence
