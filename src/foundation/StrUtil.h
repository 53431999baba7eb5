#pragma once
// Text tools shared by every reader, writer and report: the number texts,
// fixed-width report fields, word wrapping, line-break handling, splitters and
// the small tab-table helpers.
//
// Texts are byte strings, one byte per character; positions are 1-based where
// a routine takes or returns a position. Numbers are always written with "."
// as the decimal sign and without digit grouping, whatever the user's locale.
// None of these routines has an error handler: misuse (a negative width, a
// subscript past an array) raises a RunError to the caller.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/LineBreak.h"

namespace korvi {

// ---- Number texts ---------------------------------------------------------

// The plain number text of a double: the shortest decimal form with at most
// 15 significant digits, no leading blank, "." as the decimal sign and a zero
// before the point of numbers below one. Fixed notation for decimal exponents
// -4..14, otherwise the exponent form with a signed exponent of at least two
// digits:
//     12.5 -> "12.5"   100 -> "100"   0.5 -> "0.5"   -2.5 -> "-2.5"
//     0.0001 -> "0.0001"   0.00001 -> "1E-05"   1e15 -> "1E+15"
//     1234567890123456 -> "1.23456789012346E+15"   0.1 + 0.2 -> "0.3"
// Negative zero is "0"; NaN and infinities are "NaN", "Inf", "-Inf".
// Every report that sizes a column from a value's text uses this function.
std::string PlainNumberText(double value);

// The signed number text: the same digits with one leading blank when the
// number is not negative and no zero before the point of a number below one:
//     100 -> " 100"   0.5 -> " .5"   -0.5 -> "-.5"   -2.5 -> "-2.5"
std::string SignedNumberText(double value);

// A number of a user's file or box: the whole text, in the C locale, an
// optional "+" before it. Nothing for text that is no number and for NaN,
// infinities and values beyond the range of a double, which no reader takes
// as data; a value too small for a double reads as 0. Every reader of numbers
// goes through here, so that none of them lets "nan" or "inf" in.
std::optional<double> FiniteNumber(std::string_view text);
// The same for the longest number at the start of the text, whatever follows
// it ("12abc" is 12); nothing when the text does not start with one.
std::optional<double> LeadingFiniteNumber(std::string_view text);

// The text in quotes for a message, blanks around it dropped, cut after 24
// characters.
std::string QuotedValue(std::string_view text);

// A number typed into the box of this caption: one finite number, blanks
// around it aside. Anything else ("", "abc", "0,2", "1.5abc", "nan", "0x1A")
// is refused with a sentence naming the box and what was typed, never read as
// 0 or as its leading digits.
double RequireTypedNumber(std::string_view text, const std::string& box);
// The same, refused outside least..most with a sentence naming the range.
double RequireTypedNumberIn(std::string_view text, const std::string& box, double least, double most);
// A whole number typed into the box, within least..most; a fraction or a
// value outside the range is refused naming the box and the range.
std::int32_t RequireTypedWhole(std::string_view text, const std::string& box, std::int32_t least,
                               std::int32_t most);

// The same, for a window that shows the sentence itself (and sets the box
// back): nothing, with the refusal's sentence in `refusal`, where
// RequireTypedWhole would refuse.
std::optional<std::int32_t> TypedWhole(std::string_view text, const std::string& box, std::int32_t least,
                                       std::int32_t most, std::string& refusal);

// The sentence that refuses what was typed into the box of this caption,
// saying what the box wants ("a number", "a multiple of 3"), and its
// refusal: every typed box uses them.
std::string TypedRefusal(std::string_view text, const std::string& box, const std::string& wanted);
[[noreturn]] void RefuseTypedValue(std::string_view text, const std::string& box, const std::string& wanted);

// A number in another program's output: one finite number, blanks around it
// aside; anything else raises error 62 (the output cannot be read), naming
// the file and the line (1-based).
double RequireOutputNumber(std::string_view text, const std::string& file, long line);

// ---- Fixed-width fields ---------------------------------------------------

// The value with exactly `decimals` decimals, right-aligned in a field of
// exactly `width` characters. Rounding is half away from zero on the value's
// shortest decimal text (2.675 with 2 decimals is "2.68", although the double
// lies just below 2.675). A result that rounds to zero carries no minus sign.
// A number wider than the field keeps its leftmost `width` characters.
// A negative width or negative decimals raise error 5.
std::string FormatNumFixed(double value, int width, int decimals);

// FormatNumFixed in a field of at least `width` characters, widened as far as
// the number needs instead of cut.
std::string FormatNumAtLeast(double value, int width, int decimals);
// The same with at least one blank before the number, for a column of a
// table: a number that fills its field does not run into the one before.
std::string FormatNumApart(double value, int width, int decimals);

// FormatNumFixed appended to `out`, with no text of its own in between: long
// reports format millions of numbers.
void AppendNumFixed(std::string& out, double value, int width, int decimals);
// FormatNumFixed written over field[0, width), which the caller has made room
// for: a report whose layout is known beforehand is filled in place.
void PutNumFixed(char* field, double value, int width, int decimals);

// The integer in plain decimal form, right-aligned in exactly `width`
// characters (cut on the right when too long).
std::string FormatIntFixed(long value, int width);

// The text left-aligned (left true) or right-aligned in exactly `width`
// characters; a longer text keeps its leftmost `width` characters. Characters
// are counted as the display shows them (TextWidth), so that names with
// letters beyond ASCII line up with the others.
std::string PadFixed(const std::string& text, int width, bool left);

// The number of characters the text shows: UTF-8 characters when it is valid
// UTF-8, else bytes (the display then reads it as Latin-1).
std::size_t TextWidth(std::string_view text);

// The greatest length among names[0..n-1]; with n of 1 or less the length of
// names[0] alone. A missing element raises error 9.
long MaxNameLen(const std::vector<std::string>& names, long n);

// ---- Lines ----------------------------------------------------------------

// Breaks the text (trimmed of blanks) into lines of at most `width`
// characters at single blanks, joined by CR LF. A word longer than the width
// stands alone on its line and is never cut. An all-blank text gives "".
std::string WordWrap(const std::string& text, int width);

// Makes the text's line breaks uniform and returns the break: LF when the text
// held a CR LF (every CR LF and every other CR become LF), else CR when it
// held a CR (every LF becomes CR), else LF when it held an LF, else "".
std::string DetectLineBreak(std::string& text);

// The next non-blank line ending with `lineBreak` at or after the 1-based
// `currentPos`; `currentPos` moves past that break, or becomes 0 (with "")
// when no further break follows. Text after the last break is never returned.
// `currentPos` 0 raises "CurrentPos=0" from "GetLine2" (PropagateError).
std::string GetLine2(const std::string& text, long& currentPos, const std::string& lineBreak,
                     int breakLength);

// ---- Splitting --------------------------------------------------------------

// Trims the text in place, clears every element of `parts` and fills parts
// 0..count-1 with the runs of characters other than `delimiter`. A part past
// the end of `parts` raises error 9.
void SplitByChar(std::string& text, long& count, std::vector<std::string>& parts, char delimiter);

// Splits at runs of the delimiter's first character (no empty parts, no
// trimming). An empty text, or one made only of delimiters, gives count 0 and
// leaves `parts` as it was; a text without the delimiter gives one part.
void SplitRuns(const std::string& text, long& count, std::vector<std::string>& parts,
               const std::string& delimiter);

// Trims the text, drops one leading delimiter character, merges doubled
// delimiters (the caller's text keeps the result) and splits at every
// delimiter: ",,a,,b," gives "", "a", "b", "".
void SplitCollapsed(std::string& text, const std::string& delimiter, long& count,
                    std::vector<std::string>& parts);

// ---- Small text tools -------------------------------------------------------

// The text before the first occurrence of the delimiter; "" when it is absent
// or stands first.
std::string TextBefore(const std::string& text, const std::string& delimiter);

// The text after the first character of the last occurrence of the delimiter
// (after the last delimiter, for one-character delimiters); "" when absent.
std::string TextAfterLast(const std::string& text, const std::string& delimiter);

// The characters from the 1-based `start` up to the next occurrence of `find`
// at or after it. No such occurrence (or a start below 1) raises error 5.
std::string TextUpTo(const std::string& text, long start, const std::string& find);

// The text with every occurrence of `find` removed, left to right; an empty
// `find` leaves the text as it is.
std::string RemoveString(const std::string& text, const std::string& find);

// Every run of `c` in the text becomes a single `c`.
void CollapseRuns(std::string& text, char c);

// Every run of blanks becomes one tab; a blank right after a tab is dropped.
std::string SpacesToTab(const std::string& text);

// Normalises the breaks (DetectLineBreak), empties the caller's text and
// returns every line trimmed, with the tabs left of its (n-1)-th tab from the
// right turned into blanks, so that it keeps n tab-separated fields.
std::string KeepLastTabFields(std::string& text, long n);

// Exchanges rows and columns of a tab-separated table whose lines end with
// `lineBreak`. Output line j holds field j of every input line, each followed
// by a tab. The result replaces the caller's text and is returned. A line
// with fewer fields than the first raises error 9.
std::string TransposeTabTable(std::string& text, const std::string& lineBreak);

// The text as a quoted string expression: printable runs in double quotes
// (quotes doubled), control characters as vbTab, vbLf, vbCr, vbCrLf,
// vbNullChar or Chr$(code), joined by " & "; "" gives two double quotes.
std::string ToStringExpression(const std::string& text);

// The distinct bytes of the text in ascending code order (`symbols`, their
// number in `numSymbols`) with how often each occurs (`counts`, in the same
// order). Always true; a text without characters raises error 9, as there is
// no symbol to report, with a context that says the text is empty.
bool Str2SortedSymbol(const std::string& text, std::vector<std::int32_t>& counts, std::int32_t& numSymbols,
                      std::string& symbols);

// ---- Helpers shared with the other text modules -----------------------------

// The text without blanks (spaces only) at either end.
std::string TrimBlanks(const std::string& text);

// The text without white space (blank, tab, CR, LF, vertical tab, form feed)
// at either end.
std::string TrimWhiteSpace(std::string_view text);

// Every occurrence of `find` replaced by `replacement`, left to right,
// non-overlapping. An empty `find` leaves the text as it is.
std::string ReplaceAll(const std::string& text, const std::string& find, const std::string& replacement);

// The text split at every occurrence of `delimiter` (empty parts kept; an
// empty text gives one empty part).
std::vector<std::string> SplitAt(const std::string& text, const std::string& delimiter);

// The text with the letters a-z (A-Z) in the other case; other bytes stay.
std::string UpperAscii(std::string text);
std::string LowerAscii(std::string text);

}  // namespace korvi
