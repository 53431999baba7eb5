#pragma once
// The splash window shown while the main window loads: title, version and
// platform, with the welcome line drawn onto the window itself.

#include <QFrame>

class QLabel;

namespace korvi::app {

class frmSplash : public QFrame {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Form_Load();
    QLabel* addLabel(const char* name, int left, int top, int width, int height, const QFont& font,
                     Qt::Alignment alignment);

    QFrame* frame1_;
};

}  // namespace korvi::app
