#pragma once
// The text behind the large view: a report held in memory, or a file read
// where it is looked at, so that a file of gigabytes costs the program next
// to nothing. Either way its lines are found through a sparse index: one
// entry every few hundred lines or few kilobytes, whichever comes first, and
// the lines between two entries are found again by reading the few kilobytes
// between them. CR LF, LF and CR all end a line.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/FileUtil.h"

namespace korvi::app {

class LargeText {
public:
    // A file is read for its index a piece of this size at a time.
    static constexpr std::size_t kPieceBytes = 1 << 20;

    // Where a line's bytes are: from `start` to `end`, its line break excluded.
    struct LineSpan {
        std::uint64_t start = 0;
        std::uint64_t end = 0;
    };

    // The report's bytes, all of them indexed at once.
    explicit LargeText(std::string text);
    // The file, nothing of it indexed yet. A file that cannot be opened
    // raises the platform's error naming it.
    static std::unique_ptr<LargeText> OpenFile(const std::string& path);
    ~LargeText();
    LargeText(const LargeText&) = delete;
    LargeText& operator=(const LargeText&) = delete;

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
    // The spans of `count` lines from `first` (both within lineCount()).
    std::vector<LineSpan> spans(std::size_t first, std::size_t count) const;
    // Up to `length` bytes of a line from its byte `from`, in whole UTF-8
    // characters: a start inside a character moves back to the character's
    // first byte, and a character cut by the length is left out.
    std::string piece(const LineSpan& span, std::uint64_t from, std::size_t length) const;
    // The line, without its line break.
    std::string line(std::size_t index) const { return joinedLines(index, index); }
    // The lines from `first` to `last`, without their line breaks, joined by LF.
    std::string joinedLines(std::size_t first, std::size_t last) const;
    // The bytes from the start of line `first` to the start of line `last + 1`.
    std::uint64_t bytesOfLines(std::size_t first, std::size_t last) const;

    // The whole text, byte for byte, in pieces of bounded size, on the
    // Host's progress bar, whose Stop ends it (with the cancel error). A file
    // that has changed since it was opened is refused, naming it: what the
    // view shows is no longer what it holds.
    ContentPieces content() const;

private:
    struct Entry {
        std::size_t line;
        std::uint64_t offset;
    };

    LargeText(int fd, std::string path, std::uint64_t size, std::int64_t modifiedNs);
    std::string read(std::uint64_t offset, std::size_t length) const;
    void readFile(std::string& bytes, std::uint64_t offset, std::size_t length) const;
    void scan(std::string_view bytes);
    void endLine(std::uint64_t breakAt, std::uint64_t next);
    Entry boundary() const;
    template <class Visit>
    void walkStarts(std::size_t from, Visit&& visit) const;
    std::uint64_t contentEnd(std::size_t index, std::uint64_t start, std::uint64_t next) const;
    [[noreturn]] void refuseChanged() const;
    void refuseWhenChanged() const;

    std::string text_;  // the report; empty for a file
    int fd_ = -1;       // the file, open until the text goes
    std::string path_;
    std::string piece_;  // the file's piece being indexed, its room kept from piece to piece
    std::int64_t modifiedNs_ = 0;
    std::uint64_t size_ = 0;

    std::vector<Entry> entries_{{0, 0}};
    std::uint64_t scanned_ = 0;
    std::size_t lines_ = 1;  // line starts found
    std::uint64_t lastStart_ = 0;
    std::uint64_t longest_ = 0;
    bool indexed_ = false;
};

}  // namespace korvi::app
