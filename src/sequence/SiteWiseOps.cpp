/*
 * Edits the first n sequences in place by two main routes: FilterColumns drops the columns that
 * fail a test, and Recode rewrites single bytes through a mapping. The public functions built on
 * them supply the test or mapping and the name reported in errors. Range and length checks finish
 * before the first write, so a refused argument leaves the data as they were, and new operations
 * should keep that order. Sequences past the n-th are not touched. Nothing is kept between calls;
 * an updated length belongs to the result and has to be passed on to the next call.
 */
#include "sequence/SiteWiseOps.h"

#include <algorithm>
#include <functional>

#include "foundation/Host.h"
#include "foundation/RaiseError.h"

namespace korvi::sequence {

void RequireSequences(const std::vector<std::string>& sequences, std::int32_t n, const char* source) {
    if (n < 0 || static_cast<std::size_t>(n) > sequences.size()) RaiseError(errnum::SubscriptOutOfRange, source);
}

namespace {

bool IsBase(char c) { return c == 'A' || c == 'C' || c == 'G' || c == 'U'; }
bool IsResolvedOrGap(char c) { return IsBase(c) || c == '-'; }
// Ambiguity codes such as R, and also T and lower case, pass the lenient test as resolved.
bool IsLenientUnresolved(char c) { return c == '-' || c == '?' || c == 'N'; }

void RequireAligned(const std::vector<std::string>& sequences, std::int32_t n, std::int32_t length,
                    const char* source) {
    RequireSequences(sequences, n, source);
    // A sequence longer than length passes; the operations that follow cut its tail off.
    for (std::int32_t i = 0; i < n; ++i)
        if (static_cast<std::int64_t>(sequences[i].size()) < length)
            Refuse(errnum::SubscriptOutOfRange, source,
                   "Sequence " + std::to_string(i + 1) + " is shorter than the " + std::to_string(length) +
                   " sites of the alignment: the sequences are not aligned.");
}

// Keeps the columns for which keep(column) holds; the column is the n bytes
// at one site. The columns are read a block of sites at a time, each
// sequence's part of the block in one pass, so that large alignments are read
// in memory order rather than one byte from every sequence per site.
void FilterColumns(std::vector<std::string>& sequences, std::int32_t n, std::int32_t& length, const char* source,
                   const std::function<bool(const std::string&)>& keep) {
    RequireAligned(sequences, n, length, source);
    constexpr std::size_t kBlock = 256;
    const auto rows = static_cast<std::size_t>(n);
    const auto sites = static_cast<std::size_t>(length);
    std::vector<char> kept(sites);
    std::string block(kBlock * rows, ' ');  // site-major: the column of site k at k * rows
    std::string column(rows, ' ');
    for (std::size_t from = 0; from < sites; from += kBlock) {
        // The last block may be short: 600 sites give widths of 256, 256 and 88.
        const std::size_t width = std::min(kBlock, sites - from);
        for (std::size_t i = 0; i < rows; ++i) {
            const char* row = sequences[i].data() + from;
            for (std::size_t k = 0; k < width; ++k) block[k * rows + i] = row[k];
        }
        // The block buffer is not cleared between rounds, so after a short last block the columns
        // past width still hold bytes of the previous block and must not be read.
        for (std::size_t k = 0; k < width; ++k) {
            column.assign(block, k * rows, rows);
            kept[from + k] = keep(column) ? 1 : 0;
        }
    }
    std::size_t count = 0;
    for (std::size_t i = 0; i < rows; ++i) {
        std::string& seq = sequences[i];
        count = 0;
        // Compacting within the same string works because count never exceeds s, so a byte is read
        // before its place is overwritten. Keeping sites 0, 2 and 3 of ACGU gives AGU.
        for (std::size_t s = 0; s < sites; ++s)
            if (kept[s]) seq[count++] = seq[s];
        seq.resize(count);
    }
    // With no sequences the loop above does not run, so the number comes from the flags. The test
    // then saw empty columns: AllSame holds for those, so KeepMonomorphicSites leaves length as it
    // was, while KeepPolymorphicSites sets it to 0.
    length = static_cast<std::int32_t>(rows > 0 ? count : std::count(kept.begin(), kept.end(), 1));
}

bool AllSame(const std::string& column) {
    return std::all_of(column.begin(), column.end(), [&](char c) { return c == column[0]; });
}

// Returns true when the caller should stop. Only n = 1 is caught; zero or a negative n goes on to
// the checks in FilterColumns.
bool NeedsTwoSequences(std::int32_t n, const char* kind) {
    if (n != 1) return false;
    host().message(std::string("At least two sequences are needed to show any ") + kind + " sites.",
                   MsgButtons::OK, MsgIcon::Information);
    return true;
}

// There may be more lengths than n but not fewer, and each one used must lie between 0 and the
// size of its sequence. The loops that follow index without checks and rely on this.
void RequireLengths(const std::vector<std::string>& sequences, std::int32_t n, const SeqLengths& lengths,
                    const char* source) {
    RequireSequences(sequences, n, source);
    if (lengths.size() < static_cast<std::size_t>(n)) RaiseError(errnum::SubscriptOutOfRange, source);
    for (std::int32_t i = 0; i < n; ++i)
        if (lengths[i] < 0 || static_cast<std::size_t>(lengths[i]) > sequences[i].size())
            RaiseError(errnum::SubscriptOutOfRange, source);
}

// Replaces every byte of the read part of each sequence by recode(byte).
void Recode(std::vector<std::string>& sequences, std::int32_t n, const SeqLengths& lengths, const char* source,
            const std::function<char(char)>& recode) {
    RequireLengths(sequences, n, lengths, source);
    // Each byte is mapped on its own, so source and target may be the same range. Bytes past
    // lengths[i] stay as they are.
    for (std::int32_t i = 0; i < n; ++i)
        std::transform(sequences[i].begin(), sequences[i].begin() + lengths[i], sequences[i].begin(), recode);
}

void DotsToFirstSeqOver(std::vector<std::string>& sequences, std::int32_t n, const SeqLengths& lengths,
                        const char* source) {
    RequireLengths(sequences, n, lengths, source);
    // The limit is the whole first sequence, not lengths[0], so a site past lengths[0] can still
    // supply a byte. The test has its own loop so that a refusal for a late sequence comes before
    // any dot is replaced.
    for (std::int32_t i = 1; i < n; ++i) {
        if (lengths[i] > static_cast<std::int64_t>(sequences[0].size()))
            Refuse(errnum::SubscriptOutOfRange, source,
                   "The first sequence is shorter than sequence " + std::to_string(i + 1) +
                   ", whose dots stand for its characters.");
    }
    for (std::int32_t i = 1; i < n; ++i)
        for (std::int32_t j = 0; j < lengths[i]; ++j)
            if (sequences[i][j] == '.') sequences[i][j] = sequences[0][j];
}

}  // namespace

void KeepPolymorphicSites(std::vector<std::string>& sequences, std::int32_t n, std::int32_t& length) {
    if (NeedsTwoSequences(n, "polymorphic")) return;
    FilterColumns(sequences, n, length, "KeepPolymorphicSites", [](const std::string& c) { return !AllSame(c); });
}

void KeepMonomorphicSites(std::vector<std::string>& sequences, std::int32_t n, std::int32_t& length) {
    if (NeedsTwoSequences(n, "monomorphic")) return;
    FilterColumns(sequences, n, length, "KeepMonomorphicSites", AllSame);
}

void DeleteThreePrimeSites(std::int32_t p, std::vector<std::string>& sequences, std::int32_t& length,
                           std::int32_t n) {
    // Both ends of the range are useful: p = length + 1 keeps every site and p = 1 empties the
    // sequences. With length 10 and p = 8, sites 1 to 7 stay.
    if (p < 1 || p > length + 1) RaiseError(errnum::InvalidCall, "DeleteThreePrimeSites");
    // Without this check, resize could lengthen a short sequence with zero bytes instead of
    // cutting it.
    RequireAligned(sequences, n, length, "DeleteThreePrimeSites");
    for (std::int32_t i = 0; i < n; ++i) sequences[i].resize(static_cast<std::size_t>(p) - 1);
    length = p - 1;
}

void DeleteMiddleSites(std::int32_t a, std::int32_t b, std::vector<std::string>& sequences, std::int32_t n,
                       std::int32_t& length) {
    if (a < 1 || a > b || b > length) RaiseError(errnum::InvalidCall, "DeleteMiddleSites");
    RequireAligned(sequences, n, length, "DeleteMiddleSites");
    for (std::int32_t i = 0; i < n; ++i) {
        // Bytes past length are dropped first, so that every sequence ends exactly at the new
        // length. With length 10, a = 3 and b = 5, the erase takes 3 bytes from index 2 and 7
        // remain.
        sequences[i].resize(static_cast<std::size_t>(length));
        sequences[i].erase(static_cast<std::size_t>(a) - 1, static_cast<std::size_t>(b - a + 1));
    }
    length -= b - a + 1;
}

void DeleteGappedSites(std::vector<std::string>& sequences, std::int32_t& length, std::int32_t n) {
    FilterColumns(sequences, n, length, "DeleteGappedSites",
                  [](const std::string& c) { return c.find('-') == std::string::npos; });
}

bool DeleteAllGapSites(std::vector<std::string>& sequences, std::int32_t& length, std::int32_t n) {
    FilterColumns(sequences, n, length, "DeleteAllGapSites",
                  [](const std::string& c) { return c.find_first_not_of('-') != std::string::npos; });
    // The result is the same whether or not columns were removed; a caller has to compare length
    // to find out.
    return true;
}

void DeleteUnresolvedNucSites(std::vector<std::string>& sequences, std::int32_t& length, std::int32_t n,
                              bool aligned, bool strict) {
    const auto unresolved = [strict](char c) { return strict ? !IsBase(c) : IsLenientUnresolved(c); };
    if (aligned) {
        FilterColumns(sequences, n, length, "DeleteUnresolvedNucSites",
                      [&](const std::string& c) { return std::none_of(c.begin(), c.end(), unresolved); });
        return;
    }
    RequireSequences(sequences, n, "DeleteUnresolvedNucSites");
    std::size_t longest = 0;
    // Sequences shrink independently here, so their sites no longer line up: results of 5 and 8
    // bytes give length 8. The incoming length is not read, and each sequence is filtered to its
    // end.
    for (std::int32_t i = 0; i < n; ++i) {
        std::erase_if(sequences[i], unresolved);
        longest = std::max(longest, sequences[i].size());
    }
    length = static_cast<std::int32_t>(longest);
}

void DotsToGaps(std::vector<std::string>& sequences, std::int32_t n, const SeqLengths& lengths) {
    Recode(sequences, n, lengths, "DotsToGaps", [](char c) { return c == '.' ? '-' : c; });
}

void DotsToFirstSeq(std::vector<std::string>& sequences, std::int32_t n, const SeqLengths& lengths) {
    DotsToFirstSeqOver(sequences, n, lengths, "DotsToFirstSeq");
}

void DotsToFirstSeqStr(std::vector<std::string>& sequences, std::int32_t n, std::int32_t L) {
    // The max keeps a negative n from turning into a huge vector size, so that the call reaches
    // RequireSequences and fails there.
    DotsToFirstSeqOver(sequences, n, SeqLengths(static_cast<std::size_t>(std::max(n, 0)), L), "DotsToFirstSeqStr");
}

void ReplaceTWithU(std::vector<std::string>& sequences, std::int32_t n, const SeqLengths& lengths) {
    Recode(sequences, n, lengths, "ReplaceTWithU", [](char c) { return c == 'T' ? 'U' : c; });
}

// Dots, T and lower case count as unresolved, so the answer depends on which recodings have
// already run.
bool HasUnresolvedNuc(const std::vector<std::string>& sequences, std::int32_t n, const SeqLengths& lengths) {
    RequireLengths(sequences, n, lengths, "HasUnresolvedNuc");
    for (std::int32_t i = 0; i < n; ++i)
        if (!std::all_of(sequences[i].begin(), sequences[i].begin() + lengths[i], IsResolvedOrGap)) return true;
    return false;
}

// The old bytes are lost, T and dots among them, so ReplaceTWithU and DotsToFirstSeq have to run
// first if those are to count as bases.
void UnresolvedToMissing(std::vector<std::string>& sequences, std::int32_t n, const SeqLengths& lengths) {
    Recode(sequences, n, lengths, "UnresolvedToMissing", [](char c) { return IsResolvedOrGap(c) ? c : '?'; });
}

// Narrower than UnresolvedToMissing: codes such as R, and also T and dots, are left alone.
void NXStarToMissing(std::vector<std::string>& sequences, std::int32_t n, const SeqLengths& lengths) {
    Recode(sequences, n, lengths, "NXStarToMissing",
           [](char c) { return c == '*' || c == 'N' || c == 'X' ? '?' : c; });
}

}  // namespace korvi::sequence
