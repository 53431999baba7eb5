/*
 * Small building blocks for simulation windows: some read and check the text of input boxes,
 * others make option buttons and layouts. The readers refuse bad input with the caption of the
 * box, so callers get a usable number or none. Widgets are made with a parent that owns them.
 */
#include "analysis/simulation/ui/SimWindowParts.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <limits>

#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"

namespace korvi::analysis::simulation {

double BoxNumber(const QLineEdit* box, const std::string& caption, double least) {
    const std::string text = fromQString(box->text());
    const double value = RequireTypedNumber(text, caption);
    // The limit itself is allowed; RequireTypedNumber has dealt with text that is no number before
    // this comparison.
    if (value < least)
        Refuse(errnum::TypeMismatch, "KORVI",
               "The box \"" + caption + "\" holds " + QuotedValue(text) + ", which is not a number of " +
                   PlainNumberText(least) + " or more.");
    return value;
}

std::int32_t BoxWholeNumber(const QLineEdit* box, const std::string& caption, std::int32_t least) {
    return RequireTypedWhole(fromQString(box->text()), caption, least, std::numeric_limits<std::int32_t>::max());
}

std::string FreqSumProblem(const std::vector<double>& values) {
    double sum = 0;
    for (const double v : values) sum += v;
    // Uses the same tolerance as ReadFreqText: a sum of 0.995 passes, while 0.98 gives the
    // message.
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
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // for the loop and then restored.
    group->setExclusive(false);
    for (auto* b : group->buttons()) b->setChecked(false);
    group->setExclusive(true);
}

long CheckedSeqCount(const QLineEdit* txtNumSeq) { return BoxWholeNumber(txtNumSeq, "Number of sequences", 1); }

void CheckedSeqLength(bool bSameAsInput, const QLineEdit* txtSeqLen, long& lSeqLen) {
    // With the input's own lengths the box is not read at all: its text cannot cause a refusal,
    // and lSeqLen keeps the caller's value.
    if (!bSameAsInput) lSeqLen = BoxWholeNumber(txtSeqLen, "Sequence length", 1);
}

SeqLengthFrame MakeSeqLengthFrame(QWidget* parent) {
    SeqLengthFrame parts;
    parts.frame = named::Frame("frSeqLen", "Sequence lengths", parent);
    // The group is a child of the frame and lives as long as it does; it makes the two options
    // exclude each other.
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
    // The layout has no parent yet, so the caller must add it to one that takes ownership. The
    // stretch pushes the two buttons to opposite ends.
    auto* row = new QHBoxLayout;
    row->addWidget(cancel);
    row->addStretch();
    row->addWidget(go);
    return row;
}

}  // namespace korvi::analysis::simulation
