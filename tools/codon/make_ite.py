#!/usr/bin/env python3
"""Writes the shipped .ITE reference file of Escherichia coli.

N_HEG, the codons of highly expressed genes, is the Number column of Debian
emboss-data's Eecoli_high.cut. N_LEG stands for the lowly expressed genes: the
Number column of Eecoli.cut (all coding sequences) minus N_HEG, floored at 0,
as the format help of the ITE window suggests (N_LEG = N_i - N_HEG).

    python3 tools/codon/make_ite.py data/codon/Ecoli.ITE
"""
import sys

FOLDER = "/usr/share/EMBOSS/data/CODONS/"


def numbers(name):
    table = {}
    for line in open(FOLDER + name):
        fields = line.split()
        if len(fields) == 5 and not line.startswith("#"):
            table[fields[0].replace("T", "U")] = (fields[1], int(fields[4]))
    return table


def main(out_path):
    high, every = numbers("Eecoli_high.cut"), numbers("Eecoli.cut")
    with open(out_path, "w") as out:
        out.write("#Escherichia coli\n#AA Codon N_HEG  N_LEG\n")
        for codon in sorted(every, key=lambda c: (every[c][0] == "*", every[c][0], c)):
            aa, n = every[codon]
            heg = high[codon][1]
            out.write(f"{aa}   {codon} {heg:7d} {max(n - heg, 0):7d}\n")


if __name__ == "__main__":
    main(sys.argv[1])
