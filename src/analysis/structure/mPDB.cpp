#include "analysis/structure/mPDB.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>

#include "foundation/AsciiCase.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"

namespace korvi::analysis::structure {

namespace {

constexpr std::array<std::string_view, 20> kPdbResidueNames{"Ala", "Arg", "Asn", "Asp", "Cys", "Gln", "Glu",
                                                            "Gly", "His", "Ile", "Leu", "Lys", "Met", "Phe",
                                                            "Pro", "Ser", "Thr", "Trp", "Tyr", "Val"};
constexpr std::uint8_t kOtherResidue = 20;

// Columns `first` to `last` (1-based, both included) of a line that may be
// cut short.
std::string_view Columns(std::string_view line, std::size_t first, std::size_t last) {
    if (line.size() < first) return {};
    return line.substr(first - 1, std::min(last, line.size()) - (first - 1));
}

char ColumnChar(std::string_view line, std::size_t column) {
    return line.size() >= column ? line[column - 1] : ' ';
}

std::string_view Trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

bool IsRecord(std::string_view line, std::string_view name) { return Trimmed(Columns(line, 1, 6)) == name; }

// A residue number (which may be zero or negative); nothing when the field
// holds no number.
std::optional<std::int64_t> ResidueNumber(std::string_view field) {
    field = Trimmed(field);
    const bool negative = !field.empty() && field.front() == '-';
    if (negative) field.remove_prefix(1);
    if (field.empty() || field.front() < '0' || field.front() > '9') return std::nullopt;
    std::int64_t n = 0;
    for (std::size_t k = 0; k < field.size() && field[k] >= '0' && field[k] <= '9' && n < 1'000'000'000; ++k)
        n = n * 10 + (field[k] - '0');
    return negative ? -n : n;
}

std::uint8_t ResidueCode(std::string_view name) {
    for (std::size_t k = 0; k < kPdbResidueNames.size(); ++k) {
        const std::string_view known = kPdbResidueNames[k];
        if (name.size() == 3 && std::equal(name.begin(), name.end(), known.begin(), [](char a, char b) {
                return UpperAscii(a) == UpperAscii(b);
            }))
            return static_cast<std::uint8_t>(k);
    }
    return kOtherResidue;
}

struct PdbChain {
    std::vector<std::uint8_t> codes;
    std::int64_t firstNumber = 1;
};

struct SegmentField {
    std::string_view record;
    std::size_t chainColumn, startFirst, startLast, endFirst, endLast;
    SSClass cls;
};

constexpr std::array<SegmentField, 3> kSegmentFields{{{"HELIX", 20, 22, 25, 34, 37, kHelix},
                                                      {"SHEET", 22, 23, 26, 34, 37, kSheet},
                                                      {"TURN", 20, 21, 25, 32, 36, kTurn}}};

std::vector<std::string_view> SplitLines(const std::string& text) {
    std::vector<std::string_view> lines;
    const std::string_view all(text);
    for (std::size_t start = 0; start < all.size();) {
        auto end = all.find('\n', start);
        if (end == std::string_view::npos) end = all.size();
        lines.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The SEQRES residues by chain identifier, with the DBREF numbering.
std::map<char, PdbChain> ReadSEQRES(const std::vector<std::string_view>& lines) {
    std::map<char, PdbChain> chains;
    for (const std::string_view line : lines) {
        if (!IsRecord(line, "SEQRES")) continue;
        std::vector<std::uint8_t>& codes = chains[ColumnChar(line, 12)].codes;
        const std::string_view names = Columns(line, 20, 70);
        for (std::size_t k = 0; k < names.size();) {
            const auto first = names.find_first_not_of(' ', k);
            if (first == std::string_view::npos) break;
            auto last = names.find(' ', first);
            if (last == std::string_view::npos) last = names.size();
            codes.push_back(ResidueCode(names.substr(first, last - first)));
            k = last;
        }
    }
    std::map<char, bool> numbered;
    for (const std::string_view line : lines) {
        if (!IsRecord(line, "DBREF")) continue;
        const auto chain = chains.find(ColumnChar(line, 13));
        const auto number = ResidueNumber(Columns(line, 15, 18));
        if (chain == chains.end() || !number || numbered[chain->first]) continue;
        chain->second.firstNumber = *number;
        numbered[chain->first] = true;
    }
    return chains;
}

// Counts the residues of every segment of one class; false on a malformed
// record or a segment that does not lie on its chain.
bool CountSegments(const std::vector<std::string_view>& lines, const std::map<char, PdbChain>& chains,
                   const SegmentField& field, PDBCounts& counts) {
    for (const std::string_view line : lines) {
        if (!IsRecord(line, field.record)) continue;
        const auto start = ResidueNumber(Columns(line, field.startFirst, field.startLast));
        const auto end = ResidueNumber(Columns(line, field.endFirst, field.endLast));
        if (!start || !end || *start >= *end) return false;
        const auto chain = chains.find(ColumnChar(line, field.chainColumn));
        if (chain == chains.end()) return false;
        const PdbChain& c = chain->second;
        const std::int64_t first = *start - c.firstNumber, last = *end - c.firstNumber;
        if (first < 0 || last >= static_cast<std::int64_t>(c.codes.size())) return false;
        for (std::int64_t p = first; p <= last; ++p) {
            const std::uint8_t code = c.codes[static_cast<std::size_t>(p)];
            if (code != kOtherResidue) ++counts.inClass[code][field.cls];
        }
    }
    return true;
}

std::string Report(const PDBCounts& totals, const std::string& nonConforming) {
    std::string out = " AA";
    for (const char* title : {"Freq", "Helix", "Sheet", "Turn"}) out += PadFixed(title, 8, false);
    out += kCrLf;
    for (std::size_t a = 0; a < kPdbResidueNames.size(); ++a) {
        out += kPdbResidueNames[a];
        out += FormatNumFixed(static_cast<double>(totals.composition[a]), 8, 0);
        for (const std::int64_t n : totals.inClass[a]) out += FormatNumFixed(static_cast<double>(n), 8, 0);
        out += kCrLf;
    }
    return out + "Files that do not conform to specification:" + kCrLf + nonConforming;
}

}  // namespace

void PDBCounts::add(const PDBCounts& other) {
    for (std::size_t a = 0; a < composition.size(); ++a) {
        composition[a] += other.composition[a];
        for (std::size_t c = 0; c < 3; ++c) inClass[a][c] += other.inClass[a][c];
    }
}

bool ReadPDBFile(const std::string& text, PDBCounts& counts) {
    std::string normalised = text;
    if (DetectLineBreak(normalised) == "\r") std::replace(normalised.begin(), normalised.end(), '\r', '\n');
    const std::vector<std::string_view> lines = SplitLines(normalised);
    const std::map<char, PdbChain> chains = ReadSEQRES(lines);
    if (chains.empty()) return false;
    PDBCounts file;
    for (const auto& [id, chain] : chains)
        for (const std::uint8_t code : chain.codes)
            if (code != kOtherResidue) ++file.composition[code];
    for (const SegmentField& field : kSegmentFields)
        if (!CountSegments(lines, chains, field, file)) return false;
    counts.add(file);
    return true;
}

std::string ReadPDBSecondaryStructure(const std::vector<std::string>& names, ProgressSink& progress) {
    progress.setRange(0, names.empty() ? 0 : static_cast<double>(names.size() - 1));
    PDBCounts totals;
    std::string nonConforming;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].empty()) continue;
        const std::string text = GetFileTextOrRaise(names[i]);
        if (text.substr(0, 200).find("NUCLEIC ACID") == std::string::npos && !ReadPDBFile(text, totals))
            nonConforming += names[i] + kCrLf;
        progress.setValue(static_cast<double>(i));
    }
    progress.setValue(0);
    return Report(totals, nonConforming);
}

}  // namespace korvi::analysis::structure
