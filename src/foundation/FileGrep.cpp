/*
 * Searches the files of one folder for a list of texts and copies or moves those that hold at
 * least one. The destination and the source folder are checked first, and a problem with either
 * ends the job with just a message. Each file is then read once, searched with its line breaks
 * turned into LF, and passed on with its bytes as read. A failure with one file is collected and
 * the next is tried, while a cancelled question ends the loop early.
 */
#include "foundation/FileGrep.h"

#include <filesystem>
#include <system_error>

#include "foundation/CatchError.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"

namespace korvi {

namespace fs = std::filesystem;

namespace {

// Every line break of the text as LF.
std::string WithLineFeeds(const std::string& text) { return ReplaceAll(ReplaceAll(text, "\r\n", "\n"), "\r", "\n"); }

// The first search string the text holds.
bool HoldsOneOf(const std::string& text, const std::vector<std::string>& strings) {
    for (const std::string& s : strings)
        if (text.find(s) != std::string::npos) return true;
    return false;
}

// Copies or moves one file holding `text`: "" when done, else why not. A
// move within one file system puts the file in place at once; a copy (and a
// move across file systems) writes it whole or not at all, so a file it was
// to replace stays as it was when the copy fails.
std::string Transfer(const fs::path& from, const fs::path& to, bool copy, const std::string& text) {
    if (!copy) {
        std::error_code renamed;
        fs::rename(from, to, renamed);
        if (!renamed) return "";
        // Only a move between file systems goes on to the write below; any other failed rename is
        // reported with the source still in place.
        if (renamed != std::errc::cross_device_link) return renamed.message();
    }
    if (const auto failed = CatchRunError([&] { ReplaceFileContent(to.string(), text); }))
        return failed->description;
    std::error_code removed;
    // The source goes only after its content stands at the destination; if removing it fails, both
    // files exist and the move is reported as failed.
    if (!copy) fs::remove(from, removed);
    return removed ? removed.message() : "";
}

enum class ReplaceAnswer { Replace, Skip, Stop };

ReplaceAnswer AskReplace(const fs::path& target) {
    switch (host().message("The file " + target.filename().string() + " already exists in " +
                               target.parent_path().string() + ".\r\nReplace it?",
                           MsgButtons::YesNoCancel, MsgIcon::Question)) {
        case MsgResult::Yes: return ReplaceAnswer::Replace;
        case MsgResult::No: return ReplaceAnswer::Skip;
        // Cancel, and any answer other than Yes or No, ends the job and replaces nothing.
        default: return ReplaceAnswer::Stop;
    }
}

}  // namespace

std::vector<std::string> SearchStringsOf(const std::string& searchText) {
    std::vector<std::string> strings;
    for (const std::string& line : SplitAt(WithLineFeeds(searchText), "\n")) {
        if (TrimBlanks(line).empty()) continue;
        // Replaced after the split, so that "^p" stays inside one search string: the line "a^pb"
        // becomes a, LF, b, and matches text whose CR LF was turned into LF. Blanks around a
        // line's text are kept and must match too.
        strings.push_back(ReplaceAll(ReplaceAll(line, "^t", "\t"), "^p", "\n"));
    }
    return strings;
}

std::string SearchPattern(const std::string& sourceFolder, const std::string& fileType) {
    const std::string type = TrimBlanks(fileType);
    return AddBackslash(sourceFolder) + (type.empty() ? "*" : "*." + type);
}

std::string DestinationProblem(const std::string& sourceFolder, const std::string& destinationFolder) {
    std::error_code ignored;
    const fs::path source = fs::weakly_canonical(sourceFolder, ignored);
    const fs::path destination = fs::weakly_canonical(destinationFolder, ignored);
    if (source == destination) return "The destination directory must differ from the source directory.";
    // A destination inside the source: its relative path does not climb out.
    const fs::path relative = destination.lexically_relative(source);
    // For the source /a/b, the destination /a/b/c gives "c" and is refused, while /a/x gives
    // "../x" and passes.
    if (!relative.empty() && *relative.begin() != "..")
        return "The destination directory must not lie inside the source directory.";
    return "";
}

GrepCopyResult GrepAndCopyFiles(const std::string& sourceFolder, const std::string& fileType,
                                const std::string& destinationFolder, const std::string& searchText, bool copy,
                                const std::function<void(long, long)>& shown) {
    GrepCopyResult result;
    const std::string problem = DestinationProblem(sourceFolder, destinationFolder);
    if (!problem.empty()) {
        result.message = problem;
        return result;
    }
    std::error_code unreadable;
    // Opened just for its error: ListDirMatches finds no names in a folder it cannot open, which
    // would look like an empty one.
    fs::directory_iterator probe(sourceFolder, unreadable);
    if (unreadable) {
        result.message = "Cannot read the directory " + sourceFolder + ": " + unreadable.message();
        return result;
    }
    const std::vector<std::string> strings = SearchStringsOf(searchText);
    std::vector<std::string> names;
    bool found = false;
    // Without a search string no name is listed, so the loop does not run and the message reports
    // 0 files.
    if (!strings.empty()) ListDirMatches(SearchPattern(sourceFolder, fileType), names, found);

    for (const std::string& name : names) {
        ++result.searched;
        const fs::path from = fs::path(sourceFolder) / name;
        std::optional<CaughtError> unread;
        const std::string text = GetFileText(from.string(), &unread);
        // A file that cannot be read is not taken for one without the text.
        if (unread) {
            result.failed.push_back(name + ": it could not be read to search it: " + unread->description);
        } else if (HoldsOneOf(WithLineFeeds(text), strings)) {
            const fs::path to = fs::path(destinationFolder) / name;
            std::error_code ignored;
            const ReplaceAnswer answer = fs::exists(to, ignored) ? AskReplace(to) : ReplaceAnswer::Replace;
            if (answer == ReplaceAnswer::Stop) {
                result.cancelled = true;
                // Leaves before `shown` is called for this file, which still counts as searched;
                // files handled earlier stay so, and the closing message counts them.
                break;
            }
            if (answer == ReplaceAnswer::Replace) {
                const std::string why = Transfer(from, to, copy, text);
                if (why.empty())
                    ++result.handled;
                else
                    result.failed.push_back(name + ": " + why);
            }
        }
        if (shown) shown(result.searched, result.handled);
    }
    result.message = std::to_string(result.handled) + " files has been " + (copy ? "copied to " : "moved to ") +
                     destinationFolder;
    if (!result.failed.empty()) {
        result.message += "\r\n\r\nThese files could not be " + std::string(copy ? "copied:" : "moved:");
        for (const std::string& f : result.failed) result.message += "\r\n" + f;
    }
    return result;
}

}  // namespace korvi
