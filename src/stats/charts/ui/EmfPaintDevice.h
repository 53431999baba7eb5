#pragma once
// A paint device that records what a QPainter draws into the program's own
// enhanced metafile writer (clsEMF), so that any widget that can paint itself
// (the graph, the 3-D scatter) can be saved as a metafile. The writer knows
// lines, ellipses and texts: paths and shapes become their outlines, texts
// keep their place, pictures and fills are left out.

#include <QPaintDevice>
#include <QSize>
#include <memory>
#include <string>

namespace korvi::stats::charts {

class EmfPaintEngine;

class EmfPaintDevice : public QPaintDevice {
public:
    explicit EmfPaintDevice(QSize pixels);
    ~EmfPaintDevice() override;
    QPaintEngine* paintEngine() const override;
    // The finished metafile's bytes; call after the painter has ended. An
    // error the writer met while the painter drew (its working file could
    // not be made or written) is raised here; nothing drawn gives "".
    std::string Bytes() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSize size_;
    std::unique_ptr<EmfPaintEngine> engine_;
};

}  // namespace korvi::stats::charts
