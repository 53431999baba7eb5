// What a file means, which file is chosen, how a keyword compares and the
// words a report writes never depend on the user's locale: the program keeps the user's character type
// (for the window system), so the C library's case changes and character
// classes follow it, and a Turkish locale upper-cases "i" to a letter that
// is not "I". The sources are read for those calls, so that a new one fails
// the day it is written; ASCII has its helpers in foundation/StrUtil.h.
// isdigit and isxdigit stay: the C standard fixes them whatever the locale.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "support/SourceCensus.h"

namespace korvi {
namespace {

struct LocaleCall {
    const char* instead;
    std::regex pattern;
};

const std::vector<LocaleCall>& LocaleCalls() {
    static const std::vector<LocaleCall> calls = {
        {"UpperAscii or LowerAscii", std::regex(R"(\b(to|tow)(upper|lower)\b)")},
        {"IsAsciiLetter, IsAsciiSpace or a comparison of the bytes",
         std::regex(R"(\bisw?(alpha|alnum|upper|lower|space|blank|punct|print|graph|cntrl)\b)")},
        {"UpperAscii on both sides", std::regex(R"(\bstrn?casecmp\b|\bstr(coll|xfrm)\b)")},
        {"korvi::UseProgramLocale", std::regex(R"(\bsetlocale\b|std::locale\s*::\s*global|std::locale\s*\(\s*"")")},
        {"korvi::DateText", std::regex(R"(\b(strftime|put_time)\b)")},
    };
    return calls;
}

// Each call names one of these: a line naming none is not read further.
bool MayNameALocaleCall(const std::string& line) {
    static const char* const words[] = {"upper",   "lower",   "isal",    "isspace", "isblank", "ispunct", "isprint",
                                        "isgraph", "iscntrl", "isw",     "casecmp", "strcoll", "strxfrm", "locale",
                                        "time"};
    return std::ranges::any_of(words, [&line](const char* word) { return line.find(word) != std::string::npos; });
}

// Files that may, with why.
const std::map<std::string, std::string>& SettingTheLocale() {
    static const std::map<std::string, std::string> files = {
        {"foundation/ProgramLocale.cpp", "sets the program's locale"},
        {"foundation/DateText.cpp", "writes dates in the C locale's words"},
    };
    return files;
}

TEST(LocaleFreeText, NoCaseOrClassOfTheUsersLocale) {
    const int read = test::ForEachSourceLine([](const std::string& name, int number, const std::string& line) {
        if (SettingTheLocale().contains(name) || !MayNameALocaleCall(line)) return;
        const std::string code = test::WithoutComment(line);
        for (const LocaleCall& call : LocaleCalls()) {
            std::smatch found;
            EXPECT_FALSE(std::regex_search(code, found, call.pattern))
                << name << ":" << number << " \"" << found.str() << "\" follows the user's locale; use " << call.instead;
        }
    });
    EXPECT_GT(read, 100) << "the sources were not found";
}

}  // namespace
}  // namespace korvi
