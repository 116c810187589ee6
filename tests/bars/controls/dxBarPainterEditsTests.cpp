// The painters' edit fields, combo and spin buttons, colour-combo buttons,
// progress bars, label borders and date navigator buttons: part rectangles
// and metrics as values, drawing pixel by pixel on 32-bit DIB sections. The
// draw parameters stand on a toolbar button's control, whose bar supplies
// the background a transparent element shows.
#include "bars/controls/dxBarFlatPainter.h"
#include "foundation/dxCommon.h"
#include "foundation/dxOffice11.h"
#include "platform/core/StringLists.h"
#include "tests/bars/controls/dxBarControlsTestSupport.h"
#include "tests/bars/controls/dxBarPaintDib.h"

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <string>

namespace {

// The part rectangles live in the item control; the painter fills and reads them.
struct TPartsAccess : TdxBarItemControl {
  // FParts is not open to the tests, but a derived struct may name it, and the expression
  // &TPartsAccess::FParts has the type of a pointer to a member of TdxBarItemControl itself. That
  // pointer then works on any item control, so no TPartsAccess object is ever made and no control
  // is cast to one.
  static std::vector<TRect> TdxBarItemControl::*Member() { return &TPartsAccess::FParts; }
};

// Fixture with one real button on a real toolbar. A test makes a DIB, gets draw parameters for it
// from Params, calls a painter directly and reads the pixels back. The painters take part
// rectangles from the control and not from the parameters, so a test that needs certain parts
// assigns them through Parts before it draws.
class TItemPaintTest : public TBarWindowTest {
 protected:
  // The base set-up comes first because AddToolbar builds on it. The parts are copied here, before
  // a test can overwrite them, so TearDown can put back the ones the control had.
  void SetUp() override {
    TBarWindowTest::SetUp();
    TdxBar* bar = AddToolbar({L"库存"});
    Control = ButtonControl(bar, 0);
    FSavedParts = Parts();
  }
  // The parts are written back through Control and the parameters were built on it, so both steps
  // come before the base class tears its fixture down. By then the DIBs of the test body are gone
  // and the Canvas pointers in the parameters dangle, so nothing may be drawn from here on.
  void TearDown() override {
    Parts() = FSavedParts;
    for (TObject* params : FParams) TObject::Free(params);
    TBarWindowTest::TearDown();
  }
  // Makes parameters of the wanted kind for the button and keeps them in FParams until TearDown,
  // so a test must not free them. The canvas belongs to the DIB: the parameters can be drawn with
  // only while that DIB lives. Paint values are filled in by the base painter even when the test
  // goes on to draw with the flat one.
  template <class T>
  T* Params(TPaintDib& ADib) {
    // The cast makes Make pass on a pointer to the base item control instead of one to the button
    // control.
    T* params = Make<T>(static_cast<TdxBarItemControl*>(Control));
    FParams.push_back(params);
    params->Canvas = ADib.Canvas();
    params->DefaultButtonSize = TSize(23, 22);
    Base()->FillItemPaintValues(Control, params->PaintValues);
    return params;
  }
  // Returns the control's own vector by reference, so assigning to it changes what the next
  // painter call reads.
  std::vector<TRect>& Parts() { return Control->*TPartsAccess::Member(); }
  // What the bar paints as its own background: a transparent element shows it.
  COLORREF BarBackground() {
    // The expected background is painted and read back instead of being written down as a colour,
    // so the tests hold under any system colour scheme. Pixel (1, 1) lies inside the 4 x 4 area,
    // away from its edges.
    TPaintDib dib(4, 4);
    Control->Parent()->DrawBackgroundRect(dib.DC(), TRect(0, 0, 4, 4), true, clNone, Base()->ParentBkBrush(Control));
    return dib.At(1, 1);
  }
  static const TdxBarPainter* Base() { return TdxBarPainter::Instance(); }
  static const TdxBarFlatPainter* Flat() { return TdxBarFlatPainter::Instance(); }
  static COLORREF Sys(int AIndex) { return GetSysColor(AIndex); }

  // Borrowed from the toolbar made in SetUp; the fixture does not free it.
  TdxBarButtonControl* Control = nullptr;

 private:
  std::vector<TRect> FSavedParts;
  std::vector<TObject*> FParams;
};

// The columns of row Y that have AColor.
std::string ColumnsOf(const TPaintDib& ADib, int Y, COLORREF AColor) {
  // One character for each column, so a failed comparison shows the shape that was drawn. A
  // 7-pixel line from x = 4 on a DIB 17 wide reads "....#######......". The match is exact: a
  // blended pixel counts as a dot.
  std::string s;
  for (int x = 0; x < ADib.Width(); ++x) s += ADib.At(x, Y) == AColor ? '#' : '.';
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// Metrics and part rectangles
// ---------------------------------------------------------------------------

TEST(dxBarPainterEditMetrics, SizesOfArrowsButtonsAndFields) {
  const TdxBarPainter* base = TdxBarPainter::Instance();
  const TdxBarFlatPainter* flat = TdxBarFlatPainter::Instance();
  // The arrow is 7 wide and 4 high, which fits rows of 7, 5, 3 and 1 pixels; the button tests
  // below use the same size.
  EXPECT_EQ(TSize(7, 4), TdxBarPainter::GetSpinEditArrowSize(20));
  EXPECT_EQ(17, base->GetSpinEditButtonWidth(ptHorz, TRect(0, 0, 100, 20)));
  EXPECT_EQ(23, base->GetCustomColorButtonWidth(ptHorz, TRect(0, 0, 100, 25)));
  // Text height + border offsets + text margins + the difference to the caption margins.
  EXPECT_EQ(13 + 4 + 4 + 1, base->EditTextSize(nullptr, 13));
  // Flat comes to 20 where the base look has 22, because its border takes 1 pixel on each side
  // instead of 2. The border test below finds the same ring widths, and the two have to stay in
  // step or the text no longer fits its field.
  EXPECT_EQ(13 + 2 + 4 + 1, flat->EditTextSize(nullptr, 13));
  EXPECT_EQ(TRect(1, 1, 1, 1), flat->ComboControlButtonOffsets(ptHorz));
  TRect margins(0, 0, 50, 20);
  base->ApplyEditTextMargins(margins);
  EXPECT_EQ(TRect(2, 2, 48, 18), margins);
  // These offsets are the thickness of one side. Etched and bump need 2 because they are drawn as
  // two rings of different colours, lowered and raised as a single one.
  const struct {
    TdxBarStaticBorderStyle Style;
    int Offset;
  } borders[] = {{sbsNone, 0}, {sbsLowered, 1}, {sbsRaised, 1}, {sbsEtched, 2}, {sbsBump, 2}};
  for (const auto& b : borders) EXPECT_EQ(b.Offset, TdxBarPainter::StaticControlGetBorderOffsets(b.Style));
}

// Indexes used in all part lists: 0 is the text field, 1 the icon, 2 the caption, 3 the arrow
// button and 4 the custom colour button. The field from 60 to 200 loses 2 pixels on each side and
// becomes 62 to 198; the icon takes 10 to 30 and the caption the rest up to the field at 60.
TEST_F(TItemPaintTest, EditComboAndColourComboParts) {
  TPaintDib dib(4, 4);
  auto* edit = Params<TdxBarEditLikeControlDrawParams>(dib);
  std::vector<TRect> parts;
  // Icon 20 and caption 30 wide before a field from 60.
  Base()->CalculateEditParts(edit, parts, TRect(10, 0, 200, 22), TRect(60, 0, 200, 22), 20, 30);
  EXPECT_EQ(TRect(62, 2, 198, 20), parts[0]);
  EXPECT_EQ(TRect(10, 0, 30, 22), parts[1]);
  EXPECT_EQ(TRect(30, 0, 60, 22), parts[2]);
  // A transparent edit moves its icon 2 pixels to the right, from 10..30 to 12..32, without
  // changing its width.
  edit->IsTransparent = true;
  Base()->CalculateEditParts(edit, parts, TRect(10, 0, 200, 22), TRect(60, 0, 200, 22), 20, 30);
  EXPECT_EQ(TRect(12, 0, 32, 22), parts[1]);
  // The combo button comes after the edit parts and keeps the field's left edge.
  Base()->CalculateComboParts(edit, parts, TRect(0, 0, 100, 22), 11);
  // The right edge 100 less a border of 2 gives 98, and an arrow 11 wide starts at 87. The text
  // then ends at 86, one pixel before the arrow. Its left edge is still 62 from the earlier call,
  // although the field passed here starts at 0, because the same vector is handed on.
  EXPECT_EQ(TRect(87, 2, 98, 20), parts[3]);
  EXPECT_EQ(TRect(62, 2, 86, 20), parts[0]);

  auto* color = Params<TdxBarColorComboControlDrawParams>(dib);
  // With the button shown in a field 120 wide, the custom button takes 96 to 119 and the arrow 82
  // to 93. Without it the custom part is empty at the field's right edge and the arrow moves out
  // to 107..118. A field of 50 is too narrow for both, so it is laid out as if the button were
  // hidden, even though it was asked for.
  const struct {
    const char* Name;
    bool Show;
    TRect Field;
    TRect Custom, Arrow;
  } cases[] = {
      {"button shown", true, TRect(0, 0, 120, 25), TRect(96, 2, 119, 23), TRect(82, 2, 93, 23)},
      {"button hidden", false, TRect(0, 0, 120, 25), TRect(120, 0, 120, 25), TRect(107, 2, 118, 23)},
      {"field too narrow", true, TRect(0, 0, 50, 25), TRect(50, 0, 50, 25), TRect(37, 2, 48, 23)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    color->IsShowCustomColorButton = c.Show;
    // A fresh vector for each case keeps the parts of the previous layout from hiding one that was
    // not written.
    std::vector<TRect> p;
    Base()->CalculateColorComboParts(color, p, c.Field, 11);
    EXPECT_EQ(c.Custom, p[4]);
    EXPECT_EQ(c.Arrow, p[3]);
    // The text ends one pixel before the arrow in each layout: at 81, 106 and 36.
    EXPECT_EQ(c.Arrow.Left - 1, p[0].Right);
  }
}

// The buttons need a field wider than twice their column of 19 pixels: at 38 they shrink to zero
// width at the right edge, at 39 they appear from 21 to 38. The text's right edge follows from the
// buttons' left edge, 3 pixels before it in the base look (82 gives 79, 38 gives 35, 21 gives 18)
// and 2 in the flat look (82 gives 80).
TEST_F(TItemPaintTest, SpinButtonsHalveTheirColumnOrVanishOnANarrowField) {
  TPaintDib dib(4, 4);
  auto* spin = Params<TdxBarSpinEditDrawParams>(dib);
  const struct {
    const char* Name;
    const TdxBarPainter* Painter;
    TRect Field;
    TRect Up, Down;
    int FieldRight;
  } cases[] = {
      // A column of 17 + 2 pixels at the right, less its indents.
      {"base", Base(), TRect(0, 0, 100, 20), TRect(82, 0, 99, 10), TRect(82, 10, 99, 20), 79},
      // Flat: the buttons share their middle line, the border is 1 pixel.
      {"flat", Flat(), TRect(0, 0, 100, 20), TRect(82, 0, 99, 11), TRect(82, 10, 99, 20), 80},
      {"twice the column", Base(), TRect(0, 0, 38, 20), TRect(38, 0, 38, 10), TRect(38, 10, 38, 20), 35},
      {"a pixel wider", Base(), TRect(0, 0, 39, 20), TRect(21, 0, 38, 10), TRect(21, 10, 38, 20), 18},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<TRect> parts;
    c.Painter->CalculateSpinEditParts(spin, parts, c.Field);
    // In the flat look the upper button ends at 11 and the lower one starts at 10, so both own row
    // 10 and their frames draw one common line. The base look splits the 20 rows cleanly at 10.
    EXPECT_EQ(c.Up, parts[3]);
    EXPECT_EQ(c.Down, parts[4]);
    EXPECT_EQ(c.FieldRight, parts[0].Right);
  }
}

// clDefault in the style means no colour of its own, and the window colours step in. A disabled
// edit ignores the style altogether: yellow and navy are set in the last case, yet the parent's
// background and grey text come back.
TEST_F(TItemPaintTest, EditColoursFollowTheStyleAndTheEnabledState) {
  TPaintDib dib(4, 4);
  auto* edit = Params<TdxBarEditLikeControlDrawParams>(dib);
  const TColor parentBk = static_cast<TColor>(BrushColor(Base()->ParentBkBrush(Control)));
  const struct {
    bool Enabled;
    TColor StyleBk, StyleText;
    TColor Bk, Text;
  } cases[] = {
      {true, clDefault, clDefault, clWindow, clWindowText},
      {true, clYellow, clNavy, clYellow, clNavy},
      {false, clYellow, clNavy, parentBk, clGrayText},
  };
  for (const auto& c : cases) {
    edit->Enabled = c.Enabled;
    edit->StyleBkColor = c.StyleBk;
    edit->StyleTextColor = c.StyleText;
    TColor text, bk;
    Base()->EditGetColors(edit, text, bk);
    EXPECT_EQ(c.Bk, bk);
    EXPECT_EQ(c.Text, text);
  }
}

// ---------------------------------------------------------------------------
// Progress bars
// ---------------------------------------------------------------------------

TEST_F(TItemPaintTest, ProgressBandSmoothOrInChunksAndNeverPastTheBar) {
  // The filled length is the position's share of the range, applied to a bar of 20 pixels: 50 of
  // 0..100 gives 10. Positions outside the range are held at its ends, so 99 in 10..20 fills 20
  // and -5 fills none. An empty range has to give an empty band and not a division by zero. From
  // INT_MIN to INT_MAX the range is 4294967295, too large for an int, and position 0 must still
  // come out as 10.
  const COLORREF fill = RGB(200, 20, 20);
  const struct {
    const char* Name;
    TdxBarPaintType PaintType;
    int Min, Max, Position;
    bool Smooth;
    const char* Row;  // the filled columns of the middle row (of the middle column when vertical)
  } cases[] = {
      {"half, smooth", ptHorz, 0, 100, 50, true, "##########.................."},
      {"chunks of 6 and gaps of 2", ptHorz, 0, 20, 20, false, "######..######..####........"},
      {"above the maximum", ptHorz, 10, 20, 99, true, "####################........"},
      {"below the minimum", ptHorz, 10, 20, -5, true, "............................"},
      {"empty range", ptHorz, 5, 5, 5, true, "............................"},
      {"vertical chunks", ptVert, 0, 10, 10, false, "######..######..####........"},
      {"half of the widest range", ptHorz, INT_MIN, INT_MAX, 0, true, "##########.................."},
      {"the top of the widest range", ptHorz, INT_MIN, INT_MAX, INT_MAX, false, "######..######..####........"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The DIB is 8 pixels longer than the bar, so the last eight characters of each expected row
    // show whether the band ran past its end. That is also how the third chunk is seen to be cut:
    // it starts at 16 and keeps 4 of its 6 pixels.
    TPaintDib dib(28, 28);
    auto* progress = Params<TdxBarProgressControlDrawParams>(dib);
    progress->PaintType = c.PaintType;
    progress->Min = c.Min;
    progress->Max = c.Max;
    progress->Position = c.Position;
    progress->Smooth = c.Smooth;
    // A bar 20 long and 9 thick.
    const TRect bar = c.PaintType == ptVert ? TRect(0, 0, 9, 20) : TRect(0, 0, 20, 9);
    // The parameters hold the range and the position, while the bar rectangle and the colour are
    // passed in. A vertical bar lays its chunks from the top down, so the same expected string
    // serves for a column read from y = 0.
    Base()->ProgressControlDrawBar(progress, bar, static_cast<TColor>(fill));
    std::string row;
    for (int i = 0; i < 28; ++i) row += (c.PaintType == ptVert ? dib.At(4, i) : dib.At(i, 4)) == fill ? '#' : '.';
    EXPECT_EQ(c.Row, row);
    // The rest of the bar shows the bar's background, nothing outside it is touched.
    const COLORREF rest = c.PaintType == ptVert ? dib.At(4, 19) : dib.At(19, 4);
    // A full band covers the bar's last pixel, so there is no background left to compare in that
    // case.
    if (rest != fill) {
      EXPECT_EQ(BarBackground(), rest);
    }
    EXPECT_EQ(kMarker, dib.At(25, 25));
  }
}

namespace {

// Counts the chunks a progress band asks for, and gives up (throws) where a
// band on a small window would have long been drawn.
class TChunkCountingPainter : public TdxBarPainter {
 public:
  // Stands between the band loop and the real chunk drawing, so each chunk is counted before it is
  // drawn. The exception turns a loop that does not end into a failed EXPECT_NO_THROW instead of a
  // hanging test run.
  void ProgressControlFillDiscreteContent(TdxBarProgressControlDrawParams* AParams, const TRect& R,
                                          HBRUSH ABrush) const override {
    if (++Chunks > 1000) throw std::runtime_error("chunks without end");
    TdxBarPainter::ProgressControlFillDiscreteContent(AParams, R, ABrush);
  }
  // Mutable because the override has to stay const to match the painter's method.
  mutable int Chunks = 0;
};

}  // namespace

// A progress bar as long as the coordinates go draws only the chunks that can
// show, and a band that ends at the last coordinate ends.
TEST_F(TItemPaintTest, AProgressBandAtTheCoordinateLimitsDrawsOnlyTheChunksThatShow) {
  // Chunks start every 8 pixels, so a DIB 28 wide shows those at 0, 8, 16 and 24, the last one cut
  // to 4 pixels. Drawing a bar up to INT_MAX chunk by chunk would take hundreds of millions of
  // steps. The second bar lies wholly off the DIB; stepping by 8 near INT_MAX would overflow an
  // int before it passed the end.
  const COLORREF fill = RGB(200, 20, 20);
  const struct {
    const char* Name;
    TRect Bar;
    const char* Row;
  } cases[] = {{"from 0 to the last coordinate", TRect(0, 0, INT_MAX, 9), "######..######..######..####"},
               {"ending at the last coordinate", TRect(INT_MAX - 40, 0, INT_MAX, 9), "............................"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TPaintDib dib(28, 28);
    auto* progress = Params<TdxBarProgressControlDrawParams>(dib);
    progress->PaintType = ptHorz;
    progress->Max = 100;
    progress->Position = 100;
    TChunkCountingPainter painter;
    EXPECT_NO_THROW(painter.ProgressControlDrawBar(progress, c.Bar, static_cast<TColor>(fill)));
    // Four chunks show in the first case; the limit leaves room for one more at the edge of the
    // visible area. A bar of 40 pixels holds five at most.
    EXPECT_LE(painter.Chunks, 5);
    EXPECT_EQ(c.Row, ColumnsOf(dib, 4, fill));
  }
}

// ---------------------------------------------------------------------------
// Static controls
// ---------------------------------------------------------------------------

TEST_F(TItemPaintTest, StaticBorderStyles) {
  // Lowered has the shadow at the top left and raised the light colour. Etched and bump are two
  // rings with the colours in opposite order, which is why only these two change the pixel at (1,
  // 1); for the others that pixel is already content and keeps the marker.
  const COLORREF shadow = Sys(COLOR_BTNSHADOW), light = Sys(COLOR_BTNHIGHLIGHT);
  const struct {
    TdxBarStaticBorderStyle Style;
    COLORREF Outer, Second;  // base look at (0, 0) and (1, 1)
  } cases[] = {
      {sbsNone, kMarker, kMarker},
      {sbsLowered, shadow, kMarker},
      {sbsRaised, light, kMarker},
      {sbsEtched, shadow, light},
      {sbsBump, light, shadow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Style));
    const int offset = TdxBarPainter::StaticControlGetBorderOffsets(c.Style);
    // Both entries of the braced list need one common type, hence the cast of the flat painter to
    // its base.
    for (const TdxBarPainter* painter : {Base(), static_cast<const TdxBarPainter*>(Flat())}) {
      TPaintDib dib(10, 10);
      auto* label = Params<TdxBarStaticLikeControlDrawParams>(dib);
      label->BorderStyle = c.Style;
      label->BorderOffsets = TRect(offset, offset, offset, offset);
      TRect R(0, 0, 10, 10);
      painter->DrawStaticBorder(label, R);
      // R goes in as the whole label and comes back as what is left inside the border.
      // DrawStaticLikeControl below gives its content back in the same way.
      EXPECT_EQ(TRect(offset, offset, 10 - offset, 10 - offset), R);
      EXPECT_EQ(kMarker, dib.At(5, 5));
      // The base look is read at the corner, one pixel for each ring. For the flat look the last
      // border column is read, offset - 1, or column 0 when there is no border, and then the first
      // column inside it, which must still hold the marker.
      if (painter == Base()) {
        EXPECT_EQ(c.Outer, dib.At(0, 0));
        EXPECT_EQ(c.Second, dib.At(1, 1));
      } else {
        // The flat look fills the whole border in the shadow colour.
        EXPECT_EQ(offset > 0 ? shadow : kMarker, dib.At(offset - (offset > 0), 5));
        EXPECT_EQ(kMarker, dib.At(offset, 5));
      }
    }
  }
}

// Only the indents along the paint direction count. Horizontally, 40 x 20 with left 4, right 2 and
// a border of 1 leaves 5 to 37, while top and bottom lose just the border: 1 to 19. Vertically the
// top and bottom indents of 3 apply instead, giving 4 to 16, and the left and right ones are
// ignored.
TEST_F(TItemPaintTest, StaticControlIndentsAroundItsBorderedContent) {
  const struct {
    TdxBarPaintType PaintType;
    TRect Content;
    TPoint Strip, Edge;  // a pixel of the first indent strip, the border's top-left pixel
  } cases[] = {
      {ptHorz, TRect(5, 1, 37, 19), TPoint(1, 10), TPoint(4, 0)},
      {ptVert, TRect(1, 4, 39, 16), TPoint(20, 1), TPoint(0, 3)},
  };
  for (const auto& c : cases) {
    TPaintDib dib(40, 20);
    auto* label = Params<TdxBarStaticLikeControlDrawParams>(dib);
    label->PaintType = c.PaintType;
    label->BorderStyle = sbsLowered;
    label->BorderOffsets = TRect(1, 1, 1, 1);
    TRect R(0, 0, 40, 20);
    Base()->DrawStaticLikeControl(label, R, TRect(4, 3, 2, 3));
    EXPECT_EQ(c.Content, R);
    // The indent strips show the bar's background and the border starts after them, so its corner
    // is at (4, 0) and not at (0, 0). The middle stays unpainted: the content is left to the
    // caller.
    EXPECT_EQ(BarBackground(), dib.At(c.Strip.X, c.Strip.Y));
    EXPECT_EQ(Sys(COLOR_BTNSHADOW), dib.At(c.Edge.X, c.Edge.Y));
    EXPECT_EQ(kMarker, dib.At(20, 10));
  }
}

// A label squeezed below its indents has no content left, and neither its
// indent strips nor its border reach past it.
TEST_F(TItemPaintTest, StaticControlNarrowerThanItsIndentsPaintsOnlyItself) {
  // Both labels are 4 pixels long against indents of 6 + 6. Taken at face value, the first strip
  // would run from 10 to 16, past the label's end at 14, and the rectangle left for the border
  // would be turned inside out.
  const struct {
    TdxBarPaintType PaintType;
    TRect Bounds, Indents;
  } cases[] = {
      {ptHorz, TRect(10, 5, 14, 15), TRect(6, 0, 6, 0)},
      {ptVert, TRect(5, 10, 15, 14), TRect(0, 6, 0, 6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.PaintType));
    TPaintDib dib(30, 30);
    auto* label = Params<TdxBarStaticLikeControlDrawParams>(dib);
    label->PaintType = c.PaintType;
    label->BorderStyle = sbsLowered;
    label->BorderOffsets = TRect(1, 1, 1, 1);
    TRect R = c.Bounds;
    Base()->DrawStaticLikeControl(label, R, c.Indents);
    EXPECT_TRUE(R.IsEmpty());
    // Scans the whole DIB outside the label. The assertion inside ends the test at the first stray
    // pixel, so one wrong strip does not print hundreds of failures.
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 30; ++x)
        if (!c.Bounds.Contains(TPoint(x, y))) {
          ASSERT_EQ(kMarker, dib.At(x, y)) << x << "," << y;
        }
  }
}

// The left indent is a quarter of the bar's text size. Centring needs both taCenter and
// AllowCenter; with AllowCenter off the caption falls back to the left, so that case expects the
// same first column as the left-aligned one.
TEST_F(TItemPaintTest, StaticCaptionAlignment) {
  const int textSize = Control->Parent()->TextSize();
  const struct {
    const char* Name;
    TAlignment Alignment;
    bool AllowCenter;
    int FirstColumn, LastColumn;  // of text pixels; -1 where the other end decides
  } cases[] = {
      {"left", taLeftJustify, false, textSize / 4, -1},
      {"right", taRightJustify, false, -1, 97},
      {"centre not allowed", taCenter, false, textSize / 4, -1},
      {"centre", taCenter, true, -1, -1},
  };
  const COLORREF text = Sys(COLOR_BTNTEXT);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TPaintDib dib(100, 24);
    // The canvas of a new DIB does not have the bar's font. The expected indent is worked out from
    // the bar's text size, so the caption has to be drawn in the matching font.
    dib.Canvas()->Font()->Assign(Control->Parent()->Font());
    auto* label = Params<TdxBarStaticLikeControlDrawParams>(dib);
    label->Caption = L"工件";
    label->ViewStructure = {cpText};
    label->Alignment = c.Alignment;
    label->AllowCenter = c.AllowCenter;
    label->BackgroundBrush = dxBarSysBrush(COLOR_WINDOW);
    Base()->DrawStaticGlyphAndCaption(label, TRect(0, 0, 100, 24));
    // The control's own brush fills the background opaquely.
    EXPECT_EQ(Sys(COLOR_WINDOW), dib.At(0, 0));
    // The outer loop runs over the columns, so first is set once, at the leftmost text pixel,
    // while last is overwritten by each later hit and ends at the rightmost. Only pixels of the
    // exact text colour count.
    int first = -1, last = -1;
    for (int x = 0; x < 100; ++x)
      for (int y = 0; y < 24; ++y)
        if (dib.At(x, y) == text) {
          if (first < 0) first = x;
          last = x;
        }
    // Without a single text pixel the comparisons below would work on -1, so the test stops here.
    ASSERT_GE(first, 0);
    // Within the two columns a glyph's side bearing may leave empty.
    if (c.FirstColumn >= 0) {
      EXPECT_TRUE(first >= c.FirstColumn && first <= c.FirstColumn + 2) << first;
    }
    if (c.LastColumn >= 0) {
      EXPECT_TRUE(last <= c.LastColumn && last >= c.LastColumn - 2) << last;
    }
    if (c.FirstColumn < 0 && c.LastColumn < 0) {
      EXPECT_NEAR(100, first + last, 4) << first << ".." << last;  // no indent moves a centred text
    }
  }
}

// ---------------------------------------------------------------------------
// Edit fields
// ---------------------------------------------------------------------------

TEST_F(TItemPaintTest, EditBorderInEachState) {
  // The base look keeps a border of 2 pixels: hot it is sunken, shadow at the top left and light
  // at the bottom right, and disabled it shows a light inner ring that a transparent edit leaves
  // out. The flat look has 1 pixel, so (1, 1) is already part of its field and keeps the marker.
  const COLORREF bar = BarBackground(), highlight = Sys(COLOR_HIGHLIGHT);
  const COLORREF shadow = Sys(COLOR_BTNSHADOW), light = Sys(COLOR_BTNHIGHLIGHT);
  const struct {
    const char* Name;
    bool Flat, Selected, Enabled, Transparent;
    COLORREF Outer, OuterEnd, Inner;  // at (0, 0), the far corner and (1, 1)
  } cases[] = {
      {"base idle", false, false, true, false, bar, bar, bar},
      {"base hot", false, true, true, false, shadow, light, BrushColor(Base()->ParentBkBrush(Control))},
      {"base disabled", false, false, false, false, bar, bar, light},
      {"base disabled, transparent", false, false, false, true, bar, bar, bar},
      {"flat idle", true, false, true, false, bar, bar, kMarker},
      {"flat hot", true, true, true, false, highlight, highlight, kMarker},
      {"flat disabled", true, false, false, false, shadow, shadow, kMarker},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TPaintDib dib(30, 20);
    auto* edit = Params<TdxBarEditLikeControlDrawParams>(dib);
    edit->DrawSelected = c.Selected;
    edit->Enabled = c.Enabled;
    edit->IsTransparent = c.Transparent;
    TRect R(0, 0, 30, 20);
    (c.Flat ? Flat() : Base())->EditControlDrawBorder(edit, R);
    const int ring = c.Flat ? 1 : 2;
    // The field rectangle depends on the look and not on the state. An idle edit gives up the same
    // ring as a hot one, so its text does not jump when the mouse enters.
    EXPECT_EQ(TRect(ring, ring, 30 - ring, 20 - ring), R);
    EXPECT_EQ(c.Outer, dib.At(0, 0));
    EXPECT_EQ(c.OuterEnd, dib.At(29, 19));
    EXPECT_EQ(c.Inner, dib.At(1, 1));
    EXPECT_EQ(kMarker, dib.At(15, 10));
  }
}

// The caption is much longer than the field of 30 pixels, so a missing clip would show to the
// right of x = 40. A style background alone leaves the text in the window's text colour, and a
// disabled field takes the parent's background.
TEST_F(TItemPaintTest, EditTextFieldFillsItsRectangleOnly) {
  const struct {
    bool Enabled;
    TColor StyleBk;
    COLORREF Bk, Text;
  } cases[] = {
      {true, clDefault, Sys(COLOR_WINDOW), Sys(COLOR_WINDOWTEXT)},
      {true, clYellow, RGB(255, 255, 0), Sys(COLOR_WINDOWTEXT)},
      {false, clDefault, BrushColor(Base()->ParentBkBrush(Control)), Sys(COLOR_GRAYTEXT)},
  };
  for (const auto& c : cases) {
    TPaintDib dib(80, 24);
    dib.Canvas()->Font()->Assign(Control->Parent()->Font());
    auto* edit = Params<TdxBarEditLikeControlDrawParams>(dib);
    edit->Enabled = c.Enabled;
    edit->StyleBkColor = c.StyleBk;
    Base()->EditControlDrawTextField(edit, dib.Canvas(), TRect(10, 2, 40, 22), L"板材厚度 18 毫米");
    EXPECT_EQ(c.Bk, dib.At(10, 2));
    EXPECT_EQ(c.Bk, dib.At(39, 21));
    EXPECT_TRUE(dib.ColorsIn(TRect(12, 4, 40, 20)).count(c.Text));
    // The long text is clipped to the field, and the clip is given back.
    EXPECT_EQ(std::set<COLORREF>{kMarker}, dib.ColorsIn(TRect(40, 0, 80, 24)));
    // Filling the whole canvas after the call reaches (70, 12) only if the field's clip is no
    // longer in force.
    dib.Canvas()->FillRect(TRect(0, 0, 80, 24), clRed);
    EXPECT_EQ(RGB(255, 0, 0), dib.At(70, 12));
  }
}

namespace {

// Records the control's own steps and fills the whole canvas in the field step.
class TRecordingSteps : public TdxBarEditLikeControlSteps {
 public:
  explicit TRecordingSteps(TcxCanvas* ACanvas) : FCanvas(ACanvas) {}
  // Sets no clip in spite of its name. What keeps the oversized field step off the caption in
  // these tests therefore has to be the clip the painter sets itself.
  void DrawBorderAndClip() override { Calls += "border;"; }
  void DrawEditField() override {
    Calls += "field;";
    FCanvas->FillRect(TRect(0, 0, 200, 30), clRed);
  }
  std::string Calls;

 private:
  TcxCanvas* FCanvas;
};

}  // namespace

// The parts are set by hand here: the field from 62 to 198, an icon of no width and a caption of
// 60 pixels. The painter draws the caption first, takes it out of the clip region and then calls
// the two steps in the order the recorded string shows.
TEST_F(TItemPaintTest, EditLikeControlDrawsCaptionBeforeTheFieldAndProtectsIt) {
  TPaintDib dib(200, 30);
  dib.Canvas()->Font()->Assign(Control->Parent()->Font());
  auto* edit = Params<TdxBarEditLikeControlDrawParams>(dib);
  edit->Caption = L"厚度";
  edit->ViewStructure = {cpText};
  TRecordingSteps steps(dib.Canvas());
  edit->Steps = &steps;
  Parts() = {TRect(62, 2, 198, 28), TRect(0, 0, 0, 30), TRect(0, 0, 60, 30)};
  // The painter narrows the clip region of the canvas while it draws. Saving and restoring around
  // the call keeps that narrowing from outlasting it.
  dib.Canvas()->SaveClipRegion();
  Base()->DrawEditLikeControl(edit, TRect(0, 0, 200, 30));
  dib.Canvas()->RestoreClipRegion();
  EXPECT_EQ("border;field;", steps.Calls);
  // The field step could not paint over the caption part.
  const COLORREF red = RGB(255, 0, 0);
  // Shows that the field step really painted. Without this, the check that the caption holds no
  // red would also pass if nothing had been drawn.
  EXPECT_EQ(red, dib.At(100, 15));
  EXPECT_FALSE(dib.ColorsIn(TRect(0, 0, 60, 30)).count(red));
  // The caption is right-aligned and ends before the caption's right indent.
  const std::set<COLORREF> caption = dib.ColorsIn(TRect(0, 0, 56, 30));
  EXPECT_TRUE(caption.count(Sys(COLOR_BTNTEXT)));
  EXPECT_EQ(std::set<COLORREF>{BarBackground()}, dib.ColorsIn(TRect(56, 0, 60, 30)));
  // The caption's two characters end at 56, so the first 20 columns hold nothing but background. A
  // left-aligned caption would put text pixels there.
  EXPECT_EQ(std::set<COLORREF>{BarBackground()}, dib.ColorsIn(TRect(0, 0, 20, 30)));
}

// Only a menu edit shows its selection behind the caption; on a toolbar the bar's background stays
// although DrawSelected is set. The looks differ in the strip of the right indent: the base look
// leaves it in the bar's background, while the flat one runs the selection colour through to the
// field.
TEST_F(TItemPaintTest, EditCaptionBackgroundAndItsRightIndent) {
  const COLORREF bar = BarBackground();
  const struct {
    const char* Name;
    bool Flat;
    TdxBarPaintType PaintType;
    bool Selected;
    COLORREF Caption, Indent;  // the caption part and the strip of its right indent
  } cases[] = {
      {"toolbar", false, ptHorz, true, bar, bar},
      {"menu, hot", false, ptMenu, true, BrushColor(Base()->BarToolbarSelBrush()), bar},
      {"flat menu, hot", true, ptMenu, true, BrushColor(Flat()->BarToolbarSelBrush()),
       BrushColor(Flat()->BarToolbarSelBrush())},
      {"flat menu", true, ptMenu, false, bar, bar},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TPaintDib dib(80, 20);
    auto* edit = Params<TdxBarEditLikeControlDrawParams>(dib);
    edit->PaintType = c.PaintType;
    edit->DrawSelected = c.Selected;
    edit->ViewStructure = {cpText};
    Parts() = {TRect(40, 0, 80, 20), TRect(0, 0, 0, 20), TRect(0, 0, 40, 20)};
    (c.Flat ? Flat() : Base())->EditControlDrawBackground(edit);
    const int indent = (c.Flat ? Flat() : Base())->EditControlCaptionRightIndent();
    EXPECT_EQ(std::set<COLORREF>{c.Caption}, dib.ColorsIn(TRect(0, 0, 40 - indent, 20)));
    EXPECT_EQ(std::set<COLORREF>{c.Indent}, dib.ColorsIn(TRect(40 - indent, 0, 40, 20)));
    // The background step stops at the caption's end at 40 and leaves the field part to the
    // field's own drawing.
    EXPECT_EQ(kMarker, dib.At(60, 10));
  }
}

// The flat look frames the whole menu item, not just the field. The recording field step fills all
// 200 x 30 pixels with red, so the frame lasts only if it was taken out of the clip along with the
// caption. Corners and edge middles are sampled, and the red pixel in the centre shows that the
// fill did run.
TEST_F(TItemPaintTest, FlatSelectionFrameOfAMenuEditSurvivesTheField) {
  TPaintDib dib(200, 30);
  auto* edit = Params<TdxBarEditLikeControlDrawParams>(dib);
  edit->PaintType = ptMenu;
  edit->DrawSelected = true;
  TRecordingSteps steps(dib.Canvas());
  edit->Steps = &steps;
  Parts() = {TRect(62, 2, 198, 28), TRect(0, 0, 0, 30), TRect(0, 0, 60, 30)};
  dib.Canvas()->SaveClipRegion();
  Flat()->DrawEditLikeControl(edit, TRect(0, 0, 200, 30));
  dib.Canvas()->RestoreClipRegion();
  for (const TPoint p : {TPoint(0, 0), TPoint(100, 0), TPoint(199, 29), TPoint(0, 15), TPoint(199, 15)})
    EXPECT_EQ(Sys(COLOR_HIGHLIGHT), dib.At(p.X, p.Y)) << p.X << "," << p.Y;
  EXPECT_EQ(RGB(255, 0, 0), dib.At(100, 15));
}

// The client area first loses a 1-pixel border on each side: 100 x 80 becomes (1, 1, 99, 79). A
// sizable window then gives up the panel's height at the bottom for a bottom corner and at the top
// for a top corner. Without sizing the corner makes no difference.
TEST_F(TItemPaintTest, SystemPanelTakesItsStripOnTheGripSide) {
  const int panel = Base()->SysPanelSize();
  ASSERT_GT(panel, 0);
  const struct {
    bool Sizable;
    TdxCorner Corner;
    TRect Client;
  } cases[] = {
      {false, coBottomRight, TRect(1, 1, 99, 79)},
      {true, coBottomRight, TRect(1, 1, 99, 79 - panel)},
      {true, coTopLeft, TRect(1, 1 + panel, 99, 79)},
  };
  for (const auto& c : cases) {
    TRect client(0, 0, 100, 80);
    // The call takes the corner by reference, so it works on a copy of the table's value and the
    // test can check that it came back unchanged.
    TdxCorner corner = c.Corner;
    Base()->SysPanelCalcSize(nullptr, client, corner, nullptr, c.Sizable);
    EXPECT_EQ(c.Client, client);
    EXPECT_EQ(c.Corner, corner);
  }
}

namespace {

// File-level state because a window procedure is a plain function and has nowhere else to keep it.
// The test resets the counter before it hooks the window.
int gChanges = 0;
WNDPROC gPreviousEditProc = nullptr;

// Counts the change notices an edit window gets about itself.
LRESULT CALLBACK CountingEditProc(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
  // An edit control sends its own EN_CHANGE to its parent, not to itself. A WM_COMMAND that
  // reaches the edit and also names it as the sender therefore comes from the code under test, and
  // changes made by the system control are not counted.
  if (AMsg == WM_COMMAND && HIWORD(AWParam) == EN_CHANGE && reinterpret_cast<HWND>(ALParam) == AWnd) ++gChanges;
  return CallWindowProcW(gPreviousEditProc, AWnd, AMsg, AWParam, ALParam);
}

}  // namespace

// The window is a bare system edit holding three characters. Its procedure is replaced only after
// it has been created, so messages sent during creation are not seen by the counter.
TEST_F(TItemPaintTest, UpdatingTheEditWindowTextNotifiesOnlyOnChangeAndSelectsAll) {
  HWND edit = CreateWindowExW(0, L"EDIT", L"封边条", WS_CHILD, 0, 0, 100, 20, Form->Handle(), nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(edit);
  gChanges = 0;
  gPreviousEditProc =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingEditProc)));
  for (bool differs : {false, true}) {
    // Puts the caret after the first character with nothing selected, so a selection of 0 to 3
    // afterwards must come from the call. Repeating it on each pass keeps the second one from
    // passing on the first one's selection.
    SendMessageW(edit, EM_SETSEL, 1, 1);
    Base()->EditControlUpdateWndText(edit, differs);
    // Starts from 9, a position the three-character text does not have, so values that were never
    // written would fail the checks.
    DWORD start = 9, end = 9;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(0u, start);
    EXPECT_EQ(3u, end);
  }
  // Both passes select the text, but only the one with differs set sends the notice, so the total
  // is 1.
  EXPECT_EQ(1, gChanges);
  DestroyWindow(edit);
}

// Index -1 stands for the combo's own text and 0 for the first list line. Indexes on either side
// of that range, 5 and -2, must read nothing from the list, yet the item's background is still
// painted.
TEST_F(TItemPaintTest, ComboListLinesAndTheirIndexRange) {
  auto* items = Make<TStringList>();
  items->Add(L"橡木");
  const COLORREF text = RGB(0, 0, 255);
  const struct {
    const char* Name;
    bool Flat, Interior;
    int Index;
    bool HasText;
    int TextTop;
  } cases[] = {
      {"the combo's text", false, false, -1, true, 0},
      {"a line", false, false, 0, true, 0},
      {"past the list", false, false, 5, false, 0},
      {"below the list", false, false, -2, false, 0},
      {"flat in the combo's own field", true, true, 0, true, 2},
  };
  int baseTop = -1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TPaintDib dib(60, 24);
    dib.Canvas()->Font()->Assign(Control->Parent()->Font());
    dib.Canvas()->Font()->SetColor(static_cast<TColor>(text));
    dib.Canvas()->Brush()->SetColor(clWhite);
    (c.Flat ? Flat() : Base())->CustomComboDrawItem(dib.Canvas(), L"胡桃木", items, c.Index, TRect(0, 0, 60, 24),
                                                      c.Interior);
    EXPECT_EQ(RGB(255, 255, 255), dib.At(0, 0));
    int top = -1;
    // Stops at the first row with a text pixel, so top stays -1 when no text was drawn.
    for (int y = 0; y < 24 && top < 0; ++y)
      if (ColumnsOf(dib, y, text).find('#') != std::string::npos) top = y;
    EXPECT_EQ(c.HasText, top >= 0);
    if (c.Index == 0 && !c.Flat) baseTop = top;
    if (c.Flat) {
      EXPECT_EQ(baseTop + c.TextTop, top);
    }
  }
  TObject::Free(items);
}

// ---------------------------------------------------------------------------
// Buttons inside edit-like controls
// ---------------------------------------------------------------------------

TEST_F(TItemPaintTest, FlatSpinButtonInEachState) {
  // Button 3 is the upper one and 4 the lower one. Pressed means that ActiveButtonIndex names the
  // button being drawn, so the loop sets it to the current button, and -1 means that none is
  // pressed. An idle and a disabled button have no visible frame: frame and face are both the
  // parent's background.
  const TdxBarFlatBrushes& b = dxBarFlatBrushes();
  const COLORREF highlight = Sys(COLOR_HIGHLIGHT), parent = BrushColor(Base()->ParentBkBrush(Control));
  const struct {
    const char* Name;
    bool Selected, Pressed, Enabled;
    COLORREF Frame, Fill, Arrow;
  } cases[] = {
      {"idle", false, false, true, parent, parent, Sys(COLOR_BTNTEXT)},
      {"hot", true, false, true, highlight, BrushColor(b.Sel), Sys(COLOR_BTNTEXT)},
      {"pressed", true, true, true, highlight, BrushColor(b.DownedSel), Sys(COLOR_BTNTEXT)},
      {"disabled", false, false, false, parent, parent, Sys(COLOR_BTNSHADOW)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    for (int button : {3, 4}) {
      TPaintDib dib(17, 10);
      auto* spin = Params<TdxBarSpinEditDrawParams>(dib);
      spin->ArrowSize = TSize(7, 4);
      spin->DrawSelected = c.Selected;
      spin->Enabled = c.Enabled;
      spin->ActiveButtonIndex = c.Pressed ? button : -1;
      Flat()->SpinEditControlDrawButton(spin, TRect(0, 0, 17, 10), button);
      EXPECT_EQ(c.Frame, dib.At(0, 0));
      EXPECT_EQ(c.Fill, dib.At(1, 1));
      // The arrow's base row of 7 pixels from x = 4 and its apex 3 rows away.
      const int base = button == 3 ? 6 : 3, apex = button == 3 ? 3 : 6;
      // The arrow covers columns 4 to 10 with its tip at 7, in rows 3 to 6. Up and down swap the
      // widest row and the tip: 6 and 3 for button 3, 3 and 6 for button 4.
      EXPECT_EQ("....#######......", ColumnsOf(dib, base, c.Arrow));
      EXPECT_EQ(".......#.........", ColumnsOf(dib, apex, c.Arrow));
    }
  }
}

// Pressing moves the arrow one pixel right and down, so its widest row goes from 6 to 7 and its
// first column from 4 to 5.
TEST_F(TItemPaintTest, BaseSpinArrowIsEmbossedWhenDisabledAndShiftsWhenPressed) {
  const struct {
    bool Enabled, Pressed;
    int BaseRow, FirstColumn;
    COLORREF Color;
  } cases[] = {{true, false, 6, 4, Sys(COLOR_BTNTEXT)},
               {true, true, 7, 5, Sys(COLOR_BTNTEXT)},
               {false, false, 6, 4, Sys(COLOR_BTNSHADOW)}};
  for (const auto& c : cases) {
    TPaintDib dib(17, 10);
    auto* spin = Params<TdxBarSpinEditDrawParams>(dib);
    spin->ArrowSize = TSize(7, 4);
    spin->Enabled = c.Enabled;
    spin->ActiveButtonIndex = c.Pressed ? 3 : -1;
    Base()->SpinEditControlDrawButton(spin, TRect(0, 0, 17, 10), 3);
    const std::string row = ColumnsOf(dib, c.BaseRow, c.Color);
    EXPECT_EQ(static_cast<size_t>(c.FirstColumn), row.find('#'));
    EXPECT_EQ(7, std::count(row.begin(), row.end(), '#'));
    if (!c.Enabled) {
      // The disabled arrow has a light copy shifted by one pixel right and down. Its widest row
      // lies at row 7 in columns 5 to 11, so (11, 7) is a pixel the shadow-coloured arrow does not
      // cover.
      EXPECT_EQ(Sys(COLOR_BTNHIGHLIGHT), dib.At(11, 7));
    }
  }
  TPaintDib dib(4, 4);
  auto* spin = Params<TdxBarSpinEditDrawParams>(dib);
  spin->HotPartIndex = 4;
  spin->ActiveButtonIndex = 3;
  // The states are 1 idle, 2 hot, 3 pressed and 4 disabled. Each button is judged by its own
  // index, so button 3 can be pressed while 4 is hot. Disabled wins over the rest: the last check
  // still has ActiveButtonIndex at 3 and gets 4.
  EXPECT_EQ(3, Base()->GetSpinEditButtonState(spin, 3));
  EXPECT_EQ(2, Base()->GetSpinEditButtonState(spin, 4));
  spin->HotPartIndex = -1;
  EXPECT_EQ(1, Base()->GetSpinEditButtonState(spin, 4));
  spin->Enabled = false;
  EXPECT_EQ(4, Base()->GetSpinEditButtonState(spin, 3));
}

// An idle button has a frame in the window colour, so it blends into the field. A disabled one has
// frame and face in the parent's background. The arrow changes to the highlight text colour only
// when dropped down; a hot button keeps the normal one.
TEST_F(TItemPaintTest, FlatComboButtonFaceAndArrow) {
  const TdxBarFlatBrushes& b = dxBarFlatBrushes();
  const struct {
    const char* Name;
    bool Selected, DroppedDown, Enabled;
    COLORREF Frame, Fill, Arrow;
  } cases[] = {
      {"idle", false, false, true, Sys(COLOR_WINDOW), BrushColor(Base()->ParentBkBrush(Control)),
       Sys(COLOR_BTNTEXT)},
      {"hot", true, false, true, Sys(COLOR_HIGHLIGHT), BrushColor(b.Sel), Sys(COLOR_BTNTEXT)},
      {"dropped down", true, true, true, Sys(COLOR_HIGHLIGHT), BrushColor(b.DownedSel),
       Sys(COLOR_HIGHLIGHTTEXT)},
      {"disabled", false, false, false, BrushColor(Base()->ParentBkBrush(Control)),
       BrushColor(Base()->ParentBkBrush(Control)), Sys(COLOR_BTNSHADOW)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TPaintDib dib(20, 20);
    auto* combo = Params<TdxBarEditLikeControlDrawParams>(dib);
    combo->DrawSelected = c.Selected;
    combo->DroppedDown = c.DroppedDown;
    combo->Enabled = c.Enabled;
    // An 11-pixel button: a hot one frames one pixel outside it.
    const TRect button(5, 2, 16, 18);
    Flat()->ComboControlDrawArrowButton(combo, button, true);
    // The hot frame grows from (5, 2, 16, 18) to (4, 1, 17, 19), over the pixels the combo layout
    // leaves around the button.
    const TRect frame = c.Selected ? TRect(4, 1, 17, 19) : button;
    EXPECT_EQ(c.Frame, dib.At(frame.Left, frame.Top));
    EXPECT_EQ(c.Frame, dib.At(frame.Right - 1, frame.Bottom - 1));
    EXPECT_EQ(c.Fill, dib.At(frame.Left + 1, frame.Top + 1));
    // A downward arrow of size 3 (11 div 4 = 2, made odd): 5, 3 and 1 pixels.
    int rows = 0;
    for (int y = 0; y < 20; ++y) {
      const std::string row = ColumnsOf(dib, y, c.Arrow);
      const auto n = std::count(row.begin(), row.end(), '#');
      // Counts only the rows between the frame's top and bottom lines, because the frame may share
      // the arrow's colour under some colour schemes. The counter shortens the expected width with
      // each row found: 5, 3, 1.
      if (n && y > frame.Top && y < frame.Bottom - 1) {
        EXPECT_EQ(5 - 2 * rows++, n) << y;
      }
    }
    EXPECT_EQ(3, rows);
  }
}

TEST_F(TItemPaintTest, CustomColourButtonDots) {
  const struct {
    bool Enabled, Pressed;
    COLORREF Dot;
    int Shift;
  } cases[] = {{true, false, Sys(COLOR_BTNTEXT), 0}, {false, false, Sys(COLOR_BTNSHADOW), 0}};
  for (const auto& c : cases) {
    TPaintDib dib(23, 21);
    auto* color = Params<TdxBarColorComboControlDrawParams>(dib);
    color->Enabled = c.Enabled;
    color->IsPressed = c.Pressed;
    Flat()->ColorComboDrawCustomButton(color, TRect(0, 0, 23, 21));
    // Inside the frame 21 x 19: cells of 3, the first 3 from the left, 3 up from the bottom.
    for (int y : {14, 16}) EXPECT_EQ("....###...###...###....", ColumnsOf(dib, y, c.Dot)) << y;
    for (int y : {13, 17}) EXPECT_EQ(std::string(23, '.'), ColumnsOf(dib, y, c.Dot)) << y;
  }
}

// An expanded header has the shadow colour and a hot one the highlight, while the flat look uses
// its own selection brush under a highlight frame. A disabled header keeps its fill but shows no
// arrow in the highlight text colour.
TEST_F(TItemPaintTest, InPlaceSubItemHeaderInEachState) {
  const COLORREF shadow = Sys(COLOR_BTNSHADOW), highlight = Sys(COLOR_HIGHLIGHT);
  const COLORREF light = Sys(COLOR_HIGHLIGHTTEXT), text = Sys(COLOR_BTNTEXT);
  const struct {
    const char* Name;
    bool Flat, Selected, Expanded, Enabled;
    COLORREF Edge, Fill, Arrow;
    int ArrowPixels;
  } cases[] = {
      {"expanded", false, false, true, true, shadow, shadow, light, 16},
      {"hot, collapsed", false, true, false, true, highlight, highlight, light, 16},
      {"flat hot", true, true, true, true, highlight, BrushColor(dxBarFlatBrushes().Sel), text, 16},
      {"disabled", false, false, true, false, shadow, shadow, light, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TPaintDib dib(120, 20);
    auto* header = Params<TdxBarInPlaceSubItemControlDrawParams>(dib);
    header->PaintType = ptMenu;
    header->DrawSelected = c.Selected;
    header->IsExpanded = c.Expanded;
    header->Enabled = c.Enabled;
    header->ArrowSize = TSize(16, 4);
    (c.Flat ? Flat() : Base())->InPlaceSubItemControlDrawInMenu(header, TRect(0, 0, 120, 20));
    // The header does not fill its last row: row 19 keeps the parent's background as a gap to
    // whatever follows below.
    EXPECT_EQ(BrushColor(Base()->ParentBkBrush(Control)), dib.At(60, 19));
    EXPECT_EQ(c.Edge, dib.At(0, 0));
    EXPECT_EQ(c.Fill, dib.At(5, 5));
    int arrow = 0;
    for (int y = 0; y < 20; ++y) {
      // Only the last 20 columns are counted, where the arrow stands. 16 pixels is what rows or
      // columns of 7, 5, 3 and 1 add up to, so one number fits the expanded and the collapsed
      // arrow alike.
      const std::string row = ColumnsOf(dib, y, c.Arrow).substr(100);
      arrow += static_cast<int>(std::count(row.begin(), row.end(), '#'));
    }
    EXPECT_EQ(c.ArrowPixels, arrow);
  }
}

// With top and bottom both at 10, the row left free at the bottom would be row 9, above the
// header. The painter has to leave before it draws that row, even for a selected header.
TEST_F(TItemPaintTest, InPlaceSubItemWithoutHeightPaintsNothing) {
  for (const TdxBarPainter* painter : {Base(), static_cast<const TdxBarPainter*>(Flat())}) {
    TPaintDib dib(120, 20);
    auto* header = Params<TdxBarInPlaceSubItemControlDrawParams>(dib);
    header->PaintType = ptMenu;
    header->DrawSelected = true;
    header->ArrowSize = TSize(16, 4);
    painter->InPlaceSubItemControlDrawInMenu(header, TRect(0, 10, 120, 10));
    EXPECT_EQ(std::set<COLORREF>{kMarker}, dib.ColorsIn(TRect(0, 0, 120, 20)));
  }
}

// The base button is raised with two rings: the text colour at the bottom and right outside,
// shadow and light inside, and the face colour along the top. The flat button has a single shadow
// line and the face right behind it.
TEST_F(TItemPaintTest, DateNavigatorButtons) {
  const COLORREF text = Sys(COLOR_BTNTEXT), face = Sys(COLOR_BTNFACE), shadow = Sys(COLOR_BTNSHADOW);
  const COLORREF light = Sys(COLOR_BTNHIGHLIGHT);
  const struct {
    const char* Name;
    bool Flat;
    TPoint At;
    COLORREF Color;
  } pixels[] = {
      {"base bottom edge", false, TPoint(10, 19), text}, {"base right edge", false, TPoint(29, 5), text},
      {"base top edge", false, TPoint(10, 0), face},     {"base inner bottom", false, TPoint(10, 18), shadow},
      {"base inner top", false, TPoint(10, 1), light},   {"base notch", false, TPoint(28, 1), face},
      {"flat outer", true, TPoint(0, 0), shadow},        {"flat inner", true, TPoint(1, 1), face},
      {"flat face", true, TPoint(2, 2), face},
  };
  for (bool flat : {false, true}) {
    TPaintDib dib(30, 20);
    (flat ? Flat() : Base())->DateNavigatorDrawButton(nullptr, dib.DC(), TRect(0, 0, 30, 20), L"7", false);
    for (const auto& p : pixels)
      if (p.Flat == flat) {
        EXPECT_EQ(p.Color, dib.At(p.At.X, p.At.Y)) << p.Name;
      }
  }
}

// ---------------------------------------------------------------------------
// Labels, separators and edits inside menus
// ---------------------------------------------------------------------------

namespace {

// The first column of R that holds AColor, -1 when none does.
int FirstColumnOf(const TPaintDib& ADib, const TRect& R, COLORREF AColor) {
  // Goes column by column, so the first hit is the leftmost one whatever its row. The result is a
  // DIB coordinate and not an offset from R.Left.
  for (int x = R.Left; x < R.Right; ++x)
    for (int y = R.Top; y < R.Bottom; ++y)
      if (ADib.At(x, y) == AColor) return x;
  return -1;
}

// A look whose menus have a band under their items.
struct TBandedPainter : TdxBarPainter {
  bool SubMenuControlHasBand() const override { return true; }
};

}  // namespace

// Drawing the label also stores the icon's place in the control's view info, so ImageBounds has to
// be read after the draw call and holds the result of the painter used last. The icon is centred
// in its column, with the halves rounded by integer division.
TEST_F(TItemPaintTest, MenuLabelPutsItsGlyphInTheIconColumnAndItsTextAfterTheBand) {
  const int iconArea = Control->Parent()->IconAreaSize();
  const COLORREF text = Sys(COLOR_BTNTEXT);
  for (const TdxBarPainter* painter : {Base(), static_cast<const TdxBarPainter*>(Flat())}) {
    SCOPED_TRACE(painter == Base() ? "base" : "flat");
    TPaintDib dib(160, 24);
    dib.Canvas()->Font()->Assign(Control->Parent()->Font());
    auto* label = Params<TdxBarStaticLikeControlDrawParams>(dib);
    label->PaintType = ptMenu;
    label->Caption = L"工件";
    label->ViewStructure = {cpIcon, cpText};
    label->Alignment = taLeftJustify;
    label->BackgroundBrush = dxBarSysBrush(COLOR_WINDOW);
    const TRect R(0, 0, 160, 24);
    painter->DrawStaticGlyphAndCaption(label, R);
    const TRect column = painter->SubMenuControlGetItemIconRect(R, iconArea);
    const TRect image = Control->ViewInfo()->ImageBounds;
    EXPECT_EQ(column.Left + (column.Width() - image.Width()) / 2, image.Left);
    EXPECT_EQ(column.Top + (column.Height() - image.Height()) / 2, image.Top);
    const int indent = painter->SubMenuControlGetItemTextIndent(painter->SubMenuFrameOf(Control));
    // The text starts 3 pixels after the icon area in the base look and 9 in the flat one. The
    // edit test at the end expects the same 9 for a caption beside an icon, which keeps labels and
    // edits of a flat menu in one line.
    EXPECT_EQ(iconArea + (painter == Base() ? 3 : 9), indent);
    const int first = FirstColumnOf(dib, R, text);
    EXPECT_TRUE(first >= indent && first <= indent + 2) << first;
  }
}

// Without a caption a separator is one line: at row 4 in the base look, at row 10 in the flat one.
// With a caption it becomes a header between lines at rows 0 and 18, and as the first item of a
// menu it drops the upper line.
TEST_F(TItemPaintTest, MenuSeparatorWithAndWithoutCaption) {
  const COLORREF shadow = Sys(COLOR_BTNSHADOW);
  const int bandEnd = Flat()->SubMenuTextAreaOffset(Control->Parent()->TextSize());
  const struct {
    const char* Name;
    bool Flat;
    bool Caption, IsTop;
    std::vector<int> LineRows;  // rows whose middle pixel has the shadow colour
  } cases[] = {
      {"base group line", false, false, false, {4}},
      {"flat group line", true, false, false, {10}},
      {"captioned", false, true, false, {0, 18}},
      {"captioned on top", false, true, true, {18}},
      {"flat captioned", true, true, false, {0, 18}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TPaintDib dib(160, 20);
    dib.Canvas()->Font()->Assign(Control->Parent()->Font());
    auto* separator = Params<TdxBarSeparatorControlDrawParams>(dib);
    separator->PaintType = ptMenu;
    separator->IsTop = c.IsTop;
    if (c.Caption) {
      separator->Caption = L"刀具";
      separator->ViewStructure = {cpText};
    }
    (c.Flat ? Flat() : Base())->DrawSeparatorControl(separator, TRect(0, 0, 160, 20));
    std::vector<int> rows;
    // Column 150 lies right of the short caption and of the flat look's band, so only the
    // separator's lines can have the shadow colour there.
    for (int y = 0; y < 20; ++y)
      if (dib.At(150, y) == shadow) rows.push_back(y);
    EXPECT_EQ(c.LineRows, rows);
    // Nothing of the menu item is left unpainted.
    EXPECT_FALSE(dib.ColorsIn(TRect(0, 0, 160, 20)).count(kMarker));
    if (c.Flat && !c.Caption) {
      // The flat line starts after the band and its indent.
      EXPECT_EQ(BrushColor(Flat()->BarToolbarBrush()), dib.At(bandEnd - 1, 10));
      // The rectangle is one row high, so the search sees only the group line itself. A line that
      // started under the band would give a smaller column.
      EXPECT_EQ(bandEnd + Flat()->SubMenuBeginGroupIndent(), FirstColumnOf(dib, TRect(0, 10, 160, 11), shadow));
    }
  }
  // On a toolbar a separator showing its caption is a header between two
  // lines as well; without it, the toolbar's group line.
  for (const bool caption : {true, false}) {
    SCOPED_TRACE(caption ? "toolbar header" : "toolbar group line");
    TPaintDib dib(160, 20);
    dib.Canvas()->Font()->Assign(Control->Parent()->Font());
    auto* separator = Params<TdxBarSeparatorControlDrawParams>(dib);
    separator->Caption = L"刀具";
    // The caption text is set in both passes. What makes the separator a header is cpText in its
    // view structure, not a caption that isn't empty.
    if (caption) separator->ViewStructure = {cpText};
    Base()->DrawSeparatorControl(separator, TRect(0, 0, 160, 20));
    // Leaves out the two rows at the top and at the bottom, where the header's lines run, and
    // looks for caption pixels only between them.
    EXPECT_EQ(caption, dib.ColorsIn(TRect(0, 2, 160, 18)).count(Sys(COLOR_BTNTEXT)) > 0);
    EXPECT_EQ(caption, dib.At(150, 0) == shadow && dib.At(150, 18) == shadow);
    EXPECT_TRUE(dib.ColorsIn(TRect(0, 0, 160, 20)).count(shadow));
  }
}

// The edit paints behind its caption only when three things hold together: the look has a band,
// the edit stands in a menu and it shows no icon. Each of the other cases breaks one of them, and
// the marker must then still be there at (10, 10).
TEST_F(TItemPaintTest, EditInAMenuCaptionBackgroundUnderABandAndCaptionIndentBesideTheIcon) {
  static const TBandedPainter banded;
  const struct {
    const char* Name;
    const TdxBarPainter* Painter;
    TdxBarPaintType PaintType;
    bool Icon;
    bool CaptionPainted;
  } cases[] = {
      {"band, iconless menu edit", &banded, ptMenu, false, true},
      {"band, menu edit with icon", &banded, ptMenu, true, false},
      {"band, toolbar edit", &banded, ptHorz, false, false},
      {"no band", Base(), ptMenu, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TPaintDib dib(80, 20);
    auto* edit = Params<TdxBarEditLikeControlDrawParams>(dib);
    edit->PaintType = c.PaintType;
    if (c.Icon) edit->ViewStructure = {cpIcon};
    Parts() = {TRect(40, 0, 80, 20), TRect(0, 0, 0, 20), TRect(0, 0, 40, 20)};
    c.Painter->EditControlDrawBackground(edit);
    EXPECT_EQ(c.CaptionPainted, dib.At(10, 10) != kMarker);
  }
  // Beside an icon in a flat menu the caption starts where item texts start.
  TPaintDib dib(4, 4);
  auto* edit = Params<TdxBarEditLikeControlDrawParams>(dib);
  edit->PaintType = ptMenu;
  edit->ViewStructure = {cpIcon, cpText};
  EXPECT_EQ(9, Flat()->EditControlCaptionRelativeLeftIndent(edit));
  // The flat indents take their left side from the caption's relative indent, so the two checks
  // have to give the same 9. The base look stays at 2 even beside an icon.
  EXPECT_EQ(9, Flat()->EditControlIndents(edit, 1).Left);
  EXPECT_EQ(2, Base()->EditControlIndents(edit, 1).Left);
}
