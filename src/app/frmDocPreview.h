#pragma once
// The print preview of the report display: the pages that a print would
// make now, laid out once on the printer the print dialog was last left at,
// shown at three sizes ("200", "100", "50"), moved about inside the
// viewport by two scroll bars and paged through with Previous and Next.
// Each page is drawn from that layout when it is shown, at the screen's own
// resolution. Esc closes the window. Pages of a large file that changed
// under them give way to the sentence the large view says, as soon as the
// window is come back to or a page is asked for.

#include <QByteArray>
#include <QPixmap>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

#include "app/commands/DisplayFileCommands.h"

class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;
class QScrollBar;
class QTextEdit;

namespace korvi::app {

class frmDocPreview : public QWidget {
    Q_OBJECT
public:
    // SourceBox is read only here: the window keeps no reference to it.
    frmDocPreview(const QTextEdit& SourceBox, QWidget* parent = nullptr);
    ~frmDocPreview() override;

    // What the pages print: the PrintFingerprint of the display they were
    // made from.
    const QByteArray& printed() const { return printed_; }
    QComboBox* cboScale() const { return cboScale_; }
    QScrollBar* HScroll1() const { return hScroll1_; }
    QScrollBar* VScroll1() const { return vScroll1_; }
    // 0 picX (the full page, hidden), 1 Pic1 ("200"), 2 Pic2 ("100"), 3 Pic3 ("50").
    QLabel* picture(int index) const { return pictures_.at(static_cast<std::size_t>(index)); }
    // 1 for "200", 2 for "100", 3 for "50".
    int currentScale() const { return scale_; }
    // The page shown, from 0.
    int currentPage() const { return page_; }
    // The printer the pages are laid out on.
    const QPrinter& printer() const { return *printer_; }

protected:
    // Esc, which none of the controls takes, closes the window.
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Form_Load(const QTextEdit& source);
    std::optional<QPixmap> MakeScaledPage(int i, int index);
    // Draws the page into the pictures; false when they cannot be sized.
    bool DrawPage(int index);
    void TurnPage(int step);
    void ShowPage();
    // Puts the sentence in the page's place when the pages no longer print
    // what their source holds, and tells whether it is there.
    bool SaysChanged();
    void cboScale_Click();
    void HScroll1_Change(int value);
    void VScroll1_Change(int value);
    QLabel* visiblePicture() const { return picture(scale_); }

    QComboBox* cboScale_;
    QWidget* picZ_;
    std::array<QLabel*, 4> pictures_{};
    QScrollBar* hScroll1_;
    QScrollBar* vScroll1_;
    QPushButton* cmdPrevious_;
    QPushButton* cmdNext_;
    QLabel* lblPage_;
    QLabel* lblChanged_;
    QByteArray printed_;
    std::unique_ptr<QPrinter> printer_;  // outlives the pages laid out on it
    std::unique_ptr<PrintedPages> pages_;
    int page_ = 0;
    int scale_ = 2;
};

}  // namespace korvi::app
