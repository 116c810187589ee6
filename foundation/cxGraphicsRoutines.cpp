// The graphics module's free routines: colours, bitmap pixel access, blitting,
// text measuring and output, invalidation, cursor metrics and painting what
// lies under a control. Image drawing and alpha blending live in
// cxGraphicsImageDraw.cpp, resampling in cxGraphicsResample.cpp.
#include "platform/WinApi.h"

#include "foundation/cxGraphicsRoutines.h"
#include "foundation/cxGeometry.h"
#include "foundation/dxCore.h"
#include "foundation/dxUxTheme.h"
#include "platform/core/Lists.h"
#include "platform/core/StringLists.h"
#include "platform/gui/Controls.h"
#include "platform/gui/GdiAccounting.h"
#include "platform/gui/ImgList.h"

#include <algorithm>
#include <limits>

namespace {

// A memory DC compatible with the screen, for DIB reads and writes. Raises
// when there is none: the reads and writes would silently do nothing.
class TMemoryDC {
 public:
  // The class frees the DC in its destructor, so an exception thrown between creation and the end
  // of the scope can't leak it.
  TMemoryDC() : FDC(GdiCreateCompatibleDC(nullptr)) {
    if (!FDC) throw EOutOfResources(L"Out of system resources");
  }
  ~TMemoryDC() { GdiDeleteDC(FDC); }
  // Copying is off because two holders of one handle would both delete it.
  TMemoryDC(const TMemoryDC&) = delete;
  TMemoryDC& operator=(const TMemoryDC&) = delete;
  HDC Handle() const { return FDC; }

 private:
  HDC FDC;
};

// Describes 32-bit uncompressed pixels, one RGBQUAD each. Rows of that depth need no padding, so
// the pixel at column x of stored row y is element y * AWidth + x. A negative biHeight is how GDI
// marks a top-down image; a positive one puts the bottom row first.
void InitBitmapInfo(BITMAPINFO& AInfo, int AWidth, int AHeight, bool ATopDown) {
  AInfo = BITMAPINFO{};
  AInfo.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  AInfo.bmiHeader.biWidth = AWidth;
  AInfo.bmiHeader.biHeight = ATopDown ? -AHeight : AHeight;
  AInfo.bmiHeader.biPlanes = 1;
  AInfo.bmiHeader.biBitCount = 32;
  AInfo.bmiHeader.biCompression = BI_RGB;
}

int ClampByte(int AValue) { return std::clamp(AValue, 0, 255); }

}  // namespace

// ---------------------------------------------------------------------------
// Metrics and colours
// ---------------------------------------------------------------------------

TColor cxNearestScreenColor(TColor AColor) {
  // The screen DC is borrowed just for the lookup and must be released before returning. A system
  // colour is resolved to plain RGB first, and that resolved value is also the answer when GDI
  // can't match it.
  HDC dc = GetDC(nullptr);
  const COLORREF color = GetNearestColor(dc, static_cast<COLORREF>(ColorToRGB(AColor)));
  ReleaseDC(nullptr, dc);
  if (color == CLR_INVALID) return ColorToRGB(AColor);
  return static_cast<TColor>(color);
}

// Blends three system colours channel by channel, each weighted in percent. A weight may be
// negative, as in cxPaleHighlightTintColor.
TColor cxMixSystemColors(int ABtnFacePart, int AHighlightPart, int AWindowPart) {
  const TColor face = ColorToRGB(clBtnFace);
  const TColor highlight = ColorToRGB(clHighlight);
  // With a pure black or pure white button face no blend is made, and the plain highlight colour
  // is returned.
  if (face == 0 || face == 0xFFFFFF) return highlight;
  const TColor window = ColorToRGB(clWindow);
  auto channel = [&](int AShift) {
    const int f = (face >> AShift) & 0xFF, h = (highlight >> AShift) & 0xFF;
    const int w = (window >> AShift) & 0xFF;
    // Rounding and negative weights can push a sum outside a byte, which would spill into the
    // neighbouring channel once shifted. With weights -2, 30, 72 and channel values 0, 255, 255
    // the sum is 0 + 77 + 184 = 261, which is cut to 255.
    return ClampByte(MulDiv(f, ABtnFacePart, 100) + MulDiv(h, AHighlightPart, 100) +
                     MulDiv(w, AWindowPart, 100));
  };
  return channel(0) | channel(8) << 8 | channel(16) << 16;
}

TColor cxHighlightTintColor() { return cxNearestScreenColor(cxMixSystemColors(14, 44, 40)); }

TColor cxPaleHighlightTintColor() { return cxNearestScreenColor(cxMixSystemColors(-2, 30, 72)); }

// ---------------------------------------------------------------------------
// Bitmaps and image lists
// ---------------------------------------------------------------------------

void cxAssignImageList(TCustomImageList* AValue, TCustomImageList*& AField,
                       TChangeLink* AChangeLink, TComponent* ANotifyComponent) {
  // Assigning the same list again does nothing at all, so the change link isn't fired either.
  if (AField == AValue) return;
  // The old list's notice stays: the notify component may still use the same
  // list in another role (images and large images), and one link between the
  // two carries the notice for every role.
  if (AField && AChangeLink) AField->UnRegisterChanges(AChangeLink);
  // The field is set before Change is called below, so a handler that reads it already finds the
  // new list. AValue may be null, which just detaches the old one.
  AField = AValue;
  if (AValue) {
    if (AChangeLink) AValue->RegisterChanges(AChangeLink);
    if (ANotifyComponent) AValue->FreeNotification(ANotifyComponent);
  }
  if (AChangeLink) AChangeLink->Change();
}

bool cxHasBitmapContent(TBitmap* ABitmap) { return ABitmap && !ABitmap->Empty(); }

// A null list makes any index invalid, so callers need no null test of their own.
bool cxIsValidImageIndex(TCustomImageList* AImages, int AIndex) {
  return AImages && AIndex >= 0 && AIndex < AImages->Count();
}

// Each field of AMargins is a distance from its own side, not a coordinate. Margins larger than
// the rectangle leave it inverted; nothing is clamped here.
void cxDeflateRectByMargins(TRect& R, const TRect& AMargins) {
  R.Left += AMargins.Left;
  R.Top += AMargins.Top;
  R.Right -= AMargins.Right;
  R.Bottom -= AMargins.Bottom;
}

// Limits a rectangle to what is worth allocating a bitmap for. One within the size limits comes
// back whole, even if it lies outside the clip; a larger one is cut to the DC's clip box. An empty
// result means there is nothing to draw.
TRect cxDrawableRect(HDC ADC, const TRect& R) {
  if (R.IsEmpty()) return TRect();
  // The sides are computed in 64 bits because the difference of two extreme int coordinates, and
  // the product of two large sides, can overflow an int.
  const long long width = static_cast<long long>(R.Right) - R.Left;
  const long long height = static_cast<long long>(R.Bottom) - R.Top;
  if (width <= cxLargeDrawExtent && height <= cxLargeDrawExtent && width * height <= cxLargeDrawArea)
    return R;
  RECT clip{};
  // A null DC is treated like a failed clip query: a large rectangle then gives an empty result
  // rather than its full size.
  const int kind = ADC ? GetClipBox(ADC, &clip) : ERROR;
  if (kind == ERROR || kind == NULLREGION) return TRect();
  const TRect result(std::max<int>(R.Left, clip.left), std::max<int>(R.Top, clip.top),
                     std::min<int>(R.Right, clip.right), std::min<int>(R.Bottom, clip.bottom));
  return result.IsEmpty() ? TRect() : result;
}

bool cxSameRectSize(const TRect& R1, const TRect& R2) {
  return R1.Width() == R2.Width() && R1.Height() == R2.Height();
}

// The caller owns the returned bitmap and frees it with TObject::Free. If setting the format or
// size throws, the half-made bitmap is freed here and the exception goes on.
TBitmap* cxCreateSizedBitmap(int AWidth, int AHeight, TPixelFormat APixelFormat) {
  TBitmap* result = Make<TBitmap>();
  try {
    result->SetPixelFormat(APixelFormat);
    result->SetWidth(AWidth);
    result->SetHeight(AHeight);
  } catch (...) {
    TObject::Free(result);
    throw;
  }
  return result;
}

TBitmap* cxCreateBitmapForRect(const TRect& R, TPixelFormat APixelFormat) {
  return cxCreateSizedBitmap(R.Width(), R.Height(), APixelFormat);
}

TBitmap* cxCreateBitmapOfSize(const TSize& ASize, TPixelFormat APixelFormat) {
  return cxCreateSizedBitmap(ASize.cx, ASize.cy, APixelFormat);
}

// A 15-bit format counts as 16 because its pixels occupy two bytes. For formats not listed, the
// depth is asked of the bitmap's own canvas DC.
int cxBitmapBitsPerPixel(TBitmap* ABitmap) {
  switch (ABitmap->PixelFormat()) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit: return 16;
    case pf24bit: return 24;
    case pf32bit: return 32;
    default: return GetDeviceCaps(ABitmap->Canvas()->Handle(), BITSPIXEL);
  }
}

// Fills AColors with width * height pixels in the row order that ATopDown picks. A null or
// zero-sized bitmap leaves it empty, so callers can loop over the result without a further test.
void cxReadBitmapColors(TBitmap* ABitmap, bool ATopDown, TRGBColors& AColors) {
  AColors.clear();
  if (!ABitmap) return;
  const int width = ABitmap->Width(), height = ABitmap->Height();
  if (width <= 0 || height <= 0) return;
  // The buffer must have its full size before GetDIBits writes through the raw pointer. The zero
  // fill also means that pixels the call doesn't deliver read as 0.
  AColors.assign(size_t(width) * size_t(height), RGBQUAD{});
  BITMAPINFO info;
  InitBitmapInfo(info, width, height, ATopDown);
  TMemoryDC dc;
  GetDIBits(dc.Handle(), ABitmap->Handle(), 0, UINT(height), AColors.data(), &info,
            DIB_RGB_COLORS);
}

// Counterpart of cxReadBitmapColors: pass the same ATopDown to both, or the image comes back
// upside down. The array is used up by the call, so a caller that still needs the pixels must copy
// them first.
void cxApplyColorsToBitmap(TBitmap* ABitmap, TRGBColors& AColors, bool ATopDown) {
  if (ABitmap) {
    const int width = ABitmap->Width(), height = ABitmap->Height();
    // SetDIBits reads width * height entries whatever the vector holds, so an array that is too
    // short is skipped instead of being read past its end.
    if (width > 0 && height > 0 && AColors.size() >= size_t(width) * size_t(height)) {
      BITMAPINFO info;
      InitBitmapInfo(info, width, height, ATopDown);
      TMemoryDC dc;
      SetDIBits(dc.Handle(), ABitmap->Handle(), 0, UINT(height), AColors.data(), &info,
                DIB_RGB_COLORS);
      // Drawing through the bitmap's canvas must see the new pixels.
      GdiFlush();
    }
  }
  // Swapping with an empty temporary gives the memory back, which clear() need not do. It also
  // happens when nothing was written.
  TRGBColors().swap(AColors);
}

// GetObjectW returns the number of bytes it stored, so comparing with the full structure size
// rejects a failed call. The readers below use the same test; on false their output must not be
// relied on.
bool cxReadBitmapInfo(HBITMAP ABitmap, BITMAP& AInfo) {
  return GetObjectW(ABitmap, sizeof(BITMAP), &AInfo) == sizeof(BITMAP);
}

bool cxQueryLogBrush(HBRUSH ABrush, LOGBRUSH& ALogBrush) {
  return GetObjectW(ABrush, sizeof(LOGBRUSH), &ALogBrush) == sizeof(LOGBRUSH);
}

bool cxReadLogBrush(HBRUSH ABrush, LOGBRUSH& ALogBrush) { return cxQueryLogBrush(ABrush, ALogBrush); }

bool cxReadLogFont(HFONT AFont, LOGFONTW& ALogFont) {
  return GetObjectW(AFont, sizeof(LOGFONTW), &ALogFont) == sizeof(LOGFONTW);
}

bool cxReadLogPen(HPEN APen, LOGPEN& ALogPen) {
  return GetObjectW(APen, sizeof(LOGPEN), &ALogPen) == sizeof(LOGPEN);
}

// ---------------------------------------------------------------------------
// Blitting
// ---------------------------------------------------------------------------

void cxCopyDCRect(HDC ADestDC, HDC ASrcDC, const TRect& ADestRect, const TPoint& ASrcTopLeft,
                  DWORD ARop) {
  // The system copies into an inverted rectangle mirrored, over its neighbours.
  if (ADestRect.Width() <= 0 || ADestRect.Height() <= 0) return;
  BitBlt(ADestDC, ADestRect.Left, ADestRect.Top, ADestRect.Width(), ADestRect.Height(), ASrcDC,
         ASrcTopLeft.X, ASrcTopLeft.Y, ARop);
}

// Copies at the size of ADestRect, without scaling, starting at ASrcTopLeft in the bitmap. A null
// bitmap draws nothing.
void cxBlitBitmapToDC(HDC ADC, TBitmap* ABitmap, const TRect& ADestRect, DWORD ARop,
                      const TPoint& ASrcTopLeft) {
  if (!ABitmap) return;
  HPALETTE palette = ABitmap->GetPalette();
  HPALETTE oldPalette = nullptr;
  // Palettes matter on devices of at most 8 bits per pixel. The flag is kept because the restoring
  // calls below must run exactly when the palette was selected.
  const bool usePalette = palette && GetDeviceCaps(ADC, BITSPIXEL) <= 8;
  if (usePalette) {
    oldPalette = SelectPalette(ADC, palette, TRUE);
    RealizePalette(ADC);
  }
  if (dxIsWin9xPlatform && GetDeviceCaps(ADC, BITSPIXEL) == 32 && cxBitmapBitsPerPixel(ABitmap) < 32) {
    // Those systems take the fourth byte of a 32-bit device as alpha: give
    // them a copy whose alpha is cleared.
    TBitmap* temp = cxCreateBitmapForRect(ADestRect, pf32bit);
    try {
      // The source offset is applied in this copy, which is why the later copy from the temporary
      // bitmap starts at (0, 0). ARop is likewise left for that last step, since it has to combine
      // with the real destination.
      BitBlt(temp->Canvas()->Handle(), 0, 0, ADestRect.Width(), ADestRect.Height(),
             ABitmap->Canvas()->Handle(), ASrcTopLeft.X, ASrcTopLeft.Y, SRCCOPY);
      TRGBColors colors;
      // The row order doesn't matter for clearing a byte; it just has to be the same for the read
      // and the write back.
      cxReadBitmapColors(temp, false, colors);
      for (RGBQUAD& c : colors) c.rgbReserved = 0;
      cxApplyColorsToBitmap(temp, colors, false);
      cxCopyDCRect(ADC, temp->Canvas()->Handle(), ADestRect, TPoint{0, 0}, ARop);
    } catch (...) {
      TObject::Free(temp);
      // The bitmap's palette must not stay selected in a DC that belongs to the caller, so it is
      // put back before the exception leaves.
      if (usePalette) SelectPalette(ADC, oldPalette, TRUE);
      throw;
    }
    TObject::Free(temp);
  } else {
    cxCopyDCRect(ADC, ABitmap->Canvas()->Handle(), ADestRect, ASrcTopLeft, ARop);
  }
  if (usePalette) SelectPalette(ADC, oldPalette, TRUE);
}

// The destination keeps its own size and format; the whole source is stretched or shrunk to fill
// it.
void cxStretchCopyBitmap(TBitmap* ADest, TBitmap* ASource) {
  if (!ADest || !ASource) return;
  StretchBlt(ADest->Canvas()->Handle(), 0, 0, ADest->Width(), ADest->Height(),
             ASource->Canvas()->Handle(), 0, 0, ASource->Width(), ASource->Height(),
             SRCCOPY);
}

UINT cxImageListDrawStyle(TDrawingStyle ADrawingStyle, TImageType AImageType) {
  UINT result = 0;
  switch (ADrawingStyle) {
    case dsFocus: result = ILD_FOCUS; break;
    case dsSelected: result = ILD_SELECTED; break;
    case dsNormal: result = ILD_NORMAL; break;
    case dsTransparent: result = ILD_TRANSPARENT; break;
  }
  // The mask flag is added to the drawing style rather than replacing it, so a selected mask gives
  // ILD_SELECTED | ILD_MASK.
  if (AImageType == itMask) result |= ILD_MASK;
  return result;
}

// ---------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------

namespace {

// Turns a requested length into one that stays inside the string. A negative value means the whole
// text, and so does one that is too large: for "abc", -1 and 10 both give 3, while 2 stays 2.
int TextLength(const String& AText, int ALength) {
  const int whole = static_cast<int>(AText.size());
  return ALength < 0 || ALength > whole ? whole : ALength;
}

// Measures on a copy of ABounds. The flags must contain DT_CALCRECT, as both constants below do;
// without it DrawTextW would paint the text. The cast relies on TRect having the same layout as
// RECT.
TRect CalcText(HDC ADC, const String& AText, const TRect& ABounds, UINT AFlags) {
  TRect r = ABounds;
  DrawTextW(ADC, AText.c_str(), static_cast<int>(AText.size()), reinterpret_cast<RECT*>(&r),
            AFlags);
  return r;
}

constexpr UINT cxCalcSingleLine = DT_CALCRECT | DT_SINGLELINE;                       // 0x420
// DT_NOFULLWIDTHCHARBREAK keeps DrawTextW from breaking between full-width characters, so such
// text wraps at word ends too.
constexpr UINT cxCalcWordBreak = DT_CALCRECT | DT_WORDBREAK | DT_NOFULLWIDTHCHARBREAK;  // 0x80410

bool IsDelimiter(Char C) { return C == L' ' || C == L'\t' || C == L'\r' || C == L'\n'; }
bool IsLineBreak(Char C) { return C == L'\r' || C == L'\n'; }

}  // namespace

// ASize is written on success alone; after false it still holds the caller's value.
bool cxQueryTextExtent(HDC ADC, const String& AText, TSize& ASize, int ALength) {
  SIZE size{};
  if (!GetTextExtentPoint32W(ADC, AText.c_str(), TextLength(AText, ALength), &size)) return false;
  ASize.cx = size.cx;
  ASize.cy = size.cy;
  return true;
}

// The null spacing array means the font's own character widths are used. AClipRect may be null
// when AOptions asks for neither clipping nor an opaque background.
bool cxExtTextOutString(HDC ADC, const String& AText, const TPoint& APoint, int ALength,
                        UINT AOptions, const TRect* AClipRect) {
  return ExtTextOutW(ADC, APoint.X, APoint.Y, AOptions, reinterpret_cast<const RECT*>(AClipRect),
                     AText.c_str(), UINT(TextLength(AText, ALength)), nullptr) != 0;
}

int cxDrawColoredText(HDC ADC, const String& AText, TRect& R, UINT AFormat, int ALength,
                      TColor AColor, int ABkMode) {
  // Saving the whole DC state lets the text colour and background mode be changed freely;
  // RestoreDC brings both back for the caller. With clDefault the colour already set in the DC is
  // used.
  const int state = SaveDC(ADC);
  if (AColor != clDefault) SetTextColor(ADC, static_cast<COLORREF>(ColorToRGB(AColor)));
  SetBkMode(ADC, ABkMode);
  // R is passed on directly, so with DT_CALCRECT in AFormat the caller gets the measured rectangle
  // back in it.
  const int result = DrawTextW(ADC, AText.c_str(), TextLength(AText, ALength),
                               reinterpret_cast<RECT*>(&R), AFormat);
  RestoreDC(ADC, state);
  return result;
}

int cxDrawCanvasText(TCanvas* ACanvas, const String& AText, const TRect& R, UINT AFormat,
                     TColor AColor) {
  // The copy protects the caller's rectangle. A size measured through DT_CALCRECT is therefore
  // lost here; use cxDrawColoredText to get it.
  TRect r = R;
  return cxDrawColoredText(ACanvas->Handle(), AText, r, AFormat, -1, AColor, TRANSPARENT);
}

int cxDrawRotatableText(TcxCanvas* ACanvas, const String& AText, const TRect& ARect,
                        UINT AFormat, TColor AColor, TcxRotationAngle ARotationAngle) {
  if (ARotationAngle == ra0)
    return cxDrawCanvasText(ACanvas->Canvas(), AText, ARect, AFormat, AColor);
  // The text is drawn upright into a bitmap of what lies under it, turned
  // back and copied. A rectangle larger than a device shows gets a bitmap of
  // its visible part only; the text is still laid out in the whole one.
  const TRect visible = cxDrawableRect(ACanvas->Handle(), ARect);
  if (visible.IsEmpty()) return 0;
  // Gives the opposite turn for an angle. It is indexed by the enum value, so its order must
  // follow the declaration of TcxRotationAngle.
  static constexpr TcxRotationAngle inverse[] = {ra0, raMinus90, raPlus90, ra180};
  const long long w = static_cast<long long>(ARect.Right) - ARect.Left;
  const long long h = static_cast<long long>(ARect.Bottom) - ARect.Top;
  // Offset of the visible part within ARect. Both are 0 when the rectangle was not cut, and then
  // ox and oy below come out as 0 too.
  const long long dx = visible.Left - ARect.Left, dy = visible.Top - ARect.Top;
  const long long vw = visible.Width(), vh = visible.Height();
  // Where the visible part's upright bitmap stands in the whole upright text
  // rectangle, and that rectangle's size.
  long long ox = 0, oy = 0, textWidth = w, textHeight = h;
  switch (ARotationAngle) {
    // A quarter turn swaps the axes. Take a rectangle 200 wide and 50 high whose visible part
    // starts at (20, 10) and measures 100 by 30: ox = 50 - 10 - 30 = 10, oy = 20, and the upright
    // text area is 50 by 200. The text rectangle becomes (-10, -20, 40, 180), drawn into a bitmap
    // of 30 by 100.
    case raPlus90: ox = h - dy - vh; oy = dx; textWidth = h; textHeight = w; break;
    case raMinus90: ox = dy; oy = w - dx - vw; textWidth = h; textHeight = w; break;
    case ra180: ox = w - dx - vw; oy = h - dy - vh; break;
    default: break;
  }
  const TRect textRect(cxClampToInt(-ox), cxClampToInt(-oy), cxClampToInt(textWidth - ox),
                       cxClampToInt(textHeight - oy));
  int result = 0;
  TBitmap* bitmap = cxCreateBitmapForRect(visible, pf32bit);
  try {
    // The background goes in first and is turned with the bitmap, so that after the second turn it
    // matches its surroundings again and just the text appears rotated.
    cxCopyDCRect(bitmap->Canvas()->Handle(), ACanvas->Handle(),
                 TRect(0, 0, visible.Width(), visible.Height()), visible.TopLeft());
    ACanvas->RotateBitmap(bitmap, inverse[ARotationAngle]);
    // The bitmap's canvas has a font of its own, so the target's font must be copied before
    // drawing or the text would come out in the wrong one.
    bitmap->Canvas()->Font()->Assign(ACanvas->Font());
    result = cxDrawCanvasText(bitmap->Canvas(), AText, textRect, AFormat, AColor);
    ACanvas->RotateBitmap(bitmap, ARotationAngle);
    cxCopyDCRect(ACanvas->Handle(), bitmap->Canvas()->Handle(), visible, TPoint{0, 0});
  } catch (...) {
    TObject::Free(bitmap);
    throw;
  }
  TObject::Free(bitmap);
  return result;
}

void cxMeasureFontText(TFont* AFont, const String& AText, int AFontSize, TSize& ASize) {
  TcxScreenCanvas* canvas = cxGetSharedScreenCanvas();
  if (!canvas) return;
  // The shared canvas keeps neither its DC nor the handle of the caller's font
  // past the call (it would hold the last font measured until the next
  // measure): it gets its own font back, made again only when it is used.
  const TFontData own = canvas->Font()->Data();
  const TColor ownColor = canvas->Font()->Color();
  auto rest = [&] {
    canvas->Dormant();
    canvas->Font()->SetData(own);
    canvas->Font()->SetColor(ownColor);
  };
  try {
    canvas->Font()->Assign(AFont);
    // Zero means that the font's own size is kept. The change is made on the shared canvas's font,
    // so AFont itself is not altered.
    if (AFontSize != 0) canvas->Font()->SetSize(AFontSize);
    ASize = canvas->TextExtent(AText);
  } catch (...) {
    rest();
    throw;
  }
  rest();
}

int cxMeasureFontTextHeight(TFont* AFont, const String& AText, int AFontSize) {
  // The zero start value is the answer when there is no shared canvas, since cxMeasureFontText
  // then leaves the size untouched. The width version depends on this as well.
  TSize size{0, 0};
  cxMeasureFontText(AFont, AText, AFontSize, size);
  return size.cy;
}

int cxMeasureFontTextWidth(TFont* AFont, const String& AText, int AFontSize) {
  TSize size{0, 0};
  cxMeasureFontText(AFont, AText, AFontSize, size);
  return size.cx;
}

TSize cxMeasureSingleLineText(HDC ADC, const String& AText) {
  const TRect r = cxFitTextRect(ADC, AText, 1, false);
  return TSize{r.Width(), r.Height()};
}

// Finds the narrowest rectangle in which the wrapped text takes no more than ALineCount lines, by
// a binary search over the width. One line needs no search and ignores AFixHeight. A count of zero
// or less stands for a height limit of 32000.
TRect cxFitTextRect(HDC ADC, const String& AText, int ALineCount, bool AFixHeight) {
  const TRect zero(0, 0, 0, 0);
  if (ALineCount == 1) return CalcText(ADC, AText, zero, cxCalcSingleLine);
  // A line's height is taken from a sample with a capital and a descender, and then multiplied: 3
  // lines of 16 give a limit of 48.
  const int limit = ALineCount > 0 ? ALineCount * CalcText(ADC, L"Wg", zero, cxCalcSingleLine).Height()
                                   : 32000;
  // Wrapping at a width of 1 puts each word on its own line, so the measured width is that of the
  // widest word, the least that makes sense. The single-line width is the upper bound.
  int low = CalcText(ADC, AText, TRect(0, 0, 1, 1), cxCalcWordBreak).Width();
  int high = CalcText(ADC, AText, zero, cxCalcSingleLine).Width();
  // A width that proved too narrow moves low up, one that fits moves high down. With low 40 and
  // high 44, 42 being too narrow and 43 wide enough, the loop ends at low 42 and high 43.
  while (high - low > 1) {
    const int mid = (low + high) / 2;
    if (CalcText(ADC, AText, TRect(0, 0, mid, 1), cxCalcWordBreak).Height() > limit)
      low = mid;
    else
      high = mid;
  }
  // The starting low was never measured against the limit, and may fit already, so it is tried
  // first; high is the fallback. In the example above 42 is still too tall and 43 is used.
  TRect result = CalcText(ADC, AText, TRect(0, 0, low, 1), cxCalcWordBreak);
  if (result.Height() > limit) result = CalcText(ADC, AText, TRect(0, 0, high, 1), cxCalcWordBreak);
  if (AFixHeight) result.Bottom = limit;
  return result;
}

void cxWrapTextToList(const String& AText, TcxCanvas* ACanvas, const TRect& ARect,
                      TStrings* AList) {
  // Positions are 1-based as in the platform's string routines; 0 means
  // "before the text".
  const int length = static_cast<int>(AText.size());
  // An empty text adds no entry at all. The list is appended to, not cleared, so earlier entries
  // stay.
  if (length == 0 || !AList) return;
  auto at = [&](int APos) { return AText[size_t(APos - 1)]; };
  auto part = [&](int AFrom, int ATo) {
    return ATo < AFrom ? String() : AText.substr(size_t(AFrom - 1), size_t(ATo - AFrom + 1));
  };
  auto skipLineBreaks = [&](int APos) {
    while (APos <= length && IsLineBreak(at(APos))) ++APos;
    return APos;
  };
  HDC dc = ACanvas->Handle();
  const int maxWidth = ARect.Width();
  // lineStart is the first character of the line being built, previousEnd the last character of
  // the word before. In "aa bb" with room for just "aa", the second pass finds start 4 and end 5,
  // adds "aa", moves lineStart to 4, and the final Add gives "bb".
  int lineStart = 1, previousEnd = 0;
  while (previousEnd < length) {
    int start = previousEnd + 1;
    // Skips a single delimiter between words, or one that opens the text. It stops at a delimiter
    // that follows another, so runs of spaces still count towards the width.
    while (start <= length && IsDelimiter(at(start)) && !(start > 1 && IsDelimiter(at(start - 1))))
      ++start;
    int end;
    if (start > length) {
      // Nothing but a delimiter was left. Setting end to the last position makes this the final
      // pass, and the rest is still tested for a line break.
      start = end = length;
    } else if (IsDelimiter(at(start))) {
      end = start;  // a doubled delimiter is a word of its own
    } else {
      end = start;
      while (end < length && !IsDelimiter(at(end + 1))) ++end;
    }
    const String text = part(lineStart, end);
    const size_t lineBreak = text.find_first_of(L"\r\n");
    if (lineBreak != String::npos) {
      AList->Add(text.substr(0, lineBreak));
      // A run of line breaks counts as one, so "\r\n" doesn't produce an extra entry and blank
      // lines are dropped.
      lineStart = skipLineBreaks(lineStart + static_cast<int>(lineBreak) + 1);
    } else if (cxMeasureSingleLineText(dc, text).cx > maxWidth) {
      // The line ends with the previous word, and the word that didn't fit opens the next one. The
      // delimiter between them belongs to neither.
      AList->Add(part(lineStart, previousEnd));
      lineStart = skipLineBreaks(start);
    }
    previousEnd = end;
  }
  // The loop adds a line when the next one begins, so the last line is still pending here.
  AList->Add(part(lineStart, length));
}

bool cxTextNeedsMirroredHighlight(Byte ACharSet, const String& AText) {
  if (ACharSet == DEFAULT_CHARSET) {
    CHARSETINFO info{};
    // With TCI_SRCCODEPAGE the function expects the code page number itself in the pointer
    // argument, hence the cast of a value to a pointer. If the lookup fails, the default charset
    // stays and the result is false.
    if (TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<ULONG_PTR>(GetACP())), &info,
                             TCI_SRCCODEPAGE))
      ACharSet = static_cast<Byte>(info.ciCharset);
  }
  // Just the first character is examined. An empty text skips this test and is judged by the
  // charset alone.
  if (!AText.empty() && AText[0] < 128) return false;
  return ACharSet == 134 || ACharSet == 136 || ACharSet == 178;
}

// ---------------------------------------------------------------------------
// Windows and controls
// ---------------------------------------------------------------------------

void cxInvalidateWindowRect(HWND AHandle, const TRect& R, bool AEraseBackground) {
  InvalidateRect(AHandle, reinterpret_cast<const RECT*>(&R), AEraseBackground);
}

void cxInvalidateWindow(HWND AHandle, bool AEraseBackground) {
  // A null rectangle stands for the whole client area.
  InvalidateRect(AHandle, nullptr, AEraseBackground);
}

// Measures the current cursor from its mask: the width is the mask's, the height runs from the hot
// spot down to the last used row. When the cursor or its mask can't be read, the system's standard
// cursor size is returned.
TSize cxMeasureCursorSize() {
  TSize result{GetSystemMetrics(SM_CXCURSOR), GetSystemMetrics(SM_CYCURSOR)};
  ICONINFO info{};
  if (!GdiTakeIconInfo(GetCursor(), info)) return result;
  BITMAP mask{};
  if (info.hbmMask && cxReadBitmapInfo(info.hbmMask, mask) && mask.bmBitsPixel == 1 &&
      mask.bmPlanes == 1 && mask.bmWidth > 0 && mask.bmHeight > 0) {
    const int width = mask.bmWidth;
    // Rows of a device-dependent bitmap are padded to 16 bits. A width of 20 gives (35 / 16) * 2 =
    // 4 bytes per row, of which rowBytes takes the 3 that hold pixels, so padding is not mistaken
    // for image.
    const int stride = mask.bmWidthBytes > 0 ? mask.bmWidthBytes : ((width + 15) / 16) * 2;
    const int rowBytes = std::min(stride, (width + 7) / 8);
    std::vector<Byte> bits(size_t(stride) * size_t(mask.bmHeight));
    if (GetBitmapBits(info.hbmMask, static_cast<LONG>(bits.size()), bits.data()) > 0) {
      result.cx = width;
      // The bottom-most row of a square part (starting at row AFirst) that
      // holds a byte other than AEmpty, counted from the part's top.
      auto usedRows = [&](int AFirst, Byte AEmpty) {
        const int rows = std::min(width, static_cast<int>(mask.bmHeight) - AFirst);
        for (int row = rows - 1; row >= 0; --row) {
          const Byte* p = bits.data() + size_t(AFirst + row) * size_t(stride);
          for (int i = 0; i < rowBytes; ++i)
            if (p[i] != AEmpty) return row + 1;
        }
        return 0;
      };
      // In the AND mask a set bit leaves the screen alone, so a byte of 0xFF is empty.
      int rows = usedRows(0, 0xFF);
      // A monochrome cursor keeps its XOR mask below the AND mask in the same bitmap. If the upper
      // half shows nothing, as with a cursor that just inverts, the lower half is searched, where
      // 0 is the empty value.
      if (rows == 0 && mask.bmHeight >= 2 * width) rows = usedRows(width, 0);
      if (rows > 0) result.cy = rows - static_cast<int>(info.yHotspot);
    }
  }
  // The icon info holds bitmaps made for the caller, so it must be released on this path whether
  // or not the mask could be used.
  GdiFreeIconInfo(info);
  return result;
}

void cxPaintControlOnCanvas(TWinControl* AControl, TcxCanvas* ACanvas, const TPoint& AOrigin,
                            const TPoint& ARegionOrigin, const TRect& ARect, bool ADrawBorder,
                            bool AClipToWindowRegion, TList* AExcludedControls,
                            bool APaintChildren) {
  if (!AControl || !ACanvas || AControl->ComponentState().Contains(csDestroying)) return;
  // The control's own paint (a handler of it) may free it, or its parent and
  // so the control with it: nothing of it is touched then.
  const TObjectWatch alive(AControl);
  HDC dc = ACanvas->Handle();
  const int savedDC = SaveDC(dc);
  try {
    POINT org{};
    GetWindowOrgEx(dc, &org);
    // Shifts the coordinates so that the control's point (0, 0) lands at AOrigin relative to the
    // current origin. Since it builds on the origin found, nested calls for children add up.
    SetWindowOrgEx(dc, org.x - AOrigin.X, org.y - AOrigin.Y, nullptr);
    if (RectVisible(dc, reinterpret_cast<const RECT*>(&ARect))) {
      const TControlState oldState = AControl->ControlState();
      // The paint-copy state must be on while the messages below are handled, and the old state is
      // put back afterwards unless the control has been freed.
      AControl->SetControlState(oldState + TControlState{csPaintCopy});
      try {
        TPoint regionOrigin = ARegionOrigin;
        auto* provider = dynamic_cast<IcxControlBorderProvider*>(AControl);
        if (ADrawBorder && AControl->HandleAllocated() && (!provider || provider->NeedsBorder())) {
          const HWND wnd = AControl->WindowHandle();
          const LONG exStyle = GetWindowLongW(wnd, GWL_EXSTYLE);
          const LONG style = GetWindowLongW(wnd, GWL_STYLE);
          UINT edge = 0, flags = 0;
          if (exStyle & WS_EX_CLIENTEDGE) {
            edge = EDGE_SUNKEN;
            flags = BF_RECT | BF_ADJUST;
          } else if (style & WS_BORDER) {
            edge = BDR_RAISEDOUTER | BDR_SUNKENOUTER;
            flags = BF_RECT | BF_ADJUST | BF_MONO;
          }
          if (flags) {
            // BF_ADJUST makes DrawEdge shrink r to the area inside the border. With an edge 2
            // wide, r starts at (2, 2); the clip is narrowed to it and the origin moved, so that
            // the client area begins inside the frame. regionOrigin follows for the children.
            TRect r(0, 0, AControl->Width(), AControl->Height());
            DrawEdge(dc, reinterpret_cast<RECT*>(&r), edge, flags);
            IntersectClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
            GetWindowOrgEx(dc, &org);
            SetWindowOrgEx(dc, org.x - r.Left, org.y - r.Top, nullptr);
            regionOrigin.X += r.Left;
            regionOrigin.Y += r.Top;
          }
        }
        if (AClipToWindowRegion && AControl->HandleAllocated()) {
          HRGN region = GdiCreateRectRgn(0, 0, 0, 0);
          const int kind = GetWindowRgn(AControl->WindowHandle(), region);
          if (kind == SIMPLEREGION || kind == COMPLEXREGION) {
            // A window region is measured from the window's corner, border included, so the
            // unshifted ARegionOrigin is used. Clip regions are in device units and ignore the
            // window origin, which is why this offset is carried separately.
            OffsetRgn(region, ARegionOrigin.X, ARegionOrigin.Y);
            ExtSelectClipRgn(dc, region, RGN_AND);
          }
          // ExtSelectClipRgn works on a copy, so the region can be deleted at once.
          GdiDeleteObject(region);
        }
        IntersectClipRect(dc, ARect.Left, ARect.Top, ARect.Right, ARect.Bottom);
        AControl->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dc));
        // The erase handler may already have freed the control, so it is checked before the second
        // message.
        if (alive) AControl->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
        if (!alive) {
          RestoreDC(dc, savedDC);
          return;
        }
        if (APaintChildren) {
          for (int i = 0; alive && i < AControl->ControlCount(); ++i) {
            TControl* child = AControl->Controls(i);
            // An excluded control ends the loop instead of being skipped: siblings after it in the
            // list are not painted either.
            if (AExcludedControls && AExcludedControls->IndexOf(child) >= 0) break;
            auto* winChild = dynamic_cast<TWinControl*>(child);
            if (!winChild || !winChild->Visible()) continue;
            const TPoint position{winChild->Left(), winChild->Top()};
            // A child gets its position in two forms: relative to this control for the drawing
            // origin, and added up from the top for its window region. Its border is drawn even if
            // the outermost call asked for none.
            cxPaintControlOnCanvas(winChild, ACanvas, position,
                                   TPoint{regionOrigin.X + position.X, regionOrigin.Y + position.Y},
                                   TRect(0, 0, winChild->Width(), winChild->Height()), true,
                                   AClipToWindowRegion, AExcludedControls, APaintChildren);
          }
          if (!alive) {
            RestoreDC(dc, savedDC);
            return;
          }
        }
      } catch (...) {
        if (alive) AControl->SetControlState(oldState);
        throw;
      }
      AControl->SetControlState(oldState);
    }
  } catch (...) {
    RestoreDC(dc, savedDC);
    throw;
  }
  RestoreDC(dc, savedDC);
}

void cxPaintParentControlsUnder(TControl* AControl, TcxCanvas* ACanvas, const TRect& ARect,
                                bool APaintChildren) {
  if (!AControl || !AControl->Parent()) return;
  const TPoint position{AControl->Left(), AControl->Top()};
  // ARect is in the control's coordinates and is moved into the parent's. For a control at (10,
  // 20), a rectangle (0, 0, 50, 30) becomes (10, 20, 60, 50), and the origin passed below is (-10,
  // -20), so the parent's point (10, 20) is painted at the control's (0, 0).
  const TRect r(ARect.Left + position.X, ARect.Top + position.Y, ARect.Right + position.X,
                ARect.Bottom + position.Y);
  TList* excluded = Make<TList>();
  try {
    // Excluding the control itself keeps it from being painted into its own background, which
    // could otherwise recurse.
    excluded->Add(AControl);
    cxPaintControlOnCanvas(AControl->Parent(), ACanvas,
                           TPoint{ARect.Left - r.Left, ARect.Top - r.Top},
                           TPoint{-position.X, -position.Y}, r, false, true, excluded,
                           APaintChildren);
  } catch (...) {
    TObject::Free(excluded);
    throw;
  }
  TObject::Free(excluded);
}

void cxDrawParentThemeBackground(TWinControl* AControl, TcxCanvas* ACanvas, const TRect& ARect) {
  if (!AControl || !ACanvas) return;
  TWinControl* parent = AControl->Parent();
  // The theme call needs a real window handle and the theme library. In the other cases, including
  // a double-buffered parent, the parent is painted directly, without its children.
  if (parent && !parent->DoubleBuffered() && dxUxLibraryLoaded() && AControl->HandleAllocated())
    dxUxDrawThemeParentBackground(AControl->WindowHandle(), ACanvas->Handle(), &ARect);
  else
    cxPaintParentControlsUnder(AControl, ACanvas, ARect, false);
}
