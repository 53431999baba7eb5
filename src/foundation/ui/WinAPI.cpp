#include "foundation/ui/WinAPI.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>

namespace korvi {

namespace {
constexpr const char* kHomeParent = "korviHomeParent";

int TwipsToPixels(int twips, int dpi) { return qRound(twips * dpi / 1440.0); }
}  // namespace

int TwipsToPixelsX(const QWidget* widget, int twips) { return TwipsToPixels(twips, widget->logicalDpiX()); }
int TwipsToPixelsY(const QWidget* widget, int twips) { return TwipsToPixels(twips, widget->logicalDpiY()); }

QLabel* AddStatusPanel(QStatusBar* statusBar, const QString& text, int widthTwips) {
    int number = 1;
    while (StatusPanel(statusBar, number)) ++number;
    auto* panel = new QLabel(text, statusBar);
    panel->setObjectName(QStringLiteral("Panel%1").arg(number));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setFixedWidth(TwipsToPixelsX(statusBar, widthTwips));
    statusBar->addWidget(panel);
    return panel;
}

QLabel* StatusPanel(const QStatusBar* statusBar, int panel) {
    return statusBar->findChild<QLabel*>(QStringLiteral("Panel%1").arg(panel), Qt::FindDirectChildrenOnly);
}

void ShowProgressInStatusBar(bool bShow, QProgressBar* progressBar, QStatusBar* statusBar, int panel) {
    if (!bShow) {
        auto home = progressBar->property(kHomeParent).value<QPointer<QWidget>>();
        progressBar->setParent(home);
        progressBar->hide();
        return;
    }
    QLabel* target = StatusPanel(statusBar, panel);
    if (!target) return;
    if (!progressBar->property(kHomeParent).isValid())
        progressBar->setProperty(kHomeParent, QVariant::fromValue(QPointer<QWidget>(progressBar->parentWidget())));
    auto* layout = target->layout();
    if (!layout) {
        layout = new QHBoxLayout(target);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(progressBar);
    progressBar->setVisible(true);
    progressBar->setValue(0);
}

}  // namespace korvi
