#pragma once
// Whole-file reading and writing, path pieces, existence tests, directory
// matches, special folders and the file dialogs.
//
// Files are read and written byte for byte: no byte-order mark, no line-break
// translation. Paths are Linux paths; the path-piece routines also accept "\"
// and a drive's ":" so that names taken from Windows files split as well.
// Only GetFileText, GetFileTextPart and FolderExists catch errors; the others
// raise RunError (53 file not found, 70 permission denied, 75 path/file access
// error, 76 path not found, 57 device I/O error, 61 disk full) to the caller.

#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/CatchError.h"

namespace korvi {

// Refuses, in a sentence that names the path, a path that names a device, a
// FIFO or a socket, looking only at what the path names: nothing is opened,
// so a FIFO without a writer cannot hold the program and a device without an
// end cannot fill its memory. A folder, a loop of symbolic links, a link to
// nothing, a file the user may not read and a path through a folder the user
// may not pass raise the platform's file error (75, 53 or 70), which the
// user may put right and retry, in a sentence that names the path and says
// which it is. A path that names nothing passes; opening it then says so.
// Every road that opens a file the user names comes through here first.
void RequireRegularFile(const std::string& path);

// A whole read (GetFileText, GetFileTextPart, GetFileBytes) stops past the
// file's size on the disk and 64 MB it may grow by meanwhile, and past 4 GB
// whatever the size, and refuses the file there in words that name it and
// the bound: a system file may say it is empty and never end.

// The file's bytes handed to `take` in order, a piece of up to `pieceBytes`
// (a multiple of 8) at a time, while it returns true: a reader that takes a
// file of any size piece by piece reads it as a whole read does, the path
// refused and the read bounded in the same words.
void ReadFilePieces(const std::string& path, std::size_t pieceBytes, const std::function<bool(std::string_view)>& take);

// The whole file as text. On any failure (missing, unreadable, a folder) the
// result is "" (never a text of blanks), the file is closed, no box is shown,
// and the error, extended by "Error in function GetFileText", is handed back
// in `error` when given.
std::string GetFileText(const std::string& path, std::optional<CaughtError>* error = nullptr);

// The whole file as GetFileText reads it, for callers whose error box offers
// to read it again: a file that cannot be read raises GetFileText's error.
std::string GetFileTextOrRaise(const std::string& path);

// `length` bytes from the 1-based `start` (fewer when the file ends first);
// "" on failure, with the error in `error` when given.
std::string GetFileTextPart(const std::string& path, long start, long length,
                            std::optional<CaughtError>* error = nullptr);

// The file's L bytes followed by one zero byte (indices 0..L).
std::vector<unsigned char> GetFileBytes(const std::string& path);

// lastIndex + 1 bytes from the 1-based position of a file already open in
// binary mode; bytes past the end of the file are 0. The stream stays open.
std::vector<unsigned char> GetFileBytesAt(std::istream& file, long position, long lastIndex);

// A file's content made piece by piece: the maker hands every piece, in
// order, to `put`. The pieces reach the file in large blocks, so a content of
// any size is never held whole and may be written by many small pieces.
using PieceSink = std::function<void(std::string_view)>;
using ContentPieces = std::function<void(const PieceSink& put)>;
// The text as one piece; the text must outlive the result.
ContentPieces WholeText(const std::string& text);
ContentPieces WholeText(std::string&&) = delete;
// The pieces handed to `write` gathered into blocks of up to `blockBytes`,
// in order; a piece of a block or more goes on its own. The file writers
// below take blocks of 4 MB.
void GatherPieces(const ContentPieces& pieces, std::size_t blockBytes, const PieceSink& write);

// Creates or replaces the file with exactly these bytes, writing in place: a
// failed write leaves a cut file and raises the file error. For the
// program's own working files; a file the user names goes through
// ReplaceFileContent.
void WriteFileContent(const std::string& path, const std::string& bytes);
void WriteFileContent(const std::string& path, const ContentPieces& bytes);

// WriteFileContent's of the text followed by CR LF. A file the user names
// goes through ReplaceTextFile.
void WriteTextFile(const std::string& path, const std::string& text);
void WriteTextFile(const std::string& path, const ContentPieces& text);

// Whose file ReplaceFileContent replaces.
enum class FileOwner {
    User,     // a file the user names: a new one is readable as the umask allows
    Program,  // the program's settings: a new one is readable by its owner only
              // (it may hold a password); only a fault planned for it by name meets it
};

// Replaces the file's content as a whole or not at all: the bytes go to a new
// file beside it, which is flushed to the disk and then takes the old file's
// place (keeping its permissions). A symbolic link is followed to the file it
// points to, which is the one replaced, so the link stays. On failure nothing
// of the new content is left behind and the platform's error names `path`;
// a signal that ends the program meanwhile leaves nothing behind either.
void ReplaceFileContent(const std::string& path, const std::string& bytes, FileOwner owner = FileOwner::User);
void ReplaceFileContent(const std::string& path, const ContentPieces& bytes, FileOwner owner = FileOwner::User);

// The file that writing to `path` changes: the path itself, or the file its
// symbolic links lead to (a relative link counts from the link's own folder).
// A loop of links raises error 75.
std::string LinkedFile(const std::string& path);

// WriteTextFile's content (the text followed by CR LF) by ReplaceFileContent.
void ReplaceTextFile(const std::string& path, const std::string& text);
void ReplaceTextFile(const std::string& path, const ContentPieces& text);

// A step of writing a file that can be made to fail on purpose.
enum class FileStep {
    Create,  // making a new file in a folder (a read-only folder refuses it)
    Write,   // writing bytes (a full disk takes `room` more, then refuses)
    Rename,  // putting a new file in the place of an old one
};
struct FileFault {
    FileStep step;
    int err;               // the errno value the step fails with
    std::size_t room = 0;  // Write only: the bytes still written before it fails
    // The one file that meets the fault, as its writer names it; empty:
    // every file the user names (FileOwner::User).
    std::string file = {};
};

// While one lives, the file writing above meets the fault, as the platform
// would give it. Tests run where no folder refuses root and no disk is full
// on demand; this shows what a save does then. One at a time.
class PlannedFileFault {
public:
    explicit PlannedFileFault(const FileFault& fault);
    ~PlannedFileFault();
    PlannedFileFault(const PlannedFileFault&) = delete;
    PlannedFileFault& operator=(const PlannedFileFault&) = delete;
};

// With wholePath false: the file name without folder and extension
// ("C:\a.b\c" -> "c", "seq.old.fas" -> "seq.old"). With wholePath true: the
// whole path without the file name's extension ("C:\d\e.fas" -> "C:\d\e").
std::string FileNamePart(const std::string& path, bool wholePath);

// The path up to and including its last "/" (or "\"); the whole path when it
// holds none.
std::string FolderPart(const std::string& path);

// The path with a folder separator "/" appended unless it already ends in
// one ("/" or "\").
std::string AddBackslash(const std::string& path);

// True when a regular file matches the name; "*" and "?" in the file-name
// part match any run or any one character (names starting with "." are not
// matched by a wildcard). Blank names and folders give false.
bool FileExists(const std::string& pathOrPattern);

// True when the path names an existing folder; false for "" and on any error.
bool FolderExists(const std::string& path);

// The bare names of the regular files matching the pattern, in name order.
// None: `found` false and `matches` untouched.
void ListDirMatches(const std::string& pattern, std::vector<std::string>& matches, bool& found);

// A folder of the environment followed by "/": 0 home, 1 the system root
// (there is no Windows folder), 2 the temp folder, 3 the documents folder,
// 4 the login shell, 5 the system's name, 6 the program search path, 7 the
// executable extensions (none here); any other value gives "".
std::string GetSpecialFolder(int which);

// Makes the folder current (error 76 when it cannot be).
void ChangeDriveDir(const std::string& path);

// The run-time error number of a failed system call on a file (errno
// value): a missing name is a missing file (53) when reading, a missing
// folder (76) when creating.
int FileErrorNumber(int err, bool creating = false);

// Raises FileErrorNumber's error with its standard text.
[[noreturn]] void RaiseFileError(int err, bool creating = false);

// The same error met on one file by one routine: its box names the file, and
// its Retry tries the file again once the user has put it right.
[[noreturn]] void RaiseFileErrorAt(const std::string& source, const std::string& path, int err,
                                   bool creating = false);

// ---- File dialogs -------------------------------------------------------------

// The classic filter text of an extension list: "hmm" gives
// "HMM Files (*.hmm)|*.hmm|", "txt,dat" gives "FILES (*.txt;*.dat)|*.txt;*.dat|".
std::string FileDialogFilter(const std::string& extensions);

// The same filter in the Qt syntax of FileDialogRequest:
// "HMM Files (*.hmm)", "FILES (*.txt *.dat)".
std::string FileDialogQtFilter(const std::string& extensions);

// One file to open (mode 1) or save (any other mode), starting in
// `initialFolder` with `presetName` proposed. The full path, or "" when the
// user cancels. The process's current folder is never changed. A save dialog
// asks before an existing file is chosen unless the caller asks itself
// (`callerAsksOverwrite`).
std::string FileDialogPick(const std::string& title, const std::string& extensions, int mode,
                           const std::string& initialFolder, const std::string& presetName,
                           bool callerAsksOverwrite = false);

// One or more files to open. True when files were chosen: `names` receives
// their full paths (0-based, in the dialog's order) and `folder` their folder,
// ending in "/" when one file was chosen and without the final "/" (unless it
// is the root) when several were. False on cancel, with both left untouched.
bool FileDialogPickMulti(const std::string& title, const std::string& extensions, const std::string& initialFolder,
                         std::vector<std::string>& names, std::string& folder);

}  // namespace korvi
