#pragma once
// Commands of the tree menu that compare and edit trees.

#include <QWidget>

#include <string>

namespace korvi::app {

class CommandTable;
class frmStart;

// Tree > "Robinson-Foulds dist between trees".
void PhyRFDist_Click(frmStart& window);
// Tree > "Draw user tree".
void PhylUserTree_Click(frmStart& window);

void RegisterTreeCommands(CommandTable& table);

}  // namespace korvi::app
