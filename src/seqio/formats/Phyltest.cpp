/*
 * Builds PHYLTEST text in pieces, the header once and then one record per sequence, and tests
 * whether a group label fits between the braces.
 */
#include "seqio/formats/Phyltest.h"

namespace korvi::seqio {

namespace {
constexpr long kLineWidth = 60;
}

std::string PhyltestHeader(const std::string& description, bool bProtein, long lNumSeq, long lSeqLen) {
    return "#mega\r\nTITLE:" + description + (bProtein ? " protein" : " nucleotide") + std::to_string(lNumSeq) +
           " OTUs " + std::to_string(lSeqLen) + " sites.\r\n";
}

std::string PhyltestRecord(const std::string& name, const std::string& group, const std::string& seq, long lSeqLen) {
    std::string text = "\r\n#" + name + "{" + group + "}\r\n";
    // Rounds up: a length of 61 gives (61 + 59) / 60 = 2 lines, a length of 60 gives 1.
    const long lines = (lSeqLen + kLineWidth - 1) / kLineWidth;
    for (long k = 0; k < lines; ++k) {
        const auto from = static_cast<std::size_t>(k * kLineWidth);
        // substr throws when its start lies beyond the end, hence the test.
        if (from < seq.size()) text += seq.substr(from, kLineWidth);
        text += "\r\n";
    }
    return text;
}

bool IsOneWordGroupID(const std::string& group) {
    return !group.empty() && group.find_first_of(" \t\r\n{}") == std::string::npos;
}

}  // namespace korvi::seqio
