#pragma once
// The sequence part of the interleaved and grouped file layouts: the
// name-and-groups blocks of NEXUS and MSF files, the interleaved body of a
// PHYLIP file and the grouped sequence lines of an EMBL entry. Each returns
// text whose lines end with CR LF; the writer adds its header and trailer.

#include <string>
#include <vector>

#include "foundation/FileUtil.h"

namespace korvi::seqio {

// Blocks of groupLen * groupsPerLine characters: per full block one line per
// sequence (the name in a field of nameWidth characters, left- or
// right-justified and cut to the width, a blank, each group followed by a
// blank) and an empty line after the block; a last partial block holds the
// remaining full groups, each followed by a blank, and the rest, and its last
// line has no line break. Every sequence must have `length` characters.
std::string BuildGroupedBlocks(const std::vector<std::string>& sequences, const std::vector<std::string>& names,
                               bool leftJustify, long length, long count, int nameWidth, int groupLen,
                               int groupsPerLine);

// The body of an interleaved PHYLIP file: the first block's lines hold the
// name field (the name cut to nameWidth and padded with blanks), two blanks
// and the first blockWidth characters; later blocks hold nameWidth + 2 blanks
// and their characters; an empty line follows every full block when the
// sequences are longer than one block, none follows the last partial block.
// `matrix` holds each sequence's first `length` characters.
std::string BuildPhylipInterleavedText(const std::vector<std::string>& matrix, const std::vector<std::string>& names,
                                       long length, long count, int nameWidth, int blockWidth);
// The same body handed to `put` piece by piece.
void PutPhylipInterleavedText(const std::vector<std::string>& matrix, const std::vector<std::string>& names,
                              long length, long count, int nameWidth, int blockWidth, const PieceSink& put);

// The grouped sequence lines of one EMBL entry: lines of groupsPerLine
// groups of groupLen characters after `indent` blanks, each group followed by
// a blank; the last partial line has no line break.
std::string BuildEMBLSeqLines(const std::string& sequence, int indent, long length, int groupLen, int groupsPerLine);

}  // namespace korvi::seqio
