#pragma once
// The Genomics menu's commands on GenBank genomes and leaders: the distances
// between neighbouring genes, the gene table of a GenBank file, and the
// Shine-Dalgarno matches of the leaders in the buffer.

namespace korvi::app {

class CommandTable;
class frmStart;

void GenomeDist2Prev_Click(frmStart& window);
void GenomeGeneInfo_Click(frmStart& window);
void Genome5UTR_Click(frmStart& window);

void RegisterGenomicsCommands(CommandTable& table);

}  // namespace korvi::app
