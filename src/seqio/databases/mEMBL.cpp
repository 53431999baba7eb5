/*
 * Reads EMBL text by cutting it into entries at the ID lines, then returns either whole sequences
 * or the coding sequences spliced out of them. ReadEMBL settles that choice with the user first,
 * parses, and empties the input text before it fills the output. For coding sequences the
 * annotation of an entry is walked feature by feature, and each readable location is applied to
 * that entry's own letters. Sequences and names travel in two parallel vectors that are appended
 * to together.
 */
#include "seqio/databases/mEMBL.h"

#include <cmath>
#include <cstdlib>

#include "foundation/CharFilters.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/StrUtil.h"
#include "seqio/databases/GBLocation.h"
#include "seqio/databases/GBLocus.h"
#include "seqio/databases/GBSplice.h"

namespace korvi::seqio {

namespace {

// The blank at the end keeps the match to the whole key, so a longer key that begins with CDS is
// not taken.
constexpr std::string_view kCDSKey = "FT   CDS ";

// join(complement(a),complement(b)) reads as complement(join(b,a)): both
// give the reverse complements of a and b in the order listed.
std::string JoinOfComplements(const std::string& location) {
    // Blanks are dropped first so that the prefix and bracket tests see a compact form:
    // join(complement(1..5),complement(8..9)) becomes complement(join(8..9,1..5)).
    std::string compact;
    for (char c : location)
        if (c != ' ') compact += c;
    if (compact.rfind("join(", 0) != 0 || compact.back() != ')') return location;
    const std::vector<std::string> parts = SplitAt(compact.substr(5, compact.size() - 6), ",");
    std::string reversed;
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        // One part that is not a plain complement(...) sends the location back unchanged. A join
        // nested inside a part is cut at its inner comma and so ends here too.
        if (part->rfind("complement(", 0) != 0 || part->back() != ')') return location;
        if (!reversed.empty()) reversed += ',';
        reversed += part->substr(11, part->size() - 12);
    }
    return "complement(join(" + reversed + "))";
}

// Cancel, text that is not a number and numbers other than 1 give false, which means whole
// sequences. The whole trimmed text has to parse, so "1.0" counts as 1 and "1x" does not.
bool AskForCDS() {
    InputBoxRequest request;
    request.prompt = "You may extract coding sequences (CDSs) only or the whole sequence. Enter 1 for CDS and 2 for "
                     "whole sequence.";
    request.title = "Input";
    request.defaultText = "1";
    const std::optional<std::string> answer = host().inputBox(request);
    if (!answer) return false;
    const std::string trimmed = TrimBlanks(*answer);
    char* end = nullptr;
    const double value = std::strtod(trimmed.c_str(), &end);
    return end != trimmed.c_str() && *end == '\0' && value == 1.0;
}

}  // namespace

std::vector<EMBLEntry> ParseEMBLEntries(const std::string& sText, const std::string& sLB) {
    std::vector<EMBLEntry> entries;
    const std::string lb = sLB.empty() ? "\n" : sLB;
    std::size_t start = FindAtLineStart(sText, "ID   ", 0);
    while (start != std::string::npos) {
        // The search includes the line break, so next points at the break before the following ID
        // line; this entry keeps that break and the next start skips it.
        std::size_t next = sText.find(lb + "ID   ", start + 1);
        const std::size_t end = next == std::string::npos ? sText.size() : next + lb.size();
        const std::string_view entry(sText.data() + start, end - start);
        EMBLEntry e;
        const std::size_t nameStart = entry.find_first_not_of(' ', 2);
        std::size_t nameEnd = nameStart == std::string::npos ? entry.size() : entry.find_first_of(" ;" + lb, nameStart);
        if (nameEnd == std::string::npos) nameEnd = entry.size();
        if (nameStart != std::string::npos) e.sName = std::string(entry.substr(nameStart, nameEnd - nameStart));
        const std::size_t sq = entry.find(lb + "SQ");
        const std::size_t annotStart = std::min(entry.find(lb), entry.size());
        const std::size_t annotEnd = sq == std::string::npos ? entry.size() : sq;
        // The length runs through the break before SQ, so the last annotation line keeps its end:
        // with a one-character break, annotStart 6 and annotEnd 11 give the 5 characters from
        // offset 7.
        if (annotEnd > annotStart) e.sAnnot = std::string(entry.substr(annotStart + lb.size(), annotEnd - annotStart));
        if (sq != std::string::npos) {
            // Starting past the break before SQ finds the end of the SQ line itself, so the text
            // of that line stays out of the sequence.
            const std::size_t seqStart = std::min(entry.find(lb, sq + lb.size()), entry.size());
            std::size_t seqEnd = entry.find(lb + "//", seqStart);
            if (seqEnd == std::string::npos) seqEnd = entry.size();
            std::string letters = CleanSeqText(entry.substr(seqStart, seqEnd - seqStart));
            std::erase(letters, '/');
            e.sSeq = std::move(letters);
        }
        entries.push_back(std::move(e));
        start = next == std::string::npos ? next : next + lb.size();
    }
    return entries;
}

void ExtractEMBLCDS(const EMBLEntry& entry, std::vector<std::string>& sSeqOut, std::vector<std::string>& sNameOut) {
    const std::string& annot = entry.sAnnot;
    SeqBuffer found;
    std::string notes;
    int ordinal = 0;
    for (std::size_t key = FindAtLineStart(annot, kCDSKey, 0); key != std::string::npos;
         key = FindAtLineStart(annot, kCDSKey, key + 1)) {
        // Counted before the location is judged, so a skipped feature still uses up its number: if
        // the second of three is unreadable, the third is still "_CDS3".
        ++ordinal;
        std::size_t next = 0;
        const std::size_t location = std::min(key + kLocationColumn, annot.size());
        const std::string text = CollectLocationText(annot, location, kEMBLIndent, next);
        std::size_t end = next;
        const auto qualifiers = ReadQualifiers(annot, next, kEMBLIndent, end);
        GBFeature feature;
        if (!ParseLocationText(JoinOfComplements(text), feature)) continue;
        std::string name;
        // The wanted names form the outer loop, so a gene wins over a locus_tag listed before it;
        // the first value that is not empty is kept.
        for (std::string_view wanted : {"gene", "locus_tag"})
            for (const auto& [qualifier, value] : qualifiers)
                if (name.empty() && qualifier == wanted) name = value;
        feature.sID = name.empty() ? entry.sName + "_CDS" + std::to_string(ordinal) : name;
        SpliceFeature(feature, entry.sSeq, found, false, notes);
    }
    sSeqOut.insert(sSeqOut.end(), found.sSeq.begin(), found.sSeq.end());
    sNameOut.insert(sNameOut.end(), found.sSeqName.begin(), found.sSeqName.end());
}

bool ReadEMBL(std::string& sText, std::vector<std::string>& sSeq, std::vector<std::string>& sSeqName,
              std::int32_t& lNumSeq, std::int32_t& lSeqLen, ProgressSink& oProgress) {
    const std::string lb = DetectLineBreak(sText);
    // The text is searched first, so the user is not asked when no CDS feature is found.
    const bool cds = sText.find("FT   CDS") != std::string::npos && AskForCDS();
    std::vector<EMBLEntry> entries = ParseEMBLEntries(sText, lb);
    sText.clear();
    sSeq.clear();
    sSeqName.clear();
    oProgress.setRange(0, static_cast<double>(entries.size()));
    for (std::size_t k = 0; k < entries.size(); ++k) {
        if (cds) {
            ExtractEMBLCDS(entries[k], sSeq, sSeqName);
        } else {
            sSeq.push_back(std::move(entries[k].sSeq));
            sSeqName.push_back(std::move(entries[k].sName));
        }
        oProgress.setValue(static_cast<double>(k));
    }
    oProgress.setValue(0);
    lNumSeq = static_cast<std::int32_t>(sSeq.size());
    // The length reported is that of the first sequence; the others may differ.
    lSeqLen = sSeq.empty() ? 0 : static_cast<std::int32_t>(sSeq[0].size());
    return true;
}

}  // namespace korvi::seqio
