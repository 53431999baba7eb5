#!/usr/bin/python3
"""The first character matrix of NEXUS files as two independent readers read
it, for the NEXUS reader's cross-check.

    nexus_matrix.py FILE ...
        prints one line per sequence of each file and reader:
        FILE <tab> READER <tab> NAME <tab> SEQUENCE
        or, when the reader refuses the file, FILE <tab> READER <tab> ERROR <tab> text.
        READER is "biopython" (Bio.Nexus) or "dendropy".
"""
import os
import sys
import warnings

import dendropy
from Bio.Nexus import Nexus

warnings.simplefilter("ignore")


def biopython(path):
    data = Nexus.Nexus(path)
    return [(name, str(data.matrix[name])) for name in data.taxlabels]


def dendropy_reader(path):
    data = dendropy.DataSet.get(path=path, schema="nexus")
    matrix = data.char_matrices[0]
    return [(taxon.label, str(matrix[taxon])) for taxon in matrix]


def main(paths):
    for path in paths:
        name = os.path.basename(path)
        for reader, read in (("biopython", biopython), ("dendropy", dendropy_reader)):
            try:
                rows = read(path)
            except Exception as error:  # any refusal is reported, not raised
                print(f"{name}\t{reader}\tERROR\t{error!r}".replace("\n", " "))
                continue
            for label, sequence in rows:
                print(f"{name}\t{reader}\t{label}\t{sequence}")


if __name__ == "__main__":
    main(sys.argv[1:])
