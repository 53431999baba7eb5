#pragma once
// The input of the likelihood trees from continuous characters or allele
// frequencies: the text of a data file turned into lines with a header,
// the mode it is read in, the species names and the data set handed to the
// tree program (switch record, names, allele counts, data matrix, user
// trees).

#include <cstdint>
#include <string>
#include <vector>

#include "numeric/Matrix.h"

namespace korvi::analysis::comparative {

// The switches of one run, laid out as the tree program's callers have
// always stored them.
struct ContMLParam {
    std::int32_t lNameWidth = 0;
    std::int32_t lNumFreeCol = 0;   // gene frequencies: columns minus loci; continuous: characters
    std::int32_t lNumTotalCol = 0;  // gene frequencies: sum of the allele counts; continuous: characters
    std::int32_t lNumSpecies = 0;
    std::int32_t lNumLoci = 0;      // loci, or characters
    std::int16_t iUserTree = 0;     // 1: evaluate the user trees
    std::int32_t lNumUserTree = 0;
    std::int16_t iUseLengths = 0;
    std::int16_t iAllAlleles = 0;
    std::int32_t lOutgroup = 1;  // 1-based
    std::int16_t iContChar = 0;  // 0 gene frequencies, 1 continuous characters
    std::int16_t iGlobal = 0;
    std::int16_t iJumble = 0;
    std::int32_t lJumbleTimes = 1;
};
static_assert(sizeof(ContMLParam) == 48, "the switch record keeps its 48-byte layout");

inline constexpr const char* kCntMLCaption = "ContML Options";

// What the window holds for a run.
struct CntMLData {
    std::vector<std::string> lines;  // trimmed, non-empty; line 0 the header
    std::vector<std::size_t> lineNumbers;  // each line's number in the file; 0 for rows of a turned table
    std::string file;                      // named when a value is refused
    std::int32_t species = 0;
    std::int32_t loci = 0;  // loci, or characters
    std::vector<std::string> names;  // as the file gives them, each held once
    std::vector<std::int16_t> alleleCounts;
    numeric::Matrix matrix;
    std::string userTrees = std::string(1, '\0');  // each tree then LF; one zero byte when none
};

// Tabs become blanks and the line breaks one kind; the lines are kept
// trimmed and without empty ones. A file without a header line of two
// numbers is a table of species (names on line 0, one character per later
// line) and is turned round into rows under a header. False, with the
// message, when such a table has fewer than two characters. A value of a
// turned table that is not a finite number is refused (error 13), naming
// the file, the line and the species.
bool ReadCntMLText(std::string& sFileStr, CntMLData& data, std::string& message, const std::string& file = "");

// Gene-frequency mode when line 1 holds exactly one number per locus.
bool DetectGeneFrequencies(const CntMLData& data);

// The species names of the mode (0 gene frequencies, 1 continuous): the
// text of each species line before its first blank. Refuses, naming the
// file, when the lines run out (the wrong mode, or a header giving more
// species than the file holds).
void ReadSpeciesNames(CntMLData& data, std::int16_t iContChar);

// The name width, the allele counts, the data matrix and (with user trees
// chosen) the user-tree buffer, with the switches that follow from them. The
// names stay a list: a buffer padded to the longest name would cost species
// times that name, gigabytes for one long name among thousands. Refuses
// missing loci, species values and user trees and a value that is not one
// finite number, naming the file, the line and the value; nothing is sized
// from the header before the lines that must hold it are checked.
void PrepareCntMLData(CntMLData& data, ContMLParam& param);

// One species line into row k of the matrix: values as read in continuous
// mode, square roots of the frequencies otherwise (the missing allele of a
// locus built from the others).
void ReadaSpeciesFrequency(const std::string& line, std::int32_t k, numeric::Matrix& matrix,
                           const ContMLParam& param, const std::vector<std::int16_t>& alleleCounts);

// The species rows of the data: line index of species 0.
std::size_t FirstSpeciesLine(std::int16_t iContChar);

}  // namespace korvi::analysis::comparative
