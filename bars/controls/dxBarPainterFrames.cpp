// The plain look of the windows of the toolbar system rather than their
// items: floating frames and captions, marks and chevrons, status-bar grips,
// backgrounds, and the frame, separators, scroll buttons and expand mark of
// sub-menus.
#include "bars/controls/dxBarDockControl.h"
#include "bars/controls/dxBarPaintRoutines.h"
#include "bars/controls/dxBarPainter.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/controls/dxBarToolbarFrame.h"
#include "bars/model/dxBarDrawing.h"
#include "foundation/cxGeometry.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/dxOffice11.h"
#include "foundation/dxThemeManager.h"
#include "foundation/dxUxTheme.h"
#include "platform/gui/GdiAccounting.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

// clNone and clDefault both count as "no colour given", so a caller that passes either of them
// gets a brush instead of a solid fill.
bool IsRealColor(TColor AColor) { return AColor != clNone && AColor != clDefault; }

// A real colour wins over the brush, and a null brush gives way to ADefault. Callers that want
// their brush used must therefore pass clNone or clDefault as the colour. None of the brushes is
// released here.
void FillColorOrBrush(HDC DC, const TRect& R, HBRUSH ABrush, TColor AColor, HBRUSH ADefault) {
  if (IsRealColor(AColor))
    dxFillSolidRect(DC, R, AColor);
  else
    dxBarFillRect(DC, R, ABrush ? ABrush : ADefault);
}

// DrawEdge takes a pointer to a writable RECT, so it works on a local copy and the caller's
// rectangle stays as it was.
void EdgeRect(HDC DC, const TRect& R, UINT AEdge, UINT AFlags) {
  RECT r{R.Left, R.Top, R.Right, R.Bottom};
  DrawEdge(DC, &r, AEdge, AFlags);
}

// A filled triangle through three points, each point's pixel included.
void FillTriangle(HDC DC, const POINT (&APoints)[3], TColor AColor) { dxBarFillPolygon(DC, APoints, 2, AColor, AColor); }

// Polyline does not paint its last point, so callers pass an end point one step beyond the last
// pixel they want. The pen made here lives for this one call: the previous pen is kept so that it
// can go back into the DC before the new one is deleted.
void PolylineWith(HDC DC, COLORREF AColor, std::initializer_list<POINT> APoints) {
  HGDIOBJ old = SelectObject(DC, GdiCreatePen(PS_SOLID, 1, AColor));
  Polyline(DC, APoints.begin(), static_cast<int>(APoints.size()));
  dxBarSelectBackAndDelete(DC, old);
}

}  // namespace

// ---- metrics, colours and queries

TRect TdxBarPainter::BarBorderPaintSizes(TdxBarControl*, const TRect&) const {
  // The result holds four border widths, one per side, and not a position. BarDrawDockedBarBorder
  // uses it as insets.
  const int size = BarBorderSize();
  return TRect(size, size, size, size);
}

// The ring the border reserves is the bar's too: left unpainted, it would keep
// whatever the screen held there, such as the hatch shown while another
// manager customized.
void TdxBarPainter::BarDrawDockedBarBorder(TdxBarControl* ABarControl, HDC DC, const TRect& ARect,
                                           HBRUSH ABrush) const {
  if (!ABarControl || ARect.IsEmpty()) return;
  const TRect sizes = BarBorderPaintSizes(ABarControl, ARect);
  HRGN saved = nullptr;
  bool hadClip = false;
  dxBarSaveDCClip(DC, saved, hadClip);
  // With the interior cut out of the clip, filling the whole rectangle touches only the ring. For
  // sizes of 2 and an ARect of 0,0,100,30 the excluded part is 2,2,98,28. The old clip has to come
  // back afterwards, or the interior could not be painted through this DC.
  ExcludeClipRect(DC, ARect.Left + sizes.Left, ARect.Top + sizes.Top, ARect.Right - sizes.Right,
                  ARect.Bottom - sizes.Bottom);
  ABarControl->DrawBackgroundRect(DC, ARect, false, clNone, ABrush);
  dxBarRestoreDCClip(DC, saved, hadClip);
}

// A null bar or one without a manager gets the inactive colour.
TColor TdxBarPainter::FloatingCaptionBackColor(TdxBarControl* ABarControl) const {
  TdxBarManager* manager = ABarControl ? ABarControl->BarManager() : nullptr;
  return manager && manager->MainFormActive() ? clActiveCaption : clInactiveCaption;
}

bool TdxBarPainter::BarHasShadow(TCustomdxBarControl* ABarControl) const {
  // Floating toolbars and every menu window (which never docks) cast a shadow.
  return IsButtonControlArrowFlat() && ABarControl && ABarControl->DockingStyle() == dsNone;
}

// BarHasShadow also rejects a null bar, so it must stay ahead of the ParentBar call. The answer is
// true for a bar with no parent or with a docked parent, and false when the parent is itself
// undocked.
bool TdxBarPainter::BarLinkedOwnerHasShadow(TCustomdxBarControl* ABarControl) const {
  if (!BarHasShadow(ABarControl)) return false;
  TCustomdxBarControl* parent = ABarControl->ParentBar();
  return !parent || parent->DockingStyle() != dsNone;
}

// ---- floating frame and caption

TRect TdxBarPainter::CalcFloatingCaptionRect(const TRect& AWindowRect) const {
  // The result is in the same coordinates as AWindowRect. With borders of 3 and a caption size of
  // 15, a window of 0,0,100,60 gives 3,3,97,18.
  const int top = AWindowRect.Top + BorderSizeY();
  return TRect(AWindowRect.Left + BorderSizeX(), top, AWindowRect.Right - BorderSizeX(), top + BarCaptionSize());
}

void TdxBarPainter::BarCaptionFillBackground(TdxBarControl*, HDC DC, const TRect& R, HBRUSH ABrush) const {
  dxBarFillRect(DC, R, ABrush);
}

// The outer max keeps the rectangle from turning inside out. If the caption starts at 10 and the
// mark at 5, Right becomes 10, the rectangle is empty and BarDrawFloatingBarCaption skips the
// text. The text position, passed by reference, is left alone here.
void TdxBarPainter::ShiftFloatingCaption(TdxBarControl* ABarControl, TRect& ACaption, int&) const {
  // The text ends where the mark starts; it never runs under the mark.
  ACaption.Right = std::max(ACaption.Left, std::min(ACaption.Right, ABarControl->GetMarkWindowRect().Left));
}

void TdxBarPainter::BarDrawFloatingBarCaption(TdxBarControl* ABarControl, HDC DC, const TRect& ACaptionRect,
                                              const TRect&, HBRUSH ABrush) const {
  // The single row just below the caption gets the brush; the caption's own fill does not reach
  // it.
  dxBarFillRect(DC, TRect(ACaptionRect.Left, ACaptionRect.Bottom, ACaptionRect.Right, ACaptionRect.Bottom + 1),
                ABrush);
  // Only a transparent caption needs this fill. Otherwise the opaque text output below paints the
  // background together with the text.
  if (BarCaptionTransparent()) BarCaptionFillBackground(ABarControl, DC, ACaptionRect, ABrush);
  TRect R = ACaptionRect;
  if (ABarControl->ShowsCloseButton()) {
    // The text gives up a square of the caption's height for the close button, and the max stops a
    // very narrow caption from getting a negative width.
    R.Right = std::max(R.Left, R.Right - BarCaptionSize());
    BarDrawCloseButton(ABarControl, DC, ABarControl->GetCloseButtonWindowRect());
  }
  int textLeft = R.Left + 2;
  const bool hasMark = ABarControl->HasMark();
  if (hasMark) ShiftFloatingCaption(ABarControl, R, textLeft);
  if (!R.IsEmpty()) {
    // A font handed back through ownFont belongs to this method and is deleted at the end, after
    // the old font has been selected again. If it stays null there is nothing to delete.
    HFONT ownFont = nullptr;
    HGDIOBJ oldFont = SelectObject(DC, dxBarFloatingCaptionFont(ABarControl, ownFont));
    const String caption = ABarControl->Bar() ? ABarControl->Bar()->Caption() : String();
    SIZE extent{};
    // The height comes from a fixed sample and not from the caption, so the text line does not
    // shift with the letters in it and an empty caption can be measured too. The font must already
    // be selected.
    GetTextExtentPoint32W(DC, L"Wg", 2, &extent);
    const COLORREF textColor = SetTextColor(DC, static_cast<COLORREF>(ColorToRGB(FloatingCaptionTextColor(ABarControl))));
    const COLORREF bkColor = SetBkColor(DC, static_cast<COLORREF>(ColorToRGB(FloatingCaptionBackColor(ABarControl))));
    const int oldMode = SetBkMode(DC, BarCaptionTransparent() ? TRANSPARENT : OPAQUE);
    const RECT clip{R.Left, R.Top, R.Right, R.Bottom};
    TPoint origin;
    // The size has no width because only the vertical position is used; horizontally the text
    // starts at textLeft. In the opaque case the clip rectangle is also the area filled with the
    // background colour, even where the caption is shorter.
    if (cxCenterSizeInRect(R, TSize(0, extent.cy), origin))
      ExtTextOutW(DC, textLeft, origin.Y, ETO_CLIPPED | (BarCaptionTransparent() ? 0u : ETO_OPAQUE), &clip,
                  caption.c_str(), static_cast<UINT>(caption.size()), nullptr);
    SetBkMode(DC, oldMode);
    SetBkColor(DC, bkColor);
    SetTextColor(DC, textColor);
    SelectObject(DC, oldFont);
    if (ownFont) GdiDeleteObject(ownFont);
  }
  // The mark comes after the text, and its rectangle is in window coordinates like the rest of the
  // caption.
  if (hasMark) BarDrawMark(ABarControl, DC, ABarControl->GetMarkWindowRect());
}

// States 1 and 2 get an outline with a selection brush inside it, and any other state is plain
// caption colour. The inner fill is one pixel smaller on each side so that it does not cover the
// outline.
void TdxBarPainter::BarDrawCaptionElement(TdxBarControl* ABarControl, HDC DC, const TRect& R, int AState) const {
  if (AState != 1 && AState != 2) {
    dxFillSolidRect(DC, R, FloatingCaptionBackColor(ABarControl));
    return;
  }
  OutlineSelection(DC, R);
  dxBarFillRect(DC, dxBarShrunkRect(R, 1, 1), AState == 1 ? BarToolbarSelBrush(BarManagerOf(ABarControl))
                                                             : BarToolbarDownedSelBrush(BarManagerOf(ABarControl)));
}

// ---- marks

TRect TdxBarPainter::BarMarkItemRect(TdxBarControl* ABarControl) const {
  // A docked bar has its mark at the far end of the client area: the bottom strip when docked left
  // or right, the right strip when docked top or bottom. A floating bar has it in the caption, so
  // MarkSize plays no part there.
  const int size = ABarControl->MarkSize();
  switch (ABarControl->DockingStyle()) {
    case dsLeft:
    case dsRight: {
      TRect R = ABarControl->ClientRect();
      R.Top = R.Bottom - size;
      return R;
    }
    case dsTop:
    case dsBottom: {
      TRect R = ABarControl->ClientRect();
      R.Left = R.Right - size;
      return R;
    }
    default: {
      const TRect caption = ABarControl->GetCaptionRect();
      TRect R = caption;
      // The mark is as wide as the caption is high and moves left to make room for the close
      // button. With a caption of 3,3,103,18 it spans 88 to 103; a close button 12 wide shifts it
      // by 13, to 75 to 90.
      R.Left = R.Right - caption.Height();
      if (ABarControl->ShowsCloseButton()) {
        const int shift = BarCloseButtonSize().cx + 1;
        R.Left -= shift;
        R.Right -= shift;
      }
      // In a narrow caption the shift can push the mark past the left end. With a caption from 0
      // to 20, a height of 15 and a shift of 13, the span of -8 to 7 is cut to 0 to 7. The second
      // clamp keeps the width from going negative.
      R.Left = std::max(R.Left, caption.Left);
      R.Right = std::max(R.Right, R.Left);
      return R;
    }
  }
}

void TdxBarPainter::BarMarkRectInvalidate(TdxBarControl* ABarControl) const {
  if (!ABarControl->HandleAllocated()) return;
  HWND wnd = ABarControl->WindowHandle();
  // A docked mark lies in the client area, so it can wait for the next paint message, and no
  // background erase is requested for it.
  if (ABarControl->DockingStyle() != dsNone) {
    const TRect R = BarMarkRect(ABarControl);
    const RECT r{R.Left, R.Top, R.Right, R.Bottom};
    InvalidateRect(wnd, &r, FALSE);
    return;
  }
  // A floating mark lies in the caption, outside the client area that InvalidateRect works on. It
  // is therefore drawn at once through a window DC, whose origin matches the window coordinates of
  // GetMarkWindowRect.
  if (HDC DC = GetWindowDC(wnd)) {
    BarDrawMark(ABarControl, DC, ABarControl->GetMarkWindowRect());
    ReleaseDC(wnd, DC);
  }
}

void TdxBarPainter::PaintMarkArrow(TdxBarControl* ABarControl, HDC DC, const TRect& R) const {
  // A 7 by 4 cell; its top is rounded up rather than toward zero, one row
  // lower than the centring gives for a positive odd sum.
  TPoint origin;
  if (!cxCenterSizeInRect(R, TSize(7, 4), origin, 1)) return;
  const int x = origin.X;
  // The XOR of the lowest bits tells whether Top + Bottom is odd without adding them as ints, and
  // the sum itself is taken in 64 bits. For 0 and 15 the centring gives (15 - 4) / 2 = 5, and the
  // correction makes it 6.
  const int y = origin.Y + (((R.Top ^ R.Bottom) & 1) != 0 && Int64(R.Top) + R.Bottom - 4 > 0 ? 1 : 0);
  // The rows are 7, 5, 3 and 1 pixels wide, from the flat top down to the tip.
  const POINT points[3] = {{x, y}, {x + 6, y}, {x + 3, y + 3}};
  FillTriangle(DC, points, MarkGlyphColor(ABarControl, ABarControl->MarkState()));
}

void TdxBarPainter::BarDrawMark(TdxBarControl* ABarControl, HDC DC, const TRect& R) const {
  PaintMarkArrow(ABarControl, DC, R);
}

void TdxBarPainter::BarDrawMarks(TdxBarControl* ABarControl, TcxCanvas* ACanvas, const TRect& R,
                                 HBRUSH ABrush) const {
  // While the mark fades, the fade's frame stands for its frame and background.
  if (!ABarControl->DrawMarkFadeFrame(ACanvas->Handle(), R)) PaintBarWindowFrame(ABarControl, ACanvas->Handle(), R, ABrush);
  // The elements go on last in both cases, since either frame would otherwise cover them.
  BarDrawMarkElements(ABarControl, ACanvas->Handle(), R);
}

void TdxBarPainter::BarDrawMarkElements(TdxBarControl* ABarControl, HDC DC, const TRect& R) const {
  // Only top and bottom docking count as horizontal. A floating bar shares the layout of one
  // docked left or right, and PaintChevron makes the same test, so the two must stay in step.
  const bool horizontal = !ABarControl->IsDockedLeftOrRight() && ABarControl->DockingStyle() != dsNone;
  if (BarAllowQuickCustomizing()) {
    const TColor color = static_cast<TColor>(GetSysColor(MarkElementSysColor(ABarControl)));
    if (horizontal) {
      const int x = R.Left + 3;
      const int y = R.Bottom - 7 + (BarHeightIsCompact(ABarControl, ABarControl->ClientRect()) ? 1 : 0);
      // This triangle points down, 5 pixels wide and 3 high, near the bottom left of the mark. The
      // other layout turns it to point left and places it near the top.
      const POINT points[3] = {{x, y}, {x + 4, y}, {x + 2, y + 2}};
      FillTriangle(DC, points, color);
    } else {
      const int x = R.Left + 5, y = R.Top + 3;
      const POINT points[3] = {{x, y}, {x, y + 4}, {x - 2, y + 2}};
      FillTriangle(DC, points, color);
    }
  }
  if (!ABarControl->Truncated()) return;
  // Two chevrons are drawn 4 pixels apart. In the vertical layout the anchor is the right edge of
  // the mark, because PaintChevron measures back from it.
  for (int offset : {2, 6})
    PaintChevron(ABarControl, DC,
                 horizontal ? TPoint(R.Left + offset, R.Top) : TPoint(R.Right, R.Top + offset));
}

void TdxBarPainter::PaintChevron(TdxBarControl* ABarControl, HDC DC, const TPoint& APos) const {
  const COLORREF color = GetSysColor(COLOR_BTNTEXT);
  if (!ABarControl->IsDockedLeftOrRight() && ABarControl->DockingStyle() != dsNone) {
    const int x = APos.X;
    const int y0 = APos.Y + 4 - (BarHeightIsCompact(ABarControl, ABarControl->ClientRect()) ? 1 : 0);
    // Each stroke runs from x, y0 through x + 2, y0 + 2 back to x, y0 + 4; the given end at x - 1,
    // y0 + 5 is not painted. The second pass, one pixel to the right, makes the chevron two pixels
    // thick.
    for (int dx : {0, 1}) PolylineWith(DC, color, {{x + dx, y0}, {x + dx + 2, y0 + 2}, {x + dx - 1, y0 + 5}});
  } else {
    const int w = APos.X, p = APos.Y;
    // The same shape turned to point down: the stroke runs from w - 8 to its tip at w - 6 and back
    // up to w - 4. The second pass is one row lower.
    for (int dy : {0, 1}) PolylineWith(DC, color, {{w - 8, p + dy}, {w - 6, p + dy + 2}, {w - 3, p + dy - 1}});
  }
}

// ---- status bars

void TdxBarPainter::BarDrawStatusBarBorder(TdxBarControl* ABarControl, HDC DC, const TRect& R,
                                           HBRUSH ABrush) const {
  // Only the top side is painted, as a strip across the full width of R.
  ABarControl->DrawBackgroundRect(DC, TRect(R.Left, R.Top, R.Right, R.Top + StatusBarTopBorderSize()), false,
                                  clNone, ABrush);
}

void TdxBarPainter::BarDrawStatusBarGrip(TdxBarControl* ABarControl, HDC DC, const TRect& R, HBRUSH ABrush) const {
  const TRect offsets = StatusBarBorderOffsets();
  const TRect inner(R.Left + offsets.Left, R.Top + offsets.Top, R.Right - offsets.Right, R.Bottom - offsets.Bottom);
  const TSize grip = StatusBarGripSize(ABarControl->BarManager());
  // The background covers the full inner height, while the grip takes only the bottom corner. With
  // an inner right and bottom of 200 and 22 and a grip of 16 by 16, the grip lands on 184,6,200,22
  // and the rows above it still get their background.
  ABarControl->DrawBackgroundRect(DC, TRect(inner.Right - grip.cx, inner.Top, inner.Right, inner.Bottom), false,
                                  clNone, ABrush);
  PaintSizeGrip(ABarControl, DC, TRect(inner.Right - grip.cx, inner.Bottom - grip.cy, inner.Right, inner.Bottom));
}

void TdxBarPainter::PaintSizeGrip(TdxBarControl*, HDC DC, const TRect& R) const {
  // The theme handle is asked for only when themes are available, and a failed theme draw falls
  // through to the classic grip.
  if (IsNativeBackground() && dxBarThemeAvailable() &&
      SUCCEEDED(dxUxDrawThemeBackground(dxAcquireThemeHandle(totStatus), DC, dxBarStatusGripperPart, 0, R)))
    return;
  // The classic grip, over what is there.
  dxBarDrawTransparentSizeGrip(DC, R);
}

// ---- backgrounds

void TdxBarPainter::StatusBarFillBackground(TdxBarControl* ABarControl, HDC DC, const TRect& ADestR, const TRect& ASourceR,
                                            const TRect& AWholeR, HBRUSH ABrush, TColor AColor) const {
  if (IsNativeBackground() && dxBarThemeAvailable()) {
    // The whole window's status bar background, of which ADestR shows its part.
    const int state = SaveDC(DC);
    IntersectClipRect(DC, ADestR.Left, ADestR.Top, ADestR.Right, ADestR.Bottom);
    // The shift puts the window's source point on the destination point. If the source starts at
    // 40 and the destination at 0, the whole rectangle moves left by 40, and the clip set above
    // shows just the wanted part of it.
    const TRect whole = cxShiftRect(AWholeR, ADestR.Left - ASourceR.Left, ADestR.Top - ASourceR.Top);
    const HRESULT result = dxUxDrawThemeBackground(dxAcquireThemeHandle(totStatus), DC, 0, 0, whole);
    // The DC is restored before the result is looked at, so the plain fill below runs without the
    // extra clip if the theme draw failed.
    RestoreDC(DC, state);
    if (SUCCEEDED(result)) return;
  }
  FillColorOrBrush(DC, ADestR, ABrush, AColor, BarToolbarBrush(BarManagerOf(ABarControl)));
}

void TdxBarPainter::BarFillParentBackground(TCustomdxBarControl* ABarControl, HDC DC, const TRect& ADestR,
                                            const TRect& ASourceR, HBRUSH ABrush, TColor AColor) const {
  TdxDockControl* dock = ABarControl ? ABarControl->DockControl() : nullptr;
  // Without a dock nothing is painted at all, not even with the brush or colour passed in.
  if (!dock) return;
  // A docked toolbar continues the dock's background: the source, in the
  // window's coordinates, names the same place in the dock's client coordinates.
  const int dx = ABarControl->Left(), dy = ABarControl->Top();
  // A bar at Left 50 with a source starting at 10 asks the dock for its background from 60 on.
  // ADestR is passed on unchanged, because it belongs to the DC being painted.
  const TRect source(ASourceR.Left + dx, ASourceR.Top + dy, ASourceR.Right + dx, ASourceR.Bottom + dy);
  dock->FillBackground(DC, ADestR, source, ABrush, AColor);
}

void TdxBarPainter::BarDrawDockedBackground(TCustomdxBarControl* ABarControl, HDC DC, const TRect& ADestR,
                                            const TRect& ASourceR, HBRUSH ABrush, TColor AColor) const {
  BarFillParentBackground(ABarControl, DC, ADestR, ASourceR, ABrush, AColor);
}

void TdxBarPainter::BarDrawFloatingBackground(TCustomdxBarControl* ABarControl, HDC DC, const TRect& ADestR,
                                              const TRect& ASourceR, HBRUSH ABrush, TColor AColor) const {
  // A background bitmap takes precedence over both the colour and the brush. ASourceR matters only
  // for the tiling.
  if (TBitmap* bitmap = ManagerBarBackgroundBitmap(ABarControl))
    dxBarTileBitmap(DC, ADestR, ASourceR, bitmap);
  else
    FillColorOrBrush(DC, ADestR, ABrush, AColor, BarToolbarBrush(BarManagerOf(ABarControl)));
}

void TdxBarPainter::BarDrawOwnerLink(TCustomdxBarControl* ABarControl, HDC DC, const TRect& ALinkR) const {
  dxBarFillRect(DC, ALinkR, BarControlOwnerBrush(BarManagerOf(ABarControl)));
}

// ---- sub-menus

TRect TdxBarPainter::SubMenuControlContentRectOffset(const TdxBarSubMenuFrame&) const {
  const int size = SubMenuControlClientBorderSize();
  return TRect(size, size, size, size);
}

TRect TdxBarPainter::SubMenuControlOffsetDetachCaptionRect(const TRect& R) const { return dxBarShrunkRect(R, 3, 3); }

int TdxBarPainter::SubMenuControlGetControlContentIndent(const TdxBarSubMenuFrame& AMenu) const {
  // The sum goes through CorrectButtonControlDefaultHeight by reference, so a horizontal distance
  // gets the correction that otherwise serves heights.
  int indent = AMenu.BandWidth + AMenu.IconAreaSize;
  CorrectButtonControlDefaultHeight(indent);
  return indent;
}

HBRUSH TdxBarPainter::SubMenuControlToolbarItemsBrush() const { return dxBarSysBrush(COLOR_BTNFACE); }

void TdxBarPainter::SubMenuControlCalcDrawingConsts(TcxCanvas* ACanvas, int ATextSize, int& AArrowWidth,
                                                    int& AMarkSize) const {
  AArrowWidth = SubMenuControlArrowWidth(ATextSize);
  AMarkSize = ACanvas->TextHeight(L"0") + 1;
  const int arrow = SubMenuControlMarkArrowSize(AMarkSize);
  // The arrow size is derived from the mark size first, and an odd arrow then sets the mark size
  // anew: an arrow of 5 gives 2 * 5 + 4 = 14. With an even arrow the text height plus one stands.
  // The text height depends on the font the canvas holds at the time.
  if (arrow % 2 != 0) AMarkSize = 2 * arrow + 4;
}

TRect TdxBarPainter::SubMenuControlBeginGroupRect(const TdxBarSubMenuFrame&, const TdxBarSubMenuItemFrame& AItem,
                                                  const TRect& AItemRect) const {
  // The separator strip lies above the item, not inside it. For an item starting at 40 and a strip
  // 9 high it spans 31 to 40; where the item opens a non-recent group, one row stays free and the
  // span is 30 to 39.
  const int bottom = AItemRect.Top - (AItem.NonRecent && AItem.ChangeRecentGroup ? 1 : 0);
  return TRect(AItemRect.Left, bottom - SubMenuControlBeginGroupSize(), AItemRect.Right, bottom);
}

void TdxBarPainter::SubMenuControlDrawBorder(const TdxBarSubMenuFrame& AMenu, HDC DC, const TRect& R) const {
  dxBarFillRect(DC, TRect(R.Left, R.Top, R.Right, R.Top + 1), dxBarSysBrush(COLOR_BTNFACE));
  dxBarFillRect(DC, TRect(R.Left, R.Top, R.Left + 1, R.Bottom), dxBarSysBrush(COLOR_BTNFACE));
  EdgeRect(DC, R, BDR_RAISEDOUTER, BF_RIGHT | BF_BOTTOM);
  // The rest belongs to detachable menus: a raised edge one pixel inside R, then the frame of the
  // caption area two pixels inside, and last the caption itself.
  if (!AMenu.Detachable) return;
  const TRect inner = dxBarShrunkRect(R, 1, 1);
  EdgeRect(DC, inner, BDR_RAISEDINNER, BF_LEFT | BF_TOP | BF_RIGHT);
  const TRect area = dxBarShrunkRect(inner, 1, 1);
  dxBarFrameRect(DC, TRect(area.Left, area.Top, area.Right, area.Top + SubMenuControlDetachCaptionAreaSize(AMenu) - 1),
                 dxBarSysBrush(COLOR_BTNFACE));
  SubMenuControlDrawDetachCaption(AMenu, DC, AMenu.DetachCaptionRect);
}

void TdxBarPainter::SubMenuControlDrawClientBorder(const TdxBarSubMenuFrame& AMenu, HDC DC, const TRect& R,
                                                   HBRUSH ABrush) const {
  TRect rect = R;
  // A detachable menu has its client border start two rows above R. With R.Top at 20 the edge is
  // on row 18 and the brush frame on row 19, so the DC's clip must let both rows through.
  if (AMenu.Detachable) rect.Top -= 2;
  EdgeRect(DC, rect, BDR_RAISEDINNER, BF_RECT);
  dxBarFrameRect(DC, dxBarShrunkRect(rect, 1, 1), ABrush);
}

void TdxBarPainter::SubMenuControlDrawDetachCaption(const TdxBarSubMenuFrame& AMenu, HDC DC, const TRect& R) const {
  dxBarFillRect(DC, R, dxBarSysBrush(AMenu.DetachCaptionSelected ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
}

void TdxBarPainter::SubMenuControlDrawBackground(const TdxBarSubMenuFrame& AMenu, TcxCanvas* ACanvas, const TRect& R,
                                                 HBRUSH ABrush, TColor AColor) const {
  // A bitmap that exists but is empty counts as none. When one is used, the brush and the colour
  // are ignored.
  if (AMenu.BackgroundBitmap && !AMenu.BackgroundBitmap->Empty())
    ACanvas->FillRect(R, AMenu.BackgroundBitmap);
  else
    FillColorOrBrush(ACanvas->Handle(), R, ABrush, AColor, BarToolbarBrush(BarManagerOf(AMenu.Control)));
}

void TdxBarPainter::SubMenuControlPrepareBkBrush(const TdxBarSubMenuFrame&, HBRUSH& ABrush) const {
  // Without hot tracking the caller's brush is left as it came in.
  if (BarAllowHotTrack()) ABrush = SubMenuControlToolbarItemsBrush();
}

void TdxBarPainter::SubMenuControlDrawBeginGroup(const TdxBarSubMenuFrame& AMenu, const TdxBarSubMenuItemFrame& AItem,
                                                 TcxCanvas* ACanvas, const TRect& R) const {
  // There are three cases. A recent item gets the menu brush, the item that opens a non-recent
  // group gets the toolbar brush, and a later non-recent item gets the menu brush as a plain fill
  // that bypasses the control's own background.
  const bool startsNonRecent = AItem.NonRecent && AItem.ChangeRecentGroup;
  const bool opaque = AItem.NonRecent && !AItem.ChangeRecentGroup;
  TRect strip = R;
  if (opaque) {
    // The plain fill reaches two pixels further right, and one further left when the menu has no
    // band. Only the fill is widened; the separator is still measured from R.
    strip.Right += 2;
    if (AMenu.BandWidth == 0) --strip.Left;
  }
  SubMenuFillBackground(AMenu, ACanvas->Handle(), strip, startsNonRecent ? AMenu.ToolbarBrush : AMenu.BkBrush, opaque);
  // SubMenuControlDrawSeparator draws along the top edge of what it is given, so the inset of 4
  // decides how far down the strip the line sits.
  SubMenuControlDrawSeparator(ACanvas, dxBarShrunkRect(R, SubMenuBeginGroupIndent(), 4));
}

void TdxBarPainter::SubMenuControlDrawSeparator(TcxCanvas* ACanvas, const TRect& R) const {
  EdgeRect(ACanvas->Handle(), R, EDGE_ETCHED, BF_TOP);
}

// A frame without a control falls back to the plain brush fill, so callers need not check Control
// themselves.
void TdxBarPainter::SubMenuFillBackground(const TdxBarSubMenuFrame& AMenu, HDC DC, const TRect& R, HBRUSH ABrush,
                                          bool AOpaque) {
  if (R.IsEmpty()) return;
  if (!AOpaque && AMenu.Control)
    AMenu.Control->DrawBackgroundRect(DC, R, true, clNone, ABrush);
  else
    dxBarFillRect(DC, R, ABrush);
}

TRect TdxBarPainter::SubMenuControlGetItemIconRect(const TRect& AItemRect, int AIconAreaSize) const {
  return TRect(AItemRect.Left, AItemRect.Top, AItemRect.Left + AIconAreaSize, AItemRect.Bottom);
}

TRect TdxBarPainter::SubMenuControlGetItemTextRect(TdxBarItemControlDrawParams* AParams,
                                                   const TRect& AItemRect) const {
  TRect R = AItemRect;
  R.Left += SubMenuControlGetItemTextIndent(SubMenuFrameOf(AParams->BarItemControl()));
  return R;
}

// Item controls are drawn before their menu exists as a frame: what an item
// needs of it comes from the bar control the item sits on.
TdxBarSubMenuFrame TdxBarPainter::SubMenuFrameOf(TdxBarItemControl* AControl) const {
  TdxBarSubMenuFrame menu;
  TCustomdxBarControl* bar = AControl ? AControl->Parent() : nullptr;
  if (!bar) return menu;
  // Just the fields assigned here are filled in. Methods that read others, such as BandWidth,
  // MarkSize or ScrollAreaRect, need the frame of a real menu.
  menu.Control = bar;
  menu.ToolbarBrush = SubMenuControlToolbarItemsBrush();
  menu.BkBrush = ParentBkBrush(AControl);
  menu.TextSize = bar->TextSize();
  menu.IconAreaSize = bar->IconAreaSize();
  return menu;
}

// Builds the same partial frame from values already gathered for painting, without asking the live
// control. A field added to one of the two overloads is likely to be needed in the other.
TdxBarSubMenuFrame TdxBarPainter::SubMenuFrameOf(const TdxBarItemPaintValues& AValues) const {
  TdxBarSubMenuFrame menu;
  menu.Control = AValues.Bar;
  menu.ToolbarBrush = SubMenuControlToolbarItemsBrush();
  menu.BkBrush = AValues.BarBkBrush;
  menu.TextSize = AValues.TextSize;
  menu.IconAreaSize = AValues.IconAreaSize;
  return menu;
}

TRect TdxBarPainter::SubMenuItemIconRect(TdxBarItemControl* AControl, const TRect& AItemRect) const {
  TCustomdxBarControl* bar = AControl ? AControl->Parent() : nullptr;
  // An item without a parent bar gets an icon area of width 0, that is, an empty rectangle.
  return SubMenuControlGetItemIconRect(AItemRect, bar ? bar->IconAreaSize() : 0);
}

// ---- arrows

void TdxBarPainter::CalculateArrowPoints(const TRect& R, int ASize, TcxArrowDirection ADirection,
                                         TcxArrowPoints& APoints) {
  TcxCustomLookAndFeelPainter::CalculateArrowPoints(R, APoints, ADirection, false, ASize);
  TcxArrowPoints& P = APoints;
  auto shift = [&P](int dx, int dy) {
    for (TPoint& p : P) p = TPoint(p.X + dx, p.Y + dy);
  };
  // The look-and-feel points name the arrow's corner pixels; a filled
  // triangle leaves its right and bottom edges out, so those corners move
  // one pixel out.
  switch (ADirection) {
    // The order of the points depends on the direction, but P[1] is the tip in each case.
    // GetArrowRectByPoints relies on this order and on the corrections made here.
    case adUp:
      ++P[0].Y;
      P[2] = TPoint(P[2].X + 1, P[2].Y + 1);
      break;
    case adDown:
      ++P[0].X;
      ++P[1].Y;
      // An odd sum moves the arrow back by one pixel: for a height of 20 and a size of 5 the sum
      // is 25, so it moves up. The right arrow does the same along its own axis.
      if ((R.Bottom + ASize - R.Top) % 2 != 0) shift(0, -1);
      break;
    case adLeft:
      P[0] = TPoint(P[0].X + 1, P[0].Y + 1);
      ++P[2].X;
      break;
    case adRight:
      ++P[2].Y;
      ++P[1].X;
      if ((R.Right + ASize - R.Left) % 2 != 0) shift(-1, 0);
      break;
  }
}

// The corrected points give a rectangle whose right and bottom lie one past the last pixel. An up
// arrow with points 0,4 and 3,0 and 7,4 yields 0,0,7,4.
TRect TdxBarPainter::GetArrowRectByPoints(const TcxArrowPoints& P, TcxArrowDirection ADirection) {
  switch (ADirection) {
    case adUp: return TRect(P[0].X, P[1].Y, P[2].X, P[0].Y);
    case adDown: return TRect(P[2].X, P[0].Y, P[0].X, P[1].Y);
    case adLeft: return TRect(P[1].X, P[2].Y, P[0].X, P[0].Y);
    default: return TRect(P[0].X, P[0].Y, P[1].X, P[2].Y);
  }
}

void TdxBarPainter::SetArrowRegion(TcxCanvas* ACanvas, TcxArrowDirection ADirection, const TcxArrowPoints& APoints,
                                   int ACombine) {
  // Built line by line across the arrow rather than as a polygon, so that it
  // holds exactly the triangle's pixels whatever the rasteriser's edge rules.
  const TRect R = GetArrowRectByPoints(APoints, ADirection);
  // An arrow without area leaves the clip as it is, even for RGN_AND.
  if (R.IsEmpty()) return;
  const TPoint origin = ACanvas->DCOrigin();
  HRGN region = GdiCreateRectRgn(0, 0, 0, 0);
  const bool vertical = ADirection == adUp || ADirection == adDown;
  const int depth = vertical ? R.Height() : R.Width();
  // The middle is the column or row of the tip. For 0,0,7,4 pointing up it is 3, and the rows
  // cover 3 to 4, 2 to 5, 1 to 6 and 0 to 7. Each step adds a pixel on both sides, so the triangle
  // fits a rectangle that is 2 * depth - 1 across.
  const int middle = vertical ? R.Left + (R.Width() - 1) / 2 : R.Top + (R.Height() - 1) / 2;
  for (int i = 0; i < depth; ++i) {
    HRGN line;
    if (vertical) {
      // The loop starts at the tip, so a down arrow is built from its last row upward.
      const int y = ADirection == adUp ? R.Top + i : R.Bottom - 1 - i;
      line = GdiCreateRectRgn(middle - i, y, middle + i + 1, y + 1);
    } else {
      const int x = ADirection == adLeft ? R.Left + i : R.Right - 1 - i;
      line = GdiCreateRectRgn(x, middle - i, x + 1, middle + i + 1);
    }
    CombineRgn(region, region, line, RGN_OR);
    GdiDeleteObject(line);
  }
  // Clip regions are in device coordinates while the points are in the canvas's own, hence the
  // move by the DC origin before the region is combined.
  OffsetRgn(region, origin.X, origin.Y);
  HDC DC = ACanvas->Handle();
  if (ACombine == RGN_AND || ACombine == RGN_DIFF) {
    // A DC without a clip region stands for everything: AND keeps the
    // arrow, DIFF leaves everything else.
    HRGN current = GdiCreateRectRgn(0, 0, 0, 0);
    // GetClipRgn returns 1 only when the DC has a clip region. SelectClipRgn takes a copy, so the
    // handle is still ours to delete afterwards.
    if (GetClipRgn(DC, current) == 1) {
      CombineRgn(current, current, region, ACombine);
      SelectClipRgn(DC, current);
    } else {
      ExtSelectClipRgn(DC, region, ACombine);
    }
    GdiDeleteObject(current);
  } else {
    ExtSelectClipRgn(DC, region, ACombine);
  }
  GdiDeleteObject(region);
}

void TdxBarPainter::FillWithColor(HDC DC, const TRect& R, TColor AColor) const { dxFillSolidRect(DC, R, AColor); }

// ---- quick customization and drop-down list boxes

void TdxBarPainter::DrawQuickCustItemFrame(TdxBarItemControl*, HDC, TRect& R, TRect& ACheckRect, bool) const {
  // Both rectangles are results: the caller's R is narrowed to a square at its left end, and the
  // check area is that same square.
  R.Right = R.Left + R.Height();
  ACheckRect = R;
}

void TdxBarPainter::DropDownListBoxDrawBorder(HDC DC, TColor AColor, const TRect& R) const {
  dxBarFrameRect(DC, R, dxBarSysBrush(COLOR_BTNSHADOW));
  const TRect inner = dxBarShrunkRect(R, 1, 1);
  if (inner.IsEmpty()) return;
  // The top and bottom lines own the corners, and the side lines start and end one pixel further
  // in. If inner is a single row, the sides come out empty or inverted and are skipped.
  for (const TRect& side : {TRect(inner.Left, inner.Top, inner.Right, inner.Top + 1),
                            TRect(inner.Left, inner.Bottom - 1, inner.Right, inner.Bottom),
                            TRect(inner.Left, inner.Top + 1, inner.Left + 1, inner.Bottom - 1),
                            TRect(inner.Right - 1, inner.Top + 1, inner.Right, inner.Bottom - 1)})
    if (!side.IsEmpty()) dxFillSolidRect(DC, side, AColor);
}

// ---- sub-menu scrolling, recent groups and the expand mark

TRect TdxBarPainter::ScrollButtonRect(const TdxBarSubMenuFrame& AMenu, bool AAtBottom) const {
  // The clamps keep the button within the scroll area when that is lower than the button's own
  // height.
  TRect R = AMenu.ScrollAreaRect;
  if (AAtBottom)
    R.Top = std::max(R.Top, R.Bottom - ScrollButtonHeight(AMenu));
  else
    R.Bottom = std::min(R.Bottom, R.Top + ScrollButtonHeight(AMenu));
  return R;
}

void TdxBarPainter::PaintSubMenuScroller(const TdxBarSubMenuFrame& AMenu, TcxCanvas* ACanvas, bool AAtBottom,
                                         const TdxBarSubMenuItemFrame& AItem) const {
  const TRect R = ScrollButtonRect(AMenu, AAtBottom);
  // The order here works from front to back. The arrow is painted and cut out of the clip, then
  // the button is drawn around it, then the group edge is painted and cut out, and finally the
  // item's background. Painting the item first would lose the edge. The narrowed clip is still in
  // force on return.
  PaintScrollArrow(AMenu, ACanvas, R, AAtBottom ? adDown : adUp, clBtnText);
  SubMenuControlDrawScrollButton(AMenu, ACanvas->Handle(), R);
  PaintRecentGroupEdge(AMenu, ACanvas, !AAtBottom, AItem);
  PaintItemNearScroller(AMenu, ACanvas, AItem);
}

void TdxBarPainter::PaintScrollArrow(const TdxBarSubMenuFrame& AMenu, TcxCanvas* ACanvas, const TRect& R,
                                     TcxArrowDirection ADirection, TColor AColor) const {
  TcxArrowPoints points;
  CalculateArrowPoints(R, AMenu.ArrowSize, ADirection, points);
  ACanvas->SaveClipRegion();
  SetArrowRegion(ACanvas, ADirection, points, RGN_AND);
  FillWithColor(ACanvas->Handle(), GetArrowRectByPoints(points, ADirection), AColor);
  // The saved clip must come back before the arrow is excluded. Done the other way round, the
  // restore would undo the exclusion and the button would paint over the arrow.
  ACanvas->RestoreClipRegion();
  // The arrow stays as drawn while the rest of the button is painted.
  SetArrowRegion(ACanvas, ADirection, points, RGN_DIFF);
}

void TdxBarPainter::PaintRecentGroupEdge(const TdxBarSubMenuFrame&, TcxCanvas* ACanvas, bool AAtTop,
                                         const TdxBarSubMenuItemFrame& AItem) const {
  // The edge appears only at the upper scroll button, and only when the item there starts a new
  // recent or non-recent group.
  if (!AAtTop || !AItem.ChangeRecentGroup) return;
  const TRect line(AItem.AreaRect.Left - 1, AItem.AreaRect.Top, AItem.AreaRect.Right + 1, AItem.AreaRect.Top + 1);
  dxBarFillRect(ACanvas->Handle(), line, dxBarSysBrush(AItem.NonRecent ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT));
  // PaintItemNearScroller fills the same area next, and this exclusion is what keeps the line
  // visible.
  ACanvas->ExcludeClipRect(line);
}

void TdxBarPainter::PaintItemNearScroller(const TdxBarSubMenuFrame& AMenu, TcxCanvas* ACanvas,
                                          const TdxBarSubMenuItemFrame& AItem) const {
  SubMenuFillBackground(AMenu, ACanvas->Handle(), AItem.AreaRect, AMenu.BkBrush, false);
}

void TdxBarPainter::PaintSunkenItemFrame(const TdxBarSubMenuFrame& AMenu, HDC DC, const TRect& R) const {
  EdgeRect(DC, R, BDR_RAISEDINNER, BF_RECT);
  HPALETTE oldPalette = nullptr;
  if (AMenu.LightPalette) {
    // The palette has to be selected and realized before the fill, so that the light brush finds
    // its colours. The old one goes back only if a palette was actually selected.
    oldPalette = SelectPalette(DC, AMenu.LightPalette, FALSE);
    RealizePalette(DC);
  }
  dxBarFillRect(DC, dxBarShrunkRect(R, 1, 1), AMenu.LightBrush ? AMenu.LightBrush : BarToolbarBrush(BarManagerOf(AMenu.Control)));
  if (oldPalette) SelectPalette(DC, oldPalette, FALSE);
}

void TdxBarPainter::SubMenuControlDrawMarkContent(const TdxBarSubMenuFrame& AMenu, HDC DC, const TRect& R,
                                                  bool ASelected) const {
  const int n = SubMenuControlMarkArrowSize(AMenu.MarkSize);
  if (n <= 0) return;
  // The mark takes the face colour only when it is selected, item text is flat and the button face
  // is white; otherwise it is drawn in the normal text colour.
  const bool inverted = ASelected && IsFlatItemText() && dxIsButtonFaceWhite();
  const COLORREF color = GetSysColor(inverted ? COLOR_BTNFACE : COLOR_BTNTEXT);
  // Two chevrons n + 1 wide, the lower one ending 2n rows below the top.
  TPoint origin;
  // The size has no height because only the horizontal origin is used. The vertical place comes
  // from the menu's MarkSize and not from the height of R.
  if (!cxCenterSizeInRect(R, TSize(n + 1, 0), origin, 1)) return;
  const Int64 top = Int64(R.Top) + (AMenu.MarkSize - 2 * n) / 2;
  // The strokes reach from one row above top to 2n rows below it, and both ends must fit an int
  // before the value is narrowed. Coordinates beyond that draw nothing.
  if (top - 1 < INT_MIN || top + 2 * n > INT_MAX) return;
  const int x = origin.X;
  const int y = static_cast<int>(top);
  const int half = n / 2;
  for (int row = 0; row < n; ++row) {
    // The first half of the rows forms the upper chevron and the rest skips half a size further
    // down. For n = 4 the strokes start at rows 0, 1, 4 and 5, and each dips two rows in the
    // middle, so the last pixel is on row 7.
    const int yy = y + row + (row >= half ? half : 0);
    PolylineWith(DC, color, {{x, yy}, {x + half, yy + half}, {x + n + 1, yy - 1}});
  }
}

void TdxBarPainter::PaintSubMenuToBitmap(const TdxBarSubMenuFrame& AMenu, TcxCanvas* ACanvas, const TRect& R,
                                         bool ASelected) const {
  if (R.IsEmpty()) return;
  HDC target = ACanvas->Handle();
  HDC DC = GdiCreateCompatibleDC(target);
  // The bitmap is made from the target and not from the memory DC. A new memory DC holds a
  // monochrome bitmap, so one compatible with it would lose the colours.
  HBITMAP bitmap = GdiCreateCompatibleBitmap(target, R.Width(), R.Height());
  HGDIOBJ oldBitmap = SelectObject(DC, bitmap);
  // With the origin moved, the top left of R falls on pixel 0,0 of the bitmap. The painting
  // methods and the BitBlt can then use the same coordinates as on the target.
  SetWindowOrgEx(DC, R.Left, R.Top, nullptr);
  SubMenuFillBackground(AMenu, DC, R, AMenu.BkBrush, false);
  if (ASelected) PaintSunkenItemFrame(AMenu, DC, R);
  SubMenuControlDrawMarkContent(AMenu, DC, R, ASelected);
  BitBlt(target, R.Left, R.Top, R.Width(), R.Height(), DC, R.Left, R.Top, SRCCOPY);
  // The bitmap must leave the DC before it is deleted, since GDI does not delete a bitmap that is
  // still selected.
  SelectObject(DC, oldBitmap);
  GdiDeleteObject(bitmap);
  GdiDeleteDC(DC);
  // Later painting through this canvas leaves the finished mark alone.
  ACanvas->ExcludeClipRect(R);
}
