#include "foundation/FileUtilDepend.h"

#include <cerrno>
#include <fstream>

#include "foundation/ErrHandler.h"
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

// Said when a piece was given up at its error box: the pieces before it are
// new, it and those after it are as they were.
void TellChopGivenUp(const std::string& path, const std::string& outFolder, const std::string& lastSaved,
                     const std::string& givenUp) {
    host().message("File: " + path + " has been chopped only in part: in directory " + outFolder + ", " +
                       (lastSaved.empty() ? std::string("no piece was saved")
                                          : "the pieces up to " + lastSaved + " were saved") +
                       ", and " + givenUp + " and the pieces after it were not saved.",
                   MsgButtons::OK, MsgIcon::Exclamation);
}

}  // namespace

void ChopTextFile(const std::string& path, long pieceSize, const std::string& outFolder, long long fileLength,
                  const std::string& separator, ProgressSink& progress) {
    if (pieceSize < 1) RaiseError(errnum::InvalidCall, "ChopTextFile");
    if (!MayGoOn(pieceSize)) return;
    RequireRegularFile(path);
    std::ifstream in(path, std::ios::binary);
    if (!in) RaiseFileErrorAt("ChopTextFile", path, errno);

    const long long length = fileLength < 0 ? 4294967296LL : fileLength;
    progress.setRange(0, static_cast<double>(length / pieceSize + 1));
    const std::string stem = FileNamePart(path, false);
    const std::string extension = TextAfterLast(path, ".");
    const std::string folder = outFolder.empty() ? "" : AddBackslash(outFolder);
    auto pieceFile = [&](long i) { return stem + std::to_string(i) + "." + extension; };

    // A piece that fails has its error box: Retry writes it again and goes
    // on; a piece given up ends the chop, saying which pieces are new.
    long written = 0;
    auto saved = [&](const std::string& piece) {
        if (GuardStep([&] { ReplaceTextFile(folder + pieceFile(written + 1), piece); }) == StepResult::Done) {
            ++written;
            return true;
        }
        progress.setValue(0);
        TellChopGivenUp(path, outFolder, written > 0 ? pieceFile(written) : "", pieceFile(written + 1));
        return false;
    };

    std::string buffer = ReadBlock(in, pieceSize);
    do {
        // A separator at the very start would cut off an empty piece: the
        // record is longer than a block, so the whole buffer goes on, as it
        // does when there is no separator at all.
        const auto at = buffer.rfind(separator);
        std::string carry = buffer;
        if (at != std::string::npos && at > 0) {
            carry = buffer.substr(at);
            buffer.resize(at);
            if (!saved(buffer)) return;
            progress.setValue(static_cast<double>(written));
        }
        buffer = carry + ReadBlock(in, pieceSize);
    } while (!AtEnd(in));
    if (!saved(buffer)) return;
    progress.setValue(0);

    host().message("File: " + path + " has been chopped and saved into " + std::to_string(written) + " files named " +
                       pieceFile(1) + " to " + pieceFile(written) + ", and saved in directory " + outFolder,
                   MsgButtons::OK, MsgIcon::Information);
}

}  // namespace korvi
