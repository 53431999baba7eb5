#!/usr/bin/python3
"""Optimal global scores of pairs by two independent aligners.

Input (JSON, argv[1]): {"matrices": {name: {"letters": "ACGT", "rows": [[...], ...]}},
"tasks": [[matrix, open, extend, seq1, seq2], ...]}. Output (argv[2]): one line
per task, "<Biopython score> <needle score or NA>". End gaps are penalised like
internal gaps; a gap block of k positions costs open + (k - 1) * extend.
needleall reports only scores from -10 up, so lower ones come back as NA.
"""

import json
import os
import subprocess
import sys
import tempfile

from Bio.Align import PairwiseAligner, substitution_matrices


def biopython_scores(matrices, tasks):
    aligners = {}
    out = []
    for name, o, e, s1, s2 in tasks:
        key = (name, o, e)
        if key not in aligners:
            m = matrices[name]
            array = substitution_matrices.Array(m["letters"], dims=2)
            for i, a in enumerate(m["letters"]):
                for j, b in enumerate(m["letters"]):
                    array[a, b] = m["rows"][i][j]
            aligner = PairwiseAligner(mode="global")
            aligner.substitution_matrix = array
            aligner.open_gap_score = -o
            aligner.extend_gap_score = -e
            aligners[key] = aligner
        out.append(aligners[key].score(s1, s2))
    return out


def needle_scores(matrices, tasks, folder):
    found = {}
    groups = {}
    for k, (name, o, e, s1, s2) in enumerate(tasks):
        groups.setdefault((name, o, e), []).append(k)
    for (name, o, e), members in groups.items():
        m = matrices[name]
        matrix = os.path.join(folder, "M" + str(len(found)))
        with open(matrix, "w") as f:
            f.write("   " + "  ".join(m["letters"]) + "\n")
            for a, row in zip(m["letters"], m["rows"]):
                f.write(a + " " + " ".join(str(v) for v in row) + "\n")
        a_file, b_file = os.path.join(folder, "a.fa"), os.path.join(folder, "b.fa")
        with open(a_file, "w") as fa, open(b_file, "w") as fb:
            for k in members:
                fa.write(">a%d\n%s\n" % (k, tasks[k][3]))
                fb.write(">b%d\n%s\n" % (k, tasks[k][4]))
        protein = len(m["letters"]) > 8
        args = ["needleall", "-asequence", a_file, "-bsequence", b_file, "-gapopen", str(o), "-gapextend", str(e),
                "-endweight", "Y", "-endopen", str(o), "-endextend", str(e), "-datafile", matrix,
                "-minscore", "-10", "-aformat", "score", "-outfile", "stdout", "-errfile",
                os.path.join(folder, "err"), "-auto", "-sprotein1" if protein else "-snucleotide1",
                "-sprotein2" if protein else "-snucleotide2"]
        text = subprocess.run(args, check=True, capture_output=True, text=True).stdout
        for line in text.splitlines():
            fields = line.split()
            if len(fields) == 4 and fields[0][1:] == fields[1][1:]:
                found[int(fields[0][1:])] = float(fields[3].strip("()"))
    return [found.get(k) for k in range(len(tasks))]


def main():
    with open(sys.argv[1]) as f:
        data = json.load(f)
    bio = biopython_scores(data["matrices"], data["tasks"])
    with tempfile.TemporaryDirectory() as folder:
        needle = needle_scores(data["matrices"], data["tasks"], folder)
    with open(sys.argv[2], "w") as f:
        for b, n in zip(bio, needle):
            f.write("%s %s\n" % (repr(b), "NA" if n is None else repr(n)))


main()
