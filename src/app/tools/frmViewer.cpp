/*
 * Builds a dialog that browses folders and shows one file at a time, as text or as a picture. A
 * place picked in Drive1 or a folder picked in Dir1 ends in Dir1_Change, which points the file
 * list at that folder. A click in the list goes to File1_Click, which takes the way of showing
 * from ViewerRoadOf and hands the path to ShowText or ShowPicture. The text box and the picture
 * area share one place in the layout, so these two methods hide the other's widget before showing
 * their own.
 */
#include "app/tools/frmViewer.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QScrollArea>
#include <QStorageInfo>
#include <QTextEdit>
#include <QTreeView>
#include <QVBoxLayout>

#include <sstream>

#include "app/LargeTextView.h"
#include "foundation/DialogFolder.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/QtText.h"
#include "foundation/ui/WinAPI.h"

namespace korvi::app {

namespace {

// Decides which files the list shows; the constructor splits it at the semicolons. The match
// ignores case because the model's filter is set without QDir::CaseSensitive, so *.JPG also lists
// a.jpg. An extension that is here but in neither list below, such as TIF or dnd, is listed and
// then leads to the question in File1_Click.
const char* const kPattern =
    "*.WMF;*.EMF;*.JPG;*.JPEG;*.GIF;*.BMP;*.ICO;*.TIF;*.TXT;*.TEXT;*.FRM;*.RTF;*.LST;*.OUT;*.MEG;*.PML;*.NUC;*.IG;"
    "*.GB;*.GBK;*.ALN;*.FAS;*.FFN;*.FAA;*.FRN;*.GCG;*.MSF;*.RST;*.PHY;*.FRE;*.INI;*.BAS;*.BAT;*.dnd;*.nhm;*.introns";
// Entries are upper case and parted by blanks, because InList compares them with what
// UpperExtension returns.
const char* const kPictureList = "WMF EMF JPG JPEG GIF BMP ICO";
const char* const kTextList = "TXT TEXT FRM RTF LST OUT MEG PML NUC IG GB GBK ALN FAS FFN FRN FAA GCG MSF RST PHY FRE INI "
                              "BAS BAT INTRONS";

// A whole entry of a blank-separated list: "MF" is not in "WMF", and a file
// without extension is in neither list.
bool InList(const std::string& list, const std::string& extension) {
    if (extension.empty()) return false;
    std::istringstream words(list);
    for (std::string word; words >> word;)
        if (word == extension) return true;
    return false;
}

std::string UpperExtension(const std::string& path) {
    // The folder part is cut off first, so a dot in a folder name is not taken for an extension:
    // /run.1/readme gives an empty text, /run.1/a.tar.gz gives GZ. Without a slash, npos + 1 wraps
    // to 0 and the whole path is the name.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? "" : UpperAscii(name.substr(dot + 1));
}

}  // namespace

ViewerRoad ViewerRoadOf(const std::string& path) {
    const std::string ext = UpperExtension(path);
    if (InList(kPictureList, ext)) return ViewerRoad::Picture;
    if (InList(kTextList, ext)) return ViewerRoad::Text;
    return ViewerRoad::Ask;
}

frmViewer::frmViewer(QWidget* parent) : QDialog(parent) {
    setObjectName("frmViewer");
    setWindowTitle("File Viewer");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    resize(TwipsToPixelsX(this, 10635), TwipsToPixelsY(this, 7050));
    setMinimumSize(TwipsToPixelsX(this, 5000), TwipsToPixelsY(this, 5000));

    auto* menuBar = new QMenuBar(this);
    QMenu* fileMenu = menuBar->addMenu("File");
    fileMenu->setObjectName("File");
    QAction* exitItem = fileMenu->addAction("Exit");
    exitItem->setObjectName("FileExit");
    connect(exitItem, &QAction::triggered, this, [this] { FileExit_Click(); });

    Drive1 = new QComboBox(this);
    Drive1->setObjectName("Drive1");
    // Home and root come first, and a volume is added only if its path is not in the list yet, so
    // the root volume appears once. The box is filled before its signal is connected below, so the
    // first entry becoming current does not call Drive1_Change.
    QStringList places{QDir::homePath(), QDir::rootPath()};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady() && !places.contains(volume.rootPath())) places << volume.rootPath();
    Drive1->addItems(places);

    folders_ = new QFileSystemModel(this);
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    folders_->setRootPath(QDir::rootPath());
    Dir1 = new QTreeView(this);
    Dir1->setObjectName("Dir1");
    Dir1->setModel(folders_);
    for (int column = 1; column < folders_->columnCount(); ++column) Dir1->hideColumn(column);
    Dir1->setHeaderHidden(true);

    files_ = new QFileSystemModel(this);
    files_->setFilter(QDir::Files | QDir::NoDotAndDotDot);
    files_->setNameFilters(QString(kPattern).split(';'));
    // Files that fail the name filters are left out; by default the model would show them greyed.
    files_->setNameFilterDisables(false);
    File1 = new QListView(this);
    File1->setObjectName("File1");
    File1->setModel(files_);

    RichTextBox1 = new QTextEdit(this);
    RichTextBox1->setObjectName("RichTextBox1");
    RichTextBox1->setReadOnly(true);
    RichTextBox1->setAcceptRichText(false);
    // Made without a parent because setWidget below hands the label to the scroll area, which then
    // owns it.
    Picture1 = new QLabel;
    Picture1->setObjectName("Picture1");
    pictureArea = new QScrollArea(this);
    pictureArea->setWidget(Picture1);
    pictureArea->hide();

    auto* lists = new QVBoxLayout;
    lists->addWidget(Drive1);
    lists->addWidget(Dir1, 3);
    lists->addWidget(File1, 4);
    auto* listsBox = new QWidget(this);
    listsBox->setLayout(lists);
    lists->setContentsMargins(0, 0, 0, 0);
    listsBox->setFixedWidth(TwipsToPixelsX(this, 2415));
    auto* body = new QHBoxLayout(this);
    body->setMenuBar(menuBar);
    body->addWidget(listsBox);
    body->addWidget(RichTextBox1, 1);
    body->addWidget(pictureArea, 1);

    connect(Drive1, &QComboBox::currentIndexChanged, this, [this] { GuardCommand([this] { Drive1_Change(); }); });
    connect(Dir1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        GuardCommand([&] { Dir1_Change(folders_->filePath(index)); });
    });
    connect(File1, &QListView::clicked, this, [this](const QModelIndex& index) {
        GuardCommand([&] { File1_Click(fromQString(files_->filePath(index))); });
    });
    Dir1_Change(toQString(DialogStartFolder("", DialogUse::Open)));
}

void frmViewer::Drive1_Change() { Dir1_Change(Drive1->currentText()); }

// Setting a new current index fires currentChanged, whose handler calls this method again for the
// same folder. By then the index is already current, so no further signal follows and the nesting
// ends there.
void frmViewer::Dir1_Change(const QString& folder) {
    const QModelIndex at = folders_->index(folder);
    Dir1->setCurrentIndex(at);
    Dir1->scrollTo(at);
    File1->setRootIndex(files_->setRootPath(folder));
}

void frmViewer::File1_Click(const std::string& path) {
    ViewerRoad road = ViewerRoadOf(path);
    // The road is settled before either view is touched, so a cancelled question leaves the file
    // shown before in place.
    if (road == ViewerRoad::Ask) {
        const std::optional<std::string> answer =
            host().inputBox({"Unrecognized file type: " + path + ". Is it a text file (1) or a graphic file (2)?",
                             "Please specify file format", "1"});
        if (!answer) return;
        road = RequireTypedWhole(*answer, "Is it a text file (1) or a graphic file (2)?", 1, 2) == 1
                   ? ViewerRoad::Text
                   : ViewerRoad::Picture;
    }
    // A file the picture loader cannot read gets the error box.
    GuardStep([&] { road == ViewerRoad::Text ? ShowText(path) : ShowPicture(path); });
}

void frmViewer::ShowText(const std::string& path) {
    pictureArea->hide();
    RichTextBox1->show();
    // The whole file, as it is, or piece by piece in a large view.
    ShowTextFile(*RichTextBox1, path, [](std::string bytes) { return toQString(bytes); });
}

void frmViewer::ShowPicture(const std::string& path) {
    RichTextBox1->hide();
    pictureArea->show();
    // The image reader would wait for ever on a FIFO without a writer.
    RequireRegularFile(path);
    QImageReader reader(toQString(path));
    // Applies the orientation stored in the image's metadata, so a photo taken sideways appears
    // upright.
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    // A failed read gives a null image. It is refused before setPixmap, so the label is not given
    // an empty picture.
    if (picture.isNull()) korvi::Refuse(481, "frmViewer", "Invalid picture: " + path + ": " + fromQString(reader.errorString()));
    Picture1->setPixmap(QPixmap::fromImage(picture));
    // The scroll area does not resize its widget by itself here, so the label must take the size
    // of the new picture for the scroll bars to cover all of it.
    Picture1->adjustSize();
}

}  // namespace korvi::app
