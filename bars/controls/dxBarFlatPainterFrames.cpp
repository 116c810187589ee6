// The flat look of floating toolbar frames, captions, close and MDI buttons,
// marks and sub-menu frames: thin border-brush outlines, caption elements
// filled with the hot tints, striped detach captions and single-line menu
// separators.
#include "bars/controls/dxBarFlatPainter.h"
#include "bars/controls/dxBarPaintRoutines.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/model/dxBarDrawing.h"
#include "foundation/cxGeometry.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/dxOffice11.h"
#include "platform/gui/GdiAccounting.h"

#include <algorithm>
#include <climits>

namespace {

// msNone, msSelected and msPressed as the caption element states 0, 1 and 2.
int CaptionElementState(TdxBarMarkState AState) {
  return AState == msPressed ? 2 : AState == msSelected ? 1 : 0;
}

}  // namespace

// ---- metrics, brushes and colours

TRect TdxBarFlatPainter::SubMenuControlOffsetDetachCaptionRect(const TRect& R) const {
  // Leaves out the two pixels that SubMenuControlDrawBorder paints around a detach caption: the
  // menu's border and the window-coloured line just inside it.
  return dxBarShrunkRect(R, 2, 2);
}

HBRUSH TdxBarFlatPainter::BarToolbarBrushEx2(TCustomdxBarControl*) const { return dxBarSysBrush(COLOR_WINDOW); }

HBRUSH TdxBarFlatPainter::SubMenuControlToolbarItemsBrush() const { return dxBarSysBrush(COLOR_WINDOW); }

TColor TdxBarFlatPainter::MarkGlyphColor(TCustomdxBarControl* ABarControl, TdxBarMarkState AState) const {
  // A hot or pressed glyph takes the button text colour. The plain state keeps the colour chosen
  // by the base painter.
  return AState != msNone ? clBtnText : TdxBarPainter::MarkGlyphColor(ABarControl, AState);
}

int TdxBarFlatPainter::MarkElementSysColor(TCustomdxBarControl* ABarControl) const {
  // On a white face the hot mark's fill is too light for a white element.
  if (dxIsButtonFaceWhite() && ABarControl && ABarControl->MarkState() == msSelected) return COLOR_BTNFACE;
  return TdxBarPainter::MarkElementSysColor(ABarControl);
}

// Sizes below 5 are kept as they are; from 5 up they are rounded down to an even number. A mark of
// 10 gives an arrow of 3, a mark of 14 gives 5 and so 4, and a mark of 16 gives 6.
int TdxBarFlatPainter::SubMenuControlMarkArrowSize(int AMarkSize) const {
  const int size = (AMarkSize - 4) / 2;
  return size < 5 ? size : size / 2 * 2;
}

void TdxBarFlatPainter::SubMenuControlCalcDrawingConsts(TcxCanvas* ACanvas, int ATextSize, int& AArrowWidth,
                                                        int& AMarkSize) const {
  TdxBarPainter::SubMenuControlCalcDrawingConsts(ACanvas, ATextSize, AArrowWidth, AMarkSize);
  const int arrow = SubMenuControlMarkArrowSize(AMarkSize - 2);
  // An odd arrow is below 5, since larger ones are rounded to even. The mark then shrinks to the
  // size that yields exactly this arrow: a mark of 12 or 13 gives an arrow of 3 and becomes 10,
  // for which SubMenuControlMarkArrowSize again returns 3. With an even arrow the base's mark size
  // stands.
  if (arrow % 2 != 0) AMarkSize = 2 * arrow + 4;
}

TRect TdxBarFlatPainter::SubMenuControlBeginGroupRect(const TdxBarSubMenuFrame&, const TdxBarSubMenuItemFrame&,
                                                      const TRect& AItemRect) const {
  // The separator's strip lies above the item, outside its rectangle: with an item top of 40 and a
  // group size of 3 it covers the rows 37 to 39.
  return TRect(AItemRect.Left, AItemRect.Top - SubMenuControlBeginGroupSize(), AItemRect.Right, AItemRect.Top);
}

TRect TdxBarFlatPainter::SubMenuControlGetItemIconRect(const TRect& AItemRect, int AIconAreaSize) const {
  // One pixel less on each side, and so two less in the area's width, keeps the icon inside the
  // ring that DrawItemBackgroundInSubMenu draws around the item.
  return TdxBarPainter::SubMenuControlGetItemIconRect(dxBarShrunkRect(AItemRect, 1, 1), AIconAreaSize - 2);
}

TRect TdxBarFlatPainter::SubMenuControlGetItemTextRect(TdxBarItemControlDrawParams* AParams,
                                                       const TRect& AItemRect) const {
  // The text gives way to the item's ring at the top, right and bottom. The left edge is passed on
  // unchanged, because the ring's left side runs beside the icon and not beside the text.
  return TdxBarPainter::SubMenuControlGetItemTextRect(
      AParams, TRect(AItemRect.Left, AItemRect.Top + 1, AItemRect.Right - 1, AItemRect.Bottom - 1));
}

// Paints the item from the outside in: the one-pixel ring, the strips around the icon, then the
// text area. The icon's own rectangle is left unpainted here, so whoever draws the icon must also
// see to its background. A control without a parent bar paints nothing.
void TdxBarFlatPainter::DrawItemBackgroundInSubMenu(TdxBarItemControlDrawParams* AParams, const TRect& ARect) const {
  TdxBarItemControl* control = AParams->BarItemControl();
  TCustomdxBarControl* bar = control->Parent();
  if (!bar) return;
  HDC DC = AParams->Canvas->Handle();
  const bool selected = AParams->DrawSelected;
  const bool opaque = selected || IsNonRecent(control);
  const TRect icon = SubMenuItemIconRect(control, ARect);
  TRect R = ARect;
  if (selected) {
    OutlineSelection(DC, R);
  } else {
    // The ring in two parts: under the band the toolbar colour, beside the text the menu's.
    const int x = R.Left + bar->IconAreaSize() + 1;
    // Each part has three sides and is open at x, so no line shows where band and text area meet.
    // With a left edge of 0 and an icon area of 24, x is 25: the band's sides cover the columns 0
    // to 24, the text's sides start at 25.
    const HBRUSH band = dxBarFlatBrushes(control).Toolbar, text = ParentBkBrush(control);
    for (const TRect& side : {TRect(R.Left, R.Top, x, R.Top + 1), TRect(R.Left, R.Bottom - 1, x, R.Bottom),
                              TRect(R.Left, R.Top, R.Left + 1, R.Bottom)})
      DrawBackground(control, DC, side, band, opaque);
    for (const TRect& side : {TRect(x, R.Top, R.Right, R.Top + 1), TRect(x, R.Bottom - 1, R.Right, R.Bottom),
                              TRect(R.Right - 1, R.Top, R.Right, R.Bottom)})
      DrawBackground(control, DC, side, text, opaque);
  }
  R = dxBarShrunkRect(R, 1, 1);
  // A selected item uses one brush for band and text, so the highlight runs through without a
  // seam.
  const HBRUSH band = selected ? ParentSelectedBrush(control) : dxBarFlatBrushes(control).Toolbar;
  DrawBackground(control, DC, TRect(icon.Right, icon.Top, icon.Right + 2, icon.Bottom), band, opaque);
  // The strips above and below exist only where the icon is lower than the item's inner height.
  // Both reach two pixels past the icon, to line up with the strip on its right.
  if (R.Top < icon.Top) DrawBackground(control, DC, TRect(icon.Left, R.Top, icon.Right + 2, icon.Top), band, opaque);
  if (icon.Bottom < R.Bottom)
    DrawBackground(control, DC, TRect(icon.Left, icon.Bottom, icon.Right + 2, R.Bottom), band, opaque);
  // The text area starts where those two pixels end. Without a selection, the control's own
  // background brush goes before that of the menu.
  DrawBackground(control, DC, TRect(icon.Right + 2, R.Top, R.Right, R.Bottom),
                 selected                   ? ParentSelectedBrush(control)
                 : control->BackgroundBrush() ? control->BackgroundBrush()
                                              : ParentBkBrush(control),
                 opaque);
}

// ---- floating frame and caption

void TdxBarFlatPainter::BarDrawFloatingBarBorder(TdxBarControl* ABarControl, HDC DC, TRect& R,
                                                 const TRect& AClientRect, HBRUSH ABrush) const {
  // The depth is measured at the left side and used for all four. It is taken in 64 bits because
  // the difference of two int coordinates may not fit an int.
  const long long depth = static_cast<long long>(AClientRect.Left) - R.Left;
  dxBarFrameRect(DC, R, dxBarFlatBrushes(BarManagerOf(ABarControl)).Border);
  R = dxBarShrunkRect(R, 1, 1);
  dxBarFrameRect(DC, R, dxBarSysBrush(COLOR_BTNHIGHLIGHT));
  R = dxBarShrunkRect(R, 1, 1);
  // The border and the highlight have used up two pixels of the depth. A frame no deeper than that
  // has no toolbar band, and R then goes back to the caller shrunk by those two rings only.
  if (depth <= 2 || R.IsEmpty()) return;
  // The rings of toolbar colour down to the client area are one band, drawn
  // as one frame however deep it is; it stops where the rings would meet.
  const long long width = static_cast<long long>(R.Right) - R.Left;
  const long long height = static_cast<long long>(R.Bottom) - R.Top;
  const long long meet = (std::min(width, height) + 1) / 2;
  // A depth of 5 leaves 3 rings for the band. In a rectangle 8 pixels high the rings meet after 4,
  // and in one 7 high also after 4, the last being the single middle row.
  const int rings = static_cast<int>(std::min(depth - 2, meet));
  dxBarFrameRect(DC, R, ABrush, rings);
  // R is handed back as what lies inside the frame, so the caller can go on drawing there.
  R = dxBarShrunkRect(R, rings, rings);
}

void TdxBarFlatPainter::ShiftFloatingCaption(TdxBarControl* ABarControl, TRect& ACaption, int& ATextLeft) const {
  // The text moves before the base shifts the caption, so the base works with the moved position.
  ATextLeft += 2;
  TdxBarPainter::ShiftFloatingCaption(ABarControl, ACaption, ATextLeft);
}

void TdxBarFlatPainter::BarDrawCloseButton(TdxBarControl* ABarControl, HDC DC, const TRect& R) const {
  if (R.IsEmpty()) return;
  const TdxBarMarkState state = ABarControl->CloseButtonState();
  BarDrawCaptionElement(ABarControl, DC, R, CaptionElementState(state));
  // The lower edge from this shrinking is replaced below: the height follows from the width, so
  // the cross keeps its shape in a button of any height. A button 14 by 14 at the origin gives the
  // columns 3 to 10 from row 4, with Bottom 11.
  TRect cross = dxBarShrunkRect(R, 3, 4);
  if (cross.Width() <= 0) return;
  // An even width suits diagonals two pixels wide, as both then meet in the middle. A width of 7
  // becomes 6.
  if (cross.Width() % 2 != 0) --cross.Right;
  cross.Bottom = cross.Top + cross.Width() - 1;
  const int L = cross.Left, T = cross.Top, Rt = cross.Right, B = cross.Bottom;
  HGDIOBJ old = SelectObject(
      DC, GdiCreatePen(PS_SOLID, 1, static_cast<COLORREF>(ColorToRGB(MarkGlyphColor(ABarControl, state)))));
  // Two lines a pixel apart make each diagonal two pixels wide.
  const POINT lines[4][2] = {{{L, T}, {Rt - 1, B}},
                             {{L + 1, T}, {Rt, B}},
                             {{L, B - 1}, {Rt - 1, T - 1}},
                             {{L + 1, B - 1}, {Rt, T - 1}}};
  // Polyline leaves out the end point, so each line is given an end one step beyond its last
  // pixel. For the 14 by 14 button the first line runs from (3, 4) towards (10, 11) and last
  // paints (9, 10).
  for (const auto& line : lines) Polyline(DC, line, 2);
  // GDI does not delete a pen that is still selected, so the old pen has to go back into the DC
  // first.
  dxBarSelectBackAndDelete(DC, old);
}

// ---- marks

void TdxBarFlatPainter::BarDrawMark(TdxBarControl* ABarControl, HDC DC, const TRect& R) const {
  // The mark's own drawing stays within R, so the one-pixel column to its right, on the side of
  // the close button, is filled separately in the caption's colour.
  if (ABarControl->ShowsCloseButton())
    dxFillSolidRect(DC, TRect(R.Right, R.Top, R.Right + 1, R.Bottom), FloatingCaptionBackColor(ABarControl));
  const TdxBarMarkState state = ABarControl->MarkState();
  // A pressed mark is drawn as the owner of its open popup, so only the element states 0 and 1
  // come from here. The base adds the glyph afterwards, on top of either face.
  if (state == msPressed)
    BarDrawBarControlOwner(ABarControl, DC, R, ABarControl->QuickPopup());
  else
    BarDrawCaptionElement(ABarControl, DC, R, CaptionElementState(state));
  TdxBarPainter::BarDrawMark(ABarControl, DC, R);
}

void TdxBarFlatPainter::PaintBarWindowFrame(TdxBarControl* ABarControl, HDC DC, const TRect& R,
                                            HBRUSH ABrush) const {
  const TdxBarMarkState state = ABarControl->MarkState();
  if (state == msPressed) {
    // The owner drawing takes the place of both frame and fill, hence the early return.
    BarDrawBarControlOwner(ABarControl, DC, R, ABarControl->QuickPopup());
    return;
  }
  const bool selected = state == msSelected;
  if (selected)
    OutlineSelection(DC, R);
  else
    dxBarFrameRect(DC, R, ABrush);
  // The ring above covers the outermost pixel and the fill starts one pixel further in, so neither
  // paints over the other.
  const TRect inner = dxBarShrunkRect(R, 1, 1);
  if (selected)
    dxBarFillRect(DC, inner, BarToolbarSelBrush(BarManagerOf(ABarControl)));
  else
    ABarControl->DrawBackgroundRect(DC, inner, true, clNone, ABrush);
}

// ---- quick customization

void TdxBarFlatPainter::DrawQuickCustItemFrame(TdxBarItemControl* AControl, HDC DC, TRect& R, TRect& ACheckRect,
                                               bool ASelected) const {
  TdxBarPainter::DrawQuickCustItemFrame(AControl, DC, R, ACheckRect, ASelected);
  // An unselected item gets its frame in the toolbar's colour, which covers an outline left from
  // an earlier selection. The selected outline comes from DrawQuickCustItemFrameSelected.
  if (!ASelected) {
    TCustomdxBarControl* bar = AControl ? AControl->Parent() : nullptr;
    DrawBackgroundFrameRect(AControl, DC, R, bar ? bar->GetToolbarBrush() : BarToolbarBrush(BarManagerOf(AControl)), false);
  }
  // R shrinks in both states, so the content does not jump when the selection changes.
  R = dxBarShrunkRect(R, 1, 1);
}

void TdxBarFlatPainter::DrawQuickCustItemFrameSelected(TdxBarItemControl* AControl, HDC DC, const TRect& AWholeR,
                                                       const TRect& R, bool ASelected) const {
  if (!ASelected) return;
  OutlineSelection(DC, AWholeR);
  // The two pixels right of R belong to the outlined whole but not to R, and are filled here to
  // close the highlight.
  dxBarFillRect(DC, TRect(R.Right, R.Top, R.Right + 2, R.Bottom), ParentSelectedBrush(AControl));
}

// ---- MDI buttons

void TdxBarFlatPainter::BarDrawMDIButton(TdxBarControl* ABarControl, TdxBarMDIButton AButton, int AState, HDC DC,
                                         const TRect& R) const {
  const TRect face = dxBarShrunkRect(R, 1, 1);
  const int w = face.Width(), h = face.Height();
  if (w <= 0 || h <= 0) return;
  // The platform's caption button, drawn one pixel too large on every side
  // so that its own border falls outside the image.
  TBitmap* image = Make<TBitmap>();
  // Frees the bitmap on every way out, also when the drawing below raises.
  TFinally freeImage{[image] { TObject::Free(image); }};
  image->SetSize(w, h);
  UINT kind = AButton == mdibMinimize ? DFCS_CAPTIONMIN : AButton == mdibRestore ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONCLOSE;
  if (AState == 1) kind |= DFCS_INACTIVE;
  RECT r{-1, -1, w + 1, h + 1};
  DrawFrameControl(image->Canvas()->Handle(), &r, DFC_CAPTION, kind | DFCS_FLAT);
  // The states 2, 3 and 4 pick the fills 0, 1 and 2. Other values, with 1 among them, take the
  // plain background below.
  if (AState >= 2 && AState <= 4) {
    TdxBarManager* manager = BarManagerOf(ABarControl);
    const HBRUSH fills[3] = {BarToolbarSelBrush(manager), BarToolbarDownedBrush(manager),
                             BarToolbarDownedSelBrush(manager)};
    // The fill leaves the outer pixel to the outline. The plain branch fills all of R instead,
    // which also wipes off an outline drawn before.
    dxBarFillRect(DC, face, fills[AState - 2]);
    OutlineSelection(DC, R);
  } else {
    HBRUSH background = ABarControl && ABarControl->BkBrush() ? ABarControl->BkBrush()
                                                                : BarToolbarBrush(BarManagerOf(ABarControl));
    dxBarFillRect(DC, R, background);
  }
  // Drawn transparently: the image's face colour (its bottom-left pixel) leaves the fill showing.
  dxBarDrawStateBitmap(DC, face, image, true);
}

// ---- sub-menu frames

void TdxBarFlatPainter::SubMenuControlDrawBorder(const TdxBarSubMenuFrame& AMenu, HDC DC, const TRect& R) const {
  dxBarFrameRect(DC, R, dxBarFlatBrushes(AMenu.Control).Border);
  // Drawn after the border, because the link to the owner lies over a part of it.
  BarDrawOwnerLink(AMenu.Control, DC, AMenu.OwnerLinkRect);
  if (!AMenu.Detachable) return;
  const TRect inner = dxBarShrunkRect(R, 1, 1);
  const HBRUSH window = dxBarSysBrush(COLOR_WINDOW);
  // The side lines run beside the caption, which starts one row below the top line. With R.Top 0
  // and a caption height of 7, the top line is row 1, the sides are the rows 2 to 8, and bottom is
  // 9.
  const int bottom = inner.Top + 1 + AMenu.DetachCaptionHeight;
  dxBarFillRect(DC, TRect(inner.Left, inner.Top, inner.Right, inner.Top + 1), window);
  dxBarFillRect(DC, TRect(inner.Left, inner.Top + 1, inner.Left + 1, bottom), window);
  dxBarFillRect(DC, TRect(inner.Right - 1, inner.Top + 1, inner.Right, bottom), window);
  SubMenuControlDrawDetachCaption(AMenu, DC, AMenu.DetachCaptionRect);
}

void TdxBarFlatPainter::SubMenuControlDrawClientBorder(const TdxBarSubMenuFrame&, HDC DC, const TRect& R,
                                                       HBRUSH ABrush) const {
  dxBarFrameRect(DC, R, SubMenuControlToolbarItemsBrush());
  // Replaces the left side of the window-coloured frame just drawn. The corner pixels at the top
  // and bottom stay in the window colour.
  dxBarFillRect(DC, TRect(R.Left, R.Top + 1, R.Left + 1, R.Bottom - 1), ABrush);
}

void TdxBarFlatPainter::SubMenuControlDrawDetachCaption(const TdxBarSubMenuFrame& AMenu, HDC DC,
                                                        const TRect& R) const {
  constexpr int kStripeWidth = 33;
  TRect r = R;
  const TdxBarFlatBrushes brushes = dxBarFlatBrushes(AMenu.Control);
  HBRUSH brush = brushes.Toolbar;
  if (AMenu.DetachCaptionSelected) {
    OutlineSelection(DC, r);
    r = dxBarShrunkRect(r, 1, 1);
    brush = BarToolbarSelBrush(BarManagerOf(AMenu.Control));
  }
  dxBarFillRect(DC, r, brush);
  // The stripes keep their width; a narrower caption lets them run beyond it.
  const long long left = r.Left - (kStripeWidth - (static_cast<long long>(r.Right) - r.Left)) / 2;
  // The stripes are centred: a caption from 0 to 100 has them from 33 to 66, one from 0 to 21 from
  // -6 to 27. The sum is made in 64 bits, and a place outside the int range draws no stripes at
  // all.
  if (left < INT_MIN || left + kStripeWidth > INT_MAX) return;
  r.Left = static_cast<int>(left);
  r.Top += 1;
  r.Bottom -= 1;
  r.Right = r.Left + kStripeWidth;
  // One row was taken off at the top and the bottom, so a very low caption may have no rows left.
  if (r.IsEmpty()) return;
  const HBRUSH stripe = dxBarSysBrush(AMenu.DetachCaptionSelected ? COLOR_BTNTEXT : COLOR_BTNSHADOW);
  // Only the rows the DC shows, every other one from the first.
  long long first, end;
  dxBarVisibleSpan(DC, r.Top, r.Bottom, true, first, end);
  // Keeps the striping in step with r.Top whatever part is repainted. With r.Top 10 and 13 as the
  // first visible row, the first stripe drawn is row 14, as in a full paint.
  first += (first - r.Top) % 2;
  for (long long y = first; y < end; y += 2)
    dxBarFillRect(DC, TRect(r.Left, static_cast<int>(y), r.Right, static_cast<int>(y + 1)), stripe);
}

void TdxBarFlatPainter::SubMenuControlDrawBeginGroup(const TdxBarSubMenuFrame& AMenu,
                                                     const TdxBarSubMenuItemFrame& AItem, TcxCanvas* ACanvas,
                                                     const TRect& R) const {
  const bool plain = NonRecentItemsPlain();
  // The text side takes the toolbar items' brush only where the group begins at a change to
  // non-recent items. The icon side has the toolbar colour in every case.
  HBRUSH textBrush = !plain && AItem.ChangeRecentGroup && AItem.NonRecent ? SubMenuControlToolbarItemsBrush()
                                                                          : AMenu.BkBrush;
  const bool opaque = !plain && AItem.NonRecent && !AItem.ChangeRecentGroup;
  const int x = R.Left + SubMenuTextAreaOffset(AMenu.TextSize);
  HDC DC = ACanvas->Handle();
  SubMenuFillBackground(AMenu, DC, TRect(R.Left, R.Top, x, R.Bottom), dxBarFlatBrushes(AMenu.Control).Toolbar, opaque);
  SubMenuFillBackground(AMenu, DC, TRect(x, R.Top, R.Right, R.Bottom), textBrush, opaque);
  TPoint middle;
  // Centres an empty size to find the middle row; if that fails, the background stays without a
  // separator.
  if (!cxCenterSizeInRect(R, TSize(), middle, 1)) return;
  SubMenuControlDrawSeparator(ACanvas, TRect(x + SubMenuBeginGroupIndent(), middle.Y, R.Right + 1, middle.Y + 1));
}

void TdxBarFlatPainter::SubMenuControlDrawSeparator(TcxCanvas* ACanvas, const TRect& R) const {
  // Only the top row of R is painted, however high the rectangle is.
  dxFillSolidRect(ACanvas->Handle(), TRect(R.Left, R.Top, R.Right, R.Top + 1), SubMenuControlGetSeparatorColor());
}

void TdxBarFlatPainter::PaintSunkenItemFrame(const TdxBarSubMenuFrame& AMenu, HDC DC, const TRect& R) const {
  OutlineSelection(DC, R);
  dxBarFillRect(DC, dxBarShrunkRect(R, 1, 1), BarToolbarSelBrush(BarManagerOf(AMenu.Control)));
}
