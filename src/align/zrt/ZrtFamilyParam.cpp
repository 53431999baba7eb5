/*
 * Describes a family of parameter windows as data and checks their entries with one routine.
 * Tables() builds the specifications, and ZrtWindow hands one out by name. CheckZrtFamilyGo then
 * walks the fields of that specification in order and sends each text through ZrtTypedWhole, which
 * parses it, applies the field's rule and shows any refusal through the host. Accepted numbers are
 * collected under the field names, so a name in a table is also the key in the texts passed in and
 * in the values handed back.
 */
#include "align/zrt/ZrtFamilyParam.h"

#include <limits>

#include "align/pairwise/PairwiseAlnParam.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"

namespace korvi::align {

namespace {

using R = ZrtRule;
// These sentences are shared by several windows, so a change of wording here shows in each of
// them.
constexpr char kStop[] = "May have stop code  (*) in the protein sequences";
constexpr char kOpenNonNeg[] = "The gap-open penalty is a nonnegative integer.";
constexpr char kExtendNonNeg[] = "The gap-extend penalty is a nonnegative integer.";
constexpr char kMismatchBelow0[] = "Mismatch score should be smaller than 0.";
constexpr char kMinLen5[] = "The minimum length for constant-cost insertion is 5.";

// Each field row gives name, label, default text, rule, message, putBack and mismatch, in that
// order. The last two are bare booleans and easy to swap: "true, false" restores the default after
// a refusal, while "true, true" also marks the mismatch score. Rules name what is refused, so
// R::Negative turns down -1 and accepts 0.
std::vector<ZrtWindowSpec> Tables() {
    std::vector<ZrtWindowSpec> t;
    {
        ZrtWindowSpec w;
        w.name = "frmZRTCDA";
        w.caption = "Context-dependent global alignment";
        w.frame = "Alignment parameters for sequences ";
        w.mismatchCaption = "Mismatch score";
        w.stopText = kStop;
        // The gap-open rule accepts 0 but the extension rule does not, as their labels say. The
        // messages promise a return to the default, so putBack has to stay true in all five rows.
        w.fields = {
            {"txtMismatch", "Mismatch score", "-5", R::NotNegative, "Mismatch value should be a negative integer. Set to default.", true, true},
            {"txtGapOpen", "Gap Open Penalty ( >=0 )", "4", R::Negative, "Gap open should not be negative. Set to default.", true, false},
            {"txtExtension", "Gap Extension Penalty ( >0 )", "3", R::NotPositive, "Gap-mExtend penalties should be positive. Set to default.", true, false},
            {"txtContext", "Context Length ( >0 )", "12", R::NotPositive, "mContext length should be positive. Set to default.", true, false},
            {"txtMatch", "Match Bonus ( >=0 )", "3", R::Negative, "mMatch bonus should be non-negative. Set to default.", true, false}};
        t.push_back(w);
    }
    {
        ZrtWindowSpec w;
        w.name = "frmZRTDPS";
        w.caption = "DNA Protein Search";
        w.frame = "Parameters for comparision";
        w.alwaysAminoAcids = true;
        w.mismatchCaption = "Mismatch score ( < 0 )";
        w.matrixCaption = "Substitution matrix";
        // This window alone starts with the mismatch score instead of the matrix.
        w.opensWithMatrix = false;
        // Makes CheckZrtFamilyGo ask for confirmation when txtWord is above 5. The rule in the
        // table refuses only values below 1, so 5 passes silently and 6 brings up the question.
        w.asksBigWordSize = true;
        // The first three fields and the word size keep a refused text for editing; the others get
        // their default back.
        w.fields = {
            {"txtMinLenCGP", "Min length for a constant gap penalty ( >= 5 )", "10", R::BelowFive, kMinLen5, false, false},
            {"txtGapOpen", "Gap Open Penalty ( >= 0)", "10", R::Negative, kOpenNonNeg, false, false},
            {"txtGapExtend", "Gap extension ( >= 0 )", "2", R::Negative, kExtendNonNeg, false, false},
            {"txtAnti", "Max number of antidiagonals between two segments ( >0 )", "4000", R::NotPositive, "The max number of antidiagonals between segments should be positive", true, false},
            {"txtChain", "Max number of chain alignments ( >0 )", "300", R::NotPositive, "The max number of chain alignments reported should be positive", true, false},
            {"txtDistance", "Distance for extension ( >0 )", "20", R::NotPositive, "The distance of extension should be positive", true, false},
            {"txtFinCutoff", "Final chain score cutoff ( >0 )", "150", R::NotPositive, "Final chain score cutoff number should be positive", true, false},
            {"txtIniCutoff", "Initial segment score cutoff ( >0 )", "50", R::NotPositive, "Initial chain score cutoff number should be positive", true, false},
            {"txtWord", "Amino acid word size ( <=5 )", "4", R::BelowOne, "The amino acid word size should be positive", false, false},
            {"txtMisMatch", "Mismatch score ( < 0 )", "-5", R::NotNegative, kMismatchBelow0, true, true}};
        t.push_back(w);
    }
    {
        ZrtWindowSpec w;
        w.name = "frmZRTGAP";
        w.caption = "GLOBAL ALIGNMENT PROGRAM (GAP)";
        w.frame = "Alignment parameters for sequences";
        w.mismatchCaption = "Mismatch weight ( <0 )";
        w.stopText = kStop;
        // Both penalties may be 0 here, whereas the mismatch weight must be at most -1. A refusal
        // of any of the three restores its default.
        w.fields = {
            {"txtGapOpen", "Gap-open penalties ( >=0 )", "4", R::Negative, "The number of Gap-open penalties should non-negative.", true, false},
            {"txtGapExtend", "Gap-extend penalties ( >=0 )", "3", R::Negative, "The number of Gap-extend penalties should non-negative.", true, false},
            {"txtMismatch", "Mismatch weight ( <0 )", "-5", R::NotNegative, kMismatchBelow0, true, true}};
        t.push_back(w);
    }
    {
        ZrtWindowSpec w;
        w.name = "frmZRTGTA";
        w.caption = "3-seq global alignment";
        w.frame = "Alignment parameters";
        w.mismatchCaption = "Mismatch score ( <0 )";
        w.stopText = kStop;
        // Uses the shared refusal sentences, but unlike the DNA-protein table it restores the
        // default gap penalties after a refusal.
        w.fields = {
            {"txtGapOpen", "Gap Open Penalty ( >= 0)", "10", R::Negative, kOpenNonNeg, true, false},
            {"txtGapExtend", "Gap extension ( >= 0 )", "2", R::Negative, kExtendNonNeg, true, false},
            {"txtMismatch", "Mismatch score ( <0 )", "-5", R::NotNegative, kMismatchBelow0, true, true}};
        t.push_back(w);
    }
    {
        ZrtWindowSpec w;
        w.name = "frmZRTSIM";
        w.caption = "Local similarity search";
        w.frame = "Alignment parameters for sequences";
        // Replaces the default option name optMismatch, which the other tables leave in place.
        w.mismatchOption = "Option1";
        w.mismatchCaption = "Mismatch score ( < 0 )";
        w.stopText = kStop;
        // The key here is "txtMisMatch" with a capital M, while some other tables use
        // "txtMismatch". Lookups are case-sensitive, so the texts passed in must use the spelling
        // of their own table.
        w.fields = {
            {"txtAlgnNum", "Number of best non-intersecting alignments ", "10", R::NotPositive, "The number of best non-intersecting alignments should be a positive integer.", true, false},
            {"txtMisMatch", "Mismatch score ( < 0 )", "-15", R::NotNegative, kMismatchBelow0, true, true},
            {"txtGapOpen", "Gap Open Penalty ( >= 0)", "30", R::Negative, kOpenNonNeg, true, false},
            {"txtGapExtend", "Gap extension ( >= 0 )", "5", R::Negative, kExtendNonNeg, false, false}};
        t.push_back(w);
    }
    {
        ZrtWindowSpec w;
        w.name = "frmZRTLAPNAP";
        w.caption = "Nuc-aa alignment";
        w.frame = "Alignment parameters for sequences";
        w.alwaysAminoAcids = true;
        w.mismatchCaption = "Mismatch score ( < 0 )";
        w.matrixCaption = "Substitution matrix";
        w.stopText = "Has stop codon in the aa sequence";
        // Only this table sets the flag; the others leave it false.
        w.stopAlwaysShown = true;
        // The length is checked first: 4 is refused and 5 is the smallest value accepted. Only the
        // mismatch score gets its default back.
        w.fields = {
            {"txtMinLenCGP", "Min length for a constant gap penalty ( >= 5 )", "10", R::BelowFive, kMinLen5, false, false},
            {"txtMisMatch", "Mismatch score ( < 0 )", "-5", R::NotNegative, kMismatchBelow0, true, true},
            {"txtGapOpen", "Gap Open Penalty ( >= 0)", "10", R::Negative, kOpenNonNeg, false, false},
            {"txtGapExtend", "Gap extension ( >= 0 )", "2", R::Negative, kExtendNonNeg, false, false}};
        t.push_back(w);
    }
    {
        ZrtWindowSpec w;
        w.name = "frmZRTLCP";
        w.caption = "Local Content Program";
        w.frame = "";
        // With no matrix part, CheckZrtFamilyGo leaves the matrix and stop-code values at their
        // defaults, whatever its caller passes for them.
        w.hasMatrix = false;
        // The inequality is free text and therefore has no row in fields, where it would be
        // checked as a whole number.
        w.hasInequality = true;
        w.fields = {{"txtMinLen", "Minimum length of sequence ( > 0 )", "10", R::NotPositive,
                     "The minimum length must be a positive integer > 0.", true, false}};
        t.push_back(w);
    }
    return t;
}

// Words the values that a rule still allows, for use in a refusal. It must remain the exact
// complement of Refused: BelowFive refuses 4, so the text says 5 or more. NotPositive and BelowOne
// share a phrase because they are the same condition for whole numbers.
const char* WholeNumbersLeft(ZrtRule rule) {
    switch (rule) {
        case ZrtRule::Negative: return "a whole number of 0 or more";
        case ZrtRule::NotPositive:
        case ZrtRule::BelowOne: return "a whole number of 1 or more";
        case ZrtRule::BelowFive: return "a whole number of 5 or more";
        case ZrtRule::NotNegative: return "a whole number below 0";
    }
    return "a whole number";
}

// True when the rule turns the number down. For 0, Negative and only Negative lets it pass; the
// other rules refuse it.
bool Refused(ZrtRule rule, std::int32_t v) {
    switch (rule) {
        case ZrtRule::Negative: return v < 0;
        case ZrtRule::NotPositive: return v <= 0;
        case ZrtRule::BelowFive: return v < 5;
        case ZrtRule::BelowOne: return v < 1;
        case ZrtRule::NotNegative: return v >= 0;
    }
    // Reached only by a value outside the enumeration, which is then refused rather than let
    // through.
    return true;
}


}  // namespace

std::optional<std::int32_t> ZrtTypedWhole(const std::string& text, const std::string& box, ZrtRule rule,
                                          const std::string& outside) {
    // Receives the parser's own explanation, which is not shown; the refusal below is worded from
    // the rule instead.
    std::string notWhole;
    // Parses over the full 32-bit range so that the rule is applied separately. That keeps "not a
    // whole number" and "a whole number the rule refuses" apart, as they get different messages.
    const std::optional<std::int32_t> whole = TypedWhole(text, box, std::numeric_limits<std::int32_t>::min(),
                                                         std::numeric_limits<std::int32_t>::max(), notWhole);
    // The order matters, since the number may be read only when there is one. Under BelowFive, "4"
    // parses and gets the sentence in outside, while "1.5" gets a refusal that names the box and
    // asks for a whole number of 5 or more.
    if (!whole || Refused(rule, *whole)) {
        host().message(whole ? outside : TypedRefusal(text, box, WholeNumbersLeft(rule)), MsgButtons::OK,
                       MsgIcon::None, "");
        return std::nullopt;
    }
    return whole;
}

const std::vector<std::string>& ZrtWindowNames() {
    // Built once, on the first call, from the same tables that ZrtWindow searches, so a window
    // added there appears here too, in table order.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const ZrtWindowSpec& w : Tables()) n.push_back(w.name);
        return n;
    }();
    return names;
}

const ZrtWindowSpec& ZrtWindow(const std::string& name) {
    // Static storage keeps the returned reference valid for later use by callers; a local vector
    // would leave it dangling.
    static const std::vector<ZrtWindowSpec> tables = Tables();
    for (const ZrtWindowSpec& w : tables)
        if (w.name == name) return w;
    // Nothing is returned after this call, so the function relies on RaiseError not coming back.
    RaiseError(errnum::InvalidCall, "ZrtWindow", "No parameter window " + name + ".");
}

const char* ZrtInequalityHint() {
    return "Examples of the single linear inequality:\r\nC + G > 0.6 (A + C + G + T)\r\nC + G > 0.6 N\r\nCG > 0.1 RY";
}

// Stops at the first refused field, so the user sees one message at a time. In the frmZRTGAP
// table, texts "4" and "-1" for the two gap penalties give back txtGapExtend with putBack true,
// and the 4 already collected is dropped because values is written only at the end.
ZrtRefusal CheckZrtFamilyGo(const ZrtWindowSpec& spec, const std::map<std::string, std::string>& texts,
                             bool useMatrix, int matrixIndex, bool hasStop, ZrtFamilyValues& values) {
    ZrtFamilyValues v;
    for (const ZrtFieldSpec& f : spec.fields) {
        // With a matrix in use the mismatch text is not even parsed and gets no entry in numbers.
        // Code that reads the result should look at bUseSubMat before asking for that score.
        if (f.mismatch && useMatrix) continue;
        // A field without a text is treated like an empty box and not skipped.
        const auto at = texts.find(f.name);
        const auto number = ZrtTypedWhole(at == texts.end() ? std::string() : at->second, f.label, f.rule, f.message);
        if (!number) return {f.name, f.putBack};
        // The question comes only after the rule has accepted the number. Any answer but Yes
        // returns putBack as true, overriding the false in the table, so the default of 4 replaces
        // the large word size.
        if (spec.asksBigWordSize && f.name == "txtWord" && *number > 5 &&
            host().message("The sensitivity of the program depends on the number of word size,increased sensitivity "
                           "comes at the expense of decreased speed.Do you want to proceed?",
                           MsgButtons::YesNo, MsgIcon::None, "") != MsgResult::Yes)
            return {f.name, true};
        v.numbers[f.name] = *number;
    }
    if (spec.hasMatrix) {
        v.bUseSubMat = useMatrix;
        v.lSubMatInd = matrixIndex;
        // The stop-code choice counts only together with a matrix; with the mismatch score it
        // becomes false even if the box is ticked. The matrix index is passed on in both cases.
        v.bHasStop = useMatrix && hasStop;
    }
    if (spec.hasInequality) {
        const auto at = texts.find("txtLinearInequality");
        // Handed on exactly as typed, without a syntax check at this point.
        v.sLinearInequality = at == texts.end() ? std::string() : at->second;
    }
    // The caller's values change only here, after every check has passed.
    values = std::move(v);
    // An empty field name is the sign of acceptance.
    return {};
}

}  // namespace korvi::align
