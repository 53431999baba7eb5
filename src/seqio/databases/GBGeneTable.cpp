/*
 * Turns the feature tables of GenBank text into one row per CDS, then prints or flags those rows.
 * Both listings load the whole file and give ForEachCDS a callback; it walks record by record,
 * remembers the latest gene feature and passes on a CDSRow for each CDS whose location can be
 * read. The callbacks choose differently: the gene table wants a gene seen before the CDS, the
 * pseudogene list wants both ends complete. The test for a LOCUS line stands apart, reading in
 * pieces and keeping its state between them.
 */
#include "seqio/databases/GBGeneTable.h"

#include <functional>
#include <string_view>

#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "seqio/databases/GBLocation.h"
#include "seqio/databases/GBLocus.h"
#include "seqio/databases/GBScanners.h"

namespace korvi::seqio {

namespace {

// A file is looked through for its first record this much at a time.
constexpr std::size_t kScanBytes = std::size_t{1} << 20;
constexpr std::string_view kLocus = "LOCUS";

struct CDSRow {
    std::string sLocusName;
    GBQualifiers cds;
    GBQualifiers gene;  // of the gene feature the CDS stands under
    bool underGene = false;
    bool complete = false;
};

// The first qualifier of that name wins. One that is present with an empty value gives an empty
// string, not "Missing".
std::string Value(const GBQualifiers& qualifiers, std::string_view name) {
    for (const auto& [key, value] : qualifiers)
        if (key == name) return value;
    return "Missing";
}

bool Has(const GBQualifiers& qualifiers, std::string_view name) {
    for (const auto& entry : qualifiers)
        if (entry.first == name) return true;
    return false;
}

bool IsPseudo(const CDSRow& row) { return Has(row.cds, "pseudo") || Has(row.gene, "pseudo"); }

// Walks the feature table of every LOCUS of the text and hands over each
// CDS feature with a readable location.
void ForEachCDS(const std::string& text, ProgressSink& progress, const std::function<void(const CDSRow&)>& take) {
    std::size_t locus = FindAtLineStart(text, "LOCUS", 0);
    if (locus == std::string::npos)
        Refuse(errnum::InvalidCall, "ListGeneInfo", "The file holds no LOCUS line: it is not a GenBank file.");
    progress.setRange(0, static_cast<double>(text.size()));
    while (locus != std::string::npos) {
        // Starting at locus + 1 keeps the current LOCUS line from being found again.
        const std::size_t nextLocus = FindAtLineStart(text, "LOCUS", locus + 1);
        const std::string_view rec(text.data() + locus,
                                   (nextLocus == std::string::npos ? text.size() : nextLocus) - locus);
        std::string name;
        std::string species;
        std::int64_t length = 0;
        std::size_t afterLen = 0;
        ParseLocusHeader(rec, name, species, length, afterLen);
        const std::size_t features = FindAtLineStart(rec, "FEATURES", 0);
        const std::size_t origin = FindAtLineStart(rec, "ORIGIN", 0);
        if (features != std::string::npos) {
            // npos is the largest size_t, so in a record without an ORIGIN line std::min ends the
            // table at the end of the record.
            const std::string_view table = rec.substr(features, std::min(origin, rec.size()) - features);
            // Both start anew in each record, so a gene never carries over to a CDS of the next
            // LOCUS.
            GBQualifiers gene;
            bool underGene = false;
            std::size_t line = NextLineStart(table, 0);
            while (line < table.size()) {
                // A feature key starts at offset 5 of its line. A qualifier line indented by 21
                // blanks has a blank there and is stepped over.
                const bool featureLine = table.size() > line + 5 && table.substr(line, 5) == "     " &&
                                         table[line + 5] != ' ';
                if (!featureLine) {
                    line = NextLineStart(table, line);
                    continue;
                }
                // In "     CDS             1..9" the blank after the key is at offset 8, and 8 - 5
                // leaves the three letters "CDS".
                const std::string_view key = table.substr(line + 5, table.find(' ', line + 5) - line - 5);
                std::size_t next = 0;
                GBFeature location;
                const bool read = ParseFeatureLocation(table, std::min(line + 21, table.size()), location, next);
                std::size_t end = next;
                GBQualifiers qualifiers = ReadQualifiers(table, next, kGenBankIndent, end);
                if (key == "gene") {
                    gene = std::move(qualifiers);
                    underGene = true;
                } else if (key == "CDS" && read) {
                    // gene is copied, not moved, because further CDS features may follow under the
                    // same gene.
                    take({name, std::move(qualifiers), gene, underGene,
                          !location.bStartPartial && !location.bEndPartial});
                }
                // Taking the later of the two positions keeps the loop moving on even when the
                // parsers stop within the feature's first line.
                line = std::max(end, NextLineStart(table, line));
            }
        }
        progress.setValue(static_cast<double>(locus));
        locus = nextLocus;
    }
    progress.setValue(0);
}

std::string ReadText(const std::string& sFile) {
    const std::string text = GetFileTextOrRaise(sFile);
    if (text.empty()) Refuse(errnum::InputPastEnd, "ListGeneInfo", "The file " + sFile + " is empty.");
    return text;
}

}  // namespace

bool HoldsGenBankRecord(const std::string& sFile) {
    bool found = false;
    bool atLineStart = true;
    std::string head;  // the start of a line that a piece cut, up to the word's length
    ReadFilePieces(sFile, kScanBytes, [&](std::string_view piece) {
        // head and atLineStart outlive a piece: when one ends in "LOC" and the next begins with
        // "US", head still grows to "LOCUS". Once it holds five characters, the rest of the line
        // is skipped.
        for (const char c : piece) {
            if (atLineStart) head.clear();
            atLineStart = c == '\n';
            if (atLineStart || head.size() == kLocus.size()) continue;
            head += c;
            if (head == kLocus) found = true;
        }
        return !found;
    });
    return found;
}

void ListGeneInfo(const std::string& sFile, bool bIncludeLocus, std::string& sOut, ProgressSink& oProgressBar) {
    const std::string text = ReadText(sFile);
    std::string out = bIncludeLocus ? "LOCUS       " : "";
    out += "GeneName    Locus_Tag   Protein_ID  Pseudo Product";
    out += kCrLf;
    ForEachCDS(text, oProgressBar, [&](const CDSRow& row) {
        // Partial CDS features are listed here too; only those with no gene feature before them in
        // their record are left out.
        if (!row.underGene) return;
        if (bIncludeLocus) out += PadFixed(row.sLocusName, 12, true);
        // The pseudo mark is seven characters wide, as is "Pseudo " in the heading, so the product
        // column stays aligned.
        out += PadFixed(Value(row.cds, "gene"), 12, true) + PadFixed(Value(row.cds, "locus_tag"), 12, true) +
               PadFixed(Value(row.cds, "protein_id"), 12, true) + (IsPseudo(row) ? "    Y  " : "    N  ") +
               PadFixed(Value(row.cds, "product"), 40, true);
        out += kCrLf;
    });
    sOut = std::move(out);
}

void ListPseudoCDS(const std::string& sFile, std::vector<bool>& bPseudo, std::int64_t& lNumCDS, bool bList,
                   ProgressSink& oProgressBar, std::string& sOut) {
    const std::string text = ReadText(sFile);
    std::string out = "List of pseudogenes annotated as CDS in GenBank file " + sFile + "\r\n\r\n" +
                      "GeneName    Locus_Tag   Protein_ID  Product\r\n";
    bPseudo.clear();
    ForEachCDS(text, oProgressBar, [&](const CDSRow& row) {
        // The flags count complete CDS features only: of three with a partial second one,
        // bPseudo[1] belongs to the third. A missing gene feature does not matter here.
        if (!row.complete) return;
        const bool pseudo = IsPseudo(row);
        bPseudo.push_back(pseudo);
        if (bList && pseudo)
            out += PadFixed(Value(row.cds, "gene"), 12, true) + PadFixed(Value(row.cds, "locus_tag"), 12, true) +
                   PadFixed(Value(row.cds, "protein_id"), 12, true) + PadFixed(Value(row.cds, "product"), 40, true) +
                   kCrLf;
    });
    lNumCDS = static_cast<std::int64_t>(bPseudo.size());
    // Without bList the caller's sOut keeps its old content, while the flags and their count are
    // set either way.
    if (bList) sOut = std::move(out);
}

}  // namespace korvi::seqio
