#include "app/commands/FileOpen_Click.h"

#include <QTextEdit>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/LargeTextView.h"
#include "app/frmStart.h"
#include "foundation/DialogFolder.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/ui/QtText.h"
#include "procrustes/LandmarkAnalysis.h"
#include "procrustes/ui/frmFaceTool.h"

namespace korvi::app {

namespace {

// The report is written in the display's own font, so that a file shown
// after a report looks as it did before one, on screen and in print.
void UseReportFont(QTextEdit& display) {
    display.setFont(DisplayFont());
    display.setTextColor(Qt::black);
}

// The command with the files it works on chosen by `pick`, given the
// options (false: chosen none, the command ends).
using LandmarkFilePick = std::function<bool(const procrustes::FaceToolParam& options, std::vector<std::string>& files)>;
void OpenForAnalysis(QTextEdit& display, const TreeBuilder& buildTree, const LandmarkFilePick& pick) {
    GuardCommand([&] {
        procrustes::FaceToolParam options;
        if (!procrustes::frmFaceTool::GetFaceToolParam(options, display.window())) return;
        UseReportFont(display);

        std::vector<std::string> files;
        if (!pick(options, files)) return;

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

// The extensions of the files the options read, as the open dialog offers
// them: comma-delimited landmarks are mostly kept as .csv files.
std::string LandmarkFileExtensions(const procrustes::FaceToolParam& options) {
    return options.bCommaDelimited ? "csv,txt,dat" : "txt,dat";
}

}  // namespace

void RegisterProcrustesCommands(CommandTable& table) {
    table.add("FileOpen", [](frmStart& window) { FileOpen_Click(*window.RichTextBox1()); });
}

void FileOpen_Click(QTextEdit& display, const TreeBuilder& buildTree) {
    OpenForAnalysis(display, buildTree, [](const procrustes::FaceToolParam& options, std::vector<std::string>& files) {
        std::string folder;
        return FileDialogPickMulti("Open", LandmarkFileExtensions(options), LandmarkDialogFolder(), files, folder);
    });
}

void OpenFilesForAnalysis(QTextEdit& display, const std::vector<std::string>& files, const TreeBuilder& buildTree) {
    OpenForAnalysis(display, buildTree, [&files](const procrustes::FaceToolParam&, std::vector<std::string>& picked) {
        picked = files;
        return true;
    });
}

}  // namespace korvi::app
