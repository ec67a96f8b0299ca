// vt_surface.h - the meeting point of the window manager and the drawing layer.
//
// Every top-level window owns one 32-bit memory surface. The window manager
// decides which window paints where (origin and clip in surface pixels); the
// drawing layer turns that into a device context and does the pixel work.
// Presenters (offscreen by default, SDL2 in the demo host) only read surfaces.
#pragma once

#include "windef.h"

#include <cstdint>
#include <vector>

namespace vt {

// Pixels are 0x00RRGGBB, row-major, top row first.
struct Surface {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    void Resize(int w, int h, uint32_t fill = 0xFFFFFF) {
        width = w < 0 ? 0 : w;
        height = h < 0 ? 0 : h;
        pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
    }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Converts between COLORREF (0x00BBGGRR) and surface pixels (0x00RRGGBB).
inline uint32_t PixelFromColor(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF ColorFromPixel(uint32_t p) {
    return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

// A device context that draws into `surface`. Logical (0, 0) lands on surface
// pixel `origin`; nothing is drawn outside the union of `clip` (surface
// coordinates; an empty list means the whole surface). The DC starts with the
// stock objects selected (black pen, white brush, system font), text colour
// black, background colour white, opaque background mode.
VT_API HDC CreateSurfaceDC(Surface* surface, POINT origin, const std::vector<RECT>& clip);
VT_API void DeleteSurfaceDC(HDC hdc);
// The surface a DC draws into (null for a memory DC without a bitmap).
VT_API Surface* SurfaceOfDC(HDC hdc);

// Writes the area (surface coordinates; null = whole surface) as an RGB PNG.
VT_API bool SaveSurfacePng(const Surface& surface, const char* path, const RECT* area = nullptr);

// The drawing work done since the process started: one for every drawing
// call that reached a device context and one for every line of text that
// DrawText drew. Tests and benchmarks compare it before and after a paint to
// see that the work follows what is visible.
VT_API uint64_t DrawWorkCount();

}  // namespace vt
