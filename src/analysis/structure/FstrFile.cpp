#include "analysis/structure/FstrFile.h"

#include "foundation/AsciiCase.h"
#include "seqio/formats/ReadSeqFasta.h"

namespace korvi::analysis::structure {

namespace {

bool IsStructureChar(char c) { return c == '(' || c == ')' || c == '.'; }

bool IsBaseLetter(char c) {
    const char u = UpperAscii(c);
    return u == 'A' || u == 'C' || u == 'G' || u == 'T' || u == 'U';
}

}  // namespace

std::optional<FstrFault> SplitFSTR(std::string_view text, FstrEntries& entries) {
    const seqio::SeqRecords records = seqio::SplitFASTA(text);
    for (std::int32_t k = 0; k < records.lNumSeq; ++k) {
        const std::string& body = records.sSeq[k];
        const std::string& name = records.sSeqName[k];
        if (body.size() % 2 != 0) return FstrFault{k + 1, true, name, body};
        const std::size_t half = body.size() / 2;
        const std::string seq = body.substr(0, half), structure = body.substr(half);
        if ((!seq.empty() && IsStructureChar(seq.back())) || (!structure.empty() && IsBaseLetter(structure.front())))
            return FstrFault{k + 1, false, name, body};
        entries.names.push_back(name);
        entries.seqs.push_back(seq);
        entries.structures.push_back(structure);
    }
    return std::nullopt;
}

}  // namespace korvi::analysis::structure
