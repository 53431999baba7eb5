/*
 * Prepares the data the FTP window works on and carries out the steps around a transfer. One pair
 * of functions fills the exchange for opening or saving, with format lists that run in parallel,
 * so one index picks the name, extension and code. Another pair makes and removes the temporary
 * folder for fetched files. Uploading writes the buffer to a temporary file, normalises its line
 * ends, sends it through the client and records the text only once the server has taken it.
 */
#include "seqio/databases/FTPExchange.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/SignalCleanup.h"
#include "foundation/StrUtil.h"
#include "foundation/TempFiles.h"
#include "foundation/WinAPI.h"
#include "seqio/databases/FTPClient.h"
#include "seqio/formats/TraceLib.h"
#include "seqio/formats/cSeqFmt.h"

namespace korvi::seqio {

namespace {

struct SaveEntry {
    const char* name;
    const char* key;
    const char* extension;
    OutFmt code;
};

// The save list's formats that this build writes, in the list's order; the
// code is the writer's, so the entry chosen is the format written.
constexpr SaveEntry kSaveEntries[] = {
    {"MEGA files", "MEGA", "*.MEG", OutFmt::MEGA},
    {"Pearson/FASTA", "FASTA", "*.FAS", OutFmt::FASTA},
    {"PAML", "PAMLPMLNUC", "*.PML", OutFmt::PAML},
    {"GCG multiple sequence format", "MSF", "*.MSF", OutFmt::MSF},
    {"PHYLIP", "PHYLIP", "*.PHY", OutFmt::PHYLIP},
    {"EMBL", "EMBL", "*.EMB", OutFmt::EMBL},
    {"PAUP/NEXUS", "PAUPNEXUS", "*.NEX", OutFmt::NEXUS},
};

}  // namespace

std::string MakeFetchFolder() {
    // mkdtemp overwrites the six X in place, so the string must be writable and afterwards holds
    // the real folder name.
    std::string pattern = GetTempDir() + "qelftpXXXXXX";
    if (!::mkdtemp(pattern.data())) RaiseFileErrorAt("MakeFetchFolder", pattern, errno, true);
    // Registered at once, so that the folder is also cleared away when a signal ends the program;
    // RemoveFetchFolder takes it off again.
    RemoveAtSignal(pattern);
    return pattern;
}

void RemoveFetchFolder(const std::string& folder) {
    const std::filesystem::path path(folder);
    // Since remove_all deletes everything below the path, it must sit directly in the temp folder
    // and start with "qelftp". A path with a closing "/" has an empty file name and is left alone
    // too.
    if (folder.empty() || path.filename().string().rfind("qelftp", 0) != 0 ||
        path.parent_path().string() + "/" != GetTempDir())
        return;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    ForgetAtSignal(folder);
}

std::string TracePreview(const std::string& path, const std::string& remoteName) {
    std::string report;
    std::string bases;
    std::string name;
    std::int32_t length = 0;
    ReadOneTraceFile(path, report, bases, name, length);
    // The report may mention the local temporary path, which would mean nothing to the user; the
    // server's name stands in for it.
    return ReplaceAll(report, path, remoteName) + "\r\nSequence length = " + std::to_string(length) + "\r\n" + bases;
}

std::string FTPExtensionKey(const std::string& extensions) {
    // "*.FAS;*.FA" becomes "FASFA", which FilterFTPListing searches for a file's extension.
    return RemoveString(RemoveString(extensions, "*."), ";");
}

FTPExchange FTPOpenExchange() {
    FTPExchange exchange;
    exchange.bFTPOpen = true;
    const cSeqFmt& registry = SeqFmt();
    for (int i = 0; i < registry.NumInSeqFmt(); ++i) {
        exchange.sFTPInFmtName.push_back(registry.InSeqFmt(i));
        exchange.sFTPInExt.push_back(registry.InFileExt(i));
        exchange.sFTPInExtKey.push_back(FTPExtensionKey(registry.InFileExt(i)));
    }
    return exchange;
}

// Leaves writeBuffer unset; the caller must supply it before UploadBuffer, as calling an empty
// std::function throws.
FTPExchange FTPSaveExchange() {
    FTPExchange exchange;
    exchange.bFTPOpen = false;
    for (const SaveEntry& entry : kSaveEntries) {
        exchange.sFTPOutFmtName.emplace_back(entry.name);
        exchange.sFTPOutFmtKey.emplace_back(entry.key);
        exchange.sFTPOutExt.emplace_back(entry.extension);
        exchange.iOutFmtCode.push_back(static_cast<std::int16_t>(entry.code));
    }
    return exchange;
}

UploadOutcome UploadBuffer(FTPClient& client, FTPExchange& exchange, std::size_t entry, const std::string& name) {
    const std::string problem = FTPNameProblem(TrimBlanks(name));
    // The name is checked before any file is written. A "*" gets its own message, because
    // FTPNameProblem lets it pass.
    if (!problem.empty() || name.find('*') != std::string::npos) {
        Inform(problem.empty() ? "Please type in a file name in place of \"*\"." : problem);
        return UploadOutcome::Refused;
    }
    std::string folder;
    std::string prefix;
    const std::string local = GetTempFileNameEx(folder, prefix);
    TrackTempFile(local);
    // Its destructor removes the temporary file on every way out below, exceptions included.
    struct Cleanup {
        std::string path;
        ~Cleanup() { RemoveTempFile(path); }
    } cleanup{local};
    // `entry` is the row in the save list; at() throws when it is out of range.
    if (!exchange.writeBuffer(local, exchange.iOutFmtCode.at(entry))) return UploadOutcome::Refused;
    if (!FileExists(local)) {
        Inform("File operation failed.");
        return UploadOutcome::Refused;
    }
    // The same text is written back for sending and kept for sUploadedText, so what is displayed
    // matches what was sent. A CR without an LF after it stays.
    const std::string text = ReplaceAll(GetFileText(local), "\r\n", "\n");
    ReplaceFileContent(local, text);
    const TransferResult sent = client.put(local, TrimBlanks(name));
    if (!sent.ok()) {
        // A cancelled transfer shows no message here but still returns Failed.
        if (sent.outcome != TransferOutcome::Cancelled)
            Inform("The host " + client.server() + " rejected this operation. Make sure that you have permission for "
                   "this operation.\r\n\r\n" + sent.message);
        return UploadOutcome::Failed;
    }
    exchange.sUploadedText = text;
    Inform("File has been saved to " + client.sCurDir() + TrimBlanks(name) + " on " + client.server());
    return UploadOutcome::Sent;
}

}  // namespace korvi::seqio
