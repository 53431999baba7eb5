/*
 * Turns RTF into formatted runs and paragraph ends for a sink, and turns a RichDocument back into
 * RTF. On the way in, RtfPieceReader hands each piece to RtfReader, whose stack of group states
 * decides where text goes and how it looks; text gathers in a buffer and reaches the sink as a run
 * when a brace, a control word or the end comes. finish() must follow the last read(), or the last
 * text and a control word held over are lost. On the way out, RtfWriter first collects the fonts
 * and colours, then writes their tables and the paragraphs, naming only the formats that change.
 */
#include "foundation/RichText.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "foundation/CancelRequest.h"

namespace korvi {

namespace {

// Code points of the bytes 0x80-0x9F of code page 1252 (0 where undefined);
// the other bytes are the same as in Latin-1.
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Undefined bytes stand for themselves, so 0x81 gives U+0081 while 0x80 gives U+20AC.
char32_t FromCp1252(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) {
        char32_t cp = kCp1252High[byte - 0x80];
        return cp ? cp : byte;
    }
    return byte;
}

// The byte of code page 1252 for a code point, or -1.
int ToCp1252(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    // Zero entries cannot match, because code point 0 has already returned above. U+2022 is found
    // at index 21 and gives 0x80 + 21 = 0x95; U+0085 is not in the table and gives -1.
    for (std::size_t i = 0; i < kCp1252High.size(); ++i)
        if (kCp1252High[i] == cp) return static_cast<int>(0x80 + i);
    return -1;
}

// Decodes UTF-8; a malformed sequence gives U+FFFD for its first byte.
std::vector<char32_t> DecodeUtf8(const std::string& text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<unsigned char>(text[i]);
        // The number of continuation bytes the lead byte promises, or -1 for a byte that cannot
        // start a sequence. For C3 A9 it is 1: the lead leaves 3, and (3 << 6) | 0x29 gives
        // U+00E9.
        int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        char32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        // A sequence cut off by the end of the text counts as malformed, which also keeps the loop
        // below inside the string.
        bool ok = extra >= 0 && i + extra < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            auto c = static_cast<unsigned char>(text[i + k]);
            ok = (c & 0xC0) == 0x80;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Only one byte is passed over, so a valid character right after a broken lead byte is
            // still decoded.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

constexpr int kMaxDepth = 1000;
constexpr int kMaxTwips = 31680;      // 22 inches, the widest page RTF readers accept
constexpr int kMaxHalfPoints = 3276;  // 1638 points

// Takes a long long so that a value beyond the range of int is limited before it is narrowed.
int Clamp(long long v, int lo, int hi) { return static_cast<int>(std::clamp<long long>(v, lo, hi)); }

// Where the text of a group goes: Body text becomes runs, FontTable text becomes font names, and
// text in the other two is dropped by emit().
enum class Destination { Body, FontTable, ColorTable, Skip };

// What a group inherits and gives back: an opening brace copies the state and a closing one
// discards the copy, so formats set inside braces end with them. The character defaults must agree
// with WriterState, since the writer leaves out values equal to its own.
struct GroupState {
    Destination dest = Destination::Body;
    int fontIndex = -1;  // -1: the document's default font
    int halfPoints = 24;
    int colorIndex = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int unicodeSkip = 1;  // \uc: fallback characters after \u
    RichParaFormat para;

    // Leaves the destination, the fallback count and the paragraph format alone, since \plain
    // resets character formats only.
    void resetChar() {
        fontIndex = -1;
        halfPoints = 24;
        colorIndex = 0;
        bold = italic = underline = false;
    }
};

// Control words whose whole group is dropped. They are looked up in the body and in the font
// table, where they turn the group's destination to Skip until its closing brace.
const std::unordered_set<std::string>& SkippedDestinations() {
    static const std::unordered_set<std::string> words = {
        "info",       "stylesheet", "pict",        "object",     "header",     "footer",
        "headerl",    "headerr",    "headerf",     "footerl",    "footerr",    "footerf",
        "footnote",   "annotation", "listtable",   "listoverridetable",        "rsidtbl",
        "revtbl",     "filetbl",    "xmlnstbl",    "fldinst",    "themedata",  "colorschememapping",
        "latentstyles", "datastore", "generator",  "mmathPr",    "bkmkstart",  "bkmkend",
        "txe",        "xe",         "tc",          "shpinst",    "nonshppict", "private",
        "atnid",      "atnauthor",  "comment",     "author",     "operator",   "title",
        "subject",    "keywords",   "doccomm",     "company",    "category",   "manager"};
    return words;
}

// Control words that stand for one character. A table cell ends in a tab, and controlWord ends a
// paragraph at each row, so a table reads as tab-separated lines.
const std::unordered_map<std::string, char32_t>& SymbolWords() {
    static const std::unordered_map<std::string, char32_t> words = {
        {"emdash", 0x2014},   {"endash", 0x2013},   {"bullet", 0x2022}, {"lquote", 0x2018},
        {"rquote", 0x2019},   {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
        {"enspace", 0x2002},  {"qmspace", 0x2005},  {"cell", U'\t'},     {"tab", U'\t'},
        {"line", U'\n'}};
    return words;
}

// Bytes of RTF read between two asks whether to stop: a few hundredths of a
// second of a coloured view of many sequences.
constexpr std::size_t kBytesPerPoll = 1 << 18;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A control word keeps this many letters, and its parameter stops growing
// within this many digits after its leading zeros.
constexpr std::size_t kWordLetters = 32;
constexpr std::size_t kParamDigits = 12;

// A control word cut by a piece's end, shortened to what the reader keeps of
// it: letters past those a word keeps and digits past those that fix its
// parameter change nothing, and a word that goes on for megabytes would
// else be copied again with every piece.
void ShortenControl(std::string& control) {
    std::size_t at = 1;  // after the backslash
    while (at < control.size() && IsLetter(control[at])) ++at;
    // The count leaves out the backslash at index 0.
    if (at - 1 > kWordLetters) {
        control.erase(1 + kWordLetters, at - 1 - kWordLetters);
        at = 1 + kWordLetters;
    }
    if (at < control.size() && control[at] == '-') ++at;
    // The last character stays even when it is a zero: "\b0" cut down to "\b" would switch bold on
    // instead of off. "\fs0024" becomes "\fs24".
    std::size_t zeros = 0;
    while (at + zeros + 1 < control.size() && control[at + zeros] == '0') ++zeros;
    control.erase(at, zeros);
    if (control.size() > at + kParamDigits) control.resize(at + kParamDigits);
}

// Whether the control word or symbol whose backslash stands at `at` ends
// within `in`: "\par" may go on as "\pard", "\fs2" as "\fs24", and the
// blank that ends a word belongs to it.
bool ControlEndsWithin(std::string_view in, std::size_t at) {
    std::size_t i = at + 1;
    if (i >= in.size()) return false;
    // A hex escape is complete only with both digits after the quote.
    if (in[i] == '\'') return i + 2 < in.size();
    if (!IsLetter(in[i])) return true;
    while (i < in.size() && IsLetter(in[i])) ++i;
    if (i < in.size() && in[i] == '-') ++i;
    while (i < in.size() && IsDigit(in[i])) ++i;
    // Something must follow the word, since only the next byte shows that it has ended.
    return i < in.size();
}

}  // namespace

// The reader's interface. RtfReader implements it in the unnamed namespace below, so its members
// stay private to this source, and the virtual destructor lets it be deleted through this type.
class RtfPieceReader::Parser {
public:
    virtual ~Parser() = default;
    virtual void read(std::string_view piece) = 0;
    virtual void finish() = 0;
};

namespace {

// A one-pass reader whose state outlives each piece. stack_ always has at least one entry, and
// pending_ holds body text of a single format, because it is flushed before anything that could
// change the format.
class RtfReader : public RtfPieceReader::Parser {
public:
    explicit RtfReader(RichTextSink& sink) : sink_(sink) { stack_.emplace_back(); }

    void read(std::string_view piece) override {
        if (carried_.empty()) {
            parse(piece, false);
            return;
        }
        // The text moves to a local string because parse() may fill carried_ again while in_ still
        // views what is being read.
        std::string joined = std::move(carried_);
        // A moved-from string has an unspecified value, so it is emptied explicitly.
        carried_.clear();
        joined.append(piece);
        parse(joined, false);
    }

    // Reads what was held back as the final piece, so a control word that runs up to the end now
    // takes effect. A text that ended in \par has no open run and gets no extra empty paragraph.
    void finish() override {
        const std::string rest = std::move(carried_);
        carried_.clear();
        parse(rest, true);
        flushText();
        // A last paragraph without \par keeps the formats its text had, not
        // those left after the closing braces.
        if (runsInParagraph_) sink_.paragraphEnd(tailPara_, tailMark_);
        runsInParagraph_ = false;
    }

private:
    // A control word that may go on in the next piece waits for it, unless
    // this is the last.
    void parse(std::string_view text, bool last) {
        in_ = text;
        pos_ = 0;
        while (pos_ < in_.size()) {
            // The counter is a member and runs on from piece to piece, so many small pieces are
            // polled as often as one large one. It counts turns of this loop, and a whole control
            // word is one turn.
            if (++sincePoll_ >= kBytesPerPoll) {
                ThrowIfCancelled("ReadRtf");
                sincePoll_ = 0;
            }
            if (!last && in_[pos_] == '\\' && !ControlEndsWithin(in_, pos_)) {
                // An unfinished control reaches to the end of the piece, so leaving the loop here
                // skips nothing else.
                carried_.assign(in_.substr(pos_));
                ShortenControl(carried_);
                break;
            }
            char c = in_[pos_++];
            switch (c) {
                case '{': openGroup(); break;
                case '}': closeGroup(); break;
                case '\\': controlSequence(); break;
                case '\r':
                case '\n': break;
                // A semicolon ends an entry in the font and colour tables and is ordinary text
                // elsewhere.
                case ';':
                    if (state().dest == Destination::FontTable) {
                        commitFont();
                        break;
                    }
                    if (state().dest == Destination::ColorTable) {
                        commitColor();
                        break;
                    }
                    textByte(c);
                    break;
                default: textByte(c); break;
            }
        }
        // The view must not outlive the caller's piece or the joined string.
        in_ = {};
    }

    GroupState& state() { return stack_.back(); }

    void openGroup() {
        flushText();
        unicodeSkipLeft_ = 0;
        // Groups beyond the limit are counted, not stacked. With the entry made by the
        // constructor, 999 nested groups are kept and the 1000th brace is the first one counted;
        // text in it takes the format of the deepest kept group.
        if (stack_.size() >= kMaxDepth) {
            ++ignoredDepth_;
            return;
        }
        stack_.push_back(stack_.back());
    }

    void closeGroup() {
        flushText();
        unicodeSkipLeft_ = 0;
        // The counted groups are the innermost, so they close first; popping the stack here would
        // end a kept group too early.
        if (ignoredDepth_ > 0) {
            --ignoredDepth_;
            return;
        }
        // A surplus closing brace leaves the bottom entry in place, as state() needs one.
        if (stack_.size() > 1) stack_.pop_back();
    }

    // Reads a control word or symbol after a backslash.
    void controlSequence() {
        // The text so far must go out with the old format before the word changes it. This splits
        // text at every escape as well; AppendRun joins pieces of equal format again.
        flushText();
        if (pos_ >= in_.size()) return;
        char c = in_[pos_];
        if (!IsLetter(c)) {
            ++pos_;
            controlSymbol(c);
            return;
        }
        std::string word;
        while (pos_ < in_.size() && IsLetter(in_[pos_])) {
            // Letters past the limit are read but not kept, so they do not turn up as text.
            if (word.size() < kWordLetters) word += in_[pos_];
            ++pos_;
        }
        bool hasParam = false;
        long long param = 0;
        bool negative = false;
        // A minus sign belongs to the word only when a digit follows; otherwise it stays in the
        // input and is read as text.
        if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() && IsDigit(in_[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        while (pos_ < in_.size() && IsDigit(in_[pos_])) {
            hasParam = true;
            // Stops growing once the value has 11 digits, so long numbers cannot overflow; the
            // clamp below then brings it to 2,000,000,000. ShortenControl relies on this when it
            // cuts digits away.
            if (param < 10'000'000'000LL) param = param * 10 + (in_[pos_] - '0');
            ++pos_;
        }
        if (negative) param = -param;
        // One blank ends the word and is not text; a second blank is.
        if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
        controlWord(word, hasParam, Clamp(param, -2'000'000'000, 2'000'000'000));
    }

    void controlSymbol(char c) {
        switch (c) {
            case '\\':
            case '{':
            case '}': codePoint(static_cast<unsigned char>(c)); break;
            case '~': codePoint(0xA0); break;
            case '_': codePoint(0x2011); break;
            case '*':
                // The destination changes before the word after \* is read, so controlWord ignores
                // that word and the whole group is dropped. In a group past the depth limit this
                // would silence the kept group around it.
                if (ignoredDepth_ == 0) state().dest = Destination::Skip;
                break;
            case '\'': hexByte(); break;
            // A backslash before a line break acts as \par. With CR LF the CR ends the paragraph
            // and parse() passes over the LF.
            case '\r':
            case '\n': paragraphEnd(); break;
            default: break;  // \- (optional hyphen), \| and other symbols show nothing
        }
    }

    void hexByte() {
        if (pos_ + 1 >= in_.size()) {
            pos_ = in_.size();
            return;
        }
        int hi = HexValue(in_[pos_]);
        int lo = HexValue(in_[pos_ + 1]);
        // Without two hex digits only the \' is dropped, and the characters after it are read as
        // text.
        if (hi < 0 || lo < 0) return;
        pos_ += 2;
        auto byte = static_cast<unsigned char>(hi * 16 + lo);
        if (unicodeSkipLeft_ > 0) {
            --unicodeSkipLeft_;
            return;
        }
        codePoint(FromCp1252(byte));
    }

    void controlWord(const std::string& word, bool hasParam, int param) {
        // Words in groups that were not stacked would otherwise change the format of the group
        // around them for good.
        if (ignoredDepth_ > 0) return;
        GroupState& s = state();
        if (s.dest == Destination::Skip) return;
        if (s.dest == Destination::ColorTable) {
            if (word == "red") color_.red = static_cast<std::uint8_t>(Clamp(param, 0, 255));
            else if (word == "green") color_.green = static_cast<std::uint8_t>(Clamp(param, 0, 255));
            else if (word == "blue") color_.blue = static_cast<std::uint8_t>(Clamp(param, 0, 255));
            else return;
            // Tells a black entry, with all three parts given as 0, from a bare semicolon that
            // names no colour.
            colorSet_ = true;
            return;
        }
        if (s.dest == Destination::FontTable) {
            if (word == "f") fontNumber_ = param;
            else if (word == "u") unicode(param);
            else if (SkippedDestinations().count(word)) s.dest = Destination::Skip;
            return;
        }
        // "\b" and "\b1" switch on, "\b0" switches off.
        bool on = !hasParam || param != 0;
        if (word == "par" || word == "sect" || word == "row") paragraphEnd();
        else if (word == "pard") s.para = RichParaFormat{};
        else if (word == "plain") s.resetChar();
        else if (word == "f") s.fontIndex = param;
        else if (word == "fs") s.halfPoints = param > 0 ? std::min(param, kMaxHalfPoints) : 24;
        else if (word == "cf") s.colorIndex = param;
        else if (word == "b") s.bold = on;
        else if (word == "i") s.italic = on;
        else if (word == "ul") s.underline = on;
        else if (word == "ulnone") s.underline = false;
        else if (word == "li") s.para.leftIndent = Clamp(param, -kMaxTwips, kMaxTwips);
        else if (word == "ri") s.para.rightIndent = Clamp(param, -kMaxTwips, kMaxTwips);
        else if (word == "fi") s.para.firstIndent = Clamp(param, -kMaxTwips, kMaxTwips);
        else if (word == "sb") s.para.spaceBefore = Clamp(param, 0, kMaxTwips);
        else if (word == "sa") s.para.spaceAfter = Clamp(param, 0, kMaxTwips);
        else if (word == "sl") s.para.lineSpacing = Clamp(param, -kMaxTwips, kMaxTwips);
        else if (word == "slmult") s.para.lineMultiple = on;
        else if (word == "ql") s.para.align = RichAlign::Left;
        else if (word == "qc") s.para.align = RichAlign::Center;
        else if (word == "qr") s.para.align = RichAlign::Right;
        else if (word == "qj") s.para.align = RichAlign::Justify;
        else if (word == "u") unicode(param);
        else if (word == "uc") s.unicodeSkip = Clamp(param, 0, 10);
        else if (word == "deff") defaultFont_ = param;
        else if (word == "fonttbl") s.dest = Destination::FontTable;
        else if (word == "colortbl") {
            // A colour table replaces an earlier one, including an entry left unfinished.
            s.dest = Destination::ColorTable;
            colors_.clear();
            color_ = {};
            colorSet_ = false;
        } else if (SkippedDestinations().count(word)) s.dest = Destination::Skip;
        else if (auto it = SymbolWords().find(word); it != SymbolWords().end()) codePoint(it->second);
    }

    // \uN: a UTF-16 unit as a signed 16-bit number, followed by fallback
    // characters that a reader of Unicode skips.
    void unicode(int param) {
        // Writers differ on the sign; both forms name the same unit.
        auto unit = static_cast<char32_t>(static_cast<std::uint16_t>(Clamp(param, -32768, 65535)));
        // A first half of a surrogate pair is kept back until the next unit arrives. If another
        // first half comes instead, the old one is shown as U+FFFD.
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            dropPendingSurrogate();
            highSurrogate_ = unit;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (highSurrogate_) {
                char32_t cp = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00);
                // Must be cleared before codePoint(), which would otherwise put out U+FFFD for a
                // half that has just been used.
                highSurrogate_ = 0;
                codePoint(cp);
            } else {
                codePoint(0xFFFD);
            }
        } else {
            codePoint(unit);
        }
        // Set after each unit, so the fallback between two halves of a pair is skipped before it
        // can reach codePoint() and break the pair.
        unicodeSkipLeft_ = state().unicodeSkip;
    }

    void dropPendingSurrogate() {
        if (!highSurrogate_) return;
        highSurrogate_ = 0;
        emit(0xFFFD);
    }

    void textByte(char c) {
        auto byte = static_cast<unsigned char>(c);
        // Other control bytes show nothing and do not use up a fallback character either.
        if (byte < 0x20 && byte != '\t') return;
        if (unicodeSkipLeft_ > 0) {
            --unicodeSkipLeft_;
            return;
        }
        codePoint(FromCp1252(byte));
    }

    void codePoint(char32_t cp) {
        dropPendingSurrogate();
        emit(cp);
    }

    void emit(char32_t cp) {
        if (cp == 0) return;
        switch (state().dest) {
            case Destination::Body: AppendUtf8(pending_, cp); break;
            case Destination::FontTable: AppendUtf8(fontName_, cp); break;
            default: break;
        }
    }

    // The name has gathered in fontName_ since the last semicolon, and the number is that of the
    // latest \f. A number given twice keeps its last name.
    void commitFont() {
        fonts_[fontNumber_] = fontName_;
        fontName_.clear();
    }

    void commitColor() {
        // An entry without a colour is stored as empty to keep the numbering: ";\red255;" gives an
        // empty entry 0 and red as entry 1, the one \cf1 means.
        colors_.push_back(colorSet_ ? std::optional<RgbColor>(color_) : std::nullopt);
        color_ = {};
        colorSet_ = false;
    }

    // Looks the font and colour numbers up when a run goes out. An unknown font number or a colour
    // index outside the table leaves that field as RichCharFormat sets it, and index 0 is never
    // looked up.
    RichCharFormat currentFormat() const {
        const GroupState& s = stack_.back();
        RichCharFormat f;
        int index = s.fontIndex < 0 ? defaultFont_ : s.fontIndex;
        if (auto it = fonts_.find(index); it != fonts_.end()) f.font = it->second;
        f.halfPoints = s.halfPoints;
        if (s.colorIndex > 0 && s.colorIndex < static_cast<int>(colors_.size())) f.color = colors_[s.colorIndex];
        f.bold = s.bold;
        f.italic = s.italic;
        f.underline = s.underline;
        return f;
    }

    void flushText() {
        if (pending_.empty()) return;
        // The formats are remembered for finish(), which may need them after the closing braces
        // have restored others.
        tailMark_ = currentFormat();
        tailPara_ = state().para;
        sink_.run(pending_, tailMark_);
        runsInParagraph_ = true;
        pending_.clear();
    }

    void paragraphEnd() {
        if (state().dest != Destination::Body) return;
        // A lone surrogate half still belongs to this paragraph, so it joins the pending text
        // before that is flushed and the paragraph is closed.
        dropPendingSurrogate();
        flushText();
        sink_.paragraphEnd(state().para, currentFormat());
        runsInParagraph_ = false;
    }

    static int HexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    RichTextSink& sink_;
    std::string carried_;  // the start of a control word that the next piece ends
    std::string_view in_;
    std::size_t pos_ = 0;
    std::size_t sincePoll_ = 0;
    std::vector<GroupState> stack_;
    int ignoredDepth_ = 0;
    int unicodeSkipLeft_ = 0;
    char32_t highSurrogate_ = 0;

    std::unordered_map<int, std::string> fonts_;
    int defaultFont_ = 0;
    int fontNumber_ = 0;
    std::string fontName_;
    std::vector<std::optional<RgbColor>> colors_;
    RgbColor color_;
    bool colorSet_ = false;

    std::string pending_;
    bool runsInParagraph_ = false;
    RichParaFormat tailPara_;
    RichCharFormat tailMark_;
};

// --- writer ---

struct Tables {
    std::vector<std::string> fonts;   // written as \f1, \f2, ...; \f0 is the undefined default
    std::vector<RgbColor> colors;     // written as \cf1, \cf2, ...; \cf0 is automatic

    // Adds each font and colour once, in order of first use, which fixes the numbers the index
    // functions return.
    void collect(const RichCharFormat& f) {
        if (!f.font.empty() && std::find(fonts.begin(), fonts.end(), f.font) == fonts.end()) fonts.push_back(f.font);
        if (f.color && std::find(colors.begin(), colors.end(), *f.color) == colors.end()) colors.push_back(*f.color);
    }
    // Works only for fonts already collected: one that is absent would get a number past the end
    // of the table. The second font collected gives 2.
    int fontIndex(const std::string& font) const {
        if (font.empty()) return 0;
        return static_cast<int>(std::find(fonts.begin(), fonts.end(), font) - fonts.begin()) + 1;
    }
    int colorIndex(const std::optional<RgbColor>& color) const {
        if (!color) return 0;
        return static_cast<int>(std::find(colors.begin(), colors.end(), *color) - colors.begin()) + 1;
    }
};

void AppendHexEscape(std::string& out, int byte) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\'%02x", byte & 0xFF);
    out += buf;
}

// Escapes text for the body (tabs and line breaks as control words) or for a
// font name (where ";" ends the name and must be escaped too).
std::string EscapeRtf(const std::string& text, bool fontName) {
    std::string out;
    for (char32_t cp : DecodeUtf8(text)) {
        if (cp == '\\' || cp == '{' || cp == '}') {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (!fontName && cp == '\t') {
            out += "\\tab ";
        } else if (!fontName && cp == '\n') {
            out += "\\line ";
        } else if (cp < 0x20 || (fontName && cp == ';')) {
            AppendHexEscape(out, static_cast<int>(cp));
        } else if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (int byte = ToCp1252(cp); byte >= 0) {
            AppendHexEscape(out, byte);
        } else {
            auto unit = [&](char32_t u) { out += "\\u" + std::to_string(static_cast<std::int16_t>(u)) + "?"; };
            if (cp >= 0x10000) {
                unit(0xD800 + ((cp - 0x10000) >> 10));
                unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
            } else {
                unit(cp);
            }
        }
    }
    return out;
}

class RtfWriter {
public:
    // The tables stand before the text in RTF, so all formats are gathered here first. The
    // document is held by reference and must outlive the writer.
    explicit RtfWriter(const RichDocument& doc) : doc_(doc) {
        for (const auto& p : doc.paragraphs) {
            for (const auto& r : p.runs) tables_.collect(r.format);
            tables_.collect(p.markFormat);
        }
    }

    std::string write() {
        out_ = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1";
        if (!tables_.fonts.empty()) {
            out_ += "{\\fonttbl";
            for (std::size_t i = 0; i < tables_.fonts.size(); ++i)
                out_ += "{\\f" + std::to_string(i + 1) + "\\fnil\\fcharset0 " + EscapeRtf(tables_.fonts[i], true) + ";}";
            out_ += "}";
        }
        if (!tables_.colors.empty()) {
            // The bare semicolon makes entry 0 the automatic colour, so the first collected colour
            // becomes \cf1.
            out_ += "{\\colortbl ;";
            for (const auto& c : tables_.colors)
                out_ += "\\red" + std::to_string(c.red) + "\\green" + std::to_string(c.green) + "\\blue" +
                        std::to_string(c.blue) + ";";
            out_ += "}";
        }
        out_ += "\r\n";
        for (const auto& p : doc_.paragraphs) paragraph(p);
        out_ += "}";
        return out_;
    }

private:
    void paragraph(const RichParagraph& p) {
        // \pard sets the paragraph formats back, so only values other than 0 need writing below.
        // Character formats are not reset by it and carry over in current_.
        words_ = "\\pard";
        const RichParaFormat& f = p.format;
        number("li", f.leftIndent, 0);
        number("ri", f.rightIndent, 0);
        number("fi", f.firstIndent, 0);
        number("sb", f.spaceBefore, 0);
        number("sa", f.spaceAfter, 0);
        number("sl", f.lineSpacing, 0);
        if (f.lineMultiple) words_ += "\\slmult1";
        // Indexed by the value of the alignment, so the order must follow that of RichAlign.
        static const char* const kAlign[] = {"", "\\qc", "\\qr", "\\qj"};
        words_ += kAlign[static_cast<int>(f.align)];
        for (const auto& r : p.runs) {
            charFormat(r.format);
            flushWords(true);
            out_ += EscapeRtf(r.text, false);
        }
        // The paragraph mark's format goes directly before \par, since a reader takes the format
        // in force at that word.
        charFormat(p.markFormat);
        words_ += "\\par";
        // No blank is needed, because the line break that follows ends the word and is not text.
        flushWords(false);
        out_ += "\r\n";
    }

    // Writes only the differences from the last format written: a bold run followed by a plain one
    // adds just "\b0". current_ must be updated last, after every comparison.
    void charFormat(const RichCharFormat& f) {
        number("f", tables_.fontIndex(f.font), current_.font);
        number("fs", f.halfPoints, current_.halfPoints);
        number("cf", tables_.colorIndex(f.color), current_.color);
        toggle("b", f.bold, current_.bold);
        toggle("i", f.italic, current_.italic);
        if (f.underline != current_.underline) words_ += f.underline ? "\\ul" : "\\ulnone";
        current_ = {tables_.fontIndex(f.font), f.halfPoints, tables_.colorIndex(f.color), f.bold, f.italic, f.underline};
    }

    void number(const char* word, int value, int current) {
        if (value != current) words_ += "\\" + std::string(word) + std::to_string(value);
    }
    void toggle(const char* word, bool value, bool current) {
        if (value != current) words_ += "\\" + std::string(word) + (value ? "" : "0");
    }
    // A blank ends the control words so that text starting with a letter,
    // digit or blank is not taken into the last word.
    void flushWords(bool beforeText) {
        out_ += words_;
        // When no control word was written there is nothing to end, and a blank would show up in
        // the text.
        if (beforeText && !words_.empty()) out_ += ' ';
        words_.clear();
    }

    // The character format a reader has after the header, so text in these formats needs no
    // control words.
    struct WriterState {
        int font = 0;
        int halfPoints = 24;
        int color = 0;
        bool bold = false;
        bool italic = false;
        bool underline = false;
    };

    const RichDocument& doc_;
    Tables tables_;
    std::string out_;
    std::string words_;
    WriterState current_;
};

}  // namespace

std::string RichDocument::plainText() const {
    std::string text;
    // Line feeds stand between paragraphs, with none after the last.
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        if (i > 0) text += '\n';
        for (const auto& r : paragraphs[i].runs) text += r.text;
    }
    return text;
}

void AppendRun(RichParagraph& paragraph, const std::string& text, const RichCharFormat& format) {
    if (text.empty()) return;
    // Text of equal format extends the last run, so neighbouring runs added here always differ in
    // format.
    if (!paragraph.runs.empty() && paragraph.runs.back().format == format) {
        paragraph.runs.back().text += text;
        return;
    }
    paragraph.runs.push_back({text, format});
}

std::string EscapeRtfText(const std::string& text) { return EscapeRtf(text, false); }

void AppendUtf8(std::string& out, char32_t cp) {
    // Surrogates and values beyond the Unicode range have no UTF-8 form and become U+FFFD. U+2014
    // takes the three-byte branch and gives E2 80 94.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}


RtfPieceReader::RtfPieceReader(RichTextSink& sink) : parser_(std::make_unique<RtfReader>(sink)) {}

// Defined here, where Parser is a complete type and can be deleted.
RtfPieceReader::~RtfPieceReader() = default;

void RtfPieceReader::read(std::string_view piece) { parser_->read(piece); }

void RtfPieceReader::finish() { parser_->finish(); }

void RichDocumentBuilder::run(const std::string& text, const RichCharFormat& format) {
    AppendRun(paragraph_, text, format);
}

void RichDocumentBuilder::paragraphEnd(const RichParaFormat& format, const RichCharFormat& markFormat) {
    paragraph_.format = format;
    paragraph_.markFormat = markFormat;
    document.paragraphs.push_back(std::move(paragraph_));
    // Starts the next paragraph from a fresh value, since a moved-from one has no specified
    // content.
    paragraph_ = RichParagraph{};
}

RichDocument ReadRtf(const std::string& rtf) {
    // Declared before the reader, which keeps a reference to it, so that it is destroyed after the
    // reader.
    RichDocumentBuilder builder;
    RtfPieceReader reader(builder);
    reader.read(rtf);
    reader.finish();
    // The document is a member of a local object, so it would be copied without the explicit move.
    return std::move(builder.document);
}

std::string WholeRtf(const RtfPieces& write) {
    std::string whole;
    // The callback refers to a local string, so write must call it only before returning.
    write([&whole](std::string_view piece) { whole.append(piece); });
    return whole;
}

std::string WriteRtf(const RichDocument& document) { return RtfWriter(document).write(); }

}  // namespace korvi
