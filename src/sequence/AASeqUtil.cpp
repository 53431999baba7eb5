/*
 * Counts residues, residue pairs and dipeptides, removes unresolved sites, fits codons to an
 * aligned protein, tells protein from nucleotide text and correlates amino-acid usage with
 * reference values. The functions keep no data between calls apart from one constant table. Most
 * counting goes through a class table or a tally of codes 0 to 90, and a character beyond that
 * range is refused. Several functions collect their results in local variables and hand them over
 * at the end, so that a refused character leaves the caller's counts as they were.
 */
#include "sequence/AASeqUtil.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/HostRequests.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "sequence/AAAlphabet.h"
#include "sequence/ReadingFrame.h"
#include "sequence/SiteWiseOps.h"
#include "sequence/Translate.h"
#include "stats/MathStat.h"

namespace korvi::sequence {

namespace {

// The stop sign "*" is not in this list and therefore counts as resolved.
bool IsUnresolvedAA(char c) { return c == '-' || c == '?' || c == 'B' || c == 'X' || c == 'Z'; }

// Tallies of every code 0..90 of a sequence; a code past 90 is refused.
std::array<std::int32_t, 91> TallyCodes(std::string_view sequence, const char* source) {
    std::array<std::int32_t, 91> tally{};
    for (char c : sequence) {
        // Through unsigned char a byte above 127 becomes a large number and is refused, rather
        // than a negative index.
        const auto code = static_cast<unsigned char>(c);
        if (code > 90) RefuseCodeByte(c, source);
        ++tally[code];
    }
    return tally;
}

// The comparison is exact, so even a tiny difference counts as spread.
bool AllEqual(const std::array<double, 20>& values) {
    return std::all_of(values.begin(), values.end(), [&](double v) { return v == values[0]; });
}

std::string DetailBlock(const std::string& name, const std::array<double, 20>& counts,
                        const std::array<double, 20>& reference, double index) {
    const std::string rule(33, '=');
    std::string block = "Output for sequence: " + name + kCrLf + "AA  ObsFreq         w" + kCrLf + rule + kCrLf;
    // Row k pairs letter k of the alphabetical order with counts[k] and reference[k]; both arrays
    // must follow that order.
    for (int k = 0; k < 20; ++k)
        block += std::string("  ") + kAAAlphabetical[k] + FormatNumFixed(counts[k], 10, 0) +
                 FormatNumFixed(reference[k], 10, 3) + kCrLf;
    return block + rule + kCrLf + "AAAI = " + FormatNumFixed(index, 6, 4) + kCrLf + kCrLf;
}

}  // namespace

// Gives three characters per amino-acid position, with "---" where the protein has a gap.
// SeqAlignNuc2AA supplies the reading frame, counted from 1.
std::string AlignCodonsToAA(std::string_view nucleotides, const std::string& name, std::string_view aminoAcids,
                            std::int32_t length, std::string& message, const std::array<char, 64>& AAByCodon) {
    if (length < 0 || static_cast<std::size_t>(length) > aminoAcids.size())
        RaiseError(errnum::SubscriptOutOfRange, "AlignCodonsToAA");
    const std::size_t frame = SeqAlignNuc2AA(nucleotides, name, aminoAcids, AAByCodon, message);
    std::string out(3 * static_cast<std::size_t>(length), '-');
    std::size_t codon = 0;
    for (std::int32_t i = 0; i < length; ++i) {
        if (aminoAcids[i] == '-') continue;
        // The codon number advances only at residues, not at gaps. In frame 2 the first codon
        // starts at offset 1 and the second at 4, even with gaps between them.
        const std::size_t from = frame - 1 + 3 * codon++;
        // Checked before the copy, since substr would quietly return fewer than three letters and
        // shift everything behind them.
        if (from + 3 > nucleotides.size())
            Refuse(errnum::SubscriptOutOfRange, "AlignCodonsToAA",
                   "The nucleotide sequence " + name + " ends before its aligned amino acids do.");
        out.replace(3 * static_cast<std::size_t>(i), 3, nucleotides.substr(from, 3));
    }
    return out;
}

// Adds to counts without clearing them, so the caller sets the starting values.
void CountAAFromCodons(const std::vector<std::string>& sequences, std::int32_t n,
                       std::array<std::int32_t, 20>& counts) {
    RequireSequences(sequences, n, "CountAAFromCodons");
    if (n == 0) return;
    const auto table = BuildAAIndexTable();
    // The first sequence sets the number of codons for all, so n == 0 must have returned before
    // this. Leftover letters after its last whole codon are ignored.
    const std::size_t codons = sequences[0].size() / 3;
    for (std::int32_t i = 0; i < n; ++i) {
        const std::string_view s = sequences[i];
        for (std::size_t p = 0; p < codons && 3 * p < s.size(); ++p) {
            const int k = ClassOfCode(table, TranslateCodon(s.substr(3 * p, 3)), "CountAAFromCodons");
            // Drops the stop sign (20) and everything unresolved (21), for which counts has no
            // slot.
            if (k < 20) ++counts[k];
        }
    }
}

void CountAATotals(const std::vector<std::string>& sequences, std::int32_t m, std::int32_t numSites,
                   std::array<double, 21>& counts) {
    // Unlike BuildAAIndexTable, this table puts every code other than the 20 amino acids, the stop
    // sign included, in class 20.
    static const auto table = LetterIndexTable<91>(kAAIndexOrder, 20);
    RequireSequences(sequences, m, "CountAATotals");
    // Collected apart and added at the end, so an error in a later sequence does not leave counts
    // half updated.
    std::array<double, 21> added{};
    for (std::int32_t i = 0; i < m; ++i) {
        if (static_cast<std::int64_t>(sequences[i].size()) < numSites)
            RaiseError(errnum::SubscriptOutOfRange, "CountAATotals");
        for (std::int32_t j = 0; j < numSites; ++j) ++added[ClassOfCode(table, sequences[i][j], "CountAATotals")];
    }
    for (int k = 0; k < 21; ++k) counts[k] += added[k];
}

// Unaligned sequences each lose their own unresolved codes, and length becomes the longest
// remainder. Aligned ones lose a whole column when any sequence is unresolved there: "AC-D" and
// "AXGD" both become "AD", with length 2.
void DeleteUnresolvedAASites(std::vector<std::string>& sequences, std::int32_t& length, std::int32_t n,
                             bool aligned) {
    RequireSequences(sequences, n, "DeleteUnresolvedAASites");
    if (!aligned) {
        std::size_t longest = 0;
        for (std::int32_t i = 0; i < n; ++i) {
            std::erase_if(sequences[i], IsUnresolvedAA);
            longest = std::max(longest, sequences[i].size());
        }
        length = static_cast<std::int32_t>(longest);
        return;
    }
    // All lengths are checked before the first change, so a refusal leaves the alignment intact.
    for (std::int32_t i = 0; i < n; ++i)
        if (static_cast<std::int64_t>(sequences[i].size()) < length)
            RaiseError(errnum::SubscriptOutOfRange, "DeleteUnresolvedAASites");
    std::size_t kept = 0;
    for (std::size_t j = 0; j < static_cast<std::size_t>(length); ++j) {
        bool resolved = true;
        for (std::int32_t i = 0; i < n && resolved; ++i) resolved = !IsUnresolvedAA(sequences[i][j]);
        if (!resolved) continue;
        // Moves the column forward in place. kept is at most j, so no unread column is
        // overwritten.
        for (std::int32_t i = 0; i < n; ++i) sequences[i][kept] = sequences[i][j];
        ++kept;
    }
    // This also cuts off whatever a sequence held beyond the old length.
    for (std::int32_t i = 0; i < n; ++i) sequences[i].resize(kept);
    length = static_cast<std::int32_t>(kept);
}

// Replaces pairs rather than adding to it. With the table of BuildAAIndexTable, "AR" against "AN"
// counts one at (0,0) and one at (1,2). Any tail of the second sequence is ignored.
void CountAAPairs(std::string_view first, std::string_view second, const std::array<std::uint8_t, 91>& table,
                  numeric::Matrix& pairs, bool only20) {
    // Classes run to 21, so the full count needs 22 rows and columns; with only20 the higher
    // classes are skipped below.
    const std::size_t need = only20 ? 20 : 22;
    if (second.size() < first.size() || pairs.rows() < need || pairs.cols() < need)
        RaiseError(errnum::SubscriptOutOfRange, "CountAAPairs");
    numeric::Matrix counts(pairs.rows(), pairs.cols());
    for (std::size_t i = 0; i < first.size(); ++i) {
        const int r = ClassOfCode(table, first[i], "CountAAPairs");
        const int c = ClassOfCode(table, second[i], "CountAAPairs");
        if (!only20 || (r < 20 && c < 20)) counts(r, c) += 1;
    }
    pairs = std::move(counts);
}

// counts[i] belongs to codes[i], and the size of counts decides how many codes are looked up.
void CountResidueCodes(std::string_view sequence, std::vector<std::int32_t>& counts, std::string_view codes,
                       bool add) {
    if (codes.size() < counts.size()) RaiseError(errnum::SubscriptOutOfRange, "CountResidueCodes");
    const auto tally = TallyCodes(sequence, "CountResidueCodes");
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const auto code = static_cast<unsigned char>(codes[i]);
        // TallyCodes refuses sequence characters past 90, so such a code cannot have occurred and
        // gets 0.
        const std::int32_t found = code <= 90 ? tally[code] : 0;
        counts[i] = add ? counts[i] + found : found;
    }
}

void CountAAAndDipeptides(std::string_view sequence, std::array<double, 22>& singles,
                          std::array<std::array<double, 21>, 21>& dipeptides,
                          const std::array<std::uint8_t, 91>& table, bool add) {
    // Classifying the whole sequence first means a refused character is met before the outputs are
    // cleared or changed.
    std::vector<std::uint8_t> classes(sequence.size());
    for (std::size_t i = 0; i < sequence.size(); ++i)
        classes[i] = ClassOfCode(table, sequence[i], "CountAAAndDipeptides");
    if (!add) {
        singles.fill(0.0);
        for (auto& row : dipeptides) row.fill(0.0);
    }
    for (std::size_t i = 0; i < classes.size(); ++i) {
        const int c1 = classes[i];
        // An unresolved residue goes to slot 21 and breaks the chain: "AR-N" yields the dipeptide
        // AR but not RN. The stop sign, class 20, does take part in dipeptides.
        if (c1 > 20) {
            singles[21] += 1;
            continue;
        }
        singles[c1] += 1;
        if (i + 1 < classes.size() && classes[i + 1] <= 20) dipeptides[c1][classes[i + 1]] += 1;
    }
}

// Looks for letters that are amino-acid but not nucleotide codes. Two different ones settle it, as
// E and L in "MKLE"; a single one, as in "ACGTE", leads to a question; none means not protein.
// Lower-case letters are not recognised.
bool IsProteinText(const std::vector<std::string>& texts) {
    std::string joined;
    for (std::size_t i = 0; i < texts.size(); ++i) joined += (i ? " " : "") + texts[i];
    std::string found;
    for (char letter : std::string("EFILPQ")) {
        if (joined.find(letter) != std::string::npos) found += letter;
        if (found.size() == 2) return true;
    }
    if (found.empty()) return false;
    InputBoxRequest ask;
    ask.title = "Input";
    ask.defaultText = "1";
    ask.prompt = "The sequences are likely proteins (e.g., containing " + found +
                 " which is an amino acid code but not a nucleotide code) but KORVI wants to be certain. Please "
                 "enter 1 for protein and 2 for nucleotide.";
    const auto answer = host().inputBox(ask);
    // No answer, or text that does not start with a number, counts as not protein.
    return answer && std::strtod(answer->c_str(), nullptr) == 1.0;
}

// The index of a sequence is the correlation of its 20 amino-acid counts with the reference
// values, which must be in alphabetical one-letter order.
void ComputeAAAI(const std::vector<std::string>& sequences, const std::vector<std::string>& names, std::int32_t n,
                 const std::array<double, 20>& reference, bool detail, std::string& report,
                 std::vector<double>& aaai, ProgressSink& progress) {
    if (n < 0 || static_cast<std::size_t>(n) > sequences.size() || static_cast<std::size_t>(n) > names.size())
        RaiseError(errnum::SubscriptOutOfRange, "ComputeAAAI");
    const std::vector<double> y(reference.begin(), reference.end());
    const bool referenceFlat = AllEqual(reference);
    // The indices and the text stay local until every sequence is done, so a refused character
    // leaves report and aaai unchanged.
    std::vector<double> index(static_cast<std::size_t>(n), 0.0);
    std::string text;
    progress.setRange(0, n);
    for (std::int32_t i = 0; i < n; ++i) {
        const auto tally = TallyCodes(sequences[i], "ComputeAAAI");
        std::array<double, 20> counts;
        // Gaps and other codes do not enter the counts, though the SeqLen column below includes
        // them.
        for (int k = 0; k < 20; ++k) counts[k] = tally[static_cast<unsigned char>(kAAAlphabetical[k])];
        // Without spread on either side the correlation has no value; the
        // index is 0 then, as for counts that do not co-vary at all.
        if (!referenceFlat && !AllEqual(counts))
            index[i] = stats::Correl(std::vector<double>(counts.begin(), counts.end()), y, 20);
        if (detail) text += DetailBlock(names[i], counts, reference, index[i]);
        progress.setValue(i);
    }
    // With detail on, the block already ends in the AAAI line, so a single sequence adds just a
    // line break. With n == 0 no text is added.
    if (n == 1) {
        text += (detail ? std::string() : "AAAI = " + FormatNumFixed(index[0], 6, 4)) + kCrLf;
    } else if (n > 1) {
        text += std::string("SeqName                 SeqLen       AAAI") + kCrLf + std::string(42, '-') + kCrLf;
        for (std::int32_t i = 0; i < n; ++i)
            text += PadFixed(names[i], 20, true) + FormatNumFixed(static_cast<double>(sequences[i].size()), 10, 0) +
                    FormatNumFixed(index[i], 10, 5) + kCrLf;
    }
    // The report is extended, while aaai is replaced.
    report += text;
    aaai = std::move(index);
    progress.setValue(0);
}

}  // namespace korvi::sequence
