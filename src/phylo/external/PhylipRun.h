#pragma once
// One PHYLIP likelihood program (dnaml, dnamlk, proml, promlk) run around its
// work files: "infile" and "intree" are written into a private folder, the
// program reads its menu answers from a keystroke file as standard input and
// leaves "outfile" and "outtree" there. Nothing is written anywhere else, so
// no file of the user's, whatever its name, is ever touched.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/DOSOutput.h"
#include "phylo/external/OptionText.h"

namespace korvi::tree {
class PrivateFolder;
}

namespace korvi::phylo::external {

enum class PhylipProgram { DNAML, DNAMLK, ProML, ProMLK };

PhylipProgram PhylipProgramFor(bool protein, bool clock);
bool IsClockProgram(PhylipProgram program);
// "dnaml", "dnamlk", "proml" or "promlk".
std::string PhylipProgramName(PhylipProgram program);
// Where Debian's package "phylip" puts the programs, ending in "/".
const std::string& PhylipDefaultFolder();
// The program in Debian's folder, else in the folder the user chose before
// (`remembered`), else in a folder the user picks now, starting in
// `startFolder`; a folder that holds it is remembered. Nothing, after a
// message naming the folder and the package, when it is not found (the
// remembered folder is then emptied, so that the next call asks again).
std::optional<std::string> LocatePhylipProgram(PhylipProgram program, std::string& remembered,
                                               const std::string& startFolder,
                                               const std::string& standardFolder = PhylipDefaultFolder());

// The names written into "infile": at most 10 characters each, none holding
// a character that tree text reserves. Names that need neither change stay as
// they are (and `shortened` stays clear); otherwise every name is cut to 10
// characters, and a cut name equal to one before it becomes its first
// characters, "_" and a counter, checked against every name so that no two
// are the same.
struct ShortNames {
    std::vector<std::string> names;
    bool shortened = false;
};
ShortNames MakeShortNames(const std::vector<std::string>& names);

// The keystroke file's text: each line ended by CR LF, then one more CR LF.
std::string KeystrokeText(const std::vector<std::string>& lines);

// The negative log-likelihood in an outfile: the number after the first
// "Ln Likelihood" label, read whole; nothing when the text holds none.
std::optional<double> NegLnLikelihood(const std::string& outfile);

// The number of trees in a program's tree file, read whole: the text ends
// with ";", each tree balances its parentheses, has numbers for branch
// lengths (error 62 naming the line otherwise) and names every sequence of
// `names` once (any names when it is empty). Otherwise a true error naming
// the program and the file.
std::size_t RequireWholeTrees(const std::string& program, const std::string& file, const std::string& text,
                              const std::vector<std::string>& names);

// Raises a true error naming the program and the file unless its outfile
// and outtree (in `folder`) are whole: the outfile ends with a line break,
// holds a log-likelihood ("Ln Likelihood =", one number each, error 62
// naming the line otherwise) for every tree of the outtree, and after the
// last one the table of branches that names every sequence of `names`; the
// outtree ends with ";" and each of its trees balances its parentheses,
// names every sequence once and has numbers for branch lengths.
void RequireWholePhylipOutput(const std::string& program, const std::string& folder, const std::string& outfile,
                              const std::string& outtree, const std::vector<std::string>& names);

struct PhylipRunResult {
    bool ran = false;      // ran to its end with status 0 and wrote its outfile and outtree
    std::string error;     // why not
    std::string outfile;
    std::string outtree;
};

// Runs one program as DOSOutput does and tells how it ended.
using ProgramRunner = std::function<ConcurrentRun(const ConsoleCommand&)>;
// The runner's programs one at a time, their output going to its handler.
ProgramRunner RunnerOf(DOSOutput& runner);

// The private folder of a series of runs of one program, with its runner.
class PhylipSession {
public:
    PhylipSession(std::string programPath, DOSOutput& runner);
    PhylipSession(std::string programPath, ProgramRunner runner);
    ~PhylipSession();

    const std::string& program() const { return program_; }

    void writeInfile(const std::vector<std::string>& seqs, const std::vector<std::string>& shortNames,
                     std::int32_t length);
    void writeIntree(const std::string& trees);
    void removeIntree();
    bool hasIntree() const;

    // One run with these menu answers. "outfile" and "outtree" are gone again
    // afterwards, so that the next run never finds them. A run that ended
    // with status 0 and left outputs that are not whole raises the error of
    // RequireWholePhylipOutput.
    PhylipRunResult run(const std::vector<std::string>& keys);
    // The run's negative log-likelihood, +infinity when the run failed or
    // reported none: a failure can never look like the best value.
    double objective(const std::vector<std::string>& keys);

    const std::string& folder() const;

private:
    std::string program_;
    ProgramRunner runner_;
    std::unique_ptr<tree::PrivateFolder> folder_;
    std::vector<std::string> names_;  // those of the infile
};

// Long searches of many taxa run for hours; Stop ends them sooner.
constexpr std::chrono::hours kPhylipTimeLimit{24};

}  // namespace korvi::phylo::external
