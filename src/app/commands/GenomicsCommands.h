#pragma once
// The Genomics menu's commands on genomes and leaders: nucleotide skews and
// the Z-curve along a sequence of the buffer, the distances between
// neighbouring genes, the gene table of a GenBank file, and the
// Shine-Dalgarno matches of the leaders in the buffer; and the Graphics
// menu's in-silico 2-D gel of the genes in the buffer.

namespace korvi::app {

class AnalysisRun;
class CommandTable;
class frmStart;

void GenomeAc_Click(frmStart& window);
void GenomeDist2Prev_Click(frmStart& window);
void GenomeGeneInfo_Click(frmStart& window);
void Genome5UTR_Click(frmStart& window);
void GenomeZ_Click(frmStart& window);
void Graph2DGel_Click(AnalysisRun& run);

void RegisterGenomicsCommands(CommandTable& table);

}  // namespace korvi::app
