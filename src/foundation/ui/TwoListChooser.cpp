/*
 * Builds a frame with two lists and moves entries between them by buttons and clicks. Build
 * creates the widgets, stores them in the chooser's fields and connects the moves; AddControl
 * relies on the button column made there and so must come after it. Once the user is done,
 * ChosenIndices or ListTexts reads a list back. The rest are small helpers for dialogs, buttons
 * and help texts.
 */
#include "foundation/ui/TwoListChooser.h"

#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/QtText.h"
#include "foundation/ui/WinAPI.h"
#include "foundation/ui/WinAPIUtilDepend.h"

namespace korvi {

QPushButton* NamedButton(QWidget* parent, const char* name, const char* caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

void SetUpDialog(QDialog& dialog, const char* name, const std::string& caption) {
    dialog.setObjectName(name);
    dialog.setWindowTitle(toQString(caption));
    // CustomizeWindowHint drops the default title bar hints, so the title and the close box have
    // to be named here. Changing the flags hides a window already shown, so this belongs before
    // the show.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

QGroupBox* SeqChooser::Build(QWidget* owner, const char* frameCaption, const char* leftCaption,
                             const char* rightCaption, const char* leftLabelName, const char* rightLabelName,
                             ListOrder order, MoveOn moveOn) {
    auto* parent = new QGroupBox(frameCaption, owner);
    parent->setObjectName("Frame1");
    QFont bold = parent->font();
    bold.setBold(true);
    parent->setFont(bold);
    auto* grid = new QGridLayout(parent);
    leftTitle = new QLabel(leftCaption, parent);
    leftTitle->setObjectName(leftLabelName);
    rightTitle = new QLabel(rightCaption, parent);
    rightTitle->setObjectName(rightLabelName);
    const auto makeList = [parent, order](const char* name) {
        auto* list = new QListWidget(parent);
        list->setObjectName(name);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setSortingEnabled(order == ListOrder::Sorted);
        list->setMinimumSize(220, 260);
        // The frame's bold font passes down to its children; setting bold to false explicitly
        // keeps the entries plain.
        QFont plain = list->font();
        plain.setBold(false);
        list->setFont(plain);
        return list;
    };
    List1 = makeList("List1");
    List2 = makeList("List2");
    cmdShiftRight = NamedButton(parent, "cmdShiftRight", "---->");
    cmdShiftLeft = NamedButton(parent, "cmdShiftLeft", "<----");
    cmdShiftRightAll = NamedButton(parent, "cmdShiftRightAll", "Add all");
    cmdShiftLeftAll = NamedButton(parent, "cmdShiftLeftAll", "Remove all");
    // The column has no owner until grid->addLayout takes it in below.
    middle = new QGridLayout;
    int row = 0;
    for (QPushButton* b : {cmdShiftRight, cmdShiftLeft, cmdShiftRightAll, cmdShiftLeftAll}) {
        QFont plain = b->font();
        plain.setBold(false);
        b->setFont(plain);
        middle->addWidget(b, row++, 0);
    }
    grid->addWidget(leftTitle, 0, 0);
    grid->addWidget(rightTitle, 0, 2);
    grid->addWidget(List1, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(List2, 1, 2);

    // The slots capture these local pointers rather than the chooser itself, so they go on working
    // if the SeqChooser is copied or gone. With the frame as context, the connections end when it
    // is destroyed.
    QListWidget* left = List1;
    QListWidget* right = List2;
    const auto guarded = [](auto body) { return [body] { GuardCommand(body); }; };
    QObject::connect(cmdShiftRight, &QPushButton::clicked, parent, guarded([=] { ShiftList(*left, *right, false); }));
    QObject::connect(cmdShiftLeft, &QPushButton::clicked, parent, guarded([=] { ShiftList(*right, *left, false); }));
    // An empty target needs no appending, a filled one keeps its entries; the last argument
    // empties the source, which turns the copy into a move.
    QObject::connect(cmdShiftRightAll, &QPushButton::clicked, parent,
                     guarded([=] { CopyAllListItems(*left, *right, right->count() > 0, true); }));
    QObject::connect(cmdShiftLeftAll, &QPushButton::clicked, parent,
                     guarded([=] { CopyAllListItems(*right, *left, left->count() > 0, true); }));
    const auto moveSignal = moveOn == MoveOn::Click ? &QListWidget::itemClicked : &QListWidget::itemDoubleClicked;
    QObject::connect(left, moveSignal, parent, guarded([=] { ShiftList(*left, *right, false); }));
    QObject::connect(right, moveSignal, parent, guarded([=] { ShiftList(*right, *left, false); }));
    return parent;
}

// Without the explicit plain weight the control would turn bold on joining the frame. Rows from 4
// on are free; a lower row would share its cell with a move button.
void SeqChooser::AddControl(QWidget* control, int row) {
    QFont plain = control->font();
    plain.setBold(false);
    control->setFont(plain);
    middle->addWidget(control, row, 0);
}

std::vector<std::int32_t> ChosenIndices(const QListWidget& list) {
    std::vector<std::int32_t> indices;
    for (int i = 0; i < list.count(); ++i) {
        const std::string text = fromQString(list.item(i)->text());
        // The number travels with the text, so the index holds however the entries were moved or
        // sorted: "007. Name" gives 7 and so index 6. A text with no number in front gives -1,
        // which callers must expect.
        indices.push_back(static_cast<std::int32_t>(std::atol(TextBefore(text, ".").c_str())) - 1);
    }
    return indices;
}

std::vector<std::string> ListTexts(const QListWidget& list) {
    std::vector<std::string> texts;
    for (int i = 0; i < list.count(); ++i) texts.push_back(fromQString(list.item(i)->text()));
    return texts;
}

void ShowHelp(const std::string& text) { host().message(text, MsgButtons::OK, MsgIcon::Information, "Help"); }

}  // namespace korvi
