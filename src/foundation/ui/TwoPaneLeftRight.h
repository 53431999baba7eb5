#pragma once
// Splits a window into a left and a right pane with a drag bar between them.
// The panes fill the window above its status bar; dragging the bar moves the
// boundary. The class watches the window's own mouse and resize events, so
// the owner only creates it and initialises it once.

#include <QObject>

class QWidget;

namespace korvi {

struct PaneSizes {
    double leftWidth;
    double rightLeft;
    double rightWidth;
};

class TwoPaneLeftRight : public QObject {
    Q_OBJECT
public:
    // The bar and the smallest pane, in twips.
    static constexpr int kBarTwips = 40;
    static constexpr int kMinPaneTwips = 20;

    // Pane widths for the window width W (any unit, the bar in the same unit).
    static PaneSizes SizePanes(double W, double percentLeft, double bar);
    // The left share after a drag to x: x kept `margin` from either edge.
    static double DragShare(double x, double W, double margin);

    explicit TwoPaneLeftRight(QObject* parent = nullptr) : QObject(parent) {}
    ~TwoPaneLeftRight() override;

    bool InitializeObj2(QWidget* objLeft, QWidget* objRight, QWidget* objForm, QWidget* StatusBar1, float PercentLeft);
    bool InitializeObj(QWidget* objLeft, QWidget* objRight, QWidget* objForm, float PercentLeft);

    float percentLeft() const { return percentLeft_; }
    bool dragging() const { return drag_ != 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Hook(QWidget* objLeft, QWidget* objRight, QWidget* objForm, float PercentLeft);
    void ApplySizes();
    bool IsOverBar(int x, int y) const;
    void mForm_Resize();

    QWidget* left_ = nullptr;
    QWidget* right_ = nullptr;
    QWidget* form_ = nullptr;
    QWidget* statusBar_ = nullptr;
    float percentLeft_ = 0.5f;
    bool hasStatusBar_ = false;
    int drag_ = 0;
    int paneHeight_ = 0;
    int formWidth_ = 0;
};

}  // namespace korvi
