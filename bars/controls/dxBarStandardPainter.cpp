/*
 * Draws toolbars, their items and sub-menus with one-pixel GDI edges, pens and system colours. The
 * painter classes declare no fields of their own, so what a call draws follows from its control,
 * draw parameters or frame record. Drawing usually goes from the outside in: an edge or frame
 * first, then the fill one pixel inside it, and several methods hand the shrunken rectangle back
 * through a reference parameter for the caller's next step. Some steps act on the device context
 * itself: a docked bar's grip is cut out of the clip region, so the border has to be painted
 * before the bar's background. The enhanced painter replaces only the grip and the window frame
 * here and inherits the rest.
 */
#include "bars/controls/dxBarStandardPainter.h"

#include "bars/controls/dxBarPaintRoutines.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/model/dxBarDrawing.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/dxOffice11.h"
#include "platform/gui/GdiAccounting.h"

IMPLEMENT_CLASS(TdxBarStandardPainter, TdxBarPainter, nullptr)
IMPLEMENT_CLASS(TdxBarEnhancedPainter, TdxBarStandardPainter, nullptr)

const TdxBarStandardPainter* TdxBarStandardPainter::Instance() {
  // Built on the first call and shared from then on; callers get a pointer to a static object and
  // must not delete it.
  static const TdxBarStandardPainter painter;
  return &painter;
}

// Hides the inherited Instance, so the class named in the call decides which look is returned.
const TdxBarEnhancedPainter* TdxBarEnhancedPainter::Instance() {
  static const TdxBarEnhancedPainter painter;
  return &painter;
}

namespace {

// Draws an edge along the inside of R. An empty rectangle draws nothing, so callers may pass
// collapsed parts unchecked. DrawEdge works on a copy, hence R is never adjusted and callers
// shrink it themselves.
void StandardEdge(HDC DC, const TRect& R, UINT AEdge, UINT AFlags = BF_RECT) {
  if (R.IsEmpty()) return;
  RECT r{R.Left, R.Top, R.Right, R.Bottom};
  DrawEdge(DC, &r, AEdge, AFlags);
}

// Each line is drawn with its own pen, selected back and deleted at once.
void StandardLine(HDC DC, COLORREF AColor, std::initializer_list<POINT> APoints) {
  // A one-pixel pen leaves out the last point of the polyline: a line from x = 1 to x = 4 colours
  // 1, 2 and 3. The end coordinates in this file therefore lie one step past the last visible
  // pixel.
  HGDIOBJ old = SelectObject(DC, GdiCreatePen(PS_SOLID, 1, AColor));
  Polyline(DC, APoints.begin(), static_cast<int>(APoints.size()));
  dxBarSelectBackAndDelete(DC, old);
}

// AIndex is a COLOR_ system colour index, not a colour value.
void StandardPixel(HDC DC, int X, int Y, int AIndex) { SetPixel(DC, X, Y, GetSysColor(AIndex)); }

}  // namespace

// ---------------------------------------------------------------------------
// Metrics
// ---------------------------------------------------------------------------

TRect TdxBarStandardPainter::SubMenuControlContentRectOffset(const TdxBarSubMenuFrame& AMenu) const {
  // A detachable menu gives up the top offset, so its content starts at the very top of the area;
  // the other three sides keep the base values.
  TRect offsets = TdxBarPainter::SubMenuControlContentRectOffset(AMenu);
  if (AMenu.Detachable) offsets.Top = 0;
  return offsets;
}

// ---------------------------------------------------------------------------
// Items
// ---------------------------------------------------------------------------

void TdxBarStandardPainter::DrawDisabledShadowRect(const TdxBarItemPaintValues& AValues, HDC DC,
                                                   const TRect& ARect) const {
  // The highlight copy lies one pixel right and down and has to come first, because the base then
  // paints over the shared area. For a rectangle from 0 to 10, the copy reaches column 10 and row
  // 10, just outside ARect, and that rim gives the embossed look.
  dxBarFillRect(DC, TRect(ARect.Left + 1, ARect.Top + 1, ARect.Right + 1, ARect.Bottom + 1),
                dxBarSysBrush(COLOR_BTNHIGHLIGHT));
  TdxBarPainter::DrawDisabledShadowRect(AValues, DC, ARect);
}

// R comes back one pixel smaller on each side, ready for the item's content. The enabled flag is
// ignored: a disabled item that is selected still gets an edge.
void TdxBarStandardPainter::FrameAndFillRect(const TdxBarItemPaintValues& AValues, HDC DC, TRect& R, bool,
                                             bool ASelected, bool APressed) const {
  const HBRUSH brush = AValues.BarBkBrush ? AValues.BarBkBrush : dxBarSysBrush(COLOR_BTNFACE);
  // An unselected item gets a frame in the fill brush instead of an edge. This keeps the geometry
  // equal in both states and wipes out the edge of a former selection.
  if (ASelected)
    StandardEdge(DC, R, APressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER);
  else
    dxBarFrameRect(DC, R, brush);
  R = dxBarShrunkRect(R, 1, 1);
  dxBarFillRect(DC, R, brush);
}

// Picks the fill behind a glyph. The pressed state is tested before the selection, and a missing
// control or missing draw parameters count as enabled.
HBRUSH TdxBarStandardPainter::GlyphBkgndBrush(TdxBarItemControl* AControl, TdxBarPaintType APaintType,
                                              bool AGlyphEmpty, bool ASelected, bool ADowned, bool, bool, bool,
                                              bool) const {
  const bool enabled = !AControl || !AControl->DrawParams() || AControl->DrawParams()->Enabled;
  if (ADowned && enabled) return ASelected ? ParentDownedSelectedBrush(AControl) : ParentDownedBrush(AControl);
  // In a menu, a selected item without a glyph takes the selection colour here too, so the
  // highlight runs through the icon area. An item that is down but disabled falls through to its
  // plain background.
  if (ASelected && AGlyphEmpty && APaintType == ptMenu && !ADowned) return ParentSelectedBrush(AControl);
  return ItemBackgroundBrush(AControl);
}

// Complements GlyphBkgndBrush: a selected menu item with an empty glyph gets no edge, since the
// selection colour already marks it.
void TdxBarStandardPainter::FrameGlyphArea(TdxBarItemControl* AControl, HDC DC, HBRUSH ABrush, bool ARoom,
                                           const TRect& R, TdxBarPaintType APaintType, bool AGlyphEmpty,
                                           bool ASelected, bool ADowned, bool ADrawDowned, bool ADroppedDown,
                                           bool AIsSplit) const {
  if (ADowned || (ASelected && (APaintType != ptMenu || !AGlyphEmpty))) {
    // An open drop-down sinks the glyph area only if the button is not split; a split button shows
    // the open state on its arrow part, in DrawButtonControlArrowBackground.
    const bool sunken = ADowned || ADrawDowned || (ADroppedDown && !AIsSplit);
    StandardEdge(DC, R, sunken ? BDR_SUNKENOUTER : BDR_RAISEDINNER);
  } else if (ARoom) {
    // Erases the edge a former hot or pressed state left.
    DrawBackgroundFrameRect(AControl, DC, R, ABrush,
                            ADowned || ASelected || ADrawDowned || IsNonRecent(AControl) ||
                                (AControl && AControl->BackgroundBrush()));
  }
}

// Builds the check mark from the same three-point stroke, repeated one pixel lower each time. All
// offsets grow with AScale, and the tip on the right reaches above Y.
void TdxBarStandardPainter::PaintCheckGlyph(TdxBarItemControl* AControl, HDC DC, int X, int Y, int AScale) const {
  const bool enabled = !AControl || !AControl->DrawParams() || AControl->DrawParams()->Enabled;
  const int s = AScale;
  // The row counter k runs on from one strokes call to the next, so the order of the calls stacks
  // the colours. At scale 1 an enabled mark has grey at k = 0, dark at 1 and 2, light at 3; a
  // disabled one starts at k = 1 and fills 1 and 2.
  int k = enabled ? 0 : 1;
  auto strokes = [&](int ACount, COLORREF AColor) {
    for (int n = 0; n < ACount; ++n, ++k)
      StandardLine(DC, AColor, {{X + s, Y + k + 2 * s}, {X + 3 * s, Y + k + 4 * s}, {X + 8 * s, Y + k - s}});
  };
  if (enabled) {
    // On a black button face (high contrast) the dark and light strokes swap.
    const bool black = dxIsButtonFaceBlack();
    const COLORREF dark = black ? RGB(255, 255, 255) : RGB(0, 0, 0);
    const COLORREF light = black ? RGB(0, 0, 0) : RGB(255, 255, 255);
    strokes(s, RGB(192, 192, 192));
    strokes(2 * s, dark);
    strokes(s, light);
    // The two upright lines close the left and right ends of the stack, which the slanted strokes
    // leave open. At scale 1 they colour rows Y + 3 and Y + 4 at X, and rows Y + 1 and Y + 2 at X
    // + 8.
    StandardLine(DC, light, {{X + s - 1, Y + 2 * s + 1}, {X + s - 1, Y + 6 * s - 1}});
    StandardLine(DC, light, {{X + 8 * s, Y - s + 2}, {X + 8 * s, Y + 3 * s}});
  } else {
    strokes(2 * s, GetSysColor(COLOR_BTNSHADOW));
    const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    // The highlight runs along the lower right side of the long arm only, two lines per unit of
    // scale, to emboss the disabled mark.
    for (int i = 0; i < s; ++i) {
      StandardLine(DC, highlight, {{X + 3 * s + 1, Y + 7 * s - i - 1}, {X + 9 * s, Y + s - i}});
      StandardLine(DC, highlight, {{X + 4 * s, Y + 7 * s - i}, {X + 9 * s, Y + 2 * s - i}});
    }
  }
}

// Fills the item around its icon in up to four pieces and leaves the icon rectangle itself
// untouched. With an item of 0,0,100,22 and an icon of 0,1,20,21 the pieces are column 20, row 0
// and row 21 above and below the icon, and 21 to 100 for the text.
void TdxBarStandardPainter::DrawItemBackgroundInSubMenu(TdxBarItemControlDrawParams* AParams,
                                                        const TRect& ARect) const {
  TdxBarItemControl* control = AParams->BarItemControl();
  if (!control || !control->Parent()) return;
  HDC DC = AParams->Canvas->Handle();
  const bool selected = AParams->DrawSelected;
  const bool opaque = selected || IsNonRecent(control);
  // Draw parameters of another kind, such as those of an edit, give a null pointer here and count
  // as not pressed.
  auto* button = dynamic_cast<TdxBarButtonLikeControlDrawParams*>(AParams);
  const bool down = button && button->Downed;
  const TRect icon = SubMenuItemIconRect(control, ARect);
  const HBRUSH own = ItemBackgroundBrush(control);
  // The strip around the icon takes the selection colour only when there is no image and the item
  // is not down. Otherwise the glyph has an edge of its own and its surroundings stay in the
  // item's colour, while the text part is still highlighted.
  const HBRUSH band = selected && !down && !control->HasImage(cvsSmall) ? ParentSelectedBrush(control) : own;
  DrawBackground(control, DC, TRect(icon.Right, ARect.Top, icon.Right + 1, ARect.Bottom), band, opaque);
  if (ARect.Top < icon.Top) DrawBackground(control, DC, TRect(icon.Left, ARect.Top, icon.Right, icon.Top), band, opaque);
  if (icon.Bottom < ARect.Bottom)
    DrawBackground(control, DC, TRect(icon.Left, icon.Bottom, icon.Right, ARect.Bottom), band, opaque);
  DrawBackground(control, DC, TRect(icon.Right + 1, ARect.Top, ARect.Right, ARect.Bottom),
                 selected ? ParentSelectedBrush(control) : own, opaque);
}

void TdxBarStandardPainter::DrawButtonControlArrowBackground(TdxBarButtonLikeControlDrawParams* AParams, TRect& R,
                                                             HBRUSH ABrush) const {
  // The base fills first, since it would otherwise cover the edge; the edge follows R as the base
  // leaves it.
  TdxBarPainter::DrawButtonControlArrowBackground(AParams, R, ABrush);
  HDC DC = AParams->Canvas->Handle();
  if (AParams->DrawSelected)
    StandardEdge(DC, R, AParams->DroppedDown ? BDR_SUNKENOUTER : BDR_RAISEDINNER);
  else if (AParams->PaintType == ptMenu)
    StandardEdge(DC, TRect(R.Left - 1, R.Top, R.Left + 1, R.Bottom), EDGE_ETCHED, BF_LEFT | BF_RIGHT);
}

void TdxBarStandardPainter::ComboControlDrawArrowButton(TdxBarEditLikeControlDrawParams* AParams,
                                                        const TRect& ARect, bool) const {
  // The button call shrinks and may shift the rectangle it is given, so it works on a copy and the
  // arrow is placed from the untouched ARect.
  TRect R = ARect;
  ComboControlDrawSimpleButton(AParams, R, ComboControlButtonBrush(AParams));
  const TRect face = AParams->DroppedDown ? TRect(ARect.Left + 1, ARect.Top + 1, ARect.Right + 1, ARect.Bottom + 1)
                                          : ARect;
  // The arrow size is a quarter of the width, raised to the next odd number when even: width 16
  // gives 4 and so 5, width 12 gives 3.
  const int quarter = ARect.Width() / 4;
  PaintComboArrow(AParams, face, ComboControlArrowColor(AParams), quarter % 2 == 0 ? quarter + 1 : quarter);
}

// Paints the button and the one-pixel column left of it, which separates it from the text. On
// return ARect is the inside of the button.
void TdxBarStandardPainter::ComboControlDrawSimpleButton(TdxBarEditLikeControlDrawParams* AParams, TRect& ARect,
                                                         HBRUSH ABrush) const {
  HDC DC = AParams->Canvas->Handle();
  const TRect column(ARect.Left - 1, ARect.Top, ARect.Left, ARect.Bottom);
  const HBRUSH parent = AParams->PaintValues.BarBkBrush;
  if (AParams->DrawSelected && AParams->Enabled) {
    StandardEdge(DC, ARect, AParams->DroppedDown ? BDR_SUNKENOUTER : BDR_RAISEDINNER);
    dxBarFillRect(DC, column, parent);
  } else if (AParams->Enabled) {
    // An enabled but unselected button hides its frame and column in the edit's background colour,
    // so it merges with the text field; a disabled one uses the bar's brush.
    const TColor color = EditGetBkColor(AParams);
    dxFrameSolidRect(DC, ARect, color);
    dxFillSolidRect(DC, column, color);
  } else {
    dxBarFrameRect(DC, ARect, parent);
    dxBarFillRect(DC, column, parent);
  }
  ARect = dxBarShrunkRect(ARect, 1, 1);
  dxBarFillRect(DC, ARect, ABrush);
  // The shift comes after the fill, so only what the caller draws next moves. A button of
  // 80,0,96,20 fills 81,1,95,19 and, when dropped down, returns 82,2,96,20.
  if (AParams->DroppedDown) ARect = TRect(ARect.Left + 1, ARect.Top + 1, ARect.Right + 1, ARect.Bottom + 1);
}

// EDGE_RAISED is two pixels thick, one outer and one inner line; the colour argument is ignored.
void TdxBarStandardPainter::DropDownListBoxDrawBorder(HDC DC, TColor, const TRect& R) const {
  StandardEdge(DC, R, EDGE_RAISED);
}

// ---------------------------------------------------------------------------
// Toolbar frames
// ---------------------------------------------------------------------------

namespace {

// A finger of a grip: an edge with the face inside, kept out of what the bar
// paints next.
void StandardFinger(HDC DC, const TRect& R, bool AVertical, bool ACornerPixel) {
  // An empty finger returns before the clip region is touched.
  if (R.IsEmpty()) return;
  StandardEdge(DC, R, BDR_RAISEDINNER);
  if (ACornerPixel) {
    // DrawEdge gives this corner to the dark side; the single pixel turns it light and therefore
    // has to follow the edge.
    if (AVertical)
      StandardPixel(DC, R.Right - 1, R.Top, COLOR_BTNHIGHLIGHT);
    else
      StandardPixel(DC, R.Left, R.Bottom - 1, COLOR_BTNHIGHLIGHT);
  }
  dxBarFillRect(DC, dxBarShrunkRect(R, 1, 1), dxBarSysBrush(COLOR_BTNFACE));
  // Must stay the last step, or the finger would clip its own fill. The exclusion remains in force
  // on DC until the caller restores the clip region.
  ExcludeClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
}

}  // namespace

// A bar that cannot dock, or a null bar, gets the border without a grip.
void TdxBarStandardPainter::BarDrawDockedBarBorder(TdxBarControl* ABarControl, HDC DC, const TRect& ARect,
                                                   HBRUSH) const {
  StandardEdge(DC, ARect, BDR_RAISEDINNER);
  if (!ABarControl || !ABarControl->CanDock()) return;
  const TRect R = dxBarShrunkRect(ARect, 2, 2);
  const bool vertical = ABarControl->IsDockedLeftOrRight();
  for (int i = 0; i < 2; ++i) {
    // The fingers stand side by side without a gap, from the left end of a horizontal bar or the
    // top of a vertical one. If GripperSize were 3, they would start at 2 and 5 inside R.
    // FingersSize has to reserve room for both.
    const int start = BeforeFingersSize() + i * GripperSize();
    const TRect finger = vertical ? TRect(R.Left, R.Top + start, R.Right, R.Top + start + GripperSize())
                                  : TRect(R.Left + start, R.Top, R.Left + start + GripperSize(), R.Bottom);
    StandardFinger(DC, finger, vertical, true);
  }
}

// R comes back as the area inside the frame: two pixels of edge and two face-coloured rings turn
// 0,0,100,60 into 4,4,96,56. The loop stops early when a tiny bar leaves nothing to frame.
void TdxBarStandardPainter::BarDrawFloatingBarBorder(TdxBarControl*, HDC DC, TRect& R, const TRect&, HBRUSH) const {
  StandardEdge(DC, R, EDGE_RAISED);
  R = dxBarShrunkRect(R, 2, 2);
  for (int ring = 0; ring < 2 && !R.IsEmpty(); ++ring) {
    dxBarFrameRect(DC, R, dxBarSysBrush(COLOR_BTNFACE));
    R = dxBarShrunkRect(R, 1, 1);
  }
}

void TdxBarStandardPainter::BarDrawCloseButton(TdxBarControl* ABarControl, HDC DC, const TRect& R) const {
  if (R.IsEmpty()) return;
  // The outer pixel is painted in the caption colour, so the system button appears one pixel
  // smaller than R on each side. ABarControl must not be null here.
  dxFrameSolidRect(DC, R, FloatingCaptionBackColor(ABarControl));
  RECT inner{R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
  DrawFrameControl(DC, &inner, DFC_CAPTION,
                   DFCS_CAPTIONCLOSE | (ABarControl->CloseButtonState() == msPressed ? DFCS_PUSHED : 0));
}

void TdxBarStandardPainter::BarDrawMDIButton(TdxBarControl* ABarControl, TdxBarMDIButton AButton, int AState,
                                             HDC DC, const TRect& R) const {
  UINT kind = AButton == mdibMinimize  ? DFCS_CAPTIONMIN
              : AButton == mdibRestore ? DFCS_CAPTIONRESTORE
                                       : DFCS_CAPTIONCLOSE;
  // State 1 draws the button inactive and 4 pushed; other values add no flag.
  if (AState == 1) kind |= DFCS_INACTIVE;
  if (AState == 4) kind |= DFCS_PUSHED;
  RECT r{R.Left, R.Top, R.Right, R.Bottom};
  TdxBarManager* manager = BarManagerOf(ABarControl);
  // Only a close button can be flat, and only on a bar that has an MDI area but does not show the
  // full set of MDI buttons, with the manager asking for it.
  const bool flat = AButton == mdibClose && ABarControl && ABarControl->HasMDIArea() &&
                    !ABarControl->ShowsMDIButtons() && manager && manager->FlatCloseButton();
  if (!flat) {
    DrawFrameControl(DC, &r, DFC_CAPTION, kind);
    return;
  }
  HRGN saved = nullptr;
  bool hadClip = false;
  dxBarSaveDCClip(DC, saved, hadClip);
  // Clipping one pixel inside R cuts off the rim of the system button, which is still drawn at
  // full size. The clip has to be restored before StandardEdge, whose lines lie exactly in that
  // cut-off rim.
  IntersectClipRect(DC, R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
  DrawFrameControl(DC, &r, DFC_CAPTION, kind | DFCS_FLAT);
  dxBarRestoreDCClip(DC, saved, hadClip);
  StandardEdge(DC, R, AState == 4 ? BDR_SUNKENOUTER : BDR_RAISEDINNER);
}

TRect TdxBarStandardPainter::BarMarkItemRect(TdxBarControl* ABarControl) const {
  if (ABarControl->DockingStyle() != dsNone) return TdxBarPainter::BarMarkItemRect(ABarControl);
  const TRect caption = ABarControl->GetCaptionRect();
  // On a floating bar the mark takes the first 13 pixels of the caption, or less if it is
  // narrower: a caption from 4 to 104 gives 4 to 17, one from 4 to 12 gives 4 to 12.
  return TRect(caption.Left, caption.Top, std::min(caption.Left + 13, caption.Right), caption.Bottom);
}

void TdxBarStandardPainter::ShiftFloatingCaption(TdxBarControl* ABarControl, TRect&, int& ATextLeft) const {
  // Only ever moves the text to the right: a mark ending at 17 puts it at 20 or later, and a start
  // already beyond that stays.
  if (ABarControl->HasMark()) ATextLeft = std::max(ATextLeft, ABarControl->GetMarkWindowRect().Right + 3);
}

void TdxBarStandardPainter::PaintChevron(TdxBarControl* ABarControl, HDC DC, const TPoint& APos) const {
  const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
  // Only one coordinate of APos is used: X on a bar docked at the top or bottom, Y on one docked
  // at a side or floating. The other direction is fixed by the constants below.
  const int a = ABarControl->IsDockedLeftOrRight() || ABarControl->DockingStyle() == dsNone ? APos.Y : APos.X;
  if (!ABarControl->IsDockedLeftOrRight() && ABarControl->DockingStyle() != dsNone) {
    StandardLine(DC, highlight, {{a - 1, 1}, {a + 2, 4}});
    StandardLine(DC, highlight, {{a + 3, 4}, {a - 1, 8}});
    StandardLine(DC, shadow, {{a, 1}, {a + 2, 3}, {a + 2, 4}, {a - 1, 7}});
  } else {
    // Aligns the chevron to the right: in a client area 20 wide w is 12, and the lines cover
    // columns 12 to 18.
    const int w = ABarControl->ClientRect().Width() - 8;
    StandardLine(DC, shadow, {{w, a}, {w + 4, a + 4}});
    StandardLine(DC, shadow, {{w + 4, a + 1}, {w + 6, a - 1}});
    StandardLine(DC, highlight, {{w + 1, a}, {w + 3, a + 2}, {w + 4, a + 2}, {w + 7, a - 1}});
  }
}

void TdxBarStandardPainter::PaintBarWindowFrame(TdxBarControl* ABarControl, HDC DC, const TRect& R,
                                                HBRUSH ABrush) const {
  // Fills the whole of R without any edge, whatever the mark's state; the enhanced painter differs
  // here.
  ABarControl->DrawBackgroundRect(DC, R, true, clNone, ABrush);
}

// ---------------------------------------------------------------------------
// Sub-menus
// ---------------------------------------------------------------------------

void TdxBarStandardPainter::SubMenuControlDrawItemFrame(const TdxBarSubMenuFrame& AMenu,
                                                        const TdxBarSubMenuItemFrame& AItem, HDC DC,
                                                        const TRect& R) const {
  const bool noBand = AMenu.BandWidth == 0;
  // Without a band the group reaches one pixel further left.
  const int left = noBand ? R.Left - 1 : R.Left;
  if (AItem.ChangeRecentGroup) {
    // The first rarely used item gets a dark line on top, and the first ordinary item after the
    // group a light one. Together they make the group look sunken.
    const int top = AItem.NonRecent ? R.Top : AItem.AreaRect.Top;
    dxBarFillRect(DC, TRect(left, top, R.Right + 1, top + 1),
                  dxBarSysBrush(AItem.NonRecent ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT));
  }
  if (!AItem.NonRecent || !AItem.Control) return;
  const HBRUSH bk = AMenu.BkBrush ? AMenu.BkBrush : dxBarSysBrush(COLOR_BTNFACE);
  TdxBarItemLink* link = AItem.Control->ItemLink();
  // An item without a link has index -1 and count 0, which would pass for the last item, as -1
  // equals 0 - 1. The test for index >= 0 further down prevents that.
  const int index = link ? link->VisibleIndex() : -1;
  const int count = link && link->Owner() ? link->Owner()->VisibleItemCount() : 0;
  // Above the first item there is no neighbour to fill the gap, so the group's colour is extended
  // up by one row, unless the menu is detachable.
  if (index == 0 && !AMenu.Detachable) {
    dxBarFillRect(DC, TRect(left, R.Top - 1, R.Right + 2, R.Top), bk);
    StandardPixel(DC, R.Right + 1, R.Top - 2, COLOR_BTNHIGHLIGHT);
  }
  if (noBand) dxBarFillRect(DC, TRect(R.Left - 1, R.Top, R.Left, R.Bottom), bk);
  dxBarFillRect(DC, TRect(R.Right, R.Top, R.Right + 2, R.Bottom), bk);
  // Below the last item the colour runs on to the bottom of the client area.
  if (index >= 0 && index == count - 1 && AMenu.Control) {
    const int bottom = AMenu.Control->ClientRect().Bottom;
    dxBarFillRect(DC, TRect(left, R.Bottom, R.Right + 2, bottom), bk);
    if (noBand) StandardPixel(DC, R.Left - 2, bottom - 1, COLOR_BTNHIGHLIGHT);
  }
}

// ---------------------------------------------------------------------------
// The enhanced look
// ---------------------------------------------------------------------------

void TdxBarEnhancedPainter::BarDrawDockedBarBorder(TdxBarControl* ABarControl, HDC DC, const TRect& ARect,
                                                   HBRUSH) const {
  StandardEdge(DC, ARect, BDR_RAISEDINNER);
  if (!ABarControl || !ABarControl->CanDock()) return;
  const TRect R = dxBarShrunkRect(ARect, 2, 2);
  // A single finger, inset one pixel more across the bar than the standard pair and without the
  // light corner pixel.
  const int start = BeforeFingersSize();
  const TRect finger = ABarControl->IsDockedLeftOrRight()
                           ? TRect(R.Left + 1, R.Top + start, R.Right - 1, R.Top + start + GripperSize())
                           : TRect(R.Left + start, R.Top + 1, R.Left + start + GripperSize(), R.Bottom - 1);
  StandardFinger(DC, finger, ABarControl->IsDockedLeftOrRight(), false);
}

void TdxBarEnhancedPainter::PaintBarWindowFrame(TdxBarControl* ABarControl, HDC DC, const TRect& R,
                                                HBRUSH ABrush) const {
  switch (ABarControl->MarkState()) {
    case msSelected: StandardEdge(DC, R, BDR_RAISEDINNER); break;
    case msPressed: StandardEdge(DC, R, BDR_SUNKENOUTER); break;
    // With no mark state to show, the frame is painted in the background brush, which removes a
    // former raised or sunken edge. The fill below stays one pixel inside so that it does not
    // cover the edge.
    default: dxBarFrameRect(DC, R, ABrush); break;
  }
  ABarControl->DrawBackgroundRect(DC, dxBarShrunkRect(R, 1, 1), true, clNone, ABrush);
}
