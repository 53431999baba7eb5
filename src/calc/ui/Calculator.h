#pragma once
// The calculator window: a display of every answer since the window opened,
// a one-line box for the next line, Up and Down to recall earlier lines, and
// the engine's help texts in its Help menu. The window owns one engine: its
// variables, functions and history end when the window is closed.

#include <QMainWindow>

#include <memory>
#include <string>

class QLabel;
class QLineEdit;
class QTextEdit;

namespace korvi::calc {

class cCalc;

class Calculator : public QMainWindow {
    Q_OBJECT
public:
    explicit Calculator(QWidget* parent = nullptr);
    ~Calculator() override;

    QTextEdit* rtfDisplay() const { return rtfDisplay_; }
    QLineEdit* txtExpr() const { return txtExpr_; }

    void Form_Load();
    void CalcRes_Click();
    void CalcExit_Click();
    void HelpMath_Click();
    void HelpAssign_Click();
    void HelpFun_Click();
    // Up, Down and Enter in the box; other keys are not handled here.
    bool txtExpr_KeyDown(int key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void EvaluateLine();
    using HelpText = const std::string& (cCalc::*)() const;
    void ShowHelp(HelpText text);

    QTextEdit* rtfDisplay_;
    QLabel* lblExpr_;
    QLineEdit* txtExpr_;
    std::unique_ptr<cCalc> engine_;
    bool loaded_ = false;
};

}  // namespace korvi::calc
