// Every wait of the tests on the clock (a sleep, a wait of the event loop
// with a time, a timer's delay, a clock read, a limit in seconds) is listed
// here with why its bound holds on a slow machine whose two cores are busy
// with other work, so that a test whose verdict hangs on the machine's pace
// is met the day it is written. The tests are read for those calls; the
// waits of one test (or function) are one entry, known by its file, its name
// and its waits, so that an edit elsewhere in the file leaves the entry be.
// Exempt by rule, not listed:
//   - a timer of no delay (singleShot(0, ...), start(0)): it runs at the next
//     turn of the event loop, whatever the machine's pace;
//   - a QTest wait for a condition (qWaitFor, qWaitForWindowExposed, ...) with
//     a limit of a minute or more: the condition is the verdict, and the limit
//     only says when to give up on it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "support/TempFolder.h"

namespace korvi {
namespace {

namespace fs = std::filesystem;

// ---- Reading a test file.

// A file's code as the census reads it: comments blanked, line breaks kept
// (so that a place keeps its line), and which bytes stand inside a string.
struct Code {
    // Keeps the length of the source, since comments are overwritten byte for byte: an offset in
    // text is also an offset in the file and an index into quoted.
    std::string text;
    // One flag for each byte of text. The quotes themselves and a raw string's delimiters are
    // flagged along with the contents, so a scan can pass over a whole literal by this flag alone.
    std::vector<bool> quoted;
};

// Marks the half-open range from `from` up to but not including `to`, which must not exceed the
// length of the code. The casts give the signed offset that iterator arithmetic expects.
void Quote(Code& code, std::size_t from, std::size_t to) {
    std::fill(code.quoted.begin() + static_cast<long>(from), code.quoted.begin() + static_cast<long>(to), true);
}

// Line breaks stay, so that each place keeps its line.
void Blank(std::string& text, std::size_t from, std::size_t to) {
    // Works byte by byte, so a character of several bytes becomes as many blanks and the offsets
    // after it do not move.
    for (std::size_t i = from; i < to; ++i)
        if (text[i] != '\n') text[i] = ' ';
}

// Past the first unescaped `close` after `open`.
std::size_t LiteralEnd(const std::string& text, std::size_t open, const std::string& close) {
    // The search starts one past `open`, and a backslash takes the next byte with it, so an
    // escaped quote does not end the literal. The result is the offset just past the close, or the
    // end of the text when the literal is not closed. Line breaks do not end it, which the
    // triple-quoted strings of Python need.
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] == '\\') ++i;
        else if (text.compare(i, close.size(), close) == 0) return i + close.size();
    }
    return text.size();
}

// Reads the source once from left to right and jumps over each comment or literal as a whole. That
// is what keeps two slashes inside a string from starting a comment and a quote inside a comment
// from starting a string. Comments are blanked, strings are flagged and left readable, because
// commands that a test runs stand in them and are searched for waits too.
Code CppCode(const std::string& source) {
    Code code{source, std::vector<bool>(source.size(), false)};
    std::string& t = code.text;
    for (std::size_t i = 0; i < t.size();) {
        if (t.compare(i, 2, "//") == 0) {
            // The end stays on the line break, which is then passed as ordinary code. A comment on
            // a last line without a break gives npos, which min turns into the end of the text.
            const std::size_t end = std::min(t.find('\n', i), t.size());
            Blank(t, i, end);
            i = end;
        } else if (t.compare(i, 2, "/*") == 0) {
            // The search starts past the opening, so the star of the opening cannot serve for the
            // close as well. An unclosed comment gives npos; min then takes size - 2, and adding 2
            // gives the end of the text. The size is at least 2 here, as the opening itself was
            // matched.
            const std::size_t end = std::min(t.find("*/", i + 2), t.size() - 2) + 2;
            Blank(t, i, end);
            i = end;
        } else if (t.compare(i, 2, "R\"") == 0 && (i == 0 || !std::isalnum(static_cast<unsigned char>(t[i - 1])))) {
            // A raw string has no escapes and ends at its own delimiter, so it must be recognised
            // before the plain quote branch below. For R"re(x)re" with i at 0 the parenthesis is
            // at 4, the delimiter is the 2 characters from position 2, "re", and the close looked
            // for is )re" with its quote.
            const std::size_t paren = t.find('(', i);
            const std::string close = ")" + t.substr(i + 2, paren - i - 2) + "\"";
            const std::size_t end = std::min(t.find(close, paren), t.size() - close.size()) + close.size();
            Quote(code, i, end);
            i = end;
        } else if (t[i] == '"') {
            const std::size_t end = LiteralEnd(t, i, "\"");
            Quote(code, i, end);
            i = end;
        } else if (t[i] == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(t[i - 1])) &&
                                     i + 1 < t.size() && std::isxdigit(static_cast<unsigned char>(t[i + 1])))) {
            // A quote character written as a character literal is passed over here, so it cannot
            // open a string. The literal is neither blanked nor flagged. In 60'000 the apostrophe
            // has hexadecimal digits on both sides and falls through to the branch below.
            i = LiteralEnd(t, i, "'");  // a character, not a digit separator
        } else {
            ++i;
        }
    }
    return code;
}

// The counterpart of CppCode for Python: "#" comments are blanked and strings of either quote are
// flagged, docstrings included. No prefix such as r needs its own branch, since even in a raw
// Python string a backslash keeps the next quote from closing it.
Code PythonCode(const std::string& source) {
    Code code{source, std::vector<bool>(source.size(), false)};
    std::string& t = code.text;
    for (std::size_t i = 0; i < t.size();) {
        if (t[i] == '#') {
            const std::size_t end = std::min(t.find('\n', i), t.size());
            Blank(t, i, end);
            i = end;
        } else if (t[i] == '"' || t[i] == '\'') {
            // Three equal quotes must be tried before one, or a triple-quoted string would be read
            // as an empty string followed by the opening of another.
            const std::string close = t.compare(i, 3, std::string(3, t[i])) == 0 ? std::string(3, t[i]) : std::string(1, t[i]);
            // LiteralEnd begins one past the offset it gets, so it is handed the last of the
            // opening quotes: with a triple quote at 10 it gets 12 and looks from 13 on.
            const std::size_t end = LiteralEnd(t, i + close.size() - 1, close);
            Quote(code, i, end);
            i = end;
        } else {
            ++i;
        }
    }
    return code;
}

// Turns each run of white space, line breaks included, into one blank and drops it at both ends.
// Calls are named through this, so breaking a call over two lines or indenting it otherwise does
// not change its key in the table.
std::string Collapsed(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const bool blank = std::isspace(static_cast<unsigned char>(c));
        // An empty result counts as if it ended in a blank, which drops the leading white space
        // without a step of its own.
        if (blank && (out.empty() || out.back() == ' ')) continue;
        out += blank ? ' ' : c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The end of the bracket that opens at `open`, past its close; npos when it
// does not close.
std::size_t ClosingOf(const std::string& text, std::size_t open) {
    // The three kinds of brackets share one depth and are not checked against each other.
    // text[open] must itself be an opening bracket, as it sets the depth to 1. For "(a[1])" from 0
    // the depth goes 1, 2, 1, 0 and the result is 6, one past the last bracket.
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        if (text[i] == '(' || text[i] == '[' || text[i] == '{') ++depth;
        if ((text[i] == ')' || text[i] == ']' || text[i] == '}') && --depth == 0) return i + 1;
    }
    return std::string::npos;
}

bool IsKeyword(const std::string& word) {
    // These words can stand before a parenthesis or a block just as a function's name does.
    // Without the list, the block of "if (x) {" would be taken for a function named "if" and split
    // a test's waits into scopes of their own.
    static const char* const keywords[] = {"if",     "for",      "while",    "switch",        "catch", "return",
                                           "sizeof", "decltype", "alignof", "static_assert", "do",    "else"};
    return std::ranges::find(keywords, word) != std::end(keywords);
}

// What a block opened after `header` is named: a test ("Suite.Name"), a class
// or a function; nothing for the other blocks (a namespace, a lambda, a loop).
std::optional<std::string> BlockName(std::string header) {
    // An access label before a member, an attribute before a function.
    static const std::regex decoration(R"(^\s*(public|protected|private)( slots)?\s*:(?!:)|\[\[\w+\]\])");
    // Used with regex_match, so the macro and its two names must be the whole header.
    static const std::regex test(R"(^(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\s*\(\s*(\w+)\s*,\s*(\w+)\s*\)$)");
    static const std::regex type(R"(^(class|struct|union)\s+(\w+))");
    // Takes the last name before the parameter list, qualifiers included: "void RoadRun::Run"
    // gives "RoadRun::Run", and the return type stays outside the match.
    static const std::regex name(R"(([A-Za-z_~][\w~]*(::[A-Za-z_~][\w~]*)*)\s*$)");
    // What may stand between a parameter list and the body: const and its like, a trailing return
    // type, a constructor's initialisers. Anything else after the parenthesis means that the block
    // is not a function's.
    static const std::regex qualifiers(R"(^\s*((const|noexcept|override|final|mutable|&&?)\s*)*(->.*)?(:.*)?$)");
    // A header reaches back to the last semicolon or brace, so a label such as "public:" comes
    // along with the first member after it and has to go before the patterns anchored at the start
    // are tried.
    header = std::regex_replace(header, decoration, "");
    header = Collapsed(header);
    if (header.starts_with("template <") || header.starts_with("template<")) {
        const std::size_t close = header.find('>');  // no template head of the tests holds another
        header = close == std::string::npos ? "" : Collapsed(header.substr(close + 1));
    }
    std::smatch found;
    // Must come before the function check: "TEST(Suite, Name)" has the shape of a function too and
    // would be named "TEST".
    if (std::regex_match(header, found, test)) return found[2].str() + "." + found[3].str();
    if (std::regex_search(header, found, type)) return found[2].str();
    const std::size_t paren = header.find('(');
    // No parameter list and no class: a namespace, an enum, an initialiser or a bare block, which
    // gets no name.
    if (paren == std::string::npos) return std::nullopt;
    const std::string before = header.substr(0, paren);
    // The name must stand right before the first parenthesis. A lambda has a bracket there
    // instead, and so finds none.
    if (!std::regex_search(before, found, name) || IsKeyword(found[1].str())) return std::nullopt;
    // What precedes the name decides between a definition and an expression. In "auto x = Make(a)"
    // the name found is "Make" and the prefix "auto x = " holds an equals sign, so the block that
    // follows is not a function.
    const std::string prefix = before.substr(0, static_cast<std::size_t>(found.position(0)));
    if (prefix.find_first_of("=()[]{};") != std::string::npos && prefix.find("operator") == std::string::npos)
        return std::nullopt;
    const std::size_t close = ClosingOf(header, paren);
    if (close == std::string::npos || !std::regex_match(header.substr(close), qualifiers)) return std::nullopt;
    return found[1].str();
}

// Where each named block of a C++ file begins and ends: the scope (its named
// blocks joined, "Suite.Name" for a test) from each position on.
using Scopes = std::map<std::size_t, std::string>;

// Walks the code with a stack of open braces and notes the scope at each opening and closing
// brace. Nameless blocks go on the stack as well, so that every closing brace takes off the block
// it belongs to; they are left out when the names are joined.
Scopes CppScopes(const Code& code) {
    const std::string& t = code.text;
    // The entry at 0 covers the code before the first block and guarantees ScopeAt an entry at or
    // before any position.
    Scopes scopes{{0, ""}};
    std::vector<std::optional<std::string>> open;
    // Start of the text that would head the next block. It moves past each semicolon, brace and
    // preprocessor line, so BlockName sees the current declaration alone.
    std::size_t headerFrom = 0;
    // Joins the named blocks from the outside in. A member inside its class gives "Class::Member",
    // the same text as a member defined outside it; namespaces have no name here, so they do not
    // lengthen the keys.
    auto current = [&open] {
        std::string scope;
        for (const auto& name : open)
            if (name) scope += (scope.empty() ? "" : "::") + *name;
        return scope;
    };
    for (std::size_t i = 0; i < t.size(); ++i) {
        // A brace or semicolon inside a string is data. Counting it would unbalance the stack for
        // the rest of the file.
        if (code.quoted[i]) continue;
        if (t[i] == '#' && (i == 0 || t[i - 1] == '\n')) {  // a preprocessor line heads nothing
            i = std::min(t.find('\n', i), t.size());
            headerFrom = i;
        } else if (t[i] == '{') {
            // The semicolons of a for head cut its header short: for "for (int i = 0; i < n; ++i)
            // {" just " ++i) " is left, which has no opening parenthesis and so gets no name, as
            // wanted for a loop.
            open.push_back(BlockName(t.substr(headerFrom, i - headerFrom)));
            scopes[i] = current();
            headerFrom = i + 1;
        } else if (t[i] == '}') {
            // A closing brace with nothing open is passed over, as pop_back on an empty vector is
            // undefined.
            if (!open.empty()) open.pop_back();
            // From the closing brace on, the enclosing scope holds again, so code between two
            // functions belongs to their class or to the file.
            scopes[i] = current();
            headerFrom = i + 1;
        } else if (t[i] == ';') {
            headerFrom = i + 1;
        }
    }
    return scopes;
}

// Python's scopes: the functions and classes a line is indented under.
Scopes PythonScopes(const Code& code) {
    static const std::regex definition(R"(^(\s*)(def|class)\s+(\w+))");
    Scopes scopes{{0, ""}};
    // A stack whose indents grow strictly from the outside in, because the loop below takes off
    // all those at the same or a deeper indent before a new one is added.
    std::vector<std::pair<std::size_t, std::string>> open;  // indent, name
    std::size_t at = 0;
    // next is the line's break, or the end of the text for a last line without one; at then
    // becomes size + 1 and the loop ends.
    for (std::size_t next; at < code.text.size(); at = next + 1) {
        next = std::min(code.text.find('\n', at), code.text.size());
        const std::string line = code.text.substr(at, next - at);
        const std::size_t indent = line.find_first_not_of(" \t");
        // Blank lines and lines that begin inside a string say nothing about indentation, so the
        // open blocks stay as they are. Comment lines count as blank, since PythonCode has blanked
        // them.
        if (indent == std::string::npos || code.quoted[at + indent]) continue;
        while (!open.empty() && open.back().first >= indent) open.pop_back();
        std::smatch found;
        // A method at indent 4 under a class at indent 0 gives "Handler.do_GET". The next def at
        // indent 4 has by now taken the place of the first, and a line at indent 0 has closed
        // both.
        if (std::regex_search(line, found, definition)) open.emplace_back(indent, found[3].str());
        std::string scope;
        for (const auto& [depth, name] : open) scope += (scope.empty() ? "" : ".") + name;
        // Recorded for each line of code, so a def line already belongs to the function it opens.
        scopes[at] = scope;
    }
    return scopes;
}

// upper_bound finds the first entry past the position, and the one before it covers the position.
// With entries at 0, 40 and 90, position 60 finds 90 and steps back to 40. The step back is valid
// because both scope readers put an entry at 0.
std::string ScopeAt(const Scopes& scopes, std::size_t position) {
    return std::prev(scopes.upper_bound(position))->second;
}

// ---- The waits.

enum class Where { Code, Quoted };

// One way of waiting. The pattern is tried on single lines, and `where` tells whether the match
// must begin in code or inside a string, where the commands of programs that a test runs are
// written.
struct WaitKind {
    const char* what;
    std::regex pattern;
    Where where;
};

// Static, so the patterns are compiled once and not for every line read. The kinds may overlap:
// "sleep_for(20ms)" is found as a sleep and its "20ms" as a limit, and WaitsIn keeps the outer
// one. The timers without delay are exempted here by the patterns themselves, which want a delay
// other than a plain 0.
const std::vector<WaitKind>& WaitKinds() {
    static const std::vector<WaitKind> kinds = {
        {"a sleep", std::regex(R"(\b(std::this_thread::)?sleep_(for|until)\s*\(|\b(u|nano)?sleep\s*\(|\btime\.sleep\s*\()"), Where::Code},
        {"a sleep of a program the test runs", std::regex(R"(\bsleep\s+[0-9.]+)"), Where::Quoted},
        {"a time limit of a program the test runs", std::regex(R"(\btimeout\s+(-\w+\s+\w+\s+)*[0-9.]+)"), Where::Quoted},
        {"a wait of the event loop",
         std::regex(R"(\b(QTest::)?qWait(For(Window(Exposed|Active))?)?\s*\(|\bwaitFor(Finished|Started|ReadyRead|BytesWritten|NewConnection|Connected)\s*\(|\.wait\s*\(\s*[0-9])"),
         Where::Code},
        {"a timer", std::regex(R"(\bQTimer::singleShot\s*\(\s*(?!0\s*,)|(\.|->)start\s*\(\s*([1-9][0-9']*|k\w+)\s*\)|\b(setInterval|startTimer)\s*\()"),
         Where::Code},
        {"a clock",
         std::regex(R"(\b(steady_clock|system_clock|high_resolution_clock|QElapsedTimer|QDeadlineTimer|clock_gettime)\b|\bQ(Date)?Time::current\w*|\btime\.(time|monotonic|perf_counter)\s*\()"),
         Where::Code},
        {"a limit in time",
         std::regex(R"(\bchrono::\w+\s*\(|(^|[^\w.'])[0-9][0-9']*(\.[0-9]+)?(ms|s|min|h|us|ns)\b|\b\w*([Tt]imeout|Seconds)\w*\s*=[^=]|\bwait_(for|until)\s*\(|\bpoll\s*\(|\balarm\s*\(|\bsettimeout\s*\(|\bk(Promptly|[A-Z]\w*(Promptly|Ms|Seconds|Timeout|Delay))\b)"),
         Where::Code},
    };
    return kinds;
}

// Gives a call one name however it is qualified: "std::chrono::seconds" and "chrono::seconds" both
// become "seconds". Each prefix is tried once, in this order, on what the earlier ones left.
// "QTimer::" is not among them, and WaitsIn relies on finding it at the start of a timer's call.
std::string WithoutNamespaces(std::string token) {
    for (const char* prefix : {"std::this_thread::", "std::chrono::", "chrono::", "std::", "QTest::", "::"})
        if (token.starts_with(prefix)) token.erase(0, std::string(prefix).size());
    return token;
}

// The top-level arguments of a call's argument text.
std::vector<std::string> Arguments(const std::string& inside) {
    // Starts with one empty argument, so the result is not empty even for a call without
    // arguments, and the callers may take front() and back(). Commas inside brackets do not
    // separate: "a, f(b, c), 5" gives "a", "f(b, c)" and "5".
    std::vector<std::string> arguments(1);
    int depth = 0;
    for (const char c : inside) {
        if (c == '(' || c == '[' || c == '{') ++depth;
        if (c == ')' || c == ']' || c == '}') --depth;
        if (c == ',' && depth == 0) arguments.emplace_back();
        else arguments.back() += c;
    }
    for (std::string& a : arguments) a = Collapsed(a);
    return arguments;
}

// One wait found: where it stands, what it is, and the call as the census
// names it ("sleep_for(20ms)", "qWaitFor(…, 5000)").
struct Wait {
    // Offsets into Code::text, with `end` exclusive. For a call the end lies past its closing
    // parenthesis, so a later wait that begins before it stands among the call's arguments.
    std::size_t at;
    std::size_t end;
    std::string call;
    // Empty for a wait that is not read as a call, such as a clock's name or a command in a
    // string.
    std::vector<std::string> arguments;
};

// Builds the Wait for a match that begins at `at` and is `matched` bytes long. The match may end
// before, at or after the opening parenthesis, depending on the pattern, so the parenthesis is
// looked for again from the token's end. For "chrono::seconds(20)" the token is "chrono::seconds",
// the text inside is "20" and the call is named "seconds(20)".
Wait WaitAt(const Code& code, std::size_t at, std::size_t matched) {
    std::string token = code.text.substr(at, matched);
    while (!token.empty() && (token.back() == '(' || std::isspace(static_cast<unsigned char>(token.back())))) token.pop_back();
    token = Collapsed(token);
    const std::size_t open = code.text.find_first_not_of(" \t\n", at + token.size());
    const std::size_t afterToken = at + matched;
    // No parenthesis follows directly: either the token is a bare name, as "steady_clock" before
    // "::now()", or the match already holds the whole call, as "start(10)". The matched text is
    // then the name.
    if (open == std::string::npos || code.text[open] != '(' || open > afterToken) return {at, afterToken, WithoutNamespaces(token), {}};
    const std::size_t close = ClosingOf(code.text, open);
    if (close == std::string::npos) return {at, afterToken, WithoutNamespaces(token), {}};
    // close lies one past the closing parenthesis, so the inside is close - open - 2 bytes long:
    // for "(20)" with open 0 and close 4 that is 2.
    const std::string inside = code.text.substr(open + 1, close - open - 2);
    const std::vector<std::string> arguments = Arguments(inside);
    // A long call is named by its time: a timer's first argument, a wait's last.
    const bool timer = token.ends_with("singleShot");
    const std::string& time = timer ? arguments.front() : arguments.back();
    std::string shown = Collapsed(inside);
    // Up to 24 bytes are shown as written. A longer call keeps just its time, so that an edit to a
    // long condition does not change the key; with a single argument, or a time of more than 30
    // bytes, only the ellipsis is left. A long condition without a limit thus becomes
    // "qWaitFor(…)".
    if (shown.size() > 24)
        shown = arguments.size() < 2 || time.size() > 30 ? "…" : timer ? time + ", …" : "…, " + time;
    return {at, close, WithoutNamespaces(token) + "(" + shown + ")", arguments};
}

// A QTest wait for a condition with a limit of a minute or more.
bool WaitsForAConditionGenerously(const Wait& wait) {
    // Matched from the start of the call, which works because WaitAt has already taken off
    // "QTest::".
    static const std::regex conditional(R"(^(qWaitFor|qWaitForWindowExposed|qWaitForWindowActive)\()");
    // A wait without a limit of its own runs on Qt's default of five seconds, well below a minute,
    // so it is not exempt and has to be listed.
    if (!std::regex_search(wait.call, conditional) || wait.arguments.size() < 2) return false;
    std::string limit = wait.arguments.back();
    // Takes out digit separators, so that 60'000 reads as 60000 and is exempt, while 5'000 is not.
    std::erase(limit, '\'');
    // Only a plain number can be judged here; a named constant or an expression makes the wait one
    // to be listed. The test for digits also keeps stol from throwing on other text, and the test
    // for empty is needed because all_of is true of an empty string.
    return !limit.empty() && std::ranges::all_of(limit, [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) &&
           std::stol(limit) >= 60000;
}

// Each wait names one of these, or a number with a unit of time ("20ms"): a
// line with neither is not read further.
bool MayWait(const std::string& line) {
    // A cheap look that spares most lines the regular expressions. It has to let through whatever
    // the patterns of WaitKinds can match: a pattern added there whose words are missing here
    // would find nothing.
    static const char* const words[] = {"sleep", "wait", "Wait", "Timer", "start", "Interval", "clock", "Time", "time",
                                        "chrono", "poll", "alarm", "Ms", "Seconds", "Delay", "Promptly"};
    // A digit followed by the first letter of a unit: in "20ms" the 0 and the m. Writing i + 1 <
    // size avoids the wrap that size - 1 would give for an empty line.
    for (std::size_t i = 0; i + 1 < line.size(); ++i)
        if (std::isdigit(static_cast<unsigned char>(line[i])) && std::string_view("smhun").find(line[i + 1]) != std::string_view::npos)
            return true;
    return std::ranges::any_of(words, [&line](const char* word) { return line.find(word) != std::string::npos; });
}

// Where the wait's token begins in a match: past the character before it
// that a pattern takes in ("(^|[^\w.])5s") and the "." of an object's call.
std::size_t TokenStart(const std::string& match) {
    // For " 20ms" and for ".start(10)" the result is 1, for "sleep_for(" it is 0.
    std::size_t skip = 0;
    while (skip < match.size() && !std::isalnum(static_cast<unsigned char>(match[skip])) && match[skip] != '_' &&
           match[skip] != ':')
        ++skip;
    return skip;
}

// Tries every kind on one line and appends what it finds, in the order of the kinds and not of the
// text. `from` is the line's offset in the code; it turns a position in the line into one that
// fits quoted, the scopes and calls that run on over further lines.
void AddWaitsOfLine(const Code& code, std::size_t from, const std::string& line, std::vector<Wait>& found) {
    for (const WaitKind& kind : WaitKinds()) {
        for (auto it = std::sregex_iterator(line.begin(), line.end(), kind.pattern); it != std::sregex_iterator(); ++it) {
            const std::size_t skip = TokenStart(it->str());
            // With the line at offset 100, a match at 8 and one byte to skip, the wait begins at
            // 109. The length below loses the same byte, so the end of the match stays where it
            // was.
            const std::size_t at = from + static_cast<std::size_t>(it->position(0)) + skip;
            const std::size_t length = static_cast<std::size_t>(it->length(0)) - skip;
            // The flag of the token's first byte decides. "sleep 60" counts when it stands in a
            // command string, and a function's name quoted in a message does not count as a call.
            if (at >= code.text.size() || (kind.where == Where::Quoted) != static_cast<bool>(code.quoted[at])) continue;
            if (kind.where == Where::Quoted) {
                // A command has no argument list to read, so the matched text is the name, as in
                // "sleep 60".
                found.push_back({at, at + length, Collapsed(code.text.substr(at, length)), {}});
                continue;
            }
            Wait wait = WaitAt(code, at, length);
            // "timeoutSeconds = 5": the setting and its value.
            if (wait.call.find('=') != std::string::npos) {
                // The pattern stops just past the equals sign, so the value is read from the code
                // up to the first character that can end it: "timeoutSeconds = 30;" gives
                // "timeoutSeconds = 30". A value that is itself a call is cut at its first comma
                // or closing parenthesis, and the table's key must be written the same way.
                const std::size_t end = std::min(code.text.find_first_of(";,)}\n", at), code.text.size());
                wait = {at, end, Collapsed(code.text.substr(at, end - at)), {}};
            }
            found.push_back(wait);
        }
    }
}

// Finds the waits of one file in the order of the text, with those that belong to another's call
// taken out. Lines are read one at a time because the patterns anchor at a line's start; WaitAt
// still sees the rest of the code, so arguments on later lines are not lost.
std::vector<Wait> WaitsIn(const Code& code) {
    std::vector<Wait> found;
    for (std::size_t from = 0, next; from < code.text.size(); from = next + 1) {
        next = std::min(code.text.find('\n', from), code.text.size());
        const std::string line = code.text.substr(from, next - from);
        if (MayWait(line)) AddWaitsOfLine(code, from, line, found);
    }
    // The kinds were searched one after another, so the finds are not yet in the order of the
    // text. The loop below compares each with the last one kept alone, which works when they are
    // sorted.
    std::ranges::sort(found, {}, &Wait::at);
    // A wait inside another's call ("20ms" of "sleep_for(20ms)") is that
    // call's; the work a timer runs is code of its own.
    std::vector<Wait> kept;
    for (const Wait& wait : found) {
        // With "sleep_for(20ms)" from 50 to 65, the "20ms" at 60 begins before 65 and is dropped.
        // For a QTimer call the waits inside are kept, so those in the function it runs are
        // counted.
        const bool inner = !kept.empty() && wait.at < kept.back().end && !kept.back().call.starts_with("QTimer::");
        if (!inner) kept.push_back(wait);
    }
    return kept;
}

// ---- The census.

// The waits of one scope of one file, as the table knows them.
struct Entry {
    std::string key;   // "tests/<file> | <scope> | <waits>"
    std::string place; // "tests/<file>:<line>" of the first
};

// Counts the breaks before `at` and adds 1. It is right for the blanked code as well as for the
// file, since Blank leaves the breaks in place.
std::size_t LineOf(const std::string& text, std::size_t at) {
    return static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n')) + 1;
}

struct Found {
    std::vector<Entry> listed;             // the waits to be listed, one entry per scope
    std::vector<std::string> exempt;       // with the rule that exempts each
};

// Takes one file through all the steps: its text becomes Code, from which come the scopes and the
// waits, then the waits are gathered by scope and each scope gives one entry. The results are
// appended to `found`, so the caller can pass the same one for every file.
void Census(const fs::path& file, const std::string& relative, Found& found) {
    const bool python = file.extension() == ".py";
    const Code code = python ? PythonCode(test::ReadWholeFile(file)) : CppCode(test::ReadWholeFile(file));
    const Scopes scopes = python ? PythonScopes(code) : CppScopes(code);
    // The calls are kept in a sorted map, so a key lists them in byte order and not in the order
    // of the code: swapping two waits of a test leaves its key as it is.
    std::map<std::string, std::pair<std::map<std::string, int>, std::size_t>> byScope;  // calls and their count, first line
    for (const Wait& wait : WaitsIn(code)) {
        const std::size_t line = LineOf(code.text, wait.at);
        // An exempt wait is noted for the printed report and stays out of the key, so adding one
        // to a listed test does not change that test's entry.
        if (WaitsForAConditionGenerously(wait)) {
            found.exempt.push_back(relative + ":" + std::to_string(line) + "  " + wait.call +
                                   "  (a wait for a condition, a minute or more before it gives up)");
            continue;
        }
        // try_emplace stores the line when the scope is met for the first time and leaves it alone
        // later. As the waits come in the order of the text, that is the scope's first listed
        // wait. The binding is by reference, so the count below is made in the map itself.
        auto& [calls, first] = byScope.try_emplace(ScopeAt(scopes, wait.at), std::map<std::string, int>{}, line).first->second;
        ++calls[wait.call];
    }
    for (const auto& [scope, callsAndLine] : byScope) {
        std::string waits;
        // A call that occurs once stands alone and a repeated one gets its count: two reads of the
        // clock give "steady_clock x2". Changing the number of waits therefore changes the key.
        for (const auto& [call, count] : callsAndLine.first)
            waits += (waits.empty() ? "" : ", ") + call + (count > 1 ? " x" + std::to_string(count) : "");
        // The three parts are joined by " | ", which the test below looks for to print the waits
        // without the rest. Waits outside any named block are gathered under "(file)".
        found.listed.push_back({relative + " | " + (scope.empty() ? "(file)" : scope) + " | " + waits,
                                relative + ":" + std::to_string(callsAndLine.second)});
    }
}

// Every wait of the tests on the clock, by scope.
Found WaitsOfTheTests() {
    // The folder comes from the build, so the census does not depend on where the test program is
    // started.
    const fs::path root(KORVI_SOURCE_DIR);
    Found found;
    // The order in which a directory is walked is not specified, so the report may be ordered
    // differently elsewhere. The verdicts do not depend on it, as entries are looked up by key.
    for (const auto& entry : fs::recursive_directory_iterator(root / "tests")) {
        // Relative and with forward slashes, the form in which the keys of the table are written.
        const std::string relative = fs::relative(entry.path(), root).generic_string();
        const std::string ext = entry.path().extension();
        if ((ext != ".cpp" && ext != ".h" && ext != ".py") || relative.starts_with("tests/data/")) continue;
        // This file names the waits it looks for.
        if (relative == "tests/foundation/TimedWaitsTest.cpp") continue;
        Census(entry.path(), relative, found);
    }
    return found;
}

// The waits on the clock, each with why its bound holds on a slow machine
// whose cores are busy with other work.
const std::map<std::string, std::string>& Listed() {
    // Reasons that several entries share.
    const std::string exposed = "the offscreen platform exposes a shown window at the next turn of the event loop; "
                                "the 5 s are only when to give up";
    const std::string stoppedProgram = "a program that would sleep far longer than the test runs: the test ends it "
                                       "(Stop, a signal, a failing handler) and decides from how it ended";
    const std::string loopback = "only when to give up on a loopback server that never answers: the test's "
                                 "verdict comes from the answer";
    const std::string toyTests = "only when the mutation tool gives up on a test of its toy project, whose every "
                                 "test ends in a second: the verdicts come from what the tests report";
    const std::string looks = "a timer that looks for a window every few milliseconds; it decides nothing from "
                              "time: the window it works is the event";
    // 12,000 looks of 5 ms each are 60,000 ms, the minute named here; the count is of looks, so a
    // slow machine stretches it.
    const std::string driverLooks =
        "a driver looks for its window at the next turn of the event loop, then every 5 ms; the window it works "
        "is the event. One that waits gives up after 12,000 looks (a minute of a turning event loop, more on a "
        "loaded machine) and shuts a window that comes later still, so that its modal show ends; a watch looks "
        "while its scope lasts, no longer than its test";
    // A key must equal, byte for byte, what Census puts together: file, scope, then the waits in
    // byte order with their counts. The same key written twice would go unnoticed, since the map
    // keeps the first and drops the second.
    static const std::map<std::string, std::string> listed = {
        {"tests/app/ui/HelpWindowsTest.cpp | HelpWindowsTest.F1LeavesTheWindowAnsweringWhileTheDesktopIsAsked | sleep 0.05",
         "the stand-in desktop looks for the answer the test hands it every 50 ms; the 2400 looks only end a stand-in "
         "whose test has failed: the verdict is whether F1 returned and the window took clicks before the answer"},
        {"tests/foundation/ui/FramedWindowsTest.cpp | FramedWindows.AWindowFitsTheScreenInsideTheFrameItsWindowManagerGives | "
         "sleep 0.1, waitForFinished(180000)",
         "only when to give up on a window manager that never comes up (a minute) and on a virtual screen that never "
         "ends (three minutes): the verdict is where the framed window and its buttons are"},
        {"tests/app/ui/EveryMenuCommandTest.cpp | ServedByFtp | timeoutSeconds = 10", loopback},
        {"tests/app/ui/OutcomesTest.cpp | CloseStrayWindows | start(10)", looks},
        {"tests/app/ui/OutcomesTest.cpp | Outcomes.EveryControlThatOffersToStopALongRunStopsItAndTheNextRunWorks | "
         "qWaitFor(…), qWaitForWindowExposed(main.get())",
         exposed + "; the Stop hides as the stopped run ends, which the wait follows at once"},
        {"tests/app/ui/OutcomesTest.cpp | RunFitchAndStopWith | start(10)",
         "looks for the Stop every 10 ms while Fitch-Margoliash runs on 60 landmark files; a loaded machine only "
         "lengthens the run, so the Stop, shown 0.3 s into it, is there before its end"},
        {"tests/app/commands/ui/EditCommandsTest.cpp | FindAllStop::FindAll | qWaitFor(…)",
         "the Stop hides as the stopped run ends, which the wait follows at once; the 5 s are only when to give up"},
        {"tests/app/commands/ui/EditCommandsTest.cpp | FindAllStop::SetUp | qWaitForWindowExposed(&main)", exposed},
        {"tests/app/ui/LargeViewCommandsTest.cpp | "
         "LargeViewCommandsTest.FindSelectAllCopyAndPreviewActOnWhatTheWindowShows | qWaitForWindowActive(window.get())",
         "the offscreen platform activates a shown window at the next turn of the event loop; the 5 s are only when "
         "to give up"},
        {"tests/app/ui/stop/StopRoads.cpp | RoadRun::Run | qWaitFor(…)",
         "the Stop hides as the stopped run ends, which the wait follows at once; the 5 s are only when to give up"},
        {"tests/app/ui/stop/StopRoads.cpp | RoadRun::SetUp | qWaitForWindowExposed(main.get())", exposed},
        {"tests/app/ui/stop/StopRoads.h | WorkClock::Cpu | clock_gettime(clock, &t)",
         "the processor time of the window thread and of the process, shared over the lease made for the test "
         "(WorkClock, Promptly()): other programs on the same cores do not lengthen it, and the pace it is judged "
         "by is measured as each run ends"},
        {"tests/foundation/CancelTest.cpp | Cancel.StopKillsTheProgramTheRunnerWaitsOn | sleep 60", stoppedProgram},
        {"tests/foundation/ChildWithRoomTest.cpp | ChildWithRoom.AChildThatWaitsForEverOrLoopsIsEndedAndFailsTheTest | "
         "busySeconds = 0.2",
         "processor time of a child that loops for ever: a loaded machine only lengthens the wait for it"},
        {"tests/foundation/ConsoleRunnerTest.cpp | (file) | 0ms", "no limit: the runner's default"},
        {"tests/foundation/ConsoleRunnerTest.cpp | ConsoleRunner.AFailingOutputHandlerStopsTheProgramAndPassesTheErrorOn | "
         "sleep 60",
         stoppedProgram},
        {"tests/foundation/ConsoleRunnerTest.cpp | ConsoleRunner.ConcurrentProgramsEachKeepTheirOwnOutputAndEnd | 2s, "
         "sleep 0.1, sleep 30",
         "the limit of a program that would sleep 30 s must end it (whatever the machine, 2 s come before 30 s), "
         "and leaves a loaded machine time to start the shell and let it echo; the others' 0.1 s sleeps only "
         "make them run at once"},
        {"tests/foundation/ConsoleRunnerTest.cpp | ConsoleRunner.ProgramPastItsTimeLimitIsStopped | 2s x2, sleep 30 x2",
         "the limit of a program that would sleep 30 s must end it (whatever the machine, 2 s come before 30 s), "
         "and leaves a loaded machine time to start the shell and let it echo"},
        {"tests/foundation/ConsoleRunnerTest.cpp | ConsoleRunner.StandardInputIsEmpty | 20s",
         "only when to give up on cat, which ends at once on an empty input"},
        {"tests/foundation/ConsoleRunnerTest.cpp | ConsoleRunner.StopEndsEveryConcurrentProgram | 30s, sleep 60, "
         "steady_clock x2",
         "the Stop is asked for before the programs start, and ends them at the runner's first look; 30 s against "
         "their 60 s sleep tells a stop from a wait for their end, whatever the machine's pace"},
        {"tests/foundation/SignalCleanupTest.cpp | "
         "SignalCleanup.ARunEndedBySignalLeavesNoWorkingFolderNoTemporaryFileAndNoProgram | sleep 600",
         stoppedProgram},
        {"tests/foundation/ui/ProgressStopTest.cpp | (file) | steady_clock", "the clock of RunUntilStopped"},
        {"tests/foundation/ui/ProgressStopTest.cpp | ProgressStopTest.AClickOnStopEndsTheRunAndOtherClicksWait | "
         "qWait(50), seconds(20)",
         "a run of 20 s must end at the click, which comes at its first look; the thread turns to window events "
         "outside the run at the first turn of the 50 ms wait, whatever the pace"},
        {"tests/foundation/ui/ProgressStopTest.cpp | "
         "ProgressStopTest.AQuestionInTheMiddleOfARunEndsItsStopAndTheRunGoesOnAfresh | 20s",
         "a run of 20 s must end at the Esc, which comes at its first look"},
        {"tests/foundation/ui/ProgressStopTest.cpp | "
         "ProgressStopTest.AtAnyPaceOfPollsTheStopShowsTheWindowRepaintsAndAClickStops | 100ms x2, 400ms x2, 800ms "
         "x2, qWaitFor(…), sleep_for(pace.step)",
         "the sleeps are the steps of a slow loop; the verdicts count polls, and the test reckons each poll's time "
         "no later than the gate does, so a loaded machine moves both alike; the Stop hides as the run ends"},
        {"tests/foundation/ui/ProgressStopTest.cpp | ProgressStopTest.AShortRunShowsNoStopAndIsNeverStopped | "
         "milliseconds(100), qWait(50)",
         "a run of 0.1 s on the clock is shorter than the Stop's show delay on any machine; the 50 ms let the Esc "
         "land after it"},
        {"tests/foundation/ui/ProgressStopTest.cpp | ProgressStopTest.AWindowThatComesUpOverTheBarLeavesTheStopClickable | "
         "seconds(20) x2",
         "a run of 20 s must end at the click, which follows its second poll with the window up"},
        {"tests/foundation/ui/ProgressStopTest.cpp | ProgressStopTest.TheNamedAreaScrollsDuringARunAndDropsWait | "
         "qWaitForWindowExposed(edit), seconds(20)",
         "a run of 20 s must end at the click, which comes at its first look after the scrolls and the drop; the "
         "offscreen platform exposes a shown window at the next turn of the event loop, the 5 s only when to give "
         "up"},
        {"tests/foundation/ui/ProgressStopTest.cpp | ProgressStopTest.EscEndsTheRun | seconds(20)",
         "a run of 20 s must end at the Esc, which comes at its first look"},
        {"tests/foundation/ui/ProgressStopTest.cpp | "
         "ProgressStopTest.StopCancelAndTheCloseBoxEndTheRunAsTheWindowSystemDeliversThem | qWaitFor(…), seconds(20)",
         "a run of 20 s must end at the click, which comes at its first look; the Stop hides as the run ends"},
        {"tests/foundation/ui/ProgressStopTest.cpp | ProgressStopTest.ARunOverLeavesTheBarEmptyAndAStoppedOneSaysStopped | "
         "100ms, 20s x2",
         "a run of 20 s must end at the Esc, which comes at its first look; the run past the Stop's show delay "
         "that nobody stops answers no stop however long it takes"},
        {"tests/foundation/ui/ProgressStopTest.cpp | "
         "ProgressStopTest.AStopClickFollowedByACommandAmongTheRunsEventsStopsTheRun | 20s, qWaitFor(…)",
         "a loop of 20 s must end at the command, which comes at its first look; the Stop hides as the run ends"},
        {"tests/foundation/ui/ProgressStopTest.cpp | "
         "ProgressStopTest.EscStopsOnlyWhenNoMenuPopupOrOtherWindowWouldTakeIt | 20s, qWaitFor(…)",
         "a loop of 20 s must end at the user's keys, which come at its first look; the verdict is the poll after "
         "them; the Stop hides as the run ends"},
        {"tests/foundation/ui/ProgressStopTest.cpp | "
         "ProgressStopTest.TheStopComesBackToTheBarWhenTheWindowItStoodOverIsDeletedBetweenPolls | 20s x2",
         "a run of 20 s must end at the click, which follows its second poll after the window went"},
        {"tests/foundation/ui/ProgressStopTest.cpp | ProgressStopTest::SetUp | qWaitForWindowExposed(&window)", exposed},
        {"tests/foundation/MutantsToolTest.cpp | "
         "MutantsToolRaces.ASlipOfAThreadedSourceThatNoTestSeesRunsUnderTheRaceDetector | timeout 600",
         toyTests},
        {"tests/foundation/MutantsToolTest.cpp | "
         "MutantsToolVerdicts.ACatchIsTheTestThatSeesTheSlipNeverOneThatFailsWithoutIt | timeout 600",
         toyTests},
        {"tests/foundation/MutantsToolTest.cpp | MutantsToolVerdicts::SetUpTestSuite | timeout 600", toyTests},
        {"tests/foundation/MutantsToolTest.cpp | "
         "MutantsToolCoverage.OnlyTheTestsThatReachedWhatChangedAreRecordedAgain | timeout 600 x3",
         toyTests},
        {"tests/foundation/MutantsToolTest.cpp | MutantsToolJudging::SetUpTestSuite | timeout 600", toyTests},
        {"tests/foundation/MutantsToolTest.cpp | MutantsToolVerdicts.TheTimeLimitEndsTheRunAndTheTestsThenRunning | "
         "timeout 3600",
         "the toy's test hangs until it is killed: the run's own limit of 15 s ends it whatever the machine's pace, "
         "and the hour given to each test only says that the test's limit is not what ended it"},
        {"tests/foundation/MutantsToolTest.cpp | "
         "MutantsToolJudging.AReadPastAnArrayThatChangesNoOutputIsCaughtUnderTheSanitizers | timeout 600 x2",
         toyTests},
        {"tests/foundation/MutantsToolTest.cpp | "
         "MutantsToolJudging.ATestFailingWithoutTheSlipInBurstsOrSpreadIsFlakyNeverACatch | timeout 600",
         toyTests},
        {"tests/foundation/MutantsToolTest.cpp | "
         "MutantsToolJudging.ATestThatFailsWithTheSlipInSomeRunsAndNeverCleanCatchesItAndStaysFreeForTheNext | "
         "timeout 600",
         toyTests},
        {"tests/foundation/MutantsToolTest.cpp | "
         "MutantsToolJudging.ATestThatRunsPastTheTimeoutIsRunAgainAsAnyFailureAndEachRunKeepsItsLog | timeout 10",
         "the slipped toy test never ends and the clean one computes a table of a few entries, a millisecond of "
         "processor time: ten seconds are a thousand times that even for a program given a tenth of a core"},
        {"tests/foundation/MutantsToolTest.cpp | "
         "MutantsToolJudging.ARunCutShortByItsTimeLimitSaysHowFewOfTheSlipsAskedItJudged | timeout 3600",
         "the toy's test hangs until it is killed: the run's own limit of 15 s ends it whatever the machine's pace, "
         "and the hour given to each test only says that the test's limit is not what ended it"},
        {"tests/phylo/external/PhylipPlansTest.cpp | PhylipPlans.StopEndsSetsRunningAtOnce | seconds(20), sleep 60, "
         "steady_clock x2",
         "the Stop is asked for before the programs start; 20 s against their 60 s sleep tells a stop from a wait "
         "for their end, whatever the machine's pace"},
        {"tests/phylo/external/PhylipRunTest.cpp | PhylipSessions.RunsThatFailSayWhyAndCountAsInfinity | seconds(20), "
         "sleep 60, steady_clock x2",
         "the Stop is asked for before the program starts; 20 s against its 60 s sleep tells a stop from a wait for "
         "its end, whatever the machine's pace"},
        {"tests/phylo/ml/TrialCrewTest.cpp | TrialCrew.AMemberThatComesAfterTheRoundHasEndedLeavesItsJobAlone | "
         "sleep_for(…)",
         "a millisecond between rounds in which late members may come while no round is open; the verdict holds "
         "whether they come then or in a later round, so a busy machine only changes which case a round shows"},
        {"tests/phylo/ml/TrialCrewTest.cpp | TrialCrew.TheRoundsThreadLooksAtTheStopInItsTrialsAndAsksNoMoreOnceTold | seconds(20), sleep_for(…), steady_clock x2",
         "the round's thread looks at the Stop every 20 ms of the clock: 20 s, a thousand looks, only says when to "
         "give up on a look that never comes, and the millisecond sleeps only pace the trials"},
        {"tests/phylo/ml/dnaml_plus_oracle.py | main | timeout=120",
         "only when to give up on the R oracle, whose fit of five sequences takes seconds"},
        {"tests/phylo/ml/dnaml_plus_oracle.py | run_baseml | timeout=60",
         "only when to give up on baseml, which fits five sequences in well under a second"},
        {"tests/seqio/databases/EntrezLoopbackTest.cpp | ServiceLoopback.StopDuringASlowAnswer | timeoutSeconds = 30",
         "the stop comes after ten polls, long before the limit and the server's answer a minute on"},
        {"tests/seqio/databases/EntrezLoopbackTest.cpp | ServiceLoopback::ServiceLoopback | timeoutSeconds = 60",
         loopback},
        {"tests/seqio/databases/EntrezLoopbackTest.cpp | "
         "ServiceLoopback.AServerThatDoesNotAnswerWithinTheLimitIsGivenUpWithAMessage | timeoutSeconds = 2",
         "the limit is the verdict: the server answers a minute on, so the 2 s come first on any machine"},
        {"tests/seqio/databases/FTPLoopbackTest.cpp | FTPLoopback::Options | timeoutSeconds = 60", loopback},
        {"tests/seqio/databases/GBIndexCacheTest.cpp | GBIndexCacheTest.RoundTripAndStaleOrForgedEntries | seconds(5)",
         "a file's modification time moved on, not a wait"},
        {"tests/seqio/databases/LoopbackLeftoversTest.cpp | EndsWithin | sleep_for(20ms), steady_clock x2",
         "looks every 20 ms until the process has gone; its callers' limits only say when to give up"},
        {"tests/seqio/databases/LoopbackLeftoversTest.cpp | "
         "LoopbackServers.NoServerOutlivesTheProgramThatStartedItHoweverItEnds | 20s, 5s",
         "only when to give up: the program ends at its signal or its own end, and its servers die with it by the "
         "kernel's death signal"},
        {"tests/seqio/databases/LoopbackLeftoversTest.cpp | ServersSaid | poll(&wait, 1, 150000)",
         "only when to give up on the child's word, said once its two servers accept (each given a minute)"},
        {"tests/seqio/databases/ui/NetworkWindowsTest.cpp | NetworkWindows.EntrezQuitStopsASlowSearch | "
         "QTimer::singleShot(300, …), seconds(30), steady_clock x2, timeoutSeconds = 30",
         "Quit is clicked 0.3 s into a search the server answers only a minute on: ending within 30 s tells a stop "
         "from a wait for the answer, whatever the machine's pace"},
        {"tests/seqio/databases/ui/NetworkWindowsTest.cpp | NetworkWindows::NetworkWindows | timeoutSeconds = 60", loopback},
        {"tests/support/ProcessTree.cpp | WaitForChild | milliseconds(1), milliseconds(100), sleep_for(look)",
         "the pauses between looks at a child; it is judged idle by looks at which neither it nor its programs ran "
         "or waited for a processor, which a loaded machine does not make idle"},
        {"tests/support/ProcessTree.h | ChildPatience | busySeconds = 60",
         "processor time at the machine's pace, for children whose work takes milliseconds to seconds of it"},
        {"tests/support/Leases.cpp | ThreadsInParts::enter | sleep_for(…)",
         "a millisecond inside each part so that the workers of a run overlap; the verdicts are upper bounds on the "
         "threads seen at once, which no pace of the machine can raise"},
        {"tests/support/LoopbackServers.cpp | LoopbackServer::LoopbackServer | sleep_for(…)",
         "looks every 50 ms until the server accepts, a minute at most (Python may take seconds to load on a "
         "loaded machine), and gives up at once on a server that ended"},
        {"tests/app/ui/CommandWatchdogTest.cpp | CommandWatchdogTest.AWindowWaitingForAnAnswerNobodyGivesIsCaughtAndNamed | "
         "idleSeconds = 2",
         "a box nobody answers leaves the process without work however long it waits: two idle seconds are the "
         "verdict's event, and a loaded machine cannot make an idle process busy"},
        {"tests/app/ui/CommandWatchdogTest.cpp | CommandWatchdogTest.ALoopOfTheTestProgramThatNeverLetsTheWindowWorkIsCaught | "
         "busySeconds = 1",
         "a second of the test program's own processor time at the machine's measured pace: a loop that never "
         "stops passes it on any machine, and a loaded one only takes longer on the clock"},
        {"tests/app/ui/CommandWatchdogTest.cpp | ComputeStarvedThenFree | busySeconds = 1, idleSeconds = 1",
         "the starved loop waits for a processor throughout four idle seconds of the helper's processor time, "
         "which a loaded core only stretches on the clock; its verdict, busy, then comes after a second of its "
         "own processor time at the machine's measured pace"},
        {"tests/app/ui/CommandWatchdogTest.cpp | StarveOnOneCore | clock_gettime(…, &used), poll(&other, 1, 0)",
         "the helper's own processor time bounds its run; the polls ask without waiting whether the other end "
         "has gone"},
        {"tests/app/ui/CommandWatchdogTest.cpp | CommandWatchdogTest.AnOutsideProgramThatComputesLongIsNoHang | "
         "busySeconds = 1, idleSeconds = 2",
         "the outside program computes twice the idle window and twice the test program's own limit (at the "
         "machine's measured pace) in processor time, so it outlasts both on the clock on any machine; a loaded "
         "machine only leaves it a smaller share, which is still work at every look"},
        {"tests/app/ui/CommandWatchdogTest.cpp | CommandWatchdogTest.AnOutsideProgramThatOnlyWaitsIsAHang | "
         "idleSeconds = 2, sleep 1",
         "an outside program that sleeps between looks at its parent does no work however long it waits: two idle "
         "seconds are the verdict's event; its looks a second apart only end it with the test program"},
        {"tests/foundation/ShuffledRunScriptTest.cpp | (file) | sleep 600",
         "a program that waits for nothing: ten minutes, far beyond the ten idle seconds the run is given, after "
         "which the runner stops it whatever the machine's pace (the other program's bound is its own processor "
         "time)"},
        {"tests/support/BusyTestLimit.h | (file) | kBusyTestSeconds = 900",
         "processor time, scaled by the machine's pace, that one test may use: a loaded machine slows a test "
         "down but adds none of it"},
        {"tests/support/BusyTestLimit.cpp | (file) | referenceSeconds = kBusyTestSeconds", "the same limit, kept"},
        {"tests/support/BusyTestLimit.cpp | LimitEachTestsProcessorTime | referenceSeconds = std::atof(seconds",
         "the same limit, as its own test sets it"},
        {"tests/support/BusyTestLimit.cpp | ProcessSeconds | clock_gettime(…, &t)",
         "the process's processor time, not the clock's"},
        {"tests/support/FileClock.cpp | (file) | seconds(5)",
         "only when to give up on a file system whose clock never moves: it stamps with the machine's clock, "
         "so a stamp 5 s behind that clock, more than any file system's tick, stays behind whatever the pace"},
        {"tests/support/FileClock.cpp | Since | clock_gettime(CLOCK_REALTIME, &now), nanoseconds(…), seconds(…)",
         "the machine's clock against the file system's stamp, which the file system takes from it"},
        {"tests/support/FileClock.cpp | LetTheFileClockTick | microseconds(100), microseconds(50000), sleep_for(pause)",
         "pauses between stamps while the file system's clock has not moved; the verdict is the stamp's"},
        {"tests/support/MachinePace.cpp | (file) | kReferenceSeconds = 0.045",
         "the workload's processor time on the machine the bounds were set on, which a loaded machine does not "
         "stretch"},
        {"tests/support/MachinePace.cpp | Measure | kReferenceSeconds", "the pace: processor time against kReferenceSeconds"},
        {"tests/support/MachinePace.cpp | ThreadCpuSeconds | clock_gettime(…, &t)",
         "the workload's processor time, the least of a few tries, which other work hardly moves"},
        {"tests/support/ui/CommandWatchdog.cpp | (file) | kLookMs", "how often the watchdog looks at the windows"},
        {"tests/support/ui/CommandWatchdog.cpp | ThreadCpuSeconds | clock_gettime(…, &t)",
         "the processor time of the watchdog's own reading of /proc, left out of the run's"},
        {"tests/support/ui/CommandWatchdog.cpp | CommandWatchdog::CommandWatchdog | start(kLookMs)",
         "the watchdog's look at the windows every 20 ms: each look works what came up since the last, and none "
         "decides anything from time"},
        {"tests/support/ui/CommandWatchdog.cpp | CommandWatchdog::settle | start(kLookMs)",
         "ten looks in a row with no window up and none being worked end the wait: looks, not time"},
        {"tests/support/ui/CommandWatchdog.cpp | CommandWatchdog::watch | steady_clock, wait_for(…, [this] { return "
         "finished_; })",
         "a sample a second; a run is hung when for idleSeconds on the clock nothing new showed, no program it "
         "started used any processor time or waited for one, and the test program itself used under 5 % of a "
         "processor and ran or waited for one under half the time (a load stretches a wait for an answer and "
         "leaves it without work, and a starved loop waits for a processor all along), or when the test program "
         "itself used busySeconds of processor time, at the machine's measured pace, with nothing new and no "
         "outside program at work"},
        {"tests/support/ui/CommandWatchdog.h | ReadyTime | steady_clock",
         "when the threads were last read: a thread ready at two readings, without a sleep between, was ready "
         "all the time between them"},
        {"tests/support/ui/CommandWatchdog.cpp | ReadyTime::read | steady_clock", "the same, read"},
        {"tests/support/ui/CommandWatchdog.h | Patience | busySeconds = 60 * kBuildSlowness, idleSeconds = 30",
         "the watchdog's patience: see CommandWatchdog::watch"},
        {"tests/support/eutils_server.py | Handler.do_GET | time.sleep(60)",
         "the slow answer: a minute, beyond every limit and stop that the tests set against it"},
        {"tests/support/ui/WindowDriving.cpp | LookNowAndOnTicks | setInterval(kLookMs)", driverLooks},
        {"tests/support/ui/WindowDriving.h | (file) | kLookMs", driverLooks},
        {"tests/tree/view/ui/UserTreeWindowTest.cpp | UserTreeWindow::SetUp | qWaitForWindowExposed(&window)", exposed},
    };
    return listed;
}

// Compares the waits found with the table in both directions: a wait without an entry fails, and
// so does an entry without its waits. An edit that changes a key thus fails twice, once for the
// new key and once for the old one. The reasons themselves are not checked, just printed for a
// reader to judge.
TEST(TimedWaitsCensus, EveryWaitOnTheClockIsListedWithWhyItHoldsOnALoadedMachine) {
    const Found found = WaitsOfTheTests();
    // Guards against a census that reads the wrong folder or whose patterns match next to nothing,
    // which would otherwise show up just as a long list of entries without waits. Being an ASSERT,
    // it ends the test before that list is printed.
    ASSERT_GT(found.listed.size(), 20u) << "no wait found under " << KORVI_SOURCE_DIR << "/tests";
    std::cout << "The tests' waits on the clock and why each holds on a loaded machine:\n";
    std::map<std::string, bool> seen;
    for (const Entry& entry : found.listed) {
        // Noted before the lookup; the check of the table at the end reads it to tell which
        // entries still have their waits.
        seen[entry.key] = true;
        const auto listed = Listed().find(entry.key);
        if (listed == Listed().end()) {
            // Does not end the test, so one run names every unlisted wait. The message closes with
            // the entry in the table's own form, ready to be pasted and given its reason.
            ADD_FAILURE() << entry.place << ": waits on the clock, neither listed nor exempt:\n  " << entry.key
                          << "\n  decide from the program's own events, or list it in Listed() of "
                             "tests/foundation/TimedWaitsTest.cpp with why its bound holds on two loaded cores:\n"
                          << "        {\"" << entry.key << "\",\n         \"...\"},";
            // Needed because `listed` is the end iterator here and the lines below read the entry
            // it points to.
            continue;
        }
        // The last " | " stands before the waits, and the 3 skips its own length, so the report
        // shows the place and the waits without repeating file and scope.
        std::cout << "  " << entry.place << "  " << entry.key.substr(entry.key.rfind(" | ") + 3) << "\n      "
                  << listed->second << "\n";
    }
    for (const std::string& exempt : found.exempt) std::cout << "  " << exempt << "\n";
    // The other direction: an entry whose waits have moved, changed or gone is reported, so a
    // reason cannot stay behind and later cover a wait it was not written for.
    for (const auto& [key, why] : Listed())
        EXPECT_TRUE(seen.contains(key)) << "listed, but no such waits in the tests (moved, changed or gone): take "
                                           "the entry out of Listed(), or give it its new key:\n  "
                                        << key;
}

}  // namespace
}  // namespace korvi
