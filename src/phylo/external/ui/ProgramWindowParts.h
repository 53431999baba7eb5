#pragma once
// What the PHYLIP and PhyML windows build alike: option buttons, the frames
// of the rate model (constant or gamma, alpha given or estimated, the number
// of categories) and of the ratio, the console column with its buttons, and
// the loading of a user-tree file into the run-mode controls.

#include <QString>

#include <string>
#include <vector>

class QBoxLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace korvi::phylo::external {

class ConsolePane;

QRadioButton* NamedOption(const char* name, const QString& caption, QWidget* parent, bool checked = false);

struct RateControls {
    QGroupBox* frRateOverSite = nullptr;
    QRadioButton* optConstantRate = nullptr;
    QRadioButton* optGamma = nullptr;
    QGroupBox* frAlpha = nullptr;
    QRadioButton* optEstimateAlpha = nullptr;
    QRadioButton* optUserAlpha = nullptr;
    QLineEdit* txtAlpha = nullptr;
    QLineEdit* txtNumCat = nullptr;
};
RateControls BuildRateControls(QWidget* parent, const QString& categories);

struct RatioControls {
    QGroupBox* frSVratio = nullptr;
    QRadioButton* optEstimateT = nullptr;
    QRadioButton* optUserT = nullptr;
    QLineEdit* txtT = nullptr;
};
RatioControls BuildRatioControls(QWidget* parent);

// The console pane, a slot for a progress bar, the status label and OK and Cancel.
struct RunColumn {
    QBoxLayout* layout = nullptr;
    ConsolePane* txtScreen = nullptr;
    QLabel* lblInfo = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
};
RunColumn BuildRunColumn(QWidget* parent, QWidget* progressBar, const QString& info);

// Loads a user-tree file for the window: the trees (under `treeNames`) go to
// `trees` and the path to txtIntree; a cancelled dialog keeps what was
// loaded, a refused file selects "Search for best tree". True when loaded.
bool LoadTreesInto(const std::vector<std::string>& names, const std::vector<std::string>& treeNames,
                   QRadioButton* optBestTree, QLineEdit* txtIntree, QLabel* lblIntreeInfo,
                   std::vector<std::string>& trees);

}  // namespace korvi::phylo::external
