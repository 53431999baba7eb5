#include "app/commands/NetworkCommands.h"

#include <filesystem>

#include "app/commands/SeqFileCommands.h"
#include "app/frmStart.h"
#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "seqio/buffer/BufferFileCommands.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "seqio/databases/FTPExchange.h"
#include "seqio/databases/ui/frmFTP.h"
#include "sequence/SeqBuffer.h"

namespace korvi::app {

void FileOpenUNIX_Click(frmStart& window, bool networkPresent) {
    const std::unique_ptr<seqio::BufferWindow> buffer = MainBufferWindow(window);
    buffer->setDisplayText({});
    if (!networkPresent) {
        Inform("Your computer is not networked");
        return;
    }
    bool bAppend = false;
    if (sequence::tSeq().lNumSeq > 0) {
        bAppend = host().message("Replace sequences in the buffer? Clicking the No button will result in the new "
                                 "sequences being added to the set of existing sequences.",
                                 MsgButtons::YesNo, MsgIcon::None, "Warning") == MsgResult::No;
    }
    seqio::FTPExchange exchange = seqio::FTPOpenExchange();
    exchange.sSeqFile = seqio::sSeqFile();
    seqio::frmFTP::Show(exchange, &window);
    if (exchange.sFTPLocalFile.empty()) {
        Inform("Operation cancelled.");
        return;
    }
    // The buffer changes only now, once a file was fetched and reads.
    buffer->setDisplayText("Reading files. Please wait ......\r\n\r\n");
    const bool loaded = seqio::OpenFetchedFile(*buffer, exchange.sFTPLocalFile, exchange.sFTPSource,
                                               static_cast<std::int16_t>(exchange.lFTPInFormat), bAppend);
    seqio::RemoveFetchFolder(std::filesystem::path(exchange.sFTPLocalFile).parent_path().string());
    if (!loaded) buffer->setDisplayText({});
}

void FileSaveUNIX_Click(frmStart& window, bool networkPresent) {
    if (!networkPresent) {
        Inform("Your computer is not networked.");
        return;
    }
    seqio::FTPExchange exchange = seqio::FTPSaveExchange();
    exchange.sSeqFile = seqio::sSeqFile();
    exchange.writeBuffer = seqio::WriteBufferForUpload;
    seqio::frmFTP::Show(exchange, &window);
    const std::unique_ptr<seqio::BufferWindow> buffer = MainBufferWindow(window);
    if (!exchange.sUploadedText.empty()) buffer->setDisplayText(exchange.sUploadedText);
    buffer->setStatusPanel(1, seqio::sSeqFile());
}

void RegisterNetworkCommands(CommandTable& table) {
    table.add("FileOpenUNIX", [](frmStart& window) { GuardCommand([&] { FileOpenUNIX_Click(window); }); });
    table.add("FileSaveUNIX", [](frmStart& window) { GuardCommand([&] { FileSaveUNIX_Click(window); }); });
}

}  // namespace korvi::app
