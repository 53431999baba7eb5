/*
 * Turns pasted text into the variable names, value matrix and group numbers of a two-group
 * discriminant analysis, and supplies the help text for that format. ParseLDATable evens out the
 * blanks, cuts the text into lines, takes the first as header and reads one case from each further
 * non-blank line. It stops at the first faulty line with a message for the user.
 */
#include "analysis/motifs/LDATable.h"

#include <cmath>
#include <limits>

#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"

namespace korvi::motifs {

namespace {

// A line of n characters cannot hold more than n fields, so the vector starts large enough and is
// then cut to the count found. "10 22" gets 6 slots and keeps 2.
std::vector<std::string> Fields(const std::string& line) {
    long count = 0;
    std::vector<std::string> fields(line.size() + 1);
    SplitRuns(line, count, fields, " ");
    fields.resize(static_cast<std::size_t>(count));
    return fields;
}

// Leaves value untouched when the field is not a finite number.
bool ReadValue(const std::string& field, double& value) {
    const std::optional<double> number = FiniteNumber(field);
    if (number) value = *number;
    return number.has_value();
}

std::string WrongLine(long k, const std::string& line) {
    return "Wrong data line at line " + std::to_string(k) + ": " + line + kCrLf + kCrLf;
}

}  // namespace

// Keep this in step with ParseLDATable, which relies on the header line and on the group being the
// last column.
std::string LDAHelpText() {
    return "To perform Fisher's two-group linear discriminate analysis, paste your data into the text box in the "
           "following format:" + kCrLf + "X1 X2 ... Xn GroupID" + kCrLf + "10 22 ... 23 1" + kCrLf +
           "11 15 ... 21 1" + kCrLf + "..." + kCrLf + "20 22 ... 23 2" + kCrLf + "21 15 ... 21 2" + kCrLf + kCrLf +
           "If Group ID is unknown, enter 0. Those cases with GroupID known will be used to derive the discriminant "
           "function (also referred to as the training set in the literature of artificial intelligence, and those "
           "with GroupID unknown will be classified into one of the two groups according to the discriminant "
           "function." + kCrLf + kCrLf + "The values should be separated either by spaces or by tabs.";
}

bool ParseLDATable(const std::string& typed, LDATable& table, std::string& message) {
    std::string text = ReplaceAll(TrimBlanks(typed), "\t", " ");
    const std::string lineBreak = DetectLineBreak(text);
    std::vector<std::string> lines;
    if (lineBreak.empty()) {
        lines.push_back(text);
    } else {
        std::size_t start = 0;
        for (std::size_t at; (at = text.find(lineBreak, start)) != std::string::npos; start = at + 1)
            lines.push_back(text.substr(start, at - start));
        lines.push_back(text.substr(start));
    }
    const auto header = Fields(TrimBlanks(lines[0]));
    if (header.empty()) {
        message = "Please paste your data into the text box first.";
        return false;
    }
    if (header.size() < 2) {
        message = "The first line should name the variables and then the group column.";
        return false;
    }
    // Filled apart from the caller's table, which changes only when the whole text has been
    // accepted.
    LDATable t;
    t.lNumVar = static_cast<std::int32_t>(header.size() - 1);
    t.VarName.assign(header.begin(), header.end() - 1);
    // Sized for every line after the header. Blank lines leave unused rows at the end, so
    // lNumCase, not the row count, tells how many cases there are.
    t.DataMat = numeric::Matrix(lines.size() - 1, static_cast<std::size_t>(t.lNumVar));
    t.GroupID.assign(lines.size() - 1, 0);
    for (std::size_t k = 1; k < lines.size(); ++k) {
        const std::string line = TrimBlanks(lines[k]);
        if (line.empty()) continue;
        const auto fields = Fields(line);
        if (fields.size() != header.size()) {
            message = WrongLine(static_cast<long>(k), line) + "I expect " + std::to_string(t.lNumVar) +
                      " variables plus a GroupID in each line, but there are " + std::to_string(fields.size()) +
                      " values in the line. Please correct it and try again.";
            return false;
        }
        for (std::size_t c = 0; c < fields.size(); ++c) {
            double value = 0;
            const bool isGroup = c + 1 == fields.size();
            // The range is checked before the cast, as converting a double outside int32 is
            // undefined. A group of 2147483647 passes and 2147483648 is refused.
            if (!ReadValue(fields[c], value) ||
                (isGroup && std::fabs(value) > std::numeric_limits<std::int32_t>::max())) {
                message = WrongLine(static_cast<long>(k), line) + "The value " + fields[c] +
                          " is not a number. Please correct it and try again.";
                return false;
            }
            // A fractional group number is rounded, so 1.8 becomes group 2.
            if (isGroup)
                t.GroupID[t.lNumCase] = static_cast<std::int32_t>(std::nearbyint(value));
            else
                t.DataMat(t.lNumCase, c) = value;
        }
        ++t.lNumCase;
    }
    table = std::move(t);
    return true;
}

}  // namespace korvi::motifs
