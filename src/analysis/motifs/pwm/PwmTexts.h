#pragma once
// Every fixed text of the position-weight-matrix reports and messages, in one
// place: users compare these reports line by line with older ones, so the
// wording (its misspellings included) must not drift.

namespace korvi::motifs::pwmtext {

inline constexpr const char* kTitle =
    "Advanced position weight matrix (PWM) analysis (Hertz and Stormo 1999; Stormo 2000).";
inline constexpr const char* kDoubletLine = "PWM with neighboring doublet.";
inline constexpr const char* kTable0 = "Table 0. Background frequencies used to computer PWM.";
inline constexpr const char* kTable0Head = "Code        Count        P";
inline constexpr const char* kTable1a =
    "Table 1. Site-specific frequencies, with Chi-square tests for each site against";
inline constexpr const char* kTable1b = "expected background frequencies.";
inline constexpr const char* kTable1Tail = "          X2             p";
inline constexpr const char* kFdrIntro =
    "The p values above do not control for familywise error rate. Hence the result of false discovery rate below:";
inline constexpr const char* kTable2 = "Table 2. Position weight matrix.";
inline constexpr const char* kTableIC =
    "Information content of each site, IC_i = sum(c_ij*PWM_ij)/(n+1), and of the matrix, IC = sum(IC_i).";
inline constexpr const char* kTableICHead = "Site             IC_i";
inline constexpr const char* kNoteBg1 = "(1) Background frequencies in Table 0 were used to compute PWM.";
inline constexpr const char* kNoteBg2 = "(1) Ussed equal frequencies as background frequencies for computing PWM.";
inline constexpr const char* kNoteBg3 = "(1) Background frequencies used to compute PWM is user specified, with ";
inline constexpr const char* kNoteAlpha = "(2) Because some frequencies may be 0, a pseudocount with alpha = ";
inline constexpr const char* kNoteAlphaEnd = " is added to all frequencies to avoid taking Log2 of 0.";
inline constexpr const char* kConsensus = "The consensus sequence is:";
inline constexpr const char* kReference =
    "Reference: Stormo, G. D. 2013. Modeling the specificity of protein-DNA interactions. Quantitative Biology "
    "1:115-130.";
inline constexpr const char* kClosingRef1 =
    "Durbin, R., S. R. Eddy, A. Krogh, and G. Mitchison. 1998. Biological sequence analysis: probabilistic models "
    "of proteins and nucleic acids. Cambridge University Press, Cambridge.";
inline constexpr const char* kClosingRef2 =
    "Hertz, G. Z., and G. D. Stormo. 1999. Identifying DNA and protein patterns with statistically significant "
    "alignments of multiple sequences. Bioinformatics 15:563-577.";
inline constexpr const char* kZeroBg1 = "The frequency of ";
inline constexpr const char* kZeroBg2 =
    " is 0. You should specify a set of background frequen instead of using the frequencies in the input "
    "sequences as background frequencies.";
inline constexpr const char* kScoreHead = "PWM_Score";

inline constexpr const char* kTable3 =
    "Table 3. Testing the significance of the site-specific information contents and global information content.";
inline constexpr const char* kTable3Intro =
    "This test is based on resampling and differs from the site-specific tests in Table 1. The details of the "
    "site-specific significance test is:";
inline constexpr const char* kTable3Step1 = "1. F_i = sum(c_ij*PWM_ij)";
inline constexpr const char* kTable3Step2a =
    "2. For nucleotide sequenes, based on the background frequencies PI, we make tetranomial sampling for ";
inline constexpr const char* kTable3Step2b = " times to obtain the expected";
inline constexpr const char* kTable3Step2c = "   mean and standard deviation of F_i (MeanF_i and StdF_i).";
inline constexpr const char* kTable3Step3 = "3. z_i = (F_i - MeanF_i)/StdF_i";
inline constexpr const char* kTable3Step4 = "4. Get p for z_i from normal distribution.";
inline constexpr const char* kTable3Head = "Site             IC_i             Z            p";

inline constexpr const char* kOpenFastaDots = "Open FASTA file...";
inline constexpr const char* kOpenFasta = "Open FASTA file";
inline constexpr const char* kOtherSetExtensions = "FAS,FASTA,FST,FFN,ffa,fsa,faa";
inline constexpr const char* kSecondGroupExtensions = "FAS,FASTA,ffn,fft,fsa,faa";
inline constexpr const char* kWholeRoad = "Score of sequences in file ";
inline constexpr const char* kWindowRoad = "Maximum PWMS for each of the input sequences in file ";
inline constexpr const char* kWindowHead = "   SiteInd       Best PWMS Fragment";
inline constexpr const char* kSummary = "Summary stats:";
inline constexpr const char* kNoRecord = "The file holds no FASTA record: ";

inline constexpr const char* kTwoGroupTitle = "Two-Group Position weight matrix output:";
inline constexpr const char* kTwoGroupPart1 = "Part I. Frequencies";
inline constexpr const char* kTwoGroupFreqHead = "Code      FreqPOS     FreqNEG";
inline constexpr const char* kTwoGroupPart2 = "Part II. Site-specific frequencies and position weight matrix";
inline constexpr const char* kTwoGroupAlpha1 = "(Because some frequencies may be 0, a pseudocount with alpha = ";
inline constexpr const char* kTwoGroupAlpha2 = " is added to all frequencies to avoid taking Log2 of 0)";
inline constexpr const char* kTwoGroupAskScore =
    "Do you wish to use the resulting positive weight matrix to score another set of sequences of the same length?";
inline constexpr const char* kTwoGroupThirdHead = "ScorePOS of sequences in file ";
inline constexpr const char* kTwoGroupIntro =
    "This function is for two groups of sequences of equal length (e.g., one group, i.e., the sequences"
    " already in KORVI's buffer, could be translation initiation sites of HIV1 genes, and the other group "
    "could be translation initiation sites of human genes. The objective is to find the differnece between"
    "the two by position weight matrix.\r\n\r\n"
    "Is this what you want to do (You will need a FASTA file for the other group?";
inline constexpr const char* kReadFailed = "Error in ReadSeqFile: Failed to read ";

inline constexpr const char* kAlphabetNuc = "ACGU";
inline constexpr const char* kAlphabetAA = "ARNDCQEGHILKMFPSTWYV";

}  // namespace korvi::motifs::pwmtext
