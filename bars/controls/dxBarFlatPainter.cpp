/*
 * Paints bars and their items in a flat style: solid brush fills, one-pixel frames and a
 * dropped-down element joined to its popup. Brushes come from the bar's manager, or from one
 * cached set shared by code without a manager and rebuilt when system colours change. The painter
 * methods choose a brush or frame from the item's state, with dropped down ranking above the other
 * states. For an open popup, the strip where it touches its owner is computed on screen, moved
 * into the owner's DC, filled, and left out of the frame. The painter's code here changes no
 * members, so one shared instance serves every caller.
 */
#include "bars/controls/dxBarFlatPainter.h"

#include "bars/controls/dxBarControls.h"
#include "bars/controls/dxBarPaintRoutines.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/model/dxBarDrawing.h"
#include "bars/model/dxBarRoutines.h"
#include "foundation/dxOffice11.h"
#include "platform/gui/GdiAccounting.h"

IMPLEMENT_CLASS(TdxBarFlatPainter, TdxBarPainter, nullptr)

const TdxBarFlatPainter* TdxBarFlatPainter::Instance() {
  // Built on the first call and kept until the program ends; callers share the pointer and must
  // not delete it.
  static const TdxBarFlatPainter painter;
  return &painter;
}

// ---------------------------------------------------------------------------
// The flat brushes
// ---------------------------------------------------------------------------

namespace {

// The set for code that has no manager: the colours the managers derive,
// remade when the system colours they come from change.
struct TFlatBrushCache {
  TdxBarFlatBrushes Brushes;
  // The system colours the brushes were made from, in the order shadow, face, highlight, window.
  // dxBarFlatBrushes compares by position, so both places must keep the same order.
  COLORREF Sources[4] = {};
  // Tells a set that was never made, or was freed, from one whose source colours are really all
  // zero (black).
  bool Made = false;
};

TFlatBrushCache& FlatCache() {
  static TFlatBrushCache cache;
  return cache;
}

// The caller owns the returned brush. ColorToRGB is needed because a TColor may name a system
// colour, while LOGBRUSH takes a plain RGB value.
HBRUSH NewBrush(TColor AColor) {
  LOGBRUSH brush{BS_SOLID, static_cast<COLORREF>(ColorToRGB(dxNearestScreenColor(AColor))), 0};
  return GdiCreateBrush(brush);
}

// Deletes the handles and nulls them, so a second call does nothing. Pass only the cache's own
// set: the same struct also carries brushes borrowed from a manager, and those must not be deleted
// here.
void FreeBrushes(TdxBarFlatBrushes& ABrushes) {
  for (HBRUSH* brush : {&ABrushes.Border, &ABrushes.Toolbar, &ABrushes.Downed, &ABrushes.DownedSel, &ABrushes.Sel}) {
    if (*brush) GdiDeleteObject(*brush);
    *brush = nullptr;
  }
}

}  // namespace

// Returns the shared set, remaking it first if one of the four source colours has changed.
// Remaking deletes the old handles, so fetch the brushes for each paint rather than keeping them.
const TdxBarFlatBrushes& dxBarFlatBrushes() {
  TFlatBrushCache& cache = FlatCache();
  const COLORREF sources[4] = {GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNFACE),
                               GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_WINDOW)};
  // Made is tested first: Sources starts as zeros and would match a scheme whose four colours are
  // all black, handing out brushes that were never created.
  if (cache.Made && std::equal(sources, sources + 4, cache.Sources)) return cache.Brushes;
  FreeBrushes(cache.Brushes);
  std::copy(sources, sources + 4, cache.Sources);
  const TdxBarFlatToolbarColors colors = dxBarFlatToolbarColors();
  cache.Brushes.Border = NewBrush(colors.Border);
  cache.Brushes.Toolbar = NewBrush(colors.Background);
  cache.Brushes.Downed = NewBrush(colors.Downed);
  cache.Brushes.DownedSel = NewBrush(colors.DownedSelected);
  cache.Brushes.Sel = NewBrush(colors.Selected);
  cache.Made = true;
  return cache.Brushes;
}

// The manager's toolbar brush stands for its whole set: if it is null, all five come from the
// shared cache, so the two sources are never mixed. The result holds borrowed handles, which the
// caller must not delete.
TdxBarFlatBrushes dxBarFlatBrushes(TdxBarManager* AManager) {
  if (!AManager || !AManager->FlatToolbarsBrush()) return dxBarFlatBrushes();
  TdxBarFlatBrushes brushes;
  brushes.Border = AManager->FlatToolbarsBorderBrush();
  brushes.Toolbar = AManager->FlatToolbarsBrush();
  brushes.Downed = AManager->FlatToolbarsDownedBrush();
  brushes.DownedSel = AManager->FlatToolbarsDownedSelBrush();
  brushes.Sel = AManager->FlatToolbarsSelBrush();
  return brushes;
}

TdxBarFlatBrushes dxBarFlatBrushes(TCustomdxBarControl* ABarControl) {
  return dxBarFlatBrushes(ABarControl ? ABarControl->BarManager() : nullptr);
}

TdxBarFlatBrushes dxBarFlatBrushes(TdxBarItemControl* AControl) {
  return dxBarFlatBrushes(AControl ? AControl->BarManager() : nullptr);
}

// Clearing Made lets a later dxBarFlatBrushes call build the set again. Handles handed out from
// the cache earlier are invalid after this.
void dxBarFreeFlatBrushes() {
  TFlatBrushCache& cache = FlatCache();
  FreeBrushes(cache.Brushes);
  cache.Made = false;
}

// ---------------------------------------------------------------------------
// TdxBarFlatPainter
// ---------------------------------------------------------------------------

namespace {

bool IsColorWhite(TColor AColor) { return (ColorToRGB(AColor) & 0xFFFFFF) == 0xFFFFFF; }

// The top-left corner, on screen, of the surface a DC of AWindow draws on:
// its client area when the link lies there, else the whole window.
TPoint FlatOwnerOrigin(HWND AWindow, const TRect& ALink) {
  RECT client{};
  ::GetClientRect(AWindow, &client);
  ::MapWindowPoints(AWindow, nullptr, reinterpret_cast<POINT*>(&client), 2);
  const TRect area(client.left, client.top, client.right, client.bottom);
  // A strict overlap test: edges that only touch do not count. With a client area from x 100 to
  // 300, a link from 300 to 310 lies outside it, so the window's own corner is used as the origin.
  if (area.Left < ALink.Right && ALink.Left < area.Right && area.Top < ALink.Bottom && ALink.Top < area.Bottom)
    return TPoint(area.Left, area.Top);
  RECT window{};
  ::GetWindowRect(AWindow, &window);
  return TPoint(window.left, window.top);
}

// The strip where an open popup touches its owner, in the coordinates of the
// owner's DC; empty when the popup has no window or does not touch it.
TRect FlatOwnerLinkInDC(TCustomdxBarControl* AOwnerBar, HDC DC, TCustomdxBarControl* APopupBar) {
  // The liveness test must come before any call on the popup, since the pointer may outlive the
  // control. A hidden popup counts as not touching, which makes the owner draw a closed frame.
  if (!APopupBar || !dxBarIsLiveControl(APopupBar) || !APopupBar->HandleAllocated() ||
      !::IsWindowVisible(APopupBar->WindowHandle()))
    return TRect();
  TRect link = APopupBar->CalcOwnerLinkRect(true);
  if (link.IsEmpty()) return TRect();
  TPoint origin;
  // The popup's own owner control is preferred, then the bar passed in. If neither has a window,
  // the DC's own screen origin is used.
  TWinControl* owner = APopupBar->GetOwnerControl();
  if (owner && owner->HandleAllocated())
    origin = FlatOwnerOrigin(owner->WindowHandle(), link);
  else if (AOwnerBar && AOwnerBar->HandleAllocated())
    origin = FlatOwnerOrigin(AOwnerBar->WindowHandle(), link);
  else {
    POINT dcOrigin{};
    ::GetDCOrgEx(DC, &dcOrigin);
    origin = TPoint(dcOrigin.x, dcOrigin.y);
  }
  // From screen to DC coordinates: a link from x 250 to 270 on a surface starting at 200 becomes
  // 50 to 70.
  return TRect(link.Left - origin.X, link.Top - origin.Y, link.Right - origin.X, link.Bottom - origin.Y);
}

}  // namespace

HBRUSH TdxBarFlatPainter::BarToolbarBrushEx(TCustomdxBarControl* ABarControl) const {
  auto* toolbar = dynamic_cast<TdxBarControl*>(ABarControl);
  TdxBar* bar = toolbar ? toolbar->Bar() : nullptr;
  // Main menus and status bars take the plain button face. Everything else, including a control
  // that is no TdxBarControl, gets the manager's toolbar brush.
  if (bar && (bar->IsMainMenu() || bar->IsStatusBarLike())) return dxBarSysBrush(COLOR_BTNFACE);
  return BarToolbarBrush(BarManagerOf(ABarControl));
}

void TdxBarFlatPainter::OutlineSelection(HDC DC, const TRect& R) const {
  // A black button face is the high-contrast scheme: the highlight colour
  // could vanish against it, the highlight text colour does not.
  if (dxIsButtonFaceBlack())
    dxBarFrameRect(DC, R, dxBarSysBrush(COLOR_HIGHLIGHTTEXT));
  else
    dxBarFrameRect(DC, R, dxBarSysBrush(COLOR_HIGHLIGHT));
}

// The order of the tests is the priority: dropped down, then selected, then downed, then the plain
// background. ADrawDowned counts only together with ASelected; alone it falls through to the plain
// background.
HBRUSH TdxBarFlatPainter::GlyphBkgndBrush(TdxBarItemControl* AControl, TdxBarPaintType APaintType, bool,
                                          bool ASelected, bool ADowned, bool ADrawDowned, bool ADroppedDown,
                                          bool AForceUseBkBrush, bool) const {
  if (ADroppedDown) return ADowned ? ParentDownedSelectedBrush(AControl) : BarControlOwnerBrush(BarManagerOf(AControl));
  if (ASelected) return ADowned || ADrawDowned ? ParentDownedSelectedBrush(AControl) : ParentSelectedBrush(AControl);
  if (ADowned) return ParentDownedBrush(AControl);
  if (APaintType == ptMenu && !AForceUseBkBrush) return ControlBackgroundBrush(AControl);
  return ItemBackgroundBrush(AControl);
}

bool TdxBarFlatPainter::IsGlyphImageBackgroundOpaque(TdxBarItemControl* AControl, bool ADown, bool ADrawDowned,
                                                     bool ASelected, bool AGlyphEmpty) const {
  const bool base = TdxBarPainter::IsGlyphImageBackgroundOpaque(AControl, ADown, ADrawDowned, ASelected, AGlyphEmpty);
  if (AGlyphEmpty) return base;
  // An image that has a glyph is opaque in any down or selected state, even where the base painter
  // says otherwise. Here ADrawDowned is enough by itself, unlike in GlyphBkgndBrush.
  return ADown || ADrawDowned || ASelected || base;
}

// Draws the edge around a glyph. A dropped-down item gets the owner border, left open toward its
// submenu. A selected item in a menu gets no outline here unless it is also down. Without ARoom,
// the remaining states draw nothing.
void TdxBarFlatPainter::FrameGlyphArea(TdxBarItemControl* AControl, HDC DC, HBRUSH ABrush, bool ARoom,
                                       const TRect& R, TdxBarPaintType APaintType, bool, bool ASelected,
                                       bool ADowned, bool ADrawDowned, bool ADroppedDown, bool) const {
  if (ADroppedDown) {
    BarDrawBarControlOwnerBorder(AControl ? AControl->Parent() : nullptr, DC, R, AControl,
                                 AControl ? AControl->OpenSubMenuControl() : nullptr);
  } else if (ADowned || (ASelected && APaintType != ptMenu)) {
    OutlineSelection(DC, R);
  } else if (ARoom) {
    // Erases the frame a former hot state left.
    DrawBackgroundFrameRect(AControl, DC, R, ABrush,
                            ADowned || ASelected || ADrawDowned || IsNonRecent(AControl) ||
                                (AControl && AControl->BackgroundBrush()));
  }
}

void TdxBarFlatPainter::PaintCheckGlyph(TdxBarItemControl* AControl, HDC DC, int X, int Y, int AScale) const {
  const bool enabled = !AControl || !AControl->DrawParams() || AControl->DrawParams()->Enabled;
  COLORREF color;
  if (enabled)
    color = dxIsButtonFaceWhite() || (dxIsButtonFaceBlack() && !IsColorWhite(clBtnText)) ? RGB(255, 255, 255)
                                                                                      : RGB(0, 0, 0);
  else
    color = static_cast<COLORREF>(ColorToRGB(clBtnShadow));
  HPEN pen = GdiCreatePen(PS_SOLID, 1, color);
  HGDIOBJ old = SelectObject(DC, pen);
  const int s = AScale;
  for (int n = 0, d = enabled ? 0 : 1; n < 2 * s; ++n, ++d) {
    const POINT points[3] = {{X + s, Y + d + 2 * s}, {X + 3 * s, Y + d + 4 * s}, {X + 8 * s, Y + d - s}};
    Polyline(DC, points, 3);
  }
  // The old pen has to be selected back before the new one is deleted, because GDI objects must
  // not be deleted while selected into a DC.
  dxBarSelectBackAndDelete(DC, old);
}

void TdxBarFlatPainter::DrawLowered(HDC DC, TRect& R) const {
  dxBarFrameRect(DC, R, dxBarSysBrush(COLOR_BTNSHADOW));
  // R is passed back one pixel smaller on each side, so the caller goes on painting inside the
  // frame.
  R = dxBarShrunkRect(R, 1, 1);
}

HBRUSH TdxBarFlatPainter::ButtonControlArrowBrush(TdxBarButtonLikeControlDrawParams* AParams) const {
  if (!AParams->DrawSelected) return TdxBarPainter::ButtonControlArrowBrush(AParams);
  return HotArrowBrush(AParams);
}

// An open drop-down or a white button face takes the downed-selected brush; otherwise the plain
// selected brush is used.
HBRUSH TdxBarFlatPainter::HotArrowBrush(TdxBarItemControlDrawParams* AParams) const {
  TdxBarManager* manager = BarManagerOf(AParams->BarItemControl());
  if (AParams->DroppedDown || dxIsButtonFaceWhite()) return BarToolbarDownedSelBrush(manager);
  return BarToolbarSelBrush(manager);
}

void TdxBarFlatPainter::DrawButtonControlArrowBackground(TdxBarButtonLikeControlDrawParams* AParams, TRect& R,
                                                         HBRUSH ABrush) const {
  TdxBarPainter::DrawButtonControlArrowBackground(AParams, R, ABrush);
  // The base background is painted first and the frame goes over it. Outside menus a dropped-down
  // button stops here without the frame; in a menu it is framed even while open.
  if (AParams->PaintType != ptMenu && AParams->DroppedDown) return;
  FrameControlBorder(AParams->BarItemControl(), AParams->Canvas->Handle(), R, ABrush, AParams->PaintType,
                     AParams->DrawSelected, AParams->Downed);
}

// The brush argument is ignored. An idle toolbar item is framed in its parent's background, which
// wipes out an earlier outline. An unselected menu item gets the shadow colour even when down,
// while a downed toolbar item gets the selection outline.
void TdxBarFlatPainter::FrameControlBorder(TdxBarItemControl* AControl, HDC DC, const TRect& R, HBRUSH,
                                           TdxBarPaintType APaintType, bool ASelected, bool ADowned) const {
  const bool menu = APaintType == ptMenu;
  if (!ASelected && !menu && !ADowned)
    dxBarFrameRect(DC, R, ParentBkBrush(AControl));
  else if (menu && !ASelected)
    dxBarFrameRect(DC, R, dxBarSysBrush(COLOR_BTNSHADOW));
  else
    OutlineSelection(DC, R);
}

// ---- owner elements

void TdxBarFlatPainter::BarDrawBarControlOwner(TCustomdxBarControl* AOwnerBar, HDC DC, const TRect& R,
                                               TCustomdxBarControl* APopupBar) const {
  // The border takes the outermost pixel and the fill starts one pixel inside it, so the two do
  // not overlap.
  BarDrawBarControlOwnerBorder(AOwnerBar, DC, R, nullptr, APopupBar);
  dxBarFillRect(DC, dxBarShrunkRect(R, 1, 1), BarControlOwnerBrush(BarManagerOf(AOwnerBar)));
}

void TdxBarFlatPainter::BarDrawBarControlOwnerBorder(TCustomdxBarControl* AOwnerBar, HDC DC, const TRect& R,
                                                     TdxBarItemControl* AItemControl,
                                                     TCustomdxBarControl* APopupBar) const {
  BarDrawBarControlOwnerBorder(AOwnerBar, DC, R, AItemControl, FlatOwnerLinkInDC(AOwnerBar, DC, APopupBar));
}

// With an empty link the frame is closed. Otherwise the link strip is filled and then cut out of
// the clip region, so the frame drawn afterwards leaves a gap where the popup joins.
void TdxBarFlatPainter::BarDrawBarControlOwnerBorder(TCustomdxBarControl* AOwnerBar, HDC DC, const TRect& R,
                                                     TdxBarItemControl* AItemControl, const TRect& ALinkR) const {
  if (ALinkR.IsEmpty()) {
    BarDrawBarControlOwnerFrame(AOwnerBar, DC, R);
    return;
  }
  BarDrawBarControlOwnerLink(AOwnerBar, DC, R, ALinkR, AItemControl);
  HRGN saved = nullptr;
  bool hadClip = false;
  // The clip must be saved before ExcludeClipRect narrows it; without the restore at the end, the
  // caller's later painting would miss the link strip.
  dxBarSaveDCClip(DC, saved, hadClip);
  ExcludeClipRect(DC, ALinkR.Left, ALinkR.Top, ALinkR.Right, ALinkR.Bottom);
  BarDrawBarControlOwnerFrame(AOwnerBar, DC, R);
  dxBarRestoreDCClip(DC, saved, hadClip);
}

int TdxBarFlatPainter::GetControlCaptionOffset(TdxBarItemControl* AControl) const {
  auto* params = AControl ? dynamic_cast<TdxBarButtonLikeControlDrawParams*>(AControl->DrawParams()) : nullptr;
  // Menu items use a fixed offset of 8; other controls, and a null one, are left to the base
  // painter.
  if (params && params->IsMenuItem) return 8;
  return TdxBarPainter::GetControlCaptionOffset(AControl);
}

void TdxBarFlatPainter::BarDrawBarControlOwnerFrame(TCustomdxBarControl* AOwnerBar, HDC DC, const TRect& R) const {
  dxBarFrameRect(DC, R, dxBarFlatBrushes(AOwnerBar).Border);
}

void TdxBarFlatPainter::BarDrawBarControlOwnerLink(TCustomdxBarControl* AOwnerBar, HDC DC, const TRect&,
                                                   const TRect& ALinkR, TdxBarItemControl*) const {
  // Uses the same brush as the interior fill in BarDrawBarControlOwner, so the strip and the
  // element read as one surface.
  dxBarFillRect(DC, ALinkR, BarControlOwnerBrush(BarManagerOf(AOwnerBar)));
}

// ---- toolbar frames

void TdxBarFlatPainter::BarDrawDockedBarBorder(TdxBarControl* ABarControl, HDC DC, const TRect& ARect,
                                               HBRUSH ABrush) const {
  // Works inward: a one-pixel button-face frame, then the corner pixels of the next ring, then the
  // gripper two pixels inside ARect. A null bar, or one that cannot dock, gets no gripper.
  TRect R = ARect;
  dxBarFrameRect(DC, R, dxBarSysBrush(COLOR_BTNFACE));
  R = dxBarShrunkRect(R, 1, 1);
  // The dock colour in the four corners rounds them.
  if (!R.IsEmpty()) {
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    SetPixel(DC, R.Left, R.Top, face);
    SetPixel(DC, R.Right - 1, R.Top, face);
    SetPixel(DC, R.Left, R.Bottom - 1, face);
    SetPixel(DC, R.Right - 1, R.Bottom - 1, face);
  }
  R = dxBarShrunkRect(R, 1, 1);
  if (!ABarControl || !ABarControl->CanDock()) return;
  const bool vertical = ABarControl->IsDockedLeftOrRight();
  TRect grip = R;
  // On a bar docked left or right the gripper lies across the top. For an ARect of 0,0,26,200, R
  // is 2,2,24,198 by now, so the grip spans x 5 to 21.
  if (vertical) {
    grip.Top += BeforeFingersSize();
    grip.Bottom = grip.Top + GripperSize();
    grip.Left += 3;
    grip.Right -= 3;
  } else {
    grip.Left += BeforeFingersSize();
    grip.Right = grip.Left + GripperSize();
    grip.Top += 3;
    grip.Bottom -= 3;
  }
  if (grip.IsEmpty()) return;
  // Lines the DC does not show are skipped; the stripes keep their phase
  // from the gripper's start.
  const long long start = vertical ? grip.Left : grip.Top;
  long long first, end;
  // Stripes run along the grip's short side, so p walks x on a vertical bar and y on a horizontal
  // one.
  dxBarVisibleSpan(DC, start, vertical ? grip.Right : grip.Bottom, !vertical, first, end);
  for (long long p = first; p < end; ++p) {
    const int at = static_cast<int>(p);
    const TRect line = vertical ? TRect(at, grip.Top, at + 1, grip.Bottom) : TRect(grip.Left, at, grip.Right, at + 1);
    dxBarFillRect(DC, line, (p - start) % 2 == 0 ? dxBarSysBrush(COLOR_BTNSHADOW) : ABrush);
  }
}

// AHorizontal is the direction of the separator line, not of the bar. ABarControl must not be
// null, since it paints the margins on both sides of the line.
void TdxBarFlatPainter::BarDrawBeginGroup(TCustomdxBarControl* ABarControl, HDC DC, const TRect& ARect,
                                          HBRUSH ABrush, bool AHorizontal) const {
  const int side = BarBeginGroupSideSize();
  TRect R = ARect;
  if (AHorizontal) {
    ABarControl->DrawBackgroundRect(DC, TRect(R.Left, R.Top, R.Right, R.Top + side), true, clNone, ABrush);
    ABarControl->DrawBackgroundRect(DC, TRect(R.Left, R.Bottom - side, R.Right, R.Bottom), true, clNone, ABrush);
    // What is left between the margins holds the line, one pixel thick at its top edge. With a
    // side of 2 and R from y 10 to 15, the margins are 10 to 12 and 13 to 15, and the line fills
    // row 12.
    R = dxBarShrunkRect(R, 0, side);
    dxFillSolidRect(DC, TRect(R.Left, R.Top, R.Right, R.Top + 1), clBtnShadow);
  } else {
    ABarControl->DrawBackgroundRect(DC, TRect(R.Left, R.Top, R.Left + side, R.Bottom), true, clNone, ABrush);
    ABarControl->DrawBackgroundRect(DC, TRect(R.Right - side, R.Top, R.Right, R.Bottom), true, clNone, ABrush);
    R = dxBarShrunkRect(R, side, 0);
    dxFillSolidRect(DC, TRect(R.Left, R.Top, R.Left + 1, R.Bottom), clBtnShadow);
  }
}
