/*
 * Turns the text of a data file into trimmed lines, species names and the matrix and switches of a
 * run. ReadCntMLText comes first and leaves rows under a header of two counts, whichever way the
 * table was laid out. DetectGeneFrequencies can then tell the mode, ReadSpeciesNames collects the
 * names for it, and PrepareCntMLData relies on those names for its species count. The mode, allele
 * and user-tree switches must be set before that last step, which checks the lines against the
 * header and then fills the matrix row by row. Bad values are refused with a message saying where
 * they stand.
 */
#include "analysis/comparative/CntMLInput.h"

#include <cmath>
#include <limits>
#include <optional>

#include "foundation/AsciiCase.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "tree/model/TreeText.h"

namespace korvi::analysis::comparative {

namespace {

std::vector<std::string> Tokens(const std::string& line) {
    long count = 0;
    std::vector<std::string> parts;
    SplitRuns(line, count, parts, " ");
    // The list is cut to the reported count, as callers take its size as the number of tokens.
    parts.resize(static_cast<std::size_t>(count));
    return parts;
}

// A count the callers have checked to be a number; 0 for one beyond 32 bits.
std::int32_t RoundedCount(std::string_view text) {
    // Text that is no number becomes -1 and so ends as 0. The range is tested on the double,
    // because converting one that does not fit an int32 is undefined.
    const double value = std::nearbyint(tree::ReadFiniteNumber(text).value_or(-1));
    if (value < 0 || value > std::numeric_limits<std::int32_t>::max()) return 0;
    return static_cast<std::int32_t>(value);
}

[[noreturn]] void RefuseData(const std::string& description) {
    Refuse(errnum::UserDefined, kCntMLCaption, description);
}

// A species name as a message shows it: a long one cut short.
std::string ShownName(const std::string& name) { return name.size() <= 24 ? name : tree::QuotedValue(name); }

std::string FileName(const CntMLData& data) { return data.file.empty() ? "the data file" : data.file; }

// Where a line of the data stands: "Line 3 of <file>", or the file alone for
// the rows of a turned table.
std::string LineOf(const CntMLData& data, std::size_t line) {
    // An index past the list is treated like a row of a turned table: no number is shown.
    const std::size_t number = line < data.lineNumbers.size() ? data.lineNumbers[line] : 0;
    return number > 0 ? "Line " + std::to_string(number) + " of " + FileName(data) : "The file " + FileName(data);
}

// A data value must be one finite number: a word, nan, inf, a number beyond
// the range of a double or a field that only starts with a number ("0.2x",
// "0x1A", "0,2") is refused, naming where it stands.
void RequireFinite(const CntMLData& data, std::size_t line, const std::string& value, const std::string& species) {
    if (tree::ReadFiniteNumber(value)) return;
    Refuse(errnum::TypeMismatch, kCntMLCaption,
           LineOf(data, line) + ": the value " + tree::QuotedValue(value) + " of species " + ShownName(species) +
               " is not a finite number.");
}

// A table of species in columns becomes rows under a header. Rows are as
// long as their values need: nothing of a long value is lost.
void TurnTable(CntMLData& data) {
    // The lines "A B", "1 2", "3 4" become "2 2", "A 1 3", "B 2 4". Each species' row starts as
    // its name and gains one value per character line.
    const std::vector<std::string> names = Tokens(data.lines[0]);
    const std::size_t characters = data.lines.size() - 1;
    std::vector<std::string> rows = names;
    for (std::size_t c = 1; c <= characters; ++c) {
        const std::vector<std::string> values = Tokens(data.lines[c]);
        // Surplus values at the end of a line are ignored; a missing one would leave a species
        // without a character.
        if (values.size() < names.size())
            Refuse(errnum::SubscriptOutOfRange, "RunCntML",
                   LineOf(data, c) + " holds fewer values than there are species names on its first line.");
        // The values are checked here, while the lines still carry their numbers in the file; once
        // the table is turned a message could no longer say which line was wrong.
        for (std::size_t k = 0; k < names.size(); ++k) {
            RequireFinite(data, c, values[k], names[k]);
            rows[k] += " " + values[k];
        }
    }
    // The old lines are replaced only now, after the last value has been read from them.
    data.lines.assign(1, std::to_string(names.size()) + " " + std::to_string(characters));
    data.lines.insert(data.lines.end(), rows.begin(), rows.end());
    // A turned row gathers values from many file lines, so it has no number of its own. The list
    // keeps the length of `lines`.
    data.lineNumbers.assign(data.lines.size(), 0);
}

// How many values a species line holds after its name.
std::int32_t ValuesNeeded(const ContMLParam& param) {
    // Both column counts must be set before this is called. The smaller one applies when each
    // locus leaves out one allele, which is worked out from the others.
    return param.iContChar == 1 || param.iAllAlleles == 1 ? param.lNumTotalCol : param.lNumFreeCol;
}

// A species line must give every value the switches ask for; `where` says
// where the line stands.
void RequireValues(const std::vector<std::string>& tokens, const ContMLParam& param, const std::string& where) {
    // The name is not a value, hence the minus one; a line without tokens gives -1 and fails even
    // when nothing is needed. More values than needed are accepted.
    const std::int64_t needed = ValuesNeeded(param);
    const auto given = static_cast<std::int64_t>(tokens.size()) - 1;
    if (given >= needed) return;
    const bool continuous = param.iContChar == 1;
    const std::string species = tokens.empty() ? std::string() : tokens[0];
    const auto count = [](std::int64_t n, const char* one, const char* more) {
        return std::to_string(n) + " " + (n == 1 ? one : more);
    };
    Refuse(errnum::UserDefined, "ReadaSpeciesFrequency",
           std::string(continuous ? "Not enough values" : "Not enough allele data") + " for species " +
               ShownName(species) + " (" + where + "): it gives " + count(given, "value", "values") + " of the " +
               std::to_string(needed) + " needed for " +
               (continuous ? count(param.lNumLoci, "character", "characters") : count(param.lNumLoci, "locus", "loci")) +
               ". Please complete the line or correct the header.");
}

// The values a species line gives to the analysis, each a finite number.
void RequireFiniteValues(const CntMLData& data, std::size_t line, const ContMLParam& param) {
    const std::vector<std::string> tokens = Tokens(data.lines[line]);
    // The place stands inside brackets in the message, so its first letter is made small. LineOf
    // starts with "Line" or "The", so there is a first letter.
    std::string where = LineOf(data, line);
    where[0] = LowerAscii(where[0]);
    RequireValues(tokens, param, where);
    // RequireValues has run, so each token read here exists. Token 0 is the name, and tokens after
    // the needed ones are not looked at.
    for (std::size_t t = 1; t <= static_cast<std::size_t>(ValuesNeeded(param)); ++t)
        RequireFinite(data, line, tokens[t], tokens[0]);
}

// Line 1 of gene frequencies: a whole number of alleles from 1 on for each locus.
std::int16_t AlleleCount(const CntMLData& data, const std::string& token, std::size_t locus) {
    const std::optional<double> count = tree::ReadFiniteNumber(token);
    // An unreadable token becomes 0 and falls to the same refusal as a count below 1. The upper
    // bound, 32767, is what the 16-bit counts can hold.
    const double rounded = count ? std::nearbyint(*count) : 0;
    if (rounded < 1 || rounded > std::numeric_limits<std::int16_t>::max())
        RefuseData(LineOf(data, 1) + ": the number of alleles of locus " + std::to_string(locus + 1) + ", " +
                   tree::QuotedValue(token) + ", must be a whole number from 1 on.");
    return static_cast<std::int16_t>(rounded);
}

[[noreturn]] void RefuseTooFewSpeciesLines(const CntMLData& data, std::size_t first) {
    // The sizes are unsigned, so a file shorter than `first` must be caught before subtracting.
    const std::size_t lines = data.lines.size() > first ? data.lines.size() - first : 0;
    RefuseData("Not enough species data in source file " + FileName(data) +
               " , maybe you choose the wrong input format setting . Its first line gives " +
               std::to_string(data.species) + " species, and " + std::to_string(lines) +
               (lines == 1 ? " species line follows." : " species lines follow."));
}

void ReadUserTrees(CntMLData& data, ContMLParam& param) {
    const std::size_t countLine = FirstSpeciesLine(param.iContChar) + static_cast<std::size_t>(data.species);
    if (countLine >= data.lines.size()) RefuseData("No usertree data.");
    const std::optional<double> count = tree::ReadFiniteNumber(data.lines[countLine]);
    if (!count)
        RefuseData(LineOf(data, countLine) + ": the number of user trees " + tree::QuotedValue(data.lines[countLine]) +
                   " is not a number.");
    param.lNumUserTree = RoundedCount(data.lines[countLine]);
    // The count line is known to exist, so the subtraction cannot wrap. The check also bounds the
    // loop below by the lines at hand.
    if (static_cast<std::size_t>(param.lNumUserTree) > data.lines.size() - countLine - 1)
        RefuseData("Not enough usertree data.");
    data.userTrees.clear();
    for (std::int32_t t = 1; t <= param.lNumUserTree; ++t) data.userTrees += data.lines[countLine + t] + '\n';
    // A count of 0 leaves the same single zero byte that stands for no user trees elsewhere.
    if (data.userTrees.empty()) data.userTrees.assign(1, '\0');
}

}  // namespace

// Gene frequencies have a line of allele counts between the header and the species.
std::size_t FirstSpeciesLine(std::int16_t iContChar) { return iContChar == 1 ? 1 : 2; }

bool ReadCntMLText(std::string& sFileStr, CntMLData& data, std::string& message, const std::string& file) {
    // The caller's text is changed in place. This must come before any splitting, because tokens
    // and names are parted at blanks only.
    for (char& c : sFileStr)
        if (c == '\t') c = ' ';
    const std::string lineBreak = DetectLineBreak(sFileStr);
    // All results of an earlier file are dropped, so the file name has to be set after this.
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
    // For 2 loci, "2 3" fits, while a continuous row such as "A 0.1 0.2" has one token too many
    // because of its name. The test for emptiness protects tokens[0] when the header gives 0 loci.
    return static_cast<std::int32_t>(tokens.size()) == data.loci && !tokens.empty() &&
           tree::IsWholeNumber(tokens[0]);
}

void ReadSpeciesNames(CntMLData& data, std::int16_t iContChar) {
    // Starting afresh lets the names be read again after the mode is changed.
    data.names.clear();
    const std::size_t first = FirstSpeciesLine(iContChar);
    for (std::int32_t k = 0; k < data.species; ++k) {
        const std::size_t at = first + static_cast<std::size_t>(k);
        // The header's species count is only a claim, so each line is checked before it is read.
        if (at >= data.lines.size()) RefuseTooFewSpeciesLines(data, first);
        // The lines are stored trimmed, so the first blank found ends the name.
        const std::size_t blank = data.lines[at].find(' ');
        if (blank != std::string::npos) data.names.push_back(data.lines[at].substr(0, blank));
    }
}

void PrepareCntMLData(CntMLData& data, ContMLParam& param) {
    std::size_t width = 0;
    for (const std::string& name : data.names) width = std::max(width, name.size());
    param.lNameWidth = static_cast<std::int32_t>(std::min<std::size_t>(width, std::numeric_limits<std::int32_t>::max()));
    // The species count is taken from the names and not from the header, so ReadSpeciesNames must
    // have run for the same mode.
    param.lNumSpecies = static_cast<std::int32_t>(data.names.size());
    param.lNumLoci = data.loci;

    // Every count below comes from the file's header and is checked against
    // the lines that must hold it before anything is sized from it.
    if (param.lNumSpecies == 0) RefuseData("No species line of the data file starts with a name and a blank.");
    const std::size_t first = FirstSpeciesLine(param.iContChar);
    if (param.iContChar == 1) {
        param.lNumTotalCol = param.lNumFreeCol = data.loci;
    } else {
        const std::vector<std::string> tokens = data.lines.size() > 1 ? Tokens(data.lines[1]) : std::vector<std::string>{};
        // After this the number of loci is no larger than the tokens on the line, which bounds the
        // list sized next.
        if (static_cast<std::int32_t>(tokens.size()) < data.loci) RefuseData("Not enough loci provided in source file.");
        data.alleleCounts.assign(static_cast<std::size_t>(data.loci), 0);
        std::int64_t total = 0;
        for (std::size_t l = 0; l < data.alleleCounts.size(); ++l) {
            data.alleleCounts[l] = AlleleCount(data, tokens[l], l);
            total += data.alleleCounts[l];
        }
        param.lNumTotalCol = static_cast<std::int32_t>(total);
        // One allele per locus is not free, as the frequencies of a locus add up to 1: counts 3
        // and 2 give 5 columns in all and 3 free ones.
        param.lNumFreeCol = param.lNumTotalCol - data.loci;
    }
    if (first + data.names.size() > data.lines.size()) RefuseTooFewSpeciesLines(data, first);
    // All rows are checked before the matrix is allocated. A refusal from here can name the file
    // and its line, while ReadaSpeciesFrequency knows only the species' position.
    for (std::int32_t k = 0; k < param.lNumSpecies; ++k)
        RequireFiniteValues(data, first + static_cast<std::size_t>(k), param);
    // Characters have no alleles, but the list still gets one zero for each. It is sized only now,
    // when the species lines are known to hold that many values.
    if (param.iContChar == 1) data.alleleCounts.assign(static_cast<std::size_t>(data.loci), 0);
    data.matrix = numeric::Matrix(static_cast<std::size_t>(param.lNumSpecies),
                                  static_cast<std::size_t>(param.lNumTotalCol));
    for (std::int32_t k = 0; k < param.lNumSpecies; ++k)
        ReadaSpeciesFrequency(data.lines[first + static_cast<std::size_t>(k)], k, data.matrix, param,
                              data.alleleCounts);
    // This resets what an earlier run may have left, so without the switch the buffer says that
    // there are no trees.
    data.userTrees.assign(1, '\0');
    param.lNumUserTree = 0;
    if (param.iUserTree == 1) ReadUserTrees(data, param);
}

void ReadaSpeciesFrequency(const std::string& line, std::int32_t k, numeric::Matrix& matrix,
                           const ContMLParam& param, const std::vector<std::int16_t>& alleleCounts) {
    const char* source = "ReadaSpeciesFrequency";
    const std::vector<std::string> tokens = Tokens(line);
    const std::string species = std::to_string(k);
    // The check is repeated because this function can be called by itself, and the loop below
    // reads tokens without testing their number.
    RequireValues(tokens, param, "species line " + std::to_string(k + 1));
    const bool continuous = param.iContChar == 1;
    const auto row = static_cast<std::size_t>(k);
    // c counts matrix columns and t counts tokens; they drift apart when an allele is left out.
    // With allele counts 3 and 2, the line "A 0.25 0.25 1" fills 0.5, 0.5, 0.7071 and then 1, 0:
    // five columns from three values.
    std::size_t c = 0, t = 1;
    for (std::int32_t locus = 0; locus < param.lNumLoci; ++locus) {
        const std::int32_t n = continuous ? 1 : alleleCounts[static_cast<std::size_t>(locus)];
        const std::int32_t given = continuous || param.iAllAlleles == 1 ? n : n - 1;
        const std::size_t locusStart = c;
        double s = 0;
        for (std::int32_t a = 0; a < given; ++a, ++c, ++t) {
            const std::optional<double> read = tree::ReadFiniteNumber(tokens[t]);
            if (!read)
                Refuse(errnum::TypeMismatch, source,
                       "The value " + tree::QuotedValue(tokens[t]) + " of species " + ShownName(tokens[0]) +
                           " (species line " + std::to_string(k + 1) + ") is not a finite number.");
            double v = *read;
            // The sum takes the frequency as read, before its square root, since the missing
            // allele is 1 minus this sum.
            s += v;
            if (!continuous) {
                if (v < 0)
                    Refuse(errnum::UserDefined, source,
                               "Allele Frequency " + std::to_string(t) + " is negative in species : " + species);
                // Frequencies of 0.000001 or less are stored as they are; 0.25 becomes 0.5.
                if (v > 0.000001) v = std::sqrt(v);
            }
            matrix(row, c) = v;
        }
        // With every value given the columns of the locus are already filled, so nothing is
        // derived.
        if (continuous || param.iAllAlleles == 1) continue;
        double m = 1 - s;
        if (m > 0.000001) m = std::sqrt(m);
        if (m < 0) {
            // A sum slightly above 1 is accepted as rounding in the file: 1.01 passes and 1.05 is
            // refused.
            if (m <= -0.02)
                Refuse(errnum::UserDefined, source,
                           "Allele Frequency " + std::to_string(t) + " error in species : " + species + "." + kCrLf +
                               kCrLf +
                               "Please check if file contains all alleles or with one allele missing, and choose "
                               "corresponding options.");
            // The stored values are square roots, so dividing them by the root of the sum brings
            // their squares back to a total of 1. For a sum of 1.01 the divisor is about 1.005.
            // The sum is above 1 here, so it cannot be zero.
            for (std::size_t j = locusStart; j < c; ++j) matrix(row, j) /= std::sqrt(s);
            m = 0;
        }
        // The derived allele takes the last column of its locus, and the step forward puts c at
        // the start of the next one.
        matrix(row, c++) = m;
    }
}

}  // namespace korvi::analysis::comparative
