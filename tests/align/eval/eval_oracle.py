"""Independent answers for the alignment evaluation.

  eval_oracle.py DIR   reads DIR/aln.txt ("name sequence" lines, U for T) and
      DIR/tree.nwk (tips named as in aln.txt). R computes the entropy of every
      column (gaps a state of their own, letters other than A, C, G, U left
      out) with its mean, sample standard deviation and skewness; PHYLIP dnaml
      evaluates the tree (user tree, transition/transversion ratio 2.0,
      empirical base frequencies) for its log-likelihood and tree length.
      Results go to DIR/results.txt, one "key values" line each.
"""

import os
import re
import subprocess
import sys

ENTROPY = r"""
dir <- commandArgs(TRUE)[1]
parts <- strsplit(readLines(file.path(dir, "aln.txt")), " ")
x <- t(sapply(parts, function(p) strsplit(p[2], "")[[1]]))
h <- apply(x, 2, function(col) {
  kept <- sum(col %in% c("A", "C", "G", "U", "-"))
  n <- table(col[col %in% c("A", "C", "G", "U")])
  if (kept == 0) return(0)
  log2(kept) - sum(n * log(n)) / log(2) / kept
})
m <- mean(h); s <- sd(h); L <- length(h)
sk <- if (L > 3 && s > 0) L / ((L - 1) * (L - 2)) * sum((h - m)^3) / s^3 else 0
cat("ENTROPY", sprintf("%.17g", h), "\n", file = file.path(dir, "entropy.txt"))
cat("MOMENTS", sprintf("%.17g", c(m, s, sk)), "\n", file = file.path(dir, "entropy.txt"), append = TRUE)
"""


def dnaml(folder):
    work = os.path.join(folder, "dnaml")
    os.makedirs(work, exist_ok=True)
    with open(os.path.join(folder, "aln.txt")) as f:
        rows = [line.split() for line in f if line.strip()]
    with open(os.path.join(work, "infile"), "w") as f:
        f.write(f"{len(rows)} {len(rows[0][1])}\n")
        for name, seq in rows:
            f.write(name.ljust(10)[:10] + seq.replace("U", "T") + "\n")
    with open(os.path.join(folder, "tree.nwk")) as f, open(os.path.join(work, "intree"), "w") as g:
        g.write(f.read())
    subprocess.run(["/usr/lib/phylip/bin/dnaml"], input="U\nT\n2.0\nY\n", capture_output=True, text=True,
                   cwd=work, check=True)
    with open(os.path.join(work, "outfile")) as f:
        lnl = float(re.search(r"Ln Likelihood =\s*(\S+)", f.read()).group(1))
    with open(os.path.join(work, "outtree")) as f:
        length = sum(float(v) for v in re.findall(r":\s*([-0-9.eE+]+)", f.read()))
    return lnl, length


def main():
    folder = sys.argv[1]
    subprocess.run(["Rscript", "--vanilla", "-e", ENTROPY, folder], check=True, capture_output=True)
    lnl, length = dnaml(folder)
    with open(os.path.join(folder, "entropy.txt")) as f, open(os.path.join(folder, "results.txt"), "w") as out:
        out.write(f.read())
        out.write(f"DNAML {lnl:.6f} {length:.6f}\n")


if __name__ == "__main__":
    main()
