/*
 * Shows the current genetic code as read-only text in a window sized to fit it. The constructor
 * builds the box, has Form_Load fill it and only then measures the text, so font and content must
 * both be set before the size is worked out.
 */
#include "sequence/ui/frmShowCode.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

#include "foundation/ErrHandler.h"
#include "foundation/ui/FixedPitchFont.h"
#include "foundation/ui/QtText.h"
#include "sequence/CodonView.h"
#include "sequence/GenCode.h"

namespace korvi::sequence {

frmShowCode::frmShowCode(QWidget* parent) : QDialog(parent) {
    setObjectName("frmShowCode");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* frFrame = new QGroupBox(this);
    frFrame->setObjectName("frFrame");
    txtGenCode_ = new QPlainTextEdit(frFrame);
    txtGenCode_->setObjectName("txtGenCode");
    txtGenCode_->setReadOnly(true);
    // Without wrapping, each table row stays on one line, which the width computed below relies
    // on.
    txtGenCode_->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtGenCode_->setFont(FixedPitchFont("Courier New", 9.75));
    auto* frameLayout = new QVBoxLayout(frFrame);
    frameLayout->addWidget(txtGenCode_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frFrame);

    Form_Load();

    // Wide enough for the table's longest line, tall enough for all its lines.
    const QFontMetrics metrics(txtGenCode_->font());
    const QStringList lines = txtGenCode_->toPlainText().split('\n');
    int widest = 0;
    for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
    // The frame and the document margin occur on both sides, hence the factor 2.
    const int margins = 2 * (txtGenCode_->frameWidth() + static_cast<int>(txtGenCode_->document()->documentMargin()));
    // Leaves two average characters and two lines to spare; a table of 20 lines gets the height of
    // 22 plus margins.
    txtGenCode_->setMinimumSize(widest + 2 * metrics.averageCharWidth() + margins,
                                (static_cast<int>(lines.size()) + 2) * metrics.lineSpacing() + margins);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void frmShowCode::Form_Load() {
    GuardCommand([this] {
        const GenCodeTable& code = tGenCode();
        setWindowTitle(QString("Translation Table: %1").arg(code.lTransTableID));
        std::string text = FormatGenCodeTable(code);
        // Leaves LF as the only line break, the character the constructor splits on to count the
        // lines.
        std::erase(text, '\r');
        txtGenCode_->setPlainText(toQString(text));
    });
}

void ShowGenCodeWindow(QWidget* parent) {
    frmShowCode window(parent);
    window.exec();
}

}  // namespace korvi::sequence
