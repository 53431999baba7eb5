#!/usr/bin/env python3
"""Writes the synthetic tRNA gene tables from which the three kingdom
reference files (BacteriaTRNA.BIN, ArchaeaTRNA.BIN, EukaryoteTRNA.BIN) are
compiled.

Each table lists the 61 sense codons of the standard code, one per line:
codon (in U), three-letter amino acid, and the number of tRNA genes whose
anticodon reads that codon. The counts are drawn with a fixed seed: a few
genes for the favoured codons of each amino acid, none for some others, more
genes in eukaryotes than in prokaryotes. They are test data of the right
shape, not measured genomes.

    python3 tools/codon/make_trna_tables.py tests/data/codonusage/trna

The reference files themselves are compiled from these tables by the
program's own compiler; see tests/analysis/codonusage/ReferenceFilesTest.cpp.
"""
import os
import random
import sys

BASES = "ACGU"
CODE = "KNKNTTTTRSRSIIMIQHQHPPPPRRRRLLLLEDEDAAAAGGGGVVVV*Y*YSSSS*CWCLFLF"
THREE = {"A": "Ala", "R": "Arg", "N": "Asn", "D": "Asp", "C": "Cys", "Q": "Gln", "E": "Glu",
         "G": "Gly", "H": "His", "I": "Ile", "L": "Leu", "K": "Lys", "M": "Met", "F": "Phe",
         "P": "Pro", "S": "Ser", "T": "Thr", "W": "Trp", "Y": "Tyr", "V": "Val"}

SPECIES = {
    "BacteriaTRNA": ["Escherichia coli K12", "Bacillus subtilis 168", "Mycoplasma genitalium G37",
                     "Staphylococcus aureus N315", "Pseudomonas aeruginosa PAO1",
                     "Streptomyces coelicolor A3(2)", "Synechocystis sp PCC6803",
                     "Helicobacter pylori 26695", "Borrelia burgdorferi B31",
                     "Thermus thermophilus HB8", "Caulobacter crescentus CB15",
                     "Ureaplasma parvum serovar 3"],
    "ArchaeaTRNA": ["Methanocaldococcus jannaschii", "Sulfolobus solfataricus P2",
                    "Halobacterium salinarum NRC-1", "Pyrococcus furiosus",
                    "Thermoplasma acidophilum", "Archaeoglobus fulgidus",
                    "Methanosarcina acetivorans", "Aeropyrum pernix K1",
                    "Nanoarchaeum equitans", "Haloferax volcanii",
                    "Methanobrevibacter smithii"],
    "EukaryoteTRNA": ["Saccharomyces cerevisiae", "Schizosaccharomyces pombe",
                      "Caenorhabditis elegans", "Drosophila melanogaster", "Arabidopsis thaliana",
                      "Homo sapiens", "Mus musculus", "Danio rerio", "Plasmodium falciparum",
                      "Dictyostelium discoideum", "Oryza sativa", "Gallus gallus"],
}


def codons():
    for i, aa in enumerate(CODE):
        if aa != "*":
            yield BASES[i // 16] + BASES[(i // 4) % 4] + BASES[i % 4], aa


def table(rng, scale):
    rows = []
    for codon, aa in codons():
        favoured = codon[2] in "CG" if rng.random() < 0.7 else codon[2] in "AU"
        n = rng.randint(1, 4 * scale) if favoured else rng.choice([0, 0, 1, scale])
        rows.append(f"{codon} {THREE[aa]} {n}")
    return "\n".join(rows) + "\n"


def main(folder):
    rng = random.Random(20261212)
    for kingdom, names in SPECIES.items():
        os.makedirs(os.path.join(folder, kingdom), exist_ok=True)
        scale = 3 if kingdom == "EukaryoteTRNA" else 1
        for name in names:
            with open(os.path.join(folder, kingdom, name + ".txt"), "w") as out:
                out.write(table(rng, scale))


if __name__ == "__main__":
    main(sys.argv[1])
