#!/usr/bin/python3
"""Prints, for each search answer named, its identifier list as Biopython reads it: count, tab, ids joined by ","."""
import sys
from Bio import Entrez

for path in sys.argv[1:]:
    with open(path, "rb") as handle:
        ids = Entrez.read(handle)["IdList"]
    print("%d\t%s" % (len(ids), ",".join(ids)))
