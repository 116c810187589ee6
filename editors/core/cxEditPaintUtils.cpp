/*
 * Paints the simple shapes of editors (filled rectangles, frames, arrows, axis-aligned lines) and
 * holds small helpers that translate text flags and choose painters and colours. The shapes are
 * broken into rectangles that end in cxFillRectWithBrush, which drops empty ones, so the callers
 * can compute strips without testing each; only the pen branch of cxDrawAxisPolyline goes another
 * way. Brushes come from a cache shared by colour and are not deleted here. Between
 * cxEditPaintUtilsInitialize and cxEditPaintUtilsFinalize a notifier tells that cache about
 * changes of the system palette.
 */
#include "editors/core/cxEditPaintUtils.h"

#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxLookAndFeelPaintersFlat.h"
#include "foundation/cxLookAndFeelPaintersNative.h"
#include "foundation/cxLookAndFeelPaintersOffice11.h"
#include "foundation/cxLookAndFeelPaintersStandard.h"
#include "foundation/cxLookAndFeels.h"
#include "foundation/dxOffice11.h"
#include "foundation/dxThemeManager.h"
#include "platform/gui/GdiAccounting.h"

#include <algorithm>

// The canvas is ignored: the brush depends on the colour alone. It belongs to the shared cache, so
// a caller that deleted it would break later painting in the same colour.
HBRUSH cxGetCachedBrushForCanvas(TcxCanvas*, TColor AColor) { return cxGetCachedBrush(AColor); }
HBRUSH cxGetCachedBrushForPlatformCanvas(TCanvas*, TColor AColor) { return cxGetCachedBrush(AColor); }

namespace {

// Cached brushes hold RGB values: once the system colours change, a brush
// made for a system colour above 30 would paint the old colour.
// Primary, so that the cache is empty before any look-and-feel repaints.
class TEditBrushCachePaletteNotifier : public TcxSystemPaletteChangedNotifier {
 public:
  TEditBrushCachePaletteNotifier() : TcxSystemPaletteChangedNotifier(true) {}
  void FirePaletteChanged() override {
    // The cache may not exist, in which case there are no stale brushes to drop.
    if (TcxSolidBrushCache* cache = cxGetSolidBrushCache()) cache->HandlePaletteChange();
    // The inherited notification runs last, so whatever it sets off already finds the cache reset.
    TcxSystemPaletteChangedNotifier::FirePaletteChanged();
  }
};

// The one notifier, owned here; null before cxEditPaintUtilsInitialize and again after
// cxEditPaintUtilsFinalize.
TcxSystemPaletteChangedNotifier* gEditBrushPaletteNotifier = nullptr;

}  // namespace

// A repeated call keeps the existing notifier, so the cache is not told twice about one palette
// change.
void cxEditPaintUtilsInitialize() {
  if (!gEditBrushPaletteNotifier) gEditBrushPaletteNotifier = Make<TEditBrushCachePaletteNotifier>();
}

// Resets the pointer as well as freeing the object, so a later cxEditPaintUtilsInitialize makes a
// new notifier.
void cxEditPaintUtilsFinalize() { FreeAndNil(gEditBrushPaletteNotifier); }

void cxFillRectWithColor(TcxCanvas* ACanvas, const TRect& ARect, TColor AColor) {
  cxFillRectWithBrush(ACanvas->Handle(), ARect, cxGetCachedBrush(AColor));
}

void cxFillRectWithBrush(HDC ADC, const TRect& ARect, HBRUSH ABrush) {
  // The system fills an inverted rectangle as if its sides were swapped, so a
  // frame side or strip of a rectangle too small for it would paint over the
  // neighbours; an empty rectangle has nothing to fill.
  if (ARect.IsEmpty()) return;
  // FillRect leaves out the right and bottom edges, so a rectangle (0, 0, 3, 1) paints exactly
  // three pixels. The other functions here rely on this when they add 1 to a far side.
  const RECT r{ARect.Left, ARect.Top, ARect.Right, ARect.Bottom};
  FillRect(ADC, &r, ABrush);
}

// Fills the ring between the two rectangles as four strips that do not overlap. With outer (0, 0,
// 10, 10) and inner (2, 2, 8, 8) they are left (0, 0, 2, 10), top (2, 0, 8, 2), right (8, 0, 10,
// 10) and bottom (2, 8, 8, 10).
void cxFillRectExcept(TcxCanvas* ACanvas, const TRect& AOuter, const TRect& AInner, HBRUSH ABrush) {
  if (AOuter.IsEmpty() || AOuter == AInner) return;
  HDC dc = ACanvas->Handle();
  // Only the part of the inner rectangle that lies in the outer one is left
  // out: strips measured to an inner side outside the outer rectangle would
  // paint beyond it.
  const TRect inner(std::max(AInner.Left, AOuter.Left), std::max(AInner.Top, AOuter.Top),
                    std::min(AInner.Right, AOuter.Right), std::min(AInner.Bottom, AOuter.Bottom));
  // Without any overlap there is nothing to spare, so the whole outer rectangle is filled.
  if (inner.IsEmpty()) {
    cxFillRectWithBrush(dc, AOuter, ABrush);
    return;
  }
  // The left and right strips take the full height and with it the corners; top and bottom span
  // only the inner width. Where an inner side touches the outer one, the strip has no width or
  // height and is skipped by cxFillRectWithBrush.
  cxFillRectWithBrush(dc, TRect(AOuter.Left, AOuter.Top, inner.Left, AOuter.Bottom), ABrush);
  cxFillRectWithBrush(dc, TRect(inner.Left, AOuter.Top, inner.Right, inner.Top), ABrush);
  cxFillRectWithBrush(dc, TRect(inner.Right, AOuter.Top, AOuter.Right, AOuter.Bottom), ABrush);
  cxFillRectWithBrush(dc, TRect(inner.Left, inner.Bottom, inner.Right, AOuter.Bottom), ABrush);
}

// Builds the arrow from lines one pixel thick: rows for up and down, columns for left and right.
// AArrowSize is the number of lines from tip to base, and the base is 2 * AArrowSize - 1 pixels
// long, an odd number, so that the tip is one pixel on the centre line.
void cxPaintCenteredArrow(TcxCanvas* ACanvas, int AArrowSize, const TRect& AContentRect, TColor AColor,
                          bool AOffsetContent, bool AIsDoubleArrow, TcxArrowDirection ADirection) {
  // A button collapsed to nothing has no room for its arrow: centred on an
  // inverted rectangle it would land on the neighbours.
  if (AArrowSize <= 0 || AContentRect.IsEmpty()) return;
  const int count = AIsDoubleArrow ? 2 : 1;
  const bool vertical = ADirection == adUp || ADirection == adDown;
  // Size of the whole block to be centred. A single down arrow of size 4 takes 7 by 4 pixels, a
  // double one 7 by 8, as the second arrow follows the first without a gap.
  const int blockWidth = vertical ? 2 * AArrowSize - 1 : count * AArrowSize;
  const int blockHeight = vertical ? count * AArrowSize : 2 * AArrowSize - 1;
  // Integer division drops the odd pixel: a block 7 wide in a content 16 wide starts 4 pixels in,
  // leaving 4 on the left and 5 on the right.
  int left = AContentRect.Left + (AContentRect.Width() - blockWidth) / 2;
  int top = AContentRect.Top + (AContentRect.Height() - blockHeight) / 2;
  if (AOffsetContent) {
    ++left;
    ++top;
  }
  HDC dc = ACanvas->Handle();
  HBRUSH brush = cxGetCachedBrush(AColor);
  for (int n = 0; n < count; ++n) {
    // Steps run from top to bottom or from left to right, so up and left arrows begin at the tip
    // and grow, while down and right ones begin at the base and shrink. For size 3, adUp gives
    // half 0, 1, 2 and lines of 1, 3 and 5 pixels; adDown gives 5, 3 and 1.
    for (int step = 0; step < AArrowSize; ++step) {
      // `half`: how far the step reaches out from the centre line.
      const int half = (ADirection == adUp || ADirection == adLeft) ? step : AArrowSize - 1 - step;
      TRect r;
      if (vertical) {
        const int y = top + n * AArrowSize + step;
        // The centre line is at left + AArrowSize - 1, and the far side is exclusive, so the row
        // is 2 * half + 1 pixels wide.
        r = TRect(left + AArrowSize - 1 - half, y, left + AArrowSize + half, y + 1);
      } else {
        const int x = left + n * AArrowSize + step;
        r = TRect(x, top + AArrowSize - 1 - half, x + 1, top + AArrowSize + half);
      }
      cxFillRectWithBrush(dc, r, brush);
    }
  }
}

// Fits an arrow to about half the shorter side of the content. A 16 by 20 content gives s = 16, w
// = 7 and h = 4. The result keeps w = 2 * h - 1, the proportion cxPaintCenteredArrow draws, with h
// matching its AArrowSize; for left and right the two are swapped.
TSize cxCalcArrowSize(const TSize& AContentSize, TcxArrowDirection ADirection) {
  const int s = std::min(AContentSize.cx, AContentSize.cy);
  int w = (s - 1) / 2;
  // The base must be odd for a tip of one pixel: s = 10 gives 4, raised to 5, with h = 3. An s of
  // 0 or 1 still yields a 1 by 1 arrow.
  if (w % 2 == 0) ++w;
  const int h = w / 2 + 1;
  return (ADirection == adLeft || ADirection == adRight) ? TSize(h, w) : TSize(w, h);
}

// ABorders is a bit set: 1 left, 2 top, 4 right, 8 bottom. Each side drawn is also cut off ARect,
// so the caller gets back the area inside the frame: (0, 0, 10, 10) with all four bits comes back
// as (1, 1, 9, 9).
void cxDrawEditButtonFrameSides(TcxCanvas* ACanvas, TRect& ARect, int ABorders, TColor AColor) {
  HDC dc = ACanvas->Handle();
  HBRUSH brush = cxGetCachedBrush(AColor);
  if (ABorders & 1) {
    cxFillRectWithBrush(dc, TRect(ARect.Left, ARect.Top, ARect.Left + 1, ARect.Bottom), brush);
    ++ARect.Left;
  }
  if (ABorders & 4) {
    cxFillRectWithBrush(dc, TRect(ARect.Right - 1, ARect.Top, ARect.Right, ARect.Bottom), brush);
    --ARect.Right;
  }
  // Left and right have already been cut off here, so the top and bottom lines run between them
  // and no corner is painted twice. Drawing these first would hand the corners to the horizontal
  // lines.
  if (ABorders & 2) {
    cxFillRectWithBrush(dc, TRect(ARect.Left, ARect.Top, ARect.Right, ARect.Top + 1), brush);
    ++ARect.Top;
  }
  if (ABorders & 8) {
    cxFillRectWithBrush(dc, TRect(ARect.Left, ARect.Bottom - 1, ARect.Right, ARect.Bottom), brush);
    --ARect.Bottom;
  }
}

// ACount is the number of segments, not of points: APoints must hold ACount + 1 entries. With 0
// only the single point is painted.
void cxDrawAxisPolyline(TcxCanvas* ACanvas, const TPoint* APoints, int ACount, bool AUseBrush, TColor AColor) {
  if (ACount < 0 || !APoints) return;
  if (!AUseBrush) {
    ACanvas->Pen()->SetColor(AColor);
    ACanvas->Polyline(std::span<const TPoint>(APoints, static_cast<std::size_t>(ACount) + 1));
    // Polyline stops short of its end point, so the last pixel is set separately.
    ACanvas->PutPixel(APoints[ACount].X, APoints[ACount].Y, AColor);
    return;
  }
  HDC dc = ACanvas->Handle();
  HBRUSH brush = cxGetCachedBrush(AColor);
  // Each segment becomes the rectangle spanning both its ends: (2, 5) to (6, 5) fills (2, 5, 7,
  // 6), five pixels. Min and max allow either direction. Segments have to be horizontal or
  // vertical, since a slanted one would fill its whole bounding box.
  for (int i = 0; i < ACount; ++i) {
    const TPoint& a = APoints[i];
    const TPoint& b = APoints[i + 1];
    cxFillRectWithBrush(dc, TRect(std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X) + 1,
                                  std::max(a.Y, b.Y) + 1), brush);
  }
  // Already covered by the last segment when there is one; needed for ACount 0, where the loop
  // paints nothing.
  const TPoint& last = APoints[ACount];
  cxFillRectWithBrush(dc, TRect(last.X, last.Y, last.X + 1, last.Y + 1), brush);
}

namespace {
// One table serves both conversions, so a pair added here works in both directions. Flags without
// a pair are dropped by either function.
constexpr std::pair<int, int> kTextFlagPairs[] = {
    {cxTextOut::VCenter, DT_VCENTER},     {cxTextOut::Right, DT_RIGHT},        {cxTextOut::SingleLine, DT_SINGLELINE},
    {cxTextOut::WordBreak, DT_WORDBREAK}, {cxTextOut::CalcRect, DT_CALCRECT},  {cxTextOut::ExpandTabs, DT_EXPANDTABS},
};
}  // namespace

int cxConvertTextOutFlags(int AFlags) {
  int result = 0;
  for (const auto& [canvasFlag, drawTextFlag] : kTextFlagPairs)
    if (AFlags & canvasFlag) result |= drawTextFlag;
  return result;
}

// The reverse of cxConvertTextOutFlags for the flags in the table: DT_RIGHT | DT_SINGLELINE gives
// cxTextOut::Right | cxTextOut::SingleLine.
int cxMapDrawTextFlags(int AFlags) {
  int result = 0;
  for (const auto& [canvasFlag, drawTextFlag] : kTextFlagPairs)
    if (AFlags & drawTextFlag) result |= canvasFlag;
  return result;
}

// The native style takes precedence over AKind, but only while themes can be used; otherwise AKind
// decides as if ANativeStyle were false. A kind without a case of its own gets the ultra-flat
// painter.
TcxCustomLookAndFeelPainterClass cxLookAndFeelPainterClassFor(bool ANativeStyle, TcxLookAndFeelKind AKind) {
  if (ANativeStyle && dxAreThemesUsable()) return TcxWinXPLookAndFeelPainter::Instance();
  switch (AKind) {
    case lfFlat: return TcxFlatLookAndFeelPainter::Instance();
    case lfStandard: return TcxStandardLookAndFeelPainter::Instance();
    case lfOffice11: return TcxOffice11LookAndFeelPainter::Instance();
    default: return TcxUltraFlatLookAndFeelPainter::Instance();
  }
}

// The Office 11 colour is read from the palette at each call, so a caller that keeps the result
// would miss a later change of the palette.
TColor cxHighlightBorderColor(bool AOffice11) {
  return AOffice11 ? dxOffice11Palette.SelectedFrame : clHighlight;
}

// Asks the painter of the chosen look, so the colour agrees with the buttons that painter draws.
// It knows just two states: anything not pressed counts as hot.
TColor cxHotButtonColor(bool APressed, bool AOffice11) {
  TcxCustomLookAndFeelPainterClass painter =
      AOffice11 ? TcxOffice11LookAndFeelPainter::Instance() : TcxUltraFlatLookAndFeelPainter::Instance();
  return painter->ButtonColor(APressed ? cxbsPressed : cxbsHot);
}

// Accepts the ten ASCII digits whatever the locale; digits of other scripts and full-width ones
// are refused.
bool cxIsDigitChar(Char C) { return C >= L'0' && C <= L'9'; }

