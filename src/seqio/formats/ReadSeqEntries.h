#pragma once
// Formats in which a file is a series of entries, each a name and one
// sequence: IntelliGenetics, DNA Strider, PIR/CODATA, NBRF, Fitch and the
// secondary-structure files of the rRNA server. They are read, not written.

#include <string>
#include <string_view>

#include "seqio/formats/SeqText.h"

namespace korvi::seqio {

// IntelliGenetics: ";" comment lines, the name line, the sequence lines;
// digits (the closing 1 or 2) and blanks go.
SeqRecords ReadIG(std::string_view sText, const std::string& sFile = {});
// DNA Strider: an entry begins at "; ###"; the name is the fourth word of the
// next ";" line (without a closing comma); the sequence runs to "//".
SeqRecords ReadStrider(std::string_view sText, const std::string& sFile = {});
// PIR/CODATA: "ENTRY" gives the name; the sequence runs from the line after
// "SEQUENCE" to "///", position numbers dropped.
SeqRecords ReadCODATA(std::string_view sText, const std::string& sFile = {});
// NBRF, read from the file: titles with " - " name their entries (described
// entries), otherwise the ">DL;name" (">P1;name", ...) lines do.
SeqRecords ReadNBRF(const std::string& sFile);
SeqRecords ReadNBRFDescribed(std::string_view sText, const std::string& sFile = {});
SeqRecords ReadNBRFLinearDNA(std::string_view sText, const std::string& sFile = {});
// Fitch: a name line (its first word, without a closing comma, is the name)
// and the sequence lines,
// which begin with a blank (the one right after the name line may not).
SeqRecords ReadFitch(std::string_view sText, const std::string& sFile = {});
// rRNA server: "seq:" lines name the entries, the sequence runs to "//";
// structure marks go and "o" becomes "?". lSeqLen is the longest length.
SeqRecords ReadrRNASecStructStr(std::string_view sText, const std::string& sFile = {});

}  // namespace korvi::seqio
