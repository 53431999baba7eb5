#include "app/commands/PerceptronCommands.h"

#include <QTextEdit>

#include <string>

#include "analysis/motifs/perceptron/ui/frmPerceptron.h"
#include "app/commands/CommandTable.h"
#include "app/frmStart.h"
#include "foundation/ErrHandler.h"
#include "foundation/ui/QtText.h"
#include "foundation/ui/RichTextBox.h"

namespace korvi::app {

void BioinfoPerceptron_Click(frmStart& window) {
    GuardCommand([&] {
        std::string text;
        if (motifs::frmPerceptron::ShowPerceptron(text, &window)) SetPlainDisplayText(*window.RichTextBox1(), toQString(text));
    });
}

void RegisterPerceptronCommands(CommandTable& table) {
    table.add("BioinfoPerceptron", [](frmStart& window) { BioinfoPerceptron_Click(window); });
}

}  // namespace korvi::app
