#pragma once
// "Tipdating with least squares methods": the rooted tree (a distance tree
// or a tree file's tree, rooted in the tree editor) and the distance and
// resampling panel. Run hands them, with the sampling times, to the plain
// runs of phylo/clock/TipDatingLS.h.

#include "phylo/clock/ui/DatingWindow.h"

namespace korvi::phylo::clock {

class frmTipDatingLS : public DatingWindow {
    Q_OBJECT
public:
    frmTipDatingLS(ClockDataKind kind, ClockSeqData data, numeric::Matrix MatArray, std::vector<double> TipDate,
                   QWidget* parent = nullptr);

    // TipDate: the sampling time of each OTU in decimal years. True after a
    // completed run with the report in sOut; a cancel gives false with
    // outcome Cancel and leaves the texts alone.
    static bool RunTipDatingLS(ClockDataKind kind, tree::Done0Cancel1Error2& outcome,
                               const std::vector<std::string>& sSeqName, std::int32_t lNumSeq,
                               const std::vector<double>& TipDate, std::string& sOut, std::string& sError,
                               const numeric::Matrix& MatArray, const std::vector<std::string>& sSeq,
                               std::int32_t lSeqLen, QWidget* parent = nullptr);

private:
    void ChooseTree(bool fromFile) override;
    void cmdDone_Click() override;
    // The distance window's tree of the window's data; nothing after a message.
    std::optional<std::string> DistanceTree();

    std::vector<double> TipDate_;
    std::string sUserTree_;
};

}  // namespace korvi::phylo::clock
