#pragma once
// The parameter windows of the ZRT program family (context-dependent global
// alignment, DNA-protein search, global alignment, three-sequence global
// alignment, local similarity search, nucleotide-to-amino-acid alignment,
// local content): one table per window of its fields, defaults and checks,
// and the checks of "Go" that every window runs from its table.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvi::align {

// When a field's value is refused.
enum class ZrtRule { Negative, NotPositive, BelowFive, BelowOne, NotNegative };

struct ZrtFieldSpec {
    std::string name;   // the text box
    std::string label;
    std::string defaultText;
    ZrtRule rule;
    std::string message;
    bool putBack;       // the default goes back into a refused field
    bool mismatch;      // the mismatch field: checked only with the mismatch option
};

struct ZrtWindowSpec {
    std::string name;           // the window's object name (frmZRTCDA, ...)
    std::string caption;
    std::string frame;
    std::vector<ZrtFieldSpec> fields;  // in the order "Go" checks them
    bool hasMatrix = true;      // an option pair of mismatch score and matrix list
    bool alwaysAminoAcids = false;
    std::string mismatchOption = "optMismatch";
    std::string mismatchCaption;
    std::string matrixCaption = "Substitution matrix:";
    bool opensWithMatrix = true;  // the list's first selection chooses the matrix option
    std::string stopText;         // empty: no stop-code box
    bool stopAlwaysShown = false;
    bool asksBigWordSize = false; // "txtWord" above 5 asks first
    bool hasInequality = false;   // the free-text linear inequality and its hint
};

// The tables of the seven windows, by object name.
const ZrtWindowSpec& ZrtWindow(const std::string& name);
const std::vector<std::string>& ZrtWindowNames();

// The hint of the local content window.
const char* ZrtInequalityHint();

// The whole number typed into a box of these windows, or nothing once its
// refusal is shown in a plain box: a text that is no whole number ("abc",
// "1.5", "0,5") is refused naming the box, what was typed and the values the
// rule leaves, never rounded nor read from its leading digits; a whole number
// the rule refuses gets the window's own sentence, `outside`.
std::optional<std::int32_t> ZrtTypedWhole(const std::string& text, const std::string& box, ZrtRule rule,
                                          const std::string& outside);

// What "Go" accepted.
struct ZrtFamilyValues {
    std::map<std::string, std::int32_t> numbers;  // by field name
    bool bUseSubMat = false;
    std::int32_t lSubMatInd = 0;
    bool bHasStop = false;
    std::string sLinearInequality;
};

// A refused field, and whether its default goes back; no field: accepted.
struct ZrtRefusal {
    std::string field;
    bool putBack = false;
};

// The checks of "Go" from the window's table, with their messages (plain
// boxes through the Host). `texts` holds every field's text; accepted, with
// `values` filled, or the refused field.
ZrtRefusal CheckZrtFamilyGo(const ZrtWindowSpec& spec, const std::map<std::string, std::string>& texts,
                             bool useMatrix, int matrixIndex, bool hasStop, ZrtFamilyValues& values);

}  // namespace korvi::align
