/*
 * Cuts pieces out of LOCUS sequences as typed lines of a name and a location ask for.
 * SpliceSpecifications breaks the text into lines and columns, picks the sequence for each line
 * and hands the location to SpliceByLocation, which checks the ranges and cuts them. A bad
 * location comes back as a message with a title, and SpliceSpecifications shows it, so the cutting
 * itself needs no Host. Pieces and names wait in local lists until the last line has passed.
 */
#include "seqio/databases/GBCustomSplice.h"

#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "sequence/ReverseComplement.h"

namespace korvi::seqio {

namespace {

// Digits alone pass, so a sign, a "<" or an empty side of ".." is refused, and the limit of 12
// digits keeps std::stoll from overflowing.
bool ParseWhole(const std::string& text, std::int64_t& value) {
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::stoll(text);
    return true;
}

// Needs at least one range, with every range already checked to lie within seq: neither back() nor
// the indexing is guarded here.
std::string Excluded(const std::string& seq, const std::vector<std::pair<std::int64_t, std::int64_t>>& ranges) {
    std::vector<bool> covered(seq.size(), false);
    for (const auto& [a, b] : ranges)
        for (std::int64_t p = a; p <= b; ++p) covered[static_cast<std::size_t>(p - 1)] = true;
    std::string out;
    // A 1-based end is also the 0-based index of the base after it. With 10 bases and the ranges
    // 3..4 and 7..8 the walk starts at index 8 and gives bases 9, 10, 1, 2, 5, 6; an end at base
    // 10 wraps to index 0.
    const std::size_t start = static_cast<std::size_t>(ranges.back().second) % seq.size();
    for (std::size_t k = 0; k < seq.size(); ++k) {
        const std::size_t p = (start + k) % seq.size();
        if (!covered[p]) out += seq[p];
    }
    return out;
}

}  // namespace

bool SpliceByLocation(const std::string& seq, const std::string& location, bool bExclusion, std::string& out,
                      std::string& message, std::string& title) {
    std::string text;
    for (char c : location)
        if (c != ' ') text += c;
    const bool minus = text.rfind("complement(", 0) == 0;
    if (minus) text.erase(0, 11);
    if (text.rfind("join(", 0) == 0) text.erase(0, 5);
    // "complement(join(1..2,5..6))" is down to "1..2,5..6" here. A complement inside a join leaves
    // "complement(1" as a start, which ParseWhole refuses.
    text = text.substr(0, text.find(')'));
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
    const auto length = static_cast<std::int64_t>(seq.size());
    for (const std::string& part : SplitAt(text, ",")) {
        const std::size_t dots = part.find("..");
        std::int64_t a = 0;
        std::int64_t b = 0;
        if (dots == std::string::npos || !ParseWhole(part.substr(0, dots), a) ||
            !ParseWhole(part.substr(dots + 2), b) || a < 1 || a > b) {
            title = "KORVI";
            message = "The location " + part + " is not of the form start..end with 1 <= start <= end.";
            return false;
        }
        // With 1 <= a <= b already known, this bound keeps the cuts below inside seq.
        if (b > length) {
            title = "Careless input error!";
            message = "The sequence is only " + std::to_string(length) +
                      "nt long, but you are asking to get a segment upto site " + std::to_string(b);
            return false;
        }
        ranges.emplace_back(a, b);
    }
    if (bExclusion) {
        out = Excluded(seq, ranges);
    } else {
        out.clear();
        for (const auto& [a, b] : ranges) out.append(seq, static_cast<std::size_t>(a - 1), static_cast<std::size_t>(b - a + 1));
    }
    // Reversing after the join also puts the segments in minus-strand order:
    // complement(join(1..2,5..6)) of AACCGG joins AA and GG to AAGG and gives CCUU.
    if (minus) out = sequence::ReverseComplementStr(out);
    return true;
}

bool SpliceSpecifications(const std::string& specText, const sequence::SeqBuffer& loci, int selected,
                          bool bEachToEach, bool bExclusion, std::vector<std::string>& sSpliced,
                          std::vector<std::string>& sSplicedName) {
    std::string text = TrimBlanks(specText);
    if (text.empty()) {
        Inform("There is no splicing specification");
        return false;
    }
    text = ReplaceAll(text, "\t", " ");
    const std::string lb = DetectLineBreak(text);
    const std::vector<std::string> lines = lb.empty() ? std::vector<std::string>{text} : SplitAt(text, lb);
    // Blank lines at the end must not count, or a trailing line break would upset the comparison
    // with the number of LOCUSes.
    std::size_t n = lines.size();
    while (n > 0 && TrimBlanks(lines[n - 1]).empty()) --n;
    if (bEachToEach && static_cast<std::int64_t>(n) != loci.lNumSeq) {
        host().message("There are " + std::to_string(loci.lNumSeq) + " LOCUSes, but " + std::to_string(n) +
                       " splicing specifications. The two should be equal.");
        return false;
    }
    std::vector<std::string> pieces;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < n; ++i) {
        const std::string line = TrimBlanks(lines[i]);
        if (line.empty()) {
            // When line i belongs to LOCUS i, skipping a blank line would shift the later lines to
            // the wrong LOCUS.
            if (!bEachToEach) continue;
            host().message("There should be no empty lines between specifications.");
            return false;
        }
        long count = 0;
        std::vector<std::string> columns;
        SplitRuns(line, count, columns, " ");
        if (count != 2) {
            Inform("The input should be in two columns, but your input: " + text + " has " + std::to_string(count) +
                   " column(s).");
            return false;
        }
        const std::size_t locus = bEachToEach ? i : static_cast<std::size_t>(selected);
        // A negative selected becomes a huge index in the cast and is stopped here as well.
        if (locus >= loci.sSeq.size()) return false;
        std::string piece, message, title;
        // Exclusion takes effect only in the each-to-each mode; for a single selected LOCUS the
        // flag is ignored.
        if (!SpliceByLocation(loci.sSeq[locus], columns[1], bEachToEach && bExclusion, piece, message, title)) {
            host().message(message, MsgButtons::OK, MsgIcon::None, title);
            return false;
        }
        pieces.push_back(std::move(piece));
        names.push_back(columns[0]);
    }
    sSpliced.insert(sSpliced.end(), pieces.begin(), pieces.end());
    sSplicedName.insert(sSplicedName.end(), names.begin(), names.end());
    return true;
}

std::string CustomSpliceHelpText() {
    return "Enter text input in two columns, e.g.,\r\n\r\nrRNA16A 359862..361404\r\nrRNA16B 608222..609764\r\n"
           "rRNA16C complement(3101154..3102702)\r\nKIAA1644 complement(join(25534101..25540121,25575864..25576181,"
           "25587108..25587321,25591315..25591413,25621931..25622026))\r\n\r\nThe columns can be separated either "
           "with a space or with a tab.\r\nEach splicing specification needs to be in the same line\r\nType/paste "
           "your input and then click 'Splice'. Once splicing is finished, click 'Done'.\r\nPay attention to the "
           "sequence length to the left. If the sequence length is 10000, and you enter 9900..12000, then you will "
           "get an error instead of a sequence.\r\n";
}

}  // namespace korvi::seqio
