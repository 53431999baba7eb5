#pragma once
// Where the file dialogs open. A program started from a desktop menu has `/`
// as its working folder, and an installed program's working folder is no
// folder of the user's: no dialog opens there.

#include <string>

namespace korvi {

enum class DialogUse { Open, Save };

// The folder a file dialog opens in: the folder asked for when it is one;
// for a dialog that asks for none (or for one that is gone), the folder of
// the last file or folder chosen in a dialog of this session, else the
// user's default folder for opening or for saving (Tools > Options), else
// the home folder. A save dialog passes over the program's own data folder
// (where the samples are), which an installed program's user cannot write.
std::string DialogStartFolder(const std::string& asked, DialogUse use);

// The user chose this file or folder in a dialog: the next dialog that asks
// for no folder opens where it is. An empty choice forgets the last one.
void NoteDialogChoice(const std::string& chosen);

// The samples shipped with the program (the examples folder of the data
// folder). The first landmark dialog of a first-time user (whose settings
// this session made, and who has chosen nothing in a dialog yet) opens
// there; any other user's opens in the default folder for opening.
std::string SamplesFolder();
std::string LandmarkDialogFolder();

}  // namespace korvi
