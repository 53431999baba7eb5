#include "analysis/comparative/CntMLInput.h"

#include <cmath>
#include <limits>

#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "tree/model/TreeText.h"

namespace korvi::analysis::comparative {

namespace {

std::vector<std::string> Tokens(const std::string& line) {
    long count = 0;
    std::vector<std::string> parts;
    SplitRuns(line, count, parts, " ");
    parts.resize(static_cast<std::size_t>(count));
    return parts;
}

std::int32_t RoundedCount(std::string_view text) {
    const double value = std::nearbyint(tree::ReadLenientNumber(text));
    if (value < 0 || value > std::numeric_limits<std::int32_t>::max()) return 0;
    return static_cast<std::int32_t>(value);
}

constexpr const char* kTooFewSpeciesLines =
    "Not enough species data in source file , maybe you choose the wrong input format setting .";

[[noreturn]] void Refuse(const std::string& description) {
    RaiseError(errnum::UserDefined, kCntMLCaption, description);
}

// A data value must be a finite number: a word, nan, inf or a number beyond
// the range of a double is refused, naming where it stands.
void RequireFinite(const CntMLData& data, std::size_t line, const std::string& value, const std::string& species) {
    if (tree::ReadFiniteNumber(value)) return;
    const std::size_t number = line < data.lineNumbers.size() ? data.lineNumbers[line] : 0;
    const std::string where = (number > 0 ? "Line " + std::to_string(number) + " of " : std::string("The file ")) +
                              (data.file.empty() ? "the data file" : data.file);
    RaiseError(errnum::TypeMismatch, kCntMLCaption,
               where + ": the value " + tree::QuotedValue(value) + " of species " + species +
                   " is not a finite number.");
}

// A table of species in columns becomes rows under a header. Rows are as
// long as their values need: nothing of a long value is lost.
void TurnTable(CntMLData& data) {
    const std::vector<std::string> names = Tokens(data.lines[0]);
    const std::size_t characters = data.lines.size() - 1;
    std::vector<std::string> rows = names;
    for (std::size_t c = 1; c <= characters; ++c) {
        const std::vector<std::string> values = Tokens(data.lines[c]);
        if (values.size() < names.size())
            RaiseError(errnum::SubscriptOutOfRange, "RunCntML",
                       "Line " + std::to_string(c < data.lineNumbers.size() ? data.lineNumbers[c] : c + 1) +
                           " holds fewer values than there are species names.");
        for (std::size_t k = 0; k < names.size(); ++k) {
            RequireFinite(data, c, values[k], names[k]);
            rows[k] += " " + values[k];
        }
    }
    data.lines.assign(1, std::to_string(names.size()) + " " + std::to_string(characters));
    data.lines.insert(data.lines.end(), rows.begin(), rows.end());
    data.lineNumbers.assign(data.lines.size(), 0);
}

// The values a species line gives to the analysis, each a finite number.
void RequireFiniteValues(const CntMLData& data, std::size_t line, std::int32_t needed) {
    const std::vector<std::string> tokens = Tokens(data.lines[line]);
    for (std::size_t t = 1; t <= static_cast<std::size_t>(needed) && t < tokens.size(); ++t)
        RequireFinite(data, line, tokens[t], tokens[0]);
}

// How many values a species line holds after its name.
std::int32_t ValuesNeeded(const ContMLParam& param) {
    return param.iContChar == 1 || param.iAllAlleles == 1 ? param.lNumTotalCol : param.lNumFreeCol;
}

void RequireValues(std::size_t tokens, const ContMLParam& param, std::int32_t k) {
    if (static_cast<std::int64_t>(tokens) < static_cast<std::int64_t>(ValuesNeeded(param)) + 1)
        RaiseError(errnum::UserDefined, "ReadaSpeciesFrequency",
                   "Not enough allele data in this species : " + std::to_string(k));
}

void ReadUserTrees(CntMLData& data, ContMLParam& param) {
    const std::size_t countLine = FirstSpeciesLine(param.iContChar) + static_cast<std::size_t>(data.species);
    if (countLine >= data.lines.size()) Refuse("No usertree data.");
    param.lNumUserTree = RoundedCount(data.lines[countLine]);
    if (static_cast<std::size_t>(param.lNumUserTree) > data.lines.size() - countLine - 1)
        Refuse("Not enough usertree data.");
    data.userTrees.clear();
    for (std::int32_t t = 1; t <= param.lNumUserTree; ++t) data.userTrees += data.lines[countLine + t] + '\n';
    if (data.userTrees.empty()) data.userTrees.assign(1, '\0');
}

}  // namespace

std::size_t FirstSpeciesLine(std::int16_t iContChar) { return iContChar == 1 ? 1 : 2; }

bool ReadCntMLText(std::string& sFileStr, CntMLData& data, std::string& message, const std::string& file) {
    for (char& c : sFileStr)
        if (c == '\t') c = ' ';
    const std::string lineBreak = DetectLineBreak(sFileStr);
    data = CntMLData{};
    data.file = file;
    std::size_t number = 0;
    for (const std::string& line : lineBreak.empty() ? std::vector<std::string>{sFileStr} : SplitAt(sFileStr, lineBreak)) {
        std::string trimmed = TrimBlanks(line);
        ++number;
        if (trimmed.empty()) continue;
        data.lines.push_back(std::move(trimmed));
        data.lineNumbers.push_back(number);
    }
    if (data.lines.empty()) {
        data.lines.emplace_back();
        data.lineNumbers.push_back(1);
    }
    const std::vector<std::string> header = Tokens(data.lines[0]);
    const bool hasHeader =
        header.size() == 2 && tree::IsWholeNumber(header[0]) && tree::IsWholeNumber(header[1]);
    if (!hasHeader) {
        if (data.lines.size() < 2 || Tokens(data.lines[1]).size() < 3) {
            message = "Data file should contain at least two continuous variables.";
            return false;
        }
        TurnTable(data);
    }
    const std::vector<std::string> counts = Tokens(data.lines[0]);
    data.species = RoundedCount(counts[0]);
    data.loci = RoundedCount(counts[1]);
    if (data.species == 0) {
        message = "The data file holds no species: its first line gives 0 species.";
        return false;
    }
    return true;
}

bool DetectGeneFrequencies(const CntMLData& data) {
    if (data.lines.size() < 2) return false;
    const std::vector<std::string> tokens = Tokens(data.lines[1]);
    return static_cast<std::int32_t>(tokens.size()) == data.loci && !tokens.empty() &&
           tree::IsWholeNumber(tokens[0]);
}

void ReadSpeciesNames(CntMLData& data, std::int16_t iContChar) {
    data.names.clear();
    const std::size_t first = FirstSpeciesLine(iContChar);
    for (std::int32_t k = 0; k < data.species; ++k) {
        const std::size_t at = first + static_cast<std::size_t>(k);
        if (at >= data.lines.size())
            Refuse(kTooFewSpeciesLines);
        const std::size_t blank = data.lines[at].find(' ');
        if (blank != std::string::npos) data.names.push_back(data.lines[at].substr(0, blank));
    }
}

void PrepareCntMLData(CntMLData& data, ContMLParam& param) {
    std::size_t width = 0;
    for (const std::string& name : data.names) width = std::max(width, name.size());
    param.lNameWidth = static_cast<std::int32_t>(width);
    param.lNumSpecies = static_cast<std::int32_t>(data.names.size());
    param.lNumLoci = data.loci;
    data.namesBuffer.clear();
    // Byte by byte: the buffer's fields are bytes, whatever characters they hold.
    for (const std::string& name : data.names) data.namesBuffer += name + std::string(width - name.size(), ' ');

    // Every count below comes from the file's header and is checked against
    // the lines that must hold it before anything is sized from it.
    if (param.lNumSpecies == 0) Refuse("No species line of the data file starts with a name and a blank.");
    const std::size_t first = FirstSpeciesLine(param.iContChar);
    if (param.iContChar == 1) {
        param.lNumTotalCol = param.lNumFreeCol = data.loci;
    } else {
        const std::vector<std::string> tokens = data.lines.size() > 1 ? Tokens(data.lines[1]) : std::vector<std::string>{};
        if (static_cast<std::int32_t>(tokens.size()) < data.loci) Refuse("Not enough loci provided in source file.");
        data.alleleCounts.assign(static_cast<std::size_t>(data.loci), 0);
        std::int64_t total = 0;
        for (std::size_t l = 0; l < data.alleleCounts.size(); ++l) {
            const double count = std::nearbyint(tree::ReadLenientNumber(tokens[l]));
            if (count < 1 || count > std::numeric_limits<std::int16_t>::max())
                Refuse("The number of alleles of locus " + std::to_string(l + 1) + " must be a whole number from 1 on.");
            data.alleleCounts[l] = static_cast<std::int16_t>(count);
            total += data.alleleCounts[l];
        }
        param.lNumTotalCol = static_cast<std::int32_t>(total);
        param.lNumFreeCol = param.lNumTotalCol - data.loci;
    }
    if (first + data.names.size() > data.lines.size()) Refuse(kTooFewSpeciesLines);
    for (std::int32_t k = 0; k < param.lNumSpecies; ++k) {
        const std::size_t line = first + static_cast<std::size_t>(k);
        RequireValues(Tokens(data.lines[line]).size(), param, k);
        RequireFiniteValues(data, line, ValuesNeeded(param));
    }
    if (param.iContChar == 1) data.alleleCounts.assign(static_cast<std::size_t>(data.loci), 0);
    data.matrix = numeric::Matrix(static_cast<std::size_t>(param.lNumSpecies),
                                  static_cast<std::size_t>(param.lNumTotalCol));
    for (std::int32_t k = 0; k < param.lNumSpecies; ++k)
        ReadaSpeciesFrequency(data.lines[first + static_cast<std::size_t>(k)], k, data.matrix, param,
                              data.alleleCounts);
    data.userTrees.assign(1, '\0');
    param.lNumUserTree = 0;
    if (param.iUserTree == 1) ReadUserTrees(data, param);
}

void ReadaSpeciesFrequency(const std::string& line, std::int32_t k, numeric::Matrix& matrix,
                           const ContMLParam& param, const std::vector<std::int16_t>& alleleCounts) {
    const char* source = "ReadaSpeciesFrequency";
    const std::vector<std::string> tokens = Tokens(line);
    const std::string species = std::to_string(k);
    RequireValues(tokens.size(), param, k);
    const bool continuous = param.iContChar == 1;
    const auto row = static_cast<std::size_t>(k);
    std::size_t c = 0, t = 1;
    for (std::int32_t locus = 0; locus < param.lNumLoci; ++locus) {
        const std::int32_t n = continuous ? 1 : alleleCounts[static_cast<std::size_t>(locus)];
        const std::int32_t given = continuous || param.iAllAlleles == 1 ? n : n - 1;
        const std::size_t locusStart = c;
        double s = 0;
        for (std::int32_t a = 0; a < given; ++a, ++c, ++t) {
            double v = tree::ReadLenientNumber(tokens[t]);
            s += v;
            if (!continuous) {
                if (v < 0)
                    RaiseError(errnum::UserDefined, source,
                               "Allele Frequency " + std::to_string(t) + " is negative in species : " + species);
                if (v > 0.000001) v = std::sqrt(v);
            }
            matrix(row, c) = v;
        }
        if (continuous || param.iAllAlleles == 1) continue;
        double m = 1 - s;
        if (m > 0.000001) m = std::sqrt(m);
        if (m < 0) {
            if (m <= -0.02)
                RaiseError(errnum::UserDefined, source,
                           "Allele Frequency " + std::to_string(t) + " error in species : " + species + "." + kCrLf +
                               kCrLf +
                               "Please check if file contains all alleles or with one allele missing, and choose "
                               "corresponding options.");
            for (std::size_t j = locusStart; j < c; ++j) matrix(row, j) /= std::sqrt(s);
            m = 0;
        }
        matrix(row, c++) = m;
    }
}

}  // namespace korvi::analysis::comparative
