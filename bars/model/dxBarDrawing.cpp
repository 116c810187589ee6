/*
 * Paints the pieces that bars and their items are made of (frames, arrows, glyphs, tiled
 * backgrounds, size grips, close buttons) onto a device context the caller supplies. A glyph's
 * state is first turned into a draw mode, then drawn directly or through a rendering kept by the
 * item control. Loops over pixels or tiles are first cut to the clip box. Themed routines ask the
 * visual style and fall back to system sizes or colours. The screen depth and checker brush are
 * shared values that change only when their routines run. Saving a clip or shifting a window
 * origin must be followed by its restoring call.
 */
#include "bars/model/dxBarDrawing.h"

#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarRoutines.h"

#include "foundation/cxGeometry.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/dxOffice11.h"
#include "foundation/dxThemeManager.h"
#include "foundation/dxUxTheme.h"
#include "platform/gui/Controls.h"
#include "platform/gui/GdiAccounting.h"
#include "platform/gui/Graphics.h"

#include <algorithm>
#include <climits>
#include <utility>

// Assumed until dxBarRefreshScreenDepth has run. At 8 bits or fewer dxBarGlyphDrawMode stops
// choosing the dingy mode.
int dxBarScreenBitsPerPixel = 32;
bool dxBarDingyGlyphsOn = true;

void dxBarRefreshScreenDepth() {
  HDC dc = GetDC(nullptr);
  dxBarScreenBitsPerPixel = GetDeviceCaps(dc, BITSPIXEL);
  ReleaseDC(nullptr, dc);
}

HBRUSH dxBarCheckerBrush = nullptr;

void dxBarCreateCheckerBrush() {
  // A brush made during shutdown could outlive the deletion that belongs to it.
  if (dxBarModuleFinalizing()) return;
  // A 32-bit bitmap holds its pixels as 0x00RRGGBB.
  auto pixel = [](TColor AColor) {
    // A COLORREF keeps red in its low byte, the bitmap keeps blue there, so the two ends are
    // swapped: RGB(1, 2, 3) is 0x00030201 here and becomes 0x00010203.
    const COLORREF rgb = static_cast<COLORREF>(ColorToRGB(AColor));
    return static_cast<DWORD>((GetRValue(rgb) << 16) | (GetGValue(rgb) << 8) | GetBValue(rgb));
  };
  DWORD bits[8 * 8];
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) bits[y * 8 + x] = pixel(x % 2 == y % 2 ? clBtnFace : clBtnHighlight);
  HBITMAP pattern = GdiCreateBitmap(8, 8, 1, 32, bits);
  // Without resources the brush stays nil: pressed checked buttons draw plain.
  HBRUSH brush = pattern ? GdiCreatePatternBrush(pattern) : nullptr;
  // A pattern brush keeps its own copy of the bitmap, so the bitmap can go at once.
  if (pattern) GdiDeleteObject(pattern);
  // The old brush goes even when no new one could be made, so a failure leaves nil and not a
  // pattern in outdated colours.
  dxBarDeleteCheckerBrush();
  dxBarCheckerBrush = brush;
}

void dxBarDeleteCheckerBrush() {
  // The helper takes an HGDIOBJ by reference and zeroes only this local copy; the global has to be
  // cleared separately or it would keep a deleted handle.
  HGDIOBJ brush = dxBarCheckerBrush;
  dxBarDeleteGDIHandle(brush);
  dxBarCheckerBrush = nullptr;
}

// The tests run in order of precedence: disabled beats grey scale, and grey scale beats the flat
// look. For a flat painter with shadows, a selected glyph comes out shadowed, the same glyph with
// DrawDowned set comes out normal, and one neither selected nor downed is dingy if the flag and
// the screen depth allow it.
TcxImageDrawMode dxBarGlyphDrawMode(const TdxBarGlyphState& AState) {
  if (!AState.Enabled) return AState.FadesDisabledImages ? idmFaded : idmDisabled;
  if (AState.GrayScale) return idmGrayScale;
  if (!AState.FlatGlyphImage) return idmNormal;
  if (AState.Selected || AState.Downed || !dxBarDingyGlyphsOn || dxBarScreenBitsPerPixel <= 8)
    return AState.GlyphHasShadow && AState.Selected && !AState.DrawDowned ? idmShadowed : idmNormal;
  return idmDingy;
}

void dxBarDeleteGDIHandle(HGDIOBJ& AHandle) {
  if (AHandle) GdiDeleteObject(AHandle);
  AHandle = nullptr;
}

// SelectObject returns the object it displaces, and that one is deleted. The order matters,
// because GDI does not delete a pen or brush that is still selected into a DC.
void dxBarSelectBackAndDelete(HDC ADC, HGDIOBJ APrevious) { GdiDeleteObject(SelectObject(ADC, APrevious)); }

namespace {

// The caller owns the brush and must delete it. System colours such as clBtnFace are resolved
// here, so the brush does not follow a later change of colours.
HBRUSH NewSolidBrush(TColor AColor) {
  LOGBRUSH brush{BS_SOLID, static_cast<COLORREF>(ColorToRGB(AColor)), 0};
  return GdiCreateBrush(brush);
}

void FrameWith(HDC ADC, const TRect& R, TColor AColor) {
  HBRUSH brush = NewSolidBrush(AColor);
  const RECT r{R.Left, R.Top, R.Right, R.Bottom};
  FrameRect(ADC, &r, brush);
  GdiDeleteObject(brush);
}

// The part of R the DC's clip box lets show.
struct TVisiblePart {
  long long Left, Top, Right, Bottom;
};

// Either axis may come back with its start at or past its end, which means that nothing of R
// shows.
TVisiblePart VisiblePart(HDC ADC, const TRect& R) {
  TVisiblePart part{};
  dxBarVisibleSpan(ADC, R.Left, R.Right, false, part.Left, part.Right);
  dxBarVisibleSpan(ADC, R.Top, R.Bottom, true, part.Top, part.Bottom);
  return part;
}

}  // namespace

// The clip box is in logical coordinates, like the span. With a box from 0 to 100, the span 90 to
// 130 gives 90 to 100, while 200 to 300 gives 200 to 100: a start not below the end means nothing
// is visible, and callers must test or loop accordingly. If the box can't be read, the whole span
// is returned.
void dxBarVisibleSpan(HDC ADC, long long AFrom, long long ATo, bool AVertical, long long& AFirst, long long& AEnd) {
  AFirst = AFrom;
  AEnd = ATo;
  RECT clip{};
  if (GetClipBox(ADC, &clip) == ERROR) return;
  AFirst = std::max<long long>(AFrom, AVertical ? clip.top : clip.left);
  AEnd = std::min<long long>(ATo, AVertical ? clip.bottom : clip.right);
}

void dxBarFillPolygon(HDC ADC, const POINT* APoints, int ALastIndex, TColor AFillColor, TColor AOutlineColor) {
  // No other copy of the new brush and pen handles is kept: they live in the DC until
  // dxBarSelectBackAndDelete swaps the previous objects in and deletes them.
  HGDIOBJ previousBrush = SelectObject(ADC, NewSolidBrush(AFillColor));
  HGDIOBJ previousPen = SelectObject(ADC, GdiCreatePen(PS_SOLID, 1, ColorToRGB(AOutlineColor)));
  Polygon(ADC, APoints, ALastIndex + 1);
  dxBarSelectBackAndDelete(ADC, previousPen);
  dxBarSelectBackAndDelete(ADC, previousBrush);
}

void dxBarFrameRectHighlight(HDC ADC, const TRect& R) { FrameWith(ADC, R, clHighlight); }

void dxBarFrameRectDouble(HDC ADC, const TRect& R, int ASysColorIndex) {
  // GetSysColor already gives a plain RGB value, which the ColorToRGB in NewSolidBrush leaves as
  // it is.
  const TColor color = static_cast<TColor>(GetSysColor(ASysColorIndex));
  FrameWith(ADC, R, color);
  FrameWith(ADC, TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1), color);
}

void dxBarDoubleFocusRect(HDC ADC, const TRect& R) {
  const COLORREF color = GetSysColor(COLOR_BTNTEXT);
  // Only the two-pixel ring, and of it only what the clip box lets show: a
  // frame round a huge rectangle would otherwise visit pixels by the billion.
  const auto [left, top, right, bottom] = VisiblePart(ADC, R);
  auto dot = [ADC, color](long long x, long long y) {
    // Parity is taken from the coordinates themselves and not from the corner of R, so the dots
    // stay in step however much the clip box cuts off. The test also holds for negative sums,
    // whose remainder is 0 or -1.
    if ((x + y) % 2 == 0) SetPixel(ADC, static_cast<int>(x), static_cast<int>(y), color);
  };
  for (long long y = top; y < bottom; ++y) {
    // The top two and bottom two rows are dotted along their whole visible width; the rows between
    // get only the two columns at each side. The LL constants keep the sums in 64 bits when R lies
    // near the ends of the int range.
    if (y < R.Top + 2LL || y >= R.Bottom - 2LL) {
      for (long long x = left; x < right; ++x) dot(x, y);
      continue;
    }
    for (long long x : {static_cast<long long>(R.Left), R.Left + 1LL, R.Right - 2LL, R.Right - 1LL})
      if (x >= left && x < right) dot(x, y);  // a narrow frame meets a column twice: the same dot
  }
}

void dxBarHatchDisabledArea(HDC ADC, const TRect& R) { cxDrawHatchOverDC(ADC, R, clBlack, clBtnFace, 2, 20, 170); }

void dxBarSaveDCClip(HDC ADC, HRGN& ARegion, bool& AHadClip) {
  // GetClipRgn copies into a region that must already exist, hence the empty one. The caller holds
  // it until dxBarRestoreDCClip deletes it, so each save needs one restore.
  ARegion = GdiCreateRectRgn(0, 0, 0, 0);
  AHadClip = GetClipRgn(ADC, ARegion) == 1;
}

void dxBarRestoreDCClip(HDC ADC, HRGN& ARegion, bool AHadClip) {
  // Selecting a null region removes clipping altogether, which is the state to return to when
  // there was no clip. The DC takes a copy of the region, so ours is deleted afterwards in both
  // cases.
  SelectClipRgn(ADC, AHadClip ? ARegion : nullptr);
  GdiDeleteObject(ARegion);
  ARegion = nullptr;
}

void dxBarDrawArrowGlyph(HDC ADC, const TRect& R, bool ADownward, TColor AColor, bool AFlat, bool AEnabled,
                         bool ASelected, int ASize) {
  const int S = ASize;
  // A colour given by the caller is used whatever the state; only clDefault is resolved here, with
  // disabled taking precedence over selected.
  if (AColor == clDefault) {
    if (!AEnabled)
      AColor = clBtnShadow;
    else if (!ASelected)
      AColor = clBtnText;
    else
      AColor = dxIsButtonFaceWhite() ? clBtnFace : clHighlightText;
  }
  // The arrow is 2S - 1 across and S deep; a disabled one's embossed edge
  // lies a pixel beyond.
  TPoint origin;
  // Nothing at all is drawn when the helper reports no position for the arrow in R.
  if (!cxCenterSizeInRect(R, ADownward ? TSize(2 * S - 1, S) : TSize(S, 2 * S - 1), origin, 2)) return;
  const int X = origin.X, Y = origin.Y;
  POINT points[3];
  if (ADownward) {
    points[0] = {X, Y};
    points[1] = {X + 2 * S - 2, Y};
    points[2] = {X + S - 1, Y + S - 1};
  } else {
    points[0] = {X, Y};
    points[1] = {X, Y + 2 * S - 2};
    points[2] = {X + S - 1, Y + S - 1};
  }
  // Outline and fill share a colour, so the corner points belong to the shape. With S = 4 the
  // downward arrow runs from X to X + 6 in its top row and ends in the single pixel (X + 3, Y +
  // 3): 7 across and 4 deep.
  dxBarFillPolygon(ADC, points, 2, AColor, AColor);
  if (AEnabled || AFlat) return;
  // The embossed edge of a disabled arrow.
  HGDIOBJ previous = SelectObject(ADC, GdiCreatePen(PS_SOLID, 1, ColorToRGB(clBtnHighlight)));
  // LineTo leaves out its end point. With S = 4 the first downward line colours (X + 4, Y + 3), (X
  // + 5, Y + 2) and (X + 6, Y + 1), but not (X + 7, Y).
  auto line = [ADC](int x1, int y1, int x2, int y2) {
    MoveToEx(ADC, x1, y1, nullptr);
    LineTo(ADC, x2, y2);
  };
  if (ADownward) {
    line(X + S, Y + S - 1, X + 2 * S - 1, Y);
    line(X + S, Y + S, X + 2 * S, Y);
  } else {
    line(X + S - 1, Y + S, X, Y + 2 * S - 1);
    line(X + S, Y + S, X, Y + 2 * S);
  }
  dxBarSelectBackAndDelete(ADC, previous);
}

void dxBarDrawArrowInRect(HDC ADC, const TRect& R, int AOrientation, TColor AColor, bool AFlat, bool AEnabled,
                          bool ASelected, int ASize) {
  dxBarDrawArrowGlyph(ADC, R, AOrientation == 1, AColor, AFlat, AEnabled, ASelected, ASize);
}

int dxBarAutoSizedArrowSize(const TRect& R, int AOrientation) {
  // A downward arrow 20 wide has an extent of 12 and gets 11 / 2 = 5; at 21 the extent is 13 and
  // the size 6 + 1 = 7, whose 13 pixels fill it exactly. Extents that are tiny or negative end at
  // the minimum of 3.
  const int extent = AOrientation == 1 ? R.Right - R.Left - 8 : R.Bottom - R.Top - 6;
  const int size = (extent - 1) / 2 + (extent % 2 != 0 ? 1 : 0);
  return size < 3 ? 3 : size;
}

void dxBarDrawAutoSizedArrow(HDC ADC, const TRect& R, int AOrientation, TColor AColor, bool AFlat, bool AEnabled,
                             bool ASelected) {
  dxBarDrawArrowInRect(ADC, R, AOrientation, AColor, AFlat, AEnabled, ASelected, dxBarAutoSizedArrowSize(R, AOrientation));
}

// ---------------------------------------------------------------------------
// Glyphs
// ---------------------------------------------------------------------------

namespace {

// A control without a link, or a link without a manager, counts as not caching, so its glyph is
// drawn directly.
bool ManagerCachesGlyphs(TdxBarItemControlBase* AControl) {
  TdxBarItemLink* link = AControl->ItemLink();
  TdxBarManager* manager = link ? link->BarManager() : nullptr;
  return manager && manager->ImageOptions()->CacheGlyphs();
}

TColor TransparentColorOf(const TdxBarGlyphDrawArgs& AArgs) {
  return AArgs.Glyph && !AArgs.Glyph->Empty() ? clNone : AArgs.BkColor;
}

void DrawGlyph(HDC ADC, const TdxBarGlyphDrawArgs& AArgs, TcxImageDrawMode AMode) {
  cxDrawImageOnBackground(ADC, AArgs.GlyphRect, AArgs.FullRect, AArgs.Glyph, AArgs.Images, AArgs.ImageIndex, AMode,
                          AArgs.Smooth, AArgs.Brush, TransparentColorOf(AArgs), AArgs.UseLeftBottomPixelAsTransparent);
}

}  // namespace

void dxBarDrawItemGlyph(TdxBarItemControlBase* AControl, HDC ADC, const TdxBarGlyphDrawArgs& AArgs) {
  const TcxImageDrawMode mode = dxBarGlyphDrawMode(AArgs.State);
  // A shadow is drawn over the background it falls on: it is not kept.
  IdxBarGlyphCache* cache =
      AControl && mode != idmShadowed && ManagerCachesGlyphs(AControl) ? AControl->GlyphCache() : nullptr;
  // Reached for a null control, the shadowed mode, a manager that does not cache, or a control
  // that offers no cache.
  if (!cache) return DrawGlyph(ADC, AArgs, mode);
  // A rendering of another size (the glyph rectangle changed with the view)
  // would be drawn stretched: it is made again.
  TBitmap* rendering = cache->IsCached(mode, AArgs.Glyph, AArgs.Images) ? cache->CachedGlyph() : nullptr;
  if (!rendering || rendering->Width() != AArgs.GlyphRect.Width() || rendering->Height() != AArgs.GlyphRect.Height())
    cache->Cache(AArgs.GlyphRect, AArgs.Glyph, AArgs.Images, AArgs.ImageIndex, mode, AArgs.Smooth,
                 TransparentColorOf(AArgs), AArgs.UseLeftBottomPixelAsTransparent);
  // The rendering is finished: a custom image drawer must not draw it again.
  TFinally restoreHook{[hook = std::exchange(cxDrawImageHook, nullptr)] { cxDrawImageHook = hook; }};
  // The cache is asked again because the rendering may have just been made. Mode, smoothing and
  // transparent colour were already given to Cache, so this call passes the neutral values and
  // only places the result over the background.
  cxDrawImageOnBackground(ADC, AArgs.GlyphRect, AArgs.FullRect, cache->CachedGlyph(), nullptr, -1, idmNormal, false,
                          AArgs.Brush, clNone, AArgs.UseLeftBottomPixelAsTransparent);
}

void dxBarDrawGlyphNoCache(HDC ADC, const TdxBarGlyphDrawArgs& AArgs) { DrawGlyph(ADC, AArgs, dxBarGlyphDrawMode(AArgs.State)); }

void dxBarDrawStateBitmap(HDC ADC, const TRect& R, TBitmap* ABitmap, bool AState) {
  cxDrawImageOnBackground(ADC, R, R, ABitmap, nullptr, -1, AState ? idmNormal : idmDisabled, false, nullptr, clNone);
}

// ---------------------------------------------------------------------------
// Clipping and backgrounds
// ---------------------------------------------------------------------------

void dxBarClipToFrameBorder(TcxCanvas* ACanvas, const TRect& AFrame, const TRect& AContent) {
  TcxRegion* border = Make<TcxRegion>(AFrame);
  border->Combine(Make<TcxRegion>(AContent), roSubtract);
  ACanvas->SetClipRegion(border, roSet);
}

void dxBarUnionClipRect(HDC ADC, const TRect& R) {
  // This region serves only to ask whether a clip exists. Adding R to a DC without one would
  // instead narrow the drawing to R.
  HRGN clip = GdiCreateRectRgn(0, 0, 0, 0);
  // Without a clip region everything is drawn already.
  const bool hasClip = GetClipRgn(ADC, clip) == 1;
  GdiDeleteObject(clip);
  if (!hasClip) return;
  POINT corners[2] = {{R.Left, R.Top}, {R.Right, R.Bottom}};
  // Clip regions are kept in device units. With a window origin of (10, 0), for example, logical x
  // = 30 is device x = 20, and an unconverted rectangle would open the wrong area.
  LPtoDP(ADC, corners, 2);
  HRGN added = GdiCreateRectRgn(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
  ExtSelectClipRgn(ADC, added, RGN_OR);
  GdiDeleteObject(added);
}

void dxBarPaintBackgroundArea(HDC ADC, const TRect& ADest, const TRect& ASource, TBitmap* ABitmap, TColor AColor,
                              HBRUSH ABrush) {
  if (ABitmap && !ABitmap->Empty()) return dxBarTileBitmap(ADC, ADest, ASource, ABitmap);
  const RECT r{ADest.Left, ADest.Top, ADest.Right, ADest.Bottom};
  // A brush passed in stays the caller's; only the one made below from AColor is deleted here.
  if (ABrush) {
    FillRect(ADC, &r, ABrush);
    return;
  }
  HBRUSH brush = NewSolidBrush(AColor);
  FillRect(ADC, &r, brush);
  GdiDeleteObject(brush);
}

void dxBarTileBitmap(HDC ADC, const TRect& ADest, const TRect& ASource, TBitmap* ABitmap) {
  if (!ABitmap || ABitmap->Empty() || ASource.IsEmpty() || ADest.IsEmpty()) return;
  const long long width = ABitmap->Width(), height = ABitmap->Height();
  // Only the tiles that can show are copied: those over the destination
  // within the DC's clip box. A huge destination would otherwise take hours,
  // and positions near the ends of the int range are counted wide.
  const auto [left, top, right, bottom] = VisiblePart(ADC, ADest);
  if (left >= right || top >= bottom) return;
  // Destination point d shows source point d + shift.
  const long long shiftX = static_cast<long long>(ASource.Left) - ADest.Left;
  const long long shiftY = static_cast<long long>(ASource.Top) - ADest.Top;
  // Plain division rounds towards zero, which would miss a tile left of or above the origin: -5 /
  // 10 gives 0, but source point -5 lies in tile -1.
  auto floorDiv = [](long long A, long long B) { return A / B - (A % B != 0 && (A < 0) != (B < 0) ? 1 : 0); };
  const long long firstI = std::max(floorDiv(ASource.Left, width), floorDiv(left + shiftX, width));
  const long long firstJ = std::max(floorDiv(ASource.Top, height), floorDiv(top + shiftY, height));
  const long long endX = std::min<long long>(ASource.Right, right + shiftX);
  const long long endY = std::min<long long>(ASource.Bottom, bottom + shiftY);
  const int saved = SaveDC(ADC);
  TFinally restore{[ADC, saved] { RestoreDC(ADC, saved); }};
  // Tiles are copied whole, so this clip cuts those that stick out over the edges of ADest. The DC
  // state saved above brings the caller's clip back on leaving.
  IntersectClipRect(ADC, ADest.Left, ADest.Top, ADest.Right, ADest.Bottom);
  for (long long j = firstJ; j * height < endY; ++j)
    for (long long i = firstI; i * width < endX; ++i) {
      const long long x = i * width - shiftX, y = j * height - shiftY;
      // Device calls take int coordinates; a tile with an edge outside that range is left out,
      // since the casts below would wrap.
      if (x < INT_MIN || y < INT_MIN || x + width > INT_MAX || y + height > INT_MAX) continue;
      cxBlitBitmapToDC(ADC, ABitmap, TRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + width),
                                           static_cast<int>(y + height)));
    }
}

void dxBarShiftWindowOrgTo(TControl* AControl, TWinControl* AParent, HDC ADC, TPoint& AOffset, TPoint& APrevOrg,
                           TRect& R) {
  AOffset = TPoint(0, 0);
  auto* control = dynamic_cast<TWinControl*>(AControl);
  // A null or windowless control, or a missing parent, leaves the offset at zero; the calls below
  // then change nothing but still report the origin.
  if (control && AParent && control->HandleAllocated() && AParent->HandleAllocated()) {
    POINT origin{0, 0};
    MapWindowPoints(control->Handle(), AParent->Handle(), &origin, 1);
    AOffset = TPoint(origin.x, origin.y);
  }
  POINT previous{};
  // For a child at (30, 40) in its parent, logical point (30, 40) now falls on the child's
  // top-left pixel. R moves by the same amount and so covers the same pixels as before. APrevOrg
  // must reach dxBarRestoreWindowOrg, or later drawing in this DC stays shifted.
  OffsetWindowOrgEx(ADC, AOffset.X, AOffset.Y, &previous);
  APrevOrg = TPoint(previous.x, previous.y);
  R = TRect(R.Left + AOffset.X, R.Top + AOffset.Y, R.Right + AOffset.X, R.Bottom + AOffset.Y);
}

void dxBarRestoreWindowOrg(HDC ADC, const TPoint& APrevOrg) { SetWindowOrgEx(ADC, APrevOrg.X, APrevOrg.Y, nullptr); }

TColor dxBarNearestScreenColor(TColor AColor) {
  HDC dc = GetDC(nullptr);
  const COLORREF nearest = GetNearestColor(dc, static_cast<COLORREF>(ColorToRGB(AColor)));
  ReleaseDC(nullptr, dc);
  return static_cast<TColor>(nearest);
}

// ---------------------------------------------------------------------------
// Size grips and parts of the visual styles
// ---------------------------------------------------------------------------

namespace {

// Parts, states and properties of the visual styles.
constexpr int kToolbarPart = 0;
constexpr int kWindowSmallCloseButton = 19;
constexpr int kScrollBarSizeBox = 10;
constexpr int kSizeBoxRightAlign = 1;
constexpr int kEditText = 1;
constexpr int kEditDisabled = 4;
constexpr int kPropFillColor = 3802;
constexpr int kPropTextColor = 3803;

// A memory DC with a bitmap compatible with ADC selected; everything goes
// with the object.
class TMemoryDC {
 public:
  TMemoryDC(HDC ADC, int AWidth, int AHeight, bool AMonochrome = false) {
    FDC = GdiCreateCompatibleDC(ADC);
    // The colour bitmap is made to match ADC and not the new DC: a fresh memory DC holds a
    // one-pixel monochrome bitmap, and a bitmap compatible with it would be monochrome too.
    FBitmap = AMonochrome ? GdiCreateBitmap(AWidth, AHeight, 1, 1, nullptr) : GdiCreateCompatibleBitmap(ADC, AWidth, AHeight);
    if (!FDC || !FBitmap) {
      // The destructor does not run for an object whose constructor throws, so whichever of the
      // two handles was made is released here.
      Release();
      throw EOutOfResources(L"Out of system resources");
    }
    FPrevious = SelectObject(FDC, FBitmap);
  }
  ~TMemoryDC() { Release(); }
  // A copy would release the same handles twice.
  TMemoryDC(const TMemoryDC&) = delete;
  TMemoryDC& operator=(const TMemoryDC&) = delete;
  HDC DC() const { return FDC; }

 private:
  void Release() {
    // The bitmap has to leave the DC before it can be deleted, so the previous one is selected
    // back first.
    if (FDC && FPrevious) SelectObject(FDC, FPrevious);
    if (FBitmap) GdiDeleteObject(FBitmap);
    if (FDC) GdiDeleteDC(FDC);
  }
  HDC FDC = nullptr;
  HBITMAP FBitmap = nullptr;
  HGDIOBJ FPrevious = nullptr;
};

void FillWithButtonFace(HDC ADC, const TRect& R) {
  const RECT r{R.Left, R.Top, R.Right, R.Bottom};
  // FillRect accepts a system colour index plus one in place of a brush; there is no handle to
  // delete.
  FillRect(ADC, &r, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
}

// The classic size answers both when no theme is active and when the theme can't tell the size of
// the part.
TSize ThemedPartSize(TdxThemedObjectType AType, int APart, int AState, const TSize& AClassicSize) {
  TSize size;
  if (TdxTheme theme = dxAcquireThemeHandle(AType))
    if (SUCCEEDED(dxUxGetThemePartSize(theme, nullptr, APart, AState, TS_TRUE, size))) return size;
  return AClassicSize;
}

}  // namespace

void dxBarDrawTransparentSizeGrip(HDC ADC, const TRect& R) {
  const int width = R.Width(), height = R.Height();
  if (width <= 0 || height <= 0) return;
  // The three bitmaps combine as follows. Where the grip picture shows face colour, the mask is
  // white: result keeps the background, grip turns white, and the final AND leaves the background.
  // Where it shows the grip itself, the mask is black: result turns white, grip keeps its pixel,
  // and the AND leaves the grip.
  TMemoryDC grip(ADC, width, height), mask(ADC, width, height, true), result(ADC, width, height);
  RECT all{0, 0, width, height};
  DrawFrameControl(grip.DC(), &all, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
  // White in the mask where the grip shows button face.
  SetBkColor(grip.DC(), GetSysColor(COLOR_BTNFACE));
  BitBlt(mask.DC(), 0, 0, width, height, grip.DC(), 0, 0, SRCCOPY);
  // The background is read from ADC itself, so it must already be painted when this routine is
  // called.
  BitBlt(result.DC(), 0, 0, width, height, ADC, R.Left, R.Top, SRCCOPY);
  // The mask is spread as black (0) and white (1) over the colour bitmaps.
  for (HDC dc : {grip.DC(), result.DC()}) {
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
  }
  BitBlt(result.DC(), 0, 0, width, height, mask.DC(), 0, 0, MERGEPAINT);  // the grip's pixels white
  BitBlt(grip.DC(), 0, 0, width, height, mask.DC(), 0, 0, SRCPAINT);      // the face pixels white
  BitBlt(result.DC(), 0, 0, width, height, grip.DC(), 0, 0, SRCAND);
  BitBlt(ADC, R.Left, R.Top, width, height, result.DC(), 0, 0, SRCCOPY);
}

TSize dxBarThemedSizeGripSize() {
  const TSize size = ThemedPartSize(totScrollBar, kScrollBarSizeBox, kSizeBoxRightAlign,
                                    TSize(GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL)));
  return TSize(size.cx + 2, size.cy + 2);
}

void dxBarDrawThemedSizeGrip(HDC ADC, const TRect& R, int ACorner) {
  // With a style size of 17 by 17 this is 19 by 19. The area filled is then 20 by 19, and the
  // picture inside its 2-pixel margins 18 by 17.
  const TSize size = dxBarThemedSizeGripSize();
  const bool right = ACorner == 1 || ACorner == 3, bottom = ACorner == 2 || ACorner == 3;
  TRect r = R;
  if (right)
    r.Left = r.Right - size.cx - 1;
  else
    r.Right = r.Left + size.cx + 1;
  if (bottom)
    r.Top = r.Bottom - size.cy;
  else
    r.Bottom = r.Top + size.cy;
  FillWithButtonFace(ADC, r);
  TdxTheme theme = dxAcquireThemeHandle(totScrollBar);
  // The part's own picture is of the bottom-right corner; the inner sides
  // (away from the corner) keep a margin of 2 pixels.
  TRect part = r;
  if (right)
    part.Left += 2;
  else
    part.Right -= 2;
  if (bottom)
    part.Top += 2;
  else
    part.Bottom -= 2;
  const int width = part.Width(), height = part.Height();
  // Without a theme the corner has been filled with button face and no grip is drawn on it.
  if (!theme || width <= 0 || height <= 0) return;
  TMemoryDC picture(ADC, width, height);
  // The part is drawn over button face in the memory DC, so any transparent pixels in it match the
  // filled corner after the copy.
  FillWithButtonFace(picture.DC(), TRect(0, 0, width, height));
  dxUxDrawThemeBackground(theme, picture.DC(), kScrollBarSizeBox, kSizeBoxRightAlign, TRect(0, 0, width, height));
  // A negative extent mirrors: the copy then runs from the far edge back.
  StretchBlt(ADC, right ? part.Left : part.Right - 1, bottom ? part.Top : part.Bottom - 1, right ? width : -width,
             bottom ? height : -height, picture.DC(), 0, 0, width, height, SRCCOPY);
}

TSize dxBarThemedSmallCloseButtonSize() {
  return ThemedPartSize(totWindow, kWindowSmallCloseButton, 1,
                        TSize(GetSystemMetrics(SM_CXSMSIZE), GetSystemMetrics(SM_CYSMSIZE)));
}

void dxBarDrawThemedSmallCloseButton(HDC ADC, const TRect& R, bool AHot, int AKind, bool APressed) {
  // Pressed wins over hot when both are set.
  const int state = APressed ? 3 : AHot ? 2 : 1;
  const TSize size = dxBarThemedSmallCloseButtonSize();
  // The vertical centring offset also serves as the distance from the end of R: with R 20 high and
  // a button 13 high, it sits 3 pixels from the top and 3 from its end. A button at least as high
  // as R gets no offset.
  const int offset = size.cy < R.Height() ? (R.Height() - size.cy) / 2 : 0;
  TRect r = R;
  if (AKind == 1 || AKind == 3) {
    r.Left += offset;
    r.Right = r.Left + size.cx;
  } else {
    r.Right -= offset;
    r.Left = r.Right - size.cx;
  }
  r.Top += offset;
  r.Bottom = r.Top + size.cy;
  FillWithButtonFace(ADC, r);
  if (TdxTheme theme = dxAcquireThemeHandle(totWindow))
    dxUxDrawThemeBackground(theme, ADC, kWindowSmallCloseButton, state, r);
}

int dxBarEditControlThemeState(TdxBarItemControlBase* AEditControl) {
  TdxBarItem* item = AEditControl ? AEditControl->Item() : nullptr;
  // Without a control or an item the edit counts as normal.
  return item && !item->Enabled() ? kEditDisabled : 1;
}

TColor dxBarThemedEditFillColor(HANDLE ATheme, int AState) {
  COLORREF color = 0;
  // The style is asked only for the disabled state; any other state gets clWindow even with a
  // theme. The text colour below is asked for in every state.
  if (AState == kEditDisabled && ATheme &&
      SUCCEEDED(dxUxGetThemeColor(static_cast<HTHEME>(ATheme), kEditText, AState, kPropFillColor, color)))
    return static_cast<TColor>(color);
  return clWindow;
}

TColor dxBarThemedEditTextColor(HANDLE ATheme, int AState) {
  COLORREF color = 0;
  if (ATheme && SUCCEEDED(dxUxGetThemeColor(static_cast<HTHEME>(ATheme), kEditText, AState, kPropTextColor, color)))
    return static_cast<TColor>(color);
  return AState == kEditDisabled ? clGrayText : clWindowText;
}

TColor dxBarThemedToolbarFillColor() {
  COLORREF color = 0;
  // A missing theme and a failed query both fall through to button face.
  if (TdxTheme theme = dxAcquireThemeHandle(totToolBar))
    if (SUCCEEDED(dxUxGetThemeColor(theme, kToolbarPart, 0, kPropFillColor, color))) return static_cast<TColor>(color);
  return clBtnFace;
}
