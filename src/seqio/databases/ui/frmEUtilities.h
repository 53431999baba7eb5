#pragma once
// The progress window of the species look-ups: shown while a look-up runs,
// with the request's state, a bar over the batches and "Cancel".

#include <QDialog>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "seqio/databases/SpeciesLookup.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace korvi::seqio {

class frmEUtilities : public QDialog, private SpeciesLookupView {
    Q_OBJECT
public:
    explicit frmEUtilities(QWidget* parent = nullptr);
    ~frmEUtilities() override;

    // The look-ups of SpeciesLookup, each with this window showing.
    static bool ACCN2TaxID(const std::vector<std::string>& sACCN, std::int32_t lNumACCN,
                           std::vector<std::string>& sTaxID, std::int32_t MaxRetry, const std::string& BadTaxID);
    static bool TaxID2SpName(const std::vector<std::string>& sTaxID, std::int32_t lNumTaxID,
                             std::vector<std::string>& sSpName, std::int32_t MaxRetry, const std::string& BadTaxID);
    static std::optional<bool> ACCN2SpName(const std::string& sFile, std::vector<std::string>& sSpName,
                                           const std::string& LineEnd, std::int32_t& lNumUniqueACCN,
                                           std::int32_t MaxRetry, const std::string& BadTaxID);
    // The one window of the process (its e-mail value lives as long).
    static frmEUtilities& instance();

private:
    void showWindow() override;
    void unloadWindow() override;
    void showWait() override;
    ProgressSink& progress() override;
    void yield() override;
    void reject() override;

    class Bar;
    std::unique_ptr<Bar> bar_;
    std::unique_ptr<TransferSession> session_;
    std::unique_ptr<SpeciesLookup> lookup_;
    bool cancelPressed_ = false;
    QLabel* lblWait_;
    QProgressBar* ProgressBar1_;
    QPushButton* cmdCancel_;
};

}  // namespace korvi::seqio
