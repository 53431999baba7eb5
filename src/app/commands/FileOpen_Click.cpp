#include "app/commands/FileOpen_Click.h"

#include <QFont>
#include <QTextEdit>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/LargeTextView.h"
#include "app/frmStart.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/clsIni.h"
#include "foundation/ui/QtText.h"
#include "procrustes/LandmarkAnalysis.h"
#include "procrustes/ui/frmFaceTool.h"

namespace korvi::app {

namespace {

void UseReportFont(QTextEdit& display) {
    QFont courier("Courier");
    courier.setStyleHint(QFont::TypeWriter);
    courier.setPointSize(8);
    courier.setBold(false);
    courier.setItalic(false);
    display.setFont(courier);
    display.setTextColor(Qt::black);
}

// The command with the files it works on chosen by `pick` (false: chosen
// none, the command ends).
void OpenForAnalysis(QTextEdit& display, const TreeBuilder& buildTree,
                     const std::function<bool(std::vector<std::string>& files)>& pick) {
    GuardCommand([&] {
        procrustes::FaceToolParam options;
        if (!procrustes::frmFaceTool::GetFaceToolParam(options, display.window())) return;
        UseReportFont(display);

        std::vector<std::string> files;
        if (!pick(files)) return;

        auto run = procrustes::RunLandmarkAnalysis(options, files);
        if (!run) return;

        // The matched text may be very large: moved, never copied.
        std::string report = std::move(run->matchedText);
        report.insert(0, run->notes);
        if (options.bOutTree) {
            std::string sOut, sError;
            switch (buildTree(run->MatArray, sOut, sError)) {
                case Done0Cancel1Error2::Done: report += "\r\n\r\n" + sOut; break;
                case Done0Cancel1Error2::Error:
                    host().message(sError.empty() ? "The tree could not be built." : sError, MsgButtons::OK,
                                   MsgIcon::Exclamation);
                    break;
                case Done0Cancel1Error2::Cancel: break;
            }
        }
        if (!options.bOutMatrix && !options.bOutTree) {
            // The display must not pass off the previous data set's report as
            // this run's.
            ShowReportText(display, std::move(report));
            Inform("Neither output was chosen: \"Output tree\" and \"Output pairwise matched matrix\" were both "
                   "unticked, so this run has nothing to show. Please tick one of them in the options window to see "
                   "the tree or the matched matrices.");
            return;
        }
        // A tree cancelled without matrices: the previous report stays.
        if (!report.empty()) ShowReportText(display, std::move(report));
    });
}

}  // namespace

void RegisterProcrustesCommands(CommandTable& table) {
    table.add("FileOpen", [](frmStart& window) { FileOpen_Click(*window.RichTextBox1()); });
}

void FileOpen_Click(QTextEdit& display, const TreeBuilder& buildTree) {
    OpenForAnalysis(display, buildTree, [](std::vector<std::string>& files) {
        std::string folder;
        return FileDialogPickMulti("Open", "txt,dat", oIni().DefaultOpenDir(), files, folder);
    });
}

void OpenFilesForAnalysis(QTextEdit& display, const std::vector<std::string>& files, const TreeBuilder& buildTree) {
    OpenForAnalysis(display, buildTree, [&files](std::vector<std::string>& picked) {
        picked = files;
        return true;
    });
}

}  // namespace korvi::app
