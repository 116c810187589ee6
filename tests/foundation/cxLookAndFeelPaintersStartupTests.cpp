#include "platform/WinApi.h"
#include "foundation/cxLookAndFeelPaintersStartup.h"

#include "foundation/cxGraphicsRoutines.h"
#include "foundation/cxLookAndFeelPaintersFlat.h"
#include "foundation/cxLookAndFeelPaintersRegistry.h"
#include "foundation/cxLookAndFeelPaintersStandard.h"
#include "foundation/cxLookAndFeels.h"
#include "foundation/dxOffice11.h"
#include "platform/gui/GdiAccounting.h"
#include "tests/foundation/cxGraphicsCanvasTestSupport.h"

#include "tests/foundation/dxOffice11TestSupport.h"
#include "tests/support/EscapedExceptions.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using cnvtest::kBack;
using cnvtest::TCanvasBitmap;
using L = TcxRadioButtonImageList;

class RadioButtonImages : public ::testing::Test {
 protected:
  void SetUp() override { cxLookAndFeelPaintersInitialize(); }
  void TearDown() override { cxLookAndFeelPaintersFinalize(); }
  static L* List() { return cxGetRadioButtonImageList(); }
};

TEST_F(RadioButtonImages, GlyphIsTheInkExtentOfThePlatformRadio) {
  const TSize size = List()->Size();
  HBITMAP sheet = LoadBitmapW(nullptr, MAKEINTRESOURCEW(32759));
  ASSERT_NE(sheet, nullptr);
  BITMAP info{};
  GetObjectW(sheet, sizeof(info), &info);
  DeleteObject(sheet);
  EXPECT_GE(size.cx, 8);
  EXPECT_GE(size.cy, 8);
  EXPECT_LE(size.cx, info.bmWidth / 4);
  EXPECT_LE(size.cy, info.bmHeight / 3);
  EXPECT_EQ(List()->RadioButtonRect().Width(), size.cx);
  EXPECT_EQ(List()->RadioButtonRect().Height(), size.cy);
  // The dot lies inside the glyph.
  const TRect& dot = List()->RadioButtonCheckRect();
  const TRect& glyph = List()->RadioButtonRect();
  EXPECT_GE(dot.Left, glyph.Left);
  EXPECT_GE(dot.Top, glyph.Top);
  EXPECT_LE(dot.Right, glyph.Right);
  EXPECT_LE(dot.Bottom, glyph.Bottom);
  EXPECT_FALSE(dot.IsEmpty());
  // Painters answer the same size through the module's hooks.
  EXPECT_EQ(TcxStandardLookAndFeelPainter::Instance()->RadioButtonSize(), size);
}

TEST_F(RadioButtonImages, PatternHasRingsFaceAndDot) {
  const TSize s = List()->Size();
  const int w = s.cx, h = s.cy;
  EXPECT_EQ(List()->PatternCode(0, 0), L::pcNone);
  EXPECT_EQ(List()->PatternCode(h - 1, w - 1), L::pcNone);
  EXPECT_EQ(List()->PatternCode(h / 2 - 1, w / 2 - 1), L::pcDot);
  // The ring: upper-left half on the left edge, lower-right half on the right one.
  EXPECT_EQ(List()->PatternCode(h / 2 - 1, 0), L::pcOuterUL);
  EXPECT_EQ(List()->PatternCode(h / 2, w - 1), L::pcOuterLR);
  // Walking in from the left edge: ring, inner ring, then face before the dot.
  int i = h / 2 - 1, j = 0;
  while (j < w && List()->PatternCode(i, j) == L::pcOuterUL) ++j;
  EXPECT_EQ(List()->PatternCode(i, j), L::pcInnerUL);
  ++j;
  EXPECT_EQ(List()->PatternCode(i, j), L::pcFace);
  // Every code is one of the seven.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      EXPECT_GE(List()->PatternCode(y, x), L::pcNone);
      EXPECT_LE(List()->PatternCode(y, x), L::pcDot);
    }
}

TEST(RadioButtonColours, TableOfLooksAndStates) {
  struct Row {
    int Code;
    TcxLookAndFeelKind Kind;
    TcxButtonState State;
    bool Checked, Focused, Designing;
    TColor Expected;
  } rows[] = {
      {L::pcOuterUL, lfFlat, cxbsNormal, false, false, false, clBtnShadow},
      {L::pcOuterLR, lfFlat, cxbsNormal, false, false, false, clBtnHighlight},
      {L::pcInnerUL, lfFlat, cxbsNormal, false, false, false, cl3DLight},
      {L::pcInnerUL, lfStandard, cxbsNormal, false, false, false, cl3DDkShadow},
      {L::pcInnerLR, lfStandard, cxbsNormal, false, false, false, cl3DLight},
      {L::pcFace, lfStandard, cxbsNormal, false, false, false, clWindow},
      {L::pcFace, lfFlat, cxbsPressed, false, false, false, clBtnFace},
      {L::pcFace, lfStandard, cxbsDisabled, false, false, false, clBtnFace},
      {L::pcDot, lfStandard, cxbsNormal, true, false, false, clWindowText},
      {L::pcDot, lfStandard, cxbsDisabled, true, false, false, clBtnShadow},
      {L::pcDot, lfStandard, cxbsNormal, false, false, false, clWindow},
      {L::pcDot, lfUltraFlat, cxbsHot, false, false, false, cxPaleHighlightTintColor()},
      {L::pcOuterUL, lfUltraFlat, cxbsNormal, false, false, false, clBtnShadow},
      {L::pcOuterLR, lfUltraFlat, cxbsHot, false, false, false, clHighlight},
      {L::pcOuterUL, lfUltraFlat, cxbsNormal, false, true, false, clHighlight},
      {L::pcOuterUL, lfUltraFlat, cxbsNormal, false, false, true, clHighlight},
      {L::pcOuterUL, lfUltraFlat, cxbsDisabled, false, false, true, clBtnShadow},
      {L::pcInnerUL, lfUltraFlat, cxbsPressed, false, false, false, cxHighlightTintColor()},
      {L::pcFace, lfUltraFlat, cxbsNormal, false, false, false, clWindow},
      {L::pcOuterUL, lfOffice11, cxbsNormal, false, false, false, clBtnText},
      {L::pcOuterUL, lfOffice11, cxbsHot, false, false, false, dxOffice11Palette.SelectedFrame},
      {L::pcOuterUL, lfOffice11, cxbsDisabled, false, false, false, dxOffice11Palette.DisabledText},
      {L::pcDot, lfOffice11, cxbsDisabled, true, false, false, dxOffice11Palette.DisabledText},
      {L::pcFace, lfOffice11, cxbsNormal, false, false, false, clWindow},
  };
  for (const Row& r : rows)
    EXPECT_EQ(L::PatternColor(r.Code, r.Kind, r.State, r.Checked, r.Focused, r.Designing),
              r.Expected)
        << "code " << r.Code << " kind " << int(r.Kind) << " state " << int(r.State);
  // An unchecked glyph shows no dot in any look.
  for (int kind = lfFlat; kind <= lfOffice11; ++kind)
    for (int state = cxbsNormal; state <= cxbsDisabled; ++state) {
      const auto k = static_cast<TcxLookAndFeelKind>(kind);
      const auto s = static_cast<TcxButtonState>(state);
      EXPECT_EQ(L::PatternColor(L::pcDot, k, s, false, false, false),
                L::PatternColor(L::pcFace, k, s, false, false, false));
    }
}

TEST_F(RadioButtonImages, DrawMaskedOrOnAColouredSquare) {
  const TSize s = List()->Size();
  const int cx = 2 + s.cx / 2 - 1, cy = 2 + s.cy / 2 - 1;
  {
    TCanvasBitmap bmp(s.cx + 4, s.cy + 4);
    List()->Draw(bmp.Canvas(), 2, 2, clDefault, lfStandard, cxbsNormal, true, false, false);
    EXPECT_EQ(bmp.Pixel(2, 2), kBack) << "outside the ellipse stays as it was";
    EXPECT_EQ(bmp.Pixel(1, cy), kBack);
    EXPECT_EQ(bmp.Pixel(cx, cy), ColorToRGB(clWindowText)) << "the dot";
    EXPECT_EQ(bmp.Pixel(2, cy), ColorToRGB(clBtnShadow)) << "outer ring, upper-left";
  }
  {
    TCanvasBitmap bmp(s.cx + 4, s.cy + 4);
    List()->Draw(bmp.Canvas(), 2, 2, clRed, lfUltraFlat, cxbsHot, false, false, false);
    EXPECT_EQ(bmp.Pixel(2, 2), ColorToRGB(clRed)) << "an opaque square";
    EXPECT_EQ(bmp.Pixel(1, 1), kBack);
    EXPECT_EQ(bmp.Pixel(cx, cy), ColorToRGB(cxPaleHighlightTintColor())) << "no dot, hot face";
    EXPECT_EQ(bmp.Pixel(2, cy), ColorToRGB(clHighlight)) << "hot ring";
  }
}

TEST_F(RadioButtonImages, DefaultStateDrawsAsNormal) {
  // The default state has no glyph of its own; it must not pick a neighbour's.
  const TSize s = List()->Size();
  for (bool checked : {false, true})
    for (auto painter : {TcxStandardLookAndFeelPainter::Instance(),
                         TcxUltraFlatLookAndFeelPainter::Instance()}) {
      TCanvasBitmap def(s.cx, s.cy), normal(s.cx, s.cy);
      List()->Draw(def.Canvas(), 0, 0, clDefault,
                   cxLookAndFeelKindFromStyle(painter->LookAndFeelStyle()), cxbsDefault, checked,
                   false, false);
      painter->DrawRadioButton(normal.Canvas(), 0, 0, cxbsNormal, checked, false, clDefault,
                               false);
      EXPECT_EQ(def.Mismatches([&](int x, int y) { return normal.Pixel(x, y); }), 0);
      EXPECT_GT(def.Mismatches([](int, int) { return kBack; }), 0);
    }
}

// Every glyph drawn, as rows of pixels.
std::vector<std::vector<TColor>> AllGlyphs(L* AList) {
  const TSize s = AList->Size();
  std::vector<std::vector<TColor>> glyphs;
  for (int kind = lfFlat; kind <= lfOffice11; ++kind)
    for (int state = cxbsNormal; state <= cxbsDisabled; ++state)
      for (int flags = 0; flags < 8; ++flags) {
        TCanvasBitmap bmp(s.cx, s.cy);
        AList->Draw(bmp.Canvas(), 0, 0, clDefault, static_cast<TcxLookAndFeelKind>(kind),
                    static_cast<TcxButtonState>(state), flags & 1, flags & 2, flags & 4);
        std::vector<TColor> pixels;
        for (int y = 0; y < s.cy; ++y)
          for (int x = 0; x < s.cx; ++x) pixels.push_back(bmp.Pixel(x, y));
        glyphs.push_back(pixels);
      }
  return glyphs;
}

// The system runs out of resources part way through rebuilding the glyphs:
// nothing half built is kept, and the next draw builds every glyph again.
TEST_F(RadioButtonImages, ARebuildThatRunsOutIsCompletedByTheNextDraw) {
  const auto before = AllGlyphs(List());
  for (long skip : {7, 300}) {
    GdiAccounting::FailCreations(skip, 1);
    try {
      List()->Reset();
    } catch (const EOutOfResources&) {
    }
    const long failed = GdiAccounting::InjectedFailures();
    GdiAccounting::ResetFailures();
    ASSERT_EQ(failed, 1) << skip;
    EXPECT_TRUE(AllGlyphs(List()) == before) << "after a failure at creation " << skip;
  }
}

// The glyphs are rebuilt first when the system colours change, before any
// look-and-feel hears of it. The system out of GDI objects for the rebuild:
// every look-and-feel still hears of the change, no error box comes up, and
// the next draw builds the glyphs.
struct TColourChangeCount : TObject {
  int Told = 0;
  void Changed() { ++Told; }
};

TEST_F(RadioButtonImages, ARebuildThatRunsOutOnAColourChangeStopsNoOtherListener) {
  const auto before = AllGlyphs(List());
  Owned<TColourChangeCount> count(Make<TColourChangeCount>());
  Owned<TcxSystemPaletteChangedNotifier> notifier(Make<TcxSystemPaletteChangedNotifier>(false));
  notifier->OnSystemPaletteChanged = TcxSystemPaletteChangedEvent::Bind<&TColourChangeCount::Changed>(count.get());
  // The change first reloads the Office 2003 colours and brushes: those
  // creations succeed, everything after them fails.
  long reload = 0;
  for (bool failed = true; failed; reload += failed) {
    GdiAccounting::FailCreations(reload, 1);
    try {
      dxReloadOffice11Colors();
    } catch (const EOutOfResources&) {
    }
    failed = GdiAccounting::InjectedFailures() > 0;
    GdiAccounting::ResetFailures();
  }
  TEscapedExceptions escaped;
  GdiAccounting::FailCreations(reload, 1000000);
  SendMessageW(cxSystemPaletteChangedListener()->WindowHandle(), WM_SYSCOLORCHANGE, 0, 0);
  GdiAccounting::ResetFailures();
  EXPECT_EQ(count->Told, 1);
  EXPECT_EQ(escaped.Messages, std::vector<std::string>());
  EXPECT_TRUE(AllGlyphs(List()) == before);
}

// A paint that finds the system out of GDI objects draws no glyph and raises
// nothing (an error box in a paint would come back with every repaint); the
// next paint draws the glyph.
TEST_F(RadioButtonImages, APaintOutOfResourcesDrawsNothingAndTheNextOneTheGlyph) {
  const TSize s = List()->Size();
  TCanvasBitmap expected(s.cx, s.cy);
  List()->Draw(expected.Canvas(), 0, 0, clDefault, lfStandard, cxbsNormal, true, false, false);
  GdiAccounting::FailCreations(0, 1);
  try {
    List()->Reset();   // left empty: the next draw builds the glyphs
  } catch (const EOutOfResources&) {
  }
  GdiAccounting::ResetFailures();
  const auto painter = TcxStandardLookAndFeelPainter::Instance();
  for (TColor brush : {clDefault, TColor(clRed)}) {
    TCanvasBitmap bmp(s.cx, s.cy);
    GdiAccounting::FailCreations(0, 1000000);
    EXPECT_NO_THROW(painter->DrawRadioButton(bmp.Canvas(), 0, 0, cxbsNormal, true, false, brush, false));
    GdiAccounting::ResetFailures();
    EXPECT_EQ(bmp.Mismatches([](int, int) { return kBack; }), 0);
  }
  TCanvasBitmap bmp(s.cx, s.cy);
  painter->DrawRadioButton(bmp.Canvas(), 0, 0, cxbsNormal, true, false, clDefault, false);
  EXPECT_EQ(bmp.Mismatches([&](int x, int y) { return expected.Pixel(x, y); }), 0);
}

TEST_F(RadioButtonImages, ResetRebuildsAllImages) {
  const TSize s = List()->Size();
  TCanvasBitmap before(s.cx, s.cy), after(s.cx, s.cy), again(s.cx, s.cy);
  List()->Draw(before.Canvas(), 0, 0, clDefault, lfFlat, cxbsPressed, true, true, true);
  {
    // Other system colours: the rebuilt images are drawn in them.
    const COLORREF ring = RGB(11, 122, 33);
    fndtest::TSysColorsOverride colors({{COLOR_BTNSHADOW, ring}, {COLOR_BTNHIGHLIGHT, RGB(44, 55, 166)},
                                        {COLOR_3DDKSHADOW, RGB(177, 88, 9)}, {COLOR_3DLIGHT, RGB(10, 200, 190)},
                                        {COLOR_BTNFACE, RGB(210, 20, 120)}, {COLOR_WINDOWTEXT, RGB(90, 0, 90)}});
    ASSERT_TRUE(colors.Ok());
    List()->Reset();
    List()->Draw(after.Canvas(), 0, 0, clDefault, lfFlat, cxbsPressed, true, true, true);
    EXPECT_GT(before.Mismatches([&](int x, int y) { return after.Pixel(x, y); }), 0);
    int inRing = 0;
    for (int y = 0; y < s.cy; ++y)
      for (int x = 0; x < s.cx; ++x) inRing += after.Pixel(x, y) == ring;
    EXPECT_GT(inRing, 0);
  }
  // The system's own colours back, the images are as before again.
  List()->Reset();
  List()->Draw(again.Canvas(), 0, 0, clDefault, lfFlat, cxbsPressed, true, true, true);
  EXPECT_EQ(before.Mismatches([&](int x, int y) { return again.Pixel(x, y); }), 0);
}

TEST(PaintersModule, StartupIsCountedAndInstallsTheSharedObjects) {
  // The test program starts the module already; a further balanced pair must
  // neither rebuild nor tear down what the first user relies on.
  cxLookAndFeelPaintersInitialize();
  TcxRadioButtonImageList* list = cxGetRadioButtonImageList();
  cxLookAndFeelPaintersInitialize();
  EXPECT_EQ(cxGetRadioButtonImageList(), list);
  EXPECT_NE(cxGetStylePainterRegistry(), nullptr);
  EXPECT_NE(cxScrollBarPatternBitmaps(0), nullptr);
  EXPECT_GT(TcxFlatLookAndFeelPainter::Instance()->CheckButtonSize().cx, 0);
  cxLookAndFeelPaintersFinalize();
  cxLookAndFeelPaintersFinalize();
  EXPECT_NE(cxDrawRadioButtonImageHook, nullptr);
  EXPECT_NE(cxRadioButtonImageSizeHook, nullptr);
  EXPECT_EQ(cxGetRadioButtonImageList(), list);
}

// The GDI objects alive before a list was asked for after the module's shutdown.
long gLiveBeforeLateList = -1;

// Registered before the late list is made, so it runs after the program's
// end has dealt with that list.
void ExitWithLateListVerdict() {
  std::_Exit(GdiAccounting::Live() == gLiveBeforeLateList ? 0 : 1);
}

TEST(PaintersModuleDeathTest, AListAskedForAfterTheShutdownWorksAndIsFreedAtTheProgramEnd) {
  // In a process of its own: the module shuts down as at the program's end,
  // then a control that goes later still asks for the glyphs.
  EXPECT_EXIT(
      {
        cxLookAndFeelPaintersFinalize();
        gLiveBeforeLateList = GdiAccounting::Live();
        std::atexit(&ExitWithLateListVerdict);
        TcxRadioButtonImageList* list = cxGetRadioButtonImageList();
        if (!list || list->Size().cx <= 0) std::_Exit(2);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
