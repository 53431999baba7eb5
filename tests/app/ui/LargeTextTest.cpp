// The text of the large view, read from a file a piece at a time or held in
// memory: its lines (found as Python finds them), pieces of lines that hold
// whole characters, its fast roads (pieces, a sparse index, the search a
// piece at a time) against plain reads of the whole bytes, and Find and Find
// All as Python finds them, in the encoding the text reads in.

#include "app/LargeText.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/CommandOutput.h"
#include "support/FileClock.h"
#include "support/Installed.h"
#include "support/RunErrorChecks.h"
#include "support/TempFolder.h"

using namespace korvi;
using namespace korvi::app;

namespace {

constexpr std::size_t kPiece = LargeText::kPieceBytes;

// Lines with every kind of break, runs of empty lines and lines longer than
// the index's steps; a CR LF is cut by the end of the first piece read, a
// lone CR ends the second (the first piece's CR waits for the second), and a
// lone CR ends the text.
std::string MixedBreaksText() {
    static const char* const kBreaks[] = {"\n", "\r\n", "\r"};
    constexpr std::size_t kLongLine = 40000;
    std::string text;
    std::size_t k = 0;
    const auto linesUpTo = [&](std::size_t end) {
        for (; text.size() + kLongLine + 100 < end; ++k) {
            if (k % 1000 == 999)
                text.append(700, '\n');
            else if (k % 3000 == 1499)
                text.append(kLongLine, 'L') += "\r\n";
            else
                text += std::string(k * 7919 % 97, static_cast<char>('a' + k % 26)) + kBreaks[k % 3];
        }
    };
    linesUpTo(kPiece);
    text.append(kPiece - 1 - text.size(), 'x') += "\r\n";
    linesUpTo(2 * kPiece);
    text.append(2 * kPiece - 2 - text.size(), 'y') += "\rz";
    linesUpTo(2 * kPiece + 600000);
    return text + "\r";
}

struct Span {
    std::uint64_t start, end;
    bool operator==(const Span&) const = default;
};

// Where each line starts and ends as Python's bytes.splitlines finds them
// (the breaks are LF, CR LF and CR there too), with the empty line after a
// final break that the view shows.
std::vector<Span> PythonLineSpans(const std::string& path) {
    std::istringstream out(test::CommandOutput(
        "/usr/bin/python3 -c \"import sys\n"
        "d = open(sys.argv[1], 'rb').read()\n"
        "at = 0\n"
        "for whole, bare in zip(d.splitlines(True), d.splitlines()):\n"
        "    print(at, at + len(bare))\n"
        "    at += len(whole)\n"
        "if d == b'' or d.endswith((b'\\\\n', b'\\\\r')):\n"
        "    print(at, at)\n"
        "\" '" +
        path + "'"));
    std::vector<Span> spans;
    for (Span span{}; out >> span.start >> span.end;) spans.push_back(span);
    return spans;
}

std::vector<Span> SpansOf(const LargeText& text, std::size_t first, std::size_t count) {
    std::vector<Span> spans;
    for (const LargeText::LineSpan& span : text.spans(first, count)) spans.push_back({span.start, span.end});
    return spans;
}

// The lines of the text in memory and of the file agree with Python's at
// every line, and so does every line the file's index has found while it is
// being read piece by piece.
TEST(LargeText, LinesAgreeWithPythonsSplitlines) {
    ASSERT_TRUE(test::Installed("/usr/bin/python3", "python3"));
    const test::TempFolder folder;
    const std::string path = folder / "mixed.txt";
    const std::string bytes = MixedBreaksText();
    test::WriteWholeFile(path, bytes);
    const std::vector<Span> expected = PythonLineSpans(path);
    ASSERT_GT(expected.size(), 10000u);

    std::unique_ptr<LargeText> file = LargeText::OpenFile(path);
    EXPECT_EQ(file->size(), bytes.size());
    while (!file->indexPiece()) {
        const std::size_t found = file->lineCount();
        const std::vector<Span> spans = SpansOf(*file, 0, found);
        ASSERT_EQ(spans.size(), found);
        for (std::size_t k = 0; k + 1 < found; ++k) ASSERT_EQ(spans[k], expected[k]) << k;
        EXPECT_EQ(spans.back().start, expected[found - 1].start) << "the line being indexed";
        EXPECT_LE(spans.back().end, expected[found - 1].end);
    }
    const LargeText memory(bytes);
    for (const LargeText* text : std::initializer_list<const LargeText*>{file.get(), &memory}) {
        ASSERT_EQ(text->lineCount(), expected.size());
        EXPECT_EQ(SpansOf(*text, 0, expected.size()), expected);
        for (std::size_t k = 0; k < expected.size(); k += 7) {
            ASSERT_EQ(SpansOf(*text, k, 1), std::vector<Span>{expected[k]}) << k;
            ASSERT_EQ(text->line(k), bytes.substr(expected[k].start, expected[k].end - expected[k].start)) << k;
        }
        // Lines 3 to 20000, each break (of whatever kind) given as "|".
        std::string joined;
        for (std::size_t k = 3; k <= 20000; ++k)
            joined += (k > 3 ? "|" : "") + bytes.substr(expected[k].start, expected[k].end - expected[k].start);
        EXPECT_TRUE(text->text(expected[3].start, expected[20000].end, "|") == joined);
        std::string whole;
        text->content("Save Display Buffer")([&](std::string_view piece) { whole += piece; });
        EXPECT_TRUE(whole == bytes);
    }
}

// A piece of a line starts at a character's first byte and leaves out the
// character its end would cut.
TEST(LargeText, PiecesHoldWholeCharacters) {
    const LargeText text("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 end");
    const LargeText::LineSpan line = text.spans(0, 1).at(0);
    const struct {
        std::uint64_t from;
        std::size_t length;
        std::uint64_t start;
        const char* bytes;
    } cases[] = {
        {1, 4, 0, "\xC3\xA9\xC3\xA9"},
        {2, 3, 2, "\xC3\xA9"},
        {8, 100, 8, " end"},
        {12, 100, 12, ""},
    };
    for (const auto& c : cases) {
        const LargeText::Piece piece = text.piece(line, c.from, c.length);
        EXPECT_EQ(piece.bytes, c.bytes) << c.from;
        EXPECT_EQ(piece.start, c.start) << c.from;
    }
}

// The lines of the bytes split plainly, at CR LF, LF and CR: where each
// starts and ends.
std::vector<LargeText::LineSpan> PlainLines(const std::string& bytes) {
    std::vector<LargeText::LineSpan> lines;
    std::uint64_t start = 0;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] != '\r' && bytes[at] != '\n') continue;
        lines.push_back({start, at});
        if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
        start = at + 1;
    }
    lines.push_back({start, bytes.size()});
    return lines;
}

// The bytes with every line break (CR LF, LF, CR) as LF.
std::string PlainBreaks(const std::string& bytes) {
    std::string out;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') continue;
        out += bytes[at] == '\r' ? '\n' : bytes[at];
    }
    return out;
}

std::uint64_t PlainCount(const std::string& bytes, const std::string& wanted) {
    std::uint64_t hits = 0;
    for (std::size_t at = bytes.find(wanted); at != std::string::npos; at = bytes.find(wanted, at + wanted.size()))
        ++hits;
    return hits;
}

// `size` bytes of letters, line breaks of every kind (a CR LF may be cut
// by a piece's end) and characters of two and three bytes, or with a byte
// of Latin-1 among them (which makes the whole text read as Latin-1).
std::string DrawnText(std::mt19937& draw, std::size_t size, bool latin1) {
    static const char* const kParts[] = {"a", "b", "G", "\r", "\n", "\r\n", "\xC3\xA9", "\xE2\x82\xAC"};
    std::string text;
    while (text.size() < size) text += kParts[draw() % std::size(kParts)];
    text.resize(size);  // may cut a character: the text is then Latin-1
    if (latin1 && size > 0) text[draw() % size] = '\xFC';
    return text;
}

// The fast roads of the large text (pieces read, a sparse index of line
// starts, the search a piece at a time with its overlap) agree with plain
// reads of the whole bytes, at piece sizes that a small text crosses many
// times: texts one byte shorter than a piece, a piece, one byte longer, two
// pieces and around them, and sizes drawn up to several pieces. Checked:
// the lines, the encoding the text reads in and each line's characters, the
// text between two places with its breaks as LF (Copy's road), the content
// piece by piece (Save's), and Find and Find All. The text is a file and
// the same bytes in memory, read at the same piece size.
TEST(LargeText, PiecesAgreeWithAWholeReadAcrossEveryBoundary) {
    std::mt19937 draw(139);
    const test::TempFolder folder;
    for (const std::size_t piece : {2, 3, 5, 8, 13}) {
        LargeText::Grain grain;
        grain.pieceBytes = piece;
        grain.entryLines = 2;
        grain.entryBytes = 4;
        std::vector<std::size_t> sizes = {piece - 1, piece, piece + 1, 2 * piece - 1, 2 * piece, 2 * piece + 1};
        for (int k = 0; k < 6; ++k) sizes.push_back(draw() % (6 * piece + 1));
        for (const std::size_t size : sizes) {
            for (const bool latin1 : {false, true}) {
                const std::string bytes = DrawnText(draw, size, latin1);
                SCOPED_TRACE("piece " + std::to_string(piece) + ", bytes " + QByteArray::fromStdString(bytes).toHex().toStdString());
                const std::string path = folder / "drawn.txt";
                test::WriteWholeFile(path, bytes);
                const std::unique_ptr<LargeText> file = LargeText::OpenFile(path, grain);
                while (!file->indexPiece()) {
                }
                const LargeText held(bytes, grain);
                const bool readsAsLatin1 =
                    !QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())).isValidUtf8();
                const std::vector<LargeText::LineSpan> lines = PlainLines(bytes);
                for (const LargeText* text : {static_cast<const LargeText*>(file.get()), &held}) {
                    ASSERT_EQ(text->lineCount(), lines.size());
                    EXPECT_EQ(text->readsAsLatin1(), readsAsLatin1);
                    for (std::size_t k = 0; k < lines.size(); ++k) {
                        const std::string line = bytes.substr(lines[k].start, lines[k].end - lines[k].start);
                        EXPECT_EQ(text->span(k).start, lines[k].start) << k;
                        EXPECT_EQ(text->span(k).end, lines[k].end) << k;
                        EXPECT_EQ(text->decoded(text->line(k)),
                                  readsAsLatin1 ? QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()))
                                                : QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())))
                            << k;
                    }
                    const std::uint64_t from = size > 0 ? draw() % size : 0;
                    const std::uint64_t to = from + (size > from ? draw() % (size - from + 1) : 0);
                    EXPECT_EQ(text->text(from, to, "\n"), PlainBreaks(bytes.substr(from, to - from)))
                        << from << " to " << to;
                    std::string content;
                    text->content("Save Display Buffer")([&](std::string_view part) { content += part; });
                    EXPECT_EQ(content, bytes);
                    const std::string wanted = bytes.substr(from, 1 + draw() % 4);
                    if (wanted.empty()) continue;
                    const std::size_t first = bytes.find(wanted, from / 2);
                    EXPECT_EQ(text->find(wanted, from / 2, "Find"),
                              first == std::string::npos ? std::nullopt : std::optional<std::uint64_t>(first));
                    EXPECT_EQ(text->count(wanted, "Find All"), PlainCount(bytes, wanted));
                }
            }
        }
    }
}

// The search finds what Python's bytes.find and bytes.count find, in the
// file and in a report held in memory, also where an occurrence crosses the
// end of a piece read or starts at its last byte.
TEST(LargeText, FindAndCountAgreeWithPython) {
    ASSERT_TRUE(test::Installed("/usr/bin/python3", "python3"));
    constexpr std::size_t kPiece = LargeText::kPieceBytes;
    std::mt19937 draw(10);
    std::string bytes;
    for (std::size_t k = 0; k < 2 * kPiece + 5000; ++k) bytes += "ACGT"[draw() % 4];
    // Also where an occurrence starts at a piece's last byte.
    for (const std::size_t at : {std::size_t{100}, kPiece - 1, kPiece + 9, 2 * kPiece - 1, 2 * kPiece + 20})
        bytes.replace(at, 7, "GATTACA");
    const test::TempFolder folder;
    const std::string path = folder / "bases.txt";
    test::WriteWholeFile(path, bytes);

    const std::vector<std::string> wanted = {"GATTACA", "AA", "ACGTACGTAC"};
    const std::vector<std::uint64_t> starts = {0, kPiece - 4, kPiece, 2 * kPiece};
    std::string script = "import sys\nd = open(sys.argv[1], 'rb').read()\n";
    for (const std::string& w : wanted) {
        script += "print(d.count(b'" + w + "'))\n";
        for (const std::uint64_t from : starts) script += "print(d.find(b'" + w + "', " + std::to_string(from) + "))\n";
    }
    std::istringstream python(test::CommandOutput("/usr/bin/python3 -c \"" + script + "\" '" + path + "'"));

    const std::unique_ptr<LargeText> file = LargeText::OpenFile(path);
    const LargeText memory(bytes);
    const std::initializer_list<const LargeText*> texts = {file.get(), &memory};
    for (const std::string& w : wanted) {
        long long count = 0;
        python >> count;
        for (const LargeText* text : texts)
            EXPECT_EQ(text->count(w, "Find All"), static_cast<std::uint64_t>(count)) << w;
        for (const std::uint64_t from : starts) {
            long long found = 0;
            python >> found;
            const std::optional<std::uint64_t> expected =
                found < 0 ? std::nullopt : std::optional<std::uint64_t>(static_cast<std::uint64_t>(found));
            for (const LargeText* text : texts)
                EXPECT_EQ(text->find(w, from, "Find"), expected) << w << " from " << from;
        }
    }
    EXPECT_FALSE(python.fail());
}

// A text of `size` bytes of plain words with `bytes` at `at` and `tail` at
// its very end.
std::string TextWith(std::size_t size, std::size_t at, const std::string& bytes, const std::string& tail = "") {
    std::string text;
    while (text.size() < size) text += "plain ascii words\n";
    text.resize(size - tail.size());
    text.replace(at, bytes.size(), bytes);
    return text + tail;
}

// The first byte and the number of occurrences of `shown` in the file as
// Python reads it: as UTF-8, or as Latin-1 when it is not valid UTF-8.
std::pair<long long, long long> PythonFinds(const std::string& path, const std::string& shown) {
    const std::string script =
        "import sys\n"
        "d = open(sys.argv[1], 'rb').read()\n"
        "try:\n    t, enc = d.decode('utf-8'), 'utf-8'\nexcept UnicodeDecodeError:\n    t, enc = d.decode('latin-1'), 'latin-1'\n"
        "w = bytes.fromhex(sys.argv[2]).decode('utf-8')\n"
        "i = t.find(w)\n"
        "print(-1 if i < 0 else len(t[:i].encode(enc)), t.count(w))\n";
    std::string hex;
    for (const unsigned char c : shown) hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15];
    const test::TempFolder here;
    const std::string file = here / "find.py";
    test::WriteWholeFile(file, script);
    std::istringstream out(test::CommandOutput("/usr/bin/python3 '" + file + "' '" + path + "' " + hex));
    std::pair<long long, long long> found{-2, -2};
    out >> found.first >> found.second;
    return found;
}

// Find and Find All seek the text as it shows, in the encoding it reads the
// text in, as Python finds it: a Latin-1 text is sought in the Latin-1 bytes
// of what is typed, also where they start at a piece's last byte or a
// character straddles two pieces, and a character Latin-1 lacks is not
// found; a UTF-8 text in the typed bytes themselves; the bytes of "ü" in
// UTF-8 are not "ü" in a text that a byte far beyond the first piece makes
// Latin-1 (it shows them as "Ã¼"). The text is a file just opened, and the
// same bytes held in memory.
TEST(LargeText, FindSeeksTheTextAsItShows) {
    ASSERT_TRUE(test::Installed("/usr/bin/python3", "python3"));
    constexpr std::size_t kPiece = LargeText::kPieceBytes;
    const std::size_t size = 2 * kPiece + 500;
    const struct {
        const char* name;
        std::string bytes;
        const char* shown;
    } cases[] = {
        {"Latin-1, at a piece's last byte", TextWith(size, kPiece - 1, "M\xfcller"), "Müller"},
        {"Latin-1, its ü at a piece's last byte", TextWith(size, kPiece - 2, "M\xfcller"), "Müller"},
        {"Latin-1, at the text's last byte", TextWith(size, 10, "\xe9", "\xdf"), "ß"},
        {"Latin-1 lacks the euro sign", TextWith(size, 10, "M\xfcller \x80"), "Müller €"},
        {"UTF-8, its ü cut by a piece's end", TextWith(size, kPiece - 2, "M\xc3\xbcller"), "Müller"},
        {"UTF-8, the euro sign from a piece's last byte", TextWith(size, kPiece - 1, "\xe2\x82\xac"), "€"},
        {"UTF-8 bytes in a Latin-1 text", TextWith(size, 10, "Br\xc3\xbc" "cke", "\xff"), "Brücke"},
        {"the same, as they show", TextWith(size, 10, "Br\xc3\xbc" "cke", "\xff"), "BrÃ¼cke"},
    };
    const test::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / "text.txt";
        test::WriteWholeFile(path, c.bytes);
        const auto [first, count] = PythonFinds(path, c.shown);
        ASSERT_GE(first, -1) << "Python's answer";
        const std::unique_ptr<LargeText> file = LargeText::OpenFile(path);
        LargeText memory(c.bytes);
        for (LargeText* text : {file.get(), &memory}) {
            const std::optional<std::string> bytes = text->bytesShowing(c.shown);
            const std::optional<std::uint64_t> found = bytes ? text->find(*bytes, 0, "Find") : std::nullopt;
            EXPECT_EQ(found ? static_cast<long long>(*found) : -1, first);
            EXPECT_EQ(bytes ? static_cast<long long>(text->count(*bytes, "Find All")) : 0, count);
            if (found) {
                EXPECT_EQ(text->decoded(c.bytes.substr(*found, bytes->size())), QString::fromUtf8(c.shown));
            }
        }
    }
}

}  // namespace

namespace {

// The file's times put back as `touch -r` and `cp -p` put them.
void PutTimesBack(const std::string& path, const struct stat& before) {
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// A small file's bytes, and the same moved on by three: of the same size,
// every line at another place.
const std::string kShownBytes = ">seq1\nACGTAC\n>seq2\nTTGGCC\n";

std::string MovedOn(std::string bytes) {
    std::rotate(bytes.begin(), bytes.begin() + 3, bytes.end());
    return bytes;
}

// A change of the file at the path, given other bytes of its size.
using ChangeOfFile = void (*)(const std::string& path, const std::string& bytes);

// A file is known by where it lives and its change time, which no program
// sets back, as well as by its size and modification time: a rewrite to the
// same size with the times put back, a new file renamed into its place with
// the old one's times, its removal, even a new permission, tell it changed;
// reading it, or a report, do not.
TEST(LargeText, AFileChangedInAnyWayIsToldChanged) {
    const std::string& bytes = kShownBytes;
    const std::string shifted = MovedOn(bytes);
    const struct {
        const char* name;
        ChangeOfFile change;
        bool changed;
        bool openedThroughLink = false;
    } cases[] = {
        {"left alone", [](const std::string&, const std::string&) {}, false},
        {"read", [](const std::string& path, const std::string&) { test::ReadWholeFile(path); }, false},
        {"rewritten in place, times put back", [](const std::string& path, const std::string& bytes) {
             struct stat before;
             ASSERT_EQ(::stat(path.c_str(), &before), 0);
             std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out) << bytes;
             PutTimesBack(path, before);
         }, true},
        {"replaced by a new file, times put back", [](const std::string& path, const std::string& bytes) {
             struct stat before;
             ASSERT_EQ(::stat(path.c_str(), &before), 0);
             test::WriteWholeFile(path + ".new", bytes);
             PutTimesBack(path + ".new", before);
             ASSERT_EQ(::rename((path + ".new").c_str(), path.c_str()), 0);
         }, true},
        {"removed", [](const std::string& path, const std::string&) { ASSERT_EQ(::unlink(path.c_str()), 0); }, true},
        {"given another permission", [](const std::string& path, const std::string&) {
             ASSERT_EQ(::chmod(path.c_str(), 0400), 0);
         }, true},
        // The file it named is left as it was; the path now reads another.
        {"opened through a link now pointed at another file, times put back",
         [](const std::string& path, const std::string& bytes) {
             struct stat before;
             ASSERT_EQ(::stat(path.c_str(), &before), 0);
             test::WriteWholeFile(path + ".other", bytes);
             PutTimesBack(path + ".other", before);
             ASSERT_EQ(::symlink((path + ".other").c_str(), (path + ".link").c_str()), 0);
             ASSERT_EQ(::rename((path + ".link").c_str(), path.c_str()), 0);
         }, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const test::TempFolder folder;
        const std::string path = folder / "shown.fas";
        if (c.openedThroughLink) {
            test::WriteWholeFile(folder / "named.fas", bytes);
            ASSERT_EQ(::symlink((folder / "named.fas").c_str(), path.c_str()), 0);
        } else {
            test::WriteWholeFile(path, bytes);
        }
        const std::unique_ptr<LargeText> text = LargeText::OpenFile(path);
        while (!text->indexPiece()) {
        }
        ASSERT_TRUE(test::LetTheFileClockTick(path));
        c.change(path, shifted);
        EXPECT_EQ(text->changed(), c.changed);
        EXPECT_EQ(test::Raised([&] { text->refuseWhenChanged("the test"); }).refusal, c.changed);
    }
    EXPECT_FALSE(LargeText(bytes).changed());
}

bool SameTimes(const struct stat& a, const struct stat& b) {
    return a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// A file changed within one tick of the file system's clock keeps its times
// to the last digit (on a file system of whole seconds, for a second): what
// tells the change is the file's identity, or its size. Each case is tried
// from the start of a tick, and the change is told whether it landed within
// that tick or not, until one did. Whether one lands there depends on the
// machine's pace (a loaded machine may take a tick between two steps), so
// the verdict is only that every change is told; the identity's own tests
// set a change within one tick exactly (FileIdentity).
TEST(LargeText, AFileChangedWithinOneTickOfItsClockIsToldChanged) {
    const std::string& bytes = kShownBytes;
    const struct {
        const char* name;
        ChangeOfFile change;
    } cases[] = {
        {"replaced by a new file of the same size", [](const std::string& path, const std::string& bytes) {
             test::WriteWholeFile(path + ".new", bytes);
             ASSERT_EQ(::rename((path + ".new").c_str(), path.c_str()), 0);
         }},
        {"replaced by a longer file", [](const std::string& path, const std::string& bytes) {
             test::WriteWholeFile(path + ".new", bytes + bytes);
             ASSERT_EQ(::rename((path + ".new").c_str(), path.c_str()), 0);
         }},
        {"cut short in place", [](const std::string& path, const std::string&) {
             ASSERT_EQ(::truncate(path.c_str(), 6), 0);
         }},
        {"made longer in place", [](const std::string& path, const std::string& bytes) {
             std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const test::TempFolder folder;
        const std::string path = folder / "shown.fas";
        bool withinOneTick = false;
        for (int attempt = 0; attempt < 100 && !withinOneTick; ++attempt) {
            test::WriteWholeFile(path, bytes);
            ASSERT_TRUE(test::LetTheFileClockTick(path));
            test::WriteWholeFile(path, bytes);
            const std::unique_ptr<LargeText> text = LargeText::OpenFile(path);
            while (!text->indexPiece()) {
            }
            struct stat shown, changed;
            ASSERT_EQ(::stat(path.c_str(), &shown), 0);
            c.change(path, MovedOn(bytes));
            ASSERT_EQ(::stat(path.c_str(), &changed), 0);
            withinOneTick = SameTimes(shown, changed);
            EXPECT_TRUE(text->changed()) << (withinOneTick ? "within one tick" : "a tick later");
        }
    }
}

}  // namespace
