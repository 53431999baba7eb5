#include "foundation/ui/WinAPIUtilDepend.h"

#include <QListWidget>
#include <algorithm>
#include <cmath>

#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/ui/WinAPI.h"

namespace korvi {

namespace {

struct NumberedItem {
    long number;
    QString rest;
};

// The number in front of an item ("07" or " 7" alike); text that is not a
// number counts as 0.
long leadingNumber(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::lrint(value) : 0;
}

void sortByNumber(QListWidget& target) {
    std::vector<NumberedItem> items;
    for (int i = 0; i < target.count(); ++i) {
        const QString text = target.item(i)->text();
        const auto dot = text.indexOf('.');
        if (dot < 0) RaiseError(errnum::InvalidCall, "ShiftList");
        items.push_back({leadingNumber(text.left(dot)), text.mid(dot + 1)});
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const NumberedItem& a, const NumberedItem& b) { return a.number < b.number; });
    target.clear();
    for (const auto& item : items) target.addItem(QString::number(item.number) + "." + item.rest);
}

}  // namespace

void ShiftList(QListWidget& source, QListWidget& target, bool sort) {
    // An arrow pointing away from an empty list has nothing to move; an error
    // box for it would read as a fault of the program.
    if (source.count() == 0) return;
    int count = 0;
    const auto rows = GetSelectedIndices(source, count);
    if (count <= 0) {
        host().message("You need to heightlight the list items (by clicking) before you you can shift them to the "
                       "other listbox.",
                       MsgButtons::OK, MsgIcon::None, "Info");
        return;
    }
    for (int row : rows) target.addItem(source.item(row)->text());
    if (sort) sortByNumber(target);
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) delete source.takeItem(*row);
}

}  // namespace korvi
