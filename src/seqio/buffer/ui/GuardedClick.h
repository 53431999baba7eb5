#pragma once
// A button's click runs its handler under the outermost guard, so that an
// error ends in the error box, never in a crash.

#include <QObject>
#include <QPushButton>

#include "foundation/ErrHandler.h"

namespace korvi::seqio {

template <typename Slot>
void OnClick(QPushButton* button, QObject* context, Slot slot) {
    QObject::connect(button, &QPushButton::clicked, context, [slot] { GuardCommand(slot); });
}

}  // namespace korvi::seqio
