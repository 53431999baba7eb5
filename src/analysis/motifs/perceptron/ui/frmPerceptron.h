#pragma once
// The perceptron tool window: loads training and target data, trains,
// scans, shows the results and saves or loads the whole workspace. The
// workspace outlives the window (closing keeps it, reopening shows an empty
// display while the View commands still reach the earlier results).

#include <QDialog>

#include <memory>
#include <string>

#include "analysis/motifs/perceptron/PerceptronData.h"

class QProgressBar;
class QStatusBar;
class QTextEdit;

namespace korvi {
class ProgressSink;
}

namespace korvi::motifs {

class frmPerceptron : public QDialog {
    Q_OBJECT
public:
    // The program's one perceptron workspace.
    static PerceptronWorkspace& Workspace();

    // Shows the window modally. True when it was left through "Exit", with
    // the text of its display in `displayText`; false after the close box.
    static bool ShowPerceptron(std::string& displayText, QWidget* parent = nullptr);

    explicit frmPerceptron(QWidget* parent = nullptr);
    ~frmPerceptron() override;

    QTextEdit* display() const { return RichTextBox1_; }
    bool exited() const { return bExited_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class StatusProgress;

    void FileSaveDisplay_Click();
    void FileLoadPrevious_Click();
    void FileSaveResult_Click();
    void Exit_Click();
    void PerceptronOpenTraining_Click();
    void PerceptronTrain_Click();
    void PerceptronOpenTarget_Click();
    void PerceptronApply_Click();
    void Show(const std::string& text);

    QTextEdit* RichTextBox1_;
    QStatusBar* StatusBar1_;
    QProgressBar* ProgressBar1_;
    std::unique_ptr<StatusProgress> progress_;
    bool bLoaded_ = false;
    bool bExited_ = false;
};

}  // namespace korvi::motifs
