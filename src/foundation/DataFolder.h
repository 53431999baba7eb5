#pragma once
// The folder of the files the program ships: the reference codon tables,
// the substitution matrices, the help pages and the sample files. Every
// reader of such a file finds it here, so that a program run from any build
// folder, and one installed under a prefix, reads the same files.
//
// The rule: "data" beside the program (the build puts it there), else
// "../share/korvi" from the program's folder (the installed layout), else
// the build folder's "data" compiled in (the test programs, which live one
// folder below the program).

#include <filesystem>
#include <string>
#include <vector>

namespace korvi {

// The folder by the rule for a program in `programFolder`, with
// `builtFolder` as the last resort ("" for none). When no candidate exists,
// the first one: messages then name the place where the files belong.
std::filesystem::path DataFolderFor(const std::filesystem::path& programFolder, const std::string& builtFolder);

// The folders the rule tries, in its order.
std::vector<std::filesystem::path> DataFolderCandidates(const std::filesystem::path& programFolder,
                                                        const std::string& builtFolder);

// Where a shipped file was looked for, for the message that it is missing:
// its path in the first of `folders` that exists, else the file and every
// one of the folders ("AASubMat.Bin in /opt/k/bin/data or /opt/k/share/korvi").
std::string ShippedFilePlace(const std::string& relative, const std::vector<std::filesystem::path>& folders);
// The same for this program: in the folder set by SetDataFolder, else in the
// rule's folders.
std::string ShippedFilePlace(const std::string& relative);

// The folder of this program: the one set by SetDataFolder, else the rule's.
std::string DataFolder();
// A shipped file by its path inside the folder ("EmbossCut.Bin",
// "help/index.html").
std::string DataFile(const std::string& relative);

// Points every reader at another folder ("" goes back to the rule): tests
// that bring their own tables.
void SetDataFolder(const std::string& folder);

}  // namespace korvi
