#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/NexusText.h"

namespace korvi {
namespace {

using Strings = std::vector<std::string>;

// Each command as "KEYWORD@BLOCK" (its keyword as written), with "!" after
// it when no ";" ends it and "?" when a quote or comment is never closed.
Strings Commands(std::string_view text) {
    Strings out;
    NexusCommandReader reader(text);
    for (NexusCommand command; reader.next(command);)
        out.push_back(NexusWordText(text, command.keyword) + "@" + command.block + (command.closed ? "" : "!") +
                      (command.fault.kind == NexusWordKind::End ? "" : "?"));
    return out;
}

TEST(NexusText, CommandsEndAtSemicolonsOutsideQuotesAndComments) {
    const struct {
        const char* text;
        Strings commands;
    } cases[] = {
        {"#NEXUS\nBEGIN DATA;\n  TITLE 'Matrix of three; genes';\n  MATRIX a ACGT;\nEND;",
         {"#NEXUS@", "BEGIN@DATA", "TITLE@DATA", "MATRIX@DATA", "END@DATA"}},
        {"#nexus begin matrixnotes; [MATRIX;] end; Begin Trees; tree t = [a; b] (a,b);",
         {"#nexus@", "begin@MATRIXNOTES", "end@MATRIXNOTES", "Begin@TREES", "tree@TREES"}},
        // Empty commands vanish; a block's END leaves it; ENDBLOCK too.
        {";; dimensions ntax=2;;\nbegin taxa; endblock; format x", {"dimensions@", "begin@TAXA", "endblock@TAXA", "format@!"}},
        // Nested comments, and a comment that parts two words.
        {"a[x [y;] z]b; c", {"a@", "c@!"}},
        // "#NEXUS" begins a command (and leaves the block) wherever it stands.
        {"#NEXUS begin data; matrix x A\n#NEXUS\nbegin data; end;",
         {"#NEXUS@", "begin@DATA", "matrix@DATA!", "#NEXUS@", "begin@DATA", "end@DATA"}},
        {"begin data; title 'it''s", {"begin@DATA", "title@DATA!?"}},
        {"begin data; [never closed; ", {"begin@DATA", "[never closed; @DATA!?"}},
        // A quoted "#NEXUS" is a word like any other: no header.
        {"'#NEXUS' [#NEXUS] x;", {"#NEXUS@"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Commands(c.text), c.commands) << c.text;
}

TEST(NexusText, WordsStandForWhatNexusMeans) {
    const std::string text = "TRANSLATE 1 'it''s',,\n 2 b_c [c;' = ,] 'x [y]'=z;";
    NexusCommandReader reader(text);
    NexusCommand command;
    ASSERT_TRUE(reader.next(command));
    Strings words;
    std::vector<bool> breaks;
    for (const NexusWord& word : NexusCommandWords(text, command)) {
        words.push_back(NexusWordText(text, word));
        breaks.push_back(word.afterLineBreak);
    }
    EXPECT_EQ(words, (Strings{"1", "it's", ",", ",", "2", "b_c", "x [y]", "=", "z"}));
    EXPECT_EQ(breaks, (std::vector<bool>{false, false, false, false, true, false, false, false, false}));
    EXPECT_TRUE(IsNexusKeyword(text, command.keyword, "translate"));
    EXPECT_FALSE(IsNexusKeyword(text, command.keyword, "TRANSLAT"));
    EXPECT_EQ(command.end, text.size() - 1);
}

TEST(NexusText, HeaderAndCommentsAsNexusReadsThem) {
    EXPECT_TRUE(StartsNexusText("#NEXUS\n"));
    EXPECT_TRUE(StartsNexusText("#nexus[written here]"));
    EXPECT_FALSE(StartsNexusText(" #NEXUS"));
    EXPECT_FALSE(StartsNexusText("#NEXUSES"));
    EXPECT_FALSE(StartsNexusText("'#NEXUS'"));
    EXPECT_EQ(NexusWithoutComments("a 'b[c]' [d 'e] f[g[h]\ni]j\n[k"), "a 'b[c]'        f        j\n  ");
}

}  // namespace
}  // namespace korvi
