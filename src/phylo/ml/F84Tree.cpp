#include "phylo/ml/F84Tree.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <string_view>

#include "foundation/CatchError.h"
#include "foundation/LargeMemory.h"
#include "foundation/RaiseError.h"
#include "foundation/WorkerLease.h"
#include "numeric/Lanes.h"
#include "phylo/ml/MLInputText.h"
#include "tree/model/MyNode.h"
#include "tree/model/NHTreeRead.h"

namespace korvi::phylo {

namespace {

// Partial likelihoods below this are multiplied by 2^256 and counted, so that
// trees of many tips never underflow.
const double kTiny = std::ldexp(1.0, -256);
const double kRescale = std::ldexp(1.0, 256);
const double kLogTiny = -256.0 * std::log(2.0);

constexpr double kMinLength = 1e-8;
constexpr double kMaxLength = 20.0;
constexpr double kStartLength = 0.1;

// The four-bit state code as four likelihoods.
struct CodeBits {
    std::array<double, 64> v{};
    CodeBits() {
        for (int c = 0; c < 16; ++c)
            for (int i = 0; i < 4; ++i) v[static_cast<std::size_t>(c * 4 + i)] = (c >> i) & 1;
    }
};
const CodeBits kBits;

}  // namespace

// ---- data ----------------------------------------------------------------------

SitePatterns CompressSites(const std::vector<std::string>& seqs) {
    SitePatterns d;
    d.numTaxa = static_cast<std::int32_t>(seqs.size());
    const std::size_t n = seqs.size();
    const std::size_t sites = seqs.empty() ? 0 : seqs[0].size();
    d.sitePattern.resize(sites);
    // Every site's column of codes, side by side; patterns are looked up by
    // views into it, so no column is copied twice.
    std::string columns(sites * n, '\0');
    for (std::size_t t = 0; t < n; ++t) {
        const std::string& seq = seqs[t];
        for (std::size_t s = 0; s < sites; ++s) columns[s * n + t] = static_cast<char>(NucleotideCode(seq[s]));
    }
    std::unordered_map<std::string_view, std::int32_t> index;
    index.reserve(sites);
    std::vector<std::size_t> firstSite;
    for (std::size_t s = 0; s < sites; ++s) {
        const std::string_view column(columns.data() + s * n, n);
        const auto [it, fresh] = index.try_emplace(column, static_cast<std::int32_t>(firstSite.size()));
        if (fresh) {
            firstSite.push_back(s);
            d.weights.push_back(0);
        }
        ++d.weights[static_cast<std::size_t>(it->second)];
        d.sitePattern[s] = it->second;
    }
    const std::size_t np = firstSite.size();
    d.numPatterns = static_cast<std::int32_t>(np);
    d.codes.resize(n * np);
    for (std::size_t p = 0; p < np; ++p)
        for (std::size_t t = 0; t < n; ++t)
            d.codes[t * np + p] = static_cast<std::uint8_t>(columns[firstSite[p] * n + t]);
    return d;
}

std::array<double, 4> EmpiricalFrequencies(const SitePatterns& data) {
    std::array<double, 4> f{0.25, 0.25, 0.25, 0.25};
    for (int round = 0; round < 8; ++round) {
        std::array<double, 4> sum{};
        for (std::int32_t t = 0; t < data.numTaxa; ++t)
            for (std::int32_t p = 0; p < data.numPatterns; ++p) {
                const int code = data.codes[static_cast<std::size_t>(t) * static_cast<std::size_t>(data.numPatterns) +
                                            static_cast<std::size_t>(p)];
                double share = 0.0;
                for (int i = 0; i < 4; ++i)
                    if (code >> i & 1) share += f[static_cast<std::size_t>(i)];
                const double w = data.weights[static_cast<std::size_t>(p)] / share;
                for (int i = 0; i < 4; ++i)
                    if (code >> i & 1) sum[static_cast<std::size_t>(i)] += w * f[static_cast<std::size_t>(i)];
            }
        const double total = sum[0] + sum[1] + sum[2] + sum[3];
        if (!(total > 0.0)) break;
        for (std::size_t i = 0; i < 4; ++i) f[i] = sum[i] / total;
    }
    return f;
}

// ---- model ---------------------------------------------------------------------

F84Model::F84Model(const std::array<double, 4>& freq, double ratio) : freq_(freq) {
    const double a = freq[0], c = freq[1], g = freq[2], t = freq[3];
    freqR_ = a + g;
    freqY_ = c + t;
    // Within-class events per general event that make the expected ratio of
    // transitions to transversions come out as asked.
    const double within = ratio * freqR_ * freqY_ - a * g - c * t;
    const double across = a * g / freqR_ + c * t / freqY_;
    const double xi = within > 0.0 ? within / (within + across) : 0.0;
    xv_ = 1.0 - xi;
    perEvent_ = xi * (2.0 * a * g / freqR_ + 2.0 * c * t / freqY_) + xv_ * (1.0 - a * a - c * c - g * g - t * t);
}

void F84Model::Transition(double length, double* P) const {
    const double time = length / perEvent_;
    const double all = std::exp(-time);
    const double general = std::exp(-xv_ * time);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double p = (1.0 - general) * freq_[static_cast<std::size_t>(j)];
            if (classOf(i) == classOf(j)) p += (general - all) * freq_[static_cast<std::size_t>(j)] / classFreq(classOf(i));
            if (i == j) p += all;
            P[i * 4 + j] = p;
        }
}

// ---- tree shape ------------------------------------------------------------------

LikelihoodTree::LikelihoodTree(const SitePatterns& data, const F84Model& model)
    : data_(data), model_(model), n_(data.numTaxa), np_(data.numPatterns),
      stride_((static_cast<std::size_t>(np_) + 3) / 4 * 4) {
    const auto inner = static_cast<std::size_t>(n_ - 2);
    const auto slots = static_cast<std::size_t>(n_) + 3 * inner;
    back_.assign(slots, -1);
    len_.assign(slots, kStartLength);
    innerUsed_.assign(inner, 0);
    orient_.assign(inner, -1);
    borrowed_.assign(inner, 0);
    // Hundreds of megabytes for large data: faulted in at once on huge pages
    // rather than page by page as the first pass writes them.
    const std::size_t cells = inner * stride_;
    partial_.reset(new double[cells * 4]);
    scale_.reset(new std::int32_t[cells]);
    FaultInOnHugePages(partial_.get(), cells * 4 * sizeof(double));
    FaultInOnHugePages(scale_.get(), cells * sizeof(std::int32_t));
    messages_.reset(new double[messageKeys_.size() * stride_ * 4]);
    stamp_.assign(inner, 0);
    // The patterns past the last are unknown at every tip.
    codes_.assign(static_cast<std::size_t>(n_) * stride_, 15);
    for (std::size_t t = 0; t < static_cast<std::size_t>(n_); ++t)
        std::copy_n(&data.codes[t * static_cast<std::size_t>(np_)], np_, &codes_[t * stride_]);
    weight_.assign(data.weights.begin(), data.weights.end());
    sumAB_.resize(stride_);
    sumBC_.resize(stride_);
    sumC_.resize(stride_);
    sumScale_.resize(stride_);
}

std::unique_ptr<LikelihoodTree> LikelihoodTree::NewAlike() const {
    auto tree = std::make_unique<LikelihoodTree>(data_, model_);
    tree->SetShortcuts(shortcuts_);
    return tree;
}

std::size_t LikelihoodTree::footprint() const {
    const auto inner = static_cast<std::size_t>(n_ - 2);
    const std::size_t vectors = (inner + messageKeys_.size()) * stride_;
    return vectors * 4 * sizeof(double) + inner * stride_ * sizeof(std::int32_t);
}

std::int32_t LikelihoodTree::nextSlot(std::int32_t slot) const {
    const std::int32_t k = slot - n_;
    return n_ + (k / 3) * 3 + (k % 3 + 1) % 3;
}

std::int32_t LikelihoodTree::NewInner() {
    for (std::size_t k = 0; k < innerUsed_.size(); ++k)
        if (!innerUsed_[k]) {
            innerUsed_[k] = 1;
            orient_[k] = -1;
            return n_ + static_cast<std::int32_t>(k);
        }
    return -1;
}

void LikelihoodTree::Connect(std::int32_t a, std::int32_t b, double length) {
    back_[static_cast<std::size_t>(a)] = b;
    back_[static_cast<std::size_t>(b)] = a;
    len_[static_cast<std::size_t>(a)] = length;
    len_[static_cast<std::size_t>(b)] = length;
}

// A vector is computed only after the vectors of its children, each facing
// it, and a change drops every vector that faces away from it; so behind a
// valid vector every vector is valid and faces it. A walk from a change thus
// follows one path: it stops at a node whose vector faces the change (all
// behind it do too) or is dropped already (all beyond it are), and otherwise
// drops the vector and goes on the way that vector faced.
void LikelihoodTree::InvalidateFrom(std::int32_t slot) {
    if (!shortcuts_.keepVectors) return InvalidateAll();
    // A detached slot (-1) ends the walk as a tip does.
    while (!isTipSlot(slot)) {
        std::int32_t& held = orient_[static_cast<std::size_t>(nodeOf(slot) - n_)];
        if (held == slot || held < 0) return;
        slot = back(held);
        held = -1;
    }
}

// Drops every vector whose subtree holds the branch of `slot`.
void LikelihoodTree::Invalidate(std::int32_t slot) {
    InvalidateFrom(slot);
    if (back(slot) >= 0) InvalidateFrom(back(slot));
}

void LikelihoodTree::InvalidateAll() { std::fill(orient_.begin(), orient_.end(), -1); }

void LikelihoodTree::StartTriple(std::int32_t a, std::int32_t b, std::int32_t c, double length) {
    std::fill(back_.begin(), back_.end(), -1);
    std::fill(innerUsed_.begin(), innerUsed_.end(), 0);
    InvalidateAll();
    const std::int32_t x = firstSlot(NewInner());
    Connect(x, a, length);
    Connect(x + 1, b, length);
    Connect(x + 2, c, length);
}

void LikelihoodTree::InsertTip(std::int32_t tip, std::int32_t edge) {
    const std::int32_t x = firstSlot(NewInner());
    const std::int32_t other = back(edge);
    const double half = len_[static_cast<std::size_t>(edge)] / 2.0;
    Connect(x, tip, kStartLength);
    Connect(x + 1, edge, half);
    Connect(x + 2, other, half);
    Invalidate(x + 1);
    Invalidate(x + 2);
}

std::vector<std::int32_t> LikelihoodTree::Branches() const {
    std::vector<std::int32_t> out;
    for (std::int32_t s = 0; s < static_cast<std::int32_t>(back_.size()); ++s)
        if (back(s) > s) out.push_back(s);
    return out;
}

std::vector<std::int32_t> LikelihoodTree::InnerSlots() const {
    std::vector<std::int32_t> out;
    for (std::int32_t s = n_; s < static_cast<std::int32_t>(back_.size()); ++s)
        if (back(s) >= 0) out.push_back(s);
    return out;
}

LikelihoodTree::Lifted LikelihoodTree::Prune(std::int32_t p) {
    const std::int32_t p1 = nextSlot(p), p2 = nextSlot(p1);
    Lifted lifted{p, back(p1), back(p2), len_[static_cast<std::size_t>(p1)], len_[static_cast<std::size_t>(p2)]};
    Connect(lifted.a, lifted.b, lifted.la + lifted.lb);
    back_[static_cast<std::size_t>(p1)] = -1;
    back_[static_cast<std::size_t>(p2)] = -1;
    orient_[static_cast<std::size_t>(nodeOf(p) - n_)] = -1;
    Invalidate(lifted.a);
    Invalidate(p);
    return lifted;
}

void LikelihoodTree::Regraft(std::int32_t p, std::int32_t q) {
    const std::int32_t p1 = nextSlot(p), p2 = nextSlot(p1);
    const std::int32_t r = back(q);
    const double half = len_[static_cast<std::size_t>(q)] / 2.0;
    Connect(p1, q, half);
    Connect(p2, r, half);
    orient_[static_cast<std::size_t>(nodeOf(p) - n_)] = -1;
    Invalidate(p1);
    Invalidate(p2);
}

void LikelihoodTree::Restore(const Lifted& lifted) {
    const std::int32_t p1 = nextSlot(lifted.p), p2 = nextSlot(p1);
    Connect(p1, lifted.a, lifted.la);
    Connect(p2, lifted.b, lifted.lb);
    orient_[static_cast<std::size_t>(nodeOf(lifted.p) - n_)] = -1;
    Invalidate(p1);
    Invalidate(p2);
}

void LikelihoodTree::SetLength(std::int32_t slot, double length) {
    Connect(slot, back(slot), length);
    Invalidate(slot);
}

void LikelihoodTree::Load(const Snapshot& snapshot) {
    back_ = snapshot.back;
    len_ = snapshot.len;
    for (std::size_t k = 0; k < innerUsed_.size(); ++k)
        innerUsed_[k] = back_[static_cast<std::size_t>(firstSlot(n_ + static_cast<std::int32_t>(k)))] >= 0;
    InvalidateAll();
}

void LikelihoodTree::CopyShape(const LikelihoodTree& from) {
    back_ = from.back_;
    len_ = from.len_;
    innerUsed_ = from.innerUsed_;
    InvalidateAll();
}

void LikelihoodTree::Borrow(const LikelihoodTree& lender) {
    CopyShape(lender);
    if (!shortcuts_.borrow) return;
    orient_ = lender.orient_;
    lender_ = &lender;
    for (std::size_t node = 0; node < orient_.size(); ++node) {
        borrowed_[node] = orient_[node] >= 0;
        // Stamps tell contents apart within this tree only.
        stamp_[node] = ++computations_;
    }
}

// ---- tree text ---------------------------------------------------------------------

std::int32_t LikelihoodTree::BuildSubtree(const tree::MyNode& node,
                                          const std::unordered_map<std::string, std::int32_t>& tipOf,
                                          bool useLengths, std::vector<int>& seen, std::string& error) {
    if (node.Children.empty()) {
        const auto hit = tipOf.find(node.Caption);
        if (hit == tipOf.end()) {
            error = "The tree names \"" + node.Caption + "\", which is not a sequence of the data.";
            return -1;
        }
        if (seen[static_cast<std::size_t>(hit->second)]++) {
            error = "The tree holds \"" + node.Caption + "\" twice.";
            return -1;
        }
        return hit->second;
    }
    if (node.Children.size() != 2) {
        error = "The tree is not binary: a node has " + std::to_string(node.Children.size()) + " branches below it.";
        return -1;
    }
    const std::int32_t inner = NewInner();
    if (inner < 0) {
        error = "The tree has more nodes than its tips allow.";
        return -1;
    }
    const std::int32_t x = firstSlot(inner);
    for (int k = 0; k < 2; ++k) {
        const auto& child = *node.Children[static_cast<std::size_t>(k)];
        const std::int32_t c = BuildSubtree(child, tipOf, useLengths, seen, error);
        if (c < 0) return -1;
        Connect(x + 1 + k, c, useLengths ? std::clamp(child.BranchLen, kMinLength, kMaxLength) : kStartLength);
    }
    return x;
}

bool LikelihoodTree::BuildFromNewick(const std::string& text,
                                     const std::unordered_map<std::string, std::int32_t>& tipOf, bool useLengths,
                                     bool partial, std::string& error) {
    std::fill(back_.begin(), back_.end(), -1);
    std::fill(innerUsed_.begin(), innerUsed_.end(), 0);
    InvalidateAll();
    std::unique_ptr<tree::MyNode> root;
    bool parsed = false;
    const auto caught = CatchRunError([&] { parsed = tree::ParseNHTreeText(text, root, error); });
    if (caught || !parsed || !root) {
        error = "A tree cannot be read: " + (caught ? caught->description : error);
        return false;
    }
    std::vector<int> seen(static_cast<std::size_t>(n_), 0);
    const auto& kids = root->Children;
    auto length = [&](std::size_t k) {
        return useLengths ? std::clamp(kids[k]->BranchLen, kMinLength, kMaxLength) : kStartLength;
    };
    if (kids.size() == 3) {
        const std::int32_t x = firstSlot(NewInner());
        for (std::size_t k = 0; k < 3; ++k) {
            const std::int32_t c = BuildSubtree(*kids[k], tipOf, useLengths, seen, error);
            if (c < 0) return false;
            Connect(x + static_cast<std::int32_t>(k), c, length(k));
        }
    } else if (kids.size() == 2) {
        const std::int32_t c0 = BuildSubtree(*kids[0], tipOf, useLengths, seen, error);
        if (c0 < 0) return false;
        const std::int32_t c1 = BuildSubtree(*kids[1], tipOf, useLengths, seen, error);
        if (c1 < 0) return false;
        if (isTipSlot(c0) && isTipSlot(c1)) {
            error = "A tree needs at least three sequences.";
            return false;
        }
        Connect(c0, c1, std::clamp(length(0) + length(1), kMinLength, kMaxLength));
    } else {
        error = "The tree is not binary: its base has " + std::to_string(kids.size()) + " branches.";
        return false;
    }
    const auto held = std::count(seen.begin(), seen.end(), 1);
    if (!partial && held != n_) {
        for (std::size_t t = 0; t < seen.size(); ++t)
            if (!seen[t]) {
                for (const auto& [name, index] : tipOf)
                    if (index == static_cast<std::int32_t>(t)) error = "The tree lacks the sequence \"" + name + "\".";
                break;
            }
        return false;
    }
    return true;
}

namespace {

void AppendLength(std::string& out, double length) {
    char buf[40];
    std::snprintf(buf, sizeof buf, ":%.5f", length);
    out += buf;
}

}  // namespace

std::string LikelihoodTree::Newick(const std::vector<std::string>& names, std::int32_t outgroup) const {
    if (!holds(outgroup))
        for (outgroup = 0; !holds(outgroup); ++outgroup) {
        }
    std::string out = "(";
    out += names[static_cast<std::size_t>(outgroup)];
    AppendLength(out, len_[static_cast<std::size_t>(outgroup)]);
    // Subtree behind slot s (written from the side facing s).
    auto write = [&](auto&& self, std::int32_t s) -> void {
        const std::int32_t x = back(s);
        if (isTipSlot(x)) {
            out += names[static_cast<std::size_t>(x)];
        } else {
            out += '(';
            self(self, nextSlot(x));
            out += ',';
            self(self, nextSlot(nextSlot(x)));
            out += ')';
        }
        AppendLength(out, len_[static_cast<std::size_t>(s)]);
    };
    const std::int32_t q = back(outgroup);
    out += ',';
    write(write, nextSlot(q));
    out += ',';
    write(write, nextSlot(nextSlot(q)));
    out += ");";
    return out;
}

std::string LikelihoodTree::TopologyKey() const {
    const std::size_t words = (static_cast<std::size_t>(n_) + 63) / 64;
    std::vector<std::vector<std::uint64_t>> splits;
    // Tips behind slot s, as bits; inner branches add their split.
    auto below = [&](auto&& self, std::int32_t s) -> std::vector<std::uint64_t> {
        std::vector<std::uint64_t> bits(words, 0);
        const std::int32_t x = back(s);
        if (isTipSlot(x)) {
            bits[static_cast<std::size_t>(x) / 64] |= std::uint64_t{1} << (x % 64);
            return bits;
        }
        for (std::int32_t o = nextSlot(x); o != x; o = nextSlot(o)) {
            const auto sub = self(self, o);
            for (std::size_t w = 0; w < words; ++w) bits[w] |= sub[w];
        }
        splits.push_back(bits);
        return bits;
    };
    std::int32_t first = 0;
    while (!holds(first)) ++first;
    below(below, first);
    // Every split written from the side without the first tip.
    for (auto& bits : splits)
        if (bits[static_cast<std::size_t>(first) / 64] >> (first % 64) & 1)
            for (std::size_t w = 0; w < words; ++w) bits[w] = ~bits[w];
    std::sort(splits.begin(), splits.end());
    std::string key;
    for (const auto& bits : splits)
        for (std::size_t w = 0; w < words; ++w) {
            // Only the tips' bits count after the flip.
            std::uint64_t v = bits[w];
            if (w + 1 == words && n_ % 64) v &= (std::uint64_t{1} << (n_ % 64)) - 1;
            key.append(reinterpret_cast<const char*>(&v), sizeof v);
        }
    return key;
}

// ---- likelihoods -------------------------------------------------------------------

void LikelihoodTree::Ensure(std::int32_t slot) {
    if (isTipSlot(slot)) return;
    const auto node = static_cast<std::size_t>(nodeOf(slot) - n_);
    if (orient_[node] == slot) return;
    const std::int32_t c1 = nextSlot(slot), c2 = nextSlot(c1);
    Ensure(back(c1));
    Ensure(back(c2));
    Compute(slot);
    orient_[node] = slot;
}

namespace {

using numeric::DoubleLanes;

using IntLanes = std::int32_t __attribute__((vector_size(16)));

// Four rows of four doubles, one per pattern, as four lanes per state.
[[gnu::always_inline]] inline void Transpose(const double* r0, const double* r1, const double* r2, const double* r3,
                                             DoubleLanes (&out)[4]) {
    DoubleLanes a, b, c, d;
    numeric::LoadLanes(a, r0), numeric::LoadLanes(b, r1), numeric::LoadLanes(c, r2), numeric::LoadLanes(d, r3);
    const DoubleLanes t0 = __builtin_shufflevector(a, b, 0, 4, 2, 6);
    const DoubleLanes t1 = __builtin_shufflevector(a, b, 1, 5, 3, 7);
    const DoubleLanes t2 = __builtin_shufflevector(c, d, 0, 4, 2, 6);
    const DoubleLanes t3 = __builtin_shufflevector(c, d, 1, 5, 3, 7);
    out[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    out[1] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    out[2] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    out[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// A tip's row of `table` for each of patterns p..p+3, as lanes per state.
[[gnu::always_inline]] inline void TipLanes(const double* table, const std::uint8_t* code, std::size_t p,
                                            DoubleLanes (&out)[4]) {
    Transpose(table + code[p] * 4u, table + code[p + 1] * 4u, table + code[p + 2] * 4u, table + code[p + 3] * 4u,
              out);
}

// An inner node's vector for patterns p..p+3, as lanes per state.
[[gnu::always_inline]] inline void VectorLanes(const double* vec, std::size_t p, DoubleLanes (&out)[4]) {
    #pragma GCC unroll 4
    for (std::size_t i = 0; i < 4; ++i) numeric::LoadLanes(out[i], vec + p * 4 + i * 4);
}

// An inner node's vector carried along a branch of transition matrix P:
// each state's sum in the order P[i][0] v[0] + P[i][1] v[1] + ..., the same
// in every lane.
[[gnu::target_clones("avx2", "default")]] void CarryLoop(const double* P, const double* vec, std::size_t patterns,
                                                         double* out) {
    DoubleLanes PLanes[16];
    for (std::size_t e = 0; e < 16; ++e) PLanes[e] = DoubleLanes{P[e], P[e], P[e], P[e]};
    for (std::size_t p = 0; p < patterns; p += 4) {
        DoubleLanes v[4];
        VectorLanes(vec, p, v);
        #pragma GCC unroll 4
        for (std::size_t i = 0; i < 4; ++i)
            numeric::StoreLanes(out + p * 4 + i * 4, PLanes[i * 4] * v[0] + PLanes[i * 4 + 1] * v[1] +
                                                         PLanes[i * 4 + 2] * v[2] + PLanes[i * 4 + 3] * v[3]);
    }
}

// One child of a node being computed: an inner node's message (its vector
// carried along the branch) or a tip's codes.
struct ChildSide {
    const double* message = nullptr;
    const std::uint8_t* code = nullptr;
    const std::int32_t* scale = nullptr;
    double tipTable[64];  // a tip's message for each of its sixteen codes
};

// The message of one child for patterns p..p+3.
template <bool Tip>
[[gnu::always_inline]] inline void Message(const ChildSide& c, std::size_t p, DoubleLanes (&m)[4]) {
    if constexpr (Tip) TipLanes(c.tipTable, c.code, p, m);
    else VectorLanes(c.message, p, m);
}

// Four patterns side by side per state, so the loop vectorises (with AVX2
// where the processor has it; every lane does what one pattern alone would,
// so results are the same either way); the kind of each child is fixed per
// loop. A pattern whose four states all fall below kTiny is rescaled.
template <bool Tip0, bool Tip1>
[[gnu::always_inline]] inline void ComputeLoop(const ChildSide& a, const ChildSide& b, std::size_t patterns,
                                               double* __restrict out, std::int32_t* __restrict outScale) {
    const DoubleLanes tiny{kTiny, kTiny, kTiny, kTiny}, rescale{kRescale, kRescale, kRescale, kRescale};
    for (std::size_t p = 0; p < patterns; p += 4) {
        DoubleLanes x[4], y[4], o[4];
        Message<Tip0>(a, p, x);
        Message<Tip1>(b, p, y);
        #pragma GCC unroll 4
        for (int i = 0; i < 4; ++i) o[i] = x[i] * y[i];
        const auto low = (o[0] < tiny) & (o[1] < tiny) & (o[2] < tiny) & (o[3] < tiny);
        #pragma GCC unroll 4
        for (std::size_t i = 0; i < 4; ++i) numeric::StoreLanes(out + p * 4 + i * 4, low ? o[i] * rescale : o[i]);
        // A true lane of `low` is -1.
        IntLanes sc = -__builtin_convertvector(low, IntLanes), add;
        if constexpr (!Tip0) std::memcpy(&add, a.scale + p, sizeof add), sc += add;
        if constexpr (!Tip1) std::memcpy(&add, b.scale + p, sizeof add), sc += add;
        std::memcpy(outScale + p, &sc, sizeof sc);
    }
}

// One compiled loop per kind of children, each in an AVX2 and a plain build.
#define KORVI_COMPUTE_LOOP(NAME, TIP0, TIP1)                                                                  \
    [[gnu::target_clones("avx2", "default")]] void NAME(const ChildSide& a, const ChildSide& b, std::size_t np, \
                                                        double* out, std::int32_t* outScale) {                \
        ComputeLoop<TIP0, TIP1>(a, b, np, out, outScale);                                                    \
    }
KORVI_COMPUTE_LOOP(ComputeTipTip, true, true)
KORVI_COMPUTE_LOOP(ComputeTipInner, true, false)
KORVI_COMPUTE_LOOP(ComputeInnerTip, false, true)
KORVI_COMPUTE_LOOP(ComputeInnerInner, false, false)
#undef KORVI_COMPUTE_LOOP

// A tip's message along a branch of transition matrix P, for each of its
// sixteen codes.
void FillTipTable(const double* P, double* table) {
    for (int cd = 0; cd < 16; ++cd)
        for (int i = 0; i < 4; ++i) {
            double v = 0.0;
            for (int j = 0; j < 4; ++j)
                if (cd >> j & 1) v += P[i * 4 + j];
            table[cd * 4 + i] = v;
        }
}

void Combine(const ChildSide (&side)[2], std::size_t np, double* out, std::int32_t* outScale) {
    const bool tip0 = side[0].code != nullptr, tip1 = side[1].code != nullptr;
    if (tip0 && tip1) ComputeTipTip(side[0], side[1], np, out, outScale);
    else if (tip0) ComputeTipInner(side[0], side[1], np, out, outScale);
    else if (tip1) ComputeInnerTip(side[0], side[1], np, out, outScale);
    else ComputeInnerInner(side[0], side[1], np, out, outScale);
}

}  // namespace

std::size_t LikelihoodTree::CarriedMessage(std::size_t node, double length, std::size_t keep) {
    ++messageUses_;
    const std::uint64_t stamp = stamp_[node];
    std::size_t entry = keep == 0 ? 1 : 0;
    for (std::size_t e = 0; e < messageKeys_.size(); ++e) {
        MessageKey& key = messageKeys_[e];
        if (shortcuts_.reuseMessages && key.stamp == stamp && key.length == length) {
            key.used = messageUses_;
            return e;
        }
        if (e != keep && key.used < messageKeys_[entry].used) entry = e;
    }
    messageKeys_[entry] = {stamp, length, messageUses_};
    double P[16];
    model_.Transition(length, P);
    const std::size_t np = stride_;
    CarryLoop(P, vectorOf(node), np, &messages_[entry * np * 4]);
    return entry;
}

void LikelihoodTree::Compute(std::int32_t slot) {
    const std::int32_t s1 = nextSlot(slot), s2 = nextSlot(s1);
    const std::size_t np = stride_;
    ChildSide side[2];
    const std::int32_t from[2] = {s1, s2};
    std::size_t firstMessage = messageKeys_.size();
    for (int k = 0; k < 2; ++k) {
        ChildSide& c = side[k];
        const std::int32_t child = back(from[k]);
        const double length = len_[static_cast<std::size_t>(from[k])];
        if (isTipSlot(child)) {
            double P[16];
            model_.Transition(length, P);
            c.code = &codes_[static_cast<std::size_t>(child) * np];
            FillTipTable(P, c.tipTable);
        } else {
            const auto cn = static_cast<std::size_t>(nodeOf(child) - n_);
            const std::size_t entry = CarriedMessage(cn, length, firstMessage);
            firstMessage = entry;
            c.message = &messages_[entry * np * 4];
            c.scale = scaleOf(cn);
        }
    }
    const auto node = static_cast<std::size_t>(nodeOf(slot) - n_);
    stamp_[node] = ++computations_;
    borrowed_[node] = 0;
    Combine(side, np, &partial_[node * np * 4], &scale_[node * np]);
}

namespace {

// One side of a branch: an inner node's vector or a tip's codes.
struct BranchSide {
    const double* vec = nullptr;
    const std::uint8_t* code = nullptr;
    const std::int32_t* scale = nullptr;
};

struct Sums {
    double* AB;
    double* BC;
    double* C;
    std::int32_t* scale;
};

// The three sums of four patterns side by side in lanes, each lane worked
// out as one pattern alone would be.
[[gnu::always_inline]] inline void PatternSums(const DoubleLanes (&x)[4], const DoubleLanes (&y)[4],
                                               const DoubleLanes (&f)[4], const DoubleLanes& fR, const DoubleLanes& fY,
                                               DoubleLanes& AB, DoubleLanes& BC, DoubleLanes& C) {
    const DoubleLanes xa = f[0] * x[0], xc = f[1] * x[1], xg = f[2] * x[2], xt = f[3] * x[3];
    const DoubleLanes A = xa * y[0] + xc * y[1] + xg * y[2] + xt * y[3];
    const DoubleLanes yR = f[0] * y[0] + f[2] * y[2], yY = f[1] * y[1] + f[3] * y[3];
    const DoubleLanes xR = xa + xg, xY = xc + xt;
    const DoubleLanes B = xR * yR / fR + xY * yY / fY;
    C = (xR + xY) * (yR + yY);
    AB = A - B;
    BC = B - C;
}

// The four states of patterns p..p+3 as four lanes each (state by state).
template <bool Tip>
[[gnu::always_inline]] inline void StateLanes(const BranchSide& s, std::size_t p, DoubleLanes (&out)[4]) {
    if constexpr (Tip) TipLanes(kBits.v.data(), s.code, p, out);
    else VectorLanes(s.vec, p, out);
}

template <bool TipX, bool TipY>
[[gnu::always_inline]] inline void SumLoop(const BranchSide& sx, const BranchSide& sy, const double* f, double fR,
                                           double fY, std::size_t patterns, const Sums& out) {
    const DoubleLanes fl[4] = {{f[0], f[0], f[0], f[0]}, {f[1], f[1], f[1], f[1]}, {f[2], f[2], f[2], f[2]},
                               {f[3], f[3], f[3], f[3]}};
    const DoubleLanes fRl = {fR, fR, fR, fR}, fYl = {fY, fY, fY, fY};
    for (std::size_t p = 0; p < patterns; p += 4) {
        DoubleLanes x[4], y[4], AB, BC, C;
        StateLanes<TipX>(sx, p, x);
        StateLanes<TipY>(sy, p, y);
        PatternSums(x, y, fl, fRl, fYl, AB, BC, C);
        numeric::StoreLanes(out.AB + p, AB);
        numeric::StoreLanes(out.BC + p, BC);
        numeric::StoreLanes(out.C + p, C);
    }
    for (std::size_t p = 0; p < patterns; ++p) out.scale[p] = (TipX ? 0 : sx.scale[p]) + (TipY ? 0 : sy.scale[p]);
}

#define KORVI_SUM_LOOP(NAME, TIPX, TIPY)                                                                        \
    [[gnu::target_clones("avx2", "default")]] void NAME(const BranchSide& sx, const BranchSide& sy, const double* f, \
                                                        double fR, double fY, std::size_t np, const Sums& out) {  \
        SumLoop<TIPX, TIPY>(sx, sy, f, fR, fY, np, out);                                                       \
    }
KORVI_SUM_LOOP(SumTipTip, true, true)
KORVI_SUM_LOOP(SumTipInner, true, false)
KORVI_SUM_LOOP(SumInnerTip, false, true)
KORVI_SUM_LOOP(SumInnerInner, false, false)
#undef KORVI_SUM_LOOP

void FillSums(const BranchSide& x, const BranchSide& y, const F84Model& model, std::size_t np, const Sums& out) {
    const double* f = model.freq().data();
    const double fR = model.classFreq(0), fY = model.classFreq(1);
    if (x.code && y.code) SumTipTip(x, y, f, fR, fY, np, out);
    else if (x.code) SumTipInner(x, y, f, fR, fY, np, out);
    else if (y.code) SumInnerTip(x, y, f, fR, fY, np, out);
    else SumInnerInner(x, y, f, fR, fY, np, out);
}

}  // namespace

// Per pattern, the three sums that give the likelihood as a function of the
// branch's length alone: L(t) = C + e^-t (A - B) + e^-xv t (B - C).
void LikelihoodTree::BranchSums(std::int32_t slot) {
    const std::int32_t other = back(slot);
    Ensure(slot);
    Ensure(other);
    const std::size_t np = stride_;
    auto side = [&](std::int32_t s) {
        BranchSide b;
        if (isTipSlot(s)) {
            b.code = &codes_[static_cast<std::size_t>(s) * np];
        } else {
            const auto node = static_cast<std::size_t>(nodeOf(s) - n_);
            b.vec = vectorOf(node);
            b.scale = scaleOf(node);
        }
        return b;
    };
    FillSums(side(slot), side(other), model_, np, {sumAB_.data(), sumBC_.data(), sumC_.data(), sumScale_.data()});
}

double LikelihoodTree::EvaluateFromSums(double length) const {
    const double time = length / model_.substitutionsPerEvent();
    const double e1 = std::exp(-time), e2 = std::exp(-model_.generalShare() * time);
    double lnL = 0.0;
    for (std::size_t p = 0; p < static_cast<std::size_t>(np_); ++p) {
        const double L = std::max(sumC_[p] + e1 * sumAB_[p] + e2 * sumBC_[p], std::numeric_limits<double>::min());
        lnL += weight_[p] * (std::log(L) + sumScale_[p] * kLogTiny);
    }
    return lnL;
}

namespace {

using WordLanes = std::int64_t __attribute__((vector_size(32)));

// Natural logarithms of four positive normal doubles, each within 1e-7 of
// its size: x = 2^e m with m in [sqrt(1/2), sqrt(2)), and log m = 2 atanh(s)
// for s = (m - 1) / (m + 1), |s| < 0.172, summed to the term in s^7, whose
// remainder is below 1e-7 of the whole.
constexpr double kLogLanesError = 1e-7;

[[gnu::always_inline]] inline void LogLanes(const DoubleLanes& x, DoubleLanes& out) {
    WordLanes bits;
    std::memcpy(&bits, &x, sizeof bits);
    // The exponent field read as the low bits of 2^52's mantissa: exact.
    const WordLanes field = ((bits >> 52) & 0x7ff) | 0x4330000000000000;
    const WordLanes fraction = (bits & 0x000fffffffffffff) | 0x3ff0000000000000;
    DoubleLanes e, m;
    std::memcpy(&e, &field, sizeof e);
    std::memcpy(&m, &fraction, sizeof m);
    e -= 0x1p52 + 1023.0;
    const auto high = m > 1.4142135623730951;
    m = high ? m * 0.5 : m;
    e = high ? e + 1.0 : e;
    const DoubleLanes s = (m - 1.0) / (m + 1.0), s2 = s * s;
    const DoubleLanes series = ((s2 * (1.0 / 7.0) + 1.0 / 5.0) * s2 + 1.0 / 3.0) * s2 + 1.0;
    out = e * 0.6931471805599453 + 2.0 * s * series;
}

// The log-likelihood of a branch's sums at e1, e2 worked out quickly, and the
// sum of its terms' sizes (weights included) that bounds its error; `finite`
// false when a pattern's likelihood is too large for the bound to hold.
struct RoughSum {
    double lnL = 0.0, size = 0.0;
    bool finite = true;
};

[[gnu::target_clones("avx2", "default")]] RoughSum RoughLogLikelihood(const double* AB, const double* BC,
                                                                     const double* C, const std::int32_t* scale,
                                                                     const double* w, std::size_t np, double e1,
                                                                     double e2, double logTiny) {
    const double least = std::numeric_limits<double>::min(), most = std::numeric_limits<double>::max();
    DoubleLanes sum{}, size{}, beyond{};
    std::size_t p = 0;
    for (; p + 4 <= np; p += 4) {
        DoubleLanes ab, bc, c, weight, L, lnL;
        numeric::LoadLanes(ab, AB + p), numeric::LoadLanes(bc, BC + p), numeric::LoadLanes(c, C + p);
        numeric::LoadLanes(weight, w + p);
        L = c + e1 * ab + e2 * bc;
        L = L < least ? least : L;
        beyond += L > most ? 1.0 : 0.0;
        IntLanes sc;
        std::memcpy(&sc, scale + p, sizeof sc);
        const DoubleLanes lnScaled = __builtin_convertvector(sc, DoubleLanes) * logTiny;
        LogLanes(L, lnL);
        sum += weight * (lnL + lnScaled);
        size += weight * ((lnL < 0.0 ? -lnL : lnL) + (lnScaled < 0.0 ? -lnScaled : lnScaled) + 1.0);
    }
    RoughSum out{numeric::SumLanes(sum), numeric::SumLanes(size), numeric::SumLanes(beyond) == 0.0};
    for (; p < np; ++p) {
        const double L = std::max(C[p] + e1 * AB[p] + e2 * BC[p], least);
        const double lnL = std::log(L), lnScaled = scale[p] * logTiny;
        out.lnL += w[p] * (lnL + lnScaled);
        out.size += w[p] * (std::abs(lnL) + std::abs(lnScaled) + 1.0);
        out.finite = out.finite && L <= most;
    }
    return out;
}

}  // namespace

LikelihoodTree::Trial LikelihoodTree::EvaluateAbove(double length, double floor) const {
    if (!shortcuts_.screen) return {EvaluateFromSums(length), std::numeric_limits<double>::infinity()};
    const double time = length / model_.substitutionsPerEvent();
    const double e1 = std::exp(-time), e2 = std::exp(-model_.generalShare() * time);
    const auto np = static_cast<std::size_t>(np_);
    const RoughSum rough = RoughLogLikelihood(sumAB_.data(), sumBC_.data(), sumC_.data(), sumScale_.data(),
                                              weight_.data(), np, e1, e2, kLogTiny);
    // The quick logarithms err by kLogLanesError of their size; both sums
    // by a few units of the last place per term and per addition.
    const double bound = rough.size * (kLogLanesError + (8.0 * static_cast<double>(np) + 160.0) *
                                                            std::numeric_limits<double>::epsilon());
    const double ceiling = rough.finite ? rough.lnL + bound : std::numeric_limits<double>::infinity();
    if (ceiling <= floor) return {-std::numeric_limits<double>::infinity(), ceiling};
    return {EvaluateFromSums(length), ceiling};
}

double LikelihoodTree::LogLikelihood() {
    std::int32_t first = 0;
    while (!holds(first)) ++first;
    BranchSums(first);
    return EvaluateFromSums(len_[static_cast<std::size_t>(first)]);
}

void LikelihoodTree::PatternLogLikelihoods(std::vector<double>& out) {
    std::int32_t first = 0;
    while (!holds(first)) ++first;
    BranchSums(first);
    const double time = len_[static_cast<std::size_t>(first)] / model_.substitutionsPerEvent();
    const double e1 = std::exp(-time), e2 = std::exp(-model_.generalShare() * time);
    out.resize(static_cast<std::size_t>(np_));
    for (std::size_t p = 0; p < out.size(); ++p) {
        const double L = std::max(sumC_[p] + e1 * sumAB_[p] + e2 * sumBC_[p], std::numeric_limits<double>::min());
        out[p] = std::log(L) + sumScale_[p] * kLogTiny;
    }
}

namespace {

// First and second derivatives of the log-likelihood in event time, summed in
// four lanes of patterns in a fixed order, so that the sum vectorises and
// comes out the same with or without AVX2.
[[gnu::target_clones("avx2", "default")]] void BranchDerivatives(const double* AB, const double* BC, const double* C,
                                                                 const double* w, std::size_t np, double e1, double e2,
                                                                 double xv, double& d1, double& d2) {
    double s1[4] = {0, 0, 0, 0}, s2[4] = {0, 0, 0, 0};
    auto term = [&](std::size_t p, int lane) {
        const double a = e1 * AB[p], b = e2 * BC[p];
        const double inv = 1.0 / (C[p] + a + b);
        const double g = -(a + xv * b) * inv;
        const double h = (a + xv * xv * b) * inv;
        s1[lane] += w[p] * g;
        s2[lane] += w[p] * (h - g * g);
    };
    std::size_t p = 0;
    for (; p + 4 <= np; p += 4)
        for (int lane = 0; lane < 4; ++lane) term(p + static_cast<std::size_t>(lane), lane);
    for (; p < np; ++p) term(p, 0);
    d1 = (s1[0] + s1[1]) + (s1[2] + s1[3]);
    d2 = (s2[0] + s2[1]) + (s2[2] + s2[3]);
}

// Newton-Raphson on a branch's length from `start`, its sums given, until a
// step is below `tol` times the length.
double NewtonLength(const Sums& sums, const double* w, std::size_t np, const F84Model& model, double start,
                    int maxIter, double tol) {
    const double perEvent = model.substitutionsPerEvent();
    const double xv = model.generalShare();
    double v = std::clamp(start, kMinLength, kMaxLength);
    double lo = kMinLength, hi = kMaxLength;
    for (int iter = 0; iter < maxIter; ++iter) {
        const double time = v / perEvent;
        const double e1 = std::exp(-time), e2 = std::exp(-xv * time);
        double d1 = 0.0, d2 = 0.0;
        BranchDerivatives(sums.AB, sums.BC, sums.C, w, np, e1, e2, xv, d1, d2);
        // Derivatives in event time; the sign of d1 brackets the optimum.
        if (d1 > 0.0) lo = v;
        else hi = v;
        double next;
        if (d2 < 0.0) next = v - d1 / d2 * perEvent;
        else next = d1 > 0.0 ? v * 4.0 : v / 4.0;
        if (!(next > lo && next < hi)) next = std::sqrt(lo * hi);
        const bool done = std::abs(next - v) < 1e-9 + tol * v;
        v = next;
        if (done || hi - lo < 1e-10) break;
    }
    return v;
}

}  // namespace

double LikelihoodTree::OptimizeBranch(std::int32_t slot, int maxIter, double tol, bool wantLnL) {
    BranchSums(slot);
    const double v = NewtonLength({sumAB_.data(), sumBC_.data(), sumC_.data(), sumScale_.data()}, weight_.data(),
                                  static_cast<std::size_t>(np_), model_, len_[static_cast<std::size_t>(slot)], maxIter,
                                  tol);
    Connect(slot, back(slot), v);
    InvalidateFrom(slot);
    InvalidateFrom(back(slot));
    return wantLnL ? EvaluateFromSums(v) : 0.0;
}

double LikelihoodTree::OptimizeAround(std::int32_t p, int rounds, double floor) {
    return OptimizeAroundBounded(p, rounds, floor).lnL;
}

LikelihoodTree::Trial LikelihoodTree::OptimizeAroundBounded(std::int32_t p, int rounds, double floor) {
    // Trial placements need the lengths roughly; the likelihood only once.
    for (int r = 0; r < rounds; ++r) {
        OptimizeBranch(p, 8, 1e-4, false);
        OptimizeBranch(nextSlot(p), 8, 1e-4, false);
        OptimizeBranch(nextSlot(nextSlot(p)), 8, 1e-4, false);
    }
    // The sums of the branch fitted last still hold: nothing changed since.
    return EvaluateAbove(len_[static_cast<std::size_t>(nextSlot(nextSlot(p)))], floor);
}

std::size_t HandOverPace::workers(std::size_t parts, std::int32_t threads) {
    const auto most = static_cast<std::size_t>(std::max(threads, 1));
    const std::size_t asked = std::clamp(parts / partsPerWorker_, std::size_t{1}, most);
    if (asked < 2 && std::min(most, parts / kLeast) >= 2 && ++keptSinceChange_ >= kRetryAfter) {
        keptSinceChange_ = 0;
        partsPerWorker_ = std::max(partsPerWorker_ / 2, kLeast);
    }
    if (asked < 2) return asked;
    const bool alone = aloneIsFaster();
    if (++sinceOtherTried_ >= kTryOtherAfter) {
        sinceOtherTried_ = 0;
        return alone ? asked : 1;
    }
    return alone ? 1 : asked;
}

void HandOverPace::handedOver(std::size_t parts, std::size_t byWorkers) {
    keptSinceChange_ = 0;
    if (byWorkers == 0) partsPerWorker_ = std::min(partsPerWorker_ * 2, kMost);
    else if (2 * byWorkers >= parts) partsPerWorker_ = std::max(partsPerWorker_ / 2, kLeast);
}

void HandOverPace::timed(std::size_t parts, std::size_t workers, double seconds) {
    if (parts == 0) return;
    const bool alone = workers < 2;
    double& perPart = alone ? alonePerPart_ : sharedPerPart_;
    const double now = seconds / static_cast<double>(parts);
    // The way taken weighs its latest group a quarter, so that a change of
    // the machine's load shows within a few groups and one odd group does
    // not turn it; the way tried now and then takes its latest group alone,
    // since its groups lie far apart (the tree may have grown in between).
    const bool tried = alone != aloneIsFaster();
    perPart = perPart < 0.0 || tried ? now : perPart + (now - perPart) / 4.0;
}

bool HandOverPace::aloneIsFaster() const {
    return alonePerPart_ >= 0.0 && sharedPerPart_ >= 0.0 && alonePerPart_ < sharedPerPart_;
}

namespace {

// Room of one thread's fits: the messages of a vector's two sides and one
// branch's sums.
struct FitRoom {
    std::vector<double> messages, AB, BC, C;
    std::vector<std::int32_t> scale;

    double* messageRoom(std::size_t stride) {
        fit(stride);
        return messages.data();
    }
    Sums sums(std::size_t stride) {
        fit(stride);
        return {AB.data(), BC.data(), C.data(), scale.data()};
    }

private:
    void fit(std::size_t stride) {
        if (AB.size() >= stride) return;
        messages.resize(stride * 8);
        AB.resize(stride), BC.resize(stride), C.resize(stride), scale.resize(stride);
    }
};
thread_local FitRoom fitRoom;

// The vector facing a branch, from the two sides behind it, each carried
// along its own branch: what Compute works out, without the tree's caches.
void CombineCarried(const F84Model& model, const BranchSide (&from)[2], const double (&lengths)[2], std::size_t np,
                    double* messageRoom, double* out, std::int32_t* outScale) {
    ChildSide side[2];
    for (std::size_t k = 0; k < 2; ++k) {
        double P[16];
        model.Transition(lengths[k], P);
        if (from[k].code) {
            side[k].code = from[k].code;
            FillTipTable(P, side[k].tipTable);
        } else {
            side[k].message = messageRoom + k * np * 4;
            side[k].scale = from[k].scale;
            CarryLoop(P, from[k].vec, np, messageRoom + k * np * 4);
        }
    }
    Combine(side, np, out, outScale);
}

}  // namespace

// Each part's state: running (or not yet started), awaited (not ended, and
// a thread asleep until it ends) or ended. A state changes only by a
// read-modify-write of its own word (running to awaited or ended, awaited
// to ended), so the part's end and a waiter's going to sleep come in one
// order that both see: a waiter that marked the part before it ended is
// seen by its end, which wakes it; one that comes after finds it ended and
// does not sleep. The sleeper marks and rechecks holding the mutex, and the
// end takes the mutex before it wakes the sleepers, so the wake-up cannot
// fall between a sleeper's look and its sleep. (A flag stored, then a count
// of sleepers read, as a notify of the standard library's atomic wait does,
// is two words: the read may pass the store, see no sleeper, and wake none.)
struct PartsEnded::Table {
    enum State : std::int32_t { kRunning, kAwaited, kEnded };

    explicit Table(std::size_t count) : state(count) {}

    void end(std::size_t part) {
        if (state[part].exchange(kEnded, std::memory_order_acq_rel) != kAwaited) return;
        { const std::lock_guard lock(mutex); }
        woken.notify_all();
    }

    std::vector<std::atomic<std::int32_t>> state;
    std::mutex mutex;
    std::condition_variable woken;
};

namespace {

// Pauses of a waiting thread before it sleeps: a part's fit takes
// microseconds, and sleeping at once would cost more than the wait.
constexpr int kSpins = 4096;

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

void PartsEnded::await(std::size_t earlier) const {
    if (earlier >= part_)
        RaiseError(errnum::InvalidCall, "ShareOut",
                   "Part " + std::to_string(part_) + " of a hand-over waits for part " + std::to_string(earlier) +
                       ", which does not come before it.");
    std::atomic<std::int32_t>& state = table_.state[earlier];
    for (int spin = 0; spin < kSpins; ++spin) {
        if (state.load(std::memory_order_acquire) == Table::kEnded) return;
        Pause();
    }
    std::unique_lock lock(table_.mutex);
    std::int32_t seen = Table::kRunning;
    if (!state.compare_exchange_strong(seen, Table::kAwaited, std::memory_order_acq_rel, std::memory_order_acquire) &&
        seen == Table::kEnded)
        return;
    table_.woken.wait(lock, [&] { return state.load(std::memory_order_acquire) == Table::kEnded; });
}

// Why every wait of a hand-over ends, however many threads there are, where
// they are paused and whatever runs beside them: take the first part, m,
// that has been handed out and has not ended. The runs go out in order, so
// every part before m has been handed out, and has ended; m waits only for
// parts before it (await refuses any other), and a wait for a part ended
// returns (see Table), so m does not wait. The thread that took m's run does
// its parts one after another and nothing else meanwhile: a thread takes no
// other run, of this hand-over or another, until its run has ended, and a
// part blocks on nothing but the ends of parts before it (a hand-over it
// starts within is whole in itself and ends by the same argument). So m
// ends, and so does every part handed out, and every wait, whose part comes
// before its own and so has been handed out. No wait thus waits on itself,
// directly or through others.
void ShareOut(const std::vector<std::size_t>& runEnds, std::int32_t threads, HandOverPace& pace,
              const OrderedPart& part) {
    const std::size_t count = runEnds.empty() ? 0 : runEnds.back();
    PartsEnded::Table table(count);
    const auto run = [&](std::size_t k) {
        // A part that throws ends too, so that none waits for it; the run
        // throws its error.
        const struct End {
            PartsEnded::Table& table;
            std::size_t k;
            ~End() { table.end(k); }
        } end{table, k};
        part(k, PartsEnded(table, k));
    };
    const std::size_t workers = pace.workers(count, threads);
    const auto start = std::chrono::steady_clock::now();
    const auto timed = [&] {
        pace.timed(count, workers, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    };
    if (workers < 2) {
        for (std::size_t k = 0; k < count; ++k) run(k);
        timed();
        return;
    }
    std::atomic<std::size_t> byWorkers{0};
    RunParts(
        runEnds.size(),
        [&](std::size_t r, bool onCaller) {
            const std::size_t begin = r == 0 ? 0 : runEnds[r - 1];
            std::size_t k = begin;
            try {
                for (; k < runEnds[r]; ++k) run(k);
            } catch (...) {
                // The rest of the run will not be done: a later run waiting
                // for one of its parts must not wait for ever.
                for (; k < runEnds[r]; ++k) table.end(k);
                throw;
            }
            if (!onCaller) byWorkers.fetch_add(runEnds[r] - begin, std::memory_order_relaxed);
        },
        workers);
    pace.handedOver(count, byWorkers.load());
    timed();
}

namespace {

// Branches beneath a pair of siblings that one thread fits (and whose
// vectors it works out) in a run, at most: a vector is read by the next
// part at hand while it is still in the cache of the thread that made it.
constexpr std::size_t kClump = 16;

// Orders the walk's branches in runs: first, one by one in their order,
// those with more than kClump branches beneath them and their siblings;
// then each pair of siblings beneath those, with every branch beneath them,
// in a run, the largest runs first, so that the runs left at a round's end,
// when threads wait for the last, are short. Every branch still comes after
// those it reads from.
void InClumps(std::vector<std::int32_t>& order, std::vector<std::array<std::int32_t, 2>>& readsFrom,
              std::vector<std::size_t>& runEnds) {
    const std::size_t count = order.size();
    // Branches beneath each and its own, then its pair's.
    std::vector<std::size_t> beneath(count, 1);
    for (std::size_t k = count; k-- > 1;) beneath[static_cast<std::size_t>(readsFrom[k][0])] += beneath[k];
    for (std::size_t k = 0; k < count; ++k)
        if (const std::int32_t sibling = readsFrom[k][1]; sibling >= 0)
            beneath[k] = beneath[static_cast<std::size_t>(sibling)] += beneath[k];
    // clumpOf: 0 for the branches on their own, else the clump's number.
    std::vector<std::size_t> clumpOf(count, 0);
    std::size_t clumps = 0;
    for (std::size_t k = 1; k < count; ++k) {
        const auto above = static_cast<std::size_t>(readsFrom[k][0]);
        const std::int32_t sibling = readsFrom[k][1];
        if (clumpOf[above] > 0) clumpOf[k] = clumpOf[above];
        else if (beneath[k] <= kClump)
            clumpOf[k] = sibling >= 0 ? clumpOf[static_cast<std::size_t>(sibling)] : ++clumps;
    }
    std::vector<std::vector<std::size_t>> members(clumps + 1);
    for (std::size_t k = 0; k < count; ++k) members[clumpOf[k]].push_back(k);
    std::vector<std::size_t> clumpOrder(clumps + 1);
    std::iota(clumpOrder.begin(), clumpOrder.end(), std::size_t{0});
    std::stable_sort(clumpOrder.begin() + 1, clumpOrder.end(),
                     [&](std::size_t a, std::size_t b) { return members[a].size() > members[b].size(); });
    std::vector<std::int32_t> placeOf(count), newOrder;
    runEnds.clear();
    for (const std::size_t c : clumpOrder)
        for (const std::size_t k : members[c]) {
            placeOf[k] = static_cast<std::int32_t>(newOrder.size());
            newOrder.push_back(order[k]);
            if (c == 0 || k == members[c].back()) runEnds.push_back(newOrder.size());
        }
    std::vector<std::array<std::int32_t, 2>> newReads(count);
    for (std::size_t k = 0; k < count; ++k)
        for (std::size_t r = 0; r < 2; ++r)
            newReads[static_cast<std::size_t>(placeOf[k])][r] =
                readsFrom[k][r] < 0 ? -1 : placeOf[static_cast<std::size_t>(readsFrom[k][r])];
    order = std::move(newOrder);
    readsFrom = std::move(newReads);
}

}  // namespace

LikelihoodTree::Walk LikelihoodTree::WalkFromFirstTip() const {
    Walk walk;
    walk.upward.assign(orient_.size(), -1);
    std::int32_t first = 0;
    while (!holds(first)) ++first;
    walk.order.push_back(first);
    walk.readsFrom.push_back({-1, -1});
    for (std::size_t depth = 0;;) {
        const std::size_t depthEnd = walk.order.size();
        // The second branch beneath a node is fitted after the first, from
        // its new length; the first from the second's length before.
        std::vector<std::int32_t> seconds;
        std::vector<std::array<std::int32_t, 2>> secondsRead;
        for (std::size_t above = depth; above < depthEnd; ++above) {
            const std::int32_t x = back(walk.order[above]);
            if (isTipSlot(x)) continue;
            walk.upward[static_cast<std::size_t>(nodeOf(x) - n_)] = x;
            secondsRead.push_back({static_cast<std::int32_t>(above), static_cast<std::int32_t>(walk.order.size())});
            walk.order.push_back(nextSlot(x));
            walk.readsFrom.push_back({static_cast<std::int32_t>(above), -1});
            seconds.push_back(nextSlot(nextSlot(x)));
        }
        if (seconds.empty()) {
            InClumps(walk.order, walk.readsFrom, walk.runEnds);
            PlanRound(walk);
            return walk;
        }
        walk.order.insert(walk.order.end(), seconds.begin(), seconds.end());
        walk.readsFrom.insert(walk.readsFrom.end(), secondsRead.begin(), secondsRead.end());
        depth = depthEnd;
    }
}

void LikelihoodTree::PlanRound(Walk& walk) const {
    const std::size_t count = walk.order.size();
    std::vector<std::int32_t> fitStep(count), faceStep(count, -1), placeOf(back_.size(), -1), secondOf(count, -1);
    for (std::size_t k = 0; k < count; ++k) {
        placeOf[static_cast<std::size_t>(walk.order[k])] = static_cast<std::int32_t>(k);
        if (const std::int32_t first = walk.readsFrom[k][1]; first >= 0)
            secondOf[static_cast<std::size_t>(first)] = static_cast<std::int32_t>(k);
    }
    walk.roundSteps.clear();
    walk.roundWaits.clear();
    walk.roundRunEnds.clear();
    const auto fit = [&](std::size_t k) {
        fitStep[k] = static_cast<std::int32_t>(walk.roundSteps.size());
        walk.roundSteps.push_back(static_cast<std::int32_t>(k));
        std::array<std::int32_t, 6> waits;
        waits.fill(-1);
        for (std::size_t r = 0; r < 2; ++r)
            if (const std::int32_t before = walk.readsFrom[k][r]; before >= 0)
                waits[r] = fitStep[static_cast<std::size_t>(before)];
        walk.roundWaits.push_back(waits);
    };
    const auto face = [&](std::size_t k) {
        const std::int32_t x = back(walk.order[k]);
        if (isTipSlot(x)) return;
        faceStep[k] = static_cast<std::int32_t>(walk.roundSteps.size());
        walk.roundSteps.push_back(~static_cast<std::int32_t>(k));
        std::array<std::int32_t, 6> waits;
        waits.fill(-1);
        waits[0] = fitStep[k];
        if (secondOf[k] >= 0) waits[1] = fitStep[static_cast<std::size_t>(secondOf[k])];
        for (std::size_t c = 0; c < 2; ++c) {
            const std::int32_t beneath = c == 0 ? nextSlot(x) : nextSlot(nextSlot(x));
            const auto below = static_cast<std::size_t>(placeOf[static_cast<std::size_t>(beneath)]);
            waits[2 + 2 * c] = fitStep[below];
            waits[3 + 2 * c] = faceStep[below];
        }
        walk.roundWaits.push_back(waits);
    };
    for (std::size_t r = 0; r < walk.runEnds.size(); ++r) {
        const std::size_t begin = r == 0 ? 0 : walk.runEnds[r - 1], end = walk.runEnds[r];
        for (std::size_t k = begin; k < end; ++k) fit(k);
        if (end - begin > 1)
            for (std::size_t k = end; k-- > begin;) face(k);
        walk.roundRunEnds.push_back(walk.roundSteps.size());
    }
    for (std::size_t r = walk.runEnds.size(); r-- > 0;) {
        const std::size_t begin = r == 0 ? 0 : walk.runEnds[r - 1];
        if (walk.runEnds[r] - begin > 1) continue;
        const std::size_t before = walk.roundSteps.size();
        face(begin);
        if (walk.roundSteps.size() > before) walk.roundRunEnds.push_back(walk.roundSteps.size());
    }
}

void LikelihoodTree::FaceAlong(std::int32_t x) {
    const std::size_t np = stride_;
    const std::int32_t s1 = nextSlot(x), s2 = nextSlot(s1);
    BranchSide from[2];
    for (std::size_t c = 0; c < 2; ++c) {
        const std::int32_t child = back(c == 0 ? s1 : s2);
        if (isTipSlot(child)) {
            from[c].code = &codes_[static_cast<std::size_t>(child) * np];
        } else {
            const auto cn = static_cast<std::size_t>(nodeOf(child) - n_);
            from[c].vec = vectorOf(cn);
            from[c].scale = scaleOf(cn);
        }
    }
    const double lengths[2] = {len_[static_cast<std::size_t>(s1)], len_[static_cast<std::size_t>(s2)]};
    const auto node = static_cast<std::size_t>(nodeOf(x) - n_);
    borrowed_[node] = 0;
    CombineCarried(model_, from, lengths, np, fitRoom.messageRoom(np), &partial_[node * np * 4], &scale_[node * np]);
}

void LikelihoodTree::FaceFirstTip(const Walk& walk, std::int32_t threads) {
    // The walk backwards, run by run, each run by one thread: a node's
    // vector reads those of its children, which are worked out before it
    // when stale, mostly by the same thread.
    std::vector<std::int32_t> stale;
    std::vector<std::size_t> runEnds;
    std::vector<std::int32_t> partOf(orient_.size(), -1);
    for (std::size_t r = walk.runEnds.size(); r-- > 0;) {
        for (std::size_t k = walk.runEnds[r]; k-- > (r == 0 ? 0 : walk.runEnds[r - 1]);) {
            const std::int32_t x = back(walk.order[k]);
            if (isTipSlot(x)) continue;
            const auto node = static_cast<std::size_t>(nodeOf(x) - n_);
            if (orient_[node] == x) continue;
            partOf[node] = static_cast<std::int32_t>(stale.size());
            stale.push_back(x);
            orient_[node] = x;
            stamp_[node] = ++computations_;
        }
        if (stale.size() > (runEnds.empty() ? 0 : runEnds.back())) runEnds.push_back(stale.size());
    }
    ShareOut(runEnds, threads, facePace_, [&](std::size_t k, const PartsEnded& ended) {
        const std::int32_t s1 = nextSlot(stale[k]), s2 = nextSlot(s1);
        for (const std::int32_t s : {s1, s2})
            if (const std::int32_t child = back(s); !isTipSlot(child))
                if (const std::int32_t part = partOf[static_cast<std::size_t>(nodeOf(child) - n_)]; part >= 0)
                    ended.await(static_cast<std::size_t>(part));
        FaceAlong(stale[k]);
    });
}

double LikelihoodTree::FitFromGroupStart(std::int32_t slot, const Walk& walk, double tol) {
    const std::size_t np = stride_;
    // What lies across the branch of slot o, seen from o: a tip, a node's
    // own vector facing the first tip, or a vector the fit worked out
    // facing away from it.
    const auto across = [&](std::int32_t o) {
        const std::int32_t y = back(o);
        BranchSide side;
        if (isTipSlot(y)) {
            side.code = &codes_[static_cast<std::size_t>(y) * np];
        } else if (const auto node = static_cast<std::size_t>(nodeOf(y) - n_); walk.upward[node] == y) {
            side.vec = vectorOf(node);
            side.scale = scaleOf(node);
        } else {
            side.vec = &facingDown_[static_cast<std::size_t>(y - n_) * np * 4];
            side.scale = &facingDownScale_[static_cast<std::size_t>(y - n_) * np];
        }
        return side;
    };
    const Sums sums = fitRoom.sums(np);
    BranchSide near;
    if (isTipSlot(slot)) {
        near.code = &codes_[static_cast<std::size_t>(slot) * np];
    } else {
        const std::int32_t o1 = nextSlot(slot), o2 = nextSlot(o1);
        const BranchSide from[2] = {across(o1), across(o2)};
        const double lengths[2] = {len_[static_cast<std::size_t>(o1)], len_[static_cast<std::size_t>(o2)]};
        double* out = &facingDown_[static_cast<std::size_t>(slot - n_) * np * 4];
        std::int32_t* outScale = &facingDownScale_[static_cast<std::size_t>(slot - n_) * np];
        CombineCarried(model_, from, lengths, np, fitRoom.messageRoom(np), out, outScale);
        near.vec = out;
        near.scale = outScale;
    }
    FillSums(near, across(slot), model_, np, sums);
    return NewtonLength(sums, weight_.data(), static_cast<std::size_t>(np_), model_,
                        len_[static_cast<std::size_t>(slot)], 30, tol);
}

double LikelihoodTree::OptimizeAll(int maxRounds, double tol, std::int32_t threads) {
    const Walk walk = WalkFromFirstTip();
    if (!facingDown_) {
        const std::size_t slots = back_.size() - static_cast<std::size_t>(n_);
        facingDown_.reset(new double[slots * stride_ * 4]);
        facingDownScale_.reset(new std::int32_t[slots * stride_]);
    }
    // Rounds of a search need less precision than the final fit.
    const double branchTol = tol < 1e-5 ? 1e-7 : 1e-5;
    FaceFirstTip(walk, threads);
    double lnL = LogLikelihood();
    for (int round = 0; round < maxRounds; ++round) {
        // Every vector is worked out anew in the round, facing the first tip.
        InvalidateAll();
        for (const std::int32_t step : walk.roundSteps)
            if (step < 0) {
                const std::int32_t x = back(walk.order[static_cast<std::size_t>(~step)]);
                orient_[static_cast<std::size_t>(nodeOf(x) - n_)] = x;
                stamp_[static_cast<std::size_t>(nodeOf(x) - n_)] = ++computations_;
            }
        ShareOut(walk.roundRunEnds, threads, roundPace_, [&](std::size_t k, const PartsEnded& ended) {
            for (const std::int32_t before : walk.roundWaits[k])
                if (before >= 0) ended.await(static_cast<std::size_t>(before));
            const std::int32_t step = walk.roundSteps[k];
            const std::int32_t slot = walk.order[static_cast<std::size_t>(step < 0 ? ~step : step)];
            if (step < 0) FaceAlong(back(slot));
            else Connect(slot, back(slot), FitFromGroupStart(slot, walk, branchTol));
        });
        const double now = LogLikelihood();
        const bool settled = now - lnL < tol;
        lnL = now;
        if (settled) break;
    }
    return lnL;
}

}  // namespace korvi::phylo
