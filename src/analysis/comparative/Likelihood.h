#pragma once
// Continuous-time two-state models of binary characters on a tree with
// branch lengths: the two-rate model (Alpha from state 0 to 1, Beta from 1 to
// 0) and the one-rate model (Alpha = Beta), fitted by maximum likelihood to
// all characters at once or to every character separately. The root weights
// are the observed state frequencies, not the model's equilibrium.
//
// Every fit is a value of its own: two fits never share state. A missing
// value ("-" or "?") lets its taxon be in either state.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korvi {
class ProgressSink;
}
namespace korvi::tree {
class MyNode;
}

namespace korvi::analysis::comparative {

inline constexpr std::uint8_t kMissingState = 2;

// Taxon by character: 0, 1 or kMissingState.
struct StateMatrix {
    std::int32_t rows = 0;
    std::int32_t cols = 0;
    std::vector<std::uint8_t> cells;  // row-major
    std::uint8_t at(std::int32_t row, std::int32_t col) const {
        return cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(col)];
    }
};

// The first character of `states` is state 0 and its last state 1 (one
// character: everything in it is state 0); "-" and "?" are missing. Any other
// character raises error 5 naming the sequence and the site.
StateMatrix CodeBinaryStates(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                             std::int32_t lNumSeq, std::int32_t lSeqLen, const std::string& states);

// The symbol of state 0 or 1 in a state-symbol string as CodeBinaryStates
// reads it; "?" for state 1 when the data hold one symbol only.
std::string StateSymbol(const std::string& states, int state);
// A change of state by the symbols of the data: "0→1".
std::string ChangeName(const std::string& from, const std::string& to);
// A report's column heading, right-aligned in `width` characters (an arrow
// counts as one).
std::string Heading(const std::string& text, int width);

// A whole-data fit. Patterns are the distinct columns in order of first
// appearance; counts[k] sites have pattern k.
struct BinaryFit {
    double Alpha = 0.0;
    double Beta = 0.0;  // Alpha again in the one-rate model
    std::int32_t patternCount = 0;
    std::vector<std::int32_t> counts;  // lSeqLen entries, the first patternCount used
    std::vector<double> patternLnL;    // ln of each pattern's site likelihood at the fitted rates
    double lnL = 0.0;
};

// The two-rate model over all sites. Tip names must be sequence names (error
// 5 otherwise, before any fit); the tree's total length starts the rates.
bool FitBinaryTwoParam(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                       std::int32_t lNumSeq, std::int32_t lSeqLen, const std::string& states,
                       const tree::MyNode& root, ProgressSink& bar, BinaryFit& fit);
// The one-rate model over all sites.
bool FitBinaryOneParam(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                       std::int32_t lNumSeq, std::int32_t lSeqLen, const std::string& states,
                       const tree::MyNode& root, ProgressSink& bar, BinaryFit& fit);

// One character's two-rate fit and its root weights (Freq0, Freq1).
struct CharacterFit {
    double Alpha = 0.0;
    double Beta = 0.0;
    double lnL = 0.0;
    std::array<double, 2> Freq{};
};

// The two-rate model fitted to every character (column) separately; a column
// equal to an earlier one takes its fit. The bar runs over the characters.
bool GetLnL2ParamBySite(const StateMatrix& coded, const std::vector<std::string>& names, const tree::MyNode& root,
                        ProgressSink& bar, std::vector<CharacterFit>& fits);

}  // namespace korvi::analysis::comparative
