// Valid pictures of every kind the platform reads, drawn with as many kinds of drawing as the
// system records, for the tests that feed damaged copies of them to the picture readers.
#pragma once

#include "platform/WinApi.h"
#include "platform/core/System.h"

#include <cstring>
#include <vector>

namespace picturesamples {

using Bytes = std::vector<Byte>;

// A packed DIB (header, colour table, bits) of the given depth, with a pattern in its bits.
inline Bytes PackedDib(int width, int height, int bitCount) {
  // Depths up to 8 bits index a colour table with one entry for each value a pixel can hold: 2
  // entries at 1 bit, 16 at 4, 256 at 8. The 24- and 32-bit depths store colours directly and get
  // no table.
  const int colours = bitCount <= 8 ? 1 << bitCount : 0;
  // Rows of a DIB are padded to whole 32-bit units: 12 pixels of 24 bits are 288 bits, which make
  // 36 bytes; 10 pixels of 4 bits are 40 bits, rounded up to 8 bytes.
  const int stride = ((width * bitCount + 31) / 32) * 4;
  // The vector starts zeroed, so header fields not set below are 0. An 8 x 8 picture at 4 bits
  // takes 40 + 64 + 32 = 136 bytes.
  Bytes out(sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD) + size_t(stride) * height);
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(out.data());
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = width;
  // A positive height means the first row in the bits is the bottom one.
  header->biHeight = height;
  header->biPlanes = 1;
  header->biBitCount = static_cast<WORD>(bitCount);
  header->biCompression = BI_RGB;
  header->biSizeImage = DWORD(stride) * height;
  // Stored as the full count although 0 would also mean a full table in this format: the bits
  // lambdas of both metafile functions compute the offset of the pixels from this field, and a 0
  // here would make them point into the table.
  header->biClrUsed = DWORD(colours);
  auto* table = reinterpret_cast<RGBQUAD*>(out.data() + sizeof(BITMAPINFOHEADER));
  // The products wrap modulo 256 in the Byte casts, so a long table still gets varied colours:
  // entry 24 has 255 - 264 = -9 as its second value, stored as 247.
  for (int i = 0; i < colours; ++i)
    table[i] = RGBQUAD{Byte(i * 37), Byte(255 - i * 11), Byte(i * 101), 0};
  Byte* bits = out.data() + sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD);
  // The added term grows by 7 with each row, so rows differ by more than the running count; with a
  // stride of 4, byte 4 gets 116 + 7 = 123. Padding bytes are filled as well.
  for (int i = 0; i < stride * height; ++i) bits[i] = Byte(i * 29 + i / stride * 7);
  return out;
}

// An enhanced metafile of lines, curves, shapes, paths, regions, clipping, text, bitmaps,
// brushes, pens, fonts, palettes, mapping modes and transforms, as the system records them.
inline Bytes RichEnhancedMetafile() {
  HDC screen = GetDC(nullptr);
  // The frame is in hundredths of a millimetre: 20 by 15 mm.
  const RECT frame{0, 0, 2000, 1500};
  // Without a file name the metafile is kept in memory. The description is two strings, each ended
  // by a null, with one more null after them, which the literal's own terminator supplies. The
  // screen DC is only the reference for this call and is released at once.
  HDC dc = CreateEnhMetaFileW(screen, nullptr, &frame, L"lanze\0samples\0");
  ReleaseDC(nullptr, screen);

  SetBkMode(dc, TRANSPARENT);
  SetPolyFillMode(dc, WINDING);
  SetROP2(dc, R2_COPYPEN);
  SetStretchBltMode(dc, HALFTONE);
  SetBrushOrgEx(dc, 1, 1, nullptr);
  SetMiterLimit(dc, 4.0f, nullptr);
  SetArcDirection(dc, AD_CLOCKWISE);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  SetTextColor(dc, RGB(10, 20, 30));
  SetBkColor(dc, RGB(200, 210, 220));
  GdiComment(dc, 8, reinterpret_cast<const BYTE*>("lanze!!!"));

  // Pens and brushes of every kind.
  HPEN dashed = CreatePen(PS_DASH, 1, RGB(255, 0, 0));
  const LOGBRUSH penBrush{BS_SOLID, RGB(0, 0, 255), 0};
  // Dash and gap lengths in turn: 3 drawn, 1 skipped, 2 drawn, 1 skipped. The count passed to
  // ExtCreatePen must match this array.
  const DWORD style[4] = {3, 1, 2, 1};
  HPEN user = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT | PS_JOIN_MITER, 3, &penBrush, 4, style);
  HBRUSH hatched = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 128, 0));
  const Bytes patternDib = PackedDib(8, 8, 4);
  HBRUSH pattern = CreateDIBPatternBrushPt(patternDib.data(), DIB_RGB_COLORS);
  // CreateBitmap takes rows padded to 16 bits, so each 8-pixel row uses one WORD with its pixels
  // in the low byte. The alternating 0xAA and 0x55 give a checkerboard, which also serves as the
  // mask of MaskBlt further down.
  const WORD monoBits[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  HBITMAP mono = CreateBitmap(8, 8, 1, 1, monoBits);
  HBRUSH monoBrush = CreatePatternBrush(mono);

  SelectObject(dc, dashed);
  MoveToEx(dc, 1, 1, nullptr);
  LineTo(dc, 30, 20);
  const POINT zig[5] = {{2, 40}, {10, 30}, {20, 44}, {30, 30}, {40, 44}};
  Polyline(dc, zig, 5);
  // Unlike Polyline, which ignores the current position, this starts from the (30, 20) where
  // LineTo ended and leaves the position at (40, 44).
  PolylineTo(dc, zig, 5);
  const POINT bezier[4] = {{0, 0}, {20, 40}, {40, 0}, {60, 40}};
  PolyBezier(dc, bezier, 4);
  // The current position is the first point of the curve, so only the two control points and the
  // end are passed; PolyBezier above needs all four.
  PolyBezierTo(dc, bezier + 1, 3);
  const BYTE drawTypes[4] = {PT_MOVETO, PT_LINETO, PT_BEZIERTO, PT_BEZIERTO};
  const POINT drawPoints[4] = {{3, 3}, {9, 9}, {12, 3}, {15, 9}};
  PolyDraw(dc, drawPoints, drawTypes, 3);
  SelectObject(dc, user);
  SelectObject(dc, hatched);
  Rectangle(dc, 2, 2, 20, 14);
  RoundRect(dc, 22, 2, 40, 14, 6, 4);
  Ellipse(dc, 42, 2, 60, 14);
  // The first four numbers bound the ellipse; the last two pairs only give the directions of the
  // start and the end. Clockwise, as set above, from the top right corner to the bottom left one
  // draws the lower right half.
  Arc(dc, 2, 16, 20, 30, 20, 16, 2, 30);
  ArcTo(dc, 22, 16, 40, 30, 40, 16, 22, 30);
  Chord(dc, 42, 16, 60, 30, 60, 16, 42, 30);
  Pie(dc, 2, 32, 20, 46, 20, 32, 2, 46);
  AngleArc(dc, 30, 40, 6, 0.0f, 270.0f);
  SetPixel(dc, 63, 47, RGB(1, 2, 3));
  SelectObject(dc, pattern);
  const POINT triangle[3] = {{10, 10}, {50, 12}, {30, 40}};
  Polygon(dc, triangle, 3);
  const POINT polys[7] = {{1, 1}, {8, 1}, {8, 8}, {20, 20}, {28, 20}, {28, 28}, {20, 28}};
  // The counts split the seven points into a triangle and a quadrilateral and must add up to 7.
  // PolyPolyline takes its counts as DWORD, hence the second array.
  const INT polyCounts[2] = {3, 4};
  PolyPolygon(dc, polys, polyCounts, 2);
  const DWORD lineCounts[2] = {3, 4};
  PolyPolyline(dc, polys, lineCounts, 2);
  SelectObject(dc, monoBrush);
  Rectangle(dc, 44, 32, 62, 46);

  // Paths.
  BeginPath(dc);
  MoveToEx(dc, 5, 5, nullptr);
  LineTo(dc, 25, 5);
  PolyBezierTo(dc, bezier + 1, 3);
  CloseFigure(dc);
  EndPath(dc);
  // Drawing the path also discards it, so the next use needs a new BeginPath and EndPath pair.
  StrokeAndFillPath(dc);
  BeginPath(dc);
  Rectangle(dc, 0, 0, 10, 10);
  EndPath(dc);
  FlattenPath(dc);
  // Widening needs a geometric pen. The pen selected here is still user, which is one; the
  // cosmetic dashed pen would make the call fail.
  WidenPath(dc);
  StrokePath(dc);
  BeginPath(dc);
  Ellipse(dc, 0, 0, 30, 30);
  EndPath(dc);
  // The clip path would otherwise cut all later drawing to the small ellipse; RestoreDC with -1
  // returns to the state saved last.
  SaveDC(dc);
  SelectClipPath(dc, RGN_AND);
  RestoreDC(dc, -1);

  // Regions and clipping.
  HRGN box = CreateRectRgn(4, 4, 30, 30);
  HRGN round = CreateEllipticRgn(10, 10, 50, 40);
  // The destination may also be a source: box becomes the area that lies in exactly one of the two
  // regions, and it is this shape that is filled and inverted below.
  CombineRgn(box, box, round, RGN_XOR);
  FillRgn(dc, box, hatched);
  FrameRgn(dc, round, pattern, 2, 1);
  InvertRgn(dc, box);
  PaintRgn(dc, round);
  SaveDC(dc);
  ExtSelectClipRgn(dc, round, RGN_AND);
  IntersectClipRect(dc, 2, 2, 60, 44);
  ExcludeClipRect(dc, 20, 20, 24, 24);
  OffsetClipRgn(dc, 1, 1);
  SelectClipRgn(dc, nullptr);
  RestoreDC(dc, -1);

  // Text.
  HFONT font = CreateFontW(-11, 0, 0, 0, FW_BOLD, TRUE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma");
  HGDIOBJ oldFont = SelectObject(dc, font);
  TextOutW(dc, 2, 2, L"岚泽 text", 7);
  const INT dx[5] = {6, 7, 6, 7, 6};
  const RECT opaque{0, 20, 40, 34};
  ExtTextOutW(dc, 3, 20, ETO_OPAQUE | ETO_CLIPPED, &opaque, L"lanze", 5, dx);
  // With ETO_PDY each character takes a pair, an advance across and one along the other axis, so
  // three characters need six values.
  const INT dxy[6] = {5, 1, 5, 1, 5, 1};
  ExtTextOutW(dc, 3, 30, ETO_PDY, nullptr, L"abc", 3, dxy);
  ExtTextOutA(dc, 3, 36, 0, nullptr, "narrow", 6, nullptr);
  POLYTEXTW texts[2] = {{2, 40, 3, L"one", 0, {0, 0, 0, 0}, nullptr}, {30, 40, 3, L"two", 0, {0, 0, 0, 0}, nullptr}};
  PolyTextOutW(dc, texts, 2);
  SelectObject(dc, oldFont);

  // Bitmaps: blits from a memory DC, the DIB calls, masks, blends and transparency.
  const Bytes dib24 = PackedDib(12, 9, 24);
  const Bytes dib8 = PackedDib(10, 7, 8);
  const Bytes dib1 = PackedDib(16, 4, 1);
  const Bytes dib32 = PackedDib(6, 6, 32);
  auto info = [](const Bytes& dib) { return reinterpret_cast<const BITMAPINFO*>(dib.data()); };
  // The pixels follow the header and the table: at byte 40 for the 24-bit picture, at 40 + 256 * 4
  // = 1064 for the 8-bit one. This relies on biClrUsed holding the real length of the table.
  auto bits = [](const Bytes& dib) {
    const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
    return dib.data() + h->biSize + h->biClrUsed * sizeof(RGBQUAD);
  };
  StretchDIBits(dc, 1, 1, 24, 18, 0, 0, 12, 9, bits(dib24), info(dib24), DIB_RGB_COLORS, SRCCOPY);
  StretchDIBits(dc, 30, 1, 10, 7, 0, 0, 10, 7, bits(dib8), info(dib8), DIB_RGB_COLORS, SRCCOPY);
  SetDIBitsToDevice(dc, 40, 20, 16, 4, 0, 0, 0, 4, bits(dib1), info(dib1), DIB_RGB_COLORS);
  HDC memory = CreateCompatibleDC(nullptr);
  void* sectionBits = nullptr;
  HBITMAP section = CreateDIBSection(memory, info(dib32), DIB_RGB_COLORS, &sectionBits, nullptr, 0);
  // The section's memory belongs to the bitmap and is filled before the blits read it. Rows of 6
  // pixels at 32 bits need no padding, so 6 * 6 * 4 = 144 bytes are the whole picture.
  std::memcpy(sectionBits, bits(dib32), 6 * 6 * 4);
  HGDIOBJ oldBitmap = SelectObject(memory, section);
  BitBlt(dc, 10, 30, 6, 6, memory, 0, 0, SRCCOPY);
  StretchBlt(dc, 20, 30, 12, 12, memory, 0, 0, 6, 6, SRCINVERT);
  PatBlt(dc, 0, 0, 5, 5, PATINVERT);
  HBITMAP mask = CreateBitmap(8, 8, 1, 1, monoBits);
  // Where the mask bit is 1 the source is copied, where it is 0 it is ANDed with the destination.
  // Starting at (1, 1), the 6 x 6 area stays within the 8 x 8 mask.
  MaskBlt(dc, 34, 30, 6, 6, memory, 0, 0, mask, 1, 1, MAKEROP4(SRCCOPY, SRCAND));
  // The places of the source's upper left, upper right and lower left corners; the fourth follows
  // as (58 + 48 - 50, 32 + 40 - 30) = (56, 42).
  const POINT parallelogram[3] = {{50, 30}, {58, 32}, {48, 40}};
  PlgBlt(dc, parallelogram, memory, 0, 0, 6, 6, nullptr, 0, 0);
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 128, 0};
  GdiAlphaBlend(dc, 2, 44, 6, 3, memory, 0, 0, 6, 6, blend);
  GdiTransparentBlt(dc, 10, 44, 6, 3, memory, 0, 0, 6, 6, RGB(0, 0, 0));
  // The section has to leave the DC before it can be deleted. The blit records carry their own
  // copy of the pixels, so the metafile does not need it any more.
  SelectObject(memory, oldBitmap);
  DeleteObject(section);
  DeleteObject(mask);
  DeleteDC(memory);

  // Palettes.
  struct {
    // Laid out like LOGPALETTE, whose entry array is declared with a single element; Count must
    // equal the number of entries given.
    WORD Version, Count;
    PALETTEENTRY Entries[4];
  } palette{0x300, 4, {{1, 2, 3, 0}, {40, 50, 60, 0}, {200, 100, 0, 0}, {9, 9, 9, 0}}};
  HPALETTE hpal = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&palette));
  HPALETTE oldPalette = SelectPalette(dc, hpal, FALSE);
  RealizePalette(dc);
  const PALETTEENTRY changed[2] = {{7, 7, 7, 0}, {8, 8, 8, 0}};
  // Replaces entries 1 and 2, after which the palette grows from 4 to 6 entries. Both calls take
  // the palette and not the DC, and come while it is still selected.
  SetPaletteEntries(hpal, 1, 2, changed);
  ResizePalette(hpal, 6);
  SelectPalette(dc, oldPalette, FALSE);

  // Mapping modes and transforms.
  SaveDC(dc);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 200, 100, nullptr);
  SetViewportExtEx(dc, 64, 48, nullptr);
  SetWindowOrgEx(dc, 10, 5, nullptr);
  SetViewportOrgEx(dc, 2, 2, nullptr);
  // Halves the viewport extents to 32 x 24, and the next call doubles the window extents to 400 x
  // 200, so a logical unit becomes 0.08 across and 0.12 down. With the origins moved to (11, 6)
  // and (3, 3), x = 150 lands at 139 * 0.08 + 3, about 14.
  ScaleViewportExtEx(dc, 1, 2, 1, 2, nullptr);
  ScaleWindowExtEx(dc, 2, 1, 2, 1, nullptr);
  OffsetViewportOrgEx(dc, 1, 1, nullptr);
  OffsetWindowOrgEx(dc, 1, 1, nullptr);
  Rectangle(dc, 10, 10, 150, 80);
  // World transforms are accepted only in the advanced graphics mode, so this comes before
  // SetWorldTransform.
  SetGraphicsMode(dc, GM_ADVANCED);
  const XFORM turn{0.8f, 0.6f, -0.6f, 0.8f, 5.0f, 3.0f};
  SetWorldTransform(dc, &turn);
  const XFORM half{0.5f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f};
  // Multiplying on the right applies the halving after the turn, so the shift is halved too: (0,
  // 0) goes to (5, 3) and then to (2.5, 1.5).
  ModifyWorldTransform(dc, &half, MWT_RIGHTMULTIPLY);
  Ellipse(dc, 0, 0, 40, 20);
  ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
  RestoreDC(dc, -1);
  // Coordinates beyond 16 bits, recorded with 32-bit points, in small units.
  SaveDC(dc);
  SetMapMode(dc, MM_ANISOTROPIC);
  // The large window extents bring the wide points back into the small picture: (300000, 200000)
  // lands at (48, 32).
  SetWindowExtEx(dc, 400000, 300000, nullptr);
  SetViewportExtEx(dc, 64, 48, nullptr);
  const POINT wide[3] = {{100000, 5}, {5, 70000}, {300000, 200000}};
  Polyline(dc, wide, 3);
  const POINT wideTriangle[3] = {{40000, 40000}, {200000, 50000}, {90000, 250000}};
  Polygon(dc, wideTriangle, 3);
  RestoreDC(dc, -1);
  SetMapperFlags(dc, 1);
  SetICMMode(dc, ICM_OFF);
  ExtFloodFill(dc, 32, 32, RGB(0, 0, 0), FLOODFILLBORDER);
  SetLayout(dc, 0);

  DeleteObject(dashed);
  DeleteObject(user);
  DeleteObject(hatched);
  DeleteObject(pattern);
  DeleteObject(monoBrush);
  DeleteObject(mono);
  DeleteObject(box);
  DeleteObject(round);
  DeleteObject(font);
  DeleteObject(hpal);

  // Ends the recording and gives up the DC, so nothing can be drawn after this.
  HENHMETAFILE handle = CloseEnhMetaFile(dc);
  // The first call, without a buffer, only returns the size; the second fills the vector, which
  // then no longer depends on the handle.
  Bytes out(GetEnhMetaFileBits(handle, 0, nullptr));
  GetEnhMetaFileBits(handle, static_cast<UINT>(out.size()), out.data());
  DeleteEnhMetaFile(handle);
  return out;
}


// An old-style metafile with its placeable header, recorded directly: the records of that
// format (16-bit shapes, regions, DIB blits and brushes, text with spacing, palettes, escapes).
inline Bytes RichWinMetafile() {
  HDC dc = CreateMetaFileW(nullptr);
  // The extents below take effect only in a mode that lets them be set, so the mode comes first.
  // The 64 x 48 window matches the box in the placeable header.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetWindowExtEx(dc, 64, 48, nullptr);
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(1, 2, 3));
  SetTextColor(dc, RGB(90, 80, 70));
  SetPolyFillMode(dc, ALTERNATE);
  SetROP2(dc, R2_XORPEN);
  SetStretchBltMode(dc, COLORONCOLOR);
  SetTextAlign(dc, TA_BASELINE);
  SetTextCharacterExtra(dc, 1);
  SetTextJustification(dc, 2, 1);
  HPEN pen = CreatePen(PS_DOT, 1, RGB(255, 0, 0));
  HBRUSH hatched = CreateHatchBrush(HS_BDIAGONAL, RGB(0, 0, 255));
  const Bytes patternDib = PackedDib(8, 8, 1);
  HBRUSH pattern = CreateDIBPatternBrushPt(patternDib.data(), DIB_RGB_COLORS);
  const WORD monoBits[8] = {0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F};
  HBITMAP mono = CreateBitmap(8, 8, 1, 1, monoBits);
  HBRUSH monoBrush = CreatePatternBrush(mono);
  SelectObject(dc, pen);
  SelectObject(dc, hatched);
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, 63, 47);
  Rectangle(dc, 2, 2, 20, 14);
  RoundRect(dc, 22, 2, 40, 14, 5, 5);
  Ellipse(dc, 42, 2, 60, 14);
  Arc(dc, 2, 16, 20, 30, 20, 16, 2, 30);
  Chord(dc, 22, 16, 40, 30, 40, 16, 22, 30);
  Pie(dc, 42, 16, 60, 30, 60, 16, 42, 30);
  SetPixel(dc, 1, 47, RGB(4, 5, 6));
  SelectObject(dc, pattern);
  const POINT polys[7] = {{1, 1}, {8, 1}, {8, 8}, {20, 20}, {28, 20}, {28, 28}, {20, 28}};
  Polygon(dc, polys, 3);
  Polyline(dc, polys + 3, 4);
  const INT counts[2] = {3, 4};
  PolyPolygon(dc, polys, counts, 2);
  SelectObject(dc, monoBrush);
  PatBlt(dc, 30, 30, 10, 10, PATCOPY);
  HRGN box = CreateRectRgn(4, 4, 30, 30);
  HRGN round = CreateEllipticRgn(10, 10, 50, 40);
  CombineRgn(box, box, round, RGN_OR);
  FillRgn(dc, box, hatched);
  FrameRgn(dc, round, pattern, 1, 2);
  InvertRgn(dc, round);
  PaintRgn(dc, box);
  // Without the saved state the clipping below would stay in force and cut away nearly all of the
  // blit at (40, 30).
  SaveDC(dc);
  SelectClipRgn(dc, round);
  IntersectClipRect(dc, 0, 0, 40, 40);
  ExcludeClipRect(dc, 5, 5, 8, 8);
  OffsetClipRgn(dc, 1, 0);
  RestoreDC(dc, -1);
  HFONT font = CreateFontW(-10, 0, 0, 0, FW_NORMAL, FALSE, TRUE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma");
  SelectObject(dc, font);
  TextOutW(dc, 2, 40, L"text", 4);
  const INT dx[5] = {5, 6, 5, 6, 5};
  const RECT opaque{0, 30, 30, 44};
  ExtTextOutW(dc, 2, 30, ETO_OPAQUE | ETO_CLIPPED, &opaque, L"lanze", 5, dx);
  const Bytes dib24 = PackedDib(12, 9, 24);
  const Bytes dib4 = PackedDib(10, 7, 4);
  auto info = [](const Bytes& dib) { return reinterpret_cast<const BITMAPINFO*>(dib.data()); };
  auto bits = [](const Bytes& dib) {
    const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
    return dib.data() + h->biSize + h->biClrUsed * sizeof(RGBQUAD);
  };
  StretchDIBits(dc, 1, 1, 24, 18, 0, 0, 12, 9, bits(dib24), info(dib24), DIB_RGB_COLORS, SRCCOPY);
  SetDIBitsToDevice(dc, 30, 1, 10, 7, 0, 0, 0, 7, bits(dib4), info(dib4), DIB_RGB_COLORS);
  HDC memory = CreateCompatibleDC(nullptr);
  void* sectionBits = nullptr;
  HBITMAP section = CreateDIBSection(memory, info(dib24), DIB_RGB_COLORS, &sectionBits, nullptr, 0);
  // biSizeImage counts whole padded rows, 36 * 9 = 324 bytes, the same layout as the section made
  // from this header.
  std::memcpy(sectionBits, bits(dib24), reinterpret_cast<const BITMAPINFOHEADER*>(dib24.data())->biSizeImage);
  HGDIOBJ oldBitmap = SelectObject(memory, section);
  BitBlt(dc, 40, 30, 12, 9, memory, 0, 0, SRCCOPY);
  StretchBlt(dc, 40, 40, 6, 4, memory, 0, 0, 12, 9, SRCPAINT);
  SelectObject(memory, oldBitmap);
  DeleteObject(section);
  DeleteDC(memory);
  struct {
    WORD Version, Count;
    PALETTEENTRY Entries[3];
  } palette{0x300, 3, {{1, 2, 3, 0}, {40, 50, 60, 0}, {200, 100, 0, 0}}};
  HPALETTE hpal = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&palette));
  SelectPalette(dc, hpal, FALSE);
  RealizePalette(dc);
  const PALETTEENTRY changed[1] = {{7, 7, 7, 0}};
  SetPaletteEntries(hpal, 0, 1, changed);
  ResizePalette(hpal, 5);
  Escape(dc, MFCOMMENT, 5, "lanze", nullptr);
  SetViewportOrgEx(dc, 1, 1, nullptr);
  SetViewportExtEx(dc, 64, 48, nullptr);
  // Scaling by 1/1 and moving by 0 leave the mapping as it is; the calls are here for their
  // records.
  ScaleWindowExtEx(dc, 1, 1, 1, 1, nullptr);
  ScaleViewportExtEx(dc, 1, 1, 1, 1, nullptr);
  OffsetViewportOrgEx(dc, 0, 0, nullptr);
  OffsetWindowOrgEx(dc, 0, 0, nullptr);
  ExtFloodFill(dc, 5, 5, RGB(0, 0, 0), FLOODFILLSURFACE);
  // The pen, brush, font and palette still selected are deleted only after closing, when the DC
  // that held them is gone.
  HMETAFILE handle = CloseMetaFile(dc);
  DeleteObject(pen);
  DeleteObject(hatched);
  DeleteObject(pattern);
  DeleteObject(monoBrush);
  DeleteObject(mono);
  DeleteObject(box);
  DeleteObject(round);
  DeleteObject(font);
  DeleteObject(hpal);

  // These bits hold the records without a placeable header, which GDI does not write, so one is
  // put in front below.
  Bytes records(GetMetaFileBitsEx(handle, 0, nullptr));
  GetMetaFileBitsEx(handle, static_cast<UINT>(records.size()), records.data());
  DeleteMetaFile(handle);
  // The placeable header: a 64 x 48 box at 96 units per inch, and the checksum of its words.
  Bytes out(22);
  // In order: the key with its low word first, a zero handle, the box (0, 0, 64, 48), the units
  // per inch and two reserved words. That makes 20 bytes, with the checksum at byte 20 filling the
  // 22.
  const WORD header[10] = {0xCDD7, 0x9AC6, 0, 0, 0, 64, 48, 96, 0, 0};
  std::memcpy(out.data(), header, sizeof(header));
  WORD sum = 0;
  // The XOR of the ten words, here 0x5701; computing it from the array keeps it right when the box
  // or the units change.
  for (WORD w : header) sum ^= w;
  std::memcpy(out.data() + 20, &sum, 2);
  out.insert(out.end(), records.begin(), records.end());
  return out;
}

}  // namespace picturesamples
