// The base painter's item controls other than buttons: edit fields with their
// caption and icon, combo and spin buttons, the custom-colour button of colour
// combos, progress bars, labels and separators, date navigator buttons.
#include "bars/controls/dxBarPainter.h"

#include "bars/controls/dxBarControls.h"
#include "bars/controls/dxBarPaintRoutines.h"
#include "bars/controls/dxBarSystemPanel.h"
#include "bars/model/dxBarDrawing.h"
#include "foundation/cxGeometry.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/dxOffice11.h"
#include "platform/core/StringLists.h"
#include "platform/gui/GdiAccounting.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The colour a brush paints with; a system colour index + 1 stands for that colour.
TColor BrushColor(HBRUSH ABrush) {
  // A brush given as a small integer is not a real handle, so this range test has to come before
  // GetObjectW. A value of 16, for example, is COLOR_BTNFACE (15) plus one and reads system colour
  // 15.
  const INT_PTR value = reinterpret_cast<INT_PTR>(ABrush);
  if (value > 0 && value <= COLOR_MENUBAR + 1) return static_cast<TColor>(GetSysColor(static_cast<int>(value - 1)));
  LOGBRUSH brush{};
  // GetObjectW returns the number of bytes written, so anything but the full LOGBRUSH size counts
  // as failure. That case and a null brush both end in clBtnFace.
  if (ABrush && GetObjectW(ABrush, sizeof brush, &brush) == sizeof brush) return static_cast<TColor>(brush.lbColor);
  return clBtnFace;
}

bool InMenu(const TdxBarItemControlDrawParams* AParams) { return AParams->PaintType == ptMenu; }

// DrawEdge wants a RECT, so it works on a copy and R stays as it was. Callers that need the space
// inside the edge shrink their own rectangle afterwards.
void DrawEdgeOf(HDC DC, const TRect& R, UINT AEdge) {
  RECT r{R.Left, R.Top, R.Right, R.Bottom};
  DrawEdge(DC, &r, AEdge, BF_RECT);
}

const TdxBarItemPaintValues& ValuesOf(const TdxBarItemControlDrawParams* AParams) { return AParams->PaintValues; }

// Part numbers are shared by the calculating and drawing methods: 0 is the text field, 1 the icon,
// 2 the caption. For colour combos 3 is the arrow button and 4 the custom-colour button; for spin
// edits 3 and 4 are the upper and lower buttons. A missing list or a list that is too short yields
// a default rectangle instead of an out-of-range read.
TRect PartOf(TdxBarItemControlDrawParams* AParams, size_t AIndex) {
  const std::vector<TRect>* parts = ValuesOf(AParams).Parts;
  return parts && AIndex < parts->size() ? (*parts)[AIndex] : TRect();
}

// The default is an ordinary argument, so callers have already fetched it even when the item's own
// brush wins.
HBRUSH ItemBrushOr(const TdxBarItemPaintValues& AValues, HBRUSH ADefault) {
  return AValues.ItemBrush ? AValues.ItemBrush : ADefault;
}

}  // namespace

// The bar's own background brush comes first, then its toolbar brush. A control without a parent
// bar, or no control at all, gets the toolbar brush of its manager.
HBRUSH TdxBarPainter::ParentBkBrush(TdxBarItemControl* AControl) const {
  TCustomdxBarControl* bar = AControl ? AControl->Parent() : nullptr;
  if (bar && bar->BkBrush()) return bar->BkBrush();
  return bar ? bar->GetToolbarBrush() : BarToolbarBrush(BarManagerOf(AControl));
}

// ---------------------------------------------------------------------------
// Edit fields: metrics and parts
// ---------------------------------------------------------------------------

bool TdxBarPainter::EditControlCaptionBackgroundIsOpaque(TdxBarEditLikeControlDrawParams* AParams) const {
  // The result is the last argument of DrawBackground for the caption part. Outside menus it is
  // false, even for a selected control.
  return InMenu(AParams) && (AParams->DrawSelected || ValuesOf(AParams).NonRecent);
}

// Selection plays no part in this test, unlike the one for the caption itself, because the strip
// to the right of the caption keeps the bar's brush while the row is selected.
bool TdxBarPainter::EditControlCaptionRightIndentIsOpaque(TdxBarEditLikeControlDrawParams* AParams) const {
  return InMenu(AParams) && ValuesOf(AParams).NonRecent;
}

HBRUSH TdxBarPainter::EditControlGetRightCaptionIndentBrush(TdxBarEditLikeControlDrawParams* AParams) const {
  return ValuesOf(AParams).BarBkBrush;
}

// Without an icon the caption is indented from the edge of the row. With one it starts where the
// icon part ends: a menu still adds the relative indent, while elsewhere the icon area already
// holds its own right-hand margin and nothing is added.
int TdxBarPainter::EditControlCaptionLeftIndent(TdxBarEditLikeControlDrawParams* AParams) const {
  if (!AParams->ViewStructure.Contains(cpIcon)) return EditControlCaptionAbsoluteLeftIndent(AParams);
  return InMenu(AParams) ? EditControlCaptionRelativeLeftIndent(AParams) : 0;
}

// Area 1 is the caption and any other value is the icon. The result holds four margins, not a
// position. Outside menus the left margin centres the image in a default button: a button 23 wide
// and an image 16 wide give (23 - 16) / 2 = 3.
TRect TdxBarPainter::EditControlIndents(TdxBarEditLikeControlDrawParams* AParams, int AArea) const {
  if (AArea == 1) return TRect(EditControlCaptionLeftIndent(AParams), 0, EditControlCaptionRightIndent(), 0);
  if (InMenu(AParams)) return EditControlSubMenuGlyphIndents(AParams);
  const int imageWidth = ValuesOf(AParams).ImageSize.cx;
  return TRect((AParams->DefaultButtonSize.cx - imageWidth) / 2, 0, EditBaseIndents().Left, 0);
}

// The horizontal margins come from the caption and the vertical ones from the edit text. The
// correction is what the vertical margins lack against the caption's: caption margins of 3 + 3 and
// edit margins of 2 + 2 give 2.
void TdxBarPainter::GetEditTextParams(TRect& AOffsets, int& AHeightCorrection) const {
  const TRect caption = GetCaptionOffsets();
  const TRect vertical = GetEditTextVerticalOffsets();
  AOffsets = TRect(caption.Left, vertical.Top, caption.Right, vertical.Bottom);
  AHeightCorrection = caption.Top + caption.Bottom - (AOffsets.Top + AOffsets.Bottom);
}

// Only the margins are applied. The height correction is left out because it belongs to the size
// of the control, not to the place of the text.
void TdxBarPainter::ApplyEditTextMargins(TRect& R) const {
  TRect offsets;
  int correction;
  GetEditTextParams(offsets, correction);
  R = TRect(R.Left + offsets.Left, R.Top + offsets.Top, R.Right - offsets.Right, R.Bottom - offsets.Bottom);
}

// Adding the margins and then the correction brings the total to the caption's vertical margins,
// so edits and captions of one text height agree apart from the border. With margins 2 + 2 and
// correction 2, text of height 13 needs 13 + 6 plus the border. A null bar is measured as a
// horizontal one.
int TdxBarPainter::EditTextSize(TCustomdxBarControl* ABarControl, int ATextHeight) const {
  const TRect border = EditControlBorderOffsets(ABarControl ? ABarControl->GetPaintType() : ptHorz);
  TRect offsets;
  int correction;
  GetEditTextParams(offsets, correction);
  return ATextHeight + border.Top + border.Bottom + offsets.Top + offsets.Bottom + correction;
}

TRect TdxBarPainter::EditControlGetContentRect(TdxBarPaintType APaintType, const TRect& AFieldRect) const {
  const TRect border = EditControlBorderOffsets(APaintType);
  return TRect(AFieldRect.Left + border.Left, AFieldRect.Top + border.Top, AFieldRect.Right - border.Right,
               AFieldRect.Bottom - border.Bottom);
}

// The icon and caption lie side by side from the left of the bounds, while the text field is
// derived from its own rectangle. Bounds starting at 10 with an icon area of 20 and a caption area
// of 50 give an icon from 10 to 30 and a caption from 30 to 80.
void TdxBarPainter::CalculateEditParts(TdxBarEditLikeControlDrawParams* AParams, std::vector<TRect>& AParts,
                                       const TRect& ABounds, const TRect& AFieldRect, int AIconAreaWidth,
                                       int ACaptionAreaWidth) const {
  // The list only grows, so button parts stored at 3 and 4 survive a new calculation.
  if (AParts.size() < 3) AParts.resize(3);
  TRect icon = ABounds;
  // A transparent edit outside a menu moves its icon in by the left border. The caption follows,
  // since it starts at the icon's right edge.
  if (AParams->IsTransparent && !InMenu(AParams)) icon.Left += EditControlBorderOffsets(AParams->PaintType).Left;
  icon.Right = icon.Left + AIconAreaWidth;
  AParts[1] = icon;
  AParts[2] = TRect(icon.Right, ABounds.Top, icon.Right + ACaptionAreaWidth, ABounds.Bottom);
  AParts[0] = EditControlGetContentRect(AParams->PaintType, AFieldRect);
}

// ---------------------------------------------------------------------------
// Edit fields: colours
// ---------------------------------------------------------------------------

TColor TdxBarPainter::EditGetDisabledBkColor(const TdxBarItemPaintValues& AValues) const {
  // The colour is read back from the brush behind the control, so a disabled field takes on the
  // colour of its bar.
  return BrushColor(AValues.BarBkBrush ? AValues.BarBkBrush : BarToolbarBrush(AValues.Manager));
}

TColor TdxBarPainter::EditGetDisabledBkColor(TdxBarItemControl* AControl) const {
  TdxBarItemPaintValues values;
  FillItemPaintValues(AControl, values);
  return EditGetDisabledBkColor(values);
}

// Disabled wins over the style: a style colour is used only while the control is enabled, and
// clDefault means that the style sets none.
TColor TdxBarPainter::EditGetBkColor(TdxBarEditLikeControlDrawParams* AParams) const {
  if (!AParams->Enabled) return EditGetDisabledBkColor(ValuesOf(AParams));
  return AParams->StyleBkColor != clDefault ? AParams->StyleBkColor : EditGetEnabledBkColor();
}

// The order of choice matches the background colour, so text and background switch to their
// disabled colours together.
TColor TdxBarPainter::EditGetTextColor(TdxBarEditLikeControlDrawParams* AParams) const {
  if (!AParams->Enabled) return EditGetDisabledTextColor();
  return AParams->StyleTextColor != clDefault ? AParams->StyleTextColor : EditGetEnabledTextColor();
}

void TdxBarPainter::EditGetColors(TdxBarEditLikeControlDrawParams* AParams, TColor& ATextColor,
                                  TColor& ABkColor) const {
  ATextColor = EditGetTextColor(AParams);
  ABkColor = EditGetBkColor(AParams);
}

// ---------------------------------------------------------------------------
// Edit fields: drawing
// ---------------------------------------------------------------------------

void TdxBarPainter::DrawEditLikeControl(TdxBarEditLikeControlDrawParams* AParams, const TRect& ARect) const {
  // The order of the steps matters. The background goes first, because the glyph and the caption
  // each cut their part out of the clip region once drawn, and nothing painted later can touch
  // those parts. The edit field is therefore drawn last. Steps may be null, in which case no
  // border and no field are drawn by this method.
  if (!AParams->Canvas) return;
  EditControlDrawBackground(AParams);
  // The frame goes over the fresh background but before the clipping starts, so that it can run
  // around the whole row.
  if (InMenu(AParams) && AParams->DrawSelected) EditControlDrawSelectionFrame(AParams, ARect);
  if (AParams->Steps) AParams->Steps->DrawBorderAndClip();
  if (AParams->ViewStructure.Contains(cpIcon)) EditControlDrawGlyph(AParams, PartOf(AParams, 1));
  if (AParams->ViewStructure.Contains(cpText)) EditControlDrawCaption(AParams, PartOf(AParams, 2));
  if (AParams->Steps) AParams->Steps->DrawEditField();
}

void TdxBarPainter::EditControlDrawBackground(TdxBarEditLikeControlDrawParams* AParams) const {
  const TdxBarItemPaintValues& values = ValuesOf(AParams);
  HDC DC = AParams->Canvas->Handle();
  const bool menu = InMenu(AParams);
  // Only a selected row in a menu takes the selection brush; a selected edit on a toolbar keeps
  // the bar's background.
  HBRUSH captionBrush = menu && AParams->DrawSelected ? BarToolbarSelBrush(values.Manager) : values.BarBkBrush;
  const bool opaque = EditControlCaptionBackgroundIsOpaque(AParams);
  // A menu's band runs under an iconless edit: its caption part continues the item background.
  const bool bandBehind = menu && SubMenuControlHasBand() && !AParams->ViewStructure.Contains(cpIcon);
  if (AParams->ViewStructure.Contains(cpText) || bandBehind) {
    const TRect caption = PartOf(AParams, 2);
    const int rightIndent = EditControlIndents(AParams, 1).Right;
    TRect strip = caption;
    // The caption is painted in two pieces, text area and right indent, as each has its own brush
    // and opacity. A caption from 30 to 80 with an indent of 4 splits at 76. The maximum keeps an
    // indent of 60 from reaching left of the caption: the strip becomes the whole caption and the
    // other piece is empty.
    strip.Left = std::max(caption.Left, caption.Right - rightIndent);
    DrawBackground(values, DC, TRect(caption.Left, caption.Top, strip.Left, caption.Bottom), captionBrush, opaque);
    DrawBackground(values, DC, strip, EditControlGetRightCaptionIndentBrush(AParams),
                   EditControlCaptionRightIndentIsOpaque(AParams));
  }
  // In a menu the icon part is not painted by this method; elsewhere it shares the caption's
  // brush.
  if (AParams->ViewStructure.Contains(cpIcon) && !menu)
    DrawBackground(values, DC, PartOf(AParams, 1), captionBrush, opaque);
}

void TdxBarPainter::EditControlDrawSelectionFrame(TdxBarEditLikeControlDrawParams* AParams,
                                                  const TRect& ARect) const {
  OutlineSelection(AParams->Canvas->Handle(), ARect);
}

// The border is two nested frames, each one step further in. ARect is changed to what lies inside
// both, so a field from 0 to 100 goes on as 2 to 98.
void TdxBarPainter::EditControlDrawBorder(TdxBarEditLikeControlDrawParams* AParams, TRect& ARect) const {
  const TdxBarItemPaintValues& values = ValuesOf(AParams);
  HDC DC = AParams->Canvas->Handle();
  const bool nonRecent = values.NonRecent;
  HBRUSH parentBrush = values.BarBkBrush;
  // An unselected edit gets no visible edge: its outer frame is painted with the background brush,
  // which also wipes the sunken edge left by an earlier selection.
  if (AParams->DrawSelected)
    DrawEdgeOf(DC, ARect, BDR_SUNKENOUTER);
  else
    DrawBackgroundFrameRect(values, DC, ARect, parentBrush, nonRecent);
  const TRect inner = dxBarShrunkRect(ARect, 1, 1);
  // The inner frame blends with the bar, except on a disabled edit that is not transparent, which
  // gets the highlight colour.
  HBRUSH innerBrush = AParams->Enabled || AParams->IsTransparent ? parentBrush : dxBarSysBrush(COLOR_BTNHIGHLIGHT);
  // A transparent edit has its inner frame painted opaque only when the item is non-recent;
  // otherwise being selected or disabled is enough.
  const bool innerOpaque = nonRecent || ((AParams->DrawSelected || !AParams->Enabled) && !AParams->IsTransparent);
  DrawBackgroundFrameRect(values, DC, inner, innerBrush, innerOpaque);
  ARect = dxBarShrunkRect(ARect, 2, 2);
}

void TdxBarPainter::EditControlDrawGlyph(TdxBarEditLikeControlDrawParams* AParams, const TRect& ARect) const {
  TRect R = ARect;
  // In a menu the icon rectangle is used as it is. Elsewhere the margins centre the image and keep
  // it clear of the caption.
  if (!InMenu(AParams)) {
    const TRect indents = EditControlIndents(AParams, 0);
    R.Left += indents.Left;
    R.Right -= indents.Right;
  }
  TGlyphArgs glyph;
  glyph.Rect = R;
  glyph.Enabled = AParams->Enabled;
  glyph.PaintType = AParams->PaintType;
  glyph.Structure = AParams->ViewStructure;
  glyph.Size = AParams->ViewSize();
  glyph.Selected = EditControlGlyphIsDrawSelected(AParams);
  glyph.Centered = true;
  DrawGlyph(AParams->BarItemControl(), AParams->Canvas->Handle(), glyph);
  // The whole icon part is cut out, margins included, not just the trimmed rectangle the glyph was
  // given. Otherwise later painting could fill the margins beside the image.
  AParams->Canvas->ExcludeClipRect(ARect);
}

void TdxBarPainter::EditControlDrawCaption(TdxBarEditLikeControlDrawParams* AParams, const TRect& ARect) const {
  TRect text = ARect;
  // The text is right-aligned, so it must stop before the strip that the background step painted
  // as the right indent.
  text.Right -= EditControlIndents(AParams, 1).Right;
  DrawItemText(AParams->BarItemControl(), AParams->Canvas->Handle(), AParams->Caption, text, DT_RIGHT,
               AParams->Enabled, InMenu(AParams) && AParams->DrawSelected, false, false, IsFlatItemTextForMenu(),
               DT_SINGLELINE);
  // With the caption part excluded, the edit field drawn afterwards cannot paint over the text.
  AParams->Canvas->ExcludeClipRect(ARect);
}

void TdxBarPainter::EditControlDrawTextField(TdxBarEditLikeControlDrawParams* AParams, TcxCanvas* ACanvas,
                                             const TRect& ARect, const String& AText) const {
  TColor textColor, bkColor;
  // The colours travel through the canvas: EditDrawInterior fills with the brush and takes the
  // text colour from the font, so both must be set before the call. They stay set afterwards; only
  // the clip region is put back.
  EditGetColors(AParams, textColor, bkColor);
  ACanvas->Font()->SetColor(textColor);
  ACanvas->Brush()->SetColor(bkColor);
  ACanvas->SaveClipRegion();
  ACanvas->IntersectClipRect(ARect);
  // The saved clip region has to be restored on the failing path too, or whatever is drawn next on
  // this canvas would stay confined to this field.
  try {
    EditDrawInterior(ACanvas, ARect, AText);
  } catch (...) {
    ACanvas->RestoreClipRegion();
    throw;
  }
  ACanvas->RestoreClipRegion();
}

void TdxBarPainter::EditDrawInterior(TcxCanvas* ACanvas, const TRect& ARect, const String& AText) const {
  // The fill covers the whole rectangle before the margins are taken off, so the margins show the
  // field's background and only the text is moved in.
  ACanvas->FillRect(ARect);
  TRect R = ARect;
  ApplyEditTextMargins(R);
  HDC DC = ACanvas->Handle();
  const int mode = SetBkMode(DC, TRANSPARENT);
  SetTextColor(DC, static_cast<COLORREF>(ColorToRGB(ACanvas->Font()->Color())));
  RECT r{R.Left, R.Top, R.Right, R.Bottom};
  // DT_NOPREFIX draws an ampersand in the user's text as a character instead of underlining the
  // next letter.
  DrawTextW(DC, AText.c_str(), static_cast<int>(AText.size()), &r, DT_NOPREFIX);
  SetBkMode(DC, mode);
}

void TdxBarPainter::EditControlUpdateWndText(HWND AWindow, bool ATextDiffers) const {
  if (!AWindow) return;
  // The window is sent the change notice that an edit normally sends to its parent, with its own
  // handle as the source. The selection message follows, so whatever text the notice leaves behind
  // ends up selected as a whole (0 to -1).
  if (ATextDiffers)
    SendMessageW(AWindow, WM_COMMAND, MAKEWPARAM(0, EN_CHANGE), reinterpret_cast<LPARAM>(AWindow));
  SendMessageW(AWindow, EM_SETSEL, 0, -1);
}

void TdxBarPainter::CustomComboDrawItem(TcxCanvas* ACanvas, const String& AText, TStrings* AItems, int AIndex,
                                        const TRect& ARect, bool) const {
  // The base look starts the text at the top of the line, hence the offset of 0, and makes no use
  // of the last argument.
  PaintComboItem(ACanvas, AText, AItems, AIndex, ARect, 0);
}

void TdxBarPainter::PaintComboItem(TcxCanvas* ACanvas, const String& AText, TStrings* AItems, int AIndex,
                                   const TRect& ARect, int ATextTop) {
  // An index outside the list draws an empty line rather than reading past it.
  String text;
  // Index -1 stands for the field itself, which shows AText. Other indexes are looked up in the
  // list, and a null list leaves the text empty as well.
  if (AIndex == -1)
    text = AText;
  else if (AItems && AIndex >= 0 && AIndex < AItems->Count())
    text = AItems->Get(AIndex);
  // The background comes from the canvas brush and the text colour from its font, so the caller
  // must have set both for a normal or selected line.
  ACanvas->FillRect(ARect);
  HDC DC = ACanvas->Handle();
  const int mode = SetBkMode(DC, TRANSPARENT);
  SetTextColor(DC, static_cast<COLORREF>(ColorToRGB(ACanvas->Font()->Color())));
  ExtTextOutW(DC, ARect.Left + 2, ARect.Top + ATextTop, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()),
              nullptr);
  SetBkMode(DC, mode);
}

// ---------------------------------------------------------------------------
// Combo buttons
// ---------------------------------------------------------------------------

HBRUSH TdxBarPainter::ComboControlButtonBrush(TdxBarEditLikeControlDrawParams* AParams) const {
  // The item's own brush has priority; the toolbar brush serves items that have none.
  return ItemBrushOr(ValuesOf(AParams), BarToolbarBrush(ValuesOf(AParams).Manager));
}

void TdxBarPainter::ComboControlDrawArrowButton(TdxBarEditLikeControlDrawParams* AParams, const TRect& ARect,
                                                bool) const {
  // The button step gets a copy it may change. The arrow is placed by the full rectangle, whatever
  // the button's frame takes from the copy.
  TRect R = ARect;
  ComboControlDrawSimpleButton(AParams, R, ComboControlButtonBrush(AParams));
  // The arrow is a quarter of the button's width, raised to the next odd number: a width of 16
  // gives 4 and then 5, a width of 12 gives 3 and stays. Even a width below 4 gives 1, never 0.
  const int quarter = ARect.Width() / 4;
  PaintComboArrow(AParams, ARect, ComboControlArrowColor(AParams), quarter % 2 == 0 ? quarter + 1 : quarter);
}

void TdxBarPainter::PaintComboArrow(TdxBarEditLikeControlDrawParams* AParams, const TRect& ARect, TColor AColor,
                                    int ASize) const {
  // The caller's colour counts only for flat text or a selected control. In the remaining case it
  // is replaced by clDefault, which leaves the choice to the arrow routine.
  if (!IsFlatItemText() && !AParams->DrawSelected) AColor = clDefault;
  dxBarDrawArrowGlyph(AParams->Canvas->Handle(), ARect, true, AColor, IsFlatItemText(), AParams->Enabled,
                      AParams->DrawSelected, ASize);
}

// ---------------------------------------------------------------------------
// Colour combos
// ---------------------------------------------------------------------------

int TdxBarPainter::GetCustomColorButtonWidth(TdxBarPaintType APaintType, const TRect& ARect) const {
  // The dots are later laid out in sevenths of the button's width, so the height less 4 is rounded
  // down to a multiple of 7 before the 4 goes back on. A height of 21 gives 17, then 14, then 18,
  // less the horizontal indents.
  const TRect indents = GetCustomColorButtonIndents(APaintType);
  return (ARect.Height() - 4) / 7 * 7 - indents.Left - indents.Right + 4;
}

void TdxBarPainter::SplitColorComboParts(TdxBarColorComboControlDrawParams* AParams, const TRect& AFieldRect,
                                         TRect& AButtonRect) const {
  const TRect indents = GetCustomColorButtonIndents(AParams->PaintType);
  // The indents are added back, so this width covers the button together with its margins.
  const int width = GetCustomColorButtonWidth(AParams->PaintType, AFieldRect) + indents.Left + indents.Right;
  AButtonRect = AFieldRect;
  AButtonRect.Left = AFieldRect.Right - width;
  // The button is dropped when it is not wanted or when it would take half the field or more: a
  // width of 18 needs a field of at least 37. A dropped button becomes a rectangle of zero width
  // at the field's right edge, which still tells the arrow button where to end.
  if (!AParams->IsShowCustomColorButton || 2 * width >= AFieldRect.Width())
    AButtonRect.Left = AButtonRect.Right;
  else
    AButtonRect = TRect(AButtonRect.Left + indents.Left, AButtonRect.Top + indents.Top,
                        AButtonRect.Right - indents.Right, AButtonRect.Bottom - indents.Bottom);
}

void TdxBarPainter::CalculateColorComboParts(TdxBarColorComboControlDrawParams* AParams, std::vector<TRect>& AParts,
                                             const TRect& AFieldRect, int AArrowWidth) const {
  // CalculateEditParts should have filled part 0 before this, because only its right edge is
  // changed below.
  if (AParts.size() < 5) AParts.resize(5, AFieldRect);
  SplitColorComboParts(AParams, AFieldRect, AParts[4]);
  const bool visible = AParts[4].Width() > 0;
  const TRect offsets = ComboControlButtonOffsets(AParams->PaintType);
  // The parts are laid out from the right: custom-colour button, arrow button, then the text in
  // what remains. For a field from 0 to 100 with an 18 wide custom button, no indents, a right
  // offset of 1 and an arrow width of 12, the custom button takes 82 to 100, the arrow 69 to 81,
  // and the text ends at 69 less the arrow offset.
  TRect button(AFieldRect.Left, AFieldRect.Top + offsets.Top, AParts[4].Left, AFieldRect.Bottom - offsets.Bottom);
  // Part 4 is stored without its margins, so its left margin has to be taken off separately to
  // keep the arrow button out of it.
  if (visible) button.Right -= GetCustomColorButtonIndents(AParams->PaintType).Left;
  // The right offset leaves room for the frame beside the arrow. It is omitted only when one
  // complete frame encloses both buttons, as the frame then does not run between them.
  if (!(ColorComboHasCompleteFrame() && visible)) button.Right -= offsets.Right;
  button.Left = button.Right - AArrowWidth;
  AParts[3] = button;
  AParts[0].Right = button.Left - ComboControlArrowOffset();
}

bool TdxBarPainter::IsCustomColorButtonVisible(TdxBarItemControlDrawParams* AParams) const {
  // Zero width is the mark SplitColorComboParts leaves for a dropped button. A part that was never
  // calculated reads as hidden too.
  return PartOf(AParams, 4).Width() > 0;
}

void TdxBarPainter::ColorComboCorrectFrameRect(TdxBarColorComboControlDrawParams* AParams, TRect& ARect) const {
  // Adding the right indent back to the button's right edge gives the right edge of the field
  // again, so a complete frame encloses the custom button. In the other cases the rectangle is
  // left alone.
  if (ColorComboHasCompleteFrame() && IsCustomColorButtonVisible(AParams))
    ARect.Right = PartOf(AParams, 4).Right + GetCustomColorButtonIndents(AParams->PaintType).Right;
}

void TdxBarPainter::ColorComboDrawCustomButton(TdxBarColorComboControlDrawParams* AParams, const TRect& ARect) const {
  TRect R = ARect;
  // R goes in by reference and the dots are then laid out in whatever the framing leaves of it, so
  // the order of these two calls matters.
  FrameAndFillRect(ValuesOf(AParams), AParams->Canvas->Handle(), R, AParams->Enabled, AParams->DrawSelected,
                   AParams->IsPressed);
  PaintCustomColorDots(AParams, R);
}

void TdxBarPainter::ColorComboDrawCustomButtonAdjacentZone(TdxBarColorComboControlDrawParams* AParams,
                                                           const TRect& ARect) const {
  const TdxBarItemPaintValues& values = ValuesOf(AParams);
  HDC DC = AParams->Canvas->Handle();
  DrawBackgroundFrameRect(values, DC, ARect, values.BarBkBrush, false);
  DrawBackgroundFrameRect(values, DC, dxBarShrunkRect(ARect, 0, 1), values.BarBkBrush, false);
}

void TdxBarPainter::PaintCustomColorDots(TdxBarColorComboControlDrawParams* AParams, const TRect& ARect) const {
  // Three dots and the two gaps between them take five cells of the seven. A width of 14 gives
  // cells of 2 and a left margin of (14 - 10) / 2 = 2, so the dots start at 2, 6 and 10. They are
  // measured up from the bottom edge.
  const int cell = ARect.Width() / 7;
  const int dx = (ARect.Width() - 5 * cell) / 2, dy = AdjustCellGap(cell);
  TRect R(ARect.Left + dx, ARect.Bottom - cell - dy, ARect.Left + dx + cell, ARect.Bottom - dy);
  // Moving the first dot is enough for the pressed look, since the loop derives the other two from
  // it.
  if (AParams->IsPressed) OffsetEllipsisBounds(true, R);
  for (int i = 0; i < 3; ++i) {
    FillColorCell(AParams, R);
    R = TRect(R.Left + 2 * cell, R.Top, R.Right + 2 * cell, R.Bottom);
  }
}

void TdxBarPainter::FillColorCell(TdxBarItemControlDrawParams* AParams, const TRect& ARect) const {
  HDC DC = AParams->Canvas->Handle();
  // Disabled dots go through DrawDisabledShadowRect. Enabled ones use the button text colour,
  // except when the button face is white and the control is selected, where the face colour is
  // used instead.
  if (!AParams->Enabled)
    DrawDisabledShadowRect(ValuesOf(AParams), DC, ARect);
  else
    dxBarFillRect(DC, ARect,
                  dxBarSysBrush(dxIsButtonFaceWhite() && AParams->DrawSelected ? COLOR_BTNFACE : COLOR_BTNTEXT));
}

void TdxBarPainter::DrawDisabledShadowRect(const TdxBarItemPaintValues&, HDC DC, const TRect& ARect) const {
  dxBarFillRect(DC, ARect, dxBarSysBrush(COLOR_BTNSHADOW));
}

void TdxBarPainter::DrawDisabledShadowRect(TdxBarItemControl* AControl, HDC DC, const TRect& ARect) const {
  // This overload collects the paint values from the control for callers that have no draw
  // parameters, then takes the same path as the other.
  TdxBarItemPaintValues values;
  FillItemPaintValues(AControl, values);
  DrawDisabledShadowRect(values, DC, ARect);
}

void TdxBarPainter::FrameAndFillRect(TdxBarItemControl* AControl, HDC DC, TRect& R, bool AEnabled, bool ASelected,
                                     bool APressed) const {
  // The values are collected from the control and R is handed on by reference, so the caller sees
  // any change the framing makes to it.
  TdxBarItemPaintValues values;
  FillItemPaintValues(AControl, values);
  FrameAndFillRect(values, DC, R, AEnabled, ASelected, APressed);
}

// ---------------------------------------------------------------------------
// Spin edits
// ---------------------------------------------------------------------------

TSize TdxBarPainter::GetSpinEditArrowSize(int AHeight) {
  // Two buttons share the height, so the arrow is sized for half of it. A height of 20 gives
  // halves of 10, an arrow height of (10 - 2) / 2 = 4 and a width of 7. The width is odd, so the
  // tip has a middle column. The height is positive only from a field height of 8 up.
  const int half = AHeight / 2;
  const int height = (half - 2) / 2;
  return TSize(2 * height - 1, height);
}

int TdxBarPainter::GetSpinEditButtonWidth(TdxBarPaintType APaintType, const TRect& ARect) const {
  // The arrow gets its own height plus 2 as space on each side. For a field 20 high that is 7 + 2
  // * (4 + 2) = 19, less the indents.
  const TSize arrow = GetSpinEditArrowSize(ARect.Height());
  const TRect indents = GetSpinEditButtonIndents(APaintType);
  return arrow.cx + 2 * (arrow.cy + 2) - indents.Left - indents.Right;
}

TRect TdxBarPainter::GetSpinEditButtonBounds(TdxBarItemControlDrawParams* AParams, const TRect& AFieldRect,
                                             int AButton) const {
  const TRect indents = GetSpinEditButtonIndents(AParams->PaintType);
  // As with the colour button, the indents are added back to get the width with margins, and they
  // come off again once the button is known to fit.
  const int width = GetSpinEditButtonWidth(AParams->PaintType, AFieldRect) + indents.Left + indents.Right;
  TRect R = AFieldRect;
  R.Left = R.Right - width;
  // Buttons that would take half the field or more shrink to zero width at its right edge, so a
  // width of 19 needs a field of at least 39.
  if (2 * width >= AFieldRect.Width())
    R.Left = R.Right;
  else
    R = TRect(R.Left + indents.Left, R.Top + indents.Top, R.Right - indents.Right, R.Bottom - indents.Bottom);
  TPoint middle;
  cxCenterSizeInRect(R, TSize(), middle);  // a midpoint always lies within the range
  // Button 1 is the upper half and any other number the lower. Both halves end at the same middle
  // line, so they neither overlap nor leave a gap, even for an odd height.
  if (AButton == 1)
    R.Bottom = middle.Y;
  else
    R.Top = middle.Y;
  return R;
}

void TdxBarPainter::CalculateSpinEditParts(TdxBarSpinEditDrawParams* AParams, std::vector<TRect>& AParts,
                                           const TRect& AFieldRect) const {
  // Part 0 must already come from CalculateEditParts; only its right edge is moved here, to stop
  // short of the buttons by their left indent and the right border.
  if (AParts.size() < 5) AParts.resize(5, AFieldRect);
  AParts[3] = GetSpinEditButtonBounds(AParams, AFieldRect, 1);
  AParts[4] = GetSpinEditButtonBounds(AParams, AFieldRect, 2);
  AParts[0].Right =
      AParts[3].Left - EditControlBorderOffsets(AParams->PaintType).Right -
      GetSpinEditButtonIndents(AParams->PaintType).Left;
}

void TdxBarPainter::SpinEditCorrectFrameRect(TdxBarSpinEditDrawParams* AParams, TRect& ARect) const {
  // The frame closes where the left margin of the buttons begins, which leaves them outside it.
  // Part 3 must be calculated by then.
  ARect.Right = PartOf(AParams, 3).Left - GetSpinEditButtonIndents(AParams->PaintType).Left;
}

int TdxBarPainter::GetSpinEditButtonState(TdxBarSpinEditDrawParams* AParams, int AButtonIndex) const {
  // The states are 1 normal, 2 hot, 3 pressed and 4 disabled. The order of the tests sets the
  // priority: a button that is both active and hot returns 3, and a disabled control returns 4 for
  // both buttons.
  if (!AParams->Enabled) return 4;
  if (AButtonIndex == AParams->ActiveButtonIndex) return 3;
  return AButtonIndex == AParams->HotPartIndex ? 2 : 1;
}

TPoint TdxBarPainter::GetSpinEditArrowPos(TdxBarSpinEditDrawParams* AParams, const TRect& ARect,
                                          int AButtonIndex) const {
  const int h = AParams->ArrowSize.cy;
  // An arrow that would leave the int range keeps the rectangle's top, as far
  // beyond any device.
  TPoint origin;
  // The point returned is the left end of the arrow's base, which is what FillSpinArrow expects.
  // The horizontal start is one arrow height in from the button's edge.
  TPoint p(ARect.Left + h, cxCenterSizeInRect(ARect, TSize(0, h), origin) ? origin.Y : ARect.Top);
  // The up arrow has its base at the bottom, so the point moves down by the height less one. In a
  // button from 0 to 10 with an arrow height of 4 the centred top is 3: the down arrow runs from
  // base 3 to tip 6, the up arrow from base 6 to tip 3, so both cover the same rows.
  if (AButtonIndex == 3) p.Y += h - 1;
  return p;
}

void TdxBarPainter::SpinEditControlDrawButton(TdxBarSpinEditDrawParams* AParams, const TRect& ARect,
                                              int AButtonIndex) const {
  const bool pressed = AButtonIndex == AParams->ActiveButtonIndex;
  TRect R = ARect;
  FrameAndFillRect(ValuesOf(AParams), AParams->Canvas->Handle(), R, AParams->Enabled, AParams->DrawSelected,
                   pressed);
  // The position is taken from ARect, not from R, which the framing may have changed. A pressed
  // button moves its arrow by one pixel right and down.
  TPoint p = GetSpinEditArrowPos(AParams, ARect, AButtonIndex);
  if (pressed) p = TPoint(p.X + 1, p.Y + 1);
  PaintSpinArrow(AParams, p, AButtonIndex);
}

void TdxBarPainter::FillSpinArrow(HDC DC, TPoint APos, int AWidth, bool AUp, TColor AColor) {
  // For a width of 7 the base runs from X to X + 6 and the tip lies at X + 3, three rows above or
  // below it.
  const int half = AWidth / 2;
  const POINT points[3] = {
      {APos.X, APos.Y}, {APos.X + AWidth - 1, APos.Y}, {APos.X + half, AUp ? APos.Y - half : APos.Y + half}};
  dxBarFillPolygon(DC, points, 2, AColor, AColor);
}

void TdxBarPainter::PaintSpinArrow(TdxBarSpinEditDrawParams* AParams, TPoint APos, int AButtonIndex) const {
  HDC DC = AParams->Canvas->Handle();
  const bool up = AButtonIndex == 3;
  if (AParams->Enabled) {
    FillSpinArrow(DC, APos, AParams->ArrowSize.cx, up, clBtnText);
    return;
  }
  // A disabled arrow looks engraved: a highlight copy one pixel right and down, then the shadow
  // arrow over it. In the reverse order the highlight would cover part of the arrow.
  FillSpinArrow(DC, TPoint(APos.X + 1, APos.Y + 1), AParams->ArrowSize.cx, up, clBtnHighlight);
  FillSpinArrow(DC, APos, AParams->ArrowSize.cx, up, clBtnShadow);
}

void TdxBarPainter::SpinEditControlDrawButtonsAdjacentZone(TdxBarSpinEditDrawParams* AParams,
                                                           const TRect& ARect) const {
  const TdxBarItemPaintValues& values = ValuesOf(AParams);
  DrawBackground(values, AParams->Canvas->Handle(), ARect, values.BarBkBrush, false);
}

// ---------------------------------------------------------------------------
// Progress bars
// ---------------------------------------------------------------------------

int TdxBarPainter::ProgressControlFilledLength(int ALength, int AMin, int AMax, int APosition) {
  // An empty or reversed range fills nothing. Returning at this point also guards the code below,
  // as the clamp needs a minimum not above the maximum and the division needs a range other than
  // zero.
  if (AMax <= AMin) return 0;
  // A position outside the range would run the band past the bar.
  // The range of a bar from the lowest to the highest value does not fit an int.
  const long long done = static_cast<long long>(std::clamp(APosition, AMin, AMax)) - AMin;
  const long long range = static_cast<long long>(AMax) - AMin;
  // MulDiv multiplies in 64 bits and rounds to the nearest value: a length of 10 at position 2 of
  // 0 to 3 gives 7, not 6.
  if (range <= INT_MAX) return MulDiv(ALength, static_cast<int>(done), static_cast<int>(range));
  // MulDiv takes only ints, so a wider range is scaled in floating point. From INT_MIN to INT_MAX,
  // position 0 fills 50 of a length of 100.
  return static_cast<int>(std::llround(static_cast<double>(ALength) * static_cast<double>(done) / range));
}

void TdxBarPainter::ProgressControlDrawBar(TdxBarProgressControlDrawParams* AParams, const TRect& ABarRect,
                                           TColor AColor) const {
  TRect content = ABarRect;
  // The background step takes the rectangle by reference and the band is measured in what it
  // leaves, so it must run first. It also runs for an empty range, which then shows a bar without
  // a band.
  ProgressControlDrawBackground(AParams, content);
  if (AParams->Max <= AParams->Min) return;
  TRect band = content;
  // A vertical bar fills from the top down, a horizontal one from left to right.
  if (AParams->PaintType == ptVert)
    band.Bottom = band.Top + ProgressControlFilledLength(content.Height(), AParams->Min, AParams->Max, AParams->Position);
  else
    band.Right = band.Left + ProgressControlFilledLength(content.Width(), AParams->Min, AParams->Max, AParams->Position);
  // Leaving before the brush is created means that nothing has to be released on this path.
  if (band.IsEmpty()) return;
  HBRUSH brush = GdiCreateBrush(LOGBRUSH{BS_SOLID, static_cast<COLORREF>(ColorToRGB(AColor)), 0});
  // The brush belongs to this method and is deleted on both ways out, so a throwing fill does not
  // leak a GDI object.
  try {
    if (AParams->Smooth)
      ProgressControlFillContent(AParams, band, brush);
    else
      ProgressControlDrawChunks(AParams, band, brush);
  } catch (...) {
    GdiDeleteObject(brush);
    throw;
  }
  GdiDeleteObject(brush);
}

void TdxBarPainter::ProgressControlDrawBackground(TdxBarProgressControlDrawParams* AParams,
                                                  TRect& ABarRect) const {
  const TdxBarItemPaintValues& values = ValuesOf(AParams);
  DrawBackground(values, AParams->Canvas->Handle(), ABarRect, values.BarBkBrush, false);
}

void TdxBarPainter::ProgressControlDrawChunks(TdxBarProgressControlDrawParams* AParams, const TRect& ABand,
                                              HBRUSH ABrush) const {
  const bool vertical = AParams->PaintType == ptVert;
  const int thickness = vertical ? ABand.Width() : ABand.Height();
  const int start = vertical ? ABand.Top : ABand.Left;
  const int end = vertical ? ABand.Bottom : ABand.Right;
  // At least one pixel per chunk, so that a hairline band still ends.
  const int chunk = std::max(1, MulDiv(thickness, 2, 3));
  // Chunk and gap make up one step. A band 15 thick has chunks of 10 and a step of 12.
  constexpr int kGap = 2;
  // Only the chunks that can show are drawn: a band as long as the
  // coordinates go would otherwise take minutes. The positions are counted
  // wide, so a band that ends at the last coordinate ends.
  long long first = start, last = end;
  RECT clip{};
  // If the clip box cannot be read, the limits stay those of the band and all of it is drawn.
  if (GetClipBox(AParams->Canvas->Handle(), &clip) != ERROR) {
    const long long from = vertical ? clip.top : clip.left, to = vertical ? clip.bottom : clip.right;
    // Whole steps are skipped, so the pattern stays anchored to the start of the band and a
    // partial repaint lines up with what is already there. With start 0, a step of 12 and a clip
    // from 100, eight steps are skipped and drawing begins at 96, whose chunk reaches into the
    // clip.
    if (from > first) first += (from - first) / (chunk + kGap) * (chunk + kGap);
    last = std::min(last, to);
  }
  for (long long pos = first; pos < last; pos += chunk + kGap) {
    // The last chunk is cut at the end of the band, not of the clip box. Both values lie between
    // the band's ends, so the casts back to int lose nothing.
    const int p = static_cast<int>(pos), stop = static_cast<int>(std::min<long long>(pos + chunk, end));
    const TRect R = vertical ? TRect(ABand.Left, p, ABand.Right, stop) : TRect(p, ABand.Top, stop, ABand.Bottom);
    ProgressControlFillDiscreteContent(AParams, R, ABrush);
  }
}

void TdxBarPainter::ProgressControlFillContent(TdxBarProgressControlDrawParams* AParams, const TRect& R,
                                               HBRUSH ABrush) const {
  dxBarFillRect(AParams->Canvas->Handle(), R, ABrush);
}

void TdxBarPainter::ProgressControlFillDiscreteContent(TdxBarProgressControlDrawParams* AParams, const TRect& R,
                                                       HBRUSH ABrush) const {
  // Chunks have their own fill method, but in this class it ends in the same solid fill as a
  // smooth band.
  ProgressControlFillContent(AParams, R, ABrush);
}

// ---------------------------------------------------------------------------
// Static controls and separators
// ---------------------------------------------------------------------------

int TdxBarPainter::StaticControlGetBorderOffsets(TdxBarStaticBorderStyle AStyle) {
  // Single edges take one pixel and double edges two. These widths have to match what
  // DrawStaticBorder paints for each style.
  switch (AStyle) {
    case sbsLowered:
    case sbsRaised: return 1;
    case sbsEtched:
    case sbsBump: return 2;
    default: return 0;
  }
}

TRect TdxBarPainter::StaticControlGetBorderOffsets(TCustomdxBarControl*, TdxBarStaticBorderStyle AStyle) const {
  // The border is equally wide on all four sides, and the bar has no influence on it.
  const int offset = StaticControlGetBorderOffsets(AStyle);
  return TRect(offset, offset, offset, offset);
}

bool TdxBarPainter::StaticBackgroundIsOpaque(TdxBarStaticLikeControlDrawParams* AParams) const {
  // The control's own brush is painted as opaque; the item or toolbar brush that
  // DrawStaticBackground falls back on is not.
  return AParams->BackgroundBrush != nullptr;
}

void TdxBarPainter::DrawStaticLikeControl(TdxBarStaticLikeControlDrawParams* AParams, TRect& ARect,
                                          const TRect& AIndents) const {
  const TdxBarItemPaintValues& values = ValuesOf(AParams);
  HDC DC = AParams->Canvas->Handle();
  HBRUSH brush = values.BarBkBrush;
  // Indents wider than the control leave it no content, and paint nothing
  // beyond it.
  TRect content = ARect;
  // Indents count only along the direction of the bar: top and bottom when it is vertical, left
  // and right otherwise. The strips they cover are painted with the bar's brush, and ARect finally
  // becomes the area inside both indents and border.
  if (AParams->PaintType == ptVert) {
    // The 0LL widens the sum before it is made, so a huge indent cannot overflow an int.
    content.Top = static_cast<int>(std::min<long long>(ARect.Top + 0LL + AIndents.Top, ARect.Bottom));
    content.Bottom = static_cast<int>(std::max<long long>(ARect.Bottom - 0LL - AIndents.Bottom, content.Top));
    DrawBackground(values, DC, TRect(ARect.Left, ARect.Top, ARect.Right, content.Top), brush, false);
    DrawBackground(values, DC, TRect(ARect.Left, content.Bottom, ARect.Right, ARect.Bottom), brush, false);
  } else {
    // The left edge is settled first because the right edge is limited by it. In a control from 0
    // to 100, two indents of 10 leave 10 to 90. Two indents of 60 give a left edge of 60 and a
    // right edge of max(40, 60) = 60: empty content, and two strips that meet at 60 without
    // overlapping.
    content.Left = static_cast<int>(std::min<long long>(ARect.Left + 0LL + AIndents.Left, ARect.Right));
    content.Right = static_cast<int>(std::max<long long>(ARect.Right - 0LL - AIndents.Right, content.Left));
    DrawBackground(values, DC, TRect(ARect.Left, ARect.Top, content.Left, ARect.Bottom), brush, false);
    DrawBackground(values, DC, TRect(content.Right, ARect.Top, ARect.Right, ARect.Bottom), brush, false);
  }
  ARect = content;
  DrawStaticBorder(AParams, ARect);
}

void TdxBarPainter::DrawStaticBorder(TdxBarStaticLikeControlDrawParams* AParams, TRect& ARect) const {
  HDC DC = AParams->Canvas->Handle();
  // The edges of an empty rectangle would land outside it.
  if (ARect.IsEmpty()) return;
  switch (AParams->BorderStyle) {
    case sbsNone: return;
    case sbsLowered: DrawEdgeOf(DC, ARect, BDR_SUNKENOUTER); break;
    case sbsRaised: DrawEdgeOf(DC, ARect, BDR_RAISEDINNER); break;
    case sbsEtched: DrawEdgeOf(DC, ARect, EDGE_ETCHED); break;
    // A bump is a raised edge with a sunken one inside it. This case shrinks the rectangle itself,
    // by one for each edge, and returns so that the border offsets below are not taken off a
    // second time.
    case sbsBump:
      DrawEdgeOf(DC, ARect, BDR_RAISEDINNER);
      ARect = dxBarShrunkRect(ARect, 1, 1);
      DrawEdgeOf(DC, ARect, BDR_SUNKENOUTER);
      ARect = dxBarShrunkRect(ARect, 1, 1);
      return;
  }
  // The remaining bordered styles paint a single DrawEdge call, and the space it takes comes from
  // the offsets stored in the parameters.
  const TRect& o = AParams->BorderOffsets;
  ARect = TRect(ARect.Left + o.Left, ARect.Top + o.Top, ARect.Right - o.Right, ARect.Bottom - o.Bottom);
}

void TdxBarPainter::DrawStaticBackground(TdxBarStaticLikeControlDrawParams* AParams, const TRect& ARect) const {
  const TdxBarItemPaintValues& values = ValuesOf(AParams);
  // The control's brush comes first, then the item's, then the toolbar's.
  HBRUSH brush = AParams->BackgroundBrush ? AParams->BackgroundBrush : ItemBrushOr(values, BarToolbarBrush(values.Manager));
  DrawBackground(values, AParams->Canvas->Handle(), ARect, brush, StaticBackgroundIsOpaque(AParams));
}

void TdxBarPainter::DrawStaticGlyphAndCaption(TdxBarStaticLikeControlDrawParams* AParams, const TRect& ARect) const {
  const TdxBarItemPaintValues& values = ValuesOf(AParams);
  HDC DC = AParams->Canvas->Handle();
  DrawStaticBackground(AParams, ARect);
  const bool menu = InMenu(AParams), vertical = AParams->PaintType == ptVert;
  const bool icon = AParams->ViewStructure.Contains(cpIcon), caption = AParams->ViewStructure.Contains(cpText);
  // A menu row with a caption is not centred even if the control allows it, which keeps its icon
  // in the icon column with those of other rows.
  const bool centered = AParams->AllowCenter && (!menu || !caption);
  if (icon) {
    TGlyphArgs glyph;
    glyph.Rect = ARect;
    glyph.Enabled = AParams->Enabled;
    // With a caption beside it, the icon is confined to one default button at the start of the
    // control, and the caption takes the rest. Without a caption it has the whole rectangle.
    if (caption && AParams->PaintType == ptHorz) glyph.Rect.Right = ARect.Left + AParams->DefaultButtonSize.cx;
    if (caption && vertical) glyph.Rect.Bottom = ARect.Top + AParams->DefaultButtonSize.cy;
    // In a menu the icon column replaces whatever rectangle was chosen above, so this line has to
    // come last.
    if (menu && !centered) glyph.Rect = SubMenuControlGetItemIconRect(ARect, values.IconAreaSize);
    glyph.PaintType = AParams->PaintType;
    glyph.Structure = AParams->ViewStructure;
    glyph.Size = AParams->ViewSize();
    glyph.Centered = centered;
    glyph.ForceUseBkBrush = true;
    // The glyph is the control's own: its image and where it went are its to give and keep.
    DrawGlyph(AParams->BarItemControl(), DC, glyph);
  }
  if (!caption) return;
  // Centring that the control does not allow falls back to the left.
  const TAlignment alignment =
      AParams->Alignment == taCenter && !AParams->AllowCenter ? taLeftJustify : AParams->Alignment;
  TRect text = ARect;
  // On a vertical bar the text runs along the height, so indents move the top or bottom edge
  // instead of the left or right one.
  if (alignment == taRightJustify) {
    (vertical ? text.Bottom : text.Right) -= 2;
  } else {
    int indent = 0;
    if (!icon) {
      // Without an icon the indent is a quarter of the text size, for example 4 for a size of 16.
      // Centred text gets none, as an indent on one side would shift it.
      indent = alignment == taCenter ? 0 : values.TextSize / 4;
    } else if (!menu) {
      // The caption starts 2 pixels after the default button that holds the icon, so a button 23
      // wide puts it at 25.
      indent = (vertical ? AParams->DefaultButtonSize.cy : AParams->DefaultButtonSize.cx) + 2;
    } else if (alignment == taLeftJustify) {
      // In a menu the text column is the one the submenu uses for its own rows, so the captions
      // line up. Centred text keeps the full width.
      indent = SubMenuControlGetItemTextIndent(SubMenuFrameOf(values));
    }
    (vertical ? text.Top : text.Left) += indent;
  }
  const UINT format = alignment == taRightJustify ? DT_RIGHT : alignment == taCenter ? DT_CENTER : DT_LEFT;
  DrawItemText(AParams->BarItemControl(), DC, AParams->Caption, text, format, AParams->Enabled, false, vertical, true,
               false, DT_SINGLELINE);
}

void TdxBarPainter::DrawSeparatorControl(TdxBarSeparatorControlDrawParams* AParams, const TRect& ARect) const {
  const TdxBarItemPaintValues& values = ValuesOf(AParams);
  // A separator that shows its caption is a group header between two lines,
  // on a toolbar too; the lines take the strips its height reserved for them.
  if (AParams->ViewStructure.Contains(cpText)) {
    // The glyph and caption step paints the background of the whole rectangle, so the lines must
    // be drawn after it. The first separator omits its upper line; the lower one is drawn in
    // either case.
    DrawSeparatorGlyphAndCaption(AParams, ARect);
    const int size = SubMenuGetSeparatorSize();
    if (!AParams->IsTop)
      SubMenuControlDrawSeparator(AParams->Canvas, TRect(ARect.Left, ARect.Top, ARect.Right, ARect.Top + size));
    SubMenuControlDrawSeparator(AParams->Canvas, TRect(ARect.Left, ARect.Bottom - size, ARect.Right, ARect.Bottom));
    return;
  }
  if (InMenu(AParams)) {
    // The row's control goes along: a look that draws the row's background
    // and its separator by the control's own place in the menu needs it.
    TdxBarSubMenuItemFrame item;
    item.Control = AParams->BarItemControl();
    item.AreaRect = ARect;
    item.NonRecent = values.NonRecent;
    SubMenuControlDrawBeginGroup(SubMenuFrameOf(values), item, AParams->Canvas, ARect);
    return;
  }
  // A separator without a caption on a toolbar needs the bar to draw its group line; with no bar
  // nothing is painted.
  if (values.Bar) BarDrawBeginGroup(values.Bar, AParams->Canvas->Handle(), ARect, values.BarToolbarBrush, false);
}

// ---------------------------------------------------------------------------
// In-place sub-items
// ---------------------------------------------------------------------------

int TdxBarPainter::InPlaceSubItemGetArrowWidth(TdxBarItemControlDrawParams* AParams) const {
  // The arrow area is as wide as the text size, so it grows with the font.
  return ValuesOf(AParams).TextSize;
}

void TdxBarPainter::InPlaceSubItemControlDrawInMenu(TdxBarInPlaceSubItemControlDrawParams* AParams,
                                                    const TRect& ARect) const {
  // A row with no height has nothing to show: its dividing line would fall
  // on the row above.
  if (ARect.IsEmpty()) return;
  // The background goes first, over the full row; the text and the arrow are drawn on top of it.
  InPlaceSubItemControlDrawBackground(AParams, ARect);
  TRect text = ARect;
  text.Left += InPlaceSubItemGetTextIndent();
  DrawItemText(AParams->BarItemControl(), AParams->Canvas->Handle(), AParams->Caption, text, DT_LEFT, true, true,
               false, false, InPlaceSubItemControlIsFlatItemText(AParams), DT_SINGLELINE);
  // The caption is drawn as enabled in either state, so a disabled row is told apart by its
  // missing arrow.
  if (AParams->Enabled) InPlaceSubItemControlDrawArrow(AParams, AParams->IsExpanded, ARect);
}

void TdxBarPainter::InPlaceSubItemControlDrawBackground(TdxBarInPlaceSubItemControlDrawParams* AParams,
                                                        const TRect& ARect) const {
  const TdxBarItemPaintValues& values = ValuesOf(AParams);
  HDC DC = AParams->Canvas->Handle();
  if (ARect.IsEmpty()) return;
  // The bottom row divides one in-place sub-item from what follows.
  dxBarFillRect(DC, TRect(ARect.Left, ARect.Bottom - 1, ARect.Right, ARect.Bottom), values.BarBkBrush);
  // The row above the dividing line gets the fill and the outline, so selecting an item does not
  // cover the line. A row from 0 to 20 has its line at 19 and the rest from 0 to 19.
  const TRect rest(ARect.Left, ARect.Top, ARect.Right, ARect.Bottom - 1);
  DrawBackground(values, DC, rest, AParams->DrawSelected ? BarToolbarSelBrush(values.Manager) : InPlaceSubItemControlBrush(),
                 true);
  if (AParams->DrawSelected) OutlineSelection(DC, rest);
}

void TdxBarPainter::InPlaceSubItemControlDrawArrow(TdxBarInPlaceSubItemControlDrawParams* AParams, bool AExpanded,
                                                   const TRect& ARect) const {
  TRect R = ARect;
  // The arrow sits at the right end of the row. With a right edge of 100 and an arrow size of 20
  // by 5, an expanded row uses 80 to 100 and a collapsed one 85 to 100, as the area is narrowed
  // from the left by the arrow's height.
  R.Left = R.Right - AParams->ArrowSize.cx;
  if (!AExpanded) R.Left += AParams->ArrowSize.cy;
  dxBarDrawArrowInRect(AParams->Canvas->Handle(), R, AExpanded ? 1 : 0, ArrowColorFor(AParams), IsFlatItemText(),
                       true, InPlaceSubItemControlIsArrowSelected(AParams), AParams->ArrowSize.cy);
}

// ---------------------------------------------------------------------------
// Date navigator buttons
// ---------------------------------------------------------------------------

void TdxBarPainter::DateNavigatorDrawButton(TdxBarItem*, HDC DC, const TRect& ARect, const String& ACaption,
                                            bool APressed) const {
  TRect R = ARect;
  // A pressed button is left to the system's push button drawing. The raised one is built by hand
  // from two nested rings, each one pixel wide.
  if (APressed) {
    RECT r{R.Left, R.Top, R.Right, R.Bottom};
    DrawFrameControl(DC, &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
  } else {
    auto fill = [DC](int l, int t, int r, int b, int AIndex) {
      dxBarFillRect(DC, TRect(l, t, r, b), dxBarSysBrush(AIndex));
    };
    // The outer ring is dark at the bottom and right and has the face colour at the top and left.
    // Each fill stops where its neighbour begins, so the bottom row owns both lower corners.
    fill(R.Left, R.Bottom - 1, R.Right, R.Bottom, COLOR_BTNTEXT);
    fill(R.Right - 1, R.Top, R.Right, R.Bottom - 1, COLOR_BTNTEXT);
    fill(R.Left, R.Top, R.Right - 1, R.Top + 1, COLOR_BTNFACE);
    fill(R.Left, R.Top + 1, R.Left + 1, R.Bottom - 1, COLOR_BTNFACE);
    // The inner ring has shadow at the bottom and right, highlight at the top and left.
    fill(R.Left + 1, R.Bottom - 2, R.Right - 1, R.Bottom - 1, COLOR_BTNSHADOW);
    fill(R.Right - 2, R.Top + 1, R.Right - 1, R.Bottom - 2, COLOR_BTNSHADOW);
    fill(R.Left + 1, R.Top + 1, R.Right - 2, R.Top + 2, COLOR_BTNHIGHLIGHT);
    fill(R.Left + 1, R.Top + 2, R.Left + 2, R.Bottom - 2, COLOR_BTNHIGHLIGHT);
    // The upper right corner of the inner ring belongs to neither light nor shadow. The shadow
    // column above has already painted it, so this single pixel must be filled after that.
    fill(R.Right - 2, R.Top + 1, R.Right - 1, R.Top + 2, COLOR_BTNFACE);
  }
  // The rings leave the middle untouched; the opaque text call fills it with the face colour. The
  // offset of 1 moves the caption with the pressed button.
  PaintButtonFaceText(DC, dxBarShrunkRect(R, 2, 2), true, ACaption, APressed ? 1 : 0);
}

void TdxBarPainter::PaintButtonFaceText(HDC DC, const TRect& ARect, bool AOpaque, const String& AText, int AOffset) {
  SIZE extent{};
  GetTextExtentPoint32W(DC, AText.c_str(), static_cast<int>(AText.size()), &extent);
  // The offset moves only the text, not the filled rectangle. A caption wider than the button
  // starts left of it and is cut on both sides by ETO_CLIPPED. The size is measured with the font
  // selected in the DC, so the caller must select that first.
  const int x = ARect.Left + (ARect.Width() - extent.cx) / 2 + AOffset;
  const int y = ARect.Top + (ARect.Height() - extent.cy) / 2 + AOffset;
  // The caller's colours come back, so its next text is not drawn in these.
  const COLORREF textColor = SetTextColor(DC, GetSysColor(COLOR_BTNTEXT));
  const COLORREF bkColor = SetBkColor(DC, GetSysColor(COLOR_BTNFACE));
  const int mode = SetBkMode(DC, AOpaque ? OPAQUE : TRANSPARENT);
  RECT r{ARect.Left, ARect.Top, ARect.Right, ARect.Bottom};
  ExtTextOutW(DC, x, y, ETO_CLIPPED | (AOpaque ? ETO_OPAQUE : 0), &r, AText.c_str(), static_cast<UINT>(AText.size()),
              nullptr);
  SetBkMode(DC, mode);
  SetBkColor(DC, bkColor);
  SetTextColor(DC, textColor);
}

// ---------------------------------------------------------------------------
// Hosted editors and the application menu
// ---------------------------------------------------------------------------

void TdxBarPainter::EditGetRealLookAndFeel(TdxBarManager* AManager, TcxLookAndFeel* ALookAndFeel) const {
  if (AManager && ALookAndFeel) AManager->ApplyStyleToLookAndFeel(ALookAndFeel);
}

void TdxBarPainter::ApplicationMenuDrawContentArea(const TdxBarSubMenuFrame& AMenu, TcxCanvas* ACanvas,
                                                   const TRect& AContentRect, const TRect& AItemsArea) const {
  ACanvas->SaveClipRegion();
  // The items area is cut out, so the content background is painted only around the items and
  // cannot cover them. The restore ends that exclusion for later drawing.
  ACanvas->ExcludeClipRect(AItemsArea);
  SubMenuControlDrawBackground(AMenu, ACanvas, AContentRect, BarToolbarDownedBrush(BarManagerOf(AMenu.Control)), clNone);
  ACanvas->RestoreClipRegion();
}

void TdxBarPainter::ExtraMenuControlDrawBackground(TCustomdxBarControl* AControl, TcxCanvas* ACanvas, const TRect& R,
                                                   HBRUSH ABrush, TColor AColor) const {
  HDC DC = ACanvas->Handle();
  // A bitmap that is set and not empty comes first, then a real colour, then the brush. clNone and
  // clDefault both mean that no colour is given, and a null brush falls back to the toolbar's.
  if (TBitmap* bitmap = AControl ? AControl->GetBackgroundBitmap() : nullptr; bitmap && !bitmap->Empty())
    dxBarTileBitmap(DC, R, R, bitmap);
  else if (AColor != clNone && AColor != clDefault)
    dxFillSolidRect(DC, R, AColor);
  else
    dxBarFillRect(DC, R, ABrush ? ABrush : BarToolbarBrush(BarManagerOf(AControl)));
}

void TdxBarPainter::ExtraMenuControlDrawBeginGroup(TCustomdxBarControl* AControl, TcxCanvas* ACanvas, const TRect& R,
                                                   HBRUSH ABrush, bool AHorizontal) const {
  if (AControl) BarDrawBeginGroup(AControl, ACanvas->Handle(), R, ABrush, AHorizontal);
}

// ---------------------------------------------------------------------------
// System panel of drop-down windows
// ---------------------------------------------------------------------------

int TdxBarPainter::SysPanelSize() const { return dxCalcDropDownFrameHeight(); }

void TdxBarPainter::SysPanelCalcSize(HWND AWindow, TRect& AClient, TdxCorner& AGripCorner, TdxBarItem* AItem,
                                     bool ASizable) const {
  // One pixel on each side is kept for the window's border. A window that cannot be resized has no
  // panel, so it gives up nothing more.
  AClient = dxBarShrunkRect(AClient, 1, 1);
  if (!ASizable) return;
  TdxBarItemLink* link = AItem ? AItem->CurItemLink() : nullptr;
  auto* control = link ? dynamic_cast<TdxBarItemControl*>(link->Control()) : nullptr;
  // The grip corner can be worked out only with a drop-down window and a control on a bar that has
  // a window. Otherwise the corner the caller passed in stays and decides below.
  if (AWindow && control && control->Parent() && control->Parent()->HandleAllocated()) {
    RECT window{};
    GetWindowRect(AWindow, &window);
    const TRect item = control->Parent()->GetItemRect(control);
    POINT corners[2] = {{item.Left, item.Top}, {item.Right, item.Bottom}};
    // GetWindowRect reports screen coordinates, while the item's rectangle belongs to its bar.
    // Mapping to a null window brings its corners to the screen, so that the two rectangles can be
    // compared.
    MapWindowPoints(control->Parent()->WindowHandle(), nullptr, corners, 2);
    AGripCorner = dxGetSizeGripCorner(TRect(window.left, window.top, window.right, window.bottom),
                                      TRect(corners[0].x, corners[0].y, corners[1].x, corners[1].y));
  }
  // The panel lies on the side that has the grip: a grip in an upper corner takes the panel's
  // height from the top of the client area, any other corner from the bottom.
  if (AGripCorner == coTopLeft || AGripCorner == coTopRight)
    AClient.Top += SysPanelSize();
  else
    AClient.Bottom -= SysPanelSize();
}

void TdxBarPainter::SysPanelDraw(HWND AWindow, bool ASizable, bool ACloseButtonHot, bool ACloseButtonPressed,
                                 TRect& ACloseButtonRect, TRect& AGripRect, TdxCorner AGripCorner) const {
  dxBarDrawSysPanel(AWindow, ASizable, false, ACloseButtonHot, ACloseButtonPressed, ACloseButtonRect, AGripRect,
                    AGripCorner);
}
