#pragma once
// The file utilities: search a folder's files for texts and copy or move
// those that hold one, cut a large text file into pieces at a landmark,
// convert many sequence files, register the program for file extensions, and
// browse files in the viewer.

#include <QDialog>

#include <string>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace korvi::app {

class frmFileUtil : public QDialog {
    Q_OBJECT
public:
    enum Job { GrepAndCopy = 0, Chop = 1, BatchConvert = 2, Associate = 3, Viewer = 4 };

    explicit frmFileUtil(QWidget* parent = nullptr);

    void Form_Load();
    void cboWhatToDo_Click();
    void cmdBrowseSource_Click();
    void cmdDestinationDir_Click();
    void cmdRun_Click();

    QLabel* lblWhatToDo;
    QComboBox* cboWhatToDo;
    QGroupBox* frGrepAndCopy;
    QLabel* lblSource;
    QPushButton* cmdBrowseSource;
    QLineEdit* txtSource;
    QLabel* lblFileType;
    QLineEdit* txtFileType;
    QRadioButton* optCopy;
    QRadioButton* optMove;
    QLabel* lblDestinationDir;
    QPushButton* cmdDestinationDir;
    QLineEdit* txtDestinationDir;
    QLabel* lblString;
    QPlainTextEdit* txtSpec;
    QPlainTextEdit* txtInfo;
    QPushButton* cmdRun;
    QProgressBar* ProgressBar1;
    QLabel* lblFileNum;
    QLabel* lblFileNumI;
    QLabel* lblNumCopied;
    QLabel* lblNumCopiedI;

private:
    void RunGrepAndCopy(const std::string& source, const std::string& destination);
    void RunChop(const std::string& source, const std::string& destination);
    void ShowCounters(bool counters);
    bool RequireFolder(const std::string& folder, QLineEdit* box);

    std::string helpText0_, helpText1_;
};

// The help texts of the search-and-copy job and of the chop job.
std::string GrepHelpText();
std::string ChopHelpText();

}  // namespace korvi::app
