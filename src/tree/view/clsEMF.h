#pragma once
// A recorder of line drawings and texts into an enhanced metafile (EMF) file,
// so that a window can hand a vector picture of its drawing to another
// program. The records are written here byte by byte as the EMF format
// defines them; nothing of the platform's graphics is used.
//
// Callers pass their window coordinates in twips with y growing downward.
// The metafile is recorded in the twips mapping mode, whose y axis grows
// upward, so every y is stored negated: the picture comes out upright.
//
//     clsEMF emf;                       // makes an empty "qel....tmp" file
//     emf.SetEmfWidth(5000); emf.SetEmfHeight(3000);
//     emf.emfMoveToEx(100, 100); emf.emfLineTo(900, 100);
//     emf.emfMoveToEx(960, 100); emf.emfPrint("Homo");
//     emf.emfEndDoc();                  // the file is complete
//     std::string path = emf.GetEmfFileName();

#include <cstdint>
#include <string>
#include <vector>

namespace korvi::tree {

// Record types used by the writer.
namespace emr {
inline constexpr std::uint32_t Header = 1;
inline constexpr std::uint32_t Eof = 14;
inline constexpr std::uint32_t SetMapMode = 17;
inline constexpr std::uint32_t MoveToEx = 27;
inline constexpr std::uint32_t SelectObject = 37;
inline constexpr std::uint32_t CreatePen = 38;
inline constexpr std::uint32_t DeleteObject = 40;
inline constexpr std::uint32_t Ellipse = 42;
inline constexpr std::uint32_t LineTo = 54;
inline constexpr std::uint32_t ExtTextOutW = 84;
}  // namespace emr

inline constexpr std::int32_t kMapModeTwips = 6;
inline constexpr std::int32_t kPenSolid = 0;
inline constexpr std::uint32_t kStockBlackPen = 0x80000007u;

struct EmfRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// One record of a metafile: its type and its whole bytes (type and size included).
struct EmfRecord {
    std::uint32_t type = 0;
    std::string bytes;

    std::int32_t Int32At(std::size_t offset) const;
    std::uint32_t UInt32At(std::size_t offset) const { return static_cast<std::uint32_t>(Int32At(offset)); }
    // The UTF-8 text of an EXTTEXTOUTW record.
    std::string Text() const;
};

// Splits metafile bytes into records; bytes that are no metafile, or records
// whose sizes do not add up to the file, raise error 5.
std::vector<EmfRecord> ReadEmfRecords(const std::string& fileBytes);

// Where emfPlayEMF draws. Coordinates are the writer's twips with y growing
// downward; the target maps them onto its own surface, stretched from the
// source frame to the destination.
class EmfPlayTarget {
public:
    virtual ~EmfPlayTarget() = default;
    virtual void Begin(std::int32_t mapMode, std::int32_t viewPortX, std::int32_t viewPortY,
                       const EmfRect& source, const EmfRect& destination) = 0;
    virtual void Pen(std::int32_t style, std::int32_t width, std::uint32_t color) = 0;
    virtual void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) = 0;
    virtual void Ellipse(const EmfRect& box) = 0;
    virtual void Text(std::int32_t x, std::int32_t y, const std::string& text) = 0;
};

class clsEMF {
public:
    // Makes the empty metafile file, a "qel" temporary file in the folder
    // (the temp folder when empty), and selects a solid black pen of width 2.
    explicit clsEMF(const std::string& folder = "");
    ~clsEMF();
    clsEMF(const clsEMF&) = delete;
    clsEMF& operator=(const clsEMF&) = delete;

    void emfMoveToEx(std::int32_t X, std::int32_t Y);
    void emfLineTo(std::int32_t X, std::int32_t Y);
    // The text with its top-left corner at the current position, which stays.
    void emfPrint(const std::string& sText);
    void emfEllipse(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2);
    // Selects a new pen; the one it replaces is released.
    void emfCreatePen(std::int32_t lPenStyle, std::int32_t lWidth, std::uint32_t lColor);
    // Completes the file; a file that cannot be written raises error 75.
    void emfEndDoc();
    // Releases the finished picture (the file stays).
    void emfCls();
    // Plays the finished picture into the target at the viewport origin;
    // origins above 100 are told to the user and taken as 90.
    void emfPlayEMF(EmfPlayTarget& Pic, std::int32_t MapMode, std::int32_t ViewPortX, std::int32_t ViewPortY);

    void SetEmfCurrentX(std::int32_t value) { lEmfCurrentX = value; }
    void SetEmfCurrentY(std::int32_t value) { lEmfCurrentY = value; }
    std::int32_t GetEmfCurrentX() const { return lEmfCurrentX; }
    std::int32_t GetEmfCurrentY() const { return lEmfCurrentY; }
    void SetEmfLeft(std::int32_t value) { rcEmfPlay.left = value; }
    void SetEmfTop(std::int32_t value) { rcEmfPlay.top = value; }
    void SetEmfWidth(std::int32_t value) { rcEmfPlay.right = rcEmfPlay.left + value; }
    void SetEmfHeight(std::int32_t value) { rcEmfPlay.bottom = rcEmfPlay.top + value; }
    std::int32_t GetEmfWidth() const { return rcEmfPlay.right; }
    std::int32_t GetEmfHeight() const { return rcEmfPlay.bottom; }
    const std::string& GetEmfFileName() const { return sEmfFileName; }

private:
    void AddRecord(std::uint32_t type, const std::vector<std::int32_t>& fields);
    void AddPoint(std::int32_t X, std::int32_t Y);
    std::string HeaderRecord(std::uint32_t fileSize) const;
    EmfRect FrameTwips() const;

    bool bEnded = false;
    bool bPictureHeld = false;
    std::string sEmfDescription;
    std::uint32_t hEmfPen = 0;  // handle-table index of the selected pen
    EmfRect rcEmfPlay{0, 0, 100, 100};
    std::int32_t ptEmfPrevX = 0, ptEmfPrevY = 0;
    std::string sEmfFileName;
    std::int32_t lEmfCurrentX = 0, lEmfCurrentY = 0;

    std::string sRecords;  // every record after the header, in order
    std::uint32_t lRecordCount = 0;
    std::uint32_t lHandleSlots = 1;  // slot 0 is the metafile itself
    bool bHasBounds = false;
    EmfRect rcBoundsTwips;  // extent of the drawing, window coordinates
};

}  // namespace korvi::tree
