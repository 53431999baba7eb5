/*
 * Registers file extensions for the program by writing two files under a data folder, a MIME
 * package and a desktop entry, and then running the desktop's own tools on them. The package
 * doubles as the record of earlier registrations: it is read back, merged with the new extensions
 * and rewritten. Files come before tools, because the tools work from what was written. The
 * single-extension function is a wrapper around the list version.
 */
#include "foundation/mFileAssociation.h"

#include <cstdlib>
#include <filesystem>
#include <set>

#include "foundation/DOSOutput.h"
#include "foundation/FileUtil.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"

namespace korvi {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPackageName = "korvi.xml";
// Shared by the writer and the reader of the package: if it changes, lines stored with the old
// text are no longer recognised and their extensions drop out of the next rewrite.
constexpr const char* kGlobStart = "    <glob weight=\"60\" pattern=\"*.";

fs::path PackagePath(const AssociationPlace& place) { return fs::path(place.dataHome) / "mime/packages" / kPackageName; }

// The extensions of the package written before (lower case, as stored).
std::set<std::string> RegisteredExtensions(const AssociationPlace& place) {
    std::set<std::string> found;
    for (const std::string& line : SplitAt(GetFileText(PackagePath(place).string()), "\n")) {
        if (line.rfind(kGlobStart, 0) != 0) continue;
        const std::string rest = line.substr(std::string(kGlobStart).size());
        // For a line ending in pattern="*.fas"/> the rest is fas"/>, and cutting at the quote
        // leaves "fas".
        found.insert(rest.substr(0, rest.find('"')));
    }
    return found;
}

// The set gives sorted, unique patterns. Extensions go in without XML escaping, which works for
// new ones because CleanExtension lets no markup character through.
std::string PackageText(const std::set<std::string>& extensions) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"" + std::string(kDocumentMimeType) + "\">\n"
                       "    <comment>" + std::string(kDocumentDescription) + "</comment>\n";
    // Patterns match without regard to case, so FAS also names .fas files.
    for (const std::string& e : extensions) text += kGlobStart + e + "\"/>\n";
    return text + "  </mime-type>\n</mime-info>\n";
}

// Text of a desktop-entry value: the escapes the format defines.
std::string QuotedArgument(const std::string& text) {
    std::string quoted = "\"";
    // Inside quotes the desktop entry escapes '"', '`', '$' and '\\' with a
    // backslash, and the value's own escaping doubles every backslash.
    for (char c : text) {
        if (c == '\\') quoted += "\\\\\\\\";
        else if (c == '"' || c == '`' || c == '$') quoted += std::string("\\\\") + c;
        else if (c == '%') quoted += "%%";
        else quoted += c;
    }
    return quoted + "\"";
}

// Changes ASCII letters only, independent of the locale.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Runs one desktop tool; the reason of a failure, or "" when it succeeded.
std::string RunTool(const std::vector<std::string>& arguments) {
    // Two kinds of failure are told apart: the command could not be carried out, or it ran and
    // reported failure, in which case the exit status and the last words of its output form the
    // reason.
    DOSOutput runner;
    std::string error, output;
    if (!runner.ExecuteCommand({arguments, "", std::chrono::seconds(60)}, error, true, output))
        return arguments[0] + ": " + error;
    if (!runner.lastRun().succeeded())
        return arguments[0] + " failed (exit status " + std::to_string(runner.lastRun().exitCode) + "): " + LastWords(output);
    return "";
}

}  // namespace

AssociationPlace UserAssociationPlace(const std::string& programPath) {
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // An empty XDG_DATA_HOME counts as unset.
    std::string dataHome = data && *data ? data : std::string(home ? home : "") + "/.local/share";
    return {dataHome, programPath};
}

std::string CleanExtension(const std::string& extension) {
    std::string e = TrimBlanks(extension);
    // A text of dots only is erased whole, since find_first_not_of then returns npos. Inner dots
    // stay: ".tar.gz" becomes "tar.gz". Case is kept here; lowering is left to
    // CreateFileAssociations.
    e.erase(0, e.find_first_not_of('.'));
    if (e.empty()) return "";
    for (char c : e) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-' || c == '+' || c == '.';
        if (!plain) return "";
    }
    return e;
}

std::string ExecProgram(const std::string& programPath) {
    // The bare name when the search path finds this very program under it.
    const std::string name = fs::path(programPath).filename().string();
    const char* path = std::getenv("PATH");
    // The error-code overloads turn an unreadable folder into "no match" instead of an exception.
    std::error_code ignored;
    for (const std::string& folder : SplitAt(path ? path : "", ":")) {
        if (folder.empty()) continue;
        const fs::path candidate = fs::path(folder) / name;
        // Having the right name is not enough; equivalent requires the same file on disk, and a
        // symbolic link to it counts. A name with other than plain characters falls back to the
        // quoted path.
        if (fs::exists(candidate, ignored) && fs::equivalent(candidate, programPath, ignored))
            return CleanExtension(name) == name ? name : QuotedArgument(programPath);  // plain characters only
    }
    return QuotedArgument(programPath);
}

// ExecProgram returns its text already escaped for this format, so it must not be escaped again.
// The launcher puts the opened file in place of %f.
std::string DesktopEntryText(const std::string& programPath) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=KORVI\n"
           "Comment=Molecular sequence and evolution workbench\n"
           "Exec=" + ExecProgram(programPath) + " %f\n"
           "Icon=korvi\n"
           "Terminal=false\n"
           "Categories=Science;Biology;\n"
           "MimeType=" + std::string(kDocumentMimeType) + ";\n";
}

std::vector<std::string> CreateFileAssociations(const std::vector<std::string>& extensions,
                                                const AssociationPlace& place, std::string& problem) {
    std::vector<std::string> failed;
    std::set<std::string> registered = RegisteredExtensions(place);
    // The set only grows below, so an unchanged size means that nothing new was added.
    const std::size_t before = registered.size();
    for (const std::string& e : extensions) {
        const std::string clean = CleanExtension(e);
        if (clean.empty()) {
            failed.push_back("." + e);
            problem = "An extension holds no letters or digits, or a character that cannot stand in a file name.";
        } else {
            registered.insert(Lower(clean));
        }
    }
    // Nothing is written when every extension was rejected; an empty list also returns here, with
    // no failures.
    if (failed.size() == extensions.size()) return failed;
    // Clears the list first, so that extensions already rejected are not named twice, and replaces
    // their reason with this one.
    auto failAll = [&](const std::string& why) {
        problem = why;
        failed.clear();
        for (const std::string& e : extensions) failed.push_back("." + e);
        return failed;
    };
    try {
        fs::create_directories(PackagePath(place).parent_path());
        fs::create_directories(fs::path(place.dataHome) / "applications");
        // The package is rewritten only for a new extension or when it is missing. The desktop
        // entry below is written each time, since the program's path may have changed.
        if (registered.size() != before || !fs::exists(PackagePath(place)))
            ReplaceFileContent(PackagePath(place).string(), PackageText(registered));
        ReplaceFileContent((fs::path(place.dataHome) / "applications" / kDesktopEntryName).string(),
                           DesktopEntryText(place.programPath));
    } catch (const std::exception& e) {
        return failAll(std::string("Cannot write the registration: ") + e.what());
    }
    // These run even if the package did not change, so a refresh that failed earlier is tried
    // again. The first failure ends the loop.
    for (const std::vector<std::string>& tool :
         {std::vector<std::string>{"update-mime-database", (fs::path(place.dataHome) / "mime").string()},
          std::vector<std::string>{"xdg-mime", "default", kDesktopEntryName, kDocumentMimeType}}) {
        const std::string why = RunTool(tool);
        if (!why.empty()) return failAll(why);
    }
    return failed;
}

bool CreateFileAssociation(std::string& extension, const AssociationPlace& place, std::string* problem) {
    const std::string typed = extension;
    const std::string clean = CleanExtension(typed);
    // The caller gets the typed case back, " .FAS" as ".FAS", while the package stores "fas". A
    // rejected extension returns as typed behind a ".".
    extension = "." + (clean.empty() ? typed : clean);
    std::string why;
    const bool done = CreateFileAssociations({typed}, place, why).empty();
    // On success this stores an empty text, clearing an older reason.
    if (problem) *problem = why;
    return done;
}

}  // namespace korvi
