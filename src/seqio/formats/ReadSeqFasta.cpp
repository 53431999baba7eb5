/*
 * Reads and writes FASTA text, and cuts coding regions out of annotated UniGene records.
 * FastaReader is a state machine that takes its input in pieces of any size: feed may be called
 * repeatedly, then finish once. ParseFASTA gives it a whole text and ReadFASTAFile gives it file
 * blocks. SplitFASTA is a separate, more lenient splitter on which ParseUniGeneCDS builds. Both
 * writing functions share one generator, so the string and the file get the same text.
 */
#include "seqio/formats/ReadSeqFasta.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "foundation/CancelRequest.h"
#include "foundation/FileUtil.h"
#include "foundation/LargeMemory.h"
#include "foundation/RaiseError.h"

namespace korvi::seqio {

namespace {

// 4 MiB (4194304 bytes). A block may end anywhere, even inside a title or between CR and LF,
// because the reader keeps its state between blocks.
constexpr std::size_t kReadBlock = 1 << 22;

// Bytes the reader must look at one by one; every other byte is sequence.
constexpr std::array<bool, 256> kSpecial = [] {
    std::array<bool, 256> special{};
    for (unsigned char c : {'>', '\r', '\n', ' ', '\t', '\0'}) special[c] = true;
    return special;
}();

// Whether any of the eight bytes is one the reader must look at.
bool AnySpecial(std::uint64_t bytes) {
    // XOR with a repeated character turns matching bytes into zero, and zeroByte sets the high bit
    // of a zero byte: 0x00 - 0x01 = 0xFF, and 0xFF & 0xFF & 0x80 = 0x80. A borrow can also flag a
    // byte above a real zero, which does no harm as only "any or none" is asked. The characters
    // tested must stay the same six as in kSpecial, or the fast skip would run over one of them.
    constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
    const auto zeroByte = [](std::uint64_t x) { return (x - ones) & ~x & highs; };
    return (zeroByte(bytes ^ (ones * '>')) | zeroByte(bytes ^ (ones * ' ')) | zeroByte(bytes ^ (ones * '\t')) |
            zeroByte(bytes ^ (ones * '\r')) | zeroByte(bytes ^ (ones * '\n')) | zeroByte(bytes)) != 0;
}

// The first byte at or after `at` that the reader must look at (or `end`),
// eight bytes at a time while none is special.
const char* SkipPlainBytes(const char* at, const char* end) {
    // memcpy allows a read at any alignment. The second loop locates the special byte within a
    // group of eight and handles the final bytes that do not fill one.
    std::uint64_t bytes;
    while (end - at >= 8 && (std::memcpy(&bytes, at, 8), !AnySpecial(bytes))) at += 8;
    while (at < end && !kSpecial[static_cast<unsigned char>(*at)]) ++at;
    return at;
}

// Blanks before the name do not count: " seqA 12 bases" gives "seqA". An empty title gives an
// empty name.
std::string FirstWord(std::string_view title) {
    title = TrimView(title);
    return std::string(title.substr(0, title.find(' ')));
}

}  // namespace

FastaReader::FastaReader(std::string file) : file_(std::move(file)) {}

void FastaReader::startRecord() {
    records_.sSeqName.emplace_back();
    // Reserves the length of the preceding record, since records of one file are often alike in
    // length; this spares repeated growth.
    records_.sSeq.emplace_back().reserve(lastLength_);
    title_.clear();
    state_ = State::Title;
}

void FastaReader::endTitle() {
    records_.sSeqName.back() = FirstWord(title_);
    state_ = State::Sequence;
}

void FastaReader::endRecord() {
    std::string& sequence = records_.sSeq.back();
    // A record much shorter than the one before keeps no idle memory.
    if (sequence.capacity() > sequence.size() + sequence.size() / 4 + 64) sequence.shrink_to_fit();
    lastLength_ = sequence.size();
}

void FastaReader::feed(std::string_view piece) {
    // Only the first piece goes through CheckSeqText, as later pieces begin somewhere in the
    // middle of the text.
    if (!started_) {
        started_ = true;
        piece = CheckSeqText("ParseFASTA", file_, piece);
    }
    const char* at = piece.data();
    const char* const end = at + piece.size();
    while (at < end) {
        const char c = *at;
        // Fast path: a whole run of residues is appended at once. Titles do not take it, because
        // their blanks must be kept to find the end of the first word.
        if (state_ == State::Sequence && !kSpecial[static_cast<unsigned char>(c)]) {
            const char* run = at;
            at = SkipPlainBytes(at, end);
            records_.sSeq.back().append(run, static_cast<std::size_t>(at - run));
            continue;
        }
        ++at;
        if (c == '\0') FailSeqRead("ParseFASTA", file_, line_, "the file holds binary bytes (a NUL byte), not sequence text.");
        const bool isBreak = c == '\n' || c == '\r';
        if (isBreak) {
            // CR LF counts as one line, also when the two arrive in different pieces.
            if (!(c == '\n' && lastWasCR_)) ++line_;
            lastWasCR_ = c == '\r';
        } else {
            lastWasCR_ = false;
        }
        switch (state_) {
        // Everything before the first ">" is ignored.
        case State::BeforeFirst:
            if (c == '>') startRecord();
            break;
        // A ">" inside a title is ordinary text. With CR LF the CR ends the title, and the LF is
        // then dropped in the Sequence state.
        case State::Title:
            if (isBreak)
                endTitle();
            else
                title_ += c;
            break;
        // Blanks, tabs and breaks reach this point and are dropped. A ">" opens a new record
        // wherever it stands in a line.
        case State::Sequence:
            if (c == '>') {
                endRecord();
                startRecord();
            }
            break;
        }
    }
}

SeqRecords FastaReader::finish() {
    // The order matters: endTitle moves the state to Sequence, so a text that ends within a title
    // still has its record closed by the next line, with an empty sequence.
    if (state_ == State::Title) endTitle();
    if (state_ == State::Sequence) endRecord();
    if (records_.sSeq.empty())
        FailSeqRead("ParseFASTA", file_, 0, "no FASTA record found (no line begins with \">\").");
    records_.lNumSeq = static_cast<std::int32_t>(records_.sSeq.size());
    records_.lSeqLen = static_cast<std::int32_t>(records_.sSeq[0].size());
    return std::move(records_);
}

SeqRecords ParseFASTA(std::string_view sText, const std::string& sFile) {
    FastaReader reader(sFile);
    reader.feed(sText);
    return reader.finish();
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A quality-score file looks like FASTA: a title line, then numbers where
// the residues would be. Binary data hold the digits 0 and 1 alone.
void RefuseQualityScores(const SeqRecords& records, const std::string& file) {
    for (std::size_t k = 0; k < records.sSeq.size(); ++k) {
        const std::string& sequence = records.sSeq[k];
        // The reader has dropped the blanks already, so scores "40 38" appear as "4038" and are
        // refused, while "0110" passes. An empty sequence passes too: find_first_not_of returns
        // npos for it.
        if (!std::all_of(sequence.begin(), sequence.end(), IsDigit) ||
            sequence.find_first_not_of("01") == std::string::npos)
            continue;
        FailSeqRead("ReadFASTAFile", file, 0,
                    "the record \"" + records.sSeqName[k] +
                        "\" holds numbers where its sequence should be: this looks like a file of quality "
                        "scores, not of sequences. Please open the sequence file itself.");
    }
}

}  // namespace

SeqRecords ReadFASTAFile(const std::string& sFile) {
    // The sequences take about as many bytes as the file.
    std::error_code noSize;
    // A failure here does not throw; it only makes the reservation 0.
    const std::uintmax_t size = std::filesystem::file_size(sFile, noSize);
    const HeapReserve reserve(noSize ? 0 : static_cast<std::size_t>(size));
    FastaReader reader(sFile);
    ReadFilePieces(sFile, kReadBlock, [&reader](std::string_view block) {
        reader.feed(block);
        return true;
    });
    SeqRecords records = reader.finish();
    RefuseQualityScores(records, sFile);
    return records;
}

SeqRecords SplitFASTA(std::string_view sText) {
    sText = CheckSeqText("SplitFASTA", {}, sText);
    SeqRecords records;
    // Unlike FastaReader, this cuts at every ">", even one inside a title, and returns empty
    // records instead of failing when there is none.
    const std::size_t first = sText.find('>');
    if (first == std::string_view::npos) return records;
    std::size_t from = first + 1;
    while (true) {
        const std::size_t next = sText.find('>', from);
        const std::string_view piece = sText.substr(from, next == std::string_view::npos ? next : next - from);
        // npos is the largest value, so min picks the break that exists, or the earlier of the
        // two.
        const std::size_t lineEnd = std::min(piece.find('\n'), piece.find('\r'));
        records.sSeqName.push_back(FirstWord(piece.substr(0, lineEnd)));
        records.sSeq.push_back(lineEnd == std::string_view::npos ? "" : WithoutBlanks(piece.substr(lineEnd), "\t\r\n"));
        if (next == std::string_view::npos) break;
        from = next + 1;
    }
    records.lNumSeq = static_cast<std::int32_t>(records.sSeq.size());
    return records;
}

namespace {

// The region of one UniGene record, or false when the record does not count.
bool CutUniGeneRegion(std::string& sequence, long start, long end, int What) {
    const long length = static_cast<long>(sequence.size());
    const auto keep = [&](long from, long count) {
        // Positions count from 1. Limiting from to length + 1 keeps the upper bound of the second
        // clamp at 0 or more. For a length of 10, keep(8, 13) leaves a count of 3, the residues 8
        // to 10.
        from = std::clamp(from, 1L, length + 1);
        count = std::clamp(count, 0L, length - from + 1);
        sequence = sequence.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(count));
    };
    // With start 4, end 9 and length 12, case 1 keeps residues 4 to 9, case 2 keeps 1 to 3 and
    // case 3 keeps 10 to 12. Cases 2 and 3 reject a record with nothing before or after the
    // region.
    switch (What) {
    case 1:
        keep(start, end - start + 1);
        return true;
    case 2:
        if (start <= 1) return false;
        keep(1, start - 1);
        return true;
    case 3:
        if (end >= length) return false;
        keep(end + 1, length - end);
        return true;
    default:
        return false;
    }
}

}  // namespace

SeqRecords ParseUniGeneCDS(const std::string& sFile, int What, ProgressSink& progress) {
    const std::string text = ReadSeqFileText("ParseUniGeneCDS", sFile);
    const SeqRecords pieces = SplitFASTA(text);
    progress.setRange(0, pieces.lNumSeq);
    SeqRecords records;
    const std::string_view body = CheckSeqText("ParseUniGeneCDS", sFile, text);
    std::size_t titleAt = 0;
    for (std::int32_t j = 0; j < pieces.lNumSeq; ++j) {
        // SplitFASTA keeps just the first word of a title, so the full title is looked up again.
        // Both searches stop at every ">" of the checked text, which keeps title j in step with
        // piece j.
        titleAt = body.find('>', titleAt) + 1;
        const std::string_view rest = body.substr(titleAt);
        // The title's own line end: searching the rest of the file for a CR
        // that a file of LF lines never holds made every record cost the file.
        const std::string_view title = rest.substr(0, rest.find_first_of("\r\n"));
        const std::size_t cds = title.find("/cds=p");
        // Progress and cancellation come before the first continue, so that skipped records count
        // as well.
        progress.setValue(j + 1);
        ThrowIfCancelled("ParseUniGeneCDS");
        if (cds == std::string_view::npos) continue;
        const std::string_view numbers = title.substr(cds + 7);
        const std::size_t comma = numbers.find(',');
        if (comma == std::string_view::npos)
            FailSeqRead("ParseUniGeneCDS", sFile, 0,
                        "the coding-region annotation \"" + std::string(title.substr(cds)) + "\" has no end position.");
        std::string sequence = pieces.sSeq[static_cast<std::size_t>(j)];
        std::replace(sequence.begin(), sequence.end(), 'T', 'U');
        if (!CutUniGeneRegion(sequence, LeadingInt(numbers), LeadingInt(numbers.substr(comma + 1)), What)) continue;
        // The name starts after seven characters and ends at the next blank: "gnl|UG|Hs#S1 x"
        // gives "Hs#S1". The search starts at 1, so a blank in first place does not end it.
        const std::string_view afterId = title.size() > 7 ? title.substr(7) : std::string_view();
        records.sSeqName.emplace_back(afterId.substr(0, afterId.find(' ', 1)));
        records.sSeq.push_back(std::move(sequence));
    }
    records.lNumSeq = static_cast<std::int32_t>(records.sSeq.size());
    records.lSeqLen = records.sSeq.empty() ? 0 : static_cast<std::int32_t>(records.sSeq[0].size());
    return records;
}

namespace {

// The FASTA text, handed to `put` piece by piece.
template <typename Put>
void PutFASTAText(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName, long lNumSeq,
                  bool bIsNuc, Put&& put) {
    const std::string_view unit = bIsNuc ? " bases\r\n" : " AA\r\n";
    for (long i = 0; i < lNumSeq; ++i) {
        put(">");
        put(sSeqName[i]);
        put(" ");
        put(std::to_string(sSeq[i].size()));
        put(unit);
        put(sSeq[i]);
        put("\r\n");
    }
}

}  // namespace

std::string BuildFASTAText(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                           long lNumSeq, bool bIsNuc) {
    std::size_t total = 0;
    // The 20 covers 12 fixed characters with the unit " bases" and leaves 8 for the digits of the
    // length.
    for (long i = 0; i < lNumSeq; ++i) total += sSeq[i].size() + sSeqName[i].size() + 20;
    std::string text;
    text.reserve(total);
    PutFASTAText(sSeq, sSeqName, lNumSeq, bIsNuc, [&text](std::string_view piece) { text += piece; });
    return text;
}

void WriteFASTA(const std::string& sFile, const std::vector<std::string>& sSeq,
                const std::vector<std::string>& sSeqName, long lNumSeq, bool bIsNuc) {
    // The pieces go straight to the sink, so the full text is not built here first.
    SaveSeqText("WriteFASTA", sFile,
                [&](const PieceSink& put) { PutFASTAText(sSeq, sSeqName, lNumSeq, bIsNuc, put); });
}

}  // namespace korvi::seqio
