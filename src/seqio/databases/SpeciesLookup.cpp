/*
 * Resolves accession numbers to species names through batched web requests. ACCN2TaxID makes two
 * requests per batch, from accession to gi number and from there to taxonomy ID; TaxID2SpName then
 * asks for the names of the distinct IDs, and ACCN2SpName chains both for a file. Batches run
 * through EachBatch, which lets the user stop between or within them, while send repeats a refused
 * request. ACCN2TaxID has to come first on an object, because it fills the sEmail value that
 * TaxID2SpName merely reads.
 */
#include "seqio/databases/SpeciesLookup.h"

#include <algorithm>

#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/NetWorkAPI.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "foundation/Transfer.h"
#include "seqio/databases/NetworkSettings.h"

namespace korvi::seqio {

namespace {

constexpr std::int32_t kBatchSize = 10;

// The identifiers of one batch, joined by `separator`, each percent-encoded.
std::string JoinBatch(const std::vector<std::string>& ids, std::pair<std::int32_t, std::int32_t> batch,
                      const std::string& separator) {
    std::string out;
    // Only the identifiers are encoded, not the separator, so "&id=" can act as real query syntax:
    // 11 and 12 become 11&id=12, with the first id= supplied by the caller.
    for (std::int32_t k = 0; k < batch.second; ++k) out += (k ? separator : "") + PercentEncode(ids[batch.first + k]);
    return out;
}

// Line k of an answer; a missing line is error 9, as the batch expects one per
// entry: the server's answer cannot be read, and Retry sends the batch again.
const std::string& LineOf(const std::vector<std::string>& lines, std::size_t k, const char* source) {
    if (k >= lines.size())
        RaiseError(errnum::SubscriptOutOfRange, source,
                   "The server's answer holds " + std::to_string(lines.size()) + " entries where the batch needs " +
                       std::to_string(k + 1) + " or more.");
    return lines[k];
}

std::string ParseBriefGI(const std::string& line) {
    const auto start = line.find("[gi:");
    const auto end = line.rfind(']');
    // A line ending in [gi:123] gives 123. A line without the tag gives an empty string, which
    // still takes its place so that the batch's entries stay aligned; the last test keeps the
    // length from going negative.
    if (start == std::string::npos || end == std::string::npos || end < start + 4) return {};
    return line.substr(start + 4, end - start - 4);
}

std::vector<std::string> ParseLinkTaxID(const std::string& answer, std::int32_t count, const std::string& BadTaxID) {
    const std::vector<std::string> pieces = SplitAt(answer, "nuccore<");
    std::vector<std::string> ids;
    // Piece 0 is the text before the first "nuccore<", so entry k of the batch is found in piece
    // k, counted from 1.
    for (std::int32_t k = 1; k <= count; ++k) {
        const std::string& piece = LineOf(pieces, static_cast<std::size_t>(k), "ParseLinkTaxID");
        const auto taxonomy = piece.find("taxonomy");
        // The search starts past the word taxonomy and what closes its tag, so the Id> found is
        // the linked one: <Id>9606</Id> gives 9606. A start beyond the end of the piece simply
        // finds nothing, and the entry becomes BadTaxID.
        const auto id = taxonomy == std::string::npos ? std::string::npos : piece.find("Id>", taxonomy + 10);
        if (id == std::string::npos) {
            ids.push_back(BadTaxID);
            continue;
        }
        ids.push_back(piece.substr(id + 3, piece.find('<', id + 3) - id - 3));
    }
    return ids;
}

// Runs each batch under the error box; false when a batch was aborted or stopped.
bool EachBatch(const std::vector<std::pair<std::int32_t, std::int32_t>>& batches, ProgressSink& progress,
               const std::function<void(std::pair<std::int32_t, std::int32_t>)>& work) {
    progress.setRange(0, static_cast<double>(batches.size()));
    GuardOptions quiet;
    quiet.quietCancel = true;
    for (std::size_t b = 0; b < batches.size(); ++b) {
        const StepResult step = GuardStep([&] { work(batches[b]); }, quiet);
        // Any other result moves on to the next batch, so a batch that failed without being
        // aborted leaves its entries at their fallback values.
        if (step == StepResult::Aborted || step == StepResult::Cancelled) return false;
        progress.setValue(static_cast<double>(b));
    }
    return true;
}

}  // namespace

std::vector<std::pair<std::int32_t, std::int32_t>> LookupBatches(std::int32_t n) {
    std::vector<std::pair<std::int32_t, std::int32_t>> batches;
    // For n = 23 this gives (0, 10), (10, 10) and (20, 3); for n = 0 there are no batches and no
    // requests.
    for (std::int32_t first = 0; first < n; first += kBatchSize)
        batches.emplace_back(first, std::min(kBatchSize, n - first));
    return batches;
}

std::string BuildEmailValue() {
    const std::string hostName = GetLocalHostName();
    std::string address;
    const bool found = GetHostIP(hostName, address);
    // An address text containing "Error" counts as no address, and the host name is used instead.
    const bool isAddress = found && address.find("Error") == std::string::npos;
    return GetLoginUserName() + "@" + (isAddress ? address : hostName);
}

std::optional<std::string> SpeciesLookup::send(const std::string& url, std::int32_t MaxRetry, bool needText) {
    // MaxRetry counts all attempts, not just repeats: 3 means at most three requests, and 0 or
    // less still sends one.
    for (std::int32_t sent = 1;; ++sent) {
        TransferResult answer = session_.fetch(url);
        // Raised instead of returned, so that a cancel leaves the batch at once and is not taken
        // for a refused answer worth another attempt.
        if (answer.outcome == TransferOutcome::Cancelled) RaiseError(errnum::DialogCancelled, "SpeciesLookup");
        // A transfer can succeed and still deliver an error text, so the body is searched too. An
        // empty body is refused only when needText is set.
        const bool accepted = answer.ok() && answer.body.find("unavailable") == std::string::npos &&
                              answer.body.find("Error") == std::string::npos && (!needText || !answer.body.empty());
        if (accepted) return std::move(answer.body);
        if (sent >= MaxRetry) return std::nullopt;
        view_.yield();
    }
}

bool SpeciesLookup::ACCN2TaxID(const std::vector<std::string>& sACCN, std::int32_t lNumACCN,
                               std::vector<std::string>& sTaxID, std::int32_t MaxRetry, const std::string& BadTaxID) {
    // Results gather in a local list and reach sTaxID only after all batches have run, so a
    // stopped run leaves the caller's list as it was.
    std::vector<std::string> out(static_cast<std::size_t>(lNumACCN), BadTaxID);
    view_.showWindow();
    const auto batches = LookupBatches(lNumACCN);
    sEmail = PercentEncode(BuildEmailValue());
    view_.showWait();
    const std::string& base = networkSettings().eutilsBaseURL;
    const bool ran = EachBatch(batches, view_.progress(), [&](std::pair<std::int32_t, std::int32_t> batch) {
        // A batch can be run again after an error, so its entries are reset first and nothing from
        // the earlier attempt remains.
        std::fill(out.begin() + batch.first, out.begin() + batch.first + batch.second, BadTaxID);
        const std::optional<std::string> brief =
            send(base + "efetch.fcgi?db=nuccore&id=" + JoinBatch(sACCN, batch, ",") +
                     "&rettype=brief&retmode=text&email=" + sEmail,
                 MaxRetry, false);
        // Used-up attempts are not an error: the batch keeps BadTaxID and the next one follows.
        if (!brief) return;
        const std::vector<std::string> lines = SplitAt(*brief, "\n");
        std::vector<std::string> gis;
        for (std::int32_t k = 0; k < batch.second; ++k) gis.push_back(ParseBriefGI(LineOf(lines, k, "ParseBriefGI")));
        // The gis list holds this batch alone, hence the start at 0. Repeating id= for each entry
        // makes the service answer with a separate link set per identifier, which ParseLinkTaxID
        // needs to match pieces to entries; a comma list would merge them.
        const std::optional<std::string> links =
            send(base + "elink.fcgi?dbfrom=nuccore&id=" + JoinBatch(gis, {0, batch.second}, "&id=") +
                     "&db=taxonomy&email=" + sEmail,
                 MaxRetry, true);
        if (!links) return;
        const std::vector<std::string> ids = ParseLinkTaxID(*links, batch.second, BadTaxID);
        std::copy(ids.begin(), ids.end(), out.begin() + batch.first);
    });
    view_.progress().setValue(0);
    if (!ran) {
        view_.unloadWindow();
        return false;
    }
    sTaxID = std::move(out);
    view_.unloadWindow();
    return true;
}

bool SpeciesLookup::TaxID2SpName(const std::vector<std::string>& sTaxID, std::int32_t lNumTaxID,
                                 std::vector<std::string>& sSpName, std::int32_t MaxRetry,
                                 const std::string& BadTaxID) {
    view_.showWindow();
    // Sorting and removing repeats means one query entry per distinct ID, and the binary search
    // further down depends on the same order.
    std::vector<std::string> unique(sTaxID.begin(), sTaxID.begin() + lNumTaxID);
    std::sort(unique.begin(), unique.end());
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
    // Drops BadTaxID where it sorts last; accessions that carry it then miss in the search below
    // and get "Unknown". If it is the only entry, the list stays as it is.
    auto kept = unique.end();
    while (kept != unique.begin() && *(kept - 1) == BadTaxID) --kept;
    if (kept != unique.begin()) unique.erase(kept, unique.end());

    // Runs parallel to unique, index for index, so a batch's positions are valid in both.
    std::vector<std::string> names(unique.size(), "Unknown");
    const std::string& base = networkSettings().eutilsBaseURL;
    const bool ran = EachBatch(LookupBatches(static_cast<std::int32_t>(unique.size())), view_.progress(),
                               [&](std::pair<std::int32_t, std::int32_t> batch) {
                                   std::fill(names.begin() + batch.first,
                                             names.begin() + batch.first + batch.second, "Unknown");
                                   const std::optional<std::string> answer =
                                       send(base + "efetch.fcgi?db=taxonomy&id=" + JoinBatch(unique, batch, ",") +
                                                "&report=brief&mode=text&email=" + sEmail,
                                            MaxRetry, false);
                                   if (!answer) return;
                                   const std::vector<std::string> lines = SplitAt(*answer, "\n");
                                   for (std::int32_t k = 0; k < batch.second; ++k) {
                                       std::string line = LineOf(lines, k, "TaxID2SpName");
                                       // The answer is split at the line feed alone, so a carriage
                                       // return may be left at the end of the name.
                                       if (!line.empty() && line.back() == '\r') line.pop_back();
                                       names[batch.first + k] = line.find("Error") != std::string::npos ? "Unknown" : line;
                                   }
                               });
    if (!ran) {
        view_.unloadWindow();
        return false;
    }
    // Spreads the names back over the original list, repeats included: IDs 9, 7, 9 were queried as
    // 7, 9, and both 9s get the same name. sSpName is written only here, so a stopped run leaves
    // it unchanged.
    for (std::int32_t i = 0; i < lNumTaxID; ++i) {
        const auto at = std::lower_bound(unique.begin(), unique.end(), sTaxID[i]);
        sSpName[i] = (at != unique.end() && *at == sTaxID[i]) ? names[at - unique.begin()] : "Unknown";
    }
    view_.progress().setValue(0);
    view_.unloadWindow();
    return true;
}

std::optional<bool> SpeciesLookup::ACCN2SpName(const std::string& sFile, std::vector<std::string>& sSpName,
                                               const std::string& LineEnd, std::int32_t& lNumUniqueACCN,
                                               std::int32_t MaxRetry, const std::string& BadTaxID) {
    const std::vector<std::string> lines = SplitAt(GetFileTextOrRaise(sFile), LineEnd);
    std::size_t count = lines.size();
    while (count > 1 && TrimBlanks(lines[count - 1]).empty()) --count;
    // The loop above stops at one line, so a file with nothing but blanks is caught here and
    // yields no accessions.
    if (count == 1 && TrimBlanks(lines[0]).empty()) count = 0;
    std::vector<std::string> unique;
    for (std::size_t j = 0; j < count; ++j) {
        // Compares with the previous kept line only: A, A, B, A gives A, B, A, and sSpName follows
        // that order.
        if (unique.empty() || lines[j] != unique.back()) unique.push_back(lines[j]);
    }
    const auto n = static_cast<std::int32_t>(unique.size());
    // Sized beforehand because TaxID2SpName assigns by index and does not grow the list.
    sSpName.assign(unique.size(), std::string());
    std::vector<std::string> taxIDs;
    if (!ACCN2TaxID(unique, n, taxIDs, MaxRetry, BadTaxID)) return std::nullopt;
    const bool named = TaxID2SpName(taxIDs, n, sSpName, MaxRetry, BadTaxID);
    // Set even when the second stage was stopped, but not when the first was, since that returns
    // earlier.
    lNumUniqueACCN = n;
    return named;
}

}  // namespace korvi::seqio
