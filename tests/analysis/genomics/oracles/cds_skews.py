"""Skews over the CDSs of a GenBank genome, computed here from Biopython's
reading of the file, for the settings given on the command line.

Usage: cds_skews.py GENBANK(.gz) FASTA_OUT W,S,CP,CIRCULAR,MID ...

Writes the complete CDSs, in file order, as FASTA (RNA letters, named
"tag|start_end" or "tag|Cstart_end") and prints one line per window:
setting index, window index, GC skew, AT skew, x position."""

import gzip
import sys
from fractions import Fraction

from Bio import SeqIO

INDEX = {"A": 0, "C": 1, "G": 2, "U": 3}


def read_cds(path):
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rt") as handle:
        record = SeqIO.read(handle, "genbank")
    cds = []
    for feature in record.features:
        if feature.type != "CDS" or "<" in str(feature.location) or ">" in str(feature.location):
            continue
        seq = str(feature.extract(record.seq)).upper().replace("T", "U")
        tag = feature.qualifiers.get("locus_tag", feature.qualifiers.get("gene", ["cds"]))[0]
        minus = feature.location.strand == -1
        name = "%s|%s%d_%d" % (tag, "C" if minus else "", int(feature.location.start) + 1, int(feature.location.end))
        cds.append((name, seq, minus, int(feature.location.start) + 1))
    return cds


def letter_counts(seq, position, minus):
    counts = [0, 0, 0, 0]
    offsets = [0, 1] if position == 4 else [position - 1]
    for codon in range(0, len(seq) - 2, 3):
        for offset in offsets:
            letter = seq[codon + offset]
            if letter in INDEX:
                counts[INDEX[letter]] += 1
    # The complement of a minus-strand CDS is what the direct strand holds.
    return counts[::-1] if minus else counts


def skew(plus, minus):
    return float("nan") if plus + minus == 0 else (plus - minus) / (plus + minus)


def windows(cds, W, S, position, circular, mid):
    n = len(cds)
    counts = [letter_counts(seq, position, minus) for _, seq, minus, _ in cds]
    lengths = [len(seq) for _, seq, _, _ in cds]
    sites = [site for _, _, _, site in cds]
    # Past the end of a circular list each CDS follows the previous entry.
    for i in range(n, 2 * n):
        sites.append(sites[i - 1] + lengths[i - n])
    starts = range(0, n, S) if circular else range(0, n - W + 1, S)
    for k, first in enumerate(starts):
        members = [first + i for i in range(W)]
        total = [sum(counts[m % n][x] for m in members) for x in range(4)]
        if mid:
            weight = sum(lengths[m % n] for m in members)
            x = round(sum((Fraction(lengths[m % n], 2) + sites[m]) * lengths[m % n] for m in members) / weight)
        else:
            x = first
        yield k, skew(total[2], total[1]), skew(total[0], total[3]), x


def main():
    cds = read_cds(sys.argv[1])
    with open(sys.argv[2], "w") as out:
        for name, seq, _, _ in cds:
            out.write(">%s\n%s\n" % (name, seq))
    for index, setting in enumerate(sys.argv[3:]):
        W, S, position, circular, mid = (int(v) for v in setting.split(","))
        for k, gc, at, x in windows(cds, W, S, position, circular == 1, mid == 1):
            print(index, k, repr(gc), repr(at), x)


main()
