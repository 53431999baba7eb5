#!/usr/bin/python3
"""Independent readings of GenBank and EMBL files and feature locations.

    gb_oracles.py write FOLDER SEED RECORDS
        writes FOLDER/multi.gb (Biopython's GenBank writer) and FOLDER/multi.embl
        (its EMBL writer) with RECORDS random annotated records, and prints
        what Biopython reads back from the GenBank file:
          RECORD <tab> name <tab> organism <tab> sequence
          FEATURE <tab> record <tab> type <tab> id <tab> complete <tab> strand <tab> spliced
                  <tab> upstream 50 <tab> downstream 50 ("-" for none)
        (id: the first of locus_tag, gene, product or protein_id in the order
        they stand, note; spliced: feature.location.extract, minus strand in
        upper case with U)
    gb_oracles.py embl FILE
        prints NAME <tab> sequence per entry, then CDS <tab> gene <tab> spliced
        per CDS feature, as Biopython's EMBL reader gives them.
    gb_oracles.py genpept FILE SEED RECORDS
        writes FILE with RECORDS random protein records (GenPept: the length in
        "aa"; every letter of the protein alphabet, "*" among them) by
        Biopython's GenBank writer, and prints what Biopython reads back:
          RECORD <tab> name <tab> sequence
    gb_oracles.py locations
        reads one location per line from stdin and prints, per line, either
        OUTSIDE (a form beyond plain ranges, single positions, complement,
        join and complement of a join) or the parts as start-end pairs
        (1-based, in written order), the strand, and the before/after marks.
"""
import random
import sys
import warnings

from Bio import BiopythonWarning, SeqIO
from Bio.Seq import Seq
from Bio.SeqFeature import (AfterPosition, BeforePosition, CompoundLocation, ExactPosition, Location,
                            Reference, SeqFeature, SimpleLocation)
from Bio.SeqRecord import SeqRecord

warnings.simplefilter("ignore", BiopythonWarning)

ORGANISMS = ["Homo sapiens", "Escherichia coli str. K-12", "Influenza A virus (A/Puerto Rico/8/1934(H1N1))",
             "Arabidopsis thaliana"]


def random_location(rng, length, max_parts):
    parts = rng.randint(1, max_parts)
    cuts = sorted(rng.sample(range(1, length), 2 * parts))
    strand = rng.choice([1, -1])
    simple = []
    for k in range(parts):
        start, end = cuts[2 * k] - 1, cuts[2 * k + 1]
        simple.append(SimpleLocation(ExactPosition(start), ExactPosition(end), strand=strand))
    if rng.random() < 0.15:
        first = simple[0]
        simple[0] = SimpleLocation(BeforePosition(first.start), first.end, strand=strand)
    if rng.random() < 0.15:
        last = simple[-1]
        simple[-1] = SimpleLocation(last.start, AfterPosition(last.end), strand=strand)
    if strand == -1:
        simple.reverse()
    return simple[0] if len(simple) == 1 else CompoundLocation(simple)


def random_qualifiers(rng, index):
    qualifiers = {}
    for key, value in [("gene", f"gen{index}"), ("locus_tag", f"b{index:04d}"),
                       ("product", f"protein number {index} " + "with a long descriptive name " * rng.randint(0, 3)),
                       ("protein_id", f"AAA{index:05d}.1"), ("note", f"note {index}")]:
        if rng.random() < 0.5:
            qualifiers[key] = [value.strip()]
    if rng.random() < 0.3:
        qualifiers = dict(reversed(list(qualifiers.items())))
    return qualifiers


def make_records(rng, count):
    records = []
    serial = 0
    for r in range(count):
        length = rng.randint(600, 3000)
        seq = "".join(rng.choice("acgt") for _ in range(length))
        record = SeqRecord(Seq(seq), id=f"AB{r:05d}.1", name=f"AB{r:05d}", description=f"record {r}")
        record.annotations["molecule_type"] = "DNA"
        record.annotations["organism"] = rng.choice(ORGANISMS)
        record.annotations["topology"] = rng.choice(["linear", "circular"])
        record.annotations["source"] = record.annotations["organism"]
        # EMBOSS reads the feature table only after a REFERENCE block.
        reference = Reference()
        reference.authors, reference.title, reference.journal = "Doe,J.", "Test record", "Unpublished"
        record.annotations["references"] = [reference]
        record.features.append(SeqFeature(SimpleLocation(0, length, strand=1), type="source",
                                          qualifiers={"organism": [record.annotations["organism"]],
                                                      "mol_type": ["genomic DNA"]}))
        for _ in range(rng.randint(1, 8)):
            serial += 1
            kind = rng.choice(["CDS", "CDS", "CDS", "mRNA", "rRNA", "tRNA", "exon", "gene"])
            parts = 1 if kind in ("exon", "gene") else 6
            record.features.append(SeqFeature(random_location(rng, length, parts), type=kind,
                                              qualifiers=random_qualifiers(rng, serial)))
        records.append(record)
    return records


def feature_id(qualifiers):
    for key in ("locus_tag", "gene"):
        if key in qualifiers:
            return qualifiers[key][0]
    keys = list(qualifiers)
    product = keys.index("product") if "product" in keys else -1
    protein = keys.index("protein_id") if "protein_id" in keys else -1
    if product >= 0 and (protein < 0 or product < protein):
        return qualifiers["product"][0]
    if "note" in qualifiers:
        return qualifiers["note"][0]
    return qualifiers["protein_id"][0] if protein >= 0 else ""


def spliced(feature, seq):
    text = str(feature.location.extract(seq))
    return text.upper().replace("T", "U") if feature.location.strand == -1 else text.lower()


def flanks(feature, seq, width):
    """The upstream flank (dropped unless whole) and the downstream flank (cut at
    the sequence end), in transcript direction; "-" when an end is partial."""
    location = feature.location
    start, end = int(location.start), int(location.end)
    low_partial = isinstance(location.start, BeforePosition)
    high_partial = isinstance(location.end, AfterPosition)
    if location.strand == -1:
        up = "-" if high_partial or end + width > len(seq) else seq[end:end + width].reverse_complement()
        down = "-" if low_partial else seq[max(0, start - width):start].reverse_complement()
        up, down = (str(x).upper().replace("T", "U") if x != "-" else x for x in (up, down))
    else:
        up = "-" if low_partial or start - width < 0 else str(seq[start - width:start]).lower()
        down = "-" if high_partial else str(seq[end:end + width]).lower()
    return up or "-", down or "-"


def complete(location):
    return not any(isinstance(p, (BeforePosition, AfterPosition)) for part in location.parts
                   for p in (part.start, part.end))


def write(folder, seed, count):
    rng = random.Random(int(seed))
    records = make_records(rng, int(count))
    SeqIO.write(records, f"{folder}/multi.gb", "genbank")
    SeqIO.write(records, f"{folder}/multi.embl", "embl")
    for r, record in enumerate(SeqIO.parse(f"{folder}/multi.gb", "genbank")):
        print("RECORD", record.name, record.annotations["organism"], str(record.seq).lower(), sep="\t")
        for feature in record.features:
            if feature.type == "source":
                continue
            print("FEATURE", r, feature.type, feature_id(feature.qualifiers), int(complete(feature.location)),
                  feature.location.strand, spliced(feature, record.seq), *flanks(feature, record.seq, 50), sep="\t")


def embl(path):
    for record in SeqIO.parse(path, "embl"):
        print("NAME", record.name, str(record.seq).lower(), sep="\t")
    for record in SeqIO.parse(path, "embl"):
        for feature in record.features:
            if feature.type == "CDS":
                print("CDS", feature.qualifiers.get("gene", [""])[0], spliced(feature, record.seq), sep="\t")


def genpept(path, seed, count):
    rng = random.Random(int(seed))
    letters = "ACDEFGHIKLMNPQRSTVWYBZXJUO*"
    records = []
    for i in range(int(count)):
        seq = "".join(rng.choice(letters) for _ in range(rng.randint(1, 150)))
        record = SeqRecord(Seq(seq), id=f"PROT{i:04d}", name=f"PROT{i:04d}", description=f"protein {i}")
        record.annotations["molecule_type"] = "protein"
        record.annotations["organism"] = ORGANISMS[i % len(ORGANISMS)]
        records.append(record)
    SeqIO.write(records, path, "genbank")
    for record in SeqIO.parse(path, "genbank"):
        print("RECORD", record.name, str(record.seq).upper(), sep="\t")


def outside(text, location):
    compact = text.replace(" ", "")
    words = compact.replace("complement(", "").replace("join(", "")
    if any(c.isalpha() for c in words) or "^" in compact or any(part.ref for part in location.parts):
        return True
    if isinstance(location, CompoundLocation):
        strands = {part.strand for part in location.parts}
        # join(complement(a),complement(b)) is a minus-strand join written part by part.
        return len(strands) > 1 or (location.strand == -1 and not compact.startswith("complement(join("))
    return False


def locations():
    for line in sys.stdin:
        text = line.rstrip("\n")
        try:
            location = Location.fromstring(text, length=10**13)
        except (ValueError, AttributeError):  # forms Biopython cannot read either
            print("OUTSIDE")
            continue
        if outside(text, location):
            print("OUTSIDE")
            continue
        parts = list(location.parts)
        if location.strand == -1:
            parts.reverse()
        before = any(isinstance(x, BeforePosition) for p in parts for x in (p.start, p.end))
        after = any(isinstance(x, AfterPosition) for p in parts for x in (p.start, p.end))
        segs = ",".join(f"{int(p.start) + 1}-{int(p.end)}" for p in parts)
        print(segs, location.strand, int(before), int(after), sep="\t")


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(*sys.argv[2:5])
    elif sys.argv[1] == "embl":
        embl(sys.argv[2])
    elif sys.argv[1] == "genpept":
        genpept(*sys.argv[2:5])
    else:
        locations()
