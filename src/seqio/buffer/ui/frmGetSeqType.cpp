/*
 * Asks what kind of sequences the buffer holds and, for protein-coding ones, which genetic code
 * applies. GetSeqTypeParam runs the window modally; the constructor builds the controls and
 * Form_Load puts them in their first state. The option clicked decides whether the code controls
 * can be used, and "Go!" turns the checked option and the list position into the two ids. In tRNA
 * mode the options are locked and the type is fixed at 2, which leaves the code to choose. List
 * position, code id and kCodeNames must stay in step: the position is the id minus 1.
 */
#include "seqio/buffer/ui/frmGetSeqType.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "foundation/ErrHandler.h"
#include "foundation/ui/QtText.h"
#include "sequence/GenCode.h"
#include "sequence/ui/frmShowCode.h"

namespace korvi::seqio {

namespace {

// Translation-table number and long name of the 18 codes, in id order.
struct CodeName {
    int table;
    const char* longName;
};
// Indexed by code id minus 1, so the order must follow the ids and not the table numbers, which
// have gaps: id 7 is table 9 and id 18 is table 24. The table numbers are for display; what the
// window returns is the id.
constexpr std::array<CodeName, sequence::kNumGenCodes> kCodeNames{{
    {1, "Standard"},
    {2, "Vertebrate mitochondrial"},
    {3, "Yeast mitochondrial"},
    {4, "Mold, Protozoan, and Coelenterate Mitochondrial Code and the Mycoplasma/Spiroplasma Code"},
    {5, "Invertebrate mitochondrial"},
    {6, "Ciliate, Dasycladacean and Hexamita Nuclear"},
    {9, "Echinoderm mitochondrial"},
    {10, "Euplotid nuclear"},
    {11, "Bacterial and Plant Plastid"},
    {12, "Alternative yeast nuclear"},
    {13, "Ascidian mitochondrial"},
    {14, "Flat Worm Mitochondrial"},
    {15, "Blepharisma nuclear"},
    {16, "Chlorophycean Mitochondrial"},
    {21, "Trematode Mitochondrial"},
    {22, "Scenedesmus obliquus mitochondrial"},
    {23, "Thraustochytrium Mitochondrial"},
    {24, "Pycnococcus Provasolii Mitochondrial"},
}};

// The index is the type id that chosenType returns, so reordering the captions would change the
// meaning of the answer. The order on screen comes from the row table in the constructor.
constexpr std::array<const char*, 4> kTypeCaptions{"Non-protein Nuc. Seq.", "Amino Acid Seq.",
                                                   "Protein-coding Nuc. Seq.", "Binary"};

}  // namespace

frmGetSeqType::frmGetSeqType(bool bTransTableOnly, QWidget* parent) : QDialog(parent), tRNA_(bTransTableOnly) {
    setObjectName("frmGetSeqType");
    setWindowTitle("Sequence  Info");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    auto* grid = new QGridLayout(this);
    // Top to bottom as the window always showed them: Binary first.
    constexpr std::array<int, 4> row{1, 2, 3, 0};
    for (int i = 0; i < 4; ++i) {
        Option1_[i] = new QRadioButton(kTypeCaptions[i], this);
        Option1_[i]->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        grid->addWidget(Option1_[i], row[i], 0);
        // The clicked signal comes from a click and not from setChecked, so Form_Load can check
        // option 0 without running Option1_Click.
        connect(Option1_[i], &QRadioButton::clicked, this, [this, i] { GuardCommand([&] { Option1_Click(i); }); });
    }
    cboGenCode_ = new QComboBox(this);
    cboGenCode_->setObjectName("cboGenCode");
    cboGenCode_->setEditable(false);  // a pick list: no typed text can name a code that does not exist
    cboGenCode_->setEnabled(false);
    grid->addWidget(cboGenCode_, 4, 0, 1, 2);
    lblGenCode_ = new QLabel(" ", this);
    lblGenCode_->setObjectName("lblGenCode");
    lblGenCode_->setWordWrap(true);
    lblGenCode_->setMinimumHeight(48);
    lblGenCode_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(lblGenCode_, 5, 0, 1, 2);
    cmdDone_ = new QPushButton("Go!", this);
    cmdDone_->setObjectName("cmdDone");
    cmdDone_->setDefault(true);
    grid->addWidget(cmdDone_, 1, 1, 2, 1);
    cmdShowCode_ = new QPushButton("Show gen. code", this);
    cmdShowCode_->setObjectName("cmdShowCode");
    grid->addWidget(cmdShowCode_, 3, 1);
    connect(cboGenCode_, &QComboBox::currentIndexChanged, this, [this] { GuardCommand([&] { cboGenCode_Click(); }); });
    connect(cmdShowCode_, &QPushButton::clicked, this, [this] { GuardCommand([&] { cmdShowCode_Click(); }); });
    connect(cmdDone_, &QPushButton::clicked, this, [this] { GuardCommand([&] { cmdDone_Click(); }); });
    GuardCommand([this] { Form_Load(); });
}

void frmGetSeqType::Form_Load() {
    Option1_[0]->setChecked(true);
    for (std::int16_t id = 1; id <= sequence::kNumGenCodes; ++id) {
        cboGenCode_->addItem(toQString(sequence::GenCodeShortName(id) + " (Trans_Table=" +
                                       std::to_string(kCodeNames[id - 1].table) + ")"));
    }
    cboGenCode_->setCurrentIndex(0);
    cboGenCode_Click();
    if (tRNA_) {
        // The type is settled in tRNA mode, so the options are shown but locked, and the code
        // list, disabled by the constructor, is opened.
        for (QRadioButton* option : Option1_) option->setEnabled(false);
        cboGenCode_->setEnabled(true);
        lblGenCode_->setEnabled(true);
        setWindowTitle("Choose the genetic code relevant to tRNA");
        fitHeight(*lblGenCode_);
    } else {
        cmdShowCode_->setEnabled(true);
        lblGenCode_->setVisible(false);  // out of view until a code matters
    }
}

// Shows the long name exactly when it is the lowest widget wanted, then fits the window to what is
// left in view.
void frmGetSeqType::fitHeight(const QWidget& lowest) {
    lblGenCode_->setVisible(&lowest == lblGenCode_);
    adjustSize();
}

void frmGetSeqType::Option1_Click(int index) {
    const bool coding = index == 2;
    Option1_[2]->setEnabled(!coding);
    cboGenCode_->setEnabled(coding);
    cmdShowCode_->setEnabled(coding);
    if (coding) fitHeight(*lblGenCode_);
    else fitHeight(*cboGenCode_);
}

void frmGetSeqType::cboGenCode_Click() {
    const int index = cboGenCode_->currentIndex();
    // Qt gives -1 when nothing is selected; the label then keeps its text.
    if (index >= 0) lblGenCode_->setText(kCodeNames[index].longName);
}

std::int16_t frmGetSeqType::chosenType() const {
    for (std::int16_t i = 0; i < 4; ++i) {
        if (Option1_[i]->isChecked()) return i;
    }
    return 0;
}

// Shows the chosen code without making it the program's code: the current
// code is put back when the table window closes.
void frmGetSeqType::cmdShowCode_Click() {
    const sequence::GenCodeTable current = sequence::tGenCode();
    // For the other types nothing is loaded, and the table window shows the code now in use.
    // GetGenCode writes into the program's own table, which is why the copy is taken before this
    // step.
    if (tRNA_ || chosenType() == 2) {
        std::string shortName;
        sequence::GetGenCode(static_cast<std::int16_t>(cboGenCode_->currentIndex() + 1), sequence::tGenCode(),
                             shortName);
    }
    sequence::ShowGenCodeWindow(this);
    sequence::tGenCode() = current;
}

void frmGetSeqType::cmdDone_Click() {
    type_ = tRNA_ ? 2 : chosenType();
    // Other types leave code_ at the caller's id, which GetSeqTypeParam put there before the
    // window opened. With GenCodID 5 and "Amino Acid Seq." chosen, the caller gets type 1 and
    // still code 5.
    if (type_ == 2) code_ = static_cast<std::int16_t>(cboGenCode_->currentIndex() + 1);
    accept();
}

bool frmGetSeqType::GetSeqTypeParam(std::int16_t& SeqtypeID, std::int16_t& GenCodID, bool bTransTableOnly,
                                    QWidget* parent) {
    frmGetSeqType window(bTransTableOnly, parent);
    window.code_ = GenCodID;
    if (window.exec() != QDialog::Accepted) return false;
    SeqtypeID = window.type_;
    GenCodID = window.code_;
    return true;
}

}  // namespace korvi::seqio
