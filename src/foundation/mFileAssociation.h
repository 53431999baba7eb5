#pragma once
// Registers the program with the desktop as the program that opens sequence
// files, the freedesktop way, per user: a shared-mime-info package defines
// the document type "KORVI Document" with one file-name pattern per
// registered extension, a desktop entry starts the program with the file
// (Exec=... %f), and the program becomes the type's default application.
// Both are written under the user's data folder ($XDG_DATA_HOME, by default
// ~/.local/share); update-mime-database and xdg-mime run through the console
// runner, and each of their results is checked.

#include <string>
#include <vector>

namespace korvi {

// The names the desktop knows the program and its documents by.
inline constexpr const char* kDocumentMimeType = "application/x-korvi-document";
inline constexpr const char* kDocumentDescription = "KORVI Document";
inline constexpr const char* kDesktopEntryName = "korvi.desktop";

// The extensions of every sequence-file format the program reads.
inline constexpr const char* kSequenceFileExtensions =
    "MEG,MEGA,IG,RST,MP,FAS,FASTA,FST,FFN,ffa,fsa,faa,PML,Nuc,PAML,ALN,CLU,GB,gbk,GCG,MSF,PHY,PHYLIP,GB,gbk,EMB,"
    "EMBL,SwProt,Str,Strider,Fit,Fitch,Zuk,Zuker,Ols,Olsen,PIR,NEX,PAUP,NEXUS,NEX,NX,NBR,NBRF,UNK,ABI,ALF,PLN,EXP,"
    "CTF,ZTR";

// Where the registration is written and which program it starts.
struct AssociationPlace {
    std::string dataHome;     // the user's data folder
    std::string programPath;  // full path of the program the desktop starts
};
// $XDG_DATA_HOME (or ~/.local/share) and the given program.
AssociationPlace UserAssociationPlace(const std::string& programPath);

// The extension as registered: blanks and leading "." removed; "" when it
// holds a character a file-name pattern cannot take (blank, "/", "*", ...).
std::string CleanExtension(const std::string& extension);

// How the desktop entry names the program: its bare name ("korvi") when the
// search path leads to this very program, else its full path in quotes.
std::string ExecProgram(const std::string& programPath);
// The desktop entry's text (Exec=<program> %f).
std::string DesktopEntryText(const std::string& programPath);

// Registers the extensions (adding to those registered before) and refreshes
// the desktop's databases. Returns the extensions that could not be
// registered (each with its "."), all of them when a refresh failed; the
// reason goes to `problem`.
std::vector<std::string> CreateFileAssociations(const std::vector<std::string>& extensions,
                                                const AssociationPlace& place, std::string& problem);

// One extension. On return the caller's extension is the registered one with
// a leading ".". False when it could not be registered, with the reason in
// `problem` when given.
bool CreateFileAssociation(std::string& extension, const AssociationPlace& place, std::string* problem = nullptr);

}  // namespace korvi
