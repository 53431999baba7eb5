#include "tree/build/KORVIDLL.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "foundation/DOSOutput.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "foundation/RaiseError.h"
#include "foundation/SignalCleanup.h"
#include "foundation/WinAPI.h"
#include "tree/build/Rell.h"
#include "tree/model/Phylogeny.h"
#include "tree/model/TreeText.h"

namespace korvi::tree {

namespace fs = std::filesystem;

PrivateFolder::PrivateFolder() {
    std::string pattern = GetTempDir();
    if (pattern.empty()) pattern = "/tmp/";
    pattern += "qelXXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) RaiseError(errnum::InvalidCall, "PrivateFolder");
    path_ = buffer.data();
    RemoveAtSignal(path_);
}

PrivateFolder::~PrivateFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
    ForgetAtSignal(path_);
}

const std::string& ConsenseProgramPath() {
    static const std::string path = "/usr/lib/phylip/bin/consense";
    return path;
}

namespace {

void TellConsenseFailed(const std::string& detail) {
    host().message(detail, MsgButtons::OK, MsgIcon::Exclamation, "Consensus tree");
}

// consense answers its menu from standard input; the runner gives programs
// none, so a fixed shell line feeds it the answers file of its folder.
bool RunConsense(const PrivateFolder& folder, std::int32_t outgroupOrdinal) {
    std::string answers;
    if (outgroupOrdinal > 1) answers += "O\n" + std::to_string(outgroupOrdinal) + "\n";
    answers += "Y\n";
    WriteTextFile(folder / "answers", answers);

    DOSOutput runner;
    ConsoleCommand command{{"/bin/sh", "-c", "exec \"$0\" < answers", ConsenseProgramPath()},
                           folder.path(),
                           std::chrono::minutes(10)};
    std::string error, output;
    const bool ran = runner.ExecuteCommand(command, error, true, output);
    if (ran && runner.lastRun().succeeded() && fs::exists(folder / "outtree")) return true;
    TellConsenseFailed("The consensus program " + ConsenseProgramPath() + " failed." +
                       (error.empty() ? "" : " " + error) + "\r\n" + LastWords(output));
    return false;
}

}  // namespace

void CountsToPercent(std::string& treeText, std::int32_t lNumTree) {
    const double f = lNumTree / 100.00001;
    long line = 1;
    for (std::size_t i = 0; i < treeText.size(); ++i) {
        if (treeText[i] == '\n') ++line;
        if (treeText[i] != ':') continue;
        const std::size_t j = treeText.find_first_of(",)", i);
        if (j == std::string::npos) continue;
        const std::size_t width = j - i - 1;
        const double count = RequireOutputNumber(std::string_view(treeText).substr(i + 1, width), "outtree", line);
        std::string percent = PlainNumberText(count / f).substr(0, width);
        std::replace(percent.begin(), percent.end(), ',', '.');
        treeText.replace(i + 1, percent.size(), percent);
        i = j;
    }
}

std::string ConsenseTreeFile(const std::string& sInFile, std::int32_t lOutgroupOrdinal, bool bRestoreLabels,
                             std::int32_t lNumTree, const std::vector<std::string>* vLabels,
                             std::int32_t lNumLabel) {
    if (access(ConsenseProgramPath().c_str(), X_OK) != 0) {
        TellConsenseFailed("The consensus program " + ConsenseProgramPath() +
                           " was not found. Please install the Debian package phylip.");
        return "";
    }
    PrivateFolder folder;
    fs::copy_file(sInFile, folder / "intree");
    if (!RunConsense(folder, lOutgroupOrdinal)) return "";

    // The counts are read before the lines are joined, so that a count that
    // cannot be read is named by its line.
    std::string text = GetFileText(folder / "outtree");
    CountsToPercent(text, lNumTree);
    RemoveChars(text, "\r\n");
    if (bRestoreLabels && vLabels) ReplaceIndexedLabels(*vLabels, "S", lNumLabel, text);
    return text;
}

std::int32_t GetOutgroupOrdinal(std::int32_t lOutgroup, const std::string& sTrees,
                                const std::vector<std::string>& sName, std::int32_t lNumOTU) {
    if (lOutgroup < 0 || lOutgroup >= lNumOTU || lOutgroup >= static_cast<std::int32_t>(sName.size())) return 0;
    const std::string firstTree = sTrees.substr(0, sTrees.find(';'));
    std::int32_t rank = 0, found = 0;
    RewriteTipLabels(firstTree, [&](std::string_view tip) -> std::optional<std::string> {
        ++rank;
        if (!found && tip == sName[lOutgroup]) found = rank;
        return std::nullopt;
    });
    return found;
}

void RunRell(std::int32_t /*lNumRep*/, std::span<const double> SiteLnL, std::span<const std::int32_t> SiteVal,
             std::int32_t lNumVal, std::int32_t vNumSite, std::int32_t vNumTree, std::string& sOut,
             ProgressSink* /*oProgress*/) {
    sOut.assign(20000, ' ');
    std::int32_t length = 0;
    if (rell2(10000, SiteLnL, SiteVal, lNumVal, vNumSite, vNumTree, sOut, length) != 0) sOut = "Error in rell2";
    else sOut.resize(static_cast<std::size_t>(length));
}

}  // namespace korvi::tree
