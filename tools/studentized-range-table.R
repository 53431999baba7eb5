# Prints the table of upper critical values of the studentized range at
# infinite degrees of freedom (the range of k independent standard normal
# variables) that src/stats/MathStat.cpp stores: one row per level, one value
# per k, three decimals (four for level 0.5 at k = 2).
#
#   Rscript tools/studentized-range-table.R
levels <- c(0.5, 0.2, 0.1, 0.05, 0.025, 0.01, 0.005, 0.001)
ks <- c(2:20, seq(22, 40, 2), seq(50, 100, 10))
# P(range <= q) = k * integral phi(z) (Phi(z) - Phi(z - q))^(k-1) dz
below <- function(q, k)
  k * integrate(function(z) dnorm(z) * (pnorm(z) - pnorm(z - q))^(k - 1), -Inf, Inf,
                rel.tol = 1e-13, abs.tol = 0)$value
critical <- function(alpha, k) uniroot(function(q) 1 - below(q, k) - alpha, c(0.01, 12), tol = 1e-12)$root
exact <- sapply(ks, function(k) sapply(levels, function(a) critical(a, k)))
stored <- round(exact, 3)
stored[1, 1] <- round(exact[1, 1], 4)
# Distance of the nearest entry from a rounding boundary, in units of 0.001.
cat("// nearest to a rounding boundary:", min(abs(exact * 1000 - floor(exact * 1000) - 0.5)), "\n")
for (i in seq_along(levels))
  cat("    // alpha = ", levels[i], "\n    {", paste(as.character(stored[i, ]), collapse = ", "), "},\n", sep = "")
