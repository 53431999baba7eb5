#pragma once
// Stands in for the job chooser and the tree windows of the multi-set jobs:
// choices come from a queue, distance and parsimony runs are recorded.

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "seqio/buffer/DoSeqMult.h"

namespace korvi::test {

class ScriptedMultSetWindows : public seqio::MultSetWindows {
public:
    ~ScriptedMultSetWindows() override { EXPECT_TRUE(choices.empty()) << "a job choice was not asked for"; }
    std::deque<std::optional<seqio::MultJobChoice>> choices;  // nullopt: closed without Run
    int shown = 0;
    std::vector<std::int16_t> distanceKinds;
    std::vector<std::int16_t> unalignedKinds;
    // The scheme the parameter window hands back; none: it is cancelled.
    std::optional<seqio::PairwiseScheme> scheme;
    int parsimonyRuns = 0;
    bool parsimonyWindowClosed = false;  // the parsimony window is closed without a run
    int likelihoodRuns = 0;
    int launcherRuns = 0;
    bool launcherFails = false;
    bool launcherClosed = false;  // the launcher runs, and its program window is closed unrun
    // The aligner calls: program and codon flag.
    std::vector<std::pair<std::string, bool>> alignerRuns;

    bool MultDoWhat(bool, std::int32_t, std::int32_t, seqio::MultJobChoice& choice) override {
        ++shown;
        if (choices.empty()) {
            ADD_FAILURE() << "unexpected job chooser";
            return false;
        }
        const std::optional<seqio::MultJobChoice> next = choices.front();
        choices.pop_front();
        if (next) choice = *next;
        return next.has_value();
    }
    bool RunDistAlignMult(std::int16_t kind, bool, std::string& sOut, std::string&) override {
        distanceKinds.push_back(kind);
        sOut = "distance trees";
        return true;
    }
    bool GetAlnParam(std::int16_t, seqio::PairwiseScheme& chosen) override {
        if (scheme) chosen = *scheme;
        return scheme.has_value();
    }
    bool RunDistUnalignMult(std::int16_t kind, const seqio::PairwiseScheme&, std::string& sOut,
                            std::string&) override {
        unalignedKinds.push_back(kind);
        sOut = "unaligned distance trees";
        return true;
    }
    bool DoMPTreeMult(std::string& sOut) override {
        ++parsimonyRuns;
        if (parsimonyWindowClosed) return false;
        sOut = "parsimony trees";
        return true;
    }
    bool DoDNAMLMult(std::string& sOut) override {
        ++likelihoodRuns;
        sOut = "likelihood trees";
        return true;
    }
    // The saturation window's runs: the flags it was opened with; it closes
    // without a run when saturationClosed is set.
    std::vector<std::pair<bool, bool>> saturationRuns;
    bool saturationClosed = false;
    bool DoSubSaturMult(bool bHasGap, bool bIsAA, std::string& sOut) override {
        saturationRuns.emplace_back(bHasGap, bIsAA);
        if (saturationClosed) return false;
        sOut = "saturation report";
        return true;
    }
    bool RunExternal(std::string& sOut) override {
        ++launcherRuns;
        if (launcherFails) return false;
        if (launcherClosed) return true;
        sOut = "external program output";
        return true;
    }
    bool ExternalAlignProg(std::int32_t, const std::string& program, bool asCodons, std::string& sError) override {
        alignerRuns.emplace_back(program, asCodons);
        sError = "aligner failed";
        return false;
    }
};

}  // namespace korvi::test
