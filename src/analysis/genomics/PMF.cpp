/*
 * Cuts proteins into peptides by a protease's rule, weighs the peptides and compares measured
 * masses with them. DigestProteins joins the peptides of all proteins into one Digest of three
 * parallel lists ordered by mass. FindMatch and MatchedMasses look up each measured mass in it as
 * a range, and FindMatch takes the answer as one unbroken run of entries, so a Digest must stay in
 * ascending mass order. ReadPeakList supplies measured masses from text. NoMatchMessage repeats
 * the digest with the other proteases to explain a search without hits.
 */
#include "analysis/genomics/PMF.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "foundation/CatchError.h"
#include "foundation/Host.h"
#include "foundation/KoSortRank.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "sequence/ProteinCost.h"

namespace korvi::analysis::genomics {

namespace {

// `rule` alone decides where a protein is cut; `ruleText` is only shown to the reader, so a change
// to one has to be made in the other by hand.
struct Protease {
    std::string name, ruleText;
    CleavageRule rule;
};

// The position in this list is the protease index that GetCleavageSites and NoMatchMessage take,
// and the names and rule texts are copied out in the same order. Inserting or moving an entry
// therefore changes what an index kept by a caller stands for.
const std::vector<Protease>& Proteases() {
    static const std::vector<Protease> list{{"Trypsin", "K-, R-, /P", {"KR", true}},
                                            {"Chymotrypsin", "F-, W-, Y-, /P", {"FWY", true}},
                                            {"Asp N", "D-", {"D", false}},
                                            {"Glu C", "E-, /P", {"E", true}},
                                            {"Lys C", "K-, /P", {"K", true}}};
    return list;
}

std::vector<std::string> ProteaseField(std::string Protease::*field) {
    std::vector<std::string> out;
    for (const Protease& p : Proteases()) out.push_back(p.*field);
    return out;
}

// Accepts one optional sign, then one optional point, then requires a digit: "-.5" passes, "+-3"
// and ".x" do not. The sign is let through so that ReadPeakList refuses a negative mass instead of
// passing over its line as a header.
bool StartsANumber(const std::string& s, std::size_t at) {
    if (at < s.size() && (s[at] == '+' || s[at] == '-')) ++at;
    if (at < s.size() && s[at] == '.') ++at;
    return at < s.size() && s[at] >= '0' && s[at] <= '9';
}

}  // namespace

const std::vector<std::string>& ProteaseNames() {
    static const std::vector<std::string> names = ProteaseField(&Protease::name);
    return names;
}

const std::vector<std::string>& ProteaseRuleTexts() {
    static const std::vector<std::string> texts = ProteaseField(&Protease::ruleText);
    return texts;
}

// An index outside the list gives a rule with no residues. No letter is ever found in it, so
// AppendPeptides makes no cut and keeps a protein of two or more residues whole.
CleavageRule GetCleavageSites(int index) {
    if (index < 0 || index >= static_cast<int>(Proteases().size())) return {"", true};
    return Proteases()[static_cast<std::size_t>(index)].rule;
}

namespace {

// Appends the peptides of one protein to `peptides`, and the protein's index
// to `owner` for each.
void AppendPeptides(const std::string& protein, const CleavageRule& rule, std::int32_t index,
                    std::vector<std::string>& peptides, std::vector<std::int32_t>& owner) {
    // `length` leaves out one trailing stop sign; a "*" further inside the protein stays in its
    // peptide.
    std::size_t length = protein.size();
    if (length > 0 && protein.back() == '*') --length;
    std::size_t start = 0;
    // Closes the peptide [start, end) and begins the next one at `end`. The owner is pushed
    // together with the peptide, which keeps both lists the same length over all proteins.
    const auto keep = [&](std::size_t end) {
        peptides.emplace_back(protein, start, end - start);
        owner.push_back(index);
        start = end;
    };
    // With the Trypsin rule "AKPGRST" is not cut after K, because P follows. R at position 4
    // closes "AKPGR", and the remaining "ST" is kept after the loop.
    for (std::size_t k = 0; k < length; ++k) {
        if (rule.residues.find(protein[k]) == std::string::npos) continue;
        if (k + 1 == length && rule.notBeforeP) continue;  // the end of the protein is no cut of its own
        if (rule.notBeforeP && protein[k + 1] == 'P') continue;
        keep(k + 1);
    }
    // True only when at least two residues are left, so a single last residue is dropped. An empty
    // protein, or one whose last cut fell at its end, adds nothing here.
    if (start + 1 < length) keep(length);
}

}  // namespace

// The owner list is needed by AppendPeptides but has no use for one protein, so it is filled with
// index 0 and dropped.
std::vector<std::string> CleaveProtein(const std::string& protein, const CleavageRule& rule) {
    std::vector<std::string> peptides;
    std::vector<std::int32_t> owner;
    AppendPeptides(protein, rule, 0, peptides, owner);
    return peptides;
}

Digest DigestProteins(const std::vector<std::string>& proteins, const CleavageRule& rule, ProgressSink& progress) {
    progress.setRange(0, static_cast<double>(proteins.size()));
    std::vector<std::string> peptides;
    std::vector<std::int32_t> owner;
    // Peptides of all proteins go into one list, with `owner` remembering the protein, so that the
    // masses can be computed in a single call.
    for (std::size_t j = 0; j < proteins.size(); ++j) {
        AppendPeptides(proteins[j], rule, static_cast<std::int32_t>(j), peptides, owner);
        progress.setValue(static_cast<double>(j));
    }
    if (peptides.empty()) Refuse(5, "DigestProteins", "The proteins give no peptide of two or more residues.");
    const std::vector<double> masses =
        sequence::ComputePeptideMasses(peptides, static_cast<std::int32_t>(peptides.size()), progress);
    // Sorted as (mass, original place) pairs: equal masses keep their order.
    std::vector<std::pair<double, std::size_t>> order(peptides.size());
    // The place in the unsorted list travels with the mass, and through it the owner and the
    // peptide are found again after sorting.
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = {masses[k], k};
    std::sort(order.begin(), order.end());
    Digest digest;
    digest.masses.reserve(order.size());
    digest.protein.reserve(order.size());
    digest.peptides.reserve(order.size());
    for (const auto& [mass, k] : order) {
        digest.masses.push_back(mass);
        digest.protein.push_back(owner[k]);
        // Each place occurs once in `order` and the masses are already computed, so the string can
        // be moved out instead of copied.
        digest.peptides.push_back(std::move(peptides[k]));
    }
    return digest;
}

std::vector<double> ReadPeakList(std::string text, const std::string& file) {
    const std::string lineBreak = DetectLineBreak(text);
    std::vector<double> masses;
    std::size_t start = 0;
    // The last line needs no line break: its end is the end of the text, which puts `start` past
    // the size and ends the loop. An empty text is read as one empty line and gives no masses.
    for (long lineNo = 1; start <= text.size(); ++lineNo) {
        std::size_t end = lineBreak.empty() ? std::string::npos : text.find(lineBreak, start);
        if (end == std::string::npos) end = text.size();
        const std::string line = TrimWhiteSpace(text.substr(start, end - start));
        // Moves on by at least one character. Without that, a text in which no line break was
        // detected would leave `start` at the end of the text and the loop would not finish.
        start = end + std::max<std::size_t>(lineBreak.size(), 1);
        if (!StartsANumber(line, 0)) continue;
        // Only the first column is read: "842.51 1200" gives "842.51". A line without a separator
        // is taken whole.
        const std::string field = line.substr(0, line.find_first_of(" \t,"));
        const std::optional<double> mass = FiniteNumber(field);
        if (!mass || *mass <= 0)
            Refuse(errnum::TypeMismatch, "KORVI",
                   "The peak list holds " + QuotedValue(field) +
                       " where a measured mass, one number greater than 0, must stand.",
                   "File: " + file + ", line " + std::to_string(lineNo));
        masses.push_back(*mass);
    }
    return masses;
}

namespace {

// How many measured masses lie within the tolerance of a peptide's mass.
std::size_t MatchedMasses(const std::vector<double>& query, const Digest& digest, double tolerance) {
    const long n = static_cast<long>(digest.masses.size());
    std::size_t matched = 0;
    // A measured mass counts once however many peptides lie in its range, so the result cannot
    // exceed the number of masses. FindMatch counts pairs instead.
    for (const double m : query) {
        long count = 0, first = 0;
        CountInRange(digest.masses, n, m - tolerance, m + tolerance, count, first);
        if (count > 0) ++matched;
    }
    return matched;
}

}  // namespace

// Runs a full digest and weighing of all proteins for every other protease in the list, so it
// costs several times the search it explains.
std::string NoMatchMessage(const std::vector<double>& query, const std::vector<std::string>& proteins, int protease,
                           double tolerance, ProgressSink& progress) {
    const bool listed = protease >= 0 && protease < static_cast<int>(Proteases().size());
    const std::string cut = listed ? " cut by " + Proteases()[static_cast<std::size_t>(protease)].name + " (" +
                                         Proteases()[static_cast<std::size_t>(protease)].ruleText + ")"
                                   : " left uncut (no protease of the list is chosen)";
    std::string others;
    for (std::size_t k = 0; k < Proteases().size(); ++k) {
        if (static_cast<int>(k) == protease) continue;
        // A refusal, such as a digest without any peptide, only leaves this protease out of the
        // suggestion. Any other caught error is raised again, so that it is not mistaken for a
        // missing match.
        const auto found = CatchRunError([&] {
            const std::size_t matched =
                MatchedMasses(query, DigestProteins(proteins, Proteases()[k].rule, progress), tolerance);
            if (matched > 0)
                others += std::string(others.empty() ? "" : ", ") + Proteases()[k].name + " (" +
                          std::to_string(matched) + " of the " + std::to_string(query.size()) + " masses)";
        });
        if (found && !found->refusal) RaiseAgain(*found);
    }
    const std::string none = "No measured mass lies within " + PlainNumberText(tolerance) +
                             " of the mass of a peptide of these proteins" + cut + ".";
    if (others.empty()) return none + " No other protease of the list gives a match either. You may widen the precision.";
    return none + " The masses do match peptides of the digest by " + others +
           ": they may come from a digestion with another protease. Please choose the protease the masses were "
           "measured after, or widen the precision.";
}

std::optional<std::string> FindMatch(const std::vector<double>& query, const Digest& digest, double tolerance,
                                     std::int32_t bestN, const std::vector<std::string>& proteinNames) {
    // Per protein, the matched peptides with the measured mass each matched.
    std::map<std::int32_t, std::vector<std::pair<double, std::size_t>>> hits;
    const long n = static_cast<long>(digest.masses.size());
    for (const double m : query) {
        long count = 0, first = 0;
        CountInRange(digest.masses, n, m - tolerance, m + tolerance, count, first);
        // The run first .. first + count - 1 is read straight from the digest. A peptide within
        // the range of two measured masses is entered twice, once with each mass.
        for (long k = first; k < first + count; ++k)
            hits[digest.protein[static_cast<std::size_t>(k)]].emplace_back(m, static_cast<std::size_t>(k));
    }
    if (hits.empty()) return std::nullopt;
    std::vector<std::int32_t> ranked;
    // The map yields protein indices in ascending order, and the stable sort below keeps that
    // order among proteins with equally many hits.
    for (const auto& [protein, list] : hits) ranked.push_back(protein);
    std::stable_sort(ranked.begin(), ranked.end(),
                     [&](std::int32_t a, std::int32_t b) { return hits[a].size() > hits[b].size(); });
    // A negative `bestN` counts as 0, and one above the number of matched proteins shows them all.
    const std::size_t shown = std::min(ranked.size(), static_cast<std::size_t>(std::max(bestN, 0)));
    std::string out = "Best " + std::to_string(shown) + " of " + std::to_string(ranked.size()) +
                      " proteins with peptides matching a measured mass (tolerance " + PlainNumberText(tolerance) + "):" +
                      kCrLf + kCrLf;
    for (std::size_t r = 0; r < shown; ++r) {
        const std::int32_t protein = ranked[r];
        const auto index = static_cast<std::size_t>(protein);
        // A protein index beyond the list of names prints an empty name instead of reading past
        // the list.
        out += std::to_string(r + 1) + ". " + (index < proteinNames.size() ? proteinNames[index] : "") + "  hits: " +
               std::to_string(hits[protein].size()) + kCrLf;
        for (const auto& [measured, k] : hits[protein])
            out += "    " + FormatNumFixed(measured, 12, 3) + FormatNumFixed(digest.masses[k], 12, 3) + "  " +
                   digest.peptides[k] + kCrLf;
    }
    return out;
}

}  // namespace korvi::analysis::genomics
