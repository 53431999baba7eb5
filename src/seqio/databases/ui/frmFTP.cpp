/*
 * Lets the user log in to an FTP server, browse its folders and either fetch a file to open or
 * upload the current data. The window has two stages: the login fields come first, and a
 * successful first listing swaps them for the directory list, whose layout depends on
 * exchange_.bFTPOpen. Directory and fetch commands pass through runCommand, which marks the window
 * busy, reports failures and restores the controls. Events are pumped while a command runs, so
 * busy_ guards against nested commands and cancelPressed_ is how "Cancel" reaches the transfer.
 * Results go back to the caller through exchange_, which must outlive the window.
 */
#include "seqio/databases/ui/frmFTP.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include <filesystem>

#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "foundation/Transfer.h"
#include "foundation/clsIni.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"
#include "seqio/databases/FTPClient.h"
#include "seqio/databases/NetworkSettings.h"
#include "seqio/databases/StateTexts.h"
#include "seqio/formats/cSeqFmt.h"

namespace korvi::seqio {

using namespace korvi::named;

namespace {

// The preview shows the head of a large file.
constexpr long kPreviewBytes = 1000000;

// Runs the slot inside GuardCommand. The slot is copied into the connection, and context ends the
// connection when that object is destroyed.
template <typename Slot>
void OnClick(QPushButton* button, QObject* context, Slot slot) {
    QObject::connect(button, &QPushButton::clicked, context, [slot] { GuardCommand(slot); });
}

}  // namespace

frmFTP::frmFTP(FTPExchange& exchange, QWidget* parent) : QDialog(parent), exchange_(exchange) {
    setObjectName("frmFTP");
    setWindowTitle("Choose file on FTP server");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* outer = new QVBoxLayout(this);
    auto* login = new QGridLayout;
    lblServer_ = Label("lblServer", "Server:", this);
    txtServer_ = Box("txtServer", {}, this);
    lblUserID_ = Label("lblUserID", "Login ID (e.g., johndoe):", this);
    txtUserID_ = Box("txtUserID", "anonymous", this);
    lblPassword_ = Label("lblPassword", "Password:", this);
    txtPassword_ = Box("txtPassword", {}, this);
    txtPassword_->setEchoMode(QLineEdit::Password);
    cmdLogin_ = Button("cmdLogin", "Login", this);
    cmdRemember_ = Button("cmdRemember", "Remember", this);
    login->addWidget(lblServer_, 0, 0);
    login->addWidget(txtServer_, 0, 1);
    login->addWidget(lblUserID_, 1, 0);
    login->addWidget(txtUserID_, 1, 1);
    login->addWidget(lblPassword_, 2, 0);
    login->addWidget(txtPassword_, 2, 1);
    auto* loginButtons = new QHBoxLayout;
    loginButtons->addWidget(cmdLogin_);
    loginButtons->addWidget(cmdRemember_);
    loginButtons->addStretch();
    login->addLayout(loginButtons, 3, 1);
    outer->addLayout(login);
    lblMSG_ = Label("lblMSG", {}, this);
    outer->addWidget(lblMSG_);

    lstDir_ = Named(new QListWidget(this), "lstDir");
    lstDir_->setMinimumSize(420, 200);
    outer->addWidget(lstDir_);
    auto* type = new QHBoxLayout;
    lblFileType_ = Label("lblFileType", "Select file type:", this);
    cboFileType_ = Named(new QComboBox(this), "cboFileType");
    type->addWidget(lblFileType_);
    type->addWidget(cboFileType_, 1);
    outer->addLayout(type);
    auto* name = new QHBoxLayout;
    lblFileName_ = Label("lblFileName", "Type in a file name", this);
    txtFileName_ = Box("txtFileName", {}, this);
    name->addWidget(lblFileName_);
    name->addWidget(txtFileName_, 1);
    outer->addLayout(name);
    RichTextBox1_ = Named(new QTextEdit(this), "RichTextBox1");
    RichTextBox1_->setReadOnly(true);
    RichTextBox1_->setLineWrapMode(QTextEdit::NoWrap);
    RichTextBox1_->setMinimumHeight(160);
    outer->addWidget(RichTextBox1_);

    auto* bottom = new QHBoxLayout;
    cmdOpen_ = Button("cmdOpen", "Open", this);
    cmdSave_ = Button("cmdSave", "Save", this);
    cmdCancel_ = Button("cmdCancel", "Cancel", this);
    // There is nothing to cancel until setBusy(true) enables the button for the length of a
    // command.
    cmdCancel_->setEnabled(false);
    ProgressBar1_ = Named(new QProgressBar(this), "ProgressBar1");
    // The bar does not measure progress: keepGoing steps it round and round to show that the
    // transfer is alive.
    ProgressBar1_->setRange(0, 100);
    ProgressBar1_->setValue(0);
    ProgressBar1_->setTextVisible(false);
    bottom->addWidget(cmdOpen_);
    bottom->addWidget(cmdSave_);
    bottom->addWidget(cmdCancel_);
    bottom->addWidget(ProgressBar1_, 1);
    outer->addLayout(bottom);
    lblInfo_ = Label("lblInfo", "Use single-click only!!! Be patient when accessing large files through FTP", this);
    lblInfo_->setStyleSheet("color: red");
    outer->addWidget(lblInfo_);

    OnClick(cmdLogin_, this, [this] { cmdLogin_Click(); });
    OnClick(cmdRemember_, this, [this] { cmdRemember_Click(); });
    OnClick(cmdOpen_, this, [this] { cmdOpen_Click(); });
    OnClick(cmdSave_, this, [this] { cmdSave_Click(); });
    // Connected without GuardCommand, since the handler does nothing but set a flag.
    connect(cmdCancel_, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(txtPassword_, &QLineEdit::returnPressed, this, [this] { GuardCommand([this] { cmdLogin_Click(); }); });
    connect(lstDir_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { GuardCommand([this, item] { lstDir_Click(item); }); });
    connect(cboFileType_, qOverload<int>(&QComboBox::activated), this,
            [this] { GuardCommand([this] { cboFileType_Click(); }); });
    // Runs last, as it hides and fills widgets created above.
    Form_Load();
}

frmFTP::~frmFTP() {
    // An empty sFTPLocalFile means that no file was handed over, so the fetched copies can go.
    // After "Open" the path is set and the file must stay on disk for the caller to read.
    if (exchange_.sFTPLocalFile.empty()) RemoveFetchFolder(folder_);
}

// Blocks until the window is closed; the outcome is then in exchange.
void frmFTP::Show(FTPExchange& exchange, QWidget* parent) {
    frmFTP window(exchange, parent);
    window.exec();
}

void frmFTP::Form_Load() {
    // These belong to the second stage and stay hidden until showListingBlock brings back the ones
    // its mode needs.
    for (QWidget* w : std::initializer_list<QWidget*>{RichTextBox1_, cboFileType_, lblFileType_, cmdSave_, cmdOpen_,
                                                      lstDir_, lblFileName_, txtFileName_})
        w->hide();
    txtServer_->setFocus();
    const std::string remembered = oIni().FTPLogin();
    // The remembered login is server, user and password joined by bars, as cmdRemember_Click
    // writes it. A value without a bar counts as nothing remembered and the network settings are
    // used instead.
    if (remembered.find('|') != std::string::npos) {
        const std::vector<std::string> parts = SplitAt(remembered, "|");
        txtServer_->setText(toQString(parts[0]));
        // The size checks accept a value with fewer fields; a missing user or password gives an
        // empty box.
        txtUserID_->setText(toQString(parts.size() > 1 ? parts[1] : ""));
        txtPassword_->setText(toQString(parts.size() > 2 ? parts[2] : ""));
    } else {
        txtServer_->setText(toQString(networkSettings().ftpServer));
        txtUserID_->setText("anonymous");
        txtPassword_->setText(toQString(networkSettings().ftpAnonymousPassword));
    }
    adjustSize();
}

void frmFTP::cmdRemember_Click() {
    // The order of the fields has to match the one Form_Load splits.
    oIni().StoreFTPLogin(TrimBlanks(fromQString(txtServer_->text())) + "|" +
                         TrimBlanks(fromQString(txtUserID_->text())) + "|" + fromQString(txtPassword_->text()));
}

void frmFTP::cmdLogin_Click() {
    // Off during the attempt, because the event loop runs inside it and a second click would start
    // another login on top of this one.
    cmdLogin_->setEnabled(false);
    const std::string server = TrimBlanks(fromQString(txtServer_->text()));
    const std::string user = TrimBlanks(fromQString(txtUserID_->text()));
    const std::string password = TrimBlanks(fromQString(txtPassword_->text()));
    if (server.empty()) {
        Inform("You have to type in the name of the server computer, e.g., ftp.example.org, or 192.0.2.10");
        return;
    }
    if (user.empty()) {
        Inform("Please enter valid user ID for accessing the server computer, e.g., johndoe");
        return;
    }
    if (password.empty()) {
        Inform("You need to supply a valid password for accessing the server computer");
        return;
    }
    // The answer is a message for the user; an empty one means the name can be used.
    const std::string serverProblem = FTPServerProblem(server);
    if (!serverProblem.empty()) {
        Inform(serverProblem);
        cmdLogin_->setEnabled(true);
        return;
    }
    TransferOptions options;
    options.userName = user;
    options.password = password;
    options.timeoutSeconds = networkSettings().timeoutSeconds;
    options.onState = [this](TransferState state) { lblMSG_->setText(toQString(StateText(state))); };
    options.keepGoing = [this] {
        QApplication::processEvents();
        // Wraps at the end of the range: with a maximum of 100, a value of 100 becomes 101 % 101 =
        // 0.
        ProgressBar1_->setValue((ProgressBar1_->value() + 1) % (ProgressBar1_->maximum() + 1));
        return !cancelPressed_;
    };
    // Each attempt gets a new session with the name and password typed for it. The client is built
    // on that session, so the session comes first.
    session_ = std::make_unique<TransferSession>(std::move(options));
    client_ = std::make_unique<FTPClient>(*session_, server);
    cmdRemember_->hide();
    // The first listing doubles as the test of the login, and it supplies the entries that
    // RefreshListing shows. If it fails, the login controls come back for another try.
    if (!runCommand([this] { return client_->dir(); })) {
        cmdLogin_->setEnabled(true);
        cmdRemember_->show();
        return;
    }
    showListingBlock();
}

// Switches from login to browsing. It appends to the file type box without clearing it, so it must
// run once per window; hiding the login controls sees to that.
void frmFTP::showListingBlock() {
    for (QWidget* w : std::initializer_list<QWidget*>{cmdLogin_, lblMSG_, lblServer_, lblUserID_, lblPassword_,
                                                      txtServer_, txtUserID_, txtPassword_})
        w->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{lstDir_, cboFileType_, lblFileType_, RichTextBox1_}) w->show();
    if (exchange_.bFTPOpen) {
        cmdOpen_->show();
        sHint_ = "Click a file name and its content will be shown\r\nin this box. Click the OPEN button to read the "
                 "file\r\ninto KORVI for data analysis.";
        for (std::size_t i = 0; i < exchange_.sFTPInFmtName.size(); ++i)
            cboFileType_->addItem(toQString(exchange_.sFTPInFmtName[i] + ": " + exchange_.sFTPInExt[i]));
        // Picks the fourth type, or the last one in a shorter list: with two types the index is
        // min(3, 1) = 1.
        cboFileType_->setCurrentIndex(std::min(3, cboFileType_->count() - 1));
    } else {
        cmdSave_->show();
        lblFileName_->show();
        txtFileName_->show();
        sHint_ = "Choose file type and type in a file\r\nname. Then click the SAVE button.";
        for (std::size_t i = 0; i < exchange_.sFTPOutFmtName.size(); ++i)
            cboFileType_->addItem(toQString(exchange_.sFTPOutFmtName[i] + ": " + exchange_.sFTPOutExt[i]));
        // findText gives -1 when no type starts with "PHYLIP", and max turns that into the first
        // type. The file name below takes its extension from this choice, so the choice is made
        // first.
        cboFileType_->setCurrentIndex(std::max(0, cboFileType_->findText("PHYLIP", Qt::MatchStartsWith)));
        txtFileName_->setText(toQString(FileNamePart(exchange_.sSeqFile, false) + "." + typeExtension()));
    }
    // Needs the hint and the selected type, so it follows both branches. Setting the index from
    // code does not emit activated, hence the direct call.
    RefreshListing();
    adjustSize();
}

// Reads the extension off the text shown in the box, so an entry ending in "*.phy" gives "phy".
std::string frmFTP::typeExtension() const { return TextAfterLast(fromQString(cboFileType_->currentText()), "."); }

// Rebuilds the list from the entries the client already holds, without asking the server. It also
// puts the hint back in the text box, replacing any preview there.
void frmFTP::RefreshListing() {
    RichTextBox1_->setPlainText(toQString(RemoveString(sHint_, "\r")));
    const int type = cboFileType_->currentIndex();
    // The key lists run parallel to the names in the type box, so one index serves both. With no
    // type selected the index is -1 and at() throws.
    const std::string key = exchange_.bFTPOpen ? exchange_.sFTPInExtKey.at(type) : exchange_.sFTPOutFmtKey.at(type);
    lstDir_->clear();
    for (const std::string& entry : FilterFTPListing(client_->entries(), key, exchange_.bFTPOpen))
        lstDir_->addItem(toQString(entry));
}

void frmFTP::cboFileType_Click() {
    if (lstDir_->count() > 0) {
        // RefreshListing overwrites the text box, so its text is kept and put back; a preview
        // survives a change of file type.
        const std::string hint = fromQString(RichTextBox1_->toPlainText());
        RefreshListing();
        RichTextBox1_->setPlainText(toQString(hint));
    }
    if (exchange_.bFTPOpen) return;
    cmdSave_->setEnabled(true);  // a format refused for the buffer may give way to another
    const std::string typed = TrimBlanks(fromQString(txtFileName_->text()));
    // Only the extension follows the new type: "tree.nex" becomes "tree.phy" when the type's
    // extension is "phy", and an empty box becomes "*.phy".
    txtFileName_->setText(toQString((typed.empty() ? std::string("*") : FileNamePart(typed, false)) + "." +
                                    typeExtension()));
}

void frmFTP::lstDir_Click(QListWidgetItem* item) {
    // setBusy leaves the list enabled, so a click can arrive while a command is pumping events and
    // has to be turned away here.
    if (busy_) {
        Inform("Please wait. Still executing the previous commond.");
        return;
    }
    // The text is copied out of the item because a change of folder clears the list and deletes
    // the item.
    std::string s = fromQString(item->text());
    // A slash at the end marks a folder; everything else is fetched as a file.
    if (s.empty() || s.back() != '/') {
        fetchFile(s);
        return;
    }
    s.pop_back();
    if (s == ".") {
        Inform("./ means the current directory, which is what you are looking at. Hence no change.");
        return;
    }
    // A path of one or two characters counts as the top: at "/" the step up is refused, while
    // "/a/" with three characters may go up.
    if (s == ".." && client_->sCurDir().size() < 3) {
        Inform("Already at your home directory.");
        return;
    }
    changeFolder(s);
}

void frmFTP::changeFolder(const std::string& name) {
    // The lambda can capture name by reference because runCommand finishes with it before
    // returning.
    const bool ok = runCommand([this, &name] { return name == ".." ? client_->cdup() : client_->cd(name); });
    // After a failure the old listing stays on screen.
    if (ok) RefreshListing();
}

void frmFTP::fetchFile(const std::string& name) {
    // The folder is made at the first fetch and reused for later ones, so a visit without a fetch
    // creates none.
    if (folder_.empty()) folder_ = MakeFetchFolder();
    const std::string local = folder_ + "/" + name;
    // Leaving before any field is changed keeps the previously fetched file ready for "Open".
    if (!runCommand([this, &name, &local] { return client_->get(name, local); })) return;
    // The earlier copy goes only after the new one has arrived. When the same name is fetched
    // again both paths are equal, and removing it would delete the new file.
    if (!fetchedFile_.empty() && fetchedFile_ != local) std::filesystem::remove(fetchedFile_);
    fetchedFile_ = local;
    exchange_.sSeqFile = name;
    exchange_.sFTPRemoteFile = name;
    // Besides describing the origin, this text tells cmdOpen_Click that a file has been fetched.
    // The server box is hidden by now but still holds the name used at login.
    fetchedSource_ = TrimBlanks(fromQString(txtServer_->text())) + ": " + client_->sCurDir() + name;
    // The box index is compared with an InFmt value, so the order of the input formats in
    // exchange_ has to follow that enum.
    const bool trace = exchange_.bFTPOpen && cboFileType_->currentIndex() == static_cast<int>(InFmt::Trace);
    const std::string preview = trace ? TracePreview(local, name) : GetFileTextPart(local, 1, kPreviewBytes);
    RichTextBox1_->setPlainText(toQString(RemoveString(preview, "\r")));
}

void frmFTP::cmdOpen_Click() {
    if (fetchedSource_.empty()) {
        Inform("Please click a file first: its content is fetched and shown before it can be opened.");
        return;
    }
    cmdOpen_->setEnabled(false);
    // Setting this path also keeps the destructor from removing the folder, so it has to happen
    // before the window goes away.
    exchange_.sFTPLocalFile = fetchedFile_;
    exchange_.sFTPSource = fetchedSource_;
    // The format is handed over as the position in the type box, not by name.
    exchange_.lFTPInFormat = cboFileType_->currentIndex();
    accept();
}

void frmFTP::cmdSave_Click() {
    cmdSave_->setEnabled(false);
    const auto entry = static_cast<std::size_t>(cboFileType_->currentIndex());
    UploadOutcome outcome = UploadOutcome::Failed;
    // Done by hand because UploadBuffer returns an UploadOutcome, while runCommand works with a
    // TransferResult.
    setBusy(true);
    try {
        outcome = UploadBuffer(*client_, exchange_, entry, fromQString(txtFileName_->text()));
    } catch (...) {
        // Without this an exception would leave the window busy, with its controls disabled and
        // its close box only asking for a cancel.
        setBusy(false);
        throw;
    }
    // Enables "Save" along with the other controls, so the decision based on the outcome has to
    // come after it.
    setBusy(false);
    // A refused format keeps "Save" disabled; a failed transfer may be tried again.
    cmdSave_->setEnabled(outcome == UploadOutcome::Failed);
    // After a refusal or a failure the window stays open, so the type or name can be changed.
    if (outcome != UploadOutcome::Sent) return;
    client_->close();
    accept();
}

// Takes effect when keepGoing next returns false; the command then ends by itself and its caller
// restores the controls.
void frmFTP::cmdCancel_Click() { cancelPressed_ = true; }

// Escape and the close box come here. After a stop the window stays open and has to be closed
// again, since runCommand does not close it.
void frmFTP::reject() {
    // The close box while a command runs stops the command first.
    if (busy_) {
        cancelPressed_ = true;
        return;
    }
    QDialog::reject();
}

// Runs one client command to its end and returns whether it succeeded. The busy state is lifted on
// both the normal path and the exception path, and the exception goes on to the caller.
bool frmFTP::runCommand(const std::function<TransferResult()>& command) {
    setBusy(true);
    TransferResult result;
    try {
        result = command();
    } catch (...) {
        setBusy(false);
        throw;
    }
    setBusy(false);
    if (result.ok()) return true;
    lblMSG_->setText(toQString(StateText(TransferState::Error)));
    // A cancel by the user needs no message. It is read from the result because setBusy(false) has
    // already cleared cancelPressed_.
    if (result.outcome != TransferOutcome::Cancelled) {
        Inform("The host " + TrimBlanks(fromQString(txtServer_->text())) +
               " rejected this operation. Make sure that you have permission for this operation.\r\n\r\n" +
               result.message);
    }
    return false;
}

void frmFTP::setBusy(bool busy) {
    busy_ = busy;
    // Cleared at both the start and the end of a command, so a late click on "Cancel" cannot stop
    // the next one.
    cancelPressed_ = false;
    // The directory list is not among these, which is why lstDir_Click tests busy_ itself.
    for (QWidget* w : std::initializer_list<QWidget*>{cboFileType_, cmdOpen_, cmdSave_, txtFileName_})
        w->setEnabled(!busy);
    cmdCancel_->setEnabled(busy);
    if (!busy) ProgressBar1_->setValue(ProgressBar1_->minimum());
}

}  // namespace korvi::seqio
