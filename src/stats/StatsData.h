#pragma once
// The data of the statistics window: the delimited text table it reads, the
// table arranged as cases by variables, the table split into dependent and
// predictor variables, the dependent-variable index lists and the checks a
// run makes before it reads anything.
//
// Cells stay text; a procedure converts a cell when it uses it, and a cell
// that is not a number, or a row that lacks a cell, stops the run with a
// StatsInputError naming the row and the column.

#include <optional>
#include <string>
#include <vector>

namespace korvi::stats {

struct StatsDataTable {
    std::vector<std::string> RowLabels;  // empty without row labels
    std::vector<std::string> ColLabels;
    std::vector<std::vector<std::string>> Cells;  // Cells[row][column]
    long NumRows = 0, NumCols = 0;
};

struct CaseMatrix {
    long NumVar = 0, NumObs = 0;
    std::vector<std::string> VarNames, ObsNames;
    std::vector<std::vector<std::string>> Data;  // Data[case][variable]
    std::vector<std::string> Freq;               // only with a frequency column
};

struct DVBlocks {
    long NumObs = 0;
    std::vector<std::string> PredNames, DVNames, ObsNames;
    std::vector<std::vector<std::string>> Pred;  // Pred[case][predictor]
    std::vector<std::vector<std::string>> DV;    // DV[case][dependent variable]
    std::vector<int> Freq;                       // only with a frequency column
};

// The 0-based column indices of an index field: "a-b" gives a-1 .. b-1; a
// single number n gives n - 1, so that "3" and "3-3" name the same column.
// A range whose end lies before its start gives an empty list. A text that
// is neither a column number (1 or more) nor a range of them is refused,
// quoted, as the content of the box "Indices of DV".
std::vector<int> ParseIndexList(const std::string& text);

// The message of the delimiter check when the data lack the chosen
// delimiter ('\t', ',' or ' '), else nothing.
std::optional<std::string> DelimiterCheckMessage(const std::string& data, char delimiter);

// Builds the table from the data text (rewritten: trimmed lines, empty lines
// dropped, the delimiter turned into tabs; `delimiter` becomes '\t'). A row
// with fewer cells than the header raises StatsInputError.
void ReadDataTable(std::string& data, StatsDataTable& table, bool rowLabels, bool colLabels, char& delimiter,
                   const std::string& lineBreak);

// The table as cases by variables; with variablesInColumns and freqColumn the
// last column becomes Freq.
void ArrangeCaseMatrix(const StatsDataTable& table, CaseMatrix& cases, bool freqColumn, bool variablesInColumns);

// d dependent variables and p predictors: with DVInd[0] < 1 the first d
// variables and the p after them, else variables DVInd[0..d-1] and the
// predictors 0..p-1 (skipping none). An index outside the table raises
// StatsInputError.
void SplitDVBlocks(const StatsDataTable& table, DVBlocks& blocks, int d, int p, const std::vector<int>& DVInd,
                   bool freqColumn, bool variablesInColumns);

// A cell as a number; text that is not a number raises StatsInputError
// naming `where` ("row 3, column X").
double CellNumber(const std::string& cell, const std::string& where);

// Column `column` of rows 0..n-1 of a block as numbers, named by `name` in
// messages.
std::vector<double> BlockColumn(const std::vector<std::vector<std::string>>& block, long n, int column,
                                const std::string& name);

// The title and extension that saving a selection offers: Newick text of
// several trees "nhm", of one tree "dnd", anything else "txt"; all are saved
// as plain text.
struct SaveChoice {
    std::string title, extension;
};
SaveChoice SaveChoiceFor(const std::string& selection);

}  // namespace korvi::stats
