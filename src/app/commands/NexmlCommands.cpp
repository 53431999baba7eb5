#include "app/commands/NexmlCommands.h"

#include <QTextEdit>

#include "app/commands/CommandTable.h"
#include "app/commands/DisplayFileCommands.h"
#include "app/commands/EditCommands.h"
#include "app/frmStart.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "foundation/clsIni.h"
#include "foundation/ui/QtText.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "seqio/formats/NeXMLExport.h"
#include "seqio/formats/NeXMLWrite.h"

namespace korvi::app {

namespace {

// The highlighted text, or the whole text of a file the user picks; empty
// when nothing is highlighted and the dialog is cancelled.
std::string HighlightedOrFile(frmStart& window, const char* extensions, const std::string& proposed) {
    const std::string selected = SelectedDisplayText(*window.RichTextBox1());
    if (!TrimBlanks(selected).empty()) return selected;
    const std::string path = FileDialogPick("Open", extensions, 1, oIni().DefaultOpenDir(), proposed);
    return path.empty() ? std::string() : GetFileTextOrRaise(path);
}

std::string AskNeXMLPath(const std::string& folder, const std::string& proposed) {
    return FileDialogPick("Save to NEXML", "xml", 2, folder, proposed);
}

}  // namespace

void FileSaveNonSeq_Click(frmStart& window) {
    GuardCommand([&] {
        std::string text = TrimBlanks(HighlightedOrFile(window, "phy,cch", ""));
        if (text.empty()) return;
        seqio::NonSeqTable table;
        if (!seqio::ReadNonSeqTable(text, table)) {
            Inform("The highlighted text are not non-sequence data in PHYLIP format");
            window.RichTextBox1()->setPlainText(toQString(text));
            return;
        }
        const std::string path = AskNeXMLPath(oIni().DefaultOpenDir(), FileNamePart(seqio::sSeqFile(), false));
        if (path.empty()) return;
        seqio::SeqToNEXML(table.values, table.names, table.n, seqio::NeXMLDataType::Continuous, "FromKORVI",
                          seqio::sSeqFile(), path);
        LoadFileIntoDisplay(window, path);
        host().message("Data has been saved to file " + path);
    });
}

void FileTreeToNeXML_Click(frmStart& window) {
    GuardCommand([&] {
        const std::string text = TrimBlanks(HighlightedOrFile(window, "dnd,nhm", FileNamePart(seqio::sSeqFile(), false)));
        if (text.empty()) return;
        std::string refusal;
        std::string trees = seqio::CutNewickTrees(text, refusal);
        if (trees.empty()) {
            Inform(refusal);
            return;
        }
        const std::string path = AskNeXMLPath(oIni().DefaultSaveDir(), "");
        if (path.empty()) return;
        std::string errors;
        if (seqio::MultNHTreeToNEXML(trees, "FromKORVI", "FromKORVI", seqio::NeXMLTreeType::FloatTree, path, errors)) {
            LoadFileIntoDisplay(window, path);
            host().message("Tree(s) saved to file " + path);
        } else {
            window.RichTextBox1()->setPlainText(
                toQString(errors + "\r\nThe trees that were read have been saved to file " + path));
        }
    });
}

void RegisterNexmlCommands(CommandTable& table) {
    table.add("FileSaveNonSeq", FileSaveNonSeq_Click);
    table.add("FileTreeToNeXML", FileTreeToNeXML_Click);
}

}  // namespace korvi::app
