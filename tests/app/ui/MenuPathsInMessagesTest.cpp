// A message that sends the user to the main menu ("click 'Menu|Item'") names
// an item the user can reach in this build: every menu on its path shown.
// The census reads every text of the program's source that names a path
// beginning with one of the main window's menus (as its captions are
// written, or nearly: "Sequence" for "Sequences", "Seq.Analysis"), so that
// a new message, or a menu hidden, is met the day it is written. A path that
// cannot be reached is listed below with the hidden command that shows the
// message (the path becomes reachable with that command's menu), or as
// another window's menu; a listed path that has become reachable fails, and
// so does one the source no longer holds.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/frmStartMenu.h"
#include "support/SourceCensus.h"

namespace korvi::app {
namespace {

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string WithoutAmpersands(std::string caption) {
    std::erase(caption, '&');
    return caption;
}

// Letters only, in lower case: how a message may spell a menu's caption.
std::string Letters(const std::string& text) {
    std::string letters;
    for (char c : Lower(text))
        if (c >= 'a' && c <= 'z') letters += c;
    return letters;
}

// The main menu's entries by path ("Phylogenetics|View Tree Files (in NH
// format)", in lower case, without & marks): whether every entry on the
// path is shown, and the entry's control name.
struct MenuPlace {
    bool reachable;
    std::string name;
    bool submenu;
};
std::map<std::string, MenuPlace> MenuPlaces() {
    std::map<std::string, MenuPlace> places;
    std::function<void(const std::string&, bool, const std::vector<MenuEntry>&)> walk =
        [&](const std::string& above, bool shown, const std::vector<MenuEntry>& entries) {
            for (const MenuEntry& entry : entries) {
                if (entry.isSeparator()) continue;
                const std::string path = (above.empty() ? "" : above + "|") + Lower(WithoutAmpersands(entry.caption));
                places[path] = {shown && entry.shown, entry.name, !entry.items.empty()};
                walk(path, shown && entry.shown, entry.items);
            }
        };
    walk("", true, MainMenuTable());
    return places;
}

// The text of every string literal of a file as the source writes it
// (escapes kept), adjacent literals joined; comments and character literals
// are passed over.
std::vector<std::string> Literals(const std::string& code) {
    std::vector<std::string> texts;
    std::optional<std::string> joined;
    const auto flush = [&] {
        if (joined) texts.push_back(*joined);
        joined.reset();
    };
    const std::size_t n = code.size();
    for (std::size_t i = 0; i < n;) {
        const char c = code[i];
        const char next = i + 1 < n ? code[i + 1] : '\0';
        if (c == '/' && next == '/') {
            i = code.find('\n', i);
            if (i == std::string::npos) break;
        } else if (c == '/' && next == '*') {
            i = code.find("*/", i + 2);
            if (i == std::string::npos) break;
            i += 2;
        } else if (c == '\'' || c == '"') {
            std::string piece;
            for (++i; i < n && code[i] != c && code[i] != '\n'; ++i) {
                if (code[i] == '\\' && i + 1 < n) piece += code[i++];
                piece += code[i];
            }
            ++i;
            if (c == '\'') {
                flush();
                continue;
            }
            joined = joined.value_or("") + piece;
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++i;  // literals parted by white space are one
        } else {
            flush();
            ++i;
        }
    }
    flush();
    return texts;
}

// The menu paths a text names: from a main menu's caption (as the text spells
// it) just before a "|", to the text's end.
std::vector<std::string> NamedPaths(const std::string& text, const std::set<std::string>& topCaptions) {
    std::vector<std::string> named;
    for (std::size_t bar = text.find('|'); bar != std::string::npos; bar = text.find('|', bar + 1)) {
        const std::string before = Letters(text.substr(0, bar));
        for (const std::string& caption : topCaptions) {
            const std::string letters = Letters(caption);
            const std::string singular = letters.ends_with('s') ? letters.substr(0, letters.size() - 1) : letters;
            const std::size_t count = before.ends_with(letters)    ? letters.size()
                                      : before.ends_with(singular) ? singular.size()
                                                                   : 0;
            if (count == 0) continue;
            // Back over as many letters as the caption holds.
            std::size_t start = bar, seen = 0;
            while (start > 0 && seen < count) {
                const char c = text[--start];
                if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) ++seen;
            }
            named.push_back(text.substr(start));
            break;
        }
    }
    return named;
}

// Whether the path the text names is one of the menu's reachable items: the
// menu's caption as it stands, then an item's caption (a submenu's followed
// by "|" and one of its items).
bool Reachable(const std::string& text, const std::map<std::string, MenuPlace>& places) {
    std::string rest = Lower(text);
    std::string path;
    while (true) {
        // The longest caption of the menu at `path` that the text goes on with.
        std::optional<std::string> item;
        for (const auto& [full, place] : places) {
            const std::string prefix = path.empty() ? "" : path + "|";
            if (!full.starts_with(prefix) || full.find('|', prefix.size()) != std::string::npos) continue;
            const std::string caption = full.substr(prefix.size());
            if (rest.starts_with(caption) && (!item || caption.size() > item->size())) item = caption;
        }
        if (!item) return false;
        path += (path.empty() ? "" : "|") + *item;
        const MenuPlace& place = places.at(path);
        if (!place.reachable) return false;
        rest = rest.substr(item->size());
        if (!place.submenu || !rest.starts_with("|")) return !place.submenu;
        rest = rest.substr(1);
    }
}

// A path no user of this build can reach, with why the message may name it.
struct ListedPath {
    const char* file;     // below src/
    const char* written;  // the path as the message begins it
    // The hidden command (its control name) whose run shows the message, or
    // "" when the path is another window's or another program's menu.
    const char* shownBy;
};
const ListedPath kListed[] = {
    {"align/external/AlignCod2AA.cpp", "Sequences|Change Sequence Type", "AlignCod2AA"},
    {"sequence/ColoredSeqViews.cpp", "Edit|Edit Sequences", "SeqViewBuffer"},
    {"sequence/editing/SeqManipulate.cpp", "Sequences|Change seqtype", "SeqManipulate"},
    {"sequence/editing/SeqEditPanels.cpp", "Edit|Align only", ""},  // the sequence editor's own menu
    {"stats/charts/PropProfiles.cpp", "Sequence|Work on amino acid", "GraphAAProp"},
    {"stats/charts/ui/frmChart.cpp", "Edit|Paste", ""},  // the spreadsheet's menu
    {"tree/build/seq/DistRunDispatch.cpp", "Alignment|Clustal", "PhylDistAligned"},
    {"tree/view/ui/frmUserTree.cpp", "File|Export and Exit", ""},  // the user tree window's menu
    {"phylo/clock/ClockLRT.cpp", "Phylogenetics|paste tree into tree panel", "PhylMolClockLRT"},
    {"phylo/clock/ui/frmDatingLS.cpp", "File|Export/Exit", ""},     // the tree form's menu
    {"phylo/clock/ui/ClockTreeChoice.cpp", "File|Export\\\\Exit", ""},  // the tree form's menu
    {"phylo/ml/BestNucModel.cpp", "Phylogenetics|paste tree into tree panel", "PhylBestNucModel"},
    {"phylo/ml/MLUserTrees.cpp", "Phylogenetics|View tree files", "PhylFastDNAML"},
    {"phylo/external/ui/frmExternal.cpp", "File|Open file with multiple data sets", "PhyRunExternal"},
    {"phylo/external/ui/frmExternal.cpp", "Phylogenetics|Paste tree in tree display panel", "PhyRunExternal"},
    {"phylo/saturation/ui/frmSSPlot.cpp", "Sequences|Change Seq. Type", "GraphSaturation"},
    {"phylo/saturation/ui/frmSubSatur.cpp", "Seq.Analysis|Estimate proportion", "AnaSubSatQel"},
    {"seqio/buffer/GenBankDatabase.cpp", "Tools|Database utilities", "FileGB"},
    {"seqio/buffer/MultSetCommands.cpp", "File|Open standard sequence file", "FileOpenBatch"},
    {"seqio/buffer/DoSeqMult.cpp", "Sequences|View sequences", "FileOpenMultSet"},
    {"seqio/buffer/ui/frmMultFileTask.cpp", "Phylogenetics|Robinson-Foulds", "FileOpenBatch"},
    {"app/commands/SeqMakeCommands.cpp", "Sequences|Delete duplicate sequences", "SeqManipulate"},
    {"app/commands/SeqMakeCommands.cpp", "Sequences|Restore sequences", "SeqManipulate"},
    {"app/commands/analysis/LikelihoodCommands.cpp", "Sequence|Get rid of segment", "PhylMLProtML"},
    {"app/commands/analysis/LikelihoodCommands.cpp", "Sequence|Working on aa sequence", "PhylMLProtML"},
    {"app/commands/analysis/LikelihoodCommands.cpp", "Sequence|Align sequences with Clustal", "PhylBestNucModel"},
    {"app/commands/analysis/CodonSiteCommands.cpp", "File|Open standard", "AnaDiCodFreq"},
    {"app/commands/analysis/TreeViewCommands.cpp", "Alignment|Align sequences with ClustalW", "PhylWinClade"},
    {"app/commands/analysis/ClockCommands.cpp", "Sequence|Align sequences with Clustal", "PhylMolClockLRT"},
    {"app/commands/analysis/ClockCommands.cpp", "Sequence|Get rid of segment", "PhylMolClockLRT"},
    {"app/commands/analysis/TreeBuildCommands.cpp", "Phylogenetics|Paste tree into tree display panel", "PhylMPNuc"},
    {"app/commands/analysis/SaturationCommands.cpp", "Sequences|Change Seq. Type", "GraphSaturation"},
    {"app/commands/analysis/DatingCommands.cpp", "File|Read other molecular data file", "PhylDistTipDating"},
    {"app/commands/analysis/DatingCommands.cpp", "File|Open standard sequence file", "PhylDistTipDating"},
    {"app/commands/analysis/ProteinCommands.cpp", "Sequences|Work on amino acid sequences", "AnaAAFreq"},
    {"app/commands/analysis/SubstPatternCommands.cpp", "Sequence|Change Seq. Type", "AnaDijNij"},
    {"app/commands/analysis/CodDiffCommands.cpp", "Sequence|Get rid of segments", "AnaCodDiffsvCat"},
    {"analysis/structure/ui/RNAPlot.cpp", "File|Open plot", ""},  // the plot window's menu
    {"analysis/motifs/perceptron/ui/frmPerceptron.cpp", "File|Load \\r\\npreviously", ""},  // its own menu
    {"analysis/codonusage/ui/frmCodFreq.cpp", "Seq.Analysis|Codon usage", "AnaCodUsageRSCU"},
};

TEST(MenuPathsInMessages, EveryMenuPathAMessageNamesIsReachableOrListed) {
    const std::map<std::string, MenuPlace> places = MenuPlaces();
    std::set<std::string> topCaptions;
    for (const MenuEntry& menu : MainMenuTable()) topCaptions.insert(Lower(WithoutAmpersands(menu.caption)));

    std::map<std::string, std::string> files;  // below src/: the code
    test::ForEachSourceLine([&](const std::string& file, int, const std::string& line) { files[file] += line + "\n"; });
    ASSERT_GT(files.size(), 100u) << "the census found no source";

    std::set<const ListedPath*> met;
    int paths = 0;
    for (const auto& [file, code] : files)
        for (const std::string& text : Literals(code))
            for (const std::string& named : NamedPaths(text, topCaptions)) {
                ++paths;
                const std::string written = named.substr(0, 60);
                const ListedPath* listed = nullptr;
                for (const ListedPath& entry : kListed)
                    if (file == entry.file && named.starts_with(entry.written)) listed = &entry;
                const bool reachable = Reachable(named, places);
                if (reachable) {
                    EXPECT_EQ(listed, nullptr) << file << ": \"" << written << "\" is reachable now: take it off the list";
                    continue;
                }
                EXPECT_NE(listed, nullptr) << file << ": \"" << written
                                           << "\" names a menu path that no user of this build can reach";
                if (listed) met.insert(listed);
            }
    EXPECT_GT(paths, 10) << "the census found too few messages that name the menu";
    for (const ListedPath& entry : kListed) {
        EXPECT_TRUE(met.count(&entry)) << entry.file << ": \"" << entry.written << "\" is listed but not in the source";
        if (*entry.shownBy == '\0') continue;
        const auto place = std::find_if(places.begin(), places.end(),
                                        [&](const auto& p) { return p.second.name == entry.shownBy; });
        ASSERT_NE(place, places.end()) << entry.shownBy;
        EXPECT_FALSE(place->second.reachable) << entry.shownBy << " is reachable: its message must name what is";
    }
}

}  // namespace
}  // namespace korvi::app
