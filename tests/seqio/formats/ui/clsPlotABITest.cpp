// The trace plot: its margins, the colours of each channel, and an empty
// trace.

#include <gtest/gtest.h>

#include <QImage>

#include "seqio/formats/ui/clsPlotABI.h"
#include "support/QtApp.h"

namespace korvi::seqio {
namespace {

// Renders the trace plot at a fixed 800 by 300 pixels and checks its margins and the colours of
// its pixels. NullProgress takes the place of a progress bar, counting calls and keeping the last
// value, and CountColour counts exact matches in the grabbed image. One plot object goes through
// three SetTraces calls in a row: an empty trace, ten points with two bases, then the same data
// with a smaller margin limit.
class NullProgress : public ProgressSink {
public:
    void setRange(double, double) override { ++calls; }
    void setValue(double v) override {
        ++calls;
        last = v;
    }
    int calls = 0;
    double last = -1;
};

int CountColour(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour;
    return n;
}

TEST(TracePlot, MarginsColoursAndAnEmptyTrace) {
    test::EnsureQApplication();
    clsPlotABI plot;
    plot.resize(800, 300);
    NullProgress progress;
    const std::vector<std::int16_t> flat(40, 0), wave = {0, 500, 1000, 500, 0, 500, 1000, 500, 0, 0};
    plot.SetTraces(flat, flat, flat, flat, {}, 0, "", 0, progress, 100, 100);
    EXPECT_EQ(progress.calls, 0) << "an empty trace does not touch the progress bar";

    plot.SetTraces(wave, flat, flat, flat, {2, 6}, 10, "NR", 1000, progress, 100, 20);
    EXPECT_EQ(plot.LeftMargin(), 80.0f) << "a tenth of the width";
    EXPECT_EQ(plot.BottomMargin(), 20.0f);
    EXPECT_EQ(progress.last, 0);
    // Format_RGB32 has no transparency, so pixel() returns alpha 255, as qRgb does, and whole
    // values can be compared.
    const QImage image = plot.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(CountColour(image, qRgb(0, 255, 0)), 100) << "the A channel in green";
    EXPECT_GT(CountColour(image, qRgb(0, 255, 255)), 3) << "N in cyan";
    EXPECT_EQ(CountColour(image, qRgb(0, 0, 255)), 0) << "C is flat under the black G line, R is not printed";
    plot.SetTraces(wave, flat, flat, flat, {2, 6}, 10, "NR", 1000, progress, 50, 20);
    EXPECT_EQ(plot.LeftMargin(), 50.0f);
}

}  // namespace
}  // namespace korvi::seqio
