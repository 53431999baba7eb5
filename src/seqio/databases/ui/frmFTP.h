#pragma once
// The FTP window: log in, walk the remote folders, fetch a file to preview
// and open it (open mode), or write the buffer and send it (save mode).
// While a command runs the window's controls wait and "Cancel" stops it.

#include <QDialog>

#include <memory>
#include <string>

#include "seqio/databases/FTPExchange.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QTextEdit;

namespace korvi {
class TransferSession;
struct TransferResult;
}

namespace korvi::seqio {

class FTPClient;

class frmFTP : public QDialog {
    Q_OBJECT
public:
    frmFTP(FTPExchange& exchange, QWidget* parent = nullptr);
    ~frmFTP() override;

    // Shows the window modally for the exchange's mode and leaves the
    // results of that mode in it.
    static void Show(FTPExchange& exchange, QWidget* parent = nullptr);

private:
    void Form_Load();
    void cmdRemember_Click();
    void cmdLogin_Click();
    void lstDir_Click(QListWidgetItem* item);
    void cboFileType_Click();
    void cmdOpen_Click();
    void cmdSave_Click();
    void cmdCancel_Click();
    void reject() override;

    void showListingBlock();
    void RefreshListing();
    void fetchFile(const std::string& name);
    void changeFolder(const std::string& name);
    // Runs one command with the window waiting; false (after telling the
    // user why, unless they stopped it) when it failed.
    bool runCommand(const std::function<TransferResult()>& command);
    void setBusy(bool busy);
    std::string typeExtension() const;

    FTPExchange& exchange_;
    std::unique_ptr<TransferSession> session_;
    std::unique_ptr<FTPClient> client_;
    std::string folder_;  // where fetched files go
    std::string fetchedFile_;
    std::string sHint_;
    std::string fetchedSource_;
    bool busy_ = false;
    bool cancelPressed_ = false;

    QLabel* lblServer_;
    QLineEdit* txtServer_;
    QLabel* lblUserID_;
    QLineEdit* txtUserID_;
    QLabel* lblPassword_;
    QLineEdit* txtPassword_;
    QPushButton* cmdLogin_;
    QPushButton* cmdRemember_;
    QLabel* lblMSG_;
    QListWidget* lstDir_;
    QLabel* lblFileType_;
    QComboBox* cboFileType_;
    QLabel* lblFileName_;
    QLineEdit* txtFileName_;
    QTextEdit* RichTextBox1_;
    QPushButton* cmdOpen_;
    QPushButton* cmdSave_;
    QPushButton* cmdCancel_;
    QProgressBar* ProgressBar1_;
    QLabel* lblInfo_;
};

}  // namespace korvi::seqio
