#pragma once
// The Genomics menu's commands that drive the GenBank reader and the 5'UTR
// analysis: the gene table of a GenBank file, and the Shine-Dalgarno matches
// of the leaders in the buffer.

namespace korvi::app {

class CommandTable;
class frmStart;

void GenomeGeneInfo_Click(frmStart& window);
void Genome5UTR_Click(frmStart& window);

void RegisterGenomicsCommands(CommandTable& table);

}  // namespace korvi::app
