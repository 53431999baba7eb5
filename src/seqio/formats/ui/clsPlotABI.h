#pragma once
// The trace plot: the four signal channels of a sequencer trace as coloured
// curves (A green, C blue, G black, T red) over a baseline, with each base
// call printed under its peak. The drawing is made once per SetTraces or
// Plot, stepping a progress bar, and shown until the next one.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <QPixmap>
#include <QWidget>

#include "foundation/Host.h"

namespace korvi::seqio {

class clsPlotABI : public QWidget {
    Q_OBJECT
public:
    explicit clsPlotABI(QWidget* parent = nullptr);

    // Stores the trace and draws it. The margins are the limits given, each
    // at most a tenth of the plot's width or height.
    void SetTraces(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& c,
                   const std::vector<std::int16_t>& g, const std::vector<std::int16_t>& t,
                   const std::vector<std::int16_t>& peaks, std::int32_t length, const std::string& bases,
                   std::int16_t maxValue, ProgressSink& progress, std::int32_t leftLimit, std::int32_t bottomLimit);
    // Draws the stored trace again (after a resize, for instance).
    void Plot(ProgressSink& progress);

    float LeftMargin() const { return leftMargin_; }
    float BottomMargin() const { return bottomMargin_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<std::vector<std::int16_t>, 4> channels_;  // A, C, G, T
    std::vector<std::int16_t> peaks_;
    std::int32_t length_ = 0;
    std::string bases_;
    std::int16_t maxValue_ = 0;
    float leftMargin_ = 0, bottomMargin_ = 0, baseline_ = 0;
    QPixmap picture_;
};

}  // namespace korvi::seqio
