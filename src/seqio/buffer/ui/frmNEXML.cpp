/*
 * Lets the user browse a loaded NeXML document and pick one data set to pass on. ParseNEXML loads
 * the document, moves it into a window, runs that modally and takes the choice out. The three
 * lists are filled in the order of the document's collections, so a list index is also the
 * collection index that the handlers look up. Picking an entry only displays it;
 * cmdDataToKORVI_Click alone fills vChosenData and mDataReady, which ParseNEXML reads after the
 * window closes.
 */
#include "seqio/buffer/ui/frmNEXML.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/RaiseError.h"
#include "foundation/clsIni.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/ProgressBarSink.h"
#include "foundation/ui/QtText.h"
#include "seqio/buffer/SeqBufferView.h"
#include "tree/model/TreeText.h"

namespace korvi::seqio {

using named::Named;

namespace {

QComboBox* Combo(const char* name, const char* placeholder, QWidget* parent) {
    auto* combo = Named(new QComboBox(parent), name);
    combo->setPlaceholderText(placeholder);
    combo->setMinimumWidth(170);
    return combo;
}

}  // namespace

// doc_ has to be in place before the lists are built from it, and the signals are connected after
// the lists are filled, so filling them runs no handler.
frmNEXML::frmNEXML(NeXMLDoc doc, QWidget* parent) : QDialog(parent), doc_(std::move(doc)) {
    setObjectName("frmNEXML");
    setWindowTitle("NEXML");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* outer = new QHBoxLayout(this);
    rtfInfo_ = Named(new QTextEdit(this), "rtfInfo");
    rtfInfo_->setReadOnly(true);
    rtfInfo_->setLineWrapMode(QTextEdit::NoWrap);
    rtfInfo_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    rtfInfo_->setMinimumSize(713, 329);
    outer->addWidget(rtfInfo_, 1);

    auto* column = new QVBoxLayout;
    cboOTUSets_ = Combo("cboOTUSets", "OTU sets", this);
    cboTrees_ = Combo("cboTrees", "Trees", this);
    cboDataSets_ = Combo("cboDataSets", "Data sets", this);
    QPushButton* cmdCancel = named::Button("cmdCancel", "Cancel", this);
    chkToFullName_ = named::Check("chkToFullName", "Use full name", this, true);
    lblNameLen_ = named::Label("lblNameLen", "Limit length to", this);
    txtNameLen_ = named::Box("txtNameLen", QString::number(kNeXMLNameLimit), this);
    txtNameLen_->setMaximumWidth(60);
    cmdDataToKORVI_ = named::Button("cmdDataToKORVI", "Data To KORVI", this);
    ProgressBar1_ = Named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1_->setTextVisible(false);
    auto* nameLen = new QHBoxLayout;
    nameLen->addWidget(lblNameLen_);
    nameLen->addWidget(txtNameLen_);
    for (QWidget* w : std::initializer_list<QWidget*>{cboOTUSets_, cboTrees_, cboDataSets_, cmdCancel, chkToFullName_})
        column->addWidget(w);
    column->addLayout(nameLen);
    column->addWidget(cmdDataToKORVI_);
    column->addWidget(ProgressBar1_);
    column->addStretch();
    outer->addLayout(column);

    // Keys are added without sorting; sorting a list here would make its index point at a
    // different entry in doc_.
    for (std::size_t i = 0; i < doc_.colDataSets.size(); ++i) cboDataSets_->addItem(toQString(doc_.colDataSets.keyAt(i)));
    cmdDataToKORVI_->setEnabled(!doc_.colDataSets.empty());
    for (std::size_t i = 0; i < doc_.colTrees.size(); ++i) cboTrees_->addItem(toQString(doc_.colTrees.keyAt(i)));
    for (std::size_t i = 0; i < doc_.colOTUSets.size(); ++i) cboOTUSets_->addItem(toQString(doc_.colOTUSets.keyAt(i)));

    // The activated signal comes from a user's pick, even of the entry already current, and not
    // from setCurrentIndex. The handler is a member pointer, so one lambda serves the three lists.
    auto onPick = [this](QComboBox* combo, void (frmNEXML::*handler)(int)) {
        connect(combo, &QComboBox::activated, this, [this, handler](int p) { GuardCommand([&] { (this->*handler)(p); }); });
    };
    onPick(cboOTUSets_, &frmNEXML::cboOTUSets_Click);
    onPick(cboTrees_, &frmNEXML::cboTrees_Click);
    onPick(cboDataSets_, &frmNEXML::cboDataSets_Click);
    connect(chkToFullName_, &QCheckBox::toggled, this, [this] { GuardCommand([this] { chkToFullName_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdDataToKORVI_, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdDataToKORVI_Click(); }); });
    // Since setCurrentIndex sends no activated signal, the first OTU set is shown by calling its
    // handler directly; a document without OTU sets opens with an empty text box.
    if (!doc_.colOTUSets.empty()) {
        cboOTUSets_->setCurrentIndex(0);
        GuardCommand([this] { cboOTUSets_Click(0); });
    }
}

// bIsSeq and varData are written only on success, so a caller's values survive a failed load or a
// cancel. The result of exec is ignored, because mDataReady alone tells that a data set was handed
// over.
bool frmNEXML::ParseNEXML(const std::string& sURLorFileName, bool& bIsSeq, NeXMLChosen& varData, QWidget* parent) {
    NeXMLDoc doc;
    if (!LoadNEXMLDoc(sURLorFileName, doc)) return false;
    frmNEXML window(std::move(doc), parent);
    window.exec();
    if (!window.mDataReady) return false;
    // The flag is read before the move takes the contents of vChosenData.
    bIsSeq = window.vChosenData.bIsSeq;
    varData = std::move(window.vChosenData);
    return true;
}

void frmNEXML::Show(const std::string& text) { rtfInfo_->setPlainText(toQString(text)); }

void frmNEXML::cboOTUSets_Click(int p) {
    std::string text;
    const cNEXMLOTUSet& set = doc_.colOTUSets.at(static_cast<std::size_t>(p));
    for (const std::string& label : set.colOTUS) text += label + "\r\n";
    Show(text);
}

void frmNEXML::cboTrees_Click(int p) {
    cNEXMLTree& tree = doc_.colTrees.at(static_cast<std::size_t>(p));
    // Networks are turned away before GetTree is asked for Newick text; the text box keeps what it
    // showed.
    if (tree.sType == "nex:IntNetwork") {
        Inform("Network not implemented in KORVI");
        return;
    }
    const tree::MyNode* root = nullptr;
    std::string newick;
    tree.GetTree(root, newick, true, doc_.colOTUSets.find(doc_.sTreesOTUS));
    Show(newick);
    TreeShowRequest request;
    request.newick = newick;
    request.title = tree.sLabel.empty() ? tree.sID : tree.sLabel;
    host().showTree(request);
}

void frmNEXML::cboDataSets_Click(int p) {
    cNEXMLDataSet& set = doc_.colDataSets.at(static_cast<std::size_t>(p));
    const NeXMLDataKind kind = DataKindOf(set.sXsiType);
    // A data set of another type leaves the display as it was; a message comes only when the user
    // tries to hand it over.
    if (kind == NeXMLDataKind::Other) return;
    const NeXMLChosen data = ChosenFromData(set.GetData());
    if (kind == NeXMLDataKind::DataText) {
        Show(data.dataText);
        return;
    }
    ProgressBarSink progress(ProgressBar1_);
    Show(SeqBufferViewText(data.seqs, data.names, data.count, data.aligned, true, oIni().MaxSeqDisplay(),
                           oIni().MaxSeqLenDisplay(), "", progress));
}

void frmNEXML::chkToFullName_Click() {
    lblNameLen_->setVisible(chkToFullName_->isChecked());
    txtNameLen_->setVisible(chkToFullName_->isChecked());
}

void frmNEXML::cmdDataToKORVI_Click() {
    const int p = cboDataSets_->currentIndex();
    // currentIndex is -1 while no entry is current, and must be caught before the cast to an
    // unsigned index.
    if (p < 0) {
        Inform("Please choose a dataset first.");
        return;
    }
    cNEXMLDataSet& set = doc_.colDataSets.at(static_cast<std::size_t>(p));
    if (DataKindOf(set.sXsiType) == NeXMLDataKind::Other) {
        Inform("The data set " + tree::QuotedValue(set.sID) + " holds data of the type " +
               tree::QuotedValue(set.sXsiType) + ", which KORVI cannot take. Please choose another data set.");
        return;
    }
    // The names are replaced in a local object, so a refusal on the way leaves vChosenData and
    // mDataReady unset.
    NeXMLChosen chosen = ChosenFromData(set.GetData());
    if (chkToFullName_->isChecked()) {
        const cNEXMLOTUSet* otus = doc_.colOTUSets.find(set.sOTUS);
        if (!otus)
            Refuse(errnum::SubscriptOutOfRange, "cmdDataToKORVI",
                   "The data set " + tree::QuotedValue(set.sID) + " names no OTU set of the document.");
        UseFullNames(chosen, *otus, NameLengthLimit(fromQString(txtNameLen_->text())));
    }
    // Both members must be set before accept ends the modal loop, since ParseNEXML looks at them
    // next.
    vChosenData = std::move(chosen);
    mDataReady = true;
    accept();
}

}  // namespace korvi::seqio
