#pragma once
// Controls of option windows, made with their object names: the window's
// code and its tests find every control by name.

#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace korvi::named {

template <class Control>
Control* Named(Control* control, const char* name) {
    control->setObjectName(name);
    return control;
}

QGroupBox* Frame(const char* name, const QString& caption, QWidget* parent);
QCheckBox* Check(const char* name, const QString& caption, QWidget* parent, bool checked = false);
QLineEdit* Box(const char* name, const QString& text, QWidget* parent);
QLabel* Label(const char* name, const QString& caption, QWidget* parent);
// Never the default button: Enter in a text box does not press it.
QPushButton* Button(const char* name, const QString& caption, QWidget* parent);

}  // namespace korvi::named
