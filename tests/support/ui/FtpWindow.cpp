/*
 * Works the FTP window through its named child controls: a choice or an item is looked up, then
 * the signal that a user's pick would raise is emitted by hand, so the slots connected to it run.
 */
#include "support/ui/FtpWindow.h"

#include <QComboBox>
#include <QListWidget>

#include "support/ui/WindowDriving.h"

namespace korvi::test {

void ChooseFtpFileType(QWidget& ftp, int index) {
    auto* types = Control<QComboBox>(ftp, "cboFileType");
    types->setCurrentIndex(index);
    // QComboBox sends activated only for a user's choice, never for setCurrentIndex alone.
    emit types->activated(index);
}

void ClickFtpItem(QWidget& ftp, const std::string& text) {
    auto* list = Control<QListWidget>(ftp, "lstDir");
    const QList<QListWidgetItem*> found = list->findItems(QString::fromStdString(text), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text;
    emit list->itemClicked(found.front());
}

std::vector<std::string> FtpItems(QWidget& ftp) {
    std::vector<std::string> items;
    auto* list = Control<QListWidget>(ftp, "lstDir");
    for (int i = 0; i < list->count(); ++i) items.push_back(list->item(i)->text().toStdString());
    return items;
}

}  // namespace korvi::test
