#pragma once
// The distance and resampling part of the least-squares clock windows (the
// clock test and the dating windows): the distance list of the data kind
// with its alpha and Ks/Ka weight fields, and the resampling choice. It
// hands its choices back as the plain records of phylo/clock/ClockLS.h.

#include <QWidget>

#include <optional>

#include "phylo/clock/ClockLS.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace korvi::phylo::clock {

class ClockDistancePanel : public QWidget {
    Q_OBJECT
public:
    // Matrices (kind 4) show nothing of the panel.
    ClockDistancePanel(ClockDataKind kind, QWidget* parent = nullptr);

    // The chosen distance; nothing, after a message, when the Ks/Ka weight
    // is no number.
    std::optional<DistChoice> distChoice() const;
    // The resampling (iBoot1Jack2 0 when not ticked); nothing, after a
    // message, when the number of data sets is no number or below 2.
    std::optional<ResampleChoice> resampleChoice() const;

private:
    void cboNucAADis_Click();
    void chkResample_Click();

    ClockDataKind kind_;
    QGroupBox* frNucAADis_;
    QComboBox* cboNucAADis_;
    QLabel* lblAlpha_;
    QLineEdit* txtAlpha_;
    QGroupBox* frCodDis_;
    QComboBox* cboCodDis_;
    QLineEdit* txtKsKaWt_;
    QCheckBox* chkResample_;
    QGroupBox* frResample_;
    QRadioButton* optBootstrap_;
    QLineEdit* txtNumSet_;
};

// The number a box holds, or nothing after a message naming `what`.
std::optional<double> BoxNumber(const QLineEdit* box, const std::string& what);

}  // namespace korvi::phylo::clock
