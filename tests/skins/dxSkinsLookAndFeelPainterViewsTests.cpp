// The skin painter for data views: headers in all their uses, row
// indicators, footers, header separators and scheduler parts.
#include "tests/skins/SkinsTestSupport.h"

#include "foundation/cxGraphicsCanvas.h"
#include "skins/dxSkinsLookAndFeelPainter.h"

#include <climits>
#include <memory>

namespace {

// Paints `paint` on a black DIB of the given size.
template <class F>
std::unique_ptr<skintest::TSkinDib> ViewsDib(int width, int height, F paint) {
  auto dib = std::make_unique<skintest::TSkinDib>(width, height);
  dib->Fill(0);
  skintest::PaintOn(*dib, paint);
  return dib;
}

TdxSkinElement* ColouredElement(TdxSkinControlGroup* group, const wchar_t* name, TColor color) {
  TdxSkinElement* element = group->AddElement(name);
  element->SetColor(color);
  return element;
}

// Every way of drawing a header reaches the skin's header element: the plain
// one, the row indicator (which reaches up over the header border above) and
// the date navigator's month header.
TEST(dxSkinLookAndFeelPainterViews, HeadersIndicatorsAndMonthHeadersDrawTheHeaderElement) {
  REQUIRE_SKIN_ENGINE();
  using skintest::Rgb;
  using skintest::Skinned;
  auto* skin = Make<TdxSkin>(L"Headers", false, nullptr);
  TdxSkinElement* header = ColouredElement(skin->AddGroup(L"Common"), L"Header", RGB(0, 0, 255));
  skintest::TRegisteredSkin registered(skin);
  const TRect r(2, 6, 18, 18);
  const TcxViewParams params;
  const auto headerEx = ViewsDib(20, 20, [&](TcxCanvas* c) {
    Skinned()->DrawHeaderEx(c, r, r, TcxNeighbors(), cxBordersAll, cxbsNormal, taLeftJustify, vaCenter, false, false,
                            L"", nullptr, clBlack, clRed, nullptr);
  });
  const auto indicator = ViewsDib(20, 20, [&](TcxCanvas* c) {
    Skinned()->DrawIndicatorItemEx(c, r, ikNone, clRed, nullptr);
  });
  const auto month = ViewsDib(20, 20, [&](TcxCanvas* c) {
    Skinned()->DrawMonthHeader(c, r, L"", TcxNeighbors(), params, haNone, 4, nullptr);
  });
  for (const auto* dib : {headerEx.get(), indicator.get(), month.get()}) {
    EXPECT_EQ(dib->At(10, 12), Rgb(0, 0, 255));
    EXPECT_EQ(dib->At(1, 12), 0u);
    EXPECT_EQ(dib->At(10, 18), 0u);
  }
  const int up = Skinned()->HeaderBorderSize();
  EXPECT_EQ(indicator->At(10, 6 - up), Rgb(0, 0, 255));
  EXPECT_EQ(indicator->At(10, 5 - up), 0u);
  EXPECT_EQ(headerEx->At(10, 5), 0u);
  // An opaque header lets the grid draw its header cells first; a translucent one does not.
  EXPECT_TRUE(Skinned()->GridDrawHeaderCellsFirst());
  header->SetAlpha(128);
  EXPECT_FALSE(Skinned()->GridDrawHeaderCellsFirst());
}

TEST(dxSkinLookAndFeelPainterViews, IndicatorImagesTakeTheFrameOfTheirKindCentred) {
  REQUIRE_SKIN_ENGINE();
  using skintest::FrameColor;
  using skintest::Skinned;
  auto* skin = Make<TdxSkin>(L"Indicators", false, nullptr);
  TdxSkinElement* images = skin->AddGroup(L"Grid")->AddElement(L"IndicatorImages");
  images->SetImageCount(9);
  images->Image()->SetStates({esNormal});
  skintest::SetTexture(images->Image(), 90, 10, [](int x, int) { return FrameColor(x / 10); });
  skintest::TRegisteredSkin registered(skin);
  const std::pair<TcxIndicatorKind, int> cases[] = {{ikNone, -1}, {ikArrow, 0},      {ikEdit, 1},  {ikInsert, 2},
                                                    {ikMultiDot, 0}, {ikMultiArrow, 0}, {ikFilter, 8}};
  const TRect r(0, 0, 30, 30);
  for (auto [kind, frame] : cases) {
    const auto dib = ViewsDib(30, 30, [&](TcxCanvas* c) { Skinned()->DrawIndicatorImage(c, r, kind); });
    EXPECT_EQ(dib->At(15, 15), frame < 0 ? 0u : FrameColor(frame)) << int(kind);
    EXPECT_EQ(dib->At(9, 15), 0u) << int(kind);
  }
  // Centred in a rectangle at the low end of the int range, the frame stays
  // there: the sum of two sides must not wrap round into view.
  const auto distant =
      ViewsDib(30, 30, [&](TcxCanvas* c) { Skinned()->DrawIndicatorImage(c, TRect(INT_MIN, 0, INT_MIN + 30, 30), ikEdit); });
  for (int x = 0; x < 30; ++x) ASSERT_EQ(distant->At(x, 15), 0u) << x;
  const auto mark = ViewsDib(30, 30, [&](TcxCanvas* c) { Skinned()->DrawIndicatorCustomizationMark(c, r, clRed); });
  EXPECT_EQ(mark->At(15, 15), FrameColor(2));
}

// The footer panel's frame leaves the inside alone and reaches past the sides
// that have no border, so the panel's own edge there stays out of sight.
TEST(dxSkinLookAndFeelPainterViews, FooterPanelsReachPastTheSidesWithoutBorders) {
  REQUIRE_SKIN_ENGINE();
  using skintest::Rgb;
  using skintest::Skinned;
  auto* skin = Make<TdxSkin>(L"Footers", false, nullptr);
  TdxSkinControlGroup* grid = skin->AddGroup(L"Grid");
  TdxSkinElement* panel = ColouredElement(grid, L"FooterPanel", RGB(0, 160, 0));
  panel->SetContentOffset(TRect(2, 2, 2, 2));
  ColouredElement(grid, L"FooterCell", RGB(160, 0, 0))->SetContentOffset(TRect(1, 3, 2, 1));
  skintest::TRegisteredSkin registered(skin);
  const DWORD green = Rgb(0, 160, 0);
  struct TCase {
    TcxBorders borders;
    int x, y;
    DWORD color;
  };
  const TCase cases[] = {{cxBordersAll, 5, 12, green}, {cxBordersAll, 12, 12, 0u}, {cxBordersAll, 2, 12, 0u},
                         {cxBordersAll, 21, 12, 0u},   {TcxBorders(), 2, 12, green}, {TcxBorders(), 21, 12, green},
                         {TcxBorders{bLeft}, 2, 12, 0u}};
  for (const TCase& c : cases) {
    const auto dib = ViewsDib(24, 24, [&](TcxCanvas* canvas) {
      Skinned()->DrawFooterPanelFrame(canvas, TRect(4, 4, 20, 20), c.borders);
    });
    EXPECT_EQ(dib->At(c.x, c.y), c.color) << c.x << "," << c.y;
  }
  const TcxViewParams params;
  const auto content = ViewsDib(24, 24, [&](TcxCanvas* canvas) {
    Skinned()->DrawFooterContent(canvas, TRect(4, 4, 20, 20), params);
    Skinned()->DrawFooterCellBorder(canvas, TRect(8, 8, 16, 16));
  });
  EXPECT_EQ(content->At(12, 12), green);
  EXPECT_EQ(content->At(2, 12), green);
  EXPECT_EQ(Skinned()->FooterCellBorderSize(), 3);
}

TEST(dxSkinLookAndFeelPainterViews, TheHeaderSeparatorFillsBetweenItsIndents) {
  REQUIRE_SKIN_ENGINE();
  auto* skin = Make<TdxSkin>(L"Separator", false, nullptr);
  skin->AddColor(L"HeaderBackgroundColor", RGB(90, 80, 70));
  skintest::TRegisteredSkin registered(skin);
  const TcxViewParams params;
  const auto dib = ViewsDib(20, 4, [&](TcxCanvas* c) {
    skintest::Skinned()->DrawHeaderSeparator(c, TRect(0, 0, 20, 4), 3, clRed, params);
  });
  const std::pair<int, DWORD> cases[] = {{2, 0u}, {3, skintest::Rgb(90, 80, 70)}, {16, skintest::Rgb(90, 80, 70)}, {17, 0u}};
  for (auto [x, color] : cases) EXPECT_EQ(dib->At(x, 1), color) << x;
}

// An event's progress is the progress bar's border with its chunk; the
// navigation buttons measure from their elements; without a skin the offsets
// are the Office 2003 ones.
TEST(dxSkinLookAndFeelPainterViews, SchedulerProgressAndNavigationButtonsComeFromTheirElements) {
  REQUIRE_SKIN_ENGINE();
  using skintest::Rgb;
  using skintest::Skinned;
  auto* skin = Make<TdxSkin>(L"Scheduler", false, nullptr);
  TdxSkinControlGroup* editors = skin->AddGroup(L"Editors");
  ColouredElement(editors, L"ProgressBorder", RGB(0, 0, 200))->SetContentOffset(TRect(1, 2, 3, 4));
  ColouredElement(editors, L"ProgressChunk", RGB(200, 0, 0));
  TdxSkinControlGroup* scheduler = skin->AddGroup(L"Scheduler");
  scheduler->AddElement(L"NavButtonNext")->SetContentOffset(TRect(4, 5, 6, 7));
  skintest::SetTexture(scheduler->AddElement(L"NavButtonNextArrow")->Image(), 7, 9,
                       [](int, int) { return Rgb(1, 1, 1); });
  skintest::TRegisteredSkin registered(skin);
  const TcxViewParams params;
  const auto dib = ViewsDib(30, 10, [&](TcxCanvas* c) {
    Skinned()->DrawSchedulerEventProgress(c, TRect(0, 0, 30, 10), TRect(2, 2, 12, 8), params, false);
  });
  EXPECT_EQ(dib->At(6, 5), Rgb(200, 0, 0));
  EXPECT_EQ(dib->At(20, 5), Rgb(0, 0, 200));
  EXPECT_EQ(Skinned()->SchedulerEventProgressOffsets(), TRect(1, 2, 3, 4));
  TRect borders;
  TSize arrow;
  bool hasText = true;
  Skinned()->SchedulerNavigationButtonSizes(true, borders, arrow, hasText);
  EXPECT_EQ(borders, TRect(4, 5, 6, 7));
  EXPECT_EQ(arrow.cx, 7);
  EXPECT_EQ(arrow.cy, 9);
  EXPECT_FALSE(hasText);

  // A resolved skin has every element, if only as a stand-in: the fallback
  // shows without a skin.
  registered.Info()->SetSkin(nullptr);
  TObject::Free(skin);
  EXPECT_EQ(Skinned()->SchedulerEventProgressOffsets(), skintest::Office11()->SchedulerEventProgressOffsets());
}

// A navigation button squeezed past empty shows neither its button nor its
// arrow: the clip must not take the rectangle turned the right way round and
// let the arrow show along its edge.
TEST(dxSkinLookAndFeelPainterViews, ANavigationButtonSqueezedPastEmptyDrawsNothing) {
  REQUIRE_SKIN_ENGINE();
  auto* skin = Make<TdxSkin>(L"Squeezed", false, nullptr);
  TdxSkinControlGroup* scheduler = skin->AddGroup(L"Scheduler");
  for (const wchar_t* name : {L"NavButtonPrev", L"NavButtonNext", L"NavButtonPrevArrow", L"NavButtonNextArrow"})
    ColouredElement(scheduler, name, RGB(0, 0, 200));
  skintest::TRegisteredSkin registered(skin);
  for (bool next : {false, true}) {
    const auto dib = ViewsDib(30, 20, [&](TcxCanvas* c) {
      skintest::Skinned()->DrawSchedulerNavigationButtonContent(c, TRect(20, 0, 19, 20), TRect(10, 5, 28, 15), next,
                                                                cxbsHot);
    });
    int shown = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 30; ++x) shown += dib->At(x, y) != 0;
    EXPECT_EQ(shown, 0) << next;
  }
}

}  // namespace
