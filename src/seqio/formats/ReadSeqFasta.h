#pragma once
// FASTA text: the reader of any size (whole records, one pass), the simple
// splitter, the UniGene coding-region reader, and the writer.
//
// A record begins at a ">" (also one inside a sequence line); its title is
// the rest of that line and its name the title's first word (words end at a
// blank; a TAB belongs to the name). The sequence keeps every byte except
// line breaks, blanks and TABs.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Host.h"
#include "seqio/formats/SeqText.h"

namespace korvi::seqio {

// Reads FASTA text handed over in pieces of any size; a record may span any
// number of pieces.
class FastaReader {
public:
    explicit FastaReader(std::string file = {});
    void feed(std::string_view piece);
    // The records read; lSeqLen is the length of sequence 0. A text without
    // any record, or holding NUL bytes or wide text, fails (FailSeqRead).
    SeqRecords finish();

private:
    enum class State { BeforeFirst, Title, Sequence };
    void startRecord();
    void endTitle();
    void endRecord();

    std::string file_;
    SeqRecords records_;
    State state_ = State::BeforeFirst;
    std::string title_;
    std::size_t lastLength_ = 0;
    long line_ = 1;
    bool lastWasCR_ = false;
    bool started_ = false;
};

// The records of FASTA text.
SeqRecords ParseFASTA(std::string_view sText, const std::string& sFile = {});
// The records of a FASTA file of sequences, read in blocks: the file's text
// is never held whole. A record whose sequence is numbers (digits alone,
// not binary data's 0 and 1) is refused as quality scores.
SeqRecords ReadFASTAFile(const std::string& sFile);

// Splits at every ">": the title is the piece's first line trimmed, the name
// the title's first word, the sequence the rest without breaks, blanks and
// TABs.
SeqRecords SplitFASTA(std::string_view sText);

// The coding region (What 1), the 5' untranslated region (2) or the 3'
// untranslated region (3) of every UniGene record of the file whose title
// holds "/cds=p(start,end)"; T becomes U. Records without the annotation,
// or without the asked region, are left out.
SeqRecords ParseUniGeneCDS(const std::string& sFile, int What, ProgressSink& progress);

// The FASTA text of sequences 0 .. lNumSeq - 1: per record ">name length
// bases" (" AA" when bIsNuc is false) and the whole sequence on one line.
std::string BuildFASTAText(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                           long lNumSeq, bool bIsNuc);
// Writes that text (and one CR LF more) to the file.
void WriteFASTA(const std::string& sFile, const std::vector<std::string>& sSeq,
                const std::vector<std::string>& sSeqName, long lNumSeq, bool bIsNuc);

}  // namespace korvi::seqio
