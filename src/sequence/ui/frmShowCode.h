#pragma once
// The genetic-code window: the table of the current code (tGenCode), its
// translation-table number in the caption.

#include <QDialog>

class QPlainTextEdit;

namespace korvi::sequence {

class frmShowCode : public QDialog {
    Q_OBJECT
public:
    explicit frmShowCode(QWidget* parent = nullptr);

private:
    void Form_Load();
    QPlainTextEdit* txtGenCode_;
};

// Shows the window modally for the current genetic code.
void ShowGenCodeWindow(QWidget* parent = nullptr);

}  // namespace korvi::sequence
