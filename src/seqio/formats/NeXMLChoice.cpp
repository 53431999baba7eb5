/*
 * Turns a converted NeXML data set into the form the window keeps, and swaps OTU ids for readable
 * labels. ChosenFromData copies either the sequences or the data text, depending on bIsSeq.
 * UseFullNames then works on that copy: it replaces the name list of sequences, or rewrites the
 * rows of the data text. Both ways fetch their labels through ShortLabels.
 */
#include "seqio/formats/NeXMLChoice.h"

#include <cmath>

#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "seqio/formats/SeqText.h"
#include "tree/model/TreeText.h"

namespace korvi::seqio {

namespace {

// The reference points into otus, which must outlive it.
const std::string& LabelOf(const cNEXMLOTUSet& otus, const std::string& id) {
    const std::string* label = otus.colOTUS.find(id);
    if (!label)
        Refuse(errnum::SubscriptOutOfRange, "cmdDataToKORVI",
               "The OTU " + tree::QuotedValue(id) + " is not in the OTU set " + tree::QuotedValue(otus.sID) + ".");
    return *label;
}

// The labels cut to the limit, made unique where cutting made two equal.
std::vector<std::string> ShortLabels(const cNEXMLOTUSet& otus, const std::vector<std::string>& ids, int limit) {
    std::vector<std::string> labels;
    for (const std::string& id : ids) labels.push_back(LabelOf(otus, id));
    std::string changes;
    return UniqueCutNames(labels, limit, changes);
}

}  // namespace

NeXMLChosen ChosenFromData(const NeXMLData& data) {
    NeXMLChosen chosen;
    chosen.bIsSeq = data.bIsSeq;
    if (!data.bIsSeq) {
        chosen.dataText = data.sDataStr;
        return chosen;
    }
    chosen.seqs = data.SeqArray;
    chosen.names = data.SeqNameArray;
    chosen.count = data.lNumOTU;
    chosen.length = chosen.seqs.empty() ? 0 : static_cast<std::int32_t>(chosen.seqs[0].size());
    // One sequence of another length is enough to clear aligned; with no sequences it stays true.
    for (const std::string& seq : chosen.seqs)
        if (static_cast<std::int32_t>(seq.size()) != chosen.length) chosen.aligned = false;
    return chosen;
}

int NameLengthLimit(const std::string& typed) { return RequireTypedWhole(typed, "Limit length to", 10, 1000000); }

void UseFullNames(NeXMLChosen& chosen, const cNEXMLOTUSet& otus, int limit) {
    if (chosen.bIsSeq) {
        chosen.names = ShortLabels(otus, chosen.names, limit);
        return;
    }
    // The text is put together again with the break it came with.
    const std::string lineBreak = DetectLineBreak(chosen.dataText);
    std::vector<std::string> lines = lineBreak.empty() ? std::vector<std::string>{chosen.dataText}
                                                       : SplitAt(chosen.dataText, lineBreak);
    std::vector<std::string> ids, rests;
    std::vector<std::size_t> rows;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string line = TrimBlanks(lines[i]);
        if (line.empty()) continue;
        // The id ends at the first blank: "t1  0.5 0.7" gives "t1" and "0.5 0.7". A line without a
        // blank is all id, with an empty rest.
        const std::size_t blank = line.find(' ');
        ids.push_back(line.substr(0, blank));
        rests.push_back(blank == std::string::npos ? std::string() : TrimBlanks(line.substr(blank + 1)));
        rows.push_back(i);
    }
    const std::vector<std::string> labels = ShortLabels(otus, ids, limit);
    // rows leads each label back to its own line, so blank lines keep their place. At limit 10 the
    // label "Homo" is followed by six blanks of padding, one separating blank and the values.
    for (std::size_t k = 0; k < rows.size(); ++k) lines[rows[k]] = PadFixed(labels[k], limit, true) + " " + rests[k];
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) joined += (i ? lineBreak : "") + lines[i];
    chosen.dataText = joined;
}

}  // namespace korvi::seqio
