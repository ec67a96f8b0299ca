// Helpers shared by the drawing-layer tests: a memory DC with a colour
// bitmap, pixel reads, and a text picture of a surface area for failures.
#pragma once

#include <windows.h>
#include <vt_surface.h>

#include <gtest/gtest.h>

#include <string>

namespace gditest {

// A memory DC with a w x h colour bitmap, filled white.
class MemDC {
public:
    MemDC(int w, int h, COLORREF fill = RGB(255, 255, 255)) {
        // A colour bitmap: CreateCompatibleBitmap of a fresh memory DC would be monochrome.
        bmp_ = CreateBitmap(w, h, 1, 32, nullptr);
        dc_ = CreateCompatibleDC(nullptr);
        old_ = SelectObject(dc_, bmp_);
        HBRUSH b = CreateSolidBrush(fill);
        RECT r{0, 0, w, h};
        FillRect(dc_, &r, b);
        DeleteObject(b);
    }
    ~MemDC() {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bmp_);
    }
    MemDC(const MemDC&) = delete;
    MemDC& operator=(const MemDC&) = delete;
    operator HDC() const { return dc_; }
    HBITMAP bitmap() const { return bmp_; }
    const vt::Surface& surface() const { return *vt::SurfaceOfDC(dc_); }
    COLORREF At(int x, int y) const { return vt::ColorFromPixel(surface().At(x, y)); }

private:
    HDC dc_;
    HBITMAP bmp_;
    HGDIOBJ old_;
};

// One character per pixel: '.' for `background`, '#' for anything else.
inline std::string Picture(const vt::Surface& s, RECT r, COLORREF background = RGB(255, 255, 255)) {
    std::string out;
    uint32_t bg = vt::PixelFromColor(background);
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) out += s.At(x, y) == bg ? '.' : '#';
        out += '\n';
    }
    return out;
}

// Bounding box of the pixels that differ from `background` (empty if none).
inline RECT InkBox(const vt::Surface& s, COLORREF background = RGB(255, 255, 255)) {
    uint32_t bg = vt::PixelFromColor(background);
    RECT b{s.width, s.height, 0, 0};
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (s.At(x, y) != bg) {
                b.left = std::min<LONG>(b.left, x);
                b.top = std::min<LONG>(b.top, y);
                b.right = std::max<LONG>(b.right, x + 1);
                b.bottom = std::max<LONG>(b.bottom, y + 1);
            }
    if (b.right <= b.left) b = RECT{0, 0, 0, 0};
    return b;
}

inline const char* UmingPath() { return "/usr/share/fonts/truetype/arphic/uming.ttc"; }

}  // namespace gditest
