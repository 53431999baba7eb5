#include "app/commands/FileOpen_Click.h"

#include <QFont>
#include <QTextEdit>

#include <algorithm>

#include "app/LargeTextView.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/clsIni.h"
#include "foundation/ui/QtText.h"
#include "procrustes/LandmarkAnalysis.h"
#include "procrustes/ui/frmFaceTool.h"
#include "tree/build/ui/frmDistOpt.h"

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

}  // namespace

Done0Cancel1Error2 BuildTreeFromDistances(const std::vector<std::string>& names, const std::vector<double>& MatArray,
                                          std::string& sOut, std::string& sError) {
    // One matrix: one column of pair distances.
    numeric::Matrix distances(MatArray.size(), 1);
    std::copy(MatArray.begin(), MatArray.end(), distances.data());
    Done0Cancel1Error2 outcome = Done0Cancel1Error2::Cancel;
    std::string sNHTree;
    tree::frmDistOpt::RunDistMat(names, static_cast<int>(names.size()), distances, outcome, false, sOut, sError,
                                 sNHTree);
    return outcome;
}

void FileOpen_Click(QTextEdit& display, const TreeBuilder& buildTree) {
    GuardCommand([&] {
        procrustes::FaceToolParam options;
        if (!procrustes::frmFaceTool::GetFaceToolParam(options, display.window())) return;
        UseReportFont(display);

        std::vector<std::string> files;
        std::string folder;
        if (!FileDialogPickMulti("Open", "txt,dat", oIni().DefaultOpenDir(), files, folder)) return;

        auto run = procrustes::RunLandmarkAnalysis(options, files);
        if (!run) return;

        // The matched text may be very large: moved, never copied.
        std::string report = std::move(run->matchedText);
        report.insert(0, run->notes);
        if (options.bOutTree) {
            std::string sOut, sError;
            switch (buildTree(run->names, run->MatArray, sOut, sError)) {
                case Done0Cancel1Error2::Done: report += "\r\n\r\n" + sOut; break;
                case Done0Cancel1Error2::Error:
                    host().message(sError.empty() ? "The tree could not be built." : sError, MsgButtons::OK,
                                   MsgIcon::Exclamation);
                    break;
                case Done0Cancel1Error2::Cancel: break;
            }
        }
        // Nothing to show: the previous report stays.
        if (!report.empty()) ShowReportText(display, std::move(report));
    });
}

}  // namespace korvi::app
