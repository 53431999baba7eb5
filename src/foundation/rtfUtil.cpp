/*
 * Builds RTF pieces from two fixed colour tables, one for nucleotides and one for amino acids. A
 * prologue writes a table into the document, and the later colour codes refer to its entries by
 * position, so prologue and coloured text must use the same table. The same lookups serve drawing
 * code through the index and colour functions.
 */
#include "foundation/rtfUtil.h"

#include <array>

#include "foundation/ErrHandler.h"

namespace korvi {

namespace {

using Rgb = RgbColor;

// The order must match the Color enum, whose values are used as indexes into this table.
constexpr std::array<Rgb, 5> kNucColors = {{{0, 0, 0}, {255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {255, 0, 255}}};

constexpr std::array<Rgb, 20> kAAColors = {{{0, 0, 0},     {255, 0, 0},     {0, 0, 255},     {0, 100, 255},
                                            {255, 100, 0}, {20, 20, 20},    {200, 100, 0},   {0, 100, 0},
                                            {20, 200, 35}, {0, 255, 255},   {60, 200, 200},  {255, 0, 255},
                                            {200, 60, 200}, {0, 255, 0},    {200, 200, 100}, {100, 100, 100},
                                            {100, 200, 100}, {200, 200, 200}, {200, 200, 0}, {100, 10, 200}}};

// Letters in colour-index order: the letter at index i gets "\cfi ".
constexpr const char* kResidueLetters = "VACTGRNDEQHILKMFPSWY";

template <std::size_t N>
std::string Prologue(const std::array<Rgb, N>& colors) {
    std::string s = "{\\rtf1{\\fonttbl{\\f0\\fmodern Courier;}}{\\colortbl";
    for (const Rgb& c : colors)
        s += "\\red" + std::to_string(c.red) + "\\green" + std::to_string(c.green) + "\\blue" + std::to_string(c.blue) + ";";
    // Ends in an open font-size word: the caller must add the number and a space. The outermost
    // brace also stays open, so the document's end has to close it.
    s += "}\\deflang1033\\pard\\plain\\f0\\fs";
    return s;
}

std::string PrologueFor(bool bIsAA) { return bIsAA ? Prologue(kAAColors) : Prologue(kNucColors); }

// The space ends the control word; without it, a text starting with "5" would turn \cf2 into
// \cf25.
std::string ColourCode(int index) { return "\\cf" + std::to_string(index) + " "; }

}  // namespace

std::string RTFHeader(bool bIsAA) { return PrologueFor(bIsAA) + "22 "; }

std::string RTFHeaderEx(bool bIsAA, std::int16_t iFontSize, bool bBold, bool bItalic) {
    // RTF counts font sizes in half points, so 12 points become 24.
    std::string s = PrologueFor(bIsAA) + std::to_string(2 * static_cast<int>(iFontSize));
    if (bBold) s += "\\b";
    if (bItalic) s += "\\i";
    return s + " ";
}

std::string rtfConv(const std::string& sText, int iColor) {
    // Accepts 0 to 4 only, even though the amino-acid table is longer.
    if (iColor < static_cast<int>(Color::Black) || iColor > static_cast<int>(Color::Magenta)) {
        PropagateError("rtfConv", "Color code not specified in Enum Color");
        return "";
    }
    return ColourCode(iColor) + sText;
}

// Matching is case-sensitive. Index 0 is a real result, for V, so callers must test for -1 and not
// for zero.
int ResidueColorIndex(char c, bool bIsAA) {
    if (bIsAA) {
        for (int i = 0; kResidueLetters[i] != '\0'; ++i)
            if (kResidueLetters[i] == c) return i;
        return -1;
    }
    switch (c) {
        case 'A': return static_cast<int>(Color::Red);
        case 'C': return static_cast<int>(Color::Blue);
        case 'G': return static_cast<int>(Color::Magenta);
        case 'U': return static_cast<int>(Color::Green);
        default: return -1;
    }
}

// An index outside the table, including the -1 of ResidueColorIndex, gives entry 0, which is black
// in both tables.
RgbColor ColorTableEntry(bool bIsAA, int index) {
    if (bIsAA) return index >= 0 && index < static_cast<int>(kAAColors.size()) ? kAAColors[index] : kAAColors[0];
    return index >= 0 && index < static_cast<int>(kNucColors.size()) ? kNucColors[index] : kNucColors[0];
}

namespace {

std::string ColorLetters(const std::string& sText, bool bIsAA) {
    std::string out;
    out.reserve(sText.size() * 2);
    for (char c : sText) {
        // A letter without a colour gets no code and so continues in the one before: "AUN" as RNA
        // becomes \cf1 A\cf3 UN.
        if (const int index = ResidueColorIndex(c, bIsAA); index >= 0) out += ColourCode(index);
        out += c;
    }
    return out;
}

}  // namespace

std::string ColorRNABases(const std::string& sText) { return ColorLetters(sText, false); }

std::string ColorResidues(const std::string& sText) { return ColorLetters(sText, true); }

}  // namespace korvi
