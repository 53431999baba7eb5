/*
 * Runs evolver once for several data sets and files its output in the multi-set record. Each
 * simulate function builds a control text with a fresh seed, runs the matching evolver call, and
 * passes the result to a shared step that either shows the error or splits the output into lines
 * and stores them. The record is cleared only after a successful run.
 */
#include "analysis/simulation/SimulatedSets.h"

#include <algorithm>

#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/StrUtil.h"

namespace korvi::analysis::simulation {

namespace {

bool StoreOrShow(std::int16_t ran, const std::string& out, const std::string& error, seqio::MultSetData& record,
                 std::int32_t lNumSeq, std::int32_t lSetLen, std::int32_t lNumSet, std::int32_t Nuc0AA1Cod2) {
    if (!ran) {
        host().message(TrimWhiteSpace(error), MsgButtons::OK, MsgIcon::None, "");
        return false;
    }
    // Trimming first keeps a line break at the end of the output from adding an empty line after
    // the last sequence.
    StoreSimulatedSets(record, SplitAt(TrimWhiteSpace(out), "\n"), lNumSeq, lSetLen, lNumSet, Nuc0AA1Cod2);
    return true;
}

}  // namespace

void StoreSimulatedSets(seqio::MultSetData& record, const std::vector<std::string>& lines, std::int32_t lNumSeq,
                        std::int32_t lSetLen, std::int32_t lNumSet, std::int32_t Nuc0AA1Cod2) {
    // Only kind 1, amino acids, keeps its letters; in a protein T is threonine and must not become
    // U.
    const bool nucleotides = Nuc0AA1Cod2 != 1;
    seqio::ClearDataSets(record);
    record.sFileName = "simulated data";
    record.vSeqSet.resize(static_cast<std::size_t>(lNumSet));
    for (std::int32_t s = 0; s < lNumSet; ++s) {
        std::vector<std::string> set(lines.begin() + static_cast<std::ptrdiff_t>(s) * lNumSeq,
                                     lines.begin() + static_cast<std::ptrdiff_t>(s + 1) * lNumSeq);
        if (nucleotides)
            for (auto& seq : set) std::replace(seq.begin(), seq.end(), 'T', 'U');
        record.vSeqSet[static_cast<std::size_t>(s)] = std::move(set);
    }
    record.lNumSeqPerSet = lNumSeq;
    record.lSetSeqLen.assign(static_cast<std::size_t>(lNumSet), lSetLen);
    record.lNumSet = lNumSet;
    record.bAligned = true;
    record.bIsNuc = nucleotides;
    record.Nuc0AA1Cod2 = Nuc0AA1Cod2;
}

bool SimulateBaseSetsMulti(seqio::MultSetData& record, std::int32_t lNumSeq, std::int32_t lSeqLen,
                           std::int32_t lNumSet, double dblTreeLen, const std::string& sTree, BaseModel bModel,
                           double dblKappa, double dblAlpha, std::int32_t lNumCat, const StateFreq& dblFreq) {
    const std::string ctl = BaseControlText(lNumSeq, lSeqLen, lNumSet, dblTreeLen, sTree, bModel, dblKappa, dblAlpha,
                                            lNumCat, dblFreq, EvolverSeed(1000000));
    std::string out, error;
    const std::int16_t ran = ESimulateBaseSets(ctl, out, error);
    return StoreOrShow(ran, out, error, record, lNumSeq, lSeqLen, lNumSet, 0);
}

bool SimulateCodonSetsMulti(seqio::MultSetData& record, std::int32_t lNumSeq, std::int32_t lSeqLen,
                            std::int32_t lNumSet, double dblTreeLen, const std::string& sTree, double dblOmega,
                            double dblKappa, const StateFreq& dblFreq, const sequence::GenCodeTable& code) {
    // The control text counts codons while the record counts sites, so 1000 sites become 333
    // codons here and are stored as 999 sites.
    const std::int32_t codons = lSeqLen / 3;
    const std::string ctl =
        CodonControlText(lNumSeq, codons, lNumSet, dblTreeLen, sTree, dblOmega, dblKappa, dblFreq, EvolverSeed(1000));
    std::string out, error;
    const std::int16_t ran = ESimulateCodonSets(ctl, code, out, error);
    return StoreOrShow(ran, out, error, record, lNumSeq, codons * 3, lNumSet, 2);
}

}  // namespace korvi::analysis::simulation
