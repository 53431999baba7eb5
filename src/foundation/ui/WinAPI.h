#pragma once
// The window helpers of the Windows-helper module that need the window
// system: status-bar panels and the progress bar placed inside one of them.

#include <QString>

class QLabel;
class QProgressBar;
class QStatusBar;
class QWidget;

namespace korvi {

// Twips (1/1440 inch) in pixels of the widget's screen.
int TwipsToPixelsX(const QWidget* widget, int twips);
int TwipsToPixelsY(const QWidget* widget, int twips);

// Adds the next panel (numbered from 1) to the status bar with its design
// text and width; the panel's objectName is "Panel" and its number.
QLabel* AddStatusPanel(QStatusBar* statusBar, const QString& text, int widthTwips);
// The panel of that number, or null.
QLabel* StatusPanel(const QStatusBar* statusBar, int panel);

// With bShow the progress bar moves into the panel, fills it, shows and is
// set to 0; without, it goes back to the widget it came from and hides.
void ShowProgressInStatusBar(bool bShow, QProgressBar* progressBar, QStatusBar* statusBar, int panel);

}  // namespace korvi
