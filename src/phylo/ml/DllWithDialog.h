#pragma once
// The likelihood tree library's entry points: one input text in (counts and
// option letters, value lines, the interleaved sequences, user trees or a
// partial tree), trees with branch lengths, their log-likelihoods and the
// log-likelihoods of the site patterns out, into buffers the caller sized.
//
// Option letters: 3 the printed output lists likelihoods without tree texts;
// K keep that many best trees; G moves across up to the first value's
// branches after the last addition (0: any), across the second value's after
// each addition (1 unless given); U evaluate the user trees that follow; L
// keep their branch lengths; J add the sequences in the random order of the
// seed; Q fit every branch for each trial insertion; O the outgroup, written
// first; F the base frequencies (otherwise those of the data); T the
// expected ratio of transitions to transversions under F84.

#include <cstdint>
#include <span>
#include <string>

namespace korvi {
class ProgressSink;
}

namespace korvi::phylo {

// Results other than 0 come with a message at the start of the output text.
enum class DNAMLResult : std::int32_t {
    Done = 0,
    BadInput = 1,   // the input text, its user or partial tree, or its values
    NoRoom = 2,     // a buffer or array too small for what the call returns
    Cancelled = 3,  // Stop pressed during the search
};

// Arguments, in order:
//  input; treeBuf: blanks, receives the trees, each ended by ";" and LF,
//    written only when all fit; treeLen: characters written;
//  numTrees: best trees kept in a search, or the number of user trees;
//  reserved: every caller passes 0; it changes nothing;
//  treeLnL: the returned trees' log-likelihoods, best first; with user
//    trees followed by the same values in the trees' input order;
//  sitePatterns: 1 fills the four pattern outputs, 0 leaves them;
//  outBuf, outLen: the printed output (cut to the buffer, which may be empty);
//  siteLnL: pattern p under returned tree t at p + numPat x t;
//  patWt: the sites of each pattern; numPat; siteVal: the 1-based pattern
//    of each site.
// Nothing is ever written past the end of a buffer or span.
std::int32_t DNAMLDLL(const std::string& input, std::string& treeBuf, std::int32_t& treeLen, std::int32_t numTrees,
                      std::int32_t reserved, std::span<double> treeLnL, std::int32_t sitePatterns, std::string& outBuf,
                      std::int32_t& outLen, std::span<double> siteLnL, std::span<std::int32_t> patWt,
                      std::int32_t& numPat, std::span<std::int32_t> siteVal);

// The same, showing the addition of the sequences on the Host's progress bar;
// its Stop ends the call with Cancelled and no trees written.
std::int32_t DNAMLDLLWithProgress(const std::string& input, std::string& treeBuf, std::int32_t& treeLen,
                                  std::int32_t numTrees, std::int32_t reserved, std::span<double> treeLnL,
                                  std::int32_t sitePatterns, std::string& outBuf, std::int32_t& outLen,
                                  std::span<double> siteLnL, std::span<std::int32_t> patWt, std::int32_t& numPat,
                                  std::span<std::int32_t> siteVal);

// DNAMLDLL searching with `stop` polled between its steps (its progress is
// not shown): a search on a thread of its own ends with Cancelled once its
// caller asks it to stop, as its caller sees the user's Stop. It takes at
// most `mostThreads` of the lease's workers (its share of the lease).
std::int32_t DNAMLDLLStoppable(const std::string& input, std::string& treeBuf, std::int32_t& treeLen,
                               std::int32_t numTrees, std::span<double> treeLnL, std::string& outBuf,
                               std::int32_t& outLen, ProgressSink& stop, std::int32_t mostThreads);

}  // namespace korvi::phylo
