"""Independent hits of exact motifs: each case line is "kind<TAB>motif<TAB>sequence".

kind "set": the motif's {..} sets are expanded (the first set varying fastest)
and each literal pattern is found with re.finditer (leftmost, non-overlapping);
the answer line lists "position pattern" pairs in pattern order.
kind "literal": the motif, with T read as U, found the same way; the answer
lists the positions.
"""
import itertools
import re
import sys


def expand(motif):
    pieces = []  # each a list of alternatives
    k = 0
    while k < len(motif):
        c = motif[k]
        if c == "{":
            close = motif.find("}", k + 1)
            if close < 0:
                k += 1
                continue
            pieces.append(list(motif[k + 1:close]))
            k = close + 1
        else:
            pieces.append([c])
            k += 1
    # The first piece varies fastest: iterate the product of the reversed pieces.
    out = []
    for combo in itertools.product(*reversed(pieces)):
        out.append("".join(reversed(combo)))
    return out


for line in open(sys.argv[1]):
    kind, motif, seq = line.rstrip("\n").split("\t")
    if kind == "set":
        hits = []
        for p in expand(motif):
            hits += [f"{m.start()} {p}" for m in re.finditer(re.escape(p), seq)]
        print(" ".join(hits))
    else:
        p = motif.replace("T", "U")
        print(" ".join(str(m.start()) for m in re.finditer(re.escape(p), seq)))
