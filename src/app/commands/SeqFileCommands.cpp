#include "app/commands/SeqFileCommands.h"

#include <QAction>
#include <QFont>
#include <QFontDatabase>
#include <QTextEdit>

#include <algorithm>

#include "analysis/comparative/ui/frmCntML.h"
#include "app/frmStart.h"
#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/clsIni.h"
#include "foundation/ui/QtText.h"
#include "seqio/buffer/BufferFileCommands.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "seqio/buffer/PostProcess.h"
#include "seqio/buffer/ui/frmGetSeqType.h"
#include "seqio/buffer/ui/frmNEXML.h"
#include "seqio/buffer/ui/frmOutPHYL.h"
#include "seqio/buffer/ui/frmSaveSubset.h"
#include "seqio/databases/EntrezQuery.h"
#include "seqio/databases/ui/frmEntrez.h"
#include "seqio/databases/ui/frmGBCustomSplice.h"
#include "seqio/databases/ui/frmReadGBHuge.h"
#include "sequence/SeqBuffer.h"
#include "sequence/editing/ui/frmSeqEdit.h"
#include "foundation/ui/RichTextBox.h"

namespace korvi::app {

namespace {

class FrmStartBufferWindow : public seqio::BufferWindow {
public:
    explicit FrmStartBufferWindow(frmStart& window) : window_(window) {}

    void setDisplayText(const std::string& text) override {
        QTextEdit& display = *window_.RichTextBox1();
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSize(10);
        display.setFont(font);
        std::string shown = text;
        std::erase(shown, '\r');  // the display keeps paragraphs, not CR LF pairs
        SetPlainDisplayText(display, toQString(shown));
    }
    void setStatusPanel(int panel, const std::string& text) override {
        window_.setPanelText(panel, toQString(text));
    }
    void enableDataMenus() override { window_.EnableDataMenus(false); }
    void setMenuEnabled(const std::string& name, bool enabled) override { window_.setMenuEnabled(name, enabled); }
    std::string menuCaption(const std::string& name) const override {
        const QAction* item = window_.menuItem(name);
        return item ? fromQString(item->text()) : std::string();
    }
    void setMenuCaption(const std::string& name, const std::string& caption) override {
        if (QAction* item = window_.menuItem(name)) item->setText(toQString(caption));
    }
    void addRecentFile(const std::string& path, std::uint8_t format, const std::string& seqType) override {
        oIni().AddRecentFile(window_.recentMenu(), path, format, seqType);
    }
    ProgressSink& progress() override { return host().progress(); }
    bool getSeqTypeParam(std::int16_t& SeqtypeID, std::int16_t& GenCodID, bool bTransTableOnly) override {
        return seqio::frmGetSeqType::GetSeqTypeParam(SeqtypeID, GenCodID, bTransTableOnly, &window_);
    }
    bool handleSubSet(bool bDelete) override { return seqio::frmSaveSubset::HandleSubSet(bDelete, &window_); }
    bool parseNEXML(const std::string& path, seqio::SeqRecords& records) override {
        bool isSeq = false;
        seqio::NeXMLChosen chosen;
        if (!seqio::frmNEXML::ParseNEXML(path, isSeq, chosen, &window_)) return false;
        if (!isSeq) {
            // Characters, not sequences: the likelihood trees of continuous
            // characters take them, and the buffer stays empty.
            analysis::comparative::frmCntML::RunCntML(chosen.dataText, window_.RichTextBox1(), false, &window_);
            return false;
        }
        records.sSeq = std::move(chosen.seqs);
        records.sSeqName = std::move(chosen.names);
        records.lNumSeq = chosen.count;
        records.lSeqLen = chosen.length;
        return true;
    }

    std::string OutPHYL() override { return seqio::frmOutPHYL::OutPHYL(&window_); }

    bool getWhat2X(const seqio::GBIndex& flags, seqio::GBChoice& choice) override {
        return seqio::frmReadGBHuge::GetWhat2X(flags, choice, &window_);
    }
    bool customSplicing(sequence::SeqBuffer& loci) override {
        return seqio::frmGBCustomSplice::CustomSplicing(loci, &window_);
    }
    bool retrieveFromEntrez(bool& bIsFASTA, std::string& sText) override {
        seqio::EntrezRetrieved() = {};
        seqio::frmEntrez::Show(&window_);
        const seqio::EntrezRetrieval& retrieved = seqio::EntrezRetrieved();
        if (!retrieved.bRetrieved) return false;
        bIsFASTA = retrieved.bRetrievedIsFASTA;
        sText = retrieved.sRetrievedText;
        return true;
    }

private:
    frmStart& window_;
};

// A command that works on the main window's buffer roads.
CommandTable::Handler OnBuffer(void (*command)(seqio::BufferWindow&)) {
    return [command](frmStart& window) {
        FrmStartBufferWindow buffer(window);
        command(buffer);
    };
}

// The sequence editor on the buffer. The editor works on a copy, so that
// leaving it without accepting, or cancelling the type question afterwards,
// leaves the buffer as it was.
void SeqEdit_Click(frmStart& window) {
    sequence::SeqBuffer edited = sequence::tSeq();
    if (!sequence::frmSeqEdit::AlignSeq(edited.sSeq, edited.sSeqName, edited.lNumSeq, edited.lSeqLen,
                                        edited.sSeqType, edited.bAligned, &window) ||
        edited.lNumSeq == 0) {
        return;
    }
    seqio::PostProcessSwitches sw;
    sw.bCheckIdentical = sw.bCheckNames = sw.bCheckAligned = sw.bAskSeqType = true;
    sw.bTToU = sw.bClearUndo = sw.bShowBuffer = true;
    FrmStartBufferWindow buffer(window);
    seqio::PreparedLoad prepared;
    if (seqio::PrepareLoadedSeqs(buffer, edited, sw, nullptr, "", prepared) == seqio::PostProcessResult::Cancelled) {
        host().message("Operation cancelled.", MsgButtons::OK, MsgIcon::Information);
        return;
    }
    seqio::InstallLoadedBuffer(buffer, std::move(edited), sw, prepared, 0, "");
}

}  // namespace

std::unique_ptr<seqio::BufferWindow> MainBufferWindow(frmStart& window) {
    return std::make_unique<FrmStartBufferWindow>(window);
}

void FileOpenSeqFile(frmStart& window) {
    GuardCommand([&] {
        FrmStartBufferWindow buffer(window);
        seqio::FileOpenSeqFile_Click(buffer);
    });
}

void RegisterSeqFileCommands(CommandTable& table) {
    table.add("FileAppend", OnBuffer(seqio::FileAppend_Click));
    table.add("FileConvert", OnBuffer(seqio::FileConvert_Click));
    table.add("FileSubset", OnBuffer(seqio::FileSubset_Click));
    table.add("SeqEdit", [](frmStart& window) { GuardCommand([&] { SeqEdit_Click(window); }); });
    table.setRecentFile([](frmStart& window, int index) {
        GuardCommand([&] {
            FrmStartBufferWindow buffer(window);
            seqio::mnuFileList_Click(buffer, index);
        });
    });
}

}  // namespace korvi::app
