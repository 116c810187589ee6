/*
 * Paints headers, buttons, tabs, scheduler parts and layout backgrounds in colours read from one
 * shared palette at the moment of drawing. The header colour methods near the end feed both the
 * cell fill and the header edges, so a change there moves both together. Where the look has no
 * drawing of its own it hands over to the flat base class, or to the native or Standard painter,
 * depending in some cases on whether themes are usable. The painter keeps no state; the one
 * counter here records the users of the palette, which has to be claimed before drawing and
 * released at shutdown.
 */
#include "foundation/cxLookAndFeelPaintersOffice11.h"

#include "platform/WinApi.h"
#include "foundation/cxGeometry.h"
#include "foundation/cxGraphicsRoutines.h"
#include "foundation/cxLookAndFeelPaintersNative.h"
#include "foundation/dxOffice11.h"
#include "platform/gui/Controls.h"
#include "platform/gui/StdCtrls.h"
#include "foundation/dxThemeManager.h"

#include <algorithm>

namespace {

// Returns the global palette by reference. Colours are thus read afresh on each call, and a
// palette rebuilt after a change of scheme takes effect at the next paint without anything to
// reset here.
const TdxOffice11Palette& Palette() { return dxOffice11Palette; }

// One pixel of a border drawn in ABounds. The corner pixels of a header too
// small to hold them would fall outside it, on its neighbours.
void FillPixel(HDC dc, const TRect& ABounds, int X, int Y, TColor AColor) {
  // Right and Bottom are exclusive, as in any Windows rectangle. For a header with Top 10 and
  // Bottom 12, a pixel at Top + 1 (11) is painted, while Top + 2 (12) and Bottom - 3 (9) are
  // dropped.
  if (X >= ABounds.Left && X < ABounds.Right && Y >= ABounds.Top && Y < ABounds.Bottom)
    dxFillSolidRect(dc, TRect(X, Y, X + 1, Y + 1), AColor);
}

// A column of one-pixel width from ATop to ABottom (exclusive).
void FillColumn(HDC dc, const TRect& ABounds, int X, int ATop, int ABottom, TColor AColor) {
  // Rows are not clipped to ABounds; the callers keep them inside by starting at least one row
  // below the top and ending at least two above the bottom. In a header four pixels high, Top + 2
  // to Bottom - 3 is an inverted range, and the first test drops it.
  if (ABottom > ATop && X >= ABounds.Left && X < ABounds.Right)
    dxFillSolidRect(dc, TRect(X, ATop, X + 1, ABottom), AColor);
}

// Counts the initialize calls not yet matched by a finalize call. The palette sees this code as a
// single user for as long as the count is above zero.
int Office11UserCount = 0;

}  // namespace

// Only the call that finds the count at zero registers with the palette; nested calls just raise
// the count. Each successful call needs its own finalize call.
void cxLookAndFeelPaintersOffice11Initialize() {
  // Counted once the palette took the user: a start-up that failed must not
  // give up, at shutdown, a user it never was.
  if (Office11UserCount == 0) dxAddOffice11ColorsUser();
  ++Office11UserCount;
}

void cxLookAndFeelPaintersOffice11Finalize() {
  // The first test stops a surplus call from taking the count below zero, which would upset the
  // next initialize. After two initialize calls, the first finalize goes from 2 to 1 and keeps the
  // palette, the second reaches 0 and gives it up, and a third does nothing.
  if (Office11UserCount > 0 && --Office11UserCount == 0) dxRemoveOffice11ColorsUser();
}

// The base named here is also spelled out in the fallback calls further down, such as those for
// button borders and group boxes. Changing the base class means going through all of them.
IMPLEMENT_CLASS(TcxOffice11LookAndFeelPainter, TcxUltraFlatLookAndFeelPainter, nullptr)

TcxCustomLookAndFeelPainterClass TcxOffice11LookAndFeelPainter::Instance() {
  // Built on the first call, so other static objects may ask for the painter during start-up
  // whatever their order of construction. The object belongs to this function, and callers must
  // not delete it.
  static const TcxOffice11LookAndFeelPainter painter;
  return &painter;
}

TColor TcxOffice11LookAndFeelPainter::DefaultDateNavigatorHeaderHighlightTextColor() const {
  return clHighlightText;
}

// Serves headers and footer cells alike. The unnamed colour is the caller's background colour,
// ignored because the fill comes from the palette. The order is background, text, then the hot
// underline on top. That underline leaves the bounds: with Bottom at 20 it covers rows 18 to 20
// and starts one column to the left, so an element leaving the hot state needs that strip
// repainted too.
void TcxOffice11LookAndFeelPainter::DrawCellContent(
    TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextAreaBounds, TcxButtonState AState,
    TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert, bool AMultiLine,
    bool AShowEndEllipsis, const String& AText, TFont* AFont, TColor ATextColor, TColor,
    const TcxDrawBackgroundEvent& AOnDrawBackground, bool AIsFooter) const {
  HDC dc = ACanvas->Handle();
  // A handler that returns true has painted the background and replaces only the fill. The text
  // and the hot underline are still drawn over its work.
  if (!AOnDrawBackground.Assigned() || !AOnDrawBackground(ACanvas, ABounds)) {
    const bool hot = AState == cxbsHot;
    // For a hot cell both ends get the same colour, so the gradient below comes out flat and the
    // whole cell brightens evenly.
    const TColor top = hot ? Palette().ToolbarLight : HeaderTopColor();
    const TColor bottom = hot ? Palette().ToolbarLight : HeaderBottomColor();
    if (AIsFooter) {
      dxFillSolidRect(dc, ABounds, top);
    } else if (!ABounds.IsEmpty()) {
      // The solid part and the gradient band keep within a header less than
      // four pixels high: an inverted rectangle would be filled above it.
      const int solidBottom = std::max(ABounds.Top, ABounds.Bottom - 3);
      // With Top 0 and Bottom 20 the solid part fills rows 0 to 16 and the gradient rows 16 to 19;
      // the shared row ends up as the gradient's first, which leaves no gap. With a height of 3 or
      // less the solid part is empty and the gradient alone covers the element.
      if (solidBottom > ABounds.Top)
        dxFillSolidRect(dc, TRect(ABounds.Left, ABounds.Top, ABounds.Right, solidBottom), top);
      dxFillGradientRect(dc, TRect(ABounds.Left, std::max(ABounds.Top, ABounds.Bottom - 4),
                                   ABounds.Right, ABounds.Bottom),
                         top, bottom, false);
    }
  }
  if (!AText.empty()) {
    // A clear brush keeps the text from painting its own box over the gradient. It must be set
    // back to solid afterwards, or later fills on this canvas would come out hollow.
    ACanvas->Brush()->SetStyle(bsClear);
    // Without a font, the text uses whatever font the canvas holds. The colour set next stays on
    // the canvas font after this call.
    if (AFont) ACanvas->SetFont(AFont);
    ACanvas->Font()->SetColor(ATextColor);
    TRect r = ATextAreaBounds;
    ACanvas->DrawTexT(AText, r, AAlignmentHorz, AAlignmentVert, AMultiLine, AShowEndEllipsis);
    ACanvas->Brush()->SetStyle(bsSolid);
  }
  // The underline hangs from the content's bottom edge: a header squeezed to
  // nothing has no content, and its bottom edge would lie above the header.
  if (AState == cxbsHot && !ABounds.IsEmpty())
    dxFillGradientRect(dc, TRect(ABounds.Left - 1, ABounds.Bottom - 2, ABounds.Right,
                                 ABounds.Bottom + 1),
                       Palette().HotFirst, Palette().HotSecond, false);
}

void TcxOffice11LookAndFeelPainter::DrawSchedulerNavigationButtonContent(
    TcxCanvas* ACanvas, const TRect& ARect, const TRect& AArrowRect, bool AIsNextButton,
    TcxButtonState AState) const {
  // This colour stands for every state but hot and pressed, so a disabled button differs from a
  // normal one only by its arrow.
  TColor fill = Palette().DockFirst;
  if (AState == cxbsHot)
    fill = Palette().HotFirst;
  else if (AState == cxbsPressed)
    fill = Palette().PressedFirst;
  dxFillSolidRect(ACanvas->Handle(), ARect, fill);
  // The frame leaves out the right side of a next button and the left side of a previous one, so
  // each button is open towards one side.
  ACanvas->FrameRect(ARect, Palette().SchedulerFrame, 1,
                     AIsNextButton ? TcxBorders{bLeft, bTop, bBottom}
                                   : TcxBorders{bTop, bRight, bBottom});
  // The clDefault has no effect on this class's own ButtonSymbolColor(), which ignores the
  // argument, but a derived class may look at it.
  DrawSchedulerNavigationButtonArrow(ACanvas, AArrowRect, AIsNextButton,
                                     ButtonSymbolColor(AState, clDefault));
}

TcxLookAndFeelStyle TcxOffice11LookAndFeelPainter::LookAndFeelStyle() const {
  return lfsOffice11;
}

// Gradients such as the layout background are stretched over the full height of their rectangle.
// Pixels kept from the old size would have the wrong shade, so an element has to be repainted
// whole.
bool TcxOffice11LookAndFeelPainter::NeedRedrawOnResize() const { return true; }

TColor TcxOffice11LookAndFeelPainter::DefaultFilterBoxColor() const {
  return Palette().FloatingFrame;
}
TColor TcxOffice11LookAndFeelPainter::DefaultFilterBoxTextColor() const {
  return Palette().CaptionText;
}
TColor TcxOffice11LookAndFeelPainter::DefaultFooterColor() const { return Palette().DockFirst; }
// Footer text follows the header text colour, so a derived class that changes the header's colour
// changes both.
TColor TcxOffice11LookAndFeelPainter::DefaultFooterTextColor() const {
  return DefaultHeaderTextColor();
}
TColor TcxOffice11LookAndFeelPainter::DefaultGroupByBoxColor() const {
  return Palette().GroupByBox;
}
TColor TcxOffice11LookAndFeelPainter::DefaultGroupByBoxTextColor() const {
  return Palette().ToolbarLight;
}
TColor TcxOffice11LookAndFeelPainter::DefaultGroupColor() const { return Palette().Group; }
TColor TcxOffice11LookAndFeelPainter::DefaultHeaderBackgroundColor() const {
  return DefaultGroupByBoxColor();
}
// This is the shade of the solid upper part of a header, so an area filled flat with it joins a
// normal header without a seam. It does not match the darker rows at the bottom edge.
TColor TcxOffice11LookAndFeelPainter::DefaultHeaderColor() const { return HeaderTopColor(); }
TColor TcxOffice11LookAndFeelPainter::DefaultDateNavigatorHeaderColor() const {
  return Palette().DockFirst;
}
TColor TcxOffice11LookAndFeelPainter::DefaultDateNavigatorSelectionColor() const {
  return Palette().DateNavigatorSelection;
}
// This is a system colour and not a palette entry, so it follows the user's Windows colours even
// when the selection behind it comes from the palette.
TColor TcxOffice11LookAndFeelPainter::DefaultDateNavigatorSelectionTextColor() const {
  return clWindowText;
}
TColor TcxOffice11LookAndFeelPainter::DefaultSchedulerBorderColor() const {
  return Palette().SchedulerFrame;
}
TColor TcxOffice11LookAndFeelPainter::DefaultSchedulerControlColor() const {
  return Palette().SchedulerControl;
}
TColor TcxOffice11LookAndFeelPainter::DefaultTabColor() const { return Palette().DockSecond; }
TColor TcxOffice11LookAndFeelPainter::DefaultTabsBackgroundColor() const {
  return DefaultTabColor();
}
TColor TcxOffice11LookAndFeelPainter::DefaultTimeGridMinorScaleColor() const {
  return Palette().DockFirst;
}
TColor TcxOffice11LookAndFeelPainter::DefaultTimeGridSelectionBarColor() const {
  return DefaultSchedulerControlColor();
}

void TcxOffice11LookAndFeelPainter::DrawBorder(TcxCanvas* ACanvas, const TRect& R) const {
  ACanvas->FrameRect(R, Palette().ControlFrame);
}

void TcxOffice11LookAndFeelPainter::DrawSeparator(TcxCanvas* ACanvas, const TRect& R,
                                                  bool AIsVertical) const {
  // The rectangle is two pixels thick, one for the dark line and one for the light line beside it.
  TRect s = CenteredSeparatorRect(R, 2, AIsVertical);
  // Shrinking by one pixel leaves room for the shifted copy. A strip of (10, 0, 12, 20) gives a
  // dark line at (10, 0, 11, 19) and a light one at (11, 1, 12, 20), so the pair looks engraved
  // and stays within the strip.
  s.Right -= 1;
  s.Bottom -= 1;
  HDC dc = ACanvas->Handle();
  dxFillSolidRect(dc, s, Palette().SeparatorDark);
  s = cxShiftRect(s, 1, 1);
  dxFillSolidRect(dc, s, Palette().SeparatorLight);
}

TColor TcxOffice11LookAndFeelPainter::ButtonColor(TcxButtonState AState) const {
  switch (AState) {
    case cxbsHot: return Palette().HotFirst;
    case cxbsPressed: return Palette().PressedFirst;
    case cxbsDisabled: return clBtnFace;
    // Covers both the normal and the default button, which differ in their border and not in their
    // fill.
    default: return Palette().DockFirst;
  }
}

// The unnamed parameter is the caller's default colour. It is not used, since the palette or the
// system colour decides in each state.
TColor TcxOffice11LookAndFeelPainter::ButtonSymbolColor(TcxButtonState AState, TColor) const {
  // Without a recognised scheme the pressed fill is the dark selection
  // colour, on which only the highlight text colour reads.
  if (AState == cxbsPressed && !dxIsOffice11SchemeThemed()) return clHighlightText;
  return AState == cxbsDisabled ? Palette().DisabledText : Palette().Text;
}

void TcxOffice11LookAndFeelPainter::DrawButtonBorder(TcxCanvas* ACanvas, const TRect& R,
                                                     TcxButtonState AState) const {
  switch (AState) {
    case cxbsDefault:
      // The default button is the one state left to the flat base class, which keeps its way of
      // marking the button that answers Enter.
      TcxUltraFlatLookAndFeelPainter::DrawButtonBorder(ACanvas, R, AState);
      break;
    case cxbsNormal: ACanvas->FrameRect(R, clBtnText); break;
    case cxbsDisabled: ACanvas->FrameRect(R, Palette().DisabledText); break;
    // Hot and pressed buttons end here and share one frame colour; the fill from ButtonColor()
    // tells them apart.
    default: ACanvas->FrameRect(R, Palette().SelectedFrame); break;
  }
}

void TcxOffice11LookAndFeelPainter::DrawExpandButton(TcxCanvas* ACanvas, const TRect& R,
                                                     bool AExpanded, TColor) const {
  // An element squeezed to nothing shows nothing, as in the base painter.
  if (R.IsEmpty()) return;
  // Both bitmaps belong to the palette and are shared by all buttons, so they must not be freed or
  // drawn on here. A palette without them draws no button at all.
  TBitmap* bitmap =
      AExpanded ? Palette().ExpandButtonMinusBitmap : Palette().ExpandButtonPlusBitmap;
  if (!bitmap) return;
  HDC dc = ACanvas->Handle();
  // The corners are blended from the fixed corner colours and what lies
  // under them now; the shared bitmap itself is never changed, so repeated
  // drawing on other backgrounds does not accumulate.
  const TColor lightBack = TColor(::GetPixel(dc, R.Left, R.Top));
  // Both samples must be taken before the BitBlt, which covers these pixels. The top left sample
  // serves its own corner, and this one serves the other three. In a rectangle of 11 by 11 it is
  // the pixel at Left + 10, Top + 10.
  const TColor darkBack = TColor(::GetPixel(dc, R.Right - 1, R.Bottom - 1));
  // Copied at its own size and not stretched to R, so R should have the size that
  // ExpandButtonSize() reports.
  BitBlt(dc, R.Left, R.Top, bitmap->Width(), bitmap->Height(),
         bitmap->Canvas()->Handle(), 0, 0, SRCCOPY);
  const TColor light = dxMixColors(dxOffice11ExpandButtonLightCorner, lightBack, 25);
  const TColor dark = dxMixColors(dxOffice11ExpandButtonDarkCorner, darkBack, 25);
  ::SetPixel(dc, R.Left, R.Top, light);
  ::SetPixel(dc, R.Left + 10, R.Top + 10, dark);
  ::SetPixel(dc, R.Left, R.Top + 10, dark);
  ::SetPixel(dc, R.Left + 10, R.Top, dark);
}

bool TcxOffice11LookAndFeelPainter::DrawExpandButtonFirst() const { return false; }

void TcxOffice11LookAndFeelPainter::DrawSmallExpandButton(TcxCanvas* ACanvas, const TRect& R,
                                                          bool AExpanded, TColor,
                                                          TColor AColor) const {
  if (R.IsEmpty()) return;
  // Small and large buttons are the same picture in this look, which is why both size methods
  // return the same number. The border colour is dropped because the frame is part of the bitmap.
  DrawExpandButton(ACanvas, R, AExpanded, AColor);
}

// Tied to the corner offsets in DrawExpandButton(): 11 pixels put the last row and column at
// offset 10. Change the size, the bitmaps and those offsets together.
int TcxOffice11LookAndFeelPainter::ExpandButtonSize() const { return 11; }

int TcxOffice11LookAndFeelPainter::SmallExpandButtonSize() const { return 11; }

TColor TcxOffice11LookAndFeelPainter::CheckButtonColor(TcxButtonState AState) const {
  // The normal and default states are left to the base class, so an idle check box does not take
  // on the fill of an idle button.
  if (AState == cxbsHot || AState == cxbsPressed || AState == cxbsDisabled)
    return ButtonColor(AState);
  return TcxUltraFlatLookAndFeelPainter::CheckButtonColor(AState);
}

// Two arguments do not reach the base class: the background event is replaced by an empty one, and
// the group flag by false. The base therefore cannot tell a group header from any other.
void TcxOffice11LookAndFeelPainter::DrawHeader(
    TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextAreaBounds,
    TcxNeighbors ANeighbors, TcxBorders ABorders, TcxButtonState AState,
    TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert, bool AMultiLine,
    bool AShowEndEllipsis, const String& AText, TFont* AFont, TColor ATextColor, TColor ABkColor,
    const TcxDrawBackgroundEvent&, bool AIsLast, bool) const {
  // The gradient is this look's header: a caller's background would hide it.
  TcxUltraFlatLookAndFeelPainter::DrawHeader(ACanvas, ABounds, ATextAreaBounds, ANeighbors,
                                             ABorders, AState, AAlignmentHorz, AAlignmentVert,
                                             AMultiLine, AShowEndEllipsis, AText, AFont,
                                             ATextColor, ABkColor, TcxDrawBackgroundEvent(),
                                             AIsLast, false);
}

// Draws the edges over a header that is already filled. The horizontal lines go first because the
// right edge may repaint the corner pixel of the top line. Neighbours do not decide which sides
// are drawn, only how the side edges end near the top and bottom.
void TcxOffice11LookAndFeelPainter::DrawHeaderBorder(TcxCanvas* ACanvas, const TRect& R,
                                                     TcxNeighbors ANeighbors,
                                                     TcxBorders ABorders) const {
  if (R.IsEmpty()) return;
  HDC dc = ACanvas->Handle();
  const TColor top = HeaderTopColor(), bottom = HeaderBottomColor();
  const TColor dark = HeaderDarkEdgeColor(), light = HeaderLightEdgeColor();
  const TColor corner = dxMixColors(top, bottom, 25);
  if (ABorders.Contains(bTop)) dxFillSolidRect(dc, TRect(R.Left, R.Top, R.Right, R.Top + 1), top);
  if (ABorders.Contains(bBottom))
    dxFillSolidRect(dc, TRect(R.Left, R.Bottom - 1, R.Right, R.Bottom), dark);
  if (ABorders.Contains(bLeft)) {
    FillPixel(dc, R, R.Left, R.Top + 1, top);
    // Beside a neighbour the light line is shortened. With Top 0 and Bottom 20, row 1 keeps the
    // top colour, rows 2 to 16 are light, row 17 has the blended colour and row 18 the bottom one.
    // Without a neighbour the line is longer and covers rows 1 to 17.
    if (ANeighbors.Contains(nLeft)) {
      FillPixel(dc, R, R.Left, R.Top + 2, top);
      FillPixel(dc, R, R.Left, R.Bottom - 3, corner);
      FillPixel(dc, R, R.Left, R.Bottom - 2, bottom);
      FillColumn(dc, R, R.Left, R.Top + 2, R.Bottom - 3, light);
    } else {
      FillPixel(dc, R, R.Left, R.Bottom - 2, bottom);
      FillColumn(dc, R, R.Left, R.Top + 1, R.Bottom - 2, light);
    }
  }
  if (ABorders.Contains(bRight)) {
    // Right is exclusive, so the last column of the header is one less.
    const int x = R.Right - 1;
    // This dark line lies next to the light left line of the following header, and together they
    // read as a groove. Both sides use the same rows, so any change to one must be made to the
    // other.
    if (ANeighbors.Contains(nRight)) {
      FillPixel(dc, R, x, R.Top + 1, top);
      FillPixel(dc, R, x, R.Top + 2, top);
      FillPixel(dc, R, x, R.Bottom - 3, corner);
      FillPixel(dc, R, x, R.Bottom - 2, bottom);
      FillColumn(dc, R, x, R.Top + 2, R.Bottom - 3, dark);
    } else {
      // At the free end of a row of headers the corners are softened. With Bottom at 20, rows 0
      // and 18 get half-way mixes and rows 1 to 17 the dark colour. Row 0 already holds the top
      // line, so this pixel must come after it.
      FillPixel(dc, R, x, R.Top, dxMixColors(top, dark, 50));
      FillPixel(dc, R, x, R.Bottom - 2, dxMixColors(bottom, dark, 50));
      FillColumn(dc, R, x, R.Top + 1, R.Bottom - 2, dark);
    }
  }
}

void TcxOffice11LookAndFeelPainter::DrawHeaderControlSection(
    TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextAreaBounds,
    TcxNeighbors ANeighbors, TcxBorders ABorders, TcxButtonState AState,
    TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert, bool AMultiLine,
    bool AShowEndEllipsis, const String& AText, TFont* AFont, TColor ATextColor,
    TColor ABkColor) const {
  DrawHeader(ACanvas, ABounds, ATextAreaBounds, ANeighbors, ABorders, AState, AAlignmentHorz,
             AAlignmentVert, AMultiLine, AShowEndEllipsis, AText, AFont, ATextColor, ABkColor,
             TcxDrawBackgroundEvent(), false, false);
  // Comes after the header, whose fill would otherwise cover the pressed effect.
  if (AState == cxbsPressed) DrawHeaderPressed(ACanvas, ABounds);
}

void TcxOffice11LookAndFeelPainter::DrawSortingMark(TcxCanvas* ACanvas, const TRect& R,
                                                    bool AAscendingSorting) const {
  // Uses the same light and dark pair as the header edges, so the mark keeps its relief against
  // the header in each scheme.
  DrawSortingTriangle(ACanvas, R, AAscendingSorting, HeaderLightEdgeColor(),
                      HeaderDarkEdgeColor());
}

TcxBorders TcxOffice11LookAndFeelPainter::HeaderBorders(TcxNeighbors) const {
  // Neighbours take no side away: adjoining headers each draw their own edge, and
  // DrawHeaderBorder() needs both to form the groove between them.
  return cxBordersAll;
}

// Matches the one-pixel lines of DrawHeaderBorder(). A thicker edge there would run into content
// placed by this number.
int TcxOffice11LookAndFeelPainter::HeaderBorderSize() const { return 1; }

// Headers have to be repainted when the mouse enters or leaves, because DrawCellContent() gives
// the hot state its own fill and underline.
bool TcxOffice11LookAndFeelPainter::IsHeaderHotTrack() const { return true; }

TColor TcxOffice11LookAndFeelPainter::FooterSeparatorColor() const {
  return HeaderDarkEdgeColor();
}

void TcxOffice11LookAndFeelPainter::DrawScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal,
                                                      const TRect& R, TcxScrollBarPart APart,
                                                      TcxButtonState AState) const {
  // The choice is made on each call and not remembered, so switching visual styles on or off shows
  // at the next paint. Both painters are shared objects and need no release.
  const TcxCustomLookAndFeelPainter* painter =
      dxAreThemesUsable(TdxThemedObjectTypes{totScrollBar})
          ? TcxWinXPLookAndFeelPainter::Instance()
          : TcxStandardLookAndFeelPainter::Instance();
  painter->DrawScrollBarPart(ACanvas, AHorizontal, R, APart, AState);
}

void TcxOffice11LookAndFeelPainter::DrawSizeGrip(TcxCanvas* ACanvas, const TRect& ARect,
                                                 TColor ABackgroundColor) const {
  if (ARect.IsEmpty()) return;
  // clNone keeps what lies under the grip, as the other looks do: the drop-down
  // popup and the status bar draw it over a background of their own.
  if (ABackgroundColor != clNone) dxFillSolidRect(ACanvas->Handle(), ARect, ABackgroundColor);
  dxDrawGripTriangle(ACanvas->Handle(), ARect, clDefault, clDefault);
}

void TcxOffice11LookAndFeelPainter::DrawMonthHeader(
    TcxCanvas* ACanvas, const TRect& ABounds, const String& AText, TcxNeighbors,
    const TcxViewParams& AViewParams, TcxHeaderArrows AArrows, int ASideWidth,
    const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  TRect r = ABounds;
  // Negative growth shrinks the rectangle by one pixel on each side. The background, the handler
  // and the centred text get this inner area, while the arrows further down are placed by the full
  // ABounds.
  r = cxGrowRect(r, -1, -1, -1, -1);
  if (!AOnDrawBackground.Assigned() || !AOnDrawBackground(ACanvas, r))
    ACanvas->FillRect(r, AViewParams);
  if (!AText.empty()) {
    ACanvas->Brush()->SetStyle(bsClear);
    if (AViewParams.Font) ACanvas->SetFont(AViewParams.Font);
    ACanvas->Font()->SetColor(AViewParams.TextColor);
    TRect textRect = r;
    ACanvas->DrawTexT(AText, textRect, taCenter, vaCenter, false, false);
    ACanvas->Brush()->SetStyle(bsSolid);
  }
  // Drawn last so that the background cannot cover them. Their colour is the system text colour,
  // whatever text colour the view parameters carry.
  DrawMonthHeaderArrows(ACanvas, ABounds, clWindowText, ASideWidth, AArrows);
}

void TcxOffice11LookAndFeelPainter::DrawSchedulerBorder(TcxCanvas* ACanvas, const TRect& R) const {
  ACanvas->FrameRect(R, DefaultSchedulerBorderColor());
}

void TcxOffice11LookAndFeelPainter::DrawSchedulerNavigatorButton(TcxCanvas* ACanvas,
                                                                 const TRect& R,
                                                                 TcxButtonState AState) const {
  // Unlike the scroll bar and the group box, there is no theme test here; the native painter falls
  // back by itself when it gets no theme.
  TcxWinXPLookAndFeelPainter::Instance()->DrawSchedulerNavigatorButton(ACanvas, R, AState);
}

void TcxOffice11LookAndFeelPainter::DrawDateNavigatorDateHeader(TcxCanvas* ACanvas,
                                                                TRect& R) const {
  // R is filled but not changed, although the signature would allow it.
  dxFillSolidRect(ACanvas->Handle(), R, DefaultDateNavigatorHeaderColor());
}

void TcxOffice11LookAndFeelPainter::DrawGroupBoxFrame(TcxCanvas* ACanvas, const TRect& R,
                                                      bool AEnabled,
                                                      TcxGroupBoxCaptionPosition ACaptionPosition,
                                                      TcxBorders ABorders) const {
  if (dxAreThemesUsable(TdxThemedObjectTypes{totButton}))
    TcxWinXPLookAndFeelPainter::Instance()->DrawGroupBoxFrame(ACanvas, R, AEnabled,
                                                              ACaptionPosition, ABorders);
  else
    TcxUltraFlatLookAndFeelPainter::DrawGroupBoxFrame(ACanvas, R, AEnabled, ACaptionPosition,
                                                      ABorders);
}

TColor TcxOffice11LookAndFeelPainter::GroupBoxTextColor(
    bool AEnabled, TcxGroupBoxCaptionPosition ACaptionPosition) const {
  // Must be the same test as in DrawGroupBoxFrame(). If they differed, a caption could get the
  // colour of one look on the frame of another.
  if (dxAreThemesUsable(TdxThemedObjectTypes{totButton}))
    return TcxWinXPLookAndFeelPainter::Instance()->GroupBoxTextColor(AEnabled, ACaptionPosition);
  return TcxUltraFlatLookAndFeelPainter::GroupBoxTextColor(AEnabled, ACaptionPosition);
}

void TcxOffice11LookAndFeelPainter::DrawPanelBackground(TcxCanvas* ACanvas, TWinControl* AControl,
                                                        const TRect& ABounds, TColor AColorFrom,
                                                        TColor AColorTo) const {
  // clDefault steers three cases. As the first colour it means transparent: the parent is painted
  // under the control, and without a control nothing is drawn, whatever the second colour is. As
  // the second colour alone it means a solid fill. Two real colours give a gradient.
  if (AColorFrom == clDefault) {
    if (AControl) cxPaintParentControlsUnder(AControl, ACanvas, ABounds);
  } else if (AColorTo == clDefault) {
    dxFillSolidRect(ACanvas->Handle(), ABounds, AColorFrom);
  } else {
    dxFillGradientRect(ACanvas->Handle(), ABounds, AColorFrom, AColorTo, false);
  }
}

void TcxOffice11LookAndFeelPainter::DrawTrackBarTrackBounds(TcxCanvas* ACanvas,
                                                            const TRect& ARect) const {
  ACanvas->FrameRect(ARect, clBtnText);
}

void TcxOffice11LookAndFeelPainter::DrawTrackBarThumbBorderUpDown(
    TcxCanvas* ACanvas, const TPointArray& ALightPolyLine, const TPointArray&,
    const TPointArray& ADarkPolyLine) const {
  // The middle outline is not used, so the pointed thumb gets one dark contour instead of a shaded
  // edge. The pen keeps this colour after the call.
  ACanvas->Pen()->SetColor(clBtnText);
  ACanvas->Polyline(ALightPolyLine);
  ACanvas->Polyline(ADarkPolyLine);
}

void TcxOffice11LookAndFeelPainter::DrawTrackBarThumbBorderBoth(TcxCanvas* ACanvas,
                                                                const TRect& ARect) const {
  ACanvas->FrameRect(ARect, clBtnText);
}

// The inner colour ignores the highlight; GetSplitterOuterColor() alone shows it.
TColor TcxOffice11LookAndFeelPainter::GetSplitterInnerColor(bool) const {
  return Palette().SeparatorLight;
}

TColor TcxOffice11LookAndFeelPainter::GetSplitterOuterColor(bool AHighlighted) const {
  return AHighlighted ? Palette().SelectedFrame : Palette().SeparatorDark;
}

TSize TcxOffice11LookAndFeelPainter::GetSplitterSize(bool AHorizontal) const {
  // Naming the custom painter skips whatever size the classes in between may define, so a change
  // in the flat look's splitter does not reach this one.
  return TcxCustomLookAndFeelPainter::GetSplitterSize(AHorizontal);
}

void TcxOffice11LookAndFeelPainter::DrawLayoutControlBackground(TcxCanvas* ACanvas,
                                                                const TRect& R) const {
  if (R.IsEmpty()) return;
  // The gradient spans exactly R. A caller that repaints a part must pass the full bounds and
  // clip, or the shading would start anew inside the part.
  dxFillGradientRect(ACanvas->Handle(), R, Palette().ToolbarLight, Palette().ToolbarDark, false);
}

TColor TcxOffice11LookAndFeelPainter::GetButtonBorderColor(TcxButtonState AState) const {
  // Default and disabled buttons get the selection frame here too, not just hot and pressed ones.
  return AState == cxbsNormal ? HeaderDarkEdgeColor() : Palette().SelectedFrame;
}

TColor TcxOffice11LookAndFeelPainter::GetBorderShadowColor() const {
  return HeaderDarkEdgeColor();
}

TColor TcxOffice11LookAndFeelPainter::GetBorderDarkColor() const {
  return TcxUltraFlatLookAndFeelPainter::GetBorderDarkColor();
}

TColor TcxOffice11LookAndFeelPainter::BorderHighlightColor() const {
  return Palette().SelectedFrame;
}

TColor TcxOffice11LookAndFeelPainter::HeaderBottomColor() const { return Palette().ToolbarDark; }

TColor TcxOffice11LookAndFeelPainter::HeaderDarkEdgeColor() const {
  return Palette().SeparatorDark;
}

TColor TcxOffice11LookAndFeelPainter::HeaderLightEdgeColor() const {
  return Palette().SeparatorLight;
}

TColor TcxOffice11LookAndFeelPainter::HeaderTopColor() const {
  // Half-way between the toolbar's two colours: components of 200 and 100 give 150. A hot header,
  // filled with the light colour itself, therefore stands out from a normal one, and the bottom
  // gradient runs through the darker half of the range.
  return dxMixColors(Palette().ToolbarLight, Palette().ToolbarDark, 50);
}
