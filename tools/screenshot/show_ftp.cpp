// Shows the FTP window logged in to the server named by the first argument
// ("127.0.0.1:PORT"), listing its login folder with the FASTA type chosen,
// for tools/screenshot-ftp.sh.

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "foundation/Host.h"
#include "foundation/ui/QtHost.h"
#include "seqio/databases/FTPExchange.h"
#include "seqio/databases/NetworkSettings.h"
#include "seqio/databases/ui/frmFTP.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    korvi::QtHost qtHost;
    korvi::setHost(&qtHost);
    korvi::seqio::networkSettings().ftpServer = argc > 1 ? argv[1] : "127.0.0.1:2121";
    korvi::seqio::FTPExchange exchange = korvi::seqio::FTPOpenExchange();
    QTimer::singleShot(300, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != "frmFTP" || !w->isVisible()) continue;
            w->move(20, 20);
            w->findChild<QPushButton*>("cmdLogin")->click();
            auto* type = w->findChild<QComboBox*>("cboFileType");
            type->setCurrentIndex(0);
            emit type->activated(0);
            auto* list = w->findChild<QListWidget*>("lstDir");
            if (auto found = list->findItems("primates.fas", Qt::MatchExactly); !found.isEmpty())
                emit list->itemClicked(found[0]);
        }
    });
    korvi::seqio::frmFTP::Show(exchange);
    return 0;
}
