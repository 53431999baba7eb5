#pragma once
// The NeXML window: lists the OTU sets, trees and data sets of a document,
// shows the one the user picks (labels, Newick text and the tree window,
// sequences or data text), and hands one data set back with "Data To KORVI".

#include <QDialog>

#include "seqio/formats/NeXMLChoice.h"
#include "seqio/formats/NeXMLModel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTextEdit;

namespace korvi::seqio {

class frmNEXML : public QDialog {
    Q_OBJECT
public:
    explicit frmNEXML(NeXMLDoc doc, QWidget* parent = nullptr);

    // Reads the document and shows the window modally. True when the user
    // handed a data set back: bIsSeq tells what varData holds. False after a
    // read error (the window is not shown), "Cancel" or the close box.
    static bool ParseNEXML(const std::string& sURLorFileName, bool& bIsSeq, NeXMLChosen& varData,
                           QWidget* parent = nullptr);

    // Set when the user handed a data set back, and what it holds.
    bool mDataReady = false;
    NeXMLChosen vChosenData;

private:
    void cboOTUSets_Click(int p);
    void cboTrees_Click(int p);
    void cboDataSets_Click(int p);
    void chkToFullName_Click();
    void cmdDataToKORVI_Click();
    void Show(const std::string& text);

    NeXMLDoc doc_;
    QTextEdit* rtfInfo_;
    QComboBox* cboOTUSets_;
    QComboBox* cboTrees_;
    QComboBox* cboDataSets_;
    QCheckBox* chkToFullName_;
    QLabel* lblNameLen_;
    QLineEdit* txtNameLen_;
    QPushButton* cmdDataToKORVI_;
    QProgressBar* ProgressBar1_;
};

}  // namespace korvi::seqio
