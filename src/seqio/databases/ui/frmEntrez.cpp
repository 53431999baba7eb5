/*
 * Builds the retrieval window and turns its fields into an EntrezRequest for RunEntrezQuery. Both
 * "Form URL" and "Retrieve" go through query, which differs for them only in the flag that says
 * whether the address alone is wanted. The session pumps the event loop while it works, so buttons
 * stay live during a request; busy_ keeps a second request from starting inside the first, and
 * cancelPressed_ carries the wish to quit into the running one. The window closes itself only
 * after the request has returned, because the request still uses the session and the window as its
 * view.
 */
#include "seqio/databases/ui/frmEntrez.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/ErrHandler.h"
#include "foundation/StrUtil.h"
#include "foundation/Transfer.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"
#include "seqio/databases/NetworkSettings.h"
#include "seqio/databases/StateTexts.h"

namespace korvi::seqio {

using namespace korvi::named;

namespace {

const char* const kDatabases = "nuccore,protein,popSet,gene";
// Matched to kDatabases by position: entry 2, "GenBank,FASTA", belongs to "popSet". The two lists
// must keep the same length and order, since cboDB_Click indexes this one with a position in the
// database box.
const char* const kDocTypes[] = {"GB,FASTA", "FASTA", "GenBank,FASTA", "GB,FASTA"};
const char* const kQualifiers =
    "[ACCN],[ALL],[AUTH],[ECNO],[FKEY],[FILT],[GENE],[ISS],[JOUR],[KYWD],[MDAT],[MOLWT],[ORGN],[PAGE],[PACC],"
    "[PROP],[PROT],[PDAT],[SQID],[SLEN],[SUBS],[WORD],[TITL],[UID],[VOL]";
const char* const kUIDHelp =
    "Enter below the UIDs, e.g., GenGenk Accession, LOCUS name, GeneID for 'Gene' database, GI numbers, etc., "
    "separated by a comma, e.g., '220967873,194473641' (without the single quotes).";
const char* const kGeneralHelp =
    "Enter below the search terms (AND, OR, BUTNOT are allowed), e.g., 'ZFX AND Homo AND Nature[JOUR]', without "
    "the single quotes. Note that some sequences could be very long and take a long time to process. You really "
    "need to know what you are doing.";

// The box is editable, so its text need not be one of its items; code that looks the text up has
// to expect no match.
QComboBox* Combo(const char* name, QWidget* parent) {
    auto* box = Named(new QComboBox(parent), name);
    box->setEditable(true);
    return box;
}

void Fill(QComboBox* box, const std::string& commaList) {
    box->clear();
    for (const std::string& item : SplitAt(commaList, ",")) box->addItem(toQString(item));
}

}  // namespace

frmEntrez::frmEntrez(QWidget* parent) : QDialog(parent) {
    setObjectName("frmEntrez");
    setWindowTitle("Entrez options");
    auto* outer = new QVBoxLayout(this);

    auto* frAccess = Frame("frAccess", "Specify Type of Access", this);
    auto* access = new QHBoxLayout(frAccess);
    optDefault_ = Named(new QRadioButton("Use Default", frAccess), "optDefault");
    optProxy_ = Named(new QRadioButton("Specify a proxy server", frAccess), "optProxy");
    txtProxy_ = Box("txtProxy", {}, frAccess);
    optDefault_->setChecked(true);
    txtProxy_->hide();
    access->addWidget(optDefault_);
    access->addWidget(optProxy_);
    access->addWidget(txtProxy_, 1);
    outer->addWidget(frAccess);

    auto* frSearch = Frame("frSearch", "Search/retrieve strategy", this);
    auto* search = new QGridLayout(frSearch);
    optUID_ = Named(new QRadioButton("Using Universal Identifiers (UIDs)", frSearch), "optUID");
    optGeneral_ = Named(new QRadioButton("General Search:", frSearch), "optGeneral");
    optUID_->setChecked(true);
    lblMaxNum_ = Label("lblMaxNum", "Enter maximum number of sequences", frSearch);
    txtDispMax_ = Box("txtDispMax", "100", frSearch);
    txtDispMax_->setAlignment(Qt::AlignRight);
    search->addWidget(optUID_, 0, 0, 1, 2);
    search->addWidget(optGeneral_, 1, 0);
    search->addWidget(lblMaxNum_, 1, 1);
    search->addWidget(txtDispMax_, 1, 2);
    outer->addWidget(frSearch);

    lblTerm_ = Label("lblTerm", {}, this);
    lblTerm_->setWordWrap(true);
    txtTerm_ = Named(new QPlainTextEdit(this), "txtTerm");
    txtTerm_->setMaximumHeight(90);
    outer->addWidget(lblTerm_);
    outer->addWidget(txtTerm_);

    auto* choices = new QGridLayout;
    cboQualifier_ = Combo("cboQualifier", this);
    cboDB_ = Combo("cboDB", this);
    cboDocType_ = Combo("cboDocType", this);
    choices->addWidget(Label("lblQualifier", "Add qualifier", this), 0, 0);
    choices->addWidget(cboQualifier_, 0, 1);
    choices->addWidget(Label("lblDB", "Choose a database", this), 1, 0);
    choices->addWidget(cboDB_, 1, 1);
    choices->addWidget(Label("lblOutFormat", "Sequence format", this), 2, 0, 1, 2);
    choices->addWidget(Label("Label1", "Choose doc type", this), 3, 0);
    choices->addWidget(cboDocType_, 3, 1);
    outer->addLayout(choices);

    lblWait_ = Label("lblWait", "Please be patient ......", this);
    lblWait_->setStyleSheet("color: red; border: 1px solid gray");
    lblWait_->hide();
    outer->addWidget(lblWait_);
    txtURL_ = Named(new QPlainTextEdit(this), "txtURL");
    txtURL_->setMaximumHeight(70);
    outer->addWidget(txtURL_);

    auto* buttons = new QHBoxLayout;
    cmdQuit_ = Button("cmdQuit", "Quit", this);
    cmdFormURL_ = Button("cmdFormURL", "Form URL", this);
    cmdRetrieve_ = Button("cmdRetrieve", "Retrieve", this);
    buttons->addWidget(cmdQuit_);
    buttons->addStretch();
    buttons->addWidget(cmdFormURL_);
    buttons->addWidget(cmdRetrieve_);
    outer->addLayout(buttons);

    TransferOptions options;
    options.timeoutSeconds = networkSettings().timeoutSeconds;
    options.onState = [this](TransferState state) { lblWait_->setText(toQString(StateText(state))); };
    // Called while a transfer runs. Handling events here lets "Quit" set the flag that the next
    // line reads, and it is also why handlers can be entered in the middle of a request.
    options.keepGoing = [this] {
        QApplication::processEvents();
        return !cancelPressed_;
    };
    session_ = std::make_unique<TransferSession>(std::move(options));

    // Wraps a member function so that it runs inside GuardCommand. The outer lambda takes no
    // arguments, which lets one wrapper serve both the combo box signals, which carry an index,
    // and the button signals, which carry a checked state.
    auto guarded = [this](auto handler) { return [this, handler] { GuardCommand([this, handler] { (this->*handler)(); }); }; };
    connect(cboDB_, qOverload<int>(&QComboBox::activated), this, guarded(&frmEntrez::cboDB_Click));
    connect(cboQualifier_, qOverload<int>(&QComboBox::activated), this, guarded(&frmEntrez::cboQualifier_Click));
    connect(optGeneral_, &QRadioButton::clicked, this, guarded(&frmEntrez::optGeneral_Click));
    connect(optUID_, &QRadioButton::clicked, this, guarded(&frmEntrez::optUID_Click));
    connect(optDefault_, &QRadioButton::clicked, this, [this] {
        // The proxy lives in the session's options, so going back to the default has to clear it
        // there and not just hide the box.
        session_->options().proxy.clear();
        txtProxy_->hide();
    });
    connect(optProxy_, &QRadioButton::clicked, this, guarded(&frmEntrez::optProxy_Click));
    connect(cmdFormURL_, &QPushButton::clicked, this, guarded(&frmEntrez::cmdFormURL_Click));
    connect(cmdRetrieve_, &QPushButton::clicked, this, guarded(&frmEntrez::cmdRetrieve_Click));
    connect(cmdQuit_, &QPushButton::clicked, this, [this] { cmdQuit_Click(); });
    // Comes last because it fills boxes and labels that must exist by then.
    Form_Load();
}

// Defined here because the window's header only declares TransferSession, and unique_ptr needs the
// complete type to delete it.
frmEntrez::~frmEntrez() = default;

// exec() blocks until the window closes, so the local object outlives every request started from
// it.
void frmEntrez::Show(QWidget* parent) {
    frmEntrez window(parent);
    window.exec();
}

void frmEntrez::Form_Load() {
    Fill(cboDB_, kDatabases);
    cboDB_->setCurrentIndex(0);
    // Setting the index from code does not emit activated, so the handler is called by hand to
    // fill the document types for the first database.
    cboDB_Click();
    lblTerm_->setText(kUIDHelp);
    Fill(cboQualifier_, kQualifiers);
    cboQualifier_->setCurrentIndex(0);
}

void frmEntrez::cboDB_Click() {
    // A typed name that matches no item gives -1; the document types then stay as they were, and
    // kDocTypes is not read out of range.
    const int position = cboDB_->findText(cboDB_->currentText());
    if (position < 0) return;
    Fill(cboDocType_, kDocTypes[position]);
    cboDocType_->setCurrentIndex(0);
}

void frmEntrez::cboQualifier_Click() {
    const std::string term = fromQString(txtTerm_->toPlainText());
    // A qualifier needs a term to stand behind: "ZFX" with "[GENE]" chosen becomes "ZFX[GENE]",
    // while an empty box stays empty. The text is added at the end, wherever the cursor is.
    if (TrimBlanks(term).empty()) return;
    txtTerm_->setPlainText(toQString(term + fromQString(cboQualifier_->currentText())));
}

void frmEntrez::optGeneral_Click() {
    txtDispMax_->show();
    lblMaxNum_->show();
    lblTerm_->setText(kGeneralHelp);
}

void frmEntrez::optUID_Click() {
    txtDispMax_->hide();
    lblMaxNum_->hide();
    lblTerm_->setText(kUIDHelp);
}

void frmEntrez::optProxy_Click() {
    session_->options().proxy = TrimBlanks(fromQString(txtProxy_->text()));
    txtProxy_->show();
}

// Runs one request from the current fields and returns what RunEntrezQuery reports, or false at
// once if another request is running. sURL is passed through for the query to fill.
bool frmEntrez::query(bool bFormURLOnly, std::string& sURL) {
    if (busy_) {
        lblWait_->setText("Still working on the previous request. Please be patient...");
        return false;
    }
    // The fields are copied before the run, so typing while events are pumped does not change the
    // request under way.
    EntrezRequest request;
    request.term = fromQString(txtTerm_->toPlainText());
    request.db = fromQString(cboDB_->currentText());
    request.docType = fromQString(cboDocType_->currentText());
    request.dispMax = fromQString(txtDispMax_->text());
    request.generalSearch = optGeneral_->isChecked();
    busy_ = true;
    cancelPressed_ = false;
    bool done = false;
    try {
        done = RunEntrezQuery(request, bFormURLOnly, sURL, *session_, *this);
    } catch (...) {
        // If busy_ stayed set after an exception, later requests would be turned away and "Quit"
        // would only set its flag without closing.
        busy_ = false;
        throw;
    }
    busy_ = false;
    // The base version is called by name because this class's own reject() leads back to
    // cmdQuit_Click.
    if (cancelPressed_) QDialog::reject();  // "Quit" stopped the request
    return done;
}

void frmEntrez::cmdFormURL_Click() {
    std::string sURL;
    // The address box keeps its earlier text when the query fails or is turned away.
    if (query(true, sURL)) txtURL_->setPlainText(toQString(sURL));
}

void frmEntrez::cmdRetrieve_Click() {
    // Tested here as well as in query because accept() below does not depend on the result: a
    // second click would otherwise close the window while the first request is still running.
    if (busy_) {
        lblWait_->setText("Still working on the previous request. Please be patient...");
        return;
    }
    std::string sURL;
    query(false, sURL);
    accept();
}

void frmEntrez::cmdQuit_Click() {
    cancelPressed_ = true;
    // While a request runs only the flag is set; query then closes the window once the transfer
    // has returned.
    if (!busy_) QDialog::reject();
}

// Escape and the close box arrive here, so they follow the same rule as "Quit".
void frmEntrez::reject() { cmdQuit_Click(); }

void frmEntrez::showWait(const std::string& text) {
    lblWait_->setText(toQString(text));
    // The label is hidden from construction on, so the state texts set by onState become visible
    // only after this call.
    lblWait_->show();
}

void frmEntrez::markTermMissing() { lblTerm_->setStyleSheet("color: red"); }

// Nothing in this class enables the button again, so it stays off for as long as this window
// lives.
void frmEntrez::disableRetrieve() { cmdRetrieve_->setEnabled(false); }

}  // namespace korvi::seqio
