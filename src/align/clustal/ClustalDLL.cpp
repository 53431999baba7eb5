/*
 * Runs clustalw as a child process and checks what it leaves behind. ClustalDLL is the single
 * place where the program is started; it judges the run by exit status and output file.
 * RunClustalAlignment builds a whole job around it: sequences are checked, written under
 * placeholders in a temporary folder, aligned, read back through TakeAlignmentBack and put under
 * the caller's names again. AlignQuiet does only the run and the read-back, for input files
 * already written. Trees cross the same border, with tip labels swapped to placeholders on the way
 * in and back to names on the way out.
 */
#include "align/clustal/ClustalDLL.h"

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "align/clustal/AlignedReadBack.h"
#include "foundation/DOSOutput.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/StrUtil.h"
#include "seqio/formats/ReadSeqFasta.h"
#include "seqio/formats/ReadSeqGCG.h"
#include "tree/build/KORVIDLL.h"
#include "tree/model/Phylogeny.h"
#include "tree/model/TreeText.h"

namespace korvi::align {

namespace fs = std::filesystem;

namespace {

// The key must match in upper case at the very start of a piece, and the first match wins. An
// empty result makes ClustalDLL report that no alignment was written.
std::string OutfileOf(const std::vector<std::string>& pieces) {
    static const std::string key = "/OUTFILE=";
    for (const std::string& p : pieces)
        if (p.compare(0, key.size(), key) == 0) return p.substr(key.size());
    return {};
}

// The records of the aligned file; empty when it cannot be read.
seqio::SeqRecords ReadAligned(const std::string& path, std::string& error) {
    // A failed read becomes an empty set of records, which TakeAlignmentBack refuses by its count
    // whenever sequences were expected.
    try {
        return seqio::ReadClustal(GetFileText(path), path);
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
    }
    return {};
}

// Labels are compared whole, so "S1" is not found inside "S10". Position k links the two lists, so
// `names` needs at least as many entries as `placeholders`.
std::string TreeUnderNames(const std::string& tree, const std::vector<std::string>& placeholders,
                           const std::vector<std::string>& names) {
    return tree::RewriteTipLabels(tree, [&](std::string_view label) -> std::optional<std::string> {
        for (std::size_t k = 0; k < placeholders.size(); ++k)
            if (label == placeholders[k]) return tree::NewickName(names[k]);
        return std::nullopt;
    });
}

void OfferGuideTree(const std::string& tree) {
    if (host().message("Do you wish to view the tree used for multiple alignment?", MsgButtons::YesNo,
                       MsgIcon::Information, "Info") != MsgResult::Yes)
        return;
    TreeShowRequest request;
    request.newick = tree;
    request.title = "Guide tree";
    host().showTree(request);
}

}  // namespace

// Folders are tried in PATH order and the first hit wins. Empty entries, which a shell would read
// as the current folder, are skipped, and an unset PATH finds nothing.
std::string ProgramOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::error_code ec;
    for (const std::string& folder : SplitAt(path ? path : "", ":")) {
        if (folder.empty()) continue;
        const fs::path candidate = fs::path(folder) / name;
        // A folder can also pass the X_OK test, so the regular-file test has to come with it.
        if (fs::is_regular_file(candidate, ec) && access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

std::string MissingProgramText(const std::string& program, const std::string& package) {
    return "The program " + program + " was not found. Please install the Debian package " + package + ".";
}

// "/tmp/x/qel.fas" gives "/tmp/x/qel.dnd". Four characters are cut whatever they are, so the input
// needs a three-letter extension; the size test keeps the unsigned subtraction from wrapping on
// shorter paths.
std::string GuideTreePath(const std::string& inputPath) {
    return inputPath.substr(0, inputPath.size() < 4 ? 0 : inputPath.size() - 4) + ".dnd";
}

// The program runs in a folder of its own, while the output file is removed and checked from this
// process. Paths in the pieces should therefore be absolute, or the two would mean different
// files. On success *error is left as it was.
std::int32_t ClustalDLL(const std::vector<std::string>& pieces, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::int32_t{1};
    };
    const std::string program = ProgramOnPath("clustalw");
    if (program.empty()) return fail(MissingProgramText("clustalw", "clustalw"));
    if (pieces.empty()) return fail("No input file was named.");
    // clustalw takes an argument that starts with "/" for an option, so the
    // input path is handed over under its keyword.
    ConsoleCommand command;
    command.arguments = {program, "/INFILE=" + pieces.front()};
    command.arguments.insert(command.arguments.end(), pieces.begin() + 1, pieces.end());
    // Must live until the program has ended, since this is its working folder.
    tree::PrivateFolder work;
    command.workingFolder = work.path();
    const std::string outfile = OutfileOf(pieces);
    std::error_code ec;
    // An output file left from an earlier run would otherwise pass the check below as this run's
    // result.
    if (!outfile.empty()) fs::remove(outfile, ec);
    DOSOutput runner;
    std::string why, output;
    if (!runner.ExecuteCommand(command, why, true, output)) return fail("clustalw: " + why);
    // The status is tested before the output file, so a run that failed after writing part of its
    // alignment is still refused.
    if (!runner.lastRun().succeeded())
        return fail("clustalw ended with status " + std::to_string(runner.lastRun().exitCode) + ": " +
                    LastWords(output));
    if (const std::string missing = NoAlignmentProblem(outfile, "clustalw", output); !missing.empty())
        return fail(missing);
    return 0;
}

// Each tip is looked up among the names and counted. Names must be distinct: with two sequences
// called "A", both tips "A" count for the first one, and the tree is refused.
std::optional<std::string> UserTreeWithPlaceholders(const std::string& tree, const std::vector<std::string>& names,
                                                    std::string& error) {
    const std::vector<std::string> placeholders = PlaceholderNames(names.size(), false);
    std::vector<int> uses(names.size(), 0);
    std::string stranger;
    const auto placeholder = [&](std::string_view label) -> std::optional<std::string> {
        // A label is accepted either as the plain name or in the form NewickName gives it.
        for (std::size_t k = 0; k < names.size(); ++k)
            if (label == names[k] || label == tree::NewickName(names[k])) {
                ++uses[k];
                return placeholders[k];
            }
        // Only the first unknown tip is kept for the message; the rewriting runs on to its end and
        // its result is then discarded.
        if (stranger.empty()) stranger = std::string(label);
        return std::nullopt;
    };
    const std::string rewritten = tree::RewriteTipLabels(tree, placeholder);
    if (!stranger.empty()) {
        error = "The user tree names \"" + stranger + "\", which is not a sequence in the buffer.";
        return std::nullopt;
    }
    for (std::size_t k = 0; k < names.size(); ++k)
        if (uses[k] != 1) {
            error = "The user tree " + std::string(uses[k] == 0 ? "does not name" : "names more than once") +
                    " the sequence \"" + names[k] + "\".";
            return std::nullopt;
        }
    return rewritten;
}

// The early returns rely on `outcome` starting as Refused; it changes only once clustalw has been
// tried. `names` must run parallel to `seqs`.
ClustalResult RunClustalAlignment(const ClustalRequest& request) {
    ClustalResult result;
    const std::size_t n = request.seqs.size();
    const std::vector<std::string> placeholders = PlaceholderNames(n, false);
    // `inputs` keeps the caller's own letters for the read-back, while `sent` below holds the
    // replaced ones that go into the file.
    std::vector<std::string> inputs = request.seqs;
    if (request.delGap)
        for (std::string& s : inputs) s = WithoutGaps(s);
    for (std::size_t k = 0; k < n; ++k)
        if (WithoutGaps(inputs[k]).empty()) {
            result.error = "Sequence " + std::to_string(k + 1) + " (" + request.names[k] + ") is empty.";
            return result;
        }
    std::optional<std::string> userTree;
    if (!request.userTree.empty()) {
        userTree = UserTreeWithPlaceholders(request.userTree, request.names, result.error);
        if (!userTree) return result;
    }
    const std::optional<std::vector<std::string>> sent = AlignerInputs(inputs, request.bIsAA, result.error);
    if (!sent) return result;
    tree::PrivateFolder folder;
    ClustalFiles files;
    files.input = folder / "qel.fas";
    files.output = folder / "qel.aln";
    files.inputOrder = request.keepOrder;
    const std::string guide = GuideTreePath(files.input);
    // The user's tree is written to the path where the guide tree is looked for after the run, so
    // one read below serves both cases.
    if (userTree) {
        files.userTree = guide;
        WriteTextFile(guide, *userTree);
    }
    WriteFileContent(files.input, seqio::BuildFASTAText(*sent, placeholders, static_cast<long>(n), !request.bIsAA));
    if (ClustalDLL(ClustalArguments(request.choices, files), &result.error) != 0) {
        result.outcome = ClustalOutcome::LibraryFailed;
        return result;
    }
    // The tree has to be read now, because the folder and its files go when this function returns.
    if (fs::exists(guide)) result.guideTree = TreeUnderNames(tree::ReadTreeFile(guide), placeholders, request.names);
    // A tree the user supplied is not offered for viewing, nor is one for just two sequences.
    if (!userTree && n > 2 && !result.guideTree.empty()) OfferGuideTree(result.guideTree);
    AlignedBack back;
    const seqio::SeqRecords records = ReadAligned(files.output, result.error);
    // Passing `inputs` rather than `sent` brings "?", "*" and lower case back into the aligned
    // rows.
    if (!TakeAlignmentBack(records, placeholders, inputs, request.bIsAA, back, result.error)) {
        result.outcome = ClustalOutcome::ReadFailed;
        return result;
    }
    for (std::size_t j = 0; j < n; ++j) {
        // `aligned` is indexed by input, `order` by output record. If clustalw returns S2, S0, S1,
        // `order` is 2, 0, 1 and the first row delivered is that of input 2, with its name.
        const std::size_t k = request.keepOrder ? j : back.order[j];
        result.seqs.push_back(back.aligned[k]);
        result.names.push_back(request.names[k]);
    }
    // The first row can speak for all, since TakeAlignmentBack refuses rows of different lengths.
    result.length = static_cast<std::int32_t>(result.seqs.front().size());
    result.outcome = ClustalOutcome::Aligned;
    return result;
}

// Here `sName` plays the part of the placeholders: each name must come back from the aligned file
// exactly as given, and no two may be equal.
bool AlignQuiet(std::vector<std::string>& sSeq, const std::vector<std::string>& sName, std::int32_t& lOutSeqLen,
                const std::vector<std::string>& pieces, const std::string& alignedFile, bool aminoAcids,
                std::string& sErr) {
    std::string why;
    if (ClustalDLL(pieces, &why) != 0) {
        sErr = "Error in ClustalDLL within AlignQuiet" + (why.empty() ? std::string() : "\r\n" + why);
        return false;
    }
    AlignedBack back;
    const seqio::SeqRecords records = ReadAligned(alignedFile, why);
    if (!TakeAlignmentBack(records, sName, sSeq, aminoAcids, back, why)) {
        sErr = "Error reading aligned file: " + alignedFile + "\r\n" + why;
        return false;
    }
    // `aligned` is already in input order whatever order the file used, so `sName` still fits the
    // rows. Earlier returns leave `sSeq` and `lOutSeqLen` alone.
    sSeq = std::move(back.aligned);
    lOutSeqLen = static_cast<std::int32_t>(sSeq.empty() ? 0 : sSeq.front().size());
    return true;
}

}  // namespace korvi::align
