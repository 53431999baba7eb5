#pragma once
// Accession numbers to taxonomy identifiers to species names through the
// retrieval service, in batches of 10 identifiers, each request repeated a
// limited number of times when the answer reports a problem.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvi {
class ProgressSink;
class TransferSession;
}

namespace korvi::seqio {

// What the look-ups need of their progress window.
class SpeciesLookupView {
public:
    virtual ~SpeciesLookupView() = default;
    virtual void showWindow() = 0;
    virtual void unloadWindow() = 0;
    virtual void showWait() = 0;
    virtual ProgressSink& progress() = 0;
    // Lets pending window events run between two attempts of a request.
    virtual void yield() = 0;
};

// The batches of a list of n: (first entry, entry count), 10 at most each.
std::vector<std::pair<std::int32_t, std::int32_t>> LookupBatches(std::int32_t n);

// The contact value sent with every request: the login name, "@", and the
// local host's address (the host name when it has none).
std::string BuildEmailValue();

class SpeciesLookup {
public:
    SpeciesLookup(SpeciesLookupView& view, TransferSession& session) : view_(view), session_(session) {}

    // sTaxID gets lNumACCN entries: the taxonomy id of each accession, or
    // BadTaxID. False when the user stopped or aborted it.
    bool ACCN2TaxID(const std::vector<std::string>& sACCN, std::int32_t lNumACCN, std::vector<std::string>& sTaxID,
                    std::int32_t MaxRetry, const std::string& BadTaxID);
    // Entries 0 .. lNumTaxID - 1 of sSpName (sized by the caller) get the
    // species name of each id, or "Unknown".
    bool TaxID2SpName(const std::vector<std::string>& sTaxID, std::int32_t lNumTaxID,
                      std::vector<std::string>& sSpName, std::int32_t MaxRetry, const std::string& BadTaxID);
    // Both stages on the accessions of a file (one per LineEnd-separated
    // line, adjacent repeats dropped): nothing when the first stage was
    // stopped, otherwise the result of the second.
    std::optional<bool> ACCN2SpName(const std::string& sFile, std::vector<std::string>& sSpName,
                                    const std::string& LineEnd, std::int32_t& lNumUniqueACCN, std::int32_t MaxRetry,
                                    const std::string& BadTaxID);

    // Kept from the accession stage for later requests of the same window.
    std::string sEmail;

private:
    std::optional<std::string> send(const std::string& url, std::int32_t MaxRetry, bool needText);

    SpeciesLookupView& view_;
    TransferSession& session_;
};

}  // namespace korvi::seqio
