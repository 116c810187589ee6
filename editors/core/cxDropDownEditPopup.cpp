/*
 * Lays out, paints and sizes the popup window of a drop-down editor. The window copies its
 * settings into a view info, whose Calculate turns the window size into client, panel, grip and
 * button rectangles; painting and mouse hit tests read those, so it must run again after a change
 * of size, corner or setting. On opening, CalculateSize picks the size and CalculatePosition then
 * settles the grip corner and lays out anew. A sizing starts in MouseDown, takes its bounds from
 * SizingRect and CanResize, and ends in MouseUp or a cancel, with its state shared by all popups.
 * Handlers called on the way may free the popup, hence the link scopes around them.
 */
#include "editors/core/cxDropDownEditPopup.h"

#include "editors/core/cxDropDownEdit.h"
#include "editors/core/cxEditPaintUtils.h"
#include "foundation/cxContainerRoutines.h"
#include "foundation/cxControlsDragDrop.h"
#include "foundation/cxControlsRoutines.h"
#include "foundation/cxGraphicsBitmaps.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxLookAndFeelPainters.h"
#include "foundation/dxCore.h"
#include "foundation/dxThemeManager.h"
#include "foundation/dxUxTheme.h"
#include "platform/gui/GdiAccounting.h"
#include "platform/gui/Forms.h"

#include <algorithm>
#include <climits>

namespace {

// The shadow is part of the window: it takes this strip at the right and bottom, so layout,
// painting and the window region all have to allow for the same number.
constexpr int kEditPopupShadowSize = 3;
constexpr int kEditPopupSizeFrameWidth = 2;

TRect EditPopupWorkArea(const TPoint& APoint) {
  TRect workArea;
  cxWorkAreaFromPoint(APoint, workArea);
  return workArea;
}

// Sizing is shared by all edit popups: only one is sized at a time.
struct TEditPopupSizingState {
  bool Sizing = false;
  // Remembers that a sizing cursor was set, so that leaving or closing the popup resets the cursor
  // just in that case.
  bool CursorSet = false;
  bool OnGrip = false;
  // One step per axis: -1 when the left or top edge moves, 1 for the right or bottom edge, 0 for
  // an axis that stays as it is.
  TPoint Direction;
  // The distance from the mouse to the moving edge at the press. Keeping it constant stops the
  // edge from jumping to the mouse on the first move.
  TPoint GrabOffset;
  // The bounds the outline frame shows, in the same coordinates as BoundsRect. When the content is
  // not resized live, this is the size that MouseUp applies.
  TRect LastFrame;
};

// The static outlives each popup, so a window that goes away in the middle of a sizing must clear
// the flags itself; the destructor, NotifyClosed and CancelMouseTracking do so.
TEditPopupSizingState& EditPopupSizing() {
  static TEditPopupSizingState state;
  return state;
}

// Equal signs mean the diagonal from top left to bottom right: (1, 1) and (-1, -1) give
// crSizeNWSE, while (1, -1) gives crSizeNESW. A zero direction gives crDefault, which
// SetSizingCursor reads as no sizing at this place.
TCursor EditPopupSizingCursor(const TPoint& ADirection) {
  if (ADirection.X != 0 && ADirection.Y != 0) return ADirection.X == ADirection.Y ? crSizeNWSE : crSizeNESW;
  if (ADirection.X != 0) return crSizeWE;
  if (ADirection.Y != 0) return crSizeNS;
  return crDefault;
}

// A negative D shrinks the rectangle; the border drawing uses it that way to step inwards ring by
// ring.
void EditPopupInflate(TRect& R, int D) {
  R.Left -= D;
  R.Top -= D;
  R.Right += D;
  R.Bottom += D;
}

RECT EditPopupRECT(const TRect& R) { return RECT{R.Left, R.Top, R.Right, R.Bottom}; }

// The visual-style sizes of the caption close button and the size box.
TSize EditPopupThemedCloseButtonSize() {
  // The system metrics are the starting value and remain the answer when no theme handle can be
  // had.
  TSize size(GetSystemMetrics(SM_CXSIZE), GetSystemMetrics(SM_CYSIZE));
  if (HTHEME theme = dxAcquireThemeHandle(totWindow)) dxUxGetThemePartSize(theme, nullptr, 18, 1, TS_TRUE, size);
  return size;
}

TSize EditPopupThemedSizeBoxSize() {
  TSize size(GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL));
  if (HTHEME theme = dxAcquireThemeHandle(totScrollBar)) dxUxGetThemePartSize(theme, nullptr, 10, 1, TS_TRUE, size);
  return size;
}

// The direction points outwards through the grip's corner, so its signs also tell which edges may
// move: a top left grip gives (-1, -1), and the right and bottom edges stay put.
TPoint EditPopupGripDirection(TcxEditCorner ACorner) {
  switch (ACorner) {
    case ecoTopLeft: return TPoint(-1, -1);
    case ecoTopRight: return TPoint(1, -1);
    case ecoBottomLeft: return TPoint(-1, 1);
    default: return TPoint(1, 1);
  }
}

}  // namespace

// The table is indexed by the enum's value and must follow its order. The widths have to equal
// what DrawBorder steps inwards: one pixel for epbsSingle, two for epbsFlat, four for epbsFrame3D.
// A difference would shift the client area against the painted frame.
int cxEditPopupBorderWidth(TcxEditPopupBorderStyle AStyle, bool ANativeOrSkinned) {
  if (ANativeOrSkinned) return 1;
  static const int widths[] = {0, 1, 4, 2};
  return widths[AStyle];
}

int cxEditPopupClientEdgeWidth(TcxEditPopupBorderStyle AStyle, bool ANativeOrSkinned) {
  if (ANativeOrSkinned) return 2;
  static const int widths[] = {0, 2, 2, 1};
  return widths[AStyle];
}

// The room for the content on the roomier side of the owner, less shadow and frame. With a work
// area of 1000 by 800, an owner from y 200 to 220, a shadow and an extent of 8 by 8, a vertical
// popup gets max(200, 580) - 3 - 8 = 569 high and 1000 - 3 - 8 = 989 wide.
TSize cxEditPopupMaxContentSize(const TRect& AOwner, const TRect& AWorkArea, TcxPopupDirection ADirection,
                                bool AShadow, const TSize& AExtent) {
  const int shadow = AShadow ? kEditPopupShadowSize : 0;
  TSize result;
  if (ADirection == pdHorizontal) {
    result.cx = std::max(AOwner.Left - AWorkArea.Left, AWorkArea.Right - AOwner.Right);
    result.cy = AWorkArea.Height();
  } else {
    result.cx = AWorkArea.Width();
    result.cy = std::max(AOwner.Top - AWorkArea.Top, AWorkArea.Bottom - AOwner.Bottom);
  }
  result.cx -= shadow + AExtent.cx;
  result.cy -= shadow + AExtent.cy;
  return result;
}

// Finds which popup edges are held by the owner or the screen and puts the grip at the opposite
// corner. The edges are compared for exact equality, so the rectangles must be the final ones. A
// popup whose bottom is 200 above an owner whose top is 200 is held at the bottom; if its right
// side is free, the grip goes to the top right.
TcxEditCorner cxEditPopupGripCorner(const TRect& APopup, const TRect& AOwner, const TRect& AWorkArea,
                                    TcxPopupAlignHorz AHorz, TcxPopupAlignVert AVert) {
  // The right edge is held in three cases: it is aligned with the owner's and there is room on the
  // left, the popup lies wholly to the left of the owner, or the popup was pushed against the
  // right end of the work area. The vertical test below mirrors this.
  const bool rightAnchored = (AHorz == pahRight && APopup.Right == AOwner.Right && APopup.Left > AWorkArea.Left) ||
                             APopup.Right == AOwner.Left ||
                             (APopup.Right == AWorkArea.Right && APopup.Left < AOwner.Right);
  const bool bottomAnchored = (AVert == pavBottom && APopup.Bottom == AOwner.Bottom && APopup.Top > AWorkArea.Top) ||
                              APopup.Bottom == AOwner.Top ||
                              (APopup.Bottom == AWorkArea.Bottom && APopup.Top < AOwner.Bottom);
  if (rightAnchored && bottomAnchored) return ecoTopLeft;
  if (rightAnchored) return ecoBottomLeft;
  if (bottomAnchored) return ecoTopRight;
  return ecoBottomRight;
}

// ---------------------------------------------------------------------------
// TcxCustomEditPopupWindowViewInfo
// ---------------------------------------------------------------------------

bool TcxCustomEditPopupWindowViewInfo::UsesWindowTheme() const { return cxShouldPaintThemed(NativeStyle, totWindow); }

// The custom border handler is asked for its width here with a null canvas, and is called again
// with a real one in DrawBorder. It must cope with both and report the same width each time.
int TcxCustomEditPopupWindowViewInfo::GetBorderExtent() {
  bool handled = false;
  int width = 0;
  if (OnCustomDrawBorder) OnCustomDrawBorder(this, nullptr, Bounds, handled, width);
  return handled ? width : cxEditPopupBorderWidth(PopupBorderStyle, NativeStyle || Painter);
}

TRect TcxCustomEditPopupWindowViewInfo::GetClientExtent() { return FExtent; }

// The panel must hold the close button and the size box, so the tallest of their metrics wins.
// MinSysPanelHeight can raise the result but not lower it.
int TcxCustomEditPopupWindowViewInfo::GetSysPanelHeight() {
  int height = std::max(GetSystemMetrics(SM_CYHSCROLL), GetSystemMetrics(SM_CYSIZE));
  if (UsesWindowTheme()) {
    height = std::max(height, static_cast<int>(EditPopupThemedCloseButtonSize().cy));
    height = std::max(height, static_cast<int>(EditPopupThemedSizeBoxSize().cy));
  }
  if (MinSysPanelHeight > 0) height = std::max(height, MinSysPanelHeight);
  return height;
}

// Each part builds on the ones before: border, extent, client, sizing region, then grip and
// button. For a single border of 1, a client edge of 2, a shadow and a bottom panel of 17, the
// extent is 3, 3, 6 and 3 + 3 + 17 + 1 = 24. A 200 by 150 window then has its client from (3, 3)
// to (194, 126).
void TcxCustomEditPopupWindowViewInfo::Calculate() {
  FBorderWidth = GetBorderExtent();
  int w = FBorderWidth;
  if (ClientEdge) w += cxEditPopupClientEdgeWidth(PopupBorderStyle, NativeStyle || Painter);
  FExtent = TRect(w, w, w, w);
  if (Shadow) {
    FExtent.Right += kEditPopupShadowSize;
    FExtent.Bottom += kEditPopupShadowSize;
  }
  if (SysPanelStyle) {
    SysPanelHeight = GetSysPanelHeight();
    // The extra pixel is the row between panel and client. PaintContent reserves the same row as
    // lineRows, and the two conditions have to agree.
    const int grow = SysPanelHeight + ((NativeStyle || PopupBorderStyle == epbsSingle || Painter) ? 1 : 0);
    (PanelAtTop() ? FExtent.Top : FExtent.Bottom) += grow;
  } else {
    SysPanelHeight = 0;
  }
  SizingOffset = std::max(GetSystemMetrics(SM_CYHSCROLL), GetSystemMetrics(SM_CYSIZE));
  const TRect whole(0, 0, Bounds.Width(), Bounds.Height());
  ClientRect = TRect(whole.Left + FExtent.Left, whole.Top + FExtent.Top, whole.Right - FExtent.Right,
                     whole.Bottom - FExtent.Bottom);
  // Points inside this region do not size the popup, apart from the grip. Without a panel the
  // client edge is counted as part of the sizing border; with one, the region reaches to the
  // border, as the panel's grip and button are placed against its sides.
  int inset = FBorderWidth;
  if (!SysPanelStyle && ClientEdge) inset += cxEditPopupClientEdgeWidth(PopupBorderStyle, NativeStyle || Painter);
  SizingRegionBounds = TRect(whole.Left + inset, whole.Top + inset, whole.Right - inset, whole.Bottom - inset);
  if (Shadow) {
    SizingRegionBounds.Right -= kEditPopupShadowSize;
    SizingRegionBounds.Bottom -= kEditPopupShadowSize;
  }
  const bool themed = SysPanelStyle && UsesWindowTheme();
  // Zero means the button is not drawn by the window theme; otherwise this is the button state's
  // own number, which SetCloseButtonState keeps in step.
  CloseButtonNativeState = themed ? static_cast<int>(CloseButtonState) : 0;
  // Clearing first matters for the early return and for settings switched off: an empty rectangle
  // is how the drawing and the mouse code see that there is no grip or button.
  SizeGripRect = SizeGripSizingRect = CloseButtonRect = TRect();
  if (!SysPanelStyle) return;
  const int metric = GetSysPanelHeight();
  const TRect& s = SizingRegionBounds;
  if (Sizeable) {
    // The area that reacts to the mouse is larger than the one that is painted. With a metric of
    // 17 and no theme it is 15 pixels square, and the painted grip loses two pixels on each outer
    // side, leaving 13.
    int size = metric - 2;
    if (cxShouldPaintThemed(NativeStyle, totScrollBar))
      size = std::max(size, static_cast<int>(EditPopupThemedSizeBoxSize().cy) + 2);
    const int left = GripAtLeft() ? s.Left : s.Right - size;
    const int top = PanelAtTop() ? s.Top : s.Bottom - size;
    SizeGripSizingRect = TRect(left, top, left + size, top + size);
    SizeGripRect = SizeGripSizingRect;
    if (GripAtLeft()) SizeGripRect.Left += 2; else SizeGripRect.Right -= 2;
    if (PanelAtTop()) SizeGripRect.Top += 2; else SizeGripRect.Bottom -= 2;
  }
  if (CloseButton) {
    TSize size(metric - 4, metric - 4);
    if (themed) size = EditPopupThemedCloseButtonSize();
    // The button goes to the end of the panel opposite the grip, one pixel in from the side, so it
    // changes sides together with the grip corner.
    const int left = GripAtLeft() ? s.Right - 1 - size.cx : s.Left + 1;
    // The panel strip: between the client rectangle and the sizing region's outer side.
    const int panelTop = PanelAtTop() ? s.Top : ClientRect.Bottom;
    const int panelBottom = PanelAtTop() ? ClientRect.Top : s.Bottom;
    // A themed button has a height of its own and is centred in the strip: between 126 and 146 a
    // height of 14 gives a top of 129. The plain button is derived from the panel metric and keeps
    // two pixels from the outer side.
    int top;
    if (themed)
      top = (panelTop + panelBottom - size.cy) / 2;
    else
      top = PanelAtTop() ? s.Top + 2 : s.Bottom - 2 - size.cy;
    CloseButtonRect = TRect(left, top, left + size.cx, top + size.cy);
  }
}

bool TcxCustomEditPopupWindowViewInfo::IsSizingPlace(int X, int Y) {
  return EditPopupSizingDirection(X, Y) != TPoint();
}

// The tests run from the most specific to the least: the grip sizes both ways, the inside sizes
// nothing, and what is left is the frame. With a bottom right grip, a 200 by 150 window and an
// offset of 17, the point (199, 60) gives (1, 0), while (199, 140) is near the corner and gives
// (1, 1).
TPoint TcxCustomEditPopupWindowViewInfo::EditPopupSizingDirection(int X, int Y) const {
  const TPoint p(X, Y);
  const TRect whole(0, 0, Bounds.Width(), Bounds.Height());
  if (!Sizeable || !whole.Contains(p)) return TPoint();
  const TPoint grip = EditPopupGripDirection(SizeGripCorner);
  if (SizeGripSizingRect.Contains(p)) return grip;
  if (SizingRegionBounds.Contains(p)) return TPoint();
  // Only the sides away from the owner size.
  TPoint d;
  if (grip.X < 0 && X < whole.Left + SizingOffset) d.X = -1;
  if (grip.X > 0 && X >= whole.Right - SizingOffset) d.X = 1;
  if (grip.Y < 0 && Y < whole.Top + SizingOffset) d.Y = -1;
  if (grip.Y > 0 && Y >= whole.Bottom - SizingOffset) d.Y = 1;
  return d;
}

TColor TcxCustomEditPopupWindowViewInfo::PanelLineColor() const {
  return Painter ? Painter->GetContainerBorderColor(false) : clBtnText;
}

// R is shrunk by the border's width as the rings are drawn, and PaintContent goes on with what is
// left.
void TcxCustomEditPopupWindowViewInfo::DrawBorder(TcxCanvas* ACanvas, TRect& R) {
  bool handled = false;
  int width = 0;
  if (OnCustomDrawBorder) OnCustomDrawBorder(this, ACanvas, R, handled, width);
  if (handled) {
    EditPopupInflate(R, -width);
    return;
  }
  if (NativeStyle) {
    HTHEME theme = dxIsWindowsVistaOrLater ? dxAcquireThemeHandle(totListBox) : nullptr;
    if (theme) {
      // Only the one-pixel frame: the inside is painted below.
      ACanvas->SaveClipRegion();
      TRect inner = R;
      EditPopupInflate(inner, -1);
      ACanvas->ExcludeClipRect(inner);
      dxUxDrawThemeBackground(theme, ACanvas->Handle(), 3, 3, R);
      ACanvas->RestoreClipRegion();
    } else {
      ACanvas->FrameRect(R, clBtnText);
    }
    EditPopupInflate(R, -1);
    return;
  }
  if (Painter || PopupBorderStyle == epbsSingle) {
    ACanvas->FrameRect(R, PanelLineColor());
    EditPopupInflate(R, -1);
    return;
  }
  switch (PopupBorderStyle) {
    case epbsFlat:
      ACanvas->DrawEdge(R, false, true);
      EditPopupInflate(R, -1);
      ACanvas->DrawEdge(R, false, false);
      EditPopupInflate(R, -1);
      break;
    case epbsFrame3D:
      ACanvas->DrawEdge(R, false, true);
      EditPopupInflate(R, -1);
      ACanvas->DrawEdge(R, false, false);
      EditPopupInflate(R, -1);
      // With a client edge the two inner rings are plain, since PaintContent draws the edge inside
      // them. Without one, the last ring takes over that edge, drawn with the same flags.
      ACanvas->FrameRect(R, ClientEdge ? clInactiveBorder : clBtnFace);
      EditPopupInflate(R, -1);
      if (ClientEdge)
        ACanvas->FrameRect(R, clBtnFace);
      else
        ACanvas->DrawEdge(R, true, true);
      EditPopupInflate(R, -1);
      break;
    default:
      break;
  }
}

void TcxCustomEditPopupWindowViewInfo::DrawSizeGrip(TcxCanvas* ACanvas) {
  ACanvas->FillRect(SizeGripRect, clBtnFace);
  if (Painter) {
    // The skin draws a bottom-right grip; the corner's turn fits it to the others.
    const TSize size = Painter->SizeGripSize();
    const int w = std::max<int>(1, size.cx), h = std::max<int>(1, size.cy);
    // The grip is drawn into a bitmap of its own because it has to be turned as a whole; the guard
    // frees the bitmap also when the painter throws.
    TcxBitmap* bitmap = Make<TcxBitmap>(w, h);
    TFinally freeBitmap{[&] { TObject::Free(bitmap); }};
    bitmap->cxCanvas()->FillRect(TRect(0, 0, w, h), clBtnFace);
    Painter->DrawSizeGrip(bitmap->cxCanvas(), TRect(0, 0, w, h), clNone);
    // Indexed by the corner's enum value, so the order here must follow that enum. A quarter turn
    // swaps width and height, which is why the position below is taken from the bitmap and not
    // from w and h.
    static const TcxRotationAngle angles[] = {ra180, raPlus90, raMinus90, ra0};
    bitmap->Rotate(angles[SizeGripCorner]);
    const int x = GripAtLeft() ? SizeGripRect.Left : SizeGripRect.Right - bitmap->Width();
    const int y = PanelAtTop() ? SizeGripRect.Top : SizeGripRect.Bottom - bitmap->Height();
    BitBlt(ACanvas->Handle(), x, y, bitmap->Width(), bitmap->Height(), bitmap->Canvas()->Handle(), 0, 0, SRCCOPY);
    return;
  }
  // The grip points at the bottom right; a mirrored copy serves the other corners.
  int w = GetSystemMetrics(SM_CXVSCROLL), h = GetSystemMetrics(SM_CYHSCROLL);
  HTHEME theme = cxShouldPaintThemed(NativeStyle, totScrollBar) ? dxAcquireThemeHandle(totScrollBar) : nullptr;
  if (theme) {
    const TSize box = EditPopupThemedSizeBoxSize();
    w = box.cx + 2;
    h = box.cy + 2;
  }
  HDC dc = GdiCreateCompatibleDC(ACanvas->Handle());
  HBITMAP bitmap = GdiCreateCompatibleBitmap(ACanvas->Handle(), w, h);
  // Either of the two may have been created while the other failed, so each is released separately
  // before giving up. The background filled above then stands without a grip.
  if (!dc || !bitmap) {
    if (bitmap) GdiDeleteObject(bitmap);
    if (dc) GdiDeleteDC(dc);
    return;
  }
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT r{0, 0, w, h};
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  if (theme)
    dxUxDrawThemeBackground(theme, dc, 10, 1, TRect(0, 0, w, h));
  else
    DrawFrameControl(dc, &r, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
  // The bitmap's far corner goes into the grip's outer corner.
  const int left = GripAtLeft() ? SizeGripRect.Left : SizeGripRect.Right - w;
  const int top = PanelAtTop() ? SizeGripRect.Top : SizeGripRect.Bottom - h;
  ACanvas->SaveClipRegion();
  // The bitmap's size comes from the system metrics or the theme and may exceed the grip's
  // rectangle; the clip keeps the surplus off the panel.
  ACanvas->IntersectClipRect(SizeGripRect);
  // A negative extent makes StretchBlt mirror the image, and it must then start at the last pixel.
  // For a width of 17 at left 0 the copy starts at 16 and runs back to 0.
  StretchBlt(ACanvas->Handle(), GripAtLeft() ? left + w - 1 : left, PanelAtTop() ? top + h - 1 : top,
             GripAtLeft() ? -w : w, PanelAtTop() ? -h : h, dc, 0, 0, w, h, SRCCOPY);
  ACanvas->RestoreClipRegion();
  // A bitmap cannot be deleted properly while it is selected into a device context, so the old one
  // goes back in before the two deletions.
  SelectObject(dc, old);
  GdiDeleteObject(bitmap);
  GdiDeleteDC(dc);
}

void TcxCustomEditPopupWindowViewInfo::DrawCloseButton(TcxCanvas* ACanvas) {
  if (Painter) {
    Painter->DrawButton(ACanvas, CloseButtonRect, String(), CloseButtonState, true, clDefault, clDefault, false, false);
    Painter->DrawButtonCross(ACanvas, CloseButtonRect, Painter->ButtonSymbolColor(CloseButtonState, clDefault),
                             CloseButtonState);
    return;
  }
  // If the theme handle is missing although the layout counted on one, the code falls through to
  // the look-and-feel painter, so a button is still drawn.
  if (CloseButtonNativeState != 0)
    if (HTHEME theme = dxAcquireThemeHandle(totWindow)) {
      // The theme leaves parts of such a button unpainted; the fill keeps old pixels from showing
      // through them.
      if (dxUxIsThemeBackgroundPartiallyTransparent(theme, 18, CloseButtonNativeState))
        ACanvas->FillRect(CloseButtonRect, clBtnFace);
      dxUxDrawThemeBackground(theme, ACanvas->Handle(), 18, CloseButtonNativeState, CloseButtonRect);
      return;
    }
  cxLookAndFeelPainterClassFor(NativeStyle, CloseButtonStyle)->DrawFilterCloseButton(ACanvas, CloseButtonRect,
                                                                                    CloseButtonState);
}

// Works from the outside inwards: shadow, border, separating line, client edge, grip and button,
// then the backgrounds. The last two fills cover large areas and rely on the grip and button
// having been cut out of the clip region before.
void TcxCustomEditPopupWindowViewInfo::PaintContent(TcxCanvas* ACanvas) {
  TRect r(0, 0, Bounds.Width(), Bounds.Height());
  if (Shadow) {
    r.Right -= kEditPopupShadowSize;
    r.Bottom -= kEditPopupShadowSize;
    cxPaintDropShadow(ACanvas, r);
  }
  DrawBorder(ACanvas, r);
  // The client part of R: R without the panel strip and, for a frame with a
  // line row, the row between them.
  const int lineRows = NativeStyle || PopupBorderStyle == epbsSingle || Painter ? 1 : 0;
  // The row between panel and client is reserved for every style with a line row, but it is drawn
  // as a line only for a single border or a themed button. Otherwise the strip takes the row in
  // and paints it as background.
  const bool line = SysPanelStyle && lineRows != 0 && (PopupBorderStyle == epbsSingle || CloseButtonNativeState != 0);
  TRect client = r;
  TRect strip;
  if (SysPanelStyle) {
    if (PanelAtTop()) {
      client.Top = r.Top + SysPanelHeight + lineRows;
      strip = TRect(r.Left, r.Top, r.Right, client.Top - (line ? 1 : 0));
      if (line) ACanvas->FillRect(TRect(r.Left, client.Top - 1, r.Right, client.Top), PanelLineColor());
    } else {
      // With the 200 by 150 window from Calculate, R is down to (1, 1, 196, 146) here, and the
      // client part ends at 146 - 17 - 1 = 128. The line fills row 128 and the strip runs from 129
      // to 146. Taking off the client edge of 2 gives the 126 that Calculate found.
      client.Bottom = r.Bottom - SysPanelHeight - lineRows;
      strip = TRect(r.Left, client.Bottom + (line ? 1 : 0), r.Right, r.Bottom);
      if (line) ACanvas->FillRect(TRect(r.Left, client.Bottom, r.Right, client.Bottom + 1), PanelLineColor());
    }
  }
  if (ClientEdge) {
    ACanvas->DrawEdge(client, true, true);
    if (NativeStyle || PopupBorderStyle != epbsFlat) {
      TRect inner = client;
      EditPopupInflate(inner, -1);
      ACanvas->DrawEdge(inner, true, false);
    }
  }
  if (SysPanelStyle) {
    if (Sizeable) {
      DrawSizeGrip(ACanvas);
      // From here on the fills pass round the grip; without this the strip's background would
      // paint over it. The close button is kept the same way.
      ACanvas->ExcludeClipRect(SizeGripRect);
    }
    if (!CloseButtonRect.IsEmpty()) {
      DrawCloseButton(ACanvas);
      ACanvas->ExcludeClipRect(CloseButtonRect);
    }
  }
  const TColor background = Painter ? Painter->DefaultContentColor() : clBtnFace;
  ACanvas->FillRect(ClientRect, background);
  if (SysPanelStyle) ACanvas->FillRect(strip, background);
}

// ---------------------------------------------------------------------------
// TcxCustomEditPopupWindow
// ---------------------------------------------------------------------------

TcxCustomEditPopupWindow::TcxCustomEditPopupWindow(TWinControl* AOwnerControl)
    : TcxCustomPopupWindow(AOwnerControl) {}

TcxCustomEditPopupWindow::~TcxCustomEditPopupWindow() {
  // The sizing flag is shared, so holding the capture is the sign that the sizing is this window's
  // own and not another popup's.
  if (EditPopupSizing().Sizing && HasCapture()) EditPopupSizing().Sizing = false;
  FreeAndNil(FSizeFrame);
}

TcxContainerViewInfoClass TcxCustomEditPopupWindow::GetViewInfoClass() {
  return TcxContainerViewInfoClass::Of<TcxCustomEditPopupWindowViewInfo>();
}

// Null when the owner is some other control; the methods here test for that and fall back to the
// plain popup behaviour or do nothing.
TcxCustomDropDownEdit* TcxCustomEditPopupWindow::Edit() const {
  return dynamic_cast<TcxCustomDropDownEdit*>(OwnerControl());
}

// Each of these setters stores the value twice: the window's field serves its size and mouse code,
// the view info's copy serves layout and painting. Neither recalculates, so a change reaches the
// rectangles at the next CalculateViewInfo.
void TcxCustomEditPopupWindow::SetBorderStyle(TcxEditPopupBorderStyle Value) {
  FBorderStyle = Value;
  ViewInfo()->PopupBorderStyle = Value;
}
void TcxCustomEditPopupWindow::SetClientEdge(bool Value) {
  FClientEdge = Value;
  ViewInfo()->ClientEdge = Value;
}
void TcxCustomEditPopupWindow::SetCloseButton(bool Value) {
  FCloseButton = Value;
  ViewInfo()->CloseButton = Value;
}
void TcxCustomEditPopupWindow::SetNativeStyle(bool Value) {
  FNativeStyle = Value;
  ViewInfo()->NativeStyle = Value;
}
void TcxCustomEditPopupWindow::SetShadow(bool Value) {
  FShadow = Value;
  ViewInfo()->Shadow = Value;
}
void TcxCustomEditPopupWindow::SetSizeable(bool Value) {
  FSizeable = Value;
  ViewInfo()->Sizeable = Value;
}
void TcxCustomEditPopupWindow::SetSysPanelStyle(bool Value) {
  FSysPanelStyle = Value;
  ViewInfo()->SysPanelStyle = Value;
}

// An editor that is not showing has no place to open beside; the request is then wound up through
// FinalizePopup, so the editor is not left with a half-opened popup.
void TcxCustomEditPopupWindow::Popup(TWinControl* AFocusedControl) {
  TcxCustomDropDownEdit* edit = Edit();
  if (edit && !cxIsControlShowing(edit)) {
    edit->FinalizePopup();
    return;
  }
  TcxCustomPopupWindow::Popup(AFocusedControl);
}

// A left press on the editor, or on a child window inside it, is reported to the editor before the
// base deals with the click. The base decides the result in either case.
bool TcxCustomEditPopupWindow::ConsumeClosingClick(HWND AWnd, UINT AMsg, const TPoint& APoint, TShiftState AShift) {
  TcxCustomDropDownEdit* edit = Edit();
  if (edit && edit->HandleAllocated() && AWnd && (AMsg == WM_LBUTTONDOWN || AMsg == WM_LBUTTONDBLCLK) &&
      (AWnd == edit->WindowHandle() || IsChild(edit->WindowHandle(), AWnd)))
    edit->NotePopupClosingClick();
  return TcxCustomPopupWindow::ConsumeClosingClick(AWnd, AMsg, APoint, AShift);
}

bool TcxCustomEditPopupWindow::ShouldFitToWorkArea() {
  TcxCustomDropDownEdit* edit = Edit();
  return edit ? edit->ActiveProperties()->PopupFitsIntoWorkArea() : true;
}

// Translates the dialog-like result into the editor's close reason: mrOk counts as Enter, mrCancel
// as a cancel, and other values as unknown.
void TcxCustomEditPopupWindow::CloseOnModalResult() {
  TcxCustomDropDownEdit* edit = Edit();
  if (!edit) {
    CloseUp();
    return;
  }
  edit->ClosePopupWithReason(ModalResult() == mrOk ? crEnter : ModalResult() == mrCancel ? crCancel : crUnknown);
}

void TcxCustomEditPopupWindow::NotifyClosing() {
  TcxObjectLinkScope link(this);
  TcxCustomPopupWindow::NotifyClosing();
  // The inherited call may have freed this popup, and the field could not be touched then.
  if (link.Alive()) FreeAndNil(FSizeFrame);
}

void TcxCustomEditPopupWindow::NotifyClosed() {
  // Sizing and the cursor it set end with the popup.
  TEditPopupSizingState& s = EditPopupSizing();
  // The capture is released while Sizing is still set. That does no harm: a plain release names no
  // new window, so WMCaptureChanged leaves the sizing alone and the next line ends it.
  if (s.Sizing && HasCapture()) ReleaseCapture();
  s.Sizing = false;
  if (s.CursorSet) {
    s.CursorSet = false;
    SetCursor(crDefault);
  }
  TcxCustomPopupWindow::NotifyClosed();
}

void TcxCustomEditPopupWindow::CreateParams(TCreateParams& Params) {
  TcxCustomPopupWindow::CreateParams(Params);
  TcxCustomDropDownEdit* edit = Edit();
  TcxCustomEditViewInfo* info = edit ? edit->EditViewInfo() : nullptr;
  if (info && info->NativeStyle && dxIsWindowsVistaOrLater) Params.WindowClass.style |= CS_DROPSHADOW;
}

// Controls aligned in the popup are laid out in the reduced rectangle, clear of border, shadow and
// panel. The extent is that of the last calculation.
void TcxCustomEditPopupWindow::AdjustClientRect(TRect& Rect) {
  const TRect extent = ViewInfo()->GetClientExtent();
  Rect = TRect(Rect.Left + extent.Left, Rect.Top + extent.Top, Rect.Right - extent.Right, Rect.Bottom - extent.Bottom);
}

void TcxCustomEditPopupWindow::CalculateViewInfo() {
  TcxCustomEditPopupWindowViewInfo* info = ViewInfo();
  // The bounds start at zero, so the rectangles are in the window's own coordinates, the same as
  // those of the mouse events.
  info->Bounds = TRect(0, 0, Width(), Height());
  info->Calculate();
  TcxCustomDropDownEdit* edit = Edit();
  if (edit && edit->PopupControlsLookAndFeel()) info->CloseButtonStyle = edit->PopupControlsLookAndFeel()->Kind();
  info->Painter = Style()->LookAndFeel()->SkinPainter();
}

// The character goes to whichever window has the focus, which need not be the popup. SendMessage
// returns after that window has handled it.
void TcxCustomEditPopupWindow::ForwardChar(Char AChar) {
  if (HWND focus = GetFocus()) SendMessageW(focus, WM_CHAR, static_cast<WPARAM>(AChar), 0);
}

void TcxCustomEditPopupWindow::DXMForwardChar(TMessage& Message) {
  if (IsVisible()) ForwardChar(static_cast<Char>(Message.WParam));
}

void TcxCustomEditPopupWindow::DXMShowEditPopup(TMessage&) {
  // The field is read and cleared before Popup runs, so one request uses the control once and a
  // second message does not find an old pointer.
  TWinControl* focused = FShowFocusedControl;
  FShowFocusedControl = nullptr;
  Popup(focused);
}

// Recalculates the view info as a side effect. With a horizontal extent of 3 + 6, a button of 13
// and a grip of 15 the least width is 9 + 13 + 15 + 10 = 47; the last 10 keep button and grip
// apart.
TSize TcxCustomEditPopupWindow::MinSize() {
  CalculateViewInfo();
  const TRect extent = ViewInfo()->GetClientExtent();
  TSize result(extent.Left + extent.Right, extent.Top + extent.Bottom);
  if (FSizeable && FSysPanelStyle)
    result.cx += ViewInfo()->CloseButtonRect.Width() + ViewInfo()->SizeGripSizingRect.Width() + 10;
  return result;
}

// Sizes the popup before its place is known, so the grip starts at the bottom right and
// CalculatePosition corrects it. An automatic size is content plus frame: content of 180 by 120
// with extents of 9 and 27 gives 189 by 147. A fixed width of zero means the editor's width.
void TcxCustomEditPopupWindow::CalculateSize() {
  ViewInfo()->SizeGripCorner = ecoBottomRight;
  TcxCustomDropDownEdit* edit = Edit();
  if (!edit) return;
  SetOwnerBounds(edit->PopupOwnerBounds());
  CalculateViewInfo();
  const TRect extent = ViewInfo()->GetClientExtent();
  TSize content;
  if (FPopupAutoSize) edit->GetPopupContentSize(content);
  int width = FPopupAutoSize ? extent.Left + extent.Right + content.cx : (FPopupWidth != 0 ? FPopupWidth : edit->Width());
  if (FSizeable && FMinWidth > 0) width = std::max(width, FMinWidth);
  const TSize minSize = MinSize();
  int height = FPopupAutoSize ? extent.Top + extent.Bottom + content.cy
                              : (FPopupHeight > 0 ? FPopupHeight : std::max(FMinHeight, minSize.cy));
  if (FSizeable && FMinHeight > 0) height = std::max(height, FMinHeight);
  // The new size is an OnResize, whose handler may free the editor and this popup with it.
  TcxObjectLinkScope link(this);
  // The lock keeps CanResize from adjusting this size as though a user had dragged it, which would
  // run it through the list's fitting as well.
  FLockCheckSize = true;
  SetBounds(Left(), Top(), std::max(width, minSize.cx), std::max(height, minSize.cy));
  if (link.Alive()) FLockCheckSize = false;
}

void TcxCustomEditPopupWindow::CalculatePosition(TPoint& APosition) {
  TcxCustomPopupWindow::CalculatePosition(APosition);
  TRect workArea;
  cxWorkAreaFromPoint(APosition, workArea);
  const TRect popup(APosition.X, APosition.Y, APosition.X + Width(), APosition.Y + Height());
  // The corner is found before the shadow shift below, as the test needs the popup's edge to meet
  // the owner's exactly.
  ViewInfo()->SizeGripCorner = cxEditPopupGripCorner(popup, OwnerScreenBounds(), workArea, GetAlignHorz(), GetAlignVert());
  // For a popup above its editor the window's bottom three pixels are shadow. Moved from 200 to
  // 203, its visible frame ends at 200, right against the editor, and Resize cuts the strip out of
  // the window.
  if (ViewInfo()->PanelAtTop() && FShadow) APosition.Y += kEditPopupShadowSize;
  CalculateViewInfo();
}

// The work area outranks the minimum size: a popup whose minimum fits on
// neither side of its editor is cut to the room on the side it opened,
// rather than grown back past the screen's edge by the size check. The user
// may still size it, within the work area.
void TcxCustomEditPopupWindow::CorrectBoundsWithDesktopWorkArea(TPoint& APosition) {
  TcxObjectLinkScope link(this);
  // The earlier value is put back rather than false, so a lock taken by an outer call survives
  // this one.
  const bool locked = FLockCheckSize;
  FLockCheckSize = true;
  TFinally unlock{[&] {
    if (link.Alive()) FLockCheckSize = locked;
  }};
  TcxCustomPopupWindow::CorrectBoundsWithDesktopWorkArea(APosition);
}

// Adjusts the proposed size in place and answers true in each case; a refusal shows as the present
// size coming back. The checks apply to a sizeable popup whose size really changes, and not while
// FLockCheckSize is set.
bool TcxCustomEditPopupWindow::CanResize(int& NewWidth, int& NewHeight) {
  if (FSizeable && !FLockCheckSize && (NewWidth != Width() || NewHeight != Height())) {
    const TSize minSize = MinSize();
    // A minimum larger than the screen cannot be kept: the popup is fitted
    // to the work area beside its owner instead.
    const TRect owner = OwnerScreenBounds();
    const TRect workArea = EditPopupWorkArea(TPoint(owner.Left, owner.Top));
    const int minWidth = std::min(FMinWidth, workArea.Width()), minHeight = std::min(FMinHeight, workArea.Height());
    NewWidth = std::max({NewWidth, minWidth, static_cast<int>(minSize.cx)});
    NewHeight = std::max({NewHeight, minHeight, static_cast<int>(minSize.cy)});
    TcxCustomDropDownEdit* edit = Edit();
    TcxCustomTextEditLookupData* lookup = edit ? edit->LookupData() : nullptr;
    if ((NewWidth != Width() || NewHeight != Height()) && lookup && edit->ActiveProperties()->UsesLookup() &&
        edit->ActiveProperties()->PopupShowsLookupList()) {
      // The list fits the new client size (whole rows), within the room the
      // screen leaves beside the owner.
      const TRect extent = ViewInfo()->GetClientExtent();
      const TSize extentSum(extent.Left + extent.Right, extent.Top + extent.Bottom);
      const TSize maxContent = cxEditPopupMaxContentSize(owner, workArea, GetDirection(), FShadow, extentSum);
      // The lookup reckons without the frame, so it is taken off here and added again by withFrame
      // once the list has settled on whole rows.
      TSize client(NewWidth - extentSum.cx, NewHeight - extentSum.cy);
      // The list's answer plus the frame, in 64 bits: a list as wide as the
      // settings allow must not wrap round to a sliver.
      auto withFrame = [](long AContent, long AFrame, long AMin) {
        return static_cast<int>(std::clamp<long long>(static_cast<long long>(AContent) + AFrame, AMin, INT_MAX));
      };
      // When the list refuses, both dimensions return to the present ones, so SizingRect sees no
      // change and the drag step is dropped.
      if (lookup->CanResizeVisualArea(client, maxContent.cy, maxContent.cx)) {
        NewWidth = withFrame(client.cx, extentSum.cx, minSize.cx);
        NewHeight = withFrame(client.cy, extentSum.cy, minSize.cy);
      } else {
        NewWidth = Width();
        NewHeight = Height();
      }
    }
  }
  TcxCustomPopupWindow::CanResize(NewWidth, NewHeight);
  return true;
}

void TcxCustomEditPopupWindow::Resize() {
  // CallUserCode answers false if the OnResize handler freed this popup; nothing of it may be used
  // then. Without a window handle there is no region to set.
  if (!CallUserCode({this}, [&] { TcxCustomPopupWindow::Resize(); }) || !HandleAllocated()) return;
  CalculateViewInfo();
  // The shadow's outer corners are cut away; above its editor the strip
  // over the editor is left out too.
  const int w = Width(), h = Height(), s = kEditPopupShadowSize;
  const TRect excluded = FShadow && ViewInfo()->PanelAtTop() ? TRect(0, h - s, w, h) : TRect();
  cxApplyShadowWindowRegion(WindowHandle(), TRect(0, 0, w - s, h - s), TRect(), excluded, FShadow, false);
}

// The early return saves a repaint on each mouse move over the button. When the state does change,
// just the button's rectangle is invalidated, without erasing the background.
void TcxCustomEditPopupWindow::SetCloseButtonState(TcxButtonState AState) {
  TcxCustomEditPopupWindowViewInfo* info = ViewInfo();
  if (info->CloseButtonState == AState) return;
  info->CloseButtonState = AState;
  // A themed button draws in the state's own number.
  if (info->CloseButtonNativeState != 0) info->CloseButtonNativeState = static_cast<int>(AState);
  if (HandleAllocated()) {
    RECT r = EditPopupRECT(ViewInfo()->CloseButtonRect);
    InvalidateRect(WindowHandle(), &r, FALSE);
  }
}

TPoint TcxCustomEditPopupWindow::SizingDirection(int X, int Y) {
  return ViewInfo()->EditPopupSizingDirection(X, Y);
}

void TcxCustomEditPopupWindow::SetSizingCursor(int X, int Y) {
  const TCursor cursor = EditPopupSizingCursor(SizingDirection(X, Y));
  EditPopupSizing().CursorSet = cursor != crDefault;
  SetCursor(cursor);
}

// The close button is tested before the sizing places. In both cases the capture is taken, so the
// release arrives here even if the mouse has left the window.
void TcxCustomEditPopupWindow::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TcxObjectLinkScope link(this);
  TcxCustomPopupWindow::MouseDown(Button, Shift, X, Y);
  if (!link.Alive() || Button != mbLeft) return;
  TcxCustomEditPopupWindowViewInfo* info = ViewInfo();
  if (!info->CloseButtonRect.IsEmpty() && info->CloseButtonRect.Contains(TPoint(X, Y))) {
    if (info->CloseButtonState != cxbsPressed) SetCloseButtonState(cxbsPressed);
    if (!HasCapture()) ::SetCapture(WindowHandle());
    return;
  }
  const TPoint d = SizingDirection(X, Y);
  if (d == TPoint()) return;
  if (!HasCapture()) ::SetCapture(WindowHandle());
  TEditPopupSizingState& s = EditPopupSizing();
  s.Sizing = true;
  s.Direction = d;
  s.OnGrip = info->SizeGripSizingRect.Contains(TPoint(X, Y));
  // Measured from the edge that will move. A press at x 195 in a window 200 wide gives 5 for the
  // right edge; for a left edge the offset is x itself.
  s.GrabOffset = TPoint(d.X < 0 ? X : Width() - X, d.Y < 0 ? Y : Height() - Y);
  s.LastFrame = BoundsRect();
  s.CursorSet = true;
  SetCursor(EditPopupSizingCursor(d));
  if (!FShowContentWhileResize) {
    FreeAndNil(FSizeFrame);
    // The outline stands for the popup until the release. It is shown without activation, so the
    // focus stays where it is.
    FSizeFrame = Make<TcxSizeFrame>(kEditPopupSizeFrameWidth);
    FSizeFrame->HandleNeeded();
    FSizeFrame->DrawSizeFrame(BoundsRect());
    FSizeFrame->Show(SW_SHOWNOACTIVATE);
  }
}

// Turns a mouse position into new bounds, or answers false when nothing would change. The position
// goes through screen coordinates, since in outline mode the frame being sized has moved away from
// the window that receives the mouse.
bool TcxCustomEditPopupWindow::SizingRect(int X, int Y, TRect& ARect) {
  TEditPopupSizingState& s = EditPopupSizing();
  // The bounds the sizing shows now: the window's, or the size frame's.
  const TRect current = FShowContentWhileResize ? BoundsRect() : s.LastFrame;
  const TPoint screen = ClientToScreen(TPoint(X, Y));
  const int x = screen.X - current.Left, y = screen.Y - current.Top;
  // With the offset of 5 from above, a mouse at x 225 gives 225 + 5 = 230. For a left edge pressed
  // at x 4 and dragged to -26 the width is 200 - (-26 - 4) = 230 as well.
  int width = s.Direction.X < 0 ? current.Width() - (x - s.GrabOffset.X)
              : s.Direction.X > 0 ? x + s.GrabOffset.X
                                  : current.Width();
  int height = s.Direction.Y < 0 ? current.Height() - (y - s.GrabOffset.Y)
               : s.Direction.Y > 0 ? y + s.GrabOffset.Y
                                   : current.Height();
  if (s.OnGrip) {
    // From the grip, growth needs the mouse on the grip or beyond it: a
    // mouse that ran past the smallest size does not grow the popup back
    // before it returns.
    const TRect grip = ViewInfo()->SizeGripSizingRect;
    const bool xOnGrip = s.Direction.X > 0 ? screen.X >= current.Right - (Width() - grip.Left)
                                           : screen.X < current.Left + grip.Right;
    const bool yOnGrip = s.Direction.Y > 0 ? screen.Y >= current.Bottom - (Height() - grip.Top)
                                           : screen.Y < current.Top + grip.Bottom;
    if (width > current.Width() && !xOnGrip) width = current.Width();
    if (height > current.Height() && !yOnGrip) height = current.Height();
  }
  // CanResize may have changed both values, to the minimum or to whole rows, so the comparison
  // with the present size has to come after it.
  if (!CanResize(width, height) || (width == current.Width() && height == current.Height())) return false;
  TRect r = current;
  // The edges on the owner's side stay put.
  if (s.Direction.X < 0) r.Left = r.Right - width; else r.Right = r.Left + width;
  if (s.Direction.Y < 0) r.Top = r.Bottom - height; else r.Bottom = r.Top + height;
  // At least one pixel of horizontal overlap with the owner.
  const TRect owner = OwnerScreenBounds();
  // An owner ending at 300 holds the popup's left edge at 299 at the most, so a sideways drag
  // cannot part the two.
  if (r.Left >= owner.Right) r.Left = owner.Right - 1;
  if (r.Right <= owner.Left) r.Right = owner.Left + 1;
  const TRect workArea = EditPopupWorkArea(screen);
  r.Left = std::max(r.Left, workArea.Left);
  r.Top = std::max(r.Top, workArea.Top);
  r.Right = std::min(r.Right, workArea.Right);
  r.Bottom = std::min(r.Bottom, workArea.Bottom);
  // Clipping to the work area can bring the rectangle back to the present one; answering false
  // then saves an apply and a repaint.
  if (r == current) return false;
  ARect = r;
  return true;
}

// The popup's and its content's OnResize handlers may free the editor, and
// this popup with it: false then.
bool TcxCustomEditPopupWindow::ApplySizedBounds(const TRect& ARect) {
  TcxObjectLinkScope link(this);
  // SizingRect has already passed this size through CanResize, so the check is switched off while
  // the bounds are set.
  FLockCheckSize = true;
  {
    TFinally unlock{[&] {
      if (link.Alive()) FLockCheckSize = false;
    }};
    SetBoundsRect(ARect);
  }
  if (!link.Alive()) return false;
  TcxCustomDropDownEdit* edit = Edit();
  if (!edit) return true;
  edit->NotePopupSizeChanged();
  CalculateViewInfo();
  // The content is placed by the freshly calculated client rectangle, hence the recalculation just
  // before. Its own resize handler may free the popup, so the link is tested again before the
  // repaint and before the size is stored.
  edit->PlacePopupContent(ViewInfo()->ClientRect);
  if (!link.Alive()) return false;
  Invalidate();
  edit->StorePopupSize();
  return true;
}

void TcxCustomEditPopupWindow::MouseMove(TShiftState Shift, int X, int Y) {
  TcxObjectLinkScope link(this);
  TcxCustomPopupWindow::MouseMove(Shift, X, Y);
  if (!link.Alive()) return;
  TEditPopupSizingState& s = EditPopupSizing();
  if (s.Sizing && HasCapture()) {
    TRect r;
    if (!SizingRect(X, Y, r)) return;
    if (FShowContentWhileResize) {
      if (!ApplySizedBounds(r)) return;
    } else {
      s.LastFrame = r;
      if (FSizeFrame) FSizeFrame->DrawSizeFrame(r);
    }
    return;
  }
  // A pressed button keeps its look until the release, even while the mouse is dragged off it, and
  // the sizing cursor is left alone meanwhile.
  if (ViewInfo()->CloseButtonState == cxbsPressed) return;
  const bool noButtons = !Shift.Contains(ssLeft) && !Shift.Contains(ssRight) && !Shift.Contains(ssMiddle);
  const bool overClose = !ViewInfo()->CloseButtonRect.IsEmpty() && ViewInfo()->CloseButtonRect.Contains(TPoint(X, Y));
  // The hot state needs all three buttons up, so a drag passing over the button does not light it.
  if (noButtons) SetCloseButtonState(overClose ? cxbsHot : cxbsNormal);
  SetSizingCursor(X, Y);
}

void TcxCustomEditPopupWindow::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TcxObjectLinkScope link(this);
  TcxCustomPopupWindow::MouseUp(Button, Shift, X, Y);
  if (!link.Alive()) return;
  TEditPopupSizingState& s = EditPopupSizing();
  if (s.Sizing) {
    if (HasCapture()) ReleaseCapture();
    s.Sizing = false;
    FreeAndNil(FSizeFrame);
    // In outline mode the window takes its new size here for the first time. An unchanged frame is
    // skipped, and a false answer means the popup is gone, so nothing more may be done.
    if (!FShowContentWhileResize && s.LastFrame != BoundsRect() && !ApplySizedBounds(s.LastFrame)) return;
    SetSizingCursor(X, Y);
    return;
  }
  if (ViewInfo()->CloseButtonState != cxbsPressed) return;
  if (HasCapture()) ReleaseCapture();
  // The press counts as a click only if the release is on the button too; moving off it before
  // letting go is the way to call it off.
  if (ViewInfo()->CloseButtonRect.Contains(TPoint(X, Y))) {
    // CloseQuery may refuse, and its handler may free the popup, so both are checked before the
    // editor is asked to close.
    if (CloseQuery() && link.Alive())
      if (TcxCustomDropDownEdit* edit = Edit()) edit->ClosePopupWithReason(crUnknown);
    if (!link.Alive()) return;
    // The popup can still be visible if the close was refused; the mouse is then over the button,
    // which is why it turns hot and not normal.
    SetCloseButtonState(IsVisible() ? cxbsHot : cxbsNormal);
  } else {
    SetCloseButtonState(cxbsNormal);
  }
}

// A cancelled mode (a modal form shown, the program deactivated) or another
// window taking the mouse ends a sizing or a close-button press that was under
// way: the release will not come here, and the size frame would stay on the
// screen, the button pressed, until the popup closed. The size the frame
// showed is not taken, as no release chose it. A plain release (the popup's
// own, as the button comes up) names no window and leaves the ending to the
// button-up.
void TcxCustomEditPopupWindow::CancelMouseTracking() {
  TEditPopupSizingState& s = EditPopupSizing();
  if (s.Sizing) {
    s.Sizing = false;
    FreeAndNil(FSizeFrame);
    if (s.CursorSet) {
      s.CursorSet = false;
      SetCursor(crDefault);
    }
  }
  if (ViewInfo()->CloseButtonState == cxbsPressed) SetCloseButtonState(cxbsNormal);
}

void TcxCustomEditPopupWindow::WMCancelMode(TMessage& Message) {
  TcxObjectLinkScope link(this);
  // The inherited handling comes first and may end in freeing the popup, so the tracking is
  // cancelled only if it is still alive.
  DispatchInherited(TcxCustomEditPopupWindow::StaticClass(), &Message);
  if (link.Alive()) CancelMouseTracking();
}

void TcxCustomEditPopupWindow::WMCaptureChanged(TMessage& Message) {
  TcxObjectLinkScope link(this);
  DispatchInherited(TcxCustomEditPopupWindow::StaticClass(), &Message);
  const HWND taker = reinterpret_cast<HWND>(Message.LParam);
  if (link.Alive() && taker && !(HandleAllocated() && taker == WindowHandle())) CancelMouseTracking();
}

void TcxCustomEditPopupWindow::MouseLeft(TControl*) {
  if (ViewInfo()->CloseButtonState == cxbsHot) SetCloseButtonState(cxbsNormal);
  TEditPopupSizingState& s = EditPopupSizing();
  // During a sizing the mouse may leave the window freely; the cursor then stays until the release
  // or a cancel.
  if (!s.Sizing && s.CursorSet) {
    s.CursorSet = false;
    SetCursor(crDefault);
  }
}

BEGIN_CLASS(TcxCustomEditPopupWindowViewInfo, TcxContainerViewInfo, nullptr)
END_CLASS

BEGIN_CLASS(TcxCustomEditPopupWindow, TcxCustomPopupWindow, nullptr)
  b.Message<&TcxCustomEditPopupWindow::DXMForwardChar>(DXM_POPUPFORWARDCHAR);
  b.Message<&TcxCustomEditPopupWindow::DXMShowEditPopup>(DXM_SHOWPOPUPWINDOW);
  // One interruption may bring both messages. That is harmless: the second call of
  // CancelMouseTracking finds Sizing cleared and the button no longer pressed, and does nothing.
  b.Message<&TcxCustomEditPopupWindow::WMCancelMode>(WM_CANCELMODE);
  b.Message<&TcxCustomEditPopupWindow::WMCaptureChanged>(WM_CAPTURECHANGED);
END_CLASS
