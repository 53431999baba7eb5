/*
 * Prepares and tracks one menu command's run. Drivers and answers are registered before the call
 * that brings their windows up, because that call does not return until its dialogs are dealt
 * with. OpenCaseData does this for the load; TreeFromFile and PickSequences do it for the command
 * the test starts next. OwnSettings points the settings at the run's folder while it lives, and a
 * FilesIn snapshot taken beforehand lets WrittenSince tell what the run wrote.
 */
#include "support/ui/MenuRun.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QListWidget>

#include <cstdlib>

#include "app/commands/SeqFileCommands.h"
#include "app/frmStart.h"
#include "foundation/clsIni.h"
#include "sequence/SeqBuffer.h"
#include "support/ui/WindowDriving.h"
#include "tree/view/ui/frmUserTree.h"

namespace korvi::test {

std::string MenuData(const std::string& name) { return std::string(KORVI_TEST_DATA) + "/menus/" + name; }

KindFile FileOf(Kind kind) {
    switch (kind) {
        case Kind::Coding: return {MenuData("na_coding.fas"), MenuData("na.nwk"), 2};
        case Kind::Protein: return {MenuData("na_protein.fas"), MenuData("na.nwk"), 1};
        case Kind::TRNA: return {MenuData("trna.fas"), "", 0};
        case Kind::Genome: return {MenuData("ct_60k.gb"), "", 0};
        case Kind::Dated: return {MenuData("na_dated.fas"), MenuData("na_dated.nwk"), 2};
        // Leaves the switch for the return below it, which also serves as the fallback that gives
        // every path a value.
        case Kind::Nucleotide: break;
    }
    return {MenuData("woodmouse.fas"), MenuData("woodmouse.nwk"), 0};
}

void OpenCaseData(CaseRun& run) {
    run.dog.drive("frmGetSeqType", ChooseType(run.data.seqType));
    run.ui.setDefaultOpen(run.data.file);
    if (!run.data.tree.empty())
        for (const char* title : {"tree", "Tree"}) run.ui.answerFile(title, {run.data.tree});
    run.ui.answerMessage(kIndels, MsgResult::No);
    app::FileOpenSeqFile(run.window);
    // A failed ASSERT returns from this function only, so the caller still has to check for a
    // fatal failure before it runs its command.
    ASSERT_GT(sequence::tSeq().lNumSeq, 0) << run.data.file << " was not loaded";
    ASSERT_TRUE(run.ui.problems.empty()) << run.ui.problems.front();
    if (!run.data.tree.empty()) QApplication::clipboard()->setText(QString::fromStdString(ReadWholeFile(run.data.tree)));
}

CommandWatchdog::Driver ChooseType(int seqType) {
    return [seqType](QWidget& w) {
        Click(w, QStringLiteral("Option1(%1)").arg(seqType));
        Click(w, "cmdDone");
    };
}

CommandWatchdog::Driver ExportTree(bool calibrate) {
    return [calibrate](QWidget& w) {
        // The cast is unchecked, so this driver may be registered only for frmUserTree, as
        // TreeFromFile does.
        auto& editor = static_cast<tree::frmUserTree&>(w);
        if (calibrate) editor.editor().SetCalibration(*editor.editor().MyRoot()->Children[0], 10);
        Control<QAction>(w, "FileExit")->trigger();
    };
}

void TreeFromFile(CaseRun& run, const std::string& windowClass, const QString& option, bool calibrate,
                  CommandWatchdog::Driver more) {
    // The option and the extra step are captured by copy, because the driver runs after this
    // function has returned.
    run.dog.drive(windowClass, [option, more](QWidget& w) {
        Click(w, option);
        if (more) more(w);
        CommandWatchdog::PressDefault(w);
    });
    run.dog.drive("frmUserTree", ExportTree(calibrate));
}

void MoveSequences(QWidget& window, int count) {
    auto* list = Control<QListWidget>(window, "List1");
    // QListWidget gives null for a row past its end, so the list must hold at least `count` rows.
    for (int row = 0; row < count; ++row) list->item(row)->setSelected(true);
    Click(window, "cmdShiftRight");
}

void PickSequences(CaseRun& run, const std::string& windowClass, int count, CommandWatchdog::Driver more) {
    run.dog.drive(windowClass, [count, more](QWidget& w) {
        MoveSequences(w, count);
        if (more) more(w);
        CommandWatchdog::PressDefault(w);
    });
}

OwnSettings::OwnSettings(const TempFolder& folder) {
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const char* old = std::getenv(name);
        // An unset variable is kept as nullopt, apart from one set to an empty text, so that the
        // destructor can remove it again.
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        setenv(name, folder.path().c_str(), 1);
    }
    CloseIni();
    // Fresh settings would propose the home folder, where a window that
    // writes to the folders it proposes would leave its files behind.
    oIni().setDefaultSaveDir(folder.path());
    oIni().setDefaultOpenDir(folder.path());
}

OwnSettings::~OwnSettings() {
    // The settings are closed while the variables still name the run's folder; only then are the
    // old values put back.
    CloseIni();
    for (const auto& [name, value] : saved_) value ? setenv(name, value->c_str(), 1) : unsetenv(name);
}

FolderState FilesIn(const std::filesystem::path& folder) {
    FolderState files;
    for (const auto& file : std::filesystem::recursive_directory_iterator(folder))
        if (file.is_regular_file()) files[file.path().string()] = file.last_write_time();
    return files;
}

std::vector<std::string> WrittenSince(const FolderState& before, const std::filesystem::path& folder) {
    std::vector<std::string> written;
    for (const auto& [path, when] : FilesIn(folder)) {
        const auto old = before.find(path);
        // Any change of time counts, not just a later one, so a file replaced by an older copy is
        // reported too. A file deleted since `before` is not, as only files present now are
        // walked.
        if ((old == before.end() || old->second != when) && std::filesystem::file_size(path) > 0) written.push_back(path);
    }
    return written;
}

void ClearBufferUndo() {
    using namespace sequence;
    ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
}

}  // namespace korvi::test
