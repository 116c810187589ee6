/*
 * Paints the rows of a command list (buttons, sub-items, edits, combo boxes and check boxes) in
 * several looks, and holds the small drop-down button that opens a menu. The base painter fixes
 * the sequence of steps for an entry, while the later painters supply their own colours, frames
 * and backgrounds; the Office11 painter builds on the Flat one. Button and sub-item rows go
 * background, glyph, text, arrow; edit rows go label, frame, box, each step handing the next the
 * rectangle that is left. The steps also share the canvas: brush and font colours set by one are
 * used by later ones, so their order matters. TCheckableButton stays down while its menu is open
 * and has to tell a press that closed the menu from one that should open it.
 */
#include "bars/customization/dxBarCustomizationFormPainter.h"

#include "bars/model/dxBarDrawing.h"
#include "bars/model/dxBarEditItems.h"
#include "bars/model/dxBarHooks.h"
#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarPopupMenus.h"
#include "bars/model/dxBarSubItems.h"
#include "foundation/cxGeometry.h"
#include "foundation/dxOffice11.h"
#include "foundation/dxThemeManager.h"
#include "foundation/dxUxTheme.h"
#include "platform/gui/Forms.h"
#include "platform/gui/GdiAccounting.h"

#include <uxtheme.h>
#include <vssym32.h>

namespace {

RECT CustPainterWinRect(const TRect& R) { return RECT{R.Left, R.Top, R.Right, R.Bottom}; }

// Positive amounts grow the rectangle on both sides, negative ones shrink it: (10,10,50,30) with
// -1,-1 gives (11,11,49,29). Nothing is clamped, so a rectangle one pixel wide shrunk by 1 ends
// with Right below Left.
TRect CustPainterInflated(TRect R, int DX, int DY) {
  R.Left -= DX;
  R.Right += DX;
  R.Top -= DY;
  R.Bottom += DY;
  return R;
}

// Draws a one-pixel border just inside R. ColorToRGB is needed because constants such as
// clBtnShadow name system colours and are not COLORREF values. The brush lives for this call alone
// and must go back through GdiDeleteObject, the partner of GdiCreateBrush.
void CustPainterFrameColor(HDC ADC, const TRect& R, TColor AColor) {
  const LOGBRUSH solid{BS_SOLID, static_cast<COLORREF>(ColorToRGB(AColor)), 0};
  HBRUSH brush = GdiCreateBrush(solid);
  RECT r = CustPainterWinRect(R);
  FrameRect(ADC, &r, brush);
  GdiDeleteObject(brush);
}

// The edge is drawn on a local RECT, so the caller's rectangle keeps its size; callers shrink it
// themselves before filling the inside.
void CustPainterDrawEdge(HDC ADC, TRect R, UINT AEdge, UINT AFlags) {
  RECT r = CustPainterWinRect(R);
  DrawEdge(ADC, &r, AEdge, AFlags);
}

// Without a theme handle nothing is drawn and there is no classic substitute, so a caller that
// needs a background in that case has to fill it first.
void CustPainterDrawTheme(TdxThemedObjectType AType, HDC ADC, int APart, int AState, const TRect& R) {
  if (TdxTheme theme = dxAcquireThemeHandle(AType)) dxUxDrawThemeBackground(theme, ADC, APart, AState, R);
}

}  // namespace

// ---------------------------------------------------------------------------
// Base painter
// ---------------------------------------------------------------------------

const TdxBarCustomizationFormPainter* TdxBarCustomizationFormPainter::Instance() {
  // Built on the first call and shared from then on. The drawing methods are const and get canvas,
  // item and selection as arguments, so one instance can serve every list.
  static const TdxBarCustomizationFormPainter instance;
  return &instance;
}

// A picture of the item's own counts as much as one of its image list.
bool TdxBarCustomizationFormPainter::ItemHasGlyph(TdxBarItem* AItem) {
  // A null item counts as having no picture. DrawButtonOrSubItem relies on this test before
  // DrawEntryGlyph, because DrawGlyphCentered dereferences the item unchecked.
  return AItem && (AItem->GlyphIfAny() || AItem->HasImage());
}

// dynamic_cast turns a null item into a null button, so null simply answers false.
bool TdxBarCustomizationFormPainter::ItemIsDropDownButton(TdxBarItem* AItem) {
  auto* button = dynamic_cast<TdxBarButton*>(AItem);
  return button && button->ButtonStyle() == bsDropDown;
}

// The container test comes before the sub-item test and decides alone: a container that groups its
// links shows no arrow, even if it would also pass the cast to a sub-item.
bool TdxBarCustomizationFormPainter::ItemShowsArrow(TdxBarItem* AItem) {
  if (ItemIsDropDownButton(AItem)) return true;
  if (auto* container = dynamic_cast<TCustomdxBarContainerItem*>(AItem)) return !container->GroupsContainedLinks();
  return dynamic_cast<TCustomdxBarSubItem*>(AItem) != nullptr;
}

// Marks a container that groups its links by parentheses: "File" becomes "(File)". Other items,
// and null, keep the caption as given.
String TdxBarCustomizationFormPainter::EntryCaption(TdxBarItem* AItem, const String& ACaption) {
  auto* container = dynamic_cast<TCustomdxBarContainerItem*>(AItem);
  return container && container->GroupsContainedLinks() ? L"(" + ACaption + L")" : ACaption;
}

// Pairs with FontColors: both switch on the same flag, so a change to one colour needs a look at
// the other to keep the text readable.
TColor TdxBarCustomizationFormPainter::BrushColors(bool ASelected, TdxBarItem*) const {
  return ASelected ? clHighlight : clBtnFace;
}

TColor TdxBarCustomizationFormPainter::FontColors(bool ASelected) const {
  return ASelected ? clHighlightText : clBtnText;
}

TColor TdxBarCustomizationFormPainter::GetButtonColor(TdxBarItem*, bool) const { return clBtnFace; }

// Here the strip has the colour of the rest of the row. DrawButtonBackground passes false for a
// selected item with a picture, which keeps the plain face colour behind the glyph.
TColor TdxBarCustomizationFormPainter::SideStripColor(bool ASelected, TdxBarItem* AItem) const {
  return BrushColors(ASelected, AItem);
}

// Leaves the canvas brush solid and in AColor. That is a side effect later steps use: the edit
// frames drawn with the canvas's own FrameRect take whatever colour was filled last.
void TdxBarCustomizationFormPainter::FillRectColor(TCanvas* ACanvas, const TRect& ARect, TColor AColor) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->Brush()->SetColor(AColor);
  ACanvas->FillRect(ARect);
}

// Splits a row into strip, text and arrow. For a drop-down button in (0,0,200,22) the strip spans
// 0 to 22, the text 27 to 187 and the arrow 187 to 200. For other items the text runs to 200 and
// the arrow rectangle has no width, yet its Right still serves as the anchor for the submenu
// arrow.
TdxBarCustomizationFormPainter::TEntryRects TdxBarCustomizationFormPainter::CalcEntryRects(TdxBarItem* AItem,
                                                                                         const TRect& ARect) const {
  TEntryRects r;
  // The strip is a square: its width is the row height, so taller rows push the text further
  // right.
  r.SideStrip = TRect(ARect.Left, ARect.Top, ARect.Left + ARect.Height(), ARect.Bottom);
  r.Text = TRect(r.SideStrip.Right + 5, ARect.Top, ARect.Right, ARect.Bottom);
  if (ItemIsDropDownButton(AItem)) r.Text.Right -= 13;
  r.Arrow = TRect(r.Text.Right, ARect.Top, ARect.Right, ARect.Bottom);
  return r;
}

// The clear brush lets the background painted before show through the letters, and the solid style
// is put back for the fills that follow. With tfNoPrefix an ampersand is drawn as a character, and
// with tfNoClip a long caption may run past ARect. The font colour stays set afterwards, which the
// submenu arrow depends on.
void TdxBarCustomizationFormPainter::DrawEntryText(TCanvas* ACanvas, const TRect& ARect, const String& AText,
                                                   bool ASelected) const {
  ACanvas->Font()->SetColor(FontColors(ASelected));
  ACanvas->Brush()->SetStyle(bsClear);
  TRect r = ARect;
  String text = AText;
  ACanvas->TextRect(r, text, {tfSingleLine, tfVerticalCenter, tfNoClip, tfNoPrefix});
  ACanvas->Brush()->SetStyle(bsSolid);
}

// Paints from back to front: the whole row, then the strip over it, then the drop-down part.
// Another order would let the row fill cover the smaller pieces.
void TdxBarCustomizationFormPainter::DrawButtonBackground(TCanvas* ACanvas, TdxBarItem* AItem, const TRect& AFullRect,
                                                          const TRect& ASideStripRect, const TRect& AArrowRect,
                                                          bool ASelected) const {
  FillRectColor(ACanvas, AFullRect, BrushColors(ASelected, AItem));
  // A selected item without a picture gets a highlighted strip; one with a picture keeps the
  // unselected colour here, and DrawEntryGlyph shows its selection.
  FillRectColor(ACanvas, ASideStripRect, SideStripColor(ASelected && !ItemHasGlyph(AItem), AItem));
  if (ItemIsDropDownButton(AItem)) DrawDropDownPart(ACanvas, AArrowRect, AItem, ASelected);
}

// Selected, the part gets a raised border and the fill is shrunk by one pixel to spare it.
// Unselected, an etched line starts one pixel left of the part and the fill begins two pixels in:
// with Left at 187 the line starts at 186 and the fill at 189.
void TdxBarCustomizationFormPainter::DrawDropDownPart(TCanvas* ACanvas, TRect ARect, TdxBarItem* AItem,
                                                      bool ASelected) const {
  HDC dc = ACanvas->Handle();
  if (ASelected) {
    CustPainterDrawEdge(dc, ARect, BDR_RAISEDINNER, BF_RECT);
    ARect = CustPainterInflated(ARect, -1, -1);
  } else {
    TRect edge = ARect;
    edge.Left -= 1;
    CustPainterDrawEdge(dc, edge, EDGE_ETCHED, BF_LEFT);
    ARect.Left += 2;
  }
  // The unselected colour is used in both states, so the arrow part stands out from a highlighted
  // row.
  FillRectColor(ACanvas, ARect, BrushColors(false, AItem));
}

// The item's own glyph wins over its image list, and the list's size and index are read only when
// there is no glyph. With neither, the size stays 16 by 16. AItem must not be null.
void TdxBarCustomizationFormPainter::DrawGlyphCentered(TCanvas* ACanvas, const TRect& ARect, TdxBarItem* AItem) const {
  TdxBarGlyphDrawArgs args;
  TBitmap* glyph = AItem->GlyphIfAny();
  const bool hasGlyph = glyph != nullptr;
  TSize size{16, 16};
  if (hasGlyph) {
    size = TSize{glyph->Width(), glyph->Height()};
    args.Glyph = glyph;
  } else if (TCustomImageList* images = AItem->GetCurImages()) {
    size = TSize{images->Width(), images->Height()};
    args.Images = images;
    args.ImageIndex = AItem->ImageIndex();
  }
  TdxBarManager* manager = AItem->BarManager();
  // Both the manager and its image options may be null; the background colour is then clNone.
  args.BkColor = manager && manager->ImageOptions() ? manager->ImageOptions()->ImageListBkColor() : clNone;
  // The picture is drawn as enabled without asking the item for its state.
  args.State.Enabled = true;
  args.GlyphRect = cxCenterSizeInRect(ARect, size.cx, size.cy);
  args.FullRect = ARect;
  dxBarDrawGlyphNoCache(ACanvas->Handle(), args);
}

void TdxBarCustomizationFormPainter::DrawEntryGlyph(TCanvas* ACanvas, const TRect& ARect, TdxBarItem* AItem,
                                                    bool ASelected) const {
  if (ASelected) CustPainterDrawEdge(ACanvas->Handle(), ARect, BDR_RAISEDINNER, BF_RECT);
  DrawGlyphCentered(ACanvas, ARect, AItem);
}

// Fills a triangle pointing right, from the column at X to its tip at X + 3, seven rows high from
// Y to Y + 6. Unless the white case applies, the colour is the canvas font's, so the caption has
// to be drawn first.
void TdxBarCustomizationFormPainter::DrawSubMenuArrow(TCanvas* ACanvas, int X, int Y, bool ASelected) const {
  const TColor color = ASelected && dxIsButtonFaceWhite() ? clWhite : ACanvas->Font()->Color();
  ACanvas->Pen()->SetColor(color);
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->Brush()->SetColor(color);
  const TPoint points[] = {TPoint(X, Y), TPoint(X, Y + 6), TPoint(X + 3, Y + 3)};
  ACanvas->Polygon(points);
}

// Runs the steps for one row on the rectangles from CalcEntryRects. The glyph must follow the
// background that would cover it, and the arrow must follow the text that sets its colour.
void TdxBarCustomizationFormPainter::DrawButtonOrSubItem(TCanvas* ACanvas, TRect ARect, TdxBarItem* AItem,
                                                         const String& ACaption, bool ASelected) const {
  const TEntryRects r = CalcEntryRects(AItem, ARect);
  DrawButtonBackground(ACanvas, AItem, ARect, r.SideStrip, r.Arrow, ASelected);
  if (ItemHasGlyph(AItem)) DrawEntryGlyph(ACanvas, r.SideStrip, AItem, ASelected);
  DrawEntryText(ACanvas, r.Text, EntryCaption(AItem, ACaption), ASelected);
  // The 7 is the arrow's height in rows. With Arrow.Right at 200, Top at 0 and a bar button height
  // of 22, the tip column is 194 and the arrow starts at x 191, y (22 - 7) / 2 = 7. The centring
  // uses the bar button height, not the height of ARect.
  if (ItemShowsArrow(AItem)) {
    // The canvas font colour is the caption's: the arrow takes it.
    DrawSubMenuArrow(ACanvas, r.Arrow.Right - 9, r.Arrow.Top + (GetBarButtonHeight() - 7) / 2, false);
  }
}

// Checked and disabled are independent flags, so a disabled box still shows its tick. The box is
// drawn one pixel inside ARect on each side.
void TdxBarCustomizationFormPainter::DrawCheckBox(TCanvas* ACanvas, TRect ARect, bool AChecked, bool AEnabled) const {
  ARect = CustPainterInflated(ARect, -1, -1);
  UINT state = DFCS_BUTTONCHECK;
  if (AChecked) state |= DFCS_CHECKED;
  if (!AEnabled) state |= DFCS_INACTIVE;
  RECT r = CustPainterWinRect(ARect);
  DrawFrameControl(ACanvas->Handle(), &r, DFC_BUTTON, state);
}

// The first column of ARect becomes the separator and the button takes the rest. For
// (100,0,117,20) the separator is column 100, the bordered button starts at 101 and the inside is
// filled from 102 to 116.
void TdxBarCustomizationFormPainter::DrawComboBoxButton(TCanvas* ACanvas, TdxBarItem* AItem, bool ASelected,
                                                        TRect ARect) const {
  HDC dc = ACanvas->Handle();
  ARect.Left += 1;
  TColor separator;
  if (ASelected) {
    CustPainterDrawEdge(dc, ARect, BDR_RAISEDINNER, BF_RECT);
    separator = BrushColors(false, AItem);
  } else {
    CustPainterFrameColor(dc, ARect, clBtnHighlight);
    separator = clBtnHighlight;
  }
  FillRectColor(ACanvas, TRect(ARect.Left - 1, ARect.Top, ARect.Left, ARect.Bottom), separator);
  ARect = CustPainterInflated(ARect, -1, -1);
  FillRectColor(ACanvas, ARect, BrushColors(false, AItem));
  // Only the rectangle handed to the arrow is widened here, after the fill: 102 to 116 becomes 100
  // to 118, with the height unchanged.
  ARect = CustPainterInflated(ARect, 2, 0);
  dxBarDrawAutoSizedArrow(dc, ARect, 1, clBtnText, false, true, false);
}

// ARect comes in as wide as the text and goes out 7 pixels wider; DrawEditLabel reads the new
// Right as the start of the edit box. A 40-pixel caption at 0 gives an area up to 47, with the
// text at 2.
void TdxBarCustomizationFormPainter::DrawEditCaptionArea(TCanvas* ACanvas, TRect& ARect, const String& ACaption,
                                                         TdxBarItem* AItem, bool ASelected) const {
  ARect.Right += 7;
  FillRectColor(ACanvas, ARect, BrushColors(ASelected, AItem));
  TRect text = ARect;
  text.Left += 2;
  DrawEntryText(ACanvas, text, ACaption, ASelected);
}

// Accelerator marks are removed first because DrawEntryText would draw them literally, and the
// width is measured on the same stripped string. On return ARect.Left is the right end of the
// caption area, whatever padding the painter added.
void TdxBarCustomizationFormPainter::DrawEditLabel(TCanvas* ACanvas, TRect& ARect, TdxBarItem* AItem,
                                                   bool ASelected) const {
  const String caption = dxBarRemoveAccelChars(AItem->Caption());
  TRect area(ARect.Left, ARect.Top, ARect.Left + ACanvas->TextWidth(caption), ARect.Bottom);
  DrawEditCaptionArea(ACanvas, area, caption, AItem, ASelected);
  ARect.Left = area.Right;
}

// Draws two nested one-pixel borders and shrinks ARect by one pixel after each, leaving the
// content area. FrameRect uses the canvas brush, which still has the colour of the caption fill,
// so the label must be drawn before the frame.
void TdxBarCustomizationFormPainter::DrawEditFrame(TCanvas* ACanvas, TRect& ARect, TdxBarItem* /*AItem*/,
                                                   bool ASelected) const {
  HDC dc = ACanvas->Handle();
  if (ASelected)
    CustPainterDrawEdge(dc, ARect, BDR_SUNKENOUTER, BF_RECT);
  else
    ACanvas->FrameRect(ARect);
  ARect = CustPainterInflated(ARect, -1, -1);
  ACanvas->FrameRect(ARect);
  ARect = CustPainterInflated(ARect, -1, -1);
}

// The caption may have left the selected text colour in the font. The content goes back to the
// normal one before the item draws itself, even in a selected row.
void TdxBarCustomizationFormPainter::DrawEditContentArea(TCanvas* ACanvas, const TRect& ARect, TdxBarItem* AItem,
                                                         bool ASelected) const {
  ACanvas->Font()->SetColor(FontColors(false));
  AItem->DrawCommandListBackground(ACanvas, ARect, ASelected);
}

// For a combo box the button is cut from the right end and the content gets the remainder. With
// ARect from 50 to 200 and a button width of 17, the button spans 183 to 200 and the content 50 to
// 183.
void TdxBarCustomizationFormPainter::DrawEditBox(TCanvas* ACanvas, TRect ARect, TdxBarItem* AItem, bool ASelected,
                                                 bool AIsCombo) const {
  if (AIsCombo) {
    TRect button = ARect;
    button.Left = ARect.Right - GetComboBoxButtonWidth();
    ARect.Right = button.Left;
    DrawComboBoxButton(ACanvas, AItem, ASelected, button);
  }
  DrawEditContentArea(ACanvas, ARect, AItem, ASelected);
}

// One local rectangle passes through the three steps: the label moves its Left, the frame shrinks
// it, and the box fills what remains. The caller's ARect is untouched.
void TdxBarCustomizationFormPainter::DrawEdit(TCanvas* ACanvas, const TRect& ARect, TdxBarItem* AItem, bool ASelected,
                                              bool AIsCombo) const {
  TRect r = ARect;
  DrawEditLabel(ACanvas, r, AItem, ASelected);
  DrawEditFrame(ACanvas, r, AItem, ASelected);
  DrawEditBox(ACanvas, r, AItem, ASelected, AIsCombo);
}

// DrawFocusRect inverts pixels, so a second call with the same rectangle removes the first. The
// colours are set straight on the device context, bypassing the canvas's font and brush, and are
// not put back.
void TdxBarCustomizationFormPainter::DrawFocusedRect(TCanvas* ACanvas, const TRect& ARect, TdxBarItem* AItem) const {
  HDC dc = ACanvas->Handle();
  SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(FontColors(true))));
  SetBkColor(dc, static_cast<COLORREF>(ColorToRGB(BrushColors(true, AItem))));
  RECT r = CustPainterWinRect(ARect);
  DrawFocusRect(dc, &r);
}

// ---------------------------------------------------------------------------
// Standard
// ---------------------------------------------------------------------------

const TdxBarCustomizationFormStandardPainter* TdxBarCustomizationFormStandardPainter::Instance() {
  static const TdxBarCustomizationFormStandardPainter instance;
  return &instance;
}

// Keeps the focus rectangle two pixels inside the row: (0,0,200,22) becomes (2,2,198,20).
void TdxBarCustomizationFormStandardPainter::DrawFocusedRect(TCanvas* ACanvas, const TRect& ARect,
                                                             TdxBarItem* AItem) const {
  TdxBarCustomizationFormPainter::DrawFocusedRect(ACanvas, CustPainterInflated(ARect, -2, -2), AItem);
}

// ---------------------------------------------------------------------------
// Flat
// ---------------------------------------------------------------------------

const TdxBarCustomizationFormFlatPainter* TdxBarCustomizationFormFlatPainter::Instance() {
  static const TdxBarCustomizationFormFlatPainter instance;
  return &instance;
}

TColor TdxBarCustomizationFormFlatPainter::FlatToolbarsBrushColor() { return dxBarFlatToolbarColors().Background; }

TColor TdxBarCustomizationFormFlatPainter::BrushColors(bool ASelected, TdxBarItem*) const {
  return ASelected ? FlatToolbarsBrushColor() : clWindow;
}

// Selected text keeps the normal button text colour, except when dxIsButtonFaceWhite() holds; then
// it takes clBtnFace.
TColor TdxBarCustomizationFormFlatPainter::FontColors(bool ASelected) const {
  return ASelected && dxIsButtonFaceWhite() ? clBtnFace : clBtnText;
}

// Unlike in the base painter, an unselected strip differs from its row: clBtnFace beside the row's
// clWindow.
TColor TdxBarCustomizationFormFlatPainter::SideStripColor(bool ASelected, TdxBarItem* AItem) const {
  return ASelected ? BrushColors(true, AItem) : clBtnFace;
}

void TdxBarCustomizationFormFlatPainter::FrameSelected(TCanvas* ACanvas, const TRect& ARect) const {
  dxBarFrameRectHighlight(ACanvas->Handle(), ARect);
}

// The frame goes on last, around the whole entry, since the fills made by the base steps would
// otherwise paint over it.
void TdxBarCustomizationFormFlatPainter::DrawButtonOrSubItem(TCanvas* ACanvas, TRect ARect, TdxBarItem* AItem,
                                                             const String& ACaption, bool ASelected) const {
  TdxBarCustomizationFormPainter::DrawButtonOrSubItem(ACanvas, ARect, AItem, ACaption, ASelected);
  if (ASelected) FrameSelected(ACanvas, ARect);
}

// Fills the full rectangle, then frames it; turned around, the fill would erase the frame.
void TdxBarCustomizationFormFlatPainter::DrawDropDownPart(TCanvas* ACanvas, TRect ARect, TdxBarItem* AItem,
                                                          bool ASelected) const {
  FillRectColor(ACanvas, ARect, BrushColors(ASelected, AItem));
  if (ASelected)
    FrameSelected(ACanvas, ARect);
  else
    CustPainterFrameColor(ACanvas->Handle(), ARect, clBtnShadow);
}

// DrawButtonBackground left the strip of a selected item with a picture in the unselected colour.
// This fill gives it the selected one, and has to come before the glyph.
void TdxBarCustomizationFormFlatPainter::DrawEntryGlyph(TCanvas* ACanvas, const TRect& ARect, TdxBarItem* AItem,
                                                        bool ASelected) const {
  FillRectColor(ACanvas, ARect, SideStripColor(ASelected, AItem));
  DrawGlyphCentered(ACanvas, ARect, AItem);
}

// The border is a single pixel, so the content area loses one pixel per side where the base
// painter takes two.
void TdxBarCustomizationFormFlatPainter::DrawEditFrame(TCanvas* ACanvas, TRect& ARect, TdxBarItem* AItem,
                                                       bool ASelected) const {
  ACanvas->Brush()->SetColor(BrushColors(false, AItem));
  if (ASelected)
    FrameSelected(ACanvas, ARect);
  else
    CustPainterFrameColor(ACanvas->Handle(), ARect, clBtnShadow);
  ARect = CustPainterInflated(ARect, -1, -1);
}

// Adds 11 pixels to the text width and starts the text at 5. The selection frame reaches one pixel
// past ARect.Right: for a 40-pixel caption at 0 the area ends at 51 and the frame at 52, so its
// right border lies in the column where the edit frame, drawn next, begins.
void TdxBarCustomizationFormFlatPainter::DrawEditCaptionArea(TCanvas* ACanvas, TRect& ARect, const String& ACaption,
                                                             TdxBarItem* AItem, bool ASelected) const {
  ARect.Right += 11;
  FillRectColor(ACanvas, ARect, BrushColors(ASelected, AItem));
  if (ASelected) FrameSelected(ACanvas, TRect(ARect.Left, ARect.Top, ARect.Right + 1, ARect.Bottom));
  TRect text = ARect;
  text.Left += 5;
  DrawEntryText(ACanvas, text, ACaption, ASelected);
}

TColor TdxBarCustomizationFormFlatPainter::ComboFillColor(bool ASelected, TdxBarItem* AItem) const {
  return ASelected ? FlatToolbarsBrushColor() : BrushColors(false, AItem);
}

// Selected, the frame takes in the separator column, so the shift of Left is undone. Otherwise
// that column is filled in the frame colour and the button starts one pixel further right.
void TdxBarCustomizationFormFlatPainter::DrawComboBoxButton(TCanvas* ACanvas, TdxBarItem* AItem, bool ASelected,
                                                            TRect ARect) const {
  HDC dc = ACanvas->Handle();
  ARect.Left += 1;
  if (ASelected) {
    ARect.Left -= 1;
    FrameSelected(ACanvas, ARect);
  } else {
    CustPainterFrameColor(dc, ARect, ComboFrameColor());
    FillRectColor(ACanvas, TRect(ARect.Left - 1, ARect.Top, ARect.Left, ARect.Bottom), ComboFrameColor());
  }
  TRect inner = CustPainterInflated(ARect, -1, -1);
  FillRectColor(ACanvas, inner, ComboFillColor(ASelected, AItem));
  inner = CustPainterInflated(inner, 2, 0);
  const TColor arrow = ASelected && dxIsButtonFaceWhite() ? clWhite : clBtnText;
  dxBarDrawAutoSizedArrow(dc, inner, 1, arrow, true, true, false);
}

// ---------------------------------------------------------------------------
// Office 2003
// ---------------------------------------------------------------------------

const TdxBarCustomizationFormOffice11Painter* TdxBarCustomizationFormOffice11Painter::Instance() {
  static const TdxBarCustomizationFormOffice11Painter instance;
  return &instance;
}

TColor TdxBarCustomizationFormOffice11Painter::BrushColors(bool ASelected, TdxBarItem*) const {
  return ASelected ? dxOffice11Palette.Selected : dxOffice11Palette.MenuBack;
}

TColor TdxBarCustomizationFormOffice11Painter::FontColors(bool ASelected) const {
  return ASelected && dxIsButtonFaceWhite() ? clBtnFace : dxOffice11TextColor();
}

// The arguments are ignored here. ComboFillColor takes this colour for the button of an unselected
// combo box.
TColor TdxBarCustomizationFormOffice11Painter::GetButtonColor(TdxBarItem*, bool) const {
  return dxOffice11Palette.ToolbarLight;
}

void TdxBarCustomizationFormOffice11Painter::FrameSelected(TCanvas* ACanvas, const TRect& ARect) const {
  dxFrameRectContrastAware(ACanvas->Handle(), ARect);
}

void TdxBarCustomizationFormOffice11Painter::DrawButtonOrSubItem(TCanvas* ACanvas, TRect ARect, TdxBarItem* AItem,
                                                                 const String& ACaption, bool ASelected) const {
  TdxBarCustomizationFormFlatPainter::DrawButtonOrSubItem(ACanvas, ARect, AItem, ACaption, ASelected);
}

// A selected row needs no strip of its own, as the full fill already covers it. An unselected one
// gets the gradient on top of that fill.
void TdxBarCustomizationFormOffice11Painter::DrawButtonBackground(TCanvas* ACanvas, TdxBarItem* AItem,
                                                                  const TRect& AFullRect, const TRect& ASideStripRect,
                                                                  const TRect& AArrowRect, bool ASelected) const {
  FillRectColor(ACanvas, AFullRect, BrushColors(ASelected, AItem));
  if (!ASelected)
    dxFillBandedGradient(ACanvas->Handle(), ASideStripRect, dxOffice11MenuBandGradientFirst(),
                         dxOffice11MenuBandGradientLast(), true);
  if (ItemIsDropDownButton(AItem)) DrawDropDownPart(ACanvas, AArrowRect, AItem, ASelected);
}

// The frame is drawn first here, so the fill is shrunk by one pixel on each side to leave it
// standing.
void TdxBarCustomizationFormOffice11Painter::DrawDropDownPart(TCanvas* ACanvas, TRect ARect, TdxBarItem* AItem,
                                                              bool ASelected) const {
  if (ASelected)
    FrameSelected(ACanvas, ARect);
  else
    CustPainterFrameColor(ACanvas->Handle(), ARect, dxOffice11Palette.MenuFrame);
  FillRectColor(ACanvas, CustPainterInflated(ARect, -1, -1), BrushColors(ASelected, AItem));
}

// Draws no background, because a fill at this point would wipe out the gradient that
// DrawButtonBackground put on the strip.
void TdxBarCustomizationFormOffice11Painter::DrawEntryGlyph(TCanvas* ACanvas, const TRect& ARect, TdxBarItem* AItem,
                                                            bool) const {
  DrawGlyphCentered(ACanvas, ARect, AItem);
}

void TdxBarCustomizationFormOffice11Painter::DrawEditFrame(TCanvas* ACanvas, TRect& ARect, TdxBarItem* AItem,
                                                           bool ASelected) const {
  ACanvas->Brush()->SetColor(BrushColors(false, AItem));
  if (ASelected)
    FrameSelected(ACanvas, ARect);
  else
    CustPainterFrameColor(ACanvas->Handle(), ARect, clBtnFace);
  ARect = CustPainterInflated(ARect, -1, -1);
}

// Reserves a square as wide as the row is high before the text, matching the strip of button rows.
// With height 22 and a 40-pixel caption at 0, the area ends at 73, the gradient covers 0 to 22 and
// the text starts at 27, the same offset that CalcEntryRects gives.
void TdxBarCustomizationFormOffice11Painter::DrawEditCaptionArea(TCanvas* ACanvas, TRect& ARect,
                                                                 const String& ACaption, TdxBarItem* AItem,
                                                                 bool ASelected) const {
  const int square = ARect.Height();
  ARect.Right += square + 11;
  FillRectColor(ACanvas, ARect, BrushColors(ASelected, AItem));
  if (ASelected)
    FrameSelected(ACanvas, ARect);
  else
    dxFillBandedGradient(ACanvas->Handle(), TRect(ARect.Left, ARect.Top, ARect.Left + square, ARect.Bottom),
                         dxOffice11MenuBandGradientFirst(), dxOffice11MenuBandGradientLast(), true);
  TRect text = ARect;
  text.Left += square + 5;
  DrawEntryText(ACanvas, text, ACaption, ASelected);
}

TColor TdxBarCustomizationFormOffice11Painter::ComboFillColor(bool ASelected, TdxBarItem* AItem) const {
  return ASelected ? dxOffice11Palette.Selected : GetButtonColor(AItem, false);
}

// ---------------------------------------------------------------------------
// Visual styles
// ---------------------------------------------------------------------------

const TdxBarCustomizationFormXPPainter* TdxBarCustomizationFormXPPainter::Instance() {
  static const TdxBarCustomizationFormXPPainter instance;
  return &instance;
}

// Drawn in the hot state whether selected or not. The plain fill comes first and is all that
// remains when no theme handle is available.
void TdxBarCustomizationFormXPPainter::DrawDropDownPart(TCanvas* ACanvas, TRect ARect, TdxBarItem* AItem,
                                                        bool) const {
  FillRectColor(ACanvas, ARect, BrushColors(false, AItem));
  CustPainterDrawTheme(totToolBar, ACanvas->Handle(), TP_BUTTON, TS_HOT, ARect);
}

// Only a selected TdxBarButton gets the hot background; other kinds of item show just their
// picture.
void TdxBarCustomizationFormXPPainter::DrawEntryGlyph(TCanvas* ACanvas, const TRect& ARect, TdxBarItem* AItem,
                                                      bool ASelected) const {
  if (ASelected && dynamic_cast<TdxBarButton*>(AItem))
    CustPainterDrawTheme(totToolBar, ACanvas->Handle(), TP_BUTTON, TS_HOT, ARect);
  DrawGlyphCentered(ACanvas, ARect, AItem);
}

// The border takes the brush colour left by the caption fill, so this too must run after
// DrawEditLabel.
void TdxBarCustomizationFormXPPainter::DrawEditFrame(TCanvas* ACanvas, TRect& ARect, TdxBarItem*, bool) const {
  ACanvas->FrameRect(ARect);
  ARect = CustPainterInflated(ARect, -1, -1);
}

// The content is drawn one pixel in, then the themed edit background is laid over the full
// rectangle with the inside clipped out, so only the outer ring is painted. For (50,0,150,20) the
// protected inside is (51,1,149,19).
void TdxBarCustomizationFormXPPainter::DrawEditContentArea(TCanvas* ACanvas, const TRect& ARect, TdxBarItem* AItem,
                                                           bool ASelected) const {
  TdxBarCustomizationFormPainter::DrawEditContentArea(ACanvas, CustPainterInflated(ARect, -1, -1), AItem, ASelected);
  HDC dc = ACanvas->Handle();
  const TRect inner = CustPainterInflated(ARect, -1, -1);
  // The clip exclusion would stay in the device context and cut off later drawing, so the state is
  // saved before it and restored right after.
  const int saved = SaveDC(dc);
  ExcludeClipRect(dc, inner.Left, inner.Top, inner.Right, inner.Bottom);
  CustPainterDrawTheme(totEdit, dc, EP_EDITTEXT, ETS_NORMAL, ARect);
  RestoreDC(dc, saved);
}

void TdxBarCustomizationFormXPPainter::DrawComboBoxButton(TCanvas* ACanvas, TdxBarItem*, bool, TRect ARect) const {
  CustPainterDrawTheme(totComboBox, ACanvas->Handle(), CP_DROPDOWNBUTTON, CBXS_NORMAL, ARect);
}

// Starts the focus rectangle past the square picture strip: with height 22 and Left 0 it begins at
// 23. Edits and items without a picture use the whole row.
void TdxBarCustomizationFormXPPainter::DrawFocusedRect(TCanvas* ACanvas, const TRect& ARect, TdxBarItem* AItem) const {
  TRect r = ARect;
  if (!dynamic_cast<TdxBarEdit*>(AItem) && ItemHasGlyph(AItem)) r.Left += r.Height() + 1;
  TdxBarCustomizationFormPainter::DrawFocusedRect(ACanvas, r, AItem);
}

// ---------------------------------------------------------------------------
// TCheckableButton
// ---------------------------------------------------------------------------

BEGIN_CLASS(TCheckableButton, TGraphicControl, (ConstructWith<TCheckableButton, TComponent>))
  b.Message<&TCheckableButton::CMMouseEnter>(CM_MOUSEENTER);
  // Leave has to be paired with enter: without it FHot would stay true once the mouse is gone, and
  // Paint would go on drawing the raised edge.
  b.Message<&TCheckableButton::CMMouseLeave>(CM_MOUSELEAVE);
END_CLASS

TCheckableButton::TCheckableButton(TComponent* AOwner) : TGraphicControl(AOwner) {
  // The menu takes the mouse: the button must not capture it.
  TControlStyle style = ControlStyle();
  style -= csCaptureMouse;
  SetControlStyle(style);
}

// Setting the current value again does nothing. FDown is set before the menu opens because
// MenuClosed ignores a close while it is false. Going up only repaints and does not close the
// menu; with no menu assigned, the button stays down until SetDown(false) is called.
void TCheckableButton::SetDown(bool AValue) {
  if (FDown == AValue) return;
  FDown = AValue;
  Invalidate();
  if (!FDown || !FDropDownMenu) return;
  // Dropped down from the button: where the menu has no room below, it opens
  // above the whole button instead of over it.
  const TPoint origin = ClientToScreen(TPoint(0, Height()));
  FDropDownMenu->PopupEx(origin.X, origin.Y, 0, Height(), true, nullptr);
}

// Takes over the menu's OnCloseUp event, replacing the handler it had, since that event is what
// brings the button up again. Null leaves the button without a menu.
void TCheckableButton::SetDropDownMenu(TdxBarPopupMenu* AValue) {
  FDropDownMenu = AValue;
  if (FDropDownMenu) FDropDownMenu->OnCloseUp = TNotifyEvent::Bind<&TCheckableButton::MenuClosed>(this);
}

// Moves the left edge to 5 pixels after AControl and keeps the right edge in place. A button at
// 100 with width 80 ends at 180; beside a control ending at 115 it becomes left 120, width 60.
// Both positions must be in the same parent's coordinates, and the control must end more than 5
// pixels before the button's right edge to leave any width.
void TCheckableButton::AdjustWithControl(TControl* AControl) {
  const int right = Left() + Width();
  const int left = AControl->Left() + AControl->Width() + 5;
  SetBounds(left, Top(), right - left, Height());
}

void TCheckableButton::CMMouseEnter(TMessage&) {
  FHot = true;
  Invalidate();
}

void TCheckableButton::CMMouseLeave(TMessage&) {
  FHot = false;
  Invalidate();
}

void TCheckableButton::MenuClosed(TObject*) {
  if (!FDown) return;
  // A press on the button itself closed the menu: it must not open it again.
  // The menu closes as the bars' mouse hook sees the press, before the
  // thread's button state tells of it: the hook's press counts too.
  POINT p{};
  bool pressed = dxBarMouseHookLeftPress(p);
  if (!pressed) {
    GetCursorPos(&p);
    // The high bit of GetKeyState tells that the button is held down. This and the cursor position
    // are asked only if the hook reports no press.
    pressed = (GetKeyState(VK_LBUTTON) & 0x8000) != 0;
  }
  const TPoint client = ScreenToClient(TPoint(p.x, p.y));
  // Remembers a press on the button for the MouseDown that follows. When the menu closes in
  // another way, such as a press elsewhere, the flag is cleared and the next click opens the menu
  // as usual.
  LButtonDown = pressed && ClientRect().Contains(client);
  SetDown(false);
}

// Reads and clears the flag in one step, so exactly one press is swallowed after a close and the
// one after it opens the menu again. The inherited handling runs in either case.
void TCheckableButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (std::exchange(LButtonDown, false)) return;
  if (Button == mbLeft) SetDown(true);
}

void TCheckableButton::Paint() {
  TCanvas* canvas = Canvas();
  TRect r = ClientRect();
  canvas->Brush()->SetColor(clBtnFace);
  canvas->FillRect(r);
  // Hot only while its form is the active one: an inactive form's buttons stay flat.
  TCustomForm* form = GetParentForm(this);
  if (FDown)
    CustPainterDrawEdge(canvas->Handle(), r, BDR_SUNKENOUTER, BF_RECT);
  else if (FHot && form && form->Active())
    CustPainterDrawEdge(canvas->Handle(), r, BDR_RAISEDINNER, BF_RECT);
  r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  // Moves the caption one pixel right and down while pressed, without changing its size: for an 80
  // by 22 button, (1,1,79,21) becomes (2,2,80,22).
  if (FDown) r = TRect(r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1);
  // Assign copies the control font's colour as well, so clBtnText has to be set after it.
  canvas->Font()->Assign(Font());
  canvas->Font()->SetColor(clBtnText);
  canvas->Brush()->SetStyle(bsClear);
  String text = Caption();
  canvas->TextRect(r, text, {tfSingleLine, tfVerticalCenter, tfCenter, tfNoClip});
  canvas->Brush()->SetStyle(bsSolid);
}
