#pragma once
// Files dropped on the main window: opened as File > Open files for analysis
// opens the files picked in its dialog, with the options window's questions
// and the same refusals. A drop of anything else (text, a web address) is
// refused in a sentence. The display's text never changes by a drop: drops on
// the display, on whatever covers it and on the rest of the window all come
// here.

#include <string>
#include <vector>

class QMimeData;

namespace korvi::app {

class frmStart;

// The files a drop holds, each by its full path; or none, with the sentence
// that refuses the drop.
struct DroppedFiles {
    std::vector<std::string> files;
    std::string refusal;
};
DroppedFiles FilesOfDrop(const QMimeData& data);

// Takes the window's drops from now on.
void TakeFileDrops(frmStart& window);

}  // namespace korvi::app
