// The skin bar painter's edits, combos, spin edits, progress bars, static
// items, separators, date navigator buttons and screen tips: colours and
// buttons come from the look-and-feel skin painter, frames from the skin.
#include "skins/bars/dxSkinsdxBarPainter.h"

#include "bars/controls/dxBarFlatPainter.h"
#include "bars/controls/dxBarHintWindow.h"
#include "bars/controls/dxBarPainters.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/dxOffice11.h"
#include "skins/bars/dxSkinsdxBarPainterScopes.h"
#include "skins/dxSkinsCoreDraw.h"
#include "skins/dxSkinsLookAndFeelPainter.h"

namespace {

// The field of an edit-like control: its part 0.
TRect SkinBarFieldRect(TdxBarItemControlDrawParams* AParams) {
  // The rectangles in PaintValues win over the control's own parts, so a caller that fills them in
  // decides where the field lies. With neither at hand the result is an empty rectangle, not an
  // error.
  const std::vector<TRect>* parts = AParams->PaintValues.Parts;
  if (parts && !parts->empty()) return (*parts)[0];
  TdxBarItemControl* control = AParams->BarItemControl();
  return control && !control->Parts().empty() ? control->Parts()[0] : TRect();
}

// The tests run by rank: disabled beats pressed, and pressed beats hot. A disabled edit whose list
// is dropped down therefore still gets a disabled button, and a pressed one under the mouse gets
// the pressed look.
TcxButtonState SkinBarEditButtonState(TdxBarItemControlDrawParams* AParams, bool APressed) {
  if (!AParams->Enabled) return cxbsDisabled;
  if (APressed) return cxbsPressed;
  return AParams->DrawSelected ? cxbsHot : cxbsNormal;
}

}  // namespace

// ---------------------------------------------------------------------------
// Edit colours and frames
// ---------------------------------------------------------------------------

TColor TdxBarSkinPainter::SkinEditorColor(bool ABackground, bool AEnabled) const {
  // clDefault is the signal for "no colour from the skin". The four EditGet colour methods test
  // for it and turn to the base painter, so a skin painter that itself answers clDefault ends up
  // on the same path as having none.
  if (!FSkinPainter) return clDefault;
  const TcxEditStateColorKind kind = AEnabled ? esckNormal : esckDisabled;
  return ABackground ? FSkinPainter->DefaultEditorBackgroundColorEx(kind)
                     : FSkinPainter->DefaultEditorTextColorEx(kind);
}

// Unlike its disabled twin this takes no paint values, and the twin needs them only to hand on to
// the base painter.
TColor TdxBarSkinPainter::EditGetEnabledBkColor() const {
  const TColor color = SkinEditorColor(true, true);
  return color == clDefault ? TdxBarPainter::EditGetEnabledBkColor() : color;
}

TColor TdxBarSkinPainter::EditGetDisabledBkColor(const TdxBarItemPaintValues& AValues) const {
  const TColor color = SkinEditorColor(true, false);
  return color == clDefault ? TdxBarPainter::EditGetDisabledBkColor(AValues) : color;
}

TColor TdxBarSkinPainter::EditGetEnabledTextColor() const {
  const TColor color = SkinEditorColor(false, true);
  return color == clDefault ? TdxBarPainter::EditGetEnabledTextColor() : color;
}

TColor TdxBarSkinPainter::EditGetDisabledTextColor() const {
  const TColor color = SkinEditorColor(false, false);
  return color == clDefault ? TdxBarPainter::EditGetDisabledTextColor() : color;
}

// Order is left, top, right, bottom. EditControlDrawBorder deflates by these offsets and
// GetCustomColorButtonIndents is derived from them, so a change here moves the frame and the zones
// beside the buttons together.
TRect TdxBarSkinPainter::EditControlBorderOffsets(TdxBarPaintType APaintType) const {
  if (APaintType == ptMenu) return TRect(1, 2, 1, 2);
  return dxBarSharedFlatPainter()->EditControlBorderOffsets(APaintType);
}

void TdxBarSkinPainter::EditControlDrawBackground(TdxBarEditLikeControlDrawParams* AParams) const {
  TdxBarItemControl* control = AParams->BarItemControl();
  HDC DC = AParams->Canvas->Handle();
  TdxBarSkinClipScope clip(DC);
  // The background covers the whole item, so the field's content is cut out of the clip first;
  // without this the item background would paint over the inside of the field.
  clip.Exclude(EditControlGetContentRect(AParams->PaintType, SkinBarFieldRect(AParams)));
  DrawBackground(control, DC, control->ItemBounds(), nullptr, false);
}

void TdxBarSkinPainter::EditControlDrawBorder(TdxBarEditLikeControlDrawParams* AParams, TRect& ARect) const {
  // The rectangle shrinks before any early return, so the caller gets the inner area back whether
  // or not a frame is drawn.
  ARect = dxSkinDeflatedRect(ARect, EditControlBorderOffsets(AParams->PaintType));
  const bool menu = AParams->PaintType == ptMenu;
  // A transparent edit is framed only while selected outside a menu. An edit that is not
  // transparent goes on to the frame in either state, but in a menu it never asks for the
  // highlighted colour.
  if (AParams->IsTransparent && !(AParams->DrawSelected && !menu)) return;
  // The ring lies one pixel outside the deflated rectangle. In a menu, a field of (0, 0, 100, 20)
  // deflates to (1, 2, 99, 18), and the frame then goes on (0, 1, 100, 19).
  const TColor color = FSkinPainter ? FSkinPainter->GetContainerBorderColor(AParams->DrawSelected && !menu)
                                    : clBtnShadow;
  // A border colour of "none" frames nothing (a brush of it would paint the ring white).
  if (color != clNone) dxFrameSolidRect(AParams->Canvas->Handle(), dxBarShrunkRect(ARect, -1, -1), color);
}

void TdxBarSkinPainter::EditControlDrawSelectionFrame(TdxBarEditLikeControlDrawParams* AParams,
                                                      const TRect& ARect) const {
  // Without skin info there is no selection frame at all; this method does not turn to the base
  // painter.
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (!info) return;
  HDC DC = AParams->Canvas->Handle();
  TdxBarSkinClipScope clip(DC);
  TRect content = EditControlGetContentRect(AParams->PaintType, SkinBarFieldRect(AParams));
  // For a selected transparent edit in a menu the hole grows by one pixel on each side, so the
  // selection keeps that much further from the content. EditControlDrawBorder draws no ring for
  // such an edit.
  if (AParams->IsTransparent && AParams->DrawSelected && AParams->PaintType == ptMenu)
    content = dxBarShrunkRect(content, -1, -1);
  // Must come before the draw: the selection element is painted across all of ARect, and only this
  // cut keeps it off the content.
  clip.Exclude(content);
  DrawSkinElement(info->PopupMenuLinkSelected, DC, ARect, 0, AParams->Enabled ? esHot : esDisabled);
}

// ---------------------------------------------------------------------------
// Combo, colour combo and spin edit buttons
// ---------------------------------------------------------------------------

void TdxBarSkinPainter::ComboControlDrawArrowButton(TdxBarEditLikeControlDrawParams* AParams, const TRect& ARect,
                                                    bool AInClientArea) const {
  if (!FSkinPainter) {
    TdxBarPainter::ComboControlDrawArrowButton(AParams, ARect, AInClientArea);
    return;
  }
  HDC DC = AParams->Canvas->Handle();
  // The fill goes first, so wherever the skin's button leaves pixels open, the edit's own
  // background colour shows through.
  dxFillSolidRect(DC, ARect, EditGetBkColor(AParams));
  dxBarSkinPaintOn(DC, [&](TcxCanvas* ACanvas) {
    // An open list counts as pressed, which keeps the button down for as long as the list is
    // dropped.
    FSkinPainter->DrawEditorButton(ACanvas, ARect, cxbkComboBtn, SkinBarEditButtonState(AParams, AParams->DroppedDown));
  });
}

void TdxBarSkinPainter::ColorComboDrawCustomButton(TdxBarColorComboControlDrawParams* AParams,
                                                   const TRect& ARect) const {
  if (!FSkinPainter) {
    TdxBarPainter::ColorComboDrawCustomButton(AParams, ARect);
    return;
  }
  dxBarSkinPaintOn(AParams->Canvas->Handle(), [&](TcxCanvas* ACanvas) {
    // Here the pressed look follows IsPressed, not an open list as for the combo arrow. No fill
    // comes before it; the area around the button belongs to
    // ColorComboDrawCustomButtonAdjacentZone.
    FSkinPainter->DrawEditorButton(ACanvas, ARect, cxbkEllipsisBtn, SkinBarEditButtonState(AParams, AParams->IsPressed));
  });
}

void TdxBarSkinPainter::ColorComboDrawCustomButtonAdjacentZone(TdxBarColorComboControlDrawParams* AParams,
                                                               const TRect& ARect) const {
  // Fills the zone in the edit's background colour but stays clear of the border offsets at the
  // top, right and bottom, so the frame there is not painted over.
  dxFillSolidRect(AParams->Canvas->Handle(), dxSkinDeflatedRect(ARect, GetCustomColorButtonIndents(AParams->PaintType)),
                  EditGetBkColor(AParams));
}

void TdxBarSkinPainter::SpinEditControlDrawButtonsAdjacentZone(TdxBarSpinEditDrawParams* AParams,
                                                               const TRect& ARect) const {
  dxFillSolidRect(AParams->Canvas->Handle(), dxSkinDeflatedRect(ARect, GetSpinEditButtonIndents(AParams->PaintType)),
                  EditGetBkColor(AParams));
}

// The left indent is dropped because on that side the zone continues the field and has no border
// to spare. In a menu the result is (0, 2, 1, 2), so a zone of (0, 0, 20, 20) is filled as (0, 2,
// 19, 18).
TRect TdxBarSkinPainter::GetCustomColorButtonIndents(TdxBarPaintType APaintType) const {
  TRect R = EditControlBorderOffsets(APaintType);
  R.Left = 0;
  return R;
}

// Spin buttons sit at the right end of the field just as the custom colour button does, so both
// zones share one set of indents.
TRect TdxBarSkinPainter::GetSpinEditButtonIndents(TdxBarPaintType APaintType) const {
  return GetCustomColorButtonIndents(APaintType);
}

void TdxBarSkinPainter::SpinEditControlDrawButton(TdxBarSpinEditDrawParams* AParams, const TRect& ARect,
                                                  int AButtonIndex) const {
  if (!FSkinPainter) {
    TdxBarPainter::SpinEditControlDrawButton(AParams, ARect, AButtonIndex);
    return;
  }
  dxBarSkinPaintOn(AParams->Canvas->Handle(), [&](TcxCanvas* ACanvas) {
    // Index 3 is the up button, and whatever other index comes in is drawn as the down button. The
    // cast relies on GetSpinEditButtonState numbering its states as TcxButtonState does.
    FSkinPainter->DrawEditorButton(ACanvas, ARect, AButtonIndex == 3 ? cxbkSpinUpBtn : cxbkSpinDownBtn,
                                   static_cast<TcxButtonState>(GetSpinEditButtonState(AParams, AButtonIndex)));
  });
}

void TdxBarSkinPainter::CalculateSpinEditParts(TdxBarSpinEditDrawParams* AParams, std::vector<TRect>& AParts,
                                               const TRect& AFieldRect) const {
  // The base painter has to lay out the parts first, because the next line adjusts its result. It
  // must leave at least four entries, as 0 and 3 are indexed directly.
  TdxBarPainter::CalculateSpinEditParts(AParams, AParts, AFieldRect);
  // The field is made to end exactly where the up button begins, so no strip between the two is
  // left to neither part.
  AParts[0].Right = AParts[3].Left;
}

// ---------------------------------------------------------------------------
// Progress bars and static items
// ---------------------------------------------------------------------------

void TdxBarSkinPainter::ProgressControlDrawBar(TdxBarProgressControlDrawParams* AParams, const TRect& ABarRect,
                                               TColor AColor) const {
  // AColor and a brush matter only to the base painter; with a skin painter the chunks bring their
  // own look.
  if (!FSkinPainter) {
    TdxBarPainter::ProgressControlDrawBar(AParams, ABarRect, AColor);
    return;
  }
  // The chunks fill what the skin's border leaves inside.
  TRect inner = ABarRect;
  // This call also shrinks inner to the area within the border, so the filled length below is
  // measured on what is really free and not on the full bar.
  ProgressControlDrawBackground(AParams, inner);
  // An empty or reversed range has no meaningful share to fill. The border and background are
  // already painted by now, so such a bar simply shows as empty.
  if (AParams->Max <= AParams->Min || inner.IsEmpty()) return;
  // The band starts as the full inside and then gives up one edge: a vertical bar keeps its bottom
  // and grows upwards, others keep the left. With an inside from 10 to 210 and a filled length of
  // 50, the band runs from 10 to 60.
  TRect band = inner;
  if (AParams->PaintType == ptVert)
    band.Top = band.Bottom - ProgressControlFilledLength(inner.Height(), AParams->Min, AParams->Max, AParams->Position);
  else
    band.Right = band.Left + ProgressControlFilledLength(inner.Width(), AParams->Min, AParams->Max, AParams->Position);
  if (!band.IsEmpty()) ProgressControlFillContent(AParams, band, nullptr);
}

// The bar's border from the skin; ABarRect comes back as what it leaves inside.
void TdxBarSkinPainter::ProgressControlDrawBackground(TdxBarProgressControlDrawParams* AParams,
                                                      TRect& ABarRect) const {
  HDC DC = AParams->Canvas->Handle();
  DrawBackground(AParams->BarItemControl(), DC, ABarRect, nullptr, false);
  // Without a skin painter only the item background is drawn, and ABarRect goes back to the caller
  // unchanged.
  if (!FSkinPainter) return;
  const bool vertical = AParams->PaintType == ptVert;
  dxBarSkinPaintOn(DC, [&](TcxCanvas* ACanvas) { FSkinPainter->DrawProgressBarBorder(ACanvas, ABarRect, vertical); });
  // Shrinks only after the border is drawn, since the border needs the full rectangle. The border
  // size is asked for with the same orientation that was used to draw it.
  ABarRect = dxSkinDeflatedRect(ABarRect, FSkinPainter->ProgressBarBorderSize(vertical));
}

void TdxBarSkinPainter::ProgressControlFillContent(TdxBarProgressControlDrawParams* AParams, const TRect& R,
                                                   HBRUSH ABrush) const {
  if (!FSkinPainter) {
    TdxBarPainter::ProgressControlFillContent(AParams, R, ABrush);
    return;
  }
  dxBarSkinPaintOn(AParams->Canvas->Handle(), [&](TcxCanvas* ACanvas) {
    FSkinPainter->DrawProgressBarChunk(ACanvas, R, AParams->PaintType == ptVert);
  });
}

namespace {

// An item with no control or no parent bar counts as not being on a status bar, which sends the
// static item methods to the base painter.
bool SkinBarOnStatusBar(TdxBarItemControlDrawParams* AParams) {
  TdxBarItemControl* control = AParams->BarItemControl();
  return control && control->Parent() && control->Parent()->IsStatusBar();
}

}  // namespace

TRect TdxBarSkinPainter::StaticControlGetBorderOffsets(TCustomdxBarControl* AParent,
                                                       TdxBarStaticBorderStyle AStyle) const {
  // On a status bar the link border element alone decides the offsets and AStyle has no say. On
  // other bars, or when the skin lacks that element, the base painter works them out from the
  // style.
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (info && info->LinkBorderPainter && AParent && AParent->IsStatusBar())
    return info->LinkBorderPainter->ContentOffset();
  return TdxBarPainter::StaticControlGetBorderOffsets(AParent, AStyle);
}

void TdxBarSkinPainter::DrawStaticBackground(TdxBarStaticLikeControlDrawParams* AParams, const TRect& ARect) const {
  // The base painter goes first, since the element's content is laid over its result on a status
  // bar; the other way round the skin's part would be covered.
  TdxBarPainter::DrawStaticBackground(AParams, ARect);
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (info && info->LinkBorderPainter && SkinBarOnStatusBar(AParams))
    DrawElementContent(info->LinkBorderPainter, AParams->Canvas->Handle(), ARect);
}

void TdxBarSkinPainter::DrawStaticBorder(TdxBarStaticLikeControlDrawParams* AParams, TRect& ARect) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  const TRect& offsets = AParams->BorderOffsets;
  // Four zero offsets mean the item has no border, so it is left to the base painter even on a
  // skinned status bar.
  const bool noBorder = offsets.Left == 0 && offsets.Top == 0 && offsets.Right == 0 && offsets.Bottom == 0;
  if (noBorder || !info || !info->LinkBorderPainter || !SkinBarOnStatusBar(AParams)) {
    TdxBarPainter::DrawStaticBorder(AParams, ARect);
    return;
  }
  HDC DC = AParams->Canvas->Handle();
  const TRect inner = dxSkinDeflatedRect(ARect, offsets);
  {
    // With the inside cut out, the two draws below touch only the border ring and leave what
    // DrawStaticBackground put there. The bar background goes under the element for the places
    // where the element is see-through.
    TdxBarSkinClipScope clip(DC);
    clip.Exclude(inner);
    DrawBackground(AParams->BarItemControl(), DC, ARect, nullptr, false);
    DrawSkinElement(info->LinkBorderPainter, DC, ARect);
  }
  // Hands the inside back to the caller. An item of (0, 0, 80, 20) with offsets of 2 on each side
  // returns as (2, 2, 78, 18).
  ARect = inner;
}

void TdxBarSkinPainter::DrawSeparatorGlyphAndCaption(TdxBarSeparatorControlDrawParams* AParams,
                                                     const TRect& ARect) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (!info) {
    TdxBarPainter::DrawSeparatorGlyphAndCaption(AParams, ARect);
    return;
  }
  TdxBarItemControl* control = AParams->BarItemControl();
  HDC DC = AParams->Canvas->Handle();
  DrawBackground(control, DC, ARect, nullptr, false);
  DrawSkinElement(info->ItemSeparator, DC, ARect);
  TRect text = ARect;
  text.Left += SeparatorControlGetIndents(AParams, cpText).Left;
  text.Bottom -= SubMenuGetSeparatorSize();
  if (!AParams->IsTop) text.Top += SubMenuGetSeparatorSize();
  // Left is the starting value, so an alignment other than right or centre is drawn as left.
  UINT alignment = DT_LEFT;
  if (AParams->Alignment == taRightJustify) alignment = DT_RIGHT;
  if (AParams->Alignment == taCenter) alignment = DT_CENTER;
  DrawItemText(control, DC, AParams->Caption, text, alignment, AParams->Enabled, false, AParams->PaintType == ptVert,
               true, false, DT_SINGLELINE);
}

// ---------------------------------------------------------------------------
// Date navigators and screen tips
// ---------------------------------------------------------------------------

TColor TdxBarSkinPainter::DateNavigatorHeaderColor() const {
  // The header borrows the colour of the skin's floating bar. Both clDefault and clNone mean that
  // the skin names no colour there, and the base painter's is used.
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (info && info->FloatingBar && info->FloatingBar->Color() != clDefault && info->FloatingBar->Color() != clNone)
    return info->FloatingBar->Color();
  return TdxBarPainter::DateNavigatorHeaderColor();
}

void TdxBarSkinPainter::DateNavigatorDrawButton(TdxBarItem* ABarItem, HDC DC, const TRect& ARect,
                                                const String& ACaption, bool APressed) const {
  if (!FSkinPainter) {
    TdxBarPainter::DateNavigatorDrawButton(ABarItem, DC, ARect, ACaption, APressed);
    return;
  }
  // The window colour goes under the button first, so rounded or see-through parts of the skin's
  // button do not show old pixels.
  dxBarFillRect(DC, ARect, dxBarSysBrush(COLOR_WINDOW));
  dxBarSkinPaintOn(DC, [&](TcxCanvas* ACanvas) {
    // Only two states exist here, pressed and normal; the method is told nothing about the mouse
    // or about being disabled.
    FSkinPainter->DrawButton(ACanvas, ARect, ACaption, APressed ? cxbsPressed : cxbsNormal, true, clDefault, clDefault,
                             false, false);
  });
}

void TdxBarSkinPainter::ScreenTipDrawBackground(TcxCanvas* ACanvas, const TRect& ARect) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  // A skin without the tip's element still gives the tip its edge.
  if (!info || !DrawSkinElement(info->ScreenTipWindow, ACanvas->Handle(), ARect))
    TdxBarPainter::ScreenTipDrawBackground(ACanvas, ARect);
}

void TdxBarSkinPainter::ScreenTipDrawFooterLine(TcxCanvas* ACanvas, const TRect& ARect) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (info) DrawSkinElement(info->ScreenTipSeparator, ACanvas->Handle(), ARect);
}

int TdxBarSkinPainter::ScreenTipGetFooterLineSize() const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  // The line runs across the tip, so the element's height is the space to reserve for it; its
  // width plays no part.
  if (info && info->ScreenTipSeparator) return info->ScreenTipSeparator->Size().cy;
  return TdxBarPainter::ScreenTipGetFooterLineSize();
}

TColor TdxBarSkinPainter::ScreenTipGetTitleTextColor() const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  // A colour of "none" names no colour: the tip keeps its own text colour.
  if (info && info->ScreenTipTitleItem && dxSkinIsColorSet(info->ScreenTipTitleItem->Value()))
    return info->ScreenTipTitleItem->Value();
  return TdxBarPainter::ScreenTipGetTitleTextColor();
}

TColor TdxBarSkinPainter::ScreenTipGetDescriptionTextColor() const {
  // Same rule as for the title, but read from the skin's plain tip item, so a skin may set one of
  // the two colours and leave the other to the base painter.
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (info && info->ScreenTipItem && dxSkinIsColorSet(info->ScreenTipItem->Value()))
    return info->ScreenTipItem->Value();
  return TdxBarPainter::ScreenTipGetDescriptionTextColor();
}

TdxBarCustomHintViewInfo* TdxBarSkinPainter::MakeHintViewInfo(TdxBarManager* AManager, const String& AHint,
                                                               const String& AShortCut) const {
  // The painter hands itself over, so the view info is made for this painter and not for some
  // other one the manager might use.
  return dxBarCreateHintViewInfo(AManager, AHint, AShortCut, this, nullptr);
}
