"""Cross-check helper for the Newick tests, run once per test program.

Reads every tree of OURS (one Newick tree per line) with Bio.Phylo and writes
its clades to OURS_SPLITS; writes COUNT random trees of its own to BIO and
their clades to BIO_SPLITS. A clade is written as "length<TAB>names", the
names of the tips below one non-root node sorted and joined by ","; each tree
starts with a line "#".

usage: newick_splits.py OURS OURS_SPLITS BIO BIO_SPLITS COUNT SEED
"""
import io
import random
import sys

from Bio import Phylo


def clades(tree):
    out = []
    below = {}
    # Post-order without recursion limits: children before parents.
    order = []
    stack = [tree.root]
    while stack:
        clade = stack.pop()
        order.append(clade)
        stack.extend(clade.clades)
    for clade in reversed(order):
        if clade.clades:
            names = [n for child in clade.clades for n in below[id(child)]]
        else:
            names = [clade.name]
        below[id(clade)] = names
        if clade is not tree.root:
            length = clade.branch_length if clade.branch_length is not None else 0.0
            out.append("%r\t%s" % (length, ",".join(sorted(names))))
    return out


def write_splits(trees, path):
    with open(path, "w") as f:
        for tree in trees:
            f.write("#\n")
            for line in clades(tree):
                f.write(line + "\n")


def main():
    ours, ours_splits, bio, bio_splits, count, seed = sys.argv[1:7]
    with open(ours) as f:
        read = [Phylo.read(io.StringIO(line), "newick") for line in f if line.strip()]
    write_splits(read, ours_splits)

    rng = random.Random(int(seed))
    made = []
    for _ in range(int(count)):
        n = rng.randint(4, 200)
        taxa = ["b%d" % i if i % 3 else str(1000 + i) for i in range(n)]
        tree = Phylo.BaseTree.Tree.randomized(taxa)
        for clade in tree.find_clades():
            clade.branch_length = rng.uniform(0.0, 3.0)
        tree.root.branch_length = None
        made.append(tree)
    Phylo.write(made, bio, "newick")
    write_splits(made, bio_splits)


if __name__ == "__main__":
    main()
