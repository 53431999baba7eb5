/*
 * Ties the FileGB command to reading sequences from the GenBank database into the main window's
 * buffer, with failures left to GuardCommand.
 */
#include "app/commands/GenBankCommands.h"

#include "app/commands/SeqFileCommands.h"
#include "foundation/ErrHandler.h"
#include "seqio/buffer/GenBankDatabase.h"

namespace korvi::app {

void RegisterGenBankCommands(CommandTable& table) {
    table.add("FileGB", [](frmStart& window) {
        GuardCommand([&] {
            const auto buffer = MainBufferWindow(window);
            seqio::FileGB_Click(*buffer);
        });
    });
}

}  // namespace korvi::app
