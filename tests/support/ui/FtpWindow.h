#pragma once
// Working the FTP window by its controls: the file type list and the folder
// list, as a user picks them.

#include <string>
#include <vector>

class QWidget;

namespace korvi::test {

// Chooses the file type at `index` of the type list.
void ChooseFtpFileType(QWidget& ftp, int index);
// Clicks the item of the folder list that reads `text`, which must be there once.
void ClickFtpItem(QWidget& ftp, const std::string& text);
// The items of the folder list, top to bottom.
std::vector<std::string> FtpItems(QWidget& ftp);

}  // namespace korvi::test
