/*
 * Turns the entries of the search window into a report. CheckFastaParam validates the typed texts
 * into a FastaParam, and RunFastaSearch takes that and picks queries and targets by mode. Mode 0
 * goes through RunPair to FastaSearch and PairReport; the other modes fill two SeqSet values and
 * go through TableReport, which calls FASta1toN once per query. Sequences stay readable text until
 * just before the engine call, where EncodeForWordSearch makes the codes, so the reports can print
 * letters.
 */
#include "align/search/FastaRun.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "align/search/FASTA2Seq.h"
#include "foundation/CancelRequest.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "seqio/formats/ReadSeqFasta.h"

namespace korvi::align {

namespace {

// The two vectors run in parallel: names[k] belongs to seqs[k].
struct SeqSet {
    std::vector<std::string> seqs, names;
};

// Returns a value only so that it can stand before the comma in a return statement; the callers
// drop it and return the field instead.
bool RefuseEntry(const std::string& text) {
    host().message(text, MsgButtons::OK, MsgIcon::Information, "Error");
    return false;
}

std::vector<std::string> Encoded(const std::vector<std::string>& seqs, bool bIsNuc) {
    std::vector<std::string> codes;
    codes.reserve(seqs.size());
    for (const std::string& s : seqs) codes.push_back(EncodeForWordSearch(s, bIsNuc));
    return codes;
}

// Taken from the readable text, yet valid for the codes too, because encoding keeps one character
// per letter.
std::vector<std::int32_t> Lengths(const std::vector<std::string>& seqs) {
    std::vector<std::int32_t> lengths;
    for (const std::string& s : seqs) lengths.push_back(static_cast<std::int32_t>(s.size()));
    return lengths;
}

std::int32_t NameWidth(const std::vector<std::string>& names, std::int32_t least) {
    return std::max(static_cast<std::int32_t>(MaxNameLen(names, static_cast<long>(names.size()))), least);
}

// The sequences of the FASTA file, prepared; false after telling the user
// why there are none.
bool ReadQueryFile(const std::string& path, bool bIsNuc, SeqSet& set) {
    std::optional<CaughtError> error;
    const std::string text = GetFileText(path, &error);
    if (error) {
        Inform("File: " + path + " not found or not readable.");
        return false;
    }
    const seqio::SeqRecords records = seqio::SplitFASTA(text);
    if (records.lNumSeq < 1) {
        Inform("The file " + path + " holds no FASTA sequence.");
        return false;
    }
    // Records are added only after both checks have passed, so a false result leaves the set
    // untouched.
    for (std::int32_t k = 0; k < records.lNumSeq; ++k) {
        set.names.push_back(records.sSeqName[static_cast<std::size_t>(k)]);
        set.seqs.push_back(PrepareSearchSeq(records.sSeq[static_cast<std::size_t>(k)], bIsNuc));
    }
    return true;
}

// Prints the letters of the entries, so a T is not shown as U. The shifts still fit, because
// preparing and encoding replace letters one for one.
std::string PairReport(const FastaParam& p, std::int32_t n, const std::vector<std::int32_t>& shifts,
                       const std::vector<std::int32_t>& counts, const std::string& tables) {
    const std::string query = p.sSeq1, target = UpperAscii(p.sSeq2), K = std::to_string(p.iWordLen);
    std::string r = "Running FASTA algorithm to align locally two sequences" + kCrLf + kCrLf;
    r += "Query:  " + query + kCrLf + "Target: " + target + kCrLf;
    r += "N-tuple: " + K + kCrLf + "Critical E value: " + PlainNumberText(p.CriticalE) + kCrLf + kCrLf;
    r += "Result of the local alignment" + kCrLf;
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t s = shifts[static_cast<std::size_t>(i)];
        r += "Number of matched words of length " + K + ": " + std::to_string(counts[static_cast<std::size_t>(i)]) + kCrLf;
        // A positive shift moves the query right, a negative one the target, so matched words
        // stand in the same column. Shift 3 puts three blanks before the query and none before the
        // target; shift -2 puts two before the target.
        r += "Query:  " + std::string(static_cast<std::size_t>(std::max(s, 0)), ' ') + query + kCrLf;
        r += "Target: " + std::string(static_cast<std::size_t>(std::max(-s, 0)), ' ') + target + kCrLf + kCrLf;
    }
    return r + "Computational details:" + kCrLf + kCrLf + tables;
}

// A false result means that FastaSearch has already told the user the best E, so the caller shows
// nothing more and report keeps its old value.
bool RunPair(const FastaParam& p, std::string& report) {
    const std::string q = EncodeForWordSearch(PrepareSearchSeq(p.sSeq1, p.bIsNuc), p.bIsNuc);
    const std::string t = EncodeForWordSearch(PrepareSearchSeq(p.sSeq2, p.bIsNuc), p.bIsNuc);
    std::string tables;
    std::int32_t n = 0;
    std::vector<std::int32_t> shifts, counts;
    if (!FastaSearch(q, t, static_cast<std::int32_t>(q.size()), static_cast<std::int32_t>(t.size()), p.bIsNuc,
                     p.iWordLen, p.CriticalE, tables, n, shifts, counts))
        return false;
    report = PairReport(p, n, shifts, counts, tables);
    return true;
}

// Lists the queries with their lengths, then one table for all of them. The names are padded to QW
// and TW, which are also passed to FASta1toN, and the heading texts of 13 and 10 characters match
// its count and shift columns.
std::string TableReport(const FastaParam& p, const SeqSet& queries, const SeqSet& targets) {
    const std::int32_t QW = NameWidth(queries.names, 10), TW = NameWidth(targets.names, 11);
    std::string r = "Query sequence(s):" + kCrLf;
    for (std::size_t k = 0; k < queries.seqs.size(); ++k) {
        r += PadFixed(queries.names[k], QW, true);
        AppendNumFixed(r, static_cast<double>(queries.seqs[k].size()), 9, 0);
        r += " " + queries.seqs[k] + kCrLf;
    }
    r += kCrLf + kCrLf + PadFixed("QueryName", QW, true) + PadFixed("TargetName", TW, true) + "     MaxMatch     Shift" +
         kCrLf;
    // Encoded once before the loop, since every query is compared with the same targets.
    const std::vector<std::string> targetCodes = Encoded(targets.seqs, p.bIsNuc);
    const std::vector<std::int32_t> targetLengths = Lengths(targets.seqs);
    ProgressSink& bar = host().progress();
    bar.setRange(0, static_cast<double>(queries.seqs.size()));
    for (std::size_t k = 0; k < queries.seqs.size(); ++k) {
        // Cancelling takes effect between two queries; one query's pass over all targets is not
        // interrupted from here.
        ThrowIfCancelled("AlignFASTA");
        const std::string q = EncodeForWordSearch(queries.seqs[k], p.bIsNuc);
        std::string rows;
        FASta1toN(q, targetCodes, queries.names[k], targets.names, static_cast<std::int32_t>(q.size()), targetLengths,
                  static_cast<std::int32_t>(targetCodes.size()), p.bIsNuc, p.iWordLen, p.CriticalE, rows, QW, TW,
                  false);
        r += rows;
        bar.setValue(static_cast<double>(k));
    }
    bar.setValue(0);
    return r;
}

}  // namespace

// Entries are collected in a local FastaParam and moved to p at the end, so a refusal leaves p as
// it was. Fields the mode does not use keep their defaults.
FastaField CheckFastaParam(const std::string& criticalEText, const std::string& wordLenText, bool bIsNuc,
                           std::int16_t mode, const std::string& seq1, const std::string& seq2,
                           const std::string& fileName, std::int32_t listIndex, FastaParam& p) {
    const double E = RequireTypedNumber(criticalEText, "Critical E value");
    // Written as a negation so that a NaN is refused as well; E <= 0 would let it through.
    if (!(E > 0)) {
        host().message("Critical E value should be greater than 0", MsgButtons::OK, MsgIcon::Information);
        return FastaField::CriticalE;
    }
    const double K = RequireTypedNumber(wordLenText, "Word length");
    // The upper limit depends on the alphabet: 8 passes for nucleotides but not for amino acids,
    // and 2.5 fails the comparison with its floor. Only after this test is the cast to 16 bits
    // sure to keep the value.
    if (!(K >= 1 && K <= MaxWordLen(bIsNuc) && K == std::floor(K))) {
        host().message("Word length should be a whole number from 1 to " + std::to_string(MaxWordLen(bIsNuc)) +
                           (bIsNuc ? " for nucleotides." : " for amino acids."),
                       MsgButtons::OK, MsgIcon::Information);
        return FastaField::WordLen;
    }
    FastaParam accepted;
    accepted.CriticalE = E;
    accepted.bIsNuc = bIsNuc;
    accepted.iWordLen = static_cast<std::int16_t>(K);
    accepted.iBetweenTwo0OneToN1File2 = mode;
    if (mode == 0 || mode == 1) {
        accepted.sSeq1 = TrimBlanks(seq1);
        if (accepted.sSeq1.empty()) return RefuseEntry("Seq 1 entry is empty."), FastaField::Seq1;
    }
    if (mode == 0) {
        accepted.sSeq2 = TrimBlanks(seq2);
        if (accepted.sSeq2.empty()) return RefuseEntry("Seq 2 entry is empty."), FastaField::Seq2;
    }
    if (mode == 2) {
        accepted.sFileName = TrimBlanks(fileName);
        if (accepted.sFileName.empty()) return RefuseEntry("File name entry is empty."), FastaField::FileName;
        // Not checked here: RunFastaSearch treats an index outside the buffer as "All".
        accepted.SeqIndOrAll = listIndex;
    }
    p = std::move(accepted);
    return FastaField::None;
}

std::string PrepareSearchSeq(const std::string& seq, bool bIsNuc) {
    // Upper case must come first, because the replacement looks only for a capital T.
    std::string s = UpperAscii(seq);
    if (bIsNuc) std::replace(s.begin(), s.end(), 'T', 'U');
    return s;
}

bool RunFastaSearch(const FastaParam& p, const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                    std::int32_t lNumSeq, std::string& report) {
    if (p.iBetweenTwo0OneToN1File2 == 0) return RunPair(p, report);
    SeqSet buffer, typed, queries, targets;
    // A negative count is taken as 0. Both vectors must hold at least n entries, since the copies
    // below do not check it.
    const auto n = static_cast<std::size_t>(std::max(lNumSeq, 0));
    buffer.seqs.assign(sSeq.begin(), sSeq.begin() + static_cast<std::ptrdiff_t>(n));
    buffer.names.assign(sSeqName.begin(), sSeqName.begin() + static_cast<std::ptrdiff_t>(n));
    if (p.iBetweenTwo0OneToN1File2 == 1) {
        queries.seqs = {PrepareSearchSeq(p.sSeq1, p.bIsNuc)};
        queries.names = {"Seq1"};
        // Buffer sequences are used without PrepareSearchSeq; the encoding accepts either case and
        // reads T as U, so the matches are the same.
        targets = std::move(buffer);
    } else {
        SeqSet file;
        if (!ReadQueryFile(p.sFileName, p.bIsNuc, file)) return false;
        // With n = 5, index 2 searches the file for that one sequence, while 5, the buffer's
        // count, makes every file sequence a query against the whole buffer.
        if (p.SeqIndOrAll >= 0 && static_cast<std::size_t>(p.SeqIndOrAll) < n) {
            // One buffer sequence chosen: it is the query, the file's sequences the targets.
            const auto k = static_cast<std::size_t>(p.SeqIndOrAll);
            queries.seqs = {buffer.seqs[k]};
            queries.names = {buffer.names[k]};
            targets = std::move(file);
        } else {
            queries = std::move(file);
            targets = std::move(buffer);
        }
    }
    // Reached with an empty buffer in mode 1 or with "All"; without this test FASta1toN would
    // refuse the call for want of a target.
    if (targets.seqs.empty()) {
        Inform("There is no sequence to search.");
        return false;
    }
    report = TableReport(p, queries, targets);
    return true;
}

}  // namespace korvi::align
