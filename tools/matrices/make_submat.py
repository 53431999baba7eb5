#!/usr/bin/python3
"""Writes the substitution-matrix files AASubMat.Bin and NucSubMat.Bin.

Each file is a run of fixed-size records, one matrix per record, in the order
of the matrix lists of the alignment windows: a 30-byte name (blank-padded),
the packed lower triangle of the matrix as little-endian 32-bit integers, row
by row (S(0,0); S(1,0), S(1,1); ...), and a 30-byte tail of zeros. Amino-acid
records hold 24 letters "ARNDCQEGHILKMFPSTWYVBZX*" (300 entries, 1260 bytes),
nucleotide records 15 letters "ACGURYMWSKDHVBN" (120 entries, 540 bytes).

Sources (usage: make_submat.py OUTPUT_FOLDER [EMBOSS_DATA_FOLDER]):
  - EMBOSS data files EBLOSUM30 ... EBLOSUM90, EBLOSUMN, EPAM40, EPAM120,
    EPAM250 (Debian package emboss, /usr/share/EMBOSS/data): taken as they are.
  - Blosum100: BLOSUM100.txt beside this script, the NCBI distribution of
    Henikoff & Henikoff (1992), PNAS 89:10915.
  - Biopython's matrices (python3-biopython): Gonnet = GONNET1992 (Gonnet,
    Cohen & Benner 1992, Science 256:1443), JTT92 = JONES (Jones, Taylor &
    Thornton 1992, CABIOS 8:275), Johnson & Overington = JOHNSON (Johnson &
    Overington 1993, JMB 233:716), Structure-based = STR (Risler et al. 1988).
    They cover the 20 amino acids with real values; they are scaled to whole
    numbers (Gonnet x1, JTT x10, Johnson x100, STR x3, so that three times the
    mean identity score is near the default gap-open penalty of each) and
    rounded half away from zero. B is the mean of the N and D rows, Z of Q and
    E, X of all 20 (means of the scaled real values, then rounded); "*" scores
    the matrix's lowest entry against everything and 1 against itself, the
    convention of the EMBOSS and NCBI files.
  - Nucleotides. Standard IUB: the GCG BESTFIT rule, 1.9 for two codes that
    can stand for a common base and 0 otherwise, times 10. Transition bias:
    identity 1, transition 0.5, transversion 0 (the transition weight 0.5 of
    the ClustalW DNA scoring), times 30. Transition bias 2: identity 1,
    transition 0.5, transversion -0.5, times 30. For ambiguity codes both
    transition tables take the mean over the base pairs the codes stand for.
    No published table of either transition matrix was at hand; these are the
    rules stated here.
  - StadenPep1 and StadenPep2: no source was at hand. Their records keep the
    blank name and all-zero scores; the reader refuses a record without a name.
"""

import math
import os
import struct
import sys

AA = "ARNDCQEGHILKMFPSTWYVBZX*"
NUC = "ACGURYMWSKDHVBN"
AA_NAMES = ["Blosum30", "Blosum35", "Blosum40", "Blosum45", "Blosum50", "Blosum55", "Blosum60", "Blosum62",
            "Blosum65", "Blosum70", "Blosum75", "Blosum80", "Blosum85", "Blosum90", "Blosum100", "BlosumN",
            "Pam40", "Pam120", "Pam250", "StadenPep1", "StadenPep2", "Structure-based", "Gonnet", "JTT92",
            "Johnson & Overington"]
EMBOSS_FILES = {"Blosum30": "EBLOSUM30", "Blosum35": "EBLOSUM35", "Blosum40": "EBLOSUM40", "Blosum45": "EBLOSUM45",
                "Blosum50": "EBLOSUM50", "Blosum55": "EBLOSUM55", "Blosum60": "EBLOSUM60", "Blosum62": "EBLOSUM62",
                "Blosum65": "EBLOSUM65", "Blosum70": "EBLOSUM70", "Blosum75": "EBLOSUM75", "Blosum80": "EBLOSUM80",
                "Blosum85": "EBLOSUM85", "Blosum90": "EBLOSUM90", "BlosumN": "EBLOSUMN", "Pam40": "EPAM40",
                "Pam120": "EPAM120", "Pam250": "EPAM250"}
BIOPYTHON = {"Structure-based": ("STR", 3), "Gonnet": ("GONNET1992", 1), "JTT92": ("JONES", 10),
             "Johnson & Overington": ("JOHNSON", 100)}
UNSOURCED = {"StadenPep1", "StadenPep2"}
BASES = {"A": "A", "C": "C", "G": "G", "U": "U", "R": "AG", "Y": "CU", "M": "AC", "W": "AU", "S": "CG",
         "K": "GU", "D": "AGU", "H": "ACU", "V": "ACG", "B": "CGU", "N": "ACGU"}


def round_half_away(x):
    return int(math.floor(abs(x) + 0.5)) * (1 if x >= 0 else -1)


def read_table(path):
    """A matrix in the EMBOSS/NCBI text layout: {(row, column): score}."""
    header, table = None, {}
    with open(path) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            fields = line.split()
            if header is None:
                header = fields
                continue
            row = fields[0]
            for col, value in zip(header, fields[1:]):
                table[(row, col)] = int(value)
    return table


def from_biopython(name, scale):
    from Bio.Align import substitution_matrices
    m = substitution_matrices.load(name)
    real = {(a, b): float(m[a][b]) * scale for a in m.alphabet for b in m.alphabet}
    groups = {c: [c] for c in m.alphabet}
    groups.update({"B": ["N", "D"], "Z": ["Q", "E"], "X": list(m.alphabet)})
    table = {}
    for a in AA[:-1]:
        for b in AA[:-1]:
            values = [real[(p, q)] for p in groups[a] for q in groups[b]]
            table[(a, b)] = round_half_away(math.fsum(values) / len(values))
    lowest = min(table.values())
    for c in AA:
        table[(c, "*")] = table[("*", c)] = lowest
    table[("*", "*")] = 1
    return table


def nucleotide_table(score):
    table = {}
    for a in NUC:
        for b in NUC:
            pairs = [score(p, q) for p in BASES[a] for q in BASES[b]]
            table[(a, b)] = round_half_away(math.fsum(pairs) / len(pairs))
    return table


def transition_score(transversion):
    def score(p, q):
        if p == q:
            return 30
        if {p, q} in ({"A", "G"}, {"C", "U"}):
            return 15
        return 30 * transversion
    return score


def iub_table():
    return {(a, b): 19 if set(BASES[a]) & set(BASES[b]) else 0 for a in NUC for b in NUC}


def record(name, table, letters):
    scores = []
    for r, a in enumerate(letters):
        for c in range(r + 1):
            b = letters[c]
            if table[(a, b)] != table[(b, a)]:
                raise SystemExit(f"{name}: not symmetric at {a}{b}")
            scores.append(table[(a, b)])
    return name.encode("latin-1").ljust(30, b" ") + struct.pack(f"<{len(scores)}i", *scores) + bytes(30)


def main():
    out = sys.argv[1]
    emboss = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/EMBOSS/data"
    here = os.path.dirname(os.path.abspath(__file__))
    os.makedirs(out, exist_ok=True)
    blob = b""
    for name in AA_NAMES:
        if name in UNSOURCED:
            blob += bytes(1260)
            continue
        if name in EMBOSS_FILES:
            table = read_table(os.path.join(emboss, EMBOSS_FILES[name]))
        elif name == "Blosum100":
            table = read_table(os.path.join(here, "BLOSUM100.txt"))
        else:
            table = from_biopython(*BIOPYTHON[name])
        blob += record(name, table, AA)
    with open(os.path.join(out, "AASubMat.Bin"), "wb") as f:
        f.write(blob)
    nuc = record("Standard IUB", iub_table(), NUC)
    nuc += record("Transition bias", nucleotide_table(transition_score(0)), NUC)
    nuc += record("Transition bias 2", nucleotide_table(transition_score(-0.5)), NUC)
    with open(os.path.join(out, "NucSubMat.Bin"), "wb") as f:
        f.write(nuc)


if __name__ == "__main__":
    main()
