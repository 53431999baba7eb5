/*
 * Reads base calls, peak positions and four signal channels out of an ABIF file held in memory.
 * Both public reads run through ReadWith, which loads the bytes, finds the mark, turns the
 * directory into entries and then lets a step copy out the data those entries point to. Positions
 * are checked before bytes are read, and a misfit is raised as a run error that ReadWith turns
 * into false with a text. The steps store their results in the object after the last read from the
 * file, so a damaged file leaves the earlier results standing.
 */
#include "seqio/formats/ABITrace.h"

#include <algorithm>

#include "foundation/AsciiCase.h"
#include "foundation/CatchError.h"
#include "foundation/FileUtil.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "seqio/formats/SeqText.h"

namespace korvi::seqio {

namespace {

// Of an entry's 28 bytes the reader uses the tag at 0, the count at 12, the size at 16 and, at 20,
// the data or their position.
constexpr std::int64_t kEntrySize = 28;

[[noreturn]] void Damaged(const std::string& what) {
    Refuse(errnum::InputPastEnd, "clsABI", "the file is damaged. " + what);
}

// The result indexes channels_, so callers must test for -1 before they use it.
int ChannelOf(char base) {
    switch (UpperAscii(base)) {
        case 'A': return 0;
        case 'C': return 1;
        case 'G': return 2;
        case 'T': return 3;
        default: return -1;
    }
}

}  // namespace

// ---- clsBinFile ------------------------------------------------------------------

bool clsBinFile::Holds(std::int64_t p, std::int64_t count) const {
    // Subtracting p from the size avoids the sum p + count, which could overflow. With 100 bytes,
    // p = 96 and count = 4 pass because 4 <= 4, while count = 5 fails; an empty range at p = 100
    // passes.
    return p >= 0 && count >= 0 && p <= size() && count <= size() - p;
}

void clsBinFile::Require(std::int64_t p, std::int64_t count) const {
    if (!Holds(p, count))
        Refuse(errnum::InputPastEnd, "clsBinFile",
               "The file ends before byte " + std::to_string(p + count) + " (it has " + std::to_string(size()) +
               " bytes).");
}

std::uint8_t clsBinFile::ReadByte(std::int64_t p) const {
    Require(p, 1);
    return static_cast<std::uint8_t>(bytes_[static_cast<std::size_t>(p)]);
}

std::int16_t clsBinFile::ReadInt16BE(std::int64_t p) const {
    Require(p, 2);
    // The cast gives the 16 bits their sign: the bytes FF FE make 65534 and come back as -2.
    return static_cast<std::int16_t>((ReadByte(p) << 8) | ReadByte(p + 1));
}

std::int32_t clsBinFile::ReadInt32BE(std::int64_t p) const {
    Require(p, 4);
    std::uint32_t v = 0;
    // The bytes gather in an unsigned value, so shifting into the top bit is well defined. 00 00
    // 01 2C gives 300.
    for (int i = 0; i < 4; ++i) v = (v << 8) | ReadByte(p + i);
    return static_cast<std::int32_t>(v);
}

std::int32_t clsBinFile::ReadInt32LE(std::int64_t p) const {
    Require(p, 4);
    std::uint32_t v = 0;
    // Starts at the last byte, which is the highest here: 2C 01 00 00 gives 300.
    for (int i = 3; i >= 0; --i) v = (v << 8) | ReadByte(p + i);
    return static_cast<std::int32_t>(v);
}

// ---- clsABI --------------------------------------------------------------------------

bool clsABI::CheckHeader(const clsBinFile& file) {
    // Holds comes first in the chain, so a file too short for the mark is simply no match and
    // raises no error.
    auto markAt = [&](std::int64_t p) {
        return file.Holds(p, 4) && file.ReadByte(p) == 'A' && file.ReadByte(p + 1) == 'B' && file.ReadByte(p + 2) == 'I';
    };
    // blockStart_ is set here and added to the positions the file states, so this must run before
    // ReadDirectory.
    if (markAt(0)) {
        blockStart_ = 0;
        return true;
    }
    if (markAt(128)) {
        blockStart_ = 128;
        return true;
    }
    return false;
}

clsABI::Directory clsABI::ReadDirectory(const clsBinFile& file) const {
    // The header carries an entry of the same layout at byte 6, which describes the directory: its
    // count is at 6 + 12 = 18 and its position at 6 + 20 = 26.
    const std::int64_t count = file.ReadInt32BE(blockStart_ + 18);
    const std::int64_t start = blockStart_ + static_cast<std::int64_t>(file.ReadInt32BE(blockStart_ + 26));
    // count is already 64 bits wide, so its product with 28 cannot overflow; once this check has
    // passed, the entry reads in the loop stay inside the file.
    if (count < 0 || !file.Holds(start, count * kEntrySize))
        Damaged("Its directory of " + std::to_string(count) + " entries at byte " + std::to_string(start) +
                " does not lie within the file.");
    Directory dir;
    // These number the entries of one tag in the order the directory lists them; the number stored
    // in an entry is not read.
    int data = 0, pbas = 0, ploc = 0;
    for (std::int64_t k = 0; k < count; ++k) {
        const std::int64_t at = start + k * kEntrySize;
        const std::string tag{static_cast<char>(file.ReadByte(at)), static_cast<char>(file.ReadByte(at + 1)),
                              static_cast<char>(file.ReadByte(at + 2)), static_cast<char>(file.ReadByte(at + 3))};
        Entry entry;
        entry.at = at;
        entry.count = file.ReadInt32BE(at + 12);
        entry.size = file.ReadInt32BE(at + 16);
        // Data of four bytes or less stand in the entry itself.
        entry.data = entry.size <= 4 ? at + 20 : blockStart_ + static_cast<std::int64_t>(file.ReadInt32BE(at + 20));
        // The counters rise only when their tag matches. The tenth DATA entry thus lands in
        // channels[1], and a tag that is missing leaves its entry at -1, which the callers test.
        if (tag == "FWO_") dir.fwo = entry;
        else if (tag == "DATA" && ++data >= 9 && data <= 12) dir.channels[static_cast<std::size_t>(data - 9)] = entry;
        else if (tag == "PBAS" && ++pbas == 2) dir.pbas2 = entry;
        else if (tag == "PLOC" && ++ploc == 2) dir.ploc2 = entry;
    }
    return dir;
}

namespace {

std::string ReadBases(const clsBinFile& file, std::int64_t at, std::int32_t count) {
    // A negative count must be caught before the cast to size_t, which would turn it into an
    // enormous length.
    if (count < 0 || !file.Holds(at, count)) Damaged("Its base calls (PBAS 2) do not lie within the file.");
    std::string bases(static_cast<std::size_t>(count), ' ');
    for (std::int32_t i = 0; i < count; ++i) bases[static_cast<std::size_t>(i)] = static_cast<char>(file.ReadByte(at + i));
    return bases;
}

std::vector<std::int16_t> ReadPoints(const clsBinFile& file, std::int64_t at, std::int32_t count, const char* what) {
    // A point takes two bytes; count is widened before it is doubled so that a large one cannot
    // wrap.
    if (count < 0 || !file.Holds(at, 2 * static_cast<std::int64_t>(count)))
        Damaged(std::string("Its ") + what + " do not lie within the file.");
    std::vector<std::int16_t> points(static_cast<std::size_t>(count));
    for (std::int32_t j = 0; j < count; ++j) points[static_cast<std::size_t>(j)] = file.ReadInt16BE(at + 2 * j);
    return points;
}

}  // namespace

template <class Step>
bool clsABI::ReadWith(const std::string& path, std::string& errorText, Step step) {
    // clsBinFile is only a view, so this string must live until the step has finished. The load
    // stands outside CatchRunError: an error raised by it goes on to the caller.
    const std::string bytes = ReadSeqFileText("clsABI", path);
    const clsBinFile file(bytes);
    if (!CheckHeader(file)) {
        errorText = "Not an ABI file.";
        return false;
    }
    const auto failed = CatchRunError([&] {
        const Directory dir = ReadDirectory(file);
        if (dir.pbas2.at < 0) Damaged("It holds no base calls (no second PBAS entry).");
        step(file, dir);
    });
    if (failed) errorText = ": " + failed->description;
    return !failed;
}

bool clsABI::ReadTrace(const std::string& path, std::string& errorText, ProgressSink* progress, bool withProgress,
                       std::int16_t& maxValue) {
    return ReadWith(path, errorText, [&](const clsBinFile& file, const Directory& dir) {
        if (dir.ploc2.at < 0) Damaged("It holds no peak positions (no second PLOC entry).");
        // Testing the last channel is enough, since a twelfth DATA entry is counted only after the
        // ninth to eleventh have been stored.
        if (dir.channels[3].at < 0) Damaged("It holds no analysed traces (no DATA entries 9 to 12).");
        if (dir.fwo.at < 0) Damaged("It holds no filter-wheel order (no FWO_ entry).");
        const std::int32_t length = dir.channels[3].count;
        // This length also sizes the zero-filled channels, which read nothing and so have no check
        // of their own; without this one a damaged count could ask for a huge allocation.
        if (length < 0 || !file.Holds(dir.channels[3].data, 2 * static_cast<std::int64_t>(length)))
            Damaged("Its trace length of " + std::to_string(length) + " points does not fit in the file.");
        // The number of peaks is taken from the base calls, which gives one position per base.
        std::vector<std::int16_t> peaks = ReadPoints(file, dir.ploc2.data, dir.pbas2.size, "peak positions (PLOC 2)");
        std::string bases = ReadBases(file, dir.pbas2.data, dir.pbas2.size);

        // With the letters GATC, DATA 9 goes to G, 10 to A, 11 to T and 12 to C. When a letter is
        // repeated the later entry wins, and the base left without one stays null.
        std::array<const Entry*, 4> source{};  // by channel A, C, G, T
        for (int i = 0; i < 4; ++i) {
            const char letter = static_cast<char>(file.ReadByte(dir.fwo.at + 20 + i));
            const int channel = ChannelOf(letter);
            if (channel < 0)
                Inform(withProgress ? std::string("mFWO held innapropriate characters")
                                    : "mFWO held innapropriate characters, e.g., " + std::string(1, letter));
            else
                source[static_cast<std::size_t>(channel)] = &dir.channels[static_cast<std::size_t>(i)];
        }
        // A base that no letter names keeps a flat channel of zeros.
        std::array<std::vector<std::int16_t>, 4> channels;
        // Kept in a local until the end, so a read that fails midway does not change the caller's
        // value.
        std::int16_t largest = maxValue;
        if (withProgress && progress) progress->setRange(0, 3);
        for (std::size_t c = 0; c < 4; ++c) {
            channels[c] = source[c] ? ReadPoints(file, source[c]->data, length, "trace points (DATA 9 to 12)")
                                    : std::vector<std::int16_t>(static_cast<std::size_t>(length), 0);
            if (withProgress) {
                for (std::int16_t v : channels[c]) largest = std::max(largest, v);
                if (progress) progress->setValue(static_cast<double>(c));
            }
        }
        if (withProgress && progress) progress->setValue(0);
        // Nothing from here on reads the file, so the members change together after the checks.
        bases_ = std::move(bases);
        peaks_ = std::move(peaks);
        channels_ = std::move(channels);
        numBases_ = static_cast<std::int32_t>(bases_.size());
        traceLength_ = length;
        maxValue = largest;
    });
}

// Replaces the bases and their number alone; peaks, channels and trace length stay those of the
// last ReadTrace.
bool clsABI::ReadBaseCalls(const std::string& path, std::string& baseCalls, std::string& errorText) {
    return ReadWith(path, errorText, [&](const clsBinFile& file, const Directory& dir) {
        bases_ = ReadBases(file, dir.pbas2.data, dir.pbas2.size);
        numBases_ = static_cast<std::int32_t>(bases_.size());
        baseCalls = bases_;
    });
}

std::vector<std::int16_t> clsABI::GetChannel(char base) const {
    int channel = ChannelOf(base);
    if (channel < 0) {
        Inform("Unrecognized base character: " + std::string(1, base));
        channel = 0;
    }
    return channels_[static_cast<std::size_t>(channel)];
}

void ReadABITraceFiles(const std::vector<std::string>& paths, std::vector<std::string>& seqs,
                       std::vector<std::string>& names, std::int32_t& count, std::int32_t& length) {
    seqs.clear();
    names.clear();
    clsABI reader;
    for (const std::string& path : paths) {
        std::string bases, errorText;
        bool read = false;
        // ReadBaseCalls reports damage by its result, but loading the file can still raise an
        // error. Catching it here lets the remaining paths be read.
        if (const auto failed = CatchRunError([&] { read = reader.ReadBaseCalls(path, bases, errorText); }))
            errorText = ": " + failed->description;
        if (!read) {
            Inform(path + errorText);
            continue;
        }
        // Both lists grow only after a successful read, which keeps their indexes in step.
        seqs.push_back(UpperAscii(std::move(bases)));
        names.push_back(FileNamePart(path, false));
    }
    count = static_cast<std::int32_t>(seqs.size());
    length = seqs.empty() ? 0 : static_cast<std::int32_t>(seqs[0].size());
}

}  // namespace korvi::seqio
