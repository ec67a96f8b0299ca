// gdi_text.cpp - text output and measurement.
//
// Index
//   decoding      DecodeAnsi (code page 950 bytes -> UTF-16, with byte offsets)
//   measuring     advances of a string in a realised font (tab stops)
//   drawing       DrawRun: background, glyphs, underline and strike-out
//   API           TextOut, ExtTextOut, DrawText (layout: prefixes, lines,
//                 word breaks, ellipsis, alignment), extents, metrics, face
//
// Call flow: DrawTextA -> DecodeAnsi -> Layout (lines, breaks) -> per line
// DrawRun -> RealFont::GetGlyph -> BlendMask.
#include "gdi_internal.h"
#include "winnls.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

namespace vt::gdi {

// ---------------------------------------------------------------- decoding

Text16 DecodeAnsi(const char* p, int len) {
    Text16 t;
    DecodeAnsiInto(p, len, t);
    return t;
}

// Refills t in place, so its buffers are reused. A negative len means the text ends at its NUL; a
// null p gives an empty text. On return byteOf has one entry more than s: entry i is the offset of
// the byte group that unit i came from, and the last entry is len.
void DecodeAnsiInto(const char* p, int len, Text16& t) {
    t.s.clear();
    t.byteOf.clear();
    if (!p) len = 0;
    if (len < 0) len = static_cast<int>(std::strlen(p));
    t.s.reserve(len);
    t.byteOf.reserve(len + 1);
    for (int i = 0; i < len;) {
        auto b = static_cast<unsigned char>(p[i]);
        if (b < 0x80) {
            t.s.push_back(b);
            t.byteOf.push_back(i);
            ++i;
            continue;
        }
        // A lead byte takes the next byte with it. One that is the last byte of the text has no
        // partner and is converted alone, so the read never passes len.
        int k = (b >= 0x81 && b <= 0xFE && i + 1 < len) ? 2 : 1;
        WCHAR buf[4];
        int n = MultiByteToWideChar(CP_ACP, 0, p + i, k, buf, 4);
        // A group that cannot be converted still yields one unit, so its bytes stay represented in
        // byteOf and in the measured width.
        if (n <= 0) {
            buf[0] = u'?';
            n = 1;
        }
        for (int j = 0; j < n; ++j) {
            t.s.push_back(buf[j]);
            t.byteOf.push_back(i);
        }
        i += k;
    }
    // The closing entry lets callers read byteOf[i + 1] for the last unit without a special case.
    t.byteOf.push_back(len);
}

// The decoded text of a call that draws or measures, kept per thread so that
// its lists keep their storage from call to call; a call made while another
// one holds it (none does today) decodes into its own.
class AnsiScratch {
public:
    AnsiScratch(const char* p, int len) {
        __attribute__((tls_model("initial-exec"))) static thread_local Text16* t_pText = nullptr;
        __attribute__((tls_model("initial-exec"))) static thread_local bool t_bBusy = false;
        // The shared text is in use further up this thread's stack. Decoding into it would change
        // the string that the outer call is still reading.
        if (t_bBusy) {
            DecodeAnsiInto(p, len, own_);
            text_ = &own_;
            return;
        }
        // The pointer and the flag need no run-time initialisation, while Text16 has lists to
        // construct and destroy. It is therefore created on the first use in a thread and reached
        // through the pointer afterwards.
        if (t_pText == nullptr) {
            static thread_local Text16 t_text;
            t_pText = &t_text;
        }
        t_bBusy = true;
        // Set just in the object that took the shared text, so destroying a nested one does not
        // release the outer one's hold.
        pBusy_ = &t_bBusy;
        text_ = t_pText;
        DecodeAnsiInto(p, len, *text_);
    }
    ~AnsiScratch() {
        if (pBusy_ != nullptr) *pBusy_ = false;
    }
    // A copy would clear the busy flag a second time and could point into the own_ of another
    // object.
    AnsiScratch(const AnsiScratch&) = delete;
    AnsiScratch& operator=(const AnsiScratch&) = delete;
    // The reference is good while this object lives; the callers keep the scratch as a local until
    // the drawing or measuring call has returned.
    const Text16& text() const { return *text_; }

private:
    Text16 own_;
    Text16* text_ = nullptr;
    bool* pBusy_ = nullptr;
};

// Wide text gets the identity mapping, byteOf[i] == i with a closing entry, so the shared code
// below can treat offsets as unit indices. A negative len means NUL-terminated here as well.
Text16 FromWide(const WCHAR* p, int len) {
    Text16 t;
    if (!p) len = 0;
    if (len < 0) {
        len = 0;
        while (p[len]) ++len;
    }
    t.s.assign(p, p + len);
    t.byteOf.resize(len + 1);
    for (int i = 0; i <= len; ++i) t.byteOf[i] = i;
    return t;
}

// Reads the code point at i and moves i past it, by two units for a surrogate pair and by one
// otherwise. i must be below s.size(). The pair D840 DC0B gives 0x10000 + (0x40 << 10) + 0x0B =
// 0x2000B; an unpaired surrogate is returned as it is.
uint32_t NextCodePoint(const std::u16string& s, size_t& i) {
    uint32_t c = s[i++];
    if (c >= 0xD800 && c < 0xDC00 && i < s.size() && s[i] >= 0xDC00 && s[i] < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (s[i] - 0xDC00);
        ++i;
    }
    return c;
}

namespace {

// ---------------------------------------------------------------- measuring

struct Measure {
    RealFont* font;
    int tabWidth = 0;  // 0: tabs are not expanded
    // Advances of the ASCII characters met so far (-1: not looked up yet): a
    // long text asks for the same few glyphs again and again.
    mutable std::array<int, 128> ascii = MakeUnknown();

    static std::array<int, 128> MakeUnknown() {
        std::array<int, 128> a;
        a.fill(-1);
        return a;
    }

    // Advance of the code point at unit i, given the pen offset from the line start.
    int Advance(uint32_t cp, int penFromStart) const {
        // A tab runs to the next multiple of tabWidth: with stops every 40 pixels and the pen at
        // 50 it is 30 wide. A pen exactly on a stop moves a whole tabWidth on, so a tab is never
        // zero wide.
        if (cp == '\t' && tabWidth > 0) return tabWidth - (penFromStart % tabWidth);
        if (cp < 128) {
            // The cache belongs to this one font, so a Measure must not be given another font once
            // it has been used.
            if (ascii[cp] < 0) ascii[cp] = font->GetGlyph(cp).advance;
            return ascii[cp];
        }
        return font->GetGlyph(cp).advance;
    }
    // Tabs are measured from b, not from the start of the string, so b has to be where the line
    // begins for the stops to be right.
    int Width(const std::u16string& s, size_t b, size_t e) const {
        int w = 0;
        for (size_t i = b; i < e;) w += Advance(NextCodePoint(s, i), w);
        return w;
    }
};

// ---------------------------------------------------------------- drawing

// One run of text on one line: `x`, `y` are the top-left of its cell in
// surface pixels. `dx` (optional) gives the advance of each UTF-16 unit.
struct RunStyle {
    uint32_t textPixel = 0;
    bool opaque = false;        // fill the cell with bkPixel first
    uint32_t bkPixel = 0xFFFFFF;
    std::vector<size_t> underlined;  // units to underline (mnemonic prefixes)
};

// Returns the width of the run in pixels. With a Target that is not valid it stops after the pen
// positions, so the same code serves to measure and to draw. The range [b, e) is in UTF-16 units.
int DrawRun(const Target& t, RealFont* f, const Measure& m, const std::u16string& s, size_t b, size_t e, int x,
            int y, const std::vector<int>* dx, const RunStyle& st) {
    // Pen positions first: the background and the lines need the width. The
    // list is kept per thread between runs (a run draws no other run).
    __attribute__((tls_model("initial-exec"))) static thread_local std::vector<int> t_pos;
    std::vector<int>& pos = t_pos;
    pos.clear();
    int pen = 0;
    for (size_t i = b; i < e;) {
        size_t start = i;
        uint32_t cp = NextCodePoint(s, i);
        pos.push_back(pen);
        int adv = 0;
        // Caller-supplied advances replace those of the font. A surrogate pair is one glyph, so it
        // takes the sum of its two units.
        if (dx) for (size_t k = start; k < i; ++k) adv += (*dx)[k];
        else adv = m.Advance(cp, pen);
        // The second unit of a pair gets an entry of its own, which keeps pos indexed by unit
        // minus b. Without it the glyphs after a pair would read the wrong position.
        if (i - start == 2) pos.push_back(pen);
        pen += adv;
    }
    // The end position closes the list, so that pos[u - b + 1] also exists for the last unit of
    // the run.
    pos.push_back(pen);
    int width = pen;
    if (!t.Valid()) return width;
    // The background has to go down before the glyphs, which are blended onto it.
    if (st.opaque && width > 0) {
        Paint bg;
        bg.pixel = st.bkPixel;
        FillSpan(t, RECT{x, y, x + width, y + f->height}, bg);
    }
    int baseline = y + f->ascent;
    for (size_t i = b; i < e;) {
        size_t at = i;
        uint32_t cp = NextCodePoint(s, i);
        // A tab takes up room in pos but has no picture of its own.
        if (cp == '\t') continue;
        const Glyph& g = f->GetGlyph(cp);
        // Glyphs without pixels have nothing to blend, yet their advance is already counted in
        // pos.
        if (g.w > 0 && g.h > 0)
            BlendMask(t, x + pos[at - b] + g.left, baseline - g.top, g.cov.data(), g.w, g.h, g.w, st.textPixel);
    }
    Paint ink;
    ink.pixel = st.textPixel;
    if (f->underline)
        FillSpan(t, RECT{x, baseline + f->underlinePos, x + width, baseline + f->underlinePos + f->underlineThickness}, ink);
    if (f->strikeOut)
        FillSpan(t, RECT{x, baseline - f->strikePos, x + width, baseline - f->strikePos + f->underlineThickness}, ink);
    // The list covers the whole display string, while this run may be one line of it, so units
    // outside [b, e) are passed over.
    for (size_t u : st.underlined) {
        if (u < b || u >= e) continue;
        // The mnemonic line is held within the descent so that it stays in the cell: with
        // underlinePos 4 and descent 3 it lies 2 pixels below the baseline.
        int y0 = baseline + std::min(f->underlinePos, std::max(f->descent - 1, 0));
        FillSpan(t, RECT{x + pos[u - b], y0, x + pos[u - b + 1], y0 + 1}, ink);
    }
    return width;
}

// A Target restricted to a rectangle (surface pixels).
struct ClippedTarget {
    // t.clip points at this member, so the object must outlive each use of t and must not be
    // copied or moved.
    std::vector<RECT> clip;
    Target t;
    ClippedTarget(const Target& base, const RECT& r) {
        t = base;
        // An invalid base has no clip list to walk; t then stays an invalid copy and drawing
        // through it only measures.
        if (!base.Valid()) return;
        for (const RECT& c : *base.clip) {
            RECT q;
            if (IntersectRect(&q, &c, &r)) clip.push_back(q);
        }
        t.clip = &clip;
    }
};

// A DC with no font selected uses the stock system font. The callers check the result for null and
// fail the call.
RealFont* FontOf(DC* dc) {
    FontObj* f = dc->st.font ? dc->st.font : StockFont(SYSTEM_FONT);
    return Realize(f);
}

// ---------------------------------------------------------------- ExtTextOut

BOOL TextOutImpl(HDC hdc, int x, int y, UINT options, const RECT* rect, const Text16& text, const INT* lpDx,
                 bool dxPerByte) {
    DC* dc = LookupDC(hdc);
    if (!dc) return FALSE;
    RealFont* f = FontOf(dc);
    if (!f) return FALSE;
    DrawScope scope(dc);
    // tabWidth stays 0 here, so a tab in this path takes the advance of the font's own glyph; just
    // DrawTextImpl expands tabs.
    Measure m{f};
    std::vector<int> dx;
    if (lpDx) {
        // Per unit: the sum of the entries of the bytes the unit came from.
        dx.assign(text.s.size(), 0);
        for (size_t i = 0; i < text.s.size(); ++i) {
            if (i > 0 && text.byteOf[i] == text.byteOf[i - 1]) continue;
            // For byte text the entries of both bytes of a character are added: offsets {0, 1, 3}
            // with lpDx {6, 5, 5} give the units advances of 6 and 10. Wide text takes one entry
            // for each unit.
            int b0 = text.byteOf[i], b1 = text.byteOf[i + 1];
            if (!dxPerByte) b1 = b0 + 1;
            for (int k = b0; k < b1; ++k) dx[i] += lpDx[k];
        }
    }
    int width = 0;
    {
        Target none;
        // This pass is for the width, which the alignment and the current position need before the
        // run can be placed.
        width = DrawRun(none, f, m, text.s, 0, text.s.size(), 0, 0, lpDx ? &dx : nullptr, RunStyle{});
    }
    UINT align = dc->st.align;
    // With this flag the text starts at the DC's current position and the x and y arguments are
    // ignored.
    if (align & TA_UPDATECP) {
        x = dc->st.cur.x;
        y = dc->st.cur.y;
    }
    int left = x;
    // The horizontal choice is a two-bit field and TA_CENTER has both bits set, so it serves as
    // the mask.
    switch (align & TA_CENTER) {
        case TA_RIGHT: left = x - width; break;
        case TA_CENTER: left = x - width / 2; break;
        default: break;
    }
    int top = y;
    // TA_BASELINE contains the TA_BOTTOM bit, so it must be tested first and as a whole; otherwise
    // baseline text would be placed as bottom-aligned.
    if ((align & TA_BASELINE) == TA_BASELINE) top = y - f->ascent;
    else if (align & TA_BOTTOM) top = y - f->height;
    // The position advances past left-aligned text, moves back over right-aligned text and stays
    // put for centred text. This comes before the surface check, so it happens even when nothing
    // can be drawn.
    if (align & TA_UPDATECP) {
        if ((align & TA_CENTER) == TA_LEFT) dc->st.cur.x += width;
        else if ((align & TA_CENTER) == TA_RIGHT) dc->st.cur.x -= width;
    }
    if (!scope.t.Valid()) return TRUE;

    RECT sr{};
    if (rect) {
        sr = RECT{dc->SX(rect->left), dc->SY(rect->top), dc->SX(rect->right), dc->SY(rect->bottom)};
        // The corners are put in order because a reversed rectangle counts as empty, and clipping
        // to it would hide the whole text.
        if (sr.left > sr.right) std::swap(sr.left, sr.right);
        if (sr.top > sr.bottom) std::swap(sr.top, sr.bottom);
    }
    if ((options & ETO_OPAQUE) && rect) {
        Paint bg;
        bg.pixel = dc->Color(dc->st.bk);
        FillSpan(scope.t, sr, bg);
    }
    RunStyle st;
    st.textPixel = dc->Color(dc->st.text);
    st.bkPixel = dc->Color(dc->st.bk);
    // When the caller's rectangle has just been filled, the cell is not filled again; a second
    // fill could spill outside that rectangle.
    st.opaque = dc->st.bkMode == OPAQUE && !((options & ETO_OPAQUE) && rect);
    if ((options & ETO_CLIPPED) && rect) {
        ClippedTarget ct(scope.t, sr);
        DrawRun(ct.t, f, m, text.s, 0, text.s.size(), dc->SX(left), dc->SY(top), lpDx ? &dx : nullptr, st);
    } else {
        DrawRun(scope.t, f, m, text.s, 0, text.s.size(), dc->SX(left), dc->SY(top), lpDx ? &dx : nullptr, st);
    }
    return TRUE;
}

// ---------------------------------------------------------------- DrawText layout

bool IsWide(uint32_t cp) { return cp >= 0x0530; }  // breakable on both sides (CJK and other double-byte text)

// A half-open range with its width in pixels. Layout works on these ranges, and the string is cut
// up just at drawing time.
struct Line {
    size_t b, e;  // units of the display string
    int width;
};

// Greedy word break of [b, e) into lines no wider than `limit`.
void BreakLine(const Measure& m, const std::u16string& s, size_t b, size_t e, int limit, bool breakWords,
               std::vector<Line>& out) {
    // Each round emits one line. Take characters 10 wide, a limit of 50 and "aaa bbb": the second
    // b would reach 60, the last break is before unit 4, the blank at unit 3 is trimmed, and the
    // line is [0, 3) with width 30. The next round starts at unit 4. An empty range emits nothing.
    size_t start = b;
    while (start < e) {
        size_t i = start;
        int w = 0;
        size_t lastBreak = SIZE_MAX;  // break before this unit
        size_t end = e;
        bool broke = false;
        uint32_t prev = 0;
        while (i < e) {
            size_t at = i;
            uint32_t cp = NextCodePoint(s, i);
            if (at > start && (cp == ' ' || prev == ' ' || IsWide(cp) || IsWide(prev))) lastBreak = at;
            prev = cp;
            int adv = m.Advance(cp, w);
            // Blanks may hang over the limit without forcing a break. The test against start keeps
            // at least one character on each line, so a character wider than the limit cannot
            // stall the loop.
            if (cp != ' ' && w + adv > limit && at > start) {
                if (lastBreak != SIZE_MAX && lastBreak > start) {
                    end = lastBreak;
                    broke = true;
                    break;
                }
                // Without breakWords a word that is too long runs past the limit until the next
                // place where a break is allowed.
                if (breakWords) {
                    end = at;
                    broke = true;
                    break;
                }
            }
            w += adv;
        }
        // Blanks at a break belong to neither line.
        size_t lineEnd = end;
        if (broke)
            while (lineEnd > start && s[lineEnd - 1] == ' ') --lineEnd;
        // Measured again because w may include blanks that were trimmed and characters that now
        // belong to the next line.
        out.push_back({start, lineEnd, m.Width(s, start, lineEnd)});
        start = end;
        if (broke)
            while (start < e && s[start] == ' ') ++start;
    }
}

int DrawTextImpl(HDC hdc, const Text16& in, LPRECT rc, UINT fmt) {
    DC* dc = LookupDC(hdc);
    if (!dc || !rc) return 0;
    RealFont* f = FontOf(dc);
    if (!f) return 0;

    // Mnemonic prefixes: "&x" underlines x, "&&" is one ampersand.
    std::u16string s;
    // Positions refer to s, not to the input, since the dropped ampersands shift them. They are in
    // rising order, which the single-line pass relies on.
    std::vector<size_t> underlined;
    s.reserve(in.s.size());
    for (size_t i = 0; i < in.s.size(); ++i) {
        char16_t c = in.s[i];
        if (c == u'&' && !(fmt & DT_NOPREFIX)) {
            // "&File && Go" becomes "File & Go" with unit 0 underlined. An ampersand at the very
            // end has nothing to mark and is dropped.
            if (i + 1 < in.s.size()) {
                ++i;
                if (in.s[i] != u'&' && !(fmt & DT_HIDEPREFIX)) underlined.push_back(s.size());
                s.push_back(in.s[i]);
            }
            continue;
        }
        s.push_back(c);
    }
    Measure m{f};
    if (fmt & DT_EXPANDTABS) {
        // With DT_TABSTOP the second byte of fmt holds the tab size in average characters: 4 with
        // an average width of 6 gives stops every 24 pixels. Both factors are at least 1, so tabs
        // stay expanded.
        int n = (fmt & DT_TABSTOP) ? static_cast<int>((fmt >> 8) & 0xFF) : 8;
        m.tabWidth = std::max(1, n) * std::max(1, f->aveCharWidth);
    }
    const int lineH = f->height;
    const int rectW = rc->right - rc->left;

    // Lines: hard breaks (CR, LF, CR LF) unless single-line, then word breaks.
    std::vector<Line> lines;
    if (fmt & DT_SINGLELINE) {
        // Line ends are removed instead of breaking, and the underline positions are moved to
        // match: "a", LF, "b" with unit 2 underlined becomes "ab" with unit 1.
        std::u16string flat;
        std::vector<size_t> ul;
        size_t k = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            while (k < underlined.size() && underlined[k] < i) ++k;
            if (s[i] == u'\r' || s[i] == u'\n') continue;
            if (k < underlined.size() && underlined[k] == i) ul.push_back(flat.size());
            flat.push_back(s[i]);
        }
        s.swap(flat);
        underlined.swap(ul);
        lines.push_back({0, s.size(), m.Width(s, 0, s.size())});
    } else {
        lines.reserve(static_cast<size_t>(std::count(s.begin(), s.end(), u'\n')) + 1);
        size_t b = 0;
        // The loop runs one step past the last unit so that the end of the text closes the last
        // line. An empty text therefore yields one empty line.
        for (size_t i = 0; i <= s.size(); ++i) {
            if (i < s.size() && s[i] != u'\r' && s[i] != u'\n') continue;
            if (fmt & DT_WORDBREAK) {
                size_t before = lines.size();
                BreakLine(m, s, b, i, rectW, (fmt & DT_EDITCONTROL) != 0, lines);
                // BreakLine adds nothing for an empty range, but a blank line still has to take up
                // its height.
                if (lines.size() == before) lines.push_back({b, b, 0});
            } else {
                lines.push_back({b, i, m.Width(s, b, i)});
            }
            if (i < s.size() && s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') ++i;
            b = i + 1;
        }
        // A final line feed does not start an empty last line.
        if (lines.size() > 1 && lines.back().b == lines.back().e && !s.empty() &&
            (s.back() == u'\n' || s.back() == u'\r'))
            lines.pop_back();
    }

    // End ellipsis: lines wider than the rectangle end in "...".
    std::vector<std::u16string> texts;
    // (A path ellipsis is treated as an end ellipsis.)
    bool ellipsis = (fmt & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) != 0;
    if (ellipsis) {
        int dots = m.Width(u"...", 0, 3);
        for (Line& ln : lines) {
            if (ln.width <= rectW) continue;
            // Units are dropped from the end until the rest and the dots fit: for 50 pixels,
            // characters of 10 and dots of 15, three characters stay. In a very narrow rectangle
            // just the dots remain, even if they do not fit.
            size_t e = ln.e;
            while (e > ln.b && m.Width(s, ln.b, e) + dots > rectW) --e;
            // The cut may fall inside a surrogate pair; the first half left over is dropped too.
            if (e > ln.b && s[e - 1] >= 0xD800 && s[e - 1] < 0xDC00) --e;
            std::u16string t = s.substr(ln.b, e - ln.b) + u"...";
            // Keep the line in the same string, appended at the end.
            size_t nb = s.size();
            // Appending leaves the ranges of the other lines valid, which replacing the text in
            // place would not.
            s += t;
            ln = Line{nb, nb + t.size(), m.Width(s, nb, nb + t.size())};
        }
    }

    int maxW = 0;
    for (const Line& ln : lines) maxW = std::max(maxW, ln.width);
    int total = static_cast<int>(lines.size()) * lineH;

    // Only measures: right and bottom of the rectangle are set from the layout, left and top stay,
    // and nothing is drawn. Shortened lines count with their shortened width.
    if (fmt & DT_CALCRECT) {
        if (lines.empty()) total = lineH;
        rc->right = rc->left + maxW;
        rc->bottom = rc->top + total;
        return total;
    }

    int y = rc->top;
    if (fmt & DT_SINGLELINE) {
        // Vertical placement applies to single-line text only. For a rectangle from 10 to 40 and a
        // line height of 16, centring gives (50 - 16) / 2 = 17, with 7 pixels free on either side.
        if (fmt & DT_VCENTER) y = (rc->top + rc->bottom - lineH) / 2;
        else if (fmt & DT_BOTTOM) y = rc->bottom - lineH;
    }

    DrawScope scope(dc);
    if (scope.t.Valid()) {
        RECT sr{dc->SX(rc->left), dc->SY(rc->top), dc->SX(rc->right), dc->SY(rc->bottom)};
        ClippedTarget ct(scope.t, sr);
        // t refers either to scope or to ct, so both must live until the loop below is done.
        const Target& t = (fmt & DT_NOCLIP) ? scope.t : ct.t;
        RunStyle st;
        st.textPixel = dc->Color(dc->st.text);
        st.bkPixel = dc->Color(dc->st.bk);
        st.opaque = dc->st.bkMode == OPAQUE;
        st.underlined = underlined;
        // Only the lines that reach the clip are drawn: a text of a million
        // lines costs its layout, not a million runs.
        int clipTop = INT_MAX, clipBottom = INT_MIN;
        if (t.Valid())
            for (const RECT& c : *t.clip) {
                clipTop = std::min(clipTop, static_cast<int>(c.top));
                clipBottom = std::max(clipBottom, static_cast<int>(c.bottom));
            }
        int ly = y;
        for (const Line& ln : lines) {
            int sy = dc->SY(ly);
            // Lines are visited from top to bottom, so once one starts below the clip the rest do
            // too. An empty clip list leaves clipBottom at INT_MIN and ends the loop at once.
            if (sy >= clipBottom) break;
            if (sy + lineH > clipTop) {
                int x = rc->left;
                if (fmt & DT_CENTER) x = (rc->left + rc->right - ln.width) / 2;
                else if (fmt & DT_RIGHT) x = rc->right - ln.width;
                DrawRun(t, f, m, s, ln.b, ln.e, dc->SX(x), sy, nullptr, st);
                CountDrawWork();
            }
            ly += lineH;
        }
    }
    // For text placed in the middle or at the bottom the result is the distance from the top of
    // the rectangle to the end of the text: height 40, line height 16 and DT_BOTTOM give 24 + 16 =
    // 40.
    if ((fmt & DT_SINGLELINE) && (fmt & (DT_VCENTER | DT_BOTTOM))) return y - rc->top + total;
    return total;
}

BOOL ExtentImpl(HDC hdc, const Text16& t, LPSIZE size) {
    DC* dc = LookupDC(hdc);
    if (!dc || !size) return FALSE;
    RealFont* f = FontOf(dc);
    if (!f) return FALSE;
    // The width is the plain sum of the advances. The height is one line of the font, even for an
    // empty text or one with line feeds in it.
    size->cx = 0;
    for (size_t i = 0; i < t.s.size();) size->cx += f->GetGlyph(NextCodePoint(t.s, i)).advance;
    size->cy = f->height;
    return TRUE;
}

BOOL ExtentExImpl(HDC hdc, const Text16& t, int count, int maxExtent, LPINT fit, LPINT dx, LPSIZE size) {
    DC* dc = LookupDC(hdc);
    if (!dc) return FALSE;
    RealFont* f = FontOf(dc);
    if (!f) return FALSE;
    int w = 0, nFit = 0;
    bool fitting = true;
    for (size_t i = 0; i < t.s.size();) {
        size_t at = i;
        w += f->GetGlyph(NextCodePoint(t.s, i)).advance;
        // Each byte of a character receives the width up to and including that character: advances
        // 6 and 12 at offsets {0, 1, 3} fill dx with {6, 18, 18}. The test against count keeps
        // writes within the caller's array.
        int b0 = t.byteOf[at], b1 = t.byteOf[i];
        for (int k = b0; k < b1 && k < count; ++k)
            if (dx) dx[k] = w;
        // Only whole characters count as fitting. After the first one that does not fit, counting
        // stops for good, while w goes on so that size covers the whole text.
        if (fitting && (maxExtent < 0 || w <= maxExtent)) nFit = b1;
        else fitting = false;
    }
    if (fit) *fit = nFit;
    if (size) *size = SIZE{w, f->height};
    return TRUE;
}

}  // namespace
}  // namespace vt::gdi

using namespace vt;
using namespace vt::gdi;

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR s, int c) {
    if (!s && c > 0) return FALSE;
    // A negative count is raised to 0 because the decoder would take it as a request to search for
    // the NUL.
    AnsiScratch text(s, std::max(c, 0));
    return TextOutImpl(hdc, x, y, 0, nullptr, text.text(), nullptr, true);
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR s, int c) {
    if (!s && c > 0) return FALSE;
    return TextOutImpl(hdc, x, y, 0, nullptr, FromWide(s, std::max(c, 0)), nullptr, false);
}

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR s, UINT c, const INT* lpDx) {
    // Null text with a count of 0 is let through, so a call can use ETO_OPAQUE just to fill its
    // rectangle.
    if (!s && c > 0) return FALSE;
    AnsiScratch text(s, static_cast<int>(c));
    return TextOutImpl(hdc, x, y, options, rect, text.text(), lpDx, true);
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR s, UINT c, const INT* lpDx) {
    if (!s && c > 0) return FALSE;
    return TextOutImpl(hdc, x, y, options, rect, FromWide(s, static_cast<int>(c)), lpDx, false);
}

int DrawTextA(HDC hdc, LPCSTR s, int c, LPRECT rc, UINT fmt) {
    if (!s) return 0;
    // The count is passed on unchanged: here a negative one does mean NUL-terminated text.
    AnsiScratch text(s, c);
    return DrawTextImpl(hdc, text.text(), rc, fmt);
}

int DrawTextW(HDC hdc, LPCWSTR s, int c, LPRECT rc, UINT fmt) {
    if (!s) return 0;
    return DrawTextImpl(hdc, FromWide(s, c), rc, fmt);
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR s, int c, LPSIZE size) {
    if (!s && c > 0) return FALSE;
    AnsiScratch text(s, std::max(c, 0));
    return ExtentImpl(hdc, text.text(), size);
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR s, int c, LPSIZE size) {
    if (!s && c > 0) return FALSE;
    return ExtentImpl(hdc, FromWide(s, std::max(c, 0)), size);
}

BOOL GetTextExtentExPointA(HDC hdc, LPCSTR s, int c, int maxExtent, LPINT fit, LPINT dx, LPSIZE size) {
    if (!s && c > 0) return FALSE;
    c = std::max(c, 0);
    // When the caller gives no place for the fit count, maxExtent is ignored and -1 stands for no
    // limit.
    return ExtentExImpl(hdc, DecodeAnsi(s, c), c, fit ? maxExtent : -1, fit, dx, size);
}

BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR s, int c, int maxExtent, LPINT fit, LPINT dx, LPSIZE size) {
    if (!s && c > 0) return FALSE;
    c = std::max(c, 0);
    return ExtentExImpl(hdc, FromWide(s, c), c, fit ? maxExtent : -1, fit, dx, size);
}

BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA tm) {
    DC* dc = LookupDC(hdc);
    if (!dc || !tm) return FALSE;
    // The FontObj is kept as well as the realised font: sizes come from the realised one, while
    // weight, style flags, pitch and character set come from the LOGFONT data.
    FontObj* fo = dc->st.font ? dc->st.font : StockFont(SYSTEM_FONT);
    RealFont* f = Realize(fo);
    if (!f) return FALSE;
    *tm = TEXTMETRICA{};
    tm->tmHeight = f->height;
    tm->tmAscent = f->ascent;
    tm->tmDescent = f->descent;
    tm->tmInternalLeading = f->internalLeading;
    tm->tmExternalLeading = 0;
    tm->tmAveCharWidth = f->aveCharWidth;
    tm->tmMaxCharWidth = f->maxCharWidth;
    tm->tmWeight = fo->lf.lfWeight ? fo->lf.lfWeight : FW_NORMAL;
    tm->tmOverhang = 0;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmItalic = fo->lf.lfItalic ? 1 : 0;
    tm->tmUnderlined = fo->lf.lfUnderline ? 1 : 0;
    tm->tmStruckOut = fo->lf.lfStrikeOut ? 1 : 0;
    // TMPF_FIXED_PITCH works the other way round from its name: the bit is set for a
    // variable-pitch font, so FIXED_PITCH leaves it clear.
    tm->tmPitchAndFamily = static_cast<BYTE>((fo->lf.lfPitchAndFamily & 0xF0) | TMPF_TRUETYPE | TMPF_VECTOR |
                                             ((fo->lf.lfPitchAndFamily & 3) == FIXED_PITCH ? 0 : TMPF_FIXED_PITCH));
    tm->tmCharSet = fo->lf.lfCharSet == SYMBOL_CHARSET ? SYMBOL_CHARSET : CHINESEBIG5_CHARSET;
    return TRUE;
}

int GetTextFaceA(HDC hdc, int c, LPSTR name) {
    DC* dc = LookupDC(hdc);
    if (!dc) return 0;
    FontObj* fo = dc->st.font ? dc->st.font : StockFont(SYSTEM_FONT);
    const char* face = fo->lf.lfFaceName[0] ? fo->lf.lfFaceName : "新細明體";
    // The length is bounded because a face name that fills the whole array may have no NUL.
    int len = static_cast<int>(strnlen(face, LF_FACESIZE));
    // Without a buffer the result is the size needed including the NUL; with one it is the number
    // of bytes copied without it. "Arial" gives 6 in the first case, and 3 for a buffer of 4,
    // which receives "Ari".
    if (!name) return len + 1;
    if (c <= 0) return 0;
    int n = std::min(len, c - 1);
    std::memcpy(name, face, n);
    name[n] = 0;
    return n;
}

BOOL GetCharWidth32A(HDC hdc, UINT first, UINT last, LPINT widths) {
    DC* dc = LookupDC(hdc);
    if (!dc || !widths || last < first) return FALSE;
    RealFont* f = FontOf(dc);
    if (!f) return FALSE;
    for (UINT c = first; c <= last; ++c) {
        char b[2];
        int n = 0;
        // Codes above 0xFF are double-byte characters with the lead byte in the high half: 0xA440
        // is decoded from the bytes A4 40.
        if (c > 0xFF) b[n++] = static_cast<char>(c >> 8);
        b[n++] = static_cast<char>(c & 0xFF);
        Text16 t = DecodeAnsi(b, n);
        int w = 0;
        for (size_t i = 0; i < t.s.size();) w += f->GetGlyph(NextCodePoint(t.s, i)).advance;
        // Results are stored relative to first, so the caller's array needs last - first + 1
        // entries.
        widths[c - first] = w;
    }
    return TRUE;
}
