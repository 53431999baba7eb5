/*
 * Evaluates the calculator's lines by recursive descent and keeps their variables, functions and
 * history. fqjVALStr splits a typed line into statements; EvaluateStatement separates definitions
 * from assignments and expressions, and the Parse methods turn tokens straight into a value,
 * without building a tree. CallFunction runs arguments, defaults and bodies through fqjVAL, so
 * evaluation re-enters itself one level deeper. Symbols and their contents sit in shared tables
 * that grow at the end and are cut back after a call. SetError records a fault for a later check,
 * while Refuse leaves the evaluation at once.
 */
#include "calc/cCalc.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "calc/CalcHelp.h"
#include "calc/CalcMath.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"

namespace korvi::calc {

namespace {

// Skipped before a token; a statement made up of nothing else is passed over without a result row.
constexpr std::string_view kWhitespace = " \r\t\n";
// Every character that can begin or continue an operator.
constexpr std::string_view kOperatorChars = "+-*/\\%^}?**>><<!`#&|=~<=<>==>";
// Characters that never continue an operator: "2*-3" and "2*+3" are a product
// of a signed number.
constexpr std::string_view kSignChars = "+-";
// Postfix operators take a dummy right operand so the statement text shows
// where each one ends (a definition's body is stored this way).
constexpr std::array<std::string_view, 3> kPostfix = {"!", "`", "#"};
// These four share one level, so roots and random numbers group from the right and bind tighter
// than a leading sign, just as powers do.
constexpr std::array<std::string_view, 4> kPowerOps = {"^", "**", "}", "?"};
// Binary levels from the loosest; operands of the last level are signed powers.
const std::vector<std::vector<std::string_view>> kBinaryLevels = {
    {"<", "<=", "=<", ">", ">=", "=>", "==", "=", "<>", "|="},
    {"|"},
    {"~"},
    {"&"},
    {"<<", ">>"},
    {"+", "-"},
    {"*", "/", "\\", "%"},
};
// Beyond this many open brackets or chained powers a statement is refused,
// so that no input can exhaust the stack.
constexpr int kMaxNesting = 250;

bool Contains(std::string_view set, char c) { return c != '\0' && set.find(c) != std::string_view::npos; }

template <class Set>
bool IsOneOf(const Set& set, const std::string& token) {
    return std::find(set.begin(), set.end(), token) != set.end();
}

std::string UpperCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string Trimmed(const std::string& text) { return TrimBlanks(text); }

// Every postfix operator gets its dummy operand "0".
std::string ExpandPostfix(std::string text) {
    // Without the dummy, 5!*2 would be read with !* as a single operator; as 5!0*2 it splits into
    // !, 0 and *. Bodies and arguments pass through here again when they are evaluated, which does
    // no harm: 5!0 becomes 5!00, still one dummy number.
    for (std::string_view op : kPostfix) text = ReplaceAll(text, std::string(op), std::string(op) + "0");
    return text;
}

// Splits at the commas outside brackets, so that an argument or a default
// can itself hold a call with several arguments.
std::vector<std::string> SplitTopLevel(const std::string& text) {
    // Starts with one part, so an empty text gives one empty part rather than none. ",10" gives an
    // empty part and "10", which is how a call leaves its first parameter to the default.
    std::vector<std::string> parts(1);
    int open = 0;
    for (char c : text) {
        if (c == '[' || c == '(') ++open;
        // The depth does not drop below 0, so a stray closing bracket cannot stop later commas
        // from splitting.
        if ((c == ']' || c == ')') && open > 0) --open;
        if (c == ',' && open == 0) parts.emplace_back();
        else parts.back() += c;
    }
    return parts;
}

// A number token read whole: "1.5ABC" or "0X1A" is no number with a value.
double NumberToken(const std::string& token) {
    if (const std::optional<double> value = FiniteNumber(token)) return *value;
    // The second reading only finds out why the first failed: 1E999 is consumed to its end but is
    // out of range, so it is an overflow, while 1.5ABC stops at the A and is a type mismatch.
    double ignored = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), ignored);
    if (error == std::errc::result_out_of_range && end == token.data() + token.size())
        Refuse(errnum::Overflow, "cCalc", "The number " + QuotedValue(token) + " is beyond the range of a double.");
    Refuse(errnum::TypeMismatch, "cCalc",
           "The number " + QuotedValue(token) +
               " cannot be read. A number is digits with at most one decimal point and an exponent, such as 1.5E-3.");
}

}  // namespace

std::string GeneralNumber(double value) { return PlainNumberText(value); }

std::string GeneralSingle(float value) {
    // Zero and non-finite values skip the rounding to seven digits, which has nothing to do for
    // them.
    if (value == 0 || !std::isfinite(value)) return PlainNumberText(value);
    // Seven significant digits (to_chars ignores the locale), then the same
    // form as a double's text.
    char buffer[32];
    // Precision 6 means one digit before the point and six after it. The float nearest to 0.1 is
    // about 0.10000000149 as a double; it is written as 1.000000e-01 and read back as 0.1, so the
    // float's extra digits do not show.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                   std::chars_format::scientific, 6);
    return PlainNumberText(NumberToken(std::string(buffer, end.ptr)));
}

cCalc::cCalc() {
    std::vector<std::string> heads, bodies, names;
    std::vector<double> values;
    GetPredefinedSymbols(heads, bodies, names, values);
    // Level -1 marks a symbol as protected: AssignVariable and DefineFunction refuse to change an
    // entry that carries it. The codes are cleared afterwards so that the calculator starts
    // without a fault or a warning.
    for (std::size_t i = 0; i < heads.size(); ++i) DefineFunction(heads[i], bodies[i], -1);
    for (std::size_t i = 0; i < names.size(); ++i) AssignVariable(names[i], values[i], -1);
    errorCode_ = warningCode_ = 0;
    BuildHelpTexts(initText_, mathHelpText_, assignHelpText_, funcHelpText_);
}

// ---- History -----------------------------------------------------------------

std::string cCalc::PreviousEntry() {
    // The position is one past the newest line after each entry, so it is lowered before reading.
    // With three lines it goes from 3 to 2, 1 and 0, giving the newest line first; at 0 the answer
    // is empty.
    if (historyPos_ <= 0) return "";
    return history_[--historyPos_];
}

std::string cCalc::NextEntry() {
    std::string entry = historyPos_ > 1 ? history_[historyPos_ - 1] : "";
    if (historyPos_ < static_cast<int>(history_.size())) ++historyPos_;
    return entry;
}

// ---- Lines and statements ------------------------------------------------------

namespace {

// Keeps the depth right however an evaluation ends.
class DepthStep {
public:
    // Takes the depth to set, not a step, because a typed line starts at 1 whatever the depth was.
    // The destructor puts the old value back when an exception unwinds, too.
    DepthStep(int& depth, int to) : depth_(depth), saved_(depth) { depth_ = to; }
    ~DepthStep() { depth_ = saved_; }
    DepthStep(const DepthStep&) = delete;
    DepthStep& operator=(const DepthStep&) = delete;

private:
    int& depth_;
    int saved_;
};

}  // namespace

std::string cCalc::fqjVALStr(const std::string& InText) {
    // The history keeps the latest lines; the oldest goes when it is full.
    if (static_cast<int>(history_.size()) == kHistorySize) history_.erase(history_.begin());
    history_.push_back(InText);
    historyPos_ = static_cast<int>(history_.size());

    // Codes are cleared once per typed line and not in fqjVAL, so a fault inside a function is
    // still set when control comes back here.
    errorCode_ = warningCode_ = 0;
    DepthStep depth(depth_, 1);
    std::string result;
    if (InText.empty()) return result;
    // "9*2+2" gives the row "9*2+2 = 20". Typed lines run at depth 1, so a variable assigned in
    // one line can be overwritten and read by the next.
    for (const std::string& statement : SplitAt(InText, ";")) {
        if (statement.find_first_not_of(kWhitespace) == std::string::npos) continue;
        nesting_ = 0;
        StatementResult r = EvaluateStatement(statement);
        // A fault replaces the whole answer, including the rows of earlier statements, but
        // assignments those statements made stay in the tables.
        if (errorCode_ != 0) return GetErrorMessage(errorCode_);
        result += r.line + "\r\n";
    }
    return result;
}

std::optional<double> cCalc::fqjVAL(const std::string& InText) {
    // A function that calls itself without end: the whole line is refused.
    if (depth_ >= kMaxDepth)
        Refuse(errnum::InvalidCall, "cCalc",
               "Nested Too Deep. The functions call one another more than " + std::to_string(kMaxDepth) +
                   " levels deep; does a function call itself without end?");
    // One level deeper, an assignment does not match the caller's variable of the same name and
    // makes an entry of its own, which CallFunction removes when it is the body that runs.
    DepthStep depth(depth_, depth_ + 1);
    // The bracket count belongs to the statement being parsed. In (F[2]+1) it is 1 when the call
    // starts; if the reset below were not undone, the closing bracket would take it to -1. After
    // an exception no restoring is needed, since every statement starts again at 0.
    const int savedNesting = nesting_;
    std::optional<double> result;
    for (const std::string& statement : SplitAt(InText, ";")) {
        if (statement.find_first_not_of(kWhitespace) == std::string::npos) continue;
        nesting_ = 0;
        StatementResult r = EvaluateStatement(statement);
        // The last statement with a value gives the result. A definition has none, so a text of
        // definitions alone returns nullopt.
        if (r.value) result = r.value;
        if (errorCode_ != 0) {
            host().message(GetErrorMessage(errorCode_));
            // The code stays set after the message, so evaluations further out stop as well.
            break;
        }
    }
    nesting_ = savedNesting;
    return result;
}

cCalc::StatementResult cCalc::EvaluateStatement(const std::string& statement) {
    const std::string text = UpperCase(ExpandPostfix(statement));
    const std::size_t assign = text.find(":=");
    const std::size_t bracket = text.find('[');
    StatementResult r;
    // A bracket before the := makes it a function definition: in SQUARE[X]:=X^2 they stand at 6
    // and 9. In A:=SQRT[9] the bracket comes later, at 7 against 1, so it is an assignment.
    // Without any bracket, npos is larger than every position and the test fails.
    if (assign != std::string::npos && bracket < assign) {
        const std::string head = Trimmed(text.substr(0, assign));
        std::string body = text.substr(assign + 2);
        body.erase(0, body.find_first_not_of(' ') == std::string::npos ? body.size() : body.find_first_not_of(' '));
        // The body is stored as text and not parsed, so a mistake in it comes to light when the
        // function is called.
        DefineFunction(head, body, 1);
        r.line = head + " = " + body;
        return r;
    }
    Scan s;
    std::string target;
    if (assign != std::string::npos) {
        target = Trimmed(text.substr(0, assign));
        s.text = text.substr(assign + 2);
    } else {
        s.text = text;
    }
    // Loads the first token. From here on, a Parse method expects its first token in s.token and,
    // when it succeeds, leaves there the first token it did not use.
    NextToken(s);
    const double value = ParseBinary(s, 0);
    r.value = value;
    if (assign != std::string::npos) {
        AssignVariable(target, value, static_cast<std::int16_t>(depth_));
        r.line = target + " = " + GeneralNumber(value);
    } else {
        r.line = statement + " = " + GeneralNumber(value);
    }
    return r;
}

// ---- Tokens ------------------------------------------------------------------------

void cCalc::NextToken(Scan& s) {
    const std::string& t = s.text;
    auto at = [&](std::size_t i) { return i < t.size() ? t[i] : '\0'; };
    s.token.clear();
    while (Contains(kWhitespace, at(s.pos))) ++s.pos;
    const char c = at(s.pos);
    const bool fraction = c == '.' && at(s.pos + 1) >= '0' && at(s.pos + 1) <= '9';
    if ((c >= '0' && c <= '9') || fraction) {
        // Letters belong to a number ("1E5"), and so does the sign of an
        // exponent ("1E-5").
        while (at(s.pos) != '\0' && at(s.pos) != ' ' && at(s.pos) != '(' && at(s.pos) != ')') {
            const char d = at(s.pos);
            const char prev = s.token.empty() ? '\0' : s.token.back();
            // Traced for 1E-5: at the minus the token is "1E" and a digit follows, so the sign
            // joins the number. In 2-3 the character before the minus is 2, so the number ends
            // there. The token may hold nothing but digits, points and E up to the sign. Only a
            // capital E is tested, as EvaluateStatement has already changed the text to upper
            // case.
            const bool exponentSign = (d == '+' || d == '-') && (prev == 'E') && at(s.pos + 1) >= '0' &&
                                      at(s.pos + 1) <= '9' && s.token.find_first_not_of("0123456789.E") == std::string::npos;
            if (Contains(kOperatorChars, d) && !exponentSign) break;
            s.token += d;
            ++s.pos;
        }
        s.kind = TokenKind::Number;
        return;
    }
    if (c == '\0' || c == '(' || c == ')' || Contains(kOperatorChars, c)) {
        s.kind = TokenKind::Operator;
        // The end of the text is an Operator token without text. It is in no operator list, so the
        // parsing loops stop there.
        if (c == '\0') return;
        s.token = c;
        ++s.pos;
        // Takes at most one further character, which forms <=, ** or <>. A sign is left for the
        // next token, so 2*-3 gives * and then -.
        if (c != '(' && c != ')' && Contains(kOperatorChars, at(s.pos)) && !Contains(kSignChars, at(s.pos)))
            s.token += t[s.pos++];
        return;
    }
    if (c == '@' || (c >= 'A' && c <= 'Z')) {
        // A name runs up to a blank, a round bracket or an operator character; digits and commas
        // belong to it. A square bracket on the way turns it into a call.
        const std::size_t start = s.pos;
        while (true) {
            const char d = at(s.pos);
            if (d == '\0' || d == ' ' || d == '(' || d == ')' || Contains(kOperatorChars, d)) break;
            if (d == '[') {
                s.token = ReadCallToken(s, start);
                s.kind = TokenKind::Call;
                return;
            }
            ++s.pos;
        }
        // A variable is replaced by its value's text at once. A minus sign is then part of the
        // number token, so with A holding -2, A^2 squares -2, whereas -2^2 typed directly is -4.
        // The text has seven digits, so after A:=1/3 the product A*3 is 0.9999999.
        const std::optional<float> value = LookUpVariable(t.substr(start, s.pos - start));
        s.token = value ? GeneralSingle(*value) : "";
        s.kind = TokenKind::Number;
        return;
    }
    // A character that can begin no token: the statement ends here.
    s.kind = TokenKind::Operator;
    s.token = std::string(1, c);
    ++s.pos;
}

std::string cCalc::ReadCallToken(Scan& s, std::size_t nameStart) {
    // Counts square brackets so that nested calls stay inside: SQUARE[SQUARE[2]] goes up to 2 and
    // back to 0 at the last bracket, and is one token. The arguments are not examined here;
    // CallFunction splits them.
    int open = 0;
    for (; s.pos < s.text.size(); ++s.pos) {
        if (s.text[s.pos] == '[') ++open;
        if (s.text[s.pos] == ']' && --open == 0) {
            ++s.pos;
            return s.text.substr(nameStart, s.pos - nameStart);
        }
    }
    // A "[" that is never closed.
    SetError(kMismatchedParenthesis);
    return s.text.substr(nameStart);
}

// ---- Parsing -----------------------------------------------------------------------

double cCalc::ParseBinary(Scan& s, std::size_t level) {
    // Each level asks the next tighter one for its operands. For 2+3*4 the level of + receives 2,
    // then the finished product 12, and gives 14. The loop groups from the left, so 10-4-3 is 3.
    if (level == kBinaryLevels.size()) return ParseSigned(s);
    double value = ParseBinary(s, level + 1);
    while (s.kind == TokenKind::Operator && IsOneOf(kBinaryLevels[level], s.token)) {
        const std::string op = s.token;
        NextToken(s);
        const double right = ParseBinary(s, level + 1);
        value = ApplyOperator(op, value, right);
    }
    return value;
}

// Signs bind below powers: -2^2 is -(2^2).
double cCalc::ParseSigned(Scan& s) {
    bool negative = false;
    while (s.kind == TokenKind::Operator && (s.token == "-" || s.token == "+")) {
        // Every minus flips the sign and a plus changes nothing, so --3 is 3.
        negative ^= s.token == "-";
        NextToken(s);
    }
    const double value = ParsePower(s);
    return negative ? -value : value;
}

double cCalc::ParsePower(Scan& s) {
    const double base = ParsePostfix(s);
    if (s.kind != TokenKind::Operator || !IsOneOf(kPowerOps, s.token)) return base;
    const std::string op = s.token;
    // A chain of powers calls itself once per operator, so it counts towards the same limit as
    // open brackets. The early return leaves the count raised, which has no effect later because
    // the next statement resets it.
    if (++nesting_ > kMaxNesting) {
        SetError(kSyntaxError);
        return base;
    }
    NextToken(s);
    const double exponent = ParseSigned(s);  // right-associative: 2^3^2 is 2^9
    --nesting_;
    return ApplyOperator(op, base, exponent);
}

double cCalc::ParsePostfix(Scan& s) {
    double value = ParsePrimary(s);
    // Repeats for several postfix operators: 3!! arrives as 3!0!0 and runs from 3 to 6 to 720.
    while (s.kind == TokenKind::Operator && IsOneOf(kPostfix, s.token)) {
        const std::string op = s.token;
        NextToken(s);
        // The dummy is read only to move past it, and its value is dropped. StartsOperand is asked
        // first so that a missing dummy does not count as a syntax error.
        if (StartsOperand(s)) ParsePrimary(s);  // the dummy operand
        value = ApplyOperator(op, value, 0);
    }
    return value;
}

bool cCalc::StartsOperand(const Scan& s) const {
    return s.kind == TokenKind::Number || s.kind == TokenKind::Call ||
           (s.kind == TokenKind::Operator && s.token == "(");
}

double cCalc::ParsePrimary(Scan& s) {
    double value = 0;
    if (s.kind == TokenKind::Operator && s.token == "(") {
        if (++nesting_ > kMaxNesting) {
            SetError(kSyntaxError);
            return 0;
        }
        NextToken(s);
        value = ParseBinary(s, 0);
        --nesting_;
        // Still the closing bracket's own token; the NextToken at the end of the method moves past
        // it. ParseBinary stops at it because it is in no operator list.
        if (s.token != ")") {
            SetError(kMismatchedParenthesis);
            return value;
        }
    } else if (s.kind == TokenKind::Number) {
        // An undefined variable leaves no text: it counts as 0, with its warning.
        value = s.token.empty() ? 0 : NumberToken(s.token);
    } else if (s.kind == TokenKind::Call) {
        // SetError does not end the parse, so the rest of a faulty statement is still read. This
        // test keeps functions from running in it, and also means that CallFunction receives a
        // call text with its closing bracket.
        if (errorCode_ == 0) value = CallFunction(s.token).value_or(0);
    } else {
        // A missing operand: "2+", "()", "*3".
        SetError(kSyntaxError);
        return 0;
    }
    NextToken(s);
    return value;
}

// ---- Operators -----------------------------------------------------------------------

double cCalc::ApplyOperator(const std::string& op, double a, double b) {
    // Starting from the left operand gives a defined result when only SetError is called; the
    // recorded code keeps it from being shown.
    double r = a;
    if (op == "+") r = a + b;
    else if (op == "-") r = a - b;
    else if (op == "*") r = a * b;
    else if (op == "/") {
        if (b == 0) SetError(kDivisionByZero);
        else r = a / b;
    } else if (op == "\\" || op == "%") {
        // Both operands are rounded first, halves to even: 5%2.5 becomes 5%2 and gives 1. The
        // quotient is cut towards zero, so -7\2 is -3. The smallest 32-bit integer divided by -1
        // does not fit in 32 bits and would be undefined in C++, so that case is computed as a
        // double.
        const std::int32_t divisor = ToInt32(b);
        const std::int32_t dividend = ToInt32(a);
        if (divisor == 0) SetError(kDivisionByZero);
        else if (dividend == std::numeric_limits<std::int32_t>::min() && divisor == -1)
            r = op == "%" ? 0.0 : -static_cast<double>(dividend);
        else r = op == "\\" ? dividend / divisor : dividend % divisor;
    } else if (op == "^" || op == "**") r = Power(a, b);
    else if (op == "}") {
        // The left operand is the degree: 3}8 is 8 to the power 1/3. Degree 0 is caught before 1 /
        // a is formed.
        if (a == 0) SetError(kDivisionByZero);
        else r = Power(b, 1 / a);
    } else if (op == "?") {
        // A seed of 0 (the TIMER default of RAND) goes on with the sequence.
        if (b != 0) SeedRandom(b);
        r = a * NextRandom();
    }
    else if (op == "<<") r = std::floor(b) * Power(2, std::floor(a));
    else if (op == ">>") {
        // The left operand is the number of places and the right one the value: 2>>12 is 12/4, so
        // 3. With -1 places the divisor is 0.5, which rounds to 0 and is reported as a division by
        // zero.
        const std::int32_t divisor = ToInt32(Power(2, std::floor(a)));
        const std::int32_t value = ToInt32(std::floor(b));
        if (divisor == 0) SetError(kDivisionByZero);
        else r = value / divisor;
    } else if (op == "!") r = Factorial(a);
    else if (op == "`") r = std::fabs(a);
    else if (op == "#") r = std::floor(a);
    else if (op == "<") r = a < b;
    else if (op == "<=" || op == "=<") r = a <= b;
    else if (op == ">") r = a > b;
    else if (op == ">=" || op == "=>") r = a >= b;
    else if (op == "==" || op == "=") r = a == b;
    else if (op == "<>") r = a != b;
    else if (op == "|=") r = a == 0 || b != 0;  // implication
    else if (op == "&") r = ToInt32(a) & ToInt32(b);
    else if (op == "|") r = ToInt32(a) | ToInt32(b);
    else if (op == "~") r = ToInt32(a) ^ ToInt32(b);
    // Catches results that went out of range in the plain operators above, such as 1E308*10.
    return Checked(r);
}

// ---- Symbols ---------------------------------------------------------------------------

void cCalc::SetError(short code) {
    // The first fault wins, because later ones in the same statement often just follow from it.
    if (errorCode_ == 0) errorCode_ = code;
}

bool cCalc::HasRoomForSymbol() {
    // Variables and functions share this one limit; their value and body tables have limits of
    // their own.
    if (static_cast<int>(symbols_.size()) < kMaxSymbols) return true;
    SetError(kSymbolTableFull);
    return false;
}

int cCalc::FindSymbol(const std::string& name, std::int16_t kind) const {
    for (std::size_t i = 0; i < symbols_.size(); ++i)
        if (symbols_[i].Kind == kind && symbols_[i].Name == name) return static_cast<int>(i);
    return -1;
}

namespace {
std::string StoredName(const std::string& name) { return name.substr(0, cCalc::kMaxNameLength); }
}  // namespace

void cCalc::AssignVariable(const std::string& name, double value, std::int16_t level) {
    const std::string upper = UpperCase(name);
    for (SymbolEntry& e : symbols_) {
        if (e.Kind != 0 || e.Name != upper) continue;
        // Protected entries are created by the constructor and so come first in the table; the
        // search meets them before any later entry of the same name.
        if (e.Level == -1) {
            SetError(kOverwriteProtectedVariable);
            return;
        }
        // An entry of another level is passed over, so a function body that assigns X leaves the
        // caller's X unchanged.
        if (e.Level == depth_) {
            values_[e.Slot] = static_cast<float>(value);
            return;
        }
    }
    if (!HasRoomForSymbol()) return;
    if (static_cast<int>(values_.size()) >= kMaxVariables) {
        SetError(kVariableTableFull);
        return;
    }
    // Slot is the place the value is about to take, so the symbol is added before values_ grows.
    symbols_.push_back({StoredName(upper), level, 0, static_cast<std::int32_t>(values_.size())});
    values_.push_back(static_cast<float>(value));
}

std::optional<float> cCalc::LookUpVariable(const std::string& name) {
    const std::string upper = UpperCase(name);
    // Searches from the newest entry, so a parameter hides an outer variable of the same name.
    // With X at 5, F[3] for F[X]:=X^2 finds the 3 and gives 9. Levels are not compared, so a body
    // can also read its callers' variables.
    for (auto it = symbols_.rbegin(); it != symbols_.rend(); ++it)
        if (it->Kind == 0 && it->Name == upper) return values_[it->Slot];
    warningCode_ = kUndefinedVariable;
    return std::nullopt;
}

void cCalc::DefineFunction(const std::string& head, const std::string& body, std::int16_t level) {
    const std::string upper = UpperCase(head);
    const std::size_t open = upper.find('[');
    const std::string name = upper.substr(0, open);
    // Takes what stands between the first bracket and the last character, so the head must end
    // with its closing bracket; EvaluateStatement trims it for that reason. AREA[RADIUS,PI:(22/7)]
    // gives RADIUS,PI:(22/7).
    const std::string params = open == std::string::npos || upper.size() < open + 2
                                   ? ""
                                   : upper.substr(open + 1, upper.size() - open - 2);
    const int found = FindSymbol(name, 1);
    if (found >= 0) {
        const SymbolEntry& e = symbols_[found];
        if (e.Level == -1) {
            SetError(kRedefineProtectedFunction);
            return;
        }
        if (!params.empty()) paramLists_[e.Slot] = params;
        // A redefinition reuses the slot, so the tables do not grow and the symbol stays valid.
        bodies_[e.Slot] = body;
        return;
    }
    if (!HasRoomForSymbol()) return;
    if (static_cast<int>(bodies_.size()) >= kMaxFunctions) {
        SetError(kFunctionTableFull);
        return;
    }
    symbols_.push_back({StoredName(name), level, 1, static_cast<std::int32_t>(bodies_.size())});
    paramLists_.push_back(params);
    bodies_.push_back(body);
}

std::optional<double> cCalc::CallFunction(const std::string& callText) {
    const std::size_t open = callText.find('[');
    const std::string name = Trimmed(callText.substr(0, open));
    const std::string args = callText.size() > open + 1 ? callText.substr(open + 1, callText.size() - open - 2) : "";
    double value = 0;
    // Built-in names are tried first, so a stored function of the same name is not reached when
    // one of them answers.
    if (EvalBuiltinFunction(name, args, value)) return value;

    const int found = FindSymbol(name, 1);
    if (found < 0) return std::nullopt;
    const int slot = symbols_[found].Slot;
    // A copy, because evaluating defaults, arguments and the body can define functions and move
    // the contents of bodies_.
    const std::string body = bodies_[slot];

    struct Parameter {
        std::string name;
        std::optional<double> defaultValue;
    };
    std::vector<Parameter> parameters;
    for (const std::string& p : SplitTopLevel(paramLists_[slot])) {
        const std::size_t colon = p.find(':');
        if (colon == std::string::npos) {
            parameters.push_back({p, 0.0});
            continue;
        }
        // Defaults are evaluated on every call, even when the argument is given, and before any
        // parameter is bound, so a default cannot refer to the other parameters of this call.
        parameters.push_back({p.substr(0, colon), fqjVAL(p.substr(colon + 1))});
    }

    // Whatever the call makes (its parameters, variables of its body) ends with it.
    const std::size_t symbolMark = symbols_.size(), valueMark = values_.size(), functionMark = bodies_.size();
    // Cutting the tables back to their lengths works because new entries go to the end, so older
    // slots keep their numbers. The destructor runs after the body has given its result, and also
    // on an early return or an exception.
    struct Restore {
        cCalc& c;
        std::size_t symbols, values, functions;
        ~Restore() {
            c.symbols_.resize(symbols);
            c.values_.resize(values);
            c.paramLists_.resize(functions);
            c.bodies_.resize(functions);
        }
    } restore{*this, symbolMark, valueMark, functionMark};

    const std::vector<std::string> supplied = SplitTopLevel(args);
    // Runs over the parameters, so surplus arguments are not evaluated. For AREA[10] with PI
    // defaulting to 22/7, RADIUS gets 10, PI finds no argument and takes about 3.142857, and the
    // body gives about 314.2857.
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        std::optional<double> value;
        if (i < supplied.size() && !Trimmed(supplied[i]).empty()) {
            value = fqjVAL(supplied[i]);
            // Its fault has had its message, and the line ends with it.
            if (!value && errorCode_ != 0) return std::nullopt;
            if (!value)
                Refuse(errnum::TypeMismatch, "cCalc",
                       "The argument " + QuotedValue(Trimmed(supplied[i])) + " of " + QuotedValue(callText) +
                           " has no value.");
        } else {
            value = parameters[i].defaultValue;
            warningCode_ = kParameterNotSupplied;
            if (!value)
                Refuse(errnum::TypeMismatch, "cCalc",
                       "The parameter " + QuotedValue(Trimmed(parameters[i].name)) + " of " + QuotedValue(callText) +
                           " is not given and its default has no value.");
        }
        if (!HasRoomForSymbol()) continue;
        if (static_cast<int>(values_.size()) >= kMaxVariables) {
            SetError(kVariableTableFull);
            continue;
        }
        // The level is one above the current depth because fqjVAL raises the depth before it runs
        // the body. An assignment to a parameter there then overwrites this entry instead of
        // adding another. The entry is added directly, without AssignVariable's test for protected
        // names.
        symbols_.push_back({StoredName(Trimmed(parameters[i].name)), static_cast<std::int16_t>(depth_ + 1), 0,
                            static_cast<std::int32_t>(values_.size())});
        values_.push_back(static_cast<float>(*value));
    }
    return fqjVAL(body);
}

std::string cCalc::GetErrorMessage(int code) {
    // The code is the index into this table, so the order is fixed and the upper bound below must
    // grow with it. Errors and warnings share the numbering; 0 has an empty text.
    static const char* const messages[] = {
        "",
        "Division by zero",
        "Attrmpt to redefine protected function",
        "Attempt to overwrite protected variable",
        "Symbol table full",
        "Variable table full",
        "Function table full",
        "Mismatched parenthesis encountered",
        "Undefined variable referenced -- assuming value of 0",
        "Function parameter not supplied -- default assumed",
        "General syntax error",
    };
    if (code < 0 || code > 10) return "";
    return messages[code];
}

}  // namespace korvi::calc
