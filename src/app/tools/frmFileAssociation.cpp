/*
 * Links file extensions to this program, either one typed by the user or a fixed list of
 * sequence-file extensions. The two radio buttons choose the branch, and the extension box is
 * shown just while the typed choice is active. cmdOK_Click works out the association place from
 * the running program's path, makes the associations, reports the outcome through the host and
 * closes the window.
 */
#include "app/tools/frmFileAssociation.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/tools/ToolWidgets.h"
#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "foundation/mFileAssociation.h"
#include "foundation/ui/QtText.h"
#include "foundation/ui/WinAPI.h"

namespace korvi::app {

QString FileAssociationInstructions() {
    // One string per displayed line; join puts the breaks between them, so the empty strings
    // become blank lines.
    return QStringList{
        "This function is for creating an association between KORVI and a sequence file:",
        "1.  Plain text files: MEGA, IntelliGenetics, Pearson/FASTA, PAML,",
        "    Clustal, GenBank, GCG SSF, GCG MSF, PHYLIP, EMBL/SwissProt, DNA Strider,",
        "    Fitch,PIR/CODATA,PAUP/NEXUS,NBRF,etc.",
        "2.  Binary files (trace files) from automatic DNA sequencers",
        "",
        "Instructions:",
        "Enter a file extension (e.g., FAS, if you want to associate FileName.FAS with KORVI),",
        "and click the 'OK' button. A KORVI.Document type will be created (if it has not been",
        "created already) and associated with your file extension (e.g., FAS). Once this is",
        "done, click the file with the file extension in your Windows Explorer will launch KORVI",
        "and read in the sequence file.",
    }.join("\n");
}

frmFileAssociation::frmFileAssociation(QWidget* parent) : QDialog(parent) {
    setObjectName("frmFileAssociation");
    setWindowTitle("Create File Association with KORVI");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(TwipsToPixelsX(this, 7155), TwipsToPixelsY(this, 5085));

    auto* frOpt = Place<QGroupBox>(this, "frOpt", 120, 120, 6855, 4095);
    optRegisterAll = Place<QRadioButton>(frOpt, "optRegisterAll", 120, 240, 3615, 375,
                                         "Register all file types recognized by KORVI");
    optInputFileExtension = Place<QRadioButton>(frOpt, "optInputFileExtension", 120, 720, 1935, 255,
                                                "Input a file extension");
    txtFileExtension = Place<QLineEdit>(frOpt, "txtFileExtension", 2160, 720, 1695, 285);
    lblInstruction = Place<QLabel>(frOpt, "lblInstruction", 120, 1200, 6495, 2775, FileAssociationInstructions());
    lblInstruction->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblInstruction->setAutoFillBackground(true);
    lblInstruction->setBackgroundRole(QPalette::Base);
    lblInstruction->setForegroundRole(QPalette::Text);
    cmdOK = Place<QPushButton>(this, "cmdOK", 5880, 4320, 1095, 615, "Run");

    optRegisterAll->setChecked(true);
    // Hidden by hand because the typed choice starts unchecked and sends no toggled signal until
    // the user picks it.
    txtFileExtension->hide();
    // Radio buttons with the same parent exclude each other, so choosing the other one unchecks
    // this one and hides the box again.
    connect(optInputFileExtension, &QRadioButton::toggled, txtFileExtension, &QWidget::setVisible);
    connect(cmdOK, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdOK_Click(); }); });
}

void frmFileAssociation::cmdOK_Click() {
    // Keeps a second click from starting another registration while this one works or shows its
    // message.
    cmdOK->setEnabled(false);
    const AssociationPlace place = UserAssociationPlace(fromQString(QCoreApplication::applicationFilePath()));
    if (optInputFileExtension->isChecked()) {
        const std::string typed = fromQString(txtFileExtension->text());
        // The call gets its own copy, so the failure message can quote the text exactly as it was
        // typed.
        std::string extension = typed, problem;
        if (CreateFileAssociation(extension, place, &problem))
            host().message("The file association has been created successfully.");
        else
            host().message("Failed to create file association with file extention: " + typed + "\r\n" + problem,
                           MsgButtons::OK, MsgIcon::Exclamation);
    } else {
        std::string problem;
        const std::vector<std::string> failed =
            CreateFileAssociations(SplitAt(kSequenceFileExtensions, ","), place, problem);
        // Full success stays silent here, unlike the typed branch, which confirms it.
        if (!failed.empty()) {
            std::string list;
            // One extension per line, with the problem text following the last one.
            for (const std::string& f : failed) list += f + "\r\n";
            host().message("The following file extensions cannot be associated with KORVI.\r\n" + list + problem,
                           MsgButtons::OK, MsgIcon::Exclamation);
        }
    }
    // Reached after failure as well as success; another try means opening the window again.
    close();
}

}  // namespace korvi::app
