#pragma once
// Help > About: the program's name, version, licence and authors.

#include <QDialog>

namespace korvi::app {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);
};

}  // namespace korvi::app
