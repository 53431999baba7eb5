#include "app/commands/SeqTypeCommands.h"

#include <QTextEdit>

#include <memory>

#include "app/commands/CommandTable.h"
#include "app/commands/SeqFileCommands.h"
#include "app/frmStart.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/RichTextBox.h"
#include "seqio/buffer/PostProcess.h"
#include "seqio/buffer/SeqMenuCommands.h"
#include "sequence/ColoredSeqViews.h"
#include "sequence/SeqBuffer.h"

namespace korvi::app {

namespace {

using sequence::SeqBuffer;
using sequence::tSeq;

// A command of the buffer roads on the main window.
CommandTable::Handler OnSeqMenu(void (*command)(seqio::BufferWindow&)) {
    return [command](frmStart& window) { command(*MainBufferWindow(window)); };
}

// The view comes in the display's font at 10 points; a view stopped while it
// is laid out leaves the display's font as it was.
void ShowColoredRtf(frmStart& window, const RtfPieces& view) {
    QTextEdit& display = *window.RichTextBox1();
    QFont font = display.font();
    font.setPointSize(10);
    SetRtfInPieces(display, view, font);
}

// An empty buffer gets the plain view's text in place of a coloured view.
bool ShowsNoSequence(frmStart& window) {
    if (tSeq().lNumSeq > 0) return false;
    seqio::SeqViewPlain_Click(*MainBufferWindow(window));
    return true;
}

void SeqViewPretty_Click(frmStart& window) {
    if (ShowsNoSequence(window)) return;
    const SeqBuffer& b = tSeq();
    const long W = MaxNameLen(b.sSeqName, b.lNumSeq);
    const bool isAA = b.sSeqType == "AA";
    ShowColoredRtf(window, b.bAligned ? sequence::ColoredPagedView(b.sSeq, b.sSeqName, true, b.lSeqLen, b.lNumSeq,
                                                                   W, host().progress(), "", isAA, "")
                                      : sequence::ColoredSeqRTF(b.sSeq, b.sSeqName, true, b.lNumSeq, W,
                                                                host().progress(), "", isAA, ""));
}

// A coloured view, ending through the menu states like the family's other commands.
CommandTable::Handler OnColoredView(void (*view)(frmStart&)) {
    return [view](frmStart& window) {
        view(window);
        seqio::EnableMenusBySeqType(*MainBufferWindow(window), tSeq());
    };
}

}  // namespace

void SeqViewBuffer_Click(frmStart& window) {
    if (ShowsNoSequence(window)) return;
    const SeqBuffer& b = tSeq();
    ShowColoredRtf(window, sequence::ColoredSeqsDocument(b.sSeq, b.sSeqName, b.lNumSeq, b.lSeqLen, b.bAligned,
                                                         b.bIsRNA, b.sSeqType, host().progress(), "", "",
                                                         sequence::kColoredViewMaxSeqs,
                                                         sequence::kColoredViewMaxLength,
                                                         sequence::kColoredViewCutLength));
}

void RegisterSeqTypeCommands(CommandTable& table) {
    using namespace seqio;
    table.add("SeqChType", OnSeqMenu(SeqChType_Click));
    table.add("SeqAA", OnSeqMenu(SeqAA_Click));
    table.add("SeqCod", OnSeqMenu(SeqCod_Click));
    table.add("SeqCodPos1", OnSeqMenu([](BufferWindow& window) { SeqCodPos_Click(window, 1); }));
    table.add("SeqCodPos2", OnSeqMenu([](BufferWindow& window) { SeqCodPos_Click(window, 2); }));
    table.add("SeqCodPos3", OnSeqMenu([](BufferWindow& window) { SeqCodPos_Click(window, 3); }));
    table.add("SeqCodPos12", OnSeqMenu([](BufferWindow& window) { SeqCodPos_Click(window, 12); }));
    table.add("SeqDelete", OnSeqMenu(SeqDelete_Click));
    table.add("SeqDelDup", OnSeqMenu(SeqDelDup_Click));
    table.add("SeqRes", OnSeqMenu(SeqRes_Click));
    table.add("SeqViewPlain", OnSeqMenu(SeqViewPlain_Click));
    table.add("SeqViewBuffer", OnColoredView(SeqViewBuffer_Click));
    table.add("SeqViewPretty", OnColoredView(SeqViewPretty_Click));
    table.add("SeqCodView", OnSeqMenu([](BufferWindow& window) { SeqCodView_Click(window, true); }));
    table.add("SeqCodView1", OnSeqMenu([](BufferWindow& window) { SeqCodView_Click(window, false); }));
}

}  // namespace korvi::app
