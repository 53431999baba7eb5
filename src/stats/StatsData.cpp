/*
 * Turns pasted or loaded text into a table of text cells and rearranges that table for the
 * statistical procedures. ReadDataTable brings the text to tab-delimited form and cuts it into
 * labels and cells; ArrangeCaseMatrix and SplitDVBlocks then lay the cells out with one row per
 * case, whichever way the table holds them. Cells stay text until CellNumber converts them, so a
 * bad cell is reported with its place. The three table builders fill a local object and move it
 * out at the end, so an error leaves the caller's old result intact.
 */
#include "stats/StatsData.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "stats/StatsInputError.h"
#include "tree/model/TreeText.h"

namespace korvi::stats {

namespace {

std::vector<std::string> SplitLines(const std::string& text, const std::string& lineBreak) {
    return SplitAt(text, lineBreak.empty() ? "\n" : lineBreak);
}

bool Contains(const std::string& text, char c) { return text.find(c) != std::string::npos; }

// The cell of case i and variable v, whichever way the table holds them.
const std::string& CaseCell(const StatsDataTable& table, long i, long v, bool variablesInColumns) {
    return variablesInColumns ? table.Cells[i][v] : table.Cells[v][i];
}

}  // namespace


// Column numbers are typed from 1 and returned from 0: "3" gives {2} and "2-4" gives {1, 2, 3}. A
// range whose end lies below its start gives an empty list.
std::vector<int> ParseIndexList(const std::string& text) {
    const auto column = [&](std::string_view part) {
        const std::optional<double> value = FiniteNumber(TrimWhiteSpace(part));
        // The upper bound is tested before the cast, because converting a double beyond the int
        // range is undefined.
        if (!value || *value != std::floor(*value) || *value < 1 || *value > std::numeric_limits<int>::max())
            Refuse(errnum::TypeMismatch, "ParseIndexList",
                   "The box \"Indices of DV\" holds " + QuotedValue(text) +
                       ", which is neither a column number nor a range of them such as 1-3.");
        return static_cast<int>(*value);
    };
    const std::size_t dash = text.find('-');
    if (dash == std::string::npos) return {column(text) - 1};
    const int a = column(std::string_view(text).substr(0, dash));
    const int b = column(std::string_view(text).substr(dash + 1));
    std::vector<int> list;
    for (int i = a - 1; i <= b - 1; ++i) list.push_back(i);
    return list;
}

std::optional<std::string> DelimiterCheckMessage(const std::string& data, char delimiter) {
    // One occurrence anywhere in the data is enough; the lines are not checked one by one.
    if (Contains(data, delimiter)) return std::nullopt;
    return std::string("The data is not ") +
           (delimiter == '\t' ? "tab" : delimiter == ',' ? "comma" : "space") + "-delimited";
}

// data and delimiter are rewritten along the way: the caller gets back the cleaned text and a tab
// as its delimiter, even when a short row raises afterwards.
void ReadDataTable(std::string& data, StatsDataTable& table, bool rowLabels, bool colLabels, char& delimiter,
                   const std::string& lineBreak) {
    // The same fallback as in SplitLines, so the text joined here splits into the same lines again
    // below.
    const std::string breakText = lineBreak.empty() ? "\n" : lineBreak;
    std::string text;
    text.reserve(data.size());
    for (const std::string& line : SplitLines(data, breakText)) {
        const std::string trimmed = TrimBlanks(line);
        // Blank lines disappear here, so row numbers in later messages count the rows that remain,
        // without the header.
        if (trimmed.empty()) continue;
        if (!text.empty()) text += breakText;
        text += trimmed;
    }
    if (delimiter == ' ')
        text = SpacesToTab(text);
    else if (delimiter == ',')
        text = ReplaceAll(text, ",", "\t");
    else if (!Contains(text, '\t')) {
        // With no tab in the text the delimiter is worked out from the content. Commas go before
        // spaces, so "1, 2" is split at the comma.
        if (Contains(text, ','))
            text = ReplaceAll(text, ",", "\t");
        else if (Contains(text, ' '))
            text = SpacesToTab(text);
    }
    delimiter = '\t';
    data = text;

    StatsDataTable t;
    std::vector<std::string> lines = SplitLines(text, breakText);
    std::string header = lines.empty() ? std::string() : lines.front();
    if (colLabels) {
        if (!lines.empty()) lines.erase(lines.begin());
        // The first header field stands above the row labels and names no variable: "Case", "A",
        // "B" leaves A and B.
        if (rowLabels) {
            const std::size_t tab = header.find('\t');
            header = tab == std::string::npos ? std::string() : header.substr(tab + 1);
        }
        t.ColLabels = SplitAt(header, "\t");
        t.NumCols = static_cast<long>(t.ColLabels.size());
    } else {
        // Without a header the first data line only supplies the column count and stays in lines
        // as a row. With row labels, a line of three fields gives two columns, V1 and V2.
        t.NumCols = static_cast<long>(SplitAt(header, "\t").size()) - (rowLabels ? 1 : 0);
        for (long c = 0; c < t.NumCols; ++c) t.ColLabels.push_back("V" + std::to_string(c + 1));
    }
    long last = static_cast<long>(lines.size()) - 1;
    // Drops rows from the end while their first cell is blank; such a row further up stays. The
    // added tab gives a line of a single cell a delimiter to stop at.
    while (last >= 0 && (TrimBlanks(lines[last]).empty() || TrimBlanks(TextBefore(lines[last] + "\t", "\t")).empty()))
        --last;
    t.NumRows = last + 1;
    t.Cells.resize(t.NumRows);
    const long offset = rowLabels ? 1 : 0;
    for (long r = 0; r < t.NumRows; ++r) {
        std::vector<std::string> cells = SplitAt(lines[r], "\t");
        // Checked before the copy below, which would otherwise run past the end of cells. Cells
        // beyond the last column are ignored.
        if (static_cast<long>(cells.size()) < t.NumCols + offset)
            throw StatsInputError("ReadDataTable", "Row " + std::to_string(r + 1) + " of the data has " +
                                                       std::to_string(static_cast<long>(cells.size()) - offset) +
                                                       " cells, but the table has " + std::to_string(t.NumCols) +
                                                       " columns.");
        if (rowLabels) t.RowLabels.push_back(cells[0]);
        t.Cells[r].assign(cells.begin() + offset, cells.begin() + offset + t.NumCols);
    }
    table = std::move(t);
}

void ArrangeCaseMatrix(const StatsDataTable& table, CaseMatrix& cases, bool freqColumn, bool variablesInColumns) {
    CaseMatrix m;
    if (variablesInColumns) {
        m.NumObs = table.NumRows;
        m.ObsNames = table.RowLabels;
        m.VarNames = table.ColLabels;
        m.Data = table.Cells;
        m.NumVar = table.NumCols;
        // The last column holds the frequencies: it moves to Freq, still as text, and its name and
        // count leave the variables. The other layout does not look at freqColumn.
        if (freqColumn && m.NumVar > 0) {
            --m.NumVar;
            m.VarNames.resize(m.NumVar);
            for (auto& row : m.Data) {
                m.Freq.push_back(row.back());
                row.pop_back();
            }
        }
    } else {
        m.NumObs = table.NumCols;
        m.NumVar = table.NumRows;
        m.ObsNames = table.ColLabels;
        m.VarNames = table.RowLabels;
        if (m.VarNames.empty())
            for (long v = 0; v < m.NumVar; ++v) m.VarNames.push_back("V" + std::to_string(v + 1));
        // Sized in full first, because the loop below transposes by index. A table of 2 rows and 3
        // columns becomes 3 cases of 2 variables.
        m.Data.assign(m.NumObs, std::vector<std::string>(m.NumVar));
        for (long r = 0; r < table.NumRows; ++r)
            for (long c = 0; c < table.NumCols; ++c) m.Data[c][r] = table.Cells[r][c];
    }
    cases = std::move(m);
}

void SplitDVBlocks(const StatsDataTable& table, DVBlocks& blocks, int d, int p, const std::vector<int>& DVInd,
                   bool freqColumn, bool variablesInColumns) {
    const long numVar = variablesInColumns ? table.NumCols : table.NumRows;
    const std::vector<std::string>& names = variablesInColumns ? table.ColLabels : table.RowLabels;
    std::vector<int> dv, pred;
    // An empty list, or one that starts with index 0, means the default layout: the first d
    // variables are dependent and the next p are predictors.
    if (DVInd.empty() || DVInd[0] < 1) {
        for (int j = 0; j < d; ++j) dv.push_back(j);
        for (int j = d; j < d + p; ++j) pred.push_back(j);
    } else {
        // Only the first d entries of the list count. A missing one becomes -1, which the range
        // check below turns into an error. With DVInd = {2}, d = 1, p = 2 and five variables, dv
        // is {2} and pred is {0, 1}.
        for (int j = 0; j < d; ++j) dv.push_back(j < static_cast<int>(DVInd.size()) ? DVInd[j] : -1);
        // The predictors are the first variables that are not dependent ones.
        for (int v = 0; static_cast<int>(pred.size()) < p && v < numVar; ++v)
            if (std::find(dv.begin(), dv.end(), v) == dv.end()) pred.push_back(v);
        // One index past the end is enough to make the predictor check below fail.
        if (static_cast<int>(pred.size()) < p) pred.push_back(static_cast<int>(numVar));
    }
    // Both checks must come before the copying, since CaseCell indexes the table unchecked.
    for (const int v : dv)
        if (v < 0 || v >= numVar)
            throw StatsInputError("SplitDVBlocks", "The dependent variable " + std::to_string(v + 1) +
                                                       " lies outside the table, which has " +
                                                       std::to_string(numVar) + " variables.");
    for (const int v : pred)
        if (v >= numVar)
            throw StatsInputError("SplitDVBlocks", "The table has " + std::to_string(numVar) +
                                                       " variables; the procedure needs " + std::to_string(d + p) +
                                                       ".");
    const auto nameOf = [&](int v) {
        // The label list may be empty, as when the rows carry no labels; the variable is then
        // named by its position.
        return static_cast<std::size_t>(v) < names.size() ? names[v] : "V" + std::to_string(v + 1);
    };
    DVBlocks b;
    b.NumObs = variablesInColumns ? table.NumRows : table.NumCols;
    b.ObsNames = variablesInColumns ? table.RowLabels : table.ColLabels;
    for (const int v : dv) b.DVNames.push_back(nameOf(v));
    for (const int v : pred) b.PredNames.push_back(nameOf(v));
    b.DV.assign(b.NumObs, {});
    b.Pred.assign(b.NumObs, {});
    for (long i = 0; i < b.NumObs; ++i) {
        for (const int v : dv) b.DV[i].push_back(CaseCell(table, i, v, variablesInColumns));
        for (const int v : pred) b.Pred[i].push_back(CaseCell(table, i, v, variablesInColumns));
        // The frequency is the last cell of the row, rounded to a whole number with halves away
        // from 0, so 2.5 counts as 3. In the other layouts Freq stays empty.
        if (variablesInColumns && freqColumn)
            b.Freq.push_back(static_cast<int>(std::lround(
                CellNumber(table.Cells[i].back(), "row " + std::to_string(i + 1) + ", frequency column"))));
    }
    blocks = std::move(b);
}

double CellNumber(const std::string& cell, const std::string& where) {
    const std::optional<double> value = FiniteNumber(TrimBlanks(cell));
    if (!value)
        throw StatsInputError("frmStats",
                              "The cell at " + where + " (" + tree::QuotedValue(cell) + ") is not a number.");
    return *value;
}

// block must have at least n rows that each reach column, as neither index is checked; name only
// serves the error message.
std::vector<double> BlockColumn(const std::vector<std::vector<std::string>>& block, long n, int column,
                                const std::string& name) {
    std::vector<double> values(n);
    for (long i = 0; i < n; ++i)
        values[i] = CellNumber(block[i][column], "row " + std::to_string(i + 1) + ", column " + name);
    return values;
}

SaveChoice SaveChoiceFor(const std::string& selection) {
    const std::size_t semicolon = selection.find(';');
    if (semicolon != std::string::npos && Contains(selection, '(') && Contains(selection, ')')) {
        // A selection with brackets and a semicolon gets "nhm" if another semicolon follows, else
        // "dnd": "(A,B);" gives "dnd" and "(A,B);(C,D);" gives "nhm". The search starts two
        // characters on, so a semicolon directly after the first does not count.
        const bool second = selection.find(';', semicolon + 2) != std::string::npos;
        return {"Save file in text format", second ? "nhm" : "dnd"};
    }
    return {"Save file in text format", "txt"};
}

}  // namespace korvi::stats
