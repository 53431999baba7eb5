/*
 * Splits NEXUS text into words and commands by byte offsets into the caller's text, without
 * copying it. NextNexusWord is the one scanner: the command reader, the word list and the header
 * test all advance through it, and the quote and comment helpers find where such a stretch closes.
 * NexusCommandReader::next adds the state between calls, namely the position, the current block
 * and whether a fault has ended the text. Words and commands hold offsets, so they mean something
 * only with the text they were read from.
 */
#include "foundation/NexusText.h"

#include "foundation/AsciiCase.h"

namespace korvi {

namespace {

bool IsNexusPunctuation(char c) { return c == ';' || c == '=' || c == ','; }

// An opening quote ends a plain word too, so a'b' reads as the two words a and 'b'.
bool EndsPlainWord(char c) { return IsAsciiSpace(c) || c == '[' || c == '\'' || IsNexusPunctuation(c); }

// One past the quote that closes the quoted word opened at `open` ('' stands
// for one quote inside it); npos when none does.
std::size_t QuotedWordEnd(std::string_view text, std::size_t open) {
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] != '\'')
            continue;
        // A doubled quote is stepped over as a pair. In 'it''s' the quotes at 3 and 4 are skipped
        // and the one at 6 closes the word, giving 7.
        if (i + 1 < text.size() && text[i + 1] == '\'') {
            ++i;
            continue;
        }
        return i + 1;
    }
    return std::string_view::npos;
}

// One past the "]" that closes the comment opened at `open`; npos when none
// does. NEXUS comments may nest.
std::size_t CommentEnd(std::string_view text, std::size_t open) {
    // The bracket at `open` is counted by the loop itself, so "[a[b]c]" goes 1, 2, 1, 0 and gives
    // 7. Quotes have no meaning in here.
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        if (text[i] == '[')
            ++depth;
        else if (text[i] == ']' && --depth == 0)
            return i + 1;
    }
    return std::string_view::npos;
}

}  // namespace

bool StartsNexusText(std::string_view text) {
    std::size_t at = 0;
    const NexusWord first = NextNexusWord(text, at);
    // A blank or comment ahead of the header moves begin off 0 and makes the answer false.
    return first.begin == 0 && IsNexusKeyword(text, first, "#NEXUS");
}

NexusWord NextNexusWord(std::string_view text, std::size_t& at) {
    NexusWord word;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\n' || c == '\r')
            word.afterLineBreak = true;
        if (IsAsciiSpace(c))
            continue;
        if (c != '[')
            break;
        const std::size_t close = CommentEnd(text, at);
        if (close == std::string_view::npos) {
            word.kind = NexusWordKind::UnclosedComment;
            word.begin = at;
            word.end = at = text.size();
            return word;
        }
        // The loop's own ++at then lands just past the "]". Line breaks inside the comment are
        // jumped over and so never set afterLineBreak.
        at = close - 1;
    }
    word.begin = at;
    if (at >= text.size()) {
        word.end = at;
        return word;
    }
    if (IsNexusPunctuation(text[at])) {
        word.kind = NexusWordKind::Punctuation;
        word.end = ++at;
    } else if (text[at] == '\'') {
        const std::size_t close = QuotedWordEnd(text, at);
        word.kind = close == std::string_view::npos ? NexusWordKind::UnclosedQuote : NexusWordKind::Quoted;
        word.end = at = close == std::string_view::npos ? text.size() : close;
    } else {
        word.kind = NexusWordKind::Plain;
        // The first character has already been ruled out as an ending one, so the word has at
        // least one byte and the scan moves on.
        while (at < text.size() && !EndsPlainWord(text[at]))
            ++at;
        word.end = at;
    }
    return word;
}

std::string NexusWordText(std::string_view text, const NexusWord& word) {
    const std::string_view written = text.substr(word.begin, word.end - word.begin);
    if (word.kind != NexusWordKind::Quoted)
        return std::string(written);
    std::string meaning;
    meaning.reserve(written.size());
    // Starts after the opening quote and stops before the closing one. An unclosed quote never
    // gets here: it was returned as written, with its opening quote.
    for (std::size_t i = 1; i + 1 < written.size(); ++i) {
        meaning += written[i];
        if (written[i] == '\'')
            ++i;  // the second quote of ''
    }
    return meaning;
}

bool IsNexusKeyword(std::string_view text, const NexusWord& word, std::string_view keyword) {
    if (word.kind != NexusWordKind::Plain || word.end - word.begin != keyword.size())
        return false;
    for (std::size_t i = 0; i < keyword.size(); ++i)
        if (UpperAscii(text[word.begin + i]) != UpperAscii(keyword[i]))
            return false;
    return true;
}

bool IsNexusMark(std::string_view text, const NexusWord& word, char mark) {
    return word.kind == NexusWordKind::Punctuation && text[word.begin] == mark;
}

bool NexusCommandReader::next(NexusCommand& command) {
    command = NexusCommand{};
    NexusWord word;
    do {
        if (faulted_)
            return false;
        word = NextNexusWord(text_, at_);
        if (word.kind == NexusWordKind::End)
            return false;
    } while (IsNexusMark(text_, word, ';'));  // an empty command
    // From here on a command is always returned, even one cut short by a fault or the end of the
    // text; closed and fault tell which.
    command.keyword = word;
    if (word.isFault()) {
        faulted_ = true;
        command.fault = word;
        command.end = text_.size();
        command.block = block_;
        return true;
    }
    if (IsNexusKeyword(text_, word, "#NEXUS")) {
        block_.clear();
        command.end = word.end;
        command.closed = true;
        return true;
    }
    const bool opens = IsNexusKeyword(text_, word, "BEGIN");
    for (bool first = true;; first = false) {
        stop_.at(at_);
        const std::size_t before = at_;
        word = NextNexusWord(text_, at_);
        if (word.isFault()) {
            faulted_ = true;
            command.fault = word;
            command.end = text_.size();
            break;
        }
        if (word.kind == NexusWordKind::End || IsNexusKeyword(text_, word, "#NEXUS")) {
            // Stepping back lets the following call meet the header, or the end of the text, as
            // its first word.
            at_ = before;  // the header is a command of its own
            command.end = word.begin;
            break;
        }
        if (IsNexusMark(text_, word, ';')) {
            command.end = word.begin;
            command.closed = true;
            break;
        }
        // Only the word right after BEGIN names the block: "begin 'my data';" gives MY DATA.
        if (first && opens) {
            block_.clear();
            for (const char c : NexusWordText(text_, word))
                block_ += UpperAscii(c);
        }
    }
    // Copied before the clearing below, so that END still carries the name of the block it closes.
    command.block = block_;
    if (IsNexusKeyword(text_, command.keyword, "END") || IsNexusKeyword(text_, command.keyword, "ENDBLOCK"))
        block_.clear();
    return true;
}

std::vector<NexusWord> NexusCommandWords(std::string_view text, const NexusCommand& command) {
    std::vector<NexusWord> words;
    std::size_t at = command.keyword.end;
    // An unclosed quote or comment begins before command.end, so it is listed as the last word.
    for (NexusWord word = NextNexusWord(text, at); word.kind != NexusWordKind::End && word.begin < command.end;
         word = NextNexusWord(text, at))
        words.push_back(word);
    return words;
}

std::string NexusWithoutComments(std::string_view text) {
    std::string out(text);
    for (std::size_t at = 0; at < out.size();) {
        if (out[at] == '\'') {
            const std::size_t close = QuotedWordEnd(text, at);
            at = close == std::string_view::npos ? out.size() : close;
        } else if (out[at] == '[') {
            const std::size_t close = CommentEnd(text, at);
            const std::size_t end = close == std::string_view::npos ? out.size() : close;
            // Replaced by as many blanks as it had bytes: "a[x]b" becomes "a   b". Offsets in out
            // and text thus stay equal, which the searches in text from a position in out rely on.
            out.replace(at, end - at, end - at, ' ');
            at = end;
        } else {
            ++at;
        }
    }
    return out;
}

}  // namespace korvi
