/*
 * Paints toolbars, status bars, docks and their buttons with the elements of a skin. The usual
 * path is that SkinInfo finds the skin, a lookup picks an element by the bar's kind and
 * orientation, and a shared helper draws it; without a skin or element a method draws nothing,
 * returns zero or falls back to TdxBarPainter. Docked toolbars with a border are composed in the
 * bar's own temporary bitmap and then copied, and whole-window backgrounds go through
 * FBarElementCacheList. Initialization puts the shared instance into the skin slot and hooks the
 * painter maker, which then creates a separate painter for each manager; finalization takes both
 * back.
 */
#include "skins/bars/dxSkinsdxBarPainter.h"

#include "bars/controls/dxBarControlRoutines.h"
#include "bars/controls/dxBarDockControl.h"
#include "bars/controls/dxBarStandardPainter.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/model/dxBar.h"
#include "bars/model/dxBarPainterChoice.h"
#include "foundation/cxGeometry.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/dxOffice11.h"
#include "platform/gui/GdiAccounting.h"
#include "skins/bars/dxSkinsdxBarPainterScopes.h"
#include "skins/dxSkinsCoreDraw.h"
#include "skins/dxSkinsLookAndFeelPainter.h"

IMPLEMENT_CLASS(TdxBarSkinPainter, TdxBarPainter, nullptr)

// ---------------------------------------------------------------------------
// State mappings
// ---------------------------------------------------------------------------

TdxSkinElementState dxBarSkinMarkState(TdxBarMarkState AState) {
  // An idle mark falls to the default and is drawn as esActive, not as esNormal, which is what the
  // docked mark below uses.
  switch (AState) {
    case msSelected: return esHot;
    case msPressed: return esPressed;
    default: return esActive;
  }
}

// Pressed and selected look alike on a docked toolbar: both give esHot.
TdxSkinElementState dxBarSkinDockedMarkState(TdxBarMarkState AState) { return AState == msNone ? esNormal : esHot; }

TdxSkinElementState dxBarSkinMDIButtonState(int AState) {
  // Only the exact values 1, 2 and 4 are mapped; a combination such as 3 matches no case and is
  // drawn as esNormal.
  switch (AState) {
    case 1: return esDisabled;
    case 2: return esHot;
    case 4: return esPressed;
    default: return esNormal;
  }
}

TdxSkinElementState dxBarSkinMenuButtonState(TdxBarPaintType APaintType, bool AEnabled, bool ASelected,
                                             bool APressed, bool ADowned) {
  // In a menu only AEnabled counts, and outside a menu it is ignored. There the order of the tests
  // matters: an unselected button is esChecked even when APressed is set, while a selected one
  // that is both pressed and down gives esCheckPressed.
  if (APaintType == ptMenu) return AEnabled ? esHot : esDisabled;
  if (!ASelected) return esChecked;
  if (APressed) return ADowned ? esCheckPressed : esPressed;
  return ADowned ? esHotCheck : esHot;
}

TdxSkinElementState dxBarSkinGlyphFrameState(bool ASelected, bool ADown, bool APressed, bool ADropped) {
  // ADropped matters only for a selected button that is not down: with its list open, a pressed
  // button is drawn esHot instead of esPressed.
  if (!ASelected) return esChecked;
  if (ADown) return APressed ? esCheckPressed : esHotCheck;
  return APressed && !ADropped ? esPressed : esHot;
}

namespace {

// clDefault and clNone are markers and not colours to paint with, so callers test here first and
// choose a fallback.
bool SkinBarColorUsable(TColor AColor) { return AColor != clDefault && AColor != clNone; }

// Gives nullptr for a null control, for a bar control that is not a toolbar and for a toolbar
// without a bar, so callers need a single test.
TdxBar* SkinBarOf(TCustomdxBarControl* ABarControl) {
  auto* toolbar = dynamic_cast<TdxBarControl*>(ABarControl);
  return toolbar ? toolbar->Bar() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and lookups
// ---------------------------------------------------------------------------

TdxBarSkinPainter::TdxBarSkinPainter(TcxCustomLookAndFeelPainterClass ASkinPainter)
    : FSkinPainter(ASkinPainter), FBarElementCacheList(Make<TdxSkinElementCacheList>()) {}

// Only the cache list is owned; the look-and-feel painter is borrowed and must outlive this
// object.
TdxBarSkinPainter::~TdxBarSkinPainter() { TObject::Free(FBarElementCacheList); }

const TdxBarSkinPainter* TdxBarSkinPainter::Instance() {
  // Built at the first call and kept until the program ends. It also stands for the class itself:
  // the skin slot holds this pointer, and SkinBarMakePainter recognizes it by its type.
  static const TdxBarSkinPainter painter;
  return &painter;
}

TdxSkinLookAndFeelPainterInfo* TdxBarSkinPainter::SkinInfo() const {
  // The cast also yields nullptr for a null FSkinPainter and for a look-and-feel painter that is
  // not a skin one, so each lookup built on this must accept a missing skin.
  auto* painter = dynamic_cast<const TdxSkinLookAndFeelPainter*>(FSkinPainter);
  return painter ? painter->SkinInfo() : nullptr;
}

TdxSkinElement* TdxBarSkinPainter::BarElement(TCustomdxBarControl* ABarControl, bool AVertical) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (!info || !ABarControl) return nullptr;
  // The order decides: a sub-menu is answered before the main menu and status bar tests. AVertical
  // has no effect on sub-menus and status bars, which have one element for both directions.
  if (ABarControl->Kind() == bkSubMenu) return info->PopupMenu;
  if (ABarControl->IsMainMenu()) return AVertical ? info->BarVertical : info->MainMenu;
  if (ABarControl->IsStatusBar()) return info->FormStatusBar;
  return AVertical ? info->BarVertical : info->Bar;
}

TdxSkinElement* TdxBarSkinPainter::BarControlElement(TCustomdxBarControl* ABarControl) const {
  return ABarControl ? BarElement(ABarControl, ABarControl->IsRealVertical()) : nullptr;
}

TdxSkinElement* TdxBarSkinPainter::TextColorsElement(TCustomdxBarControl* ABarControl) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (!info || !ABarControl) return nullptr;
  const bool vertical = ABarControl->IsRealVertical();
  // Text colours come from the horizontal elements even on a vertical bar, hence the false. A
  // vertical main menu reads Bar, since its items stand on a toolbar-like background and not on
  // the MainMenu one.
  TdxSkinElement* element =
      ABarControl->IsMainMenu() && vertical ? info->Bar : BarElement(ABarControl, false);
  // A borderless toolbar sits on the dock: its items read the dock's colours.
  TdxSkinElement* ownToolbar = vertical ? info->BarVertical : info->Bar;
  TdxBar* bar = SkinBarOf(ABarControl);
  if (element && element == ownToolbar && bar && bar->BorderStyle() == bbsNone) element = info->Dock;
  return element;
}

TdxSkinElement* TdxBarSkinPainter::MarkElement(bool AMainMenu, bool AVertical) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (!info) return nullptr;
  // MainMenuCustomize is optional: without it a horizontal main menu takes the ordinary toolbar's
  // mark, and a vertical main menu does so in any case.
  if (AMainMenu && !AVertical && info->MainMenuCustomize) return info->MainMenuCustomize;
  return AVertical ? info->BarCustomizeVertical : info->BarCustomize;
}

TdxSkinElement* TdxBarSkinPainter::DragElement(TCustomdxBarControl* ABarControl) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (!info || !ABarControl) return nullptr;
  const bool vertical = ABarControl->IsRealVertical();
  // Only a horizontal main menu has a gripper of its own; a vertical one shares BarDragVertical
  // with the toolbars.
  if (ABarControl->IsMainMenu() && !vertical) return info->MainMenuDrag;
  return vertical ? info->BarDragVertical : info->BarDrag;
}

TdxSkinElement* TdxBarSkinPainter::MDIButtonElement(TdxBarMDIButton AButton) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (!info) return nullptr;
  switch (AButton) {
    case mdibMinimize: return info->BarMDIButtonMinimize;
    case mdibRestore: return info->BarMDIButtonRestore;
    default: return info->BarMDIButtonClose;
  }
}

bool TdxBarSkinPainter::HotTextColor(TdxSkinElement* AElement, TColor& AColor) {
  if (!AElement) return false;
  // The property may be missing or of another type, and the cast covers both. AColor is written
  // only on success, so the caller's own colour survives a false result.
  auto* color = dynamic_cast<TdxSkinColor*>(AElement->GetPropertyByName(L"TextColorHot"));
  if (!color || !SkinBarColorUsable(color->Value())) return false;
  AColor = color->Value();
  return true;
}

// ---------------------------------------------------------------------------
// Shared drawing
// ---------------------------------------------------------------------------

bool TdxBarSkinPainter::DrawSkinElement(TdxSkinElement* AElement, HDC DC, const TRect& R, int AImageIndex,
                                        TdxSkinElementState AState) {
  if (!AElement) return false;
  // The index is clamped to the images the element has: index 6 with 4 images draws image 3, and
  // with no images the result is 0, never -1. The return value tells only that there was an
  // element to draw.
  AElement->Draw(DC, R, std::max(0, std::min(AImageIndex, AElement->ImageCount() - 1)), AState);
  return true;
}

void TdxBarSkinPainter::FillParentBackgroundIfNeeded(HDC DC, const TRect& ADestR, const TRect& ASourceR,
                                                     TdxSkinElement* AElement, TCustomdxBarControl* ABarControl) const {
  // A missing element counts as transparent: the parent's background is then all that covers the
  // area, and without it old pixels would stay.
  if (!AElement || AElement->IsAlphaUsed())
    BarFillParentBackground(ABarControl, DC, ADestR, ASourceR, nullptr, clNone);
}

bool TdxBarSkinPainter::DrawElementContent(TdxSkinElement* AElement, HDC DC, const TRect& R,
                                           TdxSkinElementState AState, int AImageIndex) {
  if (!AElement) return false;
  // The element is drawn larger than R by its content offsets and clipped to R, so its border
  // falls outside and only the content shows. With offsets of 2, a 40 by 20 area is drawn from a
  // 44 by 24 picture.
  TdxBarSkinClipScope clip(DC);
  clip.Intersect(R);
  DrawSkinElement(AElement, DC, dxSkinInflatedRect(R, AElement->ContentOffset()), AImageIndex, AState);
  return true;
}

bool TdxBarSkinPainter::DrawElementBorder(TdxSkinElement* AElement, HDC DC, const TRect& R,
                                          TdxSkinElementState AState, int AImageIndex) {
  if (!AElement) return false;
  // The counterpart of DrawElementContent: the picture keeps the size of R, but the area inside
  // the content offsets is clipped away, so what the client area shows is not painted over.
  TdxBarSkinClipScope clip(DC);
  clip.Exclude(dxSkinDeflatedRect(R, AElement->ContentOffset()));
  DrawSkinElement(AElement, DC, R, AImageIndex, AState);
  return true;
}

TSize TdxBarSkinPainter::ElementMinSize(TdxSkinElement* AElement) {
  if (!AElement) return TSize();
  const TSize minSize = AElement->MinSize();
  // One non-zero dimension is enough to take the minimum size as it is: 0 by 5 is returned
  // unchanged, and a caller reading cx gets 0. Only 0 by 0 falls back to the element's own size.
  return minSize.cx != 0 || minSize.cy != 0 ? minSize : AElement->Size();
}

void TdxBarSkinPainter::DrawDockedBarImage(TdxBarControl* ABarControl, HDC DC, bool APartial,
                                           const TRect& R) const {
  // R is the whole window placed in the DC's coordinates, even when a part is wanted; callers set
  // the clipping before the call. APartial leaves out the mark and the gripper. Without the bar's
  // temporary bitmap nothing is drawn.
  TBitmap* bitmap = ABarControl->BackgroundTempBitmap();
  if (!bitmap || R.IsEmpty()) return;
  bitmap->SetSize(R.Width(), R.Height());
  HDC bitmapDC = bitmap->Canvas()->Handle();
  const TRect B(0, 0, R.Width(), R.Height());
  const bool sideDock = ABarControl->IsDockedLeftOrRight();
  const bool canDock = ABarControl->CanDock();
  const int gripper = canDock ? GripperSize(ABarControl) : 0;
  const TRect mark = ABarControl->HasMark() ? BarMarkItemRect(ABarControl) : TRect();
  // G is the bar's body, without the gripper at its start and the mark at its end. A horizontal
  // bar 200 wide with a gripper of 8 and a mark of 12 gets a body from 8 to 188; a side-docked bar
  // is cut the same way from top to bottom.
  TRect G = B;
  if (sideDock) {
    G.Top += gripper;
    G.Bottom -= mark.Height();
  } else {
    G.Left += gripper;
    G.Right -= mark.Width();
  }
  // The bitmap holds the window's pixels in the window's coordinates.
  TdxSkinElement* element = BarControlElement(ABarControl);
  // The background must come first: the element may be transparent, and the bitmap can still hold
  // an earlier picture.
  FillParentBackgroundIfNeeded(bitmapDC, G, G, element, ABarControl);
  if (element) FBarElementCacheList->DrawElement(bitmapDC, element, G, esNormal, 0);
  if (!APartial) {
    if (ABarControl->HasMark()) {
      // The marks are drawn in the client area's coordinates, as the window draws them.
      const TPoint offset = ABarControl->GetClientOffset();
      // The origin is moved for the marks alone. The guard puts it back at the end of this block,
      // also when the drawing throws, because the gripper and the final copy below count from the
      // window's corner.
      POINT origin{};
      SetViewportOrgEx(bitmapDC, offset.X, offset.Y, &origin);
      TFinally restore{[&] { SetViewportOrgEx(bitmapDC, origin.x, origin.y, nullptr); }};
      dxBarSkinPaintOn(bitmapDC, [&](TcxCanvas* ACanvas) { BarDrawMarks(ABarControl, ACanvas, mark, nullptr); });
    }
    if (canDock) {
      // The gripper strip was left out of G, so it needs a parent background of its own before the
      // drag element is drawn.
      TRect gripR = B;
      if (sideDock)
        gripR.Bottom = gripR.Top + gripper;
      else
        gripR.Right = gripR.Left + gripper;
      TdxSkinElement* drag = DragElement(ABarControl);
      FillParentBackgroundIfNeeded(bitmapDC, gripR, gripR, drag, ABarControl);
      DrawSkinElement(drag, bitmapDC, gripR);
    }
  }
  BitBlt(DC, R.Left, R.Top, R.Width(), R.Height(), bitmapDC, 0, 0, SRCCOPY);
}

void TdxBarSkinPainter::DrawCaptionButton(HDC DC, const TRect& R, TdxBarMarkState AState, int AGlyphIndex) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (!info) return;
  // The button's face carries the state, and the glyph over it stays esNormal. The glyph must be
  // second or the face would cover it.
  DrawSkinElement(info->DockControlWindowButton, DC, R, 0, dxBarSkinMarkState(AState));
  DrawSkinElement(info->DockControlWindowButtonGlyphs, DC, R, AGlyphIndex, esNormal);
}

int TdxBarSkinPainter::FingersSize(TdxBarControl* ABarControl) const { return GripperSize(ABarControl); }

int TdxBarSkinPainter::GripperSize(TCustomdxBarControl* ABarControl) const {
  return ElementMinSize(DragElement(ABarControl)).cx;
}

// ---------------------------------------------------------------------------
// Fading
// ---------------------------------------------------------------------------

// The fade runs between the idle and the hot mark.
void TdxBarSkinPainter::DrawMarkFadingImage(TdxBarControl* ABarControl, HDC DC, bool AHot, const TRect& R) const {
  DrawDockedMark(ABarControl, DC, AHot ? msSelected : msNone, R);
}

// R and the DC are in the client area's coordinates.
void TdxBarSkinPainter::DrawDockedMark(TdxBarControl* ABarControl, HDC DC, TdxBarMarkState AState,
                                       const TRect& R) const {
  TdxSkinElement* element = MarkElement(ABarControl->IsMainMenu(), ABarControl->IsDockedLeftOrRight());
  const TPoint offset = ABarControl->GetClientOffset();
  // The source rectangle is in window coordinates while R is in client ones: with a client offset
  // of 3, a mark at 100 takes its background from 103.
  FillParentBackgroundIfNeeded(DC, R, cxShiftRect(R, offset.X, offset.Y), element, ABarControl);
  DrawSkinElement(element, DC, R, 0, dxBarSkinDockedMarkState(AState));
}

void TdxBarSkinPainter::DrawButtonFadingImage(TdxBarItemControlDrawParams* AParams) const {
  auto* params = dynamic_cast<TdxBarButtonLikeControlDrawParams*>(AParams);
  TdxBarItemControl* control = AParams->BarItemControl();
  // Parameters of another kind, a missing control or a missing canvas end the drawing here.
  // AParams itself is used before this test and must not be null.
  if (!params || !control || !AParams->Canvas) return;
  const bool split = params->IsDropDown && params->SplitDropDown;
  TRect R = control->ItemBounds();
  // The frame of a split button stops before its arrow part: an item 60 wide with an arrow of 14
  // is framed over 46. The arrow is drawn afterwards and gets the full bounds.
  if (split && control->Parts().size() > 1) R.Right -= control->Parts()[1].Width();
  FrameGlyphArea(control, AParams->Canvas->Handle(), nullptr, false, R, params->PaintType,
                 !params->ViewStructure.Contains(cpIcon), params->DrawSelected, params->Downed, params->DrawDowned,
                 params->DroppedDown, split);
  if (split) DrawSplitControlArrow(params, control->ItemBounds());
}

// ---------------------------------------------------------------------------
// Toolbar metrics
// ---------------------------------------------------------------------------

TRect TdxBarSkinPainter::BarBorderSizes(TdxBar* ABar, TdxBarDockingStyle) const {
  // The border sizes are the content offsets of the element that paints the bar. A null bar, a bar
  // without a window and a bar without an element have no border. The docking style passed in is
  // not used; the direction comes from the control.
  IdxBarControl* window = ABar ? ABar->Control() : nullptr;
  auto* control = window ? dynamic_cast<TCustomdxBarControl*>(window->BarControlObject()) : nullptr;
  TdxSkinElement* element = control ? BarControlElement(control) : nullptr;
  return element ? element->ContentOffset() : TRect();
}

TRect TdxBarSkinPainter::BarBorderPaintSizes(TdxBarControl* ABarControl, const TRect&) const {
  TRect R = BarBorderSizes(ABarControl->Bar(), ABarControl->DockingStyle());
  // The gripper counts as part of the border on the side where the bar starts: the top when docked
  // left or right, otherwise the left.
  if (ABarControl->CanDock()) {
    if (ABarControl->IsDockedLeftOrRight())
      R.Top += FingersSize(ABarControl);
    else
      R.Left += FingersSize(ABarControl);
  }
  return R;
}

TRect TdxBarSkinPainter::BarMarkItemRect(TdxBarControl* ABarControl) const {
  TRect M = TdxBarPainter::BarMarkItemRect(ABarControl);
  // A floating toolbar keeps the base rectangle, since the corrections below are for a docked
  // window's border.
  if (ABarControl->DockingStyle() == dsNone) return M;
  TdxBar* bar = ABarControl->Bar();
  if (bar && bar->IsStatusBarLike()) {
    // On a status bar the mark grows over the top, right and bottom borders, while its left edge
    // stays where the items end.
    const TRect s = StatusBarBorderOffsets();
    M.Top -= s.Top;
    M.Right += s.Right;
    M.Bottom += s.Bottom;
    return M;
  }
  const TRect b = BarBorderSizes(bar, ABarControl->DockingStyle());
  if (ABarControl->IsDockedLeftOrRight()) {
    // The mark moves past the border at the bar's end and grows over the two borders beside it, so
    // it reaches the window's edges. With borders of 2, a horizontal bar's mark of 180..192 by
    // 2..24 becomes 182..194 by 0..26.
    M = cxShiftRect(M, 0, b.Bottom);
    M.Left -= b.Left;
    M.Right += b.Right;
  } else {
    M = cxShiftRect(M, b.Right, 0);
    M.Top -= b.Top;
    M.Bottom += b.Bottom;
  }
  return M;
}

// A bordered toolbar's mark is its item rectangle; a borderless one's keeps
// the base rectangle, moved past the border sizes unless it is a status bar.
TRect TdxBarSkinPainter::BarMarkRect(TdxBarControl* ABarControl) const {
  TdxBar* bar = ABarControl->Bar();
  if (bar && bar->BorderStyle() != bbsNone) return BarMarkItemRect(ABarControl);
  TRect M = TdxBarPainter::BarMarkItemRect(ABarControl);
  if (bar && bar->IsStatusBarLike()) return M;
  // Only the leading edge moves, so the mark gets smaller: with a right border of 2, 180..192
  // becomes 182..192. A null bar also comes here, and its zero border leaves the rectangle as it
  // was.
  const TRect b = BarBorderSizes(bar, ABarControl->DockingStyle());
  if (ABarControl->IsDockedLeftOrRight())
    M.Top += b.Bottom;
  else
    M.Left += b.Right;
  return M;
}

int TdxBarSkinPainter::MarkSizeX(TCustomdxBarControl* ABarControl) const {
  // A null control is allowed and gets the width of an ordinary toolbar's mark.
  return ElementMinSize(MarkElement(ABarControl && ABarControl->IsMainMenu(), false)).cx;
}

int TdxBarSkinPainter::GripperSize() const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  return info ? ElementMinSize(info->BarDrag).cx : 0;
}

int TdxBarSkinPainter::BarBeginGroupSize() const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  // The width of the vertical line between two groups is the space the group start takes; without
  // a skin it takes none.
  return info ? ElementMinSize(info->BarSeparator).cx : 0;
}

void TdxBarSkinPainter::BarMarkRectInvalidate(TdxBarControl* ABarControl) const {
  // The base call is followed by a WM_NCPAINT whose region value 1 stands for the entire frame. It
  // is sent, not posted, so the frame has been repainted when this method returns.
  TdxBarPainter::BarMarkRectInvalidate(ABarControl);
  // Part of the mark lies in the docked toolbar's non-client area.
  if (ABarControl->DockingStyle() != dsNone && ABarControl->HandleAllocated())
    SendMessageW(ABarControl->WindowHandle(), WM_NCPAINT, 1, 0);
}

// ---------------------------------------------------------------------------
// Docked and floating toolbars
// ---------------------------------------------------------------------------

void TdxBarSkinPainter::BarDrawDockedBackground(TCustomdxBarControl* ABarControl, HDC DC, const TRect& ADestR,
                                                const TRect& ASourceR, HBRUSH ABrush, TColor AColor) const {
  auto* toolbar = dynamic_cast<TdxBarControl*>(ABarControl);
  TdxBar* bar = toolbar ? toolbar->Bar() : nullptr;
  // The composed image is only for toolbars with a border and no background bitmap of their own;
  // other bar controls, and toolbars without a bar, keep the base painting.
  if (!bar || bar->BorderStyle() == bbsNone || toolbar->HasBackgroundBitmap()) {
    TdxBarPainter::BarDrawDockedBackground(ABarControl, DC, ADestR, ASourceR, ABrush, AColor);
    return;
  }
  TdxBarSkinClipScope clip(DC);
  clip.Intersect(ADestR);
  // The image spans the whole window; the source names the window's pixels
  // that the destination shows. A part of the window needs no mark or gripper.
  const TRect window(0, 0, toolbar->Width(), toolbar->Height());
  // Places the window so that the source pixel lands on the destination: with a source left of 40
  // and a destination left of 0, the window starts at -40 and its pixel 40 is drawn at 0.
  const TRect R = cxShiftRect(window, ADestR.Left - ASourceR.Left, ADestR.Top - ASourceR.Top);
  DrawDockedBarImage(toolbar, DC, ASourceR != window, R);
}

void TdxBarSkinPainter::BarDrawDockedBarBorder(TdxBarControl* ABarControl, HDC DC, const TRect& ARect,
                                               HBRUSH) const {
  // The full image is drawn, but the client area is clipped away, so only the border, the gripper
  // and the mark's part outside the client area reach the screen.
  TdxBarSkinClipScope clip(DC);
  clip.Exclude(ABarControl->ClientBounds());
  DrawDockedBarImage(ABarControl, DC, false, ARect);
}

void TdxBarSkinPainter::BarDrawBeginGroup(TCustomdxBarControl* ABarControl, HDC DC, const TRect& ARect, HBRUSH,
                                          bool AHorizontal) const {
  // The bar's background goes under the separator and is all that shows without a skin.
  // AHorizontal is the direction of the line, so a horizontal line takes the separator of vertical
  // bars.
  ABarControl->DrawBackgroundRect(DC, ARect, true, clNone, nullptr);
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (info) DrawSkinElement(AHorizontal ? info->BarVerticalSeparator : info->BarSeparator, DC, ARect);
}

void TdxBarSkinPainter::PaintBarWindowFrame(TdxBarControl* ABarControl, HDC DC, const TRect& R, HBRUSH) const {
  DrawDockedMark(ABarControl, DC, ABarControl->MarkState(), R);
}

void TdxBarSkinPainter::BarDrawFloatingBackground(TCustomdxBarControl* ABarControl, HDC DC, const TRect& ADestR,
                                                  const TRect& ASourceR, HBRUSH ABrush, TColor AColor) const {
  if (!ABarControl || ABarControl->HasBackgroundBitmap()) {
    TdxBarPainter::BarDrawFloatingBackground(ABarControl, DC, ADestR, ASourceR, ABrush, AColor);
    return;
  }
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinElement* element = info ? info->FloatingBar : nullptr;
  if (!element) return;
  TdxBarSkinClipScope clip(DC);
  clip.Intersect(ADestR);
  // One rendering of the floating toolbar element over the whole window
  // rather than the client rectangle alone: the window's frame leaves a strip
  // between its border and the client area, painted through this operation
  // too, which would otherwise stay unpainted (or show a seam). The source
  // names the window's pixels that the destination shows.
  TRect whole(0, 0, ABarControl->Width(), ABarControl->Height());
  // An existing window is measured directly, and only the size of its rectangle is used: it is
  // moved to zero before the shift from source to destination.
  if (ABarControl->HandleAllocated()) whole = dxBarGetWindowRect(ABarControl->WindowHandle());
  whole = cxShiftRect(TRect(0, 0, whole.Width(), whole.Height()), ADestR.Left - ASourceR.Left,
                      ADestR.Top - ASourceR.Top);
  // Through the renderings: a repaint copies a bitmap, and a device that the
  // element cannot be drawn on directly (a screen-compatible buffer) still
  // gets its picture.
  FBarElementCacheList->DrawElement(DC, element, whole, esNormal, 0);
}

void TdxBarSkinPainter::BarDrawFloatingBarBorder(TdxBarControl* ABarControl, HDC DC, TRect& R,
                                                 const TRect& AClientRect, HBRUSH ABrush) const {
  // R is changed for the caller: each of the two rings takes one pixel from every side, so
  // 0,0,100,50 comes back as 2,2,98,48, the area inside the frame.
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinElement* element = info ? info->FloatingBar : nullptr;
  if (!element) {
    TdxBarPainter::BarDrawFloatingBarBorder(ABarControl, DC, R, AClientRect, ABrush);
    return;
  }
  // The outer ring in the element's left border colour, the inner one in its
  // fill colour. A colour of "none" or "default" paints nothing by itself (a
  // brush of it would have an arbitrary colour, and a frame left unpainted
  // shows whatever was on the screen): as an element without a border or
  // fill shows its picture there, the ring shows the element.
  for (TColor color : {element->Borders()->Left()->Color(), element->Color()}) {
    if (SkinBarColorUsable(color)) {
      dxFrameSolidRect(DC, R, color);
    } else {
      TdxBarSkinClipScope clip(DC);
      clip.Exclude(dxBarShrunkRect(R, 1, 1));
      DrawSkinElement(element, DC, R);
    }
    R = dxBarShrunkRect(R, 1, 1);
  }
}

void TdxBarSkinPainter::BarDrawFloatingBarCaption(TdxBarControl* ABarControl, HDC DC, const TRect& ACaptionRect,
                                                  const TRect& AClientRect, HBRUSH) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinElement* element = info ? info->FloatingBar : nullptr;
  // The brush needs a plain RGB value, so a system colour is translated by ColorToRGB first.
  // Without a usable fill colour the base method gets a null brush.
  HBRUSH brush = element && SkinBarColorUsable(element->Color())
                     ? GdiCreateBrush(LOGBRUSH{BS_SOLID, static_cast<COLORREF>(ColorToRGB(element->Color())), 0})
                     : nullptr;
  // The brush belongs to this method and is deleted on both ways out; an exception thrown while
  // painting would otherwise leak a GDI object at each repaint.
  try {
    TdxBarPainter::BarDrawFloatingBarCaption(ABarControl, DC, ACaptionRect, AClientRect, brush);
  } catch (...) {
    if (brush) GdiDeleteObject(brush);
    throw;
  }
  if (brush) GdiDeleteObject(brush);
}

void TdxBarSkinPainter::BarCaptionFillBackground(TdxBarControl* ABarControl, HDC DC, const TRect& R,
                                                 HBRUSH ABrush) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinElement* element = info ? info->FloatingBar : nullptr;
  // ABrush is used only in this fallback. With an element the colour is read from the skin again,
  // which is why the button methods below can pass nullptr.
  if (!element) {
    TdxBarPainter::BarCaptionFillBackground(ABarControl, DC, R, ABrush);
    return;
  }
  // Without a fill colour the element shows, as in the frame's rings.
  if (SkinBarColorUsable(element->Color()))
    dxFillSolidRect(DC, R, element->Color());
  else
    DrawElementContent(element, DC, R);
}

TColor TdxBarSkinPainter::FloatingCaptionTextColor(TdxBarControl* ABarControl) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  // A skin that leaves the text colour open keeps the system's caption text.
  if (info && info->FloatingBar && SkinBarColorUsable(info->FloatingBar->TextColor()))
    return info->FloatingBar->TextColor();
  return TdxBarPainter::FloatingCaptionTextColor(ABarControl);
}

void TdxBarSkinPainter::ShiftFloatingCaption(TdxBarControl* ABarControl, TRect& ACaption, int& ATextLeft) const {
  ATextLeft += 2;
  // The caption ends where the mark begins. The maximum keeps the width from going negative: with
  // the caption at 4 and the mark at 1, the right edge becomes 4 and the caption is empty.
  ACaption.Right = std::max(ACaption.Left, ABarControl->GetMarkWindowRect().Left);
}

void TdxBarSkinPainter::BarDrawCloseButton(TdxBarControl* ABarControl, HDC DC, const TRect& R) const {
  TdxBarSkinClipScope clip(DC);
  clip.Intersect(R);
  // The caption's background is restored first, so that the button's previous state does not show
  // through a transparent face or glyph. The last argument below is the glyph's image index,
  // clamped by DrawSkinElement.
  BarCaptionFillBackground(ABarControl, DC, R, nullptr);
  DrawCaptionButton(DC, R, ABarControl->CloseButtonState(), 2);
}

void TdxBarSkinPainter::BarDrawMark(TdxBarControl* ABarControl, HDC DC, const TRect& MarkR) const {
  TdxBarSkinClipScope clip(DC);
  clip.Intersect(MarkR);
  // Same steps as for the close button, with the mark's state and glyph index 6.
  BarCaptionFillBackground(ABarControl, DC, MarkR, nullptr);
  DrawCaptionButton(DC, MarkR, ABarControl->MarkState(), 6);
}

void TdxBarSkinPainter::BarDrawMDIButton(TdxBarControl* ABarControl, TdxBarMDIButton AButton, int AState, HDC DC,
                                         const TRect& R) const {
  TdxSkinElement* element = MDIButtonElement(AButton);
  // In client coordinates, as for a group separator.
  if (element && element->IsAlphaUsed() && ABarControl) ABarControl->DrawBackgroundRect(DC, R, true, clNone, nullptr);
  DrawSkinElement(element, DC, R, 0, dxBarSkinMDIButtonState(AState));
}

// ---------------------------------------------------------------------------
// Status bars and docks
// ---------------------------------------------------------------------------

void TdxBarSkinPainter::StatusBarFillBackground(TdxBarControl* ABarControl, HDC DC, const TRect& ADestR,
                                                const TRect& ASourceR, const TRect& AWholeR, HBRUSH, TColor) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinElement* element = info ? info->FormStatusBar : nullptr;
  TdxBarSkinClipScope clip(DC);
  clip.Intersect(ADestR);
  // The element spans the whole window, of which ADestR shows the part ASourceR.
  const TRect whole = cxShiftRect(AWholeR, ADestR.Left - ASourceR.Left, ADestR.Top - ASourceR.Top);
  // The background is filled even without an element, so a skin that has no status bar element
  // shows the parent there. Both rectangles cover the whole window; the clipping set above limits
  // the work to ADestR.
  FillParentBackgroundIfNeeded(DC, whole, AWholeR, element, ABarControl);
  if (element) FBarElementCacheList->DrawElement(DC, element, whole, esNormal, 0);
}

void TdxBarSkinPainter::BarDrawStatusBarBorder(TdxBarControl*, HDC DC, const TRect& R, HBRUSH) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (info) DrawElementBorder(info->FormStatusBar, DC, R);
}

TRect TdxBarSkinPainter::StatusBarBorderOffsets() const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  // These offsets also enlarge the mark in BarMarkItemRect, so they have to match the border that
  // BarDrawStatusBarBorder paints; both take them from FormStatusBar.
  if (info && info->FormStatusBar) return info->FormStatusBar->ContentOffset();
  return TdxBarPainter::StatusBarBorderOffsets();
}

TSize TdxBarSkinPainter::StatusBarGripSize(TdxBarManager* AManager) const {
  // Any look-and-feel painter will do here, not only a skin one, so the test is on FSkinPainter
  // and not on SkinInfo. PaintSizeGrip makes the same test, which keeps the size and the drawing
  // from one source.
  return FSkinPainter ? FSkinPainter->SizeGripSize() : TdxBarPainter::StatusBarGripSize(AManager);
}

void TdxBarSkinPainter::PaintSizeGrip(TdxBarControl* ABarControl, HDC DC, const TRect& R) const {
  if (!FSkinPainter) {
    TdxBarPainter::PaintSizeGrip(ABarControl, DC, R);
    return;
  }
  dxBarSkinPaintOn(DC, [&](TcxCanvas* ACanvas) { FSkinPainter->DrawSizeGrip(ACanvas, R, clNone); });
}

void TdxBarSkinPainter::DockControlFillBackground(TdxDockControl* ADock, HDC DC, const TRect& ADestR,
                                                  const TRect& ASourceR, HBRUSH, TColor) const {
  TBitmap* cache = ADock ? ADock->BackgroundTempBitmap() : nullptr;
  if (!cache) return;
  // The dock is rendered once, at its full client size, and later calls only copy from the bitmap.
  // A new size or skin therefore shows only after the dock's bitmap has been emptied.
  if (cache->Empty()) {
    const TRect whole = ADock->ClientRect();
    if (whole.IsEmpty()) return;
    cache->SetSize(whole.Width(), whole.Height());
    TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
    HDC cacheDC = cache->Canvas()->Handle();
    const TRect target(0, 0, whole.Width(), whole.Height());
    // A skin without a dock element leaves the dock in the window colour of its form.
    if (!DrawSkinElement(info ? info->Dock : nullptr, cacheDC, target)) dxFillSolidRect(cacheDC, target, clBtnFace);
  }
  // The size comes from ADestR and only the corner from ASourceR, so the part is copied without
  // scaling.
  BitBlt(DC, ADestR.Left, ADestR.Top, ADestR.Width(), ADestR.Height(), cache->Canvas()->Handle(), ASourceR.Left,
         ASourceR.Top, SRCCOPY);
}

// ---------------------------------------------------------------------------
// The module: the skin slot of the painter choice and each manager's object
// ---------------------------------------------------------------------------

TdxBarPainterClass& dxBarSkinPainterClass() { return dxBarPainterClassSlot(bmsUseLookAndFeel); }

namespace {

int& SkinBarPainterStartCount() {
  // Counts the initializations, so that only the first one installs the painter and only the
  // matching last finalization removes it.
  static int count = 0;
  return count;
}

TdxBarPainterMaker& SkinBarPreviousMaker() {
  // Holds the maker that was in place before this module's; null before initialization and again
  // after finalization.
  static TdxBarPainterMaker maker = nullptr;
  return maker;
}

// A manager whose style resolves to the skin slot gets a painter of its own
// that draws its look-and-feel's skin; other slots go to the maker before.
TdxBarPainterObject SkinBarMakePainter(TdxBarPainterClass AClass, TdxBarManager* AManager,
                                       TcxCustomLookAndFeelPainterClass ASkinPainter) {
  // The class pointer serves as a type test only: the new painter is a separate object with its
  // own cache, bound to the skin painter passed in. Both fields of the result carry that one
  // object.
  if (dynamic_cast<const TdxBarSkinPainter*>(AClass)) {
    TdxBarSkinPainter* painter = Make<TdxBarSkinPainter>(ASkinPainter);
    return {painter, painter};
  }
  if (TdxBarPainterMaker previous = SkinBarPreviousMaker()) return previous(AClass, AManager, ASkinPainter);
  return {};
}

}  // namespace

void dxSkinsdxBarPainterInitialize() {
  if (SkinBarPainterStartCount()++ > 0) return;
  dxBarSkinPainterClass() = TdxBarSkinPainter::Instance();
  // The maker in place must be saved before it is replaced; saved afterwards, it would be
  // SkinBarMakePainter itself, which would call itself without end for other classes.
  SkinBarPreviousMaker() = dxBarPainterMaker();
  dxBarPainterMaker() = &SkinBarMakePainter;
}

// Managers keep the painter objects they own; they free them themselves.
void dxSkinsdxBarPainterFinalize() {
  // The test for zero comes first, so a finalization without an initialization cannot take the
  // count below zero. With a count of 2 the first call leaves 1 and returns, and the second goes
  // on.
  if (SkinBarPainterStartCount() == 0 || --SkinBarPainterStartCount() > 0) return;
  // The earlier maker is put back only if ours is still installed; one set by other code since
  // then stays.
  if (dxBarPainterMaker() == &SkinBarMakePainter) dxBarPainterMaker() = SkinBarPreviousMaker();
  SkinBarPreviousMaker() = nullptr;
  // The shared instance lives until the program ends, so its cached renderings are dropped here
  // and do not wait for its destructor.
  TdxBarSkinPainter::Instance()->FlushCache();
  // The slot gets the standard painter, not the value it had before initialization, so later
  // lookups no longer reach the skin painter.
  dxBarSkinPainterClass() = TdxBarStandardPainter::Instance();
}
