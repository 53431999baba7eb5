/*
 * Scrolls a list of acknowledgements upwards through a panel, driven by a timer. At each tick
 * Timer1_Timer draws at most one more line onto the tall canvas_, copies the canvas into frame_ at
 * yPos_, asks the panel to repaint and moves yPos_ up. Form_Load sets up all of this state and
 * starts the timer; it serves both the constructor and Redisplay. The slider changes the timer's
 * interval and not the step, while Pause and Resume stop and start the timer without touching the
 * position.
 */
#include "app/frmThank.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <cmath>

#include "foundation/ErrHandler.h"
#include "foundation/ui/QtText.h"
#include "foundation/ui/WinAPI.h"

namespace korvi::app {

namespace {

// Timer interval in milliseconds, in force from Form_Load until the slider's value changes.
constexpr int kStartInterval = 20;
constexpr int kStep = 5;
constexpr int kCanvasHeightTwips = 20000;

// The panel shows the picture it was last given.
class FramePanel : public QWidget {
public:
    FramePanel(const QPixmap& frame, QWidget* parent) : QWidget(parent), frame_(frame) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawPixmap(0, 0, frame_); }

private:
    // A reference to the dialog's own frame_, not a copy: what the timer draws there shows at the
    // next repaint, even after Form_Load has assigned a new pixmap.
    const QPixmap& frame_;
};

QPushButton* AddButton(QWidget* parent, const char* name, const char* caption, int left, int width) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(TwipsToPixelsX(parent, left), TwipsToPixelsY(parent, 3600), TwipsToPixelsX(parent, width),
                        TwipsToPixelsY(parent, 375));
    return button;
}

QFont CanvasFont() {
    QFont font;
    font.setPointSize(10);
    return font;
}

}  // namespace

const std::vector<std::string>& AcknowledgementLines() {
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. The order here is the order on screen, and the dashes are drawn like other lines.
    static const std::vector<std::string> lines = {
        "The Debian Project",
        "The Qt Project",
        "-------",
        "LAPACK and LAPACKE",
        "The R Project",
        "ape (R package)",
        "phangorn (R package)",
        "PHYLIP",
        "PAML",
        "PhyML",
        "FastME",
        "BLAST+",
        "MAFFT",
        "MUSCLE",
        "ClustalW",
        "Biopython",
        "io_lib (Staden)",
        "libcurl",
        "GoogleTest",
        "Google Benchmark",
        "CMake",
        "Ninja",
        "GCC",
        "Clang and LLVM",
        "Poppler",
        "-------",
        "Thank you all!!!",
    };
    return lines;
}

// Milliseconds between ticks: position 1 gives 200, 3 gives 67 and 200 gives 1. Under the default
// rounding mode a half goes to the even number, so 80 (2.5) gives 2. The position must not be 0.
int ScrollInterval(int sliderPosition) { return static_cast<int>(std::nearbyint(200.0 / sliderPosition)); }

frmThank::frmThank(QWidget* parent) : QDialog(parent) {
    setObjectName("frmThank");
    setWindowTitle("Thank you!!!");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(TwipsToPixelsX(this, 5445), TwipsToPixelsY(this, 4095));

    picPanel_ = new FramePanel(frame_, this);
    picPanel_->setObjectName("picPanel");
    picPanel_->setGeometry(0, TwipsToPixelsY(this, 120), TwipsToPixelsX(this, 5415), TwipsToPixelsY(this, 3255));

    timer1_ = new QTimer(this);
    timer1_->setObjectName("Timer1");
    connect(timer1_, &QTimer::timeout, this, [this] { Timer1_Timer(); });

    auto* slow = new QLabel("Slow", this);
    slow->setObjectName("lblSpeed");
    slow->move(TwipsToPixelsX(this, 120), TwipsToPixelsY(this, 3720));
    slider1_ = new QSlider(Qt::Horizontal, this);
    slider1_->setObjectName("Slider1");
    slider1_->setGeometry(TwipsToPixelsX(this, 480), TwipsToPixelsY(this, 3720), TwipsToPixelsX(this, 1575),
                          TwipsToPixelsY(this, 255));
    // The lower bound of 1 keeps a zero out of ScrollInterval's division. Form_Load raises the
    // upper bound to 200.
    slider1_->setRange(1, 20);
    slider1_->setValue(1);
    auto* fast = new QLabel("Fast", this);
    fast->setObjectName("lblSpeedFast");
    fast->move(TwipsToPixelsX(this, 2160), TwipsToPixelsY(this, 3720));

    connect(AddButton(this, "cmdRedisplay", "Redisplay", 2760, 975), &QPushButton::clicked, this,
            [this] { cmdRedisplay_Click(); });
    cmdPause_ = AddButton(this, "cmdPause", "Pause", 3840, 855);
    connect(cmdPause_, &QPushButton::clicked, this, [this] { cmdPause_Click(); });
    // Shares its place with Pause; the code shows one of the two and hides the other.
    cmdResume_ = AddButton(this, "cmdResume", "Resume", 3840, 852);
    connect(cmdResume_, &QPushButton::clicked, this, [this] { cmdResume_Click(); });
    connect(AddButton(this, "cmdQuit", "Quit", 4800, 615), &QPushButton::clicked, this, [this] { cmdQuit_Click(); });

    Form_Load();
    // Connected after Form_Load, so nothing done to the slider during setup can replace the
    // starting interval.
    connect(slider1_, &QSlider::valueChanged, this, [this] { Slider1_Change(); });
}

void frmThank::Form_Load() {
    GuardCommand([this] {
        slider1_->setMaximum(200);
        const QColor background = palette().color(QPalette::Window);
        canvas_ = QImage(picPanel_->width(), TwipsToPixelsY(this, kCanvasHeightTwips), QImage::Format_RGB32);
        canvas_.fill(background);
        frame_ = QPixmap(picPanel_->size());
        // A new QPixmap has undefined content, so it is filled before the panel can show it.
        frame_.fill(background);
        cmdResume_->hide();
        cmdPause_->show();
        lines_ = AcknowledgementLines();
        nextLine_ = 0;
        const int sample = QFontMetrics(CanvasFont()).horizontalAdvance(QString(21, 'm'));
        xOffset_ = static_cast<int>(std::lround((picPanel_->width() - sample) / 2.0));
        // Starts the canvas just below the visible part of the panel.
        yPos_ = picPanel_->height();
        timer1_->setInterval(kStartInterval);
        timer1_->start();
    });
}

void frmThank::Timer1_Timer() {
    GuardCommand([this] {
        if (nextLine_ < lineCount()) {
            QPainter painter(&canvas_);
            painter.setFont(CanvasFont());
            painter.setPen(Qt::blue);
            const QFontMetrics metrics(painter.font());
            const QString line = toQString(lines_[static_cast<std::size_t>(nextLine_)]);
            const int left = (canvas_.width() - metrics.horizontalAdvance(line)) / 2;
            // drawText takes the baseline as its y, so the ascent is added to the top of the line.
            painter.drawText(left, nextLine_ * metrics.height() + metrics.ascent(), line);
            ++nextLine_;
        }
        // The panel keeps whatever the canvas does not cover.
        QPainter(&frame_).drawImage(xOffset_, yPos_, canvas_);
        picPanel_->update();
        yPos_ -= kStep;
        // Ends once the canvas lies wholly above the panel: one 1333 pixels high stops the timer
        // when yPos_ drops below -1333.
        if (yPos_ < -canvas_.height()) timer1_->stop();
    });
}

void frmThank::Slider1_Change() { timer1_->setInterval(ScrollInterval(slider1_->value())); }

void frmThank::cmdPause_Click() {
    GuardCommand([this] {
        // yPos_ and nextLine_ stay as they are, so Resume goes on from the same picture.
        timer1_->stop();
        cmdResume_->show();
        cmdPause_->hide();
    });
}

void frmThank::cmdResume_Click() {
    GuardCommand([this] {
        // start() without an argument uses the current interval, including one set by the slider
        // during the pause.
        timer1_->start();
        cmdPause_->show();
        cmdResume_->hide();
    });
}

// Starts the list again from its first line at the speed the slider shows.
void frmThank::cmdRedisplay_Click() {
    GuardCommand([this] {
        const int kept = slider1_->value();
        {
            // Dropping to 1 silently makes restoring the kept value a real change. With 50 kept,
            // Form_Load sets 20 ms, then setValue(50) emits valueChanged and Slider1_Change sets 4
            // ms.
            const QSignalBlocker quiet(slider1_);
            slider1_->setValue(1);
        }
        Form_Load();
        slider1_->setValue(kept);
        picPanel_->update();
    });
}

void frmThank::cmdQuit_Click() {
    nextLine_ = 0;
    accept();
}

void frmThank::closeEvent(QCloseEvent* event) {
    nextLine_ = 0;
    QDialog::closeEvent(event);
}

}  // namespace korvi::app
