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

}  // namespace

std::string DialogStartFolder(const std::string& asked, DialogUse use) {
    const clsIni& settings = oIni();
    for (const std::string& folder : {asked, LastChosenFolder(),
                                      use == DialogUse::Open ? settings.DefaultOpenDir() : settings.DefaultSaveDir()})
        if (FolderExists(folder)) return folder;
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
