/*
 * Shows labels beside editable frequencies and controls how an edit starts, is checked and moves
 * on. Qt's own edit triggers are off, so a left click or a row-changing key reaches the editor
 * through editRow. The delegate stores a text only if AcceptedFreqText allows it, and values()
 * checks the texts again when it turns them into numbers, since setRows fills cells without a
 * check.
 */
#include "analysis/simulation/ui/FreqGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTimer>

#include "foundation/Host.h"
#include "foundation/ui/QtText.h"
#include "foundation/StrUtil.h"

namespace korvi::analysis::simulation {

namespace {

// The value editor: stores only accepted texts, exactly as typed, and moves
// with Enter, Down and Up.
class FreqDelegate : public QStyledItemDelegate {
public:
    explicit FreqDelegate(FreqGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* editor = new QLineEdit(parent);
        editor->setObjectName("txtEdit");
        editor->setFrame(false);
        return editor;
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        const QString text = static_cast<QLineEdit*>(editor)->text();
        // A rejected text is simply not written, so the model still holds the earlier value when
        // the editor closes.
        if (FreqGrid::AcceptedFreqText(fromQString(text))) model->setData(index, text);
    }

protected:
    // The view installs its delegate as event filter on the editor, which is how these keys arrive
    // here before the line edit handles them.
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* editor = qobject_cast<QLineEdit*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            const bool down = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down;
            if (down || key == Qt::Key_Up) {
                const int row = grid_->currentRow();
                const int next = down ? row + 1 : row - 1;
                // Commits before the test for the edge, so Enter on the last row still stores the
                // value although the editor stays open.
                emit commitData(editor);
                if (next < 0 || next >= grid_->rowCount()) return true;  // stays on the first or last row
                // NoHint keeps the view from choosing a next cell itself; the timer call below
                // does that.
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                // Opening the next editor waits until this key event is finished and the old
                // editor has been closed. Passing the grid as context cancels the call if the grid
                // is destroyed first.
                QTimer::singleShot(0, grid_, [grid = grid_, next] { grid->editRow(next); });
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    FreqGrid* grid_;
};

}  // namespace

FreqGrid::FreqGrid(QWidget* parent) : QTableWidget(parent) {
    setObjectName("lstFreq");
    setColumnCount(2);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view does not take ownership of a delegate; this one is freed with the grid because the
    // grid is its parent. Labels in column 0 keep the default delegate.
    setItemDelegateForColumn(1, new FreqDelegate(this));
}

void FreqGrid::setRows(const std::vector<std::string>& labels, const std::vector<std::string>& values) {
    // Dropping to no rows first deletes the old items, so nothing typed or selected earlier
    // survives.
    setRowCount(0);
    setRowCount(static_cast<int>(labels.size()));
    for (int i = 0; i < rowCount(); ++i) {
        auto* label = new QTableWidgetItem(toQString(labels[i]));
        label->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        setItem(i, 0, label);
        // Labels without a matching value get an empty text, which values() will not accept as a
        // number.
        auto* value = new QTableWidgetItem(toQString(i < static_cast<int>(values.size()) ? values[i] : ""));
        value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        setItem(i, 1, value);
    }
    resizeColumnToContents(0);
}

std::vector<std::string> FreqGrid::valueTexts() const {
    std::vector<std::string> texts;
    for (int i = 0; i < rowCount(); ++i) texts.push_back(item(i, 1) ? fromQString(item(i, 1)->text()) : "");
    return texts;
}

std::vector<double> FreqGrid::values() const {
    std::vector<double> numbers;
    const std::vector<std::string> texts = valueTexts();
    for (int i = 0; i < static_cast<int>(texts.size()); ++i) {
        // The marker must be caught before the number check, which would refuse it.
        if (texts[i] == kNoFreq) {
            numbers.push_back(0);
            continue;
        }
        // The label names the row in the error text; without a label item the row number, counted
        // from 1, stands in.
        const std::string label = item(i, 0) ? fromQString(item(i, 0)->text()) : std::to_string(i + 1);
        numbers.push_back(RequireTypedNumberIn(texts[i], "frequency of " + label, 0, 1));
    }
    return numbers;
}

bool FreqGrid::AcceptedFreqText(const std::string& text) {
    // Blanks are trimmed for the check only, so " 0.5" is accepted and stored with its blank. Both
    // 0 and 1 are allowed.
    const std::optional<double> value = FiniteNumber(TrimWhiteSpace(text));
    return value && *value >= 0 && *value <= 1;
}

void FreqGrid::editRow(int row) {
    if (row < 0 || row >= rowCount()) return;
    setCurrentCell(row, 1);
    // An explicit editItem call opens the editor even though the edit triggers are off.
    editItem(item(row, 1));
}

void FreqGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton) {
        // Other buttons on a value only show the hint and are not passed on, so the current row
        // stays as it was.
        if (index.isValid() && index.column() == 1) {
            host().message("You may edit the cell by left-clicking on the cell.");
            return;
        }
        QTableWidget::mousePressEvent(event);
        return;
    }
    // The base class goes first so that selection and focus are settled before the editor opens on
    // the clicked row.
    QTableWidget::mousePressEvent(event);
    if (index.isValid() && index.column() == 1) editRow(index.row());
}

}  // namespace korvi::analysis::simulation
