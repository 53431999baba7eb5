/*
 * Prepares sequences for an outside aligner and turns the aligner's records back into rows the
 * caller can keep. On the way out it supplies placeholder names and a copy of the sequences with
 * unsupported letters replaced one for one. On the way back each record finds its input by
 * placeholder, the same replacement is repeated on the caller's residues to judge the row, and
 * only the row's gap positions are kept. Nothing is remembered between the two halves, so the
 * caller must pass the same placeholders, inputs and molecule type to both.
 */
#include "align/clustal/AlignedReadBack.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <unordered_map>

#include "foundation/DOSOutput.h"
#include "foundation/StrUtil.h"

namespace korvi::align {

namespace {

// The codes clustalw, MAFFT and MUSCLE all keep.
constexpr std::string_view kNucleotideCodes = "ACGTURYKMSWBDHVN";
// J, O and U are absent, so a protein's "U" goes out as "X". The read-back compares against that
// "X" and then restores the "U".
constexpr std::string_view kAminoAcidCodes = "ACDEFGHIKLMNPQRSTVWYBZX";

bool Alignable(char c) { return c == '-' || c == '?' || c == '*' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// For nucleotides "ac?-e" becomes "ACN-N": the length never changes and gaps stay in place.
// Characters that fail Alignable pass through untouched, so AlignerInputs has to refuse them
// first.
std::string AlignerResidues(const std::string& residues, bool aminoAcids) {
    std::string sent = UpperAscii(residues);
    const std::string_view codes = aminoAcids ? kAminoAcidCodes : kNucleotideCodes;
    for (char& c : sent)
        if (c != '-' && Alignable(c) && codes.find(c) == std::string_view::npos) c = aminoAcids ? 'X' : 'N';
    return sent;
}

// Two upper-case residues, T and U alike.
bool SameResidue(char a, char b) { return a == b || (a == 'T' && b == 'U') || (a == 'U' && b == 'T'); }

// `sent` must be upper case and free of gaps, because only the row's gaps are skipped.
bool SameResidues(const std::string& row, const std::string& sent) {
    std::size_t k = 0;
    for (char c : UpperAscii(row)) {
        if (c == '-') continue;
        if (k >= sent.size() || !SameResidue(c, sent[k])) return false;
        ++k;
    }
    // A row that stops early matches everywhere it has letters; only this count shows that
    // residues are missing.
    return k == sent.size();
}

// Row "AC-GT" with residues "acgu" gives "ac-gu". SameResidues must have accepted the pair
// beforehand: it proves that the row has exactly as many letters as `residues`, which keeps k in
// range.
std::string InGapPattern(const std::string& row, const std::string& residues) {
    std::string out(row.size(), '-');
    std::size_t k = 0;
    for (std::size_t j = 0; j < row.size(); ++j)
        if (row[j] != '-') out[j] = residues[k++];
    return out;
}

// The first of the output's records that bears the name of record j.
std::size_t FirstRecordNamed(const seqio::SeqRecords& records, std::size_t j) {
    // The search stops before record j, so the result is j itself when no earlier record has the
    // name.
    return static_cast<std::size_t>(
        std::find(records.sSeqName.begin(), records.sSeqName.begin() + static_cast<std::ptrdiff_t>(j),
                  records.sSeqName[j]) -
        records.sSeqName.begin());
}

}  // namespace

std::vector<std::string> PlaceholderNames(std::size_t n, bool padded) {
    // The width comes from n, not from the last index: 10 names run from S00 to S09.
    const std::size_t width = padded ? std::to_string(n).size() : 0;
    std::vector<std::string> names;
    names.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        std::string digits = std::to_string(k);
        if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
        names.push_back("S" + digits);
    }
    return names;
}

std::optional<std::vector<std::string>> AlignerInputs(const std::vector<std::string>& sequences, bool aminoAcids,
                                                      std::string& error) {
    std::vector<std::string> sent;
    sent.reserve(sequences.size());
    for (std::size_t k = 0; k < sequences.size(); ++k) {
        const std::string& s = sequences[k];
        // The test reads the original text, so the message quotes the character as the user typed
        // it. An empty sequence passes here.
        if (const auto odd = std::find_if_not(s.begin(), s.end(), Alignable); odd != s.end()) {
            error = "Sequence " + std::to_string(k + 1) + " holds \"" + std::string(1, *odd) +
                    "\", which no aligner takes for a residue.";
            return std::nullopt;
        }
        sent.push_back(AlignerResidues(s, aminoAcids));
    }
    return sent;
}

std::string WithoutGaps(const std::string& sequence) {
    std::string out;
    out.reserve(sequence.size());
    for (char c : sequence)
        if (c != '-') out += c;
    return out;
}

bool TakeAlignmentBack(const seqio::SeqRecords& records, const std::vector<std::string>& placeholders,
                       const std::vector<std::string>& inputs, bool aminoAcids, AlignedBack& back,
                       std::string& error) {
    const std::size_t n = placeholders.size();
    // The shorter of the two lists counts, so every index below n is valid in both.
    const std::size_t count = std::min(records.sSeq.size(), records.sSeqName.size());
    // With exactly n records, each bearing a known name and none repeated, no placeholder can be
    // missing. That is why the loop below needs no final look through `seen`.
    if (count != n) {
        error = "The aligner returned " + std::to_string(count) + " sequences instead of " + std::to_string(n) + ".";
        return false;
    }
    std::unordered_map<std::string, std::size_t> index;
    for (std::size_t k = 0; k < n; ++k) index.emplace(placeholders[k], k);
    AlignedBack result;
    result.aligned.assign(n, std::string());
    std::vector<bool> seen(n, false);
    for (std::size_t j = 0; j < n; ++j) {
        const auto found = index.find(records.sSeqName[j]);
        if (found == index.end()) {
            error = "The aligner returned a sequence named \"" + records.sSeqName[j] + "\" that it was not given.";
            return false;
        }
        if (seen[found->second]) {
            error = "The aligner returned the sequence named \"" + records.sSeqName[j] +
                    "\" twice (records " + std::to_string(FirstRecordNamed(records, j) + 1) + " and " +
                    std::to_string(j + 1) + ").";
            return false;
        }
        const std::size_t k = found->second;
        seen[k] = true;
        const std::string& row = records.sSeq[j];
        if (row.size() != records.sSeq[0].size()) {
            error = "The aligner returned sequences of different lengths.";
            return false;
        }
        // Gaps the input already had are dropped here; the aligner's row alone decides where gaps
        // stand in the result.
        const std::string residues = WithoutGaps(inputs.at(k));
        if (!SameResidues(row, AlignerResidues(residues, aminoAcids))) {
            error = "The aligner changed the residues of sequence " + std::to_string(k + 1) + ".";
            return false;
        }
        result.aligned[k] = InGapPattern(row, residues);
        result.order.push_back(k);
    }
    // Every refusal returns before this line, which is what keeps the caller's `back` unchanged on
    // failure.
    back = std::move(result);
    return true;
}

std::string NoAlignmentProblem(const std::string& outputFile, const std::string& program,
                               const std::string& printed) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A missing file, a folder or an empty path all count as size 0 and so as no alignment.
    const std::uintmax_t size = fs::is_regular_file(outputFile, ec) ? fs::file_size(outputFile, ec) : 0;
    if (!ec && size > 0) return {};
    const std::string words = LastWords(printed);
    return program + " wrote no alignment." + (words.empty() ? std::string() : "\r\n" + words);
}

}  // namespace korvi::align
