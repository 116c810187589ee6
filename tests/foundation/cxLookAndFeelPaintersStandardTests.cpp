/*
 * Draws elements of the standard look-and-feel painter into small bitmaps and compares chosen
 * pixels with the colours expected there. Table-driven tests pass Check a name, a drawing callback
 * and a list of probes, while Mismatches compares two whole drawings with each other. Where a
 * drawing must leave a pixel alone, the expected colour is kBack, so the tests pin down the extent
 * of an element as well as its colours. Later tests count stray pixels around headers and scroll
 * arrows of awkward sizes. Each drawing gets its own bitmap, so nothing painted by one case can
 * satisfy or spoil another.
 */
#include "platform/WinApi.h"
#include "foundation/cxLookAndFeelPaintersStandard.h"

#include "foundation/cxLookAndFeelPaintersFlat.h"
#include "tests/foundation/cxGraphicsCanvasTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

using cnvtest::kBack;
using cnvtest::TCanvasBitmap;

TcxCustomLookAndFeelPainterClass Standard() { return TcxStandardLookAndFeelPainter::Instance(); }

// Color may be a system colour such as clBtnFace: Check resolves it with ColorToRGB before
// comparing, so the expectations follow the colour scheme of the machine.
struct TProbe {
  int X, Y;
  TColor Color;
};

// Draw runs inside Check, not where the table is written. Callbacks may therefore capture a test's
// locals by reference as long as Check is called before that test returns.
struct TCase {
  std::string Name;
  std::function<void(TcxCanvas*)> Draw;
  std::vector<TProbe> Probes;
};

// The bitmap is 16 x 16, so probe coordinates must lie in 0..15. It is created per case because
// some drawings also exclude their area from clipping, which would hide parts of the next case on
// a shared canvas.
void Check(const std::vector<TCase>& ACases) {
  for (const TCase& c : ACases) {
    TCanvasBitmap bmp(16, 16);
    c.Draw(bmp.Canvas());
    for (const TProbe& p : c.Probes)
      EXPECT_EQ(bmp.Pixel(p.X, p.Y), ColorToRGB(p.Color))
          << c.Name << " at (" << p.X << ", " << p.Y << ")";
  }
}

// The pixels of the second drawing serve as the expected values for the first, so 0 means that the
// two look the same. It says nothing about whether either is right; that needs probes.
int Mismatches(const std::function<void(TcxCanvas*)>& A, const std::function<void(TcxCanvas*)>& B) {
  TCanvasBitmap a(16, 16), b(16, 16);
  A(a.Canvas());
  B(b.Canvas());
  return a.Mismatches([&](int x, int y) { return b.Pixel(x, y); });
}

// The state is captured by value because the returned callback outlives this call. The button
// covers 0..11 in both directions, which leaves row and column 12 free to show that it does not
// overrun.
auto Button(TcxButtonState AState) {
  return [AState](TcxCanvas* C) {
    Standard()->DrawButton(C, TRect(0, 0, 12, 12), String(), AState, true, clDefault, clDefault,
                           false, false);
  };
}

}  // namespace

// The default state puts a black frame outside the bevel and so shifts the normal rings inwards by
// one: the highlight moves from (0, 0) to (1, 1), cl3DLight from (1, 1) to (2, 2) and the face
// from (2, 2) to (3, 3).
TEST(StandardPainter, ButtonsPerState) {
  Check({
      {"normal", Button(cxbsNormal),
       {{0, 0, clBtnHighlight}, {11, 11, cl3DDkShadow}, {1, 1, cl3DLight}, {10, 10, clBtnShadow},
        {2, 2, clBtnFace}, {12, 12, kBack}}},
      {"hot looks normal", Button(cxbsHot),
       {{0, 0, clBtnHighlight}, {11, 11, cl3DDkShadow}, {1, 1, cl3DLight}}},
      {"default: black frame, then the bevel", Button(cxbsDefault),
       {{0, 0, clBlack}, {11, 11, clBlack}, {1, 1, clBtnHighlight}, {10, 10, cl3DDkShadow},
        {2, 2, cl3DLight}, {9, 9, clBtnShadow}, {3, 3, clBtnFace}}},
      {"pressed: black frame and a shadow ring", Button(cxbsPressed),
       {{0, 0, clBlack}, {11, 11, clBlack}, {1, 1, clBtnShadow}, {10, 10, clBtnShadow},
        {2, 2, clBtnFace}}},
  });
  // The border sizes must agree with the rings probed above: the face starts at (3, 3) for the
  // default button and at (2, 2) for the pressed one.
  EXPECT_EQ(Standard()->ButtonBorderSize(cxbsDefault), 3);
  EXPECT_EQ(Standard()->ButtonBorderSize(cxbsPressed), 2);
  EXPECT_EQ(Standard()->ButtonTextShift(), 1);
  EXPECT_FALSE(Standard()->IsButtonHotTrack());
  EXPECT_EQ(Standard()->LookAndFeelStyle(), lfsStandard);
  EXPECT_EQ(Standard()->BorderSize(), 2);
  EXPECT_EQ(Standard()->ExpandButtonSize(), 12);
  EXPECT_EQ(Standard()->HeaderControlSectionBorderSize(cxbsPressed), 1);
  EXPECT_EQ(Standard()->HeaderControlSectionBorderSize(cxbsNormal), 2);
  EXPECT_EQ(Standard()->DefaultSchedulerViewContentColor(), clWindow);
}

TEST(StandardPainter, Elements) {
  // Right and bottom are exclusive: 9 is the last row and column of the element, and 10 is already
  // outside.
  const TRect r(0, 0, 10, 10);
  // The separator's two lines are offset diagonally: the dark one in column 4 ends at row 8, and
  // the light one in column 5 leaves row 0 free and reaches row 9.
  Check({
      {"border: sunken bevel", [&](TcxCanvas* C) { Standard()->DrawBorder(C, r); },
       {{0, 0, clBtnShadow}, {9, 9, clBtnHighlight}, {1, 1, cl3DDkShadow}, {8, 8, cl3DLight},
        {2, 2, kBack}}},
      {"separator: etched", [&](TcxCanvas* C) { Standard()->DrawSeparator(C, r, true); },
       {{4, 0, clBtnShadow}, {4, 8, clBtnShadow}, {4, 9, kBack}, {5, 0, kBack},
        {5, 9, clBtnHighlight}, {3, 5, kBack}, {6, 5, kBack}}},
      {"header section normal, left and top only",
       [&](TcxCanvas* C) {
         // With only left and top requested, the right and bottom edges must stay background, so
         // (9, 5) and (5, 9) are probed for kBack.
         Standard()->DrawHeaderControlSectionBorder(C, r, TcxBorders{bLeft, bTop}, cxbsNormal);
       },
       {{0, 5, clBtnHighlight}, {1, 5, cl3DLight}, {9, 5, kBack}, {5, 9, kBack}}},
      {"header section pressed",
       [&](TcxCanvas* C) {
         // Pressed has a single ring, in line with its border size of 1, so (1, 1) is already
         // untouched.
         Standard()->DrawHeaderControlSectionBorder(C, r, cxBordersAll, cxbsPressed);
       },
       {{0, 0, clBtnShadow}, {9, 9, clBtnShadow}, {1, 1, kBack}}},
      {"group box frame",
       [&](TcxCanvas* C) {
         // The frame is two outlines one pixel apart, the dark one with corners at (0, 0) and (8,
         // 8), the light one at (1, 1) and (9, 9).
         Standard()->DrawGroupBoxFrame(C, r, true, cxgpTop, cxBordersAll);
         C->FillRect(TRect(0, 0, 16, 16), clRed);  // the frames are excluded from clipping
       },
       {{0, 0, clBtnShadow}, {8, 8, clBtnShadow}, {1, 1, clBtnHighlight},
        {9, 9, clBtnHighlight}, {2, 2, clRed}, {10, 10, clRed}}},
      {"track bounds",
       [&](TcxCanvas* C) { Standard()->DrawTrackBarTrackBounds(C, r); },
       {{0, 0, clBtnShadow}, {9, 9, clBtnHighlight}, {1, 1, cl3DDkShadow}, {8, 8, cl3DLight}}},
      {"thumb border both",
       [&](TcxCanvas* C) { Standard()->DrawTrackBarThumbBorderBoth(C, r); },
       {{0, 0, clBtnHighlight}, {9, 9, cl3DDkShadow}, {1, 1, cl3DLight}, {8, 8, clBtnShadow}}},
      {"horizontal tab top border: rounded corners",
       [&](TcxCanvas* C) {
         // The rectangle is only row 0, yet the corner pixels appear in row 1: rounding leaves (0,
         // 0) and (9, 0) empty and puts the ends at (0, 1) and (9, 1), below the rectangle.
         Standard()->DrawTabBorder(C, TRect(0, 0, 10, 1), bTop, TcxBorders{bTop}, false);
       },
       {{0, 0, kBack}, {1, 0, clBtnHighlight}, {8, 0, clBtnHighlight}, {9, 0, kBack},
        {0, 1, clBtnHighlight}, {9, 1, clBtnHighlight}}},
      {"horizontal tab right border",
       [&](TcxCanvas* C) {
         // With top and bottom borders present the right line is shortened to make room for the
         // corners: row 1 and row 9 stay empty, and rows 2 and 8 are drawn.
         Standard()->DrawTabBorder(C, TRect(9, 0, 10, 10), bRight, TcxBorders{bTop, bBottom},
                                   false);
       },
       {{9, 1, kBack}, {9, 2, clBtnShadow}, {9, 8, clBtnShadow}, {9, 9, kBack}}},
      {"vertical tab left border",
       [&](TcxCanvas* C) {
         // The vertical counterpart of the rounded top: the line in column 0 runs from row 2 to
         // row 7, and the corner pixels move to column 1, at rows 1 and 8.
         Standard()->DrawTabBorder(C, TRect(0, 0, 1, 10), bLeft, TcxBorders{bLeft, bTop, bBottom},
                                   true);
       },
       {{0, 1, kBack}, {0, 2, clBtnHighlight}, {0, 7, clBtnHighlight}, {0, 8, kBack},
        {1, 1, clBtnHighlight}, {1, 8, clBtnHighlight}}},
      {"scheduler splitter, horizontal",
       [&](TcxCanvas* C) {
         TcxViewParams params;
         params.Color = clRed;
         // The border reaches beyond the rectangle, whose columns are 2..11: columns 1 and 12
         // carry the bevel, and columns 0 and 13 the colour from the view params.
         Standard()->DrawSchedulerSplitterBorder(C, TRect(2, 2, 12, 10), params, true);
       },
       {{2, 2, clBtnFace}, {11, 9, cl3DDkShadow}, {1, 3, clBtnHighlight}, {12, 8, clBtnShadow},
        {0, 5, clRed}, {13, 6, clRed}, {1, 2, kBack}}},
      {"filter drop-down pressed",
       [&](TcxCanvas* C) { Standard()->DrawFilterDropDownButton(C, r, cxbsPressed, false); },
       {{0, 0, clBtnShadow}, {1, 1, clBtnFace}, {5, 5, clBtnText}}},
  });
}

TEST(StandardPainter, ScrollBarParts) {
  const TRect r(0, 0, 16, 16);
  // The inner lambda copies everything it uses, since the parameters are gone by the time the
  // callback is run.
  auto part = [&](bool AHorizontal, TcxScrollBarPart APart, TcxButtonState AState) {
    return [=](TcxCanvas* C) { Standard()->DrawScrollBarPart(C, AHorizontal, r, APart, AState); };
  };
  // Leaves the bitmap at its background, the baseline for a part that must not draw at all, such
  // as the disabled thumb.
  auto nothing = [](TcxCanvas*) {};
  EXPECT_EQ(Mismatches(part(false, sbpThumbnail, cxbsDisabled), nothing), 0);
  EXPECT_EQ(Mismatches(part(false, sbpLineUp, cxbsHot), part(false, sbpLineUp, cxbsNormal)), 0);
  EXPECT_GT(Mismatches(part(false, sbpLineUp, cxbsNormal), part(false, sbpLineDown, cxbsNormal)),
            0);
  EXPECT_GT(Mismatches(part(true, sbpLineUp, cxbsNormal), part(false, sbpLineUp, cxbsNormal)), 0);
  Check({
      {"thumb", part(false, sbpThumbnail, cxbsNormal),
       {{0, 0, clBtnFace}, {15, 15, cl3DDkShadow}, {1, 1, clBtnHighlight}, {14, 14, clBtnShadow},
        {2, 2, clBtnFace}, {8, 8, clBtnFace}}},
      {"arrow, normal border", part(false, sbpLineDown, cxbsNormal),
       {{0, 0, clBtnFace}, {15, 15, cl3DDkShadow}, {1, 1, clBtnHighlight}, {14, 14, clBtnShadow}}},
      {"arrow, pressed border", part(false, sbpLineDown, cxbsPressed),
       {{0, 0, clBtnShadow}, {15, 15, clBtnShadow}, {1, 1, clBtnFace}, {14, 14, clBtnFace}}},
  });
}

TEST(StandardPainter, MonthHeaderFramesFollowTheNeighbours) {
  auto draw = [](TcxNeighbors ANeighbors) {
    return [=](TcxCanvas* C) {
      TcxViewParams params;
      params.Color = clRed;
      params.TextColor = clBlack;
      Standard()->DrawMonthHeader(C, TRect(0, 0, 16, 12), String(), ANeighbors, params, haNone,
                                  0, TcxDrawBackgroundEvent());
    };
  };
  // A side line is drawn only where no neighbour adjoins: a right neighbour removes the right line
  // and keeps the left one.
  struct {
    TcxNeighbors Neighbors;
    bool Left, Right;
  } cases[] = {{TcxNeighbors(), true, true},
               {TcxNeighbors{nRight}, true, false},
               {TcxNeighbors{nLeft}, false, true},
               {TcxNeighbors{nLeft, nRight}, false, false}};
  for (const auto& c : cases) {
    // Exactly the size of the header, so row 11 and column 15 are its last ones.
    TCanvasBitmap bmp(16, 12);
    draw(c.Neighbors)(bmp.Canvas());
    EXPECT_EQ(bmp.Pixel(8, 0), clBlack);
    EXPECT_EQ(bmp.Pixel(8, 11), clBlack);
    EXPECT_EQ(bmp.Pixel(0, 6) == clBlack, c.Left);
    EXPECT_EQ(bmp.Pixel(15, 6) == clBlack, c.Right);
    EXPECT_EQ(bmp.Pixel(8, 6), clRed) << "the header face from the view params";
  }
}

TEST(StandardPainter, GroupExpandButtonShowsTheFlatFace) {
  // The flat painter is the reference here, so a change to its button has to show up in the
  // standard look too.
  for (TcxButtonState s : {cxbsNormal, cxbsPressed})
    EXPECT_EQ(Mismatches(
                  [&](TcxCanvas* C) {
                    Standard()->DrawGroupExpandButton(C, TRect(0, 0, 15, 15), true, s);
                  },
                  [&](TcxCanvas* C) {
                    TcxFlatLookAndFeelPainter::Instance()->DrawGroupExpandButton(
                        C, TRect(0, 0, 15, 15), true, s);
                  }),
              0);
}

TEST(StandardPainter, ExpandButtonIsASmallRaisedButton) {
  TCanvasBitmap bmp(16, 16);
  Standard()->DrawExpandButton(bmp.Canvas(), TRect(0, 0, 12, 12), false, clRed);
  bmp.Canvas()->FillRect(TRect(0, 0, 16, 16), clLime);  // the button is excluded from clipping
  EXPECT_EQ(bmp.Pixel(2, 2), ColorToRGB(clRed));
  // Each comparison adds 0 or 1, counting text-coloured pixels in the 9 x 9 area inside the outer
  // edge. The loose limit leaves the exact shape of the sign open.
  int sign = 0;
  for (int y = 1; y < 10; ++y)
    for (int x = 1; x < 10; ++x) sign += bmp.Pixel(x, y) == ColorToRGB(clBtnText);
  EXPECT_GT(sign, 4) << "the plus sign on the face";
  // (11, 11) is the button's last pixel and (12, 12) the first beyond it, so the pair pins the
  // excluded area to the exact corner.
  EXPECT_NE(bmp.Pixel(11, 11), ColorToRGB(clLime));
  EXPECT_EQ(bmp.Pixel(12, 12), ColorToRGB(clLime));
}

// Headers too small for their frame (a column dragged narrow, a row
// squeezed) draw nothing outside themselves, on their neighbours, in every
// one of the classic looks.
TEST(StandardPainter, SmallHeadersOfTheClassicLooksStayInsideTheirBounds) {
  const std::pair<const char*, TcxCustomLookAndFeelPainterClass> looks[] = {
      {"standard", Standard()},
      {"flat", TcxFlatLookAndFeelPainter::Instance()},
      {"ultra flat", TcxUltraFlatLookAndFeelPainter::Instance()}};
  // Heights of 0, 1 and 2 pixels, then the same widths, then an empty and a single-pixel
  // rectangle.
  const TRect rects[] = {TRect(4, 6, 20, 6),  TRect(4, 6, 20, 7),  TRect(4, 6, 20, 8),
                         TRect(10, 2, 10, 14), TRect(10, 2, 11, 14), TRect(10, 2, 12, 14),
                         TRect(10, 6, 10, 6),  TRect(10, 6, 11, 7)};
  for (const auto& [name, painter] : looks)
    for (const TRect& r : rects)
      for (TcxButtonState state : {cxbsNormal, cxbsHot, cxbsPressed}) {
        // Leaves at least two pixels of margin around every rectangle, so a frame that spills over
        // lands where it can be counted.
        TCanvasBitmap bmp(24, 16);
        painter->DrawHeader(bmp.Canvas(), r, r, TcxNeighbors(), cxBordersAll, state,
                            taLeftJustify, vaTop, false, false, String(), nullptr, clBlack, clRed,
                            TcxDrawBackgroundEvent(), false, false);
        // A rectangle without width or height contains no pixel, so for those anything painted
        // counts as outside.
        int outside = 0;
        for (int y = 0; y < 16; ++y)
          for (int x = 0; x < 24; ++x)
            if (!r.Contains(TPoint(x, y)) && bmp.Pixel(x, y) != kBack) ++outside;
        EXPECT_EQ(outside, 0) << name << " " << r.Left << "," << r.Top << "," << r.Right << ","
                              << r.Bottom << " state " << state;
      }
}

// A pressed arrow's glyph moves by a pixel inside its button, and a button
// squeezed below the glyph's size cuts the glyph: neither reaches the part
// next to it (the track, the other arrow, the size grip).
TEST(StandardPainter, ScrollBarArrowsStayInsideTheirButtons) {
  const TRect rects[] = {TRect(4, 4, 20, 20), TRect(10, 10, 11, 11), TRect(10, 10, 13, 13), TRect(10, 2, 11, 22),
                         TRect(2, 10, 22, 12)};
  for (const TRect& r : rects)
    for (TcxScrollBarPart part : {sbpLineUp, sbpLineDown})
      for (TcxButtonState state : {cxbsNormal, cxbsPressed, cxbsDisabled}) {
        TCanvasBitmap bmp(24, 24);
        // The orientation follows the shape: only the 20 x 2 rectangle is horizontal, and the
        // squares count as vertical.
        Standard()->DrawScrollBarPart(bmp.Canvas(), r.Width() > r.Height(), r, part, state);
        int outside = 0;
        for (int y = 0; y < 24; ++y)
          for (int x = 0; x < 24; ++x)
            if (!r.Contains(TPoint(x, y)) && bmp.Pixel(x, y) != kBack) ++outside;
        EXPECT_EQ(outside, 0) << r.Width() << " x " << r.Height() << " part " << part << " state " << state;
      }
}

// A scroll arrow longer than the coordinate range the system draws in still
// shows its bevel and face where it is visible, normal and pressed.
TEST(StandardPainter, ScrollArrowBeyondTheIntRangeShowsItsFaceWhereVisible) {
  // The height is 4294967295, more than a 32-bit int can hold, while the width is an ordinary 30
  // pixels in columns 10..39.
  const TRect huge(10, INT_MIN, 40, INT_MAX);
  struct {
    TcxButtonState State;
    TColor Outer[2], Inner[2];  // left and right columns of the bevel
  } cases[] = {
      {cxbsNormal, {clBtnFace, cl3DDkShadow}, {clBtnHighlight, clBtnShadow}},
      {cxbsPressed, {clBtnShadow, clBtnShadow}, {clBtnFace, clBtnFace}},
  };
  for (const auto& c : cases)
    for (TcxScrollBarPart part : {sbpLineUp, sbpLineDown}) {
      TCanvasBitmap bmp(50, 50);
      Standard()->DrawScrollBarPart(bmp.Canvas(), false, huge, part, c.State);
      const std::string what = "part " + std::to_string(int(part)) + ", state " + std::to_string(int(c.State));
      // The first and last visible rows both lie far from the button's ends, so only its side
      // edges may show there, without a top or bottom edge.
      for (int y : {0, 49}) {
        EXPECT_EQ(bmp.Pixel(10, y), ColorToRGB(c.Outer[0])) << what << " at y " << y;
        EXPECT_EQ(bmp.Pixel(39, y), ColorToRGB(c.Outer[1])) << what << " at y " << y;
        EXPECT_EQ(bmp.Pixel(11, y), ColorToRGB(c.Inner[0])) << what << " at y " << y;
        EXPECT_EQ(bmp.Pixel(38, y), ColorToRGB(c.Inner[1])) << what << " at y " << y;
      }
      // Nothing left or right of the button is touched.
      EXPECT_EQ(bmp.Pixel(9, 25), ColorToRGB(kBack)) << what;
      EXPECT_EQ(bmp.Pixel(40, 25), ColorToRGB(kBack)) << what;
      // Columns 13..36 over 50 rows make 1200 pixels. Requiring more than 600 of them in the face
      // colour leaves room for an arrow glyph without fixing where it falls.
      int face = 0;
      for (int y = 0; y < 50; ++y)
        for (int x = 13; x < 37; ++x) face += bmp.Pixel(x, y) == ColorToRGB(clBtnFace);
      EXPECT_GT(face, 24 * 50 / 2) << what;
    }
}
