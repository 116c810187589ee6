/*
 * Checks the Office 11 painter by drawing header, frame, button and scroll-bar parts into small
 * test bitmaps and comparing single pixels, or whole bitmaps, with palette colours or another
 * painter's output. The fixture loads the palette before each test and releases it afterwards, so
 * palette reads belong inside a test body. Bitmap pixels are plain RGB, which is why expected
 * colours pass through a resolving helper before they are compared with them. Each drawing
 * normally gets a fresh bitmap, so an untouched pixel still shows the background and proves that
 * nothing was painted there. Some expectations depend on the colour scheme or visual styles of the
 * machine, and those tests query the same state and choose the matching expectation.
 */
#include "platform/WinApi.h"
#include "foundation/cxLookAndFeelPaintersOffice11.h"

#include "foundation/cxLookAndFeelPaintersFlat.h"
#include "foundation/cxLookAndFeelPaintersNative.h"
#include "foundation/cxLookAndFeelPaintersStandard.h"
#include "foundation/dxOffice11.h"
#include "foundation/dxThemeManager.h"
#include "platform/gui/StdCtrls.h"
#include "tests/foundation/cxGraphicsCanvasTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using cnvtest::kBack;
using cnvtest::TCanvasBitmap;

// The static cast is unchecked. It gives the tests access to members declared on the Office 11
// class, whatever base type Instance() returns.
const TcxOffice11LookAndFeelPainter* Office11() {
  return static_cast<const TcxOffice11LookAndFeelPainter*>(
      TcxOffice11LookAndFeelPainter::Instance());
}

// Returned by reference, so each call reads the palette as it stands at that moment. Call it only
// between SetUp and TearDown.
const TdxOffice11Palette& P() { return dxOffice11Palette; }

// Holds the palette (and its expand-button bitmaps) for the test.
class cxOffice11LookAndFeelPainter : public ::testing::Test {
 protected:
  // Runs before each test and is paired with the finalize call in TearDown, which googletest runs
  // even when an ASSERT ends the test body early.
  void SetUp() override { cxLookAndFeelPaintersOffice11Initialize(); }
  void TearDown() override { cxLookAndFeelPaintersOffice11Finalize(); }
};

// System colours such as clBtnFace are symbolic values, not RGB. Without this conversion they
// could never equal a colour read back from a bitmap.
TColor Rgb(TColor AColor) { return ColorToRGB(AColor); }

// Compares channel by channel, so the tolerance applies to each of the three bytes and not to
// their sum. With the default of 2, 0x102030 and 0x122030 match because the top byte differs by 2,
// while 0x102030 and 0x132030 do not.
bool Near(TColor A, TColor B, int ATolerance = 2) {
  A = Rgb(A);
  B = Rgb(B);
  for (int shift : {0, 8, 16}) {
    // Both bytes become int before the subtraction, so the difference can be negative and the
    // two-sided test below works.
    const int d = int((A >> shift) & 0xFF) - int((B >> shift) & 0xFF);
    if (d > ATolerance || d < -ATolerance) return false;
  }
  return true;
}

// Builds a background event that fills the rectangle with AColor and counts its calls in *ACalls.
// All events made here share one holder, so a second call also redirects earlier events to the new
// colour and counter. The counter must outlive any drawing that uses the event.
TcxDrawBackgroundEvent FillingCallback(TColor AColor, int* ACalls) {
  struct THolder : TObject {
    THolder(TColor AColor, int* ACalls) : Color(AColor), Calls(ACalls) {}
    TColor Color;
    int* Calls;
    bool Draw(TcxCanvas* ACanvas, const TRect& R) {
      ++*Calls;
      ACanvas->FillRect(R, Color);
      // Returning true reports the background as drawn; the cell-content test relies on this fill
      // staying visible where the gradient would otherwise be.
      return true;
    }
  };
  // Static because the event is bound to the holder's address and is used after this function
  // returns. The null counter is replaced below before any event is handed out.
  static THolder holder(clNone, nullptr);
  holder.Color = AColor;
  holder.Calls = ACalls;
  return TcxDrawBackgroundEvent::Bind<&THolder::Draw>(&holder);
}

}  // namespace

// Compares raw TColor values without resolving them. A getter expected to give clWindowText must
// therefore return that symbolic constant; the RGB value it currently stands for would fail.
TEST_F(cxOffice11LookAndFeelPainter, ColoursComeFromThePalette) {
  struct TCase {
    const char* Name;
    TColor Actual;
    TColor Expected;
  };
  const auto* p = Office11();
  // The header's upper colour is not a palette entry of its own but an even mix of the two toolbar
  // colours, so it is derived here independently of the painter.
  const TColor top = dxMixColors(P().ToolbarLight, P().ToolbarDark, 50);
  // ButtonSymbolColor receives clRed as its second argument, a colour that no row expects, so a
  // result merely passed through from the argument would show up as a failure.
  const TCase cases[] = {
      {"DateNavigatorHeaderHighlightText", p->DefaultDateNavigatorHeaderHighlightTextColor(),
       clHighlightText},
      {"FilterBox", p->DefaultFilterBoxColor(), P().FloatingFrame},
      {"FilterBoxText", p->DefaultFilterBoxTextColor(), P().CaptionText},
      {"Footer", p->DefaultFooterColor(), P().DockFirst},
      {"FooterText", p->DefaultFooterTextColor(), p->DefaultHeaderTextColor()},
      {"GroupByBox", p->DefaultGroupByBoxColor(), P().GroupByBox},
      {"GroupByBoxText", p->DefaultGroupByBoxTextColor(), P().ToolbarLight},
      {"Group", p->DefaultGroupColor(), P().Group},
      {"HeaderBackground", p->DefaultHeaderBackgroundColor(), P().GroupByBox},
      {"Header", p->DefaultHeaderColor(), top},
      {"DateNavigatorHeader", p->DefaultDateNavigatorHeaderColor(), P().DockFirst},
      {"DateNavigatorSelection", p->DefaultDateNavigatorSelectionColor(),
       P().DateNavigatorSelection},
      {"DateNavigatorSelectionText", p->DefaultDateNavigatorSelectionTextColor(), clWindowText},
      {"SchedulerBorder", p->DefaultSchedulerBorderColor(), P().SchedulerFrame},
      {"SchedulerControl", p->DefaultSchedulerControlColor(), P().SchedulerControl},
      {"Tab", p->DefaultTabColor(), P().DockSecond},
      {"TabsBackground", p->DefaultTabsBackgroundColor(), P().DockSecond},
      {"TimeGridMinorScale", p->DefaultTimeGridMinorScaleColor(), P().DockFirst},
      {"TimeGridSelectionBar", p->DefaultTimeGridSelectionBarColor(), P().SchedulerControl},
      {"HeaderTop", p->HeaderTopColor(), top},
      {"HeaderBottom", p->HeaderBottomColor(), P().ToolbarDark},
      {"HeaderDarkEdge", p->HeaderDarkEdgeColor(), P().SeparatorDark},
      {"HeaderLightEdge", p->HeaderLightEdgeColor(), P().SeparatorLight},
      {"BorderHighlight", p->BorderHighlightColor(), P().SelectedFrame},
      {"ButtonBorder normal", p->GetButtonBorderColor(cxbsNormal), P().SeparatorDark},
      {"ButtonBorder hot", p->GetButtonBorderColor(cxbsHot), P().SelectedFrame},
      {"BorderShadow", p->GetBorderShadowColor(), P().SeparatorDark},
      {"BorderDark", p->GetBorderDarkColor(), clBtnText},
      {"FooterSeparator", p->FooterSeparatorColor(), P().SeparatorDark},
      {"SplitterInner", p->GetSplitterInnerColor(false), P().SeparatorLight},
      {"SplitterOuter", p->GetSplitterOuterColor(false), P().SeparatorDark},
      {"SplitterOuter highlighted", p->GetSplitterOuterColor(true), P().SelectedFrame},
      {"Button default", p->ButtonColor(cxbsDefault), P().DockFirst},
      {"Button normal", p->ButtonColor(cxbsNormal), P().DockFirst},
      {"Button hot", p->ButtonColor(cxbsHot), P().HotFirst},
      {"Button pressed", p->ButtonColor(cxbsPressed), P().PressedFirst},
      {"Button disabled", p->ButtonColor(cxbsDisabled), clBtnFace},
      {"CheckButton normal", p->CheckButtonColor(cxbsNormal), clWindow},
      {"CheckButton hot", p->CheckButtonColor(cxbsHot), P().HotFirst},
      {"CheckButton disabled", p->CheckButtonColor(cxbsDisabled), clBtnFace},
      {"ButtonSymbol normal", p->ButtonSymbolColor(cxbsNormal, clRed), P().Text},
      {"ButtonSymbol disabled", p->ButtonSymbolColor(cxbsDisabled, clRed), P().DisabledText},
  };
  // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run names every wrong
  // colour.
  for (const TCase& c : cases) EXPECT_EQ(c.Actual, c.Expected) << c.Name;
}

TEST_F(cxOffice11LookAndFeelPainter, IdentityAndMetrics) {
  const auto* p = Office11();
  EXPECT_EQ(p->LookAndFeelStyle(), lfsOffice11);
  EXPECT_TRUE(p->NeedRedrawOnResize());
  EXPECT_EQ(p->ExpandButtonSize(), 11);
  EXPECT_EQ(p->SmallExpandButtonSize(), 11);
  EXPECT_FALSE(p->DrawExpandButtonFirst());
  EXPECT_EQ(p->HeaderBorders(TcxNeighbors()), cxBordersAll);
  // Neighbours on both sides do not remove any border: the painter changes how the edges look
  // instead, as the border pixel test shows.
  EXPECT_EQ(p->HeaderBorders(TcxNeighbors{nLeft, nRight}), cxBordersAll);
  EXPECT_EQ(p->HeaderBorderSize(), 1);
  EXPECT_TRUE(p->IsHeaderHotTrack());
  // The extra parentheses keep the comma inside the braces from being taken as a macro argument
  // separator.
  EXPECT_EQ(p->GetSplitterSize(true), (TSize{17, 2}));
}

// The expected colour depends on the scheme found at run time, so a single run exercises just one
// of the two branches. The clRed argument must not come back in either.
TEST_F(cxOffice11LookAndFeelPainter, PressedSymbolsDependOnTheRecognisedScheme) {
  const TColor pressed = Office11()->ButtonSymbolColor(cxbsPressed, clRed);
  if (dxIsOffice11SchemeThemed())
    EXPECT_EQ(pressed, P().Text);
  else
    EXPECT_EQ(pressed, clHighlightText);
}

// Without neighbours the light left edge spans rows 1 to 9 and the dark right edge does too. With
// neighbours on both sides the edges shrink to rows 2 to 8, row 1 takes the top colour and row 9
// the blended corner colour, so adjoining headers appear joined.
TEST_F(cxOffice11LookAndFeelPainter, HeaderBorderPixelsByNeighbours) {
  const TColor top = Rgb(Office11()->HeaderTopColor()), bottom = Rgb(P().ToolbarDark);
  const TColor dark = Rgb(P().SeparatorDark), light = Rgb(P().SeparatorLight);
  // Expected only at row 9, Bottom - 3, and only on sides that have a neighbour.
  const TColor corner = Rgb(dxMixColors(top, bottom, 25));
  struct TPixel {
    int X, Y;
    TColor Color;
  };
  struct TCase {
    const char* Name;
    TcxNeighbors Neighbors;
    std::vector<TPixel> Pixels;
  };
  // R = (0, 0, 10, 12): Bottom - 2 = 10, Bottom - 3 = 9.
  const TCase cases[] = {
      {"alone", TcxNeighbors(),
       {{3, 0, top}, {3, 11, dark}, {0, 1, light}, {0, 9, light}, {0, 10, bottom},
        {9, 0, Rgb(dxMixColors(top, dark, 50))}, {9, 1, dark}, {9, 9, dark},
        {9, 10, Rgb(dxMixColors(bottom, dark, 50))}, {0, 11, dark}, {5, 5, kBack}}},
      {"both neighbours", TcxNeighbors{nLeft, nRight},
       {{0, 1, top}, {0, 2, light}, {0, 8, light}, {0, 9, corner}, {0, 10, bottom},
        {9, 0, top}, {9, 1, top}, {9, 2, dark}, {9, 8, dark}, {9, 9, corner},
        {9, 10, bottom}, {9, 11, dark}}},
  };
  for (const TCase& c : cases) {
    // The bitmap has exactly the size of the header, so column 9 and row 11 are the last ones
    // drawn.
    TCanvasBitmap bmp(10, 12);
    Office11()->DrawHeaderBorder(bmp.Canvas(), TRect(0, 0, 10, 12), c.Neighbors, cxBordersAll);
    for (const TPixel& px : c.Pixels)
      EXPECT_EQ(bmp.Pixel(px.X, px.Y), px.Color) << c.Name << " at " << px.X << ", " << px.Y;
  }
}

// Runs each state as header and as footer. With r ending at row 18, the fill is plain down to row
// 13; a header that is not hot then blends over rows 14 to 17, a footer stays plain, and a hot
// cell gets an underline whether or not it is a footer. Pressed looks the same as normal here.
TEST_F(cxOffice11LookAndFeelPainter, HeaderContentGradientAndHotUnderline) {
  const TRect r(2, 2, 22, 18);
  const TColor top = Office11()->HeaderTopColor();
  for (TcxButtonState state : {cxbsNormal, cxbsHot, cxbsPressed}) {
    for (bool footer : {false, true}) {
      // The bitmap is larger than r on all sides, which leaves room to see the hot underline step
      // outside the rectangle and to check where it stops.
      TCanvasBitmap bmp(24, 22);
      Office11()->DrawCellContent(bmp.Canvas(), r, r, state, taLeftJustify, vaTop, false, false,
                                  String(), nullptr, clBlack, clRed, TcxDrawBackgroundEvent(),
                                  footer);
      const bool hot = state == cxbsHot;
      const TColor fill = hot ? P().ToolbarLight : top;
      const std::string what = std::to_string(state) + (footer ? " footer" : " header");
      EXPECT_EQ(bmp.Pixel(r.Left, r.Top), Rgb(fill)) << what;
      EXPECT_EQ(bmp.Pixel(r.Right - 1, r.Bottom - 5), Rgb(fill)) << what;
      if (hot) {
        // The underline covers the last two rows and the row below, one
        // pixel further left.
        EXPECT_TRUE(Near(bmp.Pixel(r.Left - 1, r.Bottom - 2), P().HotFirst, 40)) << what;
        // The tolerance of 40 per channel accepts a shade on the way between the two hot colours
        // rather than an exact end colour.
        EXPECT_TRUE(Near(bmp.Pixel(r.Left + 3, r.Bottom), P().HotSecond, 40)) << what;
        // These three points fix the underline's limits: row 19 is below it, column 22 is past its
        // right end, and row 15 is above it.
        EXPECT_EQ(bmp.Pixel(r.Left - 1, r.Bottom + 1), kBack) << what;
        EXPECT_EQ(bmp.Pixel(r.Right, r.Bottom), kBack) << what;
        EXPECT_EQ(bmp.Pixel(r.Left - 1, r.Bottom - 3), kBack) << what;
      } else if (footer) {
        // Exact equality on the last row shows that a footer has no blended band at all.
        EXPECT_EQ(bmp.Pixel(r.Left, r.Bottom - 1), Rgb(top)) << what;
      } else {
        // The band starts at row 14 almost exactly in the top colour. Its last row, 17, may still
        // be up to 24 per channel away from the dark colour, since a blend over so few rows need
        // not reach its end value.
        EXPECT_TRUE(Near(bmp.Pixel(r.Left, r.Bottom - 4), top)) << what;
        EXPECT_TRUE(Near(bmp.Pixel(r.Left, r.Bottom - 1), P().ToolbarDark, 24)) << what;
        EXPECT_EQ(bmp.Pixel(r.Left, r.Bottom), kBack) << what;
        EXPECT_EQ(bmp.Pixel(r.Left - 1, r.Top), kBack) << what;
      }
    }
  }
}

// Headers too small for the border's corner pixels and the content's
// gradient band (a column dragged narrow, a row squeezed): nothing is drawn
// outside them, on their neighbours.
TEST_F(cxOffice11LookAndFeelPainter, SmallHeadersStayInsideTheirBounds) {
  // The first five rectangles are 16 wide and 0 to 4 high, the last three are 12 high and 0 to 2
  // wide.
  const TRect rects[] = {TRect(4, 6, 20, 6),  TRect(4, 6, 20, 7), TRect(4, 6, 20, 8),
                         TRect(4, 6, 20, 9),  TRect(4, 6, 20, 10), TRect(10, 2, 10, 14),
                         TRect(10, 2, 11, 14), TRect(10, 2, 12, 14)};
  // The hot state is left out on purpose of the bounds rule: its underline extends one pixel to
  // the left and one row below the cell, as the gradient test requires.
  for (const TRect& r : rects)
    for (TcxNeighbors neighbors : {TcxNeighbors(), TcxNeighbors{nLeft, nRight}})
      for (TcxButtonState state : {cxbsNormal, cxbsPressed}) {
        TCanvasBitmap bmp(24, 16);
        Office11()->DrawHeader(bmp.Canvas(), r, r, neighbors, cxBordersAll, state, taLeftJustify,
                               vaTop, false, false, String(), nullptr, clBlack, clRed,
                               TcxDrawBackgroundEvent(), false, false);
        // Counting stray pixels gives one failure per combination instead of one per pixel. An
        // empty rectangle contains no point, so for it the whole bitmap must stay untouched.
        int outside = 0;
        for (int y = 0; y < 16; ++y)
          for (int x = 0; x < 24; ++x)
            if (!r.Contains(TPoint(x, y)) && bmp.Pixel(x, y) != kBack) ++outside;
        EXPECT_EQ(outside, 0) << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom
                              << " neighbours " << neighbors.Contains(nLeft) << " state " << state;
      }
}

TEST_F(cxOffice11LookAndFeelPainter, HeaderIgnoresTheCallbackCellContentHonoursIt) {
  const TRect r(0, 0, 20, 16);
  // One counter serves both drawings and is never reset: it must still be 0 after the header and
  // exactly 1 after the cell, so the order of the two parts matters.
  int calls = 0;
  TCanvasBitmap header(20, 16);
  Office11()->DrawHeader(header.Canvas(), r, r, TcxNeighbors(), cxBordersAll, cxbsNormal,
                         taLeftJustify, vaTop, false, false, String(), nullptr, clBlack, clRed,
                         FillingCallback(clBlue, &calls), false, true);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(header.Pixel(5, 5), Rgb(Office11()->HeaderTopColor()));

  TCanvasBitmap cell(20, 16);
  Office11()->DrawCellContent(cell.Canvas(), r, r, cxbsNormal, taLeftJustify, vaTop, false, false,
                              String(), nullptr, clBlack, clRed, FillingCallback(clBlue, &calls),
                              false);
  EXPECT_EQ(calls, 1);
  // Row 14 lies in the bottom four rows, 12 to 15, where the gradient would normally be. Blue
  // there shows that the gradient is not painted over the callback's fill.
  EXPECT_EQ(cell.Pixel(5, 14), Rgb(clBlue));
}

// Both bitmaps are drawn in the pressed state, including the one called normal. DrawHeader
// supplies the uninverted reference, and the control section must show its complement.
TEST_F(cxOffice11LookAndFeelPainter, PressedHeaderSectionIsInverted) {
  const TRect r(0, 0, 20, 16);
  TCanvasBitmap normal(20, 16), pressed(20, 16);
  Office11()->DrawHeader(normal.Canvas(), r, r, TcxNeighbors(), cxBordersAll, cxbsPressed,
                         taLeftJustify, vaTop, false, false, String(), nullptr, clBlack, clRed,
                         TcxDrawBackgroundEvent(), false, false);
  Office11()->DrawHeaderControlSection(pressed.Canvas(), r, r, TcxNeighbors(), cxBordersAll,
                                       cxbsPressed, taLeftJustify, vaTop, false, false, String(),
                                       nullptr, clBlack, clRed);
  // XOR with 0xFFFFFF flips each channel, for example 0x00FF40 becomes 0xFF00BF. The point (6, 6)
  // is clear of the border and of the gradient band, so it samples the plain fill.
  EXPECT_EQ(pressed.Pixel(6, 6), Rgb(normal.Pixel(6, 6) ^ 0xFFFFFF));
}

TEST_F(cxOffice11LookAndFeelPainter, FramesFillsAndSeparators) {
  struct TCase {
    const char* Name;
    std::function<void(TcxCanvas*)> Draw;
    std::vector<std::pair<TPoint, TColor>> Pixels;
  };
  // One pixel in from the edges of the 12 by 10 bitmap, so (10, 8) is the last pixel inside and
  // (0, 0) must stay background.
  const TRect r(1, 1, 11, 9);
  // A kBack entry at (5, 5) proves that a frame leaves its interior alone. In the separator case
  // the dark line covers columns 1 to 9 and the light one 2 to 10, one pixel further right. A
  // panel with clDefault as second colour is filled evenly, while a real second colour gives a
  // gradient starting with clRed along the top row.
  const std::vector<TCase> cases = {
      {"border", [&](TcxCanvas* C) { Office11()->DrawBorder(C, r); },
       {{{1, 1}, P().ControlFrame}, {{10, 8}, P().ControlFrame}, {{5, 5}, kBack}}},
      {"button border normal",
       [&](TcxCanvas* C) { Office11()->DrawButtonBorder(C, r, cxbsNormal); },
       {{{1, 4}, clBtnText}, {{5, 5}, kBack}}},
      {"button border hot", [&](TcxCanvas* C) { Office11()->DrawButtonBorder(C, r, cxbsHot); },
       {{{10, 4}, P().SelectedFrame}}},
      {"button border disabled",
       [&](TcxCanvas* C) { Office11()->DrawButtonBorder(C, r, cxbsDisabled); },
       {{{4, 8}, P().DisabledText}}},
      {"scheduler border", [&](TcxCanvas* C) { Office11()->DrawSchedulerBorder(C, r); },
       {{{1, 5}, P().SchedulerFrame}, {{5, 5}, kBack}}},
      {"track-bar bounds", [&](TcxCanvas* C) { Office11()->DrawTrackBarTrackBounds(C, r); },
       {{{1, 1}, clBtnText}, {{5, 5}, kBack}}},
      {"date-navigator header",
       [&](TcxCanvas* C) {
         // Works on a copy, so that the comparison after the call can tell whether the painter
         // altered the rectangle it was given.
         TRect h = r;
         Office11()->DrawDateNavigatorDateHeader(C, h);
         EXPECT_EQ(h, r);
       },
       {{{1, 1}, P().DockFirst}, {{10, 8}, P().DockFirst}, {{0, 0}, kBack}}},
      // CenteredSeparatorRect of (1, 1, 11, 9), 2 wide, horizontal: rows 4..5.
      {"separator",
       [&](TcxCanvas* C) { Office11()->DrawSeparator(C, r, false); },
       {{{1, 4}, P().SeparatorDark}, {{2, 5}, P().SeparatorLight}, {{1, 5}, kBack},
        {{9, 4}, P().SeparatorDark}, {{10, 4}, kBack}, {{10, 5}, P().SeparatorLight}}},
      {"panel fill",
       [&](TcxCanvas* C) { Office11()->DrawPanelBackground(C, nullptr, r, clRed, clDefault); },
       {{{1, 1}, clRed}, {{10, 8}, clRed}}},
      {"panel gradient",
       [&](TcxCanvas* C) { Office11()->DrawPanelBackground(C, nullptr, r, clRed, clBlue); },
       {{{1, 1}, clRed}, {{10, 1}, clRed}, {{0, 0}, kBack}}},
      {"size grip background",
       [&](TcxCanvas* C) { Office11()->DrawSizeGrip(C, r, clRed); },
       {{{1, 1}, clRed}, {{0, 0}, kBack}}},
      // The popup and the status bar pass clNone over a background they drew.
      {"size grip over the caller's background",
       [&](TcxCanvas* C) { Office11()->DrawSizeGrip(C, r, clNone); },
       {{{1, 1}, kBack}, {{10, 1}, kBack}}},
  };
  for (const TCase& c : cases) {
    TCanvasBitmap bmp(12, 10);
    c.Draw(bmp.Canvas());
    for (const auto& [pt, color] : c.Pixels)
      EXPECT_EQ(bmp.Pixel(pt.X, pt.Y), Rgb(color)) << c.Name << " at " << pt.X << ", " << pt.Y;
  }
}

// The samples lie in rows 0, 2 and 5, clear of the content rectangle, which covers rows 8 to 11.
// That way only the fill and the frame are checked.
TEST_F(cxOffice11LookAndFeelPainter, SchedulerNavigationButtonFillAndOpenSide) {
  const TRect r(0, 0, 12, 20);
  for (TcxButtonState state : {cxbsNormal, cxbsHot, cxbsPressed}) {
    for (bool next : {false, true}) {
      TCanvasBitmap bmp(12, 20);
      Office11()->DrawSchedulerNavigationButtonContent(bmp.Canvas(), r, TRect(3, 8, 9, 12), next,
                                                       state);
      const TColor fill = state == cxbsHot ? P().HotFirst
                          : state == cxbsPressed ? P().PressedFirst
                                                 : P().DockFirst;
      EXPECT_EQ(bmp.Pixel(5, 2), Rgb(fill)) << state << next;
      EXPECT_EQ(bmp.Pixel(5, 0), Rgb(P().SchedulerFrame)) << state << next;
      // The frame is open toward the content: left for the previous button.
      EXPECT_EQ(bmp.Pixel(next ? 11 : 0, 5), Rgb(fill)) << state << next;
      // The side opposite the open one keeps its frame: column 0 for the next button, column 11
      // for the previous one.
      EXPECT_EQ(bmp.Pixel(next ? 0 : 11, 5), Rgb(P().SchedulerFrame)) << state << next;
    }
  }
}

TEST_F(cxOffice11LookAndFeelPainter, ExpandButtonCornersBlendWithEachBackground) {
  // ASSERT ends the test here if the palette has no bitmap, since the checks below are about that
  // bitmap's pixels.
  ASSERT_NE(P().ExpandButtonPlusBitmap, nullptr);
  // 11 by 11, the size ExpandButtonSize reports, so the corner pixels sit at coordinates 1 and 11.
  const TRect r(1, 1, 12, 12);
  TColor centre = clNone;
  // White comes round again after black, so corners blended for one background and wrongly kept
  // for the next would be caught in both directions.
  for (TColor back : {TColor(clWhite), TColor(clBlack), TColor(clWhite)}) {
    TCanvasBitmap bmp(13, 13, back);
    Office11()->DrawExpandButton(bmp.Canvas(), r, false, clRed);
    // Only the top left corner uses the light corner colour; the other three share the dark one.
    EXPECT_EQ(bmp.Pixel(1, 1), Rgb(dxMixColors(dxOffice11ExpandButtonLightCorner, back, 25)));
    const TColor dark = Rgb(dxMixColors(dxOffice11ExpandButtonDarkCorner, back, 25));
    EXPECT_EQ(bmp.Pixel(11, 11), dark);
    EXPECT_EQ(bmp.Pixel(1, 11), dark);
    EXPECT_EQ(bmp.Pixel(11, 1), dark);
    EXPECT_EQ(bmp.Pixel(0, 0), Rgb(back));
    EXPECT_EQ(bmp.Pixel(12, 12), Rgb(back));
    // The body is the bitmap's, whatever lies under it.
    if (centre != clNone) {
      // Compares with the previous pass; clNone marks the first pass, which has nothing to compare
      // with.
      EXPECT_EQ(bmp.Pixel(6, 6), centre);
    }
    centre = bmp.Pixel(6, 6);
  }
}

// Scroll bars and group boxes are the native look's while visual styles are
// usable, the Standard scroll bars and UltraFlat group boxes otherwise.
TEST_F(cxOffice11LookAndFeelPainter, ScrollBarsAndGroupBoxesFollowTheVisualStyles) {
  // Scroll bars and buttons are queried separately because each drawing below follows its own
  // themed object type.
  const bool scrollThemed = dxAreThemesUsable(TdxThemedObjectTypes{totScrollBar});
  const bool buttonThemed = dxAreThemesUsable(TdxThemedObjectTypes{totButton});
  const TRect r(2, 2, 20, 16);
  for (TcxScrollBarPart part : {sbpLineUp, sbpThumbnail, sbpPageDown}) {
    // Both bitmaps start out the same, so pixels that neither painter touches match, and a pixel
    // touched by just one of them shows as a difference.
    TCanvasBitmap actual(22, 18), expected(22, 18);
    Office11()->DrawScrollBarPart(actual.Canvas(), false, r, part, cxbsNormal);
    (scrollThemed ? TcxWinXPLookAndFeelPainter::Instance()
                  : TcxStandardLookAndFeelPainter::Instance())
        ->DrawScrollBarPart(expected.Canvas(), false, r, part, cxbsNormal);
    EXPECT_TRUE(SamePixels(actual, expected)) << "part " << part << " themed " << scrollThemed;
  }
  TCanvasBitmap actual(22, 18), expected(22, 18);
  Office11()->DrawGroupBoxFrame(actual.Canvas(), r, true, cxgpTop, cxBordersAll);
  (buttonThemed ? TcxWinXPLookAndFeelPainter::Instance()
                : TcxUltraFlatLookAndFeelPainter::Instance())
      ->DrawGroupBoxFrame(expected.Canvas(), r, true, cxgpTop, cxBordersAll);
  EXPECT_TRUE(SamePixels(actual, expected)) << "group box, themed " << buttonThemed;
  // Without themes the text colour is expected from the base painter, whereas the frame above is
  // expected from the UltraFlat one.
  EXPECT_EQ(Office11()->GroupBoxTextColor(true, cxgpTop),
            buttonThemed
                ? TcxWinXPLookAndFeelPainter::Instance()->GroupBoxTextColor(true, cxgpTop)
                : TcxCustomLookAndFeelPainter::Instance()->GroupBoxTextColor(true, cxgpTop));
}

namespace {

// A frame drawn after text (a caption leaves the brush clear) in the colour
// the brush still holds from the frame before: the second drawing must look
// as the first.
TEST_F(cxOffice11LookAndFeelPainter, FramesDrawTheSameAfterTextLeftTheBrushClear) {
  using TOp = std::function<void(TcxCustomLookAndFeelPainterClass, TcxCanvas*, const TRect&)>;
  // Each entry wraps one painter method with fixed arguments, so that the same drawing can be
  // repeated on any look and canvas. A new frame method is covered by adding a row here.
  const std::vector<std::pair<const char*, TOp>> ops = {
      {"DrawBorder", [](auto p, TcxCanvas* c, const TRect& r) { p->DrawBorder(c, r); }},
      {"DrawButtonBorder normal",
       [](auto p, TcxCanvas* c, const TRect& r) { p->DrawButtonBorder(c, r, cxbsNormal); }},
      {"DrawButtonBorder hot",
       [](auto p, TcxCanvas* c, const TRect& r) { p->DrawButtonBorder(c, r, cxbsHot); }},
      {"DrawButtonBorder disabled",
       [](auto p, TcxCanvas* c, const TRect& r) { p->DrawButtonBorder(c, r, cxbsDisabled); }},
      {"DrawSchedulerBorder", [](auto p, TcxCanvas* c, const TRect& r) { p->DrawSchedulerBorder(c, r); }},
      {"DrawTrackBarTrackBounds",
       [](auto p, TcxCanvas* c, const TRect& r) { p->DrawTrackBarTrackBounds(c, r); }},
      {"DrawTrackBarThumbBorderBoth",
       [](auto p, TcxCanvas* c, const TRect& r) { p->DrawTrackBarThumbBorderBoth(c, r); }},
      {"DrawSchedulerNavigationButtonContent",
       [](auto p, TcxCanvas* c, const TRect& r) {
         p->DrawSchedulerNavigationButtonContent(c, r, TRect(), true, cxbsNormal);
       }},
      {"DrawFooterCellBorder", [](auto p, TcxCanvas* c, const TRect& r) { p->DrawFooterCellBorder(c, r); }},
      {"DrawTabsRoot",
       [](auto p, TcxCanvas* c, const TRect& r) { p->DrawTabsRoot(c, r, cxBordersAll, false); }},
      {"DrawGroupBoxFrame",
       [](auto p, TcxCanvas* c, const TRect& r) { p->DrawGroupBoxFrame(c, r, true, cxgpTop, cxBordersAll); }},
      {"DrawCheckBorder", [](auto p, TcxCanvas* c, const TRect& r) { p->DrawCheckBorder(c, r, cxbsNormal); }},
      {"DrawButtonGroupBorder",
       [](auto p, TcxCanvas* c, const TRect& r) { p->DrawButtonGroupBorder(c, r, false, false); }},
      {"DrawHeaderControlSectionBorder",
       [](auto p, TcxCanvas* c, const TRect& r) { p->DrawHeaderControlSectionBorder(c, r, cxBordersAll, cxbsNormal); }},
  };
  const std::vector<std::pair<const char*, TcxCustomLookAndFeelPainterClass>> looks = {
      {"Standard", TcxStandardLookAndFeelPainter::Instance()},
      {"Flat", TcxFlatLookAndFeelPainter::Instance()},
      {"UltraFlat", TcxUltraFlatLookAndFeelPainter::Instance()},
      {"Office11", TcxOffice11LookAndFeelPainter::Instance()},
      {"Native", TcxWinXPLookAndFeelPainter::Instance()},
  };
  // Runs every operation with every look. The Office 11 look needs the palette that the fixture
  // holds.
  for (const auto& [lookName, look] : looks)
    for (const auto& [opName, op] : ops) {
      // The first bitmap is the reference, drawn once on a fresh canvas. The second goes through
      // two drawings, and only the last one is compared.
      TCanvasBitmap first(20, 20), second(20, 20);
      const TRect r(2, 2, 18, 18);
      op(look, first.Canvas(), r);
      // Frames excluded from clipping are let in again.
      second.Canvas()->SaveClipRegion();
      // This drawing matters for the brush colour it leaves behind; its pixels are wiped below.
      op(look, second.Canvas(), r);
      // Undoes clipping left by the drawing above. Otherwise the repeated frame could be cut off
      // and differ for a reason unrelated to the brush.
      second.Canvas()->RestoreClipRegion();
      second.Fill(kBack);
      // Only the style is changed, so the brush keeps the colour from the previous drawing. This
      // must come after that drawing, or the drawing itself could change the style again.
      second.Canvas()->Brush()->SetStyle(bsClear);
      op(look, second.Canvas(), r);
      // Receives the position of a mismatch for the message, which is only written when the
      // comparison fails.
      TPoint where;
      EXPECT_EQ(second.Mismatches([&](int x, int y) { return first.Pixel(x, y); }, &where), 0)
          << lookName << " " << opName << " at " << where.X << "," << where.Y;
    }
}

// A month header drawn after another one's caption left the brush clear in
// the background colour still shows its background.
TEST_F(cxOffice11LookAndFeelPainter, MonthHeaderBackgroundShowsUnderABrushLeftClear) {
  TcxViewParams params{};
  params.Color = clRed;
  params.TextColor = clBlack;
  TCanvasBitmap bmp(30, 20);
  // The brush gets the same colour as params.Color, so a painter that took an equal colour to mean
  // a ready brush would leave the background unpainted.
  bmp.Canvas()->Brush()->SetColor(clRed);
  bmp.Canvas()->Brush()->SetStyle(bsClear);
  Office11()->DrawMonthHeader(bmp.Canvas(), TRect(0, 0, 30, 20), String(), TcxNeighbors{}, params,
                              haNone, 0, TcxDrawBackgroundEvent());
  // Inside the header the background must be red, while the corner pixel at (0, 0) must keep the
  // bitmap's own colour.
  EXPECT_EQ(bmp.Pixel(1, 1), Rgb(clRed));
  EXPECT_EQ(bmp.Pixel(0, 0), kBack);
}

}  // namespace
