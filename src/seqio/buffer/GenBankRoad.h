#pragma once
// The main window's roads from annotated database files to the buffer: a
// GenBank file of any size (indexed once, cached, then extracted by the
// user's choice), a UniGene file (coding sequences or UTRs), and sequences
// fetched from the GenBank database (GenBankDatabase.h). The buffer changes only once a file was
// chosen and read; every cancel and every failure leaves it as it was.

#include <optional>
#include <string>

#include "seqio/buffer/BufferWindow.h"

namespace korvi::seqio {

// The extensions the save dialogs offer for the FASTA files the roads write.
inline constexpr const char* kFastaExtensions = "FAS,FASTA,ffn,fft,fsa,faa";

struct GenBankRoadMode {
    bool bAskClear = true;  // ask before the buffer's sequences are replaced
    bool bAppend = false;   // keep the held sequences after the new ones
    bool bAddRecent = true; // off for a temporary copy, which no one can open again:
                            // no recent-file entry, no cached index
};

// Reads a GenBank file (an empty path asks for one). The file the buffer now
// comes from ("FirstExon.fas" when the exon sets were saved), or nothing
// when the buffer was left as it was.
std::optional<std::string> ReadGenBankFile(BufferWindow& window, const std::string& sPath,
                                           GenBankRoadMode mode = {});

// Reads the coding sequences, 5' or 3' UTRs of a UniGene file.
bool ReadUniGeneFile(BufferWindow& window, const std::string& sPath, GenBankRoadMode mode = {});

}  // namespace korvi::seqio
