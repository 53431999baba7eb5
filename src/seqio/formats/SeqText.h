#pragma once
// What every sequence reader and writer shares: the records a reader hands
// back, the lines of a text, the clear failure of a bad file, the numeric
// value of a text's start, names cut to a fixed width, and the safe write.
//
// Texts are bytes, one byte per character. Readers accept CR LF, LF and CR
// line breaks; writers end their lines with CR LF.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/FileUtil.h"

namespace korvi::seqio {

// What a reader returns: sequence i and its name for i = 0 .. lNumSeq - 1,
// and the length the reader reports (the reader says which).
struct SeqRecords {
    std::vector<std::string> sSeq;
    std::vector<std::string> sSeqName;
    std::int32_t lNumSeq = 0;
    std::int32_t lSeqLen = 0;
};

// Sizes both arrays to `count` entries and sets lNumSeq.
void ResizeRecords(SeqRecords& records, std::size_t count);

// One line of a text: its bytes without the break, and its 1-based number.
struct TextLine {
    std::string_view text;
    long number = 0;
};

// Every line of the text, breaks being CR LF, LF or a lone CR. The piece after
// the last break is a line too (empty when the text ends with a break).
// The views point into `text`.
std::vector<TextLine> SplitTextLines(std::string_view text);

// The 1-based number of the line that holds byte `at` (breaks CR LF, LF or CR).
long LineAt(std::string_view text, std::size_t at);

// The lines whose text, trimmed of blanks, is not empty, trimmed.
std::vector<TextLine> NonEmptyTrimmedLines(std::string_view text);

// The text with every TAB a blank: files typed by hand or by other programs
// use either to set names and columns apart. A text without TABs is handed
// back as it is; otherwise the changed copy is made in `copy`, which the
// view then shows.
std::string_view TabsAsBlanks(std::string_view text, std::string& copy);

// The view without blanks at either end.
std::string_view TrimView(std::string_view text);

// The text with every blank removed (and with every byte of `also`).
std::string WithoutBlanks(std::string_view text, std::string_view also = {});
// Appends the text to `to` without its blanks.
void AppendWithoutBlanks(std::string& to, std::string_view text);

// The row that a line of a later interleaved block feeds: `expected` (its
// place in the block) when the name there is the line's, else the first row
// of that name, so that a block listing the rows in another order feeds each
// sequence its own piece. npos when no row has the name.
std::size_t RowOfName(const std::vector<std::string>& names, std::string_view name, std::size_t expected);
// Fails the read for a line of a later block whose name no sequence has.
[[noreturn]] void FailUnknownName(const std::string& source, const std::string& file, long line,
                                  std::string_view name);

// Gathers interleaved blocks of "name piece" lines: the first block gives the
// names and the number of sequences; a line of a later block feeds the
// sequence of its name, and a name the first block lacks fails the read. A
// later block with another number of lines than the first fails the read, so
// that no piece is dropped.
class InterleavedBlocks {
public:
    InterleavedBlocks(std::string source, std::string file);
    void addLine(std::string_view name, std::string_view piece, long number);
    // Ends the current block; nothing happens when it has no line yet.
    void endBlock();
    // The records; lSeqLen is the length of sequence 0.
    SeqRecords finish();

private:
    std::string source_, file_;
    SeqRecords records_;
    std::size_t inBlock_ = 0;
    long blockStart_ = 0;
    bool firstDone_ = false;
};

// "sequence 3 ("name")" for messages, the name cut to a few dozen characters.
std::string SequenceLabel(const SeqRecords& records, std::size_t i);

// An alignment read from blocks must have sequences of one length: the
// first that differs from sequence 1 fails the read.
void RequireEqualLengths(const std::string& source, const std::string& file, const SeqRecords& records);

// Refuses the file a reader cannot read: error 1 from `source`, its sentence
// naming the file (when known) and the line (when above 0), then the reason:
//     "a.phy", line 7: sequence 3 has 58 characters, the first line says 60.
[[noreturn]] void FailSeqRead(const std::string& source, const std::string& file, long line,
                              const std::string& reason);

// The whole file; a file that cannot be read raises its error from `source`:
// the platform's text as the description, "File: " and the path as the context.
std::string ReadSeqFileText(const std::string& source, const std::string& file);
// Raises the same error when the file is missing or cannot be read, without
// reading it whole.
void RequireReadableFile(const std::string& source, const std::string& file);
// The file's first `bytes` bytes (fewer when it is shorter), raising the same
// error when it cannot be read.
std::string ReadSeqFileHead(const std::string& source, const std::string& file, long bytes);
// The error of a file that cannot be opened, naming the file as the context.
[[noreturn]] void FailFileOpen(const std::string& source, const std::string& file, int err);

// Refuses what is not a text file: UTF-16 or UTF-32 text (WideFormOf), named
// with its byte order, or a NUL byte anywhere. Returns the text after a UTF-8 byte-order mark.
std::string_view CheckSeqText(const std::string& source, const std::string& file, std::string_view text);

// The leading numeric value of a text, read the classic way: blanks and
// tabs are skipped wherever they stand, then an optional sign, digits, a
// decimal point and an exponent; no number gives 0.
double LeadingValue(std::string_view text);
// The same, rounded to the nearest integer (ties to even); values beyond the
// 32-bit range are clamped to it.
std::int32_t LeadingInt(std::string_view text);

// The names as they fit in a field of `width` characters: each cut to its
// first `width` characters and, where cutting made two names equal, the later
// ones get a number at their end ("Homo_sapi1") so that every field name is
// unique. When a name had to be changed, `changes` lists the changes as
// "old name -> new name" lines.
std::vector<std::string> UniqueCutNames(const std::vector<std::string>& names, int width,
                                        std::string& changes);

// Refuses to write an aligned format when a sequence has fewer than `length`
// characters (error 5 from `source`, naming the sequence).
void RequireSeqLength(const std::string& source, const std::vector<std::string>& sSeq,
                      const std::vector<std::string>& sSeqName, long lNumSeq, long length);

// Tells the user which names were changed for the file (nothing when none).
void ReportChangedNames(const std::string& file, const std::string& changes);

// Writes the text and one CR LF to the file so that a failed write leaves an
// existing file whole (SaveTextSafe). A file that cannot be written raises
// the platform's error naming the file.
void SaveSeqText(const std::string& source, const std::string& file, const std::string& text);
// The same for a text made piece by piece, which is never held whole.
void SaveSeqText(const std::string& source, const std::string& file, const ContentPieces& text);

}  // namespace korvi::seqio
