#include "foundation/FileUtilDepend.h"

#include <algorithm>
#include <cerrno>
#include <functional>

#include "foundation/CancelRequest.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/RunError.h"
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

// The file's bytes cut into blocks of the piece size. Each block but the
// last (the first always) ends a piece just before the last separator that
// its text and the carry before it hold; the text from there is carried on,
// and what is left at the end is the last piece. The carry never holds a
// separator but at its start, so a block is searched only where a separator
// may begin: the cost is linear in the file's size and the memory a piece
// and a block, however long a record runs.
class PieceCutter {
public:
    // `save` writes a piece; false when it was given up.
    PieceCutter(std::size_t blockBytes, std::string separator, std::function<bool(std::string_view)> save)
        : blockBytes_(blockBytes), separator_(std::move(separator)), save_(std::move(save)) {}

    // The next bytes of the file; false once a piece was given up.
    bool take(std::string_view bytes) {
        while (!bytes.empty()) {
            // A full block is cut only once the file goes on past it.
            if (filled_ == blockBytes_ && !cutBlock()) return false;
            const std::size_t room = std::min(bytes.size(), blockBytes_ - filled_);
            text_.append(bytes.substr(0, room));
            filled_ += room;
            bytes.remove_prefix(room);
        }
        return true;
    }

    // After the whole file was taken: cuts the block when it is the first
    // (a file of one block is cut too); false when a piece was given up.
    bool finish() { return cutAny_ || cutBlock(); }

    // What is left for the last piece.
    std::string_view rest() const { return text_; }

private:
    bool cutBlock() {
        // A separator that starts in the carry may end in the block.
        const std::size_t carried = text_.size() - filled_;
        const std::size_t reach = separator_.empty() ? 0 : separator_.size() - 1;
        const std::size_t from = std::max<std::size_t>(1, carried > reach ? carried - reach : 0);
        filled_ = 0;
        cutAny_ = true;
        if (from > text_.size()) return true;
        const std::size_t found = std::string_view(text_).substr(from).rfind(separator_);
        // A separator only at the very start would cut off an empty piece:
        // the record is longer than a block and goes on whole.
        if (found == std::string_view::npos) return true;
        const std::size_t at = from + found;
        if (!save_(std::string_view(text_).substr(0, at))) return false;
        text_.erase(0, at);
        return true;
    }

    std::size_t blockBytes_;
    std::string separator_;
    std::function<bool(std::string_view)> save_;
    std::string text_;        // the carry and the block being filled
    std::size_t filled_ = 0;  // the block's bytes at the end of text_
    bool cutAny_ = false;
};

// The file is read in pieces of the block's size (whole multiples of 8, which
// a system file may insist on) up to this.
constexpr std::size_t kChopReadBytes = std::size_t{1} << 20;

std::size_t ChopReadBytes(long pieceSize) {
    const auto wanted = (static_cast<std::size_t>(pieceSize) + 7) / 8 * 8;
    return std::min(wanted, kChopReadBytes);
}

}  // namespace

void ChopTextFile(const std::string& path, long pieceSize, const std::string& outFolder, long long fileLength,
                  const std::string& separator, ProgressSink& progress) {
    if (pieceSize < 1) RaiseError(errnum::InvalidCall, "ChopTextFile");
    if (!MayGoOn(pieceSize)) return;
    RequireRegularFile(path);

    const long long length = fileLength < 0 ? 4294967296LL : fileLength;
    progress.setRange(0, static_cast<double>(length / pieceSize + 1));
    const std::string stem = FileNamePart(path, false);
    const std::string extension = TextAfterLast(path, ".");
    const std::string folder = outFolder.empty() ? "" : AddBackslash(outFolder);
    auto pieceFile = [&](long i) { return stem + std::to_string(i) + "." + extension; };

    // A piece that fails has its error box: Retry writes it again and goes
    // on; a piece given up ends the chop, saying which pieces are new.
    long written = 0;
    auto saved = [&](std::string_view piece) {
        const ContentPieces content = [piece](const PieceSink& put) { put(piece); };
        if (GuardStep([&] { ReplaceTextFile(folder + pieceFile(written + 1), content); }) == StepResult::Done) {
            ++written;
            return true;
        }
        progress.setValue(0);
        TellChopGivenUp(path, outFolder, written > 0 ? pieceFile(written) : "", pieceFile(written + 1));
        return false;
    };

    PieceCutter cutter(static_cast<std::size_t>(pieceSize), separator, [&](std::string_view piece) {
        if (!saved(piece)) return false;
        progress.setValue(static_cast<double>(written));
        return true;
    });
    bool goesOn = true;
    std::size_t read = 0;
    TextStopPoll stop("ChopTextFile");
    try {
        ReadFilePieces(path, ChopReadBytes(pieceSize), [&](std::string_view bytes) {
            stop.at(read += bytes.size());
            return goesOn = cutter.take(bytes);
        });
    } catch (RunError& error) {
        // The pieces written so far stay: the box says which they are.
        if (written > 0)
            error.setContext(error.context() + kCrLf + "The pieces " + pieceFile(1) + " to " + pieceFile(written) +
                             " in directory " + outFolder + " were saved before it; the rest was not chopped.");
        throw;
    }
    if (!goesOn || !cutter.finish() || !saved(cutter.rest())) return;
    progress.setValue(0);

    host().message("File: " + path + " has been chopped and saved into " + std::to_string(written) + " files named " +
                       pieceFile(1) + " to " + pieceFile(written) + ", and saved in directory " + outFolder,
                   MsgButtons::OK, MsgIcon::Information);
}

}  // namespace korvi
