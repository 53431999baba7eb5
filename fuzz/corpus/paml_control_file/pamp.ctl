   seqfile = seq.txt
  treefile = tree.txt
   outfile = out
   seqtype = 0
     ncatG = 8
   nhomo = 0
