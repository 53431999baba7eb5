/*
 * Asks in a modal dialog which tree files to compare and in which of two modes. GetParamRF is the
 * way in: it builds a window, runs it, and copies the choices out only if accepted_ was set. The
 * radio buttons switch the second mode's controls through setLowerEnabled, and cmdOK_Click checks
 * the files that the chosen mode uses before it sets accepted_. Cancelling or closing the window
 * leaves the flag false.
 */
#include "tree/model/ui/frmRobinsonFoulds.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/clsIni.h"
#include "foundation/ui/QtText.h"
#include "foundation/HostRequests.h"

namespace korvi::tree {

namespace {

// The parent owns the button and deletes it. The object name lets findChild and style sheets reach
// the control.
QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

QLineEdit* TextBox(QWidget* parent, const char* name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setMinimumWidth(390);
    return box;
}

}  // namespace

frmRobinsonFoulds::frmRobinsonFoulds(QWidget* parent) : QDialog(parent) {
    setObjectName("frmRobinsonFoulds");
    setWindowTitle(QString::fromUtf8("Robinson\u2013Foulds distance"));
    // On Windows the hint gives the dialog a thin frame that cannot be resized.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    optAllPairwise_ = new QRadioButton("Perform all pairwise comparisons", this);
    optAllPairwise_->setObjectName("optAllPairwise");
    optOneAndAll_ = new QRadioButton("One tree against other", this);
    optOneAndAll_->setObjectName("optOneAndAll");
    txtTreeFile_ = TextBox(this, "txtTreeFile");
    txtTreeFile1_ = TextBox(this, "txtTreeFile1");
    txtTreeFileN_ = TextBox(this, "txtTreeFileN");
    lblTree1_ = new QLabel("A tree file containing 1 tree:", this);
    lblTree1_->setObjectName("lblTree1");
    lblTreeN_ = new QLabel("A file containing all other trees", this);
    lblTreeN_->setObjectName("lblTreeN");
    QPushButton* cmdTreeFile = Button(this, "cmdTreeFile", "Browse");
    cmdTreeFile1_ = Button(this, "cmdTreeFile1", "Browse");
    cmdTreeFileN_ = Button(this, "cmdTreeFileN", "Browse");
    QPushButton* cmdHelp = Button(this, "cmdHelp", "Help");
    QPushButton* cmdCancel = Button(this, "cmdCancel", "Cancel");
    QPushButton* cmdOK = Button(this, "cmdOK", "OK");
    // Enter in a text box presses OK.
    cmdOK->setDefault(true);

    // The text boxes span columns 1 to 3, which lets Help, Cancel and OK line up in columns 2 to 4
    // below them.
    auto* grid = new QGridLayout(this);
    grid->addWidget(optAllPairwise_, 0, 0);
    grid->addWidget(txtTreeFile_, 0, 1, 1, 3);
    grid->addWidget(cmdTreeFile, 0, 4);
    grid->addWidget(optOneAndAll_, 1, 0);
    grid->addWidget(lblTree1_, 2, 0);
    grid->addWidget(txtTreeFile1_, 2, 1, 1, 3);
    grid->addWidget(cmdTreeFile1_, 2, 4);
    grid->addWidget(lblTreeN_, 3, 0);
    grid->addWidget(txtTreeFileN_, 3, 1, 1, 3);
    grid->addWidget(cmdTreeFileN_, 3, 4);
    grid->addWidget(cmdHelp, 4, 2);
    grid->addWidget(cmdCancel, 4, 3);
    grid->addWidget(cmdOK, 4, 4);

    optAllPairwise_->setChecked(true);
    // setChecked emits no clicked signal, so the start state has to be set by hand to match the
    // first mode.
    setLowerEnabled(false);
    connect(optAllPairwise_, &QRadioButton::clicked, this, [this] { setLowerEnabled(false); });
    connect(optOneAndAll_, &QRadioButton::clicked, this, [this] { setLowerEnabled(true); });
    const std::string many = "Open tree file with multiple trees";
    // The title is captured by value because the lambda runs long after the constructor has
    // returned.
    connect(cmdTreeFile, &QPushButton::clicked, this, [this, many] { browse(txtTreeFile_, many, "dnd,nhm"); });
    connect(cmdTreeFileN_, &QPushButton::clicked, this, [this, many] { browse(txtTreeFileN_, many, "dnd,nhm"); });
    connect(cmdTreeFile1_, &QPushButton::clicked, this,
            [this] { browse(txtTreeFile1_, "Open tree file with 1 tree", "dnd"); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { GuardCommand([&] { cmdHelp_Click(); }); });
    // Goes past cmdOK_Click, so accepted_ stays false and GetParamRF reports no choice.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdOK, &QPushButton::clicked, this, [this] { GuardCommand([&] { cmdOK_Click(); }); });
}

// Touches the second mode's controls alone; txtTreeFile_ stays enabled in both modes. Disabled
// boxes keep their text, so switching back and forth loses nothing.
void frmRobinsonFoulds::setLowerEnabled(bool enabled) {
    for (QWidget* control : std::initializer_list<QWidget*>{lblTree1_, lblTreeN_, txtTreeFile1_, txtTreeFileN_,
                                                            cmdTreeFile1_, cmdTreeFileN_})
        control->setEnabled(enabled);
}

// The picker's result replaces the box's text unchecked, as the file is tested on OK. An error
// raised while picking comes before setText and leaves the box as it was.
void frmRobinsonFoulds::browse(QLineEdit* box, const std::string& title, const std::string& extensions) {
    GuardCommand([&] { box->setText(toQString(FileDialogPick(title, extensions, 1, oIni().DefaultOpenDir(), ""))); });
}

void frmRobinsonFoulds::cmdOK_Click() {
    // Lists just the files the mode reads, so a bad name left in a box of the other mode does not
    // block OK. In the second mode the file with the other trees is checked before the one-tree
    // file.
    std::vector<QLineEdit*> files{optAllPairwise_->isChecked() ? txtTreeFile_ : txtTreeFileN_};
    if (!optAllPairwise_->isChecked())
        files.push_back(txtTreeFile1_);
    for (QLineEdit* box : files) {
        const std::string name = fromQString(box->text());
        // A blank name would match the folder itself; it names no file.
        if (name.find_first_not_of(' ') == std::string::npos) {
            host().message("No tree file is named. Please choose a tree file.");
            // Returning without accept() keeps the window open with its entries for another try.
            return;
        }
        if (!FileExists(name)) {
            host().message("The tree file " + name + " does not exist. Please choose an existing file.");
            return;
        }
    }
    // The one place that sets the flag, reached once every listed file has passed both tests.
    accepted_ = true;
    accept();
}

void frmRobinsonFoulds::cmdHelp_Click() {
    // The N-3 in the text holds for an unrooted tree whose inner nodes all join three branches: 5
    // OTUs give 2 partitions.
    host().messageBox(
        {"Each internal branch (which is flanked by two internal nodes) on a tree partitions the OTUs into two groups "
         "(bipartition). A tree with N OTUs will have (N-3) partitions. Two identical trees will shall all these "
         "partitions and two similar trees will share a fraction of these partitions. This function computes the "
         "number of shared bipartitions between each pair of trees.\r\n\r\nYou may choose to:\r\n1. Perform all "
         "pairwise comparisons for trees in a file, or\r\n2. Compare one tree in the first file against all trees in "
         "the second file.\r\n\r\n#1 is useful when you want to know how similar a set of trees are to each "
         "other.\r\n\r\n#2 is particularly useful if you know the true tree (e.g., in simulation) and wish to know how "
         "far the trees from various phylogenetic methods are to the true tree. It is also useful to evaluate a few "
         "competing topologies.\r\n\r\nThe input tree file(s) should be in Newick format.\r\n",
         MsgButtons::OK, MsgIcon::Information, "Help", 1});
}

bool frmRobinsonFoulds::GetParamRF(std::string& sTreeFileN, bool& bAllPairwise, std::string& sTreeFile1,
                                   QWidget* parent) {
    frmRobinsonFoulds window(parent);
    // exec() blocks until the window closes. Closing only hides it, so its controls can still be
    // read below; the window itself goes at the end of this function.
    window.exec();
    if (!window.accepted_)
        return false;
    bAllPairwise = window.optAllPairwise_->isChecked();
    sTreeFileN = fromQString((bAllPairwise ? window.txtTreeFile_ : window.txtTreeFileN_)->text());
    // In the all-pairs mode sTreeFile1 keeps the caller's value.
    if (!bAllPairwise)
        sTreeFile1 = fromQString(window.txtTreeFile1_->text());
    return true;
}

}  // namespace korvi::tree
