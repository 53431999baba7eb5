#pragma once
// Running a command of the main window's menus as a user does: the data of
// its kind opened first, settings in a folder of the run's own, the windows
// that come up worked by the CommandWatchdog, and what the run wrote found
// afterwards.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/TempFolder.h"
#include "support/ui/CommandWatchdog.h"

namespace korvi::app {
class frmStart;
}

namespace korvi::test {

// A file of tests/data/menus (its README says how each was made).
std::string MenuData(const std::string& name);

// The kinds of data a command works on, as the open road loads them.
enum class Kind { Nucleotide, Coding, Protein, TRNA, Genome, Dated };

struct KindFile {
    std::string file;
    std::string tree;  // a tree of the same names
    int seqType;       // the type window's choice: 0 non-protein, 1 amino acids, 2 protein-coding
};

KindFile FileOf(Kind kind);

// The question the likelihood and clock commands ask, answered No so that
// the analysis runs.
inline const std::string kIndels = "This function does not use information in indels";

// What a run has at hand before its command runs.
struct CaseRun {
    WatchedHost& ui;
    CommandWatchdog& dog;
    app::frmStart& window;
    const TempFolder& folder;
    KindFile data;
};

// Opens the run's data in its window as the open road loads it, with the
// answers of a user who wants the analysis: the kind's tree for every tree
// dialog (and on the clipboard), No to the indel question. Fails the test
// when the data does not load.
void OpenCaseData(CaseRun& run);

// Chooses the sequence type in the type window, then Go!.
CommandWatchdog::Driver ChooseType(int seqType);

// The tree editor hands its tree back, with a calibration of 10 on the
// root's first clade when asked.
CommandWatchdog::Driver ExportTree(bool calibrate);

// A window that takes its tree from the tree file: `option`, then what
// `more` does, then Run.
void TreeFromFile(CaseRun& run, const std::string& windowClass, const QString& option = "optUserTree",
                  bool calibrate = false, CommandWatchdog::Driver more = {});

// Chooses the first `count` sequences of the window's left-hand list and
// moves them to the right.
void MoveSequences(QWidget& window, int count);

// A window that wants `count` sequences moved to its right-hand list (and
// then whatever `more` does).
void PickSequences(CaseRun& run, const std::string& windowClass, int count, CommandWatchdog::Driver more = {});

// Settings and caches stay in the run's folder, which is also the folder the
// settings propose for saving and opening.
class OwnSettings {
public:
    explicit OwnSettings(const TempFolder& folder);
    ~OwnSettings();
    OwnSettings(const OwnSettings&) = delete;
    OwnSettings& operator=(const OwnSettings&) = delete;

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// The files under a folder and when each was last written.
using FolderState = std::map<std::string, std::filesystem::file_time_type>;

FolderState FilesIn(const std::filesystem::path& folder);

// The files written since `before`, empty ones left out.
std::vector<std::string> WrittenSince(const FolderState& before, const std::filesystem::path& folder);

// Clears the undo copies of the buffer that the run left.
void ClearBufferUndo();

}  // namespace korvi::test
