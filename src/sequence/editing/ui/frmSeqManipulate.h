#pragma once
// "Sequence manipulation": one operation on the buffer chosen from an option
// group (sorting, recoding, site and sequence filters, and the deletions of
// the "Delete ..." frame) and carried out by "Run". The work is plain code
// (sequence/editing/SeqManipulate); the buffer changes only when a run
// reaches its end.

#include <QDialog>

#include "sequence/editing/SeqManipulate.h"

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QRadioButton;

namespace korvi::sequence {

class frmSeqManipulate : public QDialog {
    Q_OBJECT
public:
    explicit frmSeqManipulate(QWidget* parent = nullptr);

    // How the window ended: closed before any run, by a run the user
    // stopped (the buffer as it was), or after a run began.
    enum class Outcome { NoRun, Stopped, Ran };

    // Shows the window modally on the buffer. After a run, bIdenticalSeq
    // tells whether a deletion made sequences identical.
    static Outcome SeqManipulate(bool& bIdenticalSeq, QWidget* parent = nullptr);

    void optDoWhat_Click(int Index);
    void optRidWhat_Click(int Index);
    void cmdRun_Click();
    void cmdHelpDegenerate_Click();

    // The deletion chosen last, kept while the program runs.
    static RidWhat& chosenDeletion();

private:
    void Form_Load();
    SeqManipulateChoice choice() const;

    QButtonGroup* optDoWhat_;
    QButtonGroup* optRidWhat_;
    QGroupBox* frRidWhat_;
    QLineEdit* txtSeqLenThreshold_;
    QLineEdit* txtRightMost_;
    QPlainTextEdit* txtSeqToKeep_;
    QLineEdit* txtSite5_;
    QLineEdit* txtSite3_;
    QLineEdit* txtSiteMiddle_;
    QProgressBar* ProgressBar1_;
    DoWhat doWhat_ = DoWhat::KeepLonger;
    Outcome outcome_ = Outcome::NoRun;
    bool identical_ = false;
};

}  // namespace korvi::sequence
