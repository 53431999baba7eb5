/*
 * Translates QPainter calls into move, line and text records of a metafile writer. The device owns
 * the engine; the painter calls begin, which creates the writer, then the drawing methods, then
 * end, which reads the finished file into memory and deletes it. Coordinates are mapped through
 * the current transform and converted from pixels to twips on the way. Bytes hands out the result,
 * or raises an error kept from begin or end.
 */
#include "stats/charts/ui/EmfPaintDevice.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainterPath>
#include <QTextItem>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>

#include "foundation/CatchError.h"
#include "foundation/FileUtil.h"
#include "foundation/ui/QtText.h"
#include "tree/view/clsEMF.h"

namespace korvi::stats::charts {

namespace {
// The metafile is written in twips; the screen has 96 pixels to the inch.
constexpr double kTwipsPerPixel = 15;

// Half twips round away from zero: 0.5 pixel is 7.5 twips and becomes 8.
std::int32_t Twips(double pixels) { return static_cast<std::int32_t>(std::lround(pixels * kTwipsPerPixel)); }

// Red sits in the lowest byte, as in a Windows COLORREF: (255, 128, 0) becomes 0x000080FF. Alpha
// is dropped.
std::uint32_t ColorRef(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
           static_cast<std::uint32_t>(c.blue()) << 16;
}
}  // namespace

class EmfPaintEngine : public QPaintEngine {
public:
    // Claiming all features keeps QPainter from emulating any of them, so coordinates arrive
    // untransformed and the methods below map them.
    explicit EmfPaintEngine(QSize size) : QPaintEngine(QPaintEngine::AllFeatures), size_(size) {}

    // The painter calls begin and end with no handler between: an error of
    // the writer's working file is kept for the device to raise afterwards.
    bool begin(QPaintDevice*) override {
        return Kept([&] {
            writer_ = std::make_unique<tree::clsEMF>();
            writer_->SetEmfWidth(Twips(size_.width()));
            writer_->SetEmfHeight(Twips(size_.height()));
        });
    }

    bool end() override {
        // The name is fetched while the writer still exists, because the file is removed after the
        // writer has been released.
        const std::string file = writer_->GetEmfFileName();
        const bool written = Kept([&] {
            writer_->emfEndDoc();
            // The file is complete only after emfEndDoc, so it is read after that call.
            bytes_ = GetFileText(file);
        });
        writer_.reset();
        // A failed removal is ignored; the bytes are in memory by then.
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        return written;
    }

    void updateState(const QPaintEngineState& state) override {
        // State arrives as changes, so a part is copied only when its flag is set; the other parts
        // keep their last value.
        if (state.state() & DirtyTransform) transform_ = state.transform();
        if (state.state() & DirtyPen) pen_ = state.pen();
        if (state.state() & DirtyFont) font_ = state.font();
    }

    void drawPath(const QPainterPath& path) override {
        if (!Drawn()) return;
        // Curves are flattened into straight pieces here, and the points come back already in
        // device coordinates.
        for (const QPolygonF& polygon : path.toSubpathPolygons(transform_)) Polyline(polygon);
    }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        if (!Drawn() || count < 1) return;
        QPolygonF polygon(count);
        for (int i = 0; i < count; ++i) polygon[i] = transform_.map(points[i]);
        // Closed shapes repeat their first point: a four-cornered polygon is written as five
        // points and four lines.
        if (mode != PolylineMode) polygon << polygon.first();
        Polyline(polygon);
    }

    void drawTextItem(const QPointF& p, const QTextItem& textItem) override {
        SelectPen(pen_.color(), 1);
        const QPointF baseline = transform_.map(p);
        const double ascent = QFontMetricsF(textItem.font()).ascent();
        // Qt gives the baseline of the text, while the writer is positioned at the top of the
        // letters, one ascent higher.
        writer_->emfMoveToEx(Twips(baseline.x()), Twips(baseline.y() - ascent));
        writer_->emfPrint(fromQString(textItem.text()));
    }

    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    Type type() const override { return QPaintEngine::User; }
    const std::string& bytes() const { return bytes_; }
    const std::optional<CaughtError>& error() const { return error_; }

private:
    bool Kept(const std::function<void()>& step) {
        if (auto caught = CatchRunError(step)) error_ = std::move(caught);
        // A kept error is not cleared, so after a failure each later call returns false even if
        // its own step succeeds.
        return !error_;
    }

    bool Drawn() const { return pen_.style() != Qt::NoPen; }

    void SelectPen(const QColor& color, int widthTwips) {
        const std::uint32_t ref = ColorRef(color);
        // A new pen is written only when colour or width changes, which keeps long runs of equal
        // lines short.
        if (ref == penColor_ && widthTwips == penWidth_) return;
        writer_->emfCreatePen(tree::kPenSolid, widthTwips, ref);
        penColor_ = ref;
        penWidth_ = widthTwips;
    }

    void Polyline(const QPolygonF& polygon) {
        if (polygon.size() < 2) return;
        // Qt's hairline pen has width 0; it is written with 1 twip.
        SelectPen(pen_.color(), std::max(1, Twips(pen_.widthF())));
        writer_->emfMoveToEx(Twips(polygon[0].x()), Twips(polygon[0].y()));
        for (int i = 1; i < polygon.size(); ++i) writer_->emfLineTo(Twips(polygon[i].x()), Twips(polygon[i].y()));
    }

    QSize size_;
    std::unique_ptr<tree::clsEMF> writer_;
    QTransform transform_;
    QPen pen_;
    QFont font_;
    // No colour from ColorRef has its top byte set and no width is negative, so the first drawing
    // always creates a pen.
    std::uint32_t penColor_ = 0xffffffffu;
    int penWidth_ = -1;
    std::string bytes_;
    std::optional<CaughtError> error_;
};

EmfPaintDevice::EmfPaintDevice(QSize pixels) : size_(pixels), engine_(std::make_unique<EmfPaintEngine>(pixels)) {}

EmfPaintDevice::~EmfPaintDevice() = default;

QPaintEngine* EmfPaintDevice::paintEngine() const { return engine_.get(); }

std::string EmfPaintDevice::Bytes() const {
    if (engine_->error()) RaiseAgain(*engine_->error());
    return engine_->bytes();
}

int EmfPaintDevice::metric(PaintDeviceMetric metric) const {
    switch (metric) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        // Multiplying first keeps the integer division exact to the millimetre: 96 pixels give 25
        // mm.
        case PdmWidthMM: return size_.width() * 254 / 960;
        case PdmHeightMM: return size_.height() * 254 / 960;
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        // This must agree with kTwipsPerPixel: 96 pixels of 15 twips make the 1440 twips of an
        // inch.
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return 0;
    }
}

}  // namespace korvi::stats::charts
