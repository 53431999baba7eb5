#include "phylo/external/PhylipRun.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <limits>
#include <set>

#include "foundation/DOSOutput.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "phylo/external/OptionText.h"
#include "phylo/external/PamlRun.h"
#include "seqio/formats/ReadSeqPhylip.h"
#include "tree/build/KORVIDLL.h"
#include "tree/model/TreeText.h"

namespace korvi::phylo::external {

namespace {

constexpr std::size_t kNameWidth = 10;

// Plain reads: sessions may run on worker threads, away from the error box.
std::string ReadAndRemove(const std::string& path) {
    std::string text = GetFileText(path);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return text;
}

// The lines of a text without their line breaks.
std::vector<std::string> OutputLines(const std::string& text) {
    std::vector<std::string> lines = SplitAt(text, "\n");
    for (std::string& line : lines)
        if (!line.empty() && line.back() == '\r') line.pop_back();
    return lines;
}

bool IsBlankLine(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

// The words of the rows of the branch table that starts after line `from`:
// the rows below its rule of dashes, up to the first blank line after them.
std::set<std::string> BranchTableWords(const std::vector<std::string>& lines, std::size_t from) {
    std::size_t at = from;
    while (at < lines.size() && TrimWhiteSpace(lines[at]).rfind("---", 0) != 0) ++at;
    for (++at; at < lines.size() && IsBlankLine(lines[at]); ++at) {
    }
    std::set<std::string> words;
    for (; at < lines.size() && !IsBlankLine(lines[at]); ++at)
        for (const std::string& word : tree::BlankSeparatedParts(lines[at])) words.insert(word);
    return words;
}

// The number of log-likelihoods in the outfile, each read whole; the
// table after the last must name every sequence.
std::size_t CheckOutfile(const std::string& program, const std::string& file, const std::string& text,
                         const std::vector<std::string>& names) {
    if (text.empty() || text.back() != '\n') RaiseUnreadableOutput(program, file, "its last line is cut short");
    const std::vector<std::string> lines = OutputLines(text);
    std::size_t count = 0, last = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t label = lines[i].find("Ln Likelihood");
        if (label == std::string::npos) continue;
        const std::size_t equals = lines[i].find('=', label);
        const std::string_view value = equals == std::string::npos ? "" : std::string_view(lines[i]).substr(equals + 1);
        ProgramOutputNumber(program, value, file, static_cast<long>(i) + 1);
        ++count;
        last = i;
    }
    if (count == 0) RaiseUnreadableOutput(program, file, "it holds no log-likelihood");
    const std::set<std::string> table = BranchTableWords(lines, last + 1);
    for (const std::string& name : names)
        if (table.count(name) == 0)
            RaiseUnreadableOutput(program, file, "the table of branches after line " + std::to_string(last + 1) +
                                                     " does not name " + name);
    return count;
}

// One tree of the outtree (without its ";"), starting at line `line`.
void CheckTree(const std::string& program, const std::string& file, const std::string& tree, long line,
               const std::vector<std::string>& names) {
    int depth = 0;
    for (std::size_t at = 0; at < tree.size(); ++at) {
        const char c = tree[at];
        if (c == '\n') ++line;
        if (c == '(') ++depth;
        if (c == ')' && --depth < 0) break;
        if (c != ':') continue;
        const std::size_t end = std::min(tree.find_first_of(",)", at), tree.size());
        ProgramOutputNumber(program, std::string_view(tree).substr(at + 1, end - at - 1), file, line);
    }
    if (depth != 0 || tree.empty() || tree.front() != '(')
        RaiseUnreadableOutput(program, file, "the tree at line " + std::to_string(line) + " is not whole");
    std::multiset<std::string> tips;
    tree::RewriteTipLabels(tree, [&](std::string_view label) -> std::optional<std::string> {
        tips.emplace(label);
        return std::nullopt;
    });
    if (!names.empty() && tips != std::multiset<std::string>(names.begin(), names.end()))
        RaiseUnreadableOutput(program, file,
                              "the tree at line " + std::to_string(line) + " does not name every sequence once");
}

}  // namespace

void RequireWholePhylipOutput(const std::string& program, const std::string& folder, const std::string& outfile,
                              const std::string& outtree, const std::vector<std::string>& names) {
    const std::string outfilePath = folder + "/outfile", outtreePath = folder + "/outtree";
    const std::size_t likelihoods = CheckOutfile(program, outfilePath, outfile, names);
    const std::size_t trees = RequireWholeTrees(program, outtreePath, outtree, names);
    if (likelihoods != trees)
        RaiseUnreadableOutput(program, outfilePath,
                              "it holds " + std::to_string(likelihoods) + " log-likelihoods for the " +
                                  std::to_string(trees) + " trees of " + outtreePath);
}

std::size_t RequireWholeTrees(const std::string& program, const std::string& file, const std::string& text,
                         const std::vector<std::string>& names) {
    const std::string trees = TrimWhiteSpace(text);
    if (trees.empty() || trees.back() != ';') RaiseUnreadableOutput(program, file, "its last tree is cut short");
    std::size_t count = 0;
    long line = 1;
    for (std::size_t start = 0, end; (end = text.find(';', start)) != std::string::npos; start = end + 1) {
        const std::string piece = text.substr(start, end - start);
        // An empty tree (";" alone) is no tree: CheckTree refuses it.
        const std::size_t first = std::min(piece.find_first_not_of(" \t\r\n"), piece.size());
        line += static_cast<long>(std::count(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(first), '\n'));
        CheckTree(program, file, TrimWhiteSpace(piece), line, names);
        line += static_cast<long>(std::count(piece.begin() + static_cast<std::ptrdiff_t>(first), piece.end(), '\n'));
        ++count;
    }
    return count;
}

PhylipProgram PhylipProgramFor(bool protein, bool clock) {
    if (protein) return clock ? PhylipProgram::ProMLK : PhylipProgram::ProML;
    return clock ? PhylipProgram::DNAMLK : PhylipProgram::DNAML;
}

bool IsClockProgram(PhylipProgram program) {
    return program == PhylipProgram::DNAMLK || program == PhylipProgram::ProMLK;
}

std::string PhylipProgramName(PhylipProgram program) {
    switch (program) {
        case PhylipProgram::DNAML: return "dnaml";
        case PhylipProgram::DNAMLK: return "dnamlk";
        case PhylipProgram::ProML: return "proml";
        case PhylipProgram::ProMLK: break;
    }
    return "promlk";
}

const std::string& PhylipDefaultFolder() {
    static const std::string folder = "/usr/lib/phylip/bin/";
    return folder;
}

std::optional<std::string> LocatePhylipProgram(PhylipProgram program, std::string& remembered,
                                               const std::string& startFolder, const std::string& standardFolder) {
    const auto in = [&](std::string folder) -> std::optional<std::string> {
        if (!folder.empty() && folder.back() != '/') folder += '/';
        const std::string path = folder + PhylipProgramName(program);
        if (!folder.empty() && access(path.c_str(), X_OK) == 0 && !FolderExists(path)) return path;
        return std::nullopt;
    };
    if (const auto path = in(standardFolder)) return path;
    if (const auto path = in(remembered)) return path;
    remembered = host().browseFolder("Phylip exe directory", startFolder).value_or("");
    if (const auto path = in(remembered)) return path;
    MessageBoxRequest box;
    box.text = "The directory: " + (remembered.empty() ? standardFolder : remembered) + " does not contain " +
               PhylipProgramName(program) + ". It comes with the Debian package \"phylip\".";
    box.icon = MsgIcon::Information;
    box.title = "Error";
    host().messageBox(box);
    remembered.clear();
    return std::nullopt;
}

ShortNames MakeShortNames(const std::vector<std::string>& names) {
    ShortNames out;
    std::vector<std::string> cut;
    for (const std::string& name : names) {
        std::string shortName = tree::NewickName(name.substr(0, kNameWidth));
        if (shortName != name) out.shortened = true;
        cut.push_back(std::move(shortName));
    }
    if (!out.shortened) {
        out.names = names;
        return out;
    }
    // A generated name must differ from every name, those still to come included.
    std::set<std::string> taken(cut.begin(), cut.end());
    std::set<std::string> given;
    for (const std::string& name : cut) {
        std::string chosen = name;
        for (int d = 1; given.count(chosen) != 0; ++d) {
            const std::string suffix = "_" + std::to_string(d);
            chosen = name.substr(0, kNameWidth - suffix.size()) + suffix;
            if (taken.count(chosen) != 0) chosen = name;  // try the next counter
        }
        given.insert(chosen);
        taken.insert(chosen);
        out.names.push_back(chosen);
    }
    return out;
}

std::string KeystrokeText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + kCrLf;
    return text + kCrLf;
}

std::optional<double> NegLnLikelihood(const std::string& outfile) {
    const std::size_t label = outfile.find("Ln Likelihood");
    if (label == std::string::npos) return std::nullopt;
    std::size_t at = label + 15;
    if (at >= outfile.size()) return std::nullopt;
    const std::size_t end = outfile.find_first_of("\r\n", at);
    std::string field = outfile.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const std::optional<double> value = FiniteNumber(TrimWhiteSpace(field));
    if (!value) return std::nullopt;
    return -*value;
}

ProgramRunner RunnerOf(DOSOutput& runner) {
    return [&runner](const ConsoleCommand& command) {
        ConcurrentRun run;
        std::string printed;
        runner.ExecuteCommand(command, run.error, false, printed);
        run.result = runner.lastRun();
        run.output = runner.output();
        return run;
    };
}

PhylipSession::PhylipSession(std::string programPath, DOSOutput& runner)
    : PhylipSession(std::move(programPath), RunnerOf(runner)) {}

PhylipSession::PhylipSession(std::string programPath, ProgramRunner runner)
    : program_(std::move(programPath)), runner_(std::move(runner)), folder_(std::make_unique<tree::PrivateFolder>()) {}

PhylipSession::~PhylipSession() = default;

const std::string& PhylipSession::folder() const { return folder_->path(); }

void PhylipSession::writeInfile(const std::vector<std::string>& seqs, const std::vector<std::string>& shortNames,
                                std::int32_t length) {
    std::string changes;
    names_ = shortNames;
    WriteFileContent(*folder_ / "infile",
               seqio::PhylipInterleavedText(seqs, shortNames, static_cast<long>(shortNames.size()), length,
                                            static_cast<int>(kNameWidth), changes));
}

void PhylipSession::writeIntree(const std::string& trees) { WriteTextFile(*folder_ / "intree", trees); }

void PhylipSession::removeIntree() {
    std::error_code ignored;
    std::filesystem::remove(*folder_ / "intree", ignored);
}

bool PhylipSession::hasIntree() const { return FileExists(*folder_ / "intree"); }

PhylipRunResult PhylipSession::run(const std::vector<std::string>& keys) {
    const std::string keyFile = *folder_ / "keys";
    WriteFileContent(keyFile, KeystrokeText(keys));
    ConsoleCommand command{{program_}, folder_->path(), kPhylipTimeLimit, keyFile};
    PhylipRunResult result;
    const ConcurrentRun run = runner_(command);
    result.outfile = ReadAndRemove(*folder_ / "outfile");
    result.outtree = ReadAndRemove(*folder_ / "outtree");
    if (run.result.end != ProgramEnd::Exited) {
        result.error = run.error;
        return result;
    }
    if (run.result.exitCode != 0)
        result.error = "The program ended with status " + std::to_string(run.result.exitCode);
    else if (result.outfile.empty())
        result.error = "The program wrote no outfile";
    else if (result.outtree.empty())
        result.error = "The program wrote no outtree";
    else {
        RequireWholePhylipOutput(std::filesystem::path(program_).filename().string(), folder_->path(), result.outfile,
                                 result.outtree, names_);
        result.ran = true;
        return result;
    }
    const std::string said = LastWords(run.output);
    if (!said.empty()) result.error += ": " + said;
    return result;
}

double PhylipSession::objective(const std::vector<std::string>& keys) {
    const PhylipRunResult result = run(keys);
    const std::optional<double> value = result.ran ? NegLnLikelihood(result.outfile) : std::nullopt;
    return value ? *value : std::numeric_limits<double>::infinity();
}

}  // namespace korvi::phylo::external
