/*
 * Builds a whole family of parameter dialogs from table entries and returns their values through
 * typed functions. Each Get function looks up its ZrtWindowSpec by name and calls
 * frmZRTFamily::Show, which builds the window, runs it and copies values_ out after Go. The Go
 * handler collects the texts by field name and leaves parsing and range checks to
 * CheckZrtFamilyGo. Value then picks single numbers out of the result by the same field names, so
 * the names in the tables and in the Get functions have to agree letter for letter.
 */
#include "align/zrt/ui/frmZRTFamily.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "align/zrt/mZRT.h"
#include "foundation/ErrHandler.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"

namespace korvi::align {

using namespace named;

// spec_ is a reference, so the table entry has to outlive the window. The same entry drives the
// layout here and the check in cmdDone_Click.
frmZRTFamily::frmZRTFamily(const ZrtWindowSpec& spec, bool bIsDNA, QWidget* parent) : QDialog(parent), spec_(spec) {
    setObjectName(toQString(spec.name));
    setWindowTitle(toQString(spec.caption));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    auto* frame = Frame("frParam", toQString(spec.frame), this);
    auto* grid = new QGridLayout(frame);
    int row = 0;
    for (const ZrtFieldSpec& f : spec.fields) {
        QLineEdit* box = Box(f.name.c_str(), toQString(f.defaultText), frame);
        box->setAlignment(Qt::AlignRight);
        // The field name is the key that links a box to its text in cmdDone_Click and to a refusal
        // that names it.
        boxes_[f.name] = box;
        // The mismatch field has a radio button where other fields have a label, because its score
        // is the alternative to a matrix. optMismatch_ stays null when no field is marked so.
        if (f.mismatch) {
            optMismatch_ = Named(new QRadioButton(toQString(spec.mismatchCaption), frame), spec.mismatchOption.c_str());
            grid->addWidget(optMismatch_, row, 0);
        } else {
            // The label's name is the box's name with its first three characters exchanged:
            // "txtGapOpen" gives "lblGapOpen". substr throws for a name shorter than three
            // characters.
            grid->addWidget(Label(("lbl" + f.name.substr(3)).c_str(), toQString(f.label), frame), row, 0);
        }
        grid->addWidget(box, row++, 1);
    }
    // One of the two radio buttons is ticked at the end of this block. A table entry with a matrix
    // that does not open with it therefore needs a field marked as mismatch, or optMismatch_ would
    // be null there.
    if (spec.hasMatrix) {
        // This button and optMismatch_ have the same parent, so Qt makes them exclusive and
        // ticking one clears the other.
        optSubMat_ = Named(new QRadioButton(toQString(spec.matrixCaption), frame), "optSubMat");
        cboSubMat_ = Named(new QComboBox(frame), "cboSubMat");
        cboSubMat_->setEditable(false);  // a typed text would have no list position
        // alwaysAminoAcids overrides the caller's data kind: with bIsDNA true and that flag set,
        // dna is false and the amino-acid list and its default are used.
        const bool dna = bIsDNA && !spec.alwaysAminoAcids;
        for (const std::string& name : ZrtMatrixList(dna)) cboSubMat_->addItem(toQString(name));
        cboSubMat_->setCurrentIndex(ZrtDefaultMatrix(dna));
        grid->addWidget(optSubMat_, row, 0);
        grid->addWidget(cboSubMat_, row++, 1);
        if (!spec.stopText.empty()) {
            chkHasStop_ = Check("chkHasStop", toQString(spec.stopText), frame);
            chkHasStop_->setVisible(spec.stopAlwaysShown || !dna);
            grid->addWidget(chkHasStop_, row++, 0, 1, 2);
        }
        (spec.opensWithMatrix ? optSubMat_ : optMismatch_)->setChecked(true);
        // activated fires for a choice made by the user and not for setCurrentIndex, so filling
        // the list does not touch the radio buttons, while picking a matrix also switches to
        // matrix scoring.
        if (spec.opensWithMatrix)
            connect(cboSubMat_, QOverload<int>::of(&QComboBox::activated), this, [this] { cboSubMat_Click(); });
    }
    // This box is kept out of boxes_ because it has no entry in spec.fields; cmdDone_Click adds
    // its text separately.
    if (spec.hasInequality) {
        grid->addWidget(Label("lblLinearInequality", "Linear Inequality", frame), row, 0);
        txtLinearInequality_ = Box("txtLinearInequality", "", frame);
        grid->addWidget(txtLinearInequality_, row++, 1);
        grid->addWidget(Label("lblHint", toQString(ZrtInequalityHint()), frame), row++, 0, 1, 2);
    }
    auto* cmdCancel = Button("cmdCancel", "Cancel", this);
    auto* cmdDone = Button("cmdDone", "Go", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdDone);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(cmdDone, &QPushButton::clicked, this, &frmZRTFamily::cmdDone_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmZRTFamily::cmdCancel_Click);
}

bool frmZRTFamily::Show(const ZrtWindowSpec& spec, bool bIsDNA, ZrtFamilyValues& values, QWidget* parent) {
    frmZRTFamily window(spec, bIsDNA, parent);
    window.exec();
    // values is assigned after this test, so a cancelled window leaves the caller's object as it
    // was.
    if (!window.accepted_) return false;
    values = window.values_;
    return true;
}

void frmZRTFamily::cboSubMat_Click() { optSubMat_->setChecked(true); }

void frmZRTFamily::cmdDone_Click() {
    GuardCommand([this] {
        std::map<std::string, std::string> texts;
        for (const auto& [name, box] : boxes_) texts[name] = fromQString(box->text());
        // The pointer doubles as the test for the feature: it is null for a window without an
        // inequality.
        if (txtLinearInequality_) texts["txtLinearInequality"] = fromQString(txtLinearInequality_->text());
        const bool matrix = optSubMat_ && optSubMat_->isChecked();
        // Without a matrix list, index 0 goes along with matrix false. The stop flag needs a box
        // that exists, is not hidden and is ticked.
        const ZrtRefusal refused = CheckZrtFamilyGo(spec_, texts, matrix, cboSubMat_ ? cboSubMat_->currentIndex() : 0,
                                                    chkHasStop_ && chkHasStop_->isVisibleTo(this) && chkHasStop_->isChecked(),
                                                    values_);
        // An empty field name means that nothing was refused and values_ can be handed out.
        if (refused.field.empty()) {
            accepted_ = true;
            accept();
            return;
        }
        // A refusal has to name one of the spec's fields, since at() throws for a name that is not
        // in the map.
        QLineEdit* box = boxes_.at(refused.field);
        // With putBack the default text replaces the entry; without it the user's text stays to be
        // corrected. Both cases move the focus to the box.
        if (refused.putBack)
            for (const ZrtFieldSpec& f : spec_.fields)
                if (f.name == refused.field) box->setText(toQString(f.defaultText));
        box->setFocus();
    });
}

void frmZRTFamily::cmdCancel_Click() {
    accepted_ = false;
    reject();
}

namespace {

// A field's accepted value, or its default when the run did not read it.
std::int32_t Value(const ZrtWindowSpec& spec, const ZrtFamilyValues& v, const std::string& field) {
    // The lookup is by exact spelling, and the windows differ: some fields are read as
    // "txtMismatch", others as "txtMisMatch". A name found neither here nor in the table gives 0
    // without any message.
    if (const auto at = v.numbers.find(field); at != v.numbers.end()) return at->second;
    for (const ZrtFieldSpec& f : spec.fields)
        if (f.name == field) return std::stoi(f.defaultText);
    return 0;
}

}  // namespace

bool frmZRTCDA::GetCDAParam(bool bIsDNA, std::int32_t& lGapOpen, std::int32_t& lMisMat, std::int32_t& lMatch,
                            std::int32_t& lExtend, std::int32_t& lContext, bool& bUseSubMat, std::int32_t& SubMatInd,
                            bool& bHasStop, QWidget* parent) {
    const ZrtWindowSpec& s = ZrtWindow("frmZRTCDA");
    ZrtFamilyValues v;
    // The references are written only past this line, so after Cancel the caller keeps its old
    // values.
    if (!frmZRTFamily::Show(s, bIsDNA, v, parent)) return false;
    lGapOpen = Value(s, v, "txtGapOpen");
    lMisMat = Value(s, v, "txtMismatch");
    lMatch = Value(s, v, "txtMatch");
    lExtend = Value(s, v, "txtExtension");
    lContext = Value(s, v, "txtContext");
    bUseSubMat = v.bUseSubMat;
    SubMatInd = v.lSubMatInd;
    bHasStop = v.bHasStop;
    return true;
}

bool frmZRTDPS::GetDPSParam(std::int32_t& lGapLen, std::int32_t& lGapOpen, std::int32_t& lGapExtend,
                            std::int32_t& lAnti, std::int32_t& lChain, std::int32_t& lDistance,
                            std::int32_t& lFinCutoff, std::int32_t& lIniCutoff, std::int32_t& lWordSize,
                            bool& bUseSubMat, std::int32_t& lMismatch, std::int32_t& AASubMatInd, QWidget* parent) {
    const ZrtWindowSpec& s = ZrtWindow("frmZRTDPS");
    ZrtFamilyValues v;
    // This window takes no data kind; false selects the amino-acid matrices.
    if (!frmZRTFamily::Show(s, false, v, parent)) return false;
    lGapLen = Value(s, v, "txtMinLenCGP");
    lGapOpen = Value(s, v, "txtGapOpen");
    lGapExtend = Value(s, v, "txtGapExtend");
    lAnti = Value(s, v, "txtAnti");
    lChain = Value(s, v, "txtChain");
    lDistance = Value(s, v, "txtDistance");
    lFinCutoff = Value(s, v, "txtFinCutoff");
    lIniCutoff = Value(s, v, "txtIniCutoff");
    lWordSize = Value(s, v, "txtWord");
    bUseSubMat = v.bUseSubMat;
    lMismatch = Value(s, v, "txtMisMatch");
    AASubMatInd = v.lSubMatInd;
    return true;
}

namespace {

// Shared by the GAP and GTA windows, which read the same three fields and differ only in the table
// entry named by the first argument.
bool ThreeValueWindow(const char* name, bool bIsDNA, std::int32_t& lMismatch, std::int32_t& lGapOpen,
                      std::int32_t& lGapExtend, bool& bUseSubMat, std::int32_t& lSubMatInd, bool& bHasStop,
                      QWidget* parent) {
    const ZrtWindowSpec& s = ZrtWindow(name);
    ZrtFamilyValues v;
    if (!frmZRTFamily::Show(s, bIsDNA, v, parent)) return false;
    lMismatch = Value(s, v, "txtMismatch");
    lGapOpen = Value(s, v, "txtGapOpen");
    lGapExtend = Value(s, v, "txtGapExtend");
    bUseSubMat = v.bUseSubMat;
    lSubMatInd = v.lSubMatInd;
    bHasStop = v.bHasStop;
    return true;
}

}  // namespace

bool frmZRTGAP::GetGAPParam(bool bIsDNA, std::int32_t& lMismatch, std::int32_t& lGapOpen, std::int32_t& lGapExtend,
                            bool& bUseSubMat, std::int32_t& lSubMatInd, bool& bHasStop, QWidget* parent) {
    return ThreeValueWindow("frmZRTGAP", bIsDNA, lMismatch, lGapOpen, lGapExtend, bUseSubMat, lSubMatInd, bHasStop,
                            parent);
}

bool frmZRTGTA::GetGTAParam(bool bIsDNA, std::int32_t& lMismatch, std::int32_t& lGapOpen, std::int32_t& lGapExtend,
                            bool& bUseSubMat, std::int32_t& lSubMatInd, bool& bHasStop, QWidget* parent) {
    return ThreeValueWindow("frmZRTGTA", bIsDNA, lMismatch, lGapOpen, lGapExtend, bUseSubMat, lSubMatInd, bHasStop,
                            parent);
}

bool frmZRTSIM::GetSIMParam(bool bIsDNA, std::int32_t& lAlgnNum, std::int32_t& lMisMat, std::int32_t& lGapOpen,
                            std::int32_t& lGapExtend, bool& bUseSubMat, std::int32_t& lSubMatInd, bool& bHasStop,
                            QWidget* parent) {
    const ZrtWindowSpec& s = ZrtWindow("frmZRTSIM");
    ZrtFamilyValues v;
    if (!frmZRTFamily::Show(s, bIsDNA, v, parent)) return false;
    lAlgnNum = Value(s, v, "txtAlgnNum");
    lMisMat = Value(s, v, "txtMisMatch");
    lGapOpen = Value(s, v, "txtGapOpen");
    lGapExtend = Value(s, v, "txtGapExtend");
    bUseSubMat = v.bUseSubMat;
    lSubMatInd = v.lSubMatInd;
    bHasStop = v.bHasStop;
    return true;
}

bool frmZRTLAPNAP::GetLAPParam(std::int32_t& lMinLenCGP, std::int32_t& lMisMat, std::int32_t& lGapOpen,
                               std::int32_t& lGapExtend, bool& bUseSubMat, std::int32_t& lSubMatInd, bool& bHasStop,
                               QWidget* parent) {
    const ZrtWindowSpec& s = ZrtWindow("frmZRTLAPNAP");
    ZrtFamilyValues v;
    // As in GetDPSParam, the fixed false asks for the amino-acid matrices.
    if (!frmZRTFamily::Show(s, false, v, parent)) return false;
    lMinLenCGP = Value(s, v, "txtMinLenCGP");
    lMisMat = Value(s, v, "txtMisMatch");
    lGapOpen = Value(s, v, "txtGapOpen");
    lGapExtend = Value(s, v, "txtGapExtend");
    bUseSubMat = v.bUseSubMat;
    lSubMatInd = v.lSubMatInd;
    bHasStop = v.bHasStop;
    return true;
}

bool frmZRTLCP::GetLCPParam(std::int32_t& lMinLen, std::string& sLinearInequality, QWidget* parent) {
    const ZrtWindowSpec& s = ZrtWindow("frmZRTLCP");
    ZrtFamilyValues v;
    if (!frmZRTFamily::Show(s, false, v, parent)) return false;
    lMinLen = Value(s, v, "txtMinLen");
    // The inequality is passed on as text; only the minimum length goes through Value.
    sLinearInequality = v.sLinearInequality;
    return true;
}

}  // namespace korvi::align
