#pragma once
// What the parsimony runs hand the parsimony library and how they judge the
// tree it returns: the names and the sequences as fixed-width text blocks
// (the sequence block with room behind it for the trees written back), and
// the consistency, retention and rescaled consistency indices of a tree from
// its steps per site.

#include <cstdint>
#include <string>
#include <vector>

namespace korvi::tree {

// Every name padded with blanks, or cut, to lWidth characters.
std::string MakeNameBlock(const std::vector<std::string>& sNames, std::int32_t lNum, std::int32_t lWidth);

// lNumSeq x lSeqLen characters (each sequence padded with blanks or cut),
// then 1,000,000 blanks of room unless the alignment has a million sites.
std::string MakeSeqBlock(const std::vector<std::string>& sSeq, std::int32_t lNumSeq, std::int32_t lSeqLen);

// The same from rows of bytes (the first lSeqLen bytes of each row); the
// room is left out for a million sequences or more.
std::string MakeSeqBlockFromBytes(const std::vector<std::string>& SeqRows, std::int32_t lNumSeq,
                                  std::int32_t lSeqLen);

// The site matrix: the n bytes of one site side by side, site after site.
std::vector<std::uint8_t> MakeSiteMatrix(const std::vector<std::string>& sSeq, std::int32_t lNumSeq,
                                         std::int32_t lSeqLen);

// CI, RI and RC over the parsimony-informative sites (two nucleotides at
// least twice each; A, C, G and U or T, other characters not counted), and
// lNumInformative raised by their number. Without an informative site the
// indices are undefined: error 11 (division by zero).
void ComputeSiteIndices(const std::vector<std::uint8_t>& SiteBytes, std::int32_t lNumSeq, std::int32_t lSeqLen,
                        const std::vector<std::int32_t>& SiteSteps, double& CI, double& RI, double& RC,
                        std::int32_t& lNumInformative);

}  // namespace korvi::tree
