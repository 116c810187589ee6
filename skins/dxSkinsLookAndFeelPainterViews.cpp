// The skin painter's operations for data views: headers and their text, the
// group-by box, filter panel and buttons, row indicators, the colours of grids
// and vertical grids, scheduler navigation buttons and date-navigator parts.
#include "foundation/cxGeometry.h"
#include "foundation/cxGraphicsCanvas.h"

#include <algorithm>
#include <climits>
#include "platform/gui/StdCtrls.h"
#include "skins/dxSkinsCoreDraw.h"
#include "skins/dxSkinsLookAndFeelPainter.h"

namespace {

// The element's colour or text colour once it exists (whatever the value).
template <TColor (TdxSkinElement::*Get)() const>
TColor ElementColor(TdxSkinElement* AElement, TColor AFallback) {
  // Get is a template argument, so one body serves both Color and TextColor. AFallback counts only
  // for a null element. DX_SKIN_ELEMENT_COLOR tests the element before it calls this, so the
  // clDefault it passes is not what a missing element yields there; that case goes to the
  // inherited operation.
  return AElement ? (AElement->*Get)() : AFallback;
}

// A colour object's value: with AStrict only when it is set to a real colour.
TColor ColorOf(TdxSkinColor* AColor, bool AStrict, TColor AFallback) {
  // The null test comes first, so a missing colour object gives the fallback in both modes.
  // Without AStrict an existing object's value is returned even when it is not a real colour; with
  // AStrict such a value is replaced by AFallback.
  if (!AColor || (AStrict && !dxSkinIsSkinColorSet(AColor))) return AFallback;
  return AColor->Value();
}

}  // namespace

// Builds one const colour operation for each line below. Without skin info the inherited colour is
// returned. With it, ColorOf chooses between the skin's colour object and the inherited colour,
// which is worked out in either case because it is passed as an argument.
#define DX_SKIN_COLOR(Operation, Member, Strict)                                           \
  TColor TdxSkinLookAndFeelPainter::Operation() const {                                      \
    TdxSkinLookAndFeelPainterInfo* info = SkinInfo();                                        \
    return info ? ColorOf(info->Member, Strict, inherited::Operation()) : inherited::Operation(); \
  }
// The scheduler and Office 11 group row colours are not strict: once the skin has the object, its
// value is used as it stands. The date navigator colours are strict, so an object that holds no
// real colour still leads to the inherited one. Moving a line from false to true changes what a
// skin with an unset colour shows.
DX_SKIN_COLOR(DefaultSchedulerBackgroundColor, ContentColor, false)
DX_SKIN_COLOR(DefaultSchedulerControlColor, ContentColor, false)
DX_SKIN_COLOR(DefaultSchedulerBorderColor, ContainerBorderColor, false)
DX_SKIN_COLOR(DefaultSchedulerNavigatorColor, SchedulerNavigatorColor, false)
DX_SKIN_COLOR(GridGroupRowStyleOffice11SeparatorColor, GridGroupRowStyleOffice11SeparatorColor, false)
DX_SKIN_COLOR(GridGroupRowStyleOffice11TextColor, GridGroupRowStyleOffice11TextColor, false)
DX_SKIN_COLOR(DefaultDateNavigatorTextColor, CalendarDayTextColor, true)
DX_SKIN_COLOR(DefaultDateNavigatorHolydayTextColor, CalendarHolidayTextColor, true)
DX_SKIN_COLOR(DefaultDateNavigatorInactiveTextColor, CalendarInactiveDayTextColor, true)
DX_SKIN_COLOR(DefaultDateNavigatorSelectionColor, CalendarSelectedDayColor, true)
DX_SKIN_COLOR(DefaultDateNavigatorSelectionTextColor, CalendarSelectedDayTextColor, true)
DX_SKIN_COLOR(DefaultDateNavigatorSeparator1Color, CalendarSeparatorColor, true)
DX_SKIN_COLOR(DefaultDateNavigatorTodayFrameColor, CalendarTodayFrameColor, true)
DX_SKIN_COLOR(DefaultDateNavigatorTodayTextColor, CalendarTodayTextColor, true)
#undef DX_SKIN_COLOR

#define DX_SKIN_ELEMENT_COLOR(Operation, Member, Getter)                                   \
  TColor TdxSkinLookAndFeelPainter::Operation() const {                                      \
    TdxSkinLookAndFeelPainterInfo* info = SkinInfo();                                        \
    return info && info->Member ? ElementColor<&TdxSkinElement::Getter>(info->Member, clDefault) \
                                : inherited::Operation();                                    \
  }
DX_SKIN_ELEMENT_COLOR(DefaultHeaderColor, Header, Color)
DX_SKIN_ELEMENT_COLOR(DefaultHeaderTextColor, Header, TextColor)
DX_SKIN_ELEMENT_COLOR(DefaultGroupByBoxTextColor, GridGroupByBox, TextColor)
DX_SKIN_ELEMENT_COLOR(DefaultGridLineColor, GridLine, Color)
DX_SKIN_ELEMENT_COLOR(DefaultFixedSeparatorColor, GridFixedLine, Color)
DX_SKIN_ELEMENT_COLOR(DefaultRecordSeparatorColor, GridFixedLine, Color)
DX_SKIN_ELEMENT_COLOR(DefaultSeparatorColor, CardViewSeparator, Color)
DX_SKIN_ELEMENT_COLOR(DefaultGroupColor, GridGroupRow, Color)
DX_SKIN_ELEMENT_COLOR(DefaultGroupTextColor, GridGroupRow, TextColor)
DX_SKIN_ELEMENT_COLOR(DefaultFilterBoxTextColor, FilterPanel, TextColor)
DX_SKIN_ELEMENT_COLOR(DefaultVGridLineColor, VGridLine[0], Color)
DX_SKIN_ELEMENT_COLOR(DefaultSchedulerViewTextColor, SchedulerAppointment[1], TextColor)
DX_SKIN_ELEMENT_COLOR(DefaultVGridBandLineColor, VGridLine[1], Color)
DX_SKIN_ELEMENT_COLOR(DefaultVGridCategoryColor, VGridCategory, Color)
DX_SKIN_ELEMENT_COLOR(DefaultVGridCategoryTextColor, VGridCategory, TextColor)
DX_SKIN_ELEMENT_COLOR(DefaultVGridHeaderColor, VGridRowHeader, Color)
DX_SKIN_ELEMENT_COLOR(DefaultVGridHeaderTextColor, VGridRowHeader, TextColor)
#undef DX_SKIN_ELEMENT_COLOR

TColor TdxSkinLookAndFeelPainter::DefaultHeaderBackgroundColor() const {
  // The presence of the colour object decides, not its value, so an unset colour in the skin is
  // returned as it is and does not lead to the inherited one.
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  return info && info->HeaderBackgroundColor ? info->HeaderBackgroundColor->Value()
                                             : inherited::DefaultHeaderBackgroundColor();
}

TColor TdxSkinLookAndFeelPainter::DefaultHeaderBackgroundTextColor() const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  return info && info->HeaderBackgroundTextColor ? info->HeaderBackgroundTextColor->Value()
                                                 : inherited::DefaultHeaderBackgroundTextColor();
}

TColor TdxSkinLookAndFeelPainter::DefaultGridDetailsSiteColor() const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinColor* color = info ? info->ContentColor : nullptr;
  // Strict, unlike DefaultSchedulerBackgroundColor, which reads the same ContentColor: an unset
  // value gives the inherited colour here. The null case rests on dxSkinIsSkinColorSet answering
  // false for a null pointer, since color is dereferenced right after it.
  return dxSkinIsSkinColorSet(color) ? color->Value() : inherited::DefaultGridDetailsSiteColor();
}

TColor TdxSkinLookAndFeelPainter::GridGroupRowStyleOffice11ContentColor(bool AHasData) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinColor* color = info ? info->GridGroupRowStyleOffice11ContentColor : nullptr;
  // The skin has a single colour for rows with and without data; AHasData makes a difference only
  // to the inherited operation.
  return color ? color->Value() : inherited::GridGroupRowStyleOffice11ContentColor(AHasData);
}

TColor TdxSkinLookAndFeelPainter::DefaultSchedulerTimeRulerColor() const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinElement* ruler = info ? info->SchedulerTimeRuler : nullptr;
  // Here the colour itself is tested as well as the element. A skin may have a time ruler element
  // that sets no colour, and the inherited colour is then used, where the element colour macro
  // above would hand out the unset value.
  return ruler && dxSkinIsColorSet(ruler->Color()) ? ruler->Color() : inherited::DefaultSchedulerTimeRulerColor();
}

TColor TdxSkinLookAndFeelPainter::DefaultSchedulerTimeRulerTextColor() const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinElement* ruler = info ? info->SchedulerTimeRuler : nullptr;
  return ruler && dxSkinIsColorSet(ruler->TextColor()) ? ruler->TextColor()
                                                       : inherited::DefaultSchedulerTimeRulerTextColor();
}

TcxBorders TdxSkinLookAndFeelPainter::HeaderBorders(TcxNeighbors ANeighbors) const {
  // Where two headers touch, only one of them may own the shared edge. The header with a neighbour
  // on its left or above gives up that side, and the neighbour's right or bottom side stays as the
  // inherited rule has it. DrawHeader then pushes the element's own edge out of sight on each side
  // missing from this set.
  TcxBorders result = inherited::HeaderBorders(ANeighbors);
  if (ANeighbors.Contains(nLeft)) result.Exclude(bLeft);
  if (ANeighbors.Contains(nTop)) result.Exclude(bTop);
  return result;
}

bool TdxSkinLookAndFeelPainter::GridDrawHeaderCellsFirst() const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  // An element with alpha lets what lies beneath it show through, so the order of drawing matters
  // and the answer is false for it. An opaque header element gives true.
  return info && info->Header ? !info->Header->IsAlphaUsed() : inherited::GridDrawHeaderCellsFirst();
}

TColor TdxSkinLookAndFeelPainter::PivotGridHeadersAreaColor() const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  // The pivot grid has no element of its own for this area; it borrows the colours of the grid's
  // group-by box, and only those that are really set.
  TdxSkinElement* area = info ? info->GridGroupByBox : nullptr;
  return area && dxSkinIsColorSet(area->Color()) ? area->Color() : inherited::PivotGridHeadersAreaColor();
}

TColor TdxSkinLookAndFeelPainter::PivotGridHeadersAreaTextColor() const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinElement* area = info ? info->GridGroupByBox : nullptr;
  return area && dxSkinIsColorSet(area->TextColor()) ? area->TextColor() : inherited::PivotGridHeadersAreaTextColor();
}

int TdxSkinLookAndFeelPainter::FooterCellBorderSize() const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (!info || !info->FooterCell) return inherited::FooterCellBorderSize();
  const TRect& offset = info->FooterCell->ContentOffset();
  // Callers get one size for all four sides, so the widest offset is taken and no side of the
  // element is cut short. Offsets of 1, 2, 1 and 3 give 3.
  return std::max({offset.Left, offset.Top, offset.Right, offset.Bottom});
}

void TdxSkinLookAndFeelPainter::DrawFooterCellBorder(TcxCanvas* ACanvas, const TRect& R) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  // With a footer cell element there is nothing to draw here: DrawFooterCellContent paints the
  // whole element over the cell's bounds, and a second border would lie on top of it.
  if (!info || !info->FooterCell) inherited::DrawFooterCellBorder(ACanvas, R);
}

void TdxSkinLookAndFeelPainter::DrawFooterPanelFrame(TcxCanvas* ACanvas, const TRect& ABounds,
                                                     TcxBorders ABorders) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinElement* panel = info ? info->FooterPanel : nullptr;
  // The fallback is the ultra-flat footer border, named outright rather than through inherited. It
  // takes no set of borders, so ABorders has no effect without a panel element.
  if (!panel) return TcxUltraFlatLookAndFeelPainter::DrawFooterBorder(ACanvas, ABounds);
  const TRect& offset = panel->ContentOffset();
  const int separator = FooterSeparatorSize();
  // The inside of the panel is cut out of the clip region before drawing, so that only the frame
  // is painted and the footer's content stays untouched. With bounds 0, 0, 100, 20, side and
  // bottom offsets of 2 and a separator of 1, the area 2, 1, 98, 18 is left out.
  ACanvas->SaveClipRegion();
  dxSkinExcludeClipRect(ACanvas, dxSkinDeflatedRect(ABounds, offset.Left, separator, offset.Right, offset.Bottom));
  // The sides without a border reach past the bounds, so the panel's own edge
  // there stays out of sight.
  const TRect r = dxSkinInflatedRect(ABounds, TRect(ABorders.Contains(bLeft) ? 0 : offset.Left,
                                                    ABorders.Contains(bTop) ? 0 : separator,
                                                    ABorders.Contains(bRight) ? 0 : offset.Right,
                                                    ABorders.Contains(bBottom) ? 0 : offset.Bottom));
  // With a left offset of 2 and no bLeft, the panel starts 2 pixels before ABounds.Left. Its own
  // left edge then falls outside the bounds and the strip inside them shows the panel's middle.
  panel->Draw(ACanvas->Handle(), r);
  ACanvas->RestoreClipRegion();
}

void TdxSkinLookAndFeelPainter::DrawFooterBorder(TcxCanvas* ACanvas, const TRect& R) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinElement* panel = info ? info->FooterPanel : nullptr;
  if (!panel) return inherited::DrawFooterBorder(ACanvas, R);
  const TRect& offset = panel->ContentOffset();
  // Inside R only the right and bottom strips stay open to drawing. For R of 0, 0, 100, 20 with
  // offsets of 2, the area 0, 0, 98, 18 is excluded, which leaves the last two columns and the
  // last two rows.
  ACanvas->SaveClipRegion();
  dxSkinExcludeClipRect(ACanvas, dxSkinDeflatedRect(R, 0, 0, offset.Right, offset.Bottom));
  // The panel is drawn from one row above R, and this keeps that extra row from being painted over
  // whatever stands there.
  dxSkinExcludeClipRect(ACanvas, TRect(R.Left, R.Top - 1, R.Right, R.Top));
  // Starting further left and one row higher moves the panel's left and top edges out of R. The
  // offset is widened to 64 bits before the minus sign, because negating the lowest int would
  // overflow.
  panel->Draw(ACanvas->Handle(), dxSkinDeflatedRect(R, -Int64(offset.Left), -1, 0, 0));
  ACanvas->RestoreClipRegion();
}

void TdxSkinLookAndFeelPainter::DrawFooterContent(TcxCanvas* ACanvas, const TRect& ARect,
                                                  const TcxViewParams& AViewParams) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinElement* panel = info ? info->FooterPanel : nullptr;
  // A background bitmap that holds a picture takes precedence over the skin, so the panel element
  // is used only when there is none or it is empty.
  if (!panel || (AViewParams.Bitmap && !AViewParams.Bitmap->Empty()))
    return inherited::DrawFooterContent(ACanvas, ARect, AViewParams);
  const TRect& offset = panel->ContentOffset();
  const int separator = FooterSeparatorSize();
  // The panel is enlarged by its own offsets so that its middle, not its edges, covers ARect. With
  // offsets of 2 and a separator of 1, an ARect of 10, 10, 50, 30 is drawn as 8, 9, 52, 32. No
  // clip is set here, so the edges land around ARect.
  panel->Draw(ACanvas->Handle(),
              dxSkinInflatedRect(ARect, TRect(offset.Left, separator, offset.Right, offset.Bottom)));
}

void TdxSkinLookAndFeelPainter::DrawFooterCellContent(TcxCanvas* ACanvas, const TRect& ABounds,
                                                      TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert,
                                                      bool AMultiLine, const String& AText, TFont* AFont,
                                                      TColor ATextColor, TColor ABkColor,
                                                      const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  // The element goes first, because what the inherited operation draws has to stand on top of it.
  // The inherited call is made with or without an element, so the text does not depend on the
  // skin.
  if (info && info->FooterCell) info->FooterCell->Draw(ACanvas->Handle(), ABounds);
  inherited::DrawFooterCellContent(ACanvas, ABounds, AAlignmentHorz, AAlignmentVert, AMultiLine, AText, AFont,
                                   ATextColor, ABkColor, AOnDrawBackground);
}

void TdxSkinLookAndFeelPainter::DrawHeader(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextAreaBounds,
                                           TcxNeighbors ANeighbors, TcxBorders ABorders, TcxButtonState AState,
                                           TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert,
                                           bool AMultiLine, bool AShowEndEllipsis, const String& AText,
                                           TFont* AFont, TColor ATextColor, TColor ABkColor,
                                           const TcxDrawBackgroundEvent& AOnDrawBackground, bool AIsLast,
                                           bool AIsGroup) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  // Group headers have an element of their own. There is no step from a missing HeaderSpecial to
  // Header: a skin without it gets the inherited group header.
  TdxSkinElement* element = info ? (AIsGroup ? info->HeaderSpecial : info->Header) : nullptr;
  if (!element)
    return inherited::DrawHeader(ACanvas, ABounds, ATextAreaBounds, ANeighbors, ABorders, AState, AAlignmentHorz,
                                 AAlignmentVert, AMultiLine, AShowEndEllipsis, AText, AFont, ATextColor, ABkColor,
                                 AOnDrawBackground, AIsLast, AIsGroup);
  // No room, or squeezed past none: the clip below would take the rectangle turned the
  // right way round, and the element would show along its edge.
  if (ABounds.Right <= ABounds.Left || ABounds.Bottom <= ABounds.Top) return;
  // Saved only after the early returns above, so each save has its restore at the end. A new
  // return between the two would leave the canvas clipped to this header.
  ACanvas->SaveClipRegion();
  ACanvas->IntersectClipRect(ABounds);
  // Neighbouring headers overlap their shared edges; the clip keeps each in its bounds.
  const TRect r(ABounds.Left - (ABorders.Contains(bLeft) ? 0 : 1), ABounds.Top - (ABorders.Contains(bTop) ? 0 : 1),
                ABounds.Right + (ABorders.Contains(bRight) ? 0 : 1),
                ABounds.Bottom + (ABorders.Contains(bBottom) ? 0 : 1));
  // On a side without a border the element is drawn one pixel too far and the clip cuts that pixel
  // off. With bounds from 10 to 60, no bLeft and a bRight, it is drawn from 9 to 60 and column 9,
  // where its left edge begins, is hidden.
  element->Draw(ACanvas->Handle(), r, 0, dxSkinButtonStateMap[AState]);
  // Drawn after the element and still inside the clip, so text that is too long cannot run into
  // the next header.
  DrawCellContent(ACanvas, HeaderContentBounds(ABounds, ABorders), ATextAreaBounds, AState, AAlignmentHorz,
                  AAlignmentVert, AMultiLine, AShowEndEllipsis, AText, AFont, ATextColor, ABkColor, AOnDrawBackground,
                  false);
  ACanvas->RestoreClipRegion();
}

void TdxSkinLookAndFeelPainter::DrawHeaderEx(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextAreaBounds,
                                             TcxNeighbors ANeighbors, TcxBorders ABorders, TcxButtonState AState,
                                             TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert,
                                             bool AMultiLine, bool AShowEndEllipsis, const String& AText,
                                             TFont* AFont, TColor ATextColor, TColor ABkColor,
                                             const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  // The two flags at the end are AIsLast and AIsGroup. With both false this draws the plain Header
  // element, or the inherited header when the skin has none.
  DrawHeader(ACanvas, ABounds, ATextAreaBounds, ANeighbors, ABorders, AState, AAlignmentHorz, AAlignmentVert,
             AMultiLine, AShowEndEllipsis, AText, AFont, ATextColor, ABkColor, AOnDrawBackground, false, false);
}

void TdxSkinLookAndFeelPainter::DrawHeaderSeparator(TcxCanvas* ACanvas, const TRect& ABounds, int AIndentSize,
                                                    TColor AColor, const TcxViewParams& AViewParams) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (!info || !info->HeaderBackgroundColor)
    return inherited::DrawHeaderSeparator(ACanvas, ABounds, AIndentSize, AColor, AViewParams);
  // The indent is taken off both ends: bounds from 0 to 100 with an indent of 5 fill 5 to 95.
  // AColor and AViewParams are used only by the inherited version.
  ACanvas->FillRect(TRect(ABounds.Left + AIndentSize, ABounds.Top, ABounds.Right - AIndentSize, ABounds.Bottom),
                    info->HeaderBackgroundColor->Value());
}

void TdxSkinLookAndFeelPainter::DrawCellContent(TcxCanvas* ACanvas, const TRect& ABounds,
                                                const TRect& ATextAreaBounds, TcxButtonState AState,
                                                TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert,
                                                bool AMultiLine, bool AShowEndEllipsis, const String& AText,
                                                TFont* AFont, TColor ATextColor, TColor ABkColor,
                                                const TcxDrawBackgroundEvent& AOnDrawBackground,
                                                bool AIsFooter) const {
  // The text stands on the header element; without one the Office 2003
  // content (its fill behind the text) is the header's picture.
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (!info || !info->Header)
    return inherited::DrawCellContent(ACanvas, ABounds, ATextAreaBounds, AState, AAlignmentHorz, AAlignmentVert,
                                      AMultiLine, AShowEndEllipsis, AText, AFont, ATextColor, ABkColor,
                                      AOnDrawBackground, AIsFooter);
  // Leaves before the brush and font are touched, so a header without text does not change the
  // canvas. DrawIndicatorItem and DrawDateNavigatorDateHeader pass an empty text and reach this
  // point when the skin has a header element.
  if (AText.empty()) return;
  // No background: the element already stands behind the text.
  ACanvas->Brush()->SetStyle(bsClear);
  // A null font keeps the one the canvas already has. The colour must be set after this step,
  // because assigning a font copies its colour too and would overwrite ATextColor.
  if (AFont) ACanvas->Font()->Assign(AFont);
  ACanvas->Font()->SetColor(ATextColor);
  TRect text = ATextAreaBounds;
  ACanvas->DrawTexT(AText, text, AAlignmentHorz, AAlignmentVert, AMultiLine, AShowEndEllipsis);
  // The brush becomes solid again whatever its style was on entry, so later fills are not left
  // clear. The font and its colour stay changed on the canvas.
  ACanvas->Brush()->SetStyle(bsSolid);
}

void TdxSkinLookAndFeelPainter::DrawGroupByBox(TcxCanvas* ACanvas, const TRect& ARect, bool ATransparent,
                                               TColor ABackgroundColor, TBitmap* ABackgroundBitmap) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (!info || !info->GridGroupByBox)
    return inherited::DrawGroupByBox(ACanvas, ARect, ATransparent, ABackgroundColor, ABackgroundBitmap);
  // The element covers the whole box, so the transparency flag, the background colour and the
  // bitmap count only for the inherited version. DrawFilterPanel works in the same way.
  info->GridGroupByBox->Draw(ACanvas->Handle(), ARect);
}

void TdxSkinLookAndFeelPainter::DrawFilterPanel(TcxCanvas* ACanvas, const TRect& ARect, bool ATransparent,
                                                TColor ABackgroundColor, TBitmap* ABackgroundBitmap) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (!info || !info->FilterPanel)
    return inherited::DrawFilterPanel(ACanvas, ARect, ATransparent, ABackgroundColor, ABackgroundBitmap);
  info->FilterPanel->Draw(ACanvas->Handle(), ARect);
}

void TdxSkinLookAndFeelPainter::DrawFilterDropDownButton(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState,
                                                         bool AIsFilterActive) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  // Index 1 is the button of an active filter, index 0 the other. Each falls back by itself, so a
  // skin with just one of them gets the inherited drawing for the other.
  TdxSkinElement* element = info ? info->FilterButtons[AIsFilterActive ? 1 : 0] : nullptr;
  if (!element) return inherited::DrawFilterDropDownButton(ACanvas, R, AState, AIsFilterActive);
  element->Draw(ACanvas->Handle(), R, 0, dxSkinButtonStateMap[AState]);
}

void TdxSkinLookAndFeelPainter::DrawFilterCloseButton(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  // FilterCloseButtonSize reads the size from this same entry. Both have to use the same index, or
  // the button would be laid out with the size of another element.
  TdxSkinElement* element = info ? info->EditButtonElements[1] : nullptr;
  if (!element) return inherited::DrawFilterCloseButton(ACanvas, R, AState);
  element->Draw(ACanvas->Handle(), R, 0, dxSkinButtonStateMap[AState]);
}

TPoint TdxSkinLookAndFeelPainter::FilterCloseButtonSize() const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinElement* element = info ? info->EditButtonElements[1] : nullptr;
  if (!element) return inherited::FilterCloseButtonSize();
  const TSize size = element->Size();
  return TPoint(size.cx, size.cy);
}

namespace {

// One indicator frame centred in R.
void dxSkinDrawIndicatorFrame(TcxCanvas* ACanvas, TdxSkinElement* AImages, const TRect& R, int AImageIndex) {
  // The frame keeps the size of the element's image and is not stretched to R. A frame of 10 by 8
  // centred in 0, 0, 20, 20 is drawn at 5, 6, 15, 14.
  const TSize size = AImages->Image()->Size();
  TPoint origin;
  // When no origin is found for the frame, nothing is drawn at all.
  if (!cxCenterSizeInRect(R, size, origin)) return;
  AImages->Draw(ACanvas->Handle(), TRect(origin, TPoint(origin.X + size.cx, origin.Y + size.cy)), AImageIndex);
}

}  // namespace

void TdxSkinLookAndFeelPainter::DrawIndicatorImage(TcxCanvas* ACanvas, const TRect& R, TcxIndicatorKind AKind) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (!info || !info->IndicatorImages) return inherited::DrawIndicatorImage(ACanvas, R, AKind);
  // Tested after the fallback, so the inherited operation also receives ikNone and decides for
  // itself.
  if (AKind == ikNone) return;
  // The kind is used directly as the index, with no range check. A new kind, or a new order of the
  // kinds, needs the table changed with it, or a wrong frame is shown or the read goes past the
  // seven entries. The kind with value 3 shows frame 2, the one with value 6 frame 8.
  static const int imageIndexes[] = {0, 0, 1, 2, 0, 0, 8};  // by TcxIndicatorKind
  dxSkinDrawIndicatorFrame(ACanvas, info->IndicatorImages, R, imageIndexes[AKind]);
}

void TdxSkinLookAndFeelPainter::DrawIndicatorCustomizationMark(TcxCanvas* ACanvas, const TRect& R,
                                                               TColor AColor) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (!info || !info->IndicatorImages) return inherited::DrawIndicatorCustomizationMark(ACanvas, R, AColor);
  // The mark is frame 2 of the indicator images, which the table in DrawIndicatorImage also gives
  // to one of the kinds. AColor has no effect here, as the frame brings its own colours.
  dxSkinDrawIndicatorFrame(ACanvas, info->IndicatorImages, R, 2);
}

void TdxSkinLookAndFeelPainter::DrawIndicatorItem(TcxCanvas* ACanvas, const TRect& R, TcxIndicatorKind AKind,
                                                  TColor AColor,
                                                  const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  // The header behind the indicator reaches up over the header border above.
  const TRect header(R.Left, R.Top - HeaderBorderSize(), R.Right, R.Bottom);
  // Naming a neighbour above removes bTop, so DrawHeader also hides the element's top edge. With
  // R.Top at 20 and a border size of 1, the header starts at 19, the element is drawn from 18 and
  // the clip cuts it at 19. No text is passed, so the null font and clNone are not used with a
  // skin header.
  DrawHeader(ACanvas, header, header, TcxNeighbors(), HeaderBorders(TcxNeighbors{nTop, nBottom}), cxbsNormal,
             taLeftJustify, vaTop, false, false, String(), nullptr, clNone, AColor, AOnDrawBackground, false, false);
  // Comes after the header, which would otherwise cover it, and is given R rather than the taller
  // header rectangle, so that it is centred in the row itself.
  DrawIndicatorImage(ACanvas, R, AKind);
}

void TdxSkinLookAndFeelPainter::DrawIndicatorItemEx(TcxCanvas* ACanvas, const TRect& R, TcxIndicatorKind AKind,
                                                    TColor AColor,
                                                    const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  // The skin makes no difference between the two forms of indicator, so both share one way of
  // drawing.
  DrawIndicatorItem(ACanvas, R, AKind, AColor, AOnDrawBackground);
}

// ---------------------------------------------------------------------------
// Schedulers and date navigators
// ---------------------------------------------------------------------------

void TdxSkinLookAndFeelPainter::DrawSchedulerNavigationButtonContent(TcxCanvas* ACanvas, const TRect& ARect,
                                                                     const TRect& AArrowRect, bool AIsNextButton,
                                                                     TcxButtonState AState) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinElement* button = info ? info->SchedulerNavigationButtons[AIsNextButton ? 1 : 0] : nullptr;
  if (!button)
    return inherited::DrawSchedulerNavigationButtonContent(ACanvas, ARect, AArrowRect, AIsNextButton, AState);
  // No room, or squeezed past none: the clip below would take the rectangle
  // turned the right way round, and the arrow would show along its edge.
  if (ARect.IsEmpty()) return;
  // One pixel outwards, away from the view, inside the clip.
  const TRect r(ARect.Left - (AIsNextButton ? 0 : 1), ARect.Top, ARect.Right + (AIsNextButton ? 1 : 0), ARect.Bottom);
  // The element's outer pixel falls to the clip: a next button from 80 to 100 is drawn from 80 to
  // 101, a previous one from 0 to 20 is drawn from -1 to 20. The side facing the view is kept
  // whole.
  ACanvas->SaveClipRegion();
  ACanvas->IntersectClipRect(ARect);
  button->Draw(ACanvas->Handle(), r, 0, dxSkinButtonStateMap[AState]);
  // The arrow is optional: without its element the button still appears, only bare. It is drawn
  // second so that it stands on the button, and inside the clip, so it cannot leave ARect.
  if (TdxSkinElement* arrow = info->SchedulerNavigationButtonsArrow[AIsNextButton ? 1 : 0])
    arrow->Draw(ACanvas->Handle(), AArrowRect, 0, dxSkinButtonStateMap[AState]);
  ACanvas->RestoreClipRegion();
}

void TdxSkinLookAndFeelPainter::CalculateSchedulerNavigationButtonRects(bool AIsNextButton, bool ACollapsed,
                                                                        TSize APrevButtonTextSize,
                                                                        TSize ANextButtonTextSize, TRect& ABounds,
                                                                        TRect& ATextRect, TRect& AArrowRect) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinElement* button = info ? info->SchedulerNavigationButtons[AIsNextButton ? 1 : 0] : nullptr;
  // Zero when the skin has no button for this side, which skips the widening and leaves the bounds
  // as the caller gave them.
  const int minWidth = button ? button->MinSize().cx : 0;
  // Widths in 64 bits: a button spanning more than half the int range is
  // wide enough, and one at an end of the range widens as far as it goes.
  if (minWidth > 0 && Int64(ABounds.Right) - ABounds.Left < minWidth) {
    // The outer edge stays in place and the button grows inwards. With a minimum width of 30, a
    // next button from 90 to 100 becomes 70 to 100 and a previous one from 0 to 10 becomes 0 to
    // 30.
    if (AIsNextButton)
      ABounds.Left = int(std::max<Int64>(Int64(ABounds.Right) - minWidth, INT_MIN));
    else
      ABounds.Right = int(std::min<Int64>(Int64(ABounds.Left) + minWidth, INT_MAX));
  }
  // Must follow the widening, because the inherited operation receives ABounds and would otherwise
  // place the text and the arrow for the narrower button.
  inherited::CalculateSchedulerNavigationButtonRects(AIsNextButton, ACollapsed, APrevButtonTextSize,
                                                     ANextButtonTextSize, ABounds, ATextRect, AArrowRect);
}

TColor TdxSkinLookAndFeelPainter::SchedulerNavigationButtonTextColor(bool AIsNextButton, TcxButtonState AState,
                                                                     TColor ADefaultColor) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinElement* button = info ? info->SchedulerNavigationButtons[AIsNextButton ? 1 : 0] : nullptr;
  if (!button) return inherited::SchedulerNavigationButtonTextColor(AIsNextButton, AState, ADefaultColor);
  const TColor color = button->GetTextColor(AState);
  // clDefault means that the element names no text colour for this state, so the caller's colour
  // is used in its place.
  return color == clDefault ? ADefaultColor : color;
}

void TdxSkinLookAndFeelPainter::DrawSchedulerNavigatorButton(TcxCanvas* ACanvas, const TRect& R,
                                                             TcxButtonState AState) const {
  // No fallback: without the editor button nothing is drawn.
  DrawEditButtonElement(ACanvas, R, false, dxSkinButtonStateMap[AState]);
}

void TdxSkinLookAndFeelPainter::SchedulerNavigationButtonSizes(bool AIsNextButton, TRect& ABorders,
                                                               TSize& AArrowSize, bool& AHasTextArea) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinElement* button = info ? info->SchedulerNavigationButtons[AIsNextButton ? 1 : 0] : nullptr;
  TdxSkinElement* arrow = info ? info->SchedulerNavigationButtonsArrow[AIsNextButton ? 1 : 0] : nullptr;
  // Both elements are needed, so that the borders, the arrow size and the text flag come from one
  // source, never half from the skin and half from the inherited painter.
  if (!button || !arrow)
    return inherited::SchedulerNavigationButtonSizes(AIsNextButton, ABorders, AArrowSize, AHasTextArea);
  ABorders = button->ContentOffset();
  AArrowSize = arrow->Size();
  // The button has a text area only when its element has an image that is not empty.
  AHasTextArea = !button->Image()->Empty();
}

void TdxSkinLookAndFeelPainter::DrawSchedulerEventProgress(TcxCanvas* ACanvas, const TRect& ABounds,
                                                           const TRect& AProgress, const TcxViewParams& AViewParams,
                                                           bool ATransparent) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinElement* border = info ? info->ProgressBarElements[0] : nullptr;
  TdxSkinElement* chunk = info ? info->ProgressBarElements[2] : nullptr;
  // Border and chunk are used together or not at all, so a skin chunk is never set in an inherited
  // border.
  if (!border || !chunk)
    return inherited::DrawSchedulerEventProgress(ACanvas, ABounds, AProgress, AViewParams, ATransparent);
  // The border comes first and the chunk is laid over it; in the other order the border element
  // could cover the progress. The view parameters and ATransparent affect only the inherited
  // version.
  border->Draw(ACanvas->Handle(), ABounds);
  chunk->Draw(ACanvas->Handle(), AProgress);
}

TRect TdxSkinLookAndFeelPainter::SchedulerEventProgressOffsets() const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinElement* border = info ? info->ProgressBarElements[0] : nullptr;
  // Taken from the same element that DrawSchedulerEventProgress uses for the border, so the
  // progress area laid out with these offsets fits the frame drawn around it.
  return border ? border->ContentOffset() : inherited::SchedulerEventProgressOffsets();
}

void TdxSkinLookAndFeelPainter::DrawMonthHeader(TcxCanvas* ACanvas, const TRect& ABounds, const String& AText,
                                                TcxNeighbors ANeighbors, const TcxViewParams& AViewParams,
                                                TcxHeaderArrows AArrows, int ASideWidth,
                                                const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  // The whole header serves as the text area and the month's name is centred in it. The borders
  // follow from the neighbours, so months side by side share one edge.
  DrawHeader(ACanvas, ABounds, ABounds, ANeighbors, HeaderBorders(ANeighbors), cxbsNormal, taCenter, vaCenter, false,
             false, AText, AViewParams.Font, AViewParams.TextColor, AViewParams.Color, AOnDrawBackground, false,
             false);
  // The arrows go on after the header, which would paint over them. Their colour is the date
  // navigator's header text colour, not the one in AViewParams.
  DrawMonthHeaderArrows(ACanvas, ABounds, DefaultDateNavigatorHeaderTextColor(false), ASideWidth, AArrows);
}

void TdxSkinLookAndFeelPainter::DrawDateNavigatorDateHeader(TcxCanvas* ACanvas, TRect& R) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (!info || !info->Header) return inherited::DrawDateNavigatorDateHeader(ACanvas, R);
  // R is the caller's own rectangle and stays one pixel wider on both sides after the call. The
  // inherited version gets it unchanged.
  R.Left -= 1;
  R.Right += 1;
  // With no borders, DrawHeader puts all four edges of the element outside the clip: an R from 10
  // to 110 is widened to 9 to 111 and the element is drawn from 8 to 112. The text is empty, so
  // the empty text area, the null font and the two blacks play no part.
  DrawHeader(ACanvas, R, TRect(), TcxNeighbors(), TcxBorders(), cxbsNormal, taCenter, vaCenter, false, false, L"",
             nullptr, clBlack, clBlack, nullptr, false, false);
}
