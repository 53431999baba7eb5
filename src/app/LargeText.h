#pragma once
// The text behind the large view: a report held in memory, or a file read
// where it is looked at, so that a file of gigabytes costs the program next
// to nothing. Either way its lines are found through a sparse index: one
// entry every few hundred lines or few kilobytes, whichever comes first, and
// the lines between two entries are found again by reading the few kilobytes
// between them. CR LF, LF and CR all end a line. The text reads as UTF-8
// while every byte indexed is valid UTF-8, and as Latin-1 from the first
// byte that is not: one way for the whole text, as the display reads a file.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "foundation/FileIdentity.h"
#include "foundation/FileUtil.h"

namespace korvi::app {

// How coarsely a large text is read and indexed: a file is read a piece at
// a time, and the index keeps a line's start when this many lines or bytes
// have passed since the last one it kept, so that a gigabyte of short reads
// costs a few megabytes and finding a line reads a few kilobytes. Tests take
// small sizes, so that a small text crosses every boundary.
struct LargeTextGrain {
    std::size_t pieceBytes = std::size_t{1} << 20;  // at least 2: a CR may wait for its LF
    std::size_t entryLines = 256;
    std::uint64_t entryBytes = std::uint64_t{16} << 10;
};

// What a failed read of a file shown says in place of its lines: a
// refusal's sentence (a file changed since it was loaded) as it is, any
// other error as a file that cannot be read any more.
std::string TroubleSaid(const std::exception& error);

class LargeText {
public:
    using Grain = LargeTextGrain;
    // A file is read for its index a piece of this size at a time.
    static constexpr std::size_t kPieceBytes = Grain{}.pieceBytes;

    // A stretch of the text's bytes, from `start` to `end`; a line's is
    // without its line break.
    struct LineSpan {
        std::uint64_t start = 0;
        std::uint64_t end = 0;
    };

    // The report's bytes, all of them indexed at once.
    explicit LargeText(std::string text, Grain grain = {});
    // The file, nothing of it indexed yet. A file that cannot be opened
    // raises the platform's error naming it.
    static std::unique_ptr<LargeText> OpenFile(const std::string& path, Grain grain = {});
    ~LargeText();
    LargeText(const LargeText&) = delete;
    LargeText& operator=(const LargeText&) = delete;

    // The file, or nothing for a report.
    const std::string& path() const { return path_; }
    // Bytes of the text: the file's size when it was opened.
    std::uint64_t size() const { return size_; }
    // Indexes the next piece of the text; true once the whole text is
    // indexed.
    bool indexPiece();
    bool indexed() const { return indexed_; }
    std::uint64_t indexedBytes() const { return scanned_; }

    // Lines found so far: every line once the text is indexed (text that
    // ends with a line break has an empty line after it); before, the last
    // of them is the one being indexed, as far as it has been.
    std::size_t lineCount() const { return lines_; }
    // The longest line indexed so far, in bytes.
    std::uint64_t longestLine() const;
    // The spans of `count` lines from `first` (both within lineCount()). A
    // file that no longer holds them has changed, and is refused.
    std::vector<LineSpan> spans(std::size_t first, std::size_t count) const;
    LineSpan span(std::size_t index) const { return spans(index, 1).front(); }
    // Up to `length` bytes of a line from its byte `from`, in whole UTF-8
    // characters: a start inside a character moves back to the character's
    // first byte, and a character cut by the length is left out.
    struct Piece {
        std::uint64_t start = 0;  // where the bytes start in the text
        std::string bytes;
    };
    Piece piece(const LineSpan& span, std::uint64_t from, std::size_t length) const;
    // The line, without its line break.
    std::string line(std::size_t index) const;
    // The bytes from `start` to `end` with every line break (CR LF, LF, CR)
    // as `lineBreak`.
    std::string text(std::uint64_t start, std::uint64_t end, std::string_view lineBreak) const;

    // The line that holds byte `offset`, the text indexed as far as that;
    // and the span of line `index`, the text indexed as far as its end
    // (nothing when the text has no such line). What is still to index is
    // read on the Host's progress bar, whose Stop ends it.
    std::size_t lineOf(std::uint64_t offset);
    std::optional<LineSpan> completeLine(std::size_t index);

    // Whether the text reads as Latin-1, as far as it is indexed.
    bool readsAsLatin1() const { return latin1_; }
    // The bytes as the text shows them: as Latin-1 in a Latin-1 text, and
    // else as the display would read them alone (UTF-8, or Latin-1 when they
    // are not valid UTF-8). The second gives the same characters in UTF-8.
    QString decoded(std::string_view bytes) const;
    std::string asUtf8(std::string bytes) const;
    // The bytes that show as `shown` (UTF-8) in this text, or nothing when a
    // character of it has none in the text's encoding. Which way a text
    // reads is settled only at its end while it reads as UTF-8: such a text
    // is first indexed to its end for `shown` beyond ASCII, on the Host's
    // progress bar, whose Stop ends it (with the cancel error).
    std::optional<std::string> bytesShowing(std::string_view shown);

    // The first occurrence (exact, case-sensitive) of `wanted` at or after
    // byte `from`, or nothing; and the number of occurrences that do not
    // overlap, counted from the start. Both read the text a piece at a time
    // on the Host's progress bar, whose Stop ends them (with the cancel
    // error); a file that has changed since it was opened is refused, naming
    // the command (see refuseWhenChanged).
    std::optional<std::uint64_t> find(std::string_view wanted, std::uint64_t from, const std::string& command) const;
    std::uint64_t count(std::string_view wanted, const std::string& command) const;

    // The whole text, byte for byte, in pieces of bounded size, on the
    // Host's progress bar, whose Stop ends it (with the cancel error). A file
    // that has changed since it was opened is refused as for the command.
    ContentPieces content(const std::string& command = "saving it") const;

    // Whether the file has changed since it was opened: rewritten, even to
    // the same size with its times put back, or its path given to another
    // file or to none. A report never changes.
    bool changed() const;
    // Refuses the command, naming the file, when it has changed: what the
    // view shows is no longer what the file holds, and the user is told to
    // load it again.
    void refuseWhenChanged(const std::string& command) const;

private:
    struct Entry {
        std::size_t line;
        std::uint64_t offset;
    };

    LargeText(int fd, std::string path, const FileIdentity& file, Grain grain);
    std::string read(std::uint64_t offset, std::size_t length) const;
    void readFile(std::string& bytes, std::uint64_t offset, std::size_t length) const;
    // The bytes from `at`, read into `room` for a file; a file that has
    // become shorter is refused.
    std::string_view bytesAt(std::uint64_t at, std::size_t length, std::string& room, const std::string& command) const;
    void scan(std::string_view bytes);
    void checkUtf8(std::string_view bytes);
    void endLine(std::uint64_t breakAt, std::uint64_t next);
    Entry boundary() const;
    template <class Visit>
    void walkStarts(std::size_t from, Visit&& visit) const;
    template <class More>
    void indexWhile(More&& more);
    template <class Visit>
    void forEachHit(std::string_view wanted, std::uint64_t from, const std::string& command, Visit&& visit) const;
    std::uint64_t contentEnd(std::size_t index, std::uint64_t start, std::uint64_t next) const;
    [[noreturn]] void refuseChanged(const std::string& command) const;

    Grain grain_;
    std::string text_;  // the report; empty for a file
    int fd_ = -1;       // the file, open until the text goes
    std::string path_;
    std::string absolutePath_;  // the path as opened, whatever folder is current later
    std::string piece_;         // the file's piece being indexed, its room kept from piece to piece
    FileIdentity file_;         // the file as opened
    std::uint64_t size_ = 0;

    std::vector<Entry> entries_{{0, 0}};
    std::uint64_t scanned_ = 0;
    std::size_t lines_ = 1;  // line starts found
    std::uint64_t lastStart_ = 0;
    std::uint64_t longest_ = 0;
    bool indexed_ = false;
    bool latin1_ = false;
    std::string utf8Tail_;  // an indexed piece's last character, cut by the piece's end
};

}  // namespace korvi::app
