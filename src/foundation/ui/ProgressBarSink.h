#pragma once
// A window's own progress bar as plain code sees it: the range and value a
// long run reports are shown on the bar.

#include <QProgressBar>

#include "foundation/Host.h"

namespace korvi {

class ProgressBarSink : public ProgressSink {
public:
    explicit ProgressBarSink(QProgressBar* bar) : bar_(bar) {}
    void setRange(double minimum, double maximum) override {
        bar_->setRange(static_cast<int>(minimum), static_cast<int>(maximum));
    }
    void setValue(double value) override { bar_->setValue(static_cast<int>(value)); }

private:
    QProgressBar* bar_;
};

}  // namespace korvi
