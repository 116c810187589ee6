// The root painter's elements: panels and cell content, headers, footers,
// the filter panel, tabs, the row indicator, scroll bars and the size grip,
// scheduler and date-navigator parts, editor buttons, progress bars, group
// boxes and panels, track bars, splitters, layout and print-preview
// backgrounds.
#include "platform/WinApi.h"
#include "foundation/cxLookAndFeelPainters.h"

#include "foundation/cxControlsHints.h"
#include "foundation/cxGeometry.h"
#include "foundation/cxGraphicsRoutines.h"
#include "foundation/dxOffice11.h"
#include "platform/gui/GdiAccounting.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/StdCtrls.h"

#include "platform/core/SysUtils.h"
#include "foundation/cxLookAndFeelPaintersInternal.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace {

// Shifts a rectangle without changing its size, in plain int arithmetic. The print preview uses it
// to place the page's shadow: (1, 1, 97, 137) moved by 2 and 2 becomes (3, 3, 99, 139).
TRect Moved(const TRect& R, int DX, int DY) {
  return TRect(R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY);
}

// A memory DC with a bitmap compatible with ADC; everything is freed on scope
// exit so a failing step leaks no GDI object.
class TScratchDC {
 public:
  // The bitmap is made compatible with ADC and not with the new memory DC, because a fresh memory
  // DC holds a monochrome bitmap and a bitmap compatible with it would lose the colours. Sizes
  // below 1 are raised to 1, so a scratch DC for an empty area can still report Valid(); callers
  // have to test their width and height separately.
  TScratchDC(HDC ADC, int AWidth, int AHeight)
      : FDC(GdiCreateCompatibleDC(ADC)),
        FBitmap(GdiCreateCompatibleBitmap(ADC, std::max(AWidth, 1), std::max(AHeight, 1))) {
    // Nothing is selected unless both objects were created. FOldBitmap stays null otherwise, and
    // both Valid() and the destructor rely on that.
    if (FDC && FBitmap) FOldBitmap = SelectObject(FDC, FBitmap);
  }
  // The old bitmap and font go back into the DC first, because GDI does not delete a bitmap that
  // is still selected into a DC. The font given to SelectFont is not deleted here: it stays the
  // property of whoever selected it on the canvas.
  ~TScratchDC() {
    if (FDC && FOldBitmap) SelectObject(FDC, FOldBitmap);
    if (FDC && FOldFont) SelectObject(FDC, FOldFont);
    GdiDeleteObject(FBitmap);
    GdiDeleteDC(FDC);
  }
  // A copy would hold the same handles, and both destructors would free them.
  TScratchDC(const TScratchDC&) = delete;
  TScratchDC& operator=(const TScratchDC&) = delete;
  // Callers test this before they draw. It also covers a SelectObject call that returned null
  // although both objects exist.
  bool Valid() const { return FDC && FBitmap && FOldBitmap; }
  HDC DC() const { return FDC; }
  // The font found in the DC at the first call is the one kept for the destructor. A second call
  // gets the caller's previous font back as the old one, which must not replace it.
  void SelectFont(HGDIOBJ AFont) {
    HGDIOBJ old = SelectObject(FDC, AFont);
    if (!FOldFont) FOldFont = old;
  }

 private:
  // The constructor's initialiser list follows this order of declaration, and the old handles
  // start as null, so the destructor can tell what was really selected.
  HDC FDC;
  HBITMAP FBitmap;
  HGDIOBJ FOldBitmap = nullptr;
  HGDIOBJ FOldFont = nullptr;
};

}  // namespace

// ---------------------------------------------------------------------------
// Operations for the painters
// ---------------------------------------------------------------------------

void TcxCustomLookAndFeelPainter::FillPanelBackground(TcxCanvas* ACanvas, const TRect& ARect,
                                                      bool ATransparent, TColor AColor,
                                                      TBitmap* ABitmap) const {
  // ABitmap counts just in the transparent case: an opaque panel is filled with AColor even when a
  // bitmap is given. A transparent panel without a usable bitmap paints nothing, so whatever lies
  // beneath it stays visible.
  if (!ATransparent) {
    ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->FillRect(ARect, AColor);
  } else if (ABitmap && !ABitmap->Empty()) {
    ACanvas->FillRect(ARect, ABitmap);
  }
}

// Draws a filled triangle pointing down, half as wide as R. The width is made odd so that the tip
// is a single pixel, and the height follows from it so that both flanks run at 45 degrees. For R
// 16 pixels wide, 8 becomes 9 and the height is 5: the top corners lie 8 pixels apart and the tip
// 4 right of and 4 below the left one.
void TcxCustomLookAndFeelPainter::DrawDropDownTriangle(TcxCanvas* ACanvas, const TRect& R,
                                                       TColor AColor) const {
  // An element squeezed to nothing shows nothing: its glyph would land
  // around the corner of a rectangle that has no inside.
  if (R.IsEmpty()) return;
  int w = WidthOf(R) / 2;
  if (w % 2 == 0) ++w;
  const int h = w / 2 + 1;
  // The row as the platform's MulDiv halves (T + B - h), rounding away from
  // zero: a box one row shorter centres the same above zero, one taller below.
  const int rounding = static_cast<long long>(R.Top) + R.Bottom >= h ? -1 : 1;
  TPoint origin;
  if (!cxCenterSizeInRect(R, TSize(w, h + rounding), origin, 1)) return;
  const int x0 = origin.X;
  const int y0 = origin.Y;
  const TPoint P[] = {TPoint{x0, y0}, TPoint{x0 + w - 1, y0}, TPoint{x0 + w / 2, y0 + h - 1}};
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->SetBrushColor(AColor);
  // Polygon outlines with the pen and fills with the brush, so both need the same colour; a pen
  // left over from earlier drawing would show as a border around the glyph.
  ACanvas->Pen()->SetColor(AColor);
  ACanvas->Polygon(P);
}

// Paints the background of ABounds and then the text in its own rectangle. The state and the last
// flag are not used here. Headers and footer cells both come through this method, each after
// drawing its border and working out its content rectangle.
void TcxCustomLookAndFeelPainter::DrawCellContent(
    TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextAreaBounds, TcxButtonState,
    TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert, bool AMultiLine,
    bool AShowEndEllipsis, const String& AText, TFont* AFont, TColor ATextColor, TColor ABkColor,
    const TcxDrawBackgroundEvent& AOnDrawBackground, bool) const {
  // The event returns true when it has painted the background itself; the plain fill is then left
  // out, as it would cover that painting. An unassigned event and one that returns false both lead
  // to the plain fill.
  if (!AOnDrawBackground.Assigned() || !AOnDrawBackground(ACanvas, ABounds)) {
    ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->FillRect(ABounds, ABkColor);
  }
  if (AText.empty()) return;
  // With a solid brush the text would be drawn on an opaque box and hide a background painted by
  // the event. The brush is set back to solid after the text, for the fills that follow.
  ACanvas->Brush()->SetStyle(bsClear);
  // A null font means that the font already on the canvas is used; the colour below is set on it
  // in either case.
  if (AFont) ACanvas->SetFont(AFont);
  ACanvas->Font()->SetColor(ATextColor);
  TRect r = ATextAreaBounds;
  ACanvas->DrawTexT(AText, r, AAlignmentHorz, AAlignmentVert, AMultiLine, AShowEndEllipsis);
  ACanvas->Brush()->SetStyle(bsSolid);
}

// Splits the bounds into a separator strip at the top and the border's rectangle below it. With a
// separator size of 1, bounds from row 10 to 30 give a separator in row 10 and a border from 11 to
// 30. The strip is not limited to the height of the bounds; in DrawFooterPanel the clip region
// does that.
void TcxCustomLookAndFeelPainter::DrawFooterPanelFrame(TcxCanvas* ACanvas, const TRect& ABounds,
                                                       TcxBorders) const {
  if (ABounds.IsEmpty()) return;
  const int separator = FooterSeparatorSize();
  DrawFooterSeparator(ACanvas,
                      TRect(ABounds.Left, ABounds.Top, ABounds.Right, ABounds.Top + separator));
  DrawFooterBorder(ACanvas,
                   TRect(ABounds.Left, ABounds.Top + separator, ABounds.Right, ABounds.Bottom));
}

// Draws a button that is open on one side: the next button has no right edge, the other one no
// left edge. SchedulerNavigationButtonSizes reports a border of 0 on that same side, so the two
// methods have to change together.
void TcxCustomLookAndFeelPainter::DrawSchedulerNavigationButtonContent(
    TcxCanvas* ACanvas, const TRect& ARect, const TRect& AArrowRect, bool AIsNextButton,
    TcxButtonState AState) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->FillRect(ARect, clBtnFace);
  const TcxBorders sides =
      AIsNextButton ? TcxBorders{bLeft, bTop, bBottom} : TcxBorders{bTop, bRight, bBottom};
  ACanvas->FrameRect(ARect, clBtnShadow, 1, sides);
  // The inner frame lies one pixel inside the outer one, except on the open side, where both reach
  // the edge. For a next button in (0, 0, 20, 60) it is (1, 1, 20, 59).
  TRect r = ARect;
  ++r.Top;
  --r.Bottom;
  if (AIsNextButton)
    ++r.Left;
  else
    --r.Right;
  if (AState == cxbsPressed)
    ACanvas->DrawComplexFrame(r, clBtnShadow, clBtnHighlight, sides);
  else
    ACanvas->DrawComplexFrame(r, clBtnHighlight, clBtnFace, sides);
  // The arrow comes last because the fill at the top covers the whole button. AArrowRect is taken
  // as given; CalculateSchedulerNavigationButtonRects works it out.
  DrawSchedulerNavigationButtonArrow(ACanvas, AArrowRect, AIsNextButton,
                                     ButtonSymbolColor(AState, clDefault));
}

TRect TcxCustomLookAndFeelPainter::FooterCellContentBounds(const TRect& ABounds) const {
  return Shrunk(ABounds, FooterCellBorderSize());
}

// The text keeps a padding of 2 pixels inside the content rectangle. With the border size of 0
// used here, a cell of (0, 0, 100, 20) has its text in (2, 2, 98, 18).
TRect TcxCustomLookAndFeelPainter::FooterCellTextAreaBounds(const TRect& ABounds) const {
  return Shrunk(FooterCellContentBounds(ABounds), 2);
}

// ---------------------------------------------------------------------------
// Headers
// ---------------------------------------------------------------------------

void TcxCustomLookAndFeelPainter::DrawHeader(
    TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextAreaBounds,
    TcxNeighbors ANeighbors, TcxBorders ABorders, TcxButtonState AState,
    TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert, bool AMultiLine,
    bool AShowEndEllipsis, const String& AText, TFont* AFont, TColor ATextColor, TColor ABkColor,
    const TcxDrawBackgroundEvent& AOnDrawBackground, bool, bool) const {
  // The border is drawn in the full bounds and the content inside HeaderContentBounds, so the
  // background fill leaves the border pixels alone as long as HeaderBorderSize agrees with what
  // DrawHeaderBorder draws. ANeighbors matters to the border alone, and ATextAreaBounds is passed
  // on without being shrunk.
  DrawHeaderBorder(ACanvas, ABounds, ANeighbors, ABorders);
  DrawCellContent(ACanvas, HeaderContentBounds(ABounds, ABorders), ATextAreaBounds, AState,
                  AAlignmentHorz, AAlignmentVert, AMultiLine, AShowEndEllipsis, AText, AFont,
                  ATextColor, ABkColor, AOnDrawBackground, false);
}

void TcxCustomLookAndFeelPainter::DrawHeaderEx(
    TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextAreaBounds,
    TcxNeighbors ANeighbors, TcxBorders ABorders, TcxButtonState AState,
    TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert, bool AMultiLine,
    bool AShowEndEllipsis, const String& AText, TFont* AFont, TColor ATextColor, TColor ABkColor,
    const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  // The same as DrawHeader with both trailing flags false. DrawHeader ignores those flags here, so
  // the two methods give the same picture at this level.
  DrawHeader(ACanvas, ABounds, ATextAreaBounds, ANeighbors, ABorders, AState, AAlignmentHorz,
             AAlignmentVert, AMultiLine, AShowEndEllipsis, AText, AFont, ATextColor, ABkColor,
             AOnDrawBackground, false, false);
}

void TcxCustomLookAndFeelPainter::DrawHeaderBorder(TcxCanvas*, const TRect&, TcxNeighbors,
                                                   TcxBorders) const {}

void TcxCustomLookAndFeelPainter::DrawHeaderPressed(TcxCanvas* ACanvas,
                                                    const TRect& ABounds) const {
  if (ABounds.IsEmpty()) return;
  // Inversion works on the pixels already there, so the header has to be drawn first. A second
  // call on the same rectangle brings the unpressed picture back.
  ACanvas->InvertRect(ABounds);
}

void TcxCustomLookAndFeelPainter::DrawHeaderControlSection(
    TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextAreaBounds, TcxNeighbors,
    TcxBorders ABorders, TcxButtonState AState, TAlignment AAlignmentHorz,
    TcxAlignmentVert AAlignmentVert, bool AMultiLine, bool AShowEndEllipsis, const String& AText,
    TFont* AFont, TColor ATextColor, TColor ABkColor) const {
  // Border first, then the content inside it. The text area goes on unmoved:
  // DrawHeaderControlSectionContent applies the shift for the pressed state, and shifting it here
  // as well would move the text twice.
  DrawHeaderControlSectionBorder(ACanvas, ABounds, ABorders, AState);
  DrawHeaderControlSectionContent(ACanvas, HeaderControlSectionContentBounds(ABounds, AState),
                                  ATextAreaBounds, AState, AAlignmentHorz, AAlignmentVert,
                                  AMultiLine, AShowEndEllipsis, AText, AFont, ATextColor,
                                  ABkColor);
}

void TcxCustomLookAndFeelPainter::DrawHeaderControlSectionBorder(TcxCanvas*, const TRect&,
                                                                 TcxBorders,
                                                                 TcxButtonState) const {}

// Fills the section and draws the text on it. For a pressed section the text rectangle is moved
// here, so DrawHeaderControlSectionText expects a rectangle that is already in its final place.
void TcxCustomLookAndFeelPainter::DrawHeaderControlSectionContent(
    TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextAreaBounds,
    TcxButtonState AState, TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert,
    bool AMultiLine, bool AShowEndEllipsis, const String& AText, TFont* AFont, TColor ATextColor,
    TColor ABkColor) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->FillRect(ABounds, ABkColor);
  DrawHeaderControlSectionText(ACanvas, HeaderControlSectionTextAreaBounds(ATextAreaBounds, AState),
                               AState, AAlignmentHorz, AAlignmentVert, AMultiLine,
                               AShowEndEllipsis, AText, AFont, ATextColor);
}

void TcxCustomLookAndFeelPainter::DrawHeaderControlSectionText(
    TcxCanvas* ACanvas, const TRect& ATextAreaBounds, TcxButtonState AState,
    TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert, bool AMultiLine,
    bool AShowEndEllipsis, const String& AText, TFont* AFont, TColor ATextColor) const {
  if (AText.empty()) return;
  ACanvas->Brush()->SetStyle(bsClear);
  if (AFont) ACanvas->SetFont(AFont);
  auto draw = [&](const TRect& R, TColor AColor) {
    // Each pass works on a fresh copy, so the second one starts from the rectangle it was given
    // whatever the first did to its copy.
    TRect r = R;
    ACanvas->Font()->SetColor(AColor);
    ACanvas->DrawTexT(AText, r, AAlignmentHorz, AAlignmentVert, AMultiLine, AShowEndEllipsis);
  };
  // Disabled text is drawn twice for an engraved look: a highlight copy one pixel right and down,
  // then the shadow colour at the real position. The order matters, since the shadow text has to
  // lie on top where the two overlap. ATextColor is not used in this state.
  if (AState == cxbsDisabled) {
    draw(TRect(ATextAreaBounds.Left + 1, ATextAreaBounds.Top + 1, ATextAreaBounds.Right + 1,
               ATextAreaBounds.Bottom + 1),
         clBtnHighlight);
    draw(ATextAreaBounds, clBtnShadow);
  } else {
    draw(ATextAreaBounds, ATextColor);
  }
  ACanvas->Brush()->SetStyle(bsSolid);
}

// Draws three bands: an indent on either side in the view's colours and the separator in AColor
// between them. With a width of 100 and an indent of 30, the side bands take 0 to 30 and 70 to 100
// and the middle one 30 to 70. The clamp's upper limit is kept at 0 or more, because std::clamp
// requires its limits to be in order and a reversed rectangle has a negative width.
void TcxCustomLookAndFeelPainter::DrawHeaderSeparator(TcxCanvas* ACanvas, const TRect& ABounds,
                                                      int AIndentSize, TColor AColor,
                                                      const TcxViewParams& AViewParams) const {
  // A negative indent would widen the middle band beyond the bounds.
  const int indent = std::clamp(AIndentSize, 0, std::max(WidthOf(ABounds), 0));
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->FillRect(TRect(ABounds.Left, ABounds.Top, ABounds.Left + indent, ABounds.Bottom),
                    AViewParams);
  ACanvas->FillRect(TRect(ABounds.Right - indent, ABounds.Top, ABounds.Right, ABounds.Bottom),
                    AViewParams);
  // An indent of more than half the width makes the side bands overlap and turns this rectangle
  // round: with a width of 100 and an indent of 70 it would run from 70 to 30. It is then empty
  // and left out.
  const TRect middle(ABounds.Left + indent, ABounds.Top, ABounds.Right - indent, ABounds.Bottom);
  if (!middle.IsEmpty()) ACanvas->FillRect(middle, AColor);
}

void TcxCustomLookAndFeelPainter::DrawSortingMark(TcxCanvas*, const TRect&, bool) const {}

TcxBorders TcxCustomLookAndFeelPainter::HeaderBorders(TcxNeighbors) const {
  return cxBordersAll;
}

int TcxCustomLookAndFeelPainter::HeaderBorderSize() const { return 0; }

// Widens a header on the sides where ABorders asks for a border that HeaderBorders does not give
// for these neighbours. With the border size of 0 used here the rectangle comes back unchanged. If
// the size were 1 and the left border were missing from HeaderBorders, a left side of 10 would
// become 9.
TRect TcxCustomLookAndFeelPainter::HeaderBounds(const TRect& ABounds, TcxNeighbors ANeighbors,
                                                TcxBorders ABorders) const {
  const TcxBorders grow = ABorders - HeaderBorders(ANeighbors);
  const int size = HeaderBorderSize();
  TRect result = ABounds;
  if (grow.Contains(bLeft)) result.Left -= size;
  if (grow.Contains(bTop)) result.Top -= size;
  if (grow.Contains(bRight)) result.Right += size;
  if (grow.Contains(bBottom)) result.Bottom += size;
  return result;
}

// Takes the border off just the sides that have one; a side without a border lets the content run
// to the edge. DrawHeader fills exactly this rectangle.
TRect TcxCustomLookAndFeelPainter::HeaderContentBounds(const TRect& ABounds,
                                                       TcxBorders ABorders) const {
  const int size = HeaderBorderSize();
  TRect result = ABounds;
  if (ABorders.Contains(bLeft)) result.Left += size;
  if (ABorders.Contains(bTop)) result.Top += size;
  if (ABorders.Contains(bRight)) result.Right -= size;
  if (ABorders.Contains(bBottom)) result.Bottom -= size;
  return result;
}

bool TcxCustomLookAndFeelPainter::HeaderDrawCellsFirst() const { return true; }

int TcxCustomLookAndFeelPainter::HeaderHeight(int AFontHeight) const {
  // One border above and one below, plus 4 pixels of room for the text. A font height of 13 with a
  // border size of 0 gives 17.
  return AFontHeight + 2 * HeaderBorderSize() + 4;
}

int TcxCustomLookAndFeelPainter::HeaderControlSectionBorderSize(TcxButtonState) const {
  return 1;
}

TRect TcxCustomLookAndFeelPainter::HeaderControlSectionTextAreaBounds(
    const TRect& ABounds, TcxButtonState AState) const {
  if (AState != cxbsPressed) return ABounds;
  // The rectangle is moved and not shrunk, so a pressed caption keeps its width and breaks its
  // lines in the same places.
  return TRect(ABounds.Left + 1, ABounds.Top + 1, ABounds.Right + 1, ABounds.Bottom + 1);
}

TRect TcxCustomLookAndFeelPainter::HeaderControlSectionContentBounds(
    const TRect& ABounds, TcxButtonState AState) const {
  // This must match what DrawHeaderControlSectionBorder draws: the content fill covers all of this
  // rectangle, and a wider border would be painted over.
  return Shrunk(ABounds, HeaderControlSectionBorderSize(AState));
}

// Measures the text with AFont, or with the canvas's current font when AFont is null, and adds 4
// pixels of padding. The font set for measuring is not put back afterwards. A text 50 pixels wide
// gives 54.
int TcxCustomLookAndFeelPainter::HeaderWidth(TcxCanvas* ACanvas, TcxBorders ABorders,
                                             const String& AText, TFont* AFont) const {
  if (AFont) ACanvas->SetFont(AFont);
  int result = ACanvas->TextWidth(AText) + 4;
  // The right border is taken off, not added: the next header draws it.
  if (ABorders.Contains(bLeft)) result += HeaderBorderSize();
  // With both borders present the two corrections cancel out. With a border size of 1, a text of
  // 50 pixels gives 55 for a left border alone and 54 for both.
  if (ABorders.Contains(bRight)) result -= HeaderBorderSize();
  return result;
}

bool TcxCustomLookAndFeelPainter::IsHeaderHotTrack() const { return false; }

TPoint TcxCustomLookAndFeelPainter::SortingMarkAreaSize() const {
  // The width reserved for the mark is fixed at 16, while the height follows SortingMarkSize and
  // is therefore 0 here.
  return TPoint{16, SortingMarkSize().Y};
}

TPoint TcxCustomLookAndFeelPainter::SortingMarkSize() const { return TPoint{0, 0}; }

// ---------------------------------------------------------------------------
// Group-by box and grid rows
// ---------------------------------------------------------------------------

void TcxCustomLookAndFeelPainter::DrawGroupByBox(TcxCanvas* ACanvas, const TRect& ARect,
                                                 bool ATransparent, TColor ABackgroundColor,
                                                 TBitmap* ABackgroundBitmap) const {
  FillPanelBackground(ACanvas, ARect, ATransparent, ABackgroundColor, ABackgroundBitmap);
}

TColor TcxCustomLookAndFeelPainter::GridGroupRowStyleOffice11ContentColor(bool AHasData) const {
  // Group rows that show data take the system's window colour, the others the Office 11 palette's
  // colour.
  return AHasData ? clWindow : dxOffice11Palette.GroupRowContent;
}

TColor TcxCustomLookAndFeelPainter::GridGroupRowStyleOffice11SeparatorColor() const {
  return dxOffice11Palette.GroupRowSeparator;
}

TColor TcxCustomLookAndFeelPainter::GridGroupRowStyleOffice11TextColor() const {
  return dxOffice11Palette.GroupRowText;
}

bool TcxCustomLookAndFeelPainter::GridDrawHeaderCellsFirst() const {
  // Grid headers follow the general header order, so changing HeaderDrawCellsFirst changes the
  // grid along with it.
  return HeaderDrawCellsFirst();
}

TColor TcxCustomLookAndFeelPainter::PivotGridHeadersAreaColor() const {
  return DefaultHeaderBackgroundColor();
}

TColor TcxCustomLookAndFeelPainter::PivotGridHeadersAreaTextColor() const {
  return DefaultHeaderBackgroundTextColor();
}

// ---------------------------------------------------------------------------
// Footers
// ---------------------------------------------------------------------------

TcxBorders TcxCustomLookAndFeelPainter::FooterBorders() const { return cxBordersAll; }
int TcxCustomLookAndFeelPainter::FooterBorderSize() const { return 0; }
int TcxCustomLookAndFeelPainter::FooterCellBorderSize() const { return 0; }
int TcxCustomLookAndFeelPainter::FooterCellOffset() const { return 0; }
bool TcxCustomLookAndFeelPainter::FooterDrawCellsFirst() const { return true; }
TColor TcxCustomLookAndFeelPainter::FooterSeparatorColor() const { return clBtnShadow; }
int TcxCustomLookAndFeelPainter::FooterSeparatorSize() const { return 1; }

void TcxCustomLookAndFeelPainter::DrawFooterPanel(TcxCanvas* ACanvas, const TRect& ABounds,
                                                  const TcxViewParams& AViewParams,
                                                  TcxBorders ABorders) const {
  // The clip region keeps the separator and border inside the panel. It is restored on both ways
  // out, because a region left behind after an exception would cut off whatever is drawn on this
  // canvas next.
  ACanvas->SaveClipRegion();
  try {
    ACanvas->IntersectClipRect(ABounds);
    // The content fill covers the whole panel, so the frame has to follow it.
    DrawFooterContent(ACanvas, ABounds, AViewParams);
    DrawFooterPanelFrame(ACanvas, ABounds, ABorders);
  } catch (...) {
    ACanvas->RestoreClipRegion();
    throw;
  }
  ACanvas->RestoreClipRegion();
}

void TcxCustomLookAndFeelPainter::DrawFooterCell(
    TcxCanvas* ACanvas, const TRect& ABounds, TAlignment AAlignmentHorz,
    TcxAlignmentVert AAlignmentVert, bool AMultiLine, const String& AText, TFont* AFont,
    TColor ATextColor, TColor ABkColor, const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  // Both calls get the full cell bounds. DrawFooterCellContent takes the border off itself through
  // FooterCellContentBounds, so a caller must not shrink the cell first.
  DrawFooterCellBorder(ACanvas, ABounds);
  DrawFooterCellContent(ACanvas, ABounds, AAlignmentHorz, AAlignmentVert, AMultiLine, AText,
                        AFont, ATextColor, ABkColor, AOnDrawBackground);
}

void TcxCustomLookAndFeelPainter::DrawFooterCellContent(
    TcxCanvas* ACanvas, const TRect& ABounds, TAlignment AAlignmentHorz,
    TcxAlignmentVert AAlignmentVert, bool AMultiLine, const String& AText, TFont* AFont,
    TColor ATextColor, TColor ABkColor, const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  // Footer texts are drawn in the default state and without an end ellipsis, so a text too long
  // for its cell is not marked as shortened.
  DrawCellContent(ACanvas, FooterCellContentBounds(ABounds), FooterCellTextAreaBounds(ABounds),
                  cxbsDefault, AAlignmentHorz, AAlignmentVert, AMultiLine, false, AText, AFont,
                  ATextColor, ABkColor, AOnDrawBackground, true);
}

void TcxCustomLookAndFeelPainter::DrawFooterBorder(TcxCanvas*, const TRect&) const {}
void TcxCustomLookAndFeelPainter::DrawFooterCellBorder(TcxCanvas*, const TRect&) const {}

void TcxCustomLookAndFeelPainter::DrawFooterContent(TcxCanvas* ACanvas, const TRect& ARect,
                                                    const TcxViewParams& AViewParams) const {
  if (ARect.IsEmpty()) return;
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->FillRect(ARect, AViewParams);
}

void TcxCustomLookAndFeelPainter::DrawFooterSeparator(TcxCanvas* ACanvas, const TRect& R) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->FillRect(R, FooterSeparatorColor());
}

// ---------------------------------------------------------------------------
// Filter panel, windows and tabs
// ---------------------------------------------------------------------------

void TcxCustomLookAndFeelPainter::DrawFilterActivateButton(TcxCanvas* ACanvas, const TRect& R,
                                                           TcxButtonState AState,
                                                           bool AChecked) const {
  DrawCheckButton(ACanvas, R, AState, AChecked);
}

void TcxCustomLookAndFeelPainter::DrawFilterCloseButton(TcxCanvas* ACanvas, const TRect& R,
                                                        TcxButtonState AState) const {
  DrawButtonBorder(ACanvas, R, AState);
  // The face is measured with the border of the normal state whatever AState is, so the face and
  // the cross keep their place and size when the button is pressed or hot. The border above is
  // still drawn for the real state.
  const TRect r = Shrunk(R, ButtonBorderSize(cxbsNormal));
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->FillRect(r, ButtonColor(AState));
  DrawButtonCross(ACanvas, r, ButtonSymbolColor(AState, clDefault), ButtonSymbolState(AState));
}

void TcxCustomLookAndFeelPainter::DrawFilterDropDownButton(TcxCanvas*, const TRect&,
                                                           TcxButtonState, bool) const {}

void TcxCustomLookAndFeelPainter::DrawFilterPanel(TcxCanvas* ACanvas, const TRect& ARect,
                                                  bool ATransparent, TColor ABackgroundColor,
                                                  TBitmap* ABackgroundBitmap) const {
  FillPanelBackground(ACanvas, ARect, ATransparent, ABackgroundColor, ABackgroundBitmap);
}

TPoint TcxCustomLookAndFeelPainter::FilterActivateButtonSize() const { return TPoint{13, 13}; }
TPoint TcxCustomLookAndFeelPainter::FilterCloseButtonSize() const { return TPoint{16, 14}; }
TPoint TcxCustomLookAndFeelPainter::FilterDropDownButtonSize() const { return TPoint{15, 0}; }

void TcxCustomLookAndFeelPainter::DrawWindowContent(TcxCanvas* ACanvas,
                                                    const TRect& ARect) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->FillRect(ARect, clBtnFace);
}

TcxPopupBorderStyle TcxCustomLookAndFeelPainter::PopupBorderStyle() const {
  return pbsUltraFlat;
}

void TcxCustomLookAndFeelPainter::DrawTab(TcxCanvas*, const TRect&, TcxBorders, const String&,
                                          TcxButtonState, bool, TFont*, TColor, TColor,
                                          bool) const {}
void TcxCustomLookAndFeelPainter::DrawTabBorder(TcxCanvas*, const TRect&, TcxBorder, TcxBorders,
                                                bool) const {}
void TcxCustomLookAndFeelPainter::DrawTabsRoot(TcxCanvas*, const TRect&, TcxBorders,
                                               bool) const {}
// False goes with the empty DrawTab above. A look that draws its own tabs has to change both, or
// its answer here would contradict what it draws.
bool TcxCustomLookAndFeelPainter::IsDrawTabImplemented(bool) const { return false; }
bool TcxCustomLookAndFeelPainter::IsTabHotTrack(bool) const { return false; }
int TcxCustomLookAndFeelPainter::TabBorderSize(bool) const { return 0; }

// ---------------------------------------------------------------------------
// Row indicator
// ---------------------------------------------------------------------------

void TcxCustomLookAndFeelPainter::DrawIndicatorCustomizationMark(TcxCanvas* ACanvas,
                                                                 const TRect& R,
                                                                 TColor AColor) const {
  // Draws a small list symbol: five lines in every second row, with a dot before the first, third
  // and fifth. In a cell 16 wide whose mark starts in row 5, the lines stand in rows 5, 7, 9, 11
  // and 13 from x = 5 to 13, and the dots at x = 3 in rows 5, 9 and 13.
  if (R.IsEmpty()) return;
  ACanvas->Brush()->SetStyle(bsSolid);
  TPoint origin;
  if (!cxCenterSizeInRect(R, TSize(0, 9), origin)) return;
  const int top = origin.Y;
  // The mark is nine rows high and its dots stand at a fixed indent: in a
  // smaller cell they are cut at its sides instead of drawn over the neighbours.
  for (int i = 0; i < 5; ++i) {
    const int y = top + 2 * i;
    // In a cell lower than nine rows the mark starts above the top. Rows outside are skipped one
    // by one, so the middle of the mark remains.
    if (y < R.Top || y >= R.Bottom) continue;
    // The line needs a cell at least 9 pixels wide and the dot one of at least 4; in a narrower
    // cell the rectangle would be reversed or lie outside.
    if (R.Left + 5 < R.Right - 3) ACanvas->FillRect(TRect(R.Left + 5, y, R.Right - 3, y + 1), AColor);
    if (i % 2 == 0 && R.Left + 3 < R.Right) ACanvas->FillRect(TRect(R.Left + 3, y, R.Left + 4, y + 1), AColor);
  }
}

void TcxCustomLookAndFeelPainter::DrawIndicatorImage(TcxCanvas* ACanvas, const TRect& R,
                                                     TcxIndicatorKind AKind) const {
  if (R.IsEmpty()) return;
  // The image list is not even asked for when the kind is ikNone. A null list ends the method as
  // well, leaving the cell with its background alone.
  TCustomImageList* images = AKind == ikNone ? nullptr : cxIndicatorImages();
  if (!images) return;
  TPoint origin;
  if (!cxCenterSizeInRect(R, TSize(images->Width(), images->Height()), origin)) return;
  // A cell smaller than the glyph (a short row) shows the glyph's middle, not
  // the rows of the cells above and below.
  ACanvas->SaveClipRegion();
  try {
    ACanvas->IntersectClipRect(R);
    // The list holds no image for ikNone, so the index is one less than the kind's value: a kind
    // with the value 1 shows image 0. New kinds and images have to be added in the same order.
    ACanvas->DrawImage(images, origin.X, origin.Y, static_cast<int>(AKind) - 1);
  } catch (...) {
    ACanvas->RestoreClipRegion();
    throw;
  }
  ACanvas->RestoreClipRegion();
}

void TcxCustomLookAndFeelPainter::DrawIndicatorItem(
    TcxCanvas* ACanvas, const TRect& R, TcxIndicatorKind AKind, TColor AColor,
    const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  // An indicator cell is a header without text: the empty string makes DrawCellContent stop after
  // the background, so the null font and the clNone text colour are not used by it. The borders
  // are those of a header with neighbours above and below. The glyph is drawn afterwards, on top
  // of the fill.
  DrawHeader(ACanvas, R, R, TcxNeighbors(), HeaderBorders(TcxNeighbors{nTop, nBottom}),
             cxbsNormal, taLeftJustify, vaTop, false, false, String(), nullptr, clNone, AColor,
             AOnDrawBackground, false, false);
  DrawIndicatorImage(ACanvas, R, AKind);
}

void TcxCustomLookAndFeelPainter::DrawIndicatorItemEx(
    TcxCanvas* ACanvas, const TRect& R, TcxIndicatorKind AKind, TColor AColor,
    const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  // Differs from DrawIndicatorItem in its borders: all four are requested, whatever HeaderBorders
  // would answer for the neighbours.
  DrawHeaderEx(ACanvas, R, R, TcxNeighbors(), cxBordersAll, cxbsNormal, taLeftJustify, vaTop,
               false, false, String(), nullptr, clNone, AColor, AOnDrawBackground);
  DrawIndicatorImage(ACanvas, R, AKind);
}

bool TcxCustomLookAndFeelPainter::IndicatorDrawItemsFirst() const { return true; }

// ---------------------------------------------------------------------------
// Scroll bars and size grip
// ---------------------------------------------------------------------------

int TcxCustomLookAndFeelPainter::ScrollBarMinimalThumbSize(bool) const { return 8; }

void TcxCustomLookAndFeelPainter::DrawScrollBarBackground(TcxCanvas* ACanvas, const TRect& R,
                                                          bool AHorizontal) const {
  // The empty track is drawn as a page-up area in its normal state, so a look that draws that part
  // gets the background as well.
  DrawScrollBarPart(ACanvas, AHorizontal, R, sbpPageUp, cxbsNormal);
}

void TcxCustomLookAndFeelPainter::DrawScrollBarPart(TcxCanvas*, bool, const TRect&,
                                                    TcxScrollBarPart, TcxButtonState) const {}

TSize TcxCustomLookAndFeelPainter::SizeGripSize() const {
  // The grip fills the corner where the two scroll bars meet, hence the width of the vertical bar
  // and the height of the horizontal one. The values are asked for at each call, so a changed
  // system setting takes effect at once.
  return TSize{GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL)};
}

void TcxCustomLookAndFeelPainter::DrawSizeGrip(TcxCanvas* ACanvas, const TRect& ARect,
                                               TColor ABackgroundColor) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->FillRect(ARect, ABackgroundColor);
  // The system draws the grip's lines across the whole rectangle, one by one:
  // a rectangle no device shows whole gets its background only.
  if (cxDrawableRect(ACanvas->Handle(), ARect) != ARect) return;
  // DrawFrameControl takes a pointer to a RECT it may write to, so it gets a copy and the clip
  // below still uses ARect.
  RECT r{ARect.Left, ARect.Top, ARect.Right, ARect.Bottom};
  // In a grip smaller than its lines the system draws one pixel beyond the
  // right and bottom sides, over what lies next to it.
  ACanvas->SaveClipRegion();
  try {
    ACanvas->IntersectClipRect(ARect);
    DrawFrameControl(ACanvas->Handle(), &r, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
  } catch (...) {
    ACanvas->RestoreClipRegion();
    throw;
  }
  ACanvas->RestoreClipRegion();
}

// ---------------------------------------------------------------------------
// Scheduler and date navigator
// ---------------------------------------------------------------------------

void TcxCustomLookAndFeelPainter::CalculateSchedulerNavigationButtonRects(
    bool AIsNextButton, bool ACollapsed, TSize APrevButtonTextSize, TSize ANextButtonTextSize,
    TRect& ABounds, TRect& ATextRect, TRect& AArrowRect) const {
  // Here a TRect serves as four border widths, not as a position. For a next button it is (2, 6,
  // 0, 6): 2 at the left, 6 at the top and bottom, none at the right.
  TRect borders;
  TSize arrow{0, 0};
  bool hasTextArea = false;
  SchedulerNavigationButtonSizes(AIsNextButton, borders, arrow, hasTextArea);
  // The arrow gets three times its own height, which leaves one arrow height free above and below
  // it: 21 rows for an arrow of 7.
  const int arrowAreaHeight = 3 * arrow.cy;
  // A button near an end of the int range (a stored form with huge bounds, a
  // view scrolled far out) lies beyond any device, and a sum that wrapped round
  // would bring its parts into view: the layout is worked out in 64 bits, and
  // when a part leaves the range there is nothing to draw. The text and arrow
  // rectangles are then empty and ABounds stays as given.
  ATextRect = TRect();
  AArrowRect = TRect();
  TPoint origin;
  // Without a caption the button shrinks to its borders and the arrow area, 6 + 21 + 6 = 33 rows,
  // centred in the bounds it was given. Bounds from row 0 to 103 become 35 to 68, and the arrow
  // lies in rows 48 to 55. ATextRect stays empty, which tells DrawSchedulerNavigationButton to
  // draw no caption.
  if (ACollapsed || !hasTextArea) {
    const int height = borders.Top + arrowAreaHeight + borders.Bottom;
    if (!cxCenterSizeInRect(ABounds, TSize(0, height), origin)) return;
    ABounds.Top = origin.Y;
    ABounds.Bottom = origin.Y + height;
    if (cxCenterSizeInRect(ABounds, arrow, origin))
      AArrowRect = TRect(origin.X, origin.Y, origin.X + arrow.cx, origin.Y + arrow.cy);
    return;
  }
  const Int64 left = Int64(ABounds.Left) + borders.Left, right = Int64(ABounds.Right) - borders.Right;
  const Int64 top = Int64(ABounds.Top) + borders.Top, bottom = Int64(ABounds.Bottom) - borders.Bottom;
  // The caption starts 5 pixels below the arrow area and ends two arrow heights above the bottom
  // border. For a next button from row 0 to 120, top is 6 and bottom 114, so the text runs from 32
  // to 100 and has 68 rows. The longer of the two captions decides: at 80 pixels the excess is 12,
  // for the previous button as well as for the next one.
  const Int64 textTop = top + arrowAreaHeight + 5, textBottom = bottom - 2 * Int64(arrow.cy);
  // The caption is drawn turned by 90 degrees: its width has to fit the
  // rectangle's height, so the button grows equally at both ends.
  const Int64 excess =
      std::max<Int64>(Int64(std::max(APrevButtonTextSize.cx, ANextButtonTextSize.cx)) - (textBottom - textTop), 0);
  // Checks the values that are turned back into int below, before a result is stored. Leaving here
  // therefore keeps ABounds untouched and both part rectangles empty, with no half-finished
  // layout.
  for (const Int64 value : {left, right, top, top + arrowAreaHeight, textTop - excess, textBottom + excess,
                            Int64(ABounds.Top) - excess, Int64(ABounds.Bottom) + excess})
    if (value < INT_MIN || value > INT_MAX) return;
  const TRect arrowArea(int(left), int(top), int(right), int(top + arrowAreaHeight));
  // The arrow is centred in the area as it was before growing and then moved up by the excess, so
  // it keeps its distance from the button's new top. In the example above it goes from row 13 to
  // row 1. The second test guards this one subtraction, which the loop above does not cover.
  if (!cxCenterSizeInRect(arrowArea, arrow, origin) || Int64(origin.Y) - excess < INT_MIN) return;
  AArrowRect = TRect(origin.X, int(origin.Y - excess), origin.X + arrow.cx, int(origin.Y - excess + arrow.cy));
  ATextRect = TRect(int(left), int(textTop - excess), int(right), int(textBottom + excess));
  // With an excess of 12 the button from 0 to 120 becomes -12 to 132, and its text runs from 20 to
  // 112. The bounds thus come back changed: passing the result in again would lay out a different
  // button.
  ABounds.Top = int(ABounds.Top - excess);
  ABounds.Bottom = int(ABounds.Bottom + excess);
}

void TcxCustomLookAndFeelPainter::DrawMonthHeader(
    TcxCanvas* ACanvas, const TRect& ABounds, const String& AText, TcxNeighbors ANeighbors,
    const TcxViewParams& AViewParams, TcxHeaderArrows AArrows, int ASideWidth,
    const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  // The header covers its whole rectangle, so the arrows are drawn after it. The caption is
  // centred over the full width and does not take the room of the arrows into account.
  DrawHeader(ACanvas, ABounds, ABounds, ANeighbors, HeaderBorders(ANeighbors), cxbsNormal,
             taCenter, vaCenter, false, false, AText, AViewParams.Font, AViewParams.TextColor,
             AViewParams.Color, AOnDrawBackground, false, false);
  DrawMonthHeaderArrows(ACanvas, ABounds, clWindowText, ASideWidth, AArrows);
}

void TcxCustomLookAndFeelPainter::DrawSchedulerBorder(TcxCanvas* ACanvas, const TRect& R) const {
  DrawBorder(ACanvas, R);
}

void TcxCustomLookAndFeelPainter::DrawSchedulerEventProgress(TcxCanvas* ACanvas,
                                                             const TRect& ABounds,
                                                             const TRect& AProgress,
                                                             const TcxViewParams& AViewParams,
                                                             bool ATransparent) const {
  constexpr TColor kFrameColor = 0x808080;
  ACanvas->Brush()->SetStyle(bsSolid);
  // A transparent event gets just the frame, so its own background shows through the part that is
  // not filled yet. Either way the progress part is painted last, at the rectangle given and
  // without being cut to ABounds.
  if (ATransparent)
    ACanvas->FrameRect(ABounds, kFrameColor);
  else
    ACanvas->FillRect(ABounds, AViewParams, cxBordersAll, kFrameColor, 1);
  ACanvas->FillRect(AProgress, clNavy);
}

void TcxCustomLookAndFeelPainter::DrawSchedulerNavigationButton(
    TcxCanvas* ACanvas, const TRect& ARect, bool AIsNextButton, TcxButtonState AState,
    const String& AText, const TRect& ATextRect, const TRect& AArrowRect) const {
  DrawSchedulerNavigationButtonContent(ACanvas, ARect, AArrowRect, AIsNextButton, AState);
  // Two things suppress the caption: an empty text rectangle, as the layout leaves it for a
  // collapsed button, and a text colour of clNone. The colour is asked for with clDefault here as
  // a mere test; the real call below offers the canvas's font colour as the default.
  if (ATextRect.IsEmpty() ||
      SchedulerNavigationButtonTextColor(AIsNextButton, AState, clDefault) == clNone)
    return;
  // The quarter turn is why CalculateSchedulerNavigationButtonRects compares the caption's width
  // with the rectangle's height. Changing the angle means changing that layout too.
  cxDrawRotatableText(
      ACanvas, AText, ATextRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
      SchedulerNavigationButtonTextColor(AIsNextButton, AState, ACanvas->Font()->Color()),
      raPlus90);
}

// Draws an arrowhead made of short stripes and an upright bar at the side it points to. The
// arrowhead consists of two slanted strokes, each two pixels wide, that meet in the middle row.
void TcxCustomLookAndFeelPainter::DrawSchedulerNavigationButtonArrow(TcxCanvas* ACanvas,
                                                                     const TRect& ARect,
                                                                     bool AIsNextButton,
                                                                     TColor AColor) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  // Only the rows the canvas shows are filled: the arrow of a rectangle no
  // device shows whole would take a fill per row of it.
  const TRect shown = cxDrawableRect(ACanvas->Handle(), ARect);
  if (shown.IsEmpty()) return;
  const long long top = ARect.Top, bottom = ARect.Bottom, height = bottom - top;
  // Half the rows, rounded up: 4 of 7, so both strokes include the middle row. For a next arrow in
  // (0, 0, 7, 7) the upper stroke fills x = 0 to 2 in row 0, 1 to 3 in row 1, 2 to 4 in row 2 and
  // 3 to 5 in row 3, and the lower one mirrors this from row 6 up to row 3.
  const long long n = height - height / 2;
  const int dx = AIsNextButton ? 1 : -1;
  // The previous arrow starts two pixels inside the right side, the width of a stripe, and steps
  // to the left.
  const long long left = AIsNextButton ? ARect.Left : ARect.Right - 2LL;
  const auto stripe = [&](long long AIndex, long long AY) {
    const long long x = left + dx * AIndex;
    // Half the int range leaves ample room for the x + 2 below. A stripe that far out is beyond
    // any device and can be dropped.
    if (x < INT_MIN / 2 || x > INT_MAX / 2) return;
    ACanvas->FillRect(TRect(static_cast<int>(x), static_cast<int>(AY), static_cast<int>(x + 2),
                            static_cast<int>(AY + 1)),
                      AColor);
  };
  // The upper half steps down from the top row, the lower half up from the
  // bottom row; all in one colour, so the order does not matter.
  for (long long i = std::max(0LL, shown.Top - top), end = std::min(n, shown.Bottom - top); i < end; ++i)
    stripe(i, top + i);
  // The index counts from the bottom row, so the limits come from the lower edge: the loop starts
  // at the first row that is shown and ends with the last one, or at the middle row.
  for (long long i = std::max(0LL, bottom - shown.Bottom), end = std::min(n, bottom - shown.Top); i < end; ++i)
    stripe(i, bottom - 1 - i);
  // The bar stands in the last column on the side the arrow points to: x = 6 for a next arrow in
  // (0, 0, 7, 7), x = 0 for a previous one. It covers the shown rows in a single fill.
  const long long bar = AIsNextButton ? ARect.Right - 1LL : ARect.Left;
  if (bar >= INT_MIN / 2 && bar <= INT_MAX / 2)
    ACanvas->FillRect(TRect(static_cast<int>(bar), shown.Top, static_cast<int>(bar) + 1, shown.Bottom), AColor);
}

void TcxCustomLookAndFeelPainter::DrawSchedulerNavigatorButton(TcxCanvas* ACanvas,
                                                               const TRect& R,
                                                               TcxButtonState AState) const {
  DrawButton(ACanvas, R, String(), AState, true, clDefault, clDefault, false, false);
}

void TcxCustomLookAndFeelPainter::DrawSchedulerSplitterBorder(TcxCanvas*, const TRect&,
                                                              const TcxViewParams&,
                                                              bool) const {}

TRect TcxCustomLookAndFeelPainter::SchedulerEventProgressOffsets() const {
  // Four distances from the sides, not a rectangle with a position.
  return TRect(2, 2, 2, 2);
}

TColor TcxCustomLookAndFeelPainter::SchedulerNavigationButtonTextColor(
    bool, TcxButtonState AState, TColor ADefaultColor) const {
  return ButtonSymbolColor(AState, ADefaultColor);
}

void TcxCustomLookAndFeelPainter::SchedulerNavigationButtonSizes(bool AIsNextButton,
                                                                 TRect& ABorders,
                                                                 TSize& AArrowSize,
                                                                 bool& AHasTextArea) const {
  // The 0 is the side DrawSchedulerNavigationButtonContent leaves open. Top and bottom are equal
  // for both kinds, so both get the same layout in height. The odd arrow height gives the
  // arrowhead a single middle row for its tip.
  ABorders = AIsNextButton ? TRect(2, 6, 0, 6) : TRect(0, 6, 2, 6);
  AArrowSize = TSize{7, 7};
  AHasTextArea = true;
}

int TcxCustomLookAndFeelPainter::ChartToolBoxDataLevelInfoBorderSize() const { return 1; }

// ---------------------------------------------------------------------------
// Clock, editor buttons and navigators
// ---------------------------------------------------------------------------

void TcxCustomLookAndFeelPainter::DrawClock(TcxCanvas* ACanvas, const TRect& ARect,
                                            TDateTime ADateTime,
                                            TColor ABackgroundColor) const {
  if (ARect.IsEmpty()) return;
  constexpr TColor kDotColor = 0x808000;
  constexpr TColor kDotHighlight = 0xFFFF00;
  constexpr TColor kHandColor = 0x808000;
  constexpr double kPi = std::numbers::pi;
  // Two pixels less than half the size keeps the hour dots inside, as a dot reaches one pixel
  // before its centre and two after it, the end not included. On a face 100 wide the radius is 48:
  // the rightmost dot is centred on 98 and ends at 100.
  const double rx = WidthOf(ARect) / 2.0 - 2;
  const double ry = HeightOf(ARect) / 2.0 - 2;
  TPoint centre;
  if (!cxCenterSizeInRect(ARect, TSize(), centre)) return;
  const int cx = centre.X;
  const int cy = centre.Y;
  // Angle 0 points to three o'clock, and because Y grows downward a growing angle turns clockwise.
  // The two scales let a point lie on an ellipse, so the clock also fits a rectangle that is not
  // square.
  auto at = [&](double AAngle, double AScaleX, double AScaleY) {
    return TPoint{cx + static_cast<int>(std::lround(AScaleX * std::cos(AAngle))),
                  cy + static_cast<int>(std::lround(AScaleY * std::sin(AAngle)))};
  };

  ACanvas->SaveClipRegion();
  try {
    // The hands keep their width and the dots their size however small the
    // face: on a small clock they would reach past it.
    ACanvas->IntersectClipRect(ARect);
    ACanvas->Brush()->SetStyle(bsSolid);
    // Hour dots first, then kept out of the background fill.
    for (int i = 0; i < 60; i += 5) {
      // The index counts minutes in steps of five, which gives twelve dots 30 degrees apart.
      const TPoint p = at(i * 2 * kPi / 60, rx, ry);
      const TRect dot(p.X - 1, p.Y - 1, p.X + 2, p.Y + 2);
      // The dot is a raised button of three by three pixels: light at the upper left, dark at the
      // lower right, the dot colour in the centre. The upper right and lower left pixels keep this
      // background colour and so round it off. It has to be painted here, as the dot is then cut
      // out of the large fill.
      ACanvas->FillRect(dot, ABackgroundColor);
      ACanvas->FillRect(TRect(p.X - 1, p.Y - 1, p.X + 1, p.Y), kDotHighlight);
      ACanvas->FillRect(TRect(p.X - 1, p.Y, p.X, p.Y + 1), kDotHighlight);
      ACanvas->FillRect(TRect(p.X, p.Y + 1, p.X + 2, p.Y + 2), clBtnText);
      ACanvas->FillRect(TRect(p.X + 1, p.Y, p.X + 2, p.Y + 1), clBtnText);
      ACanvas->FillRect(TRect(p.X, p.Y, p.X + 1, p.Y + 1), kDotColor);
      // The exclusion lasts until the clip region is restored, so the hands drawn later cannot
      // cover the dots either.
      ACanvas->ExcludeClipRect(dot);
    }
    ACanvas->FillRect(ARect, ABackgroundColor);

    Word hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(ADateTime, hour, minute, second, msec);
    // A hand is a four-cornered kite: the tip, a point beside the centre, the tail and the
    // opposite point. ATip and ATail are fractions of the radius, so the length follows the size
    // of the clock, while AWidth is in pixels and stays the same.
    auto hand = [&](double AAngle, double AWidth, double ATail, double ATip) {
      const TPoint P[] = {at(AAngle, ATip * rx, ATip * ry),
                          at(AAngle + kPi / 2, AWidth / 2, AWidth / 2),
                          at(AAngle + kPi, ATail * rx, ATail * ry),
                          at(AAngle + 3 * kPi / 2, AWidth / 2, AWidth / 2)};
      ACanvas->SetBrushColor(kHandColor);
      ACanvas->Pen()->SetColor(kHandColor);
      ACanvas->Polygon(P);
    };
    // The time is counted in seconds of a twelve-hour turn, less the 10800 seconds (three hours)
    // between twelve o'clock and angle 0. At 3:00:00 the result is 0 and the hand points right; at
    // 6:30:00 it is 12600 of 43200, or 105 degrees. Before three o'clock it is negative, which the
    // sine and cosine accept. The minute and second hands subtract a quarter turn likewise, 900
    // and 15.
    hand(((hour % 12) * 3600 + minute * 60 + second - 10800) * 2 * kPi / 43200, 9, 0.15, 0.75);
    hand((minute * 60 + second - 900) * 2 * kPi / 3600, 7, 0.2, 0.85);
    // The second hand is a plain line from the centre, drawn last so that it lies on top of the
    // other two.
    const TPoint tip = at((second - 15) * 2 * kPi / 60, 0.9 * rx, 0.9 * ry);
    ACanvas->Pen()->SetColor(clRed);
    ACanvas->MoveTo(cx, cy);
    ACanvas->LineTo(tip.X, tip.Y);
  } catch (...) {
    ACanvas->RestoreClipRegion();
    throw;
  }
  ACanvas->RestoreClipRegion();
}

void TcxCustomLookAndFeelPainter::DrawEditorButton(TcxCanvas*, const TRect&, TcxEditBtnKind,
                                                   TcxButtonState) const {}
int TcxCustomLookAndFeelPainter::EditButtonTextOffset() const { return 0; }
TSize TcxCustomLookAndFeelPainter::EditButtonSize() const { return TSize{0, 0}; }
TColor TcxCustomLookAndFeelPainter::EditButtonTextColor() const { return clDefault; }
TColor TcxCustomLookAndFeelPainter::GetContainerBorderColor(bool) const { return clDefault; }

// R goes in as the whole header and comes back one pixel smaller on each side, as the room left
// inside the edge just drawn. A caller that still needs the outer rectangle has to keep a copy.
void TcxCustomLookAndFeelPainter::DrawDateNavigatorDateHeader(TcxCanvas* ACanvas,
                                                              TRect& R) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->FillRect(R, DefaultDateNavigatorHeaderColor());
  ACanvas->DrawEdge(R, false, false, cxBordersAll);
  R = Shrunk(R, 1);
}

void TcxCustomLookAndFeelPainter::DrawNavigatorGlyph(TcxCanvas* ACanvas,
                                                     TCustomImageList* AImageList,
                                                     int AImageIndex, int,
                                                     const TRect& AGlyphRect, bool AEnabled,
                                                     bool) const {
  if (AImageList)
    ACanvas->DrawImage(AImageList, AGlyphRect.Left, AGlyphRect.Top, AImageIndex, AEnabled);
}

TSize TcxCustomLookAndFeelPainter::NavigatorGlyphSize() const { return TSize{0, 0}; }

// ---------------------------------------------------------------------------
// Progress bars
// ---------------------------------------------------------------------------

void TcxCustomLookAndFeelPainter::DrawProgressBarBorder(TcxCanvas*, const TRect&, bool) const {}
void TcxCustomLookAndFeelPainter::DrawProgressBarChunk(TcxCanvas*, const TRect&, bool) const {}

// Draws the text in one of three ways: in one colour for a solid text, by inverting what lies
// beneath when the colour for the filled area is clDefault, and otherwise in two colours that
// change at the edge of the filled part. The bar must already be painted, because the last two
// ways depend on the pixels or the rectangle of the filled part.
void TcxCustomLookAndFeelPainter::DrawProgressBarText(TcxCanvas* ACanvas, bool AVertical,
                                                      bool ASolid, const String& AText,
                                                      const TRect& ATextRect, const TRect&,
                                                      const TRect& AProgressChunkRect,
                                                      TColor ATextColor) const {
  // The font's angle and colour and the brush are changed below. Saving the state here and
  // restoring it on both ways out keeps the turned font away from later drawing.
  ACanvas->SaveState();
  try {
    if (AVertical) ACanvas->SetFontAngle(270);
    // A font turned by 270 degrees runs downward from its origin's right side.
    const int x = AVertical ? ATextRect.Right : ATextRect.Left;
    const int y = ATextRect.Top;
    auto draw = [&](TColor AColor) {
      ACanvas->Brush()->SetStyle(bsClear);
      ACanvas->Font()->SetColor(AColor);
      ACanvas->Canvas()->TextOut(x, y, AText);
    };
    // The caller's colour counts just for a solid text with a colour of its own. In the other
    // cases the look's own text colour is taken.
    const TColor color =
        (ATextColor == clDefault || !ASolid) ? ProgressBarTextColor() : ATextColor;
    if (ASolid) {
      draw(color);
    } else if (ProgressBarTextColorEx(true) == clDefault) {
      // The text inverts what lies beneath it: a mask with the text in white
      // on black is combined with the canvas by exclusive-or.
      ACanvas->Brush()->SetStyle(bsClear);
      HDC dc = ACanvas->Handle();
      // The mask covers the part of the text rectangle the canvas shows: one
      // as large as the whole of a rectangle far beyond the device is more
      // than any bitmap holds, and the text would not appear at all.
      const TRect shown = cxDrawableRect(dc, ATextRect);
      // These may be 0 when no part of the text is visible. The scratch bitmap still has one pixel
      // then, so the test below looks at both sizes as well as at Valid().
      const int w = shown.Width();
      const int h = shown.Height();
      TScratchDC mask(dc, w, h);
      if (mask.Valid() && w > 0 && h > 0) {
        // A new memory DC has the system's default font. The canvas's current one is taken over,
        // including the angle of a vertical text, so that the mask matches the text's real shape.
        mask.SelectFont(GetCurrentObject(dc, OBJ_FONT));
        // The mask starts white with black letters on it, and DSTINVERT then swaps the two. The
        // transparent background mode leaves the white around the letters untouched.
        PatBlt(mask.DC(), 0, 0, w, h, WHITENESS);
        SetBkMode(mask.DC(), TRANSPARENT);
        SetTextColor(mask.DC(), RGB(0, 0, 0));
        // The mask's origin is the corner of the shown part, so the text position is taken
        // relative to it: with x at 10 and the shown part starting at 30, the text begins at -20
        // and its hidden start falls outside the bitmap.
        TextOutW(mask.DC(), cxClampToInt(Int64(x) - shown.Left), cxClampToInt(Int64(y) - shown.Top),
                 AText.c_str(), static_cast<int>(AText.size()));
        PatBlt(mask.DC(), 0, 0, w, h, DSTINVERT);
        // Under SRCINVERT the black mask pixels leave the canvas as it is and the white ones
        // invert it. Where a letter lies, a white bar turns black and 0x800000 turns into
        // 0x7FFFFF, so the text stays readable on both parts of the bar.
        BitBlt(dc, shown.Left, shown.Top, w, h, mask.DC(), 0, 0, SRCINVERT);
      }
    } else {
      // The part of the text that lies over the filled area. When the two do not touch, one pass
      // in the normal colour is enough.
      const TRect overlap(std::max(ATextRect.Left, AProgressChunkRect.Left),
                          std::max(ATextRect.Top, AProgressChunkRect.Top),
                          std::min(ATextRect.Right, AProgressChunkRect.Right),
                          std::min(ATextRect.Bottom, AProgressChunkRect.Bottom));
      if (overlap.IsEmpty()) {
        draw(color);
      } else {
        HDC dc = ACanvas->Handle();
        // Only the pixels the canvas shows are kept, as for the mask above.
        const TRect kept = cxDrawableRect(dc, overlap);
        TScratchDC saved(dc, kept.Width(), kept.Height());
        const bool keep = saved.Valid() && !kept.IsEmpty();
        // The overlap is saved before the first pass and put back after it, so the second colour
        // is drawn on the bare bar. Otherwise letters of the first colour would remain beneath and
        // show through at the smoothed edges. Without a usable scratch bitmap both passes still
        // run, the second on top of the first.
        if (keep)
          BitBlt(saved.DC(), 0, 0, kept.Width(), kept.Height(), dc, kept.Left, kept.Top, SRCCOPY);
        draw(ProgressBarTextColorEx(false));
        if (keep)
          BitBlt(dc, kept.Left, kept.Top, kept.Width(), kept.Height(), saved.DC(), 0, 0, SRCCOPY);
        // The second pass draws the whole text again at the same position and lets the clip cut
        // it. That way the letters continue exactly across the border between the two colours.
        ACanvas->SaveClipRegion();
        try {
          ACanvas->IntersectClipRect(overlap);
          draw(ProgressBarTextColorEx(true));
        } catch (...) {
          ACanvas->RestoreClipRegion();
          throw;
        }
        ACanvas->RestoreClipRegion();
      }
    }
  } catch (...) {
    ACanvas->RestoreState();
    throw;
  }
  ACanvas->RestoreState();
}

TRect TcxCustomLookAndFeelPainter::ProgressBarBorderSize(bool) const { return TRect(); }

TColor TcxCustomLookAndFeelPainter::ProgressBarTextColor() const {
  return ProgressBarTextColorEx(false);
}

TColor TcxCustomLookAndFeelPainter::ProgressBarTextColorEx(bool AIsFilledArea) const {
  // The clDefault for the filled area is what makes DrawProgressBarText choose inversion for a
  // text that is not solid. A look that returns a real colour here gets the two-colour drawing
  // instead.
  return AIsFilledArea ? clDefault : clWindowText;
}

// ---------------------------------------------------------------------------
// Group boxes and panels
// ---------------------------------------------------------------------------

void TcxCustomLookAndFeelPainter::DrawGroupBoxBackground(TcxCanvas*, const TRect&,
                                                         const TRect&) const {}
void TcxCustomLookAndFeelPainter::DrawGroupBoxCaption(TcxCanvas*, const TRect&,
                                                      TcxGroupBoxCaptionPosition) const {}
void TcxCustomLookAndFeelPainter::DrawGroupBoxContent(TcxCanvas*, const TRect&,
                                                      TcxGroupBoxCaptionPosition,
                                                      TcxBorders) const {}

void TcxCustomLookAndFeelPainter::DrawGroupBoxExpandButton(TcxCanvas* ACanvas, const TRect& R,
                                                           TcxButtonState AState,
                                                           bool AExpanded) const {
  DrawExpandButtonEx(ACanvas, R, AState, AExpanded);
}

void TcxCustomLookAndFeelPainter::DrawGroupBoxFrame(TcxCanvas*, const TRect&, bool,
                                                    TcxGroupBoxCaptionPosition,
                                                    TcxBorders) const {}

TRect TcxCustomLookAndFeelPainter::GroupBoxBorderSize(bool, TcxGroupBoxCaptionPosition) const {
  return TRect();
}

TColor TcxCustomLookAndFeelPainter::GroupBoxTextColor(bool AEnabled,
                                                      TcxGroupBoxCaptionPosition) const {
  // The caption position has no influence here; PanelTextColor relies on this method with a fixed
  // position and the enabled state.
  return AEnabled ? clWindowText : clBtnShadow;
}

bool TcxCustomLookAndFeelPainter::IsGroupBoxTransparent(bool, TcxGroupBoxCaptionPosition) const {
  return false;
}

void TcxCustomLookAndFeelPainter::DrawPanelBackground(TcxCanvas* ACanvas, TWinControl*,
                                                      const TRect& ABounds, TColor,
                                                      TColor) const {
  // A panel is treated as a group box whose two rectangles are the same. The control and both
  // colours are ignored at this level.
  DrawGroupBoxBackground(ACanvas, ABounds, ABounds);
}

void TcxCustomLookAndFeelPainter::DrawPanelBorders(TcxCanvas*, const TRect&) const {}

void TcxCustomLookAndFeelPainter::DrawPanelCaption(
    TcxCanvas* ACanvas, const TRect& ACaptionRect,
    TcxGroupBoxCaptionPosition ACaptionPosition) const {
  DrawGroupBoxCaption(ACanvas, ACaptionRect, ACaptionPosition);
}

void TcxCustomLookAndFeelPainter::DrawPanelContent(TcxCanvas* ACanvas, const TRect& ABorderRect,
                                                   bool) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->FillRect(ABorderRect, clBtnFace);
}

TRect TcxCustomLookAndFeelPainter::PanelBorderSize() const { return TRect(); }

TColor TcxCustomLookAndFeelPainter::PanelTextColor() const {
  return GroupBoxTextColor(true, cxgpTop);
}

// ---------------------------------------------------------------------------
// Track bars
// ---------------------------------------------------------------------------

void TcxCustomLookAndFeelPainter::CorrectThumbRect(TcxCanvas*, TRect& ARect, bool,
                                                   TcxTrackBarTicksAlign) const {
  // Each call makes the rectangle one pixel larger at the right and bottom: (0, 0, 10, 20) becomes
  // (0, 0, 11, 21). It is changed in place, so it should be corrected once per layout.
  ++ARect.Right;
  ++ARect.Bottom;
}

void TcxCustomLookAndFeelPainter::DrawTrackBarTrack(TcxCanvas* ACanvas, const TRect& ARect,
                                                    const TRect&, bool, bool, bool,
                                                    TColor ATrackColor) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  // The fill covers the whole track, so the bounds are drawn after it.
  ACanvas->FillRect(ARect, ATrackColor);
  DrawTrackBarTrackBounds(ACanvas, ARect);
}

void TcxCustomLookAndFeelPainter::DrawTrackBarTrackBounds(TcxCanvas*, const TRect&) const {}

// Draws the thumb as a rectangle when there are ticks on both sides, otherwise as a five-cornered
// shape with a tip toward the ticks. The body is filled here; the edges are handed as three point
// lists, light, shadow and dark, to a border method that draws nothing at this level.
void TcxCustomLookAndFeelPainter::DrawTrackBarThumb(TcxCanvas* ACanvas, const TRect& ARect,
                                                    TcxButtonState, bool AHorizontal,
                                                    TcxTrackBarTicksAlign ATicks,
                                                    TColor AThumbColor) const {
  if (ARect.IsEmpty()) return;
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->SetBrushColor(AThumbColor);
  ACanvas->Pen()->SetColor(AThumbColor);
  if (ATicks == tbtaBoth) {
    ACanvas->FillRect(ARect, AThumbColor);
    DrawTrackBarThumbBorderBoth(ACanvas, ARect);
    return;
  }
  // In 64 bits: a rectangle near the int range has sides and corners one
  // step beyond it.
  const long long L = ARect.Left, T = ARect.Top, R = ARect.Right, B = ARect.Bottom;
  // The depth of the tip is half the thumb's short side, which makes its slopes run at 45 degrees:
  // a horizontal thumb 10 wide has a tip 5 deep.
  const long long half = AHorizontal ? (R - L) / 2 : (B - T) / 2;
  // Brings the 64-bit corners back into int. A corner beyond the range is moved to its end and
  // does not wrap round to the other side.
  const auto at = [](long long AX, long long AY) { return TPoint{cxClampToInt(AX), cxClampToInt(AY)}; };
  TPointArray outline, light, shadow, dark;
  // The tip points down. For a thumb of (0, 0, 10, 20) the body runs through (9, 1), (1, 1), (1,
  // 15), (5, 19) and (9, 15), while the light line goes from (10, 0) over (0, 0) and (0, 15) to
  // (5, 20). The body thus stays one pixel inside the light and dark lines.
  if (ATicks == tbtaDown && AHorizontal) {
    outline = {at(R - 1, T + 1), at(L + 1, T + 1), at(L + 1, B - half), at(L + half, B - 1),
               at(R - 1, B - half)};
    light = {at(R, T), at(L, T), at(L, B - half), at(L + half, B)};
    shadow = {at(L + half, B - 1), at(R - 1, B - half), at(R - 1, T)};
    dark = {at(L + half, B), at(R, B - half), at(R, T)};
  } else if (ATicks == tbtaDown) {
    // The same shape turned to a vertical track bar, with the tip at the right side halfway down.
    outline = {at(L + 1, B - 1), at(L + 1, T + 1), at(R - half, T + 1), at(R - 1, T + half),
               at(R - half, B - 1)};
    light = {at(L, B), at(L, T), at(R - half, T), at(R, T + half)};
    shadow = {at(R - 1, T + half), at(R - half, B - 1), at(L, B - 1)};
    dark = {at(R, T + half), at(R - half, B), at(L, B)};
  } else if (AHorizontal) {
    // The tip points up: c is its column and a the row where the slopes begin. For (0, 0, 10, 20)
    // these are 5 and 4. The light and dark lines meet at T - 1, one row above the rectangle, so
    // the edge needs that row to be free.
    const long long a = T + half - 1, c = L + half;
    outline = {at(R - 1, B - 2), at(L + 1, B - 2), at(L + 1, a), at(c, T), at(R - 1, a)};
    light = {at(L, B - 1), at(L, a), at(c, T - 1)};
    shadow = {at(c, T), at(R - 1, a), at(R - 1, B - 2), at(L, B - 2)};
    dark = {at(c, T - 1), at(R, a), at(R, B - 1), at(L, B - 1)};
  } else {
    // The tip points left, with a as the column where the slopes begin and c as the row of the
    // tip. Here the light and dark lines reach L - 1, one column outside the rectangle.
    const long long a = L + half - 1, c = T + half;
    outline = {at(R - 2, B - 1), at(R - 2, T + 1), at(a, T + 1), at(L, c), at(a, B - 1)};
    light = {at(R - 1, T), at(a, T), at(L - 1, c)};
    shadow = {at(L, c), at(a, B - 1), at(R - 2, B - 1), at(R - 2, T)};
    dark = {at(L - 1, c), at(a, B), at(R - 1, B), at(R - 1, T)};
  }
  // The body goes first, since its outline would otherwise cover parts of the edges.
  ACanvas->Polygon(outline);
  DrawTrackBarThumbBorderUpDown(ACanvas, light, shadow, dark);
}

void TcxCustomLookAndFeelPainter::DrawTrackBarThumbBorderUpDown(TcxCanvas*, const TPointArray&,
                                                                const TPointArray&,
                                                                const TPointArray&) const {}
void TcxCustomLookAndFeelPainter::DrawTrackBarThumbBorderBoth(TcxCanvas*, const TRect&) const {}
TSize TcxCustomLookAndFeelPainter::TrackBarThumbSize(bool) const { return TSize{0, 0}; }
TColor TcxCustomLookAndFeelPainter::TrackBarTicksColor(bool) const { return clDefault; }
int TcxCustomLookAndFeelPainter::TrackBarTrackSize() const { return 0; }

// ---------------------------------------------------------------------------
// Splitters, layout control, print preview and others
// ---------------------------------------------------------------------------

TColor TcxCustomLookAndFeelPainter::GetSplitterInnerColor(bool) const { return clWhite; }
TColor TcxCustomLookAndFeelPainter::GetSplitterOuterColor(bool) const { return clBtnShadow; }

// Draws one or two thin lines across the middle of the rectangle, broken by four one-pixel gaps
// around their centre. The second line is the first one moved by a pixel in both directions, which
// makes the grip look raised.
void TcxCustomLookAndFeelPainter::DrawSplitter(TcxCanvas* ACanvas, const TRect& ARect,
                                               bool AHighlighted, bool,
                                               bool AHorizontal) const {
  if (ARect.IsEmpty()) return;
  const TSize size = GetSplitterSize(AHorizontal);
  // The thickness reported by GetSplitterSize decides, not the one of ARect: it is 2 here, so a
  // second line is attempted and then cut where ARect has no room for it.
  const bool secondLine = (AHorizontal ? size.cy : size.cx) > 1;
  // The first line centred across the rectangle, the second one beside it.
  TPoint centre;
  if (!cxCenterSizeInRect(ARect, AHorizontal ? TSize(0, 1) : TSize(1, 0), centre, 1)) return;
  int start, end, across;
  if (AHorizontal) {
    across = centre.Y;
    start = ARect.Left;
    // With a second line the horizontal one runs to the right side, while a single line and a
    // vertical one stop one pixel earlier.
    end = secondLine ? ARect.Right : ARect.Right - 1;
  } else {
    across = centre.X;
    start = ARect.Top;
    end = ARect.Bottom - 1;
  }
  const int m = (start + end) / 2;
  // The gaps lie three pixels apart and in rising order, which the loop below depends on. For a
  // horizontal splitter from 0 to 17 the middle is 8 and the gaps are 3, 6, 9 and 12, leaving the
  // segments 0 to 3, 4 to 6, 7 to 9, 10 to 12 and 13 to 17.
  const int gaps[] = {m - 5, m - 2, m + 1, m + 4};
  ACanvas->Brush()->SetStyle(bsSolid);
  // The second line, moved by a pixel, is cut at the rectangle: a horizontal
  // first line runs to the right side, and a splitter one pixel thick has no
  // room beside its first line; what lies next to it stays as it is.
  const int limit = AHorizontal ? ARect.Right : ARect.Bottom;
  const int side = AHorizontal ? ARect.Bottom : ARect.Right;
  auto line = [&](int AOffset, TColor AColor) {
    // Segments between the one-pixel gaps, [from, to) along the line.
    int from = start;
    auto segment = [&](int to) {
      const int first = from + AOffset;
      // The sum is taken in 64 bits because a splitter near the end of the int range could
      // overflow with the offset. In the example above the second line's last segment would be 14
      // to 18 and is cut to 17.
      const int last = static_cast<int>(std::min<long long>(static_cast<long long>(to) + AOffset, limit));
      const int a = across + AOffset;
      if (last > first && a < side) {
        ACanvas->FillRect(AHorizontal ? TRect(first, a, last, a + 1) : TRect(a, first, a + 1, last), AColor);
      }
    };
    for (int gap : gaps) {
      // In a short splitter some gaps fall outside the line. From 0 to 8 they would be -1, 2, 5
      // and 8: the first is skipped, the last ends the loop, and the segments 0 to 2, 3 to 5 and 6
      // to 8 remain.
      if (gap < from) continue;
      if (gap >= end) break;
      segment(gap);
      from = gap + 1;
    }
    // Draws the rest after the last gap. When the splitter is so short that no gap falls inside,
    // this is the whole line.
    segment(end);
  };
  line(0, GetSplitterOuterColor(AHighlighted));
  if (secondLine) line(1, GetSplitterInnerColor(AHighlighted));
}

TSize TcxCustomLookAndFeelPainter::GetSplitterSize(bool AHorizontal) const {
  // Length by thickness, turned for a vertical splitter. DrawSplitter reads just the thickness
  // from it.
  return AHorizontal ? TSize{17, 2} : TSize{2, 17};
}

TColor TcxCustomLookAndFeelPainter::LayoutControlEmptyAreaColor() const { return clBtnFace; }

void TcxCustomLookAndFeelPainter::DrawLayoutControlBackground(TcxCanvas* ACanvas,
                                                              const TRect& R) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->FillRect(R, LayoutControlEmptyAreaColor());
}

TRect TcxCustomLookAndFeelPainter::PrintPreviewPageBordersWidth() const {
  // Widths of the four sides. The right and bottom ones include two extra pixels for the page's
  // shadow, which DrawPrintPreviewPageBackground draws there.
  return TRect(2, 2, 4, 4);
}

void TcxCustomLookAndFeelPainter::DrawPrintPreviewBackground(TcxCanvas* ACanvas,
                                                             const TRect& R) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->FillRect(R, clBtnShadow);
}

// Paints from the inside out: content, frame, shadow. Each finished part is cut out of the clip
// region, so the next fill can be a simple rectangle without covering it. This order must stay,
// and the clip region has to be restored at the end because of the exclusions.
void TcxCustomLookAndFeelPainter::DrawPrintPreviewPageBackground(TcxCanvas* ACanvas,
                                                                 const TRect& ABorderRect,
                                                                 const TRect& AContentRect,
                                                                 bool ASelected,
                                                                 bool ADrawContent) const {
  ACanvas->SaveClipRegion();
  try {
    ACanvas->Brush()->SetStyle(bsSolid);
    // Two pixels at the right and bottom are set aside for the shadow. A border rectangle of (0,
    // 0, 100, 140) gives a page of (0, 0, 98, 138).
    TRect page(ABorderRect.Left, ABorderRect.Top, ABorderRect.Right - 2, ABorderRect.Bottom - 2);
    if (ADrawContent) ACanvas->FillRect(AContentRect, clWindow);
    // An unselected page gets a thinner frame. With the widths from PrintPreviewPageBordersWidth
    // the content is (2, 2, 96, 136): a selected page has a frame of 2 pixels, an unselected one,
    // now (1, 1, 97, 137), a frame of 1.
    if (!ASelected) page = Shrunk(page, 1);
    // Done even when the content was not painted: with ADrawContent false its pixels must stay as
    // they are, and the frame's fill would cover them.
    ACanvas->ExcludeClipRect(AContentRect);
    ACanvas->FillRect(page, ASelected ? clHighlight : clWindowText);
    ACanvas->ExcludeClipRect(page);
    // With the page itself excluded, just a strip along its right and bottom sides remains visible
    // of the moved rectangle. This is the shadow.
    ACanvas->FillRect(Moved(page, 2, 2), clWindowText);
  } catch (...) {
    ACanvas->RestoreClipRegion();
    throw;
  }
  ACanvas->RestoreClipRegion();
}

TColor TcxCustomLookAndFeelPainter::CalcEditButtonTextColor(
    TcxCalcButtonKind AButtonKind) const {
  // The colours group the calculator's keys: maroon for correcting and clearing, red for memory,
  // the four operators and the equals key, navy for the functions. A kind that is not listed falls
  // to the default and turns blue, so a new key needs an entry here if it belongs to one of the
  // groups.
  switch (AButtonKind) {
    case cbBack:
    case cbCancel:
    case cbClear:
      return clMaroon;
    case cbMC:
    case cbMR:
    case cbMS:
    case cbMP:
    case cbDiv:
    case cbMul:
    case cbSub:
    case cbAdd:
    case cbEqual:
      return clRed;
    case cbSqrt:
    case cbPercent:
    case cbRev:
      return clNavy;
    default:
      return clBlue;
  }
}

TColor TcxCustomLookAndFeelPainter::GetCustomizationFormListBackgroundColor() const {
  return clBtnFace;
}

// ---------------------------------------------------------------------------
// Drawing routines shared by the looks
// ---------------------------------------------------------------------------

void TcxCustomLookAndFeelPainter::DrawSortingTriangle(TcxCanvas* ACanvas, const TRect& R,
                                                      bool AAscendingSorting, TColor AColor1,
                                                      TColor AColor2) const {
  if (R.IsEmpty()) return;
  const TPoint size = SortingMarkSize();
  const int w = size.X, h = size.Y;
  // With an even width the tip is two pixels wide, at x and x + 1, so the left half g is one
  // shorter than the right half f: a width of 8 gives 4 and 3, while 7 gives 3 and 3.
  const bool even = w % 2 == 0;
  const int f = w / 2;
  const int g = even ? f - 1 : f;
  // The apex row of a rising mark tops a box h high, of a falling one ends
  // it; the edges reach f + 1 either side of the centre column.
  TPoint origin;
  if (!cxCenterSizeInRect(R, TSize(0, AAscendingSorting ? h : -h), origin, f + 1)) return;
  const int x = origin.X - (even ? 1 : 0);
  const int d = AAscendingSorting ? 1 : -1;
  const int y = AAscendingSorting ? origin.Y : origin.Y - 1;
  TPen* pen = ACanvas->Pen();
  pen->SetColor(AColor1);
  // The right edge, two pixels thick.
  ACanvas->MoveTo(x + f, y + d * (h - 2));
  ACanvas->LineTo(x + f - g, y);
  ACanvas->LineTo(x + f, y + d * (h - 1));
  // The base is drawn between the two colour changes. A falling mark changes before it and has the
  // base in AColor2; a rising one changes after it and keeps the base in AColor1.
  if (!AAscendingSorting) pen->SetColor(AColor2);
  ACanvas->LineTo(x - g, y + d * (h - 1));
  if (AAscendingSorting) pen->SetColor(AColor2);
  // The left edge, two pixels thick.
  ACanvas->LineTo(x, y);
  ACanvas->LineTo(x - g, y + d * (h - (w % 2)));
}

// Draws filled triangles in the month header, one for each direction requested. Each has an odd
// inner height D of about half the header's, so that its tip lies on a single middle row.
void TcxCustomLookAndFeelPainter::DrawMonthHeaderArrows(TcxCanvas* ACanvas,
                                                        const TRect& ABounds, TColor AColor,
                                                        int ASideWidth,
                                                        TcxHeaderArrows AArrows) const {
  if (ABounds.IsEmpty()) return;
  if (AArrows == haNone) return;
  TRect r = ABounds;
  // The top loses the border and one more pixel and the bottom one pixel, so the arrows are
  // centred in the room inside the header's edge. The left and right sides stay as they are.
  r.Top += BorderSize() + 1;
  --r.Bottom;
  int D = HeightOf(r) / 2;
  if (D % 2 == 0) ++D;
  TPoint origin;
  if (!cxCenterSizeInRect(r, TSize(0, D), origin, 1)) return;
  const int y0 = origin.Y - 1;
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->SetBrushColor(AColor);
  ACanvas->Pen()->SetColor(AColor);
  // The upright side spans D + 2 rows and the tip lies D / 2 + 1 pixels away. With 18 rows of room
  // D is 9: the side runs from y0 to y0 + 10 and the tip stands 5 pixels out in row y0 + 5, which
  // gives slopes of 45 degrees.
  auto arrow = [&](int ASideX, int ADirection) {
    const TPoint P[] = {{ASideX, y0},
                        {ASideX, y0 + D + 1},
                        {ASideX + ADirection * (D / 2 + 1), y0 + D / 2 + 1}};
    ACanvas->Polygon(P);
  };
  // ASideWidth is the distance from the header's side to the upright side of the arrow; the tip
  // points outward from there, toward the header's end. The right arrow mirrors the left one.
  if (AArrows == haLeft || AArrows == haBoth) arrow(r.Left + ASideWidth - 1, -1);
  if (AArrows == haRight || AArrows == haBoth) arrow(r.Right - ASideWidth + 1, 1);
}
