#pragma once
// The RTF vocabulary of the coloured reports: the document prologue with its
// font and colour tables, the colour code of each residue letter and the
// colour prefix of a piece of text. Texts are inserted as they are: callers
// escape names with EscapeRtfText (RichText.h) before colouring them.

#include <cstdint>
#include <string>

#include "foundation/RichText.h"

namespace korvi {

// The entries of the nucleotide colour table.
enum class Color { Black = 0, Red = 1, Blue = 2, Green = 3, Magenta = 4 };

// Prologue with the amino-acid table (bIsAA) or the nucleotide table, 11 points.
std::string RTFHeader(bool bIsAA);
// The same prologue with the given size in points, bold and italic.
std::string RTFHeaderEx(bool bIsAA, std::int16_t iFontSize, bool bBold, bool bItalic);

// "\cfN " followed by the text, for the codes of Color. Any other code raises
// error 1 with the source "rtfConv" through PropagateError.
std::string rtfConv(const std::string& sText, int iColor);

// The text with the colour code of each residue letter put before it.
std::string ColorRNABases(const std::string& sText);
std::string ColorResidues(const std::string& sText);

// The same colours for drawing: the colour-table index of a residue letter
// (nucleotide or amino-acid table), or -1 for a letter without a colour of
// its own, and the red, green and blue of a table entry.
int ResidueColorIndex(char c, bool bIsAA);
RgbColor ColorTableEntry(bool bIsAA, int index);

}  // namespace korvi
