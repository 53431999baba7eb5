#pragma once
// The small control makers that the statistics windows share: every control
// gets its object name at birth, buttons never act as a default button.

#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "foundation/ui/FixedPitchFont.h"

namespace korvi::stats::controls {

inline QPushButton* Button(const char* name, const char* caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

inline QLineEdit* Field(const char* name, const char* text, QWidget* parent) {
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(name);
    return box;
}

inline QCheckBox* Check(const char* name, const char* caption, bool checked, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setChecked(checked);
    return box;
}

inline QLabel* Label(const char* name, const char* caption, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}

inline QGroupBox* Frame(const char* name, const char* caption, QWidget* parent) {
    auto* frame = new QGroupBox(caption, parent);
    frame->setObjectName(name);
    return frame;
}

// Courier New 8.25 pt, or the desktop's fixed-width font where the machine has
// nothing of that name that draws at a fixed pitch.
inline QFont CourierFont() { return FixedPitchFont("Courier New", 8.25); }

}  // namespace korvi::stats::controls
