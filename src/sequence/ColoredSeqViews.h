#pragma once
// The coloured views of the sequence buffer: RTF documents with every residue
// in its colour under a numbered column ruler. Three layouts share one
// family: the sequences one below the other (ColoredSeqRTF), the same for an
// alignment with its conservation line (ColoredAlignedRTF), and an alignment
// cut into blocks of 62 columns (ColoredPagedView). Every line shows the
// name field and one blank before its first column, so that numbers, ruler
// marks, residues and conservation marks of one column stand one above the
// other. Names, captions and closing texts are escaped for RTF.
//
// Each view is returned as the writer of its document, which hands it over
// piece by piece (a row or a block at a time, long rows cut further) so that
// a view of any size never stands whole in memory. The writer reads the
// sequences and names when it runs: they must live until then.

#include <cstddef>
#include <string>
#include <vector>

#include "foundation/Host.h"
#include "foundation/RichText.h"

namespace korvi::sequence {

// Columns per block of the paged view.
inline constexpr long kPagedBlockWidth = 62;

// Residues of a row written at a time: a row of any length goes out in
// pieces of this many. A test sets a smaller size while it lives, so that
// short rows cross the pieces' boundaries.
inline constexpr std::size_t kResiduesPerPiece = 8192;
class ResiduesPerPiece {
public:
    explicit ResiduesPerPiece(std::size_t residues);
    ~ResiduesPerPiece();
    ResiduesPerPiece(const ResiduesPerPiece&) = delete;
    ResiduesPerPiece& operator=(const ResiduesPerPiece&) = delete;

private:
    std::size_t before_;
};

// The number line of L columns: the digits of every multiple k of 10 end in
// column k. The ruler: "-" in every column, "|" in every fifth.
std::string RulerNumberLine(long L);
std::string RulerLine(long L);

RtfPieces ColoredSeqRTF(const std::vector<std::string>& sequences, const std::vector<std::string>& names,
                        bool leftJustify, long n, long W, ProgressSink& progress, const std::string& closing,
                        bool isAA, const std::string& caption);
RtfPieces ColoredAlignedRTF(const std::vector<std::string>& sequences, const std::vector<std::string>& names,
                            bool leftJustify, long L, long n, long W, ProgressSink& progress,
                            const std::string& closing, bool isAA, const std::string& caption);
RtfPieces ColoredPagedView(const std::vector<std::string>& sequences, const std::vector<std::string>& names,
                           bool leftJustify, long L, long n, long W, ProgressSink& progress,
                           const std::string& closing, bool isAA, const std::string& caption);

// What the "Colored view" command shows: at most maxSeqs sequences; when the
// longest of them is longer than maxLength, each is cut to cutLength
// characters after a message saying so, given before the writer is
// returned. Data written with U (uCoded) is shown with T, coloured as U.
// Aligned data gets the aligned layout.
RtfPieces ColoredSeqsDocument(const std::vector<std::string>& sequences, const std::vector<std::string>& names,
                              long n, long L, bool aligned, bool uCoded, const std::string& seqType,
                              ProgressSink& progress, const std::string& closing, const std::string& caption,
                              long maxSeqs, long maxLength, long cutLength);

// The limits of the "Colored view": the first 1000 sequences, cut to their
// first 1000 characters when the longest of them is longer than 3000.
inline constexpr long kColoredViewMaxSeqs = 1000;
inline constexpr long kColoredViewMaxLength = 3000;
inline constexpr long kColoredViewCutLength = 1000;

}  // namespace korvi::sequence
