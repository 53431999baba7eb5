#pragma once
// EMBL flat files: every entry's whole sequence, or the coding sequences of
// every entry, spliced and reverse-complemented as their locations say.

#include <cstdint>
#include <string>
#include <vector>

namespace korvi {
class ProgressSink;
}

namespace korvi::seqio {

struct EMBLEntry {
    std::string sName;   // the identifier of the ID line, without ";"
    std::string sAnnot;  // the lines between the ID line and the SQ line
    std::string sSeq;    // the sequence letters as in the file
};

// Splits the text (line breaks already made uniform, LB) into entries. An
// entry without an SQ line keeps an empty sequence.
std::vector<EMBLEntry> ParseEMBLEntries(const std::string& sText, const std::string& sLB);

// The coding sequences of one entry, one per CDS feature with a readable
// location inside the sequence, in file order; named by /gene, else
// /locus_tag, else the entry's name, "_CDS" and the feature's number among
// the entry's CDS features.
void ExtractEMBLCDS(const EMBLEntry& entry, std::vector<std::string>& sSeqOut, std::vector<std::string>& sNameOut);

// Reads the text of an EMBL file. When it holds CDS features the user is
// asked for coding sequences (1) or whole sequences (anything else). sText
// is emptied once split. Always true; the count tells what was read.
bool ReadEMBL(std::string& sText, std::vector<std::string>& sSeq, std::vector<std::string>& sSeqName,
              std::int32_t& lNumSeq, std::int32_t& lSeqLen, ProgressSink& oProgress);

}  // namespace korvi::seqio
