"""Independent answers for the model-based likelihood runs.

  dnaml_plus_oracle.py data DIR    writes DIR/data.txt ("name SEQUENCE" lines)
      from PAML's own copy of the Brown et al. (1982) primate mitochondrial
      set (5 sequences, 895 sites).
  dnaml_plus_oracle.py check DIR   one hand run of baseml per line of
      DIR/cases.txt ("key model clock fix_alpha alpha kappa RateAncestor"), on
      DIR/data.txt and the tree in DIR/KEY.tre, with a control file written
      here; DIR/results.txt gets "KEY lnL kappa-and-other-parameters" lines,
      and for a reconstruction DIR/KEY.anc gets baseml's reconstructed rows
      ("node #N SEQUENCE"). Then R's phangorn fits the model of DIR/pml.txt
      with optim.pml on DIR/pml.tre: the line
      "PML lnL kappa".
"""

import os
import re
import subprocess
import sys

BROWN = "/usr/lib/paml/data/brown.nuc"


def write_data(folder):
    words = open(BROWN).read().split()
    n, length = int(words[0]), int(words[1])
    rows, at = [], 2
    for _ in range(n):
        name, seq = words[at], ""
        at += 1
        while len(seq) < length:
            seq += words[at]
            at += 1
        rows.append(name + " " + seq.upper())
    open(os.path.join(folder, "data.txt"), "w").write("\n".join(rows) + "\n")


CTL = """seqfile = seq.phy
treefile = tree.tre
outfile = out.txt
noisy = 0
verbose = 0
runmode = 0
model = {model}
Mgene = 0
clock = {clock}
fix_kappa = 0
kappa = {kappa}
fix_alpha = {fix_alpha}
alpha = {alpha}
Malpha = 0
ncatG = 5
getSE = 0
RateAncestor = {anc}
Small_Diff = 7e-7
cleandata = 1
method = {method}
fix_blength = 1
nhomo = 0
nparK = 0
"""


def phylip(folder):
    rows = [line.split() for line in open(os.path.join(folder, "data.txt")) if line.strip()]
    text = "%d %d\n" % (len(rows), len(rows[0][1]))
    return text + "".join("%-12s %s\n" % (name, seq) for name, seq in rows)


def reconstructed(rst):
    text = open(rst).read()
    part = text[text.index("List of extant and reconstructed sequences"):]
    rows = []
    for line in part.splitlines()[1:]:
        m = re.match(r"^node #(\d+)\s+(.*)$", line.strip())
        if m:
            rows.append("node #%s %s" % (m.group(1), m.group(2).replace(" ", "")))
        elif rows and not line.strip():
            break
    return rows


def run_baseml(folder, key, model, clock, fix_alpha, alpha, kappa, anc):
    work = os.path.join(folder, key)
    os.makedirs(work, exist_ok=True)
    open(os.path.join(work, "seq.phy"), "w").write(phylip(folder))
    trees = open(os.path.join(folder, key + ".tre")).read().strip().splitlines()
    open(os.path.join(work, "tree.tre"), "w").write("%d %d\n%s\n" % (5, len(trees), "\n".join(trees)))
    open(os.path.join(work, "c.ctl"), "w").write(CTL.format(
        model=model, clock=clock, fix_alpha=fix_alpha, alpha=alpha, kappa=kappa, anc=anc,
        method=0 if clock == "1" else 1))
    subprocess.run(["baseml", "c.ctl"], cwd=work, stdout=subprocess.DEVNULL, check=True, timeout=60)
    out = open(os.path.join(work, "out.txt")).read().splitlines()
    for i, line in enumerate(out):
        m = re.match(r"lnL\(ntime:\s*(\d+)\s+np:\s*(\d+)\):\s*(\S+)", line)
        if m:
            ntime = int(m.group(1))
            values = out[i + 2].split()[ntime:]
            result = "%s %s %s" % (key, m.group(3), " ".join(values))
    if anc == "1":
        open(os.path.join(folder, key + ".anc"), "w").write(
            "\n".join(reconstructed(os.path.join(work, "rst"))) + "\n")
    return result


# phangorn's HKY85: Q's rates in its order (AC, AG, AT, CG, CT, GT) are
# transversions 1, transitions kappa.
PML = r"""
suppressMessages(library(phangorn))
dir <- commandArgs(TRUE)[1]
rows <- read.table(file.path(dir, "data.txt"), stringsAsFactors = FALSE)
x <- do.call(rbind, strsplit(tolower(rows[[2]]), ""))
rownames(x) <- rows[[1]]
d <- phyDat(x, type = "DNA")
tr <- read.tree(file.path(dir, "pml.tre"))
tr$edge.length <- rep(0.1, nrow(tr$edge))
fit <- pml(tr, d, bf = baseFreq(d))
fit <- optim.pml(fit, model = "HKY", optBf = FALSE, optGamma = FALSE, optEdge = TRUE,
                 control = pml.control(epsilon = 1e-10, maxit = 50, trace = 0))
cat("PML", format(fit$logLik, digits = 12), format(fit$Q[2], digits = 10), "\n", file = file.path(dir, "results.txt"), append = TRUE)
"""


def main():
    verb, folder = sys.argv[1], sys.argv[2]
    if verb == "data":
        write_data(folder)
        return
    lines = []
    for line in open(os.path.join(folder, "cases.txt")):
        if line.strip():
            lines.append(run_baseml(folder, *line.split()))
    open(os.path.join(folder, "results.txt"), "w").write("\n".join(lines) + "\n")
    if os.path.exists(os.path.join(folder, "pml.tre")):
        subprocess.run(["Rscript", "-e", PML, folder], check=True, timeout=120)


if __name__ == "__main__":
    main()
