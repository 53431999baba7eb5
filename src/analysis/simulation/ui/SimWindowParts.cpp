#include "analysis/simulation/ui/SimWindowParts.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"
#include "stats/StatsData.h"

namespace korvi::analysis::simulation {

double BoxNumber(const QLineEdit* box) { return stats::LeadingNumber(fromQString(box->text())); }

long BoxWholeNumber(const QLineEdit* box) {
    const double value = std::nearbyint(BoxNumber(box));
    if (std::fabs(value) > 2147483647.0) RaiseError(errnum::Overflow, "BoxWholeNumber");
    return static_cast<long>(value);
}

std::string FreqSumProblem(const std::vector<double>& values) {
    double sum = 0;
    for (const double v : values) sum += v;
    if (std::fabs(sum - 1) <= 0.01) return "";
    return "The frequencies add up to " + FormatNumFixed(sum, 6, 4) + " which is different from 1";
}

QRadioButton* GroupedOption(const char* name, const QString& caption, QWidget* parent, QButtonGroup* group) {
    auto* option = new QRadioButton(caption, parent);
    option->setObjectName(name);
    group->addButton(option);
    return option;
}

void UncheckAll(QButtonGroup* group) {
    group->setExclusive(false);
    for (auto* b : group->buttons()) b->setChecked(false);
    group->setExclusive(true);
}

std::optional<long> CheckedSeqCount(const QLineEdit* txtNumSeq) {
    const long typed = BoxWholeNumber(txtNumSeq);
    if (typed > 0) return typed;
    host().message("Please type in an integer for the number of sequences.");
    return std::nullopt;
}

bool CheckedSeqLength(bool bSameAsInput, const QLineEdit* txtSeqLen, long& lSeqLen) {
    if (bSameAsInput) return true;
    const long length = BoxWholeNumber(txtSeqLen);
    if (length <= 0) {
        host().message("Please type in an integer for the length of sequences.");
        return false;
    }
    lSeqLen = length;
    return true;
}

SeqLengthFrame MakeSeqLengthFrame(QWidget* parent) {
    SeqLengthFrame parts;
    parts.frame = named::Frame("frSeqLen", "Sequence lengths", parent);
    auto* group = new QButtonGroup(parts.frame);
    parts.optSameAsInput = GroupedOption("optSameAsInput", "Same distribution as input seq", parts.frame, group);
    parts.optSameLen = GroupedOption("optSameLen", "Equal length", parts.frame, group);
    parts.optSameAsInput->setChecked(true);
    parts.txtSeqLen = named::Box("txtSeqLen", "1000", parts.frame);
    auto* layout = new QGridLayout(parts.frame);
    layout->addWidget(parts.optSameAsInput, 0, 0, 1, 2);
    layout->addWidget(parts.optSameLen, 1, 0);
    layout->addWidget(parts.txtSeqLen, 1, 1);
    return parts;
}

QHBoxLayout* ButtonRow(QPushButton* cancel, QPushButton* go) {
    auto* row = new QHBoxLayout;
    row->addWidget(cancel);
    row->addStretch();
    row->addWidget(go);
    return row;
}

}  // namespace korvi::analysis::simulation
