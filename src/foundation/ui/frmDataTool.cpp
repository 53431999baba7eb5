/*
 * Shows a numeric matrix as text in a read-only grid inside a dialog. The three Matrix methods
 * differ only in the grid size they ask for and in a small function that maps a grid cell to a
 * label or a matrix value; all of them hand both to Fill, which builds the cells, sets the caption
 * and runs the modal loop. Layout is done in resizeEvent, which keeps the grid and the Close
 * button in step with the window size.
 */
#include "foundation/ui/frmDataTool.h"

#include <QHeaderView>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableWidget>

#include "foundation/ErrHandler.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/QtText.h"
#include "foundation/ui/WinAPI.h"

namespace korvi {

// Codes 0 to 8 run down each column of a 3 by 3 layout: code / 3 picks left, centre or right, code
// % 3 picks top, middle or bottom. Code 5 gives 1 and 2, so centred at the bottom. Only larger
// codes look at number.
Qt::Alignment GridCellAlignment(std::uint8_t code, bool number) {
    if (code > 8) return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    static const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static const Qt::Alignment vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    return horizontal[code / 3] | vertical[code % 3];
}

frmDataTool::frmDataTool(QWidget* parent) : QDialog(parent) {
    setObjectName("frmDataTool");
    setWindowTitle("Data Tool");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    // The window is still hidden here, so Qt holds the resize event back until it is shown; by
    // then the grid and the button that resizeEvent uses exist.
    resize(TwipsToPixelsX(this, 10920), TwipsToPixelsY(this, 6705));
    MSFlexGrid1 = new QTableWidget(this);
    MSFlexGrid1->setObjectName("MSFlexGrid1");
    MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The labels are cells of the grid; the bare headers only let the user
    // resize rows and columns.
    MSFlexGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    MSFlexGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    cmdClose = new QPushButton("Close", this);
    cmdClose->setObjectName("cmdClose");
    cmdClose->setGeometry(TwipsToPixelsX(this, 9600), TwipsToPixelsY(this, 6120), TwipsToPixelsX(this, 1215),
                          TwipsToPixelsY(this, 495));
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
}

void frmDataTool::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Grid margins of 100 and 690 twips; a window smaller than the margins
    // leaves the grid empty rather than negative.
    const int width = std::max(0, this->width() - TwipsToPixelsX(this, 100));
    const int height = std::max(0, this->height() - TwipsToPixelsY(this, 690));
    MSFlexGrid1->setGeometry(0, 0, width, height);
    // Only the vertical position follows the window; x stays where the constructor put it.
    cmdClose->move(cmdClose->x(), height + TwipsToPixelsY(this, 50));
}

void frmDataTool::Fill(int rows, int cols, const Cell& cell, const std::string& caption, bool allowChange,
                       std::uint8_t align) {
    MSFlexGrid1->clear();
    MSFlexGrid1->setColumnCount(cols);
    MSFlexGrid1->setRowCount(rows);
    // Without labels of their own, the columns would show Qt's default numbers in the header.
    QStringList blanks;
    for (int c = 0; c < cols; ++c) blanks << QString();
    MSFlexGrid1->setHorizontalHeaderLabels(blanks);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const QString text = cell(r, c);
            // A null string means no item at all, so MSFlexGrid1->item(r, c) stays null for that
            // cell.
            if (text.isNull()) continue;
            auto* item = new QTableWidgetItem(text);
            bool number = false;
            // Only the success flag matters. Labels are tested too, so a heading such as "2020" is
            // right-aligned under a general code.
            text.toDouble(&number);
            item->setTextAlignment(GridCellAlignment(align, number));
            MSFlexGrid1->setItem(r, c, item);
        }
    }
    allowChange_ = allowChange;
    setWindowTitle(toQString(caption));
    // exec() returns once the window is closed, so the grid and caption must be complete before
    // it.
    if (showModal) exec();
}

namespace {
QString ValueText(const numeric::Matrix& m, int r, int c) { return toQString(PlainNumberText(m.at(r, c))); }
// at() throws std::out_of_range when there are fewer labels than rows or columns asked for.
QString Label(const std::vector<std::string>& labels, int i) { return toQString(labels.at(static_cast<std::size_t>(i))); }
}  // namespace

void frmDataTool::MatrixWithRowHeader(const numeric::Matrix& Matrix, long lNumRow, long lNumCol,
                                      const std::vector<std::string>& RowHeader, const std::string& sFormCaption,
                                      bool bAllowChange, std::uint8_t bytCellAlign) {
    // The lambda may capture by reference because Fill calls it only while this method is still
    // running.
    Fill(static_cast<int>(lNumRow), static_cast<int>(lNumCol + 1),
         [&](int r, int c) { return c == 0 ? Label(RowHeader, r) : ValueText(Matrix, r, c - 1); }, sFormCaption,
         bAllowChange, bytCellAlign);
}

void frmDataTool::MatrixWithColHeader(const numeric::Matrix& Matrix, long lNumRow, long lNumCol,
                                      const std::vector<std::string>& ColHeader, const std::string& sFormCaption,
                                      bool bAllowChange, std::uint8_t bytCellAlign) {
    Fill(static_cast<int>(lNumRow + 1), static_cast<int>(lNumCol),
         [&](int r, int c) { return r == 0 ? Label(ColHeader, c) : ValueText(Matrix, r - 1, c); }, sFormCaption,
         bAllowChange, bytCellAlign);
}

void frmDataTool::MatrixWithRowColHeader(const numeric::Matrix& Matrix, long lNumRow, long lNumCol,
                                         const std::vector<std::string>& RowHeader,
                                         const std::vector<std::string>& ColHeader, const std::string& sFormCaption,
                                         bool bAllowChange, std::uint8_t bytCellAlign) {
    // A 2 by 3 matrix gives a 3 by 4 grid: cell (2, 3) shows Matrix.at(1, 2), under ColHeader[2]
    // and beside RowHeader[1].
    Fill(static_cast<int>(lNumRow + 1), static_cast<int>(lNumCol + 1),
         [&](int r, int c) {
             // The null string leaves the corner without an item.
             if (r == 0 && c == 0) return QString();
             if (r == 0) return Label(ColHeader, c - 1);
             if (c == 0) return Label(RowHeader, r - 1);
             return ValueText(Matrix, r - 1, c - 1);
         },
         sFormCaption, bAllowChange, bytCellAlign);
}

}  // namespace korvi
