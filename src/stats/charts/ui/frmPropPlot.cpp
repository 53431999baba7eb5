/*
 * Modal dialog that asks which sequences to plot, which property to plot and how wide the moving
 * average window is. The three static Get...Param functions are the way in: each calls Run with
 * its mode, and Run builds a window, executes it and copies out the choice that the OK handler
 * collected. The constructor fills the lists from the shared sequence buffer, and the selection
 * rules depend on whether that buffer was aligned at that moment. A cancelled dialog returns false
 * and leaves the caller's variables as they were.
 */
#include "stats/charts/ui/frmPropPlot.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <cmath>

#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/QtText.h"
#include "sequence/SeqBuffer.h"
#include "stats/charts/GraphModel.h"

namespace korvi::stats::charts {

// The position of a name is the property code handed to the caller, so reordering or inserting
// entries changes what existing codes mean. The lists are static, so the returned reference stays
// valid after the call.
const std::vector<std::string>& frmPropPlot::PropertyNames(Mode mode) {
    static const std::vector<std::string> aa = {
        "ChemCompSideChain", "PolarityG74",          "VolumeG74",         "SneathI66",  "SneathII66",
        "AromaticitySneath66", "SneathIV66",         "PolarRequirementWoese66", "HydrophobicityKyte82",
        "IsoelectricPoint69", "MolecularWeight",     "NumberDG",          "pK1",        "pK2",
        "HelixIndex",        "SheetIndex",           "TurnIndex"};
    static const std::vector<std::string> dinuc = {"Stacking Energy", "Twist Angle", "Bp/Turn"};
    static const std::vector<std::string> tetranuc = {"Flexibility", "Minimum Energy"};
    switch (mode) {
        case Mode::Dinucleotide: return dinuc;
        case Mode::Tetranucleotide: return tetranuc;
        case Mode::AminoAcid: break;
    }
    return aa;
}

frmPropPlot::frmPropPlot(Mode mode, QWidget* parent) : QDialog(parent), mode_(mode) {
    setObjectName(QStringLiteral("frmPropPlot"));
    setWindowTitle(QStringLiteral("Click sequences you wish to plot and them click a property..."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    lstOTU_ = new QListWidget(this);
    lstOTU_->setObjectName(QStringLiteral("lstOTU"));
    lstOTU_->setSelectionMode(QAbstractItemView::MultiSelection);
    cboProperty_ = new QComboBox(this);
    cboProperty_->setObjectName(QStringLiteral("cboProperty"));
    cboProperty_->setEditable(true);
    auto* lblArima = new QLabel(QStringLiteral("Window size of moving average"), this);
    lblArima->setObjectName(QStringLiteral("lblArima"));
    cboArima_ = new QComboBox(this);
    cboArima_->setObjectName(QStringLiteral("cboArima"));
    cboArima_->setEditable(true);
    auto* cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdOK_ = new QPushButton(QStringLiteral("OK"), this);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(lstOTU_, 0, 0, 6, 1);
    grid->addWidget(cboProperty_, 0, 1);
    grid->addWidget(lblArima, 1, 1);
    grid->addWidget(cboArima_, 2, 1);
    grid->addWidget(cmdCancel, 3, 1);
    grid->setRowStretch(4, 1);
    grid->addWidget(cmdOK_, 5, 1);

    GuardCommand([&] {
        const sequence::SeqBuffer& buffer = sequence::tSeq();
        aligned_ = buffer.bAligned;
        // Rows are added in buffer order without gaps, so a row number doubles as the sequence
        // index returned to the caller. The second bound keeps the loop inside the name list if it
        // is shorter than the sequence count.
        for (std::int32_t i = 0; i < buffer.lNumSeq && i < static_cast<std::int32_t>(buffer.sSeqName.size()); ++i)
            lstOTU_->addItem(toQString(buffer.sSeqName[i]));
        if (aligned_ && lstOTU_->count() > 0) lstOTU_->item(0)->setSelected(true);
        for (int w = 1; w <= 10; ++w) cboArima_->addItem(QString::number(w));
        // Index 3 is the fourth entry, so the window size starts at 4.
        cboArima_->setCurrentIndex(3);
        for (const std::string& name : PropertyNames(mode_)) cboProperty_->addItem(toQString(name));
        // Every mode opens with a property chosen, so OK always hands on a usable code.
        cboProperty_->setCurrentIndex(mode_ == Mode::AminoAcid ? 8 : 0);
    });
    // The signals are connected only after the lists are filled, so filling them runs no handler;
    // the UpdateOK call at the end sets the button's first state instead.
    connect(lstOTU_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { lstOTU_Click(lstOTU_->row(item)); });
    connect(lstOTU_, &QListWidget::itemSelectionChanged, this, &frmPropPlot::UpdateOK);
    connect(cboProperty_, &QComboBox::currentTextChanged, this, &frmPropPlot::UpdateOK);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdOK_, &QPushButton::clicked, this, [this] { GuardCommand([&] { cmdOK_Click(); }); });
    UpdateOK();
}

// Aligned sequences can be selected in any number. Otherwise the previously clicked row is
// cleared: after a click on row 2, a click on row 5 deselects 2 and remembers 5. Clicking the same
// row again just toggles it.
void frmPropPlot::lstOTU_Click(int row) {
    if (aligned_) return;
    // Unaligned sequences are plotted one at a time.
    if (row != lLastClicked && lLastClicked < lstOTU_->count()) lstOTU_->item(lLastClicked)->setSelected(false);
    lLastClicked = row;
}

// The property box is editable, so its text may match no entry. findText compares exactly and with
// case, so a partly typed name gives -1 and disables OK, as does an empty selection.
void frmPropPlot::UpdateOK() {
    cmdOK_->setEnabled(!lstOTU_->selectedItems().isEmpty() && cboProperty_->findText(cboProperty_->currentText()) >= 0);
}

void frmPropPlot::cmdOK_Click() {
    // OK waits for a property of the list.
    const int property = cboProperty_->findText(cboProperty_->currentText());
    if (property < 0) return;
    // The box offers 1 to 10 but also takes typed text, hence the check with limits 1 and 1000000.
    // If it throws, accept is not reached and the dialog stays open.
    choice_.window =
        RequireTypedWhole(fromQString(cboArima_->currentText()), "Window size of moving average", 1, 1000000);
    choice_.property = property;
    // Rows are gathered from top to bottom, so the indexes come out ascending whatever the order
    // of the clicks.
    choice_.selected.clear();
    for (int i = 0; i < lstOTU_->count(); ++i)
        if (lstOTU_->item(i)->isSelected()) choice_.selected.push_back(i);
    // The combo box was filled from this same list in the same order, so its index also finds the
    // name.
    choice_.name = PropertyNames(mode_)[property];
    accept();
}

// The choice is copied out before the local window is destroyed, and only after OK.
bool frmPropPlot::Run(Mode mode, Choice& choice, QWidget* parent) {
    frmPropPlot window(mode, parent);
    if (window.exec() != QDialog::Accepted) return false;
    choice = window.choice_;
    return true;
}

bool frmPropPlot::GetAAPropPlotParam(std::vector<std::int32_t>& lSeqIndex, std::int32_t& What2Plot,
                                     std::int32_t& lWinSize, std::int32_t& lNumSelected, std::string& sPropertyName,
                                     QWidget* parent) {
    Choice c;
    if (!Run(Mode::AminoAcid, c, parent)) return false;
    lSeqIndex = c.selected, What2Plot = c.property, lWinSize = c.window;
    lNumSelected = static_cast<std::int32_t>(c.selected.size()), sPropertyName = c.name;
    return true;
}

// The code follows the list order: 0 is stacking energy, 1 twist angle and 2 base pairs per turn,
// so the cast to one byte loses nothing.
bool frmPropPlot::GetDiNucPropPlotParam(std::vector<std::int32_t>& lSeqIndex, std::uint8_t& Stacking0TwistAngle1NperTurn2,
                                        std::int32_t& lWinSize, std::int32_t& lNumSelected, std::string& sPropertyName,
                                        QWidget* parent) {
    Choice c;
    if (!Run(Mode::Dinucleotide, c, parent)) return false;
    lSeqIndex = c.selected, Stacking0TwistAngle1NperTurn2 = static_cast<std::uint8_t>(c.property);
    lWinSize = c.window, lNumSelected = static_cast<std::int32_t>(c.selected.size()), sPropertyName = c.name;
    return true;
}

// Here code 0 is flexibility and 1 minimum energy, again by list position.
bool frmPropPlot::GetTetraNucPropPlotParam(std::vector<std::int32_t>& lSeqIndex, std::uint8_t& Flex0MinE1,
                                           std::int32_t& lWinSize, std::int32_t& lNumSelected,
                                           std::string& sPropertyName, QWidget* parent) {
    Choice c;
    if (!Run(Mode::Tetranucleotide, c, parent)) return false;
    lSeqIndex = c.selected, Flex0MinE1 = static_cast<std::uint8_t>(c.property);
    lWinSize = c.window, lNumSelected = static_cast<std::int32_t>(c.selected.size()), sPropertyName = c.name;
    return true;
}

}  // namespace korvi::stats::charts
