/*
 * Prepares baseml runs in a private folder and turns the text files they leave into numbers, trees
 * and report tables. Both run functions write sequences, trees and a control file, call BASEMLDLL
 * and stop if it returns a nonzero code. For given trees the per-site file is read first and the
 * main output second, both into one copy of the fit; an ancestral run reads the rst report into
 * the sequence buffer instead. The fits of the eight models are read with a single position that
 * moves forward through the joined output, so the order of the reads must match the order of the
 * models. Readers raise an error through OutputUnreadable or the Require checks when something
 * expected is absent.
 */
#include "phylo/ml/BasemlRuns.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/DOSOutput.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "seqio/formats/ReadSeqPhylip.h"
#include "sequence/SeqBuffer.h"
#include "sequence/SeqUtilDepend.h"
#include "tree/build/BASEMLDLL.h"
#include "tree/build/KORVIDLL.h"

namespace korvi::phylo::ml {

namespace {

// The names under which baseml's outputs are read back.
const char* const kSiteFile = "lnf";
const char* const kMainFile = "xzOut";

// A site pattern's line of the per-site output: its number, its count, its
// log-likelihood, two more numbers and the pattern.
constexpr OutputRow kLnfPatternRow{"baseml", "a site pattern of the per-site log-likelihoods", 6};
// The line of a tree's values in the main output: as many as its "np" says.
constexpr OutputRow kTreeValuesRow{"baseml", "the parameter values of a tree", 0};
// The rows of the eight models' fits that the report quotes.
constexpr OutputRow kRatesRow{"baseml", "the rate parameters of GTR", 5};
constexpr OutputRow kFrequenciesRow{"baseml", "the base frequencies of GTR", 4};
constexpr OutputRow kTwoKappasRow{"baseml", "the two kappas of TN93", 2};
constexpr OutputRow kKappaRow{"baseml", "the kappa of T92, HKY85 and F84", 1};

std::vector<std::string> TextLines(std::string text) {
    const std::string lineBreak = DetectLineBreak(text);
    // A text in which no line break was detected is split at "\n", so that a single line comes
    // back as one entry.
    return SplitAt(text, lineBreak.empty() ? "\n" : lineBreak);
}

std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (true) {
        at = line.find_first_not_of(" \t\r\n", at);
        if (at == std::string_view::npos) return words;
        // A word that ends the line has no blank after it, so the search result is capped at the
        // line's size. Without the cap, the next search would start from npos instead of the end
        // of the line.
        const std::size_t end = std::min(line.find_first_of(" \t\r\n", at), line.size());
        words.emplace_back(line.substr(at, end - at));
        at = end;
    }
}

// The error box shows the context below the error's standard text.
[[noreturn]] void OutputUnreadable(const char* source, const std::string& what) {
    const std::string text = "The output of baseml does not hold " + what + ".";
    // Because this never returns, callers can use it as the last statement of a function that has
    // to return a value, as ReadTreePiece does.
    RaiseError(errnum::InputPastEnd, source, text, text);
}

bool IsBlank(const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

// The 1-based line of the text that holds position `at`.
long LineOf(std::string_view text, std::size_t at) {
    // Counts the line breaks before the position: with two of them in front, the result is 3. A
    // position on a line break still belongs to the line it ends.
    return 1 + static_cast<long>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// A count printed by baseml on that line of its main output; -1 for a number
// that no run of baseml could print.
std::int32_t PrintedCount(std::string_view text, long line) {
    const double value = RequireOutputNumber(text, kMainFile, line);
    // The range is tested before the conversion, since casting a double that does not fit into an
    // int32 is undefined. NaN fails the comparisons and also gives -1.
    return value >= 0 && value <= std::numeric_limits<std::int32_t>::max() && value == std::floor(value)
               ? static_cast<std::int32_t>(value)
               : -1;
}

// One "TREE #" piece of baseml's main output.
struct TreePiece {
    // ntime is the number of branch lengths and np the number of all values. The lengths come
    // first, so with ntime 7 and np 9 the model's parameters are values[7] and values[8].
    std::int32_t ntime = 0;
    std::int32_t np = 0;
    std::vector<std::string> values;  // the branch lengths and the model's parameters
    long valuesLine = 0;              // their line in the main output
    std::string tree;                 // with the estimated branch lengths
};

// `firstLine`: the line of the main output where the piece starts.
TreePiece ReadTreePiece(const std::string& piece, long firstLine) {
    const std::vector<std::string> lines = SplitAt(piece, "\n");
    TreePiece read;
    // lines[0] is the rest of the "TREE #" line, so the log-likelihood line is lines[1]. Its first
    // two colons introduce ntime and np. At least four lines are demanded because the values may
    // stand in lines[3].
    const std::size_t first = lines.size() > 1 ? lines[1].find(':') : std::string::npos;
    const std::size_t second = first == std::string::npos ? first : lines[1].find(':', first + 1);
    if (second == std::string::npos || lines.size() < 4) OutputUnreadable("ReadBasemlTrees", "a log-likelihood line");
    // "lnL(ntime: 7  np: 9):": each count runs to the next blank or ")".
    const auto count = [&](std::size_t colon) {
        const std::string_view rest = std::string_view(lines[1]).substr(colon + 1);
        const std::size_t start = std::min(rest.find_first_not_of(' '), rest.size());
        return PrintedCount(rest.substr(start, rest.find_first_of(" )", start) - start), firstLine + 1);
    };
    read.ntime = count(first);
    read.np = count(second);
    // The branches' labels head the values; with the lengths fixed there
    // are none, and the values follow the log-likelihood line.
    const std::size_t valuesAt = read.ntime > 0 ? 3 : 2;
    read.values = Words(lines[valuesAt]);
    read.valuesLine = firstLine + static_cast<long>(valuesAt);
    // A count that PrintedCount refused arrives as -1 and is caught here. The test np >= ntime
    // also keeps the later subtraction np - ntime from going negative.
    if (read.ntime < 0 || read.np < read.ntime)
        OutputUnreadable("ReadBasemlTrees", "the parameter values of every tree");
    if (read.np > 0)
        RequireOutputFields(kTreeValuesRow, read.values.size(), kMainFile, read.valuesLine,
                            static_cast<std::size_t>(read.np));
    // The tree with lengths comes after the tree length and the bare tree.
    for (std::size_t i = valuesAt + 6; i < lines.size(); ++i) {
        if (lines[i].empty() || lines[i].front() != '(') continue;
        for (std::size_t j = i; j < lines.size(); ++j) {
            read.tree += lines[j];
            if (lines[j].find(';') != std::string::npos) return read;
        }
        break;
    }
    OutputUnreadable("ReadBasemlTrees", "the estimated tree of every tree");
}

std::string ParameterTable(const std::string& rows, std::int32_t m, bool alphaEstimated) {
    // Four characters for the tree number and ten for each parameter, matching the rows built in
    // ReadBasemlTrees. With m = 3 and an estimated alpha the width is 34 and the headings are r1,
    // r2 and Alpha, since alpha is the last parameter. The rows bring their own line ends.
    const std::size_t width = 10 * static_cast<std::size_t>(m) + 4;
    std::string table = "List of parameters\r\n" + std::string(width, '=') + "\r\nTree";
    for (std::int32_t k = 1; k <= m; ++k)
        table += PadFixed(alphaEstimated && k == m ? "Alpha" : "r" + std::to_string(k), 10, false);
    table += "\r\n" + std::string(width, '-') + "\r\n" + rows;
    return table + std::string(width, '=') + "\r\n\r\n";
}

// The first number after "):" at or after `from`; `from` moves past it.
double ReadFitLnL(const std::string& text, std::size_t& from) {
    const std::size_t lnl = text.find("lnL(", from);
    // "):" closes the counts of the log-likelihood line, and the number is looked for in the 64
    // characters after it. Moving the position past that number makes the next call find the next
    // model's fit instead of this one again.
    const std::size_t close = lnl == std::string::npos ? lnl : text.find("):", lnl);
    if (close == std::string::npos) OutputUnreadable("ReadEightModelFits", "a log-likelihood for each of the eight models");
    const std::vector<std::string> words = Words(std::string_view(text).substr(close + 2, 64));
    if (words.empty()) OutputUnreadable("ReadEightModelFits", "a log-likelihood for each of the eight models");
    const double value = RequireOutputNumber(words[0], kMainFile, LineOf(text, close));
    from = text.find(words[0], close) + words[0].size();
    return value;
}

// Gives the position of the line break itself, not the one after it, and the text's size for a
// last line without a break.
std::size_t LineEnd(const std::string& text, std::size_t at) { return std::min(text.find('\n', at), text.size()); }

// The row's values between `start` and the end of its line, every one there;
// `from` moves to the end of that line.
std::vector<std::string> RowValues(const std::string& text, std::size_t& from, std::size_t start,
                                   const OutputRow& row) {
    // The position is moved before the values are checked, and always to the end of the row's
    // line, so the next marker is searched for below this row.
    from = LineEnd(text, start);
    std::vector<std::string> values = Words(std::string_view(text).substr(start, from - start));
    RequireOutputFields(row, values.size(), kMainFile, LineOf(text, start));
    return values;
}

// The values that follow a marker on its own line, from `offset` characters
// after the marker's start.
std::vector<std::string> ValuesAfterMarker(const std::string& text, std::size_t& from, const std::string& marker,
                                           std::size_t offset, const OutputRow& row) {
    const std::size_t at = text.find(marker, from);
    if (at == std::string::npos) OutputUnreadable("ReadEightModelFits", "\"" + marker + "\"");
    // The start is held within the marker's own line. A marker with nothing behind it then yields
    // an empty row, which the field check can reject, instead of values taken from the line below.
    return RowValues(text, from, std::min(at + offset, LineEnd(text, at)), row);
}

// The whole line after the marker's line.
std::vector<std::string> ValuesBelowMarker(const std::string& text, std::size_t& from, const std::string& marker,
                                           const OutputRow& row) {
    const std::size_t at = text.find(marker, from);
    if (at == std::string::npos) OutputUnreadable("ReadEightModelFits", "\"" + marker + "\"");
    // When the marker stands on the last line there is no line below, and the start is capped at
    // the text's size so that substr does not throw.
    return RowValues(text, from, std::min(LineEnd(text, at) + 1, text.size()), row);
}

std::string RightAligned(const std::vector<std::string>& values) {
    std::string text;
    for (const std::string& value : values) text += PadFixed(value, 10, false);
    return text;
}

void WriteInputs(const tree::PrivateFolder& folder, const std::vector<std::string>& sSeq,
                 const std::vector<std::string>& sSeqName, std::int32_t lNumSeq, std::int32_t lSeqLen,
                 std::int32_t nTree, const std::string& trees) {
    seqio::WritePAMLSeq(folder / "xzSeq", sSeq, sSeqName, lNumSeq, lSeqLen);
    // The tree file opens with the number of sequences and the number of trees, for example "5 3"
    // for three trees of five sequences, and nTree therefore has to agree with the trees that
    // follow.
    WriteTextFile(folder / "xzTree", std::to_string(lNumSeq) + " " + std::to_string(nTree) + "\r\n" + trees);
}

}  // namespace

void ReadAncestors(const std::string& rstPath, std::vector<std::string>& sSeqName, std::int32_t lNumSeq) {
    std::string text = GetFileTextOrRaise(rstPath);
    auto& buffer = sequence::tSeq();
    // The report is parsed into copies and the buffer is assigned afterwards, so an error raised
    // by the parser leaves the buffer and sSeqName as they were.
    std::vector<std::string> rows = buffer.sSeq;
    std::vector<std::string> names = sSeqName;
    std::int32_t count = buffer.lNumSeq, length = buffer.lSeqLen;
    sequence::ReadPAMLRst(text, rows, names, count, length);
    buffer.sSeq = std::move(rows);
    buffer.lNumSeq = count;
    buffer.lSeqLen = length;
    sSeqName = std::move(names);
    buffer.sSeqName.resize(static_cast<std::size_t>(count));
    // Rows before lNumSeq are the observed sequences, whose names in the buffer are kept. With 5
    // sequences and 8 rows in the report, names 5, 6 and 7 are taken from it. The second bound
    // guards against a report with fewer names than rows.
    for (std::int32_t i = lNumSeq; i < count && i < static_cast<std::int32_t>(sSeqName.size()); ++i)
        buffer.sSeqName[static_cast<std::size_t>(i)] = sSeqName[static_cast<std::size_t>(i)];
}

void ReadBasemlLnf(const std::string& lnfText, std::int32_t nTree, BasemlTreeFit& fit) {
    const std::vector<std::string> lines = TextLines(lnfText);
    const std::vector<std::string> header = Words(lines.front());
    // The pattern count is the last word of the first line. It is checked before it sizes the
    // arrays below, which would otherwise be allocated from whatever number stood there.
    const double patterns = header.empty() ? 0 : RequireOutputNumber(header.back(), kSiteFile, 1);
    // Every pattern takes a line: a count beyond the lines is no count.
    if (patterns < 1 || patterns > static_cast<double>(lines.size()) || patterns != std::floor(patterns) || nTree < 1)
        OutputUnreadable("ReadBasemlLnf", "the number of site patterns");
    const auto npatt = static_cast<std::size_t>(patterns);
    fit.lNumPattern = static_cast<std::int32_t>(npatt);
    // One flat array holds all trees: pattern p of tree index t is at t * npatt + p. With 50
    // patterns, the third tree's values begin at 100.
    fit.dSiteLnL.assign(static_cast<std::size_t>(nTree) * npatt, 0.0);
    fit.dPatternCount.assign(npatt, 0.0);
    fit.sPattern.assign(npatt, "");
    fit.dLnL.assign(static_cast<std::size_t>(nTree), 0.0);
    fit.lBestTree = 0;

    std::size_t at = 1;
    auto skipBlank = [&] {
        while (at < lines.size() && IsBlank(lines[at])) ++at;
    };
    bool first = true;
    for (skipBlank(); at < lines.size(); skipBlank()) {
        // Each block starts with its tree's number, counted from 1, and the block is stored under
        // that number, not under its place in the file.
        const double t = RequireOutputNumber(lines[at], kSiteFile, static_cast<long>(at) + 1);
        ++at;
        if (t < 1 || t > nTree || t != std::floor(t)) OutputUnreadable("ReadBasemlLnf", "tree numbers from 1 to " + std::to_string(nTree));
        const auto tree = static_cast<std::size_t>(t) - 1;
        skipBlank();
        // skipBlank never moves past the end, so the subtraction cannot wrap around. This check
        // lets the loop below read npatt lines without testing the bounds again.
        if (lines.size() - at < npatt) OutputUnreadable("ReadBasemlLnf", "every pattern of every tree");
        for (std::size_t p = 0; p < npatt; ++p) {
            const long line = static_cast<long>(at) + 1;
            const std::vector<std::string> fields = Words(lines[at++]);
            RequireOutputFields(kLnfPatternRow, fields.size(), kSiteFile, line);
            const double lnL = RequireOutputNumber(fields[2], kSiteFile, line);
            // Counts and patterns are taken from the first block and reused for the later ones.
            // They must be stored before the sum below uses them: a pattern that occurs 3 times
            // with a log-likelihood of -2.5 adds -7.5 to its tree.
            if (first) {
                fit.dPatternCount[p] = RequireOutputNumber(fields[1], kSiteFile, line);
                fit.sPattern[p] = fields[5];
            }
            fit.dSiteLnL[tree * npatt + p] = lnL;
            fit.dLnL[tree] += fit.dPatternCount[p] * lnL;
        }
        // The comparison is strict, so on equal sums the tree read earlier stays the best.
        if (!first && fit.dLnL[tree] > fit.dLnL[static_cast<std::size_t>(fit.lBestTree)])
            fit.lBestTree = static_cast<std::int32_t>(tree);
        first = false;
    }
}

std::string ReadBasemlTrees(const std::string& outText, std::int32_t nTree, bool bFixAlpha, BasemlTreeFit& fit) {
    std::string text = outText;
    DetectLineBreak(text);
    // What precedes the first "TREE #" is pieces[0] and holds no tree, which is why the loop
    // starts at 1 and index i is also the tree's number in the table.
    const std::vector<std::string> pieces = SplitAt(text, "TREE #");
    if (pieces.size() < 2) OutputUnreadable("ReadBasemlTrees", "\"TREE #\"");

    std::string rows, trees;
    TreePiece last;
    long pieceLine = 1;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        // Adds the line breaks of the preceding piece, so pieceLine is the line of the whole
        // output on which this piece starts and errors can name the right line.
        pieceLine += LineOf(pieces[i - 1], pieces[i - 1].size()) - 1;
        last = ReadTreePiece(pieces[i], pieceLine);
        if (last.np > last.ntime) {
            rows += FormatIntFixed(static_cast<long>(i), 4);
            for (auto k = static_cast<std::size_t>(last.ntime); k < static_cast<std::size_t>(last.np); ++k)
                rows += PadFixed(last.values[k], 10, false);
            rows += "\r\n";
        }
        trees += (i > 1 ? "\r\n" : "") + last.tree;
    }

    // With a single tree there are no comparisons to read, and the text the caller left in
    // sParamText is kept behind the table.
    std::string comparisons = fit.sParamText;
    if (nTree > 1) {
        const std::size_t at = text.find("Tree comparisons");
        if (at == std::string::npos) OutputUnreadable("ReadBasemlTrees", "\"Tree comparisons\"");
        comparisons = TrimWhiteSpace(text.substr(at));
    }
    const std::int32_t m = last.np - last.ntime;
    std::string table;
    if (m > 0) {
        // Here dAlpha still has to hold the starting value given to baseml: zero means one rate
        // for all sites and thus nothing estimated. When alpha was estimated, it is the last of
        // the np values, and the last tree's estimate replaces the starting value.
        const bool alphaEstimated = fit.dAlpha != 0 && !bFixAlpha;
        if (alphaEstimated)
            fit.dAlpha = RequireOutputNumber(last.values[static_cast<std::size_t>(last.np) - 1], kMainFile,
                                             last.valuesLine);
        table = ParameterTable(rows, m, alphaEstimated);
    }
    fit.sParamText = table + comparisons;
    return trees;
}

bool RunBasemlOnTrees(const std::vector<std::string>& sSeq, std::vector<std::string>& sSeqName,
                      std::int32_t lNumSeq, std::int32_t lSeqLen, std::int32_t nTree, std::string& sTrees,
                      const BasemlTreeOpt& opt, BasemlTreeFit& fit) {
    tree::PrivateFolder folder;
    WriteInputs(folder, sSeq, sSeqName, lNumSeq, lSeqLen, nTree, sTrees);
    tree::BasemlCtl ctl;
    ctl.model = opt.iModel;
    ctl.clock = opt.bClock ? 1 : 0;
    ctl.kappa = opt.dKappa;
    ctl.fix_alpha = opt.bFixAlpha ? 1 : 0;
    ctl.alpha = opt.dAlpha;
    ctl.getSE = opt.bGetSE ? 1 : 0;
    ctl.RateAncestor = opt.bGetAnc ? 1 : 0;
    // In baseml's control file 2 keeps the branch lengths fixed and 1 takes them as initial
    // values.
    ctl.fix_blength = opt.bUseBranch ? 2 : 1;
    // Method 1 optimizes one branch at a time, which baseml does not offer under a clock, so a
    // clock run uses method 0.
    ctl.method = opt.bClock ? 0 : 1;
    tree::WriteBasemlCtl(folder / "xzCtrl", ctl);
    if (tree::BASEMLDLL(folder.path(), "xzCtrl", 0) != 0) return false;

    // Read into copies, so that an output that cannot be read changes nothing.
    const StepResult read = GuardStep([&] {
        if (opt.bGetAnc) {
            ReadAncestors(folder / "rst", sSeqName, lNumSeq);
            return;
        }
        BasemlTreeFit readFit = fit;
        // Must be set before ReadBasemlTrees runs, which looks at it to decide whether alpha was
        // estimated. fit and sTrees are assigned after both files have been read, so a failure in
        // the second file does not leave results from the first.
        readFit.dAlpha = opt.dAlpha;
        ReadBasemlLnf(GetFileTextOrRaise(folder / "lnf"), nTree, readFit);
        std::string trees = ReadBasemlTrees(GetFileTextOrRaise(folder / "xzOut"), nTree, opt.bFixAlpha, readFit);
        fit = std::move(readFit);
        sTrees = std::move(trees);
    });
    return read == StepResult::Done;
}

EightModelFits ReadEightModelFits(const std::string& outText) {
    std::string text = outText;
    DetectLineBreak(text);
    EightModelFits fits;
    std::size_t from = 0;
    // Each model's log-likelihood is read before its parameters, and every read moves the shared
    // position on. Changing the order of kEightModelNames or of the reads would pair values with
    // the wrong model.
    for (std::size_t model = 0; model < kEightModelNames.size(); ++model) {
        fits.lnL[model] = ReadFitLnL(text, from);
        // The table holds C strings, so the name is copied into a std::string to compare its
        // characters and not its address.
        const std::string name = kEightModelNames[model];
        if (name == "GTR") {
            // The offsets are the lengths of the markers, 15 and 16, plus one for the character
            // that follows them. The rates precede the frequencies in the output and must be read
            // first.
            fits.paramText[model] = RightAligned(ValuesAfterMarker(text, from, "Rate parameters", 16, kRatesRow));
            const std::vector<std::string> freqs = ValuesAfterMarker(text, from, "Base frequencies", 17, kFrequenciesRow);
            std::copy(freqs.begin(), freqs.end(), fits.freqText.begin());
        } else if (name == "TN93") {
            fits.paramText[model] = RightAligned(ValuesBelowMarker(text, from, "Parameters (kappa)", kTwoKappasRow));
        } else if (name != "F81" && name != "JC69") {
            fits.paramText[model] = RightAligned(ValuesBelowMarker(text, from, "Parameters (kappa)", kKappaRow));
        }
    }
    return fits;
}

bool RunBasemlEightModels(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                          std::int32_t lNumSeq, std::int32_t lSeqLen, const std::string& sTree,
                          const EightModelOpt& opt, EightModelFits& fits) {
    tree::PrivateFolder folder;
    WriteInputs(folder, sSeq, sSeqName, lNumSeq, lSeqLen, 1, sTree);
    tree::BasemlCtl ctl;
    ctl.model = 7;
    ctl.kappa = opt.dKappa;
    ctl.fix_alpha = opt.bFixAlpha ? 1 : 0;
    ctl.alpha = opt.dAlpha;
    // Unlike in RunBasemlOnTrees, the lengths are at most a starting point here: 1 begins from
    // those in the tree and 0 disregards them.
    ctl.fix_blength = opt.bTreeLengths ? 1 : 0;
    tree::WriteBasemlCtl(folder / "xzCtrl", ctl);
    if (tree::BASEMLDLL(folder.path(), "xzCtrl", 2) != 0) return false;
    // This read is not wrapped in GuardStep, so unreadable output raises to the caller instead of
    // returning false. fits is assigned after all eight models have been read and is unchanged in
    // that case.
    fits = ReadEightModelFits(GetFileTextOrRaise(folder / "xzOut"));
    return true;
}

}  // namespace korvi::phylo::ml
