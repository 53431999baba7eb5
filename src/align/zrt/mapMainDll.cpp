/*
 * Aligns many sequences progressively. mapMainDll checks and unpacks the blank-separated input,
 * then AlignAll measures pairwise distances, lets GuideTree fix the merge order, joins profiles
 * two at a time with AlignProfiles and Join, and passes the result to Refine. One Scorer and one
 * set of gap costs serve the whole run, so the dynamic programming and the pair scores that judge
 * a refinement follow the same scheme. Rows travel with their input indices, which become the
 * order handed back beside the text that ZrtRows splits.
 */
#include "align/zrt/mapMainDll.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <sstream>

#include "distance/composite/PairWork.h"

namespace korvi::align {

namespace {

// Marks states that cannot be reached. Subtracting a finite penalty leaves it infinite, so such a
// state cannot beat a reachable one.
constexpr double kMinusInf = -std::numeric_limits<double>::infinity();
constexpr char kGapChar = '-';

// Letters as table positions and the table of their scores.
class Scorer {
public:
    // With a matrix, a letter outside the alphabet takes the position of X, else of N, else of the
    // last letter; case is not folded. Without one, letters are numbered as they first appear, and
    // index() stays -1 for a letter that seqs does not hold, so the Scorer must be built from the
    // same sequences it will score.
    Scorer(const ZrtScoring& s, const std::vector<std::string>& seqs) {
        index_.fill(-1);
        if (s.bUseSubMat) {
            const int K = static_cast<int>(s.sAlphabet.size());
            for (int k = 0; k < K; ++k) index_[static_cast<unsigned char>(s.sAlphabet[static_cast<std::size_t>(k)])] = k;
            int wildcard = K - 1;
            for (char w : {'X', 'N'})
                if (const auto at = s.sAlphabet.find(w); at != std::string::npos) {
                    wildcard = static_cast<int>(at);
                    break;
                }
            for (int& v : index_)
                if (v < 0) v = wildcard;
            size_ = K;
            table_.assign(static_cast<std::size_t>(K * K), 0.0);
            for (int r = 0; r < K; ++r)
                for (int c = 0; c <= r; ++c) {
                    // The packed triangle runs row by row with the diagonal: row 2, column 1 is
                    // entry 3 + 1 = 4. Each value is mirrored so that score(a, b) needs no
                    // ordering of its arguments. Entries past the end of packed count as 0.
                    const std::size_t at = static_cast<std::size_t>(r) * (r + 1) / 2 + static_cast<std::size_t>(c);
                    const double v = at < s.packed.size() ? s.packed[at] : 0.0;
                    table_[static_cast<std::size_t>(r * K + c)] = table_[static_cast<std::size_t>(c * K + r)] = v;
                }
            return;
        }
        // Match/mismatch: the letters the sequences use.
        for (const std::string& seq : seqs)
            for (unsigned char c : seq)
                if (index_[c] < 0) index_[c] = size_++;
        // Sequences without a single letter still get a table of one entry.
        if (size_ == 0) size_ = 1;
        table_.assign(static_cast<std::size_t>(size_ * size_), s.lMismatch);
        for (int k = 0; k < size_; ++k) table_[static_cast<std::size_t>(k * size_ + k)] = s.lMatch;
    }
    int size() const { return size_; }
    int index(char c) const { return index_[static_cast<unsigned char>(c)]; }
    double score(int a, int b) const { return table_[static_cast<std::size_t>(a * size_ + b)]; }

private:
    std::array<int, 256> index_{};
    int size_ = 0;
    std::vector<double> table_;
};

// Rows of one length; `members` the input indices of the rows.
struct Profile {
    std::vector<std::string> rows;
    std::vector<std::int32_t> members;
    std::size_t length() const { return rows.empty() ? 0 : rows[0].size(); }
};

// Per column: the letters it holds with their counts.
std::vector<std::vector<std::pair<int, int>>> ColumnCounts(const Profile& p, const Scorer& scorer) {
    std::vector<std::vector<std::pair<int, int>>> cols(p.length());
    std::vector<int> count(static_cast<std::size_t>(scorer.size()));
    for (std::size_t c = 0; c < p.length(); ++c) {
        std::fill(count.begin(), count.end(), 0);
        for (const std::string& r : p.rows)
            if (r[c] != kGapChar) ++count[static_cast<std::size_t>(scorer.index(r[c]))];
        for (int k = 0; k < scorer.size(); ++k)
            if (count[static_cast<std::size_t>(k)]) cols[c].push_back({k, count[static_cast<std::size_t>(k)]});
    }
    return cols;
}

// The values index the per-cell score array and are stored in the traceback bits, so they must
// stay in step with the argmax lists and with kNonX and kNonY.
enum State : std::uint8_t { kM = 0, kX1 = 1, kX2 = 2, kY1 = 3, kY2 = 4 };

// Two gap models run side by side: an affine one (open1, then ext1 per further column) and a flat
// one (open2, with no extension cost). Taking the better gives a cost that stops growing at the
// minimum length.
struct GapModels {
    double open1, ext1, open2;
};

// open2 is the affine cost of a gap of exactly lc columns. With lc 24, open 5 and extend 2 it is 5
// + 23 * 2 = 51: a gap of 10 is cheaper as affine (23), one of 30 as flat (51 against 63). This
// must agree with ZrtGapCost.
GapModels ModelsOf(const ZrtScoring& s) {
    const double lc = std::max<std::int32_t>(s.lMinLenForConstPenalty, 1);
    return {static_cast<double>(s.lGapOpen), static_cast<double>(s.lGapExtend),
            s.lGapOpen + (lc - 1) * static_cast<double>(s.lGapExtend)};
}

// Aligns two profiles: X states put a column of A against gaps, Y states a
// column of B. Returns the score and the path (kM, X or Y per column) from
// the start.
double AlignProfiles(const Profile& A, const Profile& B, const Scorer& scorer, const GapModels& g,
                     std::vector<char>* path) {
    const std::size_t n = A.length(), m = B.length();
    const auto colsA = ColumnCounts(A, scorer), colsB = ColumnCounts(B, scorer);
    // Pairs with a gap on either side count here too, with score 0. Columns A, A, - against A, C
    // with match 1 and mismatch -2 sum to -2 and average -2/6. Gap penalties are not scaled by the
    // number of rows.
    const double pairs = static_cast<double>(A.rows.size()) * static_cast<double>(B.rows.size());
    const int K = scorer.size();
    // For each column of A, its summed score against each letter.
    std::vector<double> against(n * static_cast<std::size_t>(K), 0.0);
    // Summing A's side once per letter leaves S with just the distinct letters of the B column to
    // visit, however many rows the profiles have.
    for (std::size_t i = 0; i < n; ++i)
        for (const auto& [x, cx] : colsA[i])
            for (int y = 0; y < K; ++y) against[i * static_cast<std::size_t>(K) + static_cast<std::size_t>(y)] += cx * scorer.score(x, y);
    const auto S = [&](std::size_t i, std::size_t j) {
        double s = 0;
        for (const auto& [y, cy] : colsB[j]) s += against[i * static_cast<std::size_t>(K) + static_cast<std::size_t>(y)] * cy;
        return s / pairs;
    };
    const std::size_t cols = m + 1;
    // Per cell: the best state (bits 0-2), the best of M, Y1, Y2 (bits 3-4:
    // where an X block opens from), the best of M, X1, X2 (bits 5-6), and
    // which of X1, X2, Y1, Y2 extend (bits 7-10).
    std::vector<std::uint16_t> info((n + 1) * cols);
    using Row = std::vector<std::array<double, 5>>;
    // Two rows of scores are enough for the recurrence; the path is recovered from info, which
    // keeps 16 bits for every cell.
    Row prev(cols), cur(cols);
    const auto argmax = [](std::initializer_list<double> v) {
        int which = 0, k = 0;
        double top = kMinusInf;
        for (double x : v) {
            // The strict comparison lets the earliest entry win a tie, so M is preferred to a gap
            // state.
            if (x > top) top = x, which = k;
            ++k;
        }
        return which;
    };
    for (std::size_t i = 0; i <= n; ++i) {
        for (std::size_t j = 0; j <= m; ++j) {
            std::array<double, 5> v;
            v.fill(kMinusInf);
            std::uint16_t bits = 0;
            // The start counts as a finished M at score 0. The border cells are then reachable
            // through gap states alone.
            if (i == 0 && j == 0) v[kM] = 0;
            if (i > 0 && j > 0) {
                // A pair may follow whichever state was best at the diagonal cell.
                const auto& d = prev[j - 1];
                v[kM] = *std::max_element(d.begin(), d.end()) + S(i - 1, j - 1);
            }
            if (i > 0) {
                const auto& up = prev[j];
                // An X block opens after a pair or right after a Y block. X1 and X2 are left out
                // because a change between them would charge a second opening inside one gap.
                const double from = std::max({up[kM], up[kY1], up[kY2]});
                // The opening penalty already pays for the first column, so k columns cost open1 +
                // (k - 1) * ext1. Extending X2 is free.
                const double o1 = from - g.open1, e1 = up[kX1] - g.ext1, o2 = from - g.open2, e2 = up[kX2];
                v[kX1] = std::max(o1, e1);
                v[kX2] = std::max(o2, e2);
                // On a tie the flag stays clear and the traceback treats the block as opened here,
                // which gives the same score.
                if (e1 > o1) bits |= 1u << 7;
                if (e2 > o2) bits |= 1u << 8;
            }
            if (j > 0) {
                // Y reads the current row, so j must run upward and cur[j - 1] must already be
                // complete.
                const auto& left = cur[j - 1];
                const double from = std::max({left[kM], left[kX1], left[kX2]});
                const double o1 = from - g.open1, e1 = left[kY1] - g.ext1, o2 = from - g.open2, e2 = left[kY2];
                v[kY1] = std::max(o1, e1);
                v[kY2] = std::max(o2, e2);
                if (e1 > o1) bits |= 1u << 9;
                if (e2 > o2) bits |= 1u << 10;
            }
            cur[j] = v;
            bits |= static_cast<std::uint16_t>(argmax({v[0], v[1], v[2], v[3], v[4]}));
            // The stored number is a position in this three-item list, not a State: 1 means Y1
            // here and X1 in the next line. kNonX and kNonY translate it back.
            bits |= static_cast<std::uint16_t>(argmax({v[kM], v[kY1], v[kY2]}) << 3);
            bits |= static_cast<std::uint16_t>(argmax({v[kM], v[kX1], v[kX2]}) << 5);
            info[i * cols + j] = bits;
        }
        // After the last swap the finished row n is in prev, which is where the final score is
        // read.
        std::swap(prev, cur);
    }
    const auto at = [&](std::size_t i, std::size_t j) { return info[i * cols + j]; };
    int state = at(n, m) & 7;
    const double score = prev[m][static_cast<std::size_t>(state)];
    if (!path) return score;
    static constexpr int kNonX[3] = {kM, kY1, kY2}, kNonY[3] = {kM, kX1, kX2};
    std::vector<char> reversed;
    std::size_t i = n, j = m;
    // Walks back from the end corner, holding the state of the current cell. On a border the
    // stored best state is a gap state, so neither index drops below 0.
    while (i > 0 || j > 0) {
        if (state == kM) {
            reversed.push_back('M');
            --i, --j;
            state = at(i, j) & 7;
        } else if (state == kX1 || state == kX2) {
            reversed.push_back('X');
            // The extend flag belongs to the cell being left, while the state the block opened
            // from was stored at the cell above. The flag must therefore be read before i is
            // reduced and the origin after it. An extended block keeps its state.
            const bool extends = at(i, j) & (1u << (state == kX1 ? 7 : 8));
            --i;
            if (!extends) state = kNonX[(at(i, j) >> 3) & 3];
        } else {
            reversed.push_back('Y');
            const bool extends = at(i, j) & (1u << (state == kY1 ? 9 : 10));
            --j;
            if (!extends) state = kNonY[(at(i, j) >> 5) & 3];
        }
    }
    path->assign(reversed.rbegin(), reversed.rend());
    return score;
}

// The two profiles joined along the path: A's rows, then B's.
Profile Join(const Profile& A, const Profile& B, const std::vector<char>& path) {
    Profile out;
    out.members = A.members;
    out.members.insert(out.members.end(), B.members.begin(), B.members.end());
    out.rows.assign(A.rows.size() + B.rows.size(), std::string());
    for (std::string& r : out.rows) r.reserve(path.size());
    std::size_t i = 0, j = 0;
    for (char step : path) {
        for (std::size_t r = 0; r < A.rows.size(); ++r) out.rows[r] += step == 'Y' ? kGapChar : A.rows[r][i];
        for (std::size_t r = 0; r < B.rows.size(); ++r)
            out.rows[A.rows.size() + r] += step == 'X' ? kGapChar : B.rows[r][j];
        if (step != 'Y') ++i;
        if (step != 'X') ++j;
    }
    return out;
}

Profile Single(const std::string& seq, std::int32_t index) { return Profile{{seq}, {index}}; }

// 1 - the share of identical pairs among the aligned residue pairs.
double IdentityDistance(const std::string& a, const std::string& b, const Scorer& scorer, const GapModels& g) {
    std::vector<char> path;
    AlignProfiles(Single(a, 0), Single(b, 1), scorer, g, &path);
    std::size_t i = 0, j = 0, pairs = 0, same = 0;
    for (char step : path) {
        if (step == 'M') {
            ++pairs;
            same += scorer.index(a[i]) == scorer.index(b[j]);
        }
        if (step != 'Y') ++i;
        if (step != 'X') ++j;
    }
    return pairs == 0 ? 1.0 : 1.0 - static_cast<double>(same) / static_cast<double>(pairs);
}

// 1 - the share of the shorter sequence's 3-letter words the other holds.
double WordDistance(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    if (a.empty() || b.empty()) return 1.0;
    std::size_t shared = 0, p = 0, q = 0;
    while (p < a.size() && q < b.size()) {
        if (a[p] == b[q]) ++shared, ++p, ++q;
        else if (a[p] < b[q]) ++p;
        else ++q;
    }
    return 1.0 - static_cast<double>(shared) / static_cast<double>(std::min(a.size(), b.size()));
}

// Packed lower triangle of distances, (1,0), (2,0), (2,1), ...
std::vector<float> Distances(const std::vector<std::string>& seqs, const Scorer& scorer, const GapModels& g) {
    const std::size_t n = seqs.size();
    std::vector<float> d(n * (n - 1) / 2);
    double work = 0;
    for (const std::string& s : seqs) work += static_cast<double>(s.size());
    work = work * work / 2;  // about the cells of all pairwise alignments
    // The limit on work is met up to 20000 letters in total, since 20000 * 20000 / 2 = 2e8. Larger
    // input takes the cheaper word comparison.
    if (n <= 300 && work <= 2e8) {
        distance::composite::ForChunks(n - 1, 1, [&](std::size_t begin, std::size_t end) {
            for (std::size_t r = begin; r < end; ++r) {
                // Sequence 0 has no earlier partner, so chunk index r stands for sequence r + 1.
                // Row i fills its own i slots from i(i - 1)/2 on, so no two chunks write the same
                // slot.
                const std::size_t i = r + 1;
                for (std::size_t j = 0; j < i; ++j)
                    d[i * (i - 1) / 2 + j] = static_cast<float>(IdentityDistance(seqs[i], seqs[j], scorer, g));
            }
        });
        return d;
    }
    std::vector<std::vector<std::uint32_t>> words(n);
    for (std::size_t s = 0; s < n; ++s) {
        // Three raw bytes are packed into one number, which makes sorting and comparing cheap.
        // Testing k + 2 against the size avoids the unsigned wrap that size() - 2 would give for a
        // short sequence.
        for (std::size_t k = 0; k + 2 < seqs[s].size(); ++k)
            words[s].push_back(static_cast<std::uint32_t>(static_cast<unsigned char>(seqs[s][k])) << 16 |
                               static_cast<std::uint32_t>(static_cast<unsigned char>(seqs[s][k + 1])) << 8 |
                               static_cast<unsigned char>(seqs[s][k + 2]));
        std::sort(words[s].begin(), words[s].end());
    }
    distance::composite::ForChunks(n - 1, 16, [&](std::size_t begin, std::size_t end) {
        for (std::size_t r = begin; r < end; ++r) {
            const std::size_t i = r + 1;
            for (std::size_t j = 0; j < i; ++j) d[i * (i - 1) / 2 + j] = static_cast<float>(WordDistance(words[i], words[j]));
        }
    });
    return d;
}

// The UPGMA merge order by the nearest-neighbour chain: each step joins two
// clusters (indices into the growing list of clusters: the n sequences,
// then each merged cluster in order).
std::vector<std::pair<std::size_t, std::size_t>> GuideTree(std::vector<float> d, std::size_t n) {
    std::vector<std::pair<std::size_t, std::size_t>> merges;
    std::vector<std::size_t> size(n, 1), id(n);
    for (std::size_t k = 0; k < n; ++k) id[k] = k;
    std::vector<bool> alive(n, true);
    // Only the pairs below the diagonal are stored, so a and b must differ.
    const auto D = [&](std::size_t a, std::size_t b) -> float& {
        return a > b ? d[a * (a - 1) / 2 + b] : d[b * (b - 1) / 2 + a];
    };
    std::vector<std::size_t> chain;
    std::size_t next = n;
    for (std::size_t left = n; left > 1; --left) {
        if (chain.empty())
            for (std::size_t k = 0; k < n; ++k)
                if (alive[k]) {
                    chain.push_back(k);
                    break;
                }
        for (;;) {
            const std::size_t a = chain.back();
            std::size_t nearest = a;
            float best = std::numeric_limits<float>::infinity();
            // Starting from the previous chain element and replacing it just for a strictly
            // smaller distance makes ties fall back to it. Otherwise equal distances could send
            // the chain round in a circle.
            if (chain.size() > 1) nearest = chain[chain.size() - 2], best = D(a, nearest);
            for (std::size_t k = 0; k < n; ++k)
                if (alive[k] && k != a && D(a, k) < best) best = D(a, k), nearest = k;
            // The last two elements are each other's nearest neighbour and can be merged. What is
            // left of the chain stays usable, because an average distance to the merged cluster is
            // not below the smaller of its two parts.
            if (chain.size() > 1 && nearest == chain[chain.size() - 2]) break;
            chain.push_back(nearest);
        }
        const std::size_t b = chain.back();
        chain.pop_back();
        const std::size_t a = chain.back();
        chain.pop_back();
        merges.push_back({id[a], id[b]});
        // The merged cluster takes a's slot.
        for (std::size_t k = 0; k < n; ++k)
            if (alive[k] && k != a && k != b)
                D(a, k) = static_cast<float>((D(a, k) * size[a] + D(b, k) * size[b]) / static_cast<double>(size[a] + size[b]));
        size[a] += size[b];
        alive[b] = false;
        // New numbers count up from n in merge order. AlignAll appends its joined profiles in the
        // same order, so the number is also the index there.
        id[a] = next++;
    }
    return merges;
}

// Items between single blanks; two blanks in a row hold an empty item.
std::vector<std::string> SplitBlanks(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    for (;;) {
        const std::size_t blank = text.find(' ', start);
        items.push_back(text.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
        if (blank == std::string::npos) return items;
        start = blank + 1;
    }
}

// The score of rows a and b as a pair of the alignment: residue pairs and
// gap blocks (columns with gaps in both left out).
double PairOfRows(const std::string& a, const std::string& b, const Scorer& scorer, const ZrtScoring& scoring) {
    double total = 0;
    char run = 0;  // 'a' or 'b': which row the current gap block is in
    std::int32_t length = 0;
    const auto close = [&] {
        if (length) total -= ZrtGapCost(length, scoring);
        run = 0;
        length = 0;
    };
    for (std::size_t c = 0; c < std::min(a.size(), b.size()); ++c) {
        const bool ga = a[c] == kGapChar, gb = b[c] == kGapChar;
        // A column skipped here does not end a block: with A---C over AG-TC, the gaps facing G and
        // T form one block of length 2.
        if (ga && gb) continue;
        if (!ga && !gb) {
            close();
            total += scorer.score(scorer.index(a[c]), scorer.index(b[c]));
            continue;
        }
        const char here = ga ? 'a' : 'b';
        // A gap that changes rows is a new block and pays its own opening.
        if (run != here) close();
        run = here;
        ++length;
    }
    close();
    return total;
}

// The profile without the columns that hold only gaps.
Profile WithoutEmptyColumns(Profile p) {
    std::vector<bool> keep(p.length(), false);
    for (const std::string& r : p.rows)
        for (std::size_t c = 0; c < r.size(); ++c) keep[c] = keep[c] || r[c] != kGapChar;
    for (std::string& r : p.rows) {
        std::string kept;
        for (std::size_t c = 0; c < r.size(); ++c)
            if (keep[c]) kept += r[c];
        r = std::move(kept);
    }
    return p;
}

// Each row in turn taken out and aligned again to the others, kept when its
// pairs with them score better: rounds until nothing improves (at most two).
void Refine(Profile& all, const Scorer& scorer, const GapModels& g, const ZrtScoring& scoring) {
    const std::size_t n = all.rows.size();
    // Each row's pass costs time in proportion to the whole alignment: past
    // a thousand rows the progressive alignment stands as it is.
    if (n < 3 || n > 1000) return;
    for (int round = 0; round < 2; ++round) {
        bool improved = false;
        for (std::size_t r = 0; r < n; ++r) {
            // Sums just the pairs that involve this row. The pairs among the other rows keep their
            // score, since columns with gaps in both are left out.
            const auto rowScore = [&](const Profile& p, std::size_t row) {
                double sum = 0;
                for (std::size_t k = 0; k < p.rows.size(); ++k)
                    if (k != row) sum += PairOfRows(p.rows[row], p.rows[k], scorer, scoring);
                return sum;
            };
            const double before = rowScore(all, r);
            Profile rest;
            for (std::size_t k = 0; k < n; ++k)
                if (k != r) rest.rows.push_back(all.rows[k]), rest.members.push_back(all.members[k]);
            rest = WithoutEmptyColumns(std::move(rest));
            std::string bare = all.rows[r];
            bare.erase(std::remove(bare.begin(), bare.end(), kGapChar), bare.end());
            std::vector<char> path;
            AlignProfiles(Single(bare, all.members[r]), rest, scorer, g, &path);
            Profile joined = Join(Single(bare, all.members[r]), rest, path);
            // AlignProfiles works with averaged column scores and one gap cost per block, so its
            // best path can be worse by this sum and has to be checked. The small margin keeps
            // rounding noise from counting as an improvement.
            if (rowScore(joined, 0) <= before + 1e-9) continue;
            // Back into the old row order.
            Profile back;
            back.members = all.members;
            back.rows.resize(n);
            back.rows[r] = joined.rows[0];
            // joined holds the moved row first and the others in their old relative order, so m
            // starts at 1 and skips r's place.
            for (std::size_t k = 0, m = 1; k < n; ++k)
                if (k != r) back.rows[k] = joined.rows[m++];
            all = std::move(back);
            improved = true;
        }
        if (!improved) return;
    }
}

Profile AlignAll(const std::vector<std::string>& seqs, const ZrtScoring& scoring) {
    const Scorer scorer(scoring, seqs);
    const GapModels g = ModelsOf(scoring);
    const std::size_t n = seqs.size();
    std::vector<Profile> clusters;
    for (std::size_t k = 0; k < n; ++k) clusters.push_back(Single(seqs[k], static_cast<std::int32_t>(k)));
    if (n == 1) return clusters[0];
    // Entries 0 to n - 1 are the single sequences and entry n + s is the result of merge s,
    // matching the numbers from GuideTree. The last entry holds the full alignment.
    for (const auto& [a, b] : GuideTree(Distances(seqs, scorer, g), n)) {
        std::vector<char> path;
        AlignProfiles(clusters[a], clusters[b], scorer, g, &path);
        clusters.push_back(Join(clusters[a], clusters[b], path));
        // A cluster is merged once, so its rows can be dropped to save memory. The entry itself
        // must stay, or the later indices would shift.
        clusters[a] = Profile{};
        clusters[b] = Profile{};
    }
    Refine(clusters.back(), scorer, g, scoring);
    return clusters.back();
}

}  // namespace

// With one row on each side the column average is the plain letter score, so the result is the sum
// of the pair scores less the gap costs. Either output pointer may be null.
double ZrtPairScore(const std::string& a, const std::string& b, const ZrtScoring& scoring, std::string* alignedA,
                    std::string* alignedB) {
    const Scorer scorer(scoring, {a, b});
    std::vector<char> path;
    const double score = AlignProfiles(Single(a, 0), Single(b, 1), scorer, ModelsOf(scoring), &path);
    const Profile joined = Join(Single(a, 0), Single(b, 1), path);
    if (alignedA) *alignedA = joined.rows[0];
    if (alignedB) *alignedB = joined.rows[1];
    return score;
}

// Returns 1 with sError cleared, or 0 with a message and with sOutput and order untouched. The
// names are counted but not otherwise used, and the two text lengths are ignored.
std::int32_t mapMainDll(const std::string& sNames, std::int32_t /*lNamesLen*/, const std::string& sSeqs,
                        std::int32_t /*lSeqsLen*/, std::int32_t lNumSeq, std::int32_t lMinLenForConstPenalty,
                        std::int32_t lMismatch, std::int32_t lMatch, std::int32_t lGapOpen, std::int32_t lGapExtend,
                        std::int32_t bUseSubMat, const std::string& sAlphabet, std::int32_t lAlphabetLen,
                        const std::int32_t* SubMat, std::string& sError, std::string& sOutput,
                        std::vector<std::int32_t>& order) {
    const std::vector<std::string> names = SplitBlanks(sNames);
    std::vector<std::string> seqs = SplitBlanks(sSeqs);
    if (lNumSeq < 1 || names.size() != static_cast<std::size_t>(lNumSeq) || seqs.size() != names.size()) {
        sError = "The sequences and their names do not match: " + std::to_string(lNumSeq) + " sequences expected.";
        return 0;
    }
    // Gaps from an earlier alignment are dropped, so the sequences are aligned afresh.
    for (std::string& s : seqs) s.erase(std::remove(s.begin(), s.end(), kGapChar), s.end());
    // The output ends every row with ";": a sequence holding one cannot be
    // handed back.
    for (std::size_t k = 0; k < seqs.size(); ++k)
        if (seqs[k].find(';') != std::string::npos) {
            sError = "Sequence " + std::to_string(k + 1) + " holds the character \";\", which is not a residue.";
            return 0;
        }
    if (lMinLenForConstPenalty < 1 || lGapOpen < 0 || lGapExtend < 0) {
        sError = "The gap penalties must not be negative and the minimum length for constant-cost insertion must be "
                 "at least 1.";
        return 0;
    }
    ZrtScoring scoring{lMinLenForConstPenalty, lGapOpen, lGapExtend, lMatch, lMismatch, bUseSubMat != 0, {}, {}};
    if (scoring.bUseSubMat) {
        const std::size_t K = static_cast<std::size_t>(std::max<std::int32_t>(lAlphabetLen, 0));
        if (K == 0 || K > sAlphabet.size() || !SubMat) {
            sError = "The substitution matrix is missing.";
            return 0;
        }
        scoring.sAlphabet = sAlphabet.substr(0, K);
        // SubMat must hold the packed triangle with its diagonal, K(K + 1)/2 values, in the row
        // order the Scorer reads.
        scoring.packed.assign(SubMat, SubMat + K * (K + 1) / 2);
    }
    // Single empty sequences are accepted and come back as rows of gaps; only input without one
    // letter is refused.
    if (std::all_of(seqs.begin(), seqs.end(), [](const std::string& s) { return s.empty(); })) {
        sError = "All sequences are empty.";
        return 0;
    }
    const Profile aligned = AlignAll(seqs, scoring);
    sOutput.clear();
    for (const std::string& row : aligned.rows) sOutput += row + ";";
    // Entry r is the zero-based input position of output row r, which in general is not r, because
    // rows follow the merges.
    order = aligned.members;
    sError.clear();
    return 1;
}

// A row ends at its ";", so "AC-;ACG;" gives two rows, ";;" two empty ones, and text after the
// last ";" is dropped.
std::vector<std::string> ZrtRows(const std::string& sOutput) {
    std::vector<std::string> rows;
    for (std::size_t p = 0, q; (q = sOutput.find(';', p)) != std::string::npos; p = q + 1)
        rows.push_back(sOutput.substr(p, q - p));
    return rows;
}

// Under the simple scheme the "-" in the rows also gets a table position, but PairOfRows does not
// look it up. Fewer than two rows give 0.
double ZrtSumOfPairs(const std::vector<std::string>& rows, const ZrtScoring& scoring) {
    const Scorer scorer(scoring, rows);
    double total = 0;
    for (std::size_t p = 0; p < rows.size(); ++p)
        for (std::size_t q = p + 1; q < rows.size(); ++q) total += PairOfRows(rows[p], rows[q], scorer, scoring);
    return total;
}

// Past the minimum length the cost stays flat: with lc 10, gaps of 10 and 25 both cost open + 9 *
// extend. A change here must be matched in ModelsOf, or Refine would judge by other costs than the
// alignment used.
double ZrtGapCost(std::int32_t k, const ZrtScoring& scoring) {
    if (k <= 0) return 0;
    const std::int32_t lc = std::max<std::int32_t>(scoring.lMinLenForConstPenalty, 1);
    return scoring.lGapOpen + static_cast<double>(std::min(k, lc) - 1) * scoring.lGapExtend;
}

}  // namespace korvi::align
