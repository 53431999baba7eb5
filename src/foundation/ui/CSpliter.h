#pragma once
// Moves the boundary between two controls of a window that forwards its
// mouse and resize events, with an optional tool bar above and scroll bars
// beside the right control. Distances are in twips of the window.

#include <QRect>

class QWidget;

namespace korvi {

class CSpliter {
public:
    static constexpr int kGrabTwips = 200;

    // Where the two controls go (twips): the left keeps its width WL; the
    // usable height is the inner height less the status bar, the tool bar
    // and two borders.
    struct Layout {
        QRect left, right;
    };
    static Layout FrmLayout(int innerWidth, int innerHeight, int statusHeight, int toolBarHeight, int leftWidth,
                            int vScrollWidth, int hScrollHeight, int border, int splitter);

    void FrmResize(QWidget* StatusBar, QWidget* VScrollBar = nullptr, QWidget* HScrollBar = nullptr,
                   QWidget* InToolBar = nullptr);
    void MouseDown() { drag_ = true; }
    void MouseUp() { drag_ = false; }
    // The pointer in pixels of the window.
    void MouseMove(float x, float y, QWidget* HScrollBar = nullptr);

    void setSplitForm(QWidget* form) { form_ = form; }
    void setRightControl(QWidget* control) { right_ = control; }
    QWidget* RightControl() const { return right_; }
    void setLeftControl(QWidget* control) { left_ = control; }
    QWidget* LeftControl() const { return left_; }
    void setSplitterWidth(int twips) { splitterWidth_ = twips; }
    int SplitterWidth() const { return splitterWidth_; }
    void setBorderWidth(int twips) { borderWidth_ = twips; }
    int BorderWidth() const { return borderWidth_; }

private:
    void DragSplitter(int x, QWidget* HScrollBar);

    QWidget* form_ = nullptr;
    QWidget* left_ = nullptr;
    QWidget* right_ = nullptr;
    int splitterWidth_ = 5;
    int borderWidth_ = 5;
    bool drag_ = false;
};

}  // namespace korvi
