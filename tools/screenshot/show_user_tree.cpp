// Shows the tree editor in the middle of an edit, for
// tools/screenshot-user-tree.sh: one clade already moved, a calibration
// point set, and a label being dragged over another (red over blue). With
// --rf it shows the Robinson-Foulds options window instead.

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTimer>

#include "tree/model/ui/frmRobinsonFoulds.h"
#include "tree/view/ui/frmUserTree.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc == 2 && std::string(argv[1]) == "--rf") {
        korvi::tree::frmRobinsonFoulds options;
        options.show();
        options.findChild<QRadioButton*>("optOneAndAll")->click();
        return app.exec();
    }
    korvi::tree::frmUserTree window;
    window.resize(900, 640);
    korvi::tree::UserTreeEditor::Mode dating;
    dating.bTreeForDating = true;
    window.PlotUserTree("((((Human,Chimp),Gorilla),Orangutan),(Macaque,(Baboon,Vervet)),(Marmoset,Squirrel_monkey));",
                        dating, false, nullptr);
    window.show();
    auto& editor = window.editor();
    editor.DropOnNode(*editor.MyRoot()->FindNode("Squirrel_monkey"), *editor.MyRoot()->FindNode("Vervet"));
    editor.SetCalibration(*editor.MyRoot()->FindNode("Human")->Parent->Parent, 8.5);
    window.RedrawTree();
    QTimer::singleShot(300, [&] {
        QLabel* from = window.LabelOf(editor.MyRoot()->FindNode("Macaque"));
        QLabel* onto = window.LabelOf(editor.MyRoot()->FindNode("Gorilla"));
        const QPoint start = from->rect().center();
        const QPoint end = from->mapFrom(from->parentWidget(), onto->geometry().center());
        QMouseEvent press(QEvent::MouseButtonPress, start, from->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(from, &press);
        QMouseEvent move(QEvent::MouseMove, end, from->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(from, &move);
    });
    return app.exec();
}
