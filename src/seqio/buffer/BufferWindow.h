#pragma once
// What the roads that fill the sequence buffer need of the main window: its
// display, status panels and menus, the recent-file list, and the two
// windows that ask about the buffer (sequence type, subset). The executable
// implements it over the main window; tests record what it was told.

#include <cstdint>
#include <string>

#include "foundation/Host.h"
#include "seqio/databases/GBChoice.h"
#include "seqio/databases/GBIndex.h"
#include "seqio/formats/SeqText.h"
#include "sequence/SeqBuffer.h"

namespace korvi::seqio {

class BufferWindow {
public:
    virtual ~BufferWindow() = default;

    // Replaces the display's content by a fixed-width plain text (CR LF lines).
    virtual void setDisplayText(const std::string& text) = 0;
    // Status panels, numbered from 1 (1 file, 3 length, 4 number of sequences).
    virtual void setStatusPanel(int panel, const std::string& text) = 0;
    // Enables the menus that need loaded data.
    virtual void enableDataMenus() = 0;
    virtual void setMenuEnabled(const std::string& name, bool enabled) = 0;
    virtual std::string menuCaption(const std::string& name) const = 0;
    virtual void setMenuCaption(const std::string& name, const std::string& caption) = 0;
    // Puts the file at the top of the recent-file list.
    virtual void addRecentFile(const std::string& path, std::uint8_t format, const std::string& seqType) = 0;
    // The main window's progress bar.
    virtual ProgressSink& progress() = 0;

    // The sequence-type window: false when the user closed it without "Go!".
    virtual bool getSeqTypeParam(std::int16_t& SeqtypeID, std::int16_t& GenCodID, bool bTransTableOnly) = 0;
    // The subset chooser on the buffer: true when the buffer was rewritten.
    virtual bool handleSubSet(bool bDelete) = 0;
    // The NeXML window on the file: true when the user handed sequences back
    // (in `records`); false when the file was not read, the user cancelled,
    // or the data were no sequences (the user was told).
    virtual bool parseNEXML(const std::string& /*path*/, SeqRecords& /*records*/) { return false; }

    // The PHYLTEST grouping window on the buffer: the text to write, or ""
    // when the user wrote no group. A window without it writes nothing.
    virtual std::string OutPHYL() { return {}; }

    // The GenBank windows: what to extract (the index's feature flags enable
    // the choices; false on Cancel), and the custom splicing of the whole
    // LOCUS sequences in `loci` (true when it replaced them by the spliced
    // pieces). Windows that cannot show them answer as Cancel.
    virtual bool getWhat2X(const GBIndex& /*flags*/, GBChoice& /*choice*/) { return false; }
    virtual bool customSplicing(sequence::SeqBuffer& /*loci*/) { return false; }
    // The Entrez retrieval window: true with the fetched text when it fetched
    // at least one record.
    virtual bool retrieveFromEntrez(bool& /*bIsFASTA*/, std::string& /*sText*/) { return false; }
};

}  // namespace korvi::seqio
