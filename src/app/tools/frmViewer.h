#pragma once
// The file viewer: the places and folders of the machine, the files of the
// chosen folder that the viewer knows, and one file at a time shown as text
// or as a picture.

#include <QDialog>

#include <string>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QListView;
class QScrollArea;
class QTextEdit;
class QTreeView;

namespace korvi::app {

// How the viewer shows a file, from its extension.
enum class ViewerRoad { Picture, Text, Ask };
ViewerRoad ViewerRoadOf(const std::string& path);

class frmViewer : public QDialog {
    Q_OBJECT
public:
    explicit frmViewer(QWidget* parent = nullptr);

    // Shows the file: text, picture, or the question when the extension is
    // not known.
    void File1_Click(const std::string& path);
    void Drive1_Change();
    void Dir1_Change(const QString& folder);
    void FileExit_Click() { close(); }

    QComboBox* Drive1;
    QTreeView* Dir1;
    QListView* File1;
    QTextEdit* RichTextBox1;
    QLabel* Picture1;
    QScrollArea* pictureArea;

private:
    void ShowText(const std::string& path);
    void ShowPicture(const std::string& path);

    QFileSystemModel* folders_;
    QFileSystemModel* files_;
};

}  // namespace korvi::app
