/*
 * Puts a small progress window around the species look-ups, which run in one shared SpeciesLookup.
 * The static entry points forward to the single instance, and that instance is also the view the
 * look-up is given for showing, hiding and progress. While a request runs, the session's keepGoing
 * callback pumps the event loop, so a click on "Cancel" is noticed and sets a flag that stops the
 * transfer. The progress sink reports the same flag, and showWindow clears it for the next run.
 */
#include "seqio/databases/ui/frmEUtilities.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/Host.h"
#include "foundation/Transfer.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"
#include "seqio/databases/NetworkSettings.h"
#include "seqio/databases/StateTexts.h"

namespace korvi::seqio {

using namespace korvi::named;

// Passes progress to the window's bar and reports the cancel flag back. It holds just a reference
// to the window, so it can be built before the bar widget exists but must not be used until then.
class frmEUtilities::Bar : public ProgressSink {
public:
    explicit Bar(frmEUtilities& owner) : owner_(owner) {}
    void setRange(double minimum, double maximum) override {
        owner_.ProgressBar1_->setRange(static_cast<int>(minimum), static_cast<int>(maximum));
    }
    void setValue(double value) override { owner_.ProgressBar1_->setValue(static_cast<int>(value)); }
    bool cancelRequested() override { return owner_.cancelPressed_; }

private:
    frmEUtilities& owner_;
};

frmEUtilities::frmEUtilities(QWidget* parent) : QDialog(parent), bar_(std::make_unique<Bar>(*this)) {
    setObjectName("frmEUtilities");
    setWindowTitle("Entrez options");
    auto* outer = new QVBoxLayout(this);
    lblWait_ = Label("lblWait", "Contacting Entrez ......", this);
    lblWait_->setStyleSheet("color: red; border: 1px solid gray; font-family: 'Times New Roman'; font-size: 9pt");
    lblWait_->hide();
    ProgressBar1_ = Named(new QProgressBar(this), "ProgressBar1");
    cmdCancel_ = Button("cmdCancel", "Cancel", this);
    outer->addWidget(lblWait_);
    outer->addWidget(ProgressBar1_);
    outer->addWidget(cmdCancel_, 0, Qt::AlignRight);
    setMinimumWidth(360);
    connect(cmdCancel_, &QPushButton::clicked, this, [this] { cancelPressed_ = true; });

    TransferOptions options;
    // Read once, when the window is built; instance() keeps that window, so a later change of the
    // setting does not reach this session.
    options.timeoutSeconds = networkSettings().timeoutSeconds;
    options.onState = [this](TransferState state) {
        lblWait_->setText(toQString(state == TransferState::Error
                                        ? std::string("An error occurred in communicating with the host computer......")
                                        : StateText(state)));
    };
    options.keepGoing = [this] {
        // Without this the click on "Cancel" would stay queued until the request had ended.
        QApplication::processEvents();
        return !cancelPressed_;
    };
    session_ = std::make_unique<TransferSession>(std::move(options));
    // The look-up is handed the session by dereferencing session_, so the session has to be made
    // first.
    lookup_ = std::make_unique<SpeciesLookup>(static_cast<SpeciesLookupView&>(*this), *session_);
}

// Defined here because unique_ptr needs the complete Bar to delete it, and the header only
// declares that class.
frmEUtilities::~frmEUtilities() = default;

frmEUtilities& frmEUtilities::instance() {
    // The first call builds a widget, so QApplication must already exist.
    static frmEUtilities* window = new frmEUtilities;  // lives as long as the process
    return *window;
}

bool frmEUtilities::ACCN2TaxID(const std::vector<std::string>& sACCN, std::int32_t lNumACCN,
                               std::vector<std::string>& sTaxID, std::int32_t MaxRetry, const std::string& BadTaxID) {
    return instance().lookup_->ACCN2TaxID(sACCN, lNumACCN, sTaxID, MaxRetry, BadTaxID);
}

bool frmEUtilities::TaxID2SpName(const std::vector<std::string>& sTaxID, std::int32_t lNumTaxID,
                                 std::vector<std::string>& sSpName, std::int32_t MaxRetry,
                                 const std::string& BadTaxID) {
    return instance().lookup_->TaxID2SpName(sTaxID, lNumTaxID, sSpName, MaxRetry, BadTaxID);
}

std::optional<bool> frmEUtilities::ACCN2SpName(const std::string& sFile, std::vector<std::string>& sSpName,
                                               const std::string& LineEnd, std::int32_t& lNumUniqueACCN,
                                               std::int32_t MaxRetry, const std::string& BadTaxID) {
    return instance().lookup_->ACCN2SpName(sFile, sSpName, LineEnd, lNumUniqueACCN, MaxRetry, BadTaxID);
}

void frmEUtilities::showWindow() {
    // A cancel left over from the last look-up would otherwise stop this one at the first
    // keepGoing call.
    cancelPressed_ = false;
    lblWait_->hide();
    show();
}

void frmEUtilities::unloadWindow() {
    session_->close();
    hide();
}

void frmEUtilities::showWait() { lblWait_->show(); }

ProgressSink& frmEUtilities::progress() { return *bar_; }

void frmEUtilities::yield() { QApplication::processEvents(); }

// Escape and the close box come here. They only ask for a stop; the window stays up until
// unloadWindow hides it.
void frmEUtilities::reject() { cancelPressed_ = true; }

}  // namespace korvi::seqio
