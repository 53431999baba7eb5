#pragma once
// The command-line calculator's engine. A line holds statements separated by
// ";": expressions ("9*2+2"), assignments ("A:=10*2") and function
// definitions ("square[x]:=x^2"). Each line gives back the text the
// calculator window appends to its display.
//
// Operators, tightest first (conventional arithmetic):
//     postfix  x!  x`  x#          factorial, absolute value, floor
//     power    ^ ** } ?            right-associative; the exponent may carry a sign
//     sign     + -                 so -2^2 is -4 and 2^-2 is 0.25
//     product  * / \ %             left-associative
//     sum      + -
//     shift    << >>
//     bitwise  & then ~ then |
//     compare  < <= =< > >= => == = <> |=    give 1 (true) or 0 (false)
//
// Arithmetic is in double precision; variables and function parameters are
// stored in single precision. Arithmetic faults (overflow, a function outside
// its domain, a 32-bit conversion out of range) abandon the line with a
// RunError; the engine's own errors (division by zero, syntax) come back as
// the line's message.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvi::calc {

// Error and warning codes of a line.
enum CalcCode : short {
    kNoError = 0,
    kDivisionByZero = 1,
    kRedefineProtectedFunction = 2,
    kOverwriteProtectedVariable = 3,
    kSymbolTableFull = 4,
    kVariableTableFull = 5,
    kFunctionTableFull = 6,
    kMismatchedParenthesis = 7,
    kUndefinedVariable = 8,
    kParameterNotSupplied = 9,
    kSyntaxError = 10,
};

struct SymbolEntry {
    std::string Name;     // upper case, cut to 30 characters
    std::int16_t Level;   // -1 protected; a variable's depth; 1 for a user function
    std::int16_t Kind;    // 0 variable, 1 function
    std::int32_t Slot;    // index into the values, or into the parameter lists and bodies
};

// The value text of the general number format: at most 15 significant
// digits for a double, 7 for a single-precision value.
std::string GeneralNumber(double value);
std::string GeneralSingle(float value);

class cCalc {
public:
    static constexpr int kMaxSymbols = 2000;
    static constexpr int kMaxVariables = 1000;
    static constexpr int kMaxFunctions = 1000;
    static constexpr int kMaxDepth = 100;
    static constexpr int kHistorySize = 31;
    static constexpr std::size_t kMaxNameLength = 30;

    cCalc();

    // Text parked by the window while a help text is shown.
    const std::string& BackupText() const { return backupText_; }
    void setBackupText(std::string text) { backupText_ = std::move(text); }

    const std::string& InitText() const { return initText_; }
    const std::string& MathHelpText() const { return mathHelpText_; }
    const std::string& AssignHelpText() const { return assignHelpText_; }
    const std::string& FuncHelpText() const { return funcHelpText_; }

    // Steps back and forth through the lines entered; "" past either end.
    std::string PreviousEntry();
    std::string NextEntry();

    // Evaluates a line typed by the user: one output line per statement
    // (each ending with CR LF), or the message of the first error alone.
    std::string fqjVALStr(const std::string& InText);
    // Evaluates text inside an evaluation (bodies, arguments, defaults);
    // nothing when there is no value.
    std::optional<double> fqjVAL(const std::string& InText);

    static std::string GetErrorMessage(int code);

    // The stored value of a variable, or nothing (and the warning) when none.
    std::optional<float> LookUpVariable(const std::string& name);

    // The protected symbols of every new engine, in creation order.
    static void GetPredefinedSymbols(std::vector<std::string>& functionHeads, std::vector<std::string>& functionBodies,
                                     std::vector<std::string>& variableNames, std::vector<double>& variableValues);

private:
    enum class TokenKind { Operator = 1, Number = 2, Call = 3 };

    // The scan of one statement.
    struct Scan {
        std::string text;
        std::size_t pos = 0;
        std::string token;
        TokenKind kind = TokenKind::Operator;
    };

    struct StatementResult {
        std::optional<double> value;
        std::string line;
    };

    StatementResult EvaluateStatement(const std::string& statement);
    void NextToken(Scan& s);
    std::string ReadCallToken(Scan& s, std::size_t nameStart);

    double ParseBinary(Scan& s, std::size_t level);
    double ParseSigned(Scan& s);
    double ParsePower(Scan& s);
    double ParsePostfix(Scan& s);
    double ParsePrimary(Scan& s);
    bool StartsOperand(const Scan& s) const;

    double ApplyOperator(const std::string& op, double a, double b);
    void DefineFunction(const std::string& head, const std::string& body, std::int16_t level);
    void AssignVariable(const std::string& name, double value, std::int16_t level);
    std::optional<double> CallFunction(const std::string& callText);
    bool EvalBuiltinFunction(const std::string& name, const std::string& args, double& value);
    std::vector<double> ArgumentValues(const std::string& args);
    double RandomNumber(double x);
    double NextRandom();
    void SeedRandom(double seed);

    void SetError(short code);
    bool HasRoomForSymbol();
    int FindSymbol(const std::string& name, std::int16_t kind) const;

    std::vector<std::string> history_;
    int historyPos_ = 0;
    std::string mathHelpText_, assignHelpText_, funcHelpText_, initText_;
    std::string backupText_;

    short errorCode_ = 0;
    short warningCode_ = 0;
    std::vector<SymbolEntry> symbols_;
    std::vector<float> values_;
    std::vector<std::string> paramLists_;
    std::vector<std::string> bodies_;
    int depth_ = 0;
    int nesting_ = 0;           // brackets and power chains open in the current statement
    double lastRandom_ = 0;
};

}  // namespace korvi::calc
