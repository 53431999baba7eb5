#pragma once
// The options window of the property profiles: the sequences of the buffer
// to plot, one property, and the window of the moving average. One window
// serves the amino-acid, dinucleotide and tetranucleotide profiles; each
// public method shows it modally and returns true only when OK closed it, the
// outputs untouched otherwise.

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

class QListWidget;
class QComboBox;
class QPushButton;

namespace korvi::stats::charts {

class frmPropPlot : public QDialog {
    Q_OBJECT
public:
    static bool GetAAPropPlotParam(std::vector<std::int32_t>& lSeqIndex, std::int32_t& What2Plot,
                                   std::int32_t& lWinSize, std::int32_t& lNumSelected, std::string& sPropertyName,
                                   QWidget* parent = nullptr);
    static bool GetDiNucPropPlotParam(std::vector<std::int32_t>& lSeqIndex, std::uint8_t& Stacking0TwistAngle1NperTurn2,
                                      std::int32_t& lWinSize, std::int32_t& lNumSelected, std::string& sPropertyName,
                                      QWidget* parent = nullptr);
    static bool GetTetraNucPropPlotParam(std::vector<std::int32_t>& lSeqIndex, std::uint8_t& Flex0MinE1,
                                         std::int32_t& lWinSize, std::int32_t& lNumSelected,
                                         std::string& sPropertyName, QWidget* parent = nullptr);

    enum class Mode { AminoAcid, Dinucleotide, Tetranucleotide };
    static const std::vector<std::string>& PropertyNames(Mode mode);

private:
    struct Choice {
        std::vector<std::int32_t> selected;
        std::int32_t property = -1;
        std::int32_t window = 1;
        std::string name;
    };
    frmPropPlot(Mode mode, QWidget* parent);
    static bool Run(Mode mode, Choice& choice, QWidget* parent);
    void lstOTU_Click(int row);
    void UpdateOK();
    void cmdOK_Click();

    Mode mode_;
    bool aligned_ = false;
    int lLastClicked = 0;
    Choice choice_;
    QListWidget* lstOTU_ = nullptr;
    QComboBox* cboProperty_ = nullptr;
    QComboBox* cboArima_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
};

}  // namespace korvi::stats::charts
