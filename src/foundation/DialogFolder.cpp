#include "foundation/DialogFolder.h"

#include <filesystem>

#include "foundation/DataFolder.h"
#include "foundation/FileUtil.h"
#include "foundation/clsIni.h"

namespace korvi {

namespace {

// The folder of the last choice made in a dialog of this session.
std::string& LastChosenFolder() {
    static std::string folder;
    return folder;
}

// Within the program's data folder (its samples among them): the program's
// own files, installed where the user may not write.
bool InProgramsFolder(const std::string& folder) {
    std::error_code ec;
    const std::filesystem::path data = std::filesystem::weakly_canonical(DataFolder(), ec);
    const std::filesystem::path path = std::filesystem::weakly_canonical(folder, ec);
    const std::filesystem::path below = path.lexically_relative(data);
    return !below.empty() && *below.begin() != "..";
}

}  // namespace

std::string DialogStartFolder(const std::string& asked, DialogUse use) {
    const clsIni& settings = oIni();
    for (const std::string& folder : {asked, LastChosenFolder(),
                                      use == DialogUse::Open ? settings.DefaultOpenDir() : settings.DefaultSaveDir()})
        if (FolderExists(folder) && (use == DialogUse::Open || !InProgramsFolder(folder))) return folder;
    return HomeFolder();
}

void NoteDialogChoice(const std::string& chosen) {
    LastChosenFolder() = chosen.empty() || FolderExists(chosen) ? chosen
                                                                : std::filesystem::path(chosen).parent_path().string();
}

std::string SamplesFolder() { return DataFile("examples"); }

std::string LandmarkDialogFolder() {
    const bool firstTime = oIni().MadeThisSession() && LastChosenFolder().empty();
    return firstTime && FolderExists(SamplesFolder()) ? SamplesFolder() : oIni().DefaultOpenDir();
}

}  // namespace korvi
