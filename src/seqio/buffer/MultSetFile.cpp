/*
 * Turns a multi-set record into one byte string and back, and moves those bytes to and from a
 * file. Writer and Reader mirror each other, so MultSetBytes and ParseMultSetBytes must take the
 * fields in the same order and widths; a change to one needs the same change in the other. The
 * parser checks each array count against the bytes left before it makes room for the elements, and
 * compares the counts with the arrays once the record is read.
 */
#include "seqio/buffer/MultSetFile.h"

#include <cstdint>
#include <limits>

#include "foundation/FileUtil.h"
#include "foundation/RaiseError.h"
#include "seqio/formats/SeqText.h"

namespace korvi::seqio {

namespace {

constexpr std::string_view kMagic = "KORVIMSB";
constexpr std::uint16_t kVersion = 1;
constexpr std::uint16_t kTagEmpty = 0;
constexpr std::uint16_t kTagStrings = 8200;
constexpr std::uint32_t kLengthEscape = 0xFFFF;
constexpr const char* kSource = "ReadMultSetBin";

class Writer {
public:
    void u16(std::uint16_t v) { put(v, 2); }
    void u32(std::uint32_t v) { put(v, 4); }
    void i32(std::int32_t v) { put(static_cast<std::uint32_t>(v), 4); }
    // True is written with all 16 bits set, but Reader::flag takes any value other than 0 as true.
    void flag(bool v) { u16(v ? 0xFFFF : 0); }
    void text(const std::string& s) {
        // The longest text with a short length has 65,534 bytes. One of 65,535 must take the long
        // form, because Reader::text reads that value as the sign that a 32-bit length follows.
        if (s.size() < kLengthEscape) {
            u16(static_cast<std::uint16_t>(s.size()));
        } else {
            u16(static_cast<std::uint16_t>(kLengthEscape));
            u32(static_cast<std::uint32_t>(s.size()));
        }
        bytes_ += s;
    }
    void arrayHeader(std::size_t count) {
        u16(1);
        u32(static_cast<std::uint32_t>(count));
        u32(0);
    }
    void strings(const std::vector<std::string>& v) {
        arrayHeader(v.size());
        for (const std::string& s : v) text(s);
    }
    void raw(std::string_view s) { bytes_ += s; }
    std::string take() { return std::move(bytes_); }

private:
    void put(std::uint32_t v, int n) {
        // The shifts put the lowest byte first whatever the machine's own byte order: version 1
        // becomes the bytes 1, 0.
        for (int i = 0; i < n; ++i) bytes_ += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    std::string bytes_;
};

class Reader {
public:
    // Neither the bytes nor the file name is copied, so both must outlive the Reader.
    Reader(std::string_view bytes, const std::string& file) : bytes_(bytes), file_(file) {}

    std::uint16_t u16() { return static_cast<std::uint16_t>(get(2)); }
    std::uint32_t u32() { return get(4); }
    std::int32_t i32() { return static_cast<std::int32_t>(get(4)); }
    bool flag() { return u16() != 0; }
    std::string text() {
        std::size_t n = u16();
        if (n == kLengthEscape) n = u32();
        return std::string(take(n));
    }
    // The element count of an array whose elements take at least
    // `leastBytes` each: never more than the bytes left can hold.
    std::size_t arrayCount(std::size_t leastBytes, const char* what) {
        if (u16() != 1) fail(std::string("the ") + what + " is not a one-dimensional array.");
        const std::uint32_t count = u32();
        if (u32() != 0) fail(std::string("the ") + what + " does not start at index 0.");
        // Dividing avoids the overflow that multiplying the count could bring. With 10 bytes left
        // and 4 per element, 10 / 4 is 2, so a count of 3 is refused.
        if (count > remaining() / leastBytes) fail(std::string("the ") + what + " claims more entries than the file holds.");
        return count;
    }
    std::vector<std::string> strings(const char* what) {
        std::vector<std::string> v(arrayCount(2, what));
        for (std::string& s : v) s = text();
        return v;
    }
    std::string_view take(std::size_t n) {
        // Numbers and texts alike are read through here, so this one test keeps the Reader inside
        // its bytes. Comparing with what is left, not adding n to at_, cannot overflow.
        if (n > remaining()) fail("the file ends before its record does.");
        const std::string_view piece = bytes_.substr(at_, n);
        at_ += n;
        return piece;
    }
    [[noreturn]] void fail(const std::string& reason) const {
        FailSeqRead(kSource, file_, 0, "not a readable multi-set file: " + reason);
    }

private:
    std::size_t remaining() const { return bytes_.size() - at_; }
    std::uint32_t get(int n) {
        const std::string_view piece = take(static_cast<std::size_t>(n));
        std::uint32_t v = 0;
        // The highest byte comes last, so the loop runs backwards: the bytes 8, 32 give 32 * 256 +
        // 8 = 8200.
        for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(piece[static_cast<std::size_t>(i)]);
        return v;
    }

    std::string_view bytes_;
    const std::string& file_;
    std::size_t at_ = 0;
};

// The jobs index sets, names and lengths by these counts: they must agree.
void CheckConsistent(const MultSetData& r, const Reader& in) {
    // This test must come first: the casts below would turn a negative count into a huge unsigned
    // one.
    if (r.lNumSet < 0 || r.lNumSeqPerSet < 0) in.fail("a count is negative.");
    if (static_cast<std::size_t>(r.lNumSet) != r.vSeqSet.size() ||
        static_cast<std::size_t>(r.lNumSet) != r.lSetSeqLen.size())
        in.fail("the number of sets does not match its arrays.");
    if (r.lNumSet > 0 && r.sSeqName.size() < static_cast<std::size_t>(r.lNumSeqPerSet))
        in.fail("there are fewer names than sequences per set.");
    for (const auto& slot : r.vSeqSet) {
        if (slot && slot->size() != static_cast<std::size_t>(r.lNumSeqPerSet))
            in.fail("a set does not hold the number of sequences per set.");
    }
}

}  // namespace

std::string MultSetBytes(const MultSetData& r) {
    Writer out;
    out.raw(kMagic);
    out.u16(kVersion);
    out.text(r.sFileName);
    out.arrayHeader(r.vSeqSet.size());
    for (const auto& slot : r.vSeqSet) {
        if (!slot) {
            out.u16(kTagEmpty);
            continue;
        }
        out.u16(kTagStrings);
        out.strings(*slot);
    }
    out.strings(r.sSeqName);
    out.i32(r.lNumSeqPerSet);
    out.arrayHeader(r.lSetSeqLen.size());
    for (std::int32_t len : r.lSetSeqLen) out.i32(len);
    out.i32(r.lNumSet);
    out.flag(r.bAligned);
    out.flag(r.bIsNuc);
    out.i32(r.Nuc0AA1Cod2);
    return out.take();
}

MultSetData ParseMultSetBytes(std::string_view bytes, const std::string& file) {
    Reader in(bytes, file);
    // substr stops at the end of the bytes, so a file shorter than the mark is refused here as
    // foreign, not as cut short.
    if (bytes.substr(0, kMagic.size()) != kMagic) in.fail("it does not begin as one.");
    in.take(kMagic.size());
    if (const std::uint16_t version = in.u16(); version != kVersion)
        in.fail("its version " + std::to_string(version) + " is not known to this KORVI.");
    MultSetData r;
    r.sFileName = in.text();
    // The smallest element is an empty slot, which is just its 2-byte tag.
    r.vSeqSet.resize(in.arrayCount(2, "list of data sets"));
    for (auto& slot : r.vSeqSet) {
        const std::uint16_t tag = in.u16();
        if (tag == kTagStrings)
            slot = in.strings("data set");
        else if (tag != kTagEmpty)
            in.fail("a data set has the unknown type " + std::to_string(tag) + ".");
    }
    r.sSeqName = in.strings("name list");
    r.lNumSeqPerSet = in.i32();
    r.lSetSeqLen.resize(in.arrayCount(4, "length list"));
    for (std::int32_t& len : r.lSetSeqLen) len = in.i32();
    r.lNumSet = in.i32();
    r.bAligned = in.flag();
    r.bIsNuc = in.flag();
    r.Nuc0AA1Cod2 = in.i32();
    // The counts come after the arrays they describe, so they can be compared only when the whole
    // record is in.
    CheckConsistent(r, in);
    return r;
}

void SaveMultSetBin(const std::string& file, const MultSetData& record) {
    // The bytes are complete in memory before the file is touched.
    ReplaceFileContent(file, MultSetBytes(record));
}

MultSetData ReadMultSetBin(const std::string& file) {
    const std::vector<unsigned char> bytes = GetFileBytes(file);
    // GetFileBytes ends the bytes with one zero of its own.
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.empty() ? 0 : bytes.size() - 1);
    MultSetData record = ParseMultSetBytes(view, file);
    record.sFileName = file;
    return record;
}

}  // namespace korvi::seqio
