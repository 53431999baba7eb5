/*
 * Walks the records of an indexed file and turns their features into named sequences.
 * ExtractByChoice maps an extraction code to a driver; the drivers share a few frames
 * (RunFeatureDriver, RunRangeDriver, RunEndDriver), and these, like the whole-sequence and
 * intergenic drivers, run on ForEachLocus. There LocusReaders reads and parses records ahead on
 * worker threads, while scanning, cutting and appending stay on the calling thread in file order,
 * so the output buffers need no lock. For each record the order is take, work, release, and a
 * record must not be used after its release.
 */
#include "seqio/databases/GBExtract.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <exception>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <numeric>
#include <optional>

#include "foundation/CancelRequest.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/LargeMemory.h"
#include "foundation/RaiseError.h"
#include "foundation/WorkerLease.h"
#include "seqio/databases/GBLocus.h"
#include "seqio/databases/GBSplice.h"

namespace korvi::seqio {

namespace {

using LocusWork = std::function<void(const GBLocus&)>;

// Free heap kept ready for the pieces of the next records: far more than one
// record yields, far less than a large file's output, and no more than a
// small file's output can need.
std::size_t HeapReserveFor(const GBIndex& index) {
    // 32 MiB, reached by files of 128 MiB and more; a file of 8,000,000 bytes asks for 2,000,000.
    constexpr std::int64_t kMost = 32 << 20;
    return static_cast<std::size_t>(std::clamp<std::int64_t>(index.lFileLen / 4, 0, kMost));
}

// Readers on threads of their own read and cut the records ahead of the
// work, which takes them in file order on the calling thread (the Host is
// only told from there). Record i lives in slot i % slots until the work is
// done with it; each reader has its own file handle. The readers are what
// the lease leaves beside the calling thread; with none, it reads each
// record itself when it takes it.
class LocusReaders {
public:
    // Keeps a reference to the index and a view of the key, so both must outlive this object. With
    // three readers there are 12 slots, with none there are 4. The workers are created last
    // because read() uses the slots, which must not be resized from then on.
    LocusReaders(const GBIndex& index, std::string_view key) : index_(index), key_(key) {
        const auto readers = static_cast<std::size_t>(std::clamp(LeasedThreads() - 1, 0, 3));
        slots_.resize(4 * std::max<std::size_t>(readers, 1));
        if (readers > 0 && index.lNumLocus > 0)
            readers_.emplace(readers, [this](std::size_t, bool) { read(); }, false, readers);
    }
    LocusReaders(const LocusReaders&) = delete;
    LocusReaders& operator=(const LocusReaders&) = delete;
    ~LocusReaders() {
        {
            // stop_ is changed under the mutex so that a reader between testing its condition and
            // going to sleep cannot miss the wake-up. A reader in the middle of a record finishes
            // it before it sees the flag.
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        // The readers have to be gone while the slots, the mutex and the condition variable still
        // exist, hence the explicit reset before the members are destroyed.
        readers_.reset();
    }

    // Record i, once read; whether it was read whole (ReadLocusRecordQuietly).
    // A reader's error is thrown here, in turn.
    const GBLocus& take(std::int64_t i, bool& read) {
        Slot& slot = slotOf(i);
        // Without readers no other thread touches the slot, so it can be filled and marked outside
        // the lock, and the wait below returns at once.
        if (!readers_) {
            fill(ownFile_, ownRecord_, i, slot);
            slot.ready = true;
        }
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return slot.ready; });
        if (slot.error) std::rethrow_exception(slot.error);
        read = slot.read;
        // The reference stays valid after the lock is dropped: no reader may refill this slot
        // until release(i) has moved released_ on.
        return slot.locus;
    }
    void release(std::int64_t i) {
        {
            std::lock_guard lock(mutex_);
            // Clearing ready and counting the release belong under one lock. If the slot were
            // reused with ready still set, take() for the later record could return before the new
            // contents were there.
            slotOf(i).ready = false;
            ++released_;
        }
        changed_.notify_all();
    }

private:
    // A reader writes locus, read and error without the lock and then sets ready under it; take()
    // looks at them only after seeing ready under the same mutex, which makes the writes visible
    // to it.
    struct Slot {
        GBLocus locus;
        bool read = false;
        bool ready = false;
        std::exception_ptr error;
    };

    Slot& slotOf(std::int64_t i) { return slots_[static_cast<std::size_t>(i) % slots_.size()]; }

    // The loop of one reader: claim the next index under the lock, read and parse outside it, then
    // publish. Several readers can thus parse at once and finish out of order, while take()
    // restores the order by waiting for its own slot.
    void read() {
        std::ifstream file(index_.sFileName, std::ios::binary);
        std::string record;
        // To be called with the mutex held. With 12 slots and nothing released, records 0 to 11
        // may be claimed; record 12 shares slot 0 with record 0 and waits until that one is
        // released.
        const auto free = [&] { return next_ < released_ + static_cast<std::int64_t>(slots_.size()); };
        for (;;) {
            std::int64_t i = 0;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stop_ || next_ >= index_.lNumLocus || free(); });
                // Tested again because the wait also ends when a slot is free; a stop or the end
                // of the index takes precedence over claiming another record.
                if (stop_ || next_ >= index_.lNumLocus) return;
                i = next_++;
            }
            Slot& slot = slotOf(i);
            fill(file, record, i, slot);
            {
                std::lock_guard lock(mutex_);
                slot.ready = true;
            }
            changed_.notify_all();
        }
    }

    // Record i read into its slot, or the error that stopped it.
    void fill(std::ifstream& file, std::string& record, std::int64_t i, Slot& slot) {
        try {
            ReadFileRange(file, index_.lLocusPos[i], LocusEnd(index_, i), record);
            slot.read = ReadLocusRecordQuietly(record, key_, slot.locus);
        } catch (...) {
            // Kept for take(), which rethrows it on the calling thread when the work reaches this
            // record, so earlier records are still handled first.
            slot.error = std::current_exception();
        }
    }

    // Must stay declared before ownFile_, whose initializer reads the file name through it.
    const GBIndex& index_;
    std::string_view key_;
    std::vector<Slot> slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Guarded by mutex_, as are released_ and stop_. While readers run, released_ <= next_ <=
    // released_ + slots_.size(); without readers next_ stays 0.
    std::int64_t next_ = 0;      // the next record a reader takes on
    std::int64_t released_ = 0;  // records the work is done with
    bool stop_ = false;
    // Empty when the calling thread reads for itself, which is what take() tests.
    std::optional<LeasedWorkers> readers_;
    // The calling thread's when there is no reader.
    std::ifstream ownFile_{index_.sFileName, std::ios::binary};
    std::string ownRecord_;
};

// The notes of the records as they come: a file may hold thousands of
// records without an ORIGIN line, so only the first of them is shown, and
// their number once at the end.
class LocusNotes {
public:
    void tell(const GBLocus& locus) {
        // The count goes up only for records without an ORIGIN line, and the first of them still
        // gets through. Notes of other records are never held back here.
        if (locus.bNoOrigin && withoutOrigin_++ > 0) return;
        TellLocusNote(locus);
    }
    void finish() const {
        // A single such record has already been shown by tell(), so the summary starts at two.
        if (withoutOrigin_ > 1)
            host().message(std::to_string(withoutOrigin_) +
                               " LOCUS records had no ORIGIN line; all of them were skipped.",
                           MsgButtons::OK, MsgIcon::Information);
    }

private:
    std::int64_t withoutOrigin_ = 0;
};

// Reads every LOCUS of the index that holds the key (every LOCUS with an
// empty key) and hands it to `work`, in file order.
GBExtractEnd ForEachLocus(const GBIndex& tIndex, std::string_view bytKey, ProgressSink& progress,
                          const LocusWork& work) {
    RequireRegularFile(tIndex.sFileName);
    if (!std::ifstream(tIndex.sFileName, std::ios::binary))
        RaiseFileErrorAt("ForEachLocus", tIndex.sFileName, errno ? errno : ENOENT);
    // The record offsets hold only for the file as it was indexed, so this check comes before the
    // first read and is repeated after the last.
    RequireIndexedFile(tIndex, "ForEachLocus");
    progress.setRange(0, static_cast<double>(tIndex.lNumLocus));
    HeapReserve headroom(HeapReserveFor(tIndex));
    // Declared outside the loop so that an exception from take() or from the work also runs its
    // destructor, which stops the readers.
    LocusReaders readers(tIndex, bytKey);
    LocusNotes notes;
    GBExtractEnd end = GBExtractEnd::Done;
    for (std::int64_t i = 0; i < tIndex.lNumLocus; ++i) {
        headroom.keep();
        bool read = false;
        const GBLocus& locus = readers.take(i, read);
        // Told before read is looked at, since a record that was not read whole may still carry a
        // note, such as a missing ORIGIN line.
        notes.tell(locus);
        if (read) work(locus);
        // From here a reader may overwrite the record, so the work must have copied whatever it
        // wants to keep.
        readers.release(i);
        if (i + 1 < tIndex.lNumLocus) progress.setValue(static_cast<double>(i));
        host().yieldEvents();
        // Not asked after the last record: a run that has handled them all ends as Done even if a
        // stop comes in then. Either the progress sink or the general cancel request can end the
        // run.
        if (i + 1 < tIndex.lNumLocus && (progress.cancelRequested() || CancelRequested())) {
            end = GBExtractEnd::Cancelled;
            break;
        }
    }
    // Records read while the file changed may be cut anywhere.
    RequireIndexedFile(tIndex, "ForEachLocus");
    // Reached after a cancelled run too, with the number counted up to that point.
    notes.finish();
    return end;
}

// Puts the LOCUS name or the species in front of the names added since
// `from` (the counts noted before the LOCUS was cut).
class Prefixer {
public:
    // Holds plain pointers to the outputs without owning them; the buffers must live as long as
    // the Prefixer. A mode other than 1 or 2 makes apply() do nothing.
    Prefixer(std::int32_t IncludeLOCUS1SpName2, std::initializer_list<SeqBuffer*> outputs)
        : mode_(IncludeLOCUS1SpName2), outputs_(outputs) {}
    // Has to run before the pieces of a LOCUS are cut, and apply() after them; otherwise names of
    // earlier records would get a second prefix or new ones none.
    void note() {
        from_.clear();
        for (SeqBuffer* out : outputs_) from_.push_back(out->lNumSeq);
    }
    void apply(const GBLocus& locus) {
        if (mode_ != 1 && mode_ != 2) return;
        // If an output held 7 sequences at note() and the LOCUS added two, the names at indexes 7
        // and 8 get the prefix and the first seven stay as they are.
        const std::string prefix = (mode_ == 1 ? locus.sLocusName : locus.sSpecies) + "_";
        for (std::size_t k = 0; k < outputs_.size(); ++k)
            for (std::int32_t i = from_[k]; i < outputs_[k]->lNumSeq; ++i)
                outputs_[k]->sSeqName[i].insert(0, prefix);
    }

private:
    std::int32_t mode_;
    std::vector<SeqBuffer*> outputs_;
    std::vector<std::int32_t> from_;
};

// Sets the buffer's length from its first sequence, whatever the lengths of the others; an empty
// buffer is left untouched.
void Finish(std::initializer_list<SeqBuffer*> outputs) {
    for (SeqBuffer* out : outputs)
        if (out->lNumSeq > 0) out->lSeqLen = static_cast<std::int32_t>(out->sSeq[0].size());
}

// The frame of the drivers that scan whole locations: every feature that
// passes `keep` goes to `splice`, and the names get the prefix.
GBExtractEnd RunFeatureDriver(const GBIndex& tIndex, std::string_view bytKey, IDSource source,
                              std::int32_t IncludeLOCUS1SpName2, std::initializer_list<SeqBuffer*> outputs,
                              ProgressSink& progress, const std::function<bool(const GBFeature&)>& keep,
                              const std::function<void(const GBFeature&, std::string_view)>& splice) {
    Prefixer prefixer(IncludeLOCUS1SpName2, outputs);
    const GBExtractEnd end = ForEachLocus(tIndex, bytKey, progress, [&](const GBLocus& locus) {
        prefixer.note();
        // Features are cut as the scan finds them, with no list in between, and splice sees the
        // sequence only as a view that ends with the record.
        ScanFeaturesEach(locus.bytFeat, bytKey, locus.lKeyPos, locus.sLocusName, source, [&](const GBFeature& f) {
            if (keep(f)) splice(f, locus.bytSeq);
        });
        prefixer.apply(locus);
    });
    // Also done after a cancelled run, because the sequences extracted so far are kept.
    Finish(outputs);
    return end;
}

// Plain functions rather than lambdas, so that All and Complete have one type and can be the two
// arms of a ?: in ExtractFeatureSeqs.
bool All(const GBFeature&) { return true; }
bool Complete(const GBFeature& f) { return !f.bStartPartial && !f.bEndPartial; }

// The frame for pieces that are one range each: scan fills a list per record, and the ranges are
// cut afterwards. The completeness option is applied here through bPartial, and prefix false
// switches the name prefix off by passing mode 0.
GBExtractEnd RunRangeDriver(const GBIndex& tIndex, SeqBuffer& tOut, std::string_view bytKey,
                            const GBExtractOptions& o, std::string& sMessages, ProgressSink& progress,
                            void (*scan)(std::string_view, std::string_view, std::int64_t, const std::string&,
                                         GBRangeList&),
                            bool prefix) {
    Prefixer prefixer(prefix ? o.IncludeLOCUS1SpName2 : 0, {&tOut});
    GBRangeList ranges;
    const GBExtractEnd end = ForEachLocus(tIndex, bytKey, progress, [&](const GBLocus& locus) {
        // The list is reused from record to record; left uncleared, the ranges of one LOCUS would
        // be cut from the sequence of the next.
        ranges.clear();
        scan(locus.bytFeat, bytKey, locus.lKeyPos, locus.sLocusName, ranges);
        prefixer.note();
        for (const GBRange& r : ranges)
            if (!o.bCompleteOnly || !r.bPartial) SpliceRange(r, locus.bytSeq, tOut, o.bIncludeLocationID, sMessages);
        prefixer.apply(locus);
    });
    Finish({&tOut});
    return end;
}

// The frame for pieces beside a feature: fivePrime chooses which ends are scanned. There is no
// Prefixer, so the LOCUS or species option has no effect on these names.
GBExtractEnd RunEndDriver(const GBIndex& tIndex, SeqBuffer& tOut, std::string_view bytKey, ProgressSink& progress,
                          bool fivePrime, const std::function<void(const GBFeatureEnd&, std::string_view)>& splice) {
    GBFeatureEndList ends;
    const GBExtractEnd end = ForEachLocus(tIndex, bytKey, progress, [&](const GBLocus& locus) {
        ends.clear();
        (fivePrime ? ScanFeature5Ends : ScanFeature3Ends)(locus.bytFeat, bytKey, locus.lKeyPos, locus.sLocusName,
                                                          ends);
        for (const GBFeatureEnd& e : ends) splice(e, locus.bytSeq);
    });
    Finish({&tOut});
    return end;
}

// Upper case, U for T, the IUPAC codes kept and any other byte "?".
const std::array<char, 256>& WholeSeqLetters() {
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        t.fill('?');
        for (char c : std::string_view("ACGTURYKMSWBDHVN")) {
            const char shown = c == 'T' ? 'U' : c;
            t[static_cast<unsigned char>(c)] = shown;
            t[static_cast<unsigned char>(c - 'A' + 'a')] = shown;
        }
        return t;
    }();
    return table;
}

// A protein record's letters: every letter in upper case, the stop "*"
// kept, any other byte "?".
const std::array<char, 256>& ProteinSeqLetters() {
    // Kept apart from the nucleotide table because T is a residue here and must stay T, while
    // letters such as E, which the other table turns into "?", must survive.
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        t.fill('?');
        t['*'] = '*';
        for (char c = 'A'; c <= 'Z'; ++c) {
            t[static_cast<unsigned char>(c)] = c;
            t[static_cast<unsigned char>(c - 'A' + 'a')] = c;
        }
        return t;
    }();
    return table;
}

// One set of sequences holds one kind: a protein record among nucleotide
// ones (or the other way round) is refused, naming it.
void RequireOneKind(const GBLocus& locus, std::optional<bool>& protein, const std::string& file) {
    // The first record handed over fixes the kind for the run; the optional lives in the caller so
    // that it lasts across records.
    if (!protein) protein = locus.bProtein;
    if (*protein == locus.bProtein) return;
    Refuse(errnum::InvalidCall, "ExtractWholeSeqs",
           "The LOCUS " + locus.sLocusName + " holds " +
               (locus.bProtein ? "a protein (its length in \"aa\")" : "nucleotides (its length in \"bp\")") +
               ", but the records before it hold " + (*protein ? "proteins" : "nucleotides") +
               ". One set of sequences holds one kind; please put the two kinds in files of their own.",
           "File: " + file);
}

}  // namespace

// The empty key makes ForEachLocus hand over records without looking for a feature. Names are
// built here and not by a Prefixer, because the sequence name already is the LOCUS name and mode 1
// would double it.
GBExtractEnd ExtractWholeSeqs(const GBIndex& tIndex, SeqBuffer& tOut, std::int32_t IncludeLOCUS1SpName2,
                              ProgressSink& oProgressBar) {
    std::optional<bool> protein;
    const GBExtractEnd end = ForEachLocus(tIndex, {}, oProgressBar, [&](const GBLocus& locus) {
        RequireOneKind(locus, protein, tIndex.sFileName);
        const auto& letters = locus.bProtein ? ProteinSeqLetters() : WholeSeqLetters();
        // A copy, because the record belongs to the reader's slot and is const here.
        std::string seq = locus.bytSeq;
        for (char& c : seq) c = letters[static_cast<unsigned char>(c)];
        AppendSeq(tOut, std::move(seq),
                  IncludeLOCUS1SpName2 == 2 ? locus.sLocusName + "_" + locus.sSpecies : locus.sLocusName);
    });
    // Whole records can differ in length, so the set must not pass for an alignment, although
    // Finish() still takes a length from the first one.
    tOut.bAligned = false;
    Finish({&tOut});
    oProgressBar.setValue(0);
    return end;
}

// The driver that honours the chosen source of the feature's ID; the other users of
// RunFeatureDriver pass IDSource::Any. With bCompleteOnly, partial features are dropped before the
// splicer sees them.
GBExtractEnd ExtractFeatureSeqs(const GBIndex& tIndex, SeqBuffer& tOut, std::string_view bytKey,
                                const GBExtractOptions& o, std::string& sMessages, ProgressSink& oProgressBar) {
    return RunFeatureDriver(tIndex, bytKey, o.Gene0Product1ProteinID2LocusTag3Note4Any5, o.IncludeLOCUS1SpName2,
                            {&tOut}, oProgressBar, o.bCompleteOnly ? Complete : All,
                            [&](const GBFeature& f, std::string_view seq) {
                                SpliceFeature(f, seq, tOut, o.bIncludeLocationID, sMessages);
                            });
}

// The filter lets partial features through, and bCompleteOnly goes to SpliceCDSExons instead, so
// the decision falls there.
GBExtractEnd ExtractCDSExons(const GBIndex& tIndex, SeqBuffer& tOut, std::string_view bytKey,
                             const GBExtractOptions& o, std::string& sMessages, ProgressSink& oProgressBar) {
    return RunFeatureDriver(tIndex, bytKey, IDSource::Any, o.IncludeLOCUS1SpName2, {&tOut}, oProgressBar, All,
                            [&](const GBFeature& f, std::string_view seq) {
                                SpliceCDSExons(f, seq, tOut, o.bCompleteOnly, o.bIncludeLocationID, sMessages);
                            });
}

// Both site buffers are given to the frame, so names in each get the prefix from that buffer's own
// count.
GBExtractEnd ExtractExonIntronJunctions(const GBIndex& tIndex, SeqBuffer& t5Sites, SeqBuffer& t3Sites,
                                        std::string_view bytKey, const GBExtractOptions& o,
                                        ProgressSink& oProgressBar) {
    return RunFeatureDriver(tIndex, bytKey, IDSource::Any, o.IncludeLOCUS1SpName2, {&t5Sites, &t3Sites},
                            oProgressBar, All, [&](const GBFeature& f, std::string_view seq) {
                                SpliceExonIntronJunctions(f, seq, t5Sites, t3Sites, o.NumNuc, o.NumNuc2,
                                                          o.bIncludeLocationID);
                            });
}

GBExtractEnd ExtractExonExonJunctions(const GBIndex& tIndex, SeqBuffer& tOut, std::string_view bytKey,
                                      const GBExtractOptions& o, ProgressSink& oProgressBar) {
    return RunFeatureDriver(tIndex, bytKey, IDSource::Any, o.IncludeLOCUS1SpName2, {&tOut}, oProgressBar, All,
                            [&](const GBFeature& f, std::string_view seq) {
                                SpliceExonExonJunctions(f, seq, tOut, o.NumNuc, o.NumNuc2, o.bIncludeLocationID);
                            });
}

GBExtractEnd ExtractCDSIntrons(const GBIndex& tIndex, SeqBuffer& tOut, std::string_view bytKey,
                               const GBExtractOptions& o, std::string& sMessages, ProgressSink& oProgressBar) {
    // A feature of n segments has n - 1 gaps between them, so one with a single segment has no
    // intron to cut.
    return RunFeatureDriver(
        tIndex, bytKey, IDSource::Any, o.IncludeLOCUS1SpName2, {&tOut}, oProgressBar,
        [](const GBFeature& f) { return f.iNumSeg > 1; },
        [&](const GBFeature& f, std::string_view seq) { SpliceIntrons(f, seq, tOut, o.bIncludeLocationID, sMessages); });
}

// Takes complete features whatever bCompleteOnly says. tSingle is left out of the frame's outputs,
// which keeps its names free of the prefix, and therefore needs its own Finish().
GBExtractEnd ExtractExonsByPosition(const GBIndex& tIndex, SeqBuffer& tFirst, SeqBuffer& tMiddle, SeqBuffer& tLast,
                                    SeqBuffer& tSingle, std::string_view bytKey, const GBExtractOptions& o,
                                    std::string& sMessages, ProgressSink& oProgressBar) {
    const GBExtractEnd end = RunFeatureDriver(tIndex, bytKey, IDSource::Any, o.IncludeLOCUS1SpName2,
                                              {&tFirst, &tMiddle, &tLast}, oProgressBar, Complete,
                                              [&](const GBFeature& f, std::string_view seq) {
                                                  SpliceExonsByPosition(f, seq, tFirst, tMiddle, tLast, tSingle,
                                                                        o.bIncludeLocationID, sMessages);
                                              });
    Finish({&tSingle});
    return end;
}

GBExtractEnd ExtractMiddleExons(const GBIndex& tIndex, SeqBuffer& tOut, std::string_view bytKey,
                                const GBExtractOptions& o, std::string& sMessages, ProgressSink& oProgressBar) {
    // Mode 0 leaves the names without a prefix even when the options ask for one.
    return RunFeatureDriver(tIndex, bytKey, IDSource::Any, 0, {&tOut}, oProgressBar, All,
                            [&](const GBFeature& f, std::string_view seq) {
                                SpliceMiddleExons(f, seq, tOut, o.bIncludeLocationID, sMessages);
                            });
}

GBExtractEnd ExtractFirstExons(const GBIndex& tIndex, SeqBuffer& tOut, std::string_view bytKey,
                               const GBExtractOptions& o, std::string& sMessages, ProgressSink& oProgressBar) {
    // The final false turns the name prefix off, as it does for the last exons; the exon and
    // intron features below pass true.
    return RunRangeDriver(tIndex, tOut, bytKey, o, sMessages, oProgressBar, ScanFirstSegments, false);
}

GBExtractEnd ExtractLastExons(const GBIndex& tIndex, SeqBuffer& tOut, std::string_view bytKey,
                              const GBExtractOptions& o, std::string& sMessages, ProgressSink& oProgressBar) {
    return RunRangeDriver(tIndex, tOut, bytKey, o, sMessages, oProgressBar, ScanLastSegments, false);
}

GBExtractEnd ExtractFeatureExonsIntrons(const GBIndex& tIndex, SeqBuffer& tOut, std::string_view bytKey,
                                        const GBExtractOptions& o, std::string& sMessages,
                                        ProgressSink& oProgressBar) {
    return RunRangeDriver(tIndex, tOut, bytKey, o, sMessages, oProgressBar, ScanSimpleRanges, true);
}

GBExtractEnd ExtractUpstreamOfCDS(const GBIndex& tIndex, SeqBuffer& tOut, std::string_view bytKey,
                                  const GBExtractOptions& o, ProgressSink& oProgressBar) {
    return RunEndDriver(tIndex, tOut, bytKey, oProgressBar, true, [&](const GBFeatureEnd& e, std::string_view seq) {
        // An end at base 1 has no base before it, so nothing is cut for it.
        if (e.lEndPos > 1) SpliceUpstream(e, seq, tOut, o.NumNuc, o.bIncludeLocationID);
    });
}

GBExtractEnd ExtractDownstreamOfCDS(const GBIndex& tIndex, SeqBuffer& tOut, std::string_view bytKey,
                                    const GBExtractOptions& o, ProgressSink& oProgressBar) {
    return RunEndDriver(tIndex, tOut, bytKey, oProgressBar, false, [&](const GBFeatureEnd& e, std::string_view seq) {
        SpliceDownstream(e, seq, tOut, o.NumNuc, o.bIncludeLocationID);
    });
}

GBExtractEnd ExtractIntergenicSeqs(const GBIndex& tIndex, std::int64_t lMinLen, SeqBuffer& tOut,
                                   std::string_view bytKey, ProgressSink& oProgressBar) {
    // At least 1, so that features touching each other leave no empty piece: after 10..20, a
    // feature at 21..30 asks for 21..20, whose length is 0.
    lMinLen = std::max<std::int64_t>(1, lMinLen);
    const GBExtractEnd end = ForEachLocus(tIndex, bytKey, oProgressBar, [&](const GBLocus& locus) {
        GBSpanList spans;
        ScanFeatureSpans(locus.bytFeat, bytKey, locus.lKeyPos, spans);
        // A record without spans of the key gives nothing, rather than its whole sequence as one
        // stretch.
        if (spans.lNumSpan == 0) return;
        // The starts and ends are parallel arrays, so indexes are sorted and the spans stay in
        // place.
        std::vector<std::size_t> order(static_cast<std::size_t>(spans.lNumSpan));
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return spans.lSpanStart[a] < spans.lSpanStart[b]; });
        const auto length = static_cast<std::int64_t>(locus.bytSeq.size());
        std::int64_t covered = 0;  // the last base covered by a feature so far
        auto cut = [&](std::int64_t a, std::int64_t b) {
            // A span may start beyond the end of the sequence; the clamp, together with the length
            // test, keeps substr within bounds.
            b = std::min(b, length);
            if (b - a + 1 < lMinLen) return;
            AppendSeq(tOut, locus.bytSeq.substr(static_cast<std::size_t>(a - 1), static_cast<std::size_t>(b - a + 1)),
                      locus.sLocusName + "_" + std::to_string(a) + "_" + std::to_string(b));
        };
        for (std::size_t k : order) {
            cut(covered + 1, spans.lSpanStart[k] - 1);
            // The maximum matters for nested features. With spans 10..50, 20..30 and 60..70 in 100
            // bases the cuts are 1..9, 51..59 and 71..100; taking 30 as the new end would wrongly
            // yield 31..59.
            covered = std::max(covered, spans.lSpanEnd[k]);
        }
        cut(covered + 1, length);
    });
    Finish({&tOut});
    return end;
}

// Turns a code into options, a key and a driver. Code 23, for instance, is in the complete list,
// falls in the mRNA range and ends in ExtractFirstExons, so it gives the first exons of complete
// mRNA features.
GBExtractEnd ExtractByChoice(const GBIndex& tIndex, const GBChoice& c, std::int64_t lMinLen, GBOutputs& out,
                             std::string& sMessages, ProgressSink& progress) {
    GBExtractOptions o;
    const std::int32_t code = c.What2X;
    static constexpr std::array<std::int32_t, 13> kCompleteCodes = {2, 4, 6, 9, 17, 19, 21, 23, 25, 27, 29, 31, 33};
    // Codes outside the list leave the flag false; code 10 needs no entry because its driver
    // filters for complete features itself.
    o.bCompleteOnly = std::find(kCompleteCodes.begin(), kCompleteCodes.end(), code) != kCompleteCodes.end();
    o.bIncludeLocationID = c.bIncludeLocationID;
    o.IncludeLOCUS1SpName2 = c.IncludeLOCUS1SpName2;
    o.Gene0Product1ProteinID2LocusTag3Note4Any5 = c.Gene0Product1ProteinID2LocusTag3Note4Any5;
    o.NumNuc = c.NumNuc;
    o.NumNuc2 = c.NumNuc2;
    // The default serves codes 1 to 15; codes 0 and 34 take whole sequences and do not use the
    // key.
    std::string_view key = kKeyCDS;
    if (code >= 16 && code <= 17) key = kKeyExon;
    else if (code >= 18 && code <= 19) key = kKeyIntron;
    else if (code >= 20 && code <= 25) key = kKeymRNA;
    else if (code >= 26 && code <= 31) key = kKeyrRNA;
    else if (code >= 32 && code <= 33) key = kKeytRNA;
    // Only codes that stand for features as a whole can ask for the stretches between them. Codes
    // for parts, such as 3 to 15 or 22 to 25, ignore bBetween and go on to the switch.
    const bool between = c.bBetween && ((code >= 1 && code <= 2) || (code >= 16 && code <= 21) ||
                                        (code >= 26 && code <= 27) || (code >= 32 && code <= 33));
    // Leaves before the switch, and the options are not passed on, so codes 1 and 2 give the same
    // stretches here.
    if (between) return ExtractIntergenicSeqs(tIndex, lMinLen, out.tOut, key, progress);
    switch (code) {
        case 0:
        case 34: return ExtractWholeSeqs(tIndex, out.tOut, c.IncludeLOCUS1SpName2, progress);
        case 1: case 2: case 26: case 27: case 32: case 33:
            return ExtractFeatureSeqs(tIndex, out.tOut, key, o, sMessages, progress);
        case 20: case 21:
            // Overrides the choice copied from c above, so for these two codes the user's ID
            // source has no effect.
            o.Gene0Product1ProteinID2LocusTag3Note4Any5 = IDSource::Any;
            return ExtractFeatureSeqs(tIndex, out.tOut, key, o, sMessages, progress);
        case 3: case 4: return ExtractCDSExons(tIndex, out.tOut, key, o, sMessages, progress);
        case 5: case 6: case 22: case 23: case 28: case 29:
            return ExtractFirstExons(tIndex, out.tOut, key, o, sMessages, progress);
        case 7: return ExtractMiddleExons(tIndex, out.tOut, key, o, sMessages, progress);
        case 8: case 9: case 24: case 25: case 30: case 31:
            return ExtractLastExons(tIndex, out.tOut, key, o, sMessages, progress);
        case 10:
            return ExtractExonsByPosition(tIndex, out.tOut, out.tMiddle, out.tLast, out.tSingle, key, o, sMessages,
                                          progress);
        case 11: return ExtractCDSIntrons(tIndex, out.tOut, key, o, sMessages, progress);
        case 12: return ExtractExonIntronJunctions(tIndex, out.tOut, out.t3Sites, key, o, progress);
        case 13: return ExtractExonExonJunctions(tIndex, out.tOut, key, o, progress);
        case 14: return ExtractUpstreamOfCDS(tIndex, out.tOut, key, o, progress);
        case 15: return ExtractDownstreamOfCDS(tIndex, out.tOut, key, o, progress);
        case 16: case 17: case 18: case 19:
            return ExtractFeatureExonsIntrons(tIndex, out.tOut, key, o, sMessages, progress);
        // An unknown code extracts nothing and still reports Done, with the outputs unchanged.
        default: return GBExtractEnd::Done;
    }
}

}  // namespace korvi::seqio
