/*
 * Computes codon-usage statistics from sequences and writes them as fixed-width text: reference
 * weights, RSCU, CAI, CAAI, site entropy, GC content by stop codon and codon counts at chosen
 * sites. Counts are held by codon index, with the bases ranked A, C, G, T or U. Tables ordered by
 * amino acid sort letters, names and a permutation together and read the counts through that
 * permutation. Letter arrays have an entry after the 64th, so a run of equal letters is closed by
 * comparing each place with the next. The reports count, derive values and then format them, with
 * cancellation tested per sequence in RSCU, CAI and CAAI.
 */
#include "analysis/codonusage/CodSeqUtil.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include "foundation/CancelRequest.h"
#include "foundation/CatchError.h"
#include "foundation/Host.h"
#include "foundation/HugePages.h"
#include "foundation/KoSortRank.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "sequence/CodonCount.h"
#include "sequence/GenCode.h"
#include "sequence/SeqBuffer.h"
#include "sequence/composition/NucFreq.h"
#include "numeric/PrintUtil.h"
#include "stats/MeanTests.h"
#include "stats/StatDescriptive.h"

namespace korvi::analysis::codonusage {

namespace {

constexpr double kLn2 = 0.693147180559945;
const std::string kRule33(33, '=');

double Log2(double x) { return std::log(x) / kLn2; }

// Maximum entropy of k codons; the published constants for 2 to 4.
double MaxEntropy(long k) {
    // k has to be at least 2 for a divisor: a single codon would give log2(1) = 0. WeighGroup
    // returns before this call in that case.
    switch (k) {
        case 2: return 1;
        case 3: return 1.584962501;
        case 4: return 2;
        default: return Log2(static_cast<double>(k));
    }
}

// T and U share code 3, so DNA and RNA spellings of a codon get the same index. Lower case and
// ambiguity letters give -1.
int BaseCode(char c) {
    switch (c) {
        case 'A': return 0;
        case 'C': return 1;
        case 'G': return 2;
        case 'T':
        case 'U': return 3;
        default: return -1;
    }
}

int CodonIndexOf(const std::string& codon) {
    if (codon.size() != 3) return -1;
    int index = 0;
    for (int k = 0; k < 3; ++k) {
        const int b = BaseCode(codon[static_cast<std::size_t>(k)]);
        if (b < 0) return -1;
        // Reads the codon as a three-digit number in base 4, so GCU is 2 x 16 + 1 x 4 + 3 = 39 and
        // the range is 0 to 63.
        index = index * 4 + b;
    }
    return index;
}

[[noreturn]] void RefuseBadRecord(const std::string& why) {
    korvi::Refuse(errnum::SubscriptOutOfRange, "CodSeqUtil",
                  "The reference table is not a table of the 64 codons: " + why);
}

// w and w2 of one group of codons (a family of 2 to 4 codons or one part of a
// larger family): w by the group's largest count, w2 from its evenness.
void WeighGroup(const std::vector<std::size_t>& members, const std::array<double, 64>& counts,
                std::array<double, 64>& w, std::array<double, 64>& w2) {
    const auto k = static_cast<long>(members.size());
    if (k == 0) return;
    // A lone codon gets w = 1, while its w2 keeps the caller's initial value, which is 0 in
    // ComputeRefWeights.
    if (k == 1) {
        w[members[0]] = 1;  // the only codon of its part: nothing to compare it with
        return;
    }
    std::vector<double> x;
    for (std::size_t m : members) x.push_back(counts[m]);
    // The counts have to be above zero, or the division by the largest would fail;
    // ComputeRefWeights ensures this by adding 1 to each.
    const double most = *std::max_element(x.begin(), x.end());
    // Runs from 0 for equal use towards 1 for one dominant codon. Counts 3 and 1 have an entropy
    // of 0.811 out of 1, so w2 is 0.189 for both codons, while w is 1 and 0.333.
    const double even = 1 - FamilyEntropy(x.data(), k) / MaxEntropy(k);
    for (std::size_t m : members) {
        w[m] = counts[m] / most;
        w2[m] = even;
    }
}

std::size_t LongestName(const std::vector<std::string>& names, long n) {
    std::size_t v = 0;
    for (long i = 0; i < n; ++i) v = std::max(v, TextWidth(names[static_cast<std::size_t>(i)]));
    return v;
}

// Rows of the codon tables ordered by amino-acid letter (stop codons first),
// in the order the keyed sort leaves within an amino acid.
struct LetterOrder {
    std::array<char, 64> letters{};
    CodonNames names{};
    std::array<int, 64> index{};
};

LetterOrder SortByLetter(const std::array<char, 64>& AAByCodon, const CodonNames& names) {
    LetterOrder order;
    order.letters = AAByCodon;
    order.names = names;
    std::iota(order.index.begin(), order.index.end(), 0);
    // The letters are the key; names and index move along, so index[row] tells which codon index
    // now stands in that row. Both bounds are inclusive.
    QuickSortKeyed2(order.letters, order.names, order.index, 0, 63);
    return order;
}

}  // namespace

// Returns the codon index of each record row. With 64 rows, no unknown codon and no duplicate, the
// result is a permutation of 0 to 63, which lets callers fill all 64 places of an output through
// it.
std::array<int, 64> RecordPlaces(const CodonNames& codons) {
    std::array<int, 64> place{};
    std::array<bool, 64> seen{};
    bool hasT = false, hasU = false;
    for (std::size_t i = 0; i < 64; ++i) {
        const std::string& c = codons[i];
        const int x = CodonIndexOf(c);
        if (x < 0) RefuseBadRecord("\"" + c + "\" is not a codon.");
        if (seen[static_cast<std::size_t>(x)]) RefuseBadRecord(c + " appears twice.");
        seen[static_cast<std::size_t>(x)] = true;
        // find returns a huge value when the letter is absent, so a result below 3 means that it
        // was found.
        hasT = hasT || c.find('T') < 3;
        hasU = hasU || c.find('U') < 3;
        place[i] = x;
    }
    // The duplicate test cannot see a mix by itself: TTT with UUU would clash on one index, but
    // TTT with UUC would pass.
    if (hasT && hasU) RefuseBadRecord("the codons mix T and U.");
    return place;
}

// Shannon entropy in bits, written as log2 S - (sum of x log2 x) / S so that no proportions are
// needed. Counts 2 and 2 give 2 - 4 / 4 = 1. The entries must be positive, because 0 x log2(0) is
// not a number.
double FamilyEntropy(const double* x, long k) {
    if (k < 2) return 0;
    double S = 0, sum = 0;
    for (long j = 0; j < k; ++j) {
        S += x[j];
        sum += x[j] * Log2(x[j]);
    }
    return Log2(S) - sum / S;
}

void ComputeRefWeights(const CodonNames& codons, std::array<double, 64>& counts, const CodonLetters& letters,
                       CodonValues& w, CodonValues& w2) {
    // Also validates the codon names before anything is written, so a refused record leaves
    // counts, w and w2 unchanged.
    const std::array<int, 64> place = RecordPlaces(codons);
    std::array<double, 64> wRecord{}, w2Record{};
    // Written as !(c >= 0) rather than c < 0 so that a value that is not a number is refused too.
    if (std::any_of(counts.begin(), counts.end(), [](double c) { return !(c >= 0); }))
        RefuseBadRecord("a count is negative.");
    // The added 1 keeps unseen codons from giving a zero maximum or the logarithm of zero. It is
    // made in the caller's array, which holds the raised counts afterwards, so a second call on it
    // would add 1 again.
    for (double& c : counts) c += 1;
    std::size_t first = 0;
    for (std::size_t i = 0; i < 64; ++i) {
        // Codons of one amino acid must stand together in the record, and the entry after the last
        // letter must differ from it, or the last family would never be closed.
        if (letters[i + 1] == letters[i]) continue;
        const std::size_t n = i - first + 1;
        // Stop codons and amino acids with a single codon are left out, so their w and w2 are 0 in
        // the result.
        if (letters[i] != '*' && n > 1) {
            std::vector<std::size_t> part1, part2;
            // A family of more than four codons is weighed in two parts by first letter. For
            // leucine, UUA and UUG form one part and the four CU codons the other, so each part
            // has its own largest count.
            for (std::size_t k = first; k <= i; ++k)
                (n <= 4 || codons[k][0] == codons[first][0] ? part1 : part2).push_back(k);
            WeighGroup(part1, counts, wRecord, w2Record);
            WeighGroup(part2, counts, wRecord, w2Record);
        }
        first = i + 1;
    }
    // Moves the weights from record order to codon-index order, the order in which AddCodonCounts
    // delivers the counts of a sequence.
    for (std::size_t i = 0; i < 64; ++i) {
        w[static_cast<std::size_t>(place[i])] = wRecord[i];
        w2[static_cast<std::size_t>(place[i])] = w2Record[i];
    }
}

// Totals follow the order in which amino acids appear in the record, with stop codons passed over.
// An amino acid whose codons are not adjacent would take more than one place.
std::array<double, 20> ComputeAATotals(const CodonLetters& letters, const std::array<double, 64>& counts) {
    std::array<double, 20> total{};
    std::size_t j = 0;
    for (std::size_t i = 0; i < 64; ++i) {
        if (letters[i] == '*') continue;
        // After the twentieth amino acid j is 20, which is harmless if only stop codons follow;
        // another amino-acid codon is refused before it could write past the array.
        if (j >= total.size())
            korvi::Refuse(errnum::SubscriptOutOfRange, "ComputeAATotals",
                          "The reference table holds more than 20 amino acids.");
        total[j] += counts[i];
        if (letters[i + 1] != letters[i]) ++j;
    }
    return total;
}

void RecordByCodonIndex(const CodonNames& codons, const std::array<double, 64>& counts, const CodonLetters& letters,
                        CodonNames& namesOut, CodonLetters& lettersOut, CodonValues& countsOut) {
    const std::array<int, 64> place = RecordPlaces(codons);
    namesOut = sequence::CodonTexts();
    // Besides clearing the 64 places, this leaves 0 in the entry after them, which ends the last
    // run of letters wherever runs are compared.
    lettersOut.fill(0);
    for (std::size_t i = 0; i < 64; ++i) {
        const auto x = static_cast<std::size_t>(place[i]);
        lettersOut[x] = letters[i];
        countsOut[x] = counts[i];
    }
}

// ---- RSCU ---------------------------------------------------------------------

namespace {

// Calls `family(first, last, total)` for each run of codons that share a
// letter, in order.
template <class Family>
void ForEachFamily(const CodonValues& counts, const CodonLetters& letters, Family family) {
    std::size_t first = 0;
    double S = 0;
    for (std::size_t j = 0; j < 64; ++j) {
        S += counts[j];
        // The family goes on while the next letter is the same. At j = 63 the comparison is with
        // the extra entry, which must hold something other than a codon's letter. The bounds
        // handed on are both inclusive.
        if (letters[j] == letters[j + 1]) continue;
        family(first, j, S);
        S = 0;
        first = j + 1;
    }
}

// The order of the RSCU table: by letter, and the codons of a six-codon
// family that was seen by name.
void SortIntoTableOrder(CodonNames& names, CodonValues& counts, CodonLetters& letters) {
    QuickSortKeyed2(letters, names, counts, 0, 63);
    ForEachFamily(counts, letters, [&](std::size_t first, std::size_t last, double S) {
        // Only families with a nonzero total are sorted by name; an unseen one keeps the order the
        // first sort left. The row order thus depends on the counts, which is why TableOrders
        // keeps one order per pattern of seen families.
        if (S != 0 && last - first + 1 == 6)
            QuickSortKeyed2(names, letters, counts, static_cast<long>(first), static_cast<long>(last));
    });
}

// RSCU of codons in the table's order. A six-codon family is a two-codon
// and a four-codon part, each on its own count; the two-codon part is the
// pair whose first letter the others lack.
void RSCUInTableOrder(const CodonNames& names, const CodonValues& counts, const CodonLetters& letters,
                      CodonValues& RSCU) {
    ForEachFamily(counts, letters, [&](std::size_t first, std::size_t last, double S) {
        const std::size_t n = last - first + 1;
        // An unseen family gets 0 throughout instead of a division by zero. Stop codons are not
        // singled out here and are treated as a family like the others.
        if (S == 0) {
            for (std::size_t k = first; k <= last; ++k) RSCU[k] = 0;
        } else if (n == 6) {
            // Sorted by name, the pair stands at one end of the six. In AGC, AGU, UCA to UCU the
            // first and third codons differ in their first letter, so the pair leads; in CUA to
            // CUU, UUA, UUG they agree and the pair is at first + 4.
            const bool twoFirst = names[first][0] != names[first + 2][0];
            const std::size_t twoStart = twoFirst ? first : first + 4;
            const double S2 = counts[twoStart] + counts[twoStart + 1];
            const double S4 = S - S2;
            for (std::size_t k = first; k <= last; ++k) {
                const bool inTwo = k >= twoStart && k < twoStart + 2;
                const double total = inTwo ? S2 : S4;
                // Observed count over the mean count of its part: 30 and 10 in the pair give 2 x
                // 30 / 40 = 1.5 and 0.5. A part without counts gets 0 even when the other part was
                // seen.
                RSCU[k] = total == 0 ? 0 : (inTwo ? 2 : 4) * counts[k] / total;
            }
        } else {
            // The values of a family average 1: counts 10, 20, 30 and 40 give 0.4, 0.8, 1.2 and
            // 1.6.
            for (std::size_t k = first; k <= last; ++k) RSCU[k] = static_cast<double>(n) * counts[k] / S;
        }
    });
}

}  // namespace

// Sorts the caller's names, counts and letters in place, and RSCU is filled in that same table
// order, not by codon index. sOut is left alone when bPrint is false.
void ComputeRSCU(CodonNames& names, CodonValues& counts, CodonLetters& letters, CodonValues& RSCU, bool bPrint,
                 std::string& sOut) {
    SortIntoTableOrder(names, counts, letters);
    RSCUInTableOrder(names, counts, letters, RSCU);
    if (!bPrint) return;
    sOut = "Codon  AA   ObsFreq      RSCU" + kCrLf + kRule33 + kCrLf;
    for (std::size_t k = 0; k < 64; ++k) {
        sOut += "  " + names[k] + "   " + letters[k];
        AppendNumFixed(sOut, counts[k], 10, 0);
        AppendNumFixed(sOut, RSCU[k], 10, 3);
        sOut += kCrLf;
    }
    sOut += kRule33 + kCrLf;
}

namespace {

// Unsorted starting arrays for a table. The braces zero the letters, and since only 64 are copied
// in, the extra last entry stays 0 and closes the last family.
struct RSCUInputs {
    CodonNames names = sequence::CodonTexts();
    CodonLetters letters{};
    explicit RSCUInputs(const std::array<char, 64>& AAByCodon) {
        std::copy(AAByCodon.begin(), AAByCodon.end(), letters.begin());
    }
};

// A table order and the codon (by index) at each of its places.
struct TableOrder {
    RSCUInputs in;
    std::array<int, 64> codon{};
};

// The table's order depends on the letters, and on which six-codon families
// were seen: it is worked out once for each such case, not for every row.
class TableOrders {
public:
    // Numbers the letters that have exactly six codons in the order they first appear. In the
    // standard code arginine, serine and leucine become 0, 1 and 2, because AGA, AGC and CUA have
    // the lowest indices of their families.
    explicit TableOrders(const std::array<char, 64>& AAByCodon) : AAByCodon_(AAByCodon) {
        std::array<int, 256> size{};
        for (const char c : AAByCodon) ++size[static_cast<unsigned char>(c)];
        std::array<int, 256> family{};
        family.fill(-1);
        sixFold_.fill(-1);
        int families = 0;
        for (std::size_t x = 0; x < 64; ++x) {
            const auto c = static_cast<unsigned char>(AAByCodon[x]);
            if (size[c] != 6) continue;
            if (family[c] < 0) family[c] = families++;
            sixFold_[x] = family[c];
        }
    }

    // The order of a row of these counts (by codon index).
    const TableOrder& of(const CodonValues& counts) {
        std::array<double, 11> totals{};  // 64 codons make at most ten families of six
        for (std::size_t x = 0; x < 64; ++x)
            if (sixFold_[x] >= 0) totals[static_cast<std::size_t>(sixFold_[x])] += counts[x];
        // One bit per six-codon family with a nonzero total. If only families 0 and 2 were seen,
        // the key is binary 101, or 5, and rows with that key share one order.
        unsigned seen = 0;
        for (std::size_t f = 0; f < totals.size(); ++f)
            if (totals[f] != 0) seen |= 1U << f;
        auto found = orders_.find(seen);
        if (found == orders_.end()) {
            TableOrder order{RSCUInputs(AAByCodon_), {}};
            // A copy is sorted because the caller still needs its counts by codon index. The
            // amounts do not affect the stored order, only which six-codon families are zero.
            CodonValues sorted = counts;
            SortIntoTableOrder(order.in.names, sorted, order.in.letters);
            // Recovers from each sorted name the index at which its count is found, so later rows
            // need no sorting.
            for (std::size_t k = 0; k < 64; ++k) order.codon[k] = CodonIndexOf(order.in.names[k]);
            found = orders_.emplace(seen, std::move(order)).first;
        }
        // The reference stays good while further orders are added, because inserting into a
        // std::map does not move its elements. ReportRSCU relies on this when it keeps a pointer
        // to the last order.
        return found->second;
    }

private:
    // Held by reference, so the caller's letter table must live as long as this object.
    const std::array<char, 64>& AAByCodon_;
    std::array<int, 64> sixFold_{};  // the codon's six-codon family, or -1
    std::map<unsigned, TableOrder> orders_;
};

// The 64 fields of a row of a wide table and its CR LF.
constexpr std::size_t kWideRowFields = 64 * 8 + 2;

// One row of a wide table: the name, then the 64 fields, then CR LF.
template <class Field>
void AppendWideRow(std::string& table, std::size_t width, const std::string& name, Field field) {
    table += PadFixed(name, static_cast<int>(width), true);
    for (std::size_t k = 0; k < 64; ++k) field(table, k);
    table += kCrLf;
}

}  // namespace

void ReportRSCU(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName, long lNumSeq,
                const std::array<char, 64>& AAByCodon, bool bDetailedOut, std::string& sOut) {
    CodonValues RSCU{};
    if (!bDetailedOut) {
        // The short form adds the codons of all sequences into one set of counts and prints a
        // single table.
        RSCUInputs in(AAByCodon);
        std::array<double, 64> counts{};
        for (long i = 0; i < lNumSeq; ++i) {
            ThrowIfCancelled("ReportRSCU");
            sequence::AddCodonCounts(sSeq[static_cast<std::size_t>(i)], counts, true);
        }
        ComputeRSCU(in.names, counts, in.letters, RSCU, true, sOut);
        return;
    }
    const std::size_t longest = LongestName(sSeqName, lNumSeq);
    // Leaves at least one blank after the longest name and never goes below 8: a longest name of 7
    // gives 8, one of 12 gives 13.
    const std::size_t width = longest >= 8 ? longest + 1 : 8;
    // Each table is written once, row after row, in a string of its final
    // size (names of several bytes a letter make rows longer than width +
    // 514 bytes; the estimate counts every byte of a name as a blank's room).
    std::size_t tableBytes = width + kWideRowFields;  // the Pooled row
    for (long i = 0; i < lNumSeq; ++i)
        tableBytes += width + sSeqName[static_cast<std::size_t>(i)].size() + kWideRowFields;
    const std::string title = "Codon frequencies and RSCU are tabulated separately below:" + kCrLf + kCrLf;
    // The header names the codons in the order of the last table row, so it
    // is written over its room once the rows are done.
    const std::size_t headerBytes = 2 * (width + 64 * 8 + 2);
    std::string report, rscuTable;
    // The header is counted twice because it is repeated before the RSCU table, and the 4 bytes
    // are the two line ends between the tables.
    report.reserve(title.size() + 2 * headerBytes + 4 + 2 * tableBytes);
    rscuTable.reserve(tableBytes);
    AskForHugePages(report.data(), report.capacity());
    AskForHugePages(rscuTable.data(), rscuTable.capacity());
    report += title;
    report.append(headerBytes, ' ');
    std::array<double, 64> pooled{};
    TableOrders orders(AAByCodon);
    const RSCUInputs unsorted(AAByCodon);
    // Stands in for the header when there are no sequences and so no row has set an order.
    const RSCUInputs* last = &unsorted;
    // Writes one row to each table. It reads the shared RSCU array, so RSCUInTableOrder must have
    // run on the same counts first, as appendRow does.
    const auto appendRows = [&](const std::string& name, const CodonValues& counts) {
        AppendWideRow(report, width, name, [&](std::string& line, std::size_t k) {
            AppendNumFixed(line, counts[k], 8, 0);
        });
        AppendWideRow(rscuTable, width, name, [&](std::string& line, std::size_t k) {
            AppendNumFixed(line, RSCU[k], 8, 5);
        });
    };
    // A row of counts by codon index, in its table order.
    const auto appendRow = [&](const std::string& name, const CodonValues& counts) {
        const TableOrder& order = orders.of(counts);
        CodonValues sorted;
        for (std::size_t k = 0; k < 64; ++k) sorted[k] = counts[static_cast<std::size_t>(order.codon[k])];
        RSCUInTableOrder(order.in.names, sorted, order.in.letters, RSCU);
        appendRows(name, sorted);
        // Points into orders, which therefore has to stay alive until the header is built below.
        last = &order.in;
    };
    for (long i = 0; i < lNumSeq; ++i) {
        ThrowIfCancelled("ReportRSCU");
        // Fresh counts for each sequence; adding them to pooled avoids a second pass over the
        // sequences.
        std::array<double, 64> counts{};
        sequence::AddCodonCounts(sSeq[static_cast<std::size_t>(i)], counts, false);
        for (std::size_t k = 0; k < 64; ++k) pooled[k] += counts[k];
        appendRow(sSeqName[static_cast<std::size_t>(i)], counts);
    }
    if (lNumSeq > 1) {
        appendRow("Pooled", pooled);
    } else {
        // A single sequence has no Pooled row; the tables have always kept
        // its room, blank.
        report.append(width + 514, ' ');
        rscuTable.append(width + 514, ' ');
    }
    std::string header = PadFixed("SeqName", static_cast<int>(width), true);
    for (std::size_t k = 0; k < 64; ++k) header += PadFixed(last->names[k], 8, false);
    header += kCrLf + std::string(width, ' ');
    for (std::size_t k = 0; k < 64; ++k) header += PadFixed(std::string(1, last->letters[k]), 8, false);
    header += kCrLf;
    // The header is exactly as long as the blanks it replaces, so the rows behind it do not have
    // to move.
    report.replace(title.size(), headerBytes, header);
    report += kCrLf;
    report += kCrLf;
    report += header;
    report += rscuTable;
    sOut = std::move(report);
}

// ---- CAI ----------------------------------------------------------------------

namespace {

// Holds a reference and a pointer to the caller's arrays, so it is meant to last no longer than
// the call it is built for.
struct CAIInputs {
    const CodonValues& w;
    const CodonValues* w2;  // the weighted form; null for CAI and CAI2
};

struct CAIResult {
    double CAI = 0, CAI2 = 0;
    bool sufficient = false;
};

// CAI is the geometric mean of w over the counted codons, and CAI2 the arithmetic mean. For counts
// 3 and 1 with w of 1 and 0.25, CAI is exp(ln(0.25) / 4) = 0.707 and CAI2 is 3.25 / 4 = 0.8125.
CAIResult CAIOfCounts(const std::array<double, 64>& x, const CAIInputs& in, const std::array<int, 64>& familySize) {
    double N1 = 0, L = 0, N2 = 0, T = 0;
    for (std::size_t k = 0; k < 64; ++k) {
        // Codons that have no synonym say nothing about preference and are skipped.
        if (familySize[k] < 2) continue;
        const double weight = in.w2 ? (*in.w2)[k] : 1;
        // The logarithm of 0 has to be kept out of L. Codons with w = 0 still enter N2, so they
        // lower CAI2 but leave CAI unchanged.
        if (in.w[k] > 0) {
            N1 += x[k] * weight;
            L += x[k] * std::log(in.w[k]) * weight;
        }
        N2 += x[k];
        T += x[k] * in.w[k];
    }
    CAIResult r;
    // Nothing to average, so both values stay 0 and sufficient stays false. In the weighted form
    // this also happens when the codons present all have a weight of 0. A nonzero N1 implies a
    // nonzero N2.
    if (N1 == 0) return r;
    r.sufficient = true;
    r.CAI = std::exp(L / N1);
    r.CAI2 = T / N2;
    return r;
}

std::array<int, 64> FamilySizes(const std::array<char, 64>& AAByCodon) {
    std::array<int, 64> size{};
    for (std::size_t k = 0; k < 64; ++k)
        size[k] = static_cast<int>(std::count(AAByCodon.begin(), AAByCodon.end(), AAByCodon[k]));
    return size;
}

// The codon and letter that open each row of a detailed block.
std::array<std::string, 64> RowStarts(const LetterOrder& order) {
    // These texts are the same for each sequence, so they are built once and reused in the
    // detailed blocks.
    std::array<std::string, 64> starts;
    for (std::size_t row = 0; row < 64; ++row) starts[row] = "  " + order.names[row] + "   " + order.letters[row];
    return starts;
}

void AppendCAIDetail(std::string& sOut, const std::string& name, const std::array<double, 64>& x,
                     const CAIInputs& in, const LetterOrder& order, const std::array<std::string, 64>& starts,
                     const CAIResult& r) {
    sOut += "Output for sequence: ";
    sOut += name;
    sOut += kCrLf + "Codon  AA   ObsFreq         w" + kCrLf + kRule33 + kCrLf;
    for (std::size_t row = 0; row < 64; ++row) {
        // Rows are in amino-acid order while x and w are by codon index; order.index leads from
        // one to the other.
        const auto k = static_cast<std::size_t>(order.index[row]);
        sOut += starts[row];
        AppendNumFixed(sOut, x[k], 10, 0);
        AppendNumFixed(sOut, in.w[k], 10, 3);
        sOut += kCrLf;
    }
    sOut += kRule33 + kCrLf + "CAI = " + FormatNumFixed(r.CAI, 6, 4) + kCrLf + kCrLf;
    if (!in.w2) sOut += "CAI2 = " + FormatNumFixed(r.CAI2, 6, 4) + kCrLf + kCrLf;
}

// Common body of ReportCAI and ReportCAIBySeq. Whether in.w2 is null decides the weighting and
// whether the CAI2 column is printed. The text is appended to sOut, so earlier contents stay.
void ReportCAIForms(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName, long lNumSeq,
                    const CAIInputs& in, bool bDetailedOut, std::string& sOut, std::vector<double>& CAI,
                    ProgressSink& progress) {
    const sequence::GenCodeTable& code = sequence::tGenCode();
    const std::array<int, 64> familySize = FamilySizes(code.AAByCodon);
    const LetterOrder order = SortByLetter(code.AAByCodon, code.SortedCodon);
    const std::array<std::string, 64> starts = RowStarts(order);
    const auto n = static_cast<std::size_t>(lNumSeq);
    // An estimate that saves reallocations: a table row takes 9 + 10 + 10 characters and a line
    // end, 31 in all, and the 200 cover title and result lines.
    if (bDetailedOut) sOut.reserve(sOut.size() + n * (64 * 33 + 200));
    CAI.assign(n, 0);
    std::vector<double> CAI2(n, 0);
    std::string insufficient;
    long numInsufficient = 0;
    progress.setRange(0, static_cast<double>(lNumSeq));
    for (std::size_t i = 0; i < n; ++i) {
        ThrowIfCancelled(in.w2 ? "ReportCAIBySeq" : "ReportCAI");
        std::array<double, 64> x{};
        sequence::AddCodonCounts(sSeq[i], x, false);
        const CAIResult r = CAIOfCounts(x, in, familySize);
        CAI[i] = r.CAI;
        CAI2[i] = r.CAI2;
        // Such a sequence keeps a value of 0, is listed by name at the end and still counts in the
        // mean and the deviation.
        if (!r.sufficient) {
            insufficient += sSeqName[i] + kCrLf;
            ++numInsufficient;
        }
        if (bDetailedOut) AppendCAIDetail(sOut, sSeqName[i], x, in, order, starts, r);
        progress.setValue(static_cast<double>(i));
    }
    progress.setValue(0);

    const auto v = static_cast<int>(LongestName(sSeqName, lNumSeq));
    const int valueColumns = in.w2 ? 1 : 2;
    // The rule is as wide as the table: the name column, 10 for the length and 10 per value. Names
    // of 12 give 42 with CAI2 and 32 without it.
    const std::string rule(static_cast<std::size_t>(v + 10 + 10 * valueColumns), '-');
    // A single sequence gets no table, and its value is printed here only when the detailed block
    // has not already shown it.
    if (n == 1) {
        if (!bDetailedOut) sOut += "CAI = " + FormatNumFixed(CAI[0], 6, 4);
        sOut += kCrLf;
    } else {
        sOut += PadFixed("SeqName", v, true) + (in.w2 ? "    SeqLen       CAI" : "    SeqLen       CAI      CAI2") +
                kCrLf + rule + kCrLf;
        for (std::size_t i = 0; i < n; ++i) {
            sOut += PadFixed(sSeqName[i], v, true);
            AppendNumFixed(sOut, static_cast<double>(sSeq[i].size()), 10, 0);
            AppendNumFixed(sOut, CAI[i], 10, 5);
            if (!in.w2) AppendNumFixed(sOut, CAI2[i], 10, 5);
            sOut += kCrLf;
            progress.setValue(static_cast<double>(i));
        }
        progress.setValue(0);
        sOut += rule + kCrLf;
    }
    const int count = static_cast<int>(n);
    double mean = 0, sd = 0, mean2 = 0, sd2 = 0;
    stats::MeanStdDev(CAI, count, mean, sd);
    stats::MeanStdDev(CAI2, count, mean2, sd2);
    // The label fills the name and length columns, so the mean stands under the CAI values.
    sOut += PadFixed("Mean", v + 10, true) + FormatNumFixed(mean, 10, 5);
    if (!in.w2) sOut += FormatNumFixed(mean2, 10, 5);
    sOut += kCrLf + PadFixed("STD", v + 10, true) + FormatNumFixed(sd, 10, 5);
    if (!in.w2) sOut += FormatNumFixed(sd2, 10, 5);
    sOut += kCrLf;
    if (numInsufficient > 0)
        sOut += "The following sequences do not contain sufficient information for computing CAI:" + kCrLf +
                insufficient;
}

}  // namespace

void ReportCAI(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName, long lNumSeq,
               const CodonValues& wSortedByCod, bool bDetailedOut, std::string& sOut, std::vector<double>& CAI,
               ProgressSink& progress) {
    ReportCAIForms(sSeq, sSeqName, lNumSeq, {wSortedByCod, nullptr}, bDetailedOut, sOut, CAI, progress);
}

void ReportCAIBySeq(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName, long lNumSeq,
                    const CodonValues& wSortedByCod, const CodonValues& w2, bool bDetailedOut, std::string& sOut,
                    std::vector<double>& CAI, ProgressSink& progress) {
    ReportCAIForms(sSeq, sSeqName, lNumSeq, {wSortedByCod, &w2}, bDetailedOut, sOut, CAI, progress);
}

// ---- CAAI ---------------------------------------------------------------------

void FamilyChiSquare(double ObsA, double ObsB, double RefA, double RefB, double& chi, double& S, double& N) {
    const double n = ObsA + ObsB;
    // An absent family leaves S and N as they are, so it does not pull the index towards 0.
    if (n == 0) {
        chi = 0;
        return;
    }
    // Positive when the sequence prefers the same class as the reference, negative when it prefers
    // the other, and 0 when either of them is balanced.
    const double lean = (ObsA - ObsB) * (RefA - RefB);
    const double sign = lean > 0 ? 1 : lean < 0 ? -1 : 0;
    // Signed chi-square against equal use of the two classes. Counts 8 and 2 give 36 / 10 = 3.6,
    // or -3.6 if the reference leans the other way. Its size cannot exceed n, so S / N stays
    // between -1 and 1.
    chi = sign * (ObsA - ObsB) * (ObsA - ObsB) / n;
    S += chi;
    // n is added even when the sign is 0, so a family that is balanced in the reference still
    // dilutes the index.
    N += n;
}

namespace {

// One class pair: the sorted positions of its two classes.
struct ClassPair {
    // These are rows of the sorted table, not codon indices; Sum translates them through index.
    std::vector<std::size_t> A, B;
};

bool EndsInPyrimidine(const std::string& codon) {
    const char c = codon[2];
    return c == 'U' || c == 'T' || c == 'C';
}

void SplitByThird(const std::vector<std::size_t>& members, const CodonNames& names, std::vector<ClassPair>& pairs) {
    ClassPair p;
    for (std::size_t m : members) (EndsInPyrimidine(names[m]) ? p.A : p.B).push_back(m);
    pairs.push_back(p);
}

// Turns the codons at sorted places s to i, both included, into class pairs. A single codon has
// nothing to be compared with and adds none.
void AddFamilyPairs(std::size_t s, std::size_t i, const CodonNames& names, std::vector<ClassPair>& pairs) {
    const std::size_t m = i - s + 1;
    if (m == 1) return;
    std::vector<std::size_t> all(m);
    std::iota(all.begin(), all.end(), s);
    // With two codons each one is its own class, whatever their third letters are.
    if (m == 2) {
        pairs.push_back({{s}, {i}});
    } else if (m <= 4) {
        // Three or four codons are split into those ending in a pyrimidine and the rest: for
        // isoleucine AUU and AUC stand against AUA.
        SplitByThird(all, names, pairs);
    } else {
        // Larger families are divided by first letter, and the part that does not start the family
        // goes to other. In both branches the two-codon part is listed before the larger one.
        std::vector<std::size_t> same, other;
        for (std::size_t k : all) (names[k][0] == names[s][0] ? same : other).push_back(k);
        if (same.size() == 2) {
            pairs.push_back({{same[0]}, {same[1]}});
            SplitByThird(other, names, pairs);
        } else {
            // If other is empty the pair stays empty too; its sums are 0, so FamilyChiSquare adds
            // nothing for it. If other holds more than two codons, its first and last are
            // compared.
            ClassPair first;
            if (!other.empty()) first.A = {other.front()};
            if (other.size() > 1) first.B = {other.back()};
            pairs.push_back(first);
            SplitByThird(same, names, pairs);
        }
    }
}

double Sum(const std::vector<std::size_t>& members, const std::array<int, 64>& index, const CodonValues& values) {
    double total = 0;
    for (std::size_t m : members) total += values[static_cast<std::size_t>(index[m])];
    return total;
}

std::string OrNA(double value, int width, int decimals) {
    return std::isnan(value) ? PadFixed("n/a", width, false) : FormatNumFixed(value, width, decimals);
}

}  // namespace

void ReportCAAI(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName, long lNumSeq,
                const CodonNames& names, const CodonLetters& letters, const CodonValues& reference,
                bool bDetailedOut, std::string& sOut, std::vector<double>& CAAI, ProgressSink& progress) {
    // The class pairs of the reference, on sorted copies; the counts of every
    // sequence are then read through the same order.
    CodonLetters sortedLetters = letters;
    CodonNames sortedNames = names;
    std::array<int, 64> index{};
    std::iota(index.begin(), index.end(), 0);
    QuickSortKeyed2(sortedLetters, sortedNames, index, 0, 63);
    std::vector<ClassPair> pairs;
    std::size_t s = 0;
    for (std::size_t i = 0; i < 64; ++i) {
        // Moving s past each stop codon keeps the first amino-acid family from starting inside the
        // stop codons, which sort ahead of the letters.
        if (sortedLetters[i] == '*') {
            s = i + 1;
        } else if (sortedLetters[i] != sortedLetters[i + 1]) {
            AddFamilyPairs(s, i, sortedNames, pairs);
            s = i + 1;
        }
    }
    // The codons shown in the detailed table: those that belong to a pair, in table order within
    // each pair. Amino acids with one codon and stop codons do not appear.
    std::vector<std::size_t> tableRows;
    for (const ClassPair& p : pairs) {
        std::vector<std::size_t> members = p.A;
        members.insert(members.end(), p.B.begin(), p.B.end());
        std::sort(members.begin(), members.end());
        tableRows.insert(tableRows.end(), members.begin(), members.end());
    }

    const auto n = static_cast<std::size_t>(lNumSeq);
    // NAN marks a sequence without any codon in a pair. OrNA prints it as n/a, and it takes no
    // part in the smallest and largest values.
    CAAI.assign(n, NAN);
    double smallest = INFINITY, largest = -INFINITY;
    progress.setRange(0, static_cast<double>(lNumSeq));
    for (std::size_t q = 0; q < n; ++q) {
        ThrowIfCancelled("ReportCAAI");
        CodonValues x{};
        sequence::AddCodonCounts(sSeq[q], x, false);
        double S = 0, N = 0;
        std::vector<std::array<double, 3>> chiRows;
        for (const ClassPair& p : pairs) {
            const double ObsA = Sum(p.A, index, x), ObsB = Sum(p.B, index, x);
            double chi = 0;
            FamilyChiSquare(ObsA, ObsB, Sum(p.A, index, reference), Sum(p.B, index, reference), chi, S, N);
            chiRows.push_back({ObsA, ObsB, chi});
        }
        if (N > 0) {
            // Chi-square per codon, so long and short sequences can be compared.
            CAAI[q] = S / N;
            smallest = std::min(smallest, CAAI[q]);
            largest = std::max(largest, CAAI[q]);
        }
        if (bDetailedOut) {
            const std::string rule36(36, '=');
            sOut += "Output for sequence: " + sSeqName[q] + kCrLf + "Table 1. Codon families used to compute CAAI" +
                    kCrLf + rule36 + kCrLf + "Codon  RefAA RefCodFreq   ObsFreq" + kCrLf + std::string(36, '-') + kCrLf;
            for (std::size_t r : tableRows) {
                const auto k = static_cast<std::size_t>(index[r]);
                sOut += "  " + sortedNames[r] + "      " + sortedLetters[r];
                AppendNumFixed(sOut, reference[k], 11, 0);
                AppendNumFixed(sOut, x[k], 10, 0);
                sOut += kCrLf;
            }
            sOut += rule36 + kCrLf + kCrLf + "Table 2. Chi-square values in each codon used codon family." + kCrLf +
                    kRule33 + kCrLf + "Family   Num1   Num2         Chi" + kCrLf + std::string(33, '-') + kCrLf;
            for (std::size_t r = 0; r < chiRows.size(); ++r) {
                sOut += PadFixed(std::to_string(r + 1), 6, false);
                AppendNumFixed(sOut, chiRows[r][0], 7, 0);
                AppendNumFixed(sOut, chiRows[r][1], 7, 0);
                AppendNumFixed(sOut, chiRows[r][2], 12, 4);
                sOut += kCrLf;
            }
            sOut += kRule33 + kCrLf + "CAAI = " + OrNA(CAAI[q], 6, 4) + kCrLf + kCrLf;
        }
        progress.setValue(static_cast<double>(q));
    }
    progress.setValue(0);

    if (n == 1) {
        if (!bDetailedOut) sOut += "CAAI = " + OrNA(CAAI[0], 6, 4);
        sOut += kCrLf;
        return;
    }
    const auto v = static_cast<int>(LongestName(sSeqName, lNumSeq));
    const std::string rule(static_cast<std::size_t>(v + 31), '=');
    sOut += rule + kCrLf + PadFixed("SeqName", v, true) + "    SeqLen      CAAI    NewCAAI" + kCrLf +
            std::string(static_cast<std::size_t>(v + 31), '-') + kCrLf;
    // False when all defined values are equal and also when there is none, since the starting
    // values are the wrong way round; the rescaled column then shows n/a instead of a division by
    // zero.
    const bool spread = largest > smallest;
    for (std::size_t q = 0; q < n; ++q) {
        sOut += PadFixed(sSeqName[q], v, true);
        AppendNumFixed(sOut, static_cast<double>(sSeq[q].size()), 10, 0);
        sOut += OrNA(CAAI[q], 10, 5);
        // CAAI of 0.2, 0.3 and 0.6 become 0, 0.25 and 1. An undefined CAAI stays undefined through
        // the arithmetic.
        sOut += OrNA(spread ? (CAAI[q] - smallest) / (largest - smallest) : NAN, 11, 5) + kCrLf;
    }
    sOut += rule + kCrLf + "NewCAAI is CAAI rescaled to the 0-1 range." + kCrLf;
}

namespace {

// Class of every byte: 0..5 for the six groups or 0..19 for the amino acids;
// everything else (the whole upper half and lower case included) is the
// uncounted class.
std::array<int, 256> ResidueClasses(bool bGroupedAA, int& counted) {
    // The order gives the class numbers and has to match the numbered list in AAGroupLines, where
    // class 0 is printed as group 1.
    static const char* const kGroups[] = {"KRH", "DE", "SCTN", "QY", "PAGV", "ILMFW"};
    static const char kAminoAcids[] = "ARNDCQEGHILKMFPSTWYV";
    std::array<int, 256> classes{};
    if (bGroupedAA) {
        counted = 6;
        // The number of real classes doubles as the class of all other bytes, so loops that stop
        // below counted leave those out.
        classes.fill(counted);
        for (int g = 0; g < counted; ++g)
            for (const char* p = kGroups[g]; *p; ++p) classes[static_cast<unsigned char>(*p)] = g;
    } else {
        counted = 20;
        classes.fill(counted);
        for (int a = 0; a < counted; ++a) classes[static_cast<unsigned char>(kAminoAcids[a])] = a;
    }
    return classes;
}

bool TargetHasResidue(const std::string& target, long site) {
    // A target shorter than the alignment counts as having gaps beyond its end.
    if (site >= static_cast<long>(target.size())) return false;
    const char c = target[static_cast<std::size_t>(site)];
    return c != '-' && c != '?';
}

}  // namespace

std::string AAGroupLines() {
    return "The 20 amino acids were coded into six groups:" + kCrLf + "1. Positive charge:K R H" + kCrLf +
           "2. Negative charge: D E" + kCrLf + "3. Small polar: S C T N" + kCrLf + "4. Large polar: Q Y" + kCrLf +
           "5. Small nonpolar: P A G V" + kCrLf + "6. Large nonpolar: I L M F W" + kCrLf;
}

// Entropy in bits of the residue classes at each site. lSeqLen is the number of sites on entry
// and, unless bAllSite is set, the number of kept sites on return.
void ComputeSiteEntropy(const std::vector<std::string>& sSeq, long lNumSeq, long& lSeqLen, bool bGroupedAA,
                        bool bAllSite, long ChosenSeqInd, std::vector<double>& Entropy,
                        std::vector<double>& NumAAPerSite) {
    const auto sites = static_cast<std::size_t>(std::max(lSeqLen, 0L));
    Entropy.resize(sites, 0.0);
    NumAAPerSite.resize(sites, 0.0);
    int counted = 0;
    const std::array<int, 256> classes = ResidueClasses(bGroupedAA, counted);
    // 21 places hold the 20 amino acids and the uncounted class. With groups only the first 7 are
    // used.
    std::vector<std::array<double, 21>> count(sites, std::array<double, 21>{});
    for (long i = 0; i < lNumSeq; ++i) {
        const std::string& seq = sSeq.at(static_cast<std::size_t>(i));
        // A sequence shorter than the alignment adds nothing to the sites beyond its end, and one
        // that is longer is cut off.
        const std::size_t end = std::min(sites, seq.size());
        for (std::size_t j = 0; j < end; ++j) count[j][static_cast<std::size_t>(classes[static_cast<unsigned char>(seq[j])])] += 1;
    }
    for (std::size_t j = 0; j < sites; ++j) {
        double N = 0, S = 0;
        for (int k = 0; k < counted; ++k) {
            const double c = count[j][static_cast<std::size_t>(k)];
            N += c;
            if (c > 0) S += c * Log2(c);
        }
        NumAAPerSite[j] = N;
        // Equals log2 N - S / N with the sign turned by fabs. Classes seen 3 and 1 times give S =
        // 4.755 and N = 4, so (4.755 - 8) / 4 = -0.811 becomes 0.811.
        if (N > 0) Entropy[j] = std::fabs((S - N * Log2(N)) / N);
    }
    if (bAllSite) return;
    // The option window lists the loaded sequences only.
    if (ChosenSeqInd < 0 || ChosenSeqInd >= lNumSeq)
        RaiseError(errnum::SubscriptOutOfRange, "ComputeSiteEntropy",
                   "The target sequence " + std::to_string(ChosenSeqInd + 1) + " is not among the " +
                       std::to_string(lNumSeq) + " sequences.");
    const std::string& target = sSeq.at(static_cast<std::size_t>(ChosenSeqInd));
    std::size_t kept = 0;
    for (std::size_t j = 0; j < sites; ++j) {
        // Closes up the vectors in place. kept never passes j, so no value is overwritten before
        // it is read. With the target A-C?G, sites 0, 2 and 4 move to 0, 1 and 2, and the length
        // drops from 5 to 3.
        if (!TargetHasResidue(target, static_cast<long>(j))) continue;
        Entropy[kept] = Entropy[j];
        NumAAPerSite[kept] = NumAAPerSite[j];
        ++kept;
    }
    Entropy.resize(kept);
    NumAAPerSite.resize(kept);
    lSeqLen = static_cast<long>(kept);
}

// ---- GC content by stop codon -----------------------------------------------------

namespace {
namespace gcstop {

const std::string kNA = "n/a";

void AppendSummaryRow(std::string& out, const std::string& label, const std::array<double, 5>& v, bool defined) {
    out += PadFixed(label, 21, true);
    for (std::size_t k = 0; k < 5; ++k) {
        const int width = k == 0 ? 18 : 9, decimals = k == 4 ? 5 : 2;
        out += defined ? FormatNumFixed(v[k], width, decimals) : PadFixed(kNA, width, false);
    }
    out += kCrLf;
}

// n must be at least 1, which GCByStopCodon ensures by returning early when no sequence was used.
void AppendSummary(std::string& out, const GCStopTally& t, double n) {
    std::array<double, 5> mean{}, var{}, se{};
    for (std::size_t k = 0; k < 5; ++k) {
        mean[k] = t.sum[k] / n;
        if (n > 1) {
            // The sample variance from running sums: values 2 and 4 give (2 x 20 - 36) / 2 = 2.
            // Rounding can push a variance near zero slightly below it, hence the max, without
            // which the square root would fail.
            var[k] = std::max(0.0, (n * t.sumSquares[k] - t.sum[k] * t.sum[k]) / (n * (n - 1)));
            se[k] = std::sqrt(var[k] / n);
        }
    }
    AppendSummaryRow(out, "Mean", mean, true);
    AppendSummaryRow(out, "Var", var, n > 1);
    AppendSummaryRow(out, "Std Err", se, n > 1);
    out += kCrLf;
}

void AppendGroupLine(std::string& out, const std::string& stop, const std::vector<double>& gc) {
    const int n = static_cast<int>(gc.size());
    out += stop + FormatNumFixed(n, 14, 0);
    if (n == 0) {
        out += PadFixed(kNA, 12, false) + PadFixed(kNA, 12, false) + kCrLf;
        return;
    }
    double mean = 0, sd = 0, skew = 0, kurt = 0;
    // With one or two values only the mean and the deviation are printed; the columns for skewness
    // and kurtosis are left off.
    if (n <= 2) {
        stats::MeanStdDev(gc, n, mean, sd);
        out += FormatNumFixed(mean, 12, 3) + FormatNumFixed(sd, 12, 3) + kCrLf;
        return;
    }
    const bool moments = numeric::DescriptiveMoments(gc, n, mean, sd, skew, kurt);
    out += FormatNumFixed(mean, 12, 3) + FormatNumFixed(sd, 12, 3);
    out += moments ? FormatNumFixed(skew, 12, 3) + FormatNumFixed(kurt, 12, 3) : "        NULL        NULL";
    out += kCrLf;
}

// Why the groups have no analysis of variance, or "" when they have one.
std::string WhyNoANOVA(const std::vector<std::string>& stops, const std::vector<std::vector<double>>& groups,
                       long used) {
    // The tests build on each other: the last one can compare used with the number of stop codons
    // because no group is empty by then.
    if (stops.size() < 2)
        return "The genetic code has a single stop codon, so there is no second group to compare.";
    for (std::size_t j = 0; j < stops.size(); ++j)
        if (groups[j].empty())
            return "No used sequence ends with " + stops[j] +
                   ", so the analysis of variance needs a sequence ending with each stop codon.";
    // With all groups filled, equality means one sequence each, so the within-group degrees of
    // freedom, used minus the number of groups, would be 0.
    if (used <= static_cast<long>(stops.size()))
        return "Each stop codon ends a single sequence, so the error term has no degree of freedom.";
    return "";
}

void AppendANOVA(std::string& out, const std::vector<std::string>& stops, const std::vector<std::vector<double>>& groups,
                 long used) {
    out += "Part III: ANOVA Output." + kCrLf;
    const std::string why = WhyNoANOVA(stops, groups, used);
    if (!why.empty()) {
        out += why + kCrLf;
        return;
    }
    const int k = static_cast<int>(stops.size());
    std::vector<int> sizes;
    for (const auto& g : groups) sizes.push_back(static_cast<int>(g.size()));
    stats::OneWayANOVAResult r;
    // Groups without inner variation leave a zero divisor for F; the error raised by it is turned
    // into a message, and the report keeps its first two parts.
    if (StoppedOnError({errnum::DivisionByZero, errnum::Overflow}, [&] { stats::OneWayANOVA(groups, k, sizes, r); })) {
        out += "The GC proportion does not vary within the stop-codon groups, so F has no value." + kCrLf;
        return;
    }
    out += "Analysis of variance: GC by stop codon" + kCrLf + "                  Sum of         Mean" + kCrLf +
           "Source   DF      Squares       Square  F Value       p" + kCrLf;
    out += " Model" + FormatNumFixed(static_cast<double>(r.dfBetween), 5, 0) + FormatNumFixed(r.ssBetween, 13, 3) +
           FormatNumFixed(r.msBetween, 13, 3) + FormatNumFixed(r.F, 9, 3) + FormatNumFixed(r.P, 8, 4) + kCrLf;
    out += " Error" + FormatNumFixed(static_cast<double>(r.dfWithin), 5, 0) + FormatNumFixed(r.ssWithin, 13, 3) +
           FormatNumFixed(r.msWithin, 13, 3) + kCrLf;
    out += " Total" + FormatNumFixed(static_cast<double>(used - 1), 5, 0) + FormatNumFixed(r.ssTotal, 13, 3) + kCrLf +
           kCrLf + "R-Square = " + FormatNumFixed(r.ssBetween / r.ssTotal, 7, 4);
}

}  // namespace gcstop
}  // namespace

GCStopTally TallyGCByStopCodon(const sequence::SeqBuffer& buffer, long lMinLen, ProgressSink& progress) {
    GCStopTally t;
    std::int32_t numStop = 0;
    sequence::GetStopCodonStrings(numStop, t.stops);
    t.groups.resize(t.stops.size());
    progress.setRange(0, buffer.lNumSeq);
    for (std::int32_t i = 0; i < buffer.lNumSeq; ++i) {
        const std::string& seq = buffer.sSeq[static_cast<std::size_t>(i)];
        const long length = static_cast<long>(seq.size());
        // Sequences of lMinLen or fewer bases are left out of all the tallies, so incomplete,
        // notEnding and used may add up to less than the number of sequences. lMinLen should be at
        // least 0, or an empty sequence would reach substr with a position out of range.
        if (length > lMinLen) {
            const auto stop =
                std::find(t.stops.begin(), t.stops.end(), length % 3 == 0 ? seq.substr(seq.size() - 3) : "");
            // Tested before the search result, because for an incomplete length the search was
            // made with an empty text and says nothing.
            if (length % 3 != 0) {
                ++t.incomplete;
            } else if (stop == t.stops.end()) {
                ++t.notEnding;
            } else {
                std::array<double, 4> base{};
                sequence::CountBasesAmbig(seq, base, sequence::BaseOrder::ACGU);
                const double L = std::nearbyint(base[0] + base[1] + base[2] + base[3]);
                // Places 1 and 2 are C and G in the ACGU order requested above.
                const double gc = (base[1] + base[2]) / L;
                t.groups[static_cast<std::size_t>(stop - t.stops.begin())].push_back(gc);
                const std::array<double, 5> x{base[0], base[1], base[2], base[3], gc};
                // Only sums and sums of squares are kept for the overall summary, while the groups
                // keep each GC value for the later statistics.
                for (std::size_t k = 0; k < 5; ++k) {
                    t.sum[k] += x[k];
                    t.sumSquares[k] += x[k] * x[k];
                }
                ++t.used;
                t.rows += PadFixed(buffer.sSeqName[static_cast<std::size_t>(i)], 20, true) + FormatNumFixed(L, 9, 0);
                for (double b : base) t.rows += FormatNumFixed(b, 9, 0);
                t.rows += FormatNumFixed(gc, 9, 5) + "  " + *stop + kCrLf;
            }
        }
        progress.setValue(i);
    }
    return t;
}

void GCByStopCodon(const sequence::SeqBuffer& buffer, std::string& sOut, long lMinLen, ProgressSink& progress) {
    const GCStopTally t = TallyGCByStopCodon(buffer, lMinLen, progress);
    // Leaves before AppendSummary would divide by a count of zero.
    if (t.used == 0) {
        sOut = "There is no sequence ending with a stop codon." + kCrLf;
        return;
    }
    std::string out = "Part I: Raw output." + kCrLf +
                      "Gene Name             lSeqLen        A        C        G        T      %GC  End" + kCrLf +
                      std::string(79, '=') + kCrLf + t.rows + std::string(80, '=') + kCrLf;
    gcstop::AppendSummary(out, t, static_cast<double>(t.used));
    out += "Total number of sequences: " + std::to_string(buffer.lNumSeq) + kCrLf +
           "Number of sequences containing incomplete codon: " + std::to_string(t.incomplete) + kCrLf +
           "Number of sequences not ending with a stop codon: " + std::to_string(t.notEnding) + kCrLf +
           "Number of sequences used in the operation: " + std::to_string(t.used) + kCrLf + std::string(80, '=') +
           kCrLf + kCrLf;
    out += "Part II: Descriptive statistics." + kCrLf +
           "Stop Codon      N    Mean %GC     STD %GC    Skewness    Kurtosis" + kCrLf;
    for (std::size_t j = 0; j < t.stops.size(); ++j) gcstop::AppendGroupLine(out, t.stops[j], t.groups[j]);
    gcstop::AppendANOVA(out, t.stops, t.groups, t.used);
    sOut = out;
}

// ---- Codon sites -----------------------------------------------------------------

namespace {
namespace codonsites {

// The codon index at codon position `site` (0-based) of the sequence, or -1.
int CodonAt(const std::string& s, long site) {
    // There is no range check here: site must lie below the number of whole codons, which both
    // callers test first.
    const auto p = static_cast<std::size_t>(site) * 3;
    return sequence::CodonIndex(static_cast<unsigned char>(s[p]), static_cast<unsigned char>(s[p + 1]),
                                static_cast<unsigned char>(s[p + 2]));
}

// first is included and end is not, both counted from 0. Triplets that are not codons are passed
// over.
void CountRange(const std::string& s, long first, long end, std::array<double, 64>& counts) {
    for (long c = first; c < end; ++c) {
        const int k = CodonAt(s, c);
        if (k >= 0) counts[static_cast<std::size_t>(k)] += 1;
    }
}

std::string RowLabel(std::size_t c) {
    const sequence::GenCodeTable& code = sequence::tGenCode();
    return code.AA3ByCodon[c] + " " + code.SortedCodon[c];
}

}  // namespace codonsites
}  // namespace

void CodFreq2Seg(const std::vector<std::string>& sSeq, long lNumSeq, long s1, long k1, long s2, long k2, bool bToLast,
                 std::string& sOut) {
    std::array<double, 64> seg1{}, seg2{};
    for (long i = 0; i < lNumSeq; ++i) {
        const std::string& s = sSeq[static_cast<std::size_t>(i)];
        const long codons = static_cast<long>(s.size() / 3);
        // Counted from 1 this is the last site, and counted from 0 the one after it. With s1 = 2
        // and k1 = 3 it is 4, and CountRange runs over 1, 2 and 3, which are sites 2 to 4.
        const long end1 = s1 - 1 + k1;
        // Segment 2 ends at the last codon of each sequence, at the one before it when k2 is -1,
        // or after k2 codons. In the first two cases its length differs between sequences.
        const long end2 = bToLast ? codons : k2 == -1 ? codons - 1 : s2 - 1 + k2;
        // A sequence that cannot hold both segments is skipped for both, so the two columns come
        // from the same sequences.
        if (s1 < 1 || s2 < 1 || end1 > codons || end2 > codons || end2 < s2) continue;
        codonsites::CountRange(s, s1 - 1, end1, seg1);
        codonsites::CountRange(s, s2 - 1, end2, seg2);
    }
    const std::string end2Text =
        bToLast ? "the last codon" : k2 == -1 ? "the second last codon" : std::to_string(s2 + k2 - 1);
    std::string out = "Codon frequency for two segments:" + kCrLf + "Segment 1: Codon sites " + std::to_string(s1) +
                      " to " + std::to_string(s1 + k1 - 1) + kCrLf + "Segment 2: Codon sites " + std::to_string(s2) +
                      " to " + end2Text + kCrLf + std::string(31, '=') + kCrLf + "AA  Cod       Freq1       Freq2" +
                      kCrLf + std::string(31, '-') + kCrLf;
    // A row is a label of 7, two fields of 12 and a line end, 33 in all; the 65th is the closing
    // rule.
    out.reserve(out.size() + 65 * 33);
    for (std::size_t c = 0; c < 64; ++c)
        out += codonsites::RowLabel(c) + FormatNumFixed(seg1[c], 12, 0) + FormatNumFixed(seg2[c], 12, 0) + kCrLf;
    sOut = out + std::string(31, '=') + kCrLf;
}

void CodAssociation2Site(const std::vector<std::string>& sSeq, long lNumSeq, long i, long j, std::string& sOut) {
    // Rows are the codon at site i and columns the codon at site j; the arrays start at zero
    // because the vector value-initialises them.
    std::vector<std::array<double, 64>> pairs(64);
    for (long n = 0; n < lNumSeq; ++n) {
        const std::string& s = sSeq[static_cast<std::size_t>(n)];
        const long codons = static_cast<long>(s.size() / 3);
        if (i < 1 || j < 1 || i > codons || j > codons) continue;
        const int c1 = codonsites::CodonAt(s, i - 1), c2 = codonsites::CodonAt(s, j - 1);
        // A sequence counts only when both sites hold a codon, so the table total is the number of
        // sequences with a readable pair.
        if (c1 >= 0 && c2 >= 0) pairs[static_cast<std::size_t>(c1)][static_cast<std::size_t>(c2)] += 1;
    }
    const sequence::GenCodeTable& code = sequence::tGenCode();
    std::string out = "Codon association between sites " + std::to_string(i) + " and " + std::to_string(j) + "." +
                      kCrLf + kCrLf + "    AA ";
    // A row takes 7 for the label, 64 x 8 for the counts, 10 for the sum and 2 for the line end,
    // which makes 531. The three extra rows leave room for the heading.
    out.reserve(out.size() + 67 * 531);
    for (std::size_t c = 0; c < 64; ++c) out += PadFixed(code.AA3ByCodon[c], 8, false);
    out += kCrLf + "    Cod";
    for (std::size_t c = 0; c < 64; ++c) out += PadFixed(code.SortedCodon[c], 8, false);
    out += "       Sum" + kCrLf;
    for (std::size_t c1 = 0; c1 < 64; ++c1) {
        out += codonsites::RowLabel(c1);
        double sum = 0;
        for (double count : pairs[c1]) {
            AppendNumFixed(out, count, 8, 0);
            sum += count;
        }
        AppendNumFixed(out, sum, 10, 0);
        out += kCrLf;
    }
    sOut = out;
}

}  // namespace korvi::analysis::codonusage

