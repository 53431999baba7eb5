#include "foundation/FileUtilDepend.h"

#include <cerrno>
#include <fstream>

#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "foundation/WinAPI.h"

namespace korvi {

bool SaveTextSafe(std::string& path, const std::string& text, bool& existed, std::string& backupName) {
    return SaveTextSafe(path, WholeText(text), existed, backupName);
}

bool SaveTextSafe(std::string& path, const ContentPieces& text, bool& existed, std::string& backupName) {
    existed = FileExists(path);
    backupName.clear();
    ReplaceTextFile(path, text);
    return true;
}

namespace {

std::string ReadBlock(std::istream& in, long size) {
    std::string block(size, '\0');
    in.read(block.data(), size);
    block.resize(static_cast<std::size_t>(in.gcount()));
    return block;
}

bool AtEnd(std::istream& in) { return in.peek() == std::char_traits<char>::eof(); }

bool MayGoOn(long pieceSize) {
    const long freeMemory = GetFreeMemory();
    std::string question;
    if (freeMemory == 0)
        question = "GetFreeMemEX function returns 0. Please let me know your system configuration. "
                   "Do you wish to continue?";
    else if (freeMemory < pieceSize)
        question = "Chunk Lenglen = " + std::to_string(pieceSize) +
                   ", which is greater than the free memory available. Do you wish to continue?";
    return question.empty() || host().message(question, MsgButtons::YesNo) != MsgResult::No;
}

}  // namespace

void ChopTextFile(const std::string& path, long pieceSize, const std::string& outFolder, long long fileLength,
                  const std::string& separator, ProgressSink& progress) {
    if (pieceSize < 1) RaiseError(errnum::InvalidCall, "ChopTextFile");
    if (!MayGoOn(pieceSize)) return;
    std::ifstream in(path, std::ios::binary);
    if (!in) RaiseFileErrorAt("ChopTextFile", path, errno);

    const long long length = fileLength < 0 ? 4294967296LL : fileLength;
    progress.setRange(0, static_cast<double>(length / pieceSize + 1));
    const std::string stem = FileNamePart(path, false);
    const std::string extension = TextAfterLast(path, ".");
    const std::string folder = outFolder.empty() ? "" : AddBackslash(outFolder);
    auto pieceName = [&](long i) { return folder + stem + std::to_string(i) + "." + extension; };

    std::string buffer = ReadBlock(in, pieceSize);
    long written = 0;
    do {
        // A separator at the very start would cut off an empty piece: the
        // record is longer than a block, so the whole buffer goes on, as it
        // does when there is no separator at all.
        const auto at = buffer.rfind(separator);
        std::string carry = buffer;
        if (at != std::string::npos && at > 0) {
            carry = buffer.substr(at);
            buffer.resize(at);
            ReplaceTextFile(pieceName(++written), buffer);
            progress.setValue(static_cast<double>(written));
        }
        buffer = carry + ReadBlock(in, pieceSize);
    } while (!AtEnd(in));
    ReplaceTextFile(pieceName(written + 1), buffer);
    progress.setValue(0);

    host().message("File: " + path + " has been chopped and saved into " + std::to_string(written + 1) +
                       " files named " + stem + "1." + extension + " to " + stem + std::to_string(written + 1) +
                       "." + extension + ", and saved in directory " + outFolder,
                   MsgButtons::OK, MsgIcon::Information);
}

}  // namespace korvi
