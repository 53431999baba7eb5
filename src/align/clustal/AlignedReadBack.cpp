#include "align/clustal/AlignedReadBack.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace korvi::align {

namespace {

// The Clustal reader turns a stop "*" into "?".
char Comparable(char c) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper == 'T' ? 'U' : upper == '*' ? '?' : upper;
}

bool SameResidues(const std::string& row, const std::string& input) {
    std::size_t k = 0;
    for (char c : row) {
        if (c == '-') continue;
        if (k >= input.size() || Comparable(c) != Comparable(input[k])) return false;
        ++k;
    }
    return k == input.size();
}

std::string InGapPattern(const std::string& row, const std::string& residues) {
    std::string out(row.size(), '-');
    std::size_t k = 0;
    for (std::size_t j = 0; j < row.size(); ++j)
        if (row[j] != '-') out[j] = residues[k++];
    return out;
}

}  // namespace

std::vector<std::string> PlaceholderNames(std::size_t n, bool padded) {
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

std::string WithoutGaps(const std::string& sequence) {
    std::string out;
    out.reserve(sequence.size());
    for (char c : sequence)
        if (c != '-') out += c;
    return out;
}

bool TakeAlignmentBack(const seqio::SeqRecords& records, const std::vector<std::string>& placeholders,
                       const std::vector<std::string>& inputs, AlignedBack& back, std::string& error) {
    const std::size_t n = placeholders.size();
    const std::size_t count = std::min(records.sSeq.size(), records.sSeqName.size());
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
        if (found == index.end() || seen[found->second]) {
            error = "The aligner returned a sequence named \"" + records.sSeqName[j] + "\" that it was not given.";
            return false;
        }
        const std::size_t k = found->second;
        seen[k] = true;
        const std::string& row = records.sSeq[j];
        if (row.size() != records.sSeq[0].size()) {
            error = "The aligner returned sequences of different lengths.";
            return false;
        }
        const std::string residues = WithoutGaps(inputs.at(k));
        if (!SameResidues(row, residues)) {
            error = "The aligner changed the residues of sequence " + std::to_string(k + 1) + ".";
            return false;
        }
        result.aligned[k] = InGapPattern(row, residues);
        result.order.push_back(k);
    }
    back = std::move(result);
    return true;
}

}  // namespace korvi::align
