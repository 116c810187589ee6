// The classic 3-D look.
#include "platform/WinApi.h"
#include "foundation/cxLookAndFeelPaintersStandard.h"

#include "foundation/cxLookAndFeelPaintersFlat.h"
#include "platform/gui/StdCtrls.h"
#include "foundation/cxLookAndFeelPaintersInternal.h"

#include <algorithm>
#include <climits>

namespace {


// Draws the classic look as thin frames, edges and solid fills in system colours on the canvas it
// is given. The helpers in this namespace set the brush or pen before they draw, so a caller need
// not know what the canvas was last used for. The painter adds no fields of its own, so its
// methods can be called in any order. Its size methods and its drawing methods form pairs: a size
// states how many pixels the matching border takes, and the two must change together. Work shared
// with other looks goes to cxPainterShared or to the flat painter.
void Fill(TcxCanvas* ACanvas, const TRect& R, TColor AColor) {
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->FillRect(R, AColor);
}

void Polyline(TcxCanvas* ACanvas, const TPointArray& APoints, TColor AColor) {
  // Returns before the pen is touched, so an empty list leaves the pen colour as it was.
  if (APoints.empty()) return;
  ACanvas->Pen()->SetColor(AColor);
  ACanvas->Polyline(APoints);
}

// The two-ring classic bevel: outer colours, then one pixel inside the inner ones.
void Bevel(TcxCanvas* ACanvas, const TRect& R, TColor AOuterTL, TColor AOuterBR, TColor AInnerTL,
           TColor AInnerBR, TcxBorders ABorders = cxBordersAll) {
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->DrawComplexFrame(R, AOuterTL, AOuterBR, ABorders);
  // The inner ring is shrunk on all four sides even when ABorders leaves some out. For R = (0, 0,
  // 20, 20) without the left border, the inner top line still starts at x = 1.
  ACanvas->DrawComplexFrame(Shrunk(R, 1), AInnerTL, AInnerBR, ABorders);
}

// A button the system draws in a time of its size: an arrow of a real
// scroll bar, small enough to stay in the 16-bit range with room for the
// pressed glyph's shift.
bool FitsSystemDrawingRange(const TRect& R) {
  const long long limit = 0x7FFF;
  // Widened before the subtraction: from -2000000000 to 2000000000 the width is 4000000000, which
  // overflows an int. The INT_MAX tests keep one unit free for the pressed shift, so a rectangle
  // only 10 wide that ends at INT_MAX does not fit either.
  return static_cast<long long>(R.Right) - R.Left <= limit && static_cast<long long>(R.Bottom) - R.Top <= limit &&
         R.Right < INT_MAX && R.Bottom < INT_MAX;
}

}  // namespace

IMPLEMENT_CLASS(TcxStandardLookAndFeelPainter, TcxCustomLookAndFeelPainter, nullptr)

TcxCustomLookAndFeelPainterClass TcxStandardLookAndFeelPainter::Instance() {
  // Made at the first call and kept until the program ends. The address is the same at each call,
  // so painters can be compared by pointer.
  static const TcxStandardLookAndFeelPainter painter;
  return &painter;
}

TcxLookAndFeelStyle TcxStandardLookAndFeelPainter::LookAndFeelStyle() const { return lfsStandard; }
TColor TcxStandardLookAndFeelPainter::DefaultSchedulerViewContentColor() const { return clWindow; }
// The two rings Bevel draws in DrawBorder.
int TcxStandardLookAndFeelPainter::BorderSize() const { return 2; }

void TcxStandardLookAndFeelPainter::DrawBorder(TcxCanvas* ACanvas, const TRect& R) const {
  // Dark at the top left and light at the bottom right makes the border look sunken;
  // DrawButtonBorder passes the opposite order to look raised.
  Bevel(ACanvas, R, clBtnShadow, clBtnHighlight, cl3DDkShadow, cl3DLight);
}

void TcxStandardLookAndFeelPainter::DrawSeparator(TcxCanvas* ACanvas, const TRect& R,
                                                  bool AIsVertical) const {
  // The band is split into two overlapping rectangles shifted by one pixel. If s = (10, 0, 12,
  // 20), the shadow fills (10, 0, 11, 19) and the highlight (11, 1, 12, 20), so the highlight ends
  // exactly at the band's original right and bottom.
  TRect s = CenteredSeparatorRect(R, BorderSize(), AIsVertical);
  --s.Right;
  --s.Bottom;
  Fill(ACanvas, s, clBtnShadow);
  Fill(ACanvas, TRect(s.Left + 1, s.Top + 1, s.Right + 1, s.Bottom + 1), clBtnHighlight);
}

int TcxStandardLookAndFeelPainter::ButtonBorderSize(TcxButtonState AState) const {
  // The default button has a one-pixel black frame around the two-pixel bevel; the pressed one
  // replaces the bevel with two flat rings and stays at two.
  return AState == cxbsDefault ? 3 : 2;
}
int TcxStandardLookAndFeelPainter::ButtonTextOffset() const { return 1; }
int TcxStandardLookAndFeelPainter::ButtonTextShift() const { return 1; }

void TcxStandardLookAndFeelPainter::DrawButtonBorder(TcxCanvas* ACanvas, const TRect& R,
                                                     TcxButtonState AState) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  TRect r = R;
  if (AState == cxbsPressed) {
    ACanvas->FrameRect(r, clBlack);
    ACanvas->DrawComplexFrame(Shrunk(r, 1), clBtnShadow, clBtnShadow);
    return;
  }
  // The bevel moves inwards to make room for the black frame. For (0, 0, 75, 25) the bevel starts
  // at (1, 1, 74, 24) and leaves (3, 3, 72, 22) free, the three pixels ButtonBorderSize reports.
  if (AState == cxbsDefault) {
    ACanvas->FrameRect(r, clBlack);
    r = Shrunk(r, 1);
  }
  Bevel(ACanvas, r, clBtnHighlight, cl3DDkShadow, cl3DLight, clBtnShadow);
}

void TcxStandardLookAndFeelPainter::DrawExpandButton(TcxCanvas* ACanvas, const TRect& R,
                                                     bool AExpanded, TColor AColor) const {
  // The system excludes an inverted rectangle set right: the area between
  // its edges would be lost to everything drawn after the button.
  if (R.IsEmpty()) return;
  TRect r = R;
  ACanvas->DrawEdge(r, false, false, TcxBorders{bLeft, bTop});
  ACanvas->DrawEdge(r, false, true, TcxBorders{bRight, bBottom});
  // Only the right and bottom come in, so the second pair of edges lies just inside the first
  // while the left and top keep a single line.
  r = TRect(r.Left, r.Top, r.Right - 1, r.Bottom - 1);
  ACanvas->DrawEdge(r, false, false, TcxBorders{bRight, bBottom});
  // One pixel of edge at the left and top, two at the right and bottom. A 12 by 12 button, the
  // size ExpandButtonSize gives, has the face (1, 1, 10, 10): 9 by 9, with a middle row and
  // column.
  const TRect face(R.Left + 1, R.Top + 1, R.Right - 2, R.Bottom - 2);
  Fill(ACanvas, face, AColor == clDefault ? clBtnFace : AColor);
  DrawExpandSign(ACanvas, face, AExpanded, clBtnText);
  // Must come last, as the button's own drawing would be clipped away too. Afterwards the caller
  // can fill the surroundings without painting over the button, until the clip region is restored.
  ACanvas->ExcludeClipRect(R);
}

void TcxStandardLookAndFeelPainter::DrawGroupExpandButton(TcxCanvas* ACanvas, const TRect& R,
                                                          bool AExpanded,
                                                          TcxButtonState AState) const {
  // The classic look has no group button of its own: it shows the flat one.
  TcxFlatLookAndFeelPainter::Instance()->DrawGroupExpandButton(ACanvas, R, AExpanded, AState);
}

int TcxStandardLookAndFeelPainter::ExpandButtonSize() const { return 12; }
bool TcxStandardLookAndFeelPainter::IsButtonHotTrack() const { return false; }

void TcxStandardLookAndFeelPainter::DrawCheckBorder(TcxCanvas* ACanvas, const TRect& R,
                                                    TcxButtonState) const {
  // The state is ignored: the border is the same for a pressed, disabled or normal check box.
  ACanvas->DrawEdge(R, true, false);
  ACanvas->DrawEdge(Shrunk(R, 1), true, true);
}

void TcxStandardLookAndFeelPainter::DrawHeaderBorder(TcxCanvas* ACanvas, const TRect& R,
                                                     TcxNeighbors, TcxBorders ABorders) const {
  // The neighbours are ignored; only ABorders decides which sides are drawn.
  cxPainterShared::DrawClassicHeaderBorder(ACanvas, R, ABorders);
}

void TcxStandardLookAndFeelPainter::DrawHeaderControlSectionBorder(TcxCanvas* ACanvas,
                                                                   const TRect& R,
                                                                   TcxBorders ABorders,
                                                                   TcxButtonState AState) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  // Pressed is one flat ring instead of the two-ring bevel, which is why
  // HeaderControlSectionBorderSize gives 1 for it and 2 otherwise.
  if (AState == cxbsPressed)
    ACanvas->DrawComplexFrame(R, clBtnShadow, clBtnShadow, ABorders);
  else
    Bevel(ACanvas, R, clBtnHighlight, cl3DDkShadow, cl3DLight, clBtnShadow, ABorders);
}

void TcxStandardLookAndFeelPainter::DrawSortingMark(TcxCanvas* ACanvas, const TRect& R,
                                                    bool AAscendingSorting) const {
  DrawSortingTriangle(ACanvas, R, AAscendingSorting, clBtnHighlight, clBtnShadow);
}

int TcxStandardLookAndFeelPainter::HeaderBorderSize() const { return 1; }
int TcxStandardLookAndFeelPainter::HeaderControlSectionBorderSize(TcxButtonState AState) const {
  return AState == cxbsPressed ? 1 : 2;
}
TPoint TcxStandardLookAndFeelPainter::SortingMarkSize() const { return TPoint{8, 7}; }
int TcxStandardLookAndFeelPainter::FooterBorderSize() const { return 1; }
int TcxStandardLookAndFeelPainter::FooterCellBorderSize() const { return 1; }
int TcxStandardLookAndFeelPainter::FooterCellOffset() const { return 1; }

void TcxStandardLookAndFeelPainter::DrawFooterBorder(TcxCanvas* ACanvas, const TRect& R) const {
  ACanvas->DrawEdge(R, false, false);
}

void TcxStandardLookAndFeelPainter::DrawFooterCellBorder(TcxCanvas* ACanvas,
                                                         const TRect& R) const {
  ACanvas->DrawEdge(R, true, true);
}

void TcxStandardLookAndFeelPainter::DrawFilterDropDownButton(TcxCanvas* ACanvas, const TRect& R,
                                                             TcxButtonState AState,
                                                             bool AIsFilterActive) const {
  cxPainterShared::DrawClassicFilterDropDownButton(this, ACanvas, R, AState, AIsFilterActive);
}

void TcxStandardLookAndFeelPainter::DrawTabBorder(TcxCanvas* ACanvas, const TRect& R,
                                                  TcxBorder ABorder, TcxBorders ABorders,
                                                  bool AVertical) const {
  cxPainterShared::DrawClassicTabBorder(ACanvas, R, ABorder, ABorders, AVertical);
}

void TcxStandardLookAndFeelPainter::DrawTabsRoot(TcxCanvas* ACanvas, const TRect& R,
                                                 TcxBorders ABorders, bool) const {
  ACanvas->DrawEdge(R, false, false, ABorders);
}

int TcxStandardLookAndFeelPainter::TabBorderSize(bool) const { return 1; }

void TcxStandardLookAndFeelPainter::DrawScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal,
                                                      const TRect& R, TcxScrollBarPart APart,
                                                      TcxButtonState AState) const {
  // A disabled scroll bar shows no thumb, while its arrows and track are still drawn.
  if (R.IsEmpty() || (APart == sbpThumbnail && AState == cxbsDisabled)) return;
  // This look has no hot tracking, so a part under the mouse is drawn as a normal one.
  const TcxButtonState state = AState == cxbsHot ? cxbsNormal : AState;
  const bool pressed = state == cxbsPressed;
  // Shared by the arrows and the thumb. The raised form has the face colour outermost and the
  // highlight inside it, unlike DrawButtonBorder, where the highlight is the outer ring.
  auto drawBorder = [&](bool APressedArrow) {
    if (APressedArrow)
      Bevel(ACanvas, R, clBtnShadow, clBtnShadow, clBtnFace, clBtnFace);
    else
      Bevel(ACanvas, R, clBtnFace, cl3DDkShadow, clBtnHighlight, clBtnShadow);
  };
  switch (APart) {
    case sbpLineUp:
    case sbpLineDown: {
      UINT kind;
      if (AHorizontal)
        kind = APart == sbpLineUp ? DFCS_SCROLLLEFT : DFCS_SCROLLRIGHT;
      else
        kind = APart == sbpLineUp ? DFCS_SCROLLUP : DFCS_SCROLLDOWN;
      if (state == cxbsDisabled) kind |= DFCS_INACTIVE;
      if (pressed) kind |= DFCS_FLAT;
      // The pressed glyph moves within its button, and the system draws its
      // glyph at least at its own size: both would reach the part beside.
      HDC dc = ACanvas->Handle();
      // IntersectClipRect can only narrow the clip region, so the saved state is what gives the
      // caller its region back. Each path from here must reach RestoreDC.
      const int saved = SaveDC(dc);
      IntersectClipRect(dc, R.Left, R.Top, R.Right, R.Bottom);
      RECT r = {R.Left, R.Top, R.Right, R.Bottom};
      RECT clip;
      bool visible = true;
      if (!FitsSystemDrawingRange(R)) {
        // The system spends seconds on a button beyond the 16-bit range and
        // draws it wrongly: it gets the visible part only, its edges kept
        // out of view.
        const int region = GetClipBox(dc, &clip);
        // With an empty clip region no part of the glyph can show, so the system call is skipped;
        // the border below is drawn all the same.
        visible = region != NULLREGION && region != ERROR;
        const long long margin = 4;
        // Trims the button to the clip box plus four pixels. For R = (0, 0, 100000, 17) and a clip
        // box of (500, 0, 800, 17), r becomes (496, 0, 804, 17): the cut ends fall outside the
        // clip, and the true top and bottom stay. The sums are done in 64 bits, so a clip edge
        // near the integer limit cannot overflow.
        r.left = static_cast<LONG>(std::max<long long>(r.left, clip.left - margin));
        r.top = static_cast<LONG>(std::max<long long>(r.top, clip.top - margin));
        r.right = static_cast<LONG>(std::min<long long>(r.right, clip.right + margin));
        r.bottom = static_cast<LONG>(std::min<long long>(r.bottom, clip.bottom + margin));
      }
      if (visible) {
        // Shifted after the clip was set to R: for a 17 by 17 arrow at the origin r becomes (1, 1,
        // 18, 18), and the column and row at 17 are cut off.
        if (pressed) OffsetRect(&r, 1, 1);
        DrawFrameControl(dc, &r, DFC_SCROLL, kind);
      }
      RestoreDC(dc, saved);
      // Drawn after the system's button so that this look's bevel covers the frame
      // DrawFrameControl made, and after RestoreDC so that it uses the caller's clip region.
      drawBorder(pressed);
      break;
    }
    case sbpThumbnail:
      drawBorder(false);
      // Starts inside the two bevel rings; a larger fill would erase them.
      Fill(ACanvas, Shrunk(R, ButtonBorderSize(cxbsNormal)), clBtnFace);
      break;
    case sbpPageUp:
    case sbpPageDown:
      cxPainterShared::FillScrollBarTrack(ACanvas, R, pressed);
      break;
    default:
      break;
  }
}

void TcxStandardLookAndFeelPainter::DrawMonthHeader(
    TcxCanvas* ACanvas, const TRect& ABounds, const String& AText, TcxNeighbors ANeighbors,
    const TcxViewParams& AViewParams, TcxHeaderArrows AArrows, int ASideWidth,
    const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  TcxBorders sides = cxBordersAll;
  // Two adjoining headers that each name the other as neighbour draw no black line between them.
  if (ANeighbors.Contains(nLeft)) sides -= TcxBorders{bLeft};
  if (ANeighbors.Contains(nRight)) sides -= TcxBorders{bRight};
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->FrameRect(ABounds, clBlack, 1, sides);
  const TRect content = HeaderContentBounds(ABounds, sides);
  // The header inside the black frame gets all four borders, whatever the neighbours are; only the
  // black frame loses sides.
  DrawHeader(ACanvas, content, content, ANeighbors, cxBordersAll, cxbsNormal, taCenter, vaCenter,
             false, false, AText, AViewParams.Font, AViewParams.TextColor, AViewParams.Color,
             AOnDrawBackground, false, false);
  // Comes after DrawHeader, whose background would otherwise cover the arrows. They are placed by
  // the full bounds, not by the content.
  DrawMonthHeaderArrows(ACanvas, ABounds, clWindowText, ASideWidth, AArrows);
}

void TcxStandardLookAndFeelPainter::DrawSchedulerSplitterBorder(TcxCanvas* ACanvas,
                                                                const TRect& R,
                                                                const TcxViewParams& AViewParams,
                                                                bool AIsHorizontal) const {
  // An element squeezed to nothing shows nothing, as in the base painter.
  if (R.IsEmpty()) return;
  TRect r = R;
  // Draws one line along each long side, then moves r on for the next pair. For a horizontal R =
  // (0, 0, 100, 6) the first call fills rows 0 and 5 and leaves (-1, 1, 101, 5); the second fills
  // rows 1 and 4 and leaves (-2, 2, 102, 4) for the final fill.
  auto lines = [&](TColor AFirst, TColor ASecond) {
    if (AIsHorizontal) {
      Fill(ACanvas, TRect(r.Left, r.Top, r.Right, r.Top + 1), AFirst);
      Fill(ACanvas, TRect(r.Left, r.Bottom - 1, r.Right, r.Bottom), ASecond);
      r = TRect(r.Left - 1, r.Top + 1, r.Right + 1, r.Bottom - 1);
    } else {
      Fill(ACanvas, TRect(r.Left, r.Top, r.Left + 1, r.Bottom), AFirst);
      Fill(ACanvas, TRect(r.Right - 1, r.Top, r.Right, r.Bottom), ASecond);
      r = TRect(r.Left + 1, r.Top - 1, r.Right - 1, r.Bottom + 1);
    }
  };
  // The outermost pair must come first, since each call works on the r the one before it left.
  lines(clBtnFace, cl3DDkShadow);
  lines(clBtnHighlight, clBtnShadow);
  ACanvas->FillRect(r, AViewParams);
}

void TcxStandardLookAndFeelPainter::DrawGroupBoxFrame(TcxCanvas* ACanvas, const TRect& R, bool,
                                                      TcxGroupBoxCaptionPosition,
                                                      TcxBorders ABorders) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  // Two frames one pixel apart give an etched line. For R = (0, 0, 100, 50) the shadow frame is
  // (0, 0, 99, 49) and the highlight (1, 1, 100, 50), so both stay within R.
  const TRect r(R.Left, R.Top, R.Right - 1, R.Bottom - 1);
  ACanvas->FrameRect(r, clBtnShadow, 1, ABorders, true);
  ACanvas->FrameRect(TRect(r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1), clBtnHighlight, 1,
                     ABorders, true);
}

void TcxStandardLookAndFeelPainter::DrawTrackBarTrackBounds(TcxCanvas* ACanvas,
                                                            const TRect& ARect) const {
  Bevel(ACanvas, ARect, clBtnShadow, clBtnHighlight, cl3DDkShadow, cl3DLight);
}

void TcxStandardLookAndFeelPainter::DrawTrackBarThumbBorderUpDown(
    TcxCanvas* ACanvas, const TPointArray& ALightPolyLine, const TPointArray& AShadowPolyLine,
    const TPointArray& ADarkPolyLine) const {
  // Where the lines share points the later one wins, so the darkest colour stays on top.
  Polyline(ACanvas, ALightPolyLine, clBtnHighlight);
  Polyline(ACanvas, AShadowPolyLine, clBtnShadow);
  Polyline(ACanvas, ADarkPolyLine, cl3DDkShadow);
}

void TcxStandardLookAndFeelPainter::DrawTrackBarThumbBorderBoth(TcxCanvas* ACanvas,
                                                                const TRect& ARect) const {
  Bevel(ACanvas, ARect, clBtnHighlight, cl3DDkShadow, cl3DLight, clBtnShadow);
}
