#pragma once
// What the perceptron window shows of its workspace besides the reports:
// both training groups, and the names and lengths of the targets.

#include <string>

#include "analysis/motifs/perceptron/PerceptronData.h"

namespace korvi::motifs {

// Both groups as the buffer view lists them (U shown as T for nucleotide
// data), within the display limits of the settings.
std::string TrainingSeqText(const PerceptronTrainSet& set, ProgressSink& progress);

// The table of target names and lengths.
std::string TargetSeqText(const PerceptronTargetSet& set);

}  // namespace korvi::motifs
