#pragma once
// A modal window that shows a matrix of values in a grid, with a header row
// of column labels, a header column of row labels, or both. Each method
// fills the grid from scratch, shows the window and returns when the user
// has closed it.

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "numeric/Matrix.h"

class QPushButton;
class QTableWidget;

namespace korvi {

class frmDataTool : public QDialog {
    Q_OBJECT
public:
    explicit frmDataTool(QWidget* parent = nullptr);

    void MatrixWithRowHeader(const numeric::Matrix& Matrix, long lNumRow, long lNumCol,
                             const std::vector<std::string>& RowHeader, const std::string& sFormCaption,
                             bool bAllowChange, std::uint8_t bytCellAlign);
    void MatrixWithColHeader(const numeric::Matrix& Matrix, long lNumRow, long lNumCol,
                             const std::vector<std::string>& ColHeader, const std::string& sFormCaption,
                             bool bAllowChange, std::uint8_t bytCellAlign);
    void MatrixWithRowColHeader(const numeric::Matrix& Matrix, long lNumRow, long lNumCol,
                                const std::vector<std::string>& RowHeader, const std::vector<std::string>& ColHeader,
                                const std::string& sFormCaption, bool bAllowChange, std::uint8_t bytCellAlign);

    // Tests look at the grid without the modal loop: the methods then only
    // fill and set the window up.
    bool showModal = true;
    bool allowChange() const { return allowChange_; }

    QTableWidget* MSFlexGrid1;
    QPushButton* cmdClose;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    using Cell = std::function<QString(int row, int col)>;
    void Fill(int rows, int cols, const Cell& cell, const std::string& caption, bool allowChange,
              std::uint8_t align);

    bool allowChange_ = false;
};

// The Qt alignment of a grid's cell-alignment code (0 left-top .. 8
// right-bottom, 9 general: text left, numbers right).
Qt::Alignment GridCellAlignment(std::uint8_t code, bool number);

}  // namespace korvi
