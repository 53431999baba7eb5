#include "foundation/ui/WinAPI.h"

#include <QComboBox>
#include <QListWidget>

#include "foundation/ui/QtText.h"

namespace korvi {

namespace {

// Keeps a control from repainting until all items are in.
class UpdatesHeld {
public:
    explicit UpdatesHeld(QWidget* control) : control_(control), wasEnabled_(control->updatesEnabled()) {
        control_->setUpdatesEnabled(false);
    }
    ~UpdatesHeld() { control_->setUpdatesEnabled(wasEnabled_); }
    UpdatesHeld(const UpdatesHeld&) = delete;
    UpdatesHeld& operator=(const UpdatesHeld&) = delete;

private:
    QWidget* control_;
    bool wasEnabled_;
};

int findIn(const QStringList& texts, const QString& wanted, int start, bool exact) {
    const int count = static_cast<int>(texts.size());
    const int from = (start < -1 || start >= count) ? -1 : start;
    for (int step = 1; step <= count; ++step) {
        const int row = (from + step) % count;
        const bool hit = exact ? texts[row].compare(wanted, Qt::CaseInsensitive) == 0
                               : texts[row].startsWith(wanted, Qt::CaseInsensitive);
        if (hit) return row;
    }
    return -1;
}

}  // namespace

int GetItemHeight(const QWidget* control) {
    if (auto* list = qobject_cast<const QListWidget*>(control)) {
        int height = list->count() > 0 ? list->sizeHintForRow(0) : -1;
        return height > 0 ? height : list->fontMetrics().height();
    }
    if (auto* combo = qobject_cast<const QComboBox*>(control)) {
        int height = combo->count() > 0 ? combo->view()->sizeHintForRow(0) : -1;
        return height > 0 ? height : combo->fontMetrics().height();
    }
    return 0;
}

void AddArrayToList(QWidget* control, const std::vector<std::string>& items, bool clear, std::optional<int> first,
                    std::optional<int> last) {
    auto* list = qobject_cast<QListWidget*>(control);
    auto* combo = qobject_cast<QComboBox*>(control);
    if (!list && !combo) return;
    UpdatesHeld held(control);
    if (clear) list ? list->clear() : combo->clear();
    const int lo = first.value_or(0);
    const int hi = last.value_or(static_cast<int>(items.size()) - 1);
    for (int i = lo; i <= hi; ++i) {
        const QString text = toQString(items.at(static_cast<size_t>(i)));
        list ? list->addItem(text) : combo->addItem(text);
    }
}

void CopyAllListItems(QListWidget& source, QListWidget& target, bool append, bool clearSource) {
    {
        UpdatesHeld held(&target);
        if (!append) target.clear();
        for (int i = 0; i < source.count(); ++i) {
            auto* copy = new QListWidgetItem(source.item(i)->text());
            copy->setData(Qt::UserRole, source.item(i)->data(Qt::UserRole));
            target.addItem(copy);
        }
    }
    if (clearSource) source.clear();
}

std::vector<int> GetSelectedIndices(const QListWidget& listBox, int& count) {
    std::vector<int> rows;
    for (int i = 0; i < listBox.count(); ++i)
        if (listBox.item(i)->isSelected()) rows.push_back(i);
    count = static_cast<int>(rows.size());
    return rows;
}

int FindListItem(const QWidget* control, const std::string& text, int start, bool exact) {
    QStringList texts;
    if (auto* list = qobject_cast<const QListWidget*>(control)) {
        for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    } else if (auto* combo = qobject_cast<const QComboBox*>(control)) {
        for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    } else {
        return 0;
    }
    return findIn(texts, toQString(text), start, exact);
}

}  // namespace korvi
