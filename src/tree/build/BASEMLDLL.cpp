#include "tree/build/BASEMLDLL.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "foundation/DOSOutput.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "foundation/WorkerLease.h"

namespace korvi::tree {

namespace fs = std::filesystem;

namespace {

// Large data sets under GTR with gamma rates take hours; a run that goes past
// this is taken as hung.
constexpr std::chrono::hours kBasemlTimeLimit{12};

// baseml's default name when the control file names no output file.
constexpr const char* kDefaultOutfile = "mlb";

// The eight fits of mode 2, in the order their outputs are joined.
constexpr std::int32_t kEightModels[] = {7, 6, 5, 4, 3, 2, 1, 0};

void TellBasemlFailed(const std::string& text) {
    host().message(text, MsgButtons::OK, MsgIcon::Exclamation, "baseml");
}

std::string KeyLine(const char* key, const std::string& value) { return std::string(key) + value + "\r\n"; }

std::string Decimal(std::int32_t value) { return std::to_string(value); }

// A control-file line's key, and its value without a trailing comment ("*").
struct CtlEntry {
    std::string key;
    std::string value;
};

CtlEntry ReadCtlEntry(const std::string& line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) return {};
    const std::string value = line.substr(equals + 1);
    return {TrimWhiteSpace(line.substr(0, equals)), TrimWhiteSpace(value.substr(0, value.find('*')))};
}

// A missing input is left for baseml to report.
void LinkOrCopy(const std::string& from, const std::string& to) {
    std::error_code failed;
    if (!fs::exists(from, failed)) return;
    fs::create_hard_link(from, to, failed);
    if (failed) fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

std::string InFolder(const std::string& folder, const std::string& path) {
    return !path.empty() && path.front() == '/' ? path : folder + "/" + path;
}

// The control file of one run in a sub-folder: the keys of `replaced` get
// their new values and the output goes to the sub-folder. Input files named
// relative to the caller's folder are linked into the sub-folder under the
// same names (unless replaced), so that each output reads as a run in the
// caller's folder would.
std::string SubFolderCtl(const std::vector<std::string>& lines,
                         const std::vector<std::pair<std::string, std::string>>& replaced, const std::string& folder,
                         const std::string& sub) {
    std::string text;
    std::vector<bool> written(replaced.size(), false);
    for (const auto& line : lines) {
        const CtlEntry entry = ReadCtlEntry(line);
        const auto hit = std::find_if(replaced.begin(), replaced.end(),
                                      [&](const auto& r) { return r.first == entry.key; });
        if (hit != replaced.end()) {
            text += entry.key + " = " + hit->second + "\r\n";
            written[static_cast<std::size_t>(hit - replaced.begin())] = true;
        } else if (entry.key == "outfile") {
            continue;
        } else if ((entry.key == "seqfile" || entry.key == "treefile") && !entry.value.empty() &&
                   entry.value.front() != '/') {
            if (entry.value.find('/') == std::string::npos) {
                LinkOrCopy(folder + "/" + entry.value, sub + "/" + entry.value);
                text += line + "\r\n";
            } else {
                text += entry.key + " = ../" + entry.value + "\r\n";
            }
        } else {
            text += line + "\r\n";
        }
    }
    for (std::size_t k = 0; k < replaced.size(); ++k)
        if (!written[k]) text += replaced[k].first + " = " + replaced[k].second + "\r\n";
    return text + KeyLine("      outfile = ", kDefaultOutfile);
}

// Why a run does not count, or "" when it ended with status 0 and left its output.
std::string RunFault(const ConcurrentRun& run, const std::string& outfile) {
    std::string fault;
    if (!run.error.empty()) fault = run.error;
    else if (!run.result.succeeded()) fault = "it ended with status " + std::to_string(run.result.exitCode);
    else if (!FileExists(outfile) || fs::file_size(outfile) == 0) fault = "it wrote no output file " + outfile;
    else return "";
    std::string text = "The program " + BasemlProgramPath() + " failed: " + fault + ".";
    const std::string said = TrimWhiteSpace(run.output);
    if (!said.empty()) text += "\r\n\r\n" + said.substr(said.size() - std::min<std::size_t>(said.size(), 2000));
    return text;
}

// The line every output of baseml starts its report with.
constexpr const char* kBasemlHeading = "BASEML (in paml version";

// The word after a log-likelihood label ("lnL(ntime:  9  np: 10):  -1503.8",
// "... lnL:  -1503.8" or "lnL = -1503.8"), "" when none follows; nothing on a
// line without the label.
std::optional<std::string> LikelihoodField(const std::string& line) {
    const std::size_t label = line.find("lnL");
    if (label == std::string::npos) return std::nullopt;
    std::size_t from = label + 3;
    if (from < line.size() && line[from] == '(') from = line.find(')', from);
    const std::size_t mark = from == std::string::npos ? from : line.find_first_of(":=", from);
    if (mark == std::string::npos) return std::string();
    const std::size_t start = line.find_first_not_of(" \t", mark + 1);
    if (start == std::string::npos) return std::string();
    return line.substr(start, line.find_first_of(" \t\r", start) - start);
}

// The first line of a tree with branch lengths.
bool StartsTreeWithLengths(const std::string& line) {
    const std::size_t open = line.find_first_not_of(" \t");
    return open != std::string::npos && line[open] == '(' && line.find(':') != std::string::npos;
}

bool EndsTree(const std::string& line) {
    const std::string part = TrimWhiteSpace(line);
    return !part.empty() && part.back() == ';';
}

ConsoleCommand BasemlCommand(const std::string& folder, const std::string& controlFile) {
    return ConsoleCommand{{BasemlProgramPath(), controlFile}, folder, kBasemlTimeLimit};
}

std::vector<std::string> CtlLines(const std::string& path) {
    std::string text = GetFileTextOrRaise(path);
    const std::string lineBreak = DetectLineBreak(text);
    return SplitAt(text, lineBreak.empty() ? "\n" : lineBreak);
}

std::string OutfileOf(const std::string& folder, const std::vector<std::string>& lines) {
    std::string name = kDefaultOutfile;
    for (const auto& line : lines) {
        const CtlEntry entry = ReadCtlEntry(line);
        if (entry.key == "outfile" && !entry.value.empty()) name = entry.value;
    }
    return InFolder(folder, name);
}

// The number of taxa and of trees on the first line of the control file's
// tree file; nothing when there is no such line.
std::optional<std::pair<double, double>> TreeFileCounts(const std::string& folder,
                                                        const std::vector<std::string>& lines) {
    for (const auto& line : lines) {
        const CtlEntry entry = ReadCtlEntry(line);
        if (entry.key != "treefile" || entry.value.empty()) continue;
        std::string text = GetFileText(InFolder(folder, entry.value));
        const std::vector<std::string> words = SplitAt(TrimWhiteSpace(text.substr(0, text.find_first_of("\r\n"))), " ");
        if (words.size() < 2) return std::nullopt;
        const std::optional<double> taxa = FiniteNumber(words.front()), trees = FiniteNumber(words.back());
        if (!taxa || !trees || *taxa < 1 || *trees < 1) return std::nullopt;
        return std::make_pair(*taxa, *trees);
    }
    return std::nullopt;
}

// The trees a run fits, each a piece of its output: those of the tree file
// with runmode 0; 0 (unknown) for a tree search or a tree file without its
// counts line.
std::int32_t TreesFitted(const std::string& folder, const std::vector<std::string>& lines) {
    for (const auto& line : lines)
        if (const CtlEntry entry = ReadCtlEntry(line); entry.key == "runmode" && entry.value != "0") return 0;
    const auto counts = TreeFileCounts(folder, lines);
    return counts && counts->second <= INT32_MAX ? static_cast<std::int32_t>(counts->second) : 0;
}

// baseml seeds its generator from the clock and draws its starting values
// from it, so two runs on the same data end at optima a little apart, now and
// then at different local optima. A file of starting values, which baseml
// reads on for tree after tree, takes the draw away: the same data give the
// same fit. One value for every parameter serves whatever the number and
// order of each tree's parameters (branch lengths, rates, the gamma shape).
void WriteSteadyStart(const std::string& folder, const std::vector<std::string>& lines) {
    const std::string path = folder + "/in.baseml";
    if (FileExists(path)) return;
    const auto counts = TreeFileCounts(folder, lines);
    if (!counts) return;
    const double values = counts->second * (2.0 * counts->first + 16.0);
    std::string text;
    for (double k = 0; k < values; ++k) text += "0.1\n";
    WriteTextFile(path, text);
}

std::int32_t RunOnTrees(const std::string& folder, const std::string& controlFile) {
    const std::vector<std::string> lines = CtlLines(InFolder(folder, controlFile));
    WriteSteadyStart(folder, lines);
    const std::string outfile = OutfileOf(folder, lines);
    std::error_code ignored;
    fs::remove(outfile, ignored);  // an earlier output must never pass for this run's
    const auto runs = ExecuteConcurrently({BasemlCommand(folder, controlFile)}, 1);
    const std::string fault = RunFault(runs.front(), outfile);
    if (!fault.empty()) {
        TellBasemlFailed(fault);
        return 2;
    }
    RequireWholeBasemlOutput(GetFileTextOrRaise(outfile), outfile, TreesFitted(folder, lines));
    return 0;
}

// Runs the commands of the sub-folders, as many at once as the lease allows,
// joins their outputs in order into `outfile` and removes the sub-folders.
std::int32_t RunSubFolders(const std::vector<ConsoleCommand>& commands, const std::vector<std::string>& subFolders,
                           const std::string& outfile, std::int32_t treesEach) {
    struct RemoveSubFolders {
        const std::vector<std::string>& folders;
        ~RemoveSubFolders() {
            std::error_code ignored;
            for (const auto& sub : folders) fs::remove_all(sub, ignored);
        }
    } cleanUp{subFolders};

    const auto leased = static_cast<std::size_t>(LeasedThreads());
    const auto runs = ExecuteConcurrently(commands, std::min(leased, commands.size()));
    std::string joined;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::string output = subFolders[i] + "/" + kDefaultOutfile;
        const std::string fault = RunFault(runs[i], output);
        if (!fault.empty()) {
            TellBasemlFailed(fault);
            return 2;
        }
        const std::string text = GetFileTextOrRaise(output);
        RequireWholeBasemlOutput(text, output, treesEach);
        joined += text;
    }
    ReplaceFileContent(outfile, joined);
    return 0;
}

std::string FreshSubFolder(const std::string& folder, const std::string& name) {
    const std::string sub = folder + "/" + name;
    std::error_code ignored;
    fs::remove_all(sub, ignored);
    fs::create_directory(sub);
    return sub;
}

std::int32_t RunEightModels(const std::string& folder, const std::string& controlFile) {
    const std::vector<std::string> lines = CtlLines(InFolder(folder, controlFile));
    const std::string outfile = OutfileOf(folder, lines);
    std::error_code ignored;
    fs::remove(outfile, ignored);
    std::vector<ConsoleCommand> commands;
    std::vector<std::string> subFolders;
    for (const std::int32_t model : kEightModels) {
        const std::string sub = FreshSubFolder(folder, "model" + Decimal(model));
        WriteTextFile(sub + "/baseml.ctl", SubFolderCtl(lines, {{"model", Decimal(model)}}, folder, sub));
        commands.push_back(BasemlCommand(sub, "baseml.ctl"));
        subFolders.push_back(sub);
    }
    return RunSubFolders(commands, subFolders, outfile, TreesFitted(folder, lines));
}

// The sequence count of the tree file's "n 2" line, then its two trees,
// each ending in ";".
std::vector<std::string> TwoTrees(const std::string& treeFile) {
    std::string text = GetFileTextOrRaise(treeFile);
    const std::size_t lineEnd = std::min(text.find('\n'), text.size());
    const std::vector<std::string> header = SplitAt(TrimWhiteSpace(text.substr(0, lineEnd)), " ");
    text = text.substr(lineEnd);
    std::vector<std::string> trees{header.empty() ? std::string("0") : header.front()};
    for (std::size_t start = 0, end; (end = text.find(';', start)) != std::string::npos; start = end + 1) {
        const std::string tree = TrimWhiteSpace(text.substr(start, end + 1 - start));
        if (tree.size() > 1) trees.push_back(tree);
    }
    return trees;
}

// The clock test: the first tree without a clock, the second (rooted) with
// one, each in its own run; the outputs joined in that order.
std::int32_t RunClockPair(const std::string& folder, const std::string& controlFile) {
    const std::vector<std::string> lines = CtlLines(InFolder(folder, controlFile));
    const std::string outfile = OutfileOf(folder, lines);
    std::string treeFile = "xzTree";
    for (const auto& line : lines)
        if (const CtlEntry entry = ReadCtlEntry(line); entry.key == "treefile" && !entry.value.empty())
            treeFile = entry.value;
    const std::string treePath = InFolder(folder, treeFile);
    const std::vector<std::string> trees = FileExists(treePath) ? TwoTrees(treePath) : std::vector<std::string>{};
    if (trees.size() != 3) {
        TellBasemlFailed("The clock test needs two trees in " + treeFile + ", the unrooted and the rooted one.");
        return 4;
    }
    std::error_code ignored;
    fs::remove(outfile, ignored);
    std::vector<ConsoleCommand> commands;
    std::vector<std::string> subFolders;
    for (int clock = 0; clock < 2; ++clock) {
        const std::string sub = FreshSubFolder(folder, "clock" + Decimal(clock));
        WriteTextFile(sub + "/clocktree", trees[0] + " 1\r\n" + trees[static_cast<std::size_t>(clock) + 1] + "\r\n");
        WriteTextFile(sub + "/baseml.ctl",
                      SubFolderCtl(lines, {{"clock", Decimal(clock)}, {"treefile", "clocktree"}}, folder, sub));
        commands.push_back(BasemlCommand(sub, "baseml.ctl"));
        subFolders.push_back(sub);
    }
    return RunSubFolders(commands, subFolders, outfile, 1);
}

}  // namespace

std::string BasemlCtlText(const BasemlCtl& ctl) {
    std::string text;
    text += KeyLine("      seqfile = ", ctl.seqfile);
    text += KeyLine("      outfile = ", ctl.outfile);
    if (ctl.runmode == 0) text += KeyLine("     treefile = ", ctl.treefile);
    text += KeyLine("        noisy = ", Decimal(ctl.noisy));
    text += KeyLine("      verbose = ", Decimal(ctl.verbose));
    text += KeyLine("      runmode = ", Decimal(ctl.runmode));
    text += KeyLine("        model = ", Decimal(ctl.model));
    text += KeyLine("        Mgene = ", Decimal(ctl.Mgene));
    text += KeyLine("        clock = ", Decimal(ctl.clock));
    text += KeyLine("    fix_kappa = ", Decimal(ctl.fix_kappa));
    text += KeyLine("        kappa = ", PlainNumberText(ctl.kappa));
    text += KeyLine("    fix_alpha = ", Decimal(ctl.fix_alpha));
    text += KeyLine("        alpha = ", PlainNumberText(ctl.alpha));
    text += KeyLine("       Malpha = ", Decimal(ctl.Malpha));
    text += KeyLine("        ncatG = ", Decimal(ctl.ncatG));
    text += KeyLine("        nparK = ", Decimal(ctl.nparK));
    text += KeyLine("        nhomo = ", Decimal(ctl.nhomo));
    text += KeyLine("        getSE = ", Decimal(ctl.getSE));
    text += KeyLine(" RateAncestor = ", Decimal(ctl.RateAncestor));
    text += "   Small_Diff = 0.0000007\r\n";
    text += KeyLine("    cleandata = ", Decimal(ctl.cleandata));
    text += KeyLine("  fix_blength = ", Decimal(ctl.fix_blength));
    text += KeyLine("       method = ", Decimal(ctl.method));
    return text;
}

void WriteBasemlCtl(const std::string& path, const BasemlCtl& ctl) { WriteTextFile(path, BasemlCtlText(ctl)); }

std::string& BasemlProgramPath() {
    static std::string path = "/usr/lib/paml/bin/baseml";
    return path;
}

void RequireWholeBasemlOutput(const std::string& text, const std::string& file, std::int32_t trees) {
    if (text.empty() || text.back() != '\n') RaiseUnreadableOutput("baseml", file, "its last line is cut short");
    const std::vector<std::string> lines = SplitAt(text, "\n");
    if (text.find(kBasemlHeading) == std::string::npos)
        RaiseUnreadableOutput("baseml", file, "it does not hold baseml's heading");
    std::int32_t pieces = 0;
    // Within a "TREE #" piece: its log-likelihood seen, then its tree with lengths.
    bool inPiece = false, pieceLikelihood = false, pieceLengths = false, inTree = false;
    const auto endPiece = [&](std::size_t line) {
        if (inPiece && !pieceLengths)
            RaiseUnreadableOutput("baseml", file,
                                  "the tree that ends at line " + std::to_string(line) +
                                      " lacks its log-likelihood or its branch lengths");
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const long number = static_cast<long>(i) + 1;
        if (line.rfind("TREE #", 0) == 0) {
            endPiece(i);
            ++pieces;
            inPiece = true;
            pieceLikelihood = pieceLengths = false;
        } else if (const std::optional<std::string> value = LikelihoodField(line)) {
            if (value->empty())
                RaiseUnreadableOutput("baseml", file, "line " + std::to_string(number) + " holds no log-likelihood");
            ProgramOutputNumber("baseml", *value, file, number);
            pieceLikelihood = inPiece;
        } else if (inTree || StartsTreeWithLengths(line)) {
            inTree = !EndsTree(line);
            pieceLengths = pieceLengths || (pieceLikelihood && !inTree);
        }
    }
    endPiece(lines.size());
    if (trees > 0 && pieces != trees)
        RaiseUnreadableOutput("baseml", file,
                              "it holds " + std::to_string(pieces) + " of the " + std::to_string(trees) + " trees");
}

std::int32_t BasemlTreesFitted(const std::string& folder, const std::string& controlFile) {
    return TreesFitted(folder, CtlLines(InFolder(folder, controlFile)));
}

std::int32_t BASEMLDLL(const std::string& folder, const std::string& controlFile, std::int32_t mode) {
    if (access(BasemlProgramPath().c_str(), X_OK) != 0) {
        TellBasemlFailed("The program " + BasemlProgramPath() +
                         " was not found. Please install the Debian package paml.");
        return 1;
    }
    switch (mode) {
        case 0: return RunOnTrees(folder, controlFile);
        case 1: return RunClockPair(folder, controlFile);
        case 2: return RunEightModels(folder, controlFile);
        default:
            TellBasemlFailed("There is no baseml run of mode " + Decimal(mode) + ".");
            return 3;
    }
}

}  // namespace korvi::tree
