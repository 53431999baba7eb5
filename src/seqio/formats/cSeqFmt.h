#pragma once
// The numbering of sequence file formats that the whole program uses: the
// names and extensions of the 23 input formats (codes 0 to 22) and the 9
// output formats (codes 0 to 8), the filters of the open and save dialogs, the
// detection of a file's input format from its text, and the check of the
// format a user chose against the detected one.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvi::seqio {

// Input format codes (the position of the format in the open dialog's list).
enum class InFmt : std::int16_t {
    FASTA = 0, GenBank = 1, UniGene = 2, EMBL = 3, Clustal = 4, MEGA = 5, PHYLIP = 6, NEXUS = 7,
    NeXML = 8, PAML = 9, IG = 10, RST = 11, GCGSingle = 12, MSF = 13, Strider = 14, Fitch = 15,
    Zuker = 16, Olsen = 17, CODATA = 18, NBRF = 19, rRNA = 20, Trace = 21, Unknown = 22
};
// Output format codes (the position in the save dialog's list).
enum class OutFmt : std::int16_t {
    FASTA = 0, MEGA = 1, PHYLIP = 2, NEXUS = 3, NeXML = 4, PAML = 5, MSF = 6, EMBL = 7, PHYLTEST = 8
};

class cSeqFmt {
public:
    cSeqFmt();

    std::int16_t NumInSeqFmt() const { return static_cast<std::int16_t>(inNames_.size()); }
    std::int16_t NumOutSeqFmt() const { return static_cast<std::int16_t>(outNames_.size()); }
    // A code outside the table raises error 9.
    const std::string& InSeqFmt(int code) const;
    const std::string& InFileExt(int code) const;
    const std::string& OutSeqFmt(int code) const;
    const std::string& OutFileExt(int code) const;
    // "Name (*.A;*.B)|*.A;*.B|..." in code order, no "|" at either end.
    const std::string& InFileFilter() const { return inFilter_; }
    const std::string& OutFileFilter() const { return outFilter_; }
    // The same lists in the file dialog's syntax of the Host, one entry per
    // code ("Name (*.A *.a *.B *.b);;..."): every pattern also in lower and
    // upper case, since file names on Linux are case-sensitive.
    std::string InFileFilterQt() const;
    std::string OutFileFilterQt() const;

    // The input format code of a file's text (or of its beginning), stored
    // in InFileType: 22 when the format is not recognised. Looks at no more
    // than the first 400 characters (after a UTF-8 byte-order mark).
    void GetFileTypeStr(std::string_view FileStr, std::int16_t& InFileType) const;

    // Checks the user's choice InSeqFormat against the detected format and
    // sets InSeqFormat to the code to read with; asks the user when they differ.
    void ValidateSeqFmtStr(std::string_view FileStr, std::int16_t& InSeqFormat) const;

private:
    std::vector<std::string> inNames_, inExts_, outNames_, outExts_;
    std::string inFilter_, outFilter_;
};

// The one registry of the program, made at its first use.
const cSeqFmt& SeqFmt();

// The answer to a file whose format has no reader (Zuker, Olsen, unknown):
// a message; nothing is read.
void ReportUnsupportedFormat();

}  // namespace korvi::seqio
