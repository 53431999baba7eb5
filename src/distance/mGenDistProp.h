#pragma once
// Distances of aligned amino-acid sequences from their property profiles:
// 1 - r of the two profiles under one scale, or 1 - the mean r over the
// scales of a combined model ("VolPolReq", "CVP", "VPolRAro"). Every site
// counts. Under one scale the twenty letters take their values and every
// other character 0; under a combined model B takes (D + N)/2, Z takes
// (E + Q)/2 and every other character 0. A profile that does not vary
// correlates with nothing (r = 0, distance 1).

#include <cstdint>
#include <string>
#include <vector>

namespace korvi::distance {

bool GetPairAAPropDist(const std::string& Seq1, const std::string& Seq2, double& dblDist, std::int32_t lSeqLen,
                       std::int32_t iProp);
std::vector<double> AAPropDistMatrix(const std::vector<std::string>& vSeq, std::int32_t lNumSeq,
                                     std::int32_t lSeqLen, std::int32_t iProp);
bool GetPairAAMultiPropDist(const std::string& Seq1, const std::string& Seq2, double& dblDist, std::int32_t lSeqLen,
                            const std::string& sModel);
std::vector<double> AAMultiPropDistMatrix(const std::vector<std::string>& vSeq, std::int32_t lNumSeq,
                                          std::int32_t lSeqLen, const std::string& sModel);

// The scales of a combined model; error 5 for another name.
std::vector<std::int32_t> MultiPropScales(const std::string& sModel);

}  // namespace korvi::distance
