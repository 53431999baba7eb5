/*
 * Builds option-window controls that come back already named and parented; a non-null parent owns
 * and deletes them.
 */
#include "foundation/ui/NamedControls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace korvi::named {

QGroupBox* Frame(const char* name, const QString& caption, QWidget* parent) {
    return Named(new QGroupBox(caption, parent), name);
}

QCheckBox* Check(const char* name, const QString& caption, QWidget* parent, bool checked) {
    auto* box = Named(new QCheckBox(caption, parent), name);
    // Set before the caller can connect anything, so the starting state reaches none of its slots.
    box->setChecked(checked);
    return box;
}

QLineEdit* Box(const char* name, const QString& text, QWidget* parent) {
    return Named(new QLineEdit(text, parent), name);
}

QLabel* Label(const char* name, const QString& caption, QWidget* parent) {
    return Named(new QLabel(caption, parent), name);
}

QPushButton* Button(const char* name, const QString& caption, QWidget* parent) {
    auto* button = Named(new QPushButton(caption, parent), name);
    // Qt makes push buttons inside a QDialog auto-default, which would let Enter press one.
    button->setAutoDefault(false);
    return button;
}

}  // namespace korvi::named
