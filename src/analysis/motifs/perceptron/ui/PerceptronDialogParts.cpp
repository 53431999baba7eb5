/*
 * Builds the row of Cancel and Run buttons at the foot of a training dialog and connects Cancel
 * alone.
 */
#include "analysis/motifs/perceptron/ui/PerceptronDialogParts.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/ui/NamedControls.h"

namespace korvi::motifs {

QPushButton* AddCancelRunRow(QDialog& dialog, QVBoxLayout& outer) {
    auto* buttons = new QHBoxLayout;
    QPushButton* cmdCancel = named::Button("cmdCancel", "Cancel", &dialog);
    cmdCancel->setStyleSheet("background-color: #ffc0c0");
    QPushButton* cmdRun = named::Button("cmdRun", "Run", &dialog);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdRun);
    outer.addLayout(buttons);
    // The fixed size follows the layout's contents, so the dialog shrinks or grows when the caller
    // hides or shows controls.
    outer.setSizeConstraint(QLayout::SetFixedSize);
    QObject::connect(cmdCancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return cmdRun;
}

}  // namespace korvi::motifs
