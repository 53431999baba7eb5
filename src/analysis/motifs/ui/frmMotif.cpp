#include "analysis/motifs/ui/frmMotif.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

#include "analysis/motifs/Motif.h"
#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/QtText.h"

namespace korvi::motifs {

namespace {

const char* const kMotifHelp[] = {
    "Kind of match        Pattern   Match (returns True)  No match (returns False)",
    "Multiple characters  a*a       aa, aBa, aBBBa        aBC",
    "                      *ab*      abc, AABB, Xab        aZb, bac",
    "Special character    a[*]a     a*a                   aaa",
    "Multiple characters  ab*       abcdefg, abc          cab, aab",
    "Single character     a?a       aaa, a3a, aBa         aBBBa",
    "Single digit         a#a       a0a, a1a, a2a         aaa, a10a",
    "Range of characters  [a-z]     f, p, j               2, &",
    "Outside a range      [!a-z]    9, &, %               b, a",
    "Not a digit          [!0-9]    A, a, &, ~            0, 1, 9",
    "Combined             a[!b-m]#  An9, az0, a99         abc, aj0"};

}  // namespace

frmMotif::frmMotif(QWidget* parent) : QDialog(parent) {
    setObjectName("frmMotif");
    setWindowTitle("Protein motif scanner");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* grid = new QGridLayout(this);
    auto* lblMotif = new QLabel("Motif to find:", this);
    lblMotif->setObjectName("lblMotif");
    txtMotif_ = new QLineEdit("e.g., N{P}CC[ST]{P}", this);
    txtMotif_->setObjectName("txtMotif");
    auto* label2 = new QLabel("Max motif/Seq", this);
    label2->setObjectName("Label2");
    txtMaxMotif_ = new QLineEdit("1", this);
    txtMaxMotif_->setObjectName("txtMaxMotif");
    txtMaxMotif_->setAlignment(Qt::AlignRight);
    txtMaxMotif_->setMaximumWidth(80);
    auto* cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    std::string help;
    for (const char* line : kMotifHelp) help += std::string(line) + kCrLf;
    auto* lblInfo = new QLabel(toQString(help), this);
    lblInfo->setObjectName("lblInfo");
    lblInfo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    grid->addWidget(lblMotif, 0, 0);
    grid->addWidget(txtMotif_, 0, 1);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(txtMaxMotif_, 1, 1, Qt::AlignLeft);
    grid->addWidget(cmdOK, 0, 2, 2, 1);
    grid->addWidget(lblInfo, 2, 0, 1, 3);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    connect(cmdOK, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdOK_Click(); }); });
}

void frmMotif::cmdOK_Click() {
    const std::int32_t most = RequireTypedWhole(fromQString(txtMaxMotif_->text()), "Max motif/Seq", 1, 1000000000);
    const std::string motif = fromQString(txtMotif_->text().trimmed());
    std::optional<std::string> problem;
    if (motif.rfind("e.g.", 0) == 0)
        problem = "Please specify a motif";
    else
        problem = MotifProblem(motif);
    if (problem) {
        host().message(*problem, MsgButtons::OK, MsgIcon::Information);
        txtMotif_->setFocus();
        return;
    }
    MaxMotif_ = most;
    sMotif_ = motif;
    accept();
}

bool frmMotif::GetMotifParam(std::string& sMotif, std::int32_t& MaxMotif, QWidget* parent) {
    frmMotif window(parent);
    if (window.exec() != QDialog::Accepted) return false;
    sMotif = window.sMotif_;
    MaxMotif = window.MaxMotif_;
    return true;
}

}  // namespace korvi::motifs
