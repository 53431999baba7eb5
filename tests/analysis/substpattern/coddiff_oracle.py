"""Codon classifications of aligned pairs and the expected single-step
pattern of genetic codes, by Biopython's translation and code tables.

Input file: lines "T <table>" start a genetic code, ">" lines start an
alignment, other lines are its sequences (RNA letters). Output:
  P <alignment> <table> <i> <j> <syn1> <syn2> <syn3> <ns1> <ns2> <ns3> <s1> <v1> <s2> <v2> <s3> <v3>
  E <table> <s1> <v1> <s2> <v2> <s3> <v3>
where the last six numbers count single-step nonsynonymous pairs by codon
position and transition (s) or transversion (v).
"""
import itertools
import sys

from Bio.Data import CodonTable
from Bio.Seq import Seq

PURINES = set("AG")


def letter(codon, table):
    if codon == "---":
        return "-"
    if len(codon) != 3 or any(c not in "ACGU" for c in codon):
        return "?"
    return str(Seq(codon).translate(table=table))


def one_step(c1, c2):
    diff = [k for k in range(3) if c1[k] != c2[k]]
    if len(diff) != 1:
        return None
    k = diff[0]
    transition = (c1[k] in PURINES) == (c2[k] in PURINES)
    return 2 * k + (0 if transition else 1)


def classify(s1, s2, table):
    classes = [0] * 6
    steps = [0] * 6
    for c in range(min(len(s1), len(s2)) // 3):
        x, y = s1[3 * c:3 * c + 3], s2[3 * c:3 * c + 3]
        if x == y:
            continue
        a, b = letter(x, table), letter(y, table)
        if a in "?-*" or b in "?-*":
            continue
        differing = sum(1 for k in range(3) if x[k] != y[k])
        classes[(0 if a == b else 3) + differing - 1] += 1
        cell = one_step(x, y)
        if a != b and cell is not None:
            steps[cell] += 1
    return classes + steps


def expected(table):
    t = CodonTable.unambiguous_rna_by_id[table]
    cells = [0] * 6
    for x, y in itertools.combinations(sorted(t.forward_table), 2):
        if t.forward_table[x] == t.forward_table[y]:
            continue
        cell = one_step(x, y)
        if cell is not None:
            cells[cell] += 1
    return cells


def main():
    tables, alignments = [], []
    for line in open(sys.argv[1]):
        line = line.strip()
        if line.startswith("T "):
            tables.append(int(line[2:]))
        elif line.startswith(">"):
            alignments.append([])
        elif line:
            alignments[-1].append(line)
    for table in tables:
        for a, seqs in enumerate(alignments):
            for i, j in itertools.combinations(range(len(seqs)), 2):
                counts = classify(seqs[i], seqs[j], table)
                print("P", a, table, i, j, *counts)
    for table in sorted(CodonTable.unambiguous_rna_by_id):
        print("E", table, *expected(table))


main()
