/*
 * Draws a four-channel trace into an off-screen pixmap, which paint events merely copy to the
 * widget. SetTraces stores the data, limits the length, sets the margins from the current widget
 * size and calls Plot. Plot maps trace units to pixels, draws the curves and then the letters, and
 * requests a repaint. A later Plot adapts to a new widget size but keeps the margins of the last
 * SetTraces.
 */
#include "seqio/formats/ui/clsPlotABI.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "foundation/StrUtil.h"

namespace korvi::seqio {

namespace {

// In the order of channels_ (A, C, G, T), because Plot uses one index for both.
const std::array<QColor, 4> kChannelColours = {QColor(0, 255, 0), QColor(0, 0, 255), QColor(0, 0, 0),
                                                QColor(255, 0, 0)};

// A base call's colour; false for letters that are not printed.
bool BaseColour(char base, QColor& colour) {
    switch (base) {
        case 'A': colour = kChannelColours[0]; return true;
        case 'C': colour = kChannelColours[1]; return true;
        case 'G': colour = kChannelColours[2]; return true;
        case 'T': colour = kChannelColours[3]; return true;
        case 'N': colour = QColor(0, 255, 255); return true;
        default: return false;
    }
}

}  // namespace

clsPlotABI::clsPlotABI(QWidget* parent) : QWidget(parent) {
    setObjectName("clsPlotABI");
    // Qt then does not erase the background, so paintEvent has to cover the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void clsPlotABI::SetTraces(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& c,
                           const std::vector<std::int16_t>& g, const std::vector<std::int16_t>& t,
                           const std::vector<std::int16_t>& peaks, std::int32_t length, const std::string& bases,
                           std::int16_t maxValue, ProgressSink& progress, std::int32_t leftLimit,
                           std::int32_t bottomLimit) {
    channels_ = {a, c, g, t};
    // A channel shorter than the trace is drawn as far as it goes.
    length_ = std::max<std::int32_t>(0, length);
    // The shortest channel limits all four, which lets Plot index them unchecked: sizes 500, 500,
    // 480 and 500 give 480.
    for (const auto& channel : channels_) length_ = std::min(length_, static_cast<std::int32_t>(channel.size()));
    peaks_ = peaks;
    // BaseColour knows upper-case letters only.
    bases_ = UpperAscii(bases);
    maxValue_ = maxValue;
    leftMargin_ = std::min(static_cast<float>(leftLimit), static_cast<float>(width()) / 10.0f);
    bottomMargin_ = std::min(static_cast<float>(bottomLimit), static_cast<float>(height()) / 10.0f);
    Plot(progress);
}

void clsPlotABI::Plot(ProgressSink& progress) {
    // A pixmap of zero size is null and cannot be painted on, hence at least one pixel each way.
    picture_ = QPixmap(size().expandedTo(QSize(1, 1)));
    picture_.fill(Qt::white);
    if (length_ == 0) {
        update();
        return;
    }
    // Lifts the curves to leave room for the letters: a maximum of 1500 puts signal 0 at 100 and
    // the top at 1600.
    baseline_ = static_cast<float>(maxValue_) / 15.0f;
    const double left = -leftMargin_, right = length_;
    const double top = maxValue_ + baseline_, bottom = -bottomMargin_;
    const double xScale = picture_.width() / std::max(right - left, 1e-9);
    const double yScale = picture_.height() / std::max(top - bottom, 1e-9);
    // Pixel rows count downwards, so y is measured from the top.
    auto at = [&](double x, double y) { return QPointF((x - left) * xScale, (top - y) * yScale); };

    QPainter painter(&picture_);
    painter.setPen(Qt::black);
    painter.drawLine(at(0, baseline_), at(length_, baseline_));
    progress.setRange(0, length_);
    for (std::int32_t x = 0; x + 1 < length_; ++x) {
        for (std::size_t c = 0; c < 4; ++c) {
            const auto& v = channels_[c];
            painter.setPen(kChannelColours[c]);
            painter.drawLine(at(x, v[static_cast<std::size_t>(x)] + baseline_),
                             at(x + 1, v[static_cast<std::size_t>(x) + 1] + baseline_));
        }
        progress.setValue(x);
    }

    const QFontMetricsF metrics(painter.font());
    // Converted to trace units because it is subtracted from the peak before mapping: a letter 8
    // pixels wide at 0.5 pixels per unit gives 8.
    const double halfLetter = std::round(metrics.horizontalAdvance("A") / xScale / 2.0);
    const auto bases = static_cast<std::int32_t>(bases_.size());
    progress.setRange(0, bases);
    for (std::int32_t k = 1; k <= bases; ++k) {
        QColor colour;
        // A call without a stored peak is skipped, as is a letter without a colour.
        if (BaseColour(bases_[static_cast<std::size_t>(k - 1)], colour) && static_cast<std::size_t>(k - 1) < peaks_.size()) {
            painter.setPen(colour);
            const QPointF corner = at(peaks_[static_cast<std::size_t>(k - 1)] - halfLetter, baseline_);
            // drawText expects the text's baseline; adding the ascent hangs the letter below the
            // line.
            painter.drawText(QPointF(corner.x(), corner.y() + metrics.ascent()), QString(QChar(bases_[static_cast<std::size_t>(k - 1)])));
        }
        progress.setValue(k);
    }
    progress.setValue(0);
    update();
}

void clsPlotABI::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // There is no picture until the first Plot.
    if (!picture_.isNull()) painter.drawPixmap(0, 0, picture_);
}

}  // namespace korvi::seqio
