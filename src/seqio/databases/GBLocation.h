#pragma once
// Feature locations of GenBank and EMBL feature tables: the records that carry
// a parsed location, the reading of a location that may run over continuation
// lines, and the qualifiers that follow it.
//
// Only plain ranges, single positions, complement(...), join(...) and
// complement(join(...)) are read. Remote references ("J00194.1:100..202"),
// order(...), between-base sites ("12^13"), join(complement(...),...) and
// every other form are rejected, and callers leave such features out.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvi::seqio {

// A whole location. Segments keep the written order, also for complement
// locations; positions are 1-based and inclusive.
struct GBFeature {
    std::string sID;
    bool bComplement = false;
    // In a join: a "<" occurs (start) / a ">" occurs (end). Without a join
    // either mark sets bStartPartial, which then means "partial".
    bool bStartPartial = false;
    bool bEndPartial = false;
    std::vector<std::int64_t> lStart;
    std::vector<std::int64_t> lEnd;
    // A partial mark stands on the segment's start / end number.
    std::vector<std::uint8_t> bStartMark;
    std::vector<std::uint8_t> bEndMark;
    std::int32_t iNumSeg = 0;  // 0 when the location was rejected
};

// One range of a feature: a single-range feature, or its first or last exon.
struct GBRange {
    std::string sID;
    bool bComplement = false;
    std::int64_t lStart = 0;
    std::int64_t lEnd = 0;
    bool bPartial = false;
};

// Parses a location text (blanks and line breaks are ignored). False, with
// iNumSeg 0, for a form outside the ones above, a number of more than twelve
// digits, a range whose start lies past its end, or an unbalanced text.
bool ParseLocationText(std::string_view text, GBFeature& tFeature);

// The indentation of continuation lines: 21 blanks in GenBank, "FT" and 19
// blanks in EMBL.
inline constexpr std::string_view kGenBankIndent = "                     ";
inline constexpr std::string_view kEMBLIndent = "FT                   ";

// The location that starts at lPos of a feature table (column 22 of a feature
// line) with its continuation lines (lines of the indentation whose text does
// not start with "/"), joined without line breaks. lNext receives the offset
// of the first line after the location (the first qualifier line, or the next
// feature line). Line feeds, CR LF and lone carriage returns end lines.
std::string CollectLocationText(std::string_view bytFeat, std::size_t lPos, std::string_view indent,
                                std::size_t& lNext);

// Reads the location at lPos (CollectLocationText, then ParseLocationText).
bool ParseFeatureLocation(std::string_view bytFeat, std::size_t lPos, GBFeature& tFeature, std::size_t& lNext,
                          std::string_view indent = kGenBankIndent);

// The segment that comes first (or last) in the transcript's direction of a
// joined location, with its own partial marks.
GBRange FirstSegment(const GBFeature& tFeature);
GBRange LastSegment(const GBFeature& tFeature);

// Offset of the first byte of the line after the one holding lPos (the size
// of the table when none follows).
std::size_t NextLineStart(std::string_view text, std::size_t lPos);

// CR or LF.
inline bool IsLineBreak(char c) { return c == '\n' || c == '\r'; }

// Offset of the line break that ends the line holding lPos (the size of the
// text when the line is the last and unended).
std::size_t LineEnd(std::string_view text, std::size_t lPos);

// The column (0-based) where a feature's location starts on its key line, in
// GenBank and EMBL feature tables alike.
inline constexpr std::size_t kLocationColumn = 21;

// The qualifiers of one feature, from lFrom (the first line after the
// location) up to the next line that does not carry the indentation: name
// (without "/") and value, quotes removed. A value continued over several
// lines is joined with one blank between the lines ("/translation" without).
// lEnd receives the offset where the feature's lines end. With bIDsOnly only
// the values that can name a sequence (/gene, /product, /protein_id,
// /locus_tag, /note) are read; the other qualifiers keep their names and
// places with empty values.
std::vector<std::pair<std::string, std::string>> ReadQualifiers(std::string_view bytFeat, std::size_t lFrom,
                                                                std::string_view indent, std::size_t& lEnd,
                                                                bool bIDsOnly = false);
// The same into a list whose memory serves again.
void ReadQualifiersInto(std::string_view bytFeat, std::size_t lFrom, std::string_view indent, std::size_t& lEnd,
                        std::vector<std::pair<std::string, std::string>>& qualifiers, bool bIDsOnly);

}  // namespace korvi::seqio
