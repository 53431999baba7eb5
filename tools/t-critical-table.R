# Prints the table of two-tailed 5 % critical values of Student's t,
# t(0.975; df) for df = 1..200, that src/stats/MathStat.cpp stores.
#
#   Rscript tools/t-critical-table.R
#
# Every entry is qt(0.975, df) rounded to four decimals (R's qt is exact to
# double precision here; no value lies within 2e-7 of a rounding boundary),
# except three entries that the program has always stored one unit away in
# the fourth decimal and that are kept as they were:
#   df 4  -> 2.7765 (rounded: 2.7764)
#   df 15 -> 2.1315 (rounded: 2.1314)
#   df 95 -> 1.9852 (rounded: 1.9853)
df <- 1:200
exact <- qt(0.975, df)
stored <- round(exact, 4)
stored[c(4, 15, 95)] <- c(2.7765, 2.1315, 1.9852)
cat("// nearest to a rounding boundary (units of 1e-4):", min(abs(exact * 1e4 - floor(exact * 1e4) - 0.5)), "\n")
rows <- split(stored, ceiling(df / 10))
for (r in rows) cat("    ", paste(as.character(r), collapse = ", "), ",\n", sep = "")
