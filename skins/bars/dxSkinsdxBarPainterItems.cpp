// The skin bar painter's menus and item controls: glyph frames, arrows,
// check marks, item text colours, menu backgrounds, frames and separators.
#include "skins/bars/dxSkinsdxBarPainter.h"

#include "bars/controls/dxBarFlatPainter.h"
#include "bars/controls/dxBarOffice11Painter.h"
#include "bars/controls/dxBarSubMenuControl.h"
#include "foundation/cxGeometry.h"
#include "foundation/dxFading.h"
#include "skins/bars/dxSkinsdxBarPainterScopes.h"
#include "skins/dxSkinsCoreDraw.h"
#include "skins/dxSkinsLookAndFeelPainter.h"

namespace {

// Gives null both for a frame without a control and for a control of another class, so callers
// must be ready to paint from the frame's data alone.
TdxBarSubMenuControl* SkinBarSubMenuOf(const TdxBarSubMenuFrame& AMenu) {
  return dynamic_cast<TdxBarSubMenuControl*>(AMenu.Control);
}

}  // namespace

// Can be const because the cache sits behind a pointer: the list's content changes, the painter's
// own fields do not.
void TdxBarSkinPainter::FlushCache() const { FBarElementCacheList->Flush(); }

// The arrow part and the item background both take their state from here, so the two halves of a
// split button in a menu cannot show different states.
TdxSkinElementState TdxBarSkinPainter::MenuButtonElementState(TdxBarButtonLikeControlDrawParams* AParams) {
  return dxBarSkinMenuButtonState(AParams->PaintType, AParams->Enabled, AParams->DrawSelected, AParams->IsPressed,
                                  AParams->Downed);
}

// ---------------------------------------------------------------------------
// Buttons
// ---------------------------------------------------------------------------

// A running fade's frame instead of the glyph frame; a split button's image
// spans its arrow too and is cut at the glyph part.
bool TdxBarSkinPainter::DrawGlyphFadingImage(TdxBarItemControl* AControl, HDC DC, const TRect& R, bool AIsSplit) const {
  // The result tells FrameGlyphArea whether a fade has painted the area; on false it must draw the
  // background and frame itself.
  IdxFadingElementData* fading = AControl ? AControl->FadingElementData() : nullptr;
  if (!fading) return false;
  if (AIsSplit && AControl->Parts().size() > 1) {
    TdxBarSkinClipScope clip(DC);
    clip.Intersect(R);
    // The fade image covers glyph and arrow together, so it is drawn at its full width and
    // clipped. With a glyph part from 0 to 22 and an arrow 12 wide, it is painted from 0 to 34 and
    // cut at 22.
    TRect whole = R;
    whole.Right += AControl->Parts()[1].Width();
    fading->PaintFadingFrame(DC, whole);
  } else {
    fading->PaintFadingFrame(DC, R);
  }
  return true;
}

// The arrow part of a fading split button: the item-wide image ending at R's right edge, cut to R.
void TdxBarSkinPainter::DrawArrowFadingImage(TdxBarItemControl* AControl, HDC DC, const TRect& R) const {
  IdxFadingElementData* fading = AControl ? AControl->FadingElementData() : nullptr;
  if (!fading) return;
  TdxBarSkinClipScope clip(DC);
  clip.Intersect(R);
  const TRect item = AControl->ItemBounds();
  // Anchoring at the right edge makes this half continue the one drawn over the glyph. For an item
  // 34 wide and an arrow part from 22 to 34 the image again runs from 0 to 34, and only the last
  // 12 pixels show.
  fading->PaintFadingFrame(DC, TRect(R.Right - item.Width(), R.Top, R.Right, R.Bottom));
}

void TdxBarSkinPainter::FrameGlyphArea(TdxBarItemControl* AControl, HDC DC, HBRUSH ABrush, bool, const TRect& R,
                                       TdxBarPaintType APaintType, bool AGlyphEmpty, bool ASelected, bool ADowned,
                                       bool ADrawDowned, bool ADroppedDown, bool AIsSplit) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  // In a menu the selection belongs to the item background, so only the check frame of a downed
  // item with a glyph is drawn here, 2 pixels inside the area. An item without a glyph gets
  // nothing from this method.
  if (APaintType == ptMenu) {
    if (!AGlyphEmpty && ADowned && info) DrawSkinElement(info->PopupMenuCheck, DC, dxBarShrunkRect(R, 2, 2), 1);
    return;
  }
  // Comes before the background is drawn, because a fading frame stands in for both the background
  // and the selected look.
  if (DrawGlyphFadingImage(AControl, DC, R, AIsSplit)) return;
  if (AControl) DrawBackground(AControl, DC, R, ABrush, false);
  // An item that is neither selected nor down is finished once its background is painted.
  if (!(ASelected || ADowned) || !info) return;
  // Items that follow the parent's submenu style take the main menu's selected element, others the
  // one for ordinary bar links. Without a control the ordinary one is used.
  TdxSkinElement* element = AControl && AControl->UsesParentSubMenuStyle() ? info->MainMenuLinkSelected
                                                                             : info->LinkSelected;
  DrawSkinElement(element, DC, R, 0, dxBarSkinGlyphFrameState(ASelected, ADowned, ADrawDowned, ADroppedDown));
}

void TdxBarSkinPainter::DrawCheckMarkOverGlyph(TdxBarItemControl* AControl, HDC DC, const TRect& R,
                                               TdxBarPaintType APaintType, bool ADown) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinElement* check = info ? info->PopupMenuCheck : nullptr;
  // The skin's mark is used only for a checked item in a menu, and only if the skin has one; all
  // other cases go to the base painter.
  if (APaintType != ptMenu || !ADown || !check) {
    TdxBarPainter::DrawCheckMarkOverGlyph(AControl, DC, R, APaintType, ADown);
    return;
  }
  const TSize size = check->Size();
  TPoint origin;
  // The mark is drawn at its own size and not stretched: one of 16 by 16 in an area of 22 by 22
  // starts 3 pixels in from the left and top. If no position can be worked out, nothing is drawn.
  if (!cxCenterSizeInRect(R, size, origin)) return;
  DrawSkinElement(check, DC, TRect(origin.X, origin.Y, origin.X + size.cx, origin.Y + size.cy));
}

void TdxBarSkinPainter::DrawButtonControlArrowBackground(TdxBarButtonLikeControlDrawParams* AParams, TRect& R,
                                                         HBRUSH ABrush) const {
  TdxBarItemControl* control = AParams->BarItemControl();
  HDC DC = AParams->Canvas->Handle();
  const bool menu = AParams->PaintType == ptMenu;
  if (control && control->FadingElementData()) {
    // R is passed by reference, so the caller sees the part one pixel wider as well. The image
    // does not shift, because DrawArrowFadingImage places it from the right edge.
    if (!menu) --R.Left;
    DrawArrowFadingImage(control, DC, R);
    return;
  }
  // The base painter lays down the plain arrow background first; what follows only adds the skin's
  // highlight over it.
  TdxBarPainter::DrawButtonControlArrowBackground(AParams, R, ABrush);
  // Sorts out when the highlight is due. In a menu the item must be selected. On a bar it must be
  // selected or down, and must not have its menu dropped down.
  if ((!menu && AParams->DroppedDown) || (!AParams->DrawSelected && (menu || !AParams->Downed))) return;
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (!info) return;
  TdxSkinElement* element = menu ? info->PopupMenuSplitButton2 : info->LinkSelected;
  if (!element) return;
  TdxBarSkinClipScope clip(DC);
  // The target may be widened to the left below, and this clip stops the wider element from
  // painting over the glyph part.
  clip.Intersect(R);
  TRect target = R;
  // A part narrower than the element's two end margins shows the element's right end.
  const TRect& margins = element->Image()->Margins();
  // With margins of 3 and 3 and an arrow part from 30 to 34, the part is narrower than 6, so the
  // target becomes 28 to 34 and the clip shows its last 4 pixels.
  const int ends = margins.Left + margins.Right;
  if (target.Width() < ends) target.Left = target.Right - ends;
  DrawSkinElement(element, DC, target, 0, MenuButtonElementState(AParams));
}

// The rectangle passed in is not used: the item's full bounds are painted, so a caller cannot
// limit the drawing by handing in a smaller one.
void TdxBarSkinPainter::DrawItemBackgroundInSubMenu(TdxBarItemControlDrawParams* AParams, const TRect&) const {
  TdxBarItemControl* control = AParams->BarItemControl();
  if (!control) return;
  HDC DC = AParams->Canvas->Handle();
  TRect R = control->ItemBounds();
  // Drawn for unselected items too, so an item that loses the selection has its highlight wiped.
  DrawBackground(control, DC, R, nullptr, false);
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (!AParams->DrawSelected || !info) return;
  auto* button = dynamic_cast<TdxBarButtonLikeControlDrawParams*>(AParams);
  // Only button-like items know a down state, so for the rest it is passed as false. Their
  // selected flag can be a plain true, since unselected items have already left the method.
  const TdxSkinElementState state =
      button ? MenuButtonElementState(button)
             : dxBarSkinMenuButtonState(AParams->PaintType, AParams->Enabled, true, AParams->IsPressed, false);
  if (button && button->IsDropDown && button->SplitDropDown) {
    // A split item leaves the arrow's width free, which DrawButtonControlArrowBackground fills
    // with the matching second element. An item from 0 to 120 with an arrow 16 wide is highlighted
    // here from 0 to 104.
    R.Right -= button->ArrowSize.cx;
    DrawSkinElement(info->PopupMenuSplitButton, DC, R, 0, state);
  } else {
    DrawSkinElement(info->PopupMenuLinkSelected, DC, R, 0, state);
  }
}

// The skin has one look for this, the selected menu item's element in its default state; without a
// skin no frame is drawn.
void TdxBarSkinPainter::PaintSunkenItemFrame(const TdxBarSubMenuFrame&, HDC DC, const TRect& R) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (info) DrawSkinElement(info->PopupMenuLinkSelected, DC, R);
}

void TdxBarSkinPainter::InPlaceSubItemControlDrawBackground(TdxBarInPlaceSubItemControlDrawParams* AParams,
                                                            const TRect& ARect) const {
  // A selected item is painted just like other menu items, over its full bounds. An unselected one
  // gets the menu background with the side strip's content across ARect.
  if (AParams->DrawSelected) {
    DrawItemBackgroundInSubMenu(AParams, ARect);
    return;
  }
  DrawBackground(AParams->BarItemControl(), AParams->Canvas->Handle(), ARect, nullptr, false);
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (info) DrawElementContent(info->PopupMenuSideStrip, AParams->Canvas->Handle(), ARect);
}

// ---------------------------------------------------------------------------
// Item text colours
// ---------------------------------------------------------------------------

TColor TdxBarSkinPainter::ItemTextColor(TdxBarItemControl* AControl, bool ASelected, bool AFlat) const {
  TCustomdxBarControl* bar = AControl ? AControl->Parent() : nullptr;
  // Both the bar's own element and the one holding its text colours must exist; an item outside a
  // bar, or on a bar the skin does not cover, keeps the base painter's colour.
  TdxSkinElement* element = bar && BarControlElement(bar) ? TextColorsElement(bar) : nullptr;
  if (!element) return TdxBarPainter::ItemTextColor(AControl, ASelected, AFlat);
  TColor hot = clDefault;
  // The hot colour is tried first and only for a selected item. If the skin has none, the selected
  // item falls through to the normal text colour below.
  if (ASelected && HotTextColor(element, hot)) return hot;
  // A skin that leaves the text colour open keeps the base painter's.
  if (element->TextColor() == clDefault || element->TextColor() == clNone)
    return TdxBarPainter::ItemTextColor(AControl, ASelected, AFlat);
  return element->TextColor();
}

// Makes the same checks as the hot colour branch of ItemTextColor, so a yes here means that method
// returns the skin's hot colour for a selected item. The two have to change together.
bool TdxBarSkinPainter::IsCustomSelectedTextColorExists(TdxBarItemControl* AControl) const {
  TCustomdxBarControl* bar = AControl ? AControl->Parent() : nullptr;
  TColor hot = clDefault;
  return bar && BarControlElement(bar) && HotTextColor(TextColorsElement(bar), hot);
}

void TdxBarSkinPainter::DisabledTextColorPair(TdxBarItemControl* AControl, bool ASelected, bool AFlat,
                                              TColor& AMain, TColor& AOffset) const {
  // A colour of "none" names no colour: text drawn in it would take whatever
  // the device makes of that value.
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (info && info->BarDisabledTextColor && dxSkinIsColorSet(info->BarDisabledTextColor->Value())) {
    // Both colours of the pair get the same value, so disabled text in a skin shows a single shade
    // with no contrasting offset copy.
    AMain = AOffset = info->BarDisabledTextColor->Value();
    return;
  }
  TdxBarPainter::DisabledTextColorPair(AControl, ASelected, AFlat, AMain, AOffset);
}

// ---------------------------------------------------------------------------
// Borrowed metrics
// ---------------------------------------------------------------------------

int TdxBarSkinPainter::SubMenuBeginGroupIndent() const { return TdxBarFlatPainter::Instance()->SubMenuBeginGroupIndent(); }

// Taken from the flat painter, as is SubMenuBeginGroupIndent, so text and group lines in a menu
// are measured by the same rules.
int TdxBarSkinPainter::SubMenuControlGetItemTextIndent(const TdxBarSubMenuFrame& AMenu) const {
  return TdxBarFlatPainter::Instance()->SubMenuControlGetItemTextIndent(AMenu);
}

void TdxBarSkinPainter::CustomComboDrawItem(TcxCanvas* ACanvas, const String& AText, TStrings* AItems, int AIndex,
                                            const TRect& ARect, bool AInteriorIsDrawing) const {
  TdxBarFlatPainter::Instance()->CustomComboDrawItem(ACanvas, AText, AItems, AIndex, ARect, AInteriorIsDrawing);
}

// This and the progress bar indent come from the Office 11 painter, unlike the menu metrics above,
// which are the flat painter's.
int TdxBarSkinPainter::EditControlCaptionAbsoluteLeftIndent(TdxBarEditLikeControlDrawParams* AParams) const {
  return TdxBarOffice11Painter::Instance()->EditControlCaptionAbsoluteLeftIndent(AParams);
}

int TdxBarSkinPainter::ProgressControlIndent(TdxBarProgressControlDrawParams* AParams) const {
  return TdxBarOffice11Painter::Instance()->ProgressControlIndent(AParams);
}

// ---------------------------------------------------------------------------
// Menus
// ---------------------------------------------------------------------------

void TdxBarSkinPainter::SubMenuControlDrawBackground(const TdxBarSubMenuFrame& AMenu, TcxCanvas* ACanvas,
                                                     const TRect& R, HBRUSH ABrush, TColor AColor) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  // A menu with its own background picture keeps it: the base painter draws it and the skin's
  // elements stay out.
  if ((AMenu.BackgroundBitmap && !AMenu.BackgroundBitmap->Empty()) || !info) {
    TdxBarPainter::SubMenuControlDrawBackground(AMenu, ACanvas, R, ABrush, AColor);
    return;
  }
  HDC DC = ACanvas->Handle();
  TdxBarSubMenuControl* menu = SkinBarSubMenuOf(AMenu);
  const int client = SubMenuControlClientBorderSize();
  // The content is the client area less the client border, which SubMenuControlDrawClientBorder
  // paints. If the frame belongs to no submenu control, R is taken as it is and the menu is
  // treated as having no band.
  const TRect C = menu ? dxBarShrunkRect(menu->ClientRect(), client, client) : R;
  const TRect B = menu ? menu->BandRect() : TRect();
  // Only a quick-customization menu has the extra check column (an item
  // height wide) before its captions; in any other menu the captions start a
  // few pixels past the glyph band, and a strip that wide would run under them.
  const int quick = AMenu.Control && AMenu.Control->IsQuickCustomizationControl() ? AMenu.TextSize : 0;
  // A band down the side of the menu pushes the strip to its right; without one the strip starts
  // at the content's left edge.
  const int stripLeft = B.IsEmpty() ? C.Left : B.Right;
  // With the content starting at 1 and a glyph band of 24, the strip runs from 1 to 27; in a
  // quick-customization menu with a text size of 20 it runs to 47.
  const TRect strip(stripLeft, C.Top, stripLeft + SubMenuControlGetBandSize(AMenu) + quick + 2, C.Bottom);
  const int border = SubMenuControlBorderSize();
  // The element is drawn larger than the content by the menu's border, so its own frame falls
  // outside and its inside fills the content.
  DrawSkinElement(info->PopupMenu, DC, dxBarShrunkRect(C, -border, -border));
  // Has to follow the menu background, which would otherwise cover it. A menu marked as non-recent
  // takes the skin's separate strip.
  DrawSkinElement(menu && menu->NonRecent() ? info->PopupMenuSideStripNonRecent : info->PopupMenuSideStrip, DC,
                  strip);
}

void TdxBarSkinPainter::SubMenuControlDrawBorder(const TdxBarSubMenuFrame& AMenu, HDC DC, const TRect& R) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (!info) {
    TdxBarPainter::SubMenuControlDrawBorder(AMenu, DC, R);
    return;
  }
  {
    // The element is painted across the whole window rectangle, so the clip protects the content,
    // which is painted on its own. Without a submenu control nothing is cut out and the element
    // fills all of R.
    TdxBarSkinClipScope clip(DC);
    if (TdxBarSubMenuControl* menu = SkinBarSubMenuOf(AMenu)) {
      const TRect extents = menu->GetNonClientExtents(true);
      TRect content = menu->ClientRect();
      // The client rectangle counts from the client area's own corner while this drawing counts
      // from the window's. With extents of 3 at the left and top, (0, 0, 200, 300) becomes (3, 3,
      // 203, 303).
      content = cxShiftRect(content, extents.Left, extents.Top);
      clip.Exclude(content);
    }
    DrawSkinElement(info->PopupMenu, DC, R);
  }
  // Follows the block that holds the clip, so the caption is drawn over the finished frame and is
  // not cut by it.
  if (AMenu.Detachable) SubMenuControlDrawDetachCaption(AMenu, DC, AMenu.DetachCaptionRect);
}

// The menu window paints its one-pixel client border through this operation
// alone (its background fills cover the content inside it, its frame stops
// at the client area), so drawing nothing here would leave that ring
// unpainted: the menu background continues into it.
void TdxBarSkinPainter::SubMenuControlDrawClientBorder(const TdxBarSubMenuFrame& AMenu, HDC DC, const TRect& R,
                                                       HBRUSH ABrush) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (!info || !info->PopupMenu) {
    TdxBarPainter::SubMenuControlDrawClientBorder(AMenu, DC, R, ABrush);
    return;
  }
  const int client = SubMenuControlClientBorderSize(), nc = SubMenuControlNCBorderSize();
  TdxBarSkinClipScope clip(DC);
  // Together the two clip steps leave only the ring between R and its inside. The element is then
  // drawn larger by the non-client border, so the ring shows the part just within its frame: for a
  // border of 2, (0, 0, 100, 50) is drawn as (-2, -2, 102, 52).
  clip.Intersect(R);
  clip.Exclude(dxBarShrunkRect(R, client, client));
  DrawSkinElement(info->PopupMenu, DC, dxBarShrunkRect(R, -nc, -nc));
}

void TdxBarSkinPainter::SubMenuControlDrawSeparatorBackground(TcxCanvas* ACanvas, const TRect& ARect) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinElement* element = info ? info->PopupMenu : nullptr;
  if (!element) return;
  HDC DC = ACanvas->Handle();
  TdxBarSkinClipScope clip(DC);
  clip.Intersect(ARect);
  const TRect& margins = element->Image()->Margins();
  TdxSkinBorders* borders = element->Borders();
  // For each side the larger of the border's thickness and the image margin counts, so neither
  // reaches into the visible area. With a border of 1 and a margin of 4 the rectangle grows by 4.
  auto side = [&](TcxBorder ABorder, int AMargin) { return std::max(borders->Items(ABorder)->Thin(), AMargin); };
  const TRect grown(ARect.Left - side(bLeft, margins.Left), ARect.Top - side(bTop, margins.Top),
                    ARect.Right + side(bRight, margins.Right), ARect.Bottom + side(bBottom, margins.Bottom));
  // The grown rectangle pushes the element's edges outside the clip, so the separator sees only
  // the plain middle of the menu background.
  DrawElementContent(element, DC, grown);
}

void TdxBarSkinPainter::SubMenuControlDrawBeginGroup(const TdxBarSubMenuFrame& AMenu, const TdxBarSubMenuItemFrame& AItem,
                                                     TcxCanvas* ACanvas, const TRect& R) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (!info || !AItem.Control) {
    TdxBarPainter::SubMenuControlDrawBeginGroup(AMenu, AItem, ACanvas, R);
    return;
  }
  // The line starts at the item's text area, not at the glyphs. With R starting at 0, an indent of
  // 4 and a text offset of 24, it starts at 28.
  const int x = R.Left + SubMenuBeginGroupIndent() + ControlTextAreaOffset(AItem.Control);
  HDC DC = ACanvas->Handle();
  // The background covers all of R because the line fills only the bottom of it, from the text
  // onwards; the rest would stay unpainted.
  DrawBackground(AItem.Control, DC, R, nullptr, false);
  DrawSkinElement(info->PopupMenuSeparator, DC, TRect(x, R.Bottom - SubMenuGetSeparatorSize(), R.Right, R.Bottom));
}

void TdxBarSkinPainter::SubMenuControlDrawSeparator(TcxCanvas* ACanvas, const TRect& R) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinElement* element = info ? info->PopupMenuSeparator : nullptr;
  if (!element) {
    TdxBarPainter::SubMenuControlDrawSeparator(ACanvas, R);
    return;
  }
  // A see-through separator needs the menu background under it. An opaque one covers its area by
  // itself, so the extra drawing is skipped.
  if (element->IsAlphaUsed()) SubMenuControlDrawSeparatorBackground(ACanvas, R);
  DrawSkinElement(element, ACanvas->Handle(), R);
}

// The caption of a detachable menu is the separator element stretched over the caption's
// rectangle; a skin has no separate element for it here.
void TdxBarSkinPainter::SubMenuControlDrawDetachCaption(const TdxBarSubMenuFrame&, HDC DC, const TRect& R) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (info) DrawSkinElement(info->PopupMenuSeparator, DC, R);
}

// The unnamed flag is ignored, so the expand mark looks the same whatever the caller passes.
void TdxBarSkinPainter::SubMenuControlDrawMarkContent(const TdxBarSubMenuFrame&, HDC DC, const TRect& R,
                                                      bool) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (info) DrawSkinElement(info->PopupMenuExpandButton, DC, R);
}

// The height comes from the separator element, and without a skin it is 0 and not the base
// painter's value. Separator captions and group lines are laid out with it through
// SubMenuGetSeparatorSize.
int TdxBarSkinPainter::SubMenuControlBeginGroupSize() const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  return info ? ElementMinSize(info->PopupMenuSeparator).cy : 0;
}

int TdxBarSkinPainter::SubMenuGetSeparatorSize() const { return SubMenuControlBeginGroupSize(); }

TRect TdxBarSkinPainter::SubMenuControlBeginGroupRect(const TdxBarSubMenuFrame& AMenu, const TdxBarSubMenuItemFrame&,
                                                      const TRect& AItemRect) const {
  // The control's own size goes first, and the painter's value only stands in when the frame has
  // no control. The group's space lies directly above the item: for a top of 40 and a size of 3 it
  // runs from 37 to 40.
  const int size = AMenu.Control ? AMenu.Control->BeginGroupSize() : SubMenuControlBeginGroupSize();
  return TRect(AItemRect.Left, AItemRect.Top - size, AItemRect.Right, AItemRect.Top);
}

void TdxBarSkinPainter::SubMenuControlCalcDrawingConsts(TcxCanvas* ACanvas, int ATextSize, int& AMenuArrowWidth,
                                                        int& AMarkSize) const {
  // The base painter has to run first, as it sets both results and only the mark size is replaced
  // afterwards; the arrow width stays the base painter's.
  TdxBarPainter::SubMenuControlCalcDrawingConsts(ACanvas, ATextSize, AMenuArrowWidth, AMarkSize);
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (info && info->PopupMenuExpandButton) AMarkSize = ElementMinSize(info->PopupMenuExpandButton).cy;
}

void TdxBarSkinPainter::DropDownListBoxDrawBorder(HDC DC, TColor AColor, const TRect& R) const {
  // A drop-down list has no highlighted border, so the normal colour is always asked for. AColor
  // comes into play only if that is clNone, and if both are clNone no ring is drawn.
  const TColor color = FSkinPainter ? FSkinPainter->GetContainerBorderColor(false) : clBtnShadow;
  // A border colour of "none" has no brush (one of it would paint the ring
  // white); the ring is a window's own border, with nothing under it to keep,
  // so it takes the list's colour.
  if (color != clNone)
    dxFrameSolidRect(DC, R, color);
  else if (AColor != clNone)
    dxFrameSolidRect(DC, R, AColor);
}
