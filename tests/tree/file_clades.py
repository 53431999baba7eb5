"""Cross-check helper for the tree-file tests: the clades of every tree of
FILE as Bio.Phylo reads it in FORMAT ("newick" or "nexus"), written to
SPLITS as newick_splits.py writes them.

usage: file_clades.py FORMAT FILE SPLITS
"""
import os
import sys

from Bio import Phylo

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from newick_splits import write_splits  # noqa: E402


if __name__ == "__main__":
    fmt, path, splits = sys.argv[1:4]
    write_splits(list(Phylo.parse(path, fmt)), splits)
