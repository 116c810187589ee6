// The Flat and UltraFlat looks, plus the classic pieces (tab borders, header
// borders, filter buttons, track patterns) that the Standard look shares.
#include "platform/WinApi.h"
#include "foundation/cxLookAndFeelPaintersFlat.h"

#include "foundation/cxGraphicsRoutines.h"
#include "foundation/cxLookAndFeelPaintersStandard.h"
#include "foundation/cxLookAndFeelPaintersInternal.h"

namespace {


// The style is set on each call because the brush is shared canvas state and may hold another
// style or a pattern from earlier drawing. Most single-colour areas and thin lines here go through
// this helper.
void Fill(TcxCanvas* ACanvas, const TRect& R, TColor AColor) {
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->FillRect(R, AColor);
}

// Rectangles exclude their right and bottom edges, so a one by one rectangle covers exactly the
// point X, Y. Drawing it as a fill leaves the pen alone.
void Pixel(TcxCanvas* ACanvas, int X, int Y, TColor AColor) {
  Fill(ACanvas, TRect(X, Y, X + 1, Y + 1), AColor);
}

// Any part other than sbpLineUp gets the right or down arrow. Both scroll bar methods rule out the
// thumb before calling, so only the two line buttons arrive here.
TcxArrowDirection ScrollArrowDirection(bool AHorizontal, TcxScrollBarPart APart) {
  if (AHorizontal) return APart == sbpLineUp ? adLeft : adRight;
  return APart == sbpLineUp ? adUp : adDown;
}

// The splitter border of both flat looks: two lines, the rectangle pulled in
// across the lines and out along them, and the rest filled from the params.
void DrawSplitterBorder(TcxCanvas* ACanvas, const TRect& R, const TcxViewParams& AViewParams,
                        bool AIsHorizontal, TColor AFirst, TColor ASecond) {
  // Works on a copy, since the lines are placed from the original edges and the rectangle is then
  // rebuilt for the fill. With R = (0, 0, 100, 4) and AIsHorizontal set, the lines take rows 0 and
  // 3 and the fill gets (-1, 1, 101, 3). An empty R is not caught here; both callers return before
  // that.
  TRect r = R;
  if (AIsHorizontal) {
    Fill(ACanvas, TRect(r.Left, r.Top, r.Right, r.Top + 1), AFirst);
    Fill(ACanvas, TRect(r.Left, r.Bottom - 1, r.Right, r.Bottom), ASecond);
    // Growing by one pixel along the lines puts the ends of this rectangle outside R, while the
    // inset across them keeps the fill off the two lines just drawn.
    r = TRect(r.Left - 1, r.Top + 1, r.Right + 1, r.Bottom - 1);
  } else {
    Fill(ACanvas, TRect(r.Left, r.Top, r.Left + 1, r.Bottom), AFirst);
    Fill(ACanvas, TRect(r.Right - 1, r.Top, r.Right, r.Bottom), ASecond);
    r = TRect(r.Left + 1, r.Top - 1, r.Right - 1, r.Bottom + 1);
  }
  // This overload takes the whole params rather than a colour, so how the inside is painted is
  // decided by AViewParams and not by this helper.
  ACanvas->FillRect(r, AViewParams);
}

// Sets only the pen colour; the pen's width and style stay as the canvas has them. An empty array
// returns first, so the pen is not touched for a line with no points.
void Polyline(TcxCanvas* ACanvas, const TPointArray& APoints, TColor AColor) {
  if (APoints.empty()) return;
  ACanvas->Pen()->SetColor(AColor);
  ACanvas->Polyline(APoints);
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared classic pieces
// ---------------------------------------------------------------------------

void cxPainterShared::FillScrollBarTrack(TcxCanvas* ACanvas, const TRect& R, bool APressed) {
  // Index 1 is the pattern for a pressed track and 0 the one for a track at rest. Without a bitmap
  // the method leaves both the track and the brush as they were.
  TBitmap* pattern = cxScrollBarPatternBitmaps(APressed ? 1 : 0);
  if (!pattern) return;
  ACanvas->Brush()->SetBitmap(pattern);
  ACanvas->FillRect(R);
  // The bitmap must come off the brush again, or later fills on this canvas would go on painting
  // the pattern. The solid style is then restored because other drawing here expects it.
  ACanvas->Brush()->SetBitmap(nullptr);
  ACanvas->Brush()->SetStyle(bsSolid);
}

// Draws one side of a tab per call. R is the strip of that side, ABorder says which side it is,
// and ABorders lists the sides the tab has, so that a strip can be shortened where it meets
// another. Right and bottom sides come out in shadow colour according to the orientation, the rest
// in highlight.
void cxPainterShared::DrawClassicTabBorder(TcxCanvas* ACanvas, const TRect& R, TcxBorder ABorder,
                                           TcxBorders ABorders, bool AVertical) {
  // The rounded corners lie beside the strip: a strip with no inside (a tab
  // squeezed to nothing) would leave only them, loose on its neighbours.
  if (R.IsEmpty()) return;
  TRect r = R;
  TColor color = clBtnHighlight;
  if (!AVertical) {
    if (ABorder == bLeft || ABorder == bRight) {
      // The side starts two rows down to leave space for the top line in row 0 and the rounded
      // corner pixel in row 1. A strip from 0 to 20 with both top and bottom borders thus covers
      // rows 2 to 18.
      if (ABorders.Contains(bTop)) r.Top += 2;
      if (ABorders.Contains(bBottom)) r.Bottom -= 1;
    } else if (ABorder == bTop) {
      // The top line loses a pixel at each end, and the corner pixels go one row lower in the
      // columns given up. For R = (0, 0, 40, 1) the line covers columns 1 to 38, with single
      // pixels at (0, 1) and (39, 1). The offsets below count from the already shortened r.
      ++r.Left;
      --r.Right;
      // The rounded corners.
      Pixel(ACanvas, r.Left - 1, r.Top + 1, clBtnHighlight);
      Pixel(ACanvas, r.Right, r.Top + 1, clBtnHighlight);
    }
    if (ABorder == bRight) color = clBtnShadow;
  } else {
    if (ABorder == bLeft) {
      // The same rounding turned on its side: the left line is shortened at both ends and the
      // corner pixels sit one column further in. For R = (0, 0, 1, 20) with both neighbours the
      // line covers rows 2 to 17 and the pixels are at (1, 1) and (1, 18).
      r.Top += ABorders.Contains(bTop) ? 2 : 1;
      r.Bottom -= ABorders.Contains(bBottom) ? 2 : 1;
      Pixel(ACanvas, r.Left + 1, r.Top - 1, clBtnHighlight);
      Pixel(ACanvas, r.Left + 1, r.Bottom, clBtnHighlight);
    } else if ((ABorder == bTop || ABorder == bBottom) && ABorders.Contains(bLeft)) {
      // Gives up the first column to the left side, which is drawn by its own call. Without a left
      // border the line keeps its full length.
      ++r.Left;
    }
    if (ABorder == bBottom) color = clBtnShadow;
  }
  Fill(ACanvas, r, color);
}

void cxPainterShared::DrawClassicHeaderBorder(TcxCanvas* ACanvas, const TRect& R,
                                              TcxBorders ABorders) {
  // The raised edge goes first, since the corner pixels below are touch-ups painted over it.
  ACanvas->DrawEdge(R, false, false);
  // The corner pixels of a header lower than three pixels would fall on the
  // rows above and below it.
  auto corner = [&](int X, int Y, TColor AColor) {
    // The test is against R itself, half open like the rectangle. In a header one pixel high,
    // R.Top + 1 equals R.Bottom and R.Bottom - 2 lies above R.Top, so both of those pixels are
    // dropped.
    if (X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom) Pixel(ACanvas, X, Y, AColor);
  };
  // Breaks the left line near both ends. For R = (0, 0, 50, 20) the pixels at (0, 1) and (0, 18)
  // take the face colour, while the outermost rows keep the edge.
  if (ABorders.Contains(bLeft)) {
    corner(R.Left, R.Top + 1, clBtnFace);
    corner(R.Left, R.Bottom - 2, clBtnFace);
  }
  if (ABorders.Contains(bRight)) {
    // The right end differs from the left: its top pixel becomes highlight, so the light top line
    // runs through to the last column, and the face-coloured gaps follow in the second and the
    // last but one row.
    corner(R.Right - 1, R.Top, clBtnHighlight);
    corner(R.Right - 1, R.Top + 1, clBtnFace);
    corner(R.Right - 1, R.Bottom - 2, clBtnFace);
  }
}

// The painter is passed in so that the triangle is drawn by the look that asked for the button,
// while the edge and the face stay common to the looks that share this helper.
void cxPainterShared::DrawClassicFilterDropDownButton(const TcxCustomLookAndFeelPainter* APainter,
                                                      TcxCanvas* ACanvas, const TRect& R,
                                                      TcxButtonState AState,
                                                      bool AIsFilterActive) {
  const bool pressed = AState == cxbsPressed;
  ACanvas->DrawEdge(R, pressed, pressed);
  // One pixel is kept for the edge just drawn, so the face fill does not paint over it. The
  // triangle is then placed within the same inner rectangle.
  const TRect inner = Shrunk(R, 1);
  Fill(ACanvas, inner, clBtnFace);
  // An active filter shows only in the arrow, which turns blue; the face and edge do not depend on
  // it. Hot and disabled buttons look like normal ones here.
  APainter->DrawDropDownTriangle(ACanvas, inner, AIsFilterActive ? clBlue : clBtnText);
}

// ---------------------------------------------------------------------------
// TcxFlatLookAndFeelPainter
// ---------------------------------------------------------------------------

IMPLEMENT_CLASS(TcxFlatLookAndFeelPainter, TcxCustomLookAndFeelPainter, nullptr)

TcxCustomLookAndFeelPainterClass TcxFlatLookAndFeelPainter::Instance() {
  // One painter serves all callers. It is built on the first call and lives until the program
  // ends, so the returned pointer must not be deleted. It is const, which is why the drawing
  // methods are const as well.
  static const TcxFlatLookAndFeelPainter painter;
  return &painter;
}

TcxLookAndFeelStyle TcxFlatLookAndFeelPainter::LookAndFeelStyle() const { return lfsFlat; }
int TcxFlatLookAndFeelPainter::BorderSize() const { return 1; }

void TcxFlatLookAndFeelPainter::DrawBorder(TcxCanvas* ACanvas, const TRect& R) const {
  ACanvas->DrawEdge(R, true, true);
}

void TcxFlatLookAndFeelPainter::DrawSeparator(TcxCanvas* ACanvas, const TRect& R,
                                              bool AIsVertical) const {
  // The separator is taken whole from the Standard painter, so a change made there shows in the
  // Flat look too.
  TcxStandardLookAndFeelPainter::Instance()->DrawSeparator(ACanvas, R, AIsVertical);
}

int TcxFlatLookAndFeelPainter::ButtonBorderSize(TcxButtonState AState) const {
  // Has to match DrawButtonBorder: a default button has a black frame around its bevel, which
  // makes two pixels, and the other states have the bevel alone.
  return AState == cxbsDefault ? 2 : 1;
}
int TcxFlatLookAndFeelPainter::ButtonTextOffset() const { return 1; }
int TcxFlatLookAndFeelPainter::ButtonTextShift() const { return 1; }

void TcxFlatLookAndFeelPainter::DrawButtonBorder(TcxCanvas* ACanvas, const TRect& R,
                                                 TcxButtonState AState) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  // A pressed button swaps the two bevel colours, dark at the top left and light at the bottom
  // right, so that it looks sunken. It returns before the black frame, which belongs to the
  // default state only.
  if (AState == cxbsPressed) {
    ACanvas->DrawComplexFrame(R, clBtnShadow, clBtnHighlight);
    return;
  }
  TRect r = R;
  if (AState == cxbsDefault) {
    // The black frame takes the outermost ring and pushes the bevel in by one. For R = (0, 0, 75,
    // 25) the bevel is drawn around (1, 1, 74, 24).
    ACanvas->FrameRect(r, clBlack);
    r = Shrunk(r, 1);
  }
  ACanvas->DrawComplexFrame(r, clBtnHighlight, clBtnShadow);
}

void TcxFlatLookAndFeelPainter::DrawExpandButton(TcxCanvas* ACanvas, const TRect& R,
                                                 bool AExpanded, TColor AColor) const {
  // The system excludes an inverted rectangle set right: the area between
  // its edges would be lost to everything drawn after the button.
  if (R.IsEmpty()) return;
  // The button goes first because the sign has to lie on top of its face. It is drawn as
  // cxbsNormal whatever the mouse does, as this method is given no state.
  DrawButton(ACanvas, R, String(), cxbsNormal, true, AColor, clDefault, false, false);
  DrawExpandSign(ACanvas, Shrunk(R, 1), AExpanded, clBtnText);
  // Excluding the area comes last: done earlier, it would clip away the button's own drawing.
  // Afterwards whatever is painted on this canvas leaves the button untouched until the clipping
  // is restored, and restoring it is left to the caller.
  ACanvas->ExcludeClipRect(R);
}

int TcxFlatLookAndFeelPainter::ExpandButtonSize() const { return 11; }
bool TcxFlatLookAndFeelPainter::IsButtonHotTrack() const { return false; }

void TcxFlatLookAndFeelPainter::DrawCheckBorder(TcxCanvas* ACanvas, const TRect& R,
                                                TcxButtonState AState) const {
  ACanvas->DrawEdge(R, true, true);
  ACanvas->Brush()->SetStyle(bsSolid);
  // The ring inside the sunken edge takes the check button's own colour for the state, so the
  // second pixel of the border blends with the inside.
  ACanvas->FrameRect(Shrunk(R, 1), CheckButtonColor(AState));
}

void TcxFlatLookAndFeelPainter::DrawHeaderBorder(TcxCanvas* ACanvas, const TRect& R,
                                                 TcxNeighbors, TcxBorders ABorders) const {
  // The neighbours are ignored in this look; only ABorders decides which corner pixels are touched
  // up.
  cxPainterShared::DrawClassicHeaderBorder(ACanvas, R, ABorders);
}

void TcxFlatLookAndFeelPainter::DrawHeaderControlSectionBorder(TcxCanvas* ACanvas,
                                                               const TRect& R,
                                                               TcxBorders ABorders,
                                                               TcxButtonState AState) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  // The same colour swap as in DrawButtonBorder, but limited to the sides in ABorders, so sections
  // standing next to each other can leave out a side.
  if (AState == cxbsPressed)
    ACanvas->DrawComplexFrame(R, clBtnShadow, clBtnHighlight, ABorders);
  else
    ACanvas->DrawComplexFrame(R, clBtnHighlight, clBtnShadow, ABorders);
}

void TcxFlatLookAndFeelPainter::DrawSortingMark(TcxCanvas* ACanvas, const TRect& R,
                                                bool AAscendingSorting) const {
  // Two different colours give the triangle a lit and a shaded side. The UltraFlat look passes one
  // colour twice and gets a plain outline.
  DrawSortingTriangle(ACanvas, R, AAscendingSorting, clBtnHighlight, clBtnShadow);
}

int TcxFlatLookAndFeelPainter::HeaderBorderSize() const { return 1; }
TPoint TcxFlatLookAndFeelPainter::SortingMarkSize() const { return TPoint{8, 7}; }
int TcxFlatLookAndFeelPainter::FooterBorderSize() const { return 1; }
int TcxFlatLookAndFeelPainter::FooterCellBorderSize() const { return 1; }
int TcxFlatLookAndFeelPainter::FooterCellOffset() const { return 1; }

void TcxFlatLookAndFeelPainter::DrawFooterBorder(TcxCanvas* ACanvas, const TRect& R) const {
  ACanvas->DrawEdge(R, false, false);
}

void TcxFlatLookAndFeelPainter::DrawFooterCellBorder(TcxCanvas* ACanvas, const TRect& R) const {
  ACanvas->DrawEdge(R, true, true);
}

void TcxFlatLookAndFeelPainter::DrawFilterDropDownButton(TcxCanvas* ACanvas, const TRect& R,
                                                         TcxButtonState AState,
                                                         bool AIsFilterActive) const {
  cxPainterShared::DrawClassicFilterDropDownButton(this, ACanvas, R, AState, AIsFilterActive);
}

void TcxFlatLookAndFeelPainter::DrawTabBorder(TcxCanvas* ACanvas, const TRect& R,
                                              TcxBorder ABorder, TcxBorders ABorders,
                                              bool AVertical) const {
  cxPainterShared::DrawClassicTabBorder(ACanvas, R, ABorder, ABorders, AVertical);
}

void TcxFlatLookAndFeelPainter::DrawTabsRoot(TcxCanvas* ACanvas, const TRect& R,
                                             TcxBorders ABorders, bool) const {
  ACanvas->DrawEdge(R, false, false, ABorders);
}

int TcxFlatLookAndFeelPainter::TabBorderSize(bool) const { return 1; }

void TcxFlatLookAndFeelPainter::DrawScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal,
                                                  const TRect& R, TcxScrollBarPart APart,
                                                  TcxButtonState AState) const {
  // A disabled thumb is not drawn at all, so what lies under it stays visible. An empty part is
  // skipped before any brush or button work.
  if (R.IsEmpty() || (APart == sbpThumbnail && AState == cxbsDisabled)) return;
  // This look has no hot tracking, as IsButtonHotTrack says, so a hot part is drawn as a normal
  // one. Pressed and disabled pass through unchanged.
  const TcxButtonState state = AState == cxbsHot ? cxbsNormal : AState;
  switch (APart) {
    case sbpLineUp:
    case sbpLineDown:
    case sbpThumbnail:
      DrawButton(ACanvas, R, String(), state, true, clDefault, clDefault, false, false);
      // The thumb shares the button drawing but has no arrow. For the line buttons the arrow area
      // is reduced by the normal border size, one pixel, whatever the state, so its place does not
      // depend on the state.
      if (APart != sbpThumbnail)
        DrawScrollBarArrow(ACanvas, Shrunk(R, ButtonBorderSize(cxbsNormal)), state,
                           ScrollArrowDirection(AHorizontal, APart));
      break;
    case sbpPageUp:
    case sbpPageDown:
      // The areas beside the thumb only tell pressed from not pressed; the other states share the
      // resting pattern.
      cxPainterShared::FillScrollBarTrack(ACanvas, R, state == cxbsPressed);
      break;
    default:
      break;
  }
}

void TcxFlatLookAndFeelPainter::DrawSchedulerSplitterBorder(TcxCanvas* ACanvas, const TRect& R,
                                                            const TcxViewParams& AViewParams,
                                                            bool AIsHorizontal) const {
  // An element squeezed to nothing shows nothing, as in the base painter.
  if (R.IsEmpty()) return;
  DrawSplitterBorder(ACanvas, R, AViewParams, AIsHorizontal, clBtnHighlight, clBtnShadow);
}

// R is both input and output: the caller gets it back one row shorter, without the separating
// line, and can lay out the next content from it. A header from row 0 to 20 has its line in row 19
// and returns with Bottom at 19.
void TcxFlatLookAndFeelPainter::DrawDateNavigatorDateHeader(TcxCanvas* ACanvas, TRect& R) const {
  // The bottom row of a header with no inside would be the row above it.
  if (!R.IsEmpty()) {
    Fill(ACanvas, R, DefaultDateNavigatorHeaderColor());
    Fill(ACanvas, TRect(R.Left, R.Bottom - 1, R.Right, R.Bottom), clBtnFace);
  }
  // Stands outside the test on purpose of the contract: R shrinks by a row even when nothing was
  // drawn, so the caller's layout does not depend on whether the header was visible.
  --R.Bottom;
}

void TcxFlatLookAndFeelPainter::DrawGroupBoxFrame(TcxCanvas* ACanvas, const TRect& R, bool,
                                                  TcxGroupBoxCaptionPosition,
                                                  TcxBorders ABorders) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  // Two nested frames, dark outside and light inside, make the etched line of the group box. Both
  // take the same ABorders, so a side that is left out is missing from both.
  ACanvas->FrameRect(R, clBtnShadow, 1, ABorders, true);
  ACanvas->FrameRect(Shrunk(R, 1), clBtnHighlight, 1, ABorders, true);
}

void TcxFlatLookAndFeelPainter::DrawTrackBarTrackBounds(TcxCanvas* ACanvas,
                                                        const TRect& ARect) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->DrawComplexFrame(ARect, clBtnShadow, clBtnHighlight);
  // The ring in face colour sits just inside the sunken frame and covers only the second pixel;
  // the rest of the track's inside is not painted here.
  ACanvas->FrameRect(Shrunk(ARect, 1), clBtnFace);
}

void TcxFlatLookAndFeelPainter::DrawTrackBarThumbBorderUpDown(TcxCanvas* ACanvas,
                                                              const TPointArray& ALightPolyLine,
                                                              const TPointArray&,
                                                              const TPointArray& ADarkPolyLine)
    const {
  // The light line goes first, so where the two lines share a point the dark one wins. The middle
  // array is not used by this look.
  Polyline(ACanvas, ALightPolyLine, clBtnHighlight);
  Polyline(ACanvas, ADarkPolyLine, clBtnShadow);
}

void TcxFlatLookAndFeelPainter::DrawTrackBarThumbBorderBoth(TcxCanvas* ACanvas,
                                                            const TRect& ARect) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->DrawComplexFrame(ARect, clBtnHighlight, clBtnShadow);
}

TColor TcxFlatLookAndFeelPainter::GetSplitterOuterColor(bool AHighlighted) const {
  // The highlighted case is settled here, so the base painter is asked only for the ordinary
  // colour and is passed false.
  return AHighlighted ? cl3DDkShadow : TcxCustomLookAndFeelPainter::GetSplitterOuterColor(false);
}

// ---------------------------------------------------------------------------
// TcxUltraFlatLookAndFeelPainter
// ---------------------------------------------------------------------------

IMPLEMENT_CLASS(TcxUltraFlatLookAndFeelPainter, TcxCustomLookAndFeelPainter, nullptr)

TcxCustomLookAndFeelPainterClass TcxUltraFlatLookAndFeelPainter::Instance() {
  // Kept apart from the Flat painter's instance, and likewise owned by this function. The class
  // derives from the custom painter rather than from the Flat one, so nothing changed in a Flat
  // method reaches it by inheritance.
  static const TcxUltraFlatLookAndFeelPainter painter;
  return &painter;
}

void TcxUltraFlatLookAndFeelPainter::DrawFooterPanelFrame(TcxCanvas* ACanvas,
                                                          const TRect& ABounds,
                                                          TcxBorders ABorders) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  // Colour and thickness both come from the footer separator settings, so overriding those changes
  // the panel frame as well.
  ACanvas->FrameRect(ABounds, FooterSeparatorColor(), FooterSeparatorSize(), ABorders);
}

void TcxUltraFlatLookAndFeelPainter::DrawSchedulerNavigationButtonContent(
    TcxCanvas* ACanvas, const TRect& ARect, const TRect& AArrowRect, bool AIsNextButton,
    TcxButtonState AState) const {
  Fill(ACanvas, ARect, clBtnFace);
  // The frame is left open on one side: a next button has no right line and a previous button no
  // left one.
  const TcxBorders sides =
      AIsNextButton ? TcxBorders{bLeft, bTop, bBottom} : TcxBorders{bTop, bRight, bBottom};
  // Hot buttons get the softer shadow colour, the others the dark text colour. The face was filled
  // first so that it cannot cover these lines.
  ACanvas->FrameRect(ARect, AState == cxbsHot ? GetBorderShadowColor() : GetBorderDarkColor(), 1,
                     sides);
  DrawSchedulerNavigationButtonArrow(ACanvas, AArrowRect, AIsNextButton,
                                     ButtonSymbolColor(AState, clDefault));
}

TcxLookAndFeelStyle TcxUltraFlatLookAndFeelPainter::LookAndFeelStyle() const {
  return lfsUltraFlat;
}
TColor TcxUltraFlatLookAndFeelPainter::DefaultSchedulerBorderColor() const { return clBtnShadow; }
int TcxUltraFlatLookAndFeelPainter::BorderSize() const { return 1; }

void TcxUltraFlatLookAndFeelPainter::DrawBorder(TcxCanvas* ACanvas, const TRect& R) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->FrameRect(R, clBtnShadow);
}

void TcxUltraFlatLookAndFeelPainter::DrawSeparator(TcxCanvas* ACanvas, const TRect& R,
                                                   bool AIsVertical) const {
  // The line is as thick as BorderSize and is centred in R by the helper, so R may be wider than
  // the separator itself.
  Fill(ACanvas, CenteredSeparatorRect(R, BorderSize(), AIsVertical), clBtnShadow);
}

int TcxUltraFlatLookAndFeelPainter::ButtonBorderSize(TcxButtonState AState) const {
  // Goes with DrawButtonBorder, which draws two nested frames for the default state and a single
  // one for the others.
  return AState == cxbsDefault ? 2 : 1;
}

// The face colours for buttons, grouped buttons, filter buttons and header sections all come from
// here. Default, normal and disabled share clBtnFace, so they are told apart by border or symbol
// colour instead.
TColor TcxUltraFlatLookAndFeelPainter::ButtonColor(TcxButtonState AState) const {
  switch (AState) {
    case cxbsHot:
      return cxPaleHighlightTintColor();
    case cxbsPressed:
      return cxHighlightTintColor();
    default:
      return clBtnFace;
  }
}

TRect TcxUltraFlatLookAndFeelPainter::ButtonFocusRect(TcxCanvas*, const TRect& R) const {
  const TRect r = Shrunk(R, 3);
  // A button too small for the three pixel inset keeps its full rectangle for the focus. A width
  // of 6 leaves 3 to 3, which is empty, so R is returned; a width of 7 still leaves one column.
  return r.IsEmpty() ? R : r;
}

TRect TcxUltraFlatLookAndFeelPainter::ButtonGroupBorderSizes(int AButtonCount,
                                                             int AButtonIndex) const {
  // The rectangle holds four margins rather than a position. Inner sides need one pixel and the
  // outer ends two, since the group border lies there as well. In a group of three the left and
  // right margins are 2 and 1, then 1 and 1, then 1 and 2; a lone button gets 2 on both.
  TRect result(1, 2, 1, 2);
  if (AButtonIndex == 0) result.Left = 2;
  if (AButtonIndex == AButtonCount - 1) result.Right = 2;
  return result;
}

int TcxUltraFlatLookAndFeelPainter::ButtonTextOffset() const { return 2; }
int TcxUltraFlatLookAndFeelPainter::ButtonTextShift() const { return 0; }

TColor TcxUltraFlatLookAndFeelPainter::ButtonSymbolColor(TcxButtonState AState,
                                                         TColor ADefaultColor) const {
  // A pressed face carries the stronger tint, so its symbol switches to clHighlightText, and
  // ADefaultColor is ignored for it. The other states are left to the base painter.
  if (AState == cxbsPressed) return clHighlightText;
  return TcxCustomLookAndFeelPainter::ButtonSymbolColor(AState, ADefaultColor);
}

TcxButtonState TcxUltraFlatLookAndFeelPainter::ButtonSymbolState(TcxButtonState) const {
  // Whatever state comes in, symbols are drawn as normal ones; the state shows through the colours
  // from ButtonColor and ButtonSymbolColor.
  return cxbsNormal;
}

void TcxUltraFlatLookAndFeelPainter::DrawButtonInGroup(TcxCanvas* ACanvas, const TRect& R,
                                                       TcxButtonState AState, int AButtonCount,
                                                       int AButtonIndex,
                                                       TColor ABackgroundColor) const {
  // The highlight columns sit on the face's edges, which lie outside a
  // rectangle without an inside.
  if (R.IsEmpty()) return;
  const bool first = AButtonIndex == 0;
  const bool last = AButtonIndex == AButtonCount - 1;
  // Leaves a pixel free at the top and bottom, and at the outer ends of the group, for the line
  // DrawButtonGroupBorder draws. For R = (0, 0, 20, 20) a middle button gets (0, 1, 20, 19) and a
  // lone one (1, 1, 19, 19).
  TRect f(R.Left + (first ? 1 : 0), R.Top + 1, R.Right - (last ? 1 : 0), R.Bottom - 1);
  ACanvas->Brush()->SetStyle(bsSolid);
  if (AState == cxbsNormal || AState == cxbsDisabled) {
    // Hides the group's inner lines around a quiet button.
    ACanvas->FrameRect(f, ABackgroundColor);
    // The face is now what ButtonGroupBorderSizes promises: a middle button of 20 by 20 ends at
    // (1, 2, 19, 18), which is margins of 1, 2, 1 and 2.
    f = Shrunk(f, 1);
  } else {
    // An active button shows highlight lines only towards its neighbours. At the ends of the group
    // the border already closes it, so the face reaches right up to that border.
    if (!first) {
      ACanvas->FillRect(TRect(f.Left, f.Top, f.Left + 1, f.Bottom), BorderHighlightColor());
      // The face must give up the column just painted, or the fill at the end of the method would
      // cover it. The right side does the same.
      ++f.Left;
    }
    if (!last) {
      ACanvas->FillRect(TRect(f.Right - 1, f.Top, f.Right, f.Bottom), BorderHighlightColor());
      --f.Right;
    }
  }
  ACanvas->FillRect(f, ButtonColor(AState));
}

void TcxUltraFlatLookAndFeelPainter::DrawButtonBorder(TcxCanvas* ACanvas, const TRect& R,
                                                      TcxButtonState AState) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  switch (AState) {
    case cxbsDefault:
      ACanvas->FrameRect(R, clWindowFrame);
      // Two nested frames of one colour make a line two pixels thick, the width ButtonBorderSize
      // reports for this state.
      ACanvas->FrameRect(Shrunk(R, 1), clWindowFrame);
      break;
    case cxbsNormal:
      ACanvas->FrameRect(R, clBtnText);
      break;
    case cxbsDisabled:
      ACanvas->FrameRect(R, clBtnShadow);
      break;
    // Hot and pressed buttons arrive here: both get the highlight frame and differ only by the
    // face colour from ButtonColor.
    default:
      ACanvas->FrameRect(R, clHighlight);
      break;
  }
}

void TcxUltraFlatLookAndFeelPainter::DrawButtonGroupBorder(TcxCanvas* ACanvas, const TRect& R,
                                                           bool AInplace, bool ASelected) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  // An inplace group wins over a selected one: it keeps the text colour even when ASelected is
  // true.
  ACanvas->FrameRect(R, AInplace ? clBtnText : ASelected ? BorderHighlightColor() : clBtnShadow);
}

void TcxUltraFlatLookAndFeelPainter::DrawExpandButton(TcxCanvas* ACanvas, const TRect& R,
                                                      bool AExpanded, TColor AColor) const {
  // As in the Flat look: no inside, nothing drawn and nothing excluded.
  if (R.IsEmpty()) return;
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->FrameRect(R, clBtnShadow);
  const TRect inner = Shrunk(R, 1);
  // clDefault stands for no colour of the caller's own and is replaced by the button face. The
  // sign and the clipping follow in the same order as in the Flat look.
  ACanvas->FillRect(inner, AColor == clDefault ? clBtnFace : AColor);
  DrawExpandSign(ACanvas, inner, AExpanded, clBtnText);
  ACanvas->ExcludeClipRect(R);
}

int TcxUltraFlatLookAndFeelPainter::ExpandButtonSize() const { return 11; }
bool TcxUltraFlatLookAndFeelPainter::IsButtonHotTrack() const { return true; }

void TcxUltraFlatLookAndFeelPainter::DrawCheckBorder(TcxCanvas* ACanvas, const TRect& R,
                                                     TcxButtonState AState) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->FrameRect(R, clBtnText);
  ACanvas->FrameRect(Shrunk(R, 1), CheckButtonColor(AState));
}

void TcxUltraFlatLookAndFeelPainter::DrawHeaderEx(
    TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextAreaBounds,
    TcxNeighbors ANeighbors, TcxBorders ABorders, TcxButtonState AState,
    TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert, bool AMultiLine,
    bool AShowEndEllipsis, const String& AText, TFont* AFont, TColor ATextColor, TColor ABkColor,
    const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  DrawCellContent(ACanvas, ABounds, Shrunk(ATextAreaBounds, 1), AState, AAlignmentHorz,
                  AAlignmentVert, AMultiLine, AShowEndEllipsis, AText, AFont, ATextColor,
                  ABkColor, AOnDrawBackground, false);
  // The border follows the content so that the background cannot cover it. It is drawn one pixel
  // inside ABounds, and the text area above is drawn in by the same amount.
  DrawHeaderBorder(ACanvas, Shrunk(ABounds, 1), ANeighbors, ABorders);
}

void TcxUltraFlatLookAndFeelPainter::DrawHeaderBorder(TcxCanvas* ACanvas, const TRect& R,
                                                      TcxNeighbors, TcxBorders ABorders) const {
  // The right and bottom lines are drawn whatever ABorders says; only left and top are optional.
  // Adjoining headers therefore share one line, the one belonging to the header on the left or
  // above. HeaderBorders drops the matching sides.
  TcxBorders sides{bRight, bBottom};
  if (ABorders.Contains(bLeft)) sides += TcxBorders{bLeft};
  if (ABorders.Contains(bTop)) sides += TcxBorders{bTop};
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->FrameRect(R, clBtnText, 1, sides);
}

void TcxUltraFlatLookAndFeelPainter::DrawHeaderControlSectionBorder(TcxCanvas* ACanvas,
                                                                    const TRect& R,
                                                                    TcxBorders ABorders,
                                                                    TcxButtonState AState) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->FrameRect(R, AState == cxbsDisabled ? clBtnShadow : clBlack, 1, ABorders);
}

void TcxUltraFlatLookAndFeelPainter::DrawHeaderControlSectionContent(
    TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextAreaBounds,
    TcxButtonState AState, TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert,
    bool AMultiLine, bool AShowEndEllipsis, const String& AText, TFont* AFont, TColor ATextColor,
    TColor ABkColor) const {
  // A disabled section counts as tinted although ButtonColor returns the plain face for it, so it
  // ignores ABkColor. Normal and default sections keep the caller's background.
  const bool tinted = AState == cxbsHot || AState == cxbsPressed || AState == cxbsDisabled;
  Fill(ACanvas, ABounds, tinted ? ButtonColor(AState) : ABkColor);
  // Without a font the canvas keeps its current one. The text colour has to be set after this,
  // since selecting a font could replace a colour set before it.
  if (AFont) ACanvas->SetFont(AFont);
  ACanvas->Font()->SetColor(ATextColor);
  DrawHeaderControlSectionText(ACanvas, ATextAreaBounds, AState, AAlignmentHorz, AAlignmentVert,
                               AMultiLine, AShowEndEllipsis, AText, AFont, ATextColor);
}

void TcxUltraFlatLookAndFeelPainter::DrawSortingMark(TcxCanvas* ACanvas, const TRect& R,
                                                     bool AAscendingSorting) const {
  DrawSortingTriangle(ACanvas, R, AAscendingSorting, clBtnShadow, clBtnShadow);
}

TcxBorders TcxUltraFlatLookAndFeelPainter::HeaderBorders(TcxNeighbors ANeighbors) const {
  TcxBorders result = cxBordersAll;
  // A header with a neighbour on the left or above leaves that side out, because the neighbour's
  // own right or bottom line already separates the two. Right and bottom are never removed.
  if (ANeighbors.Contains(nLeft)) result -= TcxBorders{bLeft};
  if (ANeighbors.Contains(nTop)) result -= TcxBorders{bTop};
  return result;
}

int TcxUltraFlatLookAndFeelPainter::HeaderBorderSize() const { return 1; }
TPoint TcxUltraFlatLookAndFeelPainter::SortingMarkSize() const { return TPoint{7, 8}; }
TcxBorders TcxUltraFlatLookAndFeelPainter::FooterBorders() const {
  return TcxBorders{bRight, bBottom};
}
int TcxUltraFlatLookAndFeelPainter::FooterBorderSize() const { return 1; }
int TcxUltraFlatLookAndFeelPainter::FooterCellBorderSize() const { return 1; }
int TcxUltraFlatLookAndFeelPainter::FooterCellOffset() const { return 2; }

void TcxUltraFlatLookAndFeelPainter::DrawFooterBorder(TcxCanvas* ACanvas, const TRect& R) const {
  // Draws the same two sides that FooterBorders reports, so the two have to be changed together.
  DrawFooterPanelFrame(ACanvas, R, TcxBorders{bRight, bBottom});
}

void TcxUltraFlatLookAndFeelPainter::DrawFooterCellBorder(TcxCanvas* ACanvas,
                                                          const TRect& R) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->FrameRect(R, FooterSeparatorColor());
}

void TcxUltraFlatLookAndFeelPainter::DrawFilterDropDownButton(TcxCanvas* ACanvas, const TRect& R,
                                                              TcxButtonState AState,
                                                              bool AIsFilterActive) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  // The order runs from the frame inwards: the face fills what is left inside the one pixel
  // border, and the triangle goes on top. An active filter overrides the symbol colour with blue,
  // even when the button is pressed.
  ACanvas->FrameRect(R, GetButtonBorderColor(AState));
  const TRect inner = Shrunk(R, 1);
  ACanvas->FillRect(inner, ButtonColor(AState));
  DrawDropDownTriangle(ACanvas, inner,
                       AIsFilterActive ? clBlue : ButtonSymbolColor(AState, clDefault));
}

TPoint TcxUltraFlatLookAndFeelPainter::FilterCloseButtonSize() const { return TPoint{16, 15}; }

void TcxUltraFlatLookAndFeelPainter::DrawTabBorder(TcxCanvas* ACanvas, const TRect& R,
                                                   TcxBorder ABorder, TcxBorders,
                                                   bool AVertical) const {
  TRect r = R;
  TColor color = GetBorderShadowColor();
  if (!AVertical && ABorder == bRight) {
    // The right side of a horizontal tab stops one border width short of the bottom. A strip
    // covering rows 0 to 19 is painted down to row 18.
    r.Bottom -= TabBorderSize(AVertical);
    color = GetBorderDarkColor();
  } else if (AVertical && ABorder == bBottom) {
    // In vertical mode the bottom side takes the dark colour instead of the right one, and keeps
    // its full length.
    color = GetBorderDarkColor();
  }
  Fill(ACanvas, r, color);
}

void TcxUltraFlatLookAndFeelPainter::DrawTabsRoot(TcxCanvas* ACanvas, const TRect& R,
                                                  TcxBorders ABorders, bool AVertical) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->FrameRect(R, GetBorderShadowColor(), TabBorderSize(AVertical), ABorders);
}

int TcxUltraFlatLookAndFeelPainter::TabBorderSize(bool) const { return 1; }

void TcxUltraFlatLookAndFeelPainter::DrawScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal,
                                                       const TRect& R, TcxScrollBarPart APart,
                                                       TcxButtonState AState) const {
  // The same early exit as in the Flat look, but here a hot state is passed on unchanged, since
  // this look does track the mouse.
  if (R.IsEmpty() || (APart == sbpThumbnail && AState == cxbsDisabled)) return;
  switch (APart) {
    case sbpLineUp:
    case sbpLineDown:
    case sbpThumbnail:
      DrawButton(ACanvas, R, String(), AState, true, clDefault, clDefault, false, false);
      if (APart != sbpThumbnail)
        DrawScrollBarArrow(ACanvas, R, AState, ScrollArrowDirection(AHorizontal, APart));
      break;
    case sbpPageUp:
    case sbpPageDown:
      cxPainterShared::FillScrollBarTrack(ACanvas, R, AState == cxbsPressed);
      break;
    default:
      break;
  }
}

void TcxUltraFlatLookAndFeelPainter::DrawSchedulerNavigatorButton(TcxCanvas* ACanvas,
                                                                  const TRect& R,
                                                                  TcxButtonState AState) const {
  // The argument that the other DrawButton calls here pass as true is set only for a hot or
  // pressed button, so the idle one is drawn differently.
  DrawButton(ACanvas, R, String(), AState, AState == cxbsHot || AState == cxbsPressed, clDefault,
             clDefault, false, false);
}

void TcxUltraFlatLookAndFeelPainter::DrawSchedulerSplitterBorder(TcxCanvas* ACanvas,
                                                                 const TRect& R,
                                                                 const TcxViewParams& AViewParams,
                                                                 bool AIsHorizontal) const {
  if (R.IsEmpty()) return;
  // Passing one colour twice turns the light and dark pair of the Flat look into two equal lines.
  DrawSplitterBorder(ACanvas, R, AViewParams, AIsHorizontal, DefaultSchedulerBorderColor(),
                     DefaultSchedulerBorderColor());
}

void TcxUltraFlatLookAndFeelPainter::DrawGroupBoxFrame(TcxCanvas* ACanvas, const TRect& R,
                                                       bool AEnabled, TcxGroupBoxCaptionPosition,
                                                       TcxBorders ABorders) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->FrameRect(R, AEnabled ? clHighlight : clBtnShadow, 1, ABorders, true);
}

void TcxUltraFlatLookAndFeelPainter::DrawTrackBarTrackBounds(TcxCanvas* ACanvas,
                                                             const TRect& ARect) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->FrameRect(ARect, clWindowText);
}

void TcxUltraFlatLookAndFeelPainter::DrawTrackBarThumbBorderUpDown(
    TcxCanvas* ACanvas, const TPointArray& ALightPolyLine, const TPointArray&,
    const TPointArray& ADarkPolyLine) const {
  // The outline has a single colour, so the light and dark halves are drawn alike. The two arrays
  // are still needed together to cover the whole shape.
  Polyline(ACanvas, ALightPolyLine, clWindowText);
  Polyline(ACanvas, ADarkPolyLine, clWindowText);
}

void TcxUltraFlatLookAndFeelPainter::DrawTrackBarThumbBorderBoth(TcxCanvas* ACanvas,
                                                                 const TRect& ARect) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->FrameRect(ARect, clWindowText);
}

TColor TcxUltraFlatLookAndFeelPainter::GetSplitterOuterColor(bool AHighlighted) const {
  return AHighlighted ? clHighlight : TcxCustomLookAndFeelPainter::GetSplitterOuterColor(false);
}

TSize TcxUltraFlatLookAndFeelPainter::GetSplitterSize(bool AHorizontal) const {
  // The base size is kept along the splitter and only its thickness is forced to one pixel: the
  // height when horizontal, the width otherwise.
  TSize result = TcxCustomLookAndFeelPainter::GetSplitterSize(AHorizontal);
  if (AHorizontal)
    result.cy = 1;
  else
    result.cx = 1;
  return result;
}

void TcxUltraFlatLookAndFeelPainter::DrawPrintPreviewBackground(TcxCanvas* ACanvas,
                                                                const TRect& R) const {
  // clBtnShadow is a system colour, so it must be resolved to real red, green and blue values
  // before its channels can be taken apart.
  const COLORREF c = ColorToRGB(clBtnShadow);
  // Moves a channel a third of the way to white in whole numbers. A value of 128 gives 128 + 127 /
  // 3 = 170, 0 gives 85 and 255 stays 255, so the result cannot leave the byte range and needs no
  // clamping.
  auto lighten = [](int v) { return v + (255 - v) / 3; };
  Fill(ACanvas, R,
       TColor(RGB(lighten(GetRValue(c)), lighten(GetGValue(c)), lighten(GetBValue(c)))));
}

TColor TcxUltraFlatLookAndFeelPainter::GetButtonBorderColor(TcxButtonState AState) const {
  // Used for the filter button's frame; the ordinary button frame picks its colours in
  // DrawButtonBorder, so a change here does not reach it.
  return AState == cxbsNormal ? clBtnShadow : clHighlight;
}
TColor TcxUltraFlatLookAndFeelPainter::GetBorderShadowColor() const { return clBtnShadow; }
TColor TcxUltraFlatLookAndFeelPainter::GetBorderDarkColor() const { return clBtnText; }
TColor TcxUltraFlatLookAndFeelPainter::BorderHighlightColor() const { return clHighlight; }
