#pragma once
// The column join of the Tools menu: two tab-separated tables, taken from two
// files or from a marked pair of tables in the display, joined on a key
// column of each (JoinListsByKey). The marked form is
//
//     AlignColumn 2 1 [Unique]
//     ...lines of table 1...
//     AlignColumn
//     ...lines of table 2...
//
// where blanks separate fields as tabs do. Every way the input can be unfit
// for the join (a missing table, a key column below 1, a line without its key
// field) is found before joining and described in a message.

#include <string>
#include <vector>

namespace korvi {

struct ColumnJoinTables {
    std::vector<std::string> table1, table2;
    int last1 = -1, last2 = -1;  // index of each table's last line that is not blank
    int keyCol1 = 1, keyCol2 = 1;
    bool unique = false;         // list the lines whose key the other table lacks
    std::string name1 = "Table 1", name2 = "Table 2";  // each table as messages name it
};

// The word that marks a pair of tables in the display text.
inline constexpr const char* kTablesMarker = "AlignColumn";

// True when the display text holds a marked pair of tables.
bool HoldsMarkedTables(const std::string& displayText);

// The tables of the marked display text. False, with the reason in
// `problem`, when the text is not a pair of tables the join can use.
bool TablesFromMarkedText(const std::string& displayText, ColumnJoinTables& tables, std::string& problem);

// The tables of two files, joined on the given key columns (1-based). False,
// with the reason in `problem`, when a file is not named, is no text (a
// compressed or binary file) or its tables cannot be joined; a file that
// cannot be read raises the platform's error.
bool TablesFromFiles(const std::string& file1, const std::string& file2, int keyCol1, int keyCol2,
                     ColumnJoinTables& tables, std::string& problem);

// The joined lines (CR LF after each), or the two "Unique in List" sections.
// False, with the reason in `problem`, when a join finds no key the tables
// share: an empty result would read as a join that worked.
bool JoinTables(ColumnJoinTables& tables, std::string& joined, std::string& problem);

// The whole number at the start of a text (blanks skipped, a fraction
// rounded to the nearest), 0 when it starts with no number.
int LeadingWholeNumber(const std::string& text);

}  // namespace korvi
