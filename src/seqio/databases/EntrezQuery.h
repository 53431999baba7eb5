#pragma once
// Fetching sequence records from the retrieval service: by listed
// identifiers, or by a search whose hits are then fetched. The window of this
// road gathers the request; everything it does with the network is here.

#include <cstdint>
#include <string>

namespace korvi {
class TransferSession;
}

namespace korvi::seqio {

// What the retrieval window leaves for the command that showed it.
struct EntrezRetrieval {
    bool bRetrieved = false;
    bool bRetrievedIsFASTA = false;
    std::string sRetrievedText;
};
EntrezRetrieval& EntrezRetrieved();

// The search text as a query value: runs of blanks in sTerm become one blank
// (in place); in the result a blank is "+", a comma "+OR+", letters, digits,
// "-._~[]" stay and every other byte is %XX.
std::string EncodeSearchTerm(std::string& sTerm);

// The identifiers of a search answer joined by "," into sIDs, their number
// in lNumID. False after an answer that is not XML (the parse message was
// shown, sIDs and lNumID untouched). Nothing outside the text is ever loaded.
bool ParseIdList(const std::string& sXML, std::string& sIDs, std::int32_t& lNumID);

// The identifier list with ranges written out: "AB100-AB103" gives
// "AB100,AB101,AB102,AB103". Ranges that add more than kMaxRangeIds
// identifiers in all raise error 5; a range whose numbers are not numbers
// raises error 13.
std::string ExpandUIDRanges(const std::string& sUIDs);
inline constexpr long kMaxRangeIds = 10000;

// The request the window gathered.
struct EntrezRequest {
    std::string term;
    std::string db = "nuccore";
    std::string docType = "GB";
    std::string dispMax = "100";
    bool generalSearch = false;
};

// What the query needs of its window.
class EntrezView {
public:
    virtual ~EntrezView() = default;
    virtual void showWait(const std::string& text) = 0;
    // The term box is empty: the window marks its help text.
    virtual void markTermMissing() = 0;
    virtual void disableRetrieve() = 0;
};

// Forms the fetch address (after the search, for a general search) into
// sURL; without bFormURLOnly fetches it and stores the records in
// EntrezRetrieved(). False when it stopped early (the user was told why).
bool RunEntrezQuery(const EntrezRequest& request, bool bFormURLOnly, std::string& sURL, TransferSession& session,
                    EntrezView& view);

// The efetch answer of the gene database turned into the FASTA texts of the
// genomic ranges its "Annotation:" lines name, fetched from the record
// viewer; the answer as it came when it names none.
std::string GeneRecordsToFASTA(const std::string& sText, TransferSession& session);

}  // namespace korvi::seqio
