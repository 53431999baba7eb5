# Rooted clades of each tree re-rooted at a node, by ape.
# Input lines: node number (ape's numbering) TAB Newick tree.
# Output lines: input line number TAB the sorted tip names of one clade.
suppressMessages(library(ape))
args <- commandArgs(trailingOnly = TRUE)
lines <- readLines(args[1])
for (i in seq_along(lines)) {
    parts <- strsplit(lines[i], "\t")[[1]]
    phy <- read.tree(text = parts[2])
    r <- root(phy, node = as.integer(parts[1]), resolve.root = FALSE)
    n <- Ntip(r)
    for (node in (n + 1):(n + r$Nnode)) {
        tips <- sort(extract.clade(r, node)$tip.label)
        cat(i, "\t", paste(tips, collapse = ","), "\n", sep = "")
    }
}
