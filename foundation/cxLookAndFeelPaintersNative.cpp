/*
 * Draws buttons, headers, tabs, scroll bars, track bars and scheduler elements with Windows
 * visual-style parts, and reports the sizes and colours that go with them. A typical method asks
 * for the theme handle at the moment of the call, turns the button state into the part's own state
 * number, and draws through DrawPart and DrawThemePart, which cut and clip the rectangle. When the
 * handle comes back empty, the same job goes to TcxStandardLookAndFeelPainter, so each drawing
 * method and its measuring partner must test the same theme. Text runs through DrawThemedText,
 * except for button captions. Tabs that stand on their side are drawn in a temporary bitmap that
 * is turned, painted and turned back.
 */
#include "foundation/cxLookAndFeelPaintersNative.h"

#include "platform/WinApi.h"
#include "foundation/cxGeometry.h"
#include "foundation/cxGraphicsBitmaps.h"
#include "foundation/cxGraphicsRoutines.h"
#include "foundation/cxLookAndFeelPaintersFlat.h"
#include "foundation/dxOffice11.h"
#include "platform/gui/Controls.h"
#include "platform/gui/GdiAccounting.h"
#include "platform/gui/StdCtrls.h"
#include "foundation/dxUxTheme.h"

#include <algorithm>
#include <climits>

namespace {

// Part numbers of the visual-style definitions this look draws with.
constexpr int BP_PUSHBUTTON_ = 1, BP_RADIOBUTTON_ = 2, BP_CHECKBOX_ = 3, BP_GROUPBOX_ = 4;
// Equals what cxCheckButtonThemeState gives for table value 1 with AChecked set: 1 + 4 = 5. The
// size queries for check boxes measure this state.
constexpr int CBS_CHECKEDNORMAL_ = 5;
constexpr int CP_DROPDOWNBUTTON_ = 1;
// Named after the action the button offers, not the state the group is in: an expanded group shows
// the collapse part.
constexpr int EBP_NORMALGROUPCOLLAPSE_ = 6, EBP_NORMALGROUPEXPAND_ = 7;
constexpr int HP_HEADERITEM_ = 1, HP_HEADERITEMLEFT_ = 2, HP_HEADERITEMRIGHT_ = 3;
constexpr int PP_BAR_ = 1, PP_CHUNK_ = 3;
constexpr int SBP_ARROWBTN_ = 1, SBP_THUMBBTNHORZ_ = 2, SBP_THUMBBTNVERT_ = 3,
              SBP_LOWERTRACKHORZ_ = 4, SBP_UPPERTRACKHORZ_ = 5, SBP_LOWERTRACKVERT_ = 6,
              SBP_UPPERTRACKVERT_ = 7, SBP_GRIPPERHORZ_ = 8, SBP_GRIPPERVERT_ = 9,
              SBP_SIZEBOX_ = 10;
constexpr int TABP_TABITEM_ = 1, TABP_PANE_ = 9;
constexpr int TKP_TRACK_ = 1, TKP_TRACKVERT_ = 2, TKP_THUMB_ = 3, TKP_THUMBBOTTOM_ = 4,
              TKP_THUMBTOP_ = 5, TKP_THUMBVERT_ = 6, TKP_THUMBLEFT_ = 7, TKP_THUMBRIGHT_ = 8;
// Part 1 is the button both here and in the button theme (BP_PUSHBUTTON_), which is what lets
// DrawButton use a literal 1 for either theme.
constexpr int TP_BUTTON_ = 1, TP_SEPARATOR_ = 5, TP_SEPARATORVERT_ = 6;
constexpr int TVP_GLYPH_ = 2, GLPS_CLOSED_ = 1, GLPS_OPENED_ = 2;
constexpr int WP_SMALLCLOSEBUTTON_ = 19;
constexpr int LVP_BORDER_ = 5;
constexpr int TMT_COLOR_ = 204, TMT_BORDERCOLOR_ = 3801, TMT_TEXTCOLOR_ = 3803;

// Callers test the result before use, since an empty handle is how they learn that they must fall
// back on the Standard painter. The handle is fetched again on each call and not kept, so a change
// of theme cannot leave a stale one in the painter.
TdxTheme Theme(TdxThemedObjectType AType) { return dxAcquireThemeHandle(AType); }

// Brings a 64-bit coordinate back into the int range by pinning it at the nearer end, so a far-off
// edge stays far off on the same side instead of wrapping round to the other.
int ClampToInt(long long AValue) {
  return static_cast<int>(std::clamp<long long>(AValue, INT_MIN, INT_MAX));
}

// The theme library fails (on some systems it crashes) on a part whose width
// or height does not fit an int, and on some parts tens of thousands of pixels
// a side. Such a part is cut to what the DC shows, with a margin wider than any
// part's border image left on every cut side, so the borders stay out of sight
// and the visible pixels are the part's middle.
TRect ThemePartRect(HDC ADC, const TRect& R) {
  // The subtraction is done in 64 bits because two valid int edges can lie further apart than an
  // int holds: from -2000000000 to 2000000000 is 4000000000, while INT_MAX is 2147483647.
  const long long w = static_cast<long long>(R.Right) - R.Left;
  const long long h = static_cast<long long>(R.Bottom) - R.Top;
  // The ordinary case leaves here with R unchanged and without a call to the DC.
  if (w <= INT_MAX && h <= INT_MAX) return R;
  RECT clip{};
  // The comparison covers both the error result (0) and NULLREGION (1). Either way nothing can be
  // seen, and the empty rectangle returned makes DrawThemePart draw nothing.
  if (::GetClipBox(ADC, &clip) <= NULLREGION) return TRect();
  constexpr long long margin = 256;
  // Taking the larger left and top and the smaller right and bottom means the result can only
  // shrink. With a clip box from 0 to 800, a part from -2000000000 to 2000000000 becomes -256 to
  // 1056. A part wholly beyond the margin comes out inverted, which DrawThemePart's empty test
  // catches.
  return TRect(ClampToInt(std::max<long long>(R.Left, clip.left - margin)),
               ClampToInt(std::max<long long>(R.Top, clip.top - margin)),
               ClampToInt(std::min<long long>(R.Right, clip.right + margin)),
               ClampToInt(std::min<long long>(R.Bottom, clip.bottom + margin)));
}

// The gate to the theme library for parts drawn straight onto a canvas. A caller passes AClip when
// the part is meant to reach beyond what may be seen, as DrawTab and DrawTabsRoot do; the clip is
// then the caller's rectangle and not the part's.
void DrawThemePart(HDC ADC, TdxTheme ATheme, int APart, int AState, const TRect& R,
                   const TRect* AClip = nullptr) {
  const TRect r = ThemePartRect(ADC, R);
  // Covers empty rectangles handed in by callers as well as those ThemePartRect makes, so methods
  // that only call DrawPart need no empty test of their own.
  if (r.IsEmpty()) return;
  // A part smaller than its theme image's edges may be drawn past its
  // rectangle, over the neighbours: without a clip of the caller's, the part
  // keeps to its own rectangle.
  dxUxDrawThemeBackground(ATheme, ADC, APart, AState, r, AClip ? AClip : &r);
}

void DrawPart(TcxCanvas* ACanvas, TdxTheme ATheme, int APart, int AState, const TRect& R,
              const TRect* AClip = nullptr) {
  DrawThemePart(ACanvas->Handle(), ATheme, APart, AState, R, AClip);
}

// ARect's place in a bitmap that holds the pixels of AShown (a part of ARect)
// once the bitmap is turned by a quarter (raPlus90 or raMinus90, no flip).
TRect TurnedPlace(const TRect& ARect, const TRect& AShown, TcxRotationAngle AAngle) {
  // The offsets of ARect from AShown are negative where ARect starts before the shown pixels. They
  // are kept in 64 bits, as are the sums built from them, and clamped only when the result is
  // formed.
  const long long dx = static_cast<long long>(ARect.Left) - AShown.Left;
  const long long dy = static_cast<long long>(ARect.Top) - AShown.Top;
  const long long w = static_cast<long long>(ARect.Right) - ARect.Left;
  const long long h = static_cast<long long>(ARect.Bottom) - ARect.Top;
  const long long shownW = AShown.Width(), shownH = AShown.Height();
  // Width and height change places. For ARect (0, 0, 20, 100) and AShown (0, 30, 20, 60), dy is
  // -30 and the turned bitmap is 30 by 20. raPlus90 gives (-30, 0, 70, 20) and raMinus90 gives
  // (-40, 0, 60, 20): in both the part is 100 wide and hangs out of the bitmap on either side.
  if (AAngle == raPlus90)   // (x, y) goes to (y, shownW - 1 - x)
    return TRect(ClampToInt(dy), ClampToInt(shownW - dx - w), ClampToInt(dy + h),
                 ClampToInt(shownW - dx));
  // raMinus90: (x, y) goes to (shownH - 1 - y, x)
  return TRect(ClampToInt(shownH - dy - h), ClampToInt(dx), ClampToInt(shownH - dy),
               ClampToInt(dx + w));
}

// The content rectangle of a part within (0, 0, 100, 100), as insets.
bool ContentInsets(TdxTheme ATheme, int APart, int AState, TRect& AInsets) {
  // A probe rectangle large enough to have an inside: the distance from each of its sides to the
  // content rectangle is the inset. A content of (3, 3, 97, 96) gives insets (3, 3, 3, 4).
  const TRect bounds(0, 0, 100, 100);
  TRect content;
  HDC dc = GetDC(nullptr);
  const HRESULT hr = dxUxGetThemeBackgroundContentRect(ATheme, dc, APart, AState, bounds, content);
  // Released before the result is tested, so the failing path gives the screen DC back too.
  ReleaseDC(nullptr, dc);
  // AInsets is left untouched on failure. DrawTabsRoot relies on this: it sets zeros beforehand
  // and ignores the result.
  if (FAILED(hr)) return false;
  AInsets = TRect(content.Left - bounds.Left, content.Top - bounds.Top,
                  bounds.Right - content.Right, bounds.Bottom - content.Bottom);
  return true;
}

// Measures a part against the screen DC, with no destination rectangle. ASize may be read only
// when this returns true, which is why callers join the call to the theme test with && and
// otherwise ask the base painter.
bool PartSize(TdxTheme ATheme, int APart, int AState, THEMESIZE AKind, TSize& ASize) {
  HDC dc = GetDC(nullptr);
  const HRESULT hr = dxUxGetThemePartSize(ATheme, dc, APart, AState, AKind, ASize);
  ReleaseDC(nullptr, dc);
  return SUCCEEDED(hr);
}

// Picks the thumb whose point faces the ticks. For a vertical bar, up means left and down means
// right; any other alignment gets the thumb without a point. CorrectThumbRect and
// DrawTrackBarThumb both choose through here, so the part measured is the part drawn.
int TrackBarThumbPart(bool AHorizontal, TcxTrackBarTicksAlign ATicks) {
  switch (ATicks) {
    case tbtaUp: return AHorizontal ? TKP_THUMBTOP_ : TKP_THUMBLEFT_;
    case tbtaDown: return AHorizontal ? TKP_THUMBBOTTOM_ : TKP_THUMBRIGHT_;
    default: return AHorizontal ? TKP_THUMB_ : TKP_THUMBVERT_;
  }
}

// Copies ARect of the canvas into a new 32-bit bitmap.
TcxBitmap32* GrabPixels(TcxCanvas* ACanvas, const TRect& ARect) {
  // The caller owns the bitmap and has to free it, also when something throws later. ARect should
  // already be cut to what the DC shows, because the bitmap takes its full size.
  auto* bitmap = Make<TcxBitmap32>(ARect.Width(), ARect.Height());
  // The pixels already on the canvas are fetched so that the see-through places of a themed part,
  // such as rounded corners, keep the background after the bitmap is copied back.
  BitBlt(bitmap->Canvas()->Handle(), 0, 0, ARect.Width(), ARect.Height(), ACanvas->Handle(),
         ARect.Left, ARect.Top, SRCCOPY);
  return bitmap;
}

void PutPixels(TcxCanvas* ACanvas, const TRect& ARect, TBitmap* ABitmap) {
  // Copies one to one from the bitmap's top left corner, so the bitmap must have been turned back
  // to ARect's own width and height first.
  BitBlt(ACanvas->Handle(), ARect.Left, ARect.Top, ARect.Width(), ARect.Height(),
         ABitmap->Canvas()->Handle(), 0, 0, SRCCOPY);
}

}  // namespace

// ---------------------------------------------------------------------------
// State maps
// ---------------------------------------------------------------------------

int cxPushButtonThemeState(TcxButtonState AState) {
  // Indexed by the numeric value of the state, so the entries must follow the order of
  // TcxButtonState and AState must be one of the five values covered; the same holds for the other
  // tables below. Push buttons differ from the rest in the first entry, which has a look of its
  // own (5) here.
  static constexpr int map[] = {5, 1, 2, 3, 4};
  return map[AState];
}

int cxCheckButtonThemeState(TcxButtonState AState, bool AChecked) {
  static constexpr int map[] = {1, 1, 2, 3, 4};
  // The checked states follow the unchecked ones in a second group of four: table value 3 is 3
  // when unchecked and 7 when checked. Radio buttons are numbered alike and use this function too.
  return map[AState] + (AChecked ? 4 : 0);
}

int cxScrollArrowThemeState(TcxButtonState AState, TcxArrowDirection ADirection) {
  static constexpr int map[] = {1, 1, 2, 3, 4};
  // The arrow part has four states for each direction, laid out one direction after the other. A
  // direction of value 2 with table value 3 gives 3 + 4 * 2 = 11. The numeric order of
  // TcxArrowDirection is therefore part of the rule.
  return map[AState] + 4 * static_cast<int>(ADirection);
}

int cxScrollThumbThemeState(TcxButtonState AState) {
  static constexpr int map[] = {1, 1, 2, 3, 4};
  return map[AState];
}

int cxHeaderItemThemeState(TcxButtonState AState) {
  // The last entry goes back to 1 because the header uses just three looks here. As a result three
  // button states share theme state 1, and DrawHeader's test for state 1 takes in all three.
  static constexpr int map[] = {1, 1, 2, 3, 1};
  return map[AState];
}

int cxTabItemThemeState(TcxButtonState AState) {
  // Also serves the small close button and the combo box drop-down button, whose parts number
  // their states in the same way.
  static constexpr int map[] = {1, 1, 2, 3, 4};
  return map[AState];
}

int cxSchedulerNavigatorThemeState(TcxButtonState AState) {
  // No entry gives 1, and the third gives 5, so this table cannot be merged with the plain ones
  // above.
  static constexpr int map[] = {2, 2, 5, 3, 4};
  return map[AState];
}

int cxTrackBarThumbThemeState(TcxButtonState AState) {
  // The thumb's numbers skip from 3 to 5, and the first entry shares its look with the third.
  static constexpr int map[] = {2, 1, 2, 3, 5};
  return map[AState];
}

int cxExplorerBarThemeState(TcxButtonState AState) {
  switch (AState) {
    case cxbsHot: return 2;
    case cxbsPressed: return 3;
    // A disabled button takes the ordinary look, as do the normal and default states.
    default: return 1;
  }
}

// ---------------------------------------------------------------------------
// TcxWinXPLookAndFeelPainter
// ---------------------------------------------------------------------------

IMPLEMENT_CLASS(TcxWinXPLookAndFeelPainter, TcxStandardLookAndFeelPainter, nullptr)

TcxCustomLookAndFeelPainterClass TcxWinXPLookAndFeelPainter::Instance() {
  // Created on the first call and shared from then on; the language makes that creation happen
  // once even with several threads. Callers get a pointer to a static object and must not delete
  // it.
  static const TcxWinXPLookAndFeelPainter painter;
  return &painter;
}

void TcxWinXPLookAndFeelPainter::DrawSchedulerNavigationButtonContent(
    TcxCanvas* ACanvas, const TRect& ARect, const TRect& AArrowRect, bool AIsNextButton,
    TcxButtonState AState) const {
  TdxTheme theme = Theme(totTab);
  // An empty ARect takes the base painter's path even when a theme is present, so no bitmap is
  // made for it here.
  if (!theme || ARect.IsEmpty()) {
    TcxStandardLookAndFeelPainter::DrawSchedulerNavigationButtonContent(ACanvas, ARect, AArrowRect,
                                                                        AIsNextButton, AState);
    return;
  }
  // The tab item is drawn with its open side toward the scheduler content.
  // Only the pixels the DC shows are turned: a button no device shows whole
  // would take a bitmap of its size.
  const TRect shown = cxDrawableRect(ACanvas->Handle(), ARect);
  if (!shown.IsEmpty()) {
    // The two buttons face opposite ways, so they are turned in opposite directions. TurnedPlace
    // must be given the same angle as the bitmap, or the tab would be placed for the other button.
    const TcxRotationAngle turn = AIsNextButton ? raMinus90 : raPlus90;
    TcxBitmap32* bitmap = GrabPixels(ACanvas, shown);
    try {
      ACanvas->RotateBitmap(bitmap, turn);
      // Read after the turn, when width and height have changed places; taken earlier it would
      // clip the tab to the unturned shape.
      const TRect clip = bitmap->ClientRect();
      // The tab is placed at its full size, even where it hangs out of the bitmap, so that its
      // borders fall where they would if the whole button were drawn. The clip keeps the drawing
      // to the pixels that were fetched.
      dxUxDrawThemeBackground(theme, bitmap->Canvas()->Handle(), TABP_TABITEM_,
                              cxTabItemThemeState(AState), TurnedPlace(ARect, shown, turn), &clip);
      // A plain quarter turn is undone only by the opposite one, and it has to be undone before
      // PutPixels copies the pixels to their old place.
      ACanvas->RotateBitmap(bitmap, AIsNextButton ? raPlus90 : raMinus90);
      PutPixels(ACanvas, shown, bitmap);
    } catch (...) {
      // The bitmap is freed here and again after the block; the two paths exclude each other, as
      // this one throws on.
      TObject::Free(bitmap);
      throw;
    }
    TObject::Free(bitmap);
  }
  // Stands outside the visibility test and after the copy: drawn earlier, the arrow would be
  // covered by the pixels put back. Its colour is the push button's text colour for the state, if
  // the theme has one.
  DrawSchedulerNavigationButtonArrow(ACanvas, AArrowRect, AIsNextButton,
                                     ButtonSymbolColor(AState, clDefault));
}

TcxLookAndFeelStyle TcxWinXPLookAndFeelPainter::LookAndFeelStyle() const { return lfsNative; }

// Follows whether themes can be used at the moment of the call, so the answer may change while the
// program runs.
bool TcxWinXPLookAndFeelPainter::NeedRedrawOnResize() const { return dxAreThemesUsable(); }

TColor TcxWinXPLookAndFeelPainter::DefaultSchedulerBorderColor() const {
  COLORREF color;
  TdxTheme theme = Theme(totComboBox);
  // The colour is written only by a successful call, so it must not be read unless both halves of
  // this test hold. The other colour getters follow the same pattern.
  if (theme && SUCCEEDED(dxUxGetThemeColor(theme, 1, 1, TMT_BORDERCOLOR_, color)))
    return TColor(color);
  return TcxStandardLookAndFeelPainter::DefaultSchedulerBorderColor();
}

TColor TcxWinXPLookAndFeelPainter::DefaultSchedulerViewContentColor() const {
  return TColor(0xD5FFFF);
}

void TcxWinXPLookAndFeelPainter::DrawArrow(TcxCanvas* ACanvas, const TRect& R,
                                           TcxArrowDirection AArrowDirection,
                                           TColor AColor) const {
  // Calls the Custom painter by name, which passes over the Standard painter in between; the theme
  // plays no part in an arrow of a given colour.
  TcxCustomLookAndFeelPainter::DrawArrow(ACanvas, R, AArrowDirection, AColor);
}

void TcxWinXPLookAndFeelPainter::DrawArrow(TcxCanvas* ACanvas, const TRect& R,
                                           TcxButtonState AState,
                                           TcxArrowDirection AArrowDirection,
                                           bool ADrawBorder) const {
  if (R.IsEmpty()) return;
  // The themed arrow part is a whole button, face and border included, so ADrawBorder has an
  // effect only in the fallback.
  if (TdxTheme theme = Theme(totScrollBar))
    DrawPart(ACanvas, theme, SBP_ARROWBTN_, cxScrollArrowThemeState(AState, AArrowDirection), R);
  else
    TcxStandardLookAndFeelPainter::DrawArrow(ACanvas, R, AState, AArrowDirection, ADrawBorder);
}

void TcxWinXPLookAndFeelPainter::DrawArrowBorder(TcxCanvas* ACanvas, const TRect& R,
                                                 TcxButtonState AState) const {
  if (TdxTheme theme = Theme(totButton))
    DrawPart(ACanvas, theme, BP_PUSHBUTTON_, cxPushButtonThemeState(AState), R);
  else
    TcxStandardLookAndFeelPainter::DrawArrowBorder(ACanvas, R, AState);
}

int TcxWinXPLookAndFeelPainter::BorderSize() const {
  // The 1 matches the ring of one pixel that DrawBorder leaves visible under the same theme;
  // change them together.
  return Theme(totListView) ? 1 : TcxStandardLookAndFeelPainter::BorderSize();
}

void TcxWinXPLookAndFeelPainter::DrawBorder(TcxCanvas* ACanvas, const TRect& R) const {
  TdxTheme theme = Theme(totListView);
  if (!theme) {
    TcxStandardLookAndFeelPainter::DrawBorder(ACanvas, R);
    return;
  }
  if (R.IsEmpty()) return;
  HDC dc = ACanvas->Handle();
  // The clip is narrowed twice below. Saving the DC lets the restore at the end bring back the
  // caller's clip in one step.
  const int saved = ::SaveDC(dc);
  // A control one or two pixels thick has no inside: excluding its inverted
  // inside would take out part of the border, and the theme, asked for a
  // border thinner than its own edges, draws beside the control.
  ::IntersectClipRect(dc, R.Left, R.Top, R.Right, R.Bottom);
  // One pixel in from each side, which leaves a ring of one pixel to draw on: for R (0, 0, 10, 10)
  // the inside is (1, 1, 9, 9). At a width of 2 the inside has no width, nothing is excluded, and
  // the whole of R counts as border.
  const TRect inner = cxGrowRect(R, -1, -1, -1, -1);
  if (!inner.IsEmpty()) ::ExcludeClipRect(dc, inner.Left, inner.Top, inner.Right, inner.Bottom);
  // The full list view border is drawn over R, but the clip lets only the outer ring through, so
  // the part's own interior cannot paint over the control's content.
  DrawThemePart(dc, theme, LVP_BORDER_, 0, R);
  ::RestoreDC(dc, saved);
}

void TcxWinXPLookAndFeelPainter::DrawSeparator(TcxCanvas* ACanvas, const TRect& R,
                                               bool AIsVertical) const {
  // The theme names its separators after the toolbar they stand in: the plain one is the upright
  // line of a horizontal bar, and the VERT one is the lying line of a vertical bar. The choice
  // looks crossed but fits AIsVertical, which describes the line.
  if (TdxTheme theme = Theme(totToolBar))
    DrawPart(ACanvas, theme, AIsVertical ? TP_SEPARATOR_ : TP_SEPARATORVERT_, 1, R);
  else
    TcxStandardLookAndFeelPainter::DrawSeparator(ACanvas, R, AIsVertical);
}

TRect TcxWinXPLookAndFeelPainter::AdjustGroupButtonDisplayRect(const TRect& R, int AButtonCount,
                                                               int AButtonIndex) const {
  TRect result =
      TcxStandardLookAndFeelPainter::AdjustGroupButtonDisplayRect(R, AButtonCount, AButtonIndex);
  TdxTheme theme = Theme(totButton);
  // A push button with see-through edges would leave gaps between the buttons of a group, so each
  // one grows by a pixel on every side and overlaps its neighbour. ButtonGroupBorderSizes takes
  // the same pixel off again.
  if (theme && dxUxIsThemeBackgroundPartiallyTransparent(theme, BP_PUSHBUTTON_, 1))
    result = cxGrowRect(result, 1, 1, 1, 1);
  return result;
}

int TcxWinXPLookAndFeelPainter::ButtonBorderSize(TcxButtonState AState) const {
  TRect insets;
  TdxTheme theme = Theme(totButton);
  // Only the left inset is used, as one number for the border. The fallback asks the base for the
  // normal state whatever AState is.
  if (theme && ContentInsets(theme, BP_PUSHBUTTON_, cxPushButtonThemeState(AState), insets))
    return insets.Left;
  return TcxStandardLookAndFeelPainter::ButtonBorderSize(cxbsNormal);
}

TColor TcxWinXPLookAndFeelPainter::ButtonColor(TcxButtonState AState) const {
  COLORREF color;
  TdxTheme theme = Theme(totButton);
  if (theme && SUCCEEDED(dxUxGetThemeColor(theme, BP_PUSHBUTTON_, cxPushButtonThemeState(AState),
                                           TMT_COLOR_, color)))
    return TColor(color);
  return TcxStandardLookAndFeelPainter::ButtonColor(AState);
}

TRect TcxWinXPLookAndFeelPainter::ButtonFocusRect(TcxCanvas* ACanvas, const TRect& R) const {
  TdxTheme theme = Theme(totButton);
  TRect content;
  // Worked out from the real R, unlike the sizes taken from the probe rectangle, and for state 1,
  // so the focus rectangle stays in one place while the button's state changes.
  if (theme && SUCCEEDED(dxUxGetThemeBackgroundContentRect(theme, ACanvas->Handle(),
                                                           BP_PUSHBUTTON_, 1, R, content)))
    return content;
  return TcxStandardLookAndFeelPainter::ButtonFocusRect(ACanvas, R);
}

TRect TcxWinXPLookAndFeelPainter::ButtonGroupBorderSizes(int AButtonCount,
                                                         int AButtonIndex) const {
  TRect insets;
  TdxTheme theme = Theme(totButton);
  if (!theme || !ContentInsets(theme, BP_PUSHBUTTON_, 1, insets))
    return TcxStandardLookAndFeelPainter::ButtonGroupBorderSizes(AButtonCount, AButtonIndex);
  // Pairs with AdjustGroupButtonDisplayRect. A button at left 10 is drawn from 9; with an inset of
  // 3 its border ends at 12, which is 2 from the original edge, hence the inset less 1.
  if (dxUxIsThemeBackgroundPartiallyTransparent(theme, BP_PUSHBUTTON_, 1))
    insets = TRect(insets.Left - 1, insets.Top - 1, insets.Right - 1, insets.Bottom - 1);
  return insets;
}

int TcxWinXPLookAndFeelPainter::ButtonTextOffset() const { return 2; }

int TcxWinXPLookAndFeelPainter::ButtonTextShift() const { return 0; }

TColor TcxWinXPLookAndFeelPainter::ButtonSymbolColor(TcxButtonState AState,
                                                     TColor ADefaultColor) const {
  COLORREF color;
  TdxTheme theme = Theme(totButton);
  // ADefaultColor counts only when the theme gives no text colour; it is handed to the base
  // unchanged.
  if (theme && SUCCEEDED(dxUxGetThemeColor(theme, BP_PUSHBUTTON_, cxPushButtonThemeState(AState),
                                           TMT_TEXTCOLOR_, color)))
    return TColor(color);
  return TcxStandardLookAndFeelPainter::ButtonSymbolColor(AState, ADefaultColor);
}

void TcxWinXPLookAndFeelPainter::DrawButton(TcxCanvas* ACanvas, const TRect& R,
                                            const String& ACaption, TcxButtonState AState,
                                            bool ADrawBorder, TColor AColor, TColor ATextColor,
                                            bool AWordWrap, bool AIsToolButton) const {
  // An element squeezed to nothing shows nothing, as in the base painter.
  if (R.IsEmpty()) return;
  // A tool button uses the toolbar theme. The part number is 1 in both themes, so the calls below
  // need no second choice.
  TdxTheme theme = Theme(AIsToolButton ? totToolBar : totButton);
  if (!theme) {
    TcxStandardLookAndFeelPainter::DrawButton(ACanvas, R, ACaption, AState, ADrawBorder, AColor,
                                              ATextColor, AWordWrap, AIsToolButton);
    return;
  }
  const int state = cxPushButtonThemeState(AState);
  DrawPart(ACanvas, theme, 1, state, R);
  // Leaves before the DC's font and background mode are touched, so there is nothing to restore on
  // this path.
  if (ACaption.empty()) return;
  HDC dc = ACanvas->Handle();
  HGDIOBJ oldFont = SelectObject(dc, ACanvas->Font()->Handle());
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  // The caption is always one centred line here: AWordWrap and ATextColor, like ADrawBorder and
  // AColor, reach only the base painter. The text routine draws with the font selected in the DC,
  // so the selection above has to come first.
  dxUxDrawThemeText(theme, dc, 1, state, ACaption, DT_CENTER | DT_VCENTER | DT_SINGLELINE, 0, R);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
}

void TcxWinXPLookAndFeelPainter::DrawExpandButton(TcxCanvas* ACanvas, const TRect& R,
                                                  bool AExpanded, TColor AColor) const {
  if (R.IsEmpty()) return;
  TdxTheme theme = Theme(totTreeview);
  if (!theme) {
    TcxStandardLookAndFeelPainter::DrawExpandButton(ACanvas, R, AExpanded, AColor);
    return;
  }
  DrawPart(ACanvas, theme, TVP_GLYPH_, AExpanded ? GLPS_OPENED_ : GLPS_CLOSED_, R);
  // Takes the glyph out of the clip once it is drawn, so that a background filled afterwards does
  // not cover it. The clip stays reduced after the return, and a caller who wants to draw there
  // again has to restore it.
  ACanvas->ExcludeClipRect(R);
}

bool TcxWinXPLookAndFeelPainter::DrawExpandButtonFirst() const { return false; }

void TcxWinXPLookAndFeelPainter::DrawGroupExpandButton(TcxCanvas* ACanvas, const TRect& R,
                                                       bool AExpanded,
                                                       TcxButtonState AState) const {
  // The empty rectangle is left to DrawThemePart in the themed branch.
  if (TdxTheme theme = Theme(totExplorerBar))
    DrawPart(ACanvas, theme, AExpanded ? EBP_NORMALGROUPCOLLAPSE_ : EBP_NORMALGROUPEXPAND_,
             cxExplorerBarThemeState(AState), R);
  else
    TcxStandardLookAndFeelPainter::DrawGroupExpandButton(ACanvas, R, AExpanded, AState);
}

void TcxWinXPLookAndFeelPainter::DrawSmallExpandButton(TcxCanvas* ACanvas, const TRect& R,
                                                       bool AExpanded, TColor ABorderColor,
                                                       TColor AColor) const {
  if (R.IsEmpty()) return;
  (void)AColor;
  // The theme has one glyph size, so the small button is the ordinary one. ABorderColor is used
  // only in the fallback, and AColor in neither branch: clDefault is passed in its place.
  if (Theme(totTreeview))
    DrawExpandButton(ACanvas, R, AExpanded, clDefault);
  else
    TcxStandardLookAndFeelPainter::DrawSmallExpandButton(ACanvas, R, AExpanded, ABorderColor,
                                                         clDefault);
}

int TcxWinXPLookAndFeelPainter::ExpandButtonSize() const {
  TSize size;
  TdxTheme theme = Theme(totTreeview);
  // Measures the opened glyph for both states and returns only its width, so the glyph is treated
  // as square.
  if (theme && PartSize(theme, TVP_GLYPH_, GLPS_OPENED_, TS_TRUE, size)) return size.cx;
  return TcxStandardLookAndFeelPainter::ExpandButtonSize();
}

int TcxWinXPLookAndFeelPainter::GroupExpandButtonSize() const {
  TSize size;
  TdxTheme theme = Theme(totExplorerBar);
  // Measures the expand part at state 1. The collapse part is taken to have the same size, as
  // callers cannot say which one they mean.
  if (theme && PartSize(theme, EBP_NORMALGROUPEXPAND_, 1, TS_TRUE, size)) return size.cx;
  return TcxStandardLookAndFeelPainter::GroupExpandButtonSize();
}

bool TcxWinXPLookAndFeelPainter::IsButtonHotTrack() const { return true; }

bool TcxWinXPLookAndFeelPainter::IsPointOverGroupExpandButton(const TRect& R,
                                                              const TPoint& P) const {
  TdxTheme theme = Theme(totExplorerBar);
  if (!theme) return TcxStandardLookAndFeelPainter::IsPointOverGroupExpandButton(R, P);
  HRGN region = nullptr;
  HDC dc = GetDC(nullptr);
  const HRESULT hr =
      dxUxGetThemeBackgroundRegion(theme, dc, EBP_NORMALGROUPEXPAND_, 1, R, region);
  ReleaseDC(nullptr, dc);
  GdiAdopt(region);   // the theme made it for us to delete
  // With a region the point must lie in both the region and R. If the theme fails or gives no
  // region, R alone decides, so the button can still be hit.
  const bool result =
      SUCCEEDED(hr) && region ? PtInRegion(region, P.X, P.Y) && R.Contains(P) : R.Contains(P);
  GdiDeleteObject(region);
  return result;
}

int TcxWinXPLookAndFeelPainter::SmallExpandButtonSize() const {
  // Has to test the same theme as DrawSmallExpandButton, which draws the ordinary button whenever
  // the tree view theme is there.
  if (Theme(totTreeview)) return ExpandButtonSize();
  return TcxStandardLookAndFeelPainter::SmallExpandButtonSize();
}

int TcxWinXPLookAndFeelPainter::CheckBorderSize() const {
  // The themed check box carries its border inside its own image, so there is none to add around
  // it. DrawCheckBorder draws nothing under the same theme for the same reason.
  return Theme(totButton) ? 0 : TcxStandardLookAndFeelPainter::CheckBorderSize();
}

TSize TcxWinXPLookAndFeelPainter::CheckButtonSize() const {
  TSize size;
  TdxTheme theme = Theme(totButton);
  // The checked state is measured and its size used for the unchecked one too, so a box does not
  // change size when it is clicked.
  if (theme && PartSize(theme, BP_CHECKBOX_, CBS_CHECKEDNORMAL_, TS_TRUE, size)) return size;
  return TcxStandardLookAndFeelPainter::CheckButtonSize();
}

void TcxWinXPLookAndFeelPainter::DrawCheck(TcxCanvas* ACanvas, const TRect& R,
                                           TcxButtonState AState, bool AChecked,
                                           TColor AColor) const {
  if (TdxTheme theme = Theme(totButton))
    DrawPart(ACanvas, theme, BP_CHECKBOX_, cxCheckButtonThemeState(AState, AChecked), R);
  else
    TcxStandardLookAndFeelPainter::DrawCheck(ACanvas, R, AState, AChecked, AColor);
}

void TcxWinXPLookAndFeelPainter::DrawCheckBorder(TcxCanvas* ACanvas, const TRect& R,
                                                 TcxButtonState AState) const {
  if (!Theme(totButton)) TcxStandardLookAndFeelPainter::DrawCheckBorder(ACanvas, R, AState);
}

// Without the button theme the Standard radio glyph is drawn rather than
// nothing, so that radio buttons never vanish.
void TcxWinXPLookAndFeelPainter::DrawRadioButton(TcxCanvas* ACanvas, int X, int Y,
                                                 TcxButtonState AButtonState, bool AChecked,
                                                 bool AFocused, TColor ABrushColor,
                                                 bool AIsDesigning) const {
  TdxTheme theme = Theme(totButton);
  if (!theme) {
    TcxStandardLookAndFeelPainter::DrawRadioButton(ACanvas, X, Y, AButtonState, AChecked,
                                                   AFocused, ABrushColor, AIsDesigning);
    return;
  }
  // X and Y are the top left corner; the size comes from the theme, so the part is drawn
  // unstretched. The focus, brush colour and design-time arguments matter only in the fallback.
  const TSize size = RadioButtonSize();
  DrawPart(ACanvas, theme, BP_RADIOBUTTON_, cxCheckButtonThemeState(AButtonState, AChecked),
           TRect(X, Y, X + size.cx, Y + size.cy));
}

TSize TcxWinXPLookAndFeelPainter::RadioButtonSize() const {
  TSize size;
  TdxTheme theme = Theme(totButton);
  // Measures state 1 and uses the result for all states, which keeps the glyph's place fixed as
  // the state changes.
  if (theme && PartSize(theme, BP_RADIOBUTTON_, 1, TS_TRUE, size)) return size;
  return TcxStandardLookAndFeelPainter::RadioButtonSize();
}

void TcxWinXPLookAndFeelPainter::DrawHeader(
    TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextAreaBounds,
    TcxNeighbors ANeighbors, TcxBorders ABorders, TcxButtonState AState,
    TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert, bool AMultiLine,
    bool AShowEndEllipsis, const String& AText, TFont* AFont, TColor ATextColor, TColor ABkColor,
    const TcxDrawBackgroundEvent& AOnDrawBackground, bool AIsLast, bool AIsGroup) const {
  if (ABounds.IsEmpty()) return;
  TdxTheme theme = Theme(totHeader);
  if (!theme) {
    TcxStandardLookAndFeelPainter::DrawHeader(ACanvas, ABounds, ATextAreaBounds, ANeighbors,
                                              ABorders, AState, AAlignmentHorz, AAlignmentVert,
                                              AMultiLine, AShowEndEllipsis, AText, AFont,
                                              ATextColor, ABkColor, AOnDrawBackground, AIsLast,
                                              AIsGroup);
    return;
  }
  const int state = cxHeaderItemThemeState(AState);
  int part = HP_HEADERITEM_;
  // The right-end part replaces the plain one only for the last header at theme state 1 and only
  // under the blue and olive schemes. A hot or pressed last header keeps the ordinary part, whose
  // states those numbers belong to.
  if (AIsLast && state == 1) {
    const int scheme = dxCurrentOffice11Scheme();
    if (scheme == dxOffice11SchemeBlue || scheme == dxOffice11SchemeOlive)
      part = HP_HEADERITEMRIGHT_;
  }
  DrawPart(ACanvas, theme, part, state, ABounds);
  TRect textRect = ATextAreaBounds;
  // Moves the text one pixel right and down with the pressed look. The header's own rectangle
  // stays where it is.
  if (AState == cxbsPressed) textRect = cxShiftRect(textRect, 1, 1);
  DrawThemedText(ACanvas, theme, part, state, textRect, AText, AFont, ATextColor, AAlignmentHorz,
                 AAlignmentVert, AMultiLine, AShowEndEllipsis, false);
}

// Nothing to add: DrawHeader has already drawn the pressed look through theme state 3.
void TcxWinXPLookAndFeelPainter::DrawHeaderPressed(TcxCanvas*, const TRect&) const {}

void TcxWinXPLookAndFeelPainter::DrawHeaderControlSection(
    TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextAreaBounds,
    TcxNeighbors ANeighbors, TcxBorders ABorders, TcxButtonState AState,
    TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert, bool AMultiLine,
    bool AShowEndEllipsis, const String& AText, TFont* AFont, TColor ATextColor,
    TColor ABkColor) const {
  // The face colour goes down first so that see-through places in the header part show it and not
  // old pixels. The header is then drawn with an empty background event, as neither last nor
  // group.
  ACanvas->FillRect(ABounds, clBtnFace);
  DrawHeader(ACanvas, ABounds, ATextAreaBounds, ANeighbors, ABorders, AState, AAlignmentHorz,
             AAlignmentVert, AMultiLine, AShowEndEllipsis, AText, AFont, ATextColor, ABkColor,
             TcxDrawBackgroundEvent(), false, false);
}

void TcxWinXPLookAndFeelPainter::DrawSortingMark(TcxCanvas* ACanvas, const TRect& R,
                                                 bool AAscendingSorting) const {
  // The mark comes from the UltraFlat painter with or without a theme. SortingMarkSize asks the
  // same painter, so both must change together or the mark no longer fits its space.
  TcxUltraFlatLookAndFeelPainter::Instance()->DrawSortingMark(ACanvas, R, AAscendingSorting);
}

int TcxWinXPLookAndFeelPainter::HeaderBorderSize() const {
  TRect insets;
  TdxTheme theme = Theme(totHeader);
  // The average of the left and top insets in whole numbers, never below 1: insets 3 and 4 give 3,
  // and 0 and 1 give 0, raised to 1.
  if (theme && ContentInsets(theme, HP_HEADERITEM_, 1, insets))
    return std::max(1, (insets.Left + insets.Top) / 2);
  return TcxStandardLookAndFeelPainter::HeaderBorderSize();
}

int TcxWinXPLookAndFeelPainter::HeaderControlSectionBorderSize(TcxButtonState) const {
  return HeaderBorderSize();
}

TRect TcxWinXPLookAndFeelPainter::HeaderControlSectionContentBounds(const TRect& ABounds,
                                                                   TcxButtonState AState) const {
  if (!Theme(totHeader))
    return TcxStandardLookAndFeelPainter::HeaderControlSectionContentBounds(ABounds, AState);
  TRect result = ABounds;
  const int border = HeaderBorderSize();
  // The same border comes off all four sides, so the bounds should be wider and higher than twice
  // the border to leave room for content.
  result = cxGrowRect(result, -border, -border, -border, -border);
  return result;
}

bool TcxWinXPLookAndFeelPainter::IsHeaderHotTrack() const { return true; }

TPoint TcxWinXPLookAndFeelPainter::SortingMarkSize() const {
  return TcxUltraFlatLookAndFeelPainter::Instance()->SortingMarkSize();
}

int TcxWinXPLookAndFeelPainter::FooterBorderSize() const { return 1; }

int TcxWinXPLookAndFeelPainter::FooterCellBorderSize() const {
  TRect insets;
  TdxTheme theme = Theme(totTrackBar);
  // Footer cells are drawn with the track bar's track part, so their border is measured from that
  // part and not from the header.
  if (theme && ContentInsets(theme, TKP_TRACK_, 1, insets)) return insets.Left;
  return TcxStandardLookAndFeelPainter::FooterCellBorderSize();
}

int TcxWinXPLookAndFeelPainter::FooterCellOffset() const { return 1; }

bool TcxWinXPLookAndFeelPainter::FooterDrawCellsFirst() const { return false; }

void TcxWinXPLookAndFeelPainter::DrawFooterCell(
    TcxCanvas* ACanvas, const TRect& ABounds, TAlignment AAlignmentHorz,
    TcxAlignmentVert AAlignmentVert, bool AMultiLine, const String& AText, TFont* AFont,
    TColor ATextColor, TColor ABkColor, const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  // The theme draws a part and its text around a rectangle without an inside.
  if (ABounds.IsEmpty()) return;
  TdxTheme theme = Theme(totTrackBar);
  if (!theme) {
    TcxStandardLookAndFeelPainter::DrawFooterCell(ACanvas, ABounds, AAlignmentHorz,
                                                  AAlignmentVert, AMultiLine, AText, AFont,
                                                  ATextColor, ABkColor, AOnDrawBackground);
    return;
  }
  DrawPart(ACanvas, theme, TKP_TRACK_, 1, ABounds);
  // Prefix handling is off, so an ampersand in a footer value is shown as it stands. The text area
  // follows from the cell's border size, and so from the same track part as the background.
  DrawThemedText(ACanvas, theme, TKP_TRACK_, 1, FooterCellTextAreaBounds(ABounds), AText, AFont,
                 ATextColor, AAlignmentHorz, AAlignmentVert, AMultiLine, false, false);
}

void TcxWinXPLookAndFeelPainter::DrawFooterBorder(TcxCanvas* ACanvas, const TRect& R) const {
  if (R.IsEmpty()) return;
  // Draws only a thin raised edge on all four sides and leaves the inside alone. The null last
  // argument means the remaining inner rectangle is not asked for; FooterBorderSize states the
  // border as 1.
  if (TdxTheme theme = Theme(totEdit))
    dxUxDrawThemeEdge(theme, ACanvas->Handle(), 0, 0, R, BDR_RAISEDINNER, BF_RECT, nullptr);
  else
    TcxStandardLookAndFeelPainter::DrawFooterBorder(ACanvas, R);
}

void TcxWinXPLookAndFeelPainter::DrawFilterCloseButton(TcxCanvas* ACanvas, const TRect& R,
                                                       TcxButtonState AState) const {
  if (R.IsEmpty()) return;
  if (TdxTheme theme = Theme(totWindow))
    DrawPart(ACanvas, theme, WP_SMALLCLOSEBUTTON_, cxTabItemThemeState(AState), R);
  else
    TcxStandardLookAndFeelPainter::DrawFilterCloseButton(ACanvas, R, AState);
}

void TcxWinXPLookAndFeelPainter::DrawFilterDropDownButton(TcxCanvas* ACanvas, const TRect& R,
                                                          TcxButtonState AState,
                                                          bool AIsFilterActive) const {
  if (R.IsEmpty()) return;
  if (TdxTheme theme = Theme(totComboBox))
    DrawPart(ACanvas, theme, CP_DROPDOWNBUTTON_, cxTabItemThemeState(AState), R);
  else
    TcxStandardLookAndFeelPainter::DrawFilterDropDownButton(ACanvas, R, AState, AIsFilterActive);
}

TPoint TcxWinXPLookAndFeelPainter::FilterActivateButtonSize() const {
  TSize size;
  TdxTheme theme = Theme(totButton);
  // The same part and state as CheckButtonSize, since this button is a check box; only the return
  // type differs.
  if (theme && PartSize(theme, BP_CHECKBOX_, CBS_CHECKEDNORMAL_, TS_TRUE, size))
    return TPoint(size.cx, size.cy);
  return TcxStandardLookAndFeelPainter::FilterActivateButtonSize();
}

TPoint TcxWinXPLookAndFeelPainter::FilterCloseButtonSize() const {
  TSize size;
  TdxTheme theme = Theme(totWindow);
  // Adds 4 to the theme's width and height: a part of 13 by 13 is reported as 17 by 17. The
  // fallback size is passed on without the addition.
  if (theme && PartSize(theme, WP_SMALLCLOSEBUTTON_, 1, TS_TRUE, size))
    return TPoint(size.cx + 4, size.cy + 4);
  return TcxStandardLookAndFeelPainter::FilterCloseButtonSize();
}

void TcxWinXPLookAndFeelPainter::DrawTab(TcxCanvas* ACanvas, const TRect& R,
                                         TcxBorders ABorders, const String& AText,
                                         TcxButtonState AState, bool AVertical, TFont* AFont,
                                         TColor ATextColor, TColor ABkColor,
                                         bool AShowPrefix) const {
  TdxTheme theme = Theme(totTab);
  // The text is centred on the tab: an inverted one would still show it, over
  // whatever lies around.
  if (theme && R.IsEmpty()) return;
  if (!theme) {
    TcxStandardLookAndFeelPainter::DrawTab(ACanvas, R, ABorders, AText, AState, AVertical, AFont,
                                           ATextColor, ABkColor, AShowPrefix);
    return;
  }
  // The tab's rounded edge is pushed out of the clip where it meets a
  // neighbour, so adjacent tabs join without a gap.
  TRect tab = R;
  // Two rectangles from here on: tab is where the part is drawn, clip is what may be seen of it.
  // For R (0, 0, 80, 20) with no left border and not pressed, tab becomes (-2, 0, 80, 20) and clip
  // (0, 0, 80, 19).
  TRect clip = R;
  if (AVertical) {
    if (!ABorders.Contains(bTop)) tab.Top -= 2;
    if (!ABorders.Contains(bBottom)) tab.Bottom += 2;
    // The pressed tab reaches one pixel over the edge of the pane and hides the line beneath it,
    // which joins the two. Other tabs give up their last pixel column, so that line stays visible
    // under them.
    if (AState == cxbsPressed) {
      tab.Right += 1;
      clip.Right += 1;
    } else {
      clip.Right -= 1;
    }
  } else {
    if (!ABorders.Contains(bLeft)) tab.Left -= 2;
    if (!ABorders.Contains(bRight)) tab.Right += 2;
    // The same rule turned for horizontal tabs: with R's bottom at 20, a pressed tab and its clip
    // end at 21, any other tab's clip at 19.
    if (AState == cxbsPressed) {
      tab.Bottom += 1;
      clip.Bottom += 1;
    } else {
      clip.Bottom -= 1;
    }
  }
  const int state = cxTabItemThemeState(AState);
  if (!AVertical) {
    // The clip must be passed: without it DrawThemePart would clip to the tab itself, and the
    // edges pushed outwards would show over the neighbours.
    DrawPart(ACanvas, theme, TABP_TABITEM_, state, tab, &clip);
  } else if (const TRect shown = cxDrawableRect(ACanvas->Handle(), clip); !shown.IsEmpty()) {
    // Vertical tabs are the horizontal item turned on its side.
    // Turning by 90 degrees with the vertical flip exchanges x and y, so the
    // same turn maps the pixels under the tab in and the drawn tab back out.
    // Only the pixels the DC shows are turned: a tab no device shows whole
    // would take a bitmap of its size.
    TcxBitmap32* bitmap = GrabPixels(ACanvas, shown);
    try {
      // With the flip, x and y simply change places, and doing that twice restores the picture.
      // This is why the call after the drawing is the same one and not the opposite turn, as it is
      // for the scheduler's navigation buttons.
      ACanvas->RotateBitmap(bitmap, raPlus90, true);
      // Left and top change places, measured from the shown pixels: tab (0, -2, 21, 80) with shown
      // (0, 0, 21, 80) becomes (-2, 0, 80, 21). The subtraction is in 64 bits because tab may lie
      // far outside what is shown.
      const TRect rotated(ClampToInt(static_cast<long long>(tab.Top) - shown.Top),
                          ClampToInt(static_cast<long long>(tab.Left) - shown.Left),
                          ClampToInt(static_cast<long long>(tab.Bottom) - shown.Top),
                          ClampToInt(static_cast<long long>(tab.Right) - shown.Left));
      // Taken after the turn, so it has the turned width and height.
      const TRect rotatedClip = bitmap->ClientRect();
      dxUxDrawThemeBackground(theme, bitmap->Canvas()->Handle(), TABP_TABITEM_, state,
                              rotated, &rotatedClip);
      ACanvas->RotateBitmap(bitmap, raPlus90, true);
      PutPixels(ACanvas, shown, bitmap);
    } catch (...) {
      TObject::Free(bitmap);
      throw;
    }
    TObject::Free(bitmap);
  }
  TRect textRect = tab;
  // Takes back the pixel added above and one more: a bottom of 20 became 21 and is now 19, so the
  // text of a pressed tab sits slightly away from the pane.
  if (AState == cxbsPressed) {
    if (AVertical)
      textRect.Right -= 2;
    else
      textRect.Bottom -= 2;
  }
  // Drawn straight onto the canvas after the bitmap has been put back, so the text of a vertical
  // tab is not turned and the copy cannot cover it.
  DrawThemedText(ACanvas, theme, TABP_TABITEM_, state, textRect, AText, AFont, ATextColor,
                 taCenter, vaCenter, false, false, AShowPrefix);
}

void TcxWinXPLookAndFeelPainter::DrawTabBorder(TcxCanvas* ACanvas, const TRect& R,
                                               TcxBorder ABorder, TcxBorders ABorders,
                                               bool AVertical) const {
  // The themed tab image already has its edges, so a border is drawn only in the fallback.
  if (!Theme(totTab))
    TcxStandardLookAndFeelPainter::DrawTabBorder(ACanvas, R, ABorder, ABorders, AVertical);
}

void TcxWinXPLookAndFeelPainter::DrawTabsRoot(TcxCanvas* ACanvas, const TRect& R,
                                              TcxBorders ABorders, bool AVertical) const {
  TdxTheme theme = Theme(totTab);
  if (!theme) {
    TcxStandardLookAndFeelPainter::DrawTabsRoot(ACanvas, R, ABorders, AVertical);
    return;
  }
  // Zeros stand in if the theme cannot give the pane's insets; the result of the next call is
  // ignored on purpose, and the corrections below then come to nothing.
  TRect insets(0, 0, 0, 0);
  ContentInsets(theme, TABP_PANE_, 0, insets);
  TRect pane = R;
  // Only the pane's edge next to the tabs should be seen. The pane is made 10 pixels deeper than R
  // so that its far edge falls outside the clip, which stays at R.
  if (AVertical) {
    pane.Right += 10;
    // Makes up for a pane whose two side insets differ: with 2 at the top and 4 at the bottom it
    // grows by 2, and the surplus is cut off by the clip.
    pane.Bottom += insets.Bottom - insets.Top;
  } else {
    pane.Bottom += 10;
    pane.Right += insets.Right - insets.Left;
  }
  DrawPart(ACanvas, theme, TABP_PANE_, 0, pane, &R);
}

bool TcxWinXPLookAndFeelPainter::IsDrawTabImplemented(bool AVertical) const {
  return Theme(totTab) ? true : TcxStandardLookAndFeelPainter::IsDrawTabImplemented(AVertical);
}

bool TcxWinXPLookAndFeelPainter::IsTabHotTrack(bool AVertical) const {
  return Theme(totTab) ? true : TcxStandardLookAndFeelPainter::IsTabHotTrack(AVertical);
}

int TcxWinXPLookAndFeelPainter::TabBorderSize(bool) const { return 1; }

void TcxWinXPLookAndFeelPainter::DrawIndicatorItem(
    TcxCanvas* ACanvas, const TRect& R, TcxIndicatorKind AKind, TColor AColor,
    const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  // The indicator column is drawn by the Flat painter whether or not a theme is present.
  TcxFlatLookAndFeelPainter::Instance()->DrawIndicatorItem(ACanvas, R, AKind, AColor,
                                                           AOnDrawBackground);
}

int TcxWinXPLookAndFeelPainter::ScrollBarMinimalThumbSize(bool AVertical) const {
  TdxTheme theme = Theme(totScrollBar);
  if (!theme) return TcxStandardLookAndFeelPainter::ScrollBarMinimalThumbSize(AVertical);
  const int part = AVertical ? SBP_GRIPPERHORZ_ : SBP_GRIPPERVERT_;
  TSize minSize, trueSize;
  // Without a minimum from the theme, 8 is the answer, the same floor that the last line applies.
  if (!PartSize(theme, part, 1, TS_MIN, minSize)) return 8;
  const int m = AVertical ? minSize.cy : minSize.cx;
  int result = m;
  // Leaves 4 pixels beyond the gripper's true size: a minimum of 5 and a true size of 7 give 11.
  // With 3 and 2 the result is 6, which the floor raises to 8.
  if (PartSize(theme, part, 1, TS_TRUE, trueSize))
    result = std::max(m, (AVertical ? trueSize.cy : trueSize.cx) + 4);
  return std::max(result, 8);
}

void TcxWinXPLookAndFeelPainter::DrawScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal,
                                                   const TRect& R, TcxScrollBarPart APart,
                                                   TcxButtonState AState) const {
  if (R.IsEmpty()) return;
  TdxTheme theme = Theme(totScrollBar);
  if (theme) {
    const int state = cxScrollThumbThemeState(AState);
    switch (APart) {
      case sbpLineUp:
      case sbpLineDown: {
        const bool up = APart == sbpLineUp;
        // Goes through the state overload of DrawArrow, which looks up the theme for itself. The
        // direction comes from both the bar's orientation and the end of the bar.
        DrawArrow(ACanvas, R, AState,
                  AHorizontal ? (up ? adLeft : adRight) : (up ? adUp : adDown), true);
        return;
      }
      case sbpThumbnail:
        // The thumb goes first and the gripper over it; in the other order the thumb would cover
        // the gripper. The gripper is drawn with state 0 whatever the thumb's state is.
        DrawPart(ACanvas, theme, AHorizontal ? SBP_THUMBBTNHORZ_ : SBP_THUMBBTNVERT_, state, R);
        DrawPart(ACanvas, theme, AHorizontal ? SBP_GRIPPERHORZ_ : SBP_GRIPPERVERT_, 0, R);
        return;
      case sbpPageUp:
        DrawPart(ACanvas, theme, AHorizontal ? SBP_LOWERTRACKHORZ_ : SBP_LOWERTRACKVERT_, state,
                 R);
        return;
      case sbpPageDown:
        DrawPart(ACanvas, theme, AHorizontal ? SBP_UPPERTRACKHORZ_ : SBP_UPPERTRACKVERT_, state,
                 R);
        return;
      default:
        // A part with no themed counterpart here leaves the switch and is drawn by the base
        // painter below, as is everything when there is no theme.
        break;
    }
  }
  TcxStandardLookAndFeelPainter::DrawScrollBarPart(ACanvas, AHorizontal, R, APart, AState);
}

void TcxWinXPLookAndFeelPainter::DrawSizeGrip(TcxCanvas* ACanvas, const TRect& ARect,
                                              TColor ABackgroundColor) const {
  if (ARect.IsEmpty()) return;
  TdxTheme theme = Theme(totScrollBar);
  if (!theme) {
    TcxStandardLookAndFeelPainter::DrawSizeGrip(ACanvas, ARect, ABackgroundColor);
    return;
  }
  // The size box image does not fill its rectangle, so the background has to be laid down first.
  ACanvas->FillRect(ARect, ABackgroundColor);
  DrawPart(ACanvas, theme, SBP_SIZEBOX_, 1, ARect);
}

void TcxWinXPLookAndFeelPainter::DrawMonthHeader(
    TcxCanvas* ACanvas, const TRect& ABounds, const String& AText, TcxNeighbors ANeighbors,
    const TcxViewParams& AViewParams, TcxHeaderArrows AArrows, int ASideWidth,
    const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  // A month without a right neighbour counts as the last header, which lets DrawHeader pick the
  // right-end part. The state is always normal, and the whole header serves as the text area.
  DrawHeader(ACanvas, ABounds, ABounds, ANeighbors, cxBordersAll, cxbsNormal, taCenter, vaCenter,
             false, false, AText, AViewParams.Font, AViewParams.TextColor, AViewParams.Color,
             AOnDrawBackground, !ANeighbors.Contains(nRight), false);
  // After the header, since the header's background would paint over the arrows.
  DrawMonthHeaderArrows(ACanvas, ABounds, clWindowText, ASideWidth, AArrows);
}

void TcxWinXPLookAndFeelPainter::DrawSchedulerEventProgress(TcxCanvas* ACanvas,
                                                            const TRect& ABounds,
                                                            const TRect& AProgress,
                                                            const TcxViewParams& AViewParams,
                                                            bool ATransparent) const {
  TdxTheme theme = Theme(totProgress);
  if (!theme) {
    TcxStandardLookAndFeelPainter::DrawSchedulerEventProgress(ACanvas, ABounds, AProgress,
                                                              AViewParams, ATransparent);
    return;
  }
  // The bar covers the whole bounds and the chunk goes on top, so the order matters. An empty
  // AProgress draws the bar alone.
  DrawPart(ACanvas, theme, PP_BAR_, 0, ABounds);
  DrawPart(ACanvas, theme, PP_CHUNK_, 0, AProgress);
}

void TcxWinXPLookAndFeelPainter::DrawSchedulerNavigatorButton(TcxCanvas* ACanvas,
                                                              const TRect& R,
                                                              TcxButtonState AState) const {
  if (TdxTheme theme = Theme(totToolBar))
    DrawPart(ACanvas, theme, TP_BUTTON_, cxSchedulerNavigatorThemeState(AState), R);
  else
    TcxStandardLookAndFeelPainter::DrawSchedulerNavigatorButton(ACanvas, R, AState);
}

void TcxWinXPLookAndFeelPainter::DrawSchedulerSplitterBorder(TcxCanvas* ACanvas, const TRect& R,
                                                             const TcxViewParams& AViewParams,
                                                             bool AIsHorizontal) const {
  if (R.IsEmpty()) return;
  TdxTheme combo = Theme(totComboBox);
  // The combo box theme supplies the border colour; the list view theme is only checked for, and
  // nothing is drawn from it. Both must be there for the themed splitter.
  if (!combo || !Theme(totListView)) {
    TcxStandardLookAndFeelPainter::DrawSchedulerSplitterBorder(ACanvas, R, AViewParams,
                                                               AIsHorizontal);
    return;
  }
  COLORREF color;
  const TColor border = SUCCEEDED(dxUxGetThemeColor(combo, 1, 1, TMT_BORDERCOLOR_, color))
                            ? TColor(color)
                            : TcxStandardLookAndFeelPainter::DefaultSchedulerBorderColor();
  TRect r = R;
  if (AIsHorizontal) {
    // Grows by a pixel along the splitter, so its ends run over the neighbouring edges, and
    // shrinks by a pixel across it, to leave room for the lines. R (0, 0, 100, 5) gives (-1, 1,
    // 101, 4), with border lines in rows 0 and 4.
    r = cxGrowRect(r, 1, -1, 1, -1);
    ACanvas->FillRect(TRect(r.Left, R.Top, r.Right, R.Top + 1), border);
    ACanvas->FillRect(TRect(r.Left, R.Bottom - 1, r.Right, R.Bottom), border);
  } else {
    r = cxGrowRect(r, -1, 1, -1, 1);
    ACanvas->FillRect(TRect(R.Left, r.Top, R.Left + 1, r.Bottom), border);
    ACanvas->FillRect(TRect(R.Right - 1, r.Top, R.Right, r.Bottom), border);
  }
  // Fills only what lies between the two lines, because r has already been shrunk on those sides.
  ACanvas->FillRect(r, AViewParams);
}

TRect TcxWinXPLookAndFeelPainter::SchedulerEventProgressOffsets() const {
  return TRect(3, 3, 3, 3);
}

// Without the header theme the base's header is drawn (R keeps its size as
// the themed one does).
void TcxWinXPLookAndFeelPainter::DrawDateNavigatorDateHeader(TcxCanvas* ACanvas, TRect& R) const {
  if (TdxTheme theme = Theme(totHeader)) {
    DrawPart(ACanvas, theme, HP_HEADERITEMLEFT_, 1, R);
  } else {
    TRect r = R;
    TcxStandardLookAndFeelPainter::DrawDateNavigatorDateHeader(ACanvas, r);
  }
}

void TcxWinXPLookAndFeelPainter::DrawGroupBoxFrame(TcxCanvas* ACanvas, const TRect& R,
                                                   bool AEnabled,
                                                   TcxGroupBoxCaptionPosition ACaptionPosition,
                                                   TcxBorders ABorders) const {
  // The frame is drawn whole: the caption's position and the set of borders are used only by the
  // base painter. GroupBoxTextColor uses the same state numbers, 1 for enabled and 2 for disabled.
  if (TdxTheme theme = Theme(totButton))
    DrawPart(ACanvas, theme, BP_GROUPBOX_, AEnabled ? 1 : 2, R);
  else
    TcxStandardLookAndFeelPainter::DrawGroupBoxFrame(ACanvas, R, AEnabled, ACaptionPosition,
                                                     ABorders);
}

TColor TcxWinXPLookAndFeelPainter::GroupBoxTextColor(
    bool AEnabled, TcxGroupBoxCaptionPosition ACaptionPosition) const {
  COLORREF color;
  TdxTheme theme = Theme(totButton);
  if (theme &&
      SUCCEEDED(dxUxGetThemeColor(theme, BP_GROUPBOX_, AEnabled ? 1 : 2, TMT_TEXTCOLOR_, color)))
    return TColor(color);
  return TcxStandardLookAndFeelPainter::GroupBoxTextColor(AEnabled, ACaptionPosition);
}

void TcxWinXPLookAndFeelPainter::DrawPanelBackground(TcxCanvas* ACanvas, TWinControl* AControl,
                                                     const TRect& ABounds, TColor AColorFrom,
                                                     TColor) const {
  // clDefault stands for a see-through panel: what the parent controls show beneath is painted in
  // its place. Without a control there is no parent to ask, and the canvas is left as it is. The
  // second colour is ignored, so there is no gradient.
  if (AColorFrom == clDefault) {
    if (AControl) cxPaintParentControlsUnder(AControl, ACanvas, ABounds);
  } else {
    ACanvas->FillRect(ABounds, AColorFrom);
  }
}

void TcxWinXPLookAndFeelPainter::CorrectThumbRect(TcxCanvas* ACanvas, TRect& ARect,
                                                  bool AHorizontal,
                                                  TcxTrackBarTicksAlign ATicks) const {
  TdxTheme theme = Theme(totTrackBar);
  TSize size;
  // Asks for the size the theme would really draw inside ARect (TS_DRAW), using the canvas's own
  // DC. ARect is both input and output, and is passed on unchanged to the base if this fails.
  if (!theme || FAILED(dxUxGetThemePartSizeIn(theme, ACanvas->Handle(),
                                              TrackBarThumbPart(AHorizontal, ATicks), 1, ARect,
                                              TS_DRAW, size))) {
    TcxStandardLookAndFeelPainter::CorrectThumbRect(ACanvas, ARect, AHorizontal, ATicks);
    return;
  }
  // Centres the thumb in the old rectangle: an 11 by 21 thumb in (0, 0, 21, 30) gives (5, 4, 16,
  // 25). A thumb larger than the rectangle gets a negative offset and hangs over both sides.
  const int left = ARect.Left + (ARect.Width() - size.cx) / 2;
  const int top = ARect.Top + (ARect.Height() - size.cy) / 2;
  ARect = TRect(left, top, left + size.cx, top + size.cy);
}

void TcxWinXPLookAndFeelPainter::DrawTrackBarTrack(TcxCanvas* ACanvas, const TRect& ARect,
                                                   const TRect& ASelection, bool AShowSelection,
                                                   bool AEnabled, bool AHorizontal,
                                                   TColor ATrackColor) const {
  // The themed track has one look: the selection, the enabled flag and the colour reach only the
  // fallback.
  if (TdxTheme theme = Theme(totTrackBar))
    DrawPart(ACanvas, theme, AHorizontal ? TKP_TRACK_ : TKP_TRACKVERT_, 1, ARect);
  else
    TcxStandardLookAndFeelPainter::DrawTrackBarTrack(ACanvas, ARect, ASelection, AShowSelection,
                                                     AEnabled, AHorizontal, ATrackColor);
}

void TcxWinXPLookAndFeelPainter::DrawTrackBarThumb(TcxCanvas* ACanvas, const TRect& ARect,
                                                   TcxButtonState AState, bool AHorizontal,
                                                   TcxTrackBarTicksAlign ATicks,
                                                   TColor AThumbColor) const {
  if (ARect.IsEmpty()) return;
  if (TdxTheme theme = Theme(totTrackBar))
    DrawPart(ACanvas, theme, TrackBarThumbPart(AHorizontal, ATicks),
             cxTrackBarThumbThemeState(AState), ARect);
  else
    TcxStandardLookAndFeelPainter::DrawTrackBarThumb(ACanvas, ARect, AState, AHorizontal, ATicks,
                                                     AThumbColor);
}

// Draws nothing, with or without a theme, and does not pass the call on to the base painter.
void TcxWinXPLookAndFeelPainter::DrawSplitter(TcxCanvas*, const TRect&, bool, bool, bool) const {}

void TcxWinXPLookAndFeelPainter::DrawThemedText(TcxCanvas* ACanvas, TdxTheme ATheme,
                                                int APartId, int AStateId, const TRect& ARect,
                                                const String& AText, TFont* AFont,
                                                TColor ATextColor, TAlignment AAlignmentHorz,
                                                TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                                                bool AShowEndEllipsis, bool AShowPrefix) const {
  if (AText.empty()) return;
  // The font and the colour set on the next line stay on the canvas after the return; only the
  // DC's own settings are restored at the end. With no font given, the canvas's current one is
  // used.
  if (AFont) ACanvas->SetFont(AFont);
  ACanvas->Font()->SetColor(ATextColor);
  TRect r = ARect;
  // The vertical alignment flags of the Windows text routines work only for a single line, so for
  // wrapped text the copy of the rectangle is moved instead, before drawing.
  if (AMultiLine)
    ACanvas->AlignMultiLineTextRectVertically(r, AText, AAlignmentVert, true, AShowPrefix, true,
                                              false, AShowEndEllipsis);
  // This flag lays text out as a multi-line edit control does and leaves out a last line that
  // would be only partly visible.
  DWORD flags = DT_EDITCONTROL;
  switch (AAlignmentHorz) {
    case taRightJustify: flags |= DT_RIGHT; break;
    case taCenter: flags |= DT_CENTER; break;
    default: flags |= DT_LEFT; break;
  }
  switch (AAlignmentVert) {
    case vaBottom: flags |= DT_BOTTOM; break;
    case vaCenter: flags |= DT_VCENTER; break;
    default: flags |= DT_TOP; break;
  }
  // Exactly one of the two is set: wrapping at words, or a single line, which the centre and
  // bottom flags above depend on.
  flags |= AMultiLine ? DT_WORDBREAK : DT_SINGLELINE;
  if (AShowEndEllipsis) flags |= DT_END_ELLIPSIS;
  // Without this flag an ampersand would vanish and underline the character after it.
  if (!AShowPrefix) flags |= DT_NOPREFIX;
  // The canvas selects its font lazily; the theme's text routine needs it now.
  HDC dc = ACanvas->Handle();
  HGDIOBJ oldFont = SelectObject(dc, ACanvas->Font()->Handle());
  // ColorToRGB turns a symbolic colour, such as a system colour, into the plain value that the DC
  // expects.
  const COLORREF oldColor = SetTextColor(dc, ColorToRGB(ATextColor));
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  dxUxDrawThemeText(ATheme, dc, APartId, AStateId, AText, flags, 0, r);
  // Puts back the mode, the colour and the font that were found, so the canvas's DC is not left
  // with this text's settings.
  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldColor);
  SelectObject(dc, oldFont);
}
