#pragma once
// Local BLAST+ databases and searches: a database made from a FASTA file
// (makeblastdb), its description (blastdbcmd -info), and a search of a FASTA
// file of queries (blastn or blastp) turned into a fixed-width hit table.
//
// Every program runs with the database's folder as its working folder and
// is handed the database by its bare name, so folders with blanks work (BLAST+
// reads a -db or -in text with blanks as a list of several). Only a
// database name with blanks cannot be used; blanks there become "_".

#include <cstdint>
#include <string>
#include <string_view>

namespace korvi::align {

struct BlastSearchParam {
    std::string fastaPath;
    // The database's index file (.nin or .pin) without its extension.
    std::string dbPath;
    bool bIsNuc = true;
    double E = 0.01;
    std::int16_t W = 11;
    bool ungapped = false;
    std::string strand = "plus";
};

// The job's window box a refused entry sends the focus to.
enum class BlastField { None, FastaFile, LocalDB, EValue };

// The database name the Browse button proposes: the file name up to its
// first ".", blanks as "_".
std::string BlastDbNameFromFasta(const std::string& fastaPath);

// The word sizes the search programs accept: blastn from 4 (up to the
// largest size this program sends), blastp 2 to 7.
struct BlastWordSizeRange {
    std::int16_t least, most;
};
BlastWordSizeRange BlastWordSizes(bool bIsNuc);
// The caption of the word-size box, naming that range.
std::string BlastWordSizeCaption(bool bIsNuc);

// The word size of a search: the box read whole as a whole number within the
// range of its program; anything else is refused naming the box and the
// range, never moved into it.
std::int16_t BlastWordSize(const std::string& text, bool bIsNuc);

// E as BLAST+ is given it: the shortest text that reads back as the same
// number (0.01, 0.004, 1e-05), so a small E never becomes 0.
std::string BlastEValueText(double E);

// Why BLAST+ cannot use the database of this index file (its name holds a
// blank, which BLAST+ reads as a list of databases), or "".
std::string BlankInBlastDbName(const std::string& indexFile);

// The checks of "OK" for a search, in order, each refusal told through the
// Host; on None `p` holds the search.
BlastField CheckBlastSearch(const std::string& fastaText, const std::string& dbText, bool bIsNuc,
                            const std::string& wordSizeText, const std::string& eText, bool ungapped,
                            const std::string& strand, BlastSearchParam& p);

// Makes the database dbName (blanks as "_") in dbFolder from the FASTA file,
// through a copy under a fresh name in that folder, removed afterwards. The
// result text: the success line, or "Error in running CreateBlastDB" with
// BLAST+'s own words.
std::string CreateBlastDB(const std::string& fastaPath, bool bIsNuc, const std::string& dbName,
                          const std::string& dbFolder);

// The description of the database whose index file (.nin or .pin) was
// chosen, as blastdbcmd prints it, or the reason it failed (a name with a
// blank included).
std::string GetInfoBlastDB(const std::string& indexFile);

// Runs the search. True with the hit table; false after telling the user
// (BLAST+ failing, with its own words, or no hits).
bool SearchBlastDB(const BlastSearchParam& p, std::string& result);

// The hit table of a search's output (BLAST+'s "-outfmt '7 delim=,'": the
// 12 standard fields of each hit separated by commas, and comment lines):
// "Query" and "DB_Seq" as wide as their longest identifier plus one (at least
// 6 and 7), the other fields right-aligned in fixed widths; the header alone
// when there are no hits. The output is read whole first: a row cut short, a
// field that is not one number or count, a query's block without the hits it
// counts, a line that is no row, or an output without its closing count of
// queries is a true error naming `file` (the output's file) and the line,
// and no table comes back.
std::string BlastHitTable(std::string_view output, const std::string& file);

}  // namespace korvi::align
