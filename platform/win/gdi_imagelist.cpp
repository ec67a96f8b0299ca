// gdi_imagelist.cpp - image lists: equal-sized images with optional masks,
// added from bitmap strips and drawn transparently through their masks.
//
// An image list keeps its own copies of the pixels; the bitmaps given to
// ImageList_Add stay the caller's.
#include "gdi_internal.h"

#include <mutex>
#include <unordered_set>

// The handle itself points at this struct, so a list is reached by address once L has found it
// among the live lists. Each added image has the fixed size cx by cy, and of the flags only
// ILC_MASK decides how images are stored.
struct _IMAGELIST {
    uint32_t magic = 0x494D4C53;  // "IMLS"
    int cx = 0, cy = 0;
    UINT flags = 0;
    COLORREF bk = CLR_NONE;
    struct Image {
        vt::Surface pixels;
        // One byte per pixel in row order, 1 where the background shows through. DrawEx takes an
        // empty vector to mean that the whole image is opaque.
        std::vector<uint8_t> transparent;  // per pixel; empty without ILC_MASK
    };
    std::vector<Image> images;
};

using namespace vt;
using namespace vt::gdi;

namespace {

std::mutex& ListMutex() {
    static std::mutex m;
    return m;
}
// Holds the address of each list between Create and Destroy; read or change it only under
// ListMutex. The set is never freed, so it stays usable during static destruction at exit.
std::unordered_set<const void*>& LiveLists() {
    static auto* s = new std::unordered_set<const void*>;
    return *s;
}

// Checks the address against the set without reading through it, so a stale handle gives null
// rather than a read of freed memory. The lock is released on return, so callers may take
// ListMutex themselves.
_IMAGELIST* L(HIMAGELIST h) {
    if (!h) return nullptr;
    std::lock_guard<std::mutex> lock(ListMutex());
    return LiveLists().count(h) ? h : nullptr;
}

// Pulls in what the program wrote to a DIB section's memory, so that callers can read the surface
// directly.
BitmapObj* Bitmap(HBITMAP h) {
    BitmapObj* b = LookupAs<BitmapObj>(h, OBJ_BITMAP);
    if (b) b->ImportDib();
    return b;
}

// Cuts a strip into images; `isTransparent(x, y)` decides the mask.
template <class Mask>
int AddStrip(_IMAGELIST* il, const Surface& strip, Mask isTransparent, bool setMaskedBlack) {
    // Leftover columns are dropped: a strip 50 wide with cx 16 gives 3 images and ignores the last
    // 2 columns. A strip narrower than one image fails with -1.
    if (strip.width < il->cx || strip.height < 1) return -1;
    int n = strip.width / il->cx;
    int first = static_cast<int>(il->images.size());
    for (int i = 0; i < n; ++i) {
        _IMAGELIST::Image img;
        img.pixels.Resize(il->cx, il->cy, 0);
        bool masked = il->flags & ILC_MASK;
        // Starts fully transparent, so rows below a strip shorter than cy stay clear; the loop
        // overwrites only the rows the strip has.
        if (masked) img.transparent.assign(static_cast<size_t>(il->cx) * il->cy, 1);
        for (int y = 0; y < il->cy && y < strip.height; ++y)
            for (int x = 0; x < il->cx; ++x) {
                int sx = i * il->cx + x;
                uint32_t p = strip.At(sx, y);
                size_t k = static_cast<size_t>(y) * il->cx + x;
                bool clear = masked && isTransparent(sx, y, p);
                if (masked) img.transparent[k] = clear ? 1 : 0;
                // The black applies to AddMasked only; Add keeps the colour under its mask.
                // Without ILC_MASK nothing counts as clear and the pixel is stored as it is.
                img.pixels.pixels[k] = (clear && setMaskedBlack) ? 0 : p;
            }
        il->images.push_back(std::move(img));
    }
    return first;
}

// Blends each 8-bit channel on its own, rounding down: 0 mixed with 255 at 25 percent gives 6375 /
// 100 = 63.
uint32_t Mix(uint32_t a, uint32_t b, int percentB) {
    auto ch = [&](int s) {
        int va = (a >> s) & 0xFF, vb = (b >> s) & 0xFF;
        return static_cast<uint32_t>((va * (100 - percentB) + vb * percentB) / 100) << s;
    };
    return ch(16) | ch(8) | ch(0);
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int cInitial, int) {
    if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096) return nullptr;
    auto* il = new _IMAGELIST;
    il->cx = cx;
    il->cy = cy;
    il->flags = flags;
    // Only a capacity hint, capped at 1024 so that a huge count cannot reserve much memory; the
    // list still starts empty and grows past it.
    if (cInitial > 0) il->images.reserve(static_cast<size_t>(std::min(cInitial, 1024)));
    std::lock_guard<std::mutex> lock(ListMutex());
    LiveLists().insert(il);
    return il;
}

BOOL ImageList_Destroy(HIMAGELIST h) {
    _IMAGELIST* il = L(h);
    if (!il) return FALSE;
    {
        // L has already released this mutex, which is not recursive, so it is taken again here.
        // The address leaves the set before the memory is freed, so a later lookup fails.
        std::lock_guard<std::mutex> lock(ListMutex());
        LiveLists().erase(il);
    }
    il->magic = 0;
    delete il;
    return TRUE;
}

int ImageList_Add(HIMAGELIST h, HBITMAP hbmImage, HBITMAP hbmMask) {
    _IMAGELIST* il = L(h);
    BitmapObj* img = Bitmap(hbmImage);
    if (!il || !img) return -1;
    BitmapObj* mask = hbmMask ? Bitmap(hbmMask) : nullptr;
    if (mask) {
        const Surface& m = mask->surface;
        // White in the mask means transparent. Pixels outside a mask smaller than the strip count
        // as opaque.
        return AddStrip(il, img->surface,
                        [&](int x, int y, uint32_t) { return x < m.width && y < m.height && m.At(x, y) == 0xFFFFFF; },
                        false);
    }
    return AddStrip(il, img->surface, [](int, int, uint32_t) { return false; }, false);
}

int ImageList_AddMasked(HIMAGELIST h, HBITMAP hbmImage, COLORREF crMask) {
    _IMAGELIST* il = L(h);
    BitmapObj* img = Bitmap(hbmImage);
    if (!il || !img) return -1;
    // The COLORREF must be brought into the surface's pixel layout, or the comparison with strip
    // pixels would mix up red and blue.
    uint32_t key = PixelFromColor(crMask & 0xFFFFFF);
    return AddStrip(il, img->surface, [key](int, int, uint32_t p) { return p == key; }, true);
}

BOOL ImageList_DrawEx(HIMAGELIST h, int i, HDC hdcDst, int x, int y, int dx, int dy, COLORREF rgbBk,
                      COLORREF rgbFg, UINT fStyle) {
    _IMAGELIST* il = L(h);
    DC* dc = LookupDC(hdcDst);
    if (!il || !dc || i < 0 || i >= static_cast<int>(il->images.size())) return FALSE;
    const _IMAGELIST::Image& img = il->images[i];
    // Zero or negative extents mean the full image, and larger ones are cut to it; the image is
    // cropped, not scaled.
    int w = dx > 0 ? std::min(dx, il->cx) : il->cx;
    int hh = dy > 0 ? std::min(dy, il->cy) : il->cy;
    COLORREF bk = rgbBk == CLR_DEFAULT ? il->bk : rgbBk;
    bool transparentBack = (fStyle & ILD_TRANSPARENT) || bk == CLR_NONE;
    int blend = (fStyle & ILD_BLEND50) ? 50 : (fStyle & ILD_BLEND25) ? 25 : 0;
    uint32_t fg = PixelFromColor((rgbFg == CLR_DEFAULT || rgbFg == CLR_NONE) ? GetSysColor(COLOR_HIGHLIGHT) : rgbFg);
    DrawScope scope(dc);
    // With no valid target there is nothing to paint, and that still counts as success.
    if (!scope.t.Valid()) return TRUE;
    Paint p;
    for (int yy = 0; yy < hh; ++yy)
        for (int xx = 0; xx < w; ++xx) {
            size_t k = static_cast<size_t>(yy) * il->cx + xx;
            bool clear = !img.transparent.empty() && img.transparent[k];
            // Draws the mask itself: white where transparent, black where opaque. The white is
            // skipped when the background is to be left alone.
            if (fStyle & ILD_MASK) {
                p.pixel = clear ? 0xFFFFFF : 0;
                if (clear && transparentBack) continue;
            } else if (clear) {
                if (transparentBack) continue;
                p.pixel = PixelFromColor(bk & 0xFFFFFF);
            } else {
                p.pixel = img.pixels.pixels[k];
                // CLR_NONE as foreground switches blending off, although fg then holds the
                // highlight colour.
                if (blend && rgbFg != CLR_NONE) p.pixel = Mix(p.pixel, fg, blend);
            }
            PlotPixel(scope.t, dc->SX(x + xx), dc->SY(y + yy), p);
        }
    return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST h, int i, HDC hdcDst, int x, int y, UINT fStyle) {
    return ImageList_DrawEx(h, i, hdcDst, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, fStyle);
}

int ImageList_GetImageCount(HIMAGELIST h) {
    _IMAGELIST* il = L(h);
    return il ? static_cast<int>(il->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST h, int* cx, int* cy) {
    _IMAGELIST* il = L(h);
    if (!il || !cx || !cy) return FALSE;
    *cx = il->cx;
    *cy = il->cy;
    return TRUE;
}

BOOL ImageList_Remove(HIMAGELIST h, int i) {
    _IMAGELIST* il = L(h);
    if (!il) return FALSE;
    // Index -1 empties the list; its size, flags and background colour remain.
    if (i == -1) {
        il->images.clear();
        return TRUE;
    }
    if (i < 0 || i >= static_cast<int>(il->images.size())) return FALSE;
    // Later images move down by one, so indices the caller kept above i must be lowered.
    il->images.erase(il->images.begin() + i);
    return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST h, COLORREF clrBk) {
    _IMAGELIST* il = L(h);
    // CLR_NONE is also the colour of a new list, so this result alone does not tell a bad handle
    // from an unset background.
    if (!il) return CLR_NONE;
    COLORREF old = il->bk;
    il->bk = clrBk;
    return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST h) {
    _IMAGELIST* il = L(h);
    return il ? il->bk : CLR_NONE;
}
