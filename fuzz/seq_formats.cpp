// Feeds arbitrary bytes to the detection of sequence formats and to every
// sequence reader. The first byte chooses the reader; the rest is the text.
// A reader either fails with a RunError or returns records; records that a
// format can hold are written in that format and read back, and must come
// back the same. The FASTA reader must give the same records whether the
// text comes whole or in two pieces, and no blank, TAB or line break in a
// sequence.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/RunError.h"
#include "foundation/StrUtil.h"
#include "seqio/formats/ReadSeqEntries.h"
#include "seqio/formats/ReadSeqFasta.h"
#include "seqio/formats/ReadSeqGCG.h"
#include "seqio/formats/ReadSeqMega.h"
#include "seqio/formats/ReadSeqNexus.h"
#include "seqio/formats/ReadSeqPhylip.h"
#include "seqio/formats/cSeqFmt.h"

using namespace korvi;
using namespace korvi::seqio;

namespace {

using Reader = SeqRecords (*)(std::string_view, const std::string&);

constexpr Reader kReaders[] = {ParseFASTA,  ReadPhylip,        ReadPAML,         ReadPAUPStr,
                               ReadMEGA,    ReadClustal,       ReadGCGSingle,    ReadMSF,
                               ReadIG,      ReadStrider,       ReadCODATA,       ReadNBRFDescribed,
                               ReadNBRFLinearDNA, ReadFitch,   ReadrRNASecStructStr};

// What the FASTA reader drops from a sequence line: a sequence holding one
// of these cannot come back from FASTA as it was.
constexpr const char* kFastaDrops = " \t\r\n";

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

bool Same(const SeqRecords& a, const SeqRecords& b) { return a.sSeq == b.sSeq && a.sSeqName == b.sSeqName; }

// Names without blanks or the given characters, sequences of letters and the
// gap and unknown marks only, all of one length: what every aligned format holds.
bool Plain(const SeqRecords& r, std::string_view nameBans) {
    if (r.sSeq.empty() || r.sSeq[0].empty()) return false;
    for (std::size_t i = 0; i < r.sSeq.size(); ++i) {
        const std::string& name = r.sSeqName[i];
        if (name.empty() || name.find_first_of(nameBans) != std::string::npos || name.find(' ') != std::string::npos)
            return false;
        if (!std::all_of(name.begin(), name.end(), [](unsigned char c) { return c > ' ' && c < 127; })) return false;
        if (r.sSeq[i].size() != r.sSeq[0].size()) return false;
        if (!std::all_of(r.sSeq[i].begin(), r.sSeq[i].end(),
                         [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '?'; }))
            return false;
    }
    return true;
}

// FASTA holds names of one word and sequences without ">" or what it drops.
bool FastaHolds(const SeqRecords& r) {
    const auto word = [](const std::string& s) { return !s.empty() && s.find_first_of(" \r\n") == std::string::npos; };
    const auto body = [](const std::string& s) {
        return !s.empty() && s.find('>') == std::string::npos && s.find_first_of(kFastaDrops) == std::string::npos;
    };
    return std::all_of(r.sSeqName.begin(), r.sSeqName.end(), word) && std::all_of(r.sSeq.begin(), r.sSeq.end(), body);
}

SeqRecords Reread(Reader reader, const std::string& text) {
    try {
        return reader(text, "");
    } catch (const RunError&) {
        __builtin_trap();
    }
}

void RoundTrips(const SeqRecords& r) {
    const long n = r.lNumSeq, length = static_cast<long>(r.sSeq[0].size());
    if (FastaHolds(r))
        Check(Same(Reread(ParseFASTA, BuildFASTAText(r.sSeq, r.sSeqName, n, true)), r));
    if (!Plain(r, "#!;[]'{}\"")) return;
    const int width = static_cast<int>(MaxNameLen(r.sSeqName, n));
    std::string changes;
    if (length <= 60) Check(Same(Reread(ReadPhylip, PhylipInterleavedText(r.sSeq, r.sSeqName, n, length, width, changes)), r));
    Check(Same(Reread(ReadPAML, PAMLSeqText(r.sSeq, r.sSeqName, n, length)), r));
    Check(Same(Reread(ReadPAUPStr, NEXUSText(r.sSeq, r.sSeqName, n, length, width, false, "AA", changes)), r));
    Check(Same(Reread(ReadMSF, MSFText(0, r.sSeq, r.sSeqName, n, length, "AA", width, changes)), r));
    Check(Same(Reread(ReadMEGA, MEGAText("t", 0, r.sSeq, r.sSeqName, n, length)), r));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::int16_t code = -1;
    SeqFmt().GetFileTypeStr(text, code);
    Check(code >= 0 && code <= 22);

    const Reader reader = kReaders[data[0] % std::size(kReaders)];
    SeqRecords records;
    try {
        records = reader(text, "fuzz");
    } catch (const RunError&) {
        return 0;
    }
    Check(records.lNumSeq == static_cast<std::int32_t>(records.sSeq.size()) &&
          records.sSeq.size() == records.sSeqName.size());
    if (reader == ParseFASTA) {
        for (const std::string& sequence : records.sSeq) Check(sequence.find_first_of(kFastaDrops) == std::string::npos);
        FastaReader pieces;
        const std::size_t cut = data[0] % (text.size() + 1);
        pieces.feed(std::string_view(text).substr(0, cut));
        pieces.feed(std::string_view(text).substr(cut));
        Check(Same(pieces.finish(), records));
    }
    if (records.lNumSeq > 0) RoundTrips(records);
    return 0;
}
