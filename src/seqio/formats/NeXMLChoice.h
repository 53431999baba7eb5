#pragma once
// What the NeXML window hands back for the data set the user chose: the
// sequences with their names, length, count and alignment, or the data text
// of other characters; and the renaming of OTU ids to OTU labels.

#include <cstdint>
#include <string>
#include <vector>

#include "seqio/formats/NeXMLModel.h"

namespace korvi::seqio {

struct NeXMLChosen {
    bool bIsSeq = false;
    std::vector<std::string> seqs;
    std::vector<std::string> names;
    std::int32_t length = 0;  // of the first sequence
    std::int32_t count = 0;
    bool aligned = true;      // every sequence as long as the first
    std::string dataText;
};

// The converted data set as the window keeps it.
NeXMLChosen ChosenFromData(const NeXMLData& data);

// The length limit of OTU labels that the NeXML window offers.
inline constexpr int kNeXMLNameLimit = 20;

// The length limit typed by the user: a whole number from 10 to 1000000;
// anything else is refused naming the window's box.
int NameLengthLimit(const std::string& typed);

// Replaces the OTU ids by the labels of `otus`, cut to `limit` characters
// and kept unique. Data text keeps its count line; every other non-blank
// line gets the label, padded to `limit`, before the values that followed
// the id. An id that the set lacks refuses the data set.
void UseFullNames(NeXMLChosen& chosen, const cNEXMLOTUSet& otus, int limit);

}  // namespace korvi::seqio
