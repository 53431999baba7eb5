#!/usr/bin/python3
"""Biopython as the independent side of the multi-set tests.

    multiset_oracle.py write SEED.fa SETS OUT.phy OUT.nex OUT.fa
        splits the records of SEED.fa into SETS data sets of equal size and
        writes them as one multi-set file each: PHYLIP (one alignment after
        another), NEXUS (one #NEXUS block per set) and FASTA (sets in a row).
    multiset_oracle.py read FORMAT FILE ...
        reads each file with Biopython and prints, per data set found, a line
        "SET <tab> FILE <tab> INDEX" followed by "NAME <tab> SEQUENCE" lines.
        FORMAT is fasta, phylip (interleaved, any number of sets), phylip-relaxed,
        or nexus.
"""
import io
import sys
import warnings

from Bio import AlignIO, SeqIO
from Bio.Align import MultipleSeqAlignment

warnings.simplefilter("ignore")


def write(seed, sets, phy, nex, fa):
    records = list(SeqIO.parse(seed, "fasta"))
    for r in records:
        r.annotations["molecule_type"] = "DNA"
        r.description = ""
    size = len(records) // sets
    alignments = [MultipleSeqAlignment(records[k * size:(k + 1) * size]) for k in range(sets)]
    AlignIO.write(alignments, phy, "phylip")
    with open(nex, "w") as out:
        for a in alignments:
            block = io.StringIO()
            AlignIO.write([a], block, "nexus")
            out.write(block.getvalue())
    SeqIO.write(records[:size * sets], fa, "fasta")


def read(fmt, files):
    for path in files:
        if fmt == "fasta":
            sets = [list(SeqIO.parse(path, "fasta"))]
        else:
            sets = list(AlignIO.parse(path, fmt))
        for k, records in enumerate(sets):
            print("SET\t%s\t%d" % (path, k))
            for r in records:
                print("%s\t%s" % (r.id, str(r.seq)))


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5], sys.argv[6])
    else:
        read(sys.argv[2], sys.argv[3:])
