#include "app/commands/MultiSetCommands.h"

#include <QTextEdit>

#include "align/external/ui/frmExternalAlign.h"
#include "align/pairwise/ui/frmPairwiseAlnParam.h"
#include "analysis/comparative/ui/frmAlleleFreqOpt.h"
#include "analysis/comparative/ui/frmCntML.h"
#include "analysis/genomics/ui/frmSAGE.h"
#include "app/commands/SeqFileCommands.h"
#include "app/frmStart.h"
#include "foundation/ErrHandler.h"
#include "foundation/ui/QtText.h"
#include "phylo/ml/ui/frmDNAMLOpt.h"
#include "phylo/external/ui/frmExternal.h"
#include "phylo/saturation/ui/frmSubSatur.h"
#include "seqio/buffer/MultSetCommands.h"
#include "phylo/clock/ui/frmClockLS.h"
#include "phylo/clock/ui/frmDatingLS.h"
#include "phylo/clock/ui/frmTipDatingLS.h"
#include "seqio/buffer/OtherDataFiles.h"
#include "seqio/buffer/ui/frmMiscFile.h"
#include "seqio/buffer/ui/frmMultFileTask.h"
#include "stats/charts/ui/frmGraphics.h"
#include "tree/build/ui/frmDistOpt.h"
#include "tree/build/ui/frmMPOpt.h"

namespace korvi::app {

namespace {

// The windows the multi-set jobs open, over the main window.
class MainMultSetWindows : public seqio::MultSetWindows {
public:
    explicit MainMultSetWindows(frmStart& window) : window_(window) {}

    bool MultDoWhat(bool bAligned, std::int32_t Nuc0AA1Cod2, std::int32_t NumSet,
                    seqio::MultJobChoice& choice) override {
        return seqio::frmMultFileTask::MultDoWhat(bAligned, Nuc0AA1Cod2, NumSet, choice, &window_);
    }
    bool RunDistAlignMult(std::int16_t Nuc0AA1Cod2, bool bTreeOnly, std::string& sOut, std::string& sError) override {
        tree::Done0Cancel1Error2 outcome = tree::Done0Cancel1Error2::Cancel;
        std::string trees;
        return tree::frmDistOpt::RunDistAlignMult(Nuc0AA1Cod2, outcome, bTreeOnly, sOut, sError, trees, &window_);
    }
    bool GetAlnParam(std::int16_t Nuc0AA1Cod2, seqio::PairwiseScheme& scheme) override {
        return align::frmPairwiseAlnParam::GetAlnParam(Nuc0AA1Cod2, scheme.lGapOpen, scheme.lGapExtend, scheme.sCode,
                                                       scheme.CodeLen, scheme.SubMat, scheme.sScoreMatName, &window_);
    }
    bool RunDistUnalignMult(std::int16_t Nuc0AA1Cod2, const seqio::PairwiseScheme& scheme, std::string& sOut,
                            std::string& sError) override {
        tree::Done0Cancel1Error2 outcome = tree::Done0Cancel1Error2::Cancel;
        std::string trees;
        return tree::frmDistOpt::RunDistUnalignMult(Nuc0AA1Cod2, scheme.lGapOpen, scheme.lGapExtend, scheme.sCode,
                                                    scheme.CodeLen, scheme.SubMat, outcome, false, sOut, sError,
                                                    trees, &window_);
    }
    bool DoMPTreeMult(std::string& sOut) override {
        bool bHasMultTree = false;
        return tree::frmMPOpt::DoMPTreeMult(sOut, bHasMultTree, &window_);
    }
    bool DoDNAMLMult(std::string& sOut) override { return phylo::frmDNAMLOpt::DoDNAMLMult(sOut, &window_); }
    bool RunExternal(std::string& sOut) override { return phylo::external::frmExternal::RunExternal(sOut, &window_); }
    bool ExternalAlignProg(std::int32_t Nuc0AA1Cod2, const std::string& program, bool asCodons,
                           std::string& sError) override {
        const auto which = program == "MAFFT"    ? align::ExternalProgram::MAFFT
                           : program == "MUSCLE" ? align::ExternalProgram::MUSCLE
                                                 : align::ExternalProgram::CLUSTAL;
        return align::frmExternalAlign::ExternalAlignProg(static_cast<std::uint8_t>(Nuc0AA1Cod2), which, sError, true,
                                                          asCodons, &window_);
    }
    bool DoSubSaturMult(bool bHasGap, bool bIsAA, std::string& sOut) override {
        return phylo::frmSubSatur::DoSubSaturMult(bHasGap, bIsAA, sOut, &window_);
    }

private:
    frmStart& window_;
};

// The matrices as the clock and dating windows take them: one column each.
numeric::Matrix Columns(const std::vector<numeric::DistMatrix>& MatArray) {
    numeric::Matrix columns(MatArray.at(0).packed().size(), MatArray.size());
    for (std::size_t m = 0; m < MatArray.size(); ++m)
        for (std::size_t k = 0; k < columns.rows(); ++k) columns(k, m) = MatArray[m].packed().at(k);
    return columns;
}

// The windows of the other data files over a parent window; continuous
// characters report to the display.
class MainOtherDataWindows : public seqio::OtherDataWindows {
public:
    MainOtherDataWindows(QWidget* parent, QTextEdit* display) : parent_(parent), display_(display) {}

    bool GetFileInd(std::uint8_t& byteFileInd) override { return seqio::frmMiscFile::GetFileInd(byteFileInd, parent_); }
    int RunDistMat(const std::vector<numeric::DistMatrix>& MatArray, std::string& sOut, std::string& sError) override {
        tree::Done0Cancel1Error2 outcome = tree::Done0Cancel1Error2::Cancel;
        std::string tree;
        tree::frmDistOpt::RunDistMat(MatArray, outcome, false, sOut, sError, tree, parent_);
        return static_cast<int>(outcome);
    }
    bool ClockTestLS(const std::vector<numeric::DistMatrix>& MatArray, std::string& sOut) override {
        tree::Done0Cancel1Error2 outcome = tree::Done0Cancel1Error2::Cancel;
        std::string sError;
        const auto& names = MatArray.at(0).names();
        return phylo::clock::frmClockLS::ClockTestLS(phylo::clock::ClockDataKind::Matrices, outcome, names,
                                                     static_cast<std::int32_t>(names.size()), sOut, sError,
                                                     Columns(MatArray), {}, 0, parent_);
    }
    bool RunDatingLS(const std::vector<numeric::DistMatrix>& MatArray, std::string& sOut) override {
        tree::Done0Cancel1Error2 outcome = tree::Done0Cancel1Error2::Cancel;
        std::string sError;
        const auto& names = MatArray.at(0).names();
        return phylo::clock::frmDatingLS::RunDatingLS(phylo::clock::ClockDataKind::Matrices, outcome, names,
                                                      static_cast<std::int32_t>(names.size()), sOut, sError,
                                                      Columns(MatArray), {}, 0, parent_);
    }
    bool RunTipDatingLS(const std::vector<numeric::DistMatrix>& MatArray, const std::vector<double>& TipDate,
                        std::string& sOut) override {
        tree::Done0Cancel1Error2 outcome = tree::Done0Cancel1Error2::Cancel;
        std::string sError;
        const auto& names = MatArray.at(0).names();
        return phylo::clock::frmTipDatingLS::RunTipDatingLS(phylo::clock::ClockDataKind::Matrices, outcome, names,
                                                            static_cast<std::int32_t>(names.size()), TipDate, sOut,
                                                            sError, Columns(MatArray), {}, 0, parent_);
    }
    bool GetAlleleFreqParam(std::int32_t NumLoci, seqio::AlleleFreqChoice& choice) override {
        return analysis::comparative::frmAlleleFreqOpt::GetAlleleFreqParam(
            choice.bDistance, choice.method, choice.lNumResample, choice.Boot1Jack2, NumLoci, choice.WhatToDo, parent_);
    }
    void RunCntML(std::string& sFileStr, bool bAlleleFreq) override {
        analysis::comparative::frmCntML::RunCntML(sFileStr, display_, bAlleleFreq, parent_);
    }
    void RunSAGE() override {
        const auto showReport = [this](const std::string& report) {
            if (display_ != nullptr) display_->setPlainText(toQString(report));
        };
        const auto drawChart = [this](const std::vector<double>& dist, const std::string& xTitle) {
            std::vector<double> x(dist.size());
            for (std::size_t i = 0; i < x.size(); ++i) x[i] = static_cast<double>(i);
            stats::charts::frmGraphics chart(parent_);
            chart.Graph2To3(x, dist, static_cast<long>(dist.size()), xTitle, "Frequency", 3, false, false, nullptr, 0);
        };
        analysis::genomics::frmSAGE::ShowSAGE(showReport, drawChart, parent_);
    }

private:
    QWidget* parent_;
    QTextEdit* display_;
};

CommandTable::Handler OnSets(void (*command)(seqio::BufferWindow&, seqio::MultSetWindows&)) {
    return [command](frmStart& window) {
        GuardCommand([&] {
            const std::unique_ptr<seqio::BufferWindow> buffer = MainBufferWindow(window);
            MainMultSetWindows windows(window);
            command(*buffer, windows);
        });
    };
}

}  // namespace

std::unique_ptr<seqio::OtherDataWindows> OtherDataWindowsOver(QWidget* parent, QTextEdit* display) {
    return std::make_unique<MainOtherDataWindows>(parent, display);
}

void RegisterMultiSetCommands(CommandTable& table) {
    table.add("FileOpenMultSet", OnSets(seqio::FileOpenMultSet_Click));
    table.add("FileOpenBatch", OnSets(seqio::FileOpenBatch_Click));
    table.add("FileReadMultSetBin", OnSets(seqio::FileReadMultSetBin_Click));
    table.add("FileOpenOther", [](frmStart& window) {
        GuardCommand([&] {
            MainOtherDataWindows windows(&window, window.RichTextBox1());
            seqio::FileOpenOther_Click(*MainBufferWindow(window), windows);
        });
    });
    table.add("FileSaveMultSetBin", [](frmStart& window) {
        GuardCommand([&] { seqio::FileSaveMultSetBin_Click(*MainBufferWindow(window)); });
    });
}

}  // namespace korvi::app
