#!/usr/bin/env python3
"""Writes the 200 test genes of the codon-usage oracle tests: codons drawn
with a fixed seed from the codon frequencies (Number column) of Debian
emboss-data's Eecoli.cut, each gene AUG, 80 to 400 sense codons, then a stop
codon, written in RNA letters (A, C, G, U only).

    python3 tools/codon/make_test_genes.py tests/data/codonusage/ecoli200.fas
"""
import random
import sys

CUT = "/usr/share/EMBOSS/data/CODONS/Eecoli.cut"


def main(out_path):
    sense, stops = [], []
    for line in open(CUT):
        fields = line.split()
        if len(fields) != 5 or line.startswith("#"):
            continue
        codon, aa, number = fields[0].replace("T", "U"), fields[1], int(fields[4])
        (stops if aa == "*" else sense).append((codon, number))
    rng = random.Random(1987)
    with open(out_path, "w") as out:
        for g in range(1, 201):
            n = rng.randint(80, 400)
            body = rng.choices([c for c, _ in sense], weights=[w for _, w in sense], k=n)
            stop = rng.choices([c for c, _ in stops], weights=[w for _, w in stops], k=1)
            seq = "AUG" + "".join(body) + stop[0]
            out.write(f">gene{g:03d}\n")
            for i in range(0, len(seq), 60):
                out.write(seq[i:i + 60] + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
