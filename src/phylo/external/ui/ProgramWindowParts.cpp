#include "phylo/external/ui/ProgramWindowParts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/FileUtil.h"
#include "foundation/clsIni.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"
#include "phylo/external/PhylipPlans.h"
#include "phylo/external/ui/ConsolePane.h"
#include "seqio/buffer/OpenSeqFile.h"

namespace korvi::phylo::external {

using namespace korvi::named;

QRadioButton* NamedOption(const char* name, const QString& caption, QWidget* parent, bool checked) {
    QRadioButton* option = Named(new QRadioButton(caption, parent), name);
    option->setChecked(checked);
    return option;
}

RateControls BuildRateControls(QWidget* parent, const QString& categories) {
    RateControls c;
    c.frRateOverSite = Frame("frRateOverSite", "Rate over sites", parent);
    auto* rate = new QHBoxLayout(c.frRateOverSite);
    c.optConstantRate = NamedOption("optConstantRate", "Constant", c.frRateOverSite, true);
    c.optGamma = NamedOption("optGamma", "Gamma", c.frRateOverSite);
    rate->addWidget(c.optConstantRate);
    rate->addWidget(c.optGamma);
    c.frAlpha = Frame("frAlpha", "Alpha parameter", parent);
    auto* alpha = new QGridLayout(c.frAlpha);
    c.optEstimateAlpha = NamedOption("optEstimateAlpha", "Estimate", c.frAlpha, true);
    c.optUserAlpha = NamedOption("optUserAlpha", "Specify", c.frAlpha);
    c.txtAlpha = Box("txtAlpha", "0.5", c.frAlpha);
    c.txtNumCat = Box("txtNumCat", categories, c.frAlpha);
    alpha->addWidget(c.optEstimateAlpha, 0, 0);
    alpha->addWidget(c.optUserAlpha, 0, 1);
    alpha->addWidget(c.txtAlpha, 0, 2);
    alpha->addWidget(Label("lblNumCat", "Number of categories:", c.frAlpha), 1, 0, 1, 2);
    alpha->addWidget(c.txtNumCat, 1, 2);
    return c;
}

RatioControls BuildRatioControls(QWidget* parent) {
    RatioControls c;
    c.frSVratio = Frame("frSVratio", "Transition/transversion ratio", parent);
    auto* ratio = new QHBoxLayout(c.frSVratio);
    c.optEstimateT = NamedOption("optEstimateT", "Estimate", c.frSVratio, true);
    c.optUserT = NamedOption("optUserT", "Specify", c.frSVratio);
    c.txtT = Box("txtT", "2", c.frSVratio);
    ratio->addWidget(c.optEstimateT);
    ratio->addWidget(c.optUserT);
    ratio->addWidget(c.txtT);
    return c;
}

RunColumn BuildRunColumn(QWidget* parent, QWidget* progressBar, const QString& info) {
    RunColumn c;
    c.layout = new QVBoxLayout;
    c.txtScreen = new ConsolePane("", parent);
    c.txtScreen->setMinimumSize(520, 360);
    c.layout->addWidget(c.txtScreen, 1);
    if (progressBar) c.layout->addWidget(progressBar);
    c.lblInfo = Label("lblInfo", info, parent);
    c.layout->addWidget(c.lblInfo);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    c.cmdOK = Button("cmdOK", "OK", parent);
    c.cmdCancel = Button("cmdCancel", "Cancel", parent);
    buttons->addWidget(c.cmdOK);
    buttons->addWidget(c.cmdCancel);
    c.layout->addLayout(buttons);
    return c;
}

bool LoadTreesInto(const std::vector<std::string>& names, const std::vector<std::string>& treeNames,
                   QRadioButton* optBestTree, QLineEdit* txtIntree, QLabel* lblIntreeInfo,
                   std::vector<std::string>& trees) {
    const std::string folder = FolderPart(seqio::sSeqFile());
    std::string path;
    std::vector<std::string> loaded;
    switch (LoadUserTreeFile(folder.empty() ? oIni().DefaultOpenDir() : folder, names, treeNames, path, loaded)) {
        case TreeFileLoad::Cancelled:
            if (trees.empty()) optBestTree->setChecked(true);
            return false;
        case TreeFileLoad::Refused:
            optBestTree->setChecked(true);
            txtIntree->clear();
            return false;
        case TreeFileLoad::Loaded: break;
    }
    txtIntree->setText(toQString(path));
    trees = std::move(loaded);
    lblIntreeInfo->setText(toQString(UserTreeInfo(trees.size())));
    return true;
}

}  // namespace korvi::phylo::external
