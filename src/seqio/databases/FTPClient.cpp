/*
 * Turns folder listings and file transfers of an FTP server into calls on a shared transfer
 * session, and server answers into clean entry names. Each change of folder goes through one
 * listing step that builds the address, fetches, parses, sorts and only then moves the current
 * folder. So the current folder and its entries change together, or not at all when the fetch
 * fails. The free functions keep no state; they check names, parse and filter listings and work
 * out the parent folder.
 */
#include "seqio/databases/FTPClient.h"

#include <algorithm>
#include <cctype>

#include "foundation/AsciiCase.h"
#include "foundation/StrUtil.h"
#include "seqio/databases/NetworkSettings.h"

namespace korvi::seqio {

namespace {

// "type=dir;modify=...; name": the entry, or empty for the folder itself,
// its parent and lines that are not facts.
std::string MLSDEntry(const std::string& line) {
    // Only the first blank separates facts from name, so a name with blanks inside stays whole.
    // The facts are lowered for the tests below; the name keeps its case.
    const auto blank = line.find(' ');
    if (blank == std::string::npos) return {};
    const std::string facts = LowerAscii(line.substr(0, blank));
    const std::string name = line.substr(blank + 1);
    if (facts.find("type=cdir") != std::string::npos || facts.find("type=pdir") != std::string::npos) return {};
    if (facts.find("type=") == std::string::npos) return {};
    return facts.find("type=dir;") != std::string::npos ? name + "/" : name;
}

// Splits off the first `count` blank-separated fields; `rest` gets the
// remainder after the blanks that follow them. False when the line is shorter.
bool TakeFields(const std::string& line, int count, std::vector<std::string>& fields, std::string& rest) {
    // Serves both listing layouts: the last column is the file name and may hold blanks, so it
    // must not be split like the others. On false, `rest` is untouched but `fields` may be partly
    // filled.
    std::size_t pos = 0;
    fields.clear();
    for (int k = 0; k < count; ++k) {
        const auto start = line.find_first_not_of(' ', pos);
        if (start == std::string::npos) return false;
        // The last field may run to the end of the line, where find gives npos; the min turns that
        // into the line's length.
        pos = std::min(line.find(' ', start), line.size());
        fields.push_back(line.substr(start, pos - start));
    }
    const auto name = line.find_first_not_of(' ', pos);
    if (name == std::string::npos) return false;
    rest = line.substr(name);
    return true;
}

// A long listing line: Unix ("drwxr-xr-x 2 u g 4096 Jan 1 12:00 name") or
// DOS ("01-31-24 10:00AM <DIR> name").
std::string LISTEntry(const std::string& line) {
    std::vector<std::string> fields;
    std::string name;
    // The DOS form is tried first because a Unix line opens with a type letter or "-", never a
    // digit. "01-31-24 10:00AM <DIR> data" gives the third field "<DIR>" and so "data/".
    if (TakeFields(line, 3, fields, name) && std::isdigit(static_cast<unsigned char>(fields[0][0])) &&
        fields[0].find('-') != std::string::npos)
        return fields[2] == "<DIR>" ? name + "/" : name;
    // Starts afresh on the same line, clearing the fields of the first try. A summary line such as
    // "total 12" has too few fields and yields nothing.
    if (!TakeFields(line, 8, fields, name)) return {};
    const char kind = fields[0][0];
    // A link is shown as "name -> target"; only the part before the arrow can be asked for. It
    // gets no "/", so it counts as a file.
    if (kind == 'l') name = name.substr(0, name.find(" -> "));
    return kind == 'd' ? name + "/" : name;
}

}  // namespace

std::string FTPNameProblem(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return "The name \"" + name + "\" is not a file name.";
    for (const char c : name) {
        if (c == '/' || c == '\\') return "The name \"" + name + "\" may not contain \"/\" or \"\\\".";
        // The cast matters: where char is signed, bytes of accented or other non-ASCII letters are
        // negative and would pass for control characters.
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            return "The name may not contain line breaks or other control characters.";
    }
    return {};
}

// urlOf puts the server name into the address without encoding it, so characters like "/" or "@",
// which would change where the host part ends, are refused here.
std::string FTPServerProblem(const std::string& server) {
    for (const char c : server) {
        const bool digit = std::isdigit(static_cast<unsigned char>(c)) != 0;
        if (!IsAsciiLetter(c) && !digit && c != '.' && c != '-' && c != ':' && c != '[' && c != ']')
            return "The server name \"" + server + "\" may hold only letters, digits, \".\", \"-\" and a \":\" "
                   "before the port.";
    }
    return {};
}

std::vector<std::string> ParseFTPListing(const std::string& answer, bool isMLSD) {
    std::vector<std::string> entries;
    for (std::string line : SplitAt(answer, "\n")) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::string entry = isMLSD ? MLSDEntry(line) : LISTEntry(line);
        if (entry.empty()) continue;
        // The "/" that marks a folder is taken off for the check only, as FTPNameProblem refuses
        // any name holding one.
        const std::string name = entry.back() == '/' ? entry.substr(0, entry.size() - 1) : entry;
        if (FTPNameProblem(name).empty()) entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<std::string> FilterFTPListing(const std::vector<std::string>& entries, const std::string& key,
                                          bool openMode) {
    std::vector<std::string> shown{"./", "../"};
    const std::string wanted = openMode ? UpperAscii(key) : key;
    for (const std::string& entry : entries) {
        if (entry.back() == '/') {
            shown.push_back(entry);
            continue;
        }
        const std::string extension = UpperAscii(TextAfterLast(entry, "."));
        // An empty string is found in every key, so without this test files lacking an extension
        // would all be listed.
        if (extension.empty()) continue;
        // With the key "PAMLPMLNUC", "a.pml" passes because "PML" is part of it, and so does
        // "a.nuc".
        if (key == "*" || wanted.find(extension) != std::string::npos) shown.push_back(entry);
    }
    return shown;
}

std::string FTPParentDir(const std::string& sCurDir) {
    if (sCurDir.size() < 3) return sCurDir;
    // The search starts before the closing "/". For "~/a/b/" it starts at index 4 and finds the
    // "/" at 3, which leaves "~/a/".
    const auto slash = sCurDir.rfind('/', sCurDir.size() - 2);
    return sCurDir.substr(0, slash + 1);
}

FTPClient::FTPClient(TransferSession& session, std::string server)
    : session_(session), server_(TrimBlanks(server)) {}

// The folder must begin with "~/", which substr(2) drops. Parts are encoded one by one so that the
// "/" between them stay separators; with no name the address ends in "/" and means the folder
// itself.
std::string FTPClient::urlOf(const std::string& folder, const std::string& name) const {
    std::string url = "ftp://" + server_ + "/";
    for (const std::string& part : SplitAt(folder.substr(2), "/")) {
        if (!part.empty()) url += PercentEncode(part) + "/";
    }
    return url + PercentEncode(name);
}

// Every listing goes through here. The session's answer limit is swapped for the listing limit
// during the fetches and put back afterwards, since the session's options also serve other
// transfers.
TransferResult FTPClient::list(const std::string& folder) {
    const std::uint64_t memoryCap = session_.options().maxAnswerBytes;
    session_.options().maxAnswerBytes = networkSettings().maxListingBytes;
    TransferResult result;
    if (!mlsdRefused_) {
        result = session_.fetch(urlOf(folder), "MLSD");
        // 500-504: the server does not know the command.
        const bool unknown = result.outcome == TransferOutcome::Failed && result.responseCode >= 500 &&
                             result.responseCode <= 504;
        // Remembered for the life of the client, so later listings go straight to the plain form.
        // Any other failure, a 550 for instance, leaves it false and is returned without a second
        // try.
        mlsdRefused_ = unknown;
    }
    const bool isMLSD = !mlsdRefused_;
    if (mlsdRefused_) result = session_.fetch(urlOf(folder));
    session_.options().maxAnswerBytes = memoryCap;
    // Entries and folder are replaced only on success; a failed cd therefore leaves the previous
    // folder and its entries in place.
    if (result.ok()) {
        entries_ = ParseFTPListing(result.body, isMLSD);
        // Folders first, then files, each in name order, whatever order the server sent.
        std::stable_sort(entries_.begin(), entries_.end(), [](const std::string& a, const std::string& b) {
            const bool folderA = a.back() == '/';
            const bool folderB = b.back() == '/';
            return folderA != folderB ? folderA : a < b;
        });
        sCurDir_ = folder;
    }
    return result;
}

TransferResult FTPClient::dir() { return list(sCurDir_); }

// The name comes without the "/" its listing entry carries: "b" in "~/a/" gives "~/a/b/", while
// "b/" would give "~/a/b//", whose parent would come out as "~/a/b/".
TransferResult FTPClient::cd(const std::string& name) { return list(sCurDir_ + name + "/"); }

TransferResult FTPClient::cdup() { return list(FTPParentDir(sCurDir_)); }

TransferResult FTPClient::get(const std::string& name, const std::string& localPath) {
    return session_.download(urlOf(sCurDir_, name), localPath);
}

// Does not refresh entries(); a file just sent shows up only after another listing.
TransferResult FTPClient::put(const std::string& localPath, const std::string& name) {
    return session_.upload(localPath, urlOf(sCurDir_, name));
}

void FTPClient::close() { session_.close(); }

}  // namespace korvi::seqio
