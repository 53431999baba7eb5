#pragma once
// A stand-in for an outside program that runs the real one with the same
// arguments, in the same folder, then spoils what it wrote and still ends with
// status 0: the faults of a program that half writes its output or writes
// garbage, on real output.

#include <gtest/gtest.h>

#include <string>

#include "foundation/CatchError.h"
#include "support/TempFolder.h"

namespace korvi::test {

// How the stand-in spoils an output file.
enum class Spoil {
    CutInHalf,        // its first half only
    CutInLastLine,    // the last 8 bytes gone, so that the last line ends in the middle
    GarbageAdded,     // two lines of garbage after what the program wrote
    ReplacedByGarbage // garbage in place of the whole text
};

inline constexpr Spoil kEverySpoil[] = {Spoil::CutInHalf, Spoil::CutInLastLine, Spoil::GarbageAdded,
                                        Spoil::ReplacedByGarbage};

// The shell command that spoils the file named by the shell word `file`
// ("$out", "outfile"), for the stand-in's `after` text.
std::string SpoilCommand(Spoil spoil, const std::string& file);

// The stand-in's `after` text that spoils the file named by the argument
// that follows `option` ("-out") among the program's arguments.
std::string SpoilFileAfterOption(Spoil spoil, const std::string& option);

class SpoiledProgram {
public:
    // A script named `name` in a folder of its own: it runs `realProgram`
    // with its arguments and, when that ends with status 0, the shell text
    // `after` (which sees the arguments as "$@"), and ends with status 0.
    SpoiledProgram(const std::string& name, const std::string& realProgram, const std::string& after);
    ~SpoiledProgram();
    SpoiledProgram(const SpoiledProgram&) = delete;
    SpoiledProgram& operator=(const SpoiledProgram&) = delete;

    const std::string& path() const { return path_; }
    const std::string& folder() const { return folder_.path(); }

private:
    TempFolder folder_;
    std::string path_;
};

// Success when the error is the true error (62) of a program's output that
// cannot be read: it names the program, the file (or a path ending in it)
// and says `what`.
::testing::AssertionResult IsUnreadableOutput(const CaughtError& error, const std::string& program,
                                              const std::string& file, const std::string& what);

// While it lives, the folder comes first on PATH.
class FirstOnPath {
public:
    explicit FirstOnPath(const std::string& folder);
    ~FirstOnPath();
    FirstOnPath(const FirstOnPath&) = delete;
    FirstOnPath& operator=(const FirstOnPath&) = delete;

private:
    std::string saved_;
};

}  // namespace korvi::test
