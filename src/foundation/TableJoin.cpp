/*
 * Loads two tab-separated tables into a ColumnJoinTables, from marked display text or from two
 * files, and joins them on a key column of each. Both loaders make the line breaks uniform, split
 * the text with TableLines and end in Checked, which tests the key columns and the lines up to the
 * last filled one. JoinTables repeats none of these tests, so it is to be called only after a
 * loader has returned true. Input that cannot be used comes back as false with a sentence for the
 * user in problem.
 */
#include "foundation/TableJoin.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "foundation/CharFilters.h"
#include "foundation/FileUtil.h"
#include "foundation/StrUtil.h"

namespace korvi {

namespace {


// The lines of a text whose breaks are already uniform, and the index of the
// last one that is not blank (-1 when every line is blank).
void TableLines(const std::string& text, const std::string& lineBreak, std::vector<std::string>& lines, int& last) {
    // DetectLineBreak returns an empty break for a text that holds none; such a text is a single
    // line.
    lines = lineBreak.empty() ? std::vector<std::string>{text} : SplitAt(text, lineBreak);
    last = -1;
    // Trailing blank lines end up behind last, while blank lines in the middle stay part of the
    // table: "a", "", "b", "" gives 2. TrimBlanks drops spaces only, so a line made of tabs counts
    // as filled.
    for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i) {
        if (!TrimBlanks(lines[i]).empty()) {
            last = i;
            break;
        }
    }
}

// Fields are counted by their separators, so an empty line has one field and a tab at the end of a
// line opens one more, empty field.
std::size_t FieldCount(const std::string& line) {
    std::size_t tabs = 0;
    for (char c : line) tabs += c == '\t';
    return tabs + 1;
}

// Why the tables cannot be joined, or "" when they can.
std::string JoinProblem(const ColumnJoinTables& t) {
    if (t.last1 < 0) return "Table 1 has no lines.";
    if (t.last2 < 0) return "Table 2 has no lines.";
    // Has to come before the line check below, where a key is cast to std::size_t: a negative one
    // would turn into a huge field number.
    if (t.keyCol1 < 1 || t.keyCol2 < 1) return "The key columns must be numbered from 1.";
    const struct {
        const std::vector<std::string>& lines;
        int last, key, number;
    } tables[] = {{t.table1, t.last1, t.keyCol1, 1}, {t.table2, t.last2, t.keyCol2, 2}};
    // Stops at the last filled line, so trailing blank lines need no key. A blank line further up
    // has one field: it passes with key 1 and is reported for a higher key.
    for (const auto& table : tables)
        for (int i = 0; i <= table.last; ++i)
            if (FieldCount(table.lines[i]) < static_cast<std::size_t>(table.key))
                return "Line " + std::to_string(i + 1) + " of table " + std::to_string(table.number) +
                       " has no field " + std::to_string(table.key) + ":\r\n" + table.lines[i];
    return "";
}

std::string FileName(const std::string& box, const std::string& path) { return box + " (" + path + ")"; }

// Why a file's text is no table of text, or "" when it may be one: a
// compressed or program file would be joined as lines of garbage.
std::string BinaryProblem(const std::string& box, const std::string& path, const std::string& text) {
    const std::string file = FileName(box, path);
    if (text.starts_with("\x1f\x8b"))
        return file + " is a gzip-compressed file, not a table of text. Please unpack it first and choose the "
                      "unpacked text file.";
    if (text.find('\0') != std::string::npos)
        return file + " holds binary bytes (a NUL byte), not a table of text. Please choose a tab-delimited text "
                      "file.";
    return "";
}

bool Checked(const ColumnJoinTables& tables, std::string& problem) {
    problem = JoinProblem(tables);
    return problem.empty();
}

}  // namespace

// Takes an optional sign and the run of digits and points after it, and ignores the rest: "3abc"
// gives 3, "-4" gives -4, "2.6" gives 3. With the default rounding mode a half goes to the even
// neighbour, so "2.5" gives 2.
int LeadingWholeNumber(const std::string& text) {
    std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos) return 0;
    std::size_t end = i;
    if (text[end] == '+' || text[end] == '-') ++end;
    const std::size_t digitsFrom = end;
    while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == '.')) ++end;
    if (end == digitsFrom) return 0;
    // std::from_chars accepts a minus sign but no plus sign.
    if (text[i] == '+') ++i;
    double value = 0;
    // Conversion ends at a second point, so "1.2.3" is read as 1.2. A lone "." converts to nothing
    // and leaves value at 0.
    std::from_chars(text.data() + i, text.data() + end, value);
    // Casting a double outside the range of int is undefined, so the value is clamped first:
    // "99999999999" gives 2147483647.
    const double limit = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(std::nearbyint(value), -limit, limit));
}

bool HoldsMarkedTables(const std::string& displayText) { return displayText.find(kTablesMarker) != std::string::npos; }

bool TablesFromMarkedText(const std::string& displayText, ColumnJoinTables& tables, std::string& problem) {
    // Has to run before the marker line is parsed, since the keys are told apart by tabs:
    // "AlignColumn 2 1" now has a tab before the 2 and before the 1.
    std::string text = SpacesToTab(displayText);
    const std::string lineBreak = DetectLineBreak(text);
    const std::size_t firstBreak = lineBreak.empty() ? std::string::npos : text.find(lineBreak);
    // Starting at the first break passes over the marker in the first line.
    const std::size_t second = firstBreak == std::string::npos ? std::string::npos : text.find(kTablesMarker, firstBreak);
    if (second == std::string::npos) {
        problem = "The display holds no second \"AlignColumn\" line before table 2.";
        return false;
    }
    const std::string marker = TrimBlanks(text.substr(0, firstBreak));
    if (marker.rfind(kTablesMarker, 0) != 0) {
        problem = "The first line of the display must begin with \"AlignColumn\".";
        return false;
    }
    // After "AlignColumn" and one separator: key 1, a tab, key 2.
    const std::string keys = marker.size() > 12 ? marker.substr(12) : "";
    // For "AlignColumn 2 1 Unique", keys holds 2, tab, 1, tab, Unique. The first tab ends key 1,
    // and LeadingWholeNumber stops reading key 2 at the second tab.
    const std::size_t tab = keys.find('\t');
    if (tab == std::string::npos) {
        problem = "The \"AlignColumn\" line must give the key columns of both tables, as in AlignColumn 2 1.";
        return false;
    }
    tables.keyCol1 = LeadingWholeNumber(keys.substr(0, tab));
    tables.keyCol2 = LeadingWholeNumber(keys.substr(tab + 1));
    tables.unique = keys.find("Unique") != std::string::npos;

    // Table 1 runs to the break before the second marker; table 2 starts
    // after the line that holds it.
    const std::size_t body1 = firstBreak + lineBreak.size();
    // Searches backwards from the second marker. When its line follows the first line directly,
    // this finds firstBreak, which lies before body1; the test below then makes table 1 empty
    // instead of letting end1 - body1 wrap around.
    const std::size_t end1 = text.rfind(lineBreak, second);
    const std::string text1 = end1 == std::string::npos || end1 < body1 ? "" : text.substr(body1, end1 - body1);
    const std::size_t afterMarkerLine = text.find(lineBreak, second);
    const std::string text2 =
        afterMarkerLine == std::string::npos ? "" : text.substr(afterMarkerLine + lineBreak.size());
    TableLines(text1, lineBreak, tables.table1, tables.last1);
    TableLines(text2, lineBreak, tables.table2, tables.last2);
    return Checked(tables, problem);
}

bool TablesFromFiles(const std::string& file1, const std::string& file2, int keyCol1, int keyCol2,
                     ColumnJoinTables& tables, std::string& problem) {
    // The entries hold references into tables, so writing to f.lines and f.last in the loop fills
    // the caller's object although the array is const.
    const struct {
        const char* box;
        const std::string& path;
        std::vector<std::string>& lines;
        int& last;
    } files[] = {{"File1", file1, tables.table1, tables.last1}, {"File2", file2, tables.table2, tables.last2}};
    // Both paths are checked before either file is read.
    for (const auto& f : files)
        if (f.path.empty()) {
            problem = std::string("No file is given as ") + f.box + ". Please choose the file of that table.";
            return false;
        }
    for (const auto& f : files) {
        std::string text = GetFileTextOrRaise(f.path);
        problem = BinaryProblem(f.box, f.path, text);
        if (!problem.empty()) return false;
        const std::string lineBreak = DetectLineBreak(text);
        TableLines(text, lineBreak, f.lines, f.last);
    }
    tables.keyCol1 = keyCol1;
    tables.keyCol2 = keyCol2;
    tables.unique = false;
    // JoinTables names the tables this way when they share no key.
    tables.name1 = FileName(files[0].box, file1);
    tables.name2 = FileName(files[1].box, file2);
    return Checked(tables, problem);
}

bool JoinTables(ColumnJoinTables& t, std::string& joined, std::string& problem) {
    joined = JoinListsByKey(t.table1, t.table2, t.last1, t.last2, t.keyCol1, t.keyCol2, t.unique);
    // Only a plain join must yield lines; with unique set, an empty result is accepted too. On
    // success problem is left as it was.
    if (t.unique || !joined.empty()) return true;
    problem = t.name1 + " and " + t.name2 + " share no key: no value in column " + std::to_string(t.keyCol1) +
              " of the first is in column " + std::to_string(t.keyCol2) +
              " of the second. Please give the key columns that hold the same names in both tables, or choose tables "
              "that share keys.";
    return false;
}

}  // namespace korvi
