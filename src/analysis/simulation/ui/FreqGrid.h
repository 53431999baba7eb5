#pragma once
// The two-column frequency grid of the random-sequence and shotgun windows:
// a label per residue or codon and its frequency as text. A left click on a
// value edits it in place; Enter or Down stores the value and goes on to the
// next row, Up to the one before; a value that is not a number from 0 to 1
// is dropped without a word and the cell keeps its text.

#include <QTableWidget>

#include <string>
#include <vector>

namespace korvi::analysis::simulation {

class FreqGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit FreqGrid(QWidget* parent = nullptr);

    // Replaces every row (whatever was typed is gone).
    void setRows(const std::vector<std::string>& labels, const std::vector<std::string>& values);
    void clearRows() { setRowCount(0); }
    // The text of a state that takes no frequency (a stop codon): read as 0.
    static constexpr const char* kNoFreq = "---";
    // The value texts, and the number of each: one from 0 to 1, or kNoFreq;
    // anything else is refused naming the row.
    std::vector<std::string> valueTexts() const;
    std::vector<double> values() const;

    // The check a typed value passes before it is stored.
    static bool AcceptedFreqText(const std::string& text);

    // Opens the editor on the value of that row.
    void editRow(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace korvi::analysis::simulation
