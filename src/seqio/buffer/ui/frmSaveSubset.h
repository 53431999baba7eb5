#pragma once
// The subset chooser: the buffer's sequences in two numbered lists,
// available and chosen; "Go!" keeps the chosen ones (save mode) or drops
// them (delete mode).

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QListWidget;
class QPushButton;

namespace korvi::seqio {

class frmSaveSubset : public QDialog {
    Q_OBJECT
public:
    explicit frmSaveSubset(bool bDelete, QWidget* parent = nullptr);

    // Shows the window modally on the buffer. True when the buffer was
    // rewritten; false after "Cancel" or the close box, the buffer untouched.
    static bool HandleSubSet(bool bDelete, QWidget* parent = nullptr);

private:
    void Form_Activate();
    void cmdDone_Click();
    void Find(QListWidget& list, const QCheckBox& exact);
    void MoveAll(QListWidget& from, QListWidget& to);

    bool bDelete_;
    QGroupBox* Frame1_;
    QListWidget* List1_;
    QListWidget* List2_;
    QCheckBox* chkExactMatch1_;
    QCheckBox* chkExactMatch2_;
};

}  // namespace korvi::seqio
