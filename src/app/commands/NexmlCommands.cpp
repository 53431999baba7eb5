#include "app/commands/NexmlCommands.h"

#include <QTextEdit>
#include <optional>

#include "app/commands/CommandTable.h"
#include "app/commands/DisplayFileCommands.h"
#include "app/commands/EditCommands.h"
#include "app/frmStart.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "foundation/clsIni.h"
#include "foundation/ui/QtText.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "seqio/formats/NeXMLExport.h"
#include "seqio/formats/NeXMLWrite.h"
#include "foundation/ui/RichTextBox.h"

namespace korvi::app {

namespace {

// What a command exports: the highlighted text, or the whole text of a file
// the user picks (`file` then names it).
struct ExportText {
    std::string text;
    std::string file;
};

// Nothing when nothing is highlighted and the dialog is cancelled. `command`
// names the command when the highlighted text is more than it takes.
std::optional<ExportText> HighlightedOrFile(frmStart& window, const std::string& command, const char* extensions,
                                            const std::string& proposed) {
    std::string selected = SelectedDisplayText(*window.RichTextBox1(), command);
    if (!TrimBlanks(selected).empty()) return ExportText{std::move(selected), {}};
    const std::string path = FileDialogPick("Open", extensions, 1, oIni().DefaultOpenDir(), proposed);
    if (path.empty()) return std::nullopt;
    return ExportText{GetFileTextOrRaise(path), path};
}

std::string AskNeXMLPath(const std::string& folder, const std::string& proposed) {
    return FileDialogPick("Save to NEXML", "xml", 2, folder, proposed);
}

}  // namespace

void FileSaveNonSeq_Click(frmStart& window) {
    GuardCommand([&] {
        const std::optional<ExportText> picked = HighlightedOrFile(window, "Save non-sequence data to NeXML", "phy,cch", "");
        if (!picked) return;
        if (TrimWhiteSpace(picked->text).empty())
            korvi::Refuse(errnum::InvalidCall, "FileSaveNonSeq",
                          (picked->file.empty() ? "The highlighted text" : "The file " + picked->file) +
                              " is empty: it holds no table, so nothing was saved.");
        std::string text = TrimBlanks(picked->text);
        seqio::NonSeqTable table;
        if (!seqio::ReadNonSeqTable(text, table)) {
            Inform("The highlighted text are not non-sequence data in PHYLIP format");
            SetPlainDisplayText(*window.RichTextBox1(), toQString(text));
            return;
        }
        const std::string path = AskNeXMLPath(oIni().DefaultOpenDir(), FileNamePart(seqio::sSeqFile(), false));
        if (path.empty()) return;
        // Retry writes the file again; it does not ask where.
        if (GuardStep([&] {
                seqio::SeqToNEXML(table.values, table.names, table.n, seqio::NeXMLDataType::Continuous, "FromKORVI",
                                  seqio::sSeqFile(), path);
            }) != StepResult::Done)
            return;
        LoadFileIntoDisplay(window, path);
        host().message("Data has been saved to file " + path);
    });
}

void FileTreeToNeXML_Click(frmStart& window) {
    GuardCommand([&] {
        const std::optional<ExportText> picked =
            HighlightedOrFile(window, "Save tree to NeXML", "dnd,nhm", FileNamePart(seqio::sSeqFile(), false));
        if (!picked) return;
        const std::string text = TrimBlanks(picked->text);
        std::string refusal;
        std::string trees = seqio::CutNewickTrees(text, refusal);
        if (trees.empty()) {
            Inform(refusal);
            return;
        }
        const std::string path = AskNeXMLPath(oIni().DefaultSaveDir(), "");
        if (path.empty()) return;
        std::string errors;
        bool whole = false;
        // Retry writes the file again; it does not ask where.
        if (GuardStep([&] {
                whole = seqio::MultNHTreeToNEXML(trees, "FromKORVI", "FromKORVI", seqio::NeXMLTreeType::FloatTree,
                                                 path, errors);
            }) != StepResult::Done)
            return;
        if (whole) {
            LoadFileIntoDisplay(window, path);
            host().message("Tree(s) saved to file " + path);
        } else {
            SetPlainDisplayText(*window.RichTextBox1(),
                                toQString(errors + "\r\nThe trees that were read have been saved to file " + path));
        }
    });
}

void RegisterNexmlCommands(CommandTable& table) {
    table.add("FileSaveNonSeq", FileSaveNonSeq_Click);
    table.add("FileTreeToNeXML", FileTreeToNeXML_Click);
}

}  // namespace korvi::app
