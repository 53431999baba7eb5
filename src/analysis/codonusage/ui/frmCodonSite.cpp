/*
 * Lets the user pick one of three codon-site compilations and produces its text report. The radio
 * buttons decide which segment boxes can be edited, and cmdDone_Click reads the same buttons to
 * choose the computation, so the two must agree. Input is checked box by box through SiteNumber,
 * and a bad entry leaves the window open. The finished text goes into report_, from which
 * CodSiteSpecific hands it to the caller after the window has closed.
 */
#include "analysis/codonusage/ui/frmCodonSite.h"

#include <QFont>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "analysis/codonusage/CodSeqUtil.h"
#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"
#include "sequence/CodonPos.h"
#include "sequence/SeqBuffer.h"

namespace korvi::analysis::codonusage {

using namespace named;

namespace {

std::string InfoText() {
    std::string text;
    for (const char* line :
         {"This function is meaningful when you have many sequences. It performs one of three simple compilations:", "",
          "1. a table of nucleotide frequencies at each codon position for each sequence.",
          "           CodPos1     CodPos2     CodPos3", "         ----------  ----------  ----------",
          "         A  C  G  U  A  C  G  U  A  C  G  U", "Seq1", "Seq2", "...", "",
          "2. a 2-column table of codon frequencies for sites i to i+n and j to j+m",
          "AA  Cod  CodFreqSegment1 CodFreqSegment2", "Lys AAA                8              56", "...", "",
          "3. a table of di-codon association between site i and site j", ""})
        text += std::string(line) + kCrLf;
    return text;
}

// Puts two existing boxes into a titled frame, so that enabling or disabling the frame governs
// both. It starts disabled because the option checked at opening uses no segments.
QGroupBox* SegmentFrame(const char* name, const char* caption, const char* startLabel, const char* lenLabel,
                        QLineEdit* start, QLineEdit* len, QWidget* parent) {
    auto* frame = Frame(name, caption, parent);
    auto* grid = new QGridLayout(frame);
    grid->addWidget(Label(startLabel, "Start at site: ", frame), 0, 0);
    grid->addWidget(start, 0, 1);
    grid->addWidget(Label(lenLabel, "Num. codon", frame), 1, 0);
    grid->addWidget(len, 1, 1);
    for (QLineEdit* box : {start, len}) {
        box->setParent(frame);
        box->setAlignment(Qt::AlignRight);
        box->setMaximumWidth(80);
    }
    frame->setEnabled(false);
    return frame;
}

}  // namespace

frmCodonSite::frmCodonSite(QWidget* parent) : QDialog(parent) {
    setObjectName("frmCodonSite");
    setWindowTitle("Comparing codon usage between two segments");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* lblInfo = Label("lblInfo", toQString(InfoText()), this);
    // The sample tables in the text are lined up with spaces, which works only in a font of fixed
    // pitch.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(8.25);
    lblInfo->setFont(fixed);

    // The three radio buttons share one parent, which is what makes Qt treat them as mutually
    // exclusive.
    optSeqByCP123_ =
        Named(new QRadioButton("Get a sequence by codon site frequency table", this), "optSeqByCP123");
    optTwoSiteFreq_ =
        Named(new QRadioButton("Difference in codon frequency between  two segments", this), "optTwoSiteFreq");
    optAssociation_ = Named(new QRadioButton("Codon association between sites i and j", this), "optAssociation");
    optSeqByCP123_->setChecked(true);

    // The starting values compare codon 1 alone with the stretch from codon 3 to the second last
    // codon, which is what -1 stands for.
    txtStart1_ = Box("txtStart1", "1", this);
    txtLen1_ = Box("txtLen1", "1", this);
    txtStart2_ = Box("txtStart2", "3", this);
    txtLen2_ = Box("txtLen2", "-1", this);
    frSegment1Opt_ = SegmentFrame("frSegment1Opt", "Segment 1 options", "lblStart1", "lblLen1", txtStart1_, txtLen1_, this);
    frSegment2Opt_ = SegmentFrame("frSegment2Opt", "Segment 2 options", "lblStart2", "lblLen2", txtStart2_, txtLen2_, this);
    auto* segments = new QHBoxLayout;
    segments->addWidget(frSegment1Opt_);
    segments->addWidget(frSegment2Opt_);

    auto* cmdHelp = Button("cmdHelp", "Help", this);
    auto* cmdCancel = Button("cmdCancel", "Cancel", this);
    auto* cmdDone = Button("cmdDone", "Run", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdHelp);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdDone);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblInfo);
    layout->addWidget(optSeqByCP123_);
    layout->addWidget(optTwoSiteFreq_);
    layout->addWidget(optAssociation_);
    layout->addLayout(segments);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(optSeqByCP123_, &QRadioButton::clicked, this, &frmCodonSite::optSeqByCP123_Click);
    connect(optTwoSiteFreq_, &QRadioButton::clicked, this, &frmCodonSite::optTwoSiteFreq_Click);
    connect(optAssociation_, &QRadioButton::clicked, this, &frmCodonSite::optAssociation_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmCodonSite::cmdHelp_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmCodonSite::cmdCancel_Click);
    connect(cmdDone, &QPushButton::clicked, this, &frmCodonSite::cmdDone_Click);
}

// Shows a fresh window and writes sOut only when a report was made; otherwise sOut keeps its value
// and the answer is false.
bool frmCodonSite::CodSiteSpecific(std::string& sOut, QWidget* parent) {
    frmCodonSite window(parent);
    window.exec();
    if (!window.accepted_) return false;
    sOut = window.report_;
    return true;
}

void frmCodonSite::EnableSegments(bool enabled) {
    frSegment1Opt_->setEnabled(enabled);
    frSegment2Opt_->setEnabled(enabled);
}

void frmCodonSite::optSeqByCP123_Click() { EnableSegments(false); }

// Undoes what optAssociation_Click did to the length boxes. A box disabled on its own stays
// disabled when its frame is enabled, so both have to be enabled here explicitly. Lengths typed
// earlier are replaced by the defaults, while the start sites are kept.
void frmCodonSite::optTwoSiteFreq_Click() {
    EnableSegments(true);
    txtLen1_->setText("1");
    txtLen2_->setText("-1");
    txtLen1_->setEnabled(true);
    txtLen2_->setEnabled(true);
}

// An association is between two single codons, so both lengths are fixed at 1 and locked; only the
// start sites can be edited.
void frmCodonSite::optAssociation_Click() {
    EnableSegments(true);
    txtLen1_->setText("1");
    txtLen2_->setText("1");
    txtLen1_->setEnabled(false);
    txtLen2_->setEnabled(false);
}

void frmCodonSite::cmdHelp_Click() {
    host().message("Start at site: 1 for starting at the 1st codon, 2 for starting at the 2nd codon and so on." +
                       kCrLf + kCrLf + "For 'Segment 2':" + kCrLf + kCrLf +
                       "Use 'N' include codons down to the last codon (typically stop codon)." + kCrLf +
                       "Use '-1' include codons down to the second last (excluding the last codon)." + kCrLf,
                   MsgButtons::OK, MsgIcon::Information, "Help on options");
}

// Accepts whole numbers from 1 up, plus -1 if minusOneToo is set: "3" gives 3, while "0" and "2.5"
// are refused. A refusal shows the message, moves the focus to the box and returns nullopt, so the
// caller only has to stop. The letter N is mentioned in the message but must be handled by the
// caller before this is called.
std::optional<long> frmCodonSite::SiteNumber(QLineEdit* box, const char* caption, bool minusOneToo) {
    bool ok = false;
    const long value = box->text().trimmed().toLong(&ok);
    if (ok && (value >= 1 || (minusOneToo && value == -1))) return value;
    host().message(std::string("\"") + fromQString(box->text()) + "\" in " + caption + " is not a whole number of 1 or more" +
                       (minusOneToo ? ", 'N' or '-1'." : "."),
                   MsgButtons::OK, MsgIcon::Exclamation, "Info");
    box->setFocus();
    return std::nullopt;
}

void frmCodonSite::cmdDone_Click() {
    const sequence::SeqBuffer& b = sequence::tSeq();
    std::string out;
    if (optSeqByCP123_->isChecked()) {
        // A failed table leaves the window open with the error shown.
        bool made = false;
        GuardCommand([&] {
            sequence::NucFreqByCodonPos(b.sSeq, b.sSeqName, b.lNumSeq, b.bAligned, out);
            made = true;
        });
        if (!made) return;
    } else {
        // Each box is checked in turn with a return after the first bad one, so the user sees one
        // message at a time.
        const auto s1 = SiteNumber(txtStart1_, "Segment 1's start site", false);
        if (!s1) return;
        const auto s2 = SiteNumber(txtStart2_, "Segment 2's start site", false);
        if (!s2) return;
        if (optAssociation_->isChecked()) {
            CodAssociation2Site(b.sSeq, b.lNumSeq, *s1, *s2, out);
        } else {
            const auto k1 = SiteNumber(txtLen1_, "Segment 1's number of codons", false);
            if (!k1) return;
            // Only a capital N counts; "n" goes on to SiteNumber and is refused. With N, k2 stays
            // 0 and the toLast flag carries the meaning instead.
            const bool toLast = txtLen2_->text().trimmed() == "N";
            long k2 = 0;
            if (!toLast) {
                const auto len2 = SiteNumber(txtLen2_, "Segment 2's number of codons", true);
                if (!len2) return;
                k2 = *len2;
            }
            // With the starting values this receives sites 1 and 3, lengths 1 and -1, and toLast
            // false.
            CodFreq2Seg(b.sSeq, b.lNumSeq, *s1, *k1, *s2, k2, toLast, out);
        }
    }
    // The report is stored before accept() ends the exec() in CodSiteSpecific, which then tests
    // accepted_ and copies the text.
    report_ = out;
    accepted_ = true;
    accept();
}

void frmCodonSite::cmdCancel_Click() {
    accepted_ = false;
    reject();
}

}  // namespace korvi::analysis::codonusage
