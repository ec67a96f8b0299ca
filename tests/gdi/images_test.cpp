// Bitmaps from BMP bytes and module resources, DIB sections, image lists
// with masks, and PNG output read back.
#include "gdi_test_util.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using gditest::MemDC;

namespace {

// A BMP file of w x h pixels (colours as COLORREF, top row first).
std::vector<unsigned char> MakeBmp(int w, int h, int bpp, bool topDown, const std::vector<COLORREF>& px) {
    // Only 8-bit files use these two. The palette lists the distinct colours in order of first
    // appearance, and index holds one palette position per pixel in the order of px. A pixel is
    // one byte, so px may have at most 256 distinct colours.
    std::vector<COLORREF> palette;
    std::vector<int> index;
    if (bpp == 8)
        for (COLORREF c : px) {
            size_t i = 0;
            while (i < palette.size() && palette[i] != c) ++i;
            if (i == palette.size()) palette.push_back(c);
            index.push_back(static_cast<int>(i));
        }
    // Rows are rounded up to whole 32-bit units. Three pixels at 24 bits are 72 bits, (72 + 31) /
    // 32 = 3 units, so 12 bytes; at 8 bits the row takes 4 bytes.
    size_t stride = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
    // The pixels follow the 14-byte file header, the 40-byte info header and four bytes per
    // palette entry. The 8-bit sample has six colours, so its pixels start at 78 and the file is
    // 86 bytes long.
    size_t off = 14 + 40 + palette.size() * 4;
    // The zero filling also supplies the fields not written below, such as compression, and the
    // padding at the end of each row.
    std::vector<unsigned char> f(off + stride * h, 0);
    auto put16 = [&](size_t o, unsigned v) { f[o] = v & 0xFF; f[o + 1] = (v >> 8) & 0xFF; };
    auto put32 = [&](size_t o, unsigned v) { put16(o, v & 0xFFFF); put16(o + 2, v >> 16); };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, static_cast<unsigned>(f.size()));
    put32(10, static_cast<unsigned>(off));
    put32(14, 40);
    put32(18, static_cast<unsigned>(w));
    // A negative height marks the top row as stored first.
    put32(22, static_cast<unsigned>(topDown ? -h : h));
    put16(26, 1);
    put16(28, static_cast<unsigned>(bpp));
    put32(46, static_cast<unsigned>(palette.size()));
    for (size_t i = 0; i < palette.size(); ++i) {
        // Palette entries and pixels are stored blue first, while a COLORREF keeps red in its
        // lowest byte, so the channels are written one by one.
        f[54 + i * 4] = GetBValue(palette[i]);
        f[55 + i * 4] = GetGValue(palette[i]);
        f[56 + i * 4] = GetRValue(palette[i]);
    }
    for (int y = 0; y < h; ++y) {
        // In a bottom-up file the last image row comes first: with h = 2, row 0 is written at
        // stride 1 and row 1 at stride 0.
        unsigned char* row = &f[off + stride * (topDown ? y : h - 1 - y)];
        for (int x = 0; x < w; ++x) {
            COLORREF c = px[static_cast<size_t>(y) * w + x];
            if (bpp == 8) {
                row[x] = static_cast<unsigned char>(index[static_cast<size_t>(y) * w + x]);
                continue;
            }
            unsigned char* p = row + x * (bpp / 8);
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    }
    return f;
}

// All six colours differ, so a flipped row order or swapped channels cannot pass unnoticed. The
// width of 3 forces padding in the 24-bit and 8-bit rows.
const std::vector<COLORREF> kSample = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255),
                                       RGB(10, 20, 30), RGB(255, 255, 255), RGB(0, 0, 0)};  // 3 x 2

// The bitmap stays the caller's to delete. It is selected into a temporary DC to be read and has
// to be selected out again before that DC goes, so that the caller's DeleteObject can work.
void ExpectSample(HBITMAP bmp) {
    ASSERT_NE(bmp, nullptr);
    BITMAP bm{};
    GetObject(bmp, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidth, 3);
    EXPECT_EQ(bm.bmHeight, 2);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(GetPixel(dc, x, y), kSample[static_cast<size_t>(y) * 3 + x]) << x << "," << y;
    SelectObject(dc, old);
    DeleteDC(dc);
}

TEST(GdiBitmap, BmpFormatsBottomUpAndTopDown) {
    for (int bpp : {24, 32, 8})
        for (bool topDown : {false, true}) {
            SCOPED_TRACE(std::to_string(bpp) + (topDown ? " top-down" : " bottom-up"));
            std::vector<unsigned char> f = MakeBmp(3, 2, bpp, topDown, kSample);
            HBITMAP b = VtCreateBitmapFromBmp(f.data(), f.size());
            ExpectSample(b);
            DeleteObject(b);
        }
    // Every truncation of a file is refused, never read past.
    std::vector<unsigned char> pal = MakeBmp(3, 2, 8, false, kSample);
    // Each cut is a separate vector of exactly n bytes, from the empty file up to one byte short
    // of the full 86.
    for (size_t n = 0; n < pal.size(); ++n) {
        std::vector<unsigned char> cut(pal.begin(), pal.begin() + static_cast<ptrdiff_t>(n));
        EXPECT_EQ(VtCreateBitmapFromBmp(cut.data(), cut.size()), nullptr) << n;
    }
    // Header fields that lie about the data.
    struct {
        size_t offset;
        uint32_t value;
    } const lies[] = {
        {18, 0x7FFFFFFF},  // width
        {22, 0x80000000},  // height INT_MIN
        {28, 16},          // 16 bits per pixel (not read)
        {46, 100000},      // palette entries
        {10, 0xFFFFFFF0},  // pixel data offset
        {30, 1},           // run-length compression
    };
    for (const auto& lie : lies) {
        // Every lie starts from an intact copy, so a refusal can be put down to that one field.
        std::vector<unsigned char> bad = pal;
        // The value is written low byte first. Offset 28 is a 16-bit field, and writing four bytes
        // there would also overwrite the compression field at 30.
        for (int i = 0; i < (lie.offset == 28 ? 2 : 4); ++i) bad[lie.offset + i] = (lie.value >> (8 * i)) & 0xFF;
        EXPECT_EQ(VtCreateBitmapFromBmp(bad.data(), bad.size()), nullptr) << lie.offset;
    }
    std::vector<unsigned char> f = MakeBmp(3, 2, 24, false, kSample);
    f[0] = 'X';
    EXPECT_EQ(VtCreateBitmapFromBmp(f.data(), f.size()), nullptr);
}

TEST(GdiBitmap, LoadBitmapFindsTheModulesResource) {
    // The resource tables keep a bare pointer into this vector, so it has to outlive the
    // registration. It also has to stand before them, because bitmaps takes its address and size.
    static std::vector<unsigned char> file = MakeBmp(3, 2, 24, false, kSample);
    static const VT_BITMAPRES bitmaps[] = {{2300, file.data(), file.size()}};
    static const VT_RESOURCES res = {nullptr, 0, nullptr, 0, bitmaps, 1};
    // The handle is an invented number that serves only as a key for the registration; no module
    // is loaded behind it.
    HINSTANCE inst = reinterpret_cast<HINSTANCE>(0x4711);
    VtRegisterResources(inst, &res);
    HBITMAP b = LoadBitmap(inst, MAKEINTRESOURCE(2300));
    ExpectSample(b);
    DeleteObject(b);
    HBITMAP byName = LoadBitmap(inst, "#2300");
    ExpectSample(byName);
    DeleteObject(byName);
    EXPECT_EQ(LoadBitmap(inst, MAKEINTRESOURCE(2301)), nullptr);
    EXPECT_EQ(LoadBitmap(inst, "IDB_OTHER"), nullptr);
    // After this the id that loaded before must fail, and no pointer to the tables stays
    // registered for later tests.
    VtUnregisterResources(inst);
    EXPECT_EQ(LoadBitmap(inst, MAKEINTRESOURCE(2300)), nullptr);
}

TEST(GdiBitmap, DibSectionBitsAndDrawingStayInStep) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = 3;
    bi.bmiHeader.biHeight = 2;  // bottom-up
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    ASSERT_NE(bits, nullptr);
    auto* p = static_cast<unsigned char*>(bits);
    // The first row in memory is the bottom row; rows are padded to 4 bytes (12 here).
    p[0] = 0xFF;  // bottom-left pixel: blue
    // The second row in memory starts at byte 12 and is the top one. Its third pixel lies 2 * 3
    // bytes further on, and red is the last of that pixel's three bytes.
    p[12 + 2 * 3 + 2] = 0xFF;  // top-right pixel: red
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib);
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 2, 0), RGB(255, 0, 0));
    // This checks the other direction, from drawing to memory. Pixel (1, 1) is in the bottom row,
    // which comes first in memory, so its three bytes are p[3] to p[5].
    SetPixel(dc, 1, 1, RGB(1, 2, 3));
    EXPECT_EQ(p[3], 3);  // blue byte first
    EXPECT_EQ(p[5], 1);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
    // bits still holds the address from the deleted section, so finding null afterwards shows that
    // a refused call clears the pointer.
    bi.bmiHeader.biBitCount = 16;
    EXPECT_EQ(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
}

TEST(GdiImageList, MaskColourBecomesTransparent) {
    const COLORREF magenta = RGB(255, 0, 255), red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    // A strip of two 16 x 16 images: the first red, the second blue with a
    // magenta left half.
    MemDC strip(32, 16, red);
    RECT second{16, 0, 32, 16}, hole{16, 0, 24, 16};
    HBRUSH bb = CreateSolidBrush(blue), mb = CreateSolidBrush(magenta);
    FillRect(strip, &second, bb);
    FillRect(strip, &hole, mb);
    HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 2);
    ASSERT_NE(il, nullptr);
    // The 32-pixel strip is cut into two images of 16, and the result is the index of the first
    // one added.
    EXPECT_EQ(ImageList_AddMasked(il, strip.bitmap(), magenta), 0);
    EXPECT_EQ(ImageList_GetImageCount(il), 2);
    int cx = 0, cy = 0;
    EXPECT_TRUE(ImageList_GetIconSize(il, &cx, &cy));
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(cy, 16);

    MemDC dc(20, 20, RGB(0, 255, 0));
    // With the image placed at (2, 2), point (3, 3) is image pixel (1, 1) in the magenta half, and
    // (12, 3) is image pixel (10, 1) in the blue half. The image ends before 18, so (18, 18) keeps
    // the background.
    EXPECT_TRUE(ImageList_Draw(il, 1, dc, 2, 2, ILD_TRANSPARENT));
    EXPECT_EQ(dc.At(3, 3), RGB(0, 255, 0));  // masked: the background shows
    EXPECT_EQ(dc.At(12, 3), blue);
    EXPECT_EQ(dc.At(18, 18), RGB(0, 255, 0));
    ImageList_SetBkColor(il, RGB(9, 9, 9));
    ImageList_Draw(il, 1, dc, 2, 2, ILD_NORMAL);  // a background colour fills the masked pixels
    EXPECT_EQ(dc.At(3, 3), RGB(9, 9, 9));
    ImageList_DrawEx(il, 0, dc, 0, 0, 4, 4, CLR_NONE, CLR_DEFAULT, ILD_NORMAL);
    EXPECT_EQ(dc.At(3, 3), red);
    EXPECT_EQ(dc.At(4, 4), RGB(9, 9, 9));  // only the 4 x 4 part was drawn
    // Two images have the indexes 0 and 1, so drawing 2 has to fail.
    EXPECT_FALSE(ImageList_Draw(il, 2, dc, 0, 0, ILD_NORMAL));

    // An explicit monochrome mask: white is transparent.
    HIMAGELIST il2 = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 1, 1);
    HBITMAP mask = CreateBitmap(16, 16, 1, 1, nullptr);  // all black: opaque
    HDC mdc = CreateCompatibleDC(nullptr);
    HGDIOBJ om = SelectObject(mdc, mask);
    RECT corner{0, 0, 4, 4};
    FillRect(mdc, &corner, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The mask is taken out of the DC before ImageList_Add gets it, since a bitmap selected into
    // one DC cannot be selected into another.
    SelectObject(mdc, om);
    DeleteDC(mdc);
    MemDC img(16, 16, blue);
    EXPECT_EQ(ImageList_Add(il2, img.bitmap(), mask), 0);
    MemDC dc2(16, 16, RGB(0, 255, 0));
    ImageList_Draw(il2, 0, dc2, 0, 0, ILD_TRANSPARENT);
    EXPECT_EQ(dc2.At(1, 1), RGB(0, 255, 0));
    EXPECT_EQ(dc2.At(8, 8), blue);

    EXPECT_TRUE(ImageList_Remove(il, 0));
    EXPECT_EQ(ImageList_GetImageCount(il), 1);
    // An index of -1 removes all images at once.
    EXPECT_TRUE(ImageList_Remove(il, -1));
    EXPECT_EQ(ImageList_GetImageCount(il), 0);
    EXPECT_TRUE(ImageList_Destroy(il));
    EXPECT_FALSE(ImageList_Destroy(il));
    ImageList_Destroy(il2);
    // Adding copies the pixels into the list, so the mask still belongs to the test and is deleted
    // separately.
    DeleteObject(mask);
    DeleteObject(bb);
    DeleteObject(mb);
}

// Reads an 8-bit RGB PNG into 0x00RRGGBB pixels.
bool ReadPng(const std::string& path, int& w, int& h, std::vector<uint32_t>& px) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // Without handlers of its own, libpng reports an error by jumping back to the setjmp below,
    // which therefore has to be set before any reading starts.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    w = static_cast<int>(png_get_image_width(png, info));
    h = static_cast<int>(png_get_image_height(png, info));
    // Another colour type or depth skips the row loop and gives false, because the row buffer and
    // the packing assume three bytes per pixel.
    bool ok = png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB && png_get_bit_depth(png, info) == 8;
    std::vector<png_byte> row(static_cast<size_t>(w) * 3);
    px.clear();
    for (int y = 0; ok && y < h; ++y) {
        png_read_row(png, row.data(), nullptr);
        // Red goes into the highest of the three bytes, so 10, 20, 30 becomes 0x0A141E.
        for (int x = 0; x < w; ++x)
            px.push_back((uint32_t(row[x * 3]) << 16) | (uint32_t(row[x * 3 + 1]) << 8) | row[x * 3 + 2]);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return ok;
}

TEST(GdiPng, SceneWrittenAndReadBack) {
    // Pinning the font file keeps the text from depending on how the machine would otherwise pick
    // a font.
    VtPinFont(gditest::UmingPath());
    vt::Surface s;
    s.Resize(160, 170, 0xD4D0C8);
    HDC dc = vt::CreateSurfaceDC(&s, POINT{0, 0}, {});
    RECT r{4, 4, 76, 28};
    DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH);
    HFONT f = CreateFontA(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "新細明體");
    HGDIOBJ oldFont = SelectObject(dc, f);
    SetBkMode(dc, TRANSPARENT);
    DrawText(dc, "刪除 Delete", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    RECT well{80, 4, 156, 28};
    // BF_ADJUST shrinks well to the area inside the edge, so the fill and the text that follow
    // leave the border intact.
    DrawEdge(dc, &well, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    FillRect(dc, &well, GetSysColorBrush(COLOR_WINDOW));
    DrawText(dc, "股票代號", -1, &well, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    RECT check{4, 36, 17, 49}, radio{24, 36, 36, 48}, arrow{44, 34, 60, 50};
    DrawFrameControl(dc, &check, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
    DrawFrameControl(dc, &radio, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED);
    DrawFrameControl(dc, &arrow, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
    MoveToEx(dc, 70, 40, nullptr);
    LineTo(dc, 150, 56);
    // Weights, slants, lines and sizes, for a person to look at.
    const struct {
        int height, weight;
        BYTE italic, underline, strike;
        const char* text;
    } samples[] = {{-12, FW_BOLD, 0, 0, 0, "粗體 Bold"},       {-12, FW_NORMAL, 1, 0, 0, "斜體 Italic"},
                   {-12, FW_NORMAL, 0, 1, 0, "底線 Under"},    {-12, FW_NORMAL, 0, 0, 1, "刪除線 Strike"},
                   {-16, FW_NORMAL, 0, 0, 0, "十六點 16 px"}, {-22, FW_NORMAL, 0, 0, 0, "平滑 22 px"}};
    int y = 64;
    for (const auto& sm : samples) {
        HFONT sf = CreateFontA(sm.height, 0, 0, 0, sm.weight, sm.italic, sm.underline, sm.strike, 0, 0, 0, 0, 0,
                               "新細明體");
        SelectObject(dc, sf);
        TextOut(dc, 4, y, sm.text, static_cast<int>(std::strlen(sm.text)));
        // A negative height is a character height in pixels, and 4 pixels of space are added. The
        // samples start at 64, 80, 96, 112, 128 and 148, and the last one, 22 high, ends at the
        // surface's height of 170.
        y += -sm.height + 4;
        // The old font goes back in first, because a font that is still selected must not be
        // deleted.
        SelectObject(dc, oldFont);
        DeleteObject(sf);
    }
    SelectObject(dc, oldFont);
    DeleteObject(f);
    vt::DeleteSurfaceDC(dc);
    // Null ends the pinning, so later tests choose their fonts as usual.
    VtPinFont(nullptr);

    std::string path = std::string(VT_TEST_OUTPUT_DIR) + "/gdi_scene.png";
    ASSERT_TRUE(vt::SaveSurfacePng(s, path.c_str()));
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    ASSERT_TRUE(ReadPng(path, w, h, px));
    EXPECT_EQ(w, 160);
    EXPECT_EQ(h, 170);
    // Comparing the whole vector requires the surface to hold its pixels as 0x00RRGGBB, top row
    // first and without padding, just as ReadPng builds them.
    EXPECT_EQ(px, s.pixels);

    // A part of the surface.
    RECT area{80, 4, 156, 28};
    std::string part = std::string(VT_TEST_OUTPUT_DIR) + "/gdi_scene_part.png";
    ASSERT_TRUE(vt::SaveSurfacePng(s, part.c_str(), &area));
    ASSERT_TRUE(ReadPng(part, w, h, px));
    // The right and bottom edges are exclusive: 156 - 80 = 76 and 28 - 4 = 24. The first pixel
    // read back is the area's top left corner, not the surface's.
    EXPECT_EQ(w, 76);
    EXPECT_EQ(h, 24);
    EXPECT_EQ(px[0], s.At(80, 4));
    EXPECT_FALSE(vt::SaveSurfacePng(s, (std::string(VT_TEST_OUTPUT_DIR) + "/no/such/dir/x.png").c_str()));
}

}  // namespace
