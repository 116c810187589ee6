// The root painter: identity, default colours, arrows, borders, buttons,
// expand buttons, check boxes, radio buttons and label lines. The elements
// (headers, footers, scroll bars, group boxes ...) are in
// cxLookAndFeelPaintersElements.cpp.
#include "platform/WinApi.h"
#include "foundation/cxLookAndFeelPainters.h"

#include "foundation/cxGeometry.h"
#include "foundation/dxCore.h"
#include "platform/gui/StdCtrls.h"
#include "foundation/cxLookAndFeelPaintersInternal.h"

#include <algorithm>
#include <climits>

// ---------------------------------------------------------------------------
// Shared resources (filled by the painter module's start-up)
// ---------------------------------------------------------------------------

TSize cxCheckButtonGlyphSize{0, 0};
// While this is null, DrawRadioButton returns without drawing anything.
TcxDrawRadioButtonImageProc cxDrawRadioButtonImageHook = nullptr;
// While this is null, RadioButtonSize reports 0 x 0, which agrees with a button that is not drawn.
TcxRadioButtonImageSizeProc cxRadioButtonImageSizeHook = nullptr;

// Styles without a case of their own fall to lfStandard, so the result is a usable kind for
// whatever style a painter reports. DrawRadioButton relies on this when it picks the image kind
// for its hook.
TcxLookAndFeelKind cxLookAndFeelKindFromStyle(TcxLookAndFeelStyle AStyle) {
  switch (AStyle) {
    case lfsFlat:
      return lfFlat;
    case lfsUltraFlat:
      return lfUltraFlat;
    case lfsOffice11:
      return lfOffice11;
    default:
      return lfStandard;
  }
}

namespace {

// Both edges of each axis move by the same amount, so the size is kept. The pressed looks use it
// to move a caption or an arrow without resizing it.
TRect Shifted(const TRect& R, int DX, int DY) {
  return TRect(R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY);
}

// The pen takes the fill colour because Polygon draws its outline with the pen; with another pen
// colour the small arrows would get a visible rim. The canvas keeps this brush and pen afterwards,
// so callers that need other settings must set them again.
void FillPolygon(TcxCanvas* ACanvas, const TcxArrowPoints& P, TColor AColor) {
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->SetBrushColor(AColor);
  ACanvas->Pen()->SetColor(AColor);
  ACanvas->Polygon(P);
}

}  // namespace

// ---------------------------------------------------------------------------
// TcxCustomLookAndFeelPainter
// ---------------------------------------------------------------------------

IMPLEMENT_CLASS(TcxCustomLookAndFeelPainter, TObject, nullptr)

TcxCustomLookAndFeelPainterClass TcxCustomLookAndFeelPainter::Instance() {
  // The painter is built on the first call and lives until the program ends. Every caller shares
  // this one constant object, so nobody may free it.
  static const TcxCustomLookAndFeelPainter painter;
  return &painter;
}

TColor TcxCustomLookAndFeelPainter::DefaultDateNavigatorHeaderHighlightTextColor() const {
  // TColor holds blue in the high byte and red in the low one, so 0xCC6600 is blue CC, green 66,
  // red 00.
  return dxIsWindowsVistaOrLater ? TColor(0xCC6600) : clHighlightText;
}

TRect TcxCustomLookAndFeelPainter::CenteredSeparatorRect(const TRect& ABounds, int AThickness,
                                                         bool AIsVertical) const {
  // Only the two edges across the band are changed below; along its length the band keeps the full
  // extent of ABounds.
  TRect result = ABounds;
  // A band that would leave the int range is empty: nothing to draw.
  TPoint centre;
  // A size of zero makes the centred origin the centre point itself, and AThickness is passed as
  // the reach round it that has to fit.
  const bool fits = cxCenterSizeInRect(ABounds, TSize(), centre, AThickness);
  if (AIsVertical) {
    // Bounds from 0 to 20 with a thickness of 3 give centre 10, left 10 - 1 = 9 and right 12. The
    // thickness is not limited to the bounds: in bounds from 0 to 2, a thickness of 5 gives -1 to
    // 4.
    result.Left = fits ? centre.X - AThickness / 2 : ABounds.Left;
    result.Right = fits ? result.Left + AThickness : ABounds.Left;
  } else {
    result.Top = fits ? centre.Y - AThickness / 2 : ABounds.Top;
    result.Bottom = fits ? result.Top + AThickness : ABounds.Top;
  }
  return result;
}

// ---- Identity

TcxLookAndFeelStyle TcxCustomLookAndFeelPainter::LookAndFeelStyle() const { return lfsStandard; }
bool TcxCustomLookAndFeelPainter::NeedRedrawOnResize() const { return false; }

// ---- Default colours

TColor TcxCustomLookAndFeelPainter::DefaultContentColor() const { return clWindow; }
// Even and odd rows both take the content colour, so the two stay alike as long as neither method
// is given a colour of its own.
TColor TcxCustomLookAndFeelPainter::DefaultContentEvenColor() const {
  return DefaultContentColor();
}
TColor TcxCustomLookAndFeelPainter::DefaultContentOddColor() const {
  return DefaultContentColor();
}
TColor TcxCustomLookAndFeelPainter::DefaultContentTextColor() const { return clWindowText; }
// The two-state form only translates its flag into a state kind and asks the Ex method, so a
// colour for a state belongs in the Ex method. The text colour below works the same way.
TColor TcxCustomLookAndFeelPainter::DefaultEditorBackgroundColor(bool AIsDisabled) const {
  return DefaultEditorBackgroundColorEx(AIsDisabled ? esckDisabled : esckNormal);
}
// clDefault means that this painter has no editor colour to offer. It is a marker, not a colour to
// paint with, so callers have to test for it as DefaultDateNavigatorContentColor does.
TColor TcxCustomLookAndFeelPainter::DefaultEditorBackgroundColorEx(TcxEditStateColorKind) const {
  return clDefault;
}
TColor TcxCustomLookAndFeelPainter::DefaultEditorTextColor(bool AIsDisabled) const {
  return DefaultEditorTextColorEx(AIsDisabled ? esckDisabled : esckNormal);
}
TColor TcxCustomLookAndFeelPainter::DefaultEditorTextColorEx(TcxEditStateColorKind) const {
  return clDefault;
}
TColor TcxCustomLookAndFeelPainter::DefaultFilterBoxColor() const { return clBtnShadow; }
TColor TcxCustomLookAndFeelPainter::DefaultFilterBoxTextColor() const { return clBtnHighlight; }
TColor TcxCustomLookAndFeelPainter::DefaultFixedSeparatorColor() const { return clBtnText; }
TColor TcxCustomLookAndFeelPainter::DefaultFooterColor() const { return clBtnFace; }
TColor TcxCustomLookAndFeelPainter::DefaultFooterTextColor() const { return clBtnText; }
TColor TcxCustomLookAndFeelPainter::DefaultGridDetailsSiteColor() const { return clBtnFace; }
TColor TcxCustomLookAndFeelPainter::DefaultGridLineColor() const { return clBtnShadow; }
TColor TcxCustomLookAndFeelPainter::DefaultGroupByBoxColor() const { return clBtnShadow; }
TColor TcxCustomLookAndFeelPainter::DefaultGroupByBoxTextColor() const { return clBtnFace; }
TColor TcxCustomLookAndFeelPainter::DefaultGroupColor() const { return clBtnFace; }
TColor TcxCustomLookAndFeelPainter::DefaultGroupTextColor() const { return clBtnText; }
TColor TcxCustomLookAndFeelPainter::DefaultHeaderBackgroundColor() const { return clBtnShadow; }
TColor TcxCustomLookAndFeelPainter::DefaultHeaderBackgroundTextColor() const {
  return clBtnFace;
}
TColor TcxCustomLookAndFeelPainter::DefaultHeaderColor() const { return clBtnFace; }
TColor TcxCustomLookAndFeelPainter::DefaultHeaderTextColor() const { return clBtnText; }
TColor TcxCustomLookAndFeelPainter::DefaultHyperlinkTextColor() const { return clBlue; }
TColor TcxCustomLookAndFeelPainter::DefaultInactiveColor() const { return clBtnFace; }
TColor TcxCustomLookAndFeelPainter::DefaultInactiveTextColor() const { return clBtnText; }
TColor TcxCustomLookAndFeelPainter::DefaultPreviewTextColor() const { return clBlue; }
// Record separators follow the grid lines, so a change to DefaultGridLineColor reaches both.
TColor TcxCustomLookAndFeelPainter::DefaultRecordSeparatorColor() const {
  return DefaultGridLineColor();
}
TColor TcxCustomLookAndFeelPainter::DefaultSizeGripAreaColor() const { return clBtnFace; }
// Band lines, category backgrounds and header colours of the vertical grid are borrowed from the
// line and header methods. A change to DefaultHeaderColor therefore reaches the vertical grid's
// categories and headers and the scheduler's time ruler as well.
TColor TcxCustomLookAndFeelPainter::DefaultVGridBandLineColor() const {
  return DefaultVGridLineColor();
}
TColor TcxCustomLookAndFeelPainter::DefaultVGridCategoryColor() const {
  return DefaultHeaderColor();
}
// Unlike the category background, the text has no colour here: clDefault leaves the choice to the
// caller, who must not paint with it directly.
TColor TcxCustomLookAndFeelPainter::DefaultVGridCategoryTextColor() const { return clDefault; }
TColor TcxCustomLookAndFeelPainter::DefaultVGridHeaderColor() const {
  return DefaultHeaderColor();
}
TColor TcxCustomLookAndFeelPainter::DefaultVGridHeaderTextColor() const {
  return DefaultHeaderTextColor();
}
TColor TcxCustomLookAndFeelPainter::DefaultVGridLineColor() const { return clBlack; }
TColor TcxCustomLookAndFeelPainter::DefaultDateNavigatorContentColor() const {
  const TColor color = DefaultEditorBackgroundColor(false);
  // The editor background may be the marker clDefault, which must not reach the calendar as a
  // colour. With the defaults in this class the marker does come back, and the result is the
  // content colour, clWindow.
  return color == clDefault ? DefaultContentColor() : color;
}
TColor TcxCustomLookAndFeelPainter::DefaultDateNavigatorHeaderColor() const { return clBtnFace; }
TColor TcxCustomLookAndFeelPainter::DefaultDateNavigatorHeaderTextColor(bool AIsHighlight) const {
  // The highlighted text depends on the Windows version through
  // DefaultDateNavigatorHeaderHighlightTextColor; the plain text is that of any other header.
  return AIsHighlight ? DefaultDateNavigatorHeaderHighlightTextColor() : DefaultHeaderTextColor();
}
TColor TcxCustomLookAndFeelPainter::DefaultDateNavigatorHolydayTextColor() const { return clRed; }
TColor TcxCustomLookAndFeelPainter::DefaultDateNavigatorInactiveTextColor() const {
  return clGrayText;
}
TColor TcxCustomLookAndFeelPainter::DefaultDateNavigatorSelectionColor() const {
  return clHighlight;
}
TColor TcxCustomLookAndFeelPainter::DefaultDateNavigatorSelectionTextColor() const {
  return clHighlightText;
}
TColor TcxCustomLookAndFeelPainter::DefaultDateNavigatorSeparator1Color() const {
  return clBtnShadow;
}
TColor TcxCustomLookAndFeelPainter::DefaultDateNavigatorSeparator2Color() const {
  return clWindow;
}
TColor TcxCustomLookAndFeelPainter::DefaultDateNavigatorTextColor() const { return clWindowText; }
TColor TcxCustomLookAndFeelPainter::DefaultDateNavigatorTodayFrameColor() const {
  return clMaroon;
}
TColor TcxCustomLookAndFeelPainter::DefaultDateNavigatorTodayTextColor() const { return clNavy; }
TColor TcxCustomLookAndFeelPainter::DefaultSchedulerBackgroundColor() const { return clWindow; }
TColor TcxCustomLookAndFeelPainter::DefaultSchedulerTextColor() const { return clWindowText; }
TColor TcxCustomLookAndFeelPainter::DefaultSchedulerBorderColor() const {
  // In TColor order this is blue 9D, green 9D, red A1, a fixed grey that does not follow the
  // system colours.
  return TColor(0x9D9DA1);
}
TColor TcxCustomLookAndFeelPainter::DefaultSchedulerControlColor() const { return clBtnFace; }
TColor TcxCustomLookAndFeelPainter::DefaultSchedulerNavigatorColor() const { return clBtnFace; }
TColor TcxCustomLookAndFeelPainter::DefaultSchedulerTimeRulerColor() const {
  return DefaultHeaderColor();
}
TColor TcxCustomLookAndFeelPainter::DefaultSchedulerTimeRulerTextColor() const {
  return DefaultHeaderTextColor();
}
TColor TcxCustomLookAndFeelPainter::DefaultSchedulerViewContentColor() const {
  // Blue D5 with green and red at FF gives a pale yellow. Read in red-green-blue order, the same
  // number would be a pale cyan.
  return TColor(0xD5FFFF);
}
TColor TcxCustomLookAndFeelPainter::DefaultSchedulerViewSelectedTextColor() const {
  return DefaultSelectionTextColor();
}
TColor TcxCustomLookAndFeelPainter::DefaultSchedulerViewTextColor() const {
  return clWindowText;
}
TColor TcxCustomLookAndFeelPainter::DefaultSelectionColor() const { return clHighlight; }
TColor TcxCustomLookAndFeelPainter::DefaultSelectionTextColor() const { return clHighlightText; }
TColor TcxCustomLookAndFeelPainter::DefaultSeparatorColor() const { return clBtnFace; }
TColor TcxCustomLookAndFeelPainter::DefaultTabColor() const { return clBtnFace; }
TColor TcxCustomLookAndFeelPainter::DefaultTabTextColor() const { return clBtnText; }
TColor TcxCustomLookAndFeelPainter::DefaultTabsBackgroundColor() const { return clBtnFace; }
TColor TcxCustomLookAndFeelPainter::DefaultTimeGridMajorScaleColor() const { return clWhite; }
TColor TcxCustomLookAndFeelPainter::DefaultTimeGridMajorScaleTextColor() const {
  return clBlack;
}
TColor TcxCustomLookAndFeelPainter::DefaultTimeGridMinorScaleColor() const { return clBtnFace; }
TColor TcxCustomLookAndFeelPainter::DefaultTimeGridMinorScaleTextColor() const {
  return clBtnText;
}
TColor TcxCustomLookAndFeelPainter::DefaultTimeGridSelectionBarColor() const { return clWhite; }
TColor TcxCustomLookAndFeelPainter::DefaultChartDiagramValueBorderColor() const {
  return clBlack;
}
TColor TcxCustomLookAndFeelPainter::DefaultChartDiagramValueCaptionTextColor() const {
  return clBlack;
}
TColor TcxCustomLookAndFeelPainter::DefaultChartHistogramAxisColor() const { return clBlack; }
TColor TcxCustomLookAndFeelPainter::DefaultChartHistogramGridLineColor() const {
  return TColor(0xCFCFCF);
}
TColor TcxCustomLookAndFeelPainter::DefaultChartHistogramPlotColor() const { return clWhite; }
TColor TcxCustomLookAndFeelPainter::DefaultChartPieDiagramSeriesSiteBorderColor() const {
  return clBtnShadow;
}
TColor TcxCustomLookAndFeelPainter::DefaultChartPieDiagramSeriesSiteCaptionColor() const {
  // Blue F0, green CA and red A6 make a light blue, again with red in the lowest byte.
  return TColor(0xF0CAA6);
}
TColor TcxCustomLookAndFeelPainter::DefaultChartPieDiagramSeriesSiteCaptionTextColor() const {
  return clNavy;
}
TColor TcxCustomLookAndFeelPainter::DefaultChartToolBoxDataLevelInfoBorderColor() const {
  return clBtnShadow;
}
TColor TcxCustomLookAndFeelPainter::DefaultChartToolBoxItemSeparatorColor() const {
  return clBtnShadow;
}

// ---- Arrows, borders and separators

void TcxCustomLookAndFeelPainter::CalculateArrowPoints(const TRect& R, TcxArrowPoints& P,
                                                       TcxArrowDirection AArrowDirection,
                                                       bool AProportional, int AArrowSize) {
  // In 64 bits: sums and sides of a rectangle near the int range overflow int.
  long long left = R.Left, top = R.Top, right = R.Right, bottom = R.Bottom;
  // The longer side is trimmed equally at both ends until the rectangle is square, so an arrow in
  // a long button is sized by the short side. An odd difference leaves one pixel over: for d = 5,
  // two pixels go from each end.
  if (AProportional) {
    const long long d = (right - left) - (bottom - top);
    if (d > 0) {
      left += d / 2;
      right -= d / 2;
    } else if (d < 0) {
      top += -d / 2;
      bottom -= -d / 2;
    }
  }
  const bool horizontal = AArrowDirection == adLeft || AArrowDirection == adRight;
  // s is the arrow's depth in the direction it points. A size of 0 derives it from the side the
  // base lies along: 17 pixels give 16 / 4 + 1 = 5.
  long long s = AArrowSize;
  if (s == 0) s = horizontal ? (bottom - top - 1) / 4 + 1 : (right - left - 1) / 4 + 1;
  // The base is 2 * s - 1 pixels, which is odd, so the tip has one middle pixel to stand over and
  // both slopes advance one pixel per row. A depth of 5 has a base of 9.
  const long long w = horizontal ? s : 2 * s - 1;
  const long long h = horizontal ? 2 * s - 1 : s;
  // This division drops the half while the one for y0 rounds it away from zero, and the tip
  // formulas below depend on that difference. Changing the rounding on one axis alone would put
  // the tip off the middle of its base.
  const long long x0 = (left + right - w) / 2;
  // The platform's MulDiv: halves round away from zero.
  const long long twiceY0 = top + bottom - h;
  // Twice the offset is halved by hand to get that rounding: 12 gives 6, 13 gives 7 and -13 gives
  // -7.
  const long long y0 = twiceY0 >= 0 ? (twiceY0 + 1) / 2 : -((-twiceY0 + 1) / 2);
  // Only the finished points return to int, clamped to its range, so the 64-bit arithmetic above
  // never wraps on the way out.
  const auto at = [](long long AX, long long AY) { return TPoint{cxClampToInt(AX), cxClampToInt(AY)}; };
  switch (AArrowDirection) {
    case adUp: {
      // The 1 is subtracted to match the rounding of x0. For a width of 16 from 0, s is 4, the
      // base is 7 wide and starts at 9 / 2 = 4, so it covers 4 to 10 and its middle is 15 / 2 = 7.
      const long long x = (left + right - 1) / 2;
      // For an up arrow in a 17 x 17 square at (0, 0), s is 5, x0 is 4 and y0 is 6, which gives
      // the points (4, 10), (8, 6) and (12, 10).
      P = {at(x0, y0 + h - 1), at(x, y0), at(x0 + w - 1, y0 + h - 1)};
      break;
    }
    case adDown: {
      const long long x = (left + right - 1) / 2;
      P = {at(x0 + w - 1, y0), at(x, y0 + h - 1), at(x0, y0)};
      break;
    }
    case adLeft: {
      // No 1 is subtracted here because y0 rounds its half up. For a height of 16 from 0 the base
      // is 7 high and starts at 5, so it covers 5 to 11 and its middle is 16 / 2 = 8.
      const long long y = (top + bottom) / 2;
      P = {at(x0 + w - 1, y0 + h - 1), at(x0, y), at(x0 + w - 1, y0)};
      break;
    }
    case adRight: {
      const long long y = (top + bottom) / 2;
      P = {at(x0, y0), at(x0 + w - 1, y), at(x0, y0 + h - 1)};
      break;
    }
  }
}

void TcxCustomLookAndFeelPainter::DrawArrow(TcxCanvas* ACanvas, const TRect& R,
                                            TcxArrowDirection AArrowDirection,
                                            TColor AColor) const {
  // An element squeezed to nothing shows nothing: its glyph would land
  // around the corner of a rectangle that has no inside.
  if (R.IsEmpty()) return;
  TcxArrowPoints P;
  // The glyph is sized from the square in the middle of R, and size 0 asks for the automatic
  // depth.
  CalculateArrowPoints(R, P, AArrowDirection, true, 0);
  FillPolygon(ACanvas, P, AColor);
}

void TcxCustomLookAndFeelPainter::DrawArrow(TcxCanvas* ACanvas, const TRect& R,
                                            TcxButtonState AState,
                                            TcxArrowDirection AArrowDirection,
                                            bool ADrawBorder) const {
  // Checked before the background as well, so an empty rectangle gets neither fill, border nor
  // glyph.
  if (R.IsEmpty()) return;
  if (ADrawBorder) {
    DrawArrowBorder(ACanvas, R, AState);
  } else {
    ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->FillRect(R, ButtonColor(AState));
  }
  TcxArrowPoints P;
  // Here the whole rectangle sets the size, not its inner square. An up arrow in 20 x 8 gets a
  // depth of 19 / 4 + 1 = 5, where the proportional form would trim the width to 8 and get 2.
  CalculateArrowPoints(R, P, AArrowDirection, false, 0);
  FillPolygon(ACanvas, P, ButtonSymbolColor(AState, clDefault));
}

void TcxCustomLookAndFeelPainter::DrawArrowBorder(TcxCanvas* ACanvas, const TRect& R,
                                                  TcxButtonState AState) const {
  // The fill covers all of R, border area included, so the border has to be drawn after it or it
  // would be painted over.
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->FillRect(R, ButtonColor(AState));
  DrawButtonBorder(ACanvas, R, AState);
}

void TcxCustomLookAndFeelPainter::DrawScrollBarArrow(TcxCanvas* ACanvas, const TRect& R,
                                                     TcxButtonState AState,
                                                     TcxArrowDirection AArrowDirection) const {
  if (R.IsEmpty()) return;
  TRect r = R;
  // Only the arrow is drawn here, so the pressed shift moves nothing else. ButtonTextShift is 0 in
  // this class, which leaves the pressed arrow where it was.
  if (AState == cxbsPressed) r = Shifted(r, ButtonTextShift(), ButtonTextShift());
  TcxArrowPoints P;
  CalculateArrowPoints(r, P, AArrowDirection, true, 0);
  // A disabled arrow looks engraved: a highlight copy one pixel right and down goes first, then
  // the shadow-coloured arrow on top. In the reverse order the light copy would cover most of the
  // dark one.
  if (AState == cxbsDisabled) {
    TcxArrowPoints shadow = P;
    for (TPoint& point : shadow) {
      ++point.X;
      ++point.Y;
    }
    FillPolygon(ACanvas, shadow, clBtnHighlight);
    FillPolygon(ACanvas, P, clBtnShadow);
  } else {
    FillPolygon(ACanvas, P, ButtonSymbolColor(AState, clDefault));
  }
}

// A size of 0 goes with the empty DrawBorder below; a painter that draws a border has to change
// both, or its content would lie under the border.
int TcxCustomLookAndFeelPainter::BorderSize() const { return 0; }
void TcxCustomLookAndFeelPainter::DrawBorder(TcxCanvas*, const TRect&) const {}
void TcxCustomLookAndFeelPainter::DrawSeparator(TcxCanvas*, const TRect&, bool) const {}

// ---- Buttons

TRect TcxCustomLookAndFeelPainter::AdjustGroupButtonDisplayRect(const TRect& R, int, int) const {
  return R;
}
// DrawButton shrinks its interior by this amount after calling DrawButtonBorder, so the size must
// match what that method draws. Here it draws nothing, hence 0.
int TcxCustomLookAndFeelPainter::ButtonBorderSize(TcxButtonState) const { return 0; }
TColor TcxCustomLookAndFeelPainter::ButtonColor(TcxButtonState) const { return clBtnFace; }

TRect TcxCustomLookAndFeelPainter::ButtonFocusRect(TcxCanvas*, const TRect& R) const {
  // The focus rectangle lies 4 pixels inside the button. A button only 8 pixels wide or high has
  // nothing left after that, so the whole button rectangle is returned instead of an empty one.
  const TRect result = Shrunk(R, 4);
  return result.IsEmpty() ? R : result;
}

TRect TcxCustomLookAndFeelPainter::ButtonGroupBorderSizes(int, int) const {
  // All four sides get the normal state's border size; the two unnamed arguments play no part in
  // it.
  const int size = ButtonBorderSize(cxbsNormal);
  return TRect(size, size, size, size);
}

int TcxCustomLookAndFeelPainter::ButtonTextOffset() const { return 0; }
int TcxCustomLookAndFeelPainter::ButtonTextShift() const { return 0; }

TColor TcxCustomLookAndFeelPainter::ButtonSymbolColor(TcxButtonState AState,
                                                      TColor ADefaultColor) const {
  // The disabled state is tested first, so it wins even over a colour the caller asked for.
  // Otherwise clDefault stands for the button text colour.
  if (AState == cxbsDisabled) return clBtnShadow;
  return ADefaultColor == clDefault ? clBtnText : ADefaultColor;
}

TcxButtonState TcxCustomLookAndFeelPainter::ButtonSymbolState(TcxButtonState AState) const {
  return AState;
}

void TcxCustomLookAndFeelPainter::DrawButton(TcxCanvas* ACanvas, const TRect& R,
                                             const String& ACaption, TcxButtonState AState,
                                             bool ADrawBorder, TColor AColor, TColor ATextColor,
                                             bool AWordWrap, bool) const {
  if (R.IsEmpty()) return;
  TRect r = R;
  // The border size is asked for the same state that was drawn, so the fill below stays inside the
  // border. Without a border the fill covers all of R.
  if (ADrawBorder) {
    DrawButtonBorder(ACanvas, r, AState);
    r = Shrunk(r, ButtonBorderSize(AState));
  }
  ACanvas->Brush()->SetStyle(bsSolid);
  // clDefault means that the state chooses, for the background here and for the text just after. A
  // caller's own text colour is taken as it is, even for a disabled button.
  ACanvas->FillRect(r, AColor == clDefault ? ButtonColor(AState) : AColor);
  ACanvas->Font()->SetColor(ATextColor == clDefault ? ButtonSymbolColor(AState, clDefault)
                                                    : ATextColor);
  // With a clear brush the caption is drawn over the fill without a background of its own.
  ACanvas->Brush()->SetStyle(bsClear);
  // Captions centre on an even height; short buttons lift them by a pixel.
  if (HeightOf(r) % 2 != 0) --r.Bottom;
  // The background is already filled, so these changes move only the caption. A height of 17 has
  // just become 16 and the top goes up by one; a height of 21 has become 20 and keeps its top.
  if (HeightOf(r) < 18) --r.Top;
  // The shift also comes after the fill, so a pressed caption moves while the button face stays in
  // place.
  if (AState == cxbsPressed) r = Shifted(r, ButtonTextShift(), ButtonTextShift());
  if (!ACaption.empty()) {
    const int flags = cxtfCenterH | cxtfCenterV | cxtfShowPrefix |
                      (AWordWrap ? cxtfWordBreak : cxtfSingleLine);
    // The lifted or pressed caption of a button lower than its text would
    // reach past the button, over the row or the editor beside it.
    ACanvas->SaveClipRegion();
    // The saved clip region has to be restored on both ways out. Otherwise an exception from the
    // text drawing would leave the canvas clipped to this button for everything drawn later.
    try {
      // The limit is R, not r, because r may by now have been lifted or shifted beyond the
      // button's edge.
      ACanvas->IntersectClipRect(R);
      ACanvas->DrawTexT(ACaption, r, flags, AState != cxbsDisabled);
    } catch (...) {
      ACanvas->RestoreClipRegion();
      throw;
    }
    ACanvas->RestoreClipRegion();
  }
  // The brush is handed back solid. DrawCheck, for one, reads the brush style and would skip its
  // background if it were still clear.
  ACanvas->Brush()->SetStyle(bsSolid);
}

void TcxCustomLookAndFeelPainter::DrawButtonCross(TcxCanvas* ACanvas, const TRect& R,
                                                  TColor AColor, TcxButtonState AState) const {
  if (R.IsEmpty()) return;
  // The cross is half as wide as the filter's close button, made odd by taking one off: a width of
  // 16 gives 8 and then 7. With an odd side the two diagonals meet in a single pixel.
  int n = FilterCloseButtonSize().X / 2;
  if (n % 2 == 0) --n;
  TPoint origin;
  // The strokes reach two pixels beyond the n x n box (their thickness, the
  // pressed shift).
  if (!cxCenterSizeInRect(R, TSize(n, n), origin, 2)) return;
  int x = origin.X;
  int y = origin.Y;
  // The pressed cross always moves by one pixel, whatever ButtonTextShift returns; the reach of 2
  // tested above leaves room for it.
  if (AState == cxbsPressed) {
    ++x;
    ++y;
  }
  ACanvas->Pen()->SetColor(AColor);
  // Two passes one column apart make the strokes two pixels thick. LineTo leaves out its end
  // point, so the targets y + n and y - 1 lie one step past the box, and both diagonals cover the
  // same rows, y to y + n - 1.
  for (int i = x; i <= x + 1; ++i) {
    ACanvas->MoveTo(i, y);
    ACanvas->LineTo(i + n, y + n);
    ACanvas->MoveTo(i, y + n - 1);
    ACanvas->LineTo(i + n, y - 1);
  }
}

void TcxCustomLookAndFeelPainter::DrawButtonInGroup(TcxCanvas* ACanvas, const TRect& R,
                                                    TcxButtonState AState, int, int,
                                                    TColor) const {
  // The position in the group and the background colour are ignored: each button of a group is
  // drawn as a separate one with its own border, without a caption.
  DrawButton(ACanvas, R, String(), AState, true, clDefault, clDefault, false, false);
}

void TcxCustomLookAndFeelPainter::DrawButtonBorder(TcxCanvas*, const TRect&,
                                                   TcxButtonState) const {}
void TcxCustomLookAndFeelPainter::DrawButtonGroupBorder(TcxCanvas*, const TRect&, bool,
                                                        bool) const {}

// ---- Expand buttons

void TcxCustomLookAndFeelPainter::DrawExpandButton(TcxCanvas*, const TRect&, bool,
                                                   TColor) const {}

void TcxCustomLookAndFeelPainter::DrawExpandButtonEx(TcxCanvas* ACanvas, const TRect& R,
                                                     TcxButtonState AState,
                                                     bool AExpanded) const {
  // The button must come first because it fills its interior and would erase the sign. The empty
  // caption skips the text step.
  DrawButton(ACanvas, R, String(), AState, true, clDefault, clDefault, false, false);
  DrawGroupExpandSign(ACanvas, R, AState, AExpanded);
}

bool TcxCustomLookAndFeelPainter::DrawExpandButtonFirst() const { return true; }

void TcxCustomLookAndFeelPainter::DrawGroupExpandButton(TcxCanvas* ACanvas, const TRect& R,
                                                        bool AExpanded,
                                                        TcxButtonState AState) const {
  // Draws the same as DrawExpandButtonEx, which differs only in the order of its parameters.
  DrawButton(ACanvas, R, String(), AState, true, clDefault, clDefault, false, false);
  DrawGroupExpandSign(ACanvas, R, AState, AExpanded);
}

void TcxCustomLookAndFeelPainter::DrawSmallExpandButton(TcxCanvas* ACanvas, const TRect& R,
                                                        bool AExpanded, TColor ABorderColor,
                                                        TColor AColor) const {
  if (R.IsEmpty()) return;
  ACanvas->Brush()->SetStyle(bsSolid);
  // ABorderColor is used just as it is given, so clDefault is not replaced here. For AColor
  // clDefault has a meaning: the interior keeps what is already there.
  ACanvas->FrameRect(R, ABorderColor);
  if (AColor != clDefault) ACanvas->FillRect(Shrunk(R, 1), AColor);
  // Drawn last, since the fill above would cover it.
  DrawExpandSign(ACanvas, R, AExpanded, clBtnText);
}

// A size of 0 goes with the empty DrawExpandButton: this painter neither draws that button nor
// reserves room for it.
int TcxCustomLookAndFeelPainter::ExpandButtonSize() const { return 0; }
int TcxCustomLookAndFeelPainter::GroupExpandButtonSize() const { return 15; }
bool TcxCustomLookAndFeelPainter::IsButtonHotTrack() const { return false; }

bool TcxCustomLookAndFeelPainter::IsPointOverGroupExpandButton(const TRect& R,
                                                               const TPoint& P) const {
  return R.Contains(P);
}

// The odd size leaves a middle pixel for the one-pixel bars of DrawExpandSign, whose arms are then
// (9 - 4) / 2 = 2 pixels long.
int TcxCustomLookAndFeelPainter::SmallExpandButtonSize() const { return 9; }

// ---- Check boxes, radio buttons and label lines

int TcxCustomLookAndFeelPainter::CheckBorderSize() const { return 2; }

TColor TcxCustomLookAndFeelPainter::CheckButtonColor(TcxButtonState AState) const {
  // Pressed and disabled boxes take the button face colour, every other state the window colour.
  return AState == cxbsPressed || AState == cxbsDisabled ? clBtnFace : clWindow;
}

// This is the shared size that start-up fills in; until then it is 0 x 0, so it should not be
// cached early.
TSize TcxCustomLookAndFeelPainter::CheckButtonSize() const { return cxCheckButtonGlyphSize; }

void TcxCustomLookAndFeelPainter::DrawCheck(TcxCanvas* ACanvas, const TRect& R,
                                            TcxButtonState AState, bool AChecked,
                                            TColor AColor) const {
  if (R.IsEmpty()) return;
  // A clear brush means the caller keeps its own background.
  if (ACanvas->Brush()->Style() == bsSolid) ACanvas->FillRect(R, CheckButtonColor(AState));
  if (!AChecked) return;
  // The margins that size the mark: a 9 x 9 rectangle gives W = 7 and H = 5.
  const int W = WidthOf(R) - 2;
  const int H = HeightOf(R) - 4;
  // The mark's lowest row ends a box H high centred in R; its strokes reach
  // W / 2 + 2 either side of the centre column.
  TPoint foot;
  // The height is passed as -H so that the returned point is the bottom of the centred box instead
  // of its top. For rows 0 to 9 and H = 5 that is (9 + 5) / 2 = 7.
  if (!cxCenterSizeInRect(R, TSize(0, -H), foot, W / 2 + 2)) return;
  const int cx = foot.X - 1;
  ACanvas->Pen()->SetColor(AColor);
  // Three copies of the tick, one row apart, make it three pixels thick. With the foot at row 7,
  // their lowest points lie in rows 5, 6 and 7, so the last copy ends exactly on the foot.
  for (int i = 0; i <= 2; ++i) {
    const int y = foot.Y - 2 + i;
    // The short arm rises H / 2 to the left and the long arm the full H to the right, both from
    // the shared low point (cx, y).
    const TPoint mark[] = {TPoint{cx - W / 2 + 1, y - H / 2}, TPoint{cx, y},
                           TPoint{cx + W / 2 + 2, y - H}};
    ACanvas->Polyline(mark);
  }
}

void TcxCustomLookAndFeelPainter::DrawCheckBorder(TcxCanvas*, const TRect&,
                                                  TcxButtonState) const {}

void TcxCustomLookAndFeelPainter::DrawCheckButton(TcxCanvas* ACanvas, const TRect& R,
                                                  TcxButtonState AState, bool AChecked) const {
  // The two-state form maps onto the three-state one, so both share one drawing path.
  DrawCheckButton(ACanvas, R, AState, AChecked ? cbsChecked : cbsUnchecked);
}

void TcxCustomLookAndFeelPainter::DrawCheckButton(TcxCanvas* ACanvas, const TRect& R,
                                                  TcxButtonState AState,
                                                  TcxCheckBoxState ACheckState) const {
  DrawCheckBorder(ACanvas, R, AState);
  const TColor markColor =
      AState == cxbsDisabled || ACheckState == cbsGrayed ? clGrayText : clBtnText;
  // The mark's area is shrunk by the border size so that its background fill leaves the border
  // just drawn intact: a 13 x 13 box leaves 9 x 9.
  DrawCheck(ACanvas, Shrunk(R, CheckBorderSize()), AState, ACheckState == cbsChecked,
            markColor);
}

void TcxCustomLookAndFeelPainter::DrawRadioButton(TcxCanvas* ACanvas, int X, int Y,
                                                  TcxButtonState AButtonState, bool AChecked,
                                                  bool AFocused, TColor ABrushColor,
                                                  bool AIsDesigning) const {
  if (!cxDrawRadioButtonImageHook) return;
  // The radio images exist for the states from normal to disabled only: a
  // default-state button is drawn as a normal one, not from an index before
  // the first image. clNone, like clDefault, leaves the background as it is.
  const TcxButtonState state = AButtonState == cxbsDefault ? cxbsNormal : AButtonState;
  const TColor brushColor = ABrushColor == clNone ? clDefault : ABrushColor;
  // All the drawing happens in the hook. The painter's own style is turned into a kind here, so a
  // painter that reports another style gets the matching images without replacing this method.
  cxDrawRadioButtonImageHook(ACanvas, X, Y, brushColor,
                             cxLookAndFeelKindFromStyle(LookAndFeelStyle()), state, AChecked,
                             AFocused, AIsDesigning);
}

TSize TcxCustomLookAndFeelPainter::RadioButtonSize() const {
  return cxRadioButtonImageSizeHook ? cxRadioButtonImageSizeHook() : TSize{0, 0};
}

void TcxCustomLookAndFeelPainter::DrawLabelLine(TcxCanvas* ACanvas, const TRect& R,
                                                TColor AOuterColor, TColor AInnerColor,
                                                bool AIsVertical) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  // Each colour falls back on its own, so a caller may give just one. The frame draws only two
  // opposite sides, each one pixel thick: left and right for a vertical line, top and bottom for a
  // horizontal one.
  ACanvas->DrawComplexFrame(R, AOuterColor == clDefault ? clBtnShadow : AOuterColor,
                            AInnerColor == clDefault ? clBtnHighlight : AInnerColor,
                            AIsVertical ? TcxBorders{bLeft, bRight} : TcxBorders{bTop, bBottom},
                            1);
}

// Exactly the two one-pixel sides that DrawLabelLine draws, so they touch with no gap between
// them.
int TcxCustomLookAndFeelPainter::LabelLineHeight() const { return 2; }

// ---- Drawing routines shared by the looks

void TcxCustomLookAndFeelPainter::DrawExpandSign(TcxCanvas* ACanvas, const TRect& R,
                                                 bool AExpanded, TColor AColor) {
  if (R.IsEmpty()) return;
  // The arm length comes from the width alone and serves both bars, so the plus keeps equal arms.
  // A width of 9 gives 2 and bars of 5 pixels; a width of 4 gives 0 and a single pixel.
  const int half = (WidthOf(R) - 4) / 2;
  // The centre rounded down: an odd sum less one, then halved.
  TPoint centre;
  // The exclusive or of the lowest bits tells whether the sum of the two edges is odd without
  // adding them, which could overflow. For edges 0 and 9 the size is 1 and the centre (9 - 1) / 2
  // = 4.
  if (!cxCenterSizeInRect(R, TSize((R.Left ^ R.Right) & 1, (R.Top ^ R.Bottom) & 1), centre,
                          half + 1))
    return;
  const int cx = centre.X;
  const int cy = centre.Y;
  ACanvas->Brush()->SetStyle(bsSolid);
  // The horizontal bar is the minus sign of an expanded item; the right edge is exclusive, hence
  // the extra 1. With cx = 4 and half = 2 it fills columns 2 to 6.
  ACanvas->FillRect(TRect(cx - half, cy, cx + half + 1, cy + 1), AColor);
  // A collapsed item gets the vertical bar too, which turns the minus into a plus.
  if (!AExpanded) ACanvas->FillRect(TRect(cx, cy - half, cx + 1, cy + half + 1), AColor);
}

void TcxCustomLookAndFeelPainter::DrawGroupExpandSign(TcxCanvas* ACanvas, const TRect& R,
                                                      TcxButtonState AState,
                                                      bool AExpanded) const {
  if (R.IsEmpty()) return;
  constexpr int s = 3;
  TPoint origin;
  // The strokes reach s + 1 beyond the box, those of the expanded sign lower.
  if (!cxCenterSizeInRect(R, TSize(2 * s + 1, 2 * (s + 1)), origin, 2 * s + 2)) return;
  const int x0 = origin.X;
  const int y0 = origin.Y;
  // d sets the way both chevrons point: 1 puts the tip above the ends for an expanded group, -1
  // puts it below them for a collapsed one.
  const int d = AExpanded ? 1 : -1;
  ACanvas->Pen()->SetColor(ButtonSymbolColor(AState, clDefault));
  // Two chevrons of two strokes each, the second pair s + 1 = 4 rows below the first. The paired
  // strokes lie one row apart and together make a line two pixels thick.
  const int rows[] = {y0, y0 + 1, y0 + s + 1, y0 + s + 2};
  for (int i = 0; i < 4; ++i) {
    const bool second = i % 2 != 0;
    // f marks the inner stroke of a pair, which starts and ends one pixel further in. It is the
    // lower one when the chevron points up and the upper one when it points down, so it always
    // lies on the open side.
    const int f = second == AExpanded ? 1 : 0;
    // The upward chevron is drawn from its ends, which lie s rows below its tip, so its rows move
    // down by s to keep the tip inside the box.
    const int y = rows[i] + (AExpanded ? s : 0);
    // With x0 = y0 = 0, the first stroke of an expanded sign runs (0, 3), (3, 0), (7, 4) and the
    // second (1, 3), (3, 1), (6, 4). The last point lies one step past the arm because a line does
    // not paint its end point, so the outer stroke covers columns 0 to 6, even on both sides of
    // column 3.
    const TPoint stroke[] = {TPoint{x0 + f, y - d * f}, TPoint{x0 + s, y - d * s},
                             TPoint{x0 + 2 * s + 1 - f, y + d * (1 - f)}};
    ACanvas->Polyline(stroke);
  }
}
