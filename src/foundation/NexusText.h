#pragma once
// NEXUS text read by NEXUS's own rules. Every reader of NEXUS files (data
// blocks, trees blocks, files of several data sets) walks the text with
// these, so that no two of them read one file differently:
//   - a command runs from its keyword to the ";" that ends it;
//   - words part at blanks, line breaks and comments, and at "=", "," and
//     ";", which are words of their own;
//   - a word in single quotes may hold any character, '' standing for one
//     quote;
//   - a comment in square brackets may hold any character (";", "=", a
//     quote) and is skipped wherever it stands;
//   - keywords are whole unquoted words, compared in ASCII case.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/CancelRequest.h"

namespace korvi {

enum class NexusWordKind : std::uint8_t {
    Plain,            // a run of characters other than blanks, quotes, brackets and punctuation
    Quoted,           // a word in single quotes
    Punctuation,      // one of ";", "=" and ","
    UnclosedQuote,    // a quote the text never closes: it runs to the text's end
    UnclosedComment,  // a "[" the text never closes
    End,              // no word is left
};

struct NexusWord {
    NexusWordKind kind = NexusWordKind::End;
    std::size_t begin = 0;  // its first byte (an opening quote, the "[" of an unclosed comment)
    std::size_t end = 0;    // one past its last byte
    // A line break outside comments stands between it and the place the
    // search for it began.
    bool afterLineBreak = false;

    bool isFault() const { return kind == NexusWordKind::UnclosedQuote || kind == NexusWordKind::UnclosedComment; }
};

// True when the text begins with "#NEXUS" in any case, as NEXUS files do.
bool StartsNexusText(std::string_view text);

// The first word at or after `at`, blanks and comments skipped; `at` moves
// past it. A fault ends the text: `at` moves to its end.
NexusWord NextNexusWord(std::string_view text, std::size_t& at);

// What the word stands for: a quoted word without its quotes, each '' as
// one quote; any other word as it is written.
std::string NexusWordText(std::string_view text, const NexusWord& word);

// True for an unquoted word that is the keyword in ASCII case.
bool IsNexusKeyword(std::string_view text, const NexusWord& word, std::string_view keyword);
// True for the punctuation word `mark` (";", "=" or ",").
bool IsNexusMark(std::string_view text, const NexusWord& word, char mark);

struct NexusCommand {
    NexusWord keyword;
    std::size_t end = 0;  // its ";", or where the text or the next "#NEXUS" begins when no ";" ends it
    bool closed = false;  // a ";" ends it
    // An unclosed quote or comment in the command (kind End when none):
    // the text ends there. A fault where a command would begin is the
    // keyword too.
    NexusWord fault;
    // The block the command stands in, its name in upper case ("" outside
    // any block); a BEGIN command stands in the block it opens, an END
    // command in the block it closes.
    std::string block;
};

// The commands of a text one after the other. "#NEXUS" is a command of its
// own without ";" wherever it stands outside quotes and comments, so that a
// file of several NEXUS texts one after the other parts at each, and no
// block runs on past it.
class NexusCommandReader {
public:
    explicit NexusCommandReader(std::string_view text) : text_(text) {}
    // The next command; false when none is left. After a command with a
    // fault there is none.
    bool next(NexusCommand& command);

private:
    std::string_view text_;
    std::size_t at_ = 0;
    std::string block_;
    bool faulted_ = false;
    TextStopPoll stop_{"NexusCommandReader"};
};

// The words of the command after its keyword, up to its ";".
std::vector<NexusWord> NexusCommandWords(std::string_view text, const NexusCommand& command);

// The text with every comment outside quoted words blanked out, its line
// breaks included, so that a comment parts words but never lines; an
// unclosed comment is blanked to the end.
std::string NexusWithoutComments(std::string_view text);

}  // namespace korvi
