/*
 * Collects pens, lines, ellipses and texts as metafile records in one growing string; ending the
 * document puts a header before them and an end record after them and writes the whole to a
 * temporary file. The header states sizes, counts and bounds that are known only once drawing is
 * over, so it is built last from running totals kept beside the string. The same records can be
 * read back: playing loads the file, splits and checks it, and hands the drawing to a target with
 * y turned downward again. The document must therefore be ended before it can be played.
 */
#include "tree/view/clsEMF.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/WinAPI.h"

namespace korvi::tree {

namespace {

// The reference device the picture is measured against: a 96 dpi screen of
// 1920 x 1080 pixels, so one pixel is 15 twips.
constexpr std::int32_t kTwipsPerPixel = 15;
constexpr std::int32_t kDevicePixelsX = 1920;
constexpr std::int32_t kDevicePixelsY = 1080;
// At 96 pixels and 25400 microns to the inch, 1920 pixels give 508000 microns and 1080 give
// 285750. The products stay well within 32 bits.
constexpr std::int32_t kDeviceMicronsX = kDevicePixelsX * 25400 / 96;
constexpr std::int32_t kDeviceMicronsY = kDevicePixelsY * 25400 / 96;
// Must equal the number of bytes HeaderRecord writes before the description, because the header
// also states it as the description's offset.
constexpr std::uint32_t kHeaderFixedSize = 108;
// Stored low byte first, the number reads in the file as a space followed by E, M and F.
constexpr std::uint32_t kSignature = 0x464D4520;  // " EMF"
constexpr std::int32_t kGraphicsModeCompatible = 1;
// Page units (twips) to 0.01 mm, as text records state it.
constexpr float kTwipsToHundredthsMm = 2540.0f / 1440.0f;

// The low byte goes out first whatever the machine's own byte order, which is how Int32At reads it
// back: 108, or 0x6C, becomes 6C 00 00 00.
void PutUInt32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}
void PutInt32(std::string& out, std::int32_t value) { PutUInt32(out, static_cast<std::uint32_t>(value)); }
void PutFloat(std::string& out, float value) {
    // The bits are copied unchanged; converting the value to an integer would lose its fraction.
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutUInt32(out, bits);
}
void PutRect(std::string& out, const EmfRect& r) {
    PutInt32(out, r.left);
    PutInt32(out, r.top);
    PutInt32(out, r.right);
    PutInt32(out, r.bottom);
}
void PadToFour(std::string& out) {
    // Record sizes must be multiples of four, and ReadEmfRecords rejects others. A string already
    // at such a length gets nothing added.
    while (out.size() % 4 != 0)
        out.push_back('\0');
}

// UTF-8 text as UTF-16 code units; bytes that are not valid UTF-8 are taken
// as Latin-1, the whole text alike.
std::vector<std::uint16_t> ToUtf16(const std::string& text) {
    std::vector<std::uint16_t> units;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many continuation bytes follow: none for 0x41, one for 0xC3, two
        // for 0xE2, three for 0xF0. A stray continuation byte such as 0xA9 fits no pattern and
        // gives -1.
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
        std::uint32_t code = extra == 0 ? lead : extra == 1 ? lead & 0x1F : extra == 2 ? lead & 0x0F : lead & 0x07;
        // A sequence cut off by the end of the text is refused here, so the loop below does not
        // read past it.
        bool valid = extra >= 0 && i + extra < text.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // One bad sequence discards the units decoded so far and starts over byte by byte. Plain
        // letters ending in a lone 0xE9 keep their letters and end in the unit 0x00E9.
        if (!valid || code > 0x10FFFF) {
            units.clear();
            for (char c : text)
                units.push_back(static_cast<unsigned char>(c));
            return units;
        }
        // Code points above 0xFFFF need two units. 0x1F600 less 0x10000 is 0xF600; its upper bits
        // give 0xD83D and its lower ten bits 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            units.push_back(static_cast<std::uint16_t>(0xD800 + (code >> 10)));
            units.push_back(static_cast<std::uint16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            units.push_back(static_cast<std::uint16_t>(code));
        }
        i += extra + 1;
    }
    return units;
}

std::string ToUtf8(const std::vector<std::uint16_t>& units) {
    std::string text;
    for (std::size_t i = 0; i < units.size(); ++i) {
        // A high surrogate is joined with the unit after it before anything is encoded: 0xD83D and
        // 0xDE00 give 0x1F600, written as F0 9F 98 80. A unit such as 0xE9 takes the two-byte form
        // C3 A9.
        std::uint32_t code = units[i];
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < units.size())
            code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
        if (code < 0x80) {
            text.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            text.push_back(static_cast<char>(0xC0 | (code >> 6)));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            text.push_back(static_cast<char>(0xE0 | (code >> 12)));
            text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            text.push_back(static_cast<char>(0xF0 | (code >> 18)));
            text.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return text;
}

void PutUtf16(std::string& out, const std::vector<std::uint16_t>& units) {
    for (std::uint16_t u : units) {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    }
}

// 1440 twips, one inch, give 2540; 100 twips give 176, the fraction being dropped. The product is
// taken in 64 bits because it would leave 32 bits from about 845,000 twips on.
std::int32_t TwipsToHundredthsMm(std::int32_t twips) {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(twips) * 2540 / 1440);
}

std::int32_t TwipsToPixels(std::int32_t twips) {
    // Floor division, so that negative coordinates round the same way.
    return twips >= 0 ? twips / kTwipsPerPixel : -((-twips + kTwipsPerPixel - 1) / kTwipsPerPixel);
}

// The metafiles read are the program's own drawings: one that does not
// parse is a fault of the program, not of anything the user gave.
[[noreturn]] void BadMetafile() { RaiseError(errnum::InvalidCall, "ReadEmfRecords", "Not a valid metafile."); }

}  // namespace

std::int32_t EmfRecord::Int32At(std::size_t offset) const {
    // A field that would reach past the record's end counts as a bad metafile, so callers may ask
    // for an offset without checking the record's length first.
    if (offset + 4 > bytes.size())
        BadMetafile();
    std::uint32_t value = 0;
    // The lowest byte lies at the offset itself, so the bytes are gathered from the highest down.
    for (int k = 3; k >= 0; --k)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + k]);
    return static_cast<std::int32_t>(value);
}

std::string EmfRecord::Text() const {
    if (type != emr::ExtTextOutW)
        return {};
    // These offsets match the order in which emfPrint writes its fields; the string's own offset
    // counts from the start of the record.
    const auto count = UInt32At(44);
    const auto offset = UInt32At(48);
    // The 2ull makes the sum 64 bits wide, so a huge count cannot wrap round and pass the check.
    if (offset + 2ull * count > bytes.size())
        BadMetafile();
    std::vector<std::uint16_t> units(count);
    for (std::uint32_t k = 0; k < count; ++k)
        units[k] = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset + 2 * k]) |
                                              static_cast<unsigned char>(bytes[offset + 2 * k + 1]) << 8);
    return ToUtf8(units);
}

std::vector<EmfRecord> ReadEmfRecords(const std::string& fileBytes) {
    std::vector<EmfRecord> records;
    std::size_t position = 0;
    while (position < fileBytes.size()) {
        // Each record needs at least its type and size, eight bytes, before either can be read.
        if (position + 8 > fileBytes.size())
            BadMetafile();
        EmfRecord head;
        head.bytes = fileBytes.substr(position, 8);
        const auto type = head.UInt32At(0);
        const auto size = head.UInt32At(4);
        // A size below eight is refused also because a size of zero would leave the position where
        // it is and the loop would not end.
        if (size < 8 || size % 4 != 0 || position + size > fileBytes.size())
            BadMetafile();
        records.push_back({type, fileBytes.substr(position, size)});
        position += size;
    }
    // The header's own statements are checked against what was found: the signature at 40, the
    // file's size at 48 and the number of records at 52. The emptiness test must stay first, since
    // the others look at the first and last record.
    if (records.empty() || records.front().type != emr::Header || records.back().type != emr::Eof ||
        records.front().UInt32At(40) != kSignature || records.front().UInt32At(48) != fileBytes.size() ||
        records.front().UInt32At(52) != records.size())
        BadMetafile();
    return records;
}

clsEMF::clsEMF(const std::string& folder) {
    // The two names are each closed by a zero character and a further zero ends the list. They are
    // appended as single characters because a zero inside a literal would cut the string short.
    // This makes 27 units, which the header counts with the zeros included.
    sEmfDescription = std::string("Windows metafile") + '\0' + "Picture1" + '\0' + '\0';
    std::string where = folder;
    std::string prefix = "qel";
    sEmfFileName = GetTempFileNameEx(where, prefix);
    // The mapping mode has to precede all drawing, as the coordinates that follow are in twips.
    // The first pen then takes slot 1 and there is no earlier one to delete.
    AddRecord(emr::SetMapMode, {kMapModeTwips});
    emfCreatePen(kPenSolid, 2, 0);
}

// The temporary file is left on disk; whoever took its name has to remove it.
clsEMF::~clsEMF() { sEmfDescription.clear(); }

// Suits records made purely of 32-bit fields. Two fields, as in a move, give a size of 8 + 8 = 16.
// Records written without this method must raise lRecordCount themselves, or the header's count
// will be wrong.
void clsEMF::AddRecord(std::uint32_t type, const std::vector<std::int32_t>& fields) {
    PutUInt32(sRecords, type);
    PutUInt32(sRecords, static_cast<std::uint32_t>(8 + 4 * fields.size()));
    for (std::int32_t field : fields)
        PutInt32(sRecords, field);
    ++lRecordCount;
}

void clsEMF::AddPoint(std::int32_t X, std::int32_t Y) {
    // The first point sets all four sides. Widening from the initial zeros instead would draw the
    // origin into the bounds even when nothing lies there.
    if (!bHasBounds) {
        rcBoundsTwips = {X, Y, X, Y};
        bHasBounds = true;
        return;
    }
    rcBoundsTwips.left = std::min(rcBoundsTwips.left, X);
    rcBoundsTwips.top = std::min(rcBoundsTwips.top, Y);
    rcBoundsTwips.right = std::max(rcBoundsTwips.right, X);
    rcBoundsTwips.bottom = std::max(rcBoundsTwips.bottom, Y);
}

// A move adds nothing to the bounds, because it leaves no mark; emfLineTo adds the starting point
// when a line really begins there.
void clsEMF::emfMoveToEx(std::int32_t X, std::int32_t Y) {
    ptEmfPrevX = lEmfCurrentX;
    ptEmfPrevY = lEmfCurrentY;
    AddRecord(emr::MoveToEx, {X, -Y});
    lEmfCurrentX = X;
    lEmfCurrentY = Y;
}

void clsEMF::emfLineTo(std::int32_t X, std::int32_t Y) {
    // Must run before the current position is overwritten, since the line starts at the old one.
    AddPoint(lEmfCurrentX, lEmfCurrentY);
    AddPoint(X, Y);
    AddRecord(emr::LineTo, {X, -Y});
    lEmfCurrentX = X;
    lEmfCurrentY = Y;
}

// The two points are opposite corners of the box around the ellipse. The current position does not
// change.
void clsEMF::emfEllipse(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) {
    AddPoint(X1, Y1);
    AddPoint(X2, Y2);
    AddRecord(emr::Ellipse, {X1, -Y1, X2, -Y2});
}

// Written field by field because it mixes integers, floats and text, which AddRecord cannot take.
void clsEMF::emfPrint(const std::string& sText) {
    const auto units = ToUtf16(sText);
    std::string text;
    PutUtf16(text, units);
    // Padding counts towards the record's size but not towards its characters: "Abc" has 3 units
    // in 6 bytes, padded to 8, so the record is 84 bytes long and its count stays 3.
    PadToFour(text);
    // Length of the fixed fields written below; adding or removing a field changes it, and with it
    // the offsets used in Text and emfPlayEMF.
    constexpr std::uint32_t kStringOffset = 76;
    // Only the text's anchor widens the bounds, as its width depends on the font of whoever shows
    // it. Room for long names has to come from the playback size.
    AddPoint(lEmfCurrentX, lEmfCurrentY);
    PutUInt32(sRecords, emr::ExtTextOutW);
    PutUInt32(sRecords, kStringOffset + static_cast<std::uint32_t>(text.size()));
    PutRect(sRecords, {0, 0, -1, -1});  // bounds not computed
    PutInt32(sRecords, kGraphicsModeCompatible);
    PutFloat(sRecords, kTwipsToHundredthsMm);
    PutFloat(sRecords, kTwipsToHundredthsMm);
    PutInt32(sRecords, lEmfCurrentX);
    PutInt32(sRecords, -lEmfCurrentY);
    PutUInt32(sRecords, static_cast<std::uint32_t>(units.size()));
    PutUInt32(sRecords, kStringOffset);
    PutUInt32(sRecords, 0);                // no clipping or opaque box
    PutRect(sRecords, {0, 0, -1, -1});
    PutUInt32(sRecords, 0);                // no spacing array: the reader's font decides
    sRecords += text;
    ++lRecordCount;
}

void clsEMF::emfCreatePen(std::int32_t lPenStyle, std::int32_t lWidth, std::uint32_t lColor) {
    // Two handle slots take turns, so the old pen can be released once the
    // new one is selected.
    const std::uint32_t slot = hEmfPen == 1 ? 2 : 1;
    // The header states slots including number 0, so pen 1 needs 2 and pen 2 needs 3; further pens
    // reuse these and the figure stays at 3.
    lHandleSlots = std::max(lHandleSlots, slot + 1);
    AddRecord(emr::CreatePen, {static_cast<std::int32_t>(slot), lPenStyle, lWidth, 0, static_cast<std::int32_t>(lColor)});
    AddRecord(emr::SelectObject, {static_cast<std::int32_t>(slot)});
    if (hEmfPen != 0)
        AddRecord(emr::DeleteObject, {static_cast<std::int32_t>(hEmfPen)});
    hEmfPen = slot;
}

// With a playback size of 5000 by 3000 and a line reaching x = 5600, the frame becomes 0, 0, 5600,
// 3000. Only the size of the playback rectangle counts here, not where it lies.
EmfRect clsEMF::FrameTwips() const {
    // The picture frames the playback rectangle's size and whatever was drawn beyond it.
    EmfRect frame{0, 0, rcEmfPlay.right - rcEmfPlay.left, rcEmfPlay.bottom - rcEmfPlay.top};
    if (bHasBounds) {
        frame.left = std::min(frame.left, rcBoundsTwips.left);
        frame.top = std::min(frame.top, rcBoundsTwips.top);
        frame.right = std::max(frame.right, rcBoundsTwips.right);
        frame.bottom = std::max(frame.bottom, rcBoundsTwips.bottom);
    }
    return frame;
}

std::string clsEMF::HeaderRecord(std::uint32_t fileSize) const {
    const auto description = ToUtf16(sEmfDescription);
    std::string header;
    PutUInt32(header, emr::Header);
    PutUInt32(header, 0);  // size, set below
    // Bounds are stated in device pixels and the frame in hundredths of a millimetre, so each is
    // converted from twips in its own way. A right side below the left marks a picture without
    // drawing.
    const EmfRect bounds = bHasBounds ? EmfRect{TwipsToPixels(rcBoundsTwips.left), TwipsToPixels(rcBoundsTwips.top),
                                                TwipsToPixels(rcBoundsTwips.right), TwipsToPixels(rcBoundsTwips.bottom)}
                                      : EmfRect{0, 0, -1, -1};
    PutRect(header, bounds);
    const EmfRect frame = FrameTwips();
    PutRect(header, {TwipsToHundredthsMm(frame.left), TwipsToHundredthsMm(frame.top),
                     TwipsToHundredthsMm(frame.right), TwipsToHundredthsMm(frame.bottom)});
    PutUInt32(header, kSignature);
    PutUInt32(header, 0x00010000);
    PutUInt32(header, fileSize);
    PutUInt32(header, lRecordCount + 2);  // with the header and the end record
    PutUInt32(header, lHandleSlots);      // 16-bit count, 16-bit reserved zero
    PutUInt32(header, static_cast<std::uint32_t>(description.size()));
    PutUInt32(header, kHeaderFixedSize);
    PutUInt32(header, 0);  // no palette
    PutInt32(header, kDevicePixelsX);
    PutInt32(header, kDevicePixelsY);
    PutInt32(header, kDeviceMicronsX / 1000);
    PutInt32(header, kDeviceMicronsY / 1000);
    PutUInt32(header, 0);  // no pixel format
    PutUInt32(header, 0);
    PutUInt32(header, 0);  // no OpenGL records
    PutInt32(header, kDeviceMicronsX);
    PutInt32(header, kDeviceMicronsY);
    PutUtf16(header, description);
    PadToFour(header);
    const auto size = static_cast<std::uint32_t>(header.size());
    std::string sizeBytes;
    PutUInt32(sizeBytes, size);
    // The size is known only after the padded description is in, so the four bytes kept free after
    // the type are replaced now.
    header.replace(4, 4, sizeBytes);
    return header;
}

void clsEMF::emfEndDoc() {
    // A second call must not append another closing pair of records or write the file again.
    if (bEnded)
        return;
    // Leave no pen selected and none alive when the picture ends.
    AddRecord(emr::SelectObject, {static_cast<std::int32_t>(kStockBlackPen)});
    AddRecord(emr::DeleteObject, {static_cast<std::int32_t>(hEmfPen)});
    std::string eof;
    PutUInt32(eof, emr::Eof);
    PutUInt32(eof, 20);
    PutUInt32(eof, 0);   // no palette entries
    PutUInt32(eof, 16);  // where they would start
    PutUInt32(eof, 20);  // this record's size, repeated at its end
    // The header's length does not depend on the file size it states, so a trial header with 0
    // gives the length needed for the sum. Both headers must be built after the closing records
    // were added, because they take the record count.
    const auto headerSize = HeaderRecord(0).size();
    const auto fileSize = static_cast<std::uint32_t>(headerSize + sRecords.size() + eof.size());
    std::string file = HeaderRecord(fileSize) + sRecords + eof;

    std::ofstream out(sEmfFileName, std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    // Closing flushes the stream, so a disk that fills up late still shows in the test that
    // follows.
    out.close();
    if (!out) RaiseFileErrorAt("emfEndDoc", sEmfFileName, errno, true);
    bEnded = true;
    bPictureHeld = true;
}

void clsEMF::emfCls() { bPictureHeld = false; }

void clsEMF::emfPlayEMF(EmfPlayTarget& Pic, std::int32_t MapMode, std::int32_t ViewPortX, std::int32_t ViewPortY) {
    // Both limits are checked before the picture is looked for, so the messages can appear even
    // when there is nothing to play.
    if (ViewPortX > 100) {
        host().message("ViewPortX > MAXRECTRIGHT. Adjusted to 90% of MAXRECTRIGHT.", MsgButtons::OK,
                       MsgIcon::Information);
        ViewPortX = 90;
    }
    if (ViewPortY > 100) {
        host().message("ViewPortY > MAXRECTBOTTOM. Adjusted to 90% of MAXRECTBOTTOM.", MsgButtons::OK,
                       MsgIcon::Information);
        ViewPortY = 90;
    }
    if (!bPictureHeld)
        return;
    // The picture is read from disk on each playing; the file must still be there.
    const std::string bytes = GetFileTextOrRaise(sEmfFileName);
    Pic.Begin(MapMode, ViewPortX, ViewPortY, FrameTwips(), rcEmfPlay);
    // Move records only change this position; the target receives whole segments and need not
    // track where the pen stands.
    std::int32_t x = 0, y = 0;
    for (const EmfRecord& record : ReadEmfRecords(bytes)) {
        switch (record.type) {
        case emr::CreatePen:
            // The pen is passed on when it is created, since emfCreatePen selects each new pen at
            // once. The select and delete records can then be skipped. Offset 8 holds the slot and
            // 20 the unused second part of the width.
            Pic.Pen(record.Int32At(12), record.Int32At(16), record.UInt32At(24));
            break;
        case emr::MoveToEx:
            x = record.Int32At(8);
            y = -record.Int32At(12);
            break;
        case emr::LineTo: {
            const std::int32_t x2 = record.Int32At(8), y2 = -record.Int32At(12);
            Pic.Line(x, y, x2, y2);
            x = x2;
            y = y2;
            break;
        }
        case emr::Ellipse:
            Pic.Ellipse({record.Int32At(8), -record.Int32At(12), record.Int32At(16), -record.Int32At(20)});
            break;
        case emr::ExtTextOutW:
            Pic.Text(record.Int32At(36), -record.Int32At(40), record.Text());
            break;
        default:
            break;
        }
    }
}

}  // namespace korvi::tree
