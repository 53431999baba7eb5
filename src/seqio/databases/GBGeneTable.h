#pragma once
// Tables of the CDS features of a GenBank file read as text: gene name, locus
// tag, protein ID, pseudogene mark and product of every CDS, and the
// pseudogene flags of the CDSs that feature extraction takes.

#include <cstdint>
#include <string>
#include <vector>

namespace korvi {
class ProgressSink;
}

namespace korvi::seqio {

// True when a line of the file starts with "LOCUS": the file holds GenBank
// records (a release file's header may stand before the first). Reads no
// further than that line.
bool HoldsGenBankRecord(const std::string& sFile);

// One row per CDS feature under a gene feature, in every LOCUS; with
// bIncludeLocus a LOCUS-name column in front. Missing values read
// "Missing"; text columns are cut to their widths (12, 12, 12, product 40).
void ListGeneInfo(const std::string& sFile, bool bIncludeLocus, std::string& sOut, ProgressSink& oProgressBar);

// One flag per complete CDS with a readable location, in every LOCUS, in
// file order: the same CDSs, in the same order, that ExtractFeatureSeqs takes
// with complete features only. A CDS is a pseudogene when it or its gene
// carries /pseudo. With bList the pseudogenes are also listed in sOut.
void ListPseudoCDS(const std::string& sFile, std::vector<bool>& bPseudo, std::int64_t& lNumCDS, bool bList,
                   ProgressSink& oProgressBar, std::string& sOut);

}  // namespace korvi::seqio
