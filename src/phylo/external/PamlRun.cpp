#include "phylo/external/PamlRun.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <system_error>

#include "foundation/DOSOutput.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/StrUtil.h"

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

}  // namespace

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
