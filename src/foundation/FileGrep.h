#pragma once
// The search-and-copy job of the file utilities: the files of a folder that
// contain one of a list of texts are copied (or moved) to another folder.
// Nothing is replaced without asking, a destination that is the source or a
// folder inside it is refused, and empty search lines match nothing.

#include <functional>
#include <string>
#include <vector>

namespace korvi {

// The search strings of a search box: one a line (CR LF, LF or CR), "^t" a
// tab and "^p" a line break (lower case only); lines that are empty or blank
// are left out.
std::vector<std::string> SearchStringsOf(const std::string& searchText);

// The file pattern: the folder, "/*." and the trimmed file type, or the
// folder and "/*" when the type is blank.
std::string SearchPattern(const std::string& sourceFolder, const std::string& fileType);

// Why a destination cannot take the found files, or "" when it can.
std::string DestinationProblem(const std::string& sourceFolder, const std::string& destinationFolder);

struct GrepCopyResult {
    long searched = 0;                 // files looked at
    long handled = 0;                  // files copied or moved
    std::vector<std::string> failed;   // names that could not be copied or moved, with the reason
    bool cancelled = false;            // the user stopped the job at a replace question
    std::string message;               // the closing message of the job
};

// Runs the job. `shown` gets the running file number and the count of
// handled files after each file. A file of the same name in the destination
// is replaced only when the user says Yes (No skips the file, Cancel ends
// the job), and then whole or not at all: a copy that fails leaves it as it
// was and is listed in `failed`. The destination is checked with DestinationProblem first; an
// unreadable source folder is reported, not searched.
GrepCopyResult GrepAndCopyFiles(const std::string& sourceFolder, const std::string& fileType,
                                const std::string& destinationFolder, const std::string& searchText, bool copy,
                                const std::function<void(long fileNumber, long handled)>& shown = {});

}  // namespace korvi
