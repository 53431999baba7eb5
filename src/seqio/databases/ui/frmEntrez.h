#pragma once
// The retrieval window: identifiers or a search, a database and a document
// type; "Form URL" shows the fetch address, "Retrieve" fetches the records
// into EntrezRetrieved() and closes. "Quit" (or the close box) stops a
// request that is running.

#include <QDialog>

#include <memory>

#include "seqio/databases/EntrezQuery.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace korvi {
class TransferSession;
}

namespace korvi::seqio {

class frmEntrez : public QDialog, private EntrezView {
    Q_OBJECT
public:
    explicit frmEntrez(QWidget* parent = nullptr);
    ~frmEntrez() override;

    // Shows the window modally; the outcome is in EntrezRetrieved().
    static void Show(QWidget* parent = nullptr);

private:
    void Form_Load();
    void cboDB_Click();
    void cboQualifier_Click();
    void optGeneral_Click();
    void optUID_Click();
    void optProxy_Click();
    void cmdFormURL_Click();
    void cmdRetrieve_Click();
    void cmdQuit_Click();
    void reject() override;
    bool query(bool bFormURLOnly, std::string& sURL);

    void showWait(const std::string& text) override;
    void markTermMissing() override;
    void disableRetrieve() override;

    std::unique_ptr<TransferSession> session_;
    bool busy_ = false;
    bool cancelPressed_ = false;

    QRadioButton* optDefault_;
    QRadioButton* optProxy_;
    QLineEdit* txtProxy_;
    QRadioButton* optUID_;
    QRadioButton* optGeneral_;
    QLabel* lblMaxNum_;
    QLineEdit* txtDispMax_;
    QLabel* lblTerm_;
    QPlainTextEdit* txtTerm_;
    QComboBox* cboQualifier_;
    QComboBox* cboDB_;
    QComboBox* cboDocType_;
    QLabel* lblWait_;
    QPlainTextEdit* txtURL_;
    QPushButton* cmdQuit_;
    QPushButton* cmdFormURL_;
    QPushButton* cmdRetrieve_;
};

}  // namespace korvi::seqio
