/*
 * Reads sequencing traces through io_lib and turns them into a reading, a text report or a
 * one-sequence record. ReadTraceReading copies what it needs out of the library's structure, which
 * is freed on return; ReadOneTraceFile turns its false into a refusal and formats the rest, and
 * ReadTraceRecords fills a record through it.
 */
#include "seqio/formats/TraceLib.h"

#include <algorithm>
#include <memory>

#include <io_lib/Read.h>
#include <io_lib/traceType.h>

#include "foundation/FileUtil.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"

namespace korvi::seqio {

namespace {

// The structure is allocated by io_lib and must go back through its own function, not delete.
struct ReadDeleter {
    void operator()(Read* read) const { read_deallocate(read); }
};

std::vector<std::int32_t> Points(const TRACE* trace, int count) {
    // A channel may be absent or have no points; it then becomes an empty vector.
    if (!trace || count <= 0) return {};
    return std::vector<std::int32_t>(trace, trace + count);
}

std::string TrimmedRight(const std::string& text) {
    const std::size_t end = text.find_last_not_of(" \t\r\n");
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

}  // namespace

bool ReadTraceReading(const std::string& path, TraceReading& reading) {
    // io_lib would wait for ever on a FIFO without a writer.
    RequireRegularFile(path);
    // read_reading takes a writable char pointer, hence the copy of the path.
    std::string name = path;
    const std::unique_ptr<Read, ReadDeleter> read(read_reading(name.data(), TT_ANY));
    if (!read) return false;
    // Filled apart and moved at the end, so `reading` keeps its old content when the file cannot
    // be read.
    TraceReading fresh;
    fresh.format = read->format;
    if (const char* type = trace_type_int2str(read->format)) fresh.formatName = type;
    if (read->info) fresh.info = read->info;
    // A negative count would make the pointer ranges below invalid.
    const int bases = std::max(read->NBases, 0);
    if (read->base) fresh.bases.assign(read->base, read->base + bases);
    // The sequence thus holds no '-', which alignments use for a gap.
    std::replace(fresh.bases.begin(), fresh.bases.end(), '-', 'N');
    if (read->basePos) fresh.peaks.assign(read->basePos, read->basePos + bases);
    // This order fixes the channel index: 0 is A, 1 C, 2 G, 3 T.
    const TRACE* const traces[4] = {read->traceA, read->traceC, read->traceG, read->traceT};
    for (std::size_t c = 0; c < 4; ++c) fresh.traces[c] = Points(traces[c], read->NPoints);
    fresh.baseline = read->baseline;
    reading = std::move(fresh);
    return true;
}

void ReadOneTraceFile(const std::string& path, std::string& report, std::string& sequence, std::string& name,
                      std::int32_t& length) {
    TraceReading reading;
    if (!ReadTraceReading(path, reading)) {
        korvi::Refuse(errnum::UserDefined, "ReadOneTraceFile",
                      "The trace reader (ABI, SCF, ZTR and the like) cannot read the file " + path +
                          ". Is it not a trace file? Please check.");
    }
    const std::string rule(48, '-');
    // The point count is that of channel A, so it is 0 when that channel is absent.
    report = path + "\r\n" + rule + "\r\n" + reading.formatName + " trace, " + std::to_string(reading.bases.size()) +
             " bases, " + std::to_string(reading.traces[0].size()) + " points\r\nFormat: " +
             std::to_string(reading.format) + "\r\n" + rule + "\r\n" + TrimmedRight(reading.info) + "\r\n" + rule +
             "\r\n";
    sequence = reading.bases;
    length = static_cast<std::int32_t>(reading.bases.size());
    name = FileNamePart(path, false);
}

bool LooksLikeTraceFile(std::string_view head) {
    // The size test keeps substr from throwing on a short head. The mark at 128 can be found only
    // when the head has at least 132 bytes.
    auto at = [&](std::size_t p, std::string_view mark) { return p <= head.size() && head.substr(p, mark.size()) == mark; };
    return at(0, "ABIF") || at(128, "ABIF") || at(0, ".scf") || at(0, "\xAEZTR");
}

SeqRecords ReadTraceRecords(const std::string& path) {
    SeqRecords records;
    // Row 0 must exist before the next call, which writes into it by reference.
    ResizeRecords(records, 1);
    std::string report;
    ReadOneTraceFile(path, report, records.sSeq[0], records.sSeqName[0], records.lSeqLen);
    return records;
}

}  // namespace korvi::seqio
