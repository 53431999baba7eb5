/*
 * Prepares display text for a spreadsheet or a file, asking the user through the Host wherever
 * there is a choice. Saving runs in a fixed order: normalise the selection, decide whether it is a
 * tree, pick a path, settle overwriting, then write inside GuardStep and report success. The
 * preview arithmetic at the end stands apart from this.
 */
#include "foundation/DisplayText.h"

#include <algorithm>
#include <cmath>

#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/FileUtilDepend.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/RichText.h"
#include "foundation/StrUtil.h"
#include "foundation/clsIni.h"

namespace korvi {

namespace {

// A spreadsheet row holds at most 256 cells.
constexpr long kMaxSheetTabs = 255;


}  // namespace

std::optional<std::string> Copy2ExcelText(const std::string& selected) {
    if (TrimBlanks(selected).empty()) {
        host().message("You did not highlight anything to copy.", MsgButtons::OK, MsgIcon::Information);
        return std::nullopt;
    }
    std::string text = SpacesToTab(selected);
    const std::size_t firstBreak = text.find("\r\n");
    // A single line has no CR LF and returns here, so it is never offered for transposing, however
    // wide it is.
    if (firstBreak == std::string::npos) return text;
    // Tabs separate cells, so 255 tabs make 256 cells and pass without a question; 256 tabs make
    // 257 and bring it up.
    const auto tabs = std::count(text.begin(), text.begin() + static_cast<long>(firstBreak), '\t');
    if (tabs > kMaxSheetTabs &&
        host().message("There are more than 256 columns. Do you want to transpose to fit the data to an excel sheet?",
                       MsgButtons::YesNo) == MsgResult::Yes)
        TransposeTabTable(text, "\r\n");
    return text;
}

bool IsTreeSelection(const std::string& selected) {
    const std::size_t close = selected.rfind(");");
    if (close == std::string::npos) return false;
    // "(a,b);" has 6 characters with the last ");" at 4, which leaves 0. One line-break character
    // after it leaves 1 and still passes, but CR LF would leave 2 and fail.
    const std::size_t after = selected.size() - (close + 2);
    return after <= 1;
}

std::string TreeFileExtension(const std::string& selected, bool nexus) {
    if (nexus) return "nex";
    const std::size_t close = selected.rfind(");");
    const bool moreTrees = close != std::string::npos && selected.find(';', close + 2) != std::string::npos;
    return moreTrees ? "nhm" : "dnd";
}

std::string ConfirmOverwrite(std::string path) {
    // Refusing for "a" tries "a.txt", then "a.txt.txt". The loop ends at a name that is free or
    // that the user agreed to replace.
    while (FileExists(path) && host().message("Overwriting the existing file?", MsgButtons::YesNo) == MsgResult::No)
        path += ".txt";
    return path;
}

void SaveDisplayBuffer(const std::string& selected, const std::string& whole) {
    SaveDisplayBuffer(selected, WholeText(whole));
}

void SaveDisplayBuffer(const std::string& selected, const ContentPieces& whole) {
    std::string selection = selected;
    DetectLineBreak(selection);
    const bool tree = IsTreeSelection(selection);
    std::string path;
    if (tree) {
        const bool nexus = host().message("Save in NEXUS format (Click no will save the tree in PHYLIP format)?",
                                          MsgButtons::YesNo, MsgIcon::None, "Tree Format") == MsgResult::Yes;
        path = FileDialogPick("Save file in text format", TreeFileExtension(selection, nexus), 2,
                              oIni().DefaultSaveDir(), "", true);
    } else {
        path = FileDialogPick("Save file in rich text format", "txt", 2, oIni().DefaultSaveDir(), "", true);
    }
    if (path.empty()) return;
    path = ConfirmOverwrite(path);  // the dialog leaves this question to us

    const ContentPieces content = tree ? WholeText(selection) : whole;
    bool saved = false;
    // Each failure has had its box (Retry writes again without asking anew);
    // a save the user stopped leaves the old file as it was, without one.
    GuardOptions stoppable;
    stoppable.quietCancel = true;
    GuardStep(
        [&] {
            bool existed = false;
            std::string backupName;
            saved = SaveTextSafe(path, content, existed, backupName);
        },
        stoppable);
    // Still false when the step threw and the user chose Ignore or Abort, or stopped it, so
    // success is not announced.
    if (!saved) return;
    if (tree)
        host().message("Selected text (" + std::to_string(selection.size()) + " bytes) has been saved to " + path +
                           " in text format.",
                       MsgButtons::OK, MsgIcon::Information);
    else
        host().message("Buffer has been saved to " + path + " in text format.", MsgButtons::OK, MsgIcon::Information);
}

PageTwips PreviewPageTwips(PageTwips page, int scale) {
    // The 0 only fills the first place, so that `scale` can index the table directly; scale 0
    // returns before the table is read.
    static constexpr int kPercent[] = {0, 200, 100, 50};
    if (scale == 0) return page;
    if (scale < 1 || scale > 3) RaiseError(errnum::InvalidCall, "PreviewPageTwips");
    // The percentage applies to the area, so each side takes its square root. Scale 1 gives
    // sqrt(1.2), about 1.095: a page of 1000 by 2000 becomes 1095 by 2191.
    const double factor = std::sqrt(0.6 * kPercent[scale] / 100.0);
    return {std::lround(static_cast<double>(page.width) * factor), std::lround(static_cast<double>(page.height) * factor)};
}

}  // namespace korvi
