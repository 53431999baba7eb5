// Shows one of the tool windows with some content until it is closed, for
// tools/screenshot-tools.sh: "calculator" (a few lines evaluated), "fileutil"
// (the file utilities window), "colored" (the main window with a coloured,
// paged view of a small alignment).

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <string>

#include "app/frmStart.h"
#include "app/tools/frmFileUtil.h"
#include "calc/ui/Calculator.h"
#include "foundation/Host.h"
#include "foundation/ui/QtHost.h"
#include "sequence/SeqBuffer.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    korvi::QtHost qtHost;
    korvi::setHost(&qtHost);
    const std::string what = argc > 1 ? argv[1] : "calculator";

    if (what == "calculator") {
        auto* calc = new korvi::calc::Calculator;
        calc->move(20, 20);
        calc->show();
        for (const char* line : {"2*3^2", "-2^2", "a:=1/3;a*3", "area[radius,pi:(22/7)]:=pi*radius^2", "area[10]",
                                 "sqrt[2]+cos[0]", "1+2<4", "2/0"}) {
            calc->txtExpr()->setText(line);
            QTest::keyClick(calc->txtExpr(), Qt::Key_Return);
        }
        calc->txtExpr()->setText("tdist[2.228,10]");
    } else if (what == "fileutil") {
        auto* tools = new korvi::app::frmFileUtil;
        tools->move(20, 20);
        tools->show();
    } else {
        auto& b = korvi::sequence::tSeq();
        b.sSeqName = {"Human", "Chimpanzee", "Gorilla", "Orangutan", "Gibbon"};
        const std::string base = "ATGGCCCTGTGGATGCGCCTCCTGCCCCTGCTGGCGCTGCTGGCCCTCTGGGGACCTGACCCAGCCGCAGCCTTTGTGAACCAACACCTG";
        b.sSeq.clear();
        for (std::size_t i = 0; i < b.sSeqName.size(); ++i) {
            std::string s = base;
            s[7 + 5 * i] = 'T';
            s[40 + 3 * i] = 'A';
            s[70 - 2 * i] = 'G';
            b.sSeq.push_back(s);
        }
        b.lNumSeq = static_cast<std::int32_t>(b.sSeq.size());
        b.lSeqLen = static_cast<std::int32_t>(base.size());
        b.bAligned = true;
        b.sSeqType = "NonProtein";
        auto* window = new korvi::app::frmStart;
        window->move(0, 0);
        window->resize(1000, 560);
        window->show();
        window->runCommand(what == "colored-buffer" ? "SeqViewBuffer" : "SeqViewPretty");
    }
    const int code = app.exec();
    korvi::setHost(nullptr);
    return code;
}
