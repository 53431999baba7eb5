#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "foundation/KoSortRank.h"

using namespace korvi;

namespace {

std::vector<long> Indexes(std::size_t n) {
    std::vector<long> v(n);
    std::iota(v.begin(), v.end(), 0);
    return v;
}

// Keys 2,1,2,0,1,2,0,... (key i = 7i mod 3, the first set to 2).
std::vector<int> TiedKeys(std::size_t n) {
    std::vector<int> keys(n);
    for (std::size_t i = 0; i < n; ++i) keys[i] = static_cast<int>(i * 7 % 3);
    keys[0] = 2;
    return keys;
}

}  // namespace

TEST(QuickSortKeyed, TwentyOneElementsGoToTheCocktailSortAndKeepTies) {
    auto keys = TiedKeys(21);
    auto idx = Indexes(21);
    QuickSortKeyed1(keys, idx, 0, 20);
    EXPECT_EQ(idx, (std::vector<long>{3, 6, 9, 12, 15, 18, 1, 4, 7, 10, 13, 16, 19, 0, 2, 5, 8, 11, 14, 17, 20}));
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
}

TEST(QuickSortKeyed, TwentyTwoElementsArePartitionedFirstAndTiesMove) {
    auto keys = TiedKeys(22);
    auto idx = Indexes(22);
    QuickSortKeyed1(keys, idx, 0, 21);
    // Worked through the partition rule by hand-model: not the stable order.
    EXPECT_EQ(idx, (std::vector<long>{21, 18, 3, 15, 6, 12, 9, 1, 4, 7, 10, 13, 16, 19, 11, 0, 14, 8, 17, 5, 20, 2}));
    for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i], TiedKeys(22)[idx[i]]);
}

TEST(QuickSortKeyed, RecursesAndLoopsOverLongRangesInBothDirections) {
    std::vector<int> keys(60);
    for (int i = 0; i < 60; ++i) keys[i] = i * 37 % 11;
    auto up = keys;
    auto upIdx = Indexes(60);
    QuickSortKeyed1(up, upIdx, 0, 59);
    EXPECT_EQ(upIdx, (std::vector<long>{0,  22, 55, 33, 11, 44, 3,  47, 58, 14, 36, 25, 6,  39, 50, 17, 28, 9,  42, 31,
                                        20, 53, 12, 23, 1,  45, 56, 34, 26, 59, 4,  37, 15, 48, 18, 29, 51, 7,  40, 54,
                                        32, 43, 10, 21, 35, 24, 46, 13, 57, 2,  49, 38, 5,  16, 27, 8,  41, 52, 19, 30}));
    auto down = keys;
    auto downIdx = Indexes(60);
    QuickSortKeyed1Desc(down, downIdx, 0, 59);
    EXPECT_EQ(downIdx, (std::vector<long>{30, 52, 19, 8,  41, 27, 38, 5,  16, 49, 2,  46, 57, 13, 35, 24, 43, 10, 21, 32,
                                          54, 40, 18, 7,  51, 29, 15, 4,  26, 59, 37, 48, 1,  56, 34, 23, 12, 45, 31, 53,
                                          9,  20, 42, 39, 17, 28, 50, 6,  47, 14, 36, 3,  25, 58, 44, 11, 22, 55, 33, 0}));
    EXPECT_TRUE(std::is_sorted(down.rbegin(), down.rend()));
}

TEST(QuickSortKeyed, MiddleRoundsHalvesToEven) {
    EXPECT_EQ(sortdetail::RoundedMiddle(0, 21), 10);
    EXPECT_EQ(sortdetail::RoundedMiddle(0, 23), 12);
    EXPECT_EQ(sortdetail::RoundedMiddle(3, 6), 4);
    EXPECT_EQ(sortdetail::RoundedMiddle(4, 4), 4);
}

TEST(QuickSortKeyed, PivotIsTheMedianOnlyWhenTheFirstKeyIsLargest) {
    // 23 elements: lo 0, mid 11, hi 22; the others are 3 and 7 alternately.
    struct Case { int lo, mid, hi, pivot; };
    for (const Case& c : {Case{1, 5, 9, 1}, Case{9, 5, 1, 5}, Case{9, 1, 5, 5}, Case{5, 9, 1, 5}}) {
        std::vector<int> keys(23);
        for (int i = 0; i < 23; ++i) keys[i] = i % 2 ? 3 : 7;
        keys[0] = c.lo, keys[11] = c.mid, keys[22] = c.hi;
        const long smaller = std::count_if(keys.begin(), keys.end(), [&](int k) { return k < c.pivot; });
        const long p = PartitionKeyedIn<sortdetail::Ascending>(keys, 0, 22);
        EXPECT_EQ(keys[p], c.pivot) << c.lo << c.mid << c.hi;
        EXPECT_EQ(p, smaller);
        EXPECT_TRUE(std::all_of(keys.begin(), keys.begin() + p, [&](int k) { return k <= c.pivot; }));
        EXPECT_TRUE(std::all_of(keys.begin() + p, keys.end(), [&](int k) { return k >= c.pivot; }));
    }
}

// Every named partition step and finishing sort takes its companions before
// lo and hi, moves them with the keys and orders as its name says.
TEST(QuickSortKeyed, NamedPartitionStepsAndFinishingSorts) {
    const std::vector<int> start = TiedKeys(23);
    auto check = [&](const std::vector<int>& keys, const std::vector<long>& idx, bool descending) {
        for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i], start[idx[i]]);
        return descending ? std::is_sorted(keys.rbegin(), keys.rend()) : std::is_sorted(keys.begin(), keys.end());
    };
    std::vector<int> reference = start;
    const long ascendingPivot = PartitionKeyedIn<sortdetail::Ascending>(reference, 0, 22);
    reference = start;
    const long descendingPivot = PartitionKeyedIn<sortdetail::Descending>(reference, 0, 22);
    {
        auto k = start;
        EXPECT_EQ(PartitionKeyed(k, 0, 22), ascendingPivot);
        k = start;
        EXPECT_EQ(PartitionKeyedDesc(k, 0, 22), descendingPivot);
        k = start;
        CocktailSortKeyed(k, 0, 22);
        EXPECT_TRUE(std::is_sorted(k.begin(), k.end()));
        k = start;
        CocktailSortKeyedDesc(k, 0, 22);
        EXPECT_TRUE(std::is_sorted(k.rbegin(), k.rend()));
    }
    auto k = start;
    auto a = Indexes(23), b = Indexes(23), c = Indexes(23), d = Indexes(23);
    auto reset = [&] { k = start, a = b = c = d = Indexes(23); };
    EXPECT_EQ(PartitionKeyed1(k, a, 0, 22), ascendingPivot);
    check(k, a, false);
    reset();
    EXPECT_EQ(PartitionKeyed1Desc(k, a, 0, 22), descendingPivot);
    check(k, a, true);
    reset();
    EXPECT_EQ(PartitionKeyed2(k, a, b, 0, 22), ascendingPivot);
    EXPECT_EQ(a, b);
    reset();
    EXPECT_EQ(PartitionKeyed2Desc(k, a, b, 0, 22), descendingPivot);
    EXPECT_EQ(a, b);
    reset();
    EXPECT_EQ(PartitionKeyed3(k, a, b, c, 0, 22), ascendingPivot);
    EXPECT_EQ(a, c);
    reset();
    EXPECT_EQ(PartitionKeyed4(k, a, b, c, d, 0, 22), ascendingPivot);
    EXPECT_EQ(a, d);
    check(k, a, false);
    reset();
    CocktailSortKeyed1Desc(k, a, 0, 22);
    EXPECT_TRUE(check(k, a, true));
    reset();
    CocktailSortKeyed2(k, a, b, 0, 22);
    EXPECT_TRUE(check(k, b, false));
    reset();
    CocktailSortKeyed2Desc(k, a, b, 0, 22);
    EXPECT_TRUE(check(k, b, true));
    reset();
    CocktailSortKeyed3(k, a, b, c, 0, 22);
    EXPECT_TRUE(check(k, c, false));
    reset();
    CocktailSortKeyed4(k, a, b, c, d, 0, 22);
    EXPECT_TRUE(check(k, d, false));
}

TEST(QuickSortKeyed, CompanionsFollowTheirKeys) {
    std::vector<double> keys{3, 1, 2};
    std::vector<int> c{0, 1, 2};
    QuickSortKeyed1(keys, c, 0, 2);
    EXPECT_EQ(keys, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(c, (std::vector<int>{1, 2, 0}));
    keys = {3, 1, 2};
    c = {0, 1, 2};
    QuickSortKeyed1Desc(keys, c, 0, 2);
    EXPECT_EQ(keys, (std::vector<double>{3, 2, 1}));
    EXPECT_EQ(c, (std::vector<int>{0, 2, 1}));

    // Four companions of different types, partitioned and finished.
    std::vector<double> k4(40);
    std::vector<long> a(40);
    std::vector<std::string> b(40);
    std::vector<bool> d(40);
    std::vector<char> e(40);
    for (int i = 0; i < 40; ++i) {
        k4[i] = (i * 13) % 40;
        a[i] = i, b[i] = std::to_string(i), d[i] = i % 2, e[i] = static_cast<char>('A' + i % 26);
    }
    const auto original = k4;
    QuickSortKeyed4(k4, a, b, d, e, 0, 39);
    EXPECT_TRUE(std::is_sorted(k4.begin(), k4.end()));
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(k4[i], original[a[i]]);
        EXPECT_EQ(b[i], std::to_string(a[i]));
        EXPECT_EQ(d[i], a[i] % 2 == 1);
        EXPECT_EQ(e[i], 'A' + a[i] % 26);
    }
}

TEST(QuickSortKeyed, EmptyAndSingleRangesChangeNothingAndTextsUseCodes) {
    std::vector<std::string> texts{"b", "a", "B"};
    std::vector<int> c{0, 1, 2};
    QuickSortKeyed1(texts, c, 2, 1);
    QuickSortKeyed1(texts, c, 1, 1);
    EXPECT_EQ(texts, (std::vector<std::string>{"b", "a", "B"}));
    QuickSortKeyed1(texts, c, 0, 2);
    EXPECT_EQ(texts, (std::vector<std::string>{"B", "a", "b"}));
    EXPECT_EQ(c, (std::vector<int>{2, 1, 0}));
    std::vector<std::string> high{"\xe9", "z"};  // bytes above 127 sort after ASCII
    QuickSortKeyed(high, 0, 1);
    EXPECT_EQ(high[0], "z");
}

TEST(ShellSort, SortsRangesAndMovesMatrixRows) {
    std::vector<double> v{5, 3, 9, 1, 7, 2};
    ShellSortVar(v, 1, 4);
    EXPECT_EQ(v, (std::vector<double>{5, 1, 3, 7, 9, 2}));
    std::vector<std::string> texts{"b", "a"};
    std::vector<std::vector<int>> m{{1, 3}, {2, 4}};  // matrix(column, item)
    ShellSortStrWithRows(texts, 0, 1, m, 2);
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(m, (std::vector<std::vector<int>>{{3, 1}, {4, 2}}));
}

TEST(SortByTwoKeys, OrdersRunsBySecondKey) {
    std::vector<int> keys{2, 1, 2, 1};
    std::vector<int> keys2{4, 3, 1, 5};
    SortByTwoKeys(keys, keys2, 4);
    EXPECT_EQ(keys, (std::vector<int>{1, 1, 2, 2}));
    EXPECT_EQ(keys2, (std::vector<int>{3, 5, 1, 4}));

    std::vector<std::string> aa{"L", "A", "L", "A", "L"};
    std::vector<std::string> codon{"CTG", "GCA", "CTA", "GCC", "TTA"};
    std::vector<int> carry{0, 1, 2, 3, 4};
    SortByTwoKeysCarry1(aa, codon, carry, 5);
    EXPECT_EQ(codon, (std::vector<std::string>{"GCA", "GCC", "CTA", "CTG", "TTA"}));
    EXPECT_EQ(carry, (std::vector<int>{1, 3, 2, 0, 4}));
    std::vector<int> none, none2;
    SortByTwoKeys(none, none2, 0);
}

TEST(BinarySearch, MissesReportTheCountNeverMinusOne) {
    const std::vector<std::string> texts{"A", "C", "E"};
    EXPECT_EQ(BinSearchStr(texts, 3, std::string("C"), 0), 1);
    EXPECT_EQ(BinSearchStr(texts, 3, std::string("D"), 0), 3);
    const std::vector<double> v{10, 20, 30};
    EXPECT_EQ(BinSearchVar(v, 3, 30.0, 1), 2);
    EXPECT_EQ(BinSearchVar(v, 3, 25.0, 1), 3);
    struct Case { double key; long expected; };
    for (const Case& c : {Case{25, 2}, Case{5, 0}, Case{35, 3}, Case{10, 0}})
        EXPECT_EQ(BinSearchVarInsert(v, 3, c.key, 1), c.expected) << c.key;
}

TEST(BinarySearch, CountInRange) {
    const std::vector<double> v{1.0, 2.0, 2.5, 3.0, 7.0};
    long count = -1, first = -1;
    CountInRange(v, 5, 1.5, 3.0, count, first);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(first, 1);
    CountInRange(v, 5, 0.5, 2.2, count, first);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(first, 0);
    first = 99;
    CountInRange(v, 5, 4, 5, count, first);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(first, 99);
}

// ---- The keyed quicksort against its plain road --------------------------

namespace {

// The keyed quicksort as first written: every partition scans key by key,
// the left part recursing, the right part looping. Its order of ties is the
// one reports show; its time grows with the square of n on sorted keys.
template <class Order, class Keys, class Comp>
long PlainPartition(Keys& keys, Comp& comp, long lo, long hi) {
    using namespace sortdetail;
    const long mid = RoundedMiddle(lo, hi);
    long p = lo;
    if (notBefore<Order>(keys[lo], keys[hi]) && notBefore<Order>(keys[hi], keys[mid])) p = hi;
    else if (notBefore<Order>(keys[lo], keys[mid]) && notBefore<Order>(keys[mid], keys[hi])) p = mid;
    const auto v = keys[p];
    const auto held = comp[p];
    keys[p] = keys[lo];
    comp[p] = comp[lo];
    long i = lo, j = hi;
    while (i != j) {
        while (i < j && notBefore<Order>(keys[j], v)) --j;
        if (i == j) break;
        keys[i] = keys[j];
        comp[i] = comp[j];
        do ++i;
        while (i < j && notAfter<Order>(keys[i], v));
        if (i == j) break;
        keys[j] = keys[i];
        comp[j] = comp[i];
        --j;
    }
    keys[i] = v;
    comp[i] = held;
    return i;
}

template <class Order, class Keys, class Comp>
void PlainQuickSort(Keys& keys, Comp& comp, long lo, long hi) {
    while (hi - lo > 20) {
        const long p = PlainPartition<Order>(keys, comp, lo, hi);
        PlainQuickSort<Order>(keys, comp, lo, p - 1);
        lo = p + 1;
    }
    CocktailSortKeyedIn<Order>(keys, lo, hi, comp);
}

enum class Pattern { Random, FewValues, Sorted, SortedTies, Reversed, Equal, OrganPipe, WithNaN };

std::vector<double> Keys(Pattern pattern, long n, std::mt19937& draw) {
    std::vector<double> keys(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) {
        double& k = keys[static_cast<std::size_t>(i)];
        switch (pattern) {
            case Pattern::Random: k = std::uniform_real_distribution<double>(0, 1)(draw); break;
            case Pattern::FewValues: k = static_cast<double>(draw() % 4); break;
            case Pattern::Sorted: k = static_cast<double>(i); break;
            case Pattern::SortedTies: k = static_cast<double>(i / 3); break;
            case Pattern::Reversed: k = static_cast<double>(n - i); break;
            case Pattern::Equal: k = 7; break;
            case Pattern::OrganPipe: k = static_cast<double>(std::min(i, n - 1 - i)); break;
            case Pattern::WithNaN: k = draw() % 8 == 0 ? std::nan("") : static_cast<double>(draw() % 6); break;
        }
    }
    return keys;
}

// The orders every road is checked on, at sizes on both sides of the range
// that goes straight to the cocktail sort (21) and well beyond it.
constexpr Pattern kPatterns[] = {Pattern::Random,   Pattern::FewValues, Pattern::Sorted, Pattern::SortedTies,
                                 Pattern::Reversed, Pattern::Equal,     Pattern::OrganPipe, Pattern::WithNaN};

std::vector<long> Sizes(std::mt19937& draw) {
    std::vector<long> sizes = {0, 1, 2, 20, 21, 22, 23, 43, 44, 45, 1000};
    for (int k = 0; k < 4; ++k) sizes.push_back(24 + static_cast<long>(draw() % 1500));
    return sizes;
}

// Keys as the sort saw them and the companion that says where each came from.
struct Sorted {
    std::vector<double> keys;
    std::vector<long> from;
};

// Each road in turn (a budget of -1: the one the sort takes by itself) on the
// same keys as the plain road.
template <class Order>
void ExpectSameOrderAsThePlainRoad(std::initializer_list<long> budgets) {
    std::mt19937 draw(142);
    for (Pattern pattern : kPatterns)
        for (long n : Sizes(draw)) {
            const std::vector<double> keys = Keys(pattern, n, draw);
            Sorted plain{keys, Indexes(static_cast<std::size_t>(n))};
            const Sorted unsorted = plain;
            PlainQuickSort<Order>(plain.keys, plain.from, 0, n - 1);
            for (long budget : budgets) {
                Sorted fast = unsorted;
                if (budget < 0) QuickSortKeyedIn<Order>(fast.keys, 0, n - 1, fast.from);
                else sortdetail::QuickSortKeyedBudget<Order>(budget, fast.keys, 0, n - 1, fast.from);
                ASSERT_EQ(fast.from, plain.from) << "pattern " << static_cast<int>(pattern) << ", n " << n
                                                 << ", budget " << budget;
            }
        }
}

// A key that counts the comparisons made of it.
struct CountedKey {
    long value = 0;
    static inline long compared = 0;
    bool operator<(const CountedKey& other) const {
        ++compared;
        return value < other.value;
    }
};

}  // namespace

// The scans of the tree (budget 0: from the first partition), the plain scans
// (a budget never spent) and the tree taking over midway give the order of
// ties that the plain road gives, in both directions.
TEST(QuickSortKeyed, EveryRoadKeepsThePlainRoadsOrderOfTies) {
    ExpectSameOrderAsThePlainRoad<sortdetail::Ascending>({-1L, 0L, 150L, 1L << 40});
    ExpectSameOrderAsThePlainRoad<sortdetail::Descending>({-1L, 0L, 150L, 1L << 40});
}

TEST(QuickSortKeyed, TextKeysAndSeveralCompanionsKeepThePlainRoadsOrder) {
    std::mt19937 draw(7);
    for (long n : {22L, 500L, 4000L}) {
        std::vector<std::string> keys(static_cast<std::size_t>(n));
        for (std::string& k : keys) k = std::string(1, static_cast<char>('a' + draw() % 5)) + "x";
        std::sort(keys.begin(), keys.begin() + n / 2);  // half sorted: the tree takes over
        auto plainKeys = keys;
        auto plainFrom = Indexes(keys.size());
        PlainQuickSort<sortdetail::Ascending>(plainKeys, plainFrom, 0, n - 1);
        auto from = Indexes(keys.size());
        std::vector<double> twice(keys.size());
        for (std::size_t i = 0; i < twice.size(); ++i) twice[i] = 2.0 * static_cast<double>(i);
        QuickSortKeyed2(keys, from, twice, 0, n - 1);
        EXPECT_EQ(from, plainFrom) << n;
        EXPECT_EQ(keys, plainKeys);
        for (std::size_t i = 0; i < twice.size(); ++i) EXPECT_EQ(twice[i], 2.0 * static_cast<double>(from[i]));
    }
}

// Sorted, reversed and equal keys cost the plain road n²/2 comparisons and
// more; the sort stays within a small multiple of n log2 n.
TEST(QuickSortKeyed, SortedReversedAndEqualKeysCostNLogNComparisons) {
    constexpr long n = 1 << 15;
    const struct {
        const char* name;
        long (*key)(long i);
    } orders[] = {{"sorted", [](long i) { return i; }},
                  {"reversed", [](long i) { return n - i; }},
                  {"equal", [](long) { return 3L; }},
                  {"organ pipe", [](long i) { return std::min(i, n - 1 - i); }}};
    for (const auto& order : orders) {
        std::vector<CountedKey> keys(n);
        for (long i = 0; i < n; ++i) keys[static_cast<std::size_t>(i)].value = order.key(i);
        CountedKey::compared = 0;
        QuickSortKeyed(keys, 0, n - 1);
        EXPECT_LE(CountedKey::compared, 12 * n * 15) << order.name;
        for (long i = 1; i < n; ++i) ASSERT_FALSE(keys[i] < keys[i - 1]) << order.name;
    }
}

// ---- The runs' sort by the second key against its plain road ---------------

namespace {

// Each run of equal keys sorted by keys2 as first written: the cocktail sort
// on a copy of the run, whose time grows with the square of the run.
template <class K, class K2, class C>
void PlainSortRunsBySecondKey(const K& keys, K2& keys2, C& carried, long n) {
    long start = 0;
    for (long i = 1; i <= n; ++i)
        if (i == n || keys[i] != keys[start]) {
            K2 run2(keys2.begin() + start, keys2.begin() + i);
            C runCarried(carried.begin() + start, carried.begin() + i);
            CocktailSortKeyedIn<sortdetail::Ascending>(run2, 0, i - start - 1, runCarried);
            std::copy(run2.begin(), run2.end(), keys2.begin() + start);
            std::copy(runCarried.begin(), runCarried.end(), carried.begin() + start);
            start = i;
        }
}

// First keys in runs of `length` (0: one run of all).
std::vector<int> Runs(long n, long length) {
    std::vector<int> keys(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) keys[static_cast<std::size_t>(i)] = length > 0 ? static_cast<int>(i / length) : 0;
    return keys;
}

}  // namespace

// On every order of second keys (ties, NaNs), in runs shorter than, as long
// as and longer than the merge sort's stretches sorted by insertion, and one
// run of all the keys, each key lands where the cocktail sort puts it.
TEST(SortByTwoKeys, RunsSortedBySecondKeyAsThePlainRoadSortsThem) {
    std::mt19937 draw(2024);
    for (Pattern pattern : kPatterns)
        for (long n : Sizes(draw))
            for (long length : {0L, 1L, 6L, 7L, 8L, 14L, 15L, 16L, 1L + static_cast<long>(draw() % 300)}) {
                const std::vector<int> keys = Runs(n, length);
                const std::vector<double> keys2 = Keys(pattern, n, draw);
                Sorted plain{keys2, Indexes(static_cast<std::size_t>(n))};
                Sorted fast = plain;
                PlainSortRunsBySecondKey(keys, plain.keys, plain.from, n);
                sortdetail::SortRunsBySecondKey(keys, fast.keys, n, fast.from);
                ASSERT_EQ(fast.from, plain.from)
                    << "pattern " << static_cast<int>(pattern) << ", n " << n << ", runs of " << length;
            }
}

// A run of sorted, reversed or equal second keys costs the cocktail sort up
// to n²/2 comparisons; the sort stays within a small multiple of n log2 n.
TEST(SortByTwoKeys, OneLongRunCostsNLogNComparisons) {
    constexpr long n = 1 << 15;
    for (const auto& [name, key] : {std::pair<const char*, long (*)(long)>{"sorted", [](long i) { return i; }},
                                    {"reversed", [](long i) { return n - i; }},
                                    {"equal", [](long) { return 3L; }}}) {
        std::vector<int> keys(n, 1);
        std::vector<CountedKey> keys2(n);
        for (long i = 0; i < n; ++i) keys2[static_cast<std::size_t>(i)].value = key(i);
        CountedKey::compared = 0;
        SortByTwoKeys(keys, keys2, n);
        EXPECT_LE(CountedKey::compared, 4 * n * 15) << name;
        for (long i = 1; i < n; ++i) ASSERT_FALSE(keys2[i] < keys2[i - 1]) << name;
    }
}
