#include "phylo/external/PhylipRun.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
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
    std::ifstream file(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return text;
}

}  // namespace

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
    WriteFileBytes(*folder_ / "infile",
               seqio::PhylipInterleavedText(seqs, shortNames, static_cast<long>(shortNames.size()), length,
                                            static_cast<int>(kNameWidth), changes));
}

void PhylipSession::writeIntree(const std::string& trees) { WriteFileBytes(*folder_ / "intree", trees + kCrLf); }

void PhylipSession::removeIntree() {
    std::error_code ignored;
    std::filesystem::remove(*folder_ / "intree", ignored);
}

bool PhylipSession::hasIntree() const { return FileExists(*folder_ / "intree"); }

PhylipRunResult PhylipSession::run(const std::vector<std::string>& keys) {
    const std::string keyFile = *folder_ / "keys";
    WriteFileBytes(keyFile, KeystrokeText(keys));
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
