#pragma once
// In-place sorts and binary searches over index ranges lo..hi (both
// inclusive). The keyed quicksorts move up to four companion arrays in step
// with their keys.
//
// The order of equal keys is visible in reports (ties in ranked tables, names
// replaced longest first), so the algorithm is fixed, not merely "a sort":
// ranges of more than 21 elements (hi - lo > 20) are partitioned around the
// pivot chosen below, recursing into the left part and looping on the right;
// ranges of 21 elements or fewer are finished by a bidirectional bubble sort
// that never exchanges equal keys. Replacing it by std::sort or
// std::stable_sort would change which of two equal keys comes first.
//
// Arrays are any containers with operator[] and value_type (std::vector,
// std::string, std::array); companions may hold another type than the keys.
// Texts compare by unsigned character codes ("B" before "a"), which is what
// std::string's operator< does.

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace korvi {

namespace sortdetail {

struct Ascending {
    template <class T>
    static bool outOfOrder(const T& first, const T& second) { return second < first; }
};
struct Descending {
    template <class T>
    static bool outOfOrder(const T& first, const T& second) { return first < second; }
};

// "a comes no later than b" and "a comes no earlier than b" in the sort order:
// >= and <= for ascending, the reverse for descending.
template <class Order, class T>
bool notBefore(const T& a, const T& b) { return !Order::outOfOrder(b, a); }
template <class Order, class T>
bool notAfter(const T& a, const T& b) { return !Order::outOfOrder(a, b); }

template <class Array>
void swapOne(long a, long b, Array& array) {
    typename Array::value_type held = array[a];
    array[a] = array[b];
    array[b] = held;
}

template <class... Arrays>
void swapAt(long a, long b, Arrays&... arrays) {
    (swapOne(a, b, arrays), ...);
}

template <class... Arrays>
void moveTo(long to, long from, Arrays&... arrays) {
    ((arrays[to] = arrays[from]), ...);
}

// (lo + hi) / 2 rounded to the nearest integer, an exact half to the even one.
inline long RoundedMiddle(long lo, long hi) {
    const long sum = lo + hi;
    long down = sum / 2;
    if (sum % 2 != 0 && sum < 0) --down;  // floor for negative sums
    if (sum % 2 == 0) return down;
    return down % 2 == 0 ? down : down + 1;
}

// The element taken out of the array while the partition runs: the pivot key
// and its companions' values.
template <class... Arrays>
struct Held {
    std::tuple<typename Arrays::value_type...> values;
    explicit Held(long at, Arrays&... arrays) : values(arrays[at]...) {}
    void putAt(long at, Arrays&... arrays) const {
        std::apply([&](const auto&... v) { ((arrays[at] = v), ...); }, values);
    }
};

}  // namespace sortdetail

// The finishing sort: forward and backward bubble passes over a shrinking
// range until a pass exchanges nothing. Equal keys are never exchanged.
template <class Order, class Keys, class... Companions>
void CocktailSortKeyedIn(Keys& keys, long lo, long hi, Companions&... companions) {
    using namespace sortdetail;
    for (;;) {
        long last = -1;
        for (long k = lo; k < hi; ++k)
            if (Order::outOfOrder(keys[k], keys[k + 1])) {
                swapAt(k, k + 1, keys, companions...);
                last = k;
            }
        if (last < 0) return;
        hi = last;
        last = -1;
        for (long k = hi; k > lo; --k)
            if (Order::outOfOrder(keys[k - 1], keys[k])) {
                swapAt(k - 1, k, keys, companions...);
                last = k;
            }
        if (last < 0) return;
        lo = last;
    }
}

namespace sortdetail {

// A key that stands outside every order (a NaN): no key comes before or after
// it, so it never stops a scan.
template <class T>
bool Unordered(const T& x) {
    if constexpr (std::is_floating_point_v<T>) return x != x;
    else return false;
}

// The partition's scans, reading key after key and counting the keys they
// read against a budget.
struct PlainScans {
    long budget;

    // The last index in i+1..j whose key comes before v, or i.
    template <class Order, class Keys, class V>
    long lastBefore(const Keys& keys, long i, long j, const V& v) {
        const long from = j;
        while (i < j && notBefore<Order>(keys[j], v)) --j;
        budget -= from - j + 1;
        return j;
    }
    // The first index in i+1..j-1 whose key comes after v, or j.
    template <class Order, class Keys, class V>
    long firstAfter(const Keys& keys, long i, long j, const V& v) {
        const long from = i;
        do ++i;
        while (i < j && notAfter<Order>(keys[i], v));
        budget -= i - from;
        return i;
    }
    void changed(long) {}
};

// The same scans answered by a tree over the keys that knows, for every
// stretch of them, the key that comes first and the key that comes last: a
// scan over a stretch of keys all on one side of the pivot costs the tree's
// height, not the stretch's length. Every key written must be reported.
template <class Order, class Keys>
class TreeScans {
public:
    TreeScans(const Keys& keys, long lo, long hi) : keys_(keys), lo_(lo) {
        while (leaves_ < hi - lo + 1) leaves_ *= 2;
        first_.assign(2 * static_cast<std::size_t>(leaves_), -1);
        last_.assign(2 * static_cast<std::size_t>(leaves_), -1);
        for (long k = lo; k <= hi; ++k) first_[leaves_ + k - lo] = last_[leaves_ + k - lo] = k;
        for (long node = leaves_ - 1; node >= 1; --node) join(node);
    }

    template <class, class K, class V>
    long lastBefore(const K&, long i, long j, const V& v) const {
        const long found = i < j ? lastBeforeIn(1, lo_, lo_ + leaves_ - 1, i + 1, j, v) : -1;
        return found < 0 ? i : found;
    }
    template <class, class K, class V>
    long firstAfter(const K&, long i, long j, const V& v) const {
        const long found = i + 1 < j ? firstAfterIn(1, lo_, lo_ + leaves_ - 1, i + 1, j - 1, v) : -1;
        return found < 0 ? j : found;
    }
    void changed(long at) {
        for (long node = (leaves_ + at - lo_) / 2; node >= 1; node /= 2) join(node);
    }

private:
    // Of two indexes (-1 for none), the one whose key comes first, and the
    // one whose key comes last; an unordered key is neither.
    long earlier(long a, long b) const {
        if (a < 0 || Unordered(keys_[a])) return b;
        if (b < 0 || Unordered(keys_[b])) return a;
        return Order::outOfOrder(keys_[a], keys_[b]) ? b : a;
    }
    long later(long a, long b) const {
        if (a < 0 || Unordered(keys_[a])) return b;
        if (b < 0 || Unordered(keys_[b])) return a;
        return Order::outOfOrder(keys_[a], keys_[b]) ? a : b;
    }
    void join(long node) {
        first_[node] = earlier(first_[2 * node], first_[2 * node + 1]);
        last_[node] = later(last_[2 * node], last_[2 * node + 1]);
    }

    // Over the node's stretch from..to, within a..b.
    template <class V>
    long lastBeforeIn(long node, long from, long to, long a, long b, const V& v) const {
        if (to < a || b < from || first_[node] < 0 || !Order::outOfOrder(v, keys_[first_[node]])) return -1;
        if (from == to) return from;
        const long half = from + (to - from) / 2;
        const long right = lastBeforeIn(2 * node + 1, half + 1, to, a, b, v);
        return right >= 0 ? right : lastBeforeIn(2 * node, from, half, a, b, v);
    }
    template <class V>
    long firstAfterIn(long node, long from, long to, long a, long b, const V& v) const {
        if (to < a || b < from || last_[node] < 0 || !Order::outOfOrder(keys_[last_[node]], v)) return -1;
        if (from == to) return from;
        const long half = from + (to - from) / 2;
        const long left = firstAfterIn(2 * node, from, half, a, b, v);
        return left >= 0 ? left : firstAfterIn(2 * node + 1, half + 1, to, a, b, v);
    }

    const Keys& keys_;
    long lo_;
    long leaves_ = 1;
    std::vector<long> first_, last_;  // per node: the index of its first and of its last key, -1 for none
};

template <class Order, class Scans, class Keys, class... Companions>
long PartitionWith(Scans& scans, Keys& keys, long lo, long hi, Companions&... companions) {
    const long mid = RoundedMiddle(lo, hi);
    long p = lo;
    if (notBefore<Order>(keys[lo], keys[hi]) && notBefore<Order>(keys[hi], keys[mid])) p = hi;
    else if (notBefore<Order>(keys[lo], keys[mid]) && notBefore<Order>(keys[mid], keys[hi])) p = mid;
    const Held<Keys, Companions...> pivot(p, keys, companions...);
    const auto& v = std::get<0>(pivot.values);
    moveTo(p, lo, keys, companions...);
    scans.changed(p);
    long i = lo, j = hi;
    while (i != j) {
        j = scans.template lastBefore<Order>(keys, i, j, v);
        if (i == j) break;
        moveTo(i, j, keys, companions...);
        scans.changed(i);
        i = scans.template firstAfter<Order>(keys, i, j, v);
        if (i == j) break;
        moveTo(j, i, keys, companions...);
        scans.changed(j);
        --j;
    }
    pivot.putAt(i, keys, companions...);
    scans.changed(i);
    return i;
}

// Keys the plain scans may read in a sort of n before the tree takes over:
// a few times what a sort of n random keys reads, so that only an order of
// keys that starves the pivot rule (sorted, reversed, all equal) gets there.
inline long PlainScanBudget(long n) {
    long log2 = 1;
    while ((1L << log2) < n) ++log2;
    return 3 * n * log2 + n;
}

// The keyed quicksort with the plain scans' budget given. Which scans run
// changes nothing in the result: both find the same places, so the same
// elements move to the same slots. Ranges wait on a list, the smaller part
// of each partition sorted first (the parts never overlap, so their order
// makes no difference), so that no order of keys nests deeper than the
// logarithm of their number.
template <class Order, class Keys, class... Companions>
void QuickSortKeyedBudget(long budget, Keys& keys, long lo, long hi, Companions&... companions) {
    PlainScans plain{budget};
    std::optional<TreeScans<Order, Keys>> tree;
    std::vector<std::pair<long, long>> waiting{{lo, hi}};
    while (!waiting.empty()) {
        auto [a, b] = waiting.back();
        waiting.pop_back();
        while (b - a > 20) {
            if (!tree && plain.budget <= 0) tree.emplace(keys, lo, hi);
            const long p = tree ? PartitionWith<Order>(*tree, keys, a, b, companions...)
                                : PartitionWith<Order>(plain, keys, a, b, companions...);
            if (p - a < b - p) {
                waiting.emplace_back(p + 1, b);
                b = p - 1;
            } else {
                waiting.emplace_back(a, p - 1);
                a = p + 1;
            }
        }
        CocktailSortKeyedIn<Order>(keys, a, b, companions...);
    }
}

}  // namespace sortdetail

// The partition step of the keyed quicksorts (the named PartitionKeyed ..
// PartitionKeyed4 and their Desc forms below): pivot = key(hi)
// when key(lo) >= key(hi) >= key(mid), else key(mid) when key(lo) >= key(mid)
// >= key(hi), else key(lo) itself (the median only when key(lo) is the
// largest). Returns the pivot's final index.
template <class Order, class Keys, class... Companions>
long PartitionKeyedIn(Keys& keys, long lo, long hi, Companions&... companions) {
    sortdetail::PlainScans scans{0};
    return sortdetail::PartitionWith<Order>(scans, keys, lo, hi, companions...);
}

// The keyed quicksort: while a range holds more than 21 elements it is
// partitioned, the left part sorted apart and the right part in its place;
// then the cocktail sort finishes it. Its cost grows as n log n whatever
// the order of the keys.
template <class Order, class Keys, class... Companions>
void QuickSortKeyedIn(Keys& keys, long lo, long hi, Companions&... companions) {
    sortdetail::QuickSortKeyedBudget<Order>(sortdetail::PlainScanBudget(hi - lo + 1), keys, lo, hi, companions...);
}

// ---- The named members of the family ----------------------------------------

// The quicksorts.
template <class K>
void QuickSortKeyed(K& keys, long lo, long hi) { QuickSortKeyedIn<sortdetail::Ascending>(keys, lo, hi); }
template <class K>
void QuickSortKeyedDesc(K& keys, long lo, long hi) { QuickSortKeyedIn<sortdetail::Descending>(keys, lo, hi); }
template <class K, class C1>
void QuickSortKeyed1(K& keys, C1& c1, long lo, long hi) { QuickSortKeyedIn<sortdetail::Ascending>(keys, lo, hi, c1); }
template <class K, class C1>
void QuickSortKeyed1Desc(K& keys, C1& c1, long lo, long hi) {
    QuickSortKeyedIn<sortdetail::Descending>(keys, lo, hi, c1);
}
template <class K, class C1, class C2>
void QuickSortKeyed2(K& keys, C1& c1, C2& c2, long lo, long hi) {
    QuickSortKeyedIn<sortdetail::Ascending>(keys, lo, hi, c1, c2);
}
template <class K, class C1, class C2>
void QuickSortKeyed2Desc(K& keys, C1& c1, C2& c2, long lo, long hi) {
    QuickSortKeyedIn<sortdetail::Descending>(keys, lo, hi, c1, c2);
}
template <class K, class C1, class C2, class C3>
void QuickSortKeyed3(K& keys, C1& c1, C2& c2, C3& c3, long lo, long hi) {
    QuickSortKeyedIn<sortdetail::Ascending>(keys, lo, hi, c1, c2, c3);
}
template <class K, class C1, class C2, class C3, class C4>
void QuickSortKeyed4(K& keys, C1& c1, C2& c2, C3& c3, C4& c4, long lo, long hi) {
    QuickSortKeyedIn<sortdetail::Ascending>(keys, lo, hi, c1, c2, c3, c4);
}

// The partition steps: the pivot's final index.
template <class K>
long PartitionKeyed(K& keys, long lo, long hi) { return PartitionKeyedIn<sortdetail::Ascending>(keys, lo, hi); }
template <class K>
long PartitionKeyedDesc(K& keys, long lo, long hi) {
    return PartitionKeyedIn<sortdetail::Descending>(keys, lo, hi);
}
template <class K, class C1>
long PartitionKeyed1(K& keys, C1& c1, long lo, long hi) {
    return PartitionKeyedIn<sortdetail::Ascending>(keys, lo, hi, c1);
}
template <class K, class C1>
long PartitionKeyed1Desc(K& keys, C1& c1, long lo, long hi) {
    return PartitionKeyedIn<sortdetail::Descending>(keys, lo, hi, c1);
}
template <class K, class C1, class C2>
long PartitionKeyed2(K& keys, C1& c1, C2& c2, long lo, long hi) {
    return PartitionKeyedIn<sortdetail::Ascending>(keys, lo, hi, c1, c2);
}
template <class K, class C1, class C2>
long PartitionKeyed2Desc(K& keys, C1& c1, C2& c2, long lo, long hi) {
    return PartitionKeyedIn<sortdetail::Descending>(keys, lo, hi, c1, c2);
}
template <class K, class C1, class C2, class C3>
long PartitionKeyed3(K& keys, C1& c1, C2& c2, C3& c3, long lo, long hi) {
    return PartitionKeyedIn<sortdetail::Ascending>(keys, lo, hi, c1, c2, c3);
}
template <class K, class C1, class C2, class C3, class C4>
long PartitionKeyed4(K& keys, C1& c1, C2& c2, C3& c3, C4& c4, long lo, long hi) {
    return PartitionKeyedIn<sortdetail::Ascending>(keys, lo, hi, c1, c2, c3, c4);
}

// The finishing sorts.
template <class K>
void CocktailSortKeyed(K& keys, long lo, long hi) { CocktailSortKeyedIn<sortdetail::Ascending>(keys, lo, hi); }
template <class K>
void CocktailSortKeyedDesc(K& keys, long lo, long hi) { CocktailSortKeyedIn<sortdetail::Descending>(keys, lo, hi); }
template <class K, class C1>
void CocktailSortKeyed1(K& keys, C1& c1, long lo, long hi) {
    CocktailSortKeyedIn<sortdetail::Ascending>(keys, lo, hi, c1);
}
template <class K, class C1>
void CocktailSortKeyed1Desc(K& keys, C1& c1, long lo, long hi) {
    CocktailSortKeyedIn<sortdetail::Descending>(keys, lo, hi, c1);
}
template <class K, class C1, class C2>
void CocktailSortKeyed2(K& keys, C1& c1, C2& c2, long lo, long hi) {
    CocktailSortKeyedIn<sortdetail::Ascending>(keys, lo, hi, c1, c2);
}
template <class K, class C1, class C2>
void CocktailSortKeyed2Desc(K& keys, C1& c1, C2& c2, long lo, long hi) {
    CocktailSortKeyedIn<sortdetail::Descending>(keys, lo, hi, c1, c2);
}
template <class K, class C1, class C2, class C3>
void CocktailSortKeyed3(K& keys, C1& c1, C2& c2, C3& c3, long lo, long hi) {
    CocktailSortKeyedIn<sortdetail::Ascending>(keys, lo, hi, c1, c2, c3);
}
template <class K, class C1, class C2, class C3, class C4>
void CocktailSortKeyed4(K& keys, C1& c1, C2& c2, C3& c3, C4& c4, long lo, long hi) {
    CocktailSortKeyedIn<sortdetail::Ascending>(keys, lo, hi, c1, c2, c3, c4);
}

// ---- Shell sorts ------------------------------------------------------------

// Ascending, gap halved each round (not stable).
template <class V>
void ShellSortVar(V& values, long lo, long hi) {
    for (long gap = (hi - lo + 1) / 2; gap > 0; gap /= 2)
        for (long i = gap; i <= hi - lo; ++i) {
            typename V::value_type t = values[lo + i];
            long j = i;
            for (; j - gap >= 0 && t < values[lo + j - gap]; j -= gap) values[lo + j] = values[lo + j - gap];
            values[lo + j] = t;
        }
}

// Sorts texts[lo..hi] ascending and moves matrix[0..nCol-1][k] with text k
// (the matrix is indexed [column][item]).
template <class Texts, class Rows>
void ShellSortStrWithRows(Texts& texts, long lo, long hi, Rows& matrix, long nCol) {
    using Cell = typename Rows::value_type::value_type;
    std::vector<Cell> row(nCol > 0 ? nCol : 0);
    for (long gap = (hi - lo + 1) / 2; gap > 0; gap /= 2)
        for (long i = gap; i <= hi - lo; ++i) {
            typename Texts::value_type t = texts[lo + i];
            for (long c = 0; c < nCol; ++c) row[c] = matrix[c][lo + i];
            long j = i;
            for (; j - gap >= 0 && t < texts[lo + j - gap]; j -= gap) {
                texts[lo + j] = texts[lo + j - gap];
                for (long c = 0; c < nCol; ++c) matrix[c][lo + j] = matrix[c][lo + j - gap];
            }
            texts[lo + j] = t;
            for (long c = 0; c < nCol; ++c) matrix[c][lo + j] = row[c];
        }
}

// ---- Sorts by two keys ------------------------------------------------------

namespace sortdetail {

// Moves array[start + order[k]] to array[start + k] for every k.
template <class Array>
void Reorder(Array& array, long start, const std::vector<long>& order) {
    std::vector<typename Array::value_type> run;
    run.reserve(order.size());
    for (const long from : order) run.push_back(array[start + from]);
    for (std::size_t k = 0; k < run.size(); ++k) array[start + static_cast<long>(k)] = std::move(run[k]);
}

// Sorts keys2[start..end-1] and its companions as the cocktail sort would:
// equal keys stay in their order, so a stable merge sort finds the same
// places in n log n steps.
template <class K2, class... Carried>
void StableSortStretch(K2& keys2, long start, long end, Carried&... carried) {
    if (end - start < 2) return;
    std::vector<long> order(static_cast<std::size_t>(end - start));
    std::iota(order.begin(), order.end(), 0L);
    std::stable_sort(order.begin(), order.end(), [&](long a, long b) {
        return Ascending::outOfOrder(keys2[start + b], keys2[start + a]);
    });
    Reorder(keys2, start, order);
    (Reorder(carried, start, order), ...);
}

// Sorts every run of equal keys[0..n-1] by keys2 (companions of keys2 move
// along), in the order the cocktail sort gives: ties keep their order, and
// an unordered key2 (a NaN), which the cocktail sort never exchanges, stays
// in its place, the stretches on either side sorted apart.
template <class K, class K2, class... Carried>
void SortRunsBySecondKey(const K& keys, K2& keys2, long n, Carried&... carried) {
    auto finishRun = [&](long start, long end) {  // run start..end-1
        long from = start;
        for (long i = start; i < end; ++i)
            if (Unordered(keys2[i])) {
                StableSortStretch(keys2, from, i, carried...);
                from = i + 1;
            }
        StableSortStretch(keys2, from, end, carried...);
    };
    long start = 0;
    for (long i = 1; i < n; ++i)
        if (keys[i] != keys[start]) {
            finishRun(start, i);
            start = i;
        }
    finishRun(start, n);
}

}  // namespace sortdetail

// Sorts 0..n-1 by keys, and runs of equal keys by keys2 (n of 0 does nothing).
template <class K, class K2>
void SortByTwoKeys(K& keys, K2& keys2, long n) {
    if (n < 1) return;
    QuickSortKeyed1(keys, keys2, 0, n - 1);
    sortdetail::SortRunsBySecondKey(keys, keys2, n);
}

// As SortByTwoKeys; c1 moves with keys2.
template <class K, class K2, class C1>
void SortByTwoKeysCarry1(K& keys, K2& keys2, C1& c1, long n) {
    if (n < 1) return;
    QuickSortKeyed2(keys, keys2, c1, 0, n - 1);
    sortdetail::SortRunsBySecondKey(keys, keys2, n, c1);
}

// ---- Binary searches over ascending arrays ------------------------------------

// Index of an element of texts[first..count-1] equal to key, or count.
template <class Texts, class Key>
long BinSearchStr(const Texts& texts, long count, const Key& key, long first) {
    long lo = first, hi = count - 1;
    while (lo <= hi) {
        const long mid = (lo + hi) / 2;
        if (texts[mid] == key) return mid;
        if (key < texts[mid]) hi = mid - 1;
        else lo = mid + 1;
    }
    return count;
}

namespace sortdetail {

// Halving over 1-based positions lo..hi; returns the 0-based index of a hit,
// or -1 with `hi` left at the loop's final upper position.
template <class V, class Key>
long SearchPositions(const V& values, long& hi, const Key& key, long lo) {
    while (lo <= hi) {
        const long mid = lo + (hi - lo) / 2;
        const auto& x = values[mid - 1];
        if (x == key) return mid - 1;
        if (key < x) hi = mid - 1;
        else lo = mid + 1;
    }
    return -1;
}

}  // namespace sortdetail

// Index of an element equal to key among positions lo..hi (1-based; callers
// pass 1 and n), or hi itself when there is none.
template <class V, class Key>
long BinSearchVar(const V& values, long hi, const Key& key, long lo) {
    long last = hi;
    const long found = sortdetail::SearchPositions(values, last, key, lo);
    return found >= 0 ? found : hi;
}

// As BinSearchVar, but a miss returns the number of elements below key: the
// index of the first element greater than key (n when key is above all).
template <class V, class Key>
long BinSearchVarInsert(const V& values, long hi, const Key& key, long lo) {
    const long found = sortdetail::SearchPositions(values, hi, key, lo);
    return found >= 0 ? found : hi;
}

// Count and first index of the elements x of the ascending values[0..n-1]
// with low <= x <= high. No such element: count 0, first untouched.
template <class V>
void CountInRange(const V& values, long n, double low, double high, long& count, long& first) {
    long lo = 1, hi = n, hit = -1;
    while (lo <= hi) {
        const long mid = lo + (hi - lo) / 2;
        const double x = values[mid - 1];
        if (low <= x && x <= high) {
            hit = mid - 1;
            break;
        }
        if (x > high) hi = mid - 1;
        else lo = mid + 1;
    }
    count = 0;
    if (hit < 0) return;
    long i = hit;
    for (; i >= 0 && values[i] >= low; --i) ++count;
    first = i + 1;
    for (long k = hit + 1; k <= n - 1 && values[k] <= high; ++k) ++count;
}

}  // namespace korvi
