/*
 * Compares whole texts, blanks included, to pin how DoPrintF turns C print calls into appends to a
 * variable.
 */
#include <gtest/gtest.h>

#include "foundation/clsPrintPostProcess.h"

using namespace korvi;

namespace {

// DoPrintF edits its argument in place, so the by-value copy lets literals be passed.
std::string rewritten(std::string text) {
    clsPrintPostProcess().DoPrintF(text);
    return text;
}

// A call closed by ";" leaves one blank per character from "(" through ";": ("x"); leaves 6.
std::string blanks(size_t n) { return std::string(n, ' '); }

}  // namespace

TEST(DoPrintF, RewritesEachKindOfCall) {
    struct Case {
        std::string source;
        // Each "%" becomes the next argument, leading blank kept, and its letter stays: "n=%d"
        // gives "n= nd".
        std::string expected;
    } cases[] = {
        {"int a; no print here;", "int a; no print here;"},
        {"x=1; printf(\"n=%d\", n);", "x=1; sScreenOut=sScreenOut & \" n= nd\"" + blanks(12)},
        {"printf(\"x\");", "sScreenOut=sScreenOut & \" x\"" + blanks(6)},
        {"  fprintf(fp, \"hello\");", "   fp=fp & \" hello\"" + blanks(14)},
        {"sprintf(buf,\"x=%f\",x);", " buf=buf & \" x=xf\"" + blanks(15)},
        {"printf(\"%d and %s\", a, b);", "sScreenOut=sScreenOut & \"  ad and  bs\"" + blanks(20)},
        // Without ";" the call keeps its parentheses and the "%" of its format.
        {"printf(\"a%d\", 1)", "sScreenOut=sScreenOut & \" a%d\"(\"a%d\", 1)"},
    };
    for (const auto& c : cases) EXPECT_EQ(rewritten(c.source), c.expected) << c.source;
}

TEST(DoPrintF, SeveralCallsAreRewrittenInOrder) {
    // The format's \n is two characters here, so the first call leaves 13 blanks.
    EXPECT_EQ(rewritten("{ printf(\"a%d\\n\", i);\n  fprintf(f, \"b\"); }"),
              "{ sScreenOut=sScreenOut & \" a id\\n\"" + blanks(13) + "\n   f=f & \" b\"" + blanks(9) + " }");
}
