#pragma once
// Protein motifs written with wildcards: "x" any residue, "[ST]" one of the
// letters, "{P}" any but them, "<" and ">" tie the motif to the start or the
// end of a sequence; every other character stands for itself ("*", "?" and
// "#" keep their pattern meaning: any run, any one character, one digit).
// A motif becomes a match pattern of that syntax ("?" any, "[!P]" not P);
// a free motif is searched through its longest run of plain characters.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvi::motifs {

struct MotifPattern {
    std::string pattern;          // the match pattern
    std::int32_t length = 0;      // the motif's elements, one residue each
    bool atStart = false;         // "<" was read (as a mark)
    bool atEnd = false;           // ">" was read (as a mark)
    std::string anchor;           // the longest run of plain characters (the earliest of equal ones)
    std::int32_t anchorOffset = 0;  // elements before the anchor
};

// Why the motif cannot be searched (empty, or a "[" or "{" left open);
// nothing when it can.
std::optional<std::string> MotifProblem(const std::string& sMotif);

// The pattern of a motif. With marks, "<" and ">" tie the motif to the ends;
// otherwise they are plain characters. A motif MotifProblem refuses raises
// error 5.
MotifPattern TranslateMotif(const std::string& sMotif, bool marks);

// Whether the whole text matches the pattern: "?" one character, "*" any run,
// "#" one digit, "[...]" one character of the list (with "a-z" ranges),
// "[!...]" one outside it; characters are compared by their codes.
bool MatchesPattern(const std::string& text, const std::string& pattern);

// The sequences whose first (with "<") or last (with ">") lMotifLen residues
// match the motif; lMotifLen grows by the motif's elements.
void FindMotifs(const std::vector<std::string>& sSeq, std::int32_t lNumSeq, const std::string& sMotif,
                std::vector<bool>& bHasMotif, std::int32_t& lNumFound, std::int32_t& lMotifLen);

// The 1-based starts of the motif in each sequence, left to right, at most
// MaxMotif of them. The anchor is searched without overlap, so a start
// inside an earlier anchor occurrence is not seen. A motif without a plain
// character is tried at every position.
void ReportMotifs(const std::vector<std::string>& sSeq, std::int32_t lNumSeq, const std::string& sMotif,
                  std::vector<std::int32_t>& lNumHit, std::vector<std::vector<std::int32_t>>& lHitPos,
                  std::int32_t& lNumHitTotal, std::int32_t& lMotifLen, std::int32_t MaxMotif);

// The scan the motif command shows: anchored or free by the motif, with
// the names; nothing when no sequence has the motif.
std::optional<std::string> MotifScanReport(const std::vector<std::string>& sSeq,
                                           const std::vector<std::string>& sSeqName, std::int32_t lNumSeq,
                                           const std::string& sMotif, std::int32_t MaxMotif);

}  // namespace korvi::motifs
