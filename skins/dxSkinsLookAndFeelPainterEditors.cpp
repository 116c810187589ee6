// The skin painter's operations for editors and small controls: check and
// radio buttons, label lines, editor buttons, borders, size grips, progress
// and track bars, splitters, window content, group boxes and panels.
#include "foundation/cxGeometry.h"
#include "foundation/cxGraphicsBitmaps.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxGraphicsRoutines.h"
#include "platform/core/SysUtils.h"
#include "skins/dxSkinsCoreDraw.h"
#include "skins/dxSkinsLookAndFeelPainter.h"

#include <climits>
#include <cmath>
#include <numbers>

// Paints editors and small controls from the elements of the current skin, and measures them from
// the same elements so that layout and drawing agree. An operation usually fetches SkinInfo()
// anew, tests the pointer and the element it needs for null, and hands the call unchanged to the
// inherited painter when either is absent. Button states become element states through
// dxSkinButtonStateMap, while checked, expanded or disabled variants are picked by image index.
// Disabled navigator glyphs and the clock are composed in off-screen bitmaps that cover just the
// visible part, then copied to the canvas.
#define DX_SKIN_ELEMENT_SIZE(Operation, Member)                                             \
  TSize TdxSkinLookAndFeelPainter::Operation() const {                                      \
    TdxSkinLookAndFeelPainterInfo* info = SkinInfo();                                       \
    return info && info->Member ? info->Member->Size() : inherited::Operation();            \
  }
// Member is pasted as text after info->, so an array item such as EditButtonElements[0] works as
// well as a plain field. With no skin or no such element the inherited size of the same operation
// is returned.
DX_SKIN_ELEMENT_SIZE(CheckButtonSize, CheckboxElement)
DX_SKIN_ELEMENT_SIZE(RadioButtonSize, RadioGroupButton)
DX_SKIN_ELEMENT_SIZE(EditButtonSize, EditButtonElements[0])
DX_SKIN_ELEMENT_SIZE(SizeGripSize, SizeGrip)
DX_SKIN_ELEMENT_SIZE(NavigatorGlyphSize, NavigatorGlyphs)
#undef DX_SKIN_ELEMENT_SIZE

void TdxSkinLookAndFeelPainter::DrawRadioButton(TcxCanvas* ACanvas, int X, int Y, TcxButtonState AButtonState,
                                                bool AChecked, bool AFocused, TColor ABrushColor,
                                                bool AIsDesigning) const {
  // The button takes the element's own size from X, Y, so a caller that centres it has to use
  // RadioButtonSize, which reads the same element.
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinElement* element = info ? info->RadioGroupButton : nullptr;
  if (!element)
    return inherited::DrawRadioButton(ACanvas, X, Y, AButtonState, AChecked, AFocused, ABrushColor, AIsDesigning);
  const TSize size = element->Size();
  const TRect r(X, Y, X + size.cx, Y + size.cy);
  // clDefault means no background: what is already on the canvas stays visible wherever the
  // element is transparent.
  if (ABrushColor != clDefault) ACanvas->FillRect(r, ABrushColor);
  element->Draw(ACanvas->Handle(), r, AChecked ? 1 : 0, dxSkinButtonStateMap[AButtonState]);
}

// Index 1 of LabelLine is the vertical line and index 0 the horizontal one. The two colours matter
// to the inherited drawing alone, since the skin element brings its own.
void TdxSkinLookAndFeelPainter::DrawLabelLine(TcxCanvas* ACanvas, const TRect& R, TColor AOuterColor,
                                              TColor AInnerColor, bool AIsVertical) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinElement* element = info ? info->LabelLine[AIsVertical ? 1 : 0] : nullptr;
  if (!element) return inherited::DrawLabelLine(ACanvas, R, AOuterColor, AInnerColor, AIsVertical);
  element->Draw(ACanvas->Handle(), R);
}

// Measured from the horizontal line's minimum size, not from its Size().
int TdxSkinLookAndFeelPainter::LabelLineHeight() const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  return info && info->LabelLine[0] ? info->LabelLine[0]->MinSize().cy : inherited::LabelLineHeight();
}

// Returns false before anything is drawn when the skin lacks the element, which lets
// DrawEditorButton fall back without painting twice.
bool TdxSkinLookAndFeelPainter::DrawEditButtonElement(TcxCanvas* ACanvas, const TRect& R, bool AIsCloseButton,
                                                      TdxSkinElementState AState) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinElement* element = info ? info->EditButtonElements[AIsCloseButton ? 1 : 0] : nullptr;
  if (!element) return false;
  element->Draw(ACanvas->Handle(), R, 0, AState);
  return true;
}

void TdxSkinLookAndFeelPainter::DrawEditorButton(TcxCanvas* ACanvas, const TRect& ARect, TcxEditBtnKind AButtonKind,
                                                 TcxButtonState AState) const {
  if (!DrawEditButtonElement(ACanvas, ARect, AButtonKind == cxbkCloseBtn, dxSkinButtonStateMap[AState]))
    return inherited::DrawEditorButton(ACanvas, ARect, AButtonKind, AState);
  // A descendant may draw the button from elsewhere: every member is optional here.
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinElement* plain = info ? info->EditButtonElements[0] : nullptr;
  // The dots and glyphs are placed inside the plain button's content margins. Without a plain
  // button the whole rectangle serves as the content.
  const TRect content = plain ? dxSkinDeflatedRect(ARect, plain->ContentOffset()) : ARect;
  switch (AButtonKind) {
    // Nothing is added on top for the close button, which has an element of its own at index 1.
    case cxbkCloseBtn:
      break;
    case cxbkEllipsisBtn: {
      // The dots are squares of side s with gaps of 2, so the row is 3 * s + 4 wide. A content
      // width of 12 or more gives s = 2, a row of 10 and dots at offsets 0, 4 and 8; a narrower
      // one gives s = 1, a row of 7 and dots at 0, 3 and 6.
      const int s = content.Width() >= 12 ? 2 : 1;
      TPoint origin;
      // If the row cannot be placed, the dots are left out and the button stays as drawn so far.
      if (!cxCenterSizeInRect(content, TSize(3 * s + 4, s), origin)) break;
      const int x0 = origin.X;
      const int y0 = origin.Y;
      const TColor color = plain ? plain->TextColor() : clDefault;
      for (int i = 0; i < 3; ++i) ACanvas->FillRect(TRect(x0 + i * (s + 2), y0, x0 + i * (s + 2) + s, y0 + s), color);
      break;
    }
    default:
      // A kind for which the skin has no glyph keeps the bare button; that is not an error.
      if (TdxSkinElement* glyph = info ? info->EditButtonGlyphs[AButtonKind] : nullptr)
        glyph->Glyph()->Draw(ACanvas->Handle(), content);
      break;
  }
}

void TdxSkinLookAndFeelPainter::DrawButtonInGroup(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState,
                                                  int AButtonCount, int AButtonIndex, TColor ABackgroundColor) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  // Tested here although DrawEditorButton has a fallback too: that one would draw a single editor
  // button, while this one keeps the inherited group drawing with the button's count and index.
  if (!info || !info->EditButtonElements[0])
    return inherited::DrawButtonInGroup(ACanvas, R, AState, AButtonCount, AButtonIndex, ABackgroundColor);
  DrawEditorButton(ACanvas, R, cxbkEditorBtn, AState);
}

TRect TdxSkinLookAndFeelPainter::ButtonGroupBorderSizes(int AButtonCount, int AButtonIndex) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinElement* button = info ? info->EditButtonElements[0] : nullptr;
  if (!button) return inherited::ButtonGroupBorderSizes(AButtonCount, AButtonIndex);
  // The glyph size may come from the inherited painter when the skin has a button but no navigator
  // glyphs.
  const TSize size = button->Size(), glyph = NavigatorGlyphSize();
  // Half the spare room goes on each side, so that the glyph sits centred. A button 20 wide with a
  // glyph of 16 gives 2; a button of 21 also gives 2, as the division drops the odd pixel.
  const int dx = (size.cx - glyph.cx) / 2, dy = (size.cy - glyph.cy) / 2;
  return TRect(dx, dy, dx, dy);
}

void TdxSkinLookAndFeelPainter::DrawSmallExpandButton(TcxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                      TColor ABorderColor, TColor AColor) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (!info || !info->ExpandButton)
    return inherited::DrawSmallExpandButton(ACanvas, R, AExpanded, ABorderColor, AColor);
  // Image 1 is the expanded state here, the reverse of DrawGroupBoxExpandButton.
  info->ExpandButton->Draw(ACanvas->Handle(), R, AExpanded ? 1 : 0);
}

void TdxSkinLookAndFeelPainter::DrawExpandButtonEx(TcxCanvas* ACanvas, const TRect& R, TcxButtonState,
                                                   bool AExpanded) const {
  DrawExpandButton(ACanvas, R, AExpanded, clDefault);
}

// A separator is a label line in a centred strip of the given rectangle. The clDefault colours are
// seen only if DrawLabelLine falls back to the inherited drawing.
void TdxSkinLookAndFeelPainter::DrawSeparator(TcxCanvas* ACanvas, const TRect& R, bool AIsVertical) const {
  DrawLabelLine(ACanvas, CenteredSeparatorRect(R, 2, AIsVertical), clDefault, clDefault, AIsVertical);
}

TColor TdxSkinLookAndFeelPainter::EditButtonTextColor() const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  return info && info->EditButtonElements[0] ? info->EditButtonElements[0]->TextColor()
                                             : inherited::EditButtonTextColor();
}

void TdxSkinLookAndFeelPainter::DrawBorder(TcxCanvas* ACanvas, const TRect& R) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (!info || !info->ContainerBorderColor) return inherited::DrawBorder(ACanvas, R);
  ACanvas->FrameRect(R, info->ContainerBorderColor->Value());
}

void TdxSkinLookAndFeelPainter::DrawSizeGrip(TcxCanvas* ACanvas, const TRect& ARect, TColor ABackgroundColor) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (!info || !info->SizeGrip) return inherited::DrawSizeGrip(ACanvas, ARect, ABackgroundColor);
  // The background goes first, so that the transparent parts of the grip show this colour and not
  // earlier canvas content.
  ACanvas->FillRect(ARect, ABackgroundColor);
  info->SizeGrip->Draw(ACanvas->Handle(), ARect);
}

TColor TdxSkinLookAndFeelPainter::DefaultSizeGripAreaColor() const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  // A form content element may exist without a colour of its own. clDefault marks that case, and
  // the inherited colour is then used.
  if (info && info->FormContent && info->FormContent->Color() != clDefault) return info->FormContent->Color();
  return inherited::DefaultSizeGripAreaColor();
}

void TdxSkinLookAndFeelPainter::DrawProgressBarBorder(TcxCanvas* ACanvas, const TRect& ARect, bool AVertical) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  // ProgressBarElements holds the borders at 0 (horizontal) and 1 (vertical), and the chunks in
  // the same order at 2 and 3. ProgressBarBorderSize and DrawProgressBarChunk rely on this layout.
  TdxSkinElement* element = info ? info->ProgressBarElements[AVertical ? 1 : 0] : nullptr;
  if (!element) return inherited::DrawProgressBarBorder(ACanvas, ARect, AVertical);
  element->Draw(ACanvas->Handle(), ARect);
}

TRect TdxSkinLookAndFeelPainter::ProgressBarBorderSize(bool AVertical) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinElement* element = info ? info->ProgressBarElements[AVertical ? 1 : 0] : nullptr;
  return element ? element->ContentOffset() : inherited::ProgressBarBorderSize(AVertical);
}

void TdxSkinLookAndFeelPainter::DrawProgressBarChunk(TcxCanvas* ACanvas, const TRect& ARect, bool AVertical) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinElement* element = info ? info->ProgressBarElements[2 + (AVertical ? 1 : 0)] : nullptr;
  if (!element) return inherited::DrawProgressBarChunk(ACanvas, ARect, AVertical);
  element->Draw(ACanvas->Handle(), ARect);
}

void TdxSkinLookAndFeelPainter::DrawTrackBarTrack(TcxCanvas* ACanvas, const TRect& ARect, const TRect& ASelection,
                                                  bool AShowSelection, bool AEnabled, bool AHorizontal,
                                                  TColor ATrackColor) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  // Here index 1 is horizontal, unlike LabelLine and ProgressBarElements, where index 1 is
  // vertical.
  TdxSkinElement* element = info ? info->TrackBarTrack[AHorizontal ? 1 : 0] : nullptr;
  if (!element)
    return inherited::DrawTrackBarTrack(ACanvas, ARect, ASelection, AShowSelection, AEnabled, AHorizontal,
                                        ATrackColor);
  // The images run in the order track, selection, disabled track, disabled selection. The
  // selection is drawn second because it lies over the track.
  element->Draw(ACanvas->Handle(), ARect, AEnabled ? 0 : 2);
  if (AShowSelection) element->Draw(ACanvas->Handle(), ASelection, AEnabled ? 1 : 3);
}

// The thickness is the height of the horizontal track's element, and it is returned for both
// orientations.
int TdxSkinLookAndFeelPainter::TrackBarTrackSize() const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  return info && info->TrackBarTrack[1] ? info->TrackBarTrack[1]->Size().cy : inherited::TrackBarTrackSize();
}

void TdxSkinLookAndFeelPainter::DrawTrackBarThumb(TcxCanvas* ACanvas, const TRect& ARect, TcxButtonState AState,
                                                  bool AHorizontal, TcxTrackBarTicksAlign ATicks,
                                                  TColor AThumbColor) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinElement* element = info ? info->TrackBarThumb[AHorizontal ? 1 : 0][ATicks] : nullptr;
  if (!element) return inherited::DrawTrackBarThumb(ACanvas, ARect, AState, AHorizontal, ATicks, AThumbColor);
  element->Draw(ACanvas->Handle(), ARect, 0, dxSkinButtonStateMap[AState]);
}

TSize TdxSkinLookAndFeelPainter::TrackBarThumbSize(bool AHorizontal) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  // One size serves all tick alignments: it is read from the tbtaDown thumb, even though
  // DrawTrackBarThumb picks the element by the actual alignment.
  TdxSkinElement* element = info ? info->TrackBarThumb[AHorizontal ? 1 : 0][tbtaDown] : nullptr;
  return element ? element->Size() : inherited::TrackBarThumbSize(AHorizontal);
}

void TdxSkinLookAndFeelPainter::DrawSplitter(TcxCanvas* ACanvas, const TRect& ARect, bool AHighlighted, bool AClicked,
                                             bool AHorizontal) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinElement* element = info ? info->Splitter[AHorizontal ? 1 : 0] : nullptr;
  if (!element) return inherited::DrawSplitter(ACanvas, ARect, AHighlighted, AClicked, AHorizontal);
  element->Draw(ACanvas->Handle(), ARect, 0, AHighlighted ? esHot : esNormal);
}

TSize TdxSkinLookAndFeelPainter::GetSplitterSize(bool AHorizontal) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinElement* element = info ? info->Splitter[AHorizontal ? 1 : 0] : nullptr;
  return element ? element->Size() : inherited::GetSplitterSize(AHorizontal);
}

void TdxSkinLookAndFeelPainter::DrawWindowContent(TcxCanvas* ACanvas, const TRect& ARect) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (!info || !info->FormContent) return inherited::DrawWindowContent(ACanvas, ARect);
  ACanvas->FillRect(ARect, info->FormContent->Color());
}

// No skin test is needed, because LayoutControlEmptyAreaColor already falls back to the inherited
// colour.
void TdxSkinLookAndFeelPainter::DrawLayoutControlBackground(TcxCanvas* ACanvas, const TRect& R) const {
  ACanvas->FillRect(R, LayoutControlEmptyAreaColor());
}

TRect TdxSkinLookAndFeelPainter::PrintPreviewPageBordersWidth() const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  return info && info->PrintingPageBorder ? info->PrintingPageBorder->ContentOffset()
                                          : inherited::PrintPreviewPageBordersWidth();
}

void TdxSkinLookAndFeelPainter::DrawPrintPreviewPageBackground(TcxCanvas* ACanvas, const TRect& ABorderRect,
                                                               const TRect& AContentRect, bool ASelected,
                                                               bool ADrawContent) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (!info || !info->PrintingPageBorder)
    return inherited::DrawPrintPreviewPageBackground(ACanvas, ABorderRect, AContentRect, ASelected, ADrawContent);
  ACanvas->SaveClipRegion();
  // The page is filled with white before its area leaves the clip region; after the exclusion the
  // fill would have no effect.
  if (ADrawContent) ACanvas->FillRect(AContentRect, TColor(0xFFFFFF));
  // With the content cut out, the border element cannot paint over the page. This holds too when
  // ADrawContent is false and the caller's own content has to survive.
  dxSkinExcludeClipRect(ACanvas, AContentRect);
  info->PrintingPageBorder->Draw(ACanvas->Handle(), ABorderRect, 0, ASelected ? esActive : esNormal);
  // The exclusion must not outlast this call, or later drawing inside the page would be lost.
  ACanvas->RestoreClipRegion();
}

TColor TdxSkinLookAndFeelPainter::LayoutControlEmptyAreaColor() const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  return info && info->LayoutControlColor ? info->LayoutControlColor->Value()
                                          : inherited::LayoutControlEmptyAreaColor();
}

TColor TdxSkinLookAndFeelPainter::PanelTextColor() const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  return info && info->GroupBoxClient ? info->GroupBoxClient->TextColor() : inherited::PanelTextColor();
}

// ---------------------------------------------------------------------------
// Group boxes and panels
// ---------------------------------------------------------------------------

namespace {

// Finds the caption or frame element for a position, or null when there is no skin or no such
// element. A centred caption has no element, so the caption array is never indexed with
// cxgpCenter; the frame array does have that entry, and DrawPanelBorders uses it.
TdxSkinElement* GroupBoxPart(TdxSkinLookAndFeelPainterInfo* AInfo, bool ACaption,
                             TcxGroupBoxCaptionPosition APosition) {
  if (!AInfo) return nullptr;
  if (!ACaption) return AInfo->GroupBoxElements[APosition];
  return APosition == cxgpCenter ? nullptr : AInfo->GroupBoxCaptionElements[APosition];
}

}  // namespace

void TdxSkinLookAndFeelPainter::DrawGroupBoxBackground(TcxCanvas* ACanvas, const TRect& ABounds,
                                                       const TRect& ARect) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (!info || !info->GroupBoxClient) return inherited::DrawGroupBoxBackground(ACanvas, ABounds, ARect);
  // The client is drawn for the full bounds; ARect is used by the inherited drawing alone.
  info->GroupBoxClient->Draw(ACanvas->Handle(), ABounds);
}

void TdxSkinLookAndFeelPainter::DrawGroupBoxCaption(TcxCanvas* ACanvas, const TRect& ACaptionRect,
                                                    TcxGroupBoxCaptionPosition ACaptionPosition) const {
  TdxSkinElement* element = GroupBoxPart(SkinInfo(), true, ACaptionPosition);
  if (!element) return inherited::DrawGroupBoxCaption(ACanvas, ACaptionRect, ACaptionPosition);
  element->Draw(ACanvas->Handle(), ACaptionRect);
}

void TdxSkinLookAndFeelPainter::DrawGroupBoxContent(TcxCanvas* ACanvas, const TRect& ABorderRect,
                                                    TcxGroupBoxCaptionPosition ACaptionPosition,
                                                    TcxBorders ABorders) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinElement* frame = GroupBoxPart(info, false, ACaptionPosition);
  // A non-null frame implies a non-null info, since GroupBoxPart returns null without one. The
  // frame therefore has to be tested first.
  if (!frame || !info->GroupBoxClient)
    return inherited::DrawGroupBoxContent(ACanvas, ABorderRect, ACaptionPosition, ABorders);
  ACanvas->SaveClipRegion();
  // Each side with a border moves in by the frame's offset and border width there.
  const TRect& offset = frame->ContentOffset();
  // A side outside ABorders gets no inset. For example, an offset of 3 and a border of 1 move the
  // left side in by 4 if bLeft is in the set, and by 0 if not. The sum is made in Int64 so that it
  // cannot overflow the int range.
  auto inset = [&](TcxBorder side, int AOffset) -> Int64 {
    return ABorders.Contains(side) ? Int64(AOffset) + frame->Borders()->Items(side)->Thin() : 0;
  };
  const TRect inner = dxSkinDeflatedRect(ABorderRect, inset(bLeft, offset.Left), inset(bTop, offset.Top),
                                         inset(bRight, offset.Right), inset(bBottom, offset.Bottom));
  // The client is drawn before its area is excluded. The frame then paints only the strips between
  // the inner and outer rectangles, so a side without a border shows the client right up to the
  // edge.
  info->GroupBoxClient->Draw(ACanvas->Handle(), inner);
  dxSkinExcludeClipRect(ACanvas, inner);
  frame->Draw(ACanvas->Handle(), ABorderRect);
  ACanvas->RestoreClipRegion();
}

// The frame is the content's drawing, whose own fallback (the Office 2003
// content, which is nothing) holds when the skin lacks the elements.
void TdxSkinLookAndFeelPainter::DrawGroupBoxFrame(TcxCanvas* ACanvas, const TRect& R, bool,
                                                  TcxGroupBoxCaptionPosition ACaptionPosition,
                                                  TcxBorders ABorders) const {
  DrawGroupBoxContent(ACanvas, R, ACaptionPosition, ABorders);
}

void TdxSkinLookAndFeelPainter::DrawGroupBoxExpandButton(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState,
                                                         bool AExpanded) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (!info || !info->GroupExpandButton) return inherited::DrawGroupBoxExpandButton(ACanvas, R, AState, AExpanded);
  // Image 0 is the expanded state and image 1 the collapsed one.
  info->GroupExpandButton->Draw(ACanvas->Handle(), R, AExpanded ? 0 : 1, dxSkinButtonStateMap[AState]);
}

TRect TdxSkinLookAndFeelPainter::GroupBoxBorderSize(bool ACaption, TcxGroupBoxCaptionPosition ACaptionPosition) const {
  TdxSkinElement* element = GroupBoxPart(SkinInfo(), ACaption, ACaptionPosition);
  return element ? element->ContentOffset() : inherited::GroupBoxBorderSize(ACaption, ACaptionPosition);
}

TColor TdxSkinLookAndFeelPainter::GroupBoxTextColor(bool AEnabled, TcxGroupBoxCaptionPosition ACaptionPosition) const {
  // Centred text belongs to a panel without a caption element, so its colour comes from the client
  // element through PanelTextColor.
  if (ACaptionPosition == cxgpCenter) return PanelTextColor();
  TdxSkinElement* element = GroupBoxPart(SkinInfo(), true, ACaptionPosition);
  return element ? element->TextColor() : inherited::GroupBoxTextColor(AEnabled, ACaptionPosition);
}

// A part counts as transparent when its element uses alpha, in which case what lies beneath shows
// through.
bool TdxSkinLookAndFeelPainter::IsGroupBoxTransparent(bool AIsCaption,
                                                      TcxGroupBoxCaptionPosition ACaptionPosition) const {
  TdxSkinElement* element = GroupBoxPart(SkinInfo(), AIsCaption, ACaptionPosition);
  return element ? element->IsAlphaUsed() : inherited::IsGroupBoxTransparent(AIsCaption, ACaptionPosition);
}

void TdxSkinLookAndFeelPainter::DrawPanelBorders(TcxCanvas* ACanvas, const TRect& ABorderRect) const {
  TdxSkinElement* frame = GroupBoxPart(SkinInfo(), false, cxgpCenter);
  if (!frame) return inherited::DrawPanelBorders(ACanvas, ABorderRect);
  ACanvas->SaveClipRegion();
  // Only the frame's margin is painted, so that the client drawn earlier by DrawPanelContent stays
  // visible. The inset is the content offset alone, without the border widths that
  // DrawGroupBoxContent adds.
  dxSkinExcludeClipRect(ACanvas, dxSkinDeflatedRect(ABorderRect, frame->ContentOffset()));
  frame->Draw(ACanvas->Handle(), ABorderRect);
  ACanvas->RestoreClipRegion();
}

void TdxSkinLookAndFeelPainter::DrawPanelContent(TcxCanvas* ACanvas, const TRect& ABorderRect, bool ABorder) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (!info || !info->GroupBoxClient) return inherited::DrawPanelContent(ACanvas, ABorderRect, ABorder);
  // The client covers the whole rectangle and has to come first, because the borders are painted
  // over its edge.
  info->GroupBoxClient->Draw(ACanvas->Handle(), ABorderRect);
  if (ABorder) DrawPanelBorders(ACanvas, ABorderRect);
}

// ---------------------------------------------------------------------------
// Scroll-bar thumbs and navigator glyphs
// ---------------------------------------------------------------------------

int TdxSkinLookAndFeelPainter::ScrollBarMinimalThumbSize(bool AVertical) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  // In ScrollBar_Elements index 0 is the vertical bar. The entry and its element can each be
  // missing, so both are tested.
  TdxSkinScrollInfo* entry = info ? info->ScrollBar_Elements[AVertical ? 0 : 1][sbpThumbnail] : nullptr;
  // A skin without the thumb measures as the Office 2003 look does.
  if (!entry || !entry->Element()) return inherited::ScrollBarMinimalThumbSize(AVertical);
  const TSize size = entry->Element()->Size();
  // The minimum is measured along the bar: the height for a vertical one, the width for a
  // horizontal one.
  return AVertical ? size.cy : size.cx;
}

// The grey is a mean of five parts in which rgbReserved, the alpha, counts twice, so dark glyphs
// turn lighter: opaque black gives 510 / 5 = 102 and opaque white 1275 / 5 = 255. The result
// always fits a byte. If no colour channel exceeds the alpha, the grey does not either, so
// premultiplied pixels stay valid. Alpha itself is left unchanged.
void dxSkinGrayPixels(RGBQUAD* APixels, int ACount) {
  for (int i = 0; i < ACount; ++i) {
    RGBQUAD& p = APixels[i];
    const Byte grey = Byte((2 * p.rgbReserved + p.rgbRed + p.rgbGreen + p.rgbBlue) / 5);
    p.rgbRed = p.rgbGreen = p.rgbBlue = grey;
  }
}

// Works on a copy of the pixels, so the bitmap changes only when the colours are written back.
void dxSkinGrayBitmap(TcxBitmap32* ABitmap) {
  TRGBColors pixels;
  ABitmap->GetBitmapColors(pixels);
  dxSkinGrayPixels(pixels.data(), int(pixels.size()));
  ABitmap->SetBitmapColors(pixels);
}

void TdxSkinLookAndFeelPainter::DrawNavigatorGlyph(TcxCanvas* ACanvas, TCustomImageList* AImageList, int AImageIndex,
                                                   int AButtonIndex, const TRect& AGlyphRect, bool AEnabled,
                                                   bool AUserGlyphs) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  // Both glyph elements are required, because the image index may lead into either of them.
  if (!info || !info->NavigatorGlyphs || !info->NavigatorGlyphsVert || AUserGlyphs)
    return inherited::DrawNavigatorGlyph(ACanvas, AImageList, AImageIndex, AButtonIndex, AGlyphRect, AEnabled,
                                         AUserGlyphs);
  TdxSkinElement* element = info->NavigatorGlyphs;
  int index = AImageIndex;
  // The index runs on from the first element into the second. If NavigatorGlyphs has 10 images,
  // index 12 means image 2 of NavigatorGlyphsVert.
  if (index >= element->ImageCount()) {
    index -= element->ImageCount();
    element = info->NavigatorGlyphsVert;
  }
  if (AEnabled) return element->Draw(ACanvas->Handle(), AGlyphRect, index);
  // The grey copy holds only the part the canvas shows: one of a glyph far
  // larger than any device could not be made, and the paint would fail.
  const TRect visible = cxDrawableRect(ACanvas->Handle(), AGlyphRect);
  if (visible.IsEmpty()) return;
  TObjectPtr<TcxAlphaBitmap> bitmap(Make<TcxAlphaBitmap>(visible.Width(), visible.Height()));
  HDC bitmapDC = bitmap->Canvas()->Handle();
  // The bitmap's origin stands where the visible part starts on the canvas.
  SetWindowOrgEx(bitmapDC, visible.Left, visible.Top, nullptr);
  element->Draw(bitmapDC, AGlyphRect, index);
  // The origin goes back to zero because the blend below reads the bitmap in its own coordinates.
  SetWindowOrgEx(bitmapDC, 0, 0, nullptr);
  dxSkinGrayBitmap(bitmap.get());
  cxAlphaBlendBitmap(ACanvas->Handle(), bitmap.get(), visible, bitmap->ClientRect(), false, 255);
}

// ---------------------------------------------------------------------------
// Clock
// ---------------------------------------------------------------------------

namespace {

int dxSkinClockRound(double AValue) { return int(std::lround(AValue)); }

}  // namespace

// Fills a four-cornered hand: tip, one side, tail, other side. Angle 0 points right and, as Y
// grows downwards, larger angles turn clockwise. Tip and tail have separate X and Y radii, so the
// hands follow the ellipse of a clock that is not square.
void dxSkinDrawClockHand(TcxCanvas* ACanvas, const TPoint& ACenter, TColor AColor, double AWidth, double ATailX,
                         double ATailY, double ATipX, double ATipY, double AAngle) {
  constexpr double kPi = std::numbers::pi;
  auto at = [&](double AAngleOf, double ARadiusX, double ARadiusY) {
    return TPoint(ACenter.X + dxSkinClockRound(ARadiusX * std::cos(AAngleOf)),
                  ACenter.Y + dxSkinClockRound(ARadiusY * std::sin(AAngleOf)));
  };
  const TPoint tip = at(AAngle, ATipX, ATipY);
  ACanvas->SetBrushColor(AColor);
  ACanvas->BeginPath();
  // The tip pixel lies on the region's open edge when the hand points right or
  // down, so it is set by hand; in the hand's colour, never a marker colour
  // that would stay behind as a dot.
  ACanvas->PutPixel(tip.X, tip.Y, AColor);
  ACanvas->Pen()->SetColor(AColor);
  ACanvas->MoveTo(tip.X, tip.Y);
  // The side points lie a quarter turn either way from the hand at half its width. They use the
  // same radius on both axes, so the width is not stretched with the clock.
  const TPoint left = at(AAngle + kPi / 2, AWidth / 2, AWidth / 2);
  const TPoint tail = at(AAngle + kPi, ATailX, ATailY);
  const TPoint right = at(AAngle + 3 * kPi / 2, AWidth / 2, AWidth / 2);
  ACanvas->LineTo(left.X, left.Y);
  ACanvas->LineTo(tail.X, tail.Y);
  ACanvas->LineTo(right.X, right.Y);
  ACanvas->LineTo(tip.X, tip.Y);
  ACanvas->EndPath();
  // Filled without an outline: the path's region takes the hand colour.
  TObjectPtr<TcxRegion> region(ACanvas->PathToRegion());
  ACanvas->FillRegion(region.get(), AColor);
}

void dxSkinDrawClockHands(TcxCanvas* ACanvas, const TRect& ARect, TDateTime ADateTime, TColor AColor) {
  constexpr double kPi = std::numbers::pi;
  Word h = 0, m = 0, s = 0, ms = 0;
  DecodeTime(ADateTime, h, m, s, ms);
  TPoint center;
  cxCenterSizeInRect(ARect, TSize(), center);  // a midpoint always lies within the range
  // The edges are converted to double before the subtraction, which could overflow in int. The
  // radii stop 2 short of the edge: a clock 100 wide has rx = 48, which puts the hour tip at 36
  // from the centre and the minute tip at 40.8.
  const double rx = (double(ARect.Right) - ARect.Left) / 2.0 - 2, ry = (double(ARect.Bottom) - ARect.Top) / 2.0 - 2;
  // The hour hand turns once in 43200 seconds. Taking off 10800, three hours, moves the zero angle
  // from twelve o'clock to three: 3:00 gives 0 and points right, 12:00 gives a quarter turn back
  // and points up. Minutes and seconds count too, so the hand creeps between the hours.
  dxSkinDrawClockHand(ACanvas, center, AColor, 9, 0.15 * rx, 0.15 * ry, 0.75 * rx, 0.75 * ry,
                      ((h % 12) * 3600 + m * 60 + s - 10800) * 2 * kPi / 43200);
  // One turn takes 3600 seconds, and 900 is the quarter turn that makes 15 minutes point right.
  dxSkinDrawClockHand(ACanvas, center, AColor, 7, 0.2 * rx, 0.2 * ry, 0.85 * rx, 0.85 * ry,
                      (m * 60 + s - 900) * 2 * kPi / 3600);
  // The second hand moves in whole seconds: 15 gives angle 0, and 0 gives a quarter turn back,
  // straight up. It is a plain pen line drawn last, so it lies over the other two hands.
  const double a = (int(s) - 15) * 2 * kPi / 60;
  ACanvas->Pen()->SetColor(AColor);
  ACanvas->MoveTo(center.X, center.Y);
  ACanvas->LineTo(center.X + dxSkinClockRound(std::cos(a) * 0.9 * rx), center.Y + dxSkinClockRound(std::sin(a) * 0.9 * ry));
}

void TdxSkinLookAndFeelPainter::DrawClock(TcxCanvas* ACanvas, const TRect& ARect, TDateTime ADateTime,
                                          TColor ABackgroundColor) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinElement* face = info ? info->ClockElements[0] : nullptr;
  TdxSkinElement* glass = info ? info->ClockElements[1] : nullptr;
  // Face and glass are needed together; with only one of them the whole clock is left to the
  // inherited painter.
  if (!face || !glass) return inherited::DrawClock(ACanvas, ARect, ADateTime, ABackgroundColor);
  if (ARect.IsEmpty()) return;
  // A clock wider or taller than the int range has no size to draw at.
  const long long width = static_cast<long long>(ARect.Right) - ARect.Left;
  const long long height = static_cast<long long>(ARect.Bottom) - ARect.Top;
  if (width > INT_MAX || height > INT_MAX) return;
  // Drawn off-screen at the origin, then copied: the face, hands and glass
  // blend with each other, never with what is on the canvas. The bitmap holds
  // only the part the canvas shows: one of a huge clock could not be made.
  const TRect visible = cxDrawableRect(ACanvas->Handle(), ARect);
  if (visible.IsEmpty()) return;
  TObjectPtr<TcxBitmap> bitmap(Make<TcxBitmap>(visible.Width(), visible.Height()));
  TcxCanvas* canvas = bitmap->cxCanvas();
  // Shifts the bitmap to the visible part of the clock. If ARect.Left is -30 and the visible part
  // starts at 0, the origin is 30, so column 30 of the clock falls on the bitmap's column 0.
  SetWindowOrgEx(canvas->Handle(), visible.Left - ARect.Left, visible.Top - ARect.Top, nullptr);
  // The clock keeps its full size here although the bitmap may be smaller, so a partly hidden
  // clock is not squeezed into the visible part.
  const TRect r(0, 0, int(width), int(height));
  // The copy at the end replaces the canvas pixels, so the background must be laid down first to
  // show through the transparent parts of the face.
  canvas->FillRect(r, ABackgroundColor);
  face->Draw(canvas->Handle(), r);
  dxSkinDrawClockHands(canvas, r, ADateTime, face->TextColor());
  // The glass comes after the hands because it has to cover them.
  glass->Draw(canvas->Handle(), r);
  // BitBlt takes its source position in logical coordinates, so the origin must be back at zero
  // for 0, 0 to mean the bitmap's first pixel.
  SetWindowOrgEx(canvas->Handle(), 0, 0, nullptr);
  BitBlt(ACanvas->Handle(), visible.Left, visible.Top, visible.Width(), visible.Height(), canvas->Handle(), 0, 0,
         SRCCOPY);
}
