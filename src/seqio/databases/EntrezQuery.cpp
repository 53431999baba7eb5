/*
 * Fetches sequence records from the Entrez web services and keeps the last good answer in one
 * shared object. RunEntrezQuery is the main path: a general search goes through esearch, whose XML
 * ParseIdList turns into an identifier list, while a typed list goes through ExpandUIDRanges; both
 * end in one efetch address. Gene records take a further step, where GeneRecordsToFASTA fetches
 * the sequences they point to. The text is stored for EntrezRetrieved only after it looks like the
 * format asked for.
 */
#include "seqio/databases/EntrezQuery.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "foundation/Transfer.h"
#include "seqio/databases/NetworkSettings.h"

namespace korvi::seqio {

namespace {

// Only the flag is cleared; text from an earlier retrieval stays in the object, so bRetrieved has
// to be looked at before sRetrievedText.
void NoSequence() {
    EntrezRetrieved().bRetrieved = false;
    Inform("No sequence has been retrieved.");
}

bool AllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// A number of a range item: digits only, within 32 bits.
long RangeNumber(const std::string& text, const std::string& item) {
    // At most nine digits keep the value at 999999999 or below, which fits a 32-bit long, so stol
    // cannot overflow; an empty string is refused too.
    if (!AllDigits(text) || text.size() > 9)
        Refuse(errnum::TypeMismatch, "ExpandUIDRanges", "The range " + item + " does not end in numbers.");
    return std::stol(text);
}

// Writes a range out; `room` is how many more identifiers the list may take.
std::string ExpandRange(const std::string& item, long& room) {
    const auto dash = item.find('-');
    const std::string first = TrimBlanks(item.substr(0, dash));
    const std::string last = TrimBlanks(item.substr(dash + 1));
    std::size_t digit = 1;
    while (digit < first.size() && !std::isdigit(static_cast<unsigned char>(first[digit]))) ++digit;
    if (digit >= first.size()) return first + "," + last;
    // For "U101-U104" the prefix is "U", start is 101 and end is 104, and the result is
    // "U101,U102,U103,U104". The last identifier is cut at the same position as the first, so
    // "U101-5" leaves no digits and is refused.
    const std::string prefix = first.substr(0, digit);
    const long start = RangeNumber(first.substr(digit), item);
    const long end = RangeNumber(last.size() > digit ? last.substr(digit) : std::string(), item);
    // Only the identifiers between the two ends are counted, for "U101-U104" 104 - 101 - 1 = 2,
    // and the test comes before the loop so that a huge range builds no string. The lower bound of
    // zero keeps a reversed range from giving room back.
    room -= std::max(0L, end - start - 1);
    if (room < 0)
        Refuse(errnum::InvalidCall, "ExpandUIDRanges",
               "The ranges hold more than " + std::to_string(kMaxRangeIds) + " identifiers. Please ask for fewer.");
    std::string out = first + ",";
    for (long n = start + 1; n < end; ++n) out += prefix + std::to_string(n) + ",";
    return out + last;
}

// The answer to one request, or nothing after telling the user why.
std::optional<std::string> Fetch(TransferSession& session, const std::string& url) {
    TransferResult answer = session.fetch(url);
    if (answer.ok()) return std::move(answer.body);
    if (answer.outcome != TransferOutcome::Cancelled)
        Inform("The host has rejected this operation. Make sure that you have permission for this operation.\r\n\r\n" +
               answer.message);
    return std::nullopt;
}

// Line and column (from 1) of a byte offset, and the text of that line.
void PlaceOf(const std::string& text, std::ptrdiff_t offset, long& line, long& column, std::string& source) {
    const auto at = static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(offset, 0, text.size()));
    line = 1 + static_cast<long>(std::count(text.begin(), text.begin() + at, '\n'));
    const auto lineStart = text.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t begin = (lineStart == std::string::npos || at == 0) ? 0 : lineStart + 1;
    column = static_cast<long>(at - begin) + 1;
    source = text.substr(begin, text.find('\n', begin) - begin);
    if (!source.empty() && source.back() == '\r') source.pop_back();
}

bool HoldsFASTA(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    return first != std::string::npos && text[first] == '>';
}

}  // namespace

EntrezRetrieval& EntrezRetrieved() {
    static EntrezRetrieval retrieved;
    return retrieved;
}

// sTerm itself is changed: runs of blanks shrink to one in the caller's string. "Homo
// sapiens,mouse" gives "Homo+sapiens+OR+mouse", so a comma asks for either side.
std::string EncodeSearchTerm(std::string& sTerm) {
    while (sTerm.find("  ") != std::string::npos) sTerm = ReplaceAll(sTerm, "  ", " ");
    std::string out;
    for (const char c : sTerm) {
        if (c == ' ') {
            out += '+';
        } else if (c == ',') {
            out += "+OR+";
        } else {
            out += PercentEncode(std::string(1, c), "[]");
        }
    }
    return out;
}

// True means that the XML could be read, not that anything was found. Without an IdList neither
// output is written, so the caller must start its count at zero.
bool ParseIdList(const std::string& sXML, std::string& sIDs, std::int32_t& lNumID) {
    pugi::xml_document doc;
    // Default parsing: a DOCTYPE is skipped, only the five predefined entities
    // are expanded, nothing outside the text is read.
    const pugi::xml_parse_result parsed = doc.load_buffer(sXML.data(), sXML.size());
    if (!parsed) {
        long line = 0;
        long column = 0;
        std::string source;
        PlaceOf(sXML, parsed.offset, line, column, source);
        host().message("Parse Error line " + std::to_string(line) + ", character " + std::to_string(column) +
                       "\r\n" + source);
        return false;
    }
    const pugi::xml_node list = doc.document_element().child("IdList");
    if (!list) return true;
    std::int32_t count = 0;
    std::string joined;
    for (const pugi::xml_node id : list.children()) {
        if (id.type() != pugi::node_element) continue;
        joined += (count ? "," : "") + TrimWhiteSpace(id.child_value());
        ++count;
    }
    lNumID = count;
    if (count > 0) sIDs = joined;
    return true;
}

std::string ExpandUIDRanges(const std::string& sUIDs) {
    std::string out;
    bool firstItem = true;
    // The room runs across the whole list, so several ranges together share the one limit.
    long room = kMaxRangeIds;
    for (const std::string& raw : SplitAt(sUIDs, ",")) {
        const std::string item = TrimBlanks(raw);
        out += (firstItem ? "" : ",") + (item.find('-') == std::string::npos ? item : ExpandRange(item, room));
        firstItem = false;
    }
    return out;
}

bool RunEntrezQuery(const EntrezRequest& request, bool bFormURLOnly, std::string& sURL, TransferSession& session,
                    EntrezView& view) {
    // A copy is needed because EncodeSearchTerm alters its argument and the identifiers found
    // later replace the term.
    std::string sTerm = request.term;
    if (TrimBlanks(sTerm).empty()) {
        view.markTermMissing();
        return false;
    }
    const std::string& base = networkSettings().eutilsBaseURL;
    const std::string db = PercentEncode(request.db);
    if (request.generalSearch) {
        // The most hits asked for is read whole, before anything is sent.
        const std::int32_t dispMax = RequireTypedWhole(request.dispMax, "Maximum number of sequences", 1, 999999999);
        // The service's key for the most hits is retmax.
        const std::string search = base + "esearch.fcgi?db=" + db + "&term=" + EncodeSearchTerm(sTerm) +
                                   "&retmax=" + std::to_string(dispMax);
        view.showWait("Please be patient ......");
        const std::optional<std::string> answer = Fetch(session, search);
        if (!answer) return false;
        std::string ids;
        std::int32_t count = 0;
        if (!ParseIdList(*answer, ids, count)) return false;
        if (count == 0) {
            NoSequence();
            return false;
        }
        sTerm = ids;
    } else {
        sTerm = ExpandUIDRanges(sTerm);
    }
    sURL = base + "efetch.fcgi?db=" + db + "&id=" + PercentEncode(RemoveString(sTerm, " "), ",") +
           "&rettype=" + PercentEncode(request.docType);
    // With bFormURLOnly the fetch is left out, but a general search has already been sent by now,
    // since the address needs its identifiers.
    if (bFormURLOnly) return true;

    view.disableRetrieve();
    std::optional<std::string> fetched = Fetch(session, sURL);
    view.showWait("Please be patient ......");
    if (!fetched) return false;
    std::string sText = std::move(*fetched);
    // Gene text is replaced before the format test, which then judges the fetched sequences and
    // not the gene records.
    if (request.db == "gene") sText = GeneRecordsToFASTA(sText, session);

    const std::string type = UpperAscii(request.docType);
    EntrezRetrieval& result = EntrezRetrieved();
    if (type == "GENBANK" || type == "GB") {
        if (sText.find("LOCUS") == std::string::npos) {
            NoSequence();
            return false;
        }
        result.bRetrievedIsFASTA = false;
    } else if (type == "FASTA") {
        if (!HoldsFASTA(sText)) {
            NoSequence();
            return false;
        }
        result.bRetrievedIsFASTA = true;
    } else {
        host().message("Not yet implemented. Let me know if you need it badly.");
        return false;
    }
    // Reached only by text that passed its test, so a failed run does not overwrite
    // sRetrievedText.
    result.sRetrievedText = std::move(sText);
    result.bRetrieved = true;
    return true;
}

std::string GeneRecordsToFASTA(const std::string& sText, TransferSession& session) {
    std::string text = sText;
    const std::string lineBreak = DetectLineBreak(text);
    const std::vector<std::string> parts = SplitAt(text, "Annotation:");
    if (parts.size() < 2) return sText;
    std::string out;
    for (std::size_t k = 1; k < parts.size(); ++k) {
        const std::string& part = parts[k];
        const auto pos = part.find("NC_");
        if (pos == std::string::npos) continue;
        const auto end = part.find(lineBreak, pos + 10);
        std::string line = part.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (!line.empty()) line.pop_back();  // the closing parenthesis
        const auto blank = line.find(' ');
        if (blank == std::string::npos) continue;
        const std::string accession = line.substr(0, blank);
        // From "NC_000001.11 (100..200, complement" the accession is the text before the blank;
        // blank + 2 skips the blank and the parenthesis, ".." becomes "&to=", and the cut at the
        // comma leaves "&from=100&to=200".
        std::string range = "&from=" + ReplaceAll(line.substr(std::min(blank + 2, line.size())), "..", "&to=");
        range = range.substr(0, range.find(','));
        const std::string url = networkSettings().nuccoreViewerURL + PercentEncode(accession) +
                                "?report=fasta&log$=seqview&format=text" + PercentEncode(range, "&=") +
                                "&strand=true";
        // A failed request adds nothing to the result, and the loop goes on with the remaining
        // records.
        if (const std::optional<std::string> answer = Fetch(session, url)) out += *answer;
    }
    return out;
}

}  // namespace korvi::seqio
