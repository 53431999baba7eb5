"""Independent answers for the likelihood search runs.

  dnaml_run_oracle.py simulate DIR   R phangorn writes the data sets: one
      nucleotide set with its true tree and two other trees, three sets of a
      multi-set file, one amino-acid set.
  dnaml_run_oracle.py check DIR      fastDNAml searches the library inputs the
      test wrote (*.in), dnaml and fastDNAml evaluate the user trees, PHYLIP
      consense builds the consensus of the test's replicate trees, and R finds
      the F84 ratio of the nucleotide set on its true tree (phangorn's lnL with
      the branch lengths fitted at each ratio, maximised by optimize) and
      compares topologies. Everything goes to DIR/results.txt, one "key values"
      line each.
"""

import os
import re
import subprocess
import sys

# phangorn's Q of F84 with the expected transition/transversion ratio.
F84 = r"""
f84 <- function(ratio, bf) {
  fR <- bf[1] + bf[3]; fY <- bf[2] + bf[4]
  within <- ratio * fR * fY - bf[1] * bf[3] - bf[2] * bf[4]
  across <- bf[1] * bf[3] / fR + bf[2] * bf[4] / fY
  xi <- within / (within + across); xv <- 1 - xi
  c(xv, xv + xi / fR, xv, xv, xv + xi / fY, xv)
}
"""

SIMULATE = F84 + r"""
suppressMessages(library(phangorn))
set.seed(5150)
dir <- commandArgs(TRUE)[1]
put <- function(d, file) {
  x <- toupper(as.character(d))
  writeLines(paste(rownames(x), apply(x, 1, paste, collapse = "")), file)
}
bf <- c(0.3, 0.2, 0.22, 0.28)
tr <- rtree(14, tip.label = paste0("xzxz", 0:13)); tr$edge.length <- tr$edge.length * 0.3
put(simSeq(tr, l = 400, bf = bf, Q = f84(3, bf)), file.path(dir, "nuc.txt"))
writeLines(c(write.tree(unroot(tr)), write.tree(unroot(rtree(14, tip.label = paste0("xzxz", 0:13)))),
             write.tree(unroot(rtree(14, tip.label = paste0("xzxz", 0:13))))), file.path(dir, "user.tre"))
for (k in 1:3) {
  t <- rtree(10, tip.label = paste0("xzxz", 0:9)); t$edge.length <- t$edge.length * 0.4
  put(simSeq(t, l = 250 + 50 * k, bf = bf, Q = f84(2, bf)), file.path(dir, paste0("mset", k, ".txt")))
}
t <- rtree(10, tip.label = paste0("xzxz", 0:9)); t$edge.length <- t$edge.length * 0.5
put(simSeq(t, l = 300, type = "AA", model = "WAG"), file.path(dir, "aa.txt"))
"""

CHECK = F84 + r"""
suppressMessages(library(phangorn))
dir <- commandArgs(TRUE)[1]
lines <- readLines(file.path(dir, "nuc.txt"))
parts <- strsplit(lines, " ")
x <- t(sapply(parts, function(p) strsplit(tolower(p[2]), "")[[1]]))
rownames(x) <- sapply(parts, `[`, 1)
d <- phyDat(x, type = "DNA")
bf <- baseFreq(d)
tr <- read.tree(text = readLines(file.path(dir, "user.tre"))[1])
lnl <- function(r) {
  fit <- pml(tr, d, bf = bf, Q = f84(r, bf))
  optim.pml(fit, optEdge = TRUE, optQ = FALSE, optBf = FALSE,
            control = pml.control(epsilon = 1e-12, maxit = 200, trace = 0))$logLik
}
best <- optimize(lnl, c(0.5, 20), maximum = TRUE, tol = 1e-7)
out <- file(file.path(dir, "results_r.txt"), "w")
writeLines(sprintf("R_TTR %.8f %.8f", best$maximum, best$objective), out)
same <- function(a, b) dist.topo(unroot(read.tree(text = a)), unroot(read.tree(text = b))) == 0
ours <- readLines(file.path(dir, "ours_reps.tre"))
fast <- readLines(file.path(dir, "fast_reps.tre"))
writeLines(paste("SAME_REPS", paste(as.integer(mapply(same, ours, fast)), collapse = " ")), out)
cons <- readLines(file.path(dir, "consense.tre"))
ourCons <- gsub(":\\[[^]]*\\]", ":", readLines(file.path(dir, "ours_cons.tre")))
writeLines(sprintf("SAME_CONS %d", as.integer(same(cons, ourCons))), out)
close(out)
"""


def run_fast(folder, text):
    result = subprocess.run(["fastDNAml"], input=text, capture_output=True, text=True, cwd=folder, check=True)
    best = [float(v) for v in re.findall(r"^Ln Likelihood =\s*(\S+)", result.stdout, re.M)]
    trees = []
    for name in os.listdir(folder):
        if name.startswith("treefile.") or name.startswith("checkpoint."):
            path = os.path.join(folder, name)
            if name.startswith("treefile."):
                with open(path) as f:
                    trees = [re.sub(r"\[[^]]*\]|\s", "", t) + ";" for t in f.read().split(";") if t.strip()]
            os.remove(path)
    return best, trees


def run_dnaml_user(folder, names, seqs, ratio, freq, trees):
    with open(os.path.join(folder, "infile"), "w") as f:
        f.write(f"{len(seqs)} {len(seqs[0])}\n")
        for a, s in zip(names, seqs):
            f.write(a.ljust(10) + s + "\n")
    with open(os.path.join(folder, "intree"), "w") as f:
        f.write(f"{len(trees)}\n" + "\n".join(trees) + "\n")
    for name in ("outfile", "outtree"):
        if os.path.exists(os.path.join(folder, name)):
            os.remove(os.path.join(folder, name))
    freqs = " ".join(f"{v:.5f}" for v in freq)
    subprocess.run(["/usr/lib/phylip/bin/dnaml"], input=f"U\nT\n{ratio}\nF\n{freqs}\nY\n5\n", capture_output=True,
                   text=True, cwd=folder, check=True)
    with open(os.path.join(folder, "outfile")) as f:
        return [float(v) for v in re.findall(r"Ln Likelihood =\s*(\S+)", f.read())]


def consense(folder, trees_file):
    work = os.path.join(folder, "consense")
    os.makedirs(work, exist_ok=True)
    with open(trees_file) as f, open(os.path.join(work, "intree"), "w") as g:
        g.write(f.read())
    for name in ("outfile", "outtree"):
        if os.path.exists(os.path.join(work, name)):
            os.remove(os.path.join(work, name))
    subprocess.run(["/usr/lib/phylip/bin/consense"], input="Y\n", capture_output=True, text=True, cwd=work,
                   check=True)
    with open(os.path.join(work, "outtree")) as f:
        return re.sub(r"\s", "", f.read())


def check(folder):
    out = open(os.path.join(folder, "results.txt"), "w")
    reps = sorted((n for n in os.listdir(folder) if re.match(r"rep\d+\.in$", n)), key=lambda n: int(n[3:-3]))
    rep_lnl = []
    with open(os.path.join(folder, "fast_reps.tre"), "w") as f:
        for name in reps:
            with open(os.path.join(folder, name)) as g:
                best, trees = run_fast(folder, g.read())
            f.write(re.sub(r":[-0-9.e]+", "", trees[0]) + "\n")
            rep_lnl.append(best[-1])
    out.write("FAST_REPS " + " ".join(f"{v:.6f}" for v in rep_lnl) + "\n")
    for name in sorted(n for n in os.listdir(folder) if re.match(r"(mset\d+|aa|search)\.in$", n)):
        with open(os.path.join(folder, name)) as g:
            best, _ = run_fast(folder, g.read())
        out.write(f"FAST {name[:-3]} {best[-1]:.6f}\n")
    with open(os.path.join(folder, "user.in")) as g:
        best, _ = run_fast(folder, g.read())
    out.write("FAST_USER " + " ".join(f"{v:.6f}" for v in best) + "\n")
    with open(os.path.join(folder, "user_dnaml.txt")) as g:
        lines = g.read().splitlines()
    ratio, freq = lines[0].split()[0], [float(v) for v in lines[0].split()[1:]]
    names = [l.split()[0] for l in lines[1:] if l and not l.startswith("(")]
    seqs = [l.split()[1] for l in lines[1:] if l and not l.startswith("(")]
    trees = [l for l in lines[1:] if l.startswith("(")]
    out.write("DNAML_USER " + " ".join(f"{v:.6f}" for v in run_dnaml_user(folder, names, seqs, ratio, freq, trees))
              + "\n")
    with open(os.path.join(folder, "consense.tre"), "w") as f:
        f.write(consense(folder, os.path.join(folder, "ours_raw.tre")) + "\n")
    out.close()
    subprocess.run(["Rscript", "-e", CHECK.replace("commandArgs(TRUE)[1]", repr(folder))], check=True,
                   capture_output=True)


def main():
    verb, folder = sys.argv[1], sys.argv[2]
    if verb == "simulate":
        subprocess.run(["Rscript", "-e", SIMULATE.replace("commandArgs(TRUE)[1]", repr(folder))], check=True,
                       capture_output=True)
    else:
        check(folder)


main()
