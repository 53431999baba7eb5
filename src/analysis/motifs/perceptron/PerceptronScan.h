#pragma once
// Scanning target sequences with the trained perceptron: every window of a
// target (on the input strand, its complementary strand or both) scoring
// above a cutoff is a hit, listed per target in a report block.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/motifs/perceptron/PerceptronData.h"

namespace korvi::motifs {

// Reads the FASTA file of targets and codes them with the alphabet of the
// training set (upper case; T as U for nucleotide data). False (the user
// told, the targets as they were) without training data or without any
// sequence in the file.
bool ReadTargets(const std::string& path, PerceptronWorkspace& ws);

// Scores every window start i in 0..L - lNumSite - s of the coded sequence x
// and appends (i, score) of those above lCutoff to the hit lists.
bool ScanTarget(const std::uint8_t* x, std::int32_t L, std::int32_t lNumSymbol, const numeric::Matrix& dWeight,
                std::int32_t lNumSite, std::int32_t lSiteDependOrder, std::int32_t lCutoff,
                std::vector<std::int32_t>& starts, std::vector<std::int32_t>& scores, std::int32_t& count,
                ProgressSink& progress);

// The complementary strand in symbol indices: A and U, C and G exchange;
// symbols beyond the four bases (the gap) stay as they are.
std::vector<std::uint8_t> ReverseComplementCode(const std::vector<std::uint8_t>& x);

// The block of one sequence's hits; `date` is the scan's date.
std::string PerceptronMotifReport(const std::vector<std::uint8_t>& x, const std::string& name, std::int32_t L,
                                  const std::vector<std::int32_t>& starts, const std::vector<std::int32_t>& scores,
                                  std::int32_t count, std::int32_t lSeqLen, const std::string& sAlphabet,
                                  const std::string& date);

enum class StrandBoth0Input1Complement2 : std::uint8_t { Both = 0, Input = 1, Complement = 2 };

struct FeatureIDOptions {
    StrandBoth0Input1Complement2 strand = StrandBoth0Input1Complement2::Both;
    std::uint8_t CriticalOpt = 1;  // 0..5, the entries of the cutoff list
    bool bSortByScore = false;
    double lCutoffScore = 0;  // the user's own cutoff (option 5)
};

// The cutoff of the option from the training scores.
double PerceptronCutoff(const PerceptronModel& model, const FeatureIDOptions& options);

// Whether the workspace can be scanned: targets read, a model trained, and
// the targets coded with the model's alphabet. False with the user told why.
bool ReadyToScan(const PerceptronWorkspace& ws);

// The apply command after its dialog: `options` for nucleotide data (nothing
// for amino acids, which scan the input strand at cutoff 0). Replaces
// sFeatureIDReport (and dCutoff for nucleotide data). False (the user told,
// the workspace as it was) without targets, before training, or with
// targets coded under another alphabet than the model's.
bool ApplyPerceptron(PerceptronWorkspace& ws, const std::optional<FeatureIDOptions>& options,
                     const std::string& date, ProgressSink& progress);

// Today's date in the C locale's short form (12/31/26).
std::string ShortDateToday();

}  // namespace korvi::motifs
