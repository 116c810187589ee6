// The look-and-feel skin painter: what it takes from the skin, and the Office
// 2003 look wherever the skin has nothing for an operation.
#include "tests/skins/SkinsTestSupport.h"

#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxLookAndFeelPaintersRegistry.h"
#include "platform/core/Components.h"
#include "platform/gui/StdCtrls.h"
#include "platform/core/SysUtils.h"
#include "skins/dxSkinsLookAndFeelPainter.h"
#include "skins/dxSkinsStrs.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <vector>

using namespace skintest;

namespace {

using TColorOperation = TColor (TcxCustomLookAndFeelPainter::*)() const;

// Registering a null skin gives the painter a table with no skin in it, so each answer has to come
// from the fallback. The expected side is asked of the Office 2003 painter at run time instead of
// being written out, so a change to that look's colours needs no change here.
TEST(dxSkinLookAndFeelPainter, WithoutSkinMembersTheColoursAreTheOffice2003Ones) {
  TRegisteredSkin registered(nullptr);
  // Each row holds a pointer to a member function of the common base class. Called on either
  // painter it reaches that painter's own answer, so one row serves for both sides of the
  // comparison.
  const std::pair<const char*, TColorOperation> cases[] = {
      {"content", &TcxCustomLookAndFeelPainter::DefaultContentColor},
      {"content text", &TcxCustomLookAndFeelPainter::DefaultContentTextColor},
      {"selection", &TcxCustomLookAndFeelPainter::DefaultSelectionColor},
      {"hyperlink", &TcxCustomLookAndFeelPainter::DefaultHyperlinkTextColor},
      {"header", &TcxCustomLookAndFeelPainter::DefaultHeaderColor},
      {"header text", &TcxCustomLookAndFeelPainter::DefaultHeaderTextColor},
      {"grid line", &TcxCustomLookAndFeelPainter::DefaultGridLineColor},
      {"group", &TcxCustomLookAndFeelPainter::DefaultGroupColor},
      {"vertical grid line", &TcxCustomLookAndFeelPainter::DefaultVGridLineColor},
      {"vertical grid category", &TcxCustomLookAndFeelPainter::DefaultVGridCategoryColor},
      {"pivot header area", &TcxCustomLookAndFeelPainter::PivotGridHeadersAreaTextColor},
      {"date navigator text", &TcxCustomLookAndFeelPainter::DefaultDateNavigatorTextColor},
  };
  // The brackets around the member access are needed: a call binds tighter than the
  // pointer-to-member operator, and without them the line does not compile.
  for (auto [name, operation] : cases) EXPECT_EQ((Skinned()->*operation)(), (Office11()->*operation)()) << name;
  EXPECT_EQ(Skinned()->ButtonBorderSize(cxbsNormal), Office11()->ButtonBorderSize(cxbsNormal));
  EXPECT_EQ(Skinned()->FooterCellBorderSize(), Office11()->FooterCellBorderSize());
  // A header with neighbours on its left and top gives up those two edges, so an edge shared by
  // two headers is not drawn twice.
  const TcxBorders borders = Skinned()->HeaderBorders({nLeft, nTop});
  EXPECT_FALSE(borders.Contains(bLeft));
  EXPECT_FALSE(borders.Contains(bTop));
}

// Two rules for a skin colour that is present but left at clDefault. The content colour counts it
// as unset and falls back to the Office 2003 look; the selection colour hands the stored value on
// as it is. The test gives both the same clDefault, so only the rule can make the answers differ.
TEST(dxSkinLookAndFeelPainter, StrictColoursIgnoreUnsetValuesPresentOnesDoNot) {
  REQUIRE_SKIN_ENGINE();
  auto* skin = Make<TdxSkin>(L"Colours", false, nullptr);
  skin->AddColor(L"ContentColor", clDefault);
  skin->AddColor(L"ContentTextColor", clMaroon);
  skin->AddColor(L"SelectionColor", clDefault);
  skin->AddGroup(L"Common")->AddElement(L"Header")->SetTextColor(clTeal);
  TRegisteredSkin registered(skin);
  EXPECT_EQ(Skinned()->DefaultContentColor(), Office11()->DefaultContentColor());
  EXPECT_EQ(Skinned()->DefaultContentTextColor(), clMaroon);
  // Here clDefault is the skin's own answer passed through, not a sign that nothing was found.
  // Putting this operation under the strict rule would return the Office 2003 selection colour and
  // fail here.
  EXPECT_EQ(Skinned()->DefaultSelectionColor(), clDefault);
  EXPECT_EQ(Skinned()->DefaultHeaderTextColor(), clTeal);
  // The skin sets a text colour for the header but no fill, so there is no fixed value to expect.
  // What has to hold is that the footer and the header give the same fill.
  EXPECT_EQ(Skinned()->DefaultFooterColor(), Skinned()->DefaultHeaderColor());
}

TEST(dxSkinLookAndFeelPainter, AHeaderWithoutBordersOverlapsItsNeighboursInsideItsClip) {
  REQUIRE_SKIN_ENGINE();
  auto* skin = Make<TdxSkin>(L"Header", false, nullptr);
  TdxSkinElement* header = skin->AddGroup(L"Common")->AddElement(L"Header");
  header->SetColor(RGB(0, 0, 255));
  // The casts from 0 to 3 reach the four sides of the element. All get the same red, so a red
  // pixel means a border was drawn and a blue one means the fill, whichever side is looked at.
  for (int side = 0; side < 4; ++side) header->Borders()->Items(TcxBorder(side))->SetColor(RGB(255, 0, 0));
  TRegisteredSkin registered(skin);
  // The element has its red borders in both rounds; only the borders asked for change. With none
  // asked for, the edge pixels must show the blue fill, so the skin's borders may not appear
  // inside the bounds.
  for (bool borders : {false, true}) {
    TSkinDib dib(40, 40);
    dib.Fill(0);
    PaintOn(dib, [&](TcxCanvas* canvas) {
      const TRect bounds(10, 10, 30, 30);
      Skinned()->DrawHeader(canvas, bounds, bounds, TcxNeighbors(), borders ? cxBordersAll : TcxBorders(),
                            cxbsNormal, taLeftJustify, vaCenter, false, false, L"", nullptr, clBlack, clWhite, nullptr,
                            false, false);
    });
    EXPECT_EQ(dib.At(10, 10), borders ? Rgb(255, 0, 0) : Rgb(0, 0, 255)) << borders;
    // Right and bottom are exclusive. For bounds of 10 to 30 the last painted column is 29, and
    // (30, 30) is the first pixel outside, just as (9, 9) is the last one before the top left
    // corner.
    EXPECT_EQ(dib.At(29, 20), borders ? Rgb(255, 0, 0) : Rgb(0, 0, 255)) << borders;
    EXPECT_EQ(dib.At(9, 9), 0u) << borders;
    EXPECT_EQ(dib.At(30, 30), 0u) << borders;
  }
  // A header with no room (empty, or squeezed past empty) paints nothing at
  // all, not a line along its edge.
  for (bool borders : {false, true})
  for (const TRect bounds : {TRect(10, 10, 10, 30), TRect(30, 10, 10, 30), TRect(10, 30, 30, 10), TRect(11, 10, 10, 30), TRect(10, 11, 30, 10)}) {
    // The rectangles cover zero width, sides swapped by 20 pixels, and a size of exactly -1. The
    // last kind matters where a header is widened to push its borders out: one pixel added on each
    // side turns a width of -1 into 1, which would show as a line.
    SCOPED_TRACE(testing::Message() << borders << ": " << bounds.Left << "," << bounds.Top << "," << bounds.Right
                                    << "," << bounds.Bottom);
    TSkinDib dib(40, 40);
    dib.Fill(0);
    PaintOn(dib, [&](TcxCanvas* canvas) {
      Skinned()->DrawHeader(canvas, bounds, bounds, TcxNeighbors(), borders ? cxBordersAll : TcxBorders(),
                            cxbsNormal, taLeftJustify, vaCenter, false, false, L"", nullptr, clBlack, clWhite,
                            nullptr, false, false);
    });
    // The whole bitmap is searched, not just the bounds, because a swapped rectangle may be
    // painted somewhere else. The assertion stops at the first wrong pixel, so one failure does
    // not print up to 1600 messages.
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) ASSERT_EQ(dib.At(x, y), 0u) << x << "," << y;
  }
}

TEST(dxSkinLookAndFeelPainter, ScrollBarPagesInTheNormalStateLeaveTheBackground) {
  REQUIRE_SKIN_ENGINE();
  auto* skin = Make<TdxSkin>(L"Scroll", false, nullptr);
  skin->AddGroup(L"Common")->AddElement(L"ScrollContentHorz")->SetColor(RGB(0, 255, 0));
  TRegisteredSkin registered(skin);
  // The page area lies over the track, which has its own drawing operation. In the normal state
  // the page therefore adds nothing and the black bitmap stays; when hot it has to paint the
  // content element's green.
  for (TcxButtonState state : {cxbsNormal, cxbsHot}) {
    TSkinDib dib(20, 20);
    dib.Fill(0);
    PaintOn(dib, [&](TcxCanvas* canvas) {
      Skinned()->DrawScrollBarPart(canvas, true, TRect(0, 0, 20, 20), sbpPageDown, state);
    });
    EXPECT_EQ(dib.At(10, 10), state == cxbsNormal ? 0u : Rgb(0, 255, 0)) << int(state);
  }
}

TEST(dxSkinLookAndFeelPainter, TheScrollBarTrackIsRenderedOnceForRepeatedPaints) {
  REQUIRE_SKIN_ENGINE();
  auto* skin = Make<TdxSkin>(L"Track", false, nullptr);
  TdxSkinElement* track = skin->AddGroup(L"Common")->AddElement(L"ScrollContentVert");
  track->SetColor(RGB(0, 0, 200));
  TRegisteredSkin registered(skin);
  TSkinDib dib(20, 60);
  // The count is a running total shared by the process and may already include other tests'
  // renderings, so only the difference from this starting value means anything.
  const int before = TdxSkinElementCache::RenderCount();
  PaintOn(dib, [](TcxCanvas* canvas) {
    // The three paints use the same rectangle, direction and skin. The first has to render the
    // element and the next two have to reuse that rendering, so the counter goes up by exactly
    // one.
    for (int i = 0; i < 3; ++i) Skinned()->DrawScrollBarBackground(canvas, TRect(0, 0, 17, 60), false);
  });
  EXPECT_EQ(TdxSkinElementCache::RenderCount() - before, 1);
  EXPECT_EQ(dib.At(8, 30), Rgb(0, 0, 200));
  // A changed skin is never painted from the old rendering.
  track->SetColor(RGB(200, 0, 0));
  // The size and direction are the same as before, so nothing but the new colour tells this paint
  // from the earlier ones. A kept rendering that ignored changes of the element would still show
  // blue 200 here.
  PaintOn(dib, [](TcxCanvas* canvas) { Skinned()->DrawScrollBarBackground(canvas, TRect(0, 0, 17, 60), false); });
  EXPECT_EQ(dib.At(8, 30), Rgb(200, 0, 0));
}

// The engine's shutdown takes every class it registered out of the class
// registry, the string property too, and leaves no shared object behind.
TEST(dxSkinEngineModule, ShutdownUnregistersEveryClassAndStartUpBringsThemBack) {
  // From here until the matching start-up call the engine is down for the whole process. Nothing
  // that needs a skin element may run in between, and the start-up has to be reached or the tests
  // that follow would find no registered classes.
  dxSkinsCoreFinalize();
  const CLSID known = dxPngEncoderClsid;
  // The identifier is cleared so that a later non-empty value can only come from a new lookup.
  // Left alone, it would pass the comparison below even if writing a skin never looked the encoder
  // up.
  dxPngEncoderClsid = CLSID{};
  EXPECT_EQ(GetClass(L"TdxSkinStringProperty"), nullptr);
  EXPECT_EQ(GetClass(L"TdxSkinElement"), nullptr);
  EXPECT_EQ(TdxSkinProperty::FindRegistered(L"TdxSkinColor"), nullptr);
  // The empty element and the part stream are shared objects of the module. A null answer shows
  // that they were let go and also that asking for them does not create them again while the
  // engine is down.
  EXPECT_EQ(dxSkinEmptyElement(), nullptr);
  EXPECT_EQ(dxSkinPartStream(), nullptr);
  dxSkinsCoreInitialize();
  EXPECT_EQ(GetClass(L"TdxSkinStringProperty"), TdxSkinStringProperty::StaticClass());
  EXPECT_EQ(TdxSkinProperty::FindRegistered(L"TdxSkinColor"), TdxSkinColor::StaticClass());
  EXPECT_TRUE(dxSkinEmptyElement());
  // Start-up leaves the PNG encoder to the first skin written, which looks it up.
  if (dxIsGdiPlusReady()) {
    auto skin = MakeOwned<TdxSkin>(L"Written", false, nullptr);
    TdxSkinElement* element = skin->AddGroup(L"Group")->AddElement(L"Element");
    // The picture is what makes this skin need the encoder: it gives the save an image to write
    // out. The skin is never registered with a painter, so the owning pointer frees it at the end
    // of the block.
    SetTexture(element->Image(), 4, 4, [](int, int) { return Rgb(0, 0, 200); });
    TMemoryStream written;
    skin->SaveToStream(&written);
    EXPECT_TRUE(IsEqualCLSID(dxPngEncoderClsid, known));
    EXPECT_GT(written.Size(), 0);
  }
  // Put back outside the block on purpose. When GDI+ is not ready nothing is written, so nothing
  // looks the encoder up, and the cleared value would otherwise stay for the tests after this one.
  dxPngEncoderClsid = known;
}

TEST(dxSkinLookAndFeelPainter, EllipsisDotsGrowWithTheButtonsContentWidth) {
  REQUIRE_SKIN_ENGINE();
  auto* skin = Make<TdxSkin>(L"Editors", false, nullptr);
  TdxSkinElement* button = skin->AddGroup(L"Editors")->AddElement(L"EditorButton");
  // Two pixels a side are taken off before the dots are laid out. A button 15 wide keeps a content
  // width of 11 and one 16 wide keeps 12; that single pixel is what changes the size of the dots
  // in the cases below.
  button->SetContentOffset(TRect(2, 2, 2, 2));
  button->SetTextColor(RGB(255, 0, 0));
  TRegisteredSkin registered(skin);
  struct TCase {
    TRect bounds;
    // For the 15 pixel button the dots are one pixel wide and three apart, centred on column 7.
    // For the 16 pixel one they are two wide and four apart: 3 and 4, 7 and 8, 11 and 12, evenly
    // about the middle between columns 7 and 8.
    std::vector<int> dotColumns;  // the red columns in row 4
  };
  // A button at the low end of the int range keeps its dots there: the sum of
  // two sides must not wrap round into view.
  const TCase cases[] = {{TRect(0, 0, 15, 10), {4, 7, 10}},
                         {TRect(0, 0, 16, 10), {3, 4, 7, 8, 11, 12}},
                         {TRect(INT_MIN, 0, INT_MIN + 16, 10), {}}};
  // In the last case the two sides add up to twice INT_MIN plus 16, which wraps to 16 in 32 bits.
  // Half of that is column 8, in plain view on this 20 pixel bitmap, so a wrapped sum would show
  // red where an empty column list allows none.
  for (const TCase& c : cases) {
    TSkinDib dib(20, 10);
    dib.Fill(0);
    PaintOn(dib, [&](TcxCanvas* canvas) {
      Skinned()->DrawEditorButton(canvas, c.bounds, cxbkEllipsisBtn, cxbsNormal);
    });
    for (int x = 0; x < 20; ++x) {
      // Every column of row 4 is checked, not only those with dots, so a dot that is too wide or
      // an extra one fails as surely as a missing one.
      const bool dot = std::find(c.dotColumns.begin(), c.dotColumns.end(), x) != c.dotColumns.end();
      EXPECT_EQ(dib.At(x, 4), dot ? Rgb(255, 0, 0) : 0u) << c.bounds.Left << "+" << c.bounds.Width() << " x " << x;
    }
  }
}

TEST(dxSkinLookAndFeelPainter, NavigationButtonsWidenToTheirMinimumAndCalendarColoursAreStrict) {
  REQUIRE_SKIN_ENGINE();
  auto* skin = Make<TdxSkin>(L"Scheduler", false, nullptr);
  TdxSkinControlGroup* scheduler = skin->AddGroup(L"Scheduler");
  // Only the width has a minimum. A height of 0 asks for nothing, so the rows of the buttons play
  // no part in the cases.
  for (const wchar_t* name : {L"NavButtonPrev", L"NavButtonNext"}) scheduler->AddElement(name)->SetMinSize(TSize(16, 0));
  TdxSkinControlGroup* editors = skin->AddGroup(L"Editors");
  // AddProperty is told which class to create but returns the general property type. The class
  // argument and the cast have to name the same class; if one changes, so must the other.
  static_cast<TdxSkinColor*>(editors->AddProperty(L"CalendarDayTextColor", TdxSkinColor::StaticClass()))
      ->SetValue(clPurple);
  editors->AddProperty(L"CalendarHolidayTextColor", TdxSkinColor::StaticClass());  // clDefault
  TRegisteredSkin registered(skin);
  // At an end of the int range a button widens as far as the range goes; one
  // over the whole range is wide enough (its width does not fit an int).
  const struct {
    bool Next;
    // A button grows away from its fixed edge. The next button keeps its right side: 110 less 16
    // moves the left from 100 to 94. The previous button keeps its left side: 100 plus 16 moves
    // the right to 116.
    TRect Bounds, Expected;
  } cases[] = {{true, TRect(100, 0, 110, 60), TRect(94, 0, 110, 60)},
               {false, TRect(100, 0, 110, 60), TRect(100, 0, 116, 60)},
               {true, TRect(INT_MIN + 5, 0, INT_MIN + 10, 60), TRect(INT_MIN, 0, INT_MIN + 10, 60)},
               {false, TRect(INT_MAX - 10, 0, INT_MAX - 5, 60), TRect(INT_MAX - 10, 0, INT_MAX, 60)},
               {true, TRect(INT_MIN, 0, INT_MAX, 60), TRect(INT_MIN, 0, INT_MAX, 60)}};
  for (const auto& c : cases) {
    // The bounds go in as the button's present place and come back widened, so each case works on
    // its own copy. The text and arrow rectangles are filled by the same call but are not part of
    // what is checked.
    TRect bounds = c.Bounds, text, arrow;
    Skinned()->CalculateSchedulerNavigationButtonRects(c.Next, true, TSize(), TSize(), bounds, text, arrow);
    EXPECT_EQ(bounds.Left, c.Expected.Left) << c.Next << " " << c.Bounds.Left;
    EXPECT_EQ(bounds.Right, c.Expected.Right) << c.Next << " " << c.Bounds.Left;
  }
  EXPECT_EQ(Skinned()->DefaultDateNavigatorTextColor(), clPurple);
  // The holiday property exists in the skin but still holds clDefault, which the strict rule
  // treats as unset. The day colour above was given a value and is taken from the skin, so the two
  // lines show both sides of the rule.
  EXPECT_EQ(Skinned()->DefaultDateNavigatorHolydayTextColor(), Office11()->DefaultDateNavigatorHolydayTextColor());
  EXPECT_EQ(Skinned()->DefaultDateNavigatorSeparator2Color(), clNone);
}

TEST(dxSkinLookAndFeelPainter, AGroupBoxFrameSurroundsItsClientOnlyOnTheSidesWithBorders) {
  REQUIRE_SKIN_ENGINE();
  auto* skin = Make<TdxSkin>(L"Group", false, nullptr);
  TdxSkinControlGroup* common = skin->AddGroup(L"Common");
  TdxSkinElement* frame = common->AddElement(L"GroupPanelTop");
  frame->SetColor(RGB(255, 0, 0));
  // The top offset differs from the other three, so a mix-up of sides shows in the pixels below
  // and in the border size at the end.
  frame->SetContentOffset(TRect(2, 3, 2, 2));
  common->AddElement(L"GroupPanelNoBorder")->SetColor(RGB(0, 0, 255));
  TRegisteredSkin registered(skin);
  struct TCase {
    TcxBorders borders;
    TPoint point;
    DWORD color;
  };
  // With offsets of 2 and 3 the client would begin at (2, 3), yet that pixel still belongs to the
  // frame and the client shows from (3, 4). A panel's border, tested further down, leaves (2, 3)
  // alone. With only the top border asked for, column 0 is already client while row 1 is still
  // frame.
  const TCase cases[] = {{cxBordersAll, TPoint(1, 10), Rgb(255, 0, 0)},   {cxBordersAll, TPoint(10, 2), Rgb(255, 0, 0)},
                         {cxBordersAll, TPoint(10, 10), Rgb(0, 0, 255)},  {cxBordersAll, TPoint(2, 3), Rgb(255, 0, 0)},
                         {cxBordersAll, TPoint(3, 4), Rgb(0, 0, 255)},
                         {{bTop}, TPoint(0, 10), Rgb(0, 0, 255)},          {{bTop}, TPoint(10, 1), Rgb(255, 0, 0)}};
  for (const TCase& c : cases) {
    TSkinDib dib(20, 20);
    dib.Fill(0);
    PaintOn(dib, [&](TcxCanvas* canvas) {
      Skinned()->DrawGroupBoxContent(canvas, TRect(0, 0, 20, 20), cxgpTop, c.borders);
    });
    EXPECT_EQ(dib.At(c.point.X, c.point.Y), c.color) << c.point.X << "," << c.point.Y;
  }
  // The reported border size is the plain content offset. It does not include the extra pixel of
  // frame seen at (2, 3) above.
  EXPECT_EQ(Skinned()->GroupBoxBorderSize(false, cxgpTop), TRect(2, 3, 2, 2));
}

// The frame of a group box is its content's drawing: with the skin's
// elements the frame and client, without them what the Office 2003 look
// draws as content, which is nothing (not its frame).
TEST(dxSkinLookAndFeelPainter, AGroupBoxFrameIsItsContentsDrawing) {
  REQUIRE_SKIN_ENGINE();
  auto* skin = Make<TdxSkin>(L"Group", false, nullptr);
  TdxSkinControlGroup* common = skin->AddGroup(L"Common");
  common->AddElement(L"GroupPanelTop")->SetColor(RGB(255, 0, 0));
  common->AddElement(L"GroupPanelNoBorder")->SetColor(RGB(0, 0, 255));
  // The skin has to come first: it is handed to a registration that ends with its round of the
  // loop, and the second round does not use it. That round registers no skin at all, which gives
  // the fallback half of the test.
  for (TdxSkin* withElements : {skin, static_cast<TdxSkin*>(nullptr)}) {
    TRegisteredSkin registered(withElements);
    TSkinDib frame(20, 20), content(20, 20);
    // The bitmaps start in a colour that nothing here paints. On black, a fallback that painted
    // black could not be told from one that painted nothing, and painting nothing is what the
    // second round expects.
    frame.Fill(0x123456);
    content.Fill(0x123456);
    PaintOn(frame, [](TcxCanvas* canvas) {
      Skinned()->DrawGroupBoxFrame(canvas, TRect(0, 0, 20, 20), true, cxgpTop, cxBordersAll);
    });
    PaintOn(content, [](TcxCanvas* canvas) {
      Skinned()->DrawGroupBoxContent(canvas, TRect(0, 0, 20, 20), cxgpTop, cxBordersAll);
    });
    // Both corners, the left edge and the middle are compared, so the frame operation has to match
    // the content operation in the border and in the client area alike.
    for (TPoint p : {TPoint(0, 0), TPoint(0, 10), TPoint(10, 10), TPoint(19, 19)})
      EXPECT_EQ(frame.At(p.X, p.Y), content.At(p.X, p.Y)) << bool(withElements) << " " << p.X << "," << p.Y;
    EXPECT_EQ(frame.At(0, 10), withElements ? Rgb(255, 0, 0) : 0x123456u);
    EXPECT_EQ(frame.At(10, 10), withElements ? Rgb(0, 0, 255) : 0x123456u);
  }
}

TEST(dxSkinLookAndFeelPainter, DisabledNavigatorGlyphsAreGreyedByTheirAlpha) {
  struct TCase {
    // An RGBQUAD is laid out blue, green, red, reserved, so the fourth number of each row is the
    // alpha. The order of the first three does not affect the result, since they are only added
    // up.
    RGBQUAD pixel;
    Byte grey;
  };
  // (2 x alpha + red + green + blue) div 5
  const TCase cases[] = {{{0, 0, 0, 0}, 0},       {{255, 255, 255, 255}, 255}, {{10, 20, 30, 100}, 52},
                         {{0, 0, 200, 200}, 120}, {{3, 1, 0, 4}, 2}};
  // Worked through, {10, 20, 30, 100} gives 200 + 60 = 260, and a fifth is 52. {3, 1, 0, 4} gives
  // 12 and the division drops the rest, leaving 2. The largest sum, 510 + 765 = 1275, gives 255,
  // so the result fits a byte for every input.
  for (const TCase& c : cases) {
    RGBQUAD pixel = c.pixel;
    // The pixels are changed in place, so the call gets a copy and the row keeps its alpha for the
    // last check: greying may not alter how strongly a pixel is blended.
    dxSkinGrayPixels(&pixel, 1);
    EXPECT_EQ(pixel.rgbRed, c.grey);
    EXPECT_EQ(pixel.rgbGreen, c.grey);
    EXPECT_EQ(pixel.rgbBlue, c.grey);
    EXPECT_EQ(pixel.rgbReserved, c.pixel.rgbReserved);
  }
}

TEST(dxSkinLookAndFeelPainter, TheMinimalThumbComesFromTheThumbElementOrTheOffice2003Look) {
  REQUIRE_SKIN_ENGINE();
  {
    // The inner block ends this registration before the next one is made. The two would otherwise
    // overlap, and the painter has to answer first without a skin and then with one.
    TRegisteredSkin registered(nullptr);
    EXPECT_EQ(Skinned()->ScrollBarMinimalThumbSize(true), Office11()->ScrollBarMinimalThumbSize(true));
  }
  auto* skin = Make<TdxSkin>(L"Thumb", false, nullptr);
  TdxSkinElement* thumb = skin->AddGroup(L"Common")->AddElement(L"ScrollThumbVert");
  SetTexture(thumb->Image(), 9, 14, [](int, int) { return Rgb(1, 2, 3); });
  TRegisteredSkin registered(skin);
  // The thumb picture is 9 wide and 14 high. For a vertical bar the minimum is measured along the
  // bar, so it is the height that comes back; the unequal sides keep a mix-up from passing.
  EXPECT_EQ(Skinned()->ScrollBarMinimalThumbSize(true), 14);
}


// Paints `paint` on a black DIB and returns it.
template <class F>
std::unique_ptr<TSkinDib> PaintedDib(int width, int height, F paint) {
  auto dib = std::make_unique<TSkinDib>(width, height);
  // Black is the mark for "not painted" in the tests that use this helper. An operation that
  // paints black cannot be told from one that paints nothing, so expected colours have to differ
  // from 0.
  dib->Fill(0);
  PaintOn(*dib, paint);
  return dib;
}

bool SameDibs(const std::unique_ptr<TSkinDib>& a, const std::unique_ptr<TSkinDib>& b, int width, int height) {
  // The caller passes the size, and both bitmaps must be at least that large. The comparison stops
  // at the first difference and reports only that there is one, so the callers add a name or case
  // to the failure where several are compared.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (a->At(x, y) != b->At(x, y)) return false;
  return true;
}

TdxSkinColor* AddEditorsColor(TdxSkinControlGroup* group, const wchar_t* name, TColor value) {
  // The property goes into whichever group is passed; it is the callers that pass the editors
  // group. A value of clDefault is allowed and creates a property that exists but counts as unset
  // under the strict rule.
  auto* color = static_cast<TdxSkinColor*>(group->AddProperty(name, TdxSkinColor::StaticClass()));
  color->SetValue(value);
  return color;
}

// At 3:00:00 the hour hand points right and the minute and second hands up;
// the whole clock, background included, stays inside its rectangle.
TEST(dxSkinLookAndFeelPainter, TheClockIsDrawnInsideItsRectangleWithTheHandsAtTheirTime) {
  REQUIRE_SKIN_ENGINE();
  auto* skin = Make<TdxSkin>(L"Clock", false, nullptr);
  TdxSkinControlGroup* editors = skin->AddGroup(L"Editors");
  // The hands take their colour from the face element's text colour. Neither this element nor the
  // glass has a picture or a fill, so the hands stay red and the background stays the colour given
  // to the call.
  editors->AddElement(L"ClockFace")->SetTextColor(RGB(255, 0, 0));
  editors->AddElement(L"ClockGlass");
  TRegisteredSkin registered(skin);
  // The clock sits in a 50 pixel square with a margin of 10 on every side, so anything drawn past
  // its rectangle lands on black pixels that the cases below look at.
  const auto dib = PaintedDib(70, 70, [](TcxCanvas* canvas) {
    Skinned()->DrawClock(canvas, TRect(10, 10, 60, 60), EncodeTime(3, 0, 0, 0), RGB(0, 0, 255));
  });
  const DWORD red = Rgb(255, 0, 0), blue = Rgb(0, 0, 255);
  struct TCase {
    int x, y;
    DWORD color;
  };
  // Centre (35, 35), radii 23: the hour hand reaches x 52, the minute hand y 15.
  const TCase cases[] = {{45, 35, red},  {50, 35, red},  {35, 22, red},  {35, 17, red}, {25, 35, blue},
                         {35, 45, blue}, {10, 10, blue}, {59, 59, blue}, {9, 9, 0},     {60, 60, 0},
                         {9, 35, 0},     {35, 60, 0}};
  for (const TCase& c : cases) EXPECT_EQ(dib->At(c.x, c.y), c.color) << c.x << "," << c.y;
  // The hands' outline pen leaves no dot of its own colour behind.
  int stray = 0;
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 70; ++x) stray += dib->At(x, y) == Rgb(0, 0x80, 0x80) ? 1 : 0;
  EXPECT_EQ(stray, 0);
  // Hands for a clock at the low end of the int range stay with it: the sum
  // of two sides must not wrap round into view.
  const auto distant = PaintedDib(70, 70, [](TcxCanvas* canvas) {
    // The top and bottom add up to twice INT_MIN plus 50, which wraps to 50 in 32 bits. Half of
    // that is row 25, so hands centred on a wrapped sum would appear in the middle of this bitmap.
    dxSkinDrawClockHands(canvas, TRect(10, INT_MIN, 60, INT_MIN + 50), EncodeTime(3, 0, 0, 0), RGB(255, 0, 0));
  });
  int shown = 0;
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 70; ++x) shown += distant->At(x, y) != 0 ? 1 : 0;
  EXPECT_EQ(shown, 0);
  // A clock far larger than the canvas (its bitmap could not be made) draws
  // the part the canvas shows: here the background around its centre.
  const auto huge = PaintedDib(70, 70, [](TcxCanvas* canvas) {
    // The clock measures 100000 pixels a side. At four bytes a pixel a bitmap of it would take 40
    // billion bytes, so the drawing has to be limited to what the canvas shows.
    Skinned()->DrawClock(canvas, TRect(35 - 50000, 35 - 50000, 35 + 50000, 35 + 50000), EncodeTime(3, 0, 0, 0),
                         RGB(0, 0, 255));
  });
  for (const TPoint& p : {TPoint(0, 0), TPoint(69, 0), TPoint(0, 69), TPoint(69, 69)})
    EXPECT_EQ(huge->At(p.X, p.Y), blue) << p.X << "," << p.Y;

  // Without the clock's elements it is the Office 2003 one.
  registered.Info()->SetSkin(nullptr);
  // The same clock is drawn through whichever painter is passed, so both bitmaps start out black
  // and get the same rectangle, time and background colour, and only the painter can make them
  // differ.
  auto draw = [](const TcxCustomLookAndFeelPainter* painter) {
    return PaintedDib(70, 70, [painter](TcxCanvas* canvas) {
      painter->DrawClock(canvas, TRect(10, 10, 60, 60), EncodeTime(3, 0, 0, 0), RGB(0, 0, 255));
    });
  };
  EXPECT_TRUE(SameDibs(draw(Skinned()), draw(Office11()), 70, 70));
  // The table let go of the skin when it was given null above, and it does not free a skin it
  // gives up. From then on the skin belongs to the test, which has to free it, and only after the
  // table has stopped using it.
  TObject::Free(skin);
}

// Editor buttons, buttons in a group and the scheduler's navigator button draw
// "EditorButton", close buttons "CloseButton"; without them the buttons fall
// back, except the navigator button, which has no fallback.
TEST(dxSkinLookAndFeelPainter, EditorButtonElementsOrTheirFallbacks) {
  REQUIRE_SKIN_ENGINE();
  auto* skin = Make<TdxSkin>(L"Buttons", false, nullptr);
  TdxSkinControlGroup* editors = skin->AddGroup(L"Editors");
  TdxSkinElement* button = editors->AddElement(L"EditorButton");
  button->SetColor(RGB(0, 200, 0));
  TRegisteredSkin registered(skin);
  // The rectangle leaves two pixels free all round, so (10, 10) shows what a button paints and (1,
  // 1) shows whether it keeps to its bounds.
  const TRect r(2, 2, 18, 18);
  using TDraw = void (*)(const TcxCustomLookAndFeelPainter*, TcxCanvas*, const TRect&);
  const std::pair<const char*, TDraw> skinned[] = {
      {"editor button",
       [](const TcxCustomLookAndFeelPainter* p, TcxCanvas* c, const TRect& r) {
         p->DrawEditorButton(c, r, cxbkEditorBtn, cxbsHot);
       }},
      {"button in group",
       [](const TcxCustomLookAndFeelPainter* p, TcxCanvas* c, const TRect& r) {
         p->DrawButtonInGroup(c, r, cxbsNormal, 3, 1, clRed);
       }},
      {"scheduler navigator button",
       [](const TcxCustomLookAndFeelPainter* p, TcxCanvas* c, const TRect& r) {
         p->DrawSchedulerNavigatorButton(c, r, cxbsNormal);
       }},
  };
  // The operations ask for different button states, but the element has a plain fill and no
  // picture. They must all come out in the same green, which proves the element used and not the
  // state.
  for (auto [name, draw] : skinned) {
    const auto dib = PaintedDib(20, 20, [&](TcxCanvas* c) { draw(Skinned(), c, r); });
    EXPECT_EQ(dib->At(10, 10), Rgb(0, 200, 0)) << name;
    EXPECT_EQ(dib->At(1, 1), 0u) << name;
  }
  // This element is added when the skin is already registered and has been painted from. The
  // painter has to take up the new element, not go on with what it knew before. Its red differs
  // from the editor button's green, so a mix-up of the two would show.
  editors->AddElement(L"CloseButton")->SetColor(RGB(200, 0, 0));
  const auto close = PaintedDib(20, 20, [&](TcxCanvas* c) { Skinned()->DrawFilterCloseButton(c, r, cxbsNormal); });
  EXPECT_EQ(close->At(10, 10), Rgb(200, 0, 0));

  // Without a skin the buttons are the Office 2003 ones, and the navigator
  // button is not drawn at all.
  registered.Info()->SetSkin(nullptr);
  // The table was detached from the skin first. Freeing the skin while the table still held it
  // would leave the draws below working with a skin that is gone.
  TObject::Free(skin);
  const std::pair<const char*, TDraw> fallbacks[] = {
      {"close button",
       [](const TcxCustomLookAndFeelPainter* p, TcxCanvas* c, const TRect& r) {
         p->DrawEditorButton(c, r, cxbkCloseBtn, cxbsNormal);
       }},
      {"filter close button",
       [](const TcxCustomLookAndFeelPainter* p, TcxCanvas* c, const TRect& r) {
         p->DrawFilterCloseButton(c, r, cxbsHot);
       }},
      {"button in group",
       [](const TcxCustomLookAndFeelPainter* p, TcxCanvas* c, const TRect& r) {
         p->DrawButtonInGroup(c, r, cxbsNormal, 3, 1, clRed);
       }},
  };
  // These operations do have an Office 2003 counterpart, so their whole bitmaps are compared. The
  // navigator button has none, which is why it is checked on its own below.
  for (auto [name, draw] : fallbacks) {
    const auto viaSkin = PaintedDib(20, 20, [&](TcxCanvas* c) { draw(Skinned(), c, r); });
    const auto viaOffice = PaintedDib(20, 20, [&](TcxCanvas* c) { draw(Office11(), c, r); });
    EXPECT_TRUE(SameDibs(viaSkin, viaOffice, 20, 20)) << name;
  }
  const auto nothing = PaintedDib(20, 20, [&](TcxCanvas* c) { Skinned()->DrawSchedulerNavigatorButton(c, r, cxbsHot); });
  EXPECT_EQ(nothing->At(10, 10), 0u);
}

TEST(dxSkinLookAndFeelPainter, ButtonGroupBordersCentreTheNavigatorGlyphInTheEditorButton) {
  REQUIRE_SKIN_ENGINE();
  auto* skin = Make<TdxSkin>(L"Group", false, nullptr);
  TdxSkinControlGroup* editors = skin->AddGroup(L"Editors");
  // The sizes are picked so that one division is uneven. Across, 21 less 10 leaves 11, and half of
  // it is 5 with the rest dropped; down, 16 less 10 leaves 6, so 3. The border is therefore 5 at
  // the sides and 3 above and below.
  SetTexture(editors->AddElement(L"EditorButton")->Image(), 21, 16, [](int, int) { return Rgb(1, 1, 1); });
  SetTexture(editors->AddElement(L"Navigator")->Image(), 10, 10, [](int, int) { return Rgb(2, 2, 2); });
  {
    TRegisteredSkin registered(skin);
    EXPECT_EQ(Skinned()->ButtonGroupBorderSizes(3, 0), TRect(5, 3, 5, 3));
  }
  TRegisteredSkin empty(nullptr);
  // With no skin there is neither a button nor a glyph to measure, so the border sizes have to be
  // those of the Office 2003 look for the same arguments.
  EXPECT_EQ(Skinned()->ButtonGroupBorderSizes(3, 0), Office11()->ButtonGroupBorderSizes(3, 0));
}

// Rule S colours take only a set skin colour; rule P colours take whatever is
// there; element colours "when valid" take neither clDefault nor clNone.
TEST(dxSkinLookAndFeelPainter, EditorProgressGroupRowAndRulerColoursFollowTheirRule) {
  REQUIRE_SKIN_ENGINE();
  // Every colour under test gets the same value in a round: first clDefault, to see which rule
  // treats it as missing, then a real colour, to see that each operation takes it. The skin is
  // built anew each time because the registration ends with the round.
  for (TColor value : {TColor(clDefault), TColor(RGB(10, 20, 30))}) {
    auto* skin = Make<TdxSkin>(L"Colours", false, nullptr);
    skin->AddColor(L"ContentColor", value);
    TdxSkinControlGroup* editors = skin->AddGroup(L"Editors");
    AddEditorsColor(editors, dxSkinsCalcButtonTextColorsMap[cbNum1], value);
    AddEditorsColor(editors, L"ProgressBarFilledTextColor", value);
    TdxSkinElement* row = skin->AddGroup(L"Grid")->AddElement(L"GroupRow");
    static_cast<TdxSkinColor*>(row->AddProperty(L"Office11TextColor", TdxSkinColor::StaticClass()))->SetValue(value);
    TdxSkinElement* header = skin->AddGroup(L"Common")->AddElement(L"Header");
    // The header always has real colours, and they differ from the tested value. When the ruler is
    // unset, an answer of (1, 2, 3) or (4, 5, 6) shows that the fallback came back to this skin's
    // header.
    header->SetColor(RGB(1, 2, 3));
    header->SetTextColor(RGB(4, 5, 6));
    TdxSkinElement* ruler = skin->AddGroup(L"Scheduler")->AddElement(L"Ruler");
    ruler->SetColor(value);
    ruler->SetTextColor(value);
    TRegisteredSkin registered(skin);
    const bool set = value != clDefault;
    EXPECT_EQ(Skinned()->CalcEditButtonTextColor(cbNum1), set ? value : Office11()->CalcEditButtonTextColor(cbNum1));
    EXPECT_EQ(Skinned()->ProgressBarTextColorEx(true), set ? value : Office11()->ProgressBarTextColorEx(true));
    // Only the text over the filled part of the bar has a colour in this skin. The text over the
    // empty part stays with the Office 2003 look in both rounds, even when the filled colour is
    // set.
    EXPECT_EQ(Skinned()->ProgressBarTextColorEx(false), Office11()->ProgressBarTextColorEx(false));
    EXPECT_EQ(Skinned()->GetCustomizationFormListBackgroundColor(),
              set ? value : Office11()->GetCustomizationFormListBackgroundColor());
    // The odd one out: this operation takes whatever the property holds, so in the first round
    // clDefault itself is the right answer and there is no fallback.
    EXPECT_EQ(Skinned()->GridGroupRowStyleOffice11TextColor(), value);
    // An unset ruler falls back to the Office 2003 answer: the header's colours.
    EXPECT_EQ(Skinned()->DefaultSchedulerTimeRulerColor(), set ? value : TColor(RGB(1, 2, 3)));
    EXPECT_EQ(Skinned()->DefaultSchedulerTimeRulerTextColor(), set ? value : TColor(RGB(4, 5, 6)));
  }
}

// Expand buttons of every size draw the plus/minus frame of their state; a
// separator is the label line through the middle of its rectangle.
TEST(dxSkinLookAndFeelPainter, ExpandButtonsAndSeparatorsDrawTheirElements) {
  REQUIRE_SKIN_ENGINE();
  auto* skin = Make<TdxSkin>(L"Expand", false, nullptr);
  TdxSkinElement* plusMinus = skin->AddGroup(L"Grid")->AddElement(L"PlusMinus");
  plusMinus->SetImageCount(2);
  // The element has two images but only the normal state, so the 20 pixel strip splits into two
  // frames of 10. The hot button drawn below has no frame of its own and has to use the normal one
  // of its image.
  plusMinus->Image()->SetStates({esNormal});
  SetTexture(plusMinus->Image(), 20, 10, [](int x, int) { return FrameColor(x / 10); });
  skin->AddGroup(L"Editors")->AddElement(L"LabelLineVert")->SetColor(RGB(0, 0, 250));
  TRegisteredSkin registered(skin);
  const TRect r(0, 0, 10, 10);
  for (bool expanded : {false, true}) {
    const auto small = PaintedDib(10, 10, [&](TcxCanvas* c) {
      Skinned()->DrawSmallExpandButton(c, r, expanded, clRed, clRed);
    });
    const auto ex = PaintedDib(10, 10, [&](TcxCanvas* c) { Skinned()->DrawExpandButtonEx(c, r, cxbsHot, expanded); });
    // The image is chosen by whether the button is expanded: frame 0 when it is closed and frame 1
    // when it is open. The red passed to the small button must not show, since the element's
    // picture covers it.
    EXPECT_EQ(small->At(5, 5), FrameColor(expanded ? 1 : 0)) << expanded;
    EXPECT_EQ(ex->At(5, 5), FrameColor(expanded ? 1 : 0)) << expanded;
  }
  const auto separator = PaintedDib(20, 10, [](TcxCanvas* c) {
    Skinned()->DrawSeparator(c, TRect(0, 0, 20, 10), true);
  });
  // The line is two pixels wide. Centred in a width of 20 it starts at (20 - 2) / 2 = 9, so
  // columns 9 and 10 are painted and their neighbours 8 and 11 stay black.
  EXPECT_EQ(separator->At(9, 5), Rgb(0, 0, 250));
  EXPECT_EQ(separator->At(10, 5), Rgb(0, 0, 250));
  EXPECT_EQ(separator->At(8, 5), 0u);
  EXPECT_EQ(separator->At(11, 5), 0u);
}

// A page's border is drawn around its content, which is white only when asked
// for; the preview's page widths are the border's content offsets.
TEST(dxSkinLookAndFeelPainter, PrintPreviewPagesKeepTheirContentOutOfTheBorder) {
  REQUIRE_SKIN_ENGINE();
  auto* skin = Make<TdxSkin>(L"Printing", false, nullptr);
  TdxSkinElement* border = skin->AddGroup(L"PrintingSystem")->AddElement(L"PageBorder");
  // Four different offsets, so the comparison below fails if any two sides are swapped on the way
  // from the element to the page widths.
  border->SetContentOffset(TRect(1, 2, 3, 4));
  border->Image()->SetStates({esNormal, esActive});
  SetTexture(border->Image(), 20, 10, [](int x, int) { return FrameColor(x / 10); });
  TRegisteredSkin registered(skin);
  EXPECT_EQ(Skinned()->PrintPreviewPageBordersWidth(), TRect(1, 2, 3, 4));
  for (bool selected : {false, true})
    for (bool content : {false, true}) {
      const auto dib = PaintedDib(20, 20, [&](TcxCanvas* c) {
        Skinned()->DrawPrintPreviewPageBackground(c, TRect(0, 0, 20, 20), TRect(4, 4, 16, 16), selected, content);
      });
      // A selected page's border shows the element's active frame.
      EXPECT_EQ(dib->At(2, 2), FrameColor(selected ? 1 : 0)) << selected << content;
      // The border's picture is solid, so a black middle shows that the border drawing is kept out
      // of the content rectangle. White appears there only when the content is asked for, in
      // selected and unselected pages alike.
      EXPECT_EQ(dib->At(10, 10), content ? Rgb(255, 255, 255) : 0u) << selected << content;
    }
}

TEST(dxSkinLookAndFeelPainter, TheLayoutControlBackgroundTakesTheLayoutColour) {
  REQUIRE_SKIN_ENGINE();
  auto* skin = Make<TdxSkin>(L"Layout", false, nullptr);
  skin->AddColor(L"LayoutControlColor", RGB(40, 50, 60));
  TRegisteredSkin registered(skin);
  // The colour belongs to the skin itself, not to a group or an element, so a skin without any
  // elements is enough to paint this background.
  const auto dib = PaintedDib(10, 10, [](TcxCanvas* c) { Skinned()->DrawLayoutControlBackground(c, TRect(0, 0, 10, 10)); });
  EXPECT_EQ(dib->At(5, 5), Rgb(40, 50, 60));
}


// The caption goes into the content rectangle made even in height and, below
// 18 pixels, one pixel taller upwards; a pressed button moves it by the text
// shift. Each case is compared with the caption drawn straight into the
// rectangle it must end up in.
TEST(dxSkinLookAndFeelPainter, TheButtonCaptionSitsInItsEvenedTextRectangle) {
  REQUIRE_SKIN_ENGINE();
  auto* skin = Make<TdxSkin>(L"Button", false, nullptr);
  TdxSkinElement* button = skin->AddGroup(L"Common")->AddElement(L"Button");
  button->SetColor(RGB(0, 0, 160));
  button->SetTextColor(RGB(255, 255, 0));
  button->SetContentOffset(TRect(2, 3, 2, 2));
  TRegisteredSkin registered(skin);
  // The shift is asked of the painter instead of being written out, so the pressed case checks
  // that the caption moves by the same amount the painter reports to others.
  const int shift = Skinned()->ButtonTextShift();
  struct TCase {
    int height;  // of the button; the content is 5 less
    TcxButtonState state;
    TRect text;  // where the caption must be centred
  };
  // The offsets take 3 rows above and 2 below. A button 24 high leaves rows 3 to 22, which is 19;
  // dropping the last makes it 18 and gives the same rectangle, 3 to 21, as the button 23 high,
  // whose 18 rows are even already.
  const TCase cases[] = {
      {22, cxbsNormal, TRect(2, 2, 38, 18)},   // 17: evened to 16, then a pixel up
      {23, cxbsNormal, TRect(2, 3, 38, 21)},   // 18: as it is
      {24, cxbsNormal, TRect(2, 3, 38, 21)},   // 19: evened to 18
      {22, cxbsPressed, TRect(2 + shift, 2 + shift, 38 + shift, 18 + shift)},
  };
  for (const TCase& c : cases) {
    const TRect r(0, 0, 40, c.height);
    const auto drawn = PaintedDib(40, 30, [&](TcxCanvas* canvas) {
      // A red is passed in, but the caption must come out in the yellow of the element's text
      // colour. The expected bitmap below is drawn in that yellow, so the comparison covers the
      // colour as well as the place.
      Skinned()->DrawButton(canvas, r, L"Wg", c.state, true, clRed, clDefault, false, false);
    });
    const auto expected = PaintedDib(40, 30, [&](TcxCanvas* canvas) {
      // The expected picture uses the same operation with an empty caption, so the button's face
      // is the same in both bitmaps. What is left to differ is where and how the caption is drawn.
      Skinned()->DrawButton(canvas, r, L"", c.state, true, clRed, clDefault, false, false);
      canvas->Font()->SetColor(RGB(255, 255, 0));
      // A clear brush keeps the text from filling a box behind its letters, which would cover the
      // button's face and make the bitmaps differ for a reason that has nothing to do with the
      // caption.
      canvas->Brush()->SetStyle(bsClear);
      TRect text = c.text;
      canvas->DrawTexT(L"Wg", text, cxtfCenterH | cxtfCenterV | cxtfShowPrefix | cxtfSingleLine, true);
    });
    EXPECT_TRUE(SameDibs(drawn, expected, 40, 30)) << c.height << " " << int(c.state);
    // Without this count the test could pass on nothing: if neither bitmap showed a caption they
    // would still be the same. At least one pixel of the pure text colour has to be there.
    int captionPixels = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) captionPixels += drawn->At(x, y) == Rgb(255, 255, 0) ? 1 : 0;
    EXPECT_GT(captionPixels, 0) << c.height;
  }
  // A button with no room inside its skin border shows no caption over it.
  const auto squeezed = PaintedDib(40, 30, [&](TcxCanvas* canvas) {
    // The button is 2 pixels wide and the offsets take 2 from each side, so the content would run
    // from 22 back to 20. Text centred in such a swapped rectangle would land on the border, so no
    // caption may be drawn.
    Skinned()->DrawButton(canvas, TRect(20, 0, 22, 22), L"Wg", cxbsNormal, true, clRed, clDefault, false, false);
  });
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) EXPECT_NE(squeezed->At(x, y), Rgb(255, 255, 0)) << x << "," << y;
  // A given text colour wins; a disabled button's symbols take "DisabledText".
  EXPECT_EQ(Skinned()->ButtonSymbolColor(cxbsDisabled, clRed), TColor(RGB(255, 255, 0)));
  // The property is added after the same question has been answered once with the text colour. The
  // next answer has to change, so the painter may not hold on to what it found before.
  static_cast<TdxSkinColor*>(button->AddProperty(L"DisabledText", TdxSkinColor::StaticClass()))->SetValue(clGray);
  EXPECT_EQ(Skinned()->ButtonSymbolColor(cxbsDisabled, clRed), clGray);
  EXPECT_EQ(Skinned()->ButtonSymbolColor(cxbsHot, clRed), TColor(RGB(255, 255, 0)));
}

// Where the skin has nothing for an operation, it draws exactly as the Office
// 2003 look: a centred group box caption, for which there is no caption
// element even when the other positions have one; and, with no skin behind
// the table, a plain button (passed on as no tool button) and a panel's border.
TEST(dxSkinLookAndFeelPainter, MissingElementsDrawAsTheOffice2003Look) {
  REQUIRE_SKIN_ENGINE();
  auto* skin = Make<TdxSkin>(L"Partial", false, nullptr);
  TdxSkinControlGroup* common = skin->AddGroup(L"Common");
  common->AddElement(L"GroupPanelCaptionTop")->SetTextColor(RGB(1, 2, 3));
  common->AddElement(L"GroupPanelNoBorder")->SetTextColor(RGB(4, 5, 6));
  TRegisteredSkin registered(skin);
  // There is no caption element for the centre, so its text colour comes from the borderless panel
  // element. The top position has its own caption element and must not be affected by that rule.
  EXPECT_EQ(Skinned()->GroupBoxTextColor(true, cxgpCenter), TColor(RGB(4, 5, 6)));
  EXPECT_EQ(Skinned()->GroupBoxTextColor(true, cxgpTop), TColor(RGB(1, 2, 3)));
  EXPECT_EQ(Skinned()->IsGroupBoxTransparent(true, cxgpCenter), Office11()->IsGroupBoxTransparent(true, cxgpCenter));
  using TDraw = void (*)(const TcxCustomLookAndFeelPainter*, TcxCanvas*);
  // The same drawing is run through both painters on bitmaps of equal size. It gets the painter as
  // an argument and captures nothing, so it can be passed as a plain function pointer.
  auto same = [](TDraw draw) {
    const auto viaSkin = PaintedDib(30, 20, [&](TcxCanvas* c) { draw(Skinned(), c); });
    const auto viaOffice = PaintedDib(30, 20, [&](TcxCanvas* c) { draw(Office11(), c); });
    return SameDibs(viaSkin, viaOffice, 30, 20);
  };
  EXPECT_TRUE(same([](const TcxCustomLookAndFeelPainter* p, TcxCanvas* c) {
    p->DrawGroupBoxCaption(c, TRect(1, 1, 29, 19), cxgpCenter);
  }));
  registered.Info()->SetSkin(nullptr);
  TObject::Free(skin);
  EXPECT_TRUE(same([](const TcxCustomLookAndFeelPainter* p, TcxCanvas* c) {
    // The last argument is true for the skin painter and false for the Office 2003 one. The
    // pictures can match only if the skin painter, having no skin, passes the button on as a plain
    // button whatever it was told itself.
    p->DrawButton(c, TRect(1, 1, 29, 19), L"Wg", cxbsHot, true, clRed, clDefault, false, p == Skinned());
  })) << "button";
  EXPECT_TRUE(same([](const TcxCustomLookAndFeelPainter* p, TcxCanvas* c) {
    p->DrawPanelBorders(c, TRect(1, 1, 29, 19));
  })) << "panel borders";
  // The header's fill and text are the Office 2003 look's too, not only its edges.
  EXPECT_TRUE(same([](const TcxCustomLookAndFeelPainter* p, TcxCanvas* c) {
    const TRect r(1, 1, 29, 19);
    // The text and the strong colours matter here: with an empty caption or matching colours, a
    // fallback that took only the edges from the Office 2003 look could go unnoticed.
    p->DrawHeader(c, r, r, TcxNeighbors(), cxBordersAll, cxbsNormal, taLeftJustify, vaCenter, false, false, L"Wg",
                  nullptr, clBlack, clRed, nullptr, false, false);
  })) << "header";
  EXPECT_TRUE(same([](const TcxCustomLookAndFeelPainter* p, TcxCanvas* c) {
    p->DrawFooterCellContent(c, TRect(1, 1, 29, 19), taLeftJustify, vaCenter, false, L"Wg", nullptr, clBlack,
                             clRed, nullptr);
  })) << "footer cell";
}

// An inactive or read-only editor without colours of its own takes the normal
// editor's skin colours; a disabled one without its own takes the Office 2003 one.
TEST(dxSkinLookAndFeelPainter, EditorStatesWithoutColoursTakeTheNormalOnes) {
  REQUIRE_SKIN_ENGINE();
  auto* skin = Make<TdxSkin>(L"EditorColours", false, nullptr);
  TdxSkinControlGroup* editors = skin->AddGroup(L"Editors");
  AddEditorsColor(editors, L"BackgroundColor", RGB(11, 12, 13));
  AddEditorsColor(editors, L"TextColor", RGB(21, 22, 23));
  // A colour can be missing in two ways, and both are covered. The inactive text property exists
  // but holds clDefault, while the inactive and read-only backgrounds are not in the skin at all.
  // Each has to end at the normal editor's colour.
  AddEditorsColor(editors, L"TextInactiveColor", clDefault);
  TRegisteredSkin registered(skin);
  for (TcxEditStateColorKind kind : {esckNormal, esckInactive, esckReadOnly}) {
    EXPECT_EQ(Skinned()->DefaultEditorBackgroundColorEx(kind), TColor(RGB(11, 12, 13))) << int(kind);
    EXPECT_EQ(Skinned()->DefaultEditorTextColorEx(kind), TColor(RGB(21, 22, 23))) << int(kind);
  }
  // The disabled state does not join that chain. Although the normal background is set, a disabled
  // editor without its own colour has to skip it and take the Office 2003 one.
  EXPECT_EQ(Skinned()->DefaultEditorBackgroundColorEx(esckDisabled),
            Office11()->DefaultEditorBackgroundColorEx(esckDisabled));
}

// Navigator images run on from the horizontal strip into the vertical one; a
// disabled image is greyed by its alpha before it is blended in.
TEST(dxSkinLookAndFeelPainter, NavigatorImagesContinueInTheVerticalStripAndGreyWhenDisabled) {
  REQUIRE_SKIN_ENGINE();
  auto* skin = Make<TdxSkin>(L"Navigator", false, nullptr);
  TdxSkinControlGroup* editors = skin->AddGroup(L"Editors");
  TdxSkinElement* horizontal = editors->AddElement(L"Navigator");
  horizontal->SetImageCount(3);
  horizontal->Image()->SetStates({esNormal});
  SetTexture(horizontal->Image(), 30, 10, [](int x, int) { return FrameColor(x / 10); });
  TdxSkinElement* vertical = editors->AddElement(L"NavigatorVert");
  vertical->SetImageCount(2);
  vertical->Image()->SetStates({esNormal});
  // The vertical strip's colours start at 5, not at 3, so they cannot be mistaken for a
  // continuation of the horizontal strip's 0 to 2.
  SetTexture(vertical->Image(), 20, 10, [](int x, int) { return FrameColor(5 + x / 10); });
  TRegisteredSkin registered(skin);
  const TRect r(5, 5, 15, 15);
  // The bitmap returned by the helper is a temporary that lives to the end of the full expression,
  // so its pixel is read before it is freed. Only the colour leaves the lambda.
  auto glyph = [&](int index, bool enabled) {
    return PaintedDib(20, 20, [&](TcxCanvas* c) {
      Skinned()->DrawNavigatorGlyph(c, nullptr, index, 0, r, enabled, false);
    })->At(10, 10);
  };
  EXPECT_EQ(glyph(2, true), FrameColor(2));
  // The horizontal strip holds three images, 0 to 2. Index 3 is therefore image 0 of the vertical
  // strip, colour 5, and index 4 is its image 1, colour 6.
  EXPECT_EQ(glyph(3, true), FrameColor(5));
  EXPECT_EQ(glyph(4, true), FrameColor(6));
  const DWORD c = FrameColor(1);
  // The frames are opaque, so the alpha in the greying formula is 255 and adds 510 to the sum. The
  // shifts pick out the three colour bytes, and as they are only summed, their order does not
  // matter.
  const DWORD grey = (2 * 255 + (c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) / 5;
  EXPECT_EQ(glyph(1, false), Rgb(Byte(grey), Byte(grey), Byte(grey)));
  // Glyphs of the user's own are never the skin's.
  const auto user = PaintedDib(20, 20, [&](TcxCanvas* c) {
    Skinned()->DrawNavigatorGlyph(c, nullptr, 1, 0, r, true, true);
  });
  // The index is one the skin has an image for, so only the last argument, which marks the glyphs
  // as the user's, can keep the skin's picture from being drawn.
  EXPECT_NE(user->At(10, 10), FrameColor(1));
}


// A disabled navigator glyph, a scroll-bar track and a print-preview
// background far larger than any device (their bitmaps could not be made)
// draw the part the canvas shows instead of failing inside the paint.
TEST(dxSkinLookAndFeelPainter, BackgroundsAndGreyGlyphsFarLargerThanTheCanvasDrawWhatShows) {
  REQUIRE_SKIN_ENGINE();
  auto* skin = Make<TdxSkin>(L"Large", false, nullptr);
  TdxSkinControlGroup* editors = skin->AddGroup(L"Editors");
  TdxSkinElement* glyphs = editors->AddElement(L"Navigator");
  glyphs->Image()->SetStates({esNormal});
  SetTexture(glyphs->Image(), 10, 10, [](int, int) { return Rgb(200, 100, 50); });
  editors->AddElement(L"NavigatorVert")->SetColor(RGB(1, 2, 3));
  skin->AddGroup(L"Common")->AddElement(L"ScrollContentVert")->SetColor(RGB(0, 0, 200));
  skin->AddGroup(L"PrintingSystem")->AddElement(L"PreviewBackground")->SetColor(RGB(0, 200, 0));
  TRegisteredSkin registered(skin);
  // For the colour (200, 100, 50) at full alpha the sum is 510 + 350 = 860, and a fifth of it is
  // 172. This is the grey expected wherever the enlarged glyph covers the canvas.
  const Byte grey = Byte((2 * 255 + 200 + 100 + 50) / 5);
  // A square of 100000 pixels, a strip as narrow as the canvas but 200 million pixels high, and
  // the whole int range. The width of the last does not fit an int, so code that subtracts its
  // sides has to allow for that.
  const TRect large[] = {TRect(-50000, -50000, 50000, 50000), TRect(0, -100000000, 20, 100000000),
                         TRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX)};
  for (const TRect& r : large) {
    const auto glyph = PaintedDib(20, 20, [&](TcxCanvas* c) {
      Skinned()->DrawNavigatorGlyph(c, nullptr, 0, 0, r, false, false);
    });
    // Stretched over the whole int range the picture's edges blur a little
    // in the engine; what shows is still the grey glyph.
    const DWORD shown = glyph->At(10, 10);
    // All three colour bytes have to be equal, which is what makes a grey. The last shift is not
    // masked, so the top byte of the pixel has to be 0 as well.
    if (r.Top == INT_MIN)
      EXPECT_TRUE(shown != 0 && (shown & 0xFF) == (shown >> 8 & 0xFF) && (shown & 0xFF) == (shown >> 16)) << shown;
    else
      EXPECT_EQ(shown, Rgb(grey, grey, grey)) << r.Top;
    const auto track = PaintedDib(20, 20, [&](TcxCanvas* c) { Skinned()->DrawScrollBarBackground(c, r, false); });
    EXPECT_EQ(track->At(10, 10), Rgb(0, 0, 200)) << r.Top;
    const auto preview = PaintedDib(20, 20, [&](TcxCanvas* c) { Skinned()->DrawPrintPreviewBackground(c, r); });
    EXPECT_EQ(preview->At(10, 10), Rgb(0, 200, 0)) << r.Top;
  }
}

// A frame whose borders are wider than its rectangle (a group box or panel
// squeezed small) covers the whole rectangle: the inside it leaves is
// inverted and holds no pixel, so none of the frame is kept out of it.
TEST(dxSkinLookAndFeelPainter, AFrameWiderThanItsRectangleLeavesNoHole) {
  REQUIRE_SKIN_ENGINE();
  auto* skin = Make<TdxSkin>(L"Squeezed", false, nullptr);
  TdxSkinControlGroup* common = skin->AddGroup(L"Common");
  for (const wchar_t* name : {L"GroupPanelTop", L"GroupPanel"}) {
    TdxSkinElement* frame = common->AddElement(name);
    frame->SetColor(RGB(255, 0, 0));
    // Six pixels from each side need 12, but the rectangle has only 10. The inside would run from
    // 6 back to 4, and treating those as ordinary sides would cut a hole of 2 by 2 pixels in the
    // middle.
    frame->SetContentOffset(TRect(6, 6, 6, 6));
  }
  // The client element is there in blue so that a group box which still painted its client would
  // show it. Each pixel is compared with red, so a blue one fails just as a black hole does.
  common->AddElement(L"GroupPanelNoBorder")->SetColor(RGB(0, 0, 255));
  TRegisteredSkin registered(skin);
  const std::function<void(TcxCanvas*)> draws[] = {
      [](TcxCanvas* c) { Skinned()->DrawGroupBoxContent(c, TRect(0, 0, 10, 10), cxgpTop, cxBordersAll); },
      [](TcxCanvas* c) { Skinned()->DrawPanelBorders(c, TRect(0, 0, 10, 10)); }};
  for (const auto& draw : draws) {
    const auto dib = PaintedDib(10, 10, draw);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) EXPECT_EQ(dib->At(x, y), Rgb(255, 0, 0)) << x << "," << y;
  }
}

// Frames chosen by state: a track bar's track (enabled 0, disabled 2) and its
// selection (1 and 3); a group box's expand button shows frame 0 when expanded.
TEST(dxSkinLookAndFeelPainter, TrackAndGroupExpandFramesFollowTheirState) {
  REQUIRE_SKIN_ENGINE();
  auto* skin = Make<TdxSkin>(L"Frames", false, nullptr);
  TdxSkinElement* track = skin->AddGroup(L"Editors")->AddElement(L"TrackBarTrack");
  track->SetImageCount(4);
  track->Image()->SetStates({esNormal});
  SetTexture(track->Image(), 40, 10, [](int x, int) { return FrameColor(x / 10); });
  TdxSkinElement* expand = skin->AddGroup(L"Common")->AddElement(L"GroupExpandButton");
  expand->SetImageCount(2);
  expand->Image()->SetStates({esNormal});
  // The button's colours start at 4, after the four the track uses, so a frame taken from the
  // wrong strip cannot pass for the right one.
  SetTexture(expand->Image(), 20, 10, [](int x, int) { return FrameColor(4 + x / 10); });
  TRegisteredSkin registered(skin);
  for (bool enabled : {true, false}) {
    const auto dib = PaintedDib(40, 10, [&](TcxCanvas* c) {
      // The selection covers columns 10 to 20 and rows 2 to 8. The point (15, 5) lies inside it
      // and shows the selection frame, while (30, 5) lies on the bare track.
      Skinned()->DrawTrackBarTrack(c, TRect(0, 0, 40, 10), TRect(10, 2, 20, 8), true, enabled, true, clRed);
    });
    EXPECT_EQ(dib->At(30, 5), FrameColor(enabled ? 0 : 2)) << enabled;
    EXPECT_EQ(dib->At(15, 5), FrameColor(enabled ? 1 : 3)) << enabled;
  }
  for (bool expanded : {true, false}) {
    const auto dib = PaintedDib(10, 10, [&](TcxCanvas* c) {
      Skinned()->DrawGroupBoxExpandButton(c, TRect(0, 0, 10, 10), cxbsNormal, expanded);
    });
    EXPECT_EQ(dib->At(5, 5), FrameColor(expanded ? 4 : 5)) << expanded;
  }
}

// A panel's border is the "GroupPanel" frame with its inside left alone; the
// panel's content is "GroupPanelNoBorder", framed only when asked.
TEST(dxSkinLookAndFeelPainter, PanelBordersLeaveTheContentAlone) {
  REQUIRE_SKIN_ENGINE();
  auto* skin = Make<TdxSkin>(L"Panel", false, nullptr);
  TdxSkinControlGroup* common = skin->AddGroup(L"Common");
  TdxSkinElement* frame = common->AddElement(L"GroupPanel");
  frame->SetColor(RGB(200, 0, 0));
  frame->SetContentOffset(TRect(2, 3, 2, 2));
  common->AddElement(L"GroupPanelNoBorder")->SetColor(RGB(0, 0, 200));
  TRegisteredSkin registered(skin);
  const DWORD red = Rgb(200, 0, 0), blue = Rgb(0, 0, 200);
  const auto borders = PaintedDib(20, 20, [](TcxCanvas* c) { Skinned()->DrawPanelBorders(c, TRect(0, 0, 20, 20)); });
  // The points sit on both sides of the offsets: column 1 and row 2 are the last of the left and
  // top frame, column 18 and row 18 the first of the right and bottom one, since 20 - 2 = 18. The
  // pixel (2, 3) is the first inside and stays unpainted.
  const std::pair<TPoint, DWORD> borderCases[] = {{TPoint(1, 10), red}, {TPoint(10, 2), red}, {TPoint(18, 10), red},
                                                  {TPoint(10, 18), red}, {TPoint(2, 3), 0u}, {TPoint(10, 10), 0u}};
  for (auto [p, color] : borderCases) EXPECT_EQ(borders->At(p.X, p.Y), color) << p.X << "," << p.Y;
  for (bool border : {false, true}) {
    const auto content = PaintedDib(20, 20, [&](TcxCanvas* c) {
      Skinned()->DrawPanelContent(c, TRect(0, 0, 20, 20), border);
    });
    EXPECT_EQ(content->At(10, 10), blue) << border;
    // Column 1 lies within the left offset of 2, so it tells the two calls apart: framed, it shows
    // the panel element's red, and unframed, the borderless element's blue.
    EXPECT_EQ(content->At(1, 10), border ? red : blue) << border;
  }
}

// Every element the painter draws as it is: the element of the operation's
// arguments, in the image and state they choose. Each element's strip holds
// all eleven states of each of its images, every frame in a colour of its own.
TEST(dxSkinLookAndFeelPainter, ElementOperationsDrawTheirElementsImageAndState) {
  REQUIRE_SKIN_ENGINE();
  auto* skin = Make<TdxSkin>(L"Elements", false, nullptr);
  int next = 0;
  auto colour = [](int AElement, int AImage, int AState) {
    // Red tells the element, green the state and blue the image. Red holds for element numbers up
    // to 30. Blue runs past a byte from image 5 on (30 + 250 = 280, so 24), but the nine images of
    // the largest element still get different values. Check this again before adding more.
    return Rgb(Byte(8 + 8 * AElement), Byte(10 + 20 * AState), Byte(30 + 50 * AImage));
  };
  // Adds an element with a full strip and returns its number, which is the number its colours are
  // built from. A group is created when first named and reused after that, so the cases can name
  // their groups in any order.
  auto add = [&](const wchar_t* AGroup, const wchar_t* AName, int AImages) {
    TdxSkinControlGroup* group = skin->GetGroupByName(AGroup);
    if (!group) group = skin->AddGroup(AGroup);
    TdxSkinElement* e = group->AddElement(AName);
    TdxSkinElementStates all;
    for (int s = 0; s < dxSkinElementStateCount; ++s) all.Include(TdxSkinElementState(s));
    e->Image()->SetStates(all);
    e->SetImageCount(AImages);
    // The height of 7 is there for the label line, whose height is read from it at the end. It is
    // smaller than the 10 pixel frames, and the other elements' sizes still have to come out as
    // 10.
    e->SetMinSize(TSize(0, 7));
    const int index = next++;
    // The strip holds one image after another, each with all its states side by side in frames of
    // 10 pixels. With eleven states an image is 110 wide, so column 235 belongs to image 2, frame
    // 23, which is state 1 of that image.
    SetTexture(e->Image(), 10 * dxSkinElementStateCount * AImages, 10, [&](int x, int) {
      return colour(index, x / (10 * dxSkinElementStateCount), x / 10 % dxSkinElementStateCount);
    });
    return index;
  };
  using TPaint = std::function<void(TcxCanvas*, const TRect&)>;
  struct TCase {
    const char* name;
    int element, image;
    TdxSkinElementState state;
    TPaint paint;
  };
  // Building this table also builds the skin: each row's add call creates its element and stores
  // the number. The paint functions only run in the loop below, once the skin is complete and
  // registered.
  const TCase cases[] = {
      {"check box", add(L"Editors", L"Checkbox", 3), 2, esHot,
       [](TcxCanvas* c, const TRect& R) { Skinned()->DrawCheckButton(c, R, cxbsHot, cbsGrayed); }},
      {"radio button", add(L"Editors", L"RadioButton", 2), 1, esPressed,
       [](TcxCanvas* c, const TRect& R) {
         Skinned()->DrawRadioButton(c, R.Left, R.Top, cxbsPressed, true, false, clDefault, false);
       }},
      {"vertical thumb", add(L"Editors", L"TrackBarThumbVertBoth", 1), 0, esDisabled,
       [](TcxCanvas* c, const TRect& R) { Skinned()->DrawTrackBarThumb(c, R, cxbsDisabled, false, tbtaBoth, clRed); }},
      {"horizontal thumb", add(L"Editors", L"TrackBarThumbUp", 1), 0, esActive,
       [](TcxCanvas* c, const TRect& R) { Skinned()->DrawTrackBarThumb(c, R, cxbsDefault, true, tbtaUp, clRed); }},
      {"splitter", add(L"Common", L"SplitterHorz", 1), 0, esHot,
       [](TcxCanvas* c, const TRect& R) { Skinned()->DrawSplitter(c, R, true, true, true); }},
      {"filter button", add(L"Grid", L"FilterButtonActive", 1), 0, esHot,
       [](TcxCanvas* c, const TRect& R) { Skinned()->DrawFilterDropDownButton(c, R, cxbsHot, true); }},
      {"filter close", add(L"Editors", L"CloseButton", 1), 0, esPressed,
       [](TcxCanvas* c, const TRect& R) { Skinned()->DrawFilterCloseButton(c, R, cxbsPressed); }},
      {"group-by box", add(L"Grid", L"GridGroupPanel", 1), 0, esNormal,
       [](TcxCanvas* c, const TRect& R) { Skinned()->DrawGroupByBox(c, R, false, clRed, nullptr); }},
      {"filter panel", add(L"Grid", L"GridFilterPanel", 1), 0, esNormal,
       [](TcxCanvas* c, const TRect& R) { Skinned()->DrawFilterPanel(c, R, false, clRed, nullptr); }},
      {"vertical chunk", add(L"Editors", L"ProgressChunkVert", 1), 0, esNormal,
       [](TcxCanvas* c, const TRect& R) { Skinned()->DrawProgressBarChunk(c, R, true); }},
      {"size grip", add(L"Common", L"SizeGrip", 1), 0, esNormal,
       [](TcxCanvas* c, const TRect& R) { Skinned()->DrawSizeGrip(c, R, clRed); }},
      {"group box background", add(L"Common", L"GroupPanelNoBorder", 1), 0, esNormal,
       [](TcxCanvas* c, const TRect& R) { Skinned()->DrawGroupBoxBackground(c, R, TRect()); }},
      {"left caption", add(L"Common", L"GroupPanelCaptionLeft", 1), 0, esNormal,
       [](TcxCanvas* c, const TRect& R) { Skinned()->DrawGroupBoxCaption(c, R, cxgpLeft); }},
      {"vertical label line", add(L"Editors", L"LabelLineVert", 1), 0, esNormal,
       [](TcxCanvas* c, const TRect& R) { Skinned()->DrawLabelLine(c, R, clRed, clRed, true); }},
      {"small expand button", add(L"Grid", L"PlusMinus", 2), 1, esNormal,
       [](TcxCanvas* c, const TRect& R) { Skinned()->DrawSmallExpandButton(c, R, true, clRed, clRed); }},
      {"scheduler navigator", add(L"Editors", L"EditorButton", 1), 0, esHot,
       [](TcxCanvas* c, const TRect& R) { Skinned()->DrawSchedulerNavigatorButton(c, R, cxbsHot); }},
      {"right arrow", add(L"Common", L"ScrollButton", 4), 3, esHot,
       [](TcxCanvas* c, const TRect& R) { Skinned()->DrawScrollBarPart(c, true, R, sbpLineDown, cxbsHot); }},
      {"vertical thumb of a scroll bar", add(L"Common", L"ScrollThumbVert", 1), 0, esPressed,
       [](TcxCanvas* c, const TRect& R) { Skinned()->DrawScrollBarPart(c, false, R, sbpThumbnail, cxbsPressed); }},
      {"horizontal track", add(L"Common", L"ScrollContentHorz", 1), 0, esNormal,
       [](TcxCanvas* c, const TRect& R) { Skinned()->DrawScrollBarBackground(c, R, true); }},
      {"edit indicator", add(L"Grid", L"IndicatorImages", 9), 1, esNormal,
       [](TcxCanvas* c, const TRect& R) { Skinned()->DrawIndicatorImage(c, R, ikEdit); }},
      {"preview background", add(L"PrintingSystem", L"PreviewBackground", 1), 0, esNormal,
       [](TcxCanvas* c, const TRect& R) { Skinned()->DrawPrintPreviewBackground(c, R); }},
  };
  // No row draws this element. It is added for the label line's height, which is read from its
  // minimum size; the row for label lines draws the vertical element instead.
  add(L"Editors", L"LabelLine", 1);
  TRegisteredSkin registered(skin);
  for (const TCase& c : cases) {
    // The operations draw into a 10 pixel square in the middle of the bitmap, the size of one
    // frame, so the centre shows the chosen frame unscaled and (5, 5) shows whether anything was
    // painted outside.
    const auto dib = PaintedDib(30, 30, [&](TcxCanvas* canvas) { c.paint(canvas, TRect(10, 10, 20, 20)); });
    EXPECT_EQ(dib->At(15, 15), colour(c.element, c.image, c.state)) << c.name;
    EXPECT_EQ(dib->At(5, 5), 0u) << c.name;
  }
  // Sizes are the elements' own.
  EXPECT_EQ(Skinned()->CheckButtonSize(), TSize(10, 10));
  // These sizes are those of a single frame, not of the strip: the radio button's strip is 220
  // pixels wide, with two images of eleven states, and still gives 10 by 10.
  EXPECT_EQ(Skinned()->RadioButtonSize(), TSize(10, 10));
  EXPECT_EQ(Skinned()->SizeGripSize(), TSize(10, 10));
  EXPECT_EQ(Skinned()->GetSplitterSize(true), TSize(10, 10));
  EXPECT_EQ(Skinned()->FilterCloseButtonSize(), TPoint(10, 10));
  EXPECT_EQ(Skinned()->LabelLineHeight(), 7);
  EXPECT_EQ(Skinned()->ExpandButtonSize(), 10);
}

// Every colour operation reads the member its name says: each colour of the
// skin below is one of its own, and each operation must give the one it names.
TEST(dxSkinLookAndFeelPainter, ColourOperationsReadTheirOwnMember) {
  REQUIRE_SKIN_ENGINE();
  auto* skin = Make<TdxSkin>(L"Colours", false, nullptr);
  int next = 1;
  // Only the red part counts up and it is one byte, so the colours stay different from each other
  // for the first 255 calls. Two operations can then agree only if they read the same member.
  auto fresh = [&] { return TColor(RGB(next++, 0x40, 0x80)); };
  auto element = [&](const wchar_t* AGroup, const wchar_t* AName) {
    TdxSkinControlGroup* group = skin->GetGroupByName(AGroup);
    if (!group) group = skin->AddGroup(AGroup);
    TdxSkinElement* e = group->GetElementByName(AName);
    // An element that exists is reused, so a fill and a text colour can be set on the same one in
    // separate calls, as for the header, the group row and the ruler.
    return e ? e : group->AddElement(AName);
  };
  auto fill = [&](const wchar_t* AGroup, const wchar_t* AName) {
    const TColor c = fresh();
    element(AGroup, AName)->SetColor(c);
    return c;
  };
  auto text = [&](const wchar_t* AGroup, const wchar_t* AName) {
    const TColor c = fresh();
    element(AGroup, AName)->SetTextColor(c);
    return c;
  };
  auto skinColour = [&](const wchar_t* AName) {
    const TColor c = fresh();
    skin->AddColor(AName, c);
    return c;
  };
  auto groupColour = [&](const wchar_t* AGroup, const wchar_t* AName) {
    TdxSkinControlGroup* group = skin->GetGroupByName(AGroup);
    if (!group) group = skin->AddGroup(AGroup);
    // The group is looked up before it is added because the editors group is named by many rows,
    // and all of their colours have to end up in the same group.
    const TColor c = fresh();
    static_cast<TdxSkinColor*>(group->AddProperty(AName, TdxSkinColor::StaticClass()))->SetValue(c);
    return c;
  };
  auto elementColour = [&](const wchar_t* AGroup, const wchar_t* AElement, const wchar_t* AName) {
    const TColor c = fresh();
    static_cast<TdxSkinColor*>(element(AGroup, AElement)->AddProperty(AName, TdxSkinColor::StaticClass()))->SetValue(c);
    return c;
  };
  using P = TcxCustomLookAndFeelPainter;
  // These colours are taken out in front because more than one row or helper expects them. Calling
  // the helper again in a second row would give the member a new colour and spoil the first row's
  // expectation.
  const TColor content = skinColour(L"ContentColor"), header = fill(L"Common", L"Header"),
               gridLine = fill(L"Grid", L"GridLine"), hyperlink = groupColour(L"Editors", L"HyperLinkTextColor"),
               appointment = text(L"Scheduler", L"Appointment");
  // The rows set the skin's colours as they are evaluated, and a braced list is evaluated in
  // order. The record separator relies on that: it reads the colour of the fixed line element that
  // the row just before it has set.
  const std::tuple<const char*, TColorOperation, TColor> cases[] = {
      {"content", &P::DefaultContentColor, content},
      {"customization list", &P::GetCustomizationFormListBackgroundColor, content},
      {"details site", &P::DefaultGridDetailsSiteColor, content},
      {"scheduler background", &P::DefaultSchedulerBackgroundColor, content},
      {"scheduler control", &P::DefaultSchedulerControlColor, content},
      {"even", &P::DefaultContentEvenColor, skinColour(L"ContentEvenColor")},
      {"odd", &P::DefaultContentOddColor, skinColour(L"ContentOddColor")},
      {"content text", &P::DefaultContentTextColor, skinColour(L"ContentTextColor")},
      {"selection", &P::DefaultSelectionColor, skinColour(L"SelectionColor")},
      {"selection text", &P::DefaultSelectionTextColor, skinColour(L"SelectionTextColor")},
      {"header background", &P::DefaultHeaderBackgroundColor, skinColour(L"HeaderBackgroundColor")},
      {"header background text", &P::DefaultHeaderBackgroundTextColor, skinColour(L"HeaderBackgroundTextColor")},
      {"layout", &P::LayoutControlEmptyAreaColor, skinColour(L"LayoutControlColor")},
      {"scheduler border", &P::DefaultSchedulerBorderColor, skinColour(L"ContainerBorderColor")},
      {"hyperlink", &P::DefaultHyperlinkTextColor, hyperlink},
      {"preview text", &P::DefaultPreviewTextColor, hyperlink},
      {"day", &P::DefaultDateNavigatorTextColor, groupColour(L"Editors", L"CalendarDayTextColor")},
      {"holiday", &P::DefaultDateNavigatorHolydayTextColor, groupColour(L"Editors", L"CalendarHolidayTextColor")},
      {"inactive day", &P::DefaultDateNavigatorInactiveTextColor,
       groupColour(L"Editors", L"CalendarInactiveDayTextColor")},
      {"selected day", &P::DefaultDateNavigatorSelectionColor, groupColour(L"Editors", L"CalendarSelectedDayColor")},
      {"selected day text", &P::DefaultDateNavigatorSelectionTextColor,
       groupColour(L"Editors", L"CalendarSelectedDayTextColor")},
      {"calendar separator", &P::DefaultDateNavigatorSeparator1Color,
       groupColour(L"Editors", L"CalendarSeparatorColor")},
      {"today frame", &P::DefaultDateNavigatorTodayFrameColor, groupColour(L"Editors", L"CalendarTodayFrameColor")},
      {"today text", &P::DefaultDateNavigatorTodayTextColor, groupColour(L"Editors", L"CalendarTodayTextColor")},
      {"second separator", &P::DefaultDateNavigatorSeparator2Color, clNone},
      {"header", &P::DefaultHeaderColor, header},
      {"footer", &P::DefaultFooterColor, header},
      {"date navigator header", &P::DefaultDateNavigatorHeaderColor, header},
      {"header text", &P::DefaultHeaderTextColor, text(L"Common", L"Header")},
      {"group-by box text", &P::DefaultGroupByBoxTextColor, text(L"Grid", L"GridGroupPanel")},
      {"pivot header area", &P::PivotGridHeadersAreaColor, fill(L"Grid", L"GridGroupPanel")},
      {"grid line", &P::DefaultGridLineColor, gridLine},
      {"footer separator", &P::FooterSeparatorColor, gridLine},
      {"fixed separator", &P::DefaultFixedSeparatorColor, fill(L"Grid", L"GridFixedLine")},
      {"record separator", &P::DefaultRecordSeparatorColor, element(L"Grid", L"GridFixedLine")->Color()},
      {"card separator", &P::DefaultSeparatorColor, fill(L"Grid", L"CardSeparator")},
      {"group", &P::DefaultGroupColor, fill(L"Grid", L"GroupRow")},
      {"group text", &P::DefaultGroupTextColor, text(L"Grid", L"GroupRow")},
      {"office 11 separator", &P::GridGroupRowStyleOffice11SeparatorColor,
       elementColour(L"Grid", L"GroupRow", L"Office11SeparatorColor")},
      {"office 11 text", &P::GridGroupRowStyleOffice11TextColor,
       elementColour(L"Grid", L"GroupRow", L"Office11TextColor")},
      {"filter box text", &P::DefaultFilterBoxTextColor, text(L"Grid", L"GridFilterPanel")},
      {"vertical grid line", &P::DefaultVGridLineColor, fill(L"VerticalGrid", L"GridLine")},
      {"band line", &P::DefaultVGridBandLineColor, fill(L"VerticalGrid", L"BandBorder")},
      {"category", &P::DefaultVGridCategoryColor, fill(L"VerticalGrid", L"Category")},
      {"category text", &P::DefaultVGridCategoryTextColor, text(L"VerticalGrid", L"Category")},
      {"row header", &P::DefaultVGridHeaderColor, fill(L"VerticalGrid", L"RowHeader")},
      {"row header text", &P::DefaultVGridHeaderTextColor, text(L"VerticalGrid", L"RowHeader")},
      {"appointment text", &P::DefaultSchedulerViewTextColor, appointment},
      {"selected appointment text", &P::DefaultSchedulerViewSelectedTextColor, appointment},
      {"navigator", &P::DefaultSchedulerNavigatorColor, groupColour(L"Scheduler", L"NavigatorColor")},
      {"ruler", &P::DefaultSchedulerTimeRulerColor, fill(L"Scheduler", L"Ruler")},
      {"ruler text", &P::DefaultSchedulerTimeRulerTextColor, text(L"Scheduler", L"Ruler")},
      {"editor button text", &P::EditButtonTextColor, text(L"Editors", L"EditorButton")},
      {"panel text", &P::PanelTextColor, text(L"Common", L"GroupPanelNoBorder")},
      {"size grip area", &P::DefaultSizeGripAreaColor, fill(L"Form", L"FormContent")},
  };
  // The operations checked with these take an argument, so they do not fit the table's function
  // type and are asked one by one at the end. Their colours still have to be set before the skin
  // is registered below.
  const TColor highlight = skinColour(L"ContainerHighlightBorderColor");
  const TColor readOnly = groupColour(L"Editors", L"BackgroundReadOnlyColor");
  const TColor disabledText = groupColour(L"Editors", L"TextDisabledColor");
  const TColor filled = groupColour(L"Editors", L"ProgressBarFilledTextColor");
  const TColor digit = groupColour(L"Editors", L"CalcEditDigitTextColor");
  const TColor office11Content = elementColour(L"Grid", L"GroupRow", L"Office11ContentColor");
  const TColor leftCaption = text(L"Common", L"GroupPanelCaptionLeft");
  TRegisteredSkin registered(skin);
  for (auto [name, operation, expected] : cases) EXPECT_EQ((Skinned()->*operation)(), expected) << name;
  EXPECT_EQ(Skinned()->GetContainerBorderColor(true), highlight);
  // The read-only background and the disabled text have colours of their own here, so neither may
  // fall back as it does in the test of the editor states, where those members are missing.
  EXPECT_EQ(Skinned()->DefaultEditorBackgroundColorEx(esckReadOnly), readOnly);
  EXPECT_EQ(Skinned()->DefaultEditorTextColorEx(esckDisabled), disabledText);
  EXPECT_EQ(Skinned()->ProgressBarTextColorEx(true), filled);
  // The sign button has no property of its own name in this test; it has to read the colour shared
  // with the digits.
  EXPECT_EQ(Skinned()->CalcEditButtonTextColor(cbSign), digit);
  EXPECT_EQ(Skinned()->GridGroupRowStyleOffice11ContentColor(true), office11Content);
  EXPECT_EQ(Skinned()->GroupBoxTextColor(true, cxgpLeft), leftCaption);
}

}  // namespace
