#!/usr/bin/python3
"""Independent readers and writers of NeXML documents and sequencer traces.

    nexml_trace_oracles.py FOLDER

One run does everything, and prints one result per line, fields separated by
tabs (the test reads them):

  - reads every FOLDER/ours-*.xml (NeXML the program wrote) with DendroPy
    (characters and trees) and Biopython (trees):
        chars  FILE  READER  LABEL  VALUES        (a row; values blank-separated)
        tree   FILE  READER  INDEX  CANON         (a tree, canonical form)
  - writes NeXML with DendroPy into FOLDER/dendropy-*.xml and prints what it wrote:
        wrote  FILE  tree   INDEX  CANON
        wrote  FILE  chars  LABEL  VALUES
  - writes synthetic ABIF files FOLDER/*.ab1, converts one to SCF and ZTR with
    io_lib's convert_trace, and reads each with Biopython and with io_lib's
    extract_seq and trace_dump:
        trace  FILE  READER  seq|peaks|A|C|G|T|baseline  VALUE(S)

A canonical tree is "clusters;tips": every inner node's set of tip names
(sorted, comma-joined) sorted and joined by "|", then every tip with its
distance from the root to 6 decimals, sorted by name.
"""
import glob
import os
import random
import struct
import subprocess
import sys
import warnings
from xml.etree import ElementTree

warnings.simplefilter("ignore")

import dendropy
from Bio import Phylo, SeqIO


def out(*fields):
    print("\t".join(str(f) for f in fields))


def canon(clusters, tips):
    c = "|".join(sorted(",".join(sorted(s)) for s in clusters if len(s) > 1))
    t = ",".join("%s=%.6f" % (n, d) for n, d in sorted(tips.items()))
    return c + ";" + t


def dendropy_canon(tree):
    clusters, tips = [], {}
    for node in tree.postorder_node_iter():
        names = [leaf.taxon.label for leaf in node.leaf_iter()]
        if node.is_leaf():
            tips[node.taxon.label] = node.distance_from_root()
        else:
            clusters.append(names)
    return canon(clusters, tips)


def biopython_canon(tree, labels):
    """Biopython names tips by their otu ids; labels maps them to the OTU labels."""
    clusters, tips = [], {}
    for clade in tree.find_clades():
        if clade.is_terminal():
            tips[labels.get(clade.name, clade.name)] = tree.distance(clade)
        else:
            clusters.append([labels.get(t.name, t.name) for t in clade.get_terminals()])
    return canon(clusters, tips)


def read_ours(folder):
    for path in sorted(glob.glob(os.path.join(folder, "ours-*.xml"))):
        name = os.path.basename(path)
        data = dendropy.DataSet.get(path=path, schema="nexml")
        for matrix in data.char_matrices:
            for taxon in matrix:
                values = matrix[taxon].symbols_as_list() if hasattr(matrix[taxon], "symbols_as_list") else None
                if values is None or isinstance(matrix, dendropy.ContinuousCharacterMatrix):
                    values = ["%g" % v for v in matrix[taxon].values()]
                out("chars", name, "dendropy", taxon.label, " ".join(values))
        index = 0
        for tree_list in data.tree_lists:
            for tree in tree_list:
                out("tree", name, "dendropy", index, dendropy_canon(tree))
                index += 1
        try:
            trees = list(Phylo.parse(path, "nexml"))
        except Exception as e:  # a failure is a result the test must see
            out("tree", name, "biopython", "error", repr(e))
            continue
        labels = {otu.get("id"): otu.get("label") for otu in ElementTree.parse(path).iter("{http://www.nexml.org/2009}otu")}
        for index, tree in enumerate(trees):
            out("tree", name, "biopython", index, biopython_canon(tree, labels))


DENDROPY_TREES = [
    "((A:0.1,B:0.2):0.3,(C:0.25,D:1.5e-3):0.05,E:2);",
    "(((A:1,C:1):1,B:2):0.5,(D:0.125,E:0.375):1);",
]
DENDROPY_CONTINUOUS = {"A": [1.5, -2.0, 0.25], "B": [3.0, 4.5, 1e-05], "C": [0.0, 7.0, 8.125]}


def write_dendropy(folder):
    taxa = dendropy.TaxonNamespace(["A", "B", "C", "D", "E"], label="taxa")
    trees = dendropy.TreeList(taxon_namespace=taxa)
    for text in DENDROPY_TREES:
        trees.append(dendropy.Tree.get(data=text, schema="newick", taxon_namespace=taxa, rooting="force-rooted"))
    path = os.path.join(folder, "dendropy-trees.xml")
    trees.write(path=path, schema="nexml")
    for index, tree in enumerate(trees):
        out("wrote", os.path.basename(path), "tree", index, dendropy_canon(tree))

    matrix = dendropy.ContinuousCharacterMatrix.from_dict(DENDROPY_CONTINUOUS)
    path = os.path.join(folder, "dendropy-continuous.xml")
    matrix.write(path=path, schema="nexml")
    for label, values in sorted(DENDROPY_CONTINUOUS.items()):
        out("wrote", os.path.basename(path), "chars", label, " ".join("%g" % v for v in values))


def write_abif(path, bases, npoints, fwo=b"GATC", preamble=False, seed=1, negative=False):
    """A minimal ABIF file: FWO_, DATA 1-12, PBAS 1-2 and PLOC 1-2."""
    rnd = random.Random(seed)
    entries, data = [], bytearray()
    start = 128  # data area, counted from the block start

    def add(tag, number, etype, esize, count, payload):
        size = len(payload)
        if size <= 4:
            entries.append(struct.pack(">4sIhhii", tag, number, etype, esize, count, size)
                           + payload.ljust(4, b"\0") + b"\0" * 4)
        else:
            entries.append(struct.pack(">4sIhhiii", tag, number, etype, esize, count, size, start + len(data))
                           + b"\0" * 4)
            data.extend(payload)

    add(b"FWO_", 1, 2, 1, 4, fwo)
    for i in range(1, 13):
        values = [rnd.randint(0, 2000) for _ in range(npoints if i >= 9 else 3)]
        if negative and i >= 9:
            values[3] = -1 - i  # stored as 0xFFF5.. : a point of 0x8000 or more
        add(b"DATA", i, 4, 2, len(values), struct.pack(">%dh" % len(values), *values))
    add(b"PBAS", 1, 2, 1, len(bases), bases)
    add(b"PBAS", 2, 2, 1, len(bases), bases)
    peaks = [min(npoints - 1, 4 + 10 * k) for k in range(len(bases))]
    for number in (1, 2):
        add(b"PLOC", number, 4, 2, len(peaks), struct.pack(">%dh" % len(peaks), *peaks))
    header = b"ABIF" + struct.pack(">h", 101) + struct.pack(
        ">4sIhhiii", b"tdir", 1, 1023, 28, len(entries), 28 * len(entries), start + len(data)) + b"\0" * 4
    body = header.ljust(start, b"\0") + bytes(data) + b"".join(entries)
    with open(path, "wb") as f:
        f.write((b"\0" * 128 if preamble else b"") + body)


ABIF_FILES = {
    "plain.ab1": dict(bases=b"ACGTNACGTTGCAACGTAGC", npoints=210, seed=1),
    "long.ab1": dict(bases=bytes(random.Random(7).choices(b"ACGT", k=2500)), npoints=25010, seed=2),
    "preamble.ab1": dict(bases=b"TTGACCAN", npoints=90, seed=5, preamble=True),
    "fwo-order.ab1": dict(bases=b"GGATCCA", npoints=80, fwo=b"TCAG", seed=3),
    "negative.ab1": dict(bases=b"ACGTACGTAC", npoints=120, seed=4, negative=True),
}


def csv(values):
    return ",".join(str(v) for v in values)


def biopython_trace(folder, name):
    try:
        record = SeqIO.read(os.path.join(folder, name), "abi")
    except Exception as e:
        out("trace", name, "biopython", "error", repr(e))
        return
    raw = record.annotations["abif_raw"]
    out("trace", name, "biopython", "seq", str(record.seq))
    out("trace", name, "biopython", "peaks", csv(raw["PLOC2"]))
    order = raw["FWO_1"].decode() if isinstance(raw["FWO_1"], bytes) else raw["FWO_1"]
    for i, base in enumerate(order.upper()):
        out("trace", name, "biopython", base, csv(raw["DATA%d" % (9 + i)]))


def io_lib_trace(folder, name, fmt):
    path = os.path.join(folder, name)
    seq = subprocess.run(["extract_seq", "-" + fmt, path], capture_output=True, text=True)
    out("trace", name, "extract_seq", "seq", "".join(seq.stdout.split()))
    dump = subprocess.run(["trace_dump", path], capture_output=True, text=True).stdout.splitlines()
    section, values, peaks = None, {}, []
    for line in dump:
        if line.startswith("["):
            section = line.strip("[]")
            continue
        fields = line.split()
        if not fields:
            continue
        if section == "Header" and fields[-1] == "baseline":
            out("trace", name, "trace_dump", "baseline", fields[0])
        elif section == "Bases":
            peaks.append(int(fields[1]))
        elif section and section.endswith("_Trace"):
            values.setdefault(section[0], []).append(int(fields[0]))
    out("trace", name, "trace_dump", "peaks", csv(peaks))
    for base in "ACGT":
        out("trace", name, "trace_dump", base, csv(values.get(base, [])))


def traces(folder):
    for name, spec in ABIF_FILES.items():
        write_abif(os.path.join(folder, name), **spec)
        biopython_trace(folder, name)
        io_lib_trace(folder, name, "abi")
    for fmt in ("scf", "ztr"):
        name = "plain." + fmt
        with open(os.path.join(folder, "plain.ab1"), "rb") as src, open(os.path.join(folder, name), "wb") as dst:
            subprocess.run(["convert_trace", "-in_format", "abi", "-out_format", fmt], stdin=src, stdout=dst,
                           check=True)
        io_lib_trace(folder, name, fmt)


def main():
    folder = sys.argv[1]
    read_ours(folder)
    write_dendropy(folder)
    traces(folder)


if __name__ == "__main__":
    main()
