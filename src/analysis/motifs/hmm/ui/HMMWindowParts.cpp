#include "analysis/motifs/hmm/ui/HMMWindowParts.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "foundation/StrUtil.h"
#include "foundation/ui/FixedPitchFont.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"

namespace korvi::motifs {

namespace {

QTableWidgetItem* FixedItem(const QString& text, Qt::Alignment alignment) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    item->setBackground(QPalette().button());
    return item;
}

// Columns as wide as their widest text, and never narrower than a number of
// a few decimals.
void FitColumns(QTableWidget& grid) {
    grid.resizeColumnsToContents();
    const int narrowest = QFontMetrics(grid.font()).horizontalAdvance(QString(10, QChar('0')));
    for (int j = 1; j < grid.columnCount(); ++j) grid.setColumnWidth(j, std::max(grid.columnWidth(j), narrowest));
}

// A grid with the fixed row and column styled as headers and no editing of
// its own.
QTableWidget* MakeHMMGrid(QWidget* parent) {
    auto* grid = new QTableWidget(parent);
    grid->setObjectName("MSFlexGrid1");
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setFont(FixedPitchFont("Courier New", 9));
    return grid;
}

QLineEdit* NumberBox(const char* name, QWidget* parent) {
    QLineEdit* box = named::Box(name, "", parent);
    box->setAlignment(Qt::AlignRight);
    return box;
}

}  // namespace

QGridLayout* AddModelBoxes(QWidget& window, QVBoxLayout& outer, HMMModelBoxes& boxes) {
    using namespace named;
    QGroupBox* frOption = Frame("frOption", "", &window);
    auto* options = new QGridLayout(frOption);
    boxes.txtNumState = NumberBox("txtNumState", frOption);
    boxes.txtNumSymbol = NumberBox("txtNumSymbol", frOption);
    boxes.txtSortedState = Box("txtSortedState", "", frOption);
    boxes.txtSortedSymbol = Box("txtSortedSymbol", "", frOption);
    options->addWidget(Label("lblNumState", "Number of hidden states", frOption), 0, 0);
    options->addWidget(boxes.txtNumState, 0, 1);
    options->addWidget(Label("NumSymbol", "Number of symbols in observed sequence of events", frOption), 1, 0);
    options->addWidget(boxes.txtNumSymbol, 1, 1);
    options->addWidget(
        Label("lblSortedStateCode", "Sorted code of states (e.g., HST for helix, sheet, turn)", frOption), 2, 0);
    options->addWidget(boxes.txtSortedState, 2, 1);
    options->addWidget(Label("lblSortedSymbolCode", "Sorted code of symbols (e.g., ACGU)", frOption), 3, 0);
    options->addWidget(boxes.txtSortedSymbol, 3, 1);
    outer.addWidget(frOption);
    return options;
}

QTableWidget* AddMatrixFrame(QWidget& window, QVBoxLayout& outer) {
    using namespace named;
    QGroupBox* frMatInput =
        Frame("frMatInput", "Transition probability matrix and emitting probability matrix", &window);
    auto* matrices = new QVBoxLayout(frMatInput);
    QTableWidget* grid = MakeHMMGrid(frMatInput);
    grid->setMinimumSize(640, 150);
    matrices->addWidget(grid);
    matrices->addWidget(Label("lblMatInput", "", frMatInput));
    outer.addWidget(frMatInput);
    return grid;
}

QProgressBar* AddProgressAndButtons(QWidget& window, QVBoxLayout& outer, std::initializer_list<QPushButton*> buttons) {
    auto* bar = named::Named(new QProgressBar(&window), "ProgressBar1");
    bar->setValue(0);
    outer.addWidget(bar);
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons) row->addWidget(b);
    outer.addLayout(row);
    return bar;
}

void ShapeHMMGrid(QTableWidget& grid, const std::vector<std::string>& states,
                  const std::vector<std::string>& symbols) {
    const int N = static_cast<int>(states.size());
    const int M = static_cast<int>(symbols.size());
    grid.setRowCount(N + 1);
    grid.setColumnCount(N + M + 1);
    grid.setItem(0, 0, FixedItem("State", Qt::AlignLeft));
    for (int j = 0; j < N + M; ++j)
        grid.setItem(0, j + 1, FixedItem(toQString(j < N ? states[j] : symbols[j - N]), Qt::AlignRight));
    for (int i = 0; i < N; ++i) grid.setItem(i + 1, 0, FixedItem(toQString(states[i]), Qt::AlignLeft));
    FitColumns(grid);
    if (grid.currentRow() < 1 || grid.currentColumn() < 1) grid.setCurrentCell(1, 1);
}

void ShowHMMMatrices(QTableWidget& grid, const numeric::Matrix& T, const numeric::Matrix& E, int width,
                     int decimals) {
    const int N = static_cast<int>(T.rows());
    for (int i = 0; i < N; ++i) {
        for (int j = 0; j < N; ++j) SetCellText(grid, i + 1, j + 1, toQString(FormatNumFixed(T(i, j), width, decimals)));
        for (int k = 0; k < static_cast<int>(E.cols()); ++k)
            SetCellText(grid, i + 1, N + 1 + k, toQString(FormatNumFixed(E(i, k), width, decimals)));
    }
    FitColumns(grid);
}

QString CellText(const QTableWidget& grid, int row, int column) {
    const QTableWidgetItem* item = grid.item(row, column);
    return item ? item->text() : QString();
}

void SetCellText(QTableWidget& grid, int row, int column, const QString& text) {
    if (QTableWidgetItem* item = grid.item(row, column)) {
        item->setText(text);
        return;
    }
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    grid.setItem(row, column, item);
}

}  // namespace korvi::motifs
