#pragma once
// What the main window's two FTP commands and the FTP window hand each
// other: the mode, the format lists of that mode, and what the window leaves
// behind (the fetched file and its format in open mode, the uploaded text in
// save mode).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korvi::seqio {

class FTPClient;

struct FTPExchange {
    bool bFTPOpen = true;

    // Open mode: name, extension patterns and filter key of every input format.
    std::vector<std::string> sFTPInFmtName;
    std::vector<std::string> sFTPInExt;
    std::vector<std::string> sFTPInExtKey;

    // Save mode: the formats offered, with the writer's output-format code of each.
    std::vector<std::string> sFTPOutFmtName;
    std::vector<std::string> sFTPOutExt;
    std::vector<std::string> sFTPOutFmtKey;
    std::vector<std::int16_t> iOutFmtCode;
    // Writes the buffer into the file in an output-format code; false after
    // a refusal the user was told of.
    std::function<bool(const std::string& path, std::int16_t code)> writeBuffer;

    // The current file's name: save mode proposes its base name.
    std::string sSeqFile;

    // Open mode results: the fetched file (empty when nothing was chosen; it
    // lies in a folder of MakeFetchFolder, which the caller removes), its
    // name on the server, "server: folder/name" for messages, and the
    // input-format code chosen.
    std::string sFTPLocalFile;
    std::string sFTPRemoteFile;
    std::string sFTPSource;
    std::int32_t lFTPInFormat = 0;
    // Save mode result: the text sent, for the main display.
    std::string sUploadedText;
};

// Open mode with the lists of the format registry.
FTPExchange FTPOpenExchange();
// Save mode with the formats that have a writer, in the save list's order
// ("PHYLIP" preselected by the window).
FTPExchange FTPSaveExchange();

enum class UploadOutcome { Sent, Refused, Failed };

// Writes the buffer in the format of save entry `entry` with LF line ends
// and sends it as `name` into the client's folder. Sent: the server took it
// and the text sent is in sUploadedText. Refused: the name or the buffer did
// not suit (nothing was sent); Failed: the transfer failed. The user was told
// why in both cases.
UploadOutcome UploadBuffer(FTPClient& client, FTPExchange& exchange, std::size_t entry, const std::string& name);

// A new private folder for fetched files (in the temp folder, named from
// "qelftp"), so that a fetched file keeps its name on the server. Error 75
// when none can be made.
std::string MakeFetchFolder();
// Removes such a folder with what it holds; any other path is left alone.
void RemoveFetchFolder(const std::string& folder);

// The preview of a fetched trace file: its report, "Sequence length = " and
// the bases, the local path named as `remoteName`. A file the trace library
// cannot read raises its error.
std::string TracePreview(const std::string& path, const std::string& remoteName);

// The filter key of an extension list: every "*." and ";" removed.
std::string FTPExtensionKey(const std::string& extensions);

}  // namespace korvi::seqio
