#include "app/LargeText.h"

#include <fcntl.h>
#include <unistd.h>

#include <QByteArrayView>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <utility>

#include "foundation/CancelRequest.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/RunError.h"
#include "foundation/ui/QtText.h"

namespace korvi::app {

namespace {

constexpr const char* kSource = "LargeText";

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Bytes of the UTF-8 character that this lead byte starts (1 for any other byte).
std::size_t CharacterBytes(char lead) {
    const auto c = static_cast<unsigned char>(lead);
    return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
}

// Where the bytes' whole UTF-8 characters end: before a character that the
// end of the bytes cuts.
std::size_t WholeCharactersEnd(std::string_view bytes) {
    std::size_t lead = bytes.size();
    while (lead > 0 && bytes.size() - lead < 3 && IsContinuationByte(bytes[lead - 1])) --lead;
    if (lead == 0) return bytes.size();
    --lead;
    return CharacterBytes(bytes[lead]) > bytes.size() - lead ? lead : bytes.size();
}

bool IsUtf8(std::string_view bytes) {
    return QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())).isValidUtf8();
}

bool IsAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Calls visit(breakAt, nextStart) for every line break of the bytes, in
// order, while it returns true. A CR at the very end counts as a break of its
// own: callers that may see the LF of a CR LF later hold such a CR back.
template <class Visit>
void ForEachBreak(std::string_view bytes, Visit&& visit) {
    const char* data = bytes.data();
    const std::size_t size = bytes.size();
    // Line feeds are found with memchr, a lone CR within each piece after.
    for (std::size_t start = 0; start < size;) {
        const void* feed = std::memchr(data + start, '\n', size - start);
        const std::size_t stop = feed ? static_cast<std::size_t>(static_cast<const char*>(feed) - data) : size;
        for (const char* cr = static_cast<const char*>(std::memchr(data + start, '\r', stop - start)); cr;) {
            const auto at = static_cast<std::size_t>(cr - data);
            if (at + 1 == stop && feed) break;  // CR LF
            if (!visit(at, at + 1)) return;
            cr = static_cast<const char*>(std::memchr(cr + 1, '\r', stop - at - 1));
        }
        if (!feed) return;
        const std::size_t breakAt = stop > start && data[stop - 1] == '\r' ? stop - 1 : stop;
        if (!visit(breakAt, stop + 1)) return;
        start = stop + 1;
    }
}

}  // namespace

LargeText::LargeText(std::string text, Grain grain) : grain_(grain), text_(std::move(text)), size_(text_.size()) {
    while (!indexPiece()) {
    }
}

LargeText::LargeText(int fd, std::string path, const FileIdentity& file, Grain grain)
    : grain_(grain),
      fd_(fd),
      path_(std::move(path)),
      absolutePath_(std::filesystem::absolute(path_).string()),
      file_(file),
      size_(file.size) {}

std::unique_ptr<LargeText> LargeText::OpenFile(const std::string& path, Grain grain) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) RaiseFileErrorAt(kSource, path, errno);
    try {
        return std::unique_ptr<LargeText>(new LargeText(fd, path, IdentityOfOpenFile(fd, kSource, path), grain));
    } catch (...) {
        ::close(fd);
        throw;
    }
}

LargeText::~LargeText() {
    if (fd_ >= 0) ::close(fd_);
}

std::string LargeText::read(std::uint64_t offset, std::size_t length) const {
    if (fd_ < 0) return offset < text_.size() ? text_.substr(offset, length) : std::string();
    std::string bytes;
    readFile(bytes, offset, length);
    return bytes;
}

void LargeText::readFile(std::string& bytes, std::uint64_t offset, std::size_t length) const {
    bytes.resize(length);
    std::size_t got = 0;
    while (got < length) {
        const ssize_t n = ::pread(fd_, bytes.data() + got, length - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) RaiseFileErrorAt(kSource, path_, errno);
        if (n == 0) break;  // the file has become shorter
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
}

bool LargeText::indexPiece() {
    if (indexed_) return true;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(grain_.pieceBytes, size_ - scanned_));
    std::string_view piece;
    if (fd_ < 0) {
        piece = std::string_view(text_).substr(scanned_, want);
    } else {
        readFile(piece_, scanned_, want);
        piece = piece_;
    }
    indexed_ = piece.size() < want || scanned_ + piece.size() >= size_;
    // A CR at the end of a piece may start a CR LF: it waits for the next piece.
    if (!indexed_ && piece.back() == '\r') piece.remove_suffix(1);
    scan(piece);
    checkUtf8(piece);
    scanned_ += piece.size();
    if (indexed_) std::string().swap(piece_);
    return indexed_;
}

void LargeText::scan(std::string_view bytes) {
    const std::uint64_t base = scanned_;
    ForEachBreak(bytes, [&](std::size_t breakAt, std::size_t next) {
        endLine(base + breakAt, base + next);
        return true;
    });
}

// A character cut by a piece's end is checked whole with the next piece.
void LargeText::checkUtf8(std::string_view bytes) {
    if (latin1_) return;
    std::string joined;
    if (!utf8Tail_.empty()) {
        joined = utf8Tail_;
        joined.append(bytes);
        bytes = joined;
    }
    const std::size_t whole = indexed_ ? bytes.size() : WholeCharactersEnd(bytes);
    latin1_ = !IsUtf8(bytes.substr(0, whole));
    utf8Tail_.assign(bytes.substr(whole));
}

void LargeText::endLine(std::uint64_t breakAt, std::uint64_t next) {
    longest_ = std::max(longest_, breakAt - lastStart_);
    lastStart_ = next;
    ++lines_;
    const Entry& kept = entries_.back();
    if (next - kept.offset >= grain_.entryBytes || lines_ - 1 - kept.line >= grain_.entryLines)
        entries_.push_back({lines_ - 1, next});
}

std::uint64_t LargeText::longestLine() const { return std::max(longest_, scanned_ - lastStart_); }

// The end of what is indexed, as the start of the line after the last.
LargeText::Entry LargeText::boundary() const { return {lines_, scanned_}; }

// Calls visit(line, start) for the lines from the last kept entry at or
// before `from` up to the boundary, while it returns true.
template <class Visit>
void LargeText::walkStarts(std::size_t from, Visit&& visit) const {
    auto kept = std::upper_bound(entries_.begin(), entries_.end(), from,
                                 [](std::size_t line, const Entry& entry) { return line < entry.line; });
    --kept;
    const Entry end = boundary();
    for (;; ++kept) {
        const Entry entry = *kept;
        if (!visit(entry.line, entry.offset)) return;
        const bool last = kept + 1 == entries_.end();
        const Entry next = last ? end : *(kept + 1);
        if (next.line > entry.line + 1) {
            // Every line that starts between two entries starts within
            // entryBytes of the first; a break cut by the window's end can
            // only be the one before the next entry, which is not used.
            const std::uint64_t windowEnd = std::min(next.offset, entry.offset + grain_.entryBytes);
            const std::string window = read(entry.offset, static_cast<std::size_t>(windowEnd - entry.offset));
            std::size_t line = entry.line;
            bool goOn = true;
            ForEachBreak(window, [&](std::size_t, std::size_t start) {
                if (line + 1 >= next.line) return false;
                goOn = visit(++line, entry.offset + start);
                return goOn;
            });
            if (!goOn) return;
        }
        if (last) {
            visit(end.line, end.offset);
            return;
        }
    }
}

// Where line `index`'s bytes end before its line break, given where the next
// line starts.
std::uint64_t LargeText::contentEnd(std::size_t index, std::uint64_t start, std::uint64_t next) const {
    if (index + 1 == lines_) return next;  // the last line has no break (yet)
    const std::uint64_t from = std::max(start, next >= 2 ? next - 2 : 0);
    std::string tail = read(from, static_cast<std::size_t>(next - from));
    std::uint64_t end = from + tail.size();
    if (!tail.empty() && tail.back() == '\n') {
        tail.pop_back();
        --end;
    }
    if (!tail.empty() && tail.back() == '\r') --end;
    return end;
}

std::vector<LargeText::LineSpan> LargeText::spans(std::size_t first, std::size_t count) const {
    std::vector<std::uint64_t> starts;
    starts.reserve(count + 1);
    walkStarts(first, [&](std::size_t line, std::uint64_t start) {
        if (line >= first) starts.push_back(start);
        return starts.size() < count + 1;
    });
    std::vector<LineSpan> out;
    out.reserve(count);
    for (std::size_t k = 0; k + 1 < starts.size(); ++k)
        out.push_back({starts[k], contentEnd(first + k, starts[k], starts[k + 1])});
    // Lines indexed and not found again: a file cut since it was indexed.
    if (out.size() < count) {
        if (fd_ >= 0) refuseChanged("showing its lines");
        RaiseError(errnum::SubscriptOutOfRange, kSource, "Lines beyond the text's end were asked for.");
    }
    return out;
}

LargeText::Piece LargeText::piece(const LineSpan& span, std::uint64_t from, std::size_t length) const {
    if (span.start + from >= span.end) return {span.end, {}};
    const std::uint64_t begin = span.start + from;
    const std::uint64_t before = std::min<std::uint64_t>(3, from);
    const std::uint64_t stop = std::min<std::uint64_t>(span.end, begin + length);
    std::string bytes = read(begin - before, static_cast<std::size_t>(stop - begin + before));
    std::size_t first = std::min<std::size_t>(static_cast<std::size_t>(before), bytes.size());
    while (first > 0 && first < bytes.size() && IsContinuationByte(bytes[first])) --first;
    bytes.erase(0, first);
    if (stop < span.end) bytes.resize(WholeCharactersEnd(bytes));
    return {begin - before + first, std::move(bytes)};
}

std::string LargeText::line(std::size_t index) const {
    const LineSpan span = this->span(index);
    return read(span.start, static_cast<std::size_t>(span.end - span.start));
}

std::string LargeText::text(std::uint64_t start, std::uint64_t end, std::string_view lineBreak) const {
    const std::string bytes = read(start, static_cast<std::size_t>(end - start));
    std::string out;
    out.reserve(bytes.size());
    std::size_t from = 0;
    ForEachBreak(bytes, [&](std::size_t breakAt, std::size_t next) {
        out.append(bytes, from, breakAt - from).append(lineBreak);
        from = next;
        return true;
    });
    return out.append(bytes, std::min(from, bytes.size()));
}

// Indexes the text a piece at a time while `more` says so, on the Host's
// progress bar, whose Stop ends it (with the cancel error): a place far into
// a file not yet indexed has the file read up to it.
template <class More>
void LargeText::indexWhile(More&& more) {
    if (indexed_ || !more()) return;
    ProgressSink& bar = host().progress();
    bar.setRange(0, static_cast<double>(size_));
    while (more()) {
        ThrowIfCancelled(kSource);
        if (indexPiece()) break;
        bar.setValue(static_cast<double>(scanned_));
    }
    bar.setValue(0);
}

std::size_t LargeText::lineOf(std::uint64_t offset) {
    indexWhile([&] { return scanned_ <= offset; });
    const auto kept = std::upper_bound(entries_.begin(), entries_.end(), offset,
                                       [](std::uint64_t at, const Entry& entry) { return at < entry.offset; });
    std::size_t found = (kept - 1)->line;
    walkStarts(found, [&](std::size_t line, std::uint64_t start) {
        if (start > offset) return false;
        found = line;
        return true;
    });
    return std::min(found, lines_ - 1);
}

std::optional<LargeText::LineSpan> LargeText::completeLine(std::size_t index) {
    // The line is whole once the next one has started.
    indexWhile([&] { return index + 1 >= lines_; });
    if (index >= lines_) return std::nullopt;
    return span(index);
}

std::string TroubleSaid(const std::exception& error) {
    const auto* ours = dynamic_cast<const RunError*>(&error);
    return (ours && ours->isRefusal() ? "" : "The file cannot be read any more: ") + std::string(error.what());
}

void LargeText::refuseChanged(const std::string& command) const {
    Refuse(errnum::PathFileAccessError, kSource,
           "The file shown in the display has changed since it was loaded: load it again (File > Load text file) "
           "before " + command + ".",
           "File: " + path_);
}

// The file read is the one opened, rewritten in place or not; the path may
// name another one by now (an editor that saves a new file in the old one's
// place). A change time cannot be set back as a modification time can.
bool LargeText::changed() const {
    if (fd_ < 0) return false;
    return IdentityOfOpenFile(fd_, kSource, path_) != file_ || IdentityAtPath(kSource, absolutePath_) != file_;
}

void LargeText::refuseWhenChanged(const std::string& command) const {
    if (changed()) refuseChanged(command);
}

std::string_view LargeText::bytesAt(std::uint64_t at, std::size_t length, std::string& room,
                                    const std::string& command) const {
    if (fd_ < 0) return std::string_view(text_).substr(at, length);
    readFile(room, at, length);
    if (room.size() < length) refuseChanged(command);  // it has become shorter meanwhile
    return room;
}

ContentPieces LargeText::content(const std::string& command) const {
    return [this, command](const PieceSink& put) {
        refuseWhenChanged(command);
        ProgressSink& bar = host().progress();
        bar.setRange(0, static_cast<double>(size_));
        std::string room;
        for (std::uint64_t at = 0; at < size_;) {
            ThrowIfCancelled(kSource);
            const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(grain_.pieceBytes, size_ - at));
            put(bytesAt(at, length, room, command));
            at += length;
            bar.setValue(static_cast<double>(at));
        }
        bar.setValue(0);
    };
}

// Calls visit(offset) for the occurrences of `wanted` from byte `from` on,
// in order and without overlap, while it returns true.
template <class Visit>
void LargeText::forEachHit(std::string_view wanted, std::uint64_t from, const std::string& command,
                           Visit&& visit) const {
    if (wanted.empty()) return;
    refuseWhenChanged(command);
    ProgressSink& bar = host().progress();
    bar.setRange(0, static_cast<double>(size_));
    // Each piece reaches this far into the next one, so that no occurrence
    // is cut by a piece's end.
    const std::size_t overlap = wanted.size() - 1;
    std::string room;
    for (std::uint64_t at = from; at + wanted.size() <= size_;) {
        ThrowIfCancelled(kSource);
        const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(grain_.pieceBytes + overlap, size_ - at));
        const std::string_view piece = bytesAt(at, length, room, command);
        std::size_t next = 0;  // where the next occurrence may start
        for (std::size_t hit; (hit = piece.find(wanted, next)) != std::string_view::npos; next = hit + wanted.size()) {
            if (!visit(at + hit)) {
                bar.setValue(0);
                return;
            }
        }
        if (at + length == size_) break;
        at = std::max(at + length - overlap, at + next);
        bar.setValue(static_cast<double>(at));
    }
    bar.setValue(0);
}

QString LargeText::decoded(std::string_view bytes) const {
    if (!latin1_) return toQString(bytes);
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string LargeText::asUtf8(std::string bytes) const {
    if (!latin1_ && IsUtf8(bytes)) return bytes;
    return fromQString(QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::optional<std::string> LargeText::bytesShowing(std::string_view shown) {
    if (IsAscii(shown)) return std::string(shown);
    indexWhile([&] { return !latin1_; });
    if (!latin1_) return std::string(shown);
    const QString characters = QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
    if (std::any_of(characters.begin(), characters.end(), [](QChar c) { return c.unicode() > 0xFF; }))
        return std::nullopt;
    return characters.toLatin1().toStdString();
}

std::optional<std::uint64_t> LargeText::find(std::string_view wanted, std::uint64_t from,
                                             const std::string& command) const {
    std::optional<std::uint64_t> found;
    forEachHit(wanted, from, command, [&](std::uint64_t hit) {
        found = hit;
        return false;
    });
    return found;
}

std::uint64_t LargeText::count(std::string_view wanted, const std::string& command) const {
    std::uint64_t hits = 0;
    forEachHit(wanted, 0, command, [&](std::uint64_t) {
        ++hits;
        return true;
    });
    return hits;
}

}  // namespace korvi::app
