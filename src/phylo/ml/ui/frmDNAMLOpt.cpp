#include "phylo/ml/ui/frmDNAMLOpt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/Random.h"
#include "foundation/StrUtil.h"
#include "foundation/clsIni.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/ProgressBarSink.h"
#include "foundation/ui/QtText.h"
#include "phylo/ml/MLUserTrees.h"
#include "seqio/buffer/MultSetData.h"
#include "sequence/SeqBuffer.h"
#include "tree/model/Topology.h"
#include "tree/view/ui/frmUserTree.h"

namespace korvi::phylo {

using namespace named;

namespace {


// The grid's "next key replaces the cell" flag outlives every showing.
bool& NewCell() {
    static bool bNewCell = false;
    return bNewCell;
}

QString Fixed5(double value) { return toQString(FormatNumFixed(value, 7, 5)).trimmed(); }

MLDataSets SetsOf(const seqio::MultSetData& record) {
    MLDataSets sets;
    sets.names.assign(record.sSeqName.begin(), record.sSeqName.begin() + record.lNumSeqPerSet);
    sets.lNumSeqPerSet = record.lNumSeqPerSet;
    for (std::int32_t k = 0; k < record.lNumSet; ++k) sets.sets.push_back(seqio::SetSeqs(record, k));
    sets.lengths = record.lSetSeqLen;
    return sets;
}

}  // namespace

DNAMLOptState& frmDNAMLOpt::State() {
    static DNAMLOptState state;
    return state;
}

frmDNAMLOpt::frmDNAMLOpt(QWidget* parent) : QDialog(parent) {
    BuildControls();
    ConnectHandlers();
    Form_Load();
}

frmDNAMLOpt::frmDNAMLOpt(QWidget* parent, std::nullptr_t) : QDialog(parent) {
    BuildControls();
    ConnectHandlers();
}

DNAMLOptState& frmDNAMLOpt::S() const { return State(); }

frmDNAMLOpt::~frmDNAMLOpt() = default;

std::int32_t frmDNAMLOpt::NumOTU() const {
    const DNAMLOptState& s = S();
    return s.bMult ? s.multSets.lNumSeqPerSet : s.tSeqCopy.lNumSeq;
}

void frmDNAMLOpt::BuildControls() {
    setObjectName("frmDNAMLOpt");
    setWindowTitle("DNAML options");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    frInput_ = Frame("frInput", "Main options", this);
    frTTR_ = Frame("frTTR", "", frInput_);
    lblTTR_ = Label("lblTTR", "s/v ratio", frTTR_);
    optEstimateTTR_ = Named(new QRadioButton("Estimate", frTTR_), "optEstimateTTR");
    optUserTTR_ = Named(new QRadioButton("User specify:", frTTR_), "optUserTTR");
    txtUserTTR_ = Box("txtUserTTR", "2", frTTR_);
    auto* ttr = new QHBoxLayout(frTTR_);
    for (QWidget* wdg : std::initializer_list<QWidget*>{lblTTR_, optEstimateTTR_, optUserTTR_, txtUserTTR_})
        ttr->addWidget(wdg);

    lblRunMode_ = Label("lblRunMode", "Running mode:", frInput_);
    cboRunMode_ = Named(new QComboBox(frInput_), "cboRunMode");
    lblTree2Keep_ = Label("lblTree2Keep", "Trees to keep", frInput_);
    lblNumTree2Keep_ = Label("lblNumTree2Keep", "1", frInput_);
    udNumTree2Keep_ = Named(new QSpinBox(frInput_), "udNumTree2Keep");
    udNumTree2Keep_->setRange(1, 945);
    chkUseBranch_ = Check("chkUseBranch", "Use branch lengths", frInput_);
    lblOutGroup_ = Label("lblOutGroup", "Choose outgroup", frInput_);
    cboOutGroup_ = Named(new QComboBox(frInput_), "cboOutGroup");

    frResample_ = Frame("frResample", "", frInput_);
    chkResample_ = Check("chkResample", "Resampling", frResample_);
    optBootstrap_ = Named(new QRadioButton("Bootstrap", frResample_), "optBootstrap");
    optJackknife_ = Named(new QRadioButton("Jackknife", frResample_), "optJackknife");
    lblNumResample_ = Label("lblNumResample", "Num. samples", frResample_);
    txtNumResample_ = Box("txtNumResample", "100", frResample_);
    chkOutTree_ = Check("chkOutTree", "Output trees", frResample_);
    auto* resample = new QGridLayout(frResample_);
    resample->addWidget(chkResample_, 0, 0, 1, 2);
    resample->addWidget(optBootstrap_, 1, 0);
    resample->addWidget(optJackknife_, 1, 1);
    resample->addWidget(lblNumResample_, 2, 0);
    resample->addWidget(txtNumResample_, 2, 1);
    resample->addWidget(chkOutTree_, 3, 0, 1, 2);

    frFreq_ = Frame("frFreq", "", frInput_);
    lblNucFreq_ = Label("lblNucFreq", "Nucleotide frequencies from", frFreq_);
    cboNucFreq_ = Named(new QComboBox(frFreq_), "cboNucFreq");
    // Four rows, one per base (or residue group), and no room for a fifth.
    fgrNucFreq_ = Named(new QTableWidget(4, 2, frFreq_), "fgrNucFreq");
    fgrNucFreq_->horizontalHeader()->hide();
    fgrNucFreq_->verticalHeader()->hide();
    fgrNucFreq_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fgrNucFreq_->setSelectionMode(QAbstractItemView::SingleSelection);
    fgrNucFreq_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fgrNucFreq_->setFixedHeight(fgrNucFreq_->rowHeight(0) * 4 + 2 * fgrNucFreq_->frameWidth());
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c) fgrNucFreq_->setItem(r, c, new QTableWidgetItem);
    fgrNucFreq_->installEventFilter(this);
    auto* freq = new QVBoxLayout(frFreq_);
    freq->addWidget(lblNucFreq_);
    freq->addWidget(cboNucFreq_);
    freq->addWidget(fgrNucFreq_);

    auto* input = new QGridLayout(frInput_);
    input->addWidget(frTTR_, 0, 0, 1, 4);
    input->addWidget(lblRunMode_, 1, 0);
    input->addWidget(cboRunMode_, 1, 1);
    input->addWidget(lblTree2Keep_, 1, 2);
    auto* keep = new QHBoxLayout;
    keep->addWidget(lblNumTree2Keep_);
    keep->addWidget(udNumTree2Keep_);
    keep->addWidget(chkUseBranch_);
    input->addLayout(keep, 1, 3);
    input->addWidget(lblOutGroup_, 2, 0);
    input->addWidget(cboOutGroup_, 2, 1, 1, 3);
    input->addWidget(frResample_, 3, 0, 1, 2);
    input->addWidget(frFreq_, 3, 2, 1, 2);

    frGlobal_ = Frame("frGlobal", "Options related to running speed", this);
    chkQuickAdd_ = Check("chkQuickAdd", "Quick Add", frGlobal_);
    chkJumble_ = Check("chkJumble", "Randomize input order", frGlobal_);
    chkGlobal_ = Check("chkGlobal", "Rearrange branch:", frGlobal_);
    lblN1Desc_ = Label("lblN1Desc", "Num. branches allowed to cross (global): ", frGlobal_);
    lblN1_ = Label("lblN1", "2", frGlobal_);
    udN1_ = Named(new QSpinBox(frGlobal_), "udN1");
    lblN2Desc_ = Label("lblN2Desc", "Num. branches allowed to cross (local): ", frGlobal_);
    lblN2_ = Label("lblN2", "2", frGlobal_);
    udN2_ = Named(new QSpinBox(frGlobal_), "udN2");
    auto* speed = new QGridLayout(frGlobal_);
    speed->addWidget(chkQuickAdd_, 0, 0);
    speed->addWidget(chkJumble_, 0, 1, 1, 3);
    speed->addWidget(chkGlobal_, 1, 0);
    speed->addWidget(lblN1Desc_, 1, 1);
    speed->addWidget(lblN1_, 1, 2);
    speed->addWidget(udN1_, 1, 3);
    speed->addWidget(lblN2Desc_, 2, 1);
    speed->addWidget(lblN2_, 2, 2);
    speed->addWidget(udN2_, 2, 3);

    cmdCancel_ = Button("cmdCancel", "Cancel", this);
    cmdGo_ = Button("cmdGo", "Run", this);
    ProgressBar1_ = Named(new QProgressBar(this), "ProgressBar1");
    ProgressBar2_ = Named(new QProgressBar(this), "ProgressBar2");
    bar1_ = std::make_unique<ProgressBarSink>(ProgressBar1_);
    bar2_ = std::make_unique<ProgressBarSink>(ProgressBar2_);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ProgressBar2_);
    buttons->addStretch();
    buttons->addWidget(cmdCancel_);
    buttons->addWidget(cmdGo_);
    auto* all = new QVBoxLayout(this);
    all->addWidget(frInput_);
    all->addWidget(frGlobal_);
    all->addLayout(buttons);
    all->addWidget(ProgressBar1_);
    all->setSizeConstraint(QLayout::SetFixedSize);
}

void frmDNAMLOpt::ConnectHandlers() {
    auto guarded = [this](void (frmDNAMLOpt::*handler)()) {
        return [this, handler] { GuardCommand([&] { (this->*handler)(); }); };
    };
    connect(cboRunMode_, &QComboBox::currentIndexChanged, this, guarded(&frmDNAMLOpt::cboRunmode_Click));
    connect(cboNucFreq_, &QComboBox::currentIndexChanged, this, guarded(&frmDNAMLOpt::cboNucFreq_Click));
    connect(chkResample_, &QCheckBox::toggled, this, guarded(&frmDNAMLOpt::chkResample_Click));
    connect(chkJumble_, &QCheckBox::toggled, this, guarded(&frmDNAMLOpt::chkJumble_Click));
    connect(chkGlobal_, &QCheckBox::toggled, this, guarded(&frmDNAMLOpt::chkGlobal_Click));
    connect(chkQuickAdd_, &QCheckBox::toggled, this, guarded(&frmDNAMLOpt::chkQuickAdd_Click));
    connect(chkUseBranch_, &QCheckBox::toggled, this, guarded(&frmDNAMLOpt::chkUseBranch_Click));
    for (QRadioButton* option : {optBootstrap_, optJackknife_})
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            if (on) GuardCommand([&] { optBootstrap_Click(); });
        });
    for (QRadioButton* option : {optEstimateTTR_, optUserTTR_})
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            if (on) GuardCommand([&] { optEstimateTTR_Click(); });
        });
    connect(udN1_, &QSpinBox::valueChanged, this, guarded(&frmDNAMLOpt::udN1_Change));
    connect(udN2_, &QSpinBox::valueChanged, this, guarded(&frmDNAMLOpt::udN2_Change));
    connect(udNumTree2Keep_, &QSpinBox::valueChanged, this, guarded(&frmDNAMLOpt::udNumTree2Keep_Change));
    connect(fgrNucFreq_, &QTableWidget::currentCellChanged, this, [this] { fgrNucFreq_LeaveCell(); });
    connect(cmdGo_, &QPushButton::clicked, this, guarded(&frmDNAMLOpt::cmdGo_Click));
    connect(cmdCancel_, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmDNAMLOpt::Form_Load() {
    DNAMLOptState& s = S();
    const std::int32_t n = NumOTU();
    chkResample_->setChecked(false);
    s.bResample = false;
    optBootstrap_->setChecked(s.bBootstrap);
    for (QWidget* wdg : std::initializer_list<QWidget*>{optBootstrap_, optJackknife_, lblNumResample_, txtNumResample_})
        wdg->hide();
    txtNumResample_->setText("100");
    chkResample_->setEnabled(!s.bMult);
    optEstimateTTR_->setChecked(true);
    optEstimateTTR_Click();
    if (s.bMult) {
        frFreq_->hide();
        lblNumTree2Keep_->setText("1");
        udNumTree2Keep_->setEnabled(false);
        s.lNumTree2Keep = 1;
    } else {
        frFreq_->show();
        udNumTree2Keep_->setEnabled(true);
    }
    txtUserTTR_->setText("2");
    txtUserTTR_->hide();

    s.iRunMode = 0;
    {
        const QSignalBlocker quiet(cboRunMode_);
        cboRunMode_->clear();
        cboRunMode_->addItem("Search best tree");
        cboRunMode_->addItem("User tree(s) in a tree file");
        if (!s.bMult) cboRunMode_->addItem("Start with a partial tree");
    }
    cboRunMode_->setCurrentIndex(0);
    cboRunmode_Click();

    cboOutGroup_->clear();
    for (std::int32_t i = 0; i < n; ++i) cboOutGroup_->addItem(toQString(s.sOTUName[static_cast<std::size_t>(i)]));
    cboOutGroup_->setCurrentIndex(0);
    s.w.bQuickAdd = true;
    chkQuickAdd_->setChecked(true);
    chkQuickAdd_Click();
    s.bJumble = false;
    chkJumble_->setChecked(false);
    s.w.bGlobal = false;
    s.w.lNumCrossGlobal = 1;
    s.w.lNumCrossLocal = 1;
    {
        const QSignalBlocker quiet(chkGlobal_);
        chkGlobal_->setChecked(false);
    }
    for (QWidget* wdg : std::initializer_list<QWidget*>{lblN1Desc_, lblN2Desc_, lblN1_, lblN2_}) wdg->hide();
    for (QSpinBox* counter : {udN1_, udN2_}) {
        counter->setRange(1, std::max(1, n - 3));
        counter->setValue(1);
        counter->hide();
    }
    lblN1_->setText("1");
    lblN2_->setText("1");

    {
        const QSignalBlocker quiet(cboNucFreq_);
        cboNucFreq_->clear();
        cboNucFreq_->addItems({"All sites", "Polymorphic sites", "User input"});
    }
    cboNucFreq_->setCurrentIndex(0);
    cboNucFreq_Click();
    static const char* const nucLabels[] = {"A", "C", "G", "T or U"};
    static const char* const groupLabels[] = {"SP", "SNP", "LP", "LNP"};
    for (int r = 0; r < 4; ++r) {
        QTableWidgetItem* label = fgrNucFreq_->item(r, 0);
        label->setText(s.bProt ? groupLabels[r] : nucLabels[r]);
        label->setFlags(Qt::ItemIsEnabled);
        label->setBackground(palette().button());
    }
    lblTTR_->setText(s.bProt ? "s/p ratio" : "s/v ratio");
    ProgressBar2_->hide();
}

void frmDNAMLOpt::ApplyRunMode(std::int16_t iRunMode) {
    DNAMLOptState& s = S();
    const std::int32_t n = NumOTU();
    auto showKeep = [&](bool shown) {
        for (QWidget* wdg : std::initializer_list<QWidget*>{lblTree2Keep_, lblNumTree2Keep_, udNumTree2Keep_})
            wdg->setVisible(shown);
    };
    if (iRunMode == 0) {
        showKeep(true);
        lblNumTree2Keep_->setText("1");
        s.lNumTree2Keep = 1;
        s.lNumUserTree = n <= 7 ? static_cast<std::int32_t>(tree::CountUnrootedTrees(n)) : 945;
        {
            const QSignalBlocker quiet(udNumTree2Keep_);
            udNumTree2Keep_->setValue(1);
        }
        s.w.bUseBranchLen = false;
        chkUseBranch_->hide();
        s.w.bUserTree = false;
        chkJumble_->setEnabled(true);
        chkGlobal_->setEnabled(true);
    } else if (iRunMode == 1) {
        showKeep(false);
        const std::string path = FileDialogPick("Get tree file name", "nhm; *.dnd; treefile.*", 1,
                                                oIni().DefaultOpenDir(), "");
        if (path.empty()) {
            cboRunMode_->setCurrentIndex(0);
            return;
        }
        UserTreeFile file;
        const std::int32_t sets = s.bMult ? static_cast<std::int32_t>(s.multSets.sets.size()) : 0;
        bool loaded = false;
        if (GuardStep([&] { loaded = LoadUserTreeFile(path, s.sOTUName, n, TreeFileReading(), sets, file); }) !=
                StepResult::Done ||
            !loaded) {
            // No trees to evaluate: back to the search, as if no file was chosen.
            cboRunMode_->setCurrentIndex(0);
            return;
        }
        s.sUserTree = file.sUserTree;
        s.sUserTreeList = file.sUserTreeList;
        s.lNumUserTree = file.lNumUserTree;
        s.w.bUserTree = true;
        if (file.hasLengths) {
            s.w.bUseBranchLen = false;
            chkUseBranch_->setChecked(false);
            chkUseBranch_->show();
        }
        chkGlobal_->setChecked(false);
        chkGlobal_->setEnabled(false);
        s.w.bGlobal = false;
        chkJumble_->setChecked(false);
        chkJumble_->setEnabled(false);
        s.bJumble = false;
    } else if (iRunMode == 2) {
        showKeep(false);
        s.w.bUseBranchLen = false;
        chkUseBranch_->hide();
        std::string star = StarTree(s.sOTUName, n), edited;
        bool rooted = false;
        if (!tree::frmUserTree::DrawUserTree(star, edited, true, false, rooted, false, false, nullptr, this) ||
            !PreparePartialTree(edited, s.sOTUName, n, s.sUserTree)) {
            // No partial tree to start from: back to the search.
            cboRunMode_->setCurrentIndex(0);
            return;
        }
        s.sStartTree = edited;
        s.sUserTreeList = {s.sUserTree};
        s.lNumUserTree = 1;
        s.w.bUserTree = false;
        showKeep(true);
        chkJumble_->setChecked(true);
        chkJumble_->setEnabled(true);
        chkGlobal_->setEnabled(true);
    }
}

void frmDNAMLOpt::cboRunmode_Click() {
    DNAMLOptState& s = S();
    const int k = cboRunMode_->currentIndex();
    if (k == 1 && s.bJumble) {
        Inform(std::string("Warning:  The User-Tree and Jumble options conflict:") + kCrLf +
               "          Jumble adds taxa to a tree in random order;" + kCrLf +
               "          User-tree does not use taxa addition." + kCrLf + "          User-Tree option not selected.");
        cboRunMode_->setCurrentIndex(0);
        return;
    }
    if (k == 1 && s.bResample) {
        Inform("Warning:  The User-Tree and Resample options conflict: bootstrapping and jackknifing create new "
               "smaples to build trees that should not be constrained by user trees.");
        cboRunMode_->setCurrentIndex(0);
        return;
    }
    if (k == 2 && s.bResample) {
        Inform("Warning:  The Restart and Resample options conflict: bootstrapping and jackknifing create new smaples "
               "to build trees that should not be constrained by preexisting user trees.");
        cboRunMode_->setCurrentIndex(0);
        return;
    }
    s.iRunMode = static_cast<std::int16_t>(k);
    ApplyRunMode(s.iRunMode);
}

void frmDNAMLOpt::cboNucFreq_Click() {
    const DNAMLOptState& s = S();
    const int k = cboNucFreq_->currentIndex();
    fgrNucFreq_->setCurrentCell(0, 1);
    for (int r = 0; r < 4; ++r) {
        const auto i = static_cast<std::size_t>(r);
        fgrNucFreq_->item(r, 1)->setText(k == 0 ? Fixed5(s.dblFreqAll[i]) : k == 1 ? Fixed5(s.dblFreqVar[i]) : "0.25");
    }
    if (k == 2)
        Inform("Please input your own nucleotide frequencies into the list. The default has been set to 0.25 for all.");
}

void frmDNAMLOpt::chkResample_Click() {
    DNAMLOptState& s = S();
    const bool checked = chkResample_->isChecked();
    if (checked && NumOTU() == 3) {
        Inform("You have only three OTUs, i.e., only one possible tree. So all resamplings will produce the same tree.");
        chkResample_->setChecked(false);
        return;
    }
    if (checked && s.iRunMode != 0) {
        Inform("Bootstrapping or jackknifing will construct new trees based on resampled data. This conflict with the "
               "User-Tree and Restart options. Please change the Run Mode to 'Search for best tree' before select "
               "the Resampling option.");
        chkResample_->setChecked(false);
        s.bResample = false;
        chkGlobal_->setEnabled(true);
        return;
    }
    s.bResample = checked;
    if (checked) {
        ShowResampleOptions();
        frFreq_->hide();
    } else {
        HideResampleOptions();
        frFreq_->setVisible(!s.bMult);
    }
}

void frmDNAMLOpt::ShowResampleOptions() {
    optBootstrap_->show();
    optBootstrap_->setChecked(true);
    for (QWidget* wdg : std::initializer_list<QWidget*>{optJackknife_, lblNumResample_, txtNumResample_}) wdg->show();
    txtNumResample_->setText("10");
    chkGlobal_->setEnabled(false);
    lblNumTree2Keep_->setEnabled(false);
    lblNumTree2Keep_->setText("1");
    udNumTree2Keep_->setEnabled(false);
}

void frmDNAMLOpt::HideResampleOptions() {
    for (QWidget* wdg :
         std::initializer_list<QWidget*>{optBootstrap_, optJackknife_, lblNumResample_, txtNumResample_})
        wdg->hide();
    chkGlobal_->setEnabled(true);
    lblNumTree2Keep_->setEnabled(true);
    lblNumTree2Keep_->setText("1");
    udNumTree2Keep_->setEnabled(!S().bMult);
}

void frmDNAMLOpt::optBootstrap_Click() { S().bBootstrap = optBootstrap_->isChecked(); }

void frmDNAMLOpt::chkJumble_Click() {
    DNAMLOptState& s = S();
    s.bJumble = chkJumble_->isChecked();
    if (s.bJumble && s.w.bUserTree) {
        Inform(std::string("Warning:  The Jumble and User-Tree options conflict:") + kCrLf +
               "          Jumble adds taxa to a tree in random order;" + kCrLf +
               "          User-tree does not use taxa addition." + kCrLf + "          Jumble option not selected.");
        s.bJumble = false;
        chkJumble_->setChecked(false);
        return;
    }
    if (s.bJumble) {
        const double r = Random::global().uniform();
        s.w.lJumbleSeed = 4 * static_cast<std::int32_t>(std::floor(8191.0 * r + 1.0)) + 1;
        chkJumble_->setText("Randomize input order with the random seed = " + QString::number(s.w.lJumbleSeed));
    } else {
        s.w.lJumbleSeed = 0;
        chkJumble_->setText("Randomize input order");
    }
}

void frmDNAMLOpt::chkGlobal_Click() {
    DNAMLOptState& s = S();
    s.w.bGlobal = !s.w.bGlobal;
    for (QWidget* wdg : std::initializer_list<QWidget*>{lblN1Desc_, lblN2Desc_, lblN1_, lblN2_, udN1_, udN2_})
        wdg->setVisible(s.w.bGlobal);
    if (s.w.bGlobal)
        for (QSpinBox* counter : {udN1_, udN2_}) counter->setRange(1, std::max(1, NumOTU() - 3));
}

void frmDNAMLOpt::chkUseBranch_Click() {
    DNAMLOptState& s = S();
    s.w.bUseBranchLen = chkUseBranch_->isChecked();
    if (s.w.bUseBranchLen && s.w.bGlobal) {
        Inform(std::string("The global and user-lengths options conflict") + kCrLf +
               "        Global optimizes a starting tree;" + kCrLf + kCrLf +
               "        User-lengths constrain the starting tree." + kCrLf +
               "        To force the use of branch lengths, unselect" + kCrLf + "        the global option.");
        s.w.bUseBranchLen = false;
        chkUseBranch_->setChecked(false);
    }
}

void frmDNAMLOpt::chkQuickAdd_Click() { S().w.bQuickAdd = chkQuickAdd_->isChecked(); }

void frmDNAMLOpt::optEstimateTTR_Click() { txtUserTTR_->setVisible(optUserTTR_->isChecked()); }

void frmDNAMLOpt::udN1_Change() {
    lblN1_->setText(QString::number(udN1_->value()));
    S().w.lNumCrossGlobal = udN1_->value();
}

void frmDNAMLOpt::udN2_Change() {
    lblN2_->setText(QString::number(udN2_->value()));
    S().w.lNumCrossLocal = udN2_->value();
}

void frmDNAMLOpt::udNumTree2Keep_Change() {
    lblNumTree2Keep_->setText(QString::number(udNumTree2Keep_->value()));
    S().lNumTree2Keep = udNumTree2Keep_->value();
}

void frmDNAMLOpt::fgrNucFreq_KeyPress(int KeyAscii) {
    QTableWidgetItem* cell = fgrNucFreq_->currentItem();
    if (!cell) return;
    QString text = cell->text();
    if (KeyAscii == 8) {
        text.chop(1);
    } else if (KeyAscii == 13 || KeyAscii == 10) {
        if (fgrNucFreq_->currentRow() < fgrNucFreq_->rowCount() - 1)
            fgrNucFreq_->setCurrentCell(fgrNucFreq_->currentRow() + 1, fgrNucFreq_->currentColumn());
        NewCell() = true;
        return;
    } else if (KeyAscii == ' ' || KeyAscii == '.' || (KeyAscii >= '0' && KeyAscii <= '9') ||
               (KeyAscii >= 'A' && KeyAscii <= 'Z') || (KeyAscii >= 'a' && KeyAscii <= 'z')) {
        const QChar typed(KeyAscii);
        text = NewCell() ? QString(typed) : text + typed;
        NewCell() = false;
    } else {
        return;
    }
    cell->setText(text);
}

void frmDNAMLOpt::fgrNucFreq_LeaveCell() { NewCell() = true; }

bool frmDNAMLOpt::eventFilter(QObject* watched, QEvent* event) {
    if (watched == fgrNucFreq_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        int code = 0;
        if (key->key() == Qt::Key_Backspace) code = 8;
        else if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) code = 13;
        else if (key->text().size() == 1 && key->text()[0].unicode() < 128) code = key->text()[0].unicode();
        if (code != 0) {
            fgrNucFreq_KeyPress(code);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmDNAMLOpt::cmdGo_Click() {
    DNAMLOptState& s = S();
    DNAMLRunChoice choice;
    choice.bEstimateTTR = optEstimateTTR_->isChecked();
    choice.txtUserTTR = fromQString(txtUserTTR_->text());
    for (int r = 0; r < 4; ++r) choice.freqCells[static_cast<std::size_t>(r)] = fromQString(fgrNucFreq_->item(r, 1)->text());
    choice.iOutgroup = std::max(0, cboOutGroup_->currentIndex());
    choice.outgroupName = fromQString(cboOutGroup_->currentText());
    choice.txtNumResample = fromQString(txtNumResample_->text());
    choice.bOutTree = chkOutTree_->isChecked();
    const DNAMLRunEnd end = RunDNAMLOpt(s, choice, bar1_.get(), bar2_.get());
    if (end == DNAMLRunEnd::BadResampleCount) txtNumResample_->setFocus();
    if (end == DNAMLRunEnd::Done) accept();
}

void frmDNAMLOpt::cmdCancel_Click() {
    DNAMLOptState& s = S();
    s.sReport.clear();
    s.dblFreqAll = {};
    s.dblFreqVar = {};
    s.w.dblFreq = {};
    s.sUserTreeList.clear();
    reject();
}

bool frmDNAMLOpt::ShowAndHandBack(std::string& sOut, QWidget* parent) {
    DNAMLOptState& s = State();
    {
        frmDNAMLOpt window(parent);
        window.exec();
    }
    // What unloading the window clears.
    s.w.dblTTR = 0.0;
    s.lNumUserTree = 0;
    s.tSeqCopy = MLDataSet{};
    s.multSets = MLDataSets{};
    if (s.bDone) sOut = DNAMLOutput(s);
    s.sReport.clear();
    s.dblFreqAll = {};
    s.dblFreqVar = {};
    s.sUserTreeList.clear();
    return s.bDone;
}

bool frmDNAMLOpt::DoDNAML(std::string& sOut, QWidget* parent) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    PrepareDNAMLData(State(), b.sSeq, b.sSeqName, b.lNumSeq, b.lSeqLen, false);
    return ShowAndHandBack(sOut, parent);
}

bool frmDNAMLOpt::DoProtML(std::string& sOut, QWidget* parent) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    PrepareDNAMLData(State(), b.sSeq, b.sSeqName, b.lNumSeq, b.lSeqLen, true);
    return ShowAndHandBack(sOut, parent);
}

bool frmDNAMLOpt::DoDNAMLMult(std::string& sOut, QWidget* parent) {
    PrepareDNAMLMultData(State(), SetsOf(seqio::tMultSet()));
    return ShowAndHandBack(sOut, parent);
}

}  // namespace korvi::phylo
