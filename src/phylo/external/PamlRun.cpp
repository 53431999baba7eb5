#include "phylo/external/PamlRun.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <system_error>
#include <vector>

#include "foundation/DOSOutput.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/StrUtil.h"
#include "tree/build/BASEMLDLL.h"

namespace korvi::phylo::external {

namespace {

// codeml with many sequences and site models runs for days; Stop (Esc) ends
// a run sooner.
constexpr std::chrono::hours kPamlTimeLimit{72};

bool IsProgram(const std::string& path) { return access(path.c_str(), X_OK) == 0 && !FolderExists(path); }

std::string FirstReportLine(PamlModule module) {
    switch (module) {
        case PamlModule::Baseml: return "Running BASEML failed.";
        case PamlModule::CodonML:
        case PamlModule::AAML: return "Running CODEML failed.";
        case PamlModule::PAMP: break;
    }
    return "Running PAMP failed.";
}

// Why a started run does not count, or "" when it went through. PAML's
// programs end some failures with status 0 and an empty output file.
std::string RunFault(bool ran, const std::string& error, const DOSOutput& runner, const std::string& outFile) {
    if (!ran) return error;
    std::string fault;
    std::error_code failed;
    if (runner.lastRun().exitCode != 0)
        fault = "The program ended with status " + std::to_string(runner.lastRun().exitCode);
    else if (!FileExists(outFile) || std::filesystem::file_size(outFile, failed) == 0)
        fault = "The program wrote no output";
    else
        return "";
    const std::string said = LastWords(runner.output());
    return said.empty() ? fault : fault + ": " + said;
}

// codeml reads its amino-acid distance tables (miyata.dat, grantham.dat, ...)
// from its working folder, where the programs' own folder used to provide
// them: the working folder gets links to PAML's tables.
void LinkPamlTables(const std::string& workFolder) {
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator(PamlRateFolder(), failed)) {
        if (entry.path().extension() != ".dat") continue;
        const std::filesystem::path link = std::filesystem::path(workFolder) / entry.path().filename();
        std::error_code ignored;
        if (!std::filesystem::exists(link, ignored)) std::filesystem::create_symlink(entry.path(), link, ignored);
    }
}

// Where the parenthesis opened at `open` closes; npos when it does not.
std::size_t ClosingParenthesis(const std::string& text, std::size_t open) {
    int depth = 0;
    for (std::size_t at = open; at < text.size(); ++at) {
        if (text[at] == '(') ++depth;
        else if (text[at] == ')' && --depth == 0) return at;
    }
    return std::string::npos;
}

// The parts of a group's text split at its own commas (not those of inner groups).
std::vector<std::string> TopLevelParts(const std::string& inner) {
    std::vector<std::string> parts(1);
    int depth = 0;
    for (const char c : inner) {
        if (c == '(') ++depth;
        if (c == ')') --depth;
        if (c == ',' && depth == 0) parts.emplace_back();
        else parts.back() += c;
    }
    return parts;
}

// The group's inner text, when the part is a group with at most a length
// after it; nothing otherwise.
std::optional<std::string> PlainGroupInside(const std::string& part) {
    const std::string trimmed = TrimBlanks(part);
    if (trimmed.empty() || trimmed.front() != '(') return std::nullopt;
    const std::size_t close = ClosingParenthesis(trimmed, 0);
    if (close == std::string::npos) return std::nullopt;
    const std::string after = TrimBlanks(trimmed.substr(close + 1));
    if (!after.empty() && (after.front() != ':' || !FiniteNumber(TrimBlanks(after.substr(1)))))
        return std::nullopt;
    return trimmed.substr(1, close - 1);
}

// One tree's text (from its first parenthesis to before its ";"), with the
// root's two branches made one where that is safe.
std::string WithoutRootBranch(const std::string& tree) {
    if (tree.find_first_of("['\"") != std::string::npos) return tree;
    const std::size_t close = ClosingParenthesis(tree, 0);
    if (close == std::string::npos) return tree;
    const std::vector<std::string> parts = TopLevelParts(tree.substr(1, close - 1));
    if (parts.size() != 2) return tree;
    for (std::size_t k = 0; k < 2; ++k)
        if (const std::optional<std::string> inside = PlainGroupInside(parts[k]))
            return "(" + *inside + "," + TrimBlanks(parts[1 - k]) + ")" + tree.substr(close + 1);
    return tree;
}

}  // namespace

std::string TreesWithoutRootBranch(const std::string& treeFileText) {
    std::string text;
    std::size_t at = 0;
    while (at < treeFileText.size()) {
        const std::size_t open = treeFileText.find('(', at);
        const std::size_t end = open == std::string::npos ? open : treeFileText.find(';', open);
        if (end == std::string::npos) break;
        text += treeFileText.substr(at, open - at) + WithoutRootBranch(treeFileText.substr(open, end - open));
        at = end;
    }
    return text + treeFileText.substr(std::min(at, treeFileText.size()));
}

const std::string& PamlDefaultFolder() {
    static const std::string folder = "/usr/lib/paml/bin/";
    return folder;
}

std::string PamlProgramName(PamlModule module) {
    switch (module) {
        case PamlModule::Baseml: return "baseml";
        case PamlModule::CodonML:
        case PamlModule::AAML: return "codeml";
        case PamlModule::PAMP: break;
    }
    return "pamp";
}

std::optional<std::string> LocatePamlProgram(PamlModule module, std::string& rememberedFolder,
                                             const std::string& startFolder, const std::string& packageFolder) {
    const std::string program = PamlProgramName(module);
    if (!rememberedFolder.empty() && IsProgram(rememberedFolder + program)) return rememberedFolder;
    if (IsProgram(packageFolder + program)) return packageFolder;
    FileDialogRequest request;
    request.title = "Locate " + program;
    request.filter = "All files (*)";
    request.initialDir = startFolder;
    request.fileName = program;
    const std::optional<std::string> chosen = host().openFile(request);
    if (!chosen || chosen->empty() || !FileExists(*chosen)) return std::nullopt;
    rememberedFolder = FolderPart(*chosen);
    if (!rememberedFolder.empty() && rememberedFolder.back() != '/') rememberedFolder += '/';
    return rememberedFolder;
}

PamlRunOutcome RunPamlProgram(PamlModule module, const std::string& pamlFolder, const PamlWorkFiles& files,
                              const std::string& seqFileLabel, DOSOutput& runner) {
    std::error_code ignored;
    std::filesystem::remove(files.out, ignored);
    LinkPamlTables(FolderPart(files.ctl));
    const ConsoleCommand command{{pamlFolder + PamlProgramName(module), files.ctl}, FolderPart(files.ctl), kPamlTimeLimit};
    std::string error, unused;
    const bool ran = runner.ExecuteCommand(command, error, false, unused);
    const std::string fault = RunFault(ran, error, runner, files.out);
    if (fault.empty()) {
        PamlRunOutcome outcome{true, GetFileText(files.out)};
        // Its window shows the output as the result: only a whole one.
        if (module == PamlModule::Baseml)
            tree::RequireWholeBasemlOutput(outcome.returned, files.out,
                                           tree::BasemlTreesFitted(FolderPart(files.ctl), files.ctl));
        std::filesystem::remove(files.ctl, ignored);
        return outcome;
    }
    return {false, PamlFailureReport(module, fault, GetFileText(files.ctl), GetFileText(seqFileLabel),
                                     GetFileText(files.out))};
}

std::string PamlFailureReport(PamlModule module, const std::string& reason, const std::string& ctlText,
                              const std::string& seqText, const std::string& outText) {
    const std::string rule(70, '-');
    return FirstReportLine(module) + "\r\n" + reason + "\r\n" +
           "Attached please find the control file, the sequence file and probably wrong output:\r\n\r\n" +
           "Control file:\r\n" + rule + "\r\n" + ctlText + "\r\n" + rule + "\r\n" + "Sequence file:\r\n" + rule +
           "\r\n" + seqText + "\r\n" + rule + "\r\n" + "Output:\r\n" + rule + "\r\n" + outText;
}

}  // namespace korvi::phylo::external
