#pragma once
// Help > Acknowledgement: the projects this program stands on, printed line
// by line onto a hidden canvas that scrolls up through a panel, driven by a
// timer whose speed the slider sets.

#include <QDialog>
#include <QImage>
#include <QPixmap>

#include <string>
#include <vector>

class QPushButton;
class QSlider;
class QTimer;

namespace korvi::app {

// The lines of the list, in the order they scroll past.
const std::vector<std::string>& AcknowledgementLines();

// The timer interval in milliseconds for a slider position (1 to 200).
int ScrollInterval(int sliderPosition);

class frmThank : public QDialog {
    Q_OBJECT
public:
    explicit frmThank(QWidget* parent = nullptr);

    QTimer* Timer1() const { return timer1_; }
    QSlider* Slider1() const { return slider1_; }
    // Lines printed on the canvas so far.
    int nextLine() const { return nextLine_; }
    int lineCount() const { return static_cast<int>(lines_.size()); }
    // Top of the canvas on the panel, in pixels.
    int yPosition() const { return yPos_; }
    // What the panel shows.
    const QPixmap& panelFrame() const { return frame_; }

    // One step of the scroll.
    void Timer1_Timer();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void Slider1_Change();
    void cmdPause_Click();
    void cmdResume_Click();
    void cmdRedisplay_Click();
    void cmdQuit_Click();

    QWidget* picPanel_;
    QTimer* timer1_;
    QSlider* slider1_;
    QPushButton* cmdPause_;
    QPushButton* cmdResume_;
    QImage canvas_;   // P1: the whole list, printed once
    QPixmap frame_;   // the panel's picture
    std::vector<std::string> lines_;
    int nextLine_ = 0;
    int xOffset_ = 0;
    int yPos_ = 0;
};

}  // namespace korvi::app
