#pragma once
// The saved perceptron workspace (".PAMS"): one binary little-endian record
// of every field in the workspace's order, with no header. Whole numbers are
// 4 bytes, the nucleotide flag a 2-byte Boolean (-1 true), doubles 8 bytes,
// each text a 2-byte length and its bytes. Each array starts with its
// descriptor: a 2-byte number of dimensions, then per dimension (first
// dimension first) a 4-byte count and a 4-byte lower bound 0; elements
// follow with the first index varying fastest. An array of byte arrays
// (the coded sequences) gives each element its own 1-dimensional descriptor.
//
// The site-feature matrices are stored as bytes (2 dimensions, the layout of
// older files) while every feature fits a byte; pairs of amino acids need
// 16-bit features, stored as a 3-dimensional byte array whose first
// dimension (2) holds the low and the high byte.

#include <optional>
#include <string>
#include <string_view>

#include "analysis/motifs/perceptron/PerceptronData.h"

namespace korvi::motifs {

// The bytes of the file, or nothing with the reason in `why` when a text is
// longer than the 65,535 bytes its 2-byte length can say.
std::optional<std::string> PamsBytes(const PerceptronWorkspace& ws, std::string& why);

// The workspace held by the bytes of a file (bytes after it are ignored, as
// an old file rewritten in place may have them), or nothing with the reason in
// `why`. Every count and length is checked against the bytes left before
// anything is allocated, and the fields against each other, so that the
// commands can use whatever a read gives.
std::optional<PerceptronWorkspace> ParsePams(std::string_view bytes, std::string& why);

// Writes the workspace to the file (replacing it); false with the user's
// message when it does not fit the layout. File errors are raised.
bool WritePamsFile(const std::string& path, const PerceptronWorkspace& ws, std::string& message);

// The workspace of the file, or nothing with the user's message. A file that
// cannot be read raises its error.
std::optional<PerceptronWorkspace> ReadPamsFile(const std::string& path, std::string& message);

}  // namespace korvi::motifs
