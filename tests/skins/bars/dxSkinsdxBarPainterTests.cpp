// The bar skin painter: its state mappings, its place in the painter choice,
// its drawing pixel by pixel on DIB sections from a skin built in code, and
// a manager switched to the built-in skin with its windows shown.
#include "skins/bars/dxSkinsdxBarPainter.h"
#include "skins/bars/dxSkinsdxBarPainterScopes.h"

#include "bars/controls/dxBarControlRoutines.h"
#include "bars/controls/dxBarEditControls.h"
#include "bars/controls/dxBarPainters.h"
#include "bars/controls/dxBarStandardPainter.h"
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/controls/dxBarXPPainter.h"
#include "bars/model/dxBarEditItems.h"
#include "bars/model/dxBarHints.h"
#include "bars/model/dxBarPainterChoice.h"
#include "bars/model/dxBarPopupMenus.h"
#include "foundation/cxLookAndFeelPaintersRegistry.h"
#include "foundation/cxLookAndFeels.h"
#include "foundation/dxFading.h"
#include "platform/gui/GdiAccounting.h"
#include "skins/dxSkinInfo.h"
#include "skins/dxSkinsDefaultPainters.h"
#include "tests/bars/controls/dxBarControlsTestSupport.h"
#include "tests/bars/controls/dxBarHintTimersHeld.h"
#include "tests/bars/controls/dxBarPaintDib.h"
#include "tests/skins/SkinsTestSupport.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/TestWindowPixels.h"
#include "bars/model/dxBarEditItems.h"
#include "tests/support/AccessViolations.h"
#include "tests/support/GuardedHeap.h"

#include <climits>
#include <functional>
#include <utility>

// The shared bar-window fixture is compiled once, here, into this program.
#include "tests/bars/controls/dxBarControlsTestSupport.cpp"

namespace {

// ---------------------------------------------------------------------------
// A skin built in code: every element the tests read is a strip with one
// 10-pixel frame per element state, each frame one colour.
// ---------------------------------------------------------------------------

DWORD SkinBarFrame(int AElement, int AState) {
  return skintest::Rgb(Byte(10 + 20 * AElement), Byte(5 + 20 * AState), Byte(200 - 15 * AState));
}

// A look-and-feel skin painter over the test's table.
class TTestBarSkinPainter : public TdxSkinLookAndFeelPainter {
 public:
  static TdxSkinLookAndFeelPainterInfo*& Table() {
    static TdxSkinLookAndFeelPainterInfo* table = nullptr;
    return table;
  }
  static const TTestBarSkinPainter* Get() {
    static const TTestBarSkinPainter painter;
    return &painter;
  }
  TdxSkinLookAndFeelPainterInfo* SkinInfo() const override { return Table(); }
};

// All eleven states, AImages images of them in a row; with AOpenLeft the
// left 3 columns of every frame are transparent.
void SkinBarStrip(TdxSkinElement* AElement, int AIndex, int AImages, bool AOpenLeft = false) {
  TdxSkinElementStates all;
  for (int s = 0; s < dxSkinElementStateCount; ++s) all.Include(TdxSkinElementState(s));
  AElement->Image()->SetStates(all);
  AElement->SetImageCount(AImages);
  const int frames = dxSkinElementStateCount;
  skintest::SetTexture(AElement->Image(), 10 * frames * AImages, 10, [&](int x, int) {
    const int image = x / (10 * frames), state = x / 10 % frames;
    return AOpenLeft && x % 10 < 3 ? skintest::kTransparentTexel : SkinBarFrame(AIndex + 10 * image, state);
  });
}

enum : int {
  kLinkSelected, kPopupCheck, kWindowButton, kWindowGlyphs, kMDIClose, kPopupSelected, kSplitLabel, kBar, kDock, kPopupMenu,
  kProgressBorder, kFloatBar, kSideStrip, kBarCustomize
};

// The floating toolbar element's fill and left border colours in the test skin.
const COLORREF kFloatFill = RGB(250, 240, 20), kFloatBorder = RGB(20, 240, 250);

// The progress bar border's content offsets in the test skin.
const TRect kProgressBorderOffsets(3, 2, 4, 1);

// The test skin's table (it owns the skin).
TdxSkinLookAndFeelPainterInfo* NewSkinBarTable() {
  auto* skin = Make<TdxSkin>(L"BarTest", false, nullptr);
  TdxSkinControlGroup* bars = skin->AddGroup(L"Bars");
  TdxSkinControlGroup* docking = skin->AddGroup(L"Docking");
  SkinBarStrip(bars->AddElement(L"LinkSelected"), kLinkSelected, 1);
  SkinBarStrip(bars->AddElement(L"PopupMenuCheck"), kPopupCheck, 1);
  SkinBarStrip(bars->AddElement(L"MDIButtonClose"), kMDIClose, 1);
  SkinBarStrip(bars->AddElement(L"PopupMenuLinkSelected"), kPopupSelected, 1);
  SkinBarStrip(bars->AddElement(L"PopupMenuDropDownButtonLabel"), kSplitLabel, 1);
  SkinBarStrip(bars->AddElement(L"Bar"), kBar, 1);
  SkinBarStrip(bars->AddElement(L"Dock"), kDock, 1);
  SkinBarStrip(bars->AddElement(L"PopupMenu"), kPopupMenu, 1);
  SkinBarStrip(bars->AddElement(L"PopupMenuSideStrip"), kSideStrip, 1);
  // Marks open at their left: what lies under them shows there.
  SkinBarStrip(bars->AddElement(L"BarCustomize"), kBarCustomize, 1, true);
  SkinBarStrip(bars->AddElement(L"BarCustomizeVertical"), kBarCustomize, 1, true);
  TdxSkinElement* floatBar = bars->AddElement(L"FloatBar");
  SkinBarStrip(floatBar, kFloatBar, 1);
  floatBar->SetColor(kFloatFill);
  floatBar->Borders()->Left()->SetColor(kFloatBorder);
  // A separator that draws nothing: what lies under it shows.
  bars->AddElement(L"BarSeparator");
  // Only its offsets matter: a static item's border on a status bar.
  bars->AddElement(L"LinkStatic")->SetContentOffset(TRect(3, 1, 4, 2));
  SkinBarStrip(docking->AddElement(L"DockWindowButton"), kWindowButton, 1);
  // The glyphs leave the button showing at their left edge.
  SkinBarStrip(docking->AddElement(L"DockWindowButtonGlyphs"), kWindowGlyphs, 8, true);
  TdxSkinElement* progress = skin->AddGroup(L"Editors")->AddElement(L"ProgressBorder");
  SkinBarStrip(progress, kProgressBorder, 1);
  progress->SetContentOffset(kProgressBorderOffsets);
  return Make<TdxSkinLookAndFeelPainterInfo>(skin);
}

class TSkinBarPainterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_SKIN_ENGINE();
    Info = NewSkinBarTable();
    TTestBarSkinPainter::Table() = Info;
    Painter = Make<TdxBarSkinPainter>(TTestBarSkinPainter::Get());
  }
  void TearDown() override {
    TObject::Free(Painter);
    TTestBarSkinPainter::Table() = nullptr;
    TObject::Free(Info);
  }
  static DWORD Centre(const skintest::TSkinDib& ADib, const TRect& R) {
    return ADib.At((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  }

  TdxSkinLookAndFeelPainterInfo* Info = nullptr;
  TdxBarSkinPainter* Painter = nullptr;
};

// ---------------------------------------------------------------------------
// State mappings
// ---------------------------------------------------------------------------

TEST(dxSkinsdxBarPainterStates, MarkMDIAndButtonStatesMapToElementStates) {
  EXPECT_EQ(esActive, dxBarSkinMarkState(msNone));
  EXPECT_EQ(esHot, dxBarSkinMarkState(msSelected));
  EXPECT_EQ(esPressed, dxBarSkinMarkState(msPressed));
  EXPECT_EQ(esNormal, dxBarSkinDockedMarkState(msNone));
  EXPECT_EQ(esHot, dxBarSkinDockedMarkState(msPressed));
  const std::pair<int, TdxSkinElementState> mdi[] = {
      {0, esNormal}, {1, esDisabled}, {2, esHot}, {3, esNormal}, {4, esPressed}, {5, esNormal}};
  for (auto [value, state] : mdi) EXPECT_EQ(state, dxBarSkinMDIButtonState(value)) << value;
  struct Button {
    TdxBarPaintType Type;
    bool Enabled, Selected, Pressed, Downed;
    TdxSkinElementState State;
  } const buttons[] = {
      {ptMenu, true, false, false, false, esHot},       {ptMenu, false, true, true, true, esDisabled},
      {ptHorz, true, false, true, true, esChecked},     {ptHorz, true, true, false, false, esHot},
      {ptHorz, true, true, true, false, esPressed},     {ptHorz, true, true, false, true, esHotCheck},
      {ptVert, true, true, true, true, esCheckPressed},
  };
  for (const Button& b : buttons)
    EXPECT_EQ(b.State, dxBarSkinMenuButtonState(b.Type, b.Enabled, b.Selected, b.Pressed, b.Downed))
        << b.Type << b.Enabled << b.Selected << b.Pressed << b.Downed;
}

// ---------------------------------------------------------------------------
// The painter choice
// ---------------------------------------------------------------------------

// The module step puts the skin painter into the skin slot and makes each
// manager its own object; shutdown gives the slot back to the standard look
// and leaves made objects to their managers.
TEST(dxSkinsdxBarPainterModule, SkinSlotAndMakerFollowTheSteps) {
  ASSERT_EQ(dxBarPainterClassSlot(bmsUseLookAndFeel), TdxBarSkinPainter::Instance());
  ASSERT_NE(dxBarPainterMaker(), nullptr);
  const TdxBarPainterObject made =
      dxBarPainterMaker()(TdxBarSkinPainter::Instance(), nullptr, TdxSkinsUserSkinPainter::Instance());
  auto* own = dynamic_cast<TdxBarSkinPainter*>(made.Object);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(made.Painter, own);
  EXPECT_EQ(own->SkinPainter(), TdxSkinsUserSkinPainter::Instance());
  // Other looks keep the shared painter of their slot.
  EXPECT_EQ(nullptr, dxBarPainterMaker()(TdxBarStandardPainter::Instance(), nullptr, nullptr).Object);

  // A nested start-up is counted: only the outer shutdown switches back.
  dxSkinsdxBarPainterInitialize();
  dxSkinsdxBarPainterFinalize();
  EXPECT_EQ(dxBarPainterClassSlot(bmsUseLookAndFeel), TdxBarSkinPainter::Instance());
  dxSkinsdxBarPainterFinalize();
  EXPECT_EQ(dxBarPainterClassSlot(bmsUseLookAndFeel), TdxBarStandardPainter::Instance());
  // The object made before shutdown is still whole.
  EXPECT_EQ(own->SkinPainter(), TdxSkinsUserSkinPainter::Instance());
  dxSkinsdxBarPainterInitialize();
  EXPECT_EQ(dxBarPainterClassSlot(bmsUseLookAndFeel), TdxBarSkinPainter::Instance());
  TObject::Free(made.Object);
}

// ---------------------------------------------------------------------------
// Pixels
// ---------------------------------------------------------------------------

// An element of one image asked for a later image draws its first; a
// missing element draws nothing.
TEST_F(TSkinBarPainterTest, ImageIndexIsLimitedToTheElementsImages) {
  skintest::TSkinDib dib(20, 20);
  dib.Fill(0);
  EXPECT_TRUE(TdxBarSkinPainter::DrawSkinElement(Info->LinkSelected, dib.DC(), TRect(0, 0, 20, 20), 1, esNormal));
  EXPECT_EQ(SkinBarFrame(kLinkSelected, esNormal), Centre(dib, TRect(0, 0, 20, 20)));
  dib.Fill(0);
  EXPECT_FALSE(TdxBarSkinPainter::DrawSkinElement(nullptr, dib.DC(), TRect(0, 0, 20, 20), 0, esNormal));
  EXPECT_EQ(0u, dib.At(10, 10));
}

// The glyph frame of a toolbar button: nothing when neither hot nor down,
// else the selected-item element in the state of its flags. In a menu the
// check-mark element (image 1 of 1: its first) inside a 2-pixel margin,
// for a down item with an icon only.
TEST_F(TSkinBarPainterTest, GlyphFrameStates) {
  struct Case {
    bool Selected, Down, Pressed, Dropped;
    int State;  // -1: nothing drawn
  } const cases[] = {
      {false, false, false, false, -1},         {false, true, false, false, esChecked},
      {true, true, true, false, esCheckPressed}, {true, true, false, false, esHotCheck},
      {true, false, true, false, esPressed},    {true, false, true, true, esHot},
      {true, false, false, false, esHot},
  };
  const TRect R(4, 4, 24, 24);
  for (const Case& c : cases) {
    skintest::TSkinDib dib(28, 28);
    dib.Fill(0);
    Painter->FrameGlyphArea(nullptr, dib.DC(), nullptr, false, R, ptHorz, false, c.Selected, c.Down, c.Pressed,
                            c.Dropped, false);
    EXPECT_EQ(c.State < 0 ? 0u : SkinBarFrame(kLinkSelected, c.State), Centre(dib, R))
        << c.Selected << c.Down << c.Pressed << c.Dropped;
  }
  for (bool glyphEmpty : {false, true}) {
    skintest::TSkinDib dib(28, 28);
    dib.Fill(0);
    Painter->FrameGlyphArea(nullptr, dib.DC(), nullptr, false, R, ptMenu, glyphEmpty, true, true, false, false,
                            false);
    EXPECT_EQ(glyphEmpty ? 0u : SkinBarFrame(kPopupCheck, esNormal), Centre(dib, R));
    EXPECT_EQ(0u, dib.At(R.Left + 1, R.Top + 1));
  }
}

// The check element is centred in the rectangle; at an end of the int range
// the sum of two sides must not wrap round and bring it into view.
TEST_F(TSkinBarPainterTest, CheckMarkElementCentredNearTheEndsOfTheIntRangeStaysOutOfView) {
  const struct {
    TRect Bounds;
    bool Shown;
  } cases[] = {{TRect(4, 4, 24, 24), true},
               {TRect(4, INT_MIN, 24, INT_MIN + 4), false},
               {TRect(4, INT_MIN, 24, INT_MIN + 20), false},
               {TRect(INT_MAX - 4, 4, INT_MAX, 24), false}};
  for (const auto& c : cases) {
    skintest::TSkinDib dib(28, 28);
    dib.Fill(0);
    Painter->DrawCheckMarkOverGlyph(nullptr, dib.DC(), c.Bounds, ptMenu, true);
    int drawn = 0;
    for (int y = 0; y < 28; ++y)
      for (int x = 0; x < 28; ++x) drawn += dib.At(x, y) != 0u ? 1 : 0;
    EXPECT_EQ(c.Shown, drawn > 0) << c.Bounds.Left << "," << c.Bounds.Top;
    if (c.Shown) {
      EXPECT_EQ(SkinBarFrame(kPopupCheck, esNormal), Centre(dib, c.Bounds));
    }
  }
}

// Caption buttons: the window button in the mapped state, then the glyph
// strip's image (2 close, 6 mark) in its normal state; MDI buttons by the
// bar's state values.
TEST_F(TSkinBarPainterTest, CaptionAndMDIButtons) {
  const TRect R(0, 0, 20, 20);
  for (auto [state, glyph] : {std::pair{msNone, 2}, std::pair{msSelected, 6}, std::pair{msPressed, 2}}) {
    skintest::TSkinDib dib(20, 20);
    dib.Fill(0);
    Painter->DrawCaptionButton(dib.DC(), R, state, glyph);
    EXPECT_EQ(SkinBarFrame(kWindowGlyphs + 10 * glyph, esNormal), Centre(dib, R)) << int(state);
    // Where the glyph leaves it open, the button in the state's look.
    EXPECT_EQ(SkinBarFrame(kWindowButton, state == msNone ? esActive : state == msSelected ? esHot : esPressed),
              dib.At(1, 10))
        << int(state);
  }
  for (auto [value, state] : {std::pair{1, esDisabled}, std::pair{2, esHot}, std::pair{3, esNormal},
                              std::pair{4, esPressed}}) {
    skintest::TSkinDib dib(20, 20);
    dib.Fill(0);
    Painter->BarDrawMDIButton(nullptr, mdibClose, value, dib.DC(), R);
    EXPECT_EQ(SkinBarFrame(kMDIClose, state), Centre(dib, R)) << value;
  }
}

// The metrics the skinned look fixes, whatever the skin.
TEST_F(TSkinBarPainterTest, FixedMetrics) {
  EXPECT_EQ(18, Painter->ComboBoxArrowWidth(nullptr, 7));
  EXPECT_EQ(TRect(1, 2, 1, 2), Painter->EditControlBorderOffsets(ptMenu));
  EXPECT_EQ(dxBarSharedFlatPainter()->EditControlBorderOffsets(ptHorz), Painter->EditControlBorderOffsets(ptHorz));
  int height = 20, width = 30;
  Painter->CorrectButtonControlDefaultHeight(height);
  Painter->CorrectButtonControlDefaultWidth(width);
  EXPECT_EQ(25, height);
  EXPECT_EQ(39, width);
  EXPECT_TRUE(Painter->NeedsDoubleBuffering());
  EXPECT_TRUE(Painter->SupportsFading());
  EXPECT_EQ(1, Painter->BarDockedGetRowIndent());
  EXPECT_EQ(0, Painter->StatusBarTopBorderSize());
}

// A screen tip over a skin without the tip's element, or with no skin table
// at all, keeps the frame every tip has: without it the tip has no edge.
TEST_F(TSkinBarPainterTest, AScreenTipWithoutTheSkinsElementIsFramed) {
  const COLORREF frame = static_cast<COLORREF>(ColorToRGB(clWindowFrame));
  Info->ScreenTipWindow = nullptr;
  for (bool table : {true, false}) {
    SCOPED_TRACE(table);
    TTestBarSkinPainter::Table() = table ? Info : nullptr;
    TPaintDib dib(40, 20);
    Painter->ScreenTipDrawBackground(dib.Canvas(), TRect(0, 0, 40, 20));
    EXPECT_EQ(dib.At(20, 0), frame);
    EXPECT_EQ(dib.At(0, 10), frame);
    EXPECT_EQ(dib.At(20, 19), frame);
    EXPECT_EQ(dib.At(39, 10), frame);
    EXPECT_EQ(dib.At(20, 10), kMarker) << "the inside is the window's own background";
  }
  TTestBarSkinPainter::Table() = Info;
}

// Disabled item text takes the skin's disabled text colour, both parts alike,
// and a screen tip its title and description colours; a skin whose colour
// names none ("none" or "default") keeps the base painter's, never text in a
// colour that is no colour.
TEST_F(TSkinBarPainterTest, TextTakesTheSkinsColoursWhenTheyNameOne) {
  TColor baseMain = clRed, baseOffset = clRed;
  TdxBarPainter::Instance()->DisabledTextColorPair(nullptr, false, false, baseMain, baseOffset);
  auto* color = static_cast<TdxSkinColor*>(
      Info->Skin()->GetGroupByName(L"Bars")->AddProperty(L"DisabledTextColor", TdxSkinColor::StaticClass()));
  for (TColor value : {TColor(RGB(90, 91, 92)), clNone, clDefault}) {
    color->SetValue(value);
    ASSERT_EQ(Info->BarDisabledTextColor, color);
    TColor main = clRed, offset = clRed;
    Painter->DisabledTextColorPair(nullptr, false, false, main, offset);
    const bool named = value != clNone && value != clDefault;
    EXPECT_EQ(main, named ? value : baseMain) << std::hex << value;
    EXPECT_EQ(offset, named ? value : baseOffset) << std::hex << value;
  }
  // The screen tip's text colours alike: one that names no colour leaves the tip's own.
  ASSERT_NE(Info->ScreenTipWindow, nullptr);
  auto tipColor = [&](const wchar_t* AName) {
    return static_cast<TdxSkinColor*>(Info->ScreenTipWindow->AddProperty(AName, TdxSkinColor::StaticClass()));
  };
  TdxSkinColor* title = tipColor(L"ScreenTipTitleItem");
  TdxSkinColor* text = tipColor(L"ScreenTipItem");
  for (TColor value : {TColor(RGB(90, 91, 92)), clNone, clDefault}) {
    title->SetValue(value);
    text->SetValue(value);
    ASSERT_EQ(Info->ScreenTipTitleItem, title);
    ASSERT_EQ(Info->ScreenTipItem, text);
    const bool named = value != clNone && value != clDefault;
    const TdxBarPainter* base = TdxBarPainter::Instance();
    EXPECT_EQ(Painter->ScreenTipGetTitleTextColor(), named ? value : base->ScreenTipGetTitleTextColor());
    EXPECT_EQ(Painter->ScreenTipGetDescriptionTextColor(), named ? value : base->ScreenTipGetDescriptionTextColor());
  }
}

// The spin and colour buttons sit inside the edit's border offsets of the
// paint type (a menu's are deeper), flush with the field on the left; the
// strip around them is the edit's background.
TEST_F(TSkinBarPainterTest, ButtonIndentsFollowThePaintType) {
  for (TdxBarPaintType type : {ptHorz, ptVert, ptMenu}) {
    TRect expected = Painter->EditControlBorderOffsets(type);
    expected.Left = 0;
    EXPECT_EQ(expected, Painter->GetSpinEditButtonIndents(type)) << int(type);
    EXPECT_EQ(expected, Painter->GetCustomColorButtonIndents(type)) << int(type);
  }
  EXPECT_EQ(TRect(0, 2, 1, 2), Painter->GetSpinEditButtonIndents(ptMenu));
  const TRect R(2, 2, 30, 24);
  auto spin = MakeOwned<TdxBarSpinEditDrawParams>(nullptr);
  auto colour = MakeOwned<TdxBarColorComboControlDrawParams>(nullptr);
  for (TdxBarEditLikeControlDrawParams* params : {static_cast<TdxBarEditLikeControlDrawParams*>(spin.get()),
                                                  static_cast<TdxBarEditLikeControlDrawParams*>(colour.get())}) {
    TPaintDib dib(32, 26);
    params->Canvas = dib.Canvas();
    params->PaintType = ptMenu;
    params->Enabled = true;
    if (params == spin.get())
      Painter->SpinEditControlDrawButtonsAdjacentZone(spin.get(), R);
    else
      Painter->ColorComboDrawCustomButtonAdjacentZone(colour.get(), R);
    const COLORREF fill = static_cast<COLORREF>(ColorToRGB(Painter->EditGetBkColor(params)));
    EXPECT_EQ(fill, dib.At(R.Left, R.Top + 2));
    EXPECT_EQ(kMarker, dib.At(R.Left, R.Top + 1));
    EXPECT_EQ(kMarker, dib.At(R.Left + 5, R.Bottom - 2));
    EXPECT_EQ(kMarker, dib.At(R.Right - 1, R.Top + 5));
  }
}

// A progress bar's background is the skin's progress border, and the bar's
// rectangle comes back as what the border leaves inside, for the chunks.
TEST_F(TSkinBarPainterTest, ProgressBackgroundLeavesTheInsideOfTheSkinsBorder) {
  for (TdxBarPaintType type : {ptHorz, ptVert}) {
    TPaintDib dib(40, 30);
    auto params = MakeOwned<TdxBarProgressControlDrawParams>(nullptr);
    params->Canvas = dib.Canvas();
    params->PaintType = type;
    TRect R(4, 4, 36, 26);
    Painter->ProgressControlDrawBackground(params.get(), R);
    // The vertical border is missing: the Office 2003 border size stands in.
    const TRect offsets = type == ptVert ? TTestBarSkinPainter::Get()->ProgressBarBorderSize(true)
                                         : kProgressBorderOffsets;
    EXPECT_EQ(TRect(4 + offsets.Left, 4 + offsets.Top, 36 - offsets.Right, 26 - offsets.Bottom), R) << int(type);
  }
  TPaintDib dib(40, 30);
  auto params = MakeOwned<TdxBarProgressControlDrawParams>(nullptr);
  params->Canvas = dib.Canvas();
  params->PaintType = ptHorz;
  TRect R(4, 4, 36, 26);
  Painter->ProgressControlDrawBackground(params.get(), R);
  const DWORD c = SkinBarFrame(kProgressBorder, esNormal);
  EXPECT_EQ(RGB(c >> 16, (c >> 8) & 0xFF, c & 0xFF), dib.At(5, 5));
}

// The floating frame's two rings and the caption take the element's colours;
// where its fill colour is "none" the element itself shows.
TEST_F(TSkinBarPainterTest, FloatingFrameRingsAndCaptionByColour) {
  TdxSkinElement* element = Info->FloatingBar;
  ASSERT_NE(element, nullptr);
  for (bool filled : {true, false}) {
    element->SetColor(filled ? TColor(kFloatFill) : clNone);
    TPaintDib dib(20, 20);
    TRect R(0, 0, 20, 20);
    Painter->BarDrawFloatingBarBorder(nullptr, dib.DC(), R, TRect(2, 2, 18, 18), nullptr);
    EXPECT_EQ(TRect(2, 2, 18, 18), R);
    EXPECT_EQ(kFloatBorder, dib.At(0, 10));
    const DWORD c = SkinBarFrame(kFloatBar, esNormal);
    const COLORREF shown = RGB(c >> 16, (c >> 8) & 0xFF, c & 0xFF);
    EXPECT_EQ(filled ? kFloatFill : shown, dib.At(18, 10));
    EXPECT_EQ(kMarker, dib.At(2, 10));
    Painter->BarCaptionFillBackground(nullptr, dib.DC(), TRect(4, 4, 16, 16), nullptr);
    EXPECT_EQ(filled ? kFloatFill : shown, dib.At(10, 10));
  }
}

// An edit's frame: the border offsets come off the rectangle, and a frame
// one pixel outside what is left is drawn in the skin painter's container
// border colour (the highlight one when hot outside a menu); a transparent
// edit gets one only while hot outside a menu.
TEST_F(TSkinBarPainterTest, EditFrameByTransparencyAndSelection) {
  struct Case {
    bool Transparent, Selected;
    TdxBarPaintType Type;
    bool Framed;
  } const cases[] = {
      {false, false, ptHorz, true}, {true, false, ptHorz, false}, {true, true, ptHorz, true},
      {true, true, ptMenu, false},  {false, true, ptMenu, true},
  };
  for (const Case& c : cases) {
    TPaintDib dib(40, 30);
    auto params = MakeOwned<TdxBarEditLikeControlDrawParams>(nullptr);
    params->Canvas = dib.Canvas();
    params->IsTransparent = c.Transparent;
    params->DrawSelected = c.Selected;
    params->PaintType = c.Type;
    TRect R(4, 4, 36, 26);
    Painter->EditControlDrawBorder(params.get(), R);
    const TRect offsets = Painter->EditControlBorderOffsets(c.Type);
    EXPECT_EQ(TRect(4 + offsets.Left, 4 + offsets.Top, 36 - offsets.Right, 26 - offsets.Bottom), R);
    const COLORREF expected = c.Framed ? static_cast<COLORREF>(ColorToRGB(
                                             TTestBarSkinPainter::Get()->GetContainerBorderColor(c.Selected && c.Type != ptMenu)))
                                       : kMarker;
    EXPECT_EQ(expected, dib.At(R.Left - 1, (R.Top + R.Bottom) / 2))
        << c.Transparent << c.Selected << int(c.Type);
    EXPECT_EQ(kMarker, dib.At(R.Left, (R.Top + R.Bottom) / 2));
  }
  // A skin whose border colour is none frames no edit: the ring keeps what
  // lies under it, not a colour the value does not name. A combo's list has
  // nothing under its border: the ring takes the list's colour.
  Info->Skin()->AddColor(L"ContainerBorderColor", clNone);
  ASSERT_NE(Info->ContainerBorderColor, nullptr);
  TPaintDib dib(40, 30);
  auto params = MakeOwned<TdxBarEditLikeControlDrawParams>(nullptr);
  params->Canvas = dib.Canvas();
  params->PaintType = ptHorz;
  TRect R(4, 4, 36, 26);
  Painter->EditControlDrawBorder(params.get(), R);
  EXPECT_EQ(kMarker, dib.At(R.Left - 1, (R.Top + R.Bottom) / 2));
  Painter->DropDownListBoxDrawBorder(dib.DC(), clRed, TRect(2, 2, 38, 28));
  EXPECT_EQ(static_cast<COLORREF>(RGB(255, 0, 0)), dib.At(2, 15));
  EXPECT_EQ(kMarker, dib.At(3, 15));
}

// Spin buttons are 17 pixels wide and the text field ends at them.
TEST_F(TSkinBarPainterTest, SpinEditParts) {
  auto params = MakeOwned<TdxBarSpinEditDrawParams>(nullptr);
  for (TdxBarPaintType type : {ptHorz, ptMenu}) {
    params->PaintType = type;
    std::vector<TRect> parts;
    const TRect field(0, 0, 120, 22);
    Painter->CalculateSpinEditParts(params.get(), parts, field);
    ASSERT_EQ(5u, parts.size());
    EXPECT_EQ(17, parts[3].Width()) << int(type);
    EXPECT_EQ(17, parts[4].Width()) << int(type);
    EXPECT_EQ(parts[3].Left, parts[0].Right) << int(type);
    EXPECT_EQ(field.Right - Painter->EditControlBorderOffsets(type).Right, parts[3].Right) << int(type);
  }
}

// Drawing with no DC to draw on draws nothing, fails nothing and leaves the
// shared paint canvas as it was: the skin would otherwise draw on a canvas
// without a DC, inside a paint.
TEST_F(TSkinBarPainterTest, NothingToDrawOnDrawsNothing) {
  TcxPaintCanvas* shared = cxGetSharedPaintCanvas();
  const int paints = shared->PaintCount();
  const TRect R(2, 2, 40, 20);
  const std::pair<const char*, std::function<void()>> draws[] = {
      {"size grip", [&] { Painter->PaintSizeGrip(nullptr, nullptr, R); }},
      {"date navigator button", [&] { Painter->DateNavigatorDrawButton(nullptr, nullptr, R, L"12", true); }},
  };
  for (const auto& [name, draw] : draws) {
    SCOPED_TRACE(name);
    EXPECT_NO_THROW(draw());
    EXPECT_EQ(shared->PaintCount(), paints);
  }
}

// Without a registered skin every element is missing: sizes are zero and
// drawing leaves the pixels alone.
// A status bar squeezed smaller than its skin border is the border all over:
// the inside the ring leaves is inverted and holds no pixel, so it keeps
// none of the ring out.
TEST_F(TSkinBarPainterTest, ABorderRingWiderThanItsRectangleLeavesNoHole) {
  TdxSkinElement* ring = Info->FormStatusBar;
  ASSERT_NE(ring, nullptr);
  ring->Image()->Clear();
  ring->SetColor(RGB(250, 10, 20));
  ring->SetContentOffset(TRect(6, 6, 6, 6));
  skintest::TSkinDib dib(10, 10);
  dib.Fill(0);
  Painter->BarDrawStatusBarBorder(nullptr, dib.DC(), TRect(0, 0, 10, 10), nullptr);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(dib.At(x, y), skintest::Rgb(250, 10, 20)) << x << "," << y;
}

// A rectangle squeezed past empty (a status bar's static item, a caption, a
// menu strip narrower than nothing) holds no pixel: the element drawn to fill
// it, grown by its content offsets, must not show through a clip that took
// the rectangle turned the right way round.
TEST_F(TSkinBarPainterTest, AnInvertedRectangleDrawsNothing) {
  TdxSkinElement* filler = Info->PopupMenu;
  ASSERT_NE(filler, nullptr);
  filler->Image()->Clear();
  filler->SetColor(RGB(250, 10, 20));
  filler->SetContentOffset(TRect(3, 3, 3, 3));
  const std::pair<const char*, std::function<void(HDC, const TRect&)>> draws[] = {
      {"element content", [&](HDC DC, const TRect& R) { TdxBarSkinPainter::DrawElementContent(filler, DC, R); }},
      {"separator background",
       [&](HDC DC, const TRect& R) {
         dxBarSkinPaintOn(DC, [&](TcxCanvas* ACanvas) { Painter->SubMenuControlDrawSeparatorBackground(ACanvas, R); });
       }},
  };
  for (const auto& [name, draw] : draws)
    for (const TRect& R : {TRect(20, 10, 19, 30), TRect(10, 20, 30, 19)}) {
      SCOPED_TRACE(name);
      skintest::TSkinDib dib(40, 40);
      dib.Fill(0);
      draw(dib.DC(), R);
      int shown = 0;
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) shown += dib.At(x, y) != 0;
      EXPECT_EQ(shown, 0) << R.Left << "," << R.Top << "," << R.Right << "," << R.Bottom;
    }
}

TEST(dxSkinsdxBarPainterNoSkin, MissingSkinDrawsNothingAndMeasuresZero) {
  auto painter = MakeOwned<TdxBarSkinPainter>(nullptr);
  EXPECT_EQ(nullptr, painter->SkinInfo());
  EXPECT_EQ(0, painter->GripperSize());
  EXPECT_EQ(0, painter->BarBeginGroupSize());
  EXPECT_EQ(0, painter->SubMenuGetSeparatorSize());
  EXPECT_EQ(0, painter->MarkSizeX(nullptr));
  skintest::TSkinDib dib(20, 20);
  dib.Fill(0x123456);
  painter->FrameGlyphArea(nullptr, dib.DC(), nullptr, false, TRect(0, 0, 20, 20), ptHorz, false, true, true, true,
                          false, false);
  painter->BarDrawMDIButton(nullptr, mdibClose, 2, dib.DC(), TRect(0, 0, 20, 20));
  EXPECT_EQ(0x123456u, dib.At(10, 10));
}

// ---------------------------------------------------------------------------
// Real windows with the built-in skin
// ---------------------------------------------------------------------------

class TSkinBarWindowTest : public TBarWindowTest {
 protected:
  void SetUp() override {
    TBarWindowTest::SetUp();
    Form->Show();
  }
  static void PrintWindowInto(HWND AWnd, TPaintDib& ADib, UINT AParts) {
    SendMessageW(AWnd, WM_PRINT, reinterpret_cast<WPARAM>(ADib.DC()), AParts);
  }
  // The same pixel drawn into the window and into a bitmap: a skin's
  // blended corner may round apart by a step or two between the two (the
  // 32-bit process blends through another road), a stale one is far off.
  static bool NearlySame(COLORREF A, COLORREF B) {
    for (int shift : {0, 8, 16})
      if (std::abs(int((A >> shift) & 0xFF) - int((B >> shift) & 0xFF)) > 3) return false;
    return true;
  }
};

// A manager that follows its look-and-feel takes the skin painter for a
// skin name, the visual-style painter while native drawing is on and themes
// work, and draws docks, toolbars and an open menu in the new look when the
// skin is switched on and off at run time; nothing leaks.
TEST_F(TSkinBarWindowTest, SwitchingToTheBuiltInSkinRepaintsEverythingShown) {
  TcxLookAndFeel* lf = Manager->LookAndFeel();
  lf->SetNativeStyle(false);
  lf->SetKind(lfStandard);
  Manager->SetStyle(bmsUseLookAndFeel);
  TdxBar* docked = AddToolbar({L"订单查询", L"板材"});
  TdxBar* floating = AddToolbar({L"五金件"}, dsNone);
  auto* popup = Make<TdxBarPopupMenu>(Form);
  AddEntry(popup, L"打开");
  AddEntry(popup, L"保存");
  TdxBarSubMenuControl* menu = ShowPopup(popup, 160, 160);
  ASSERT_NE(menu, nullptr);
  const long live = GdiAccounting::Live();
  for (int round = 0; round < 2; ++round) {
    lf->SetSkinName(dxSkinsUserSkinPainterName);
    PumpQueuedMessages();
    // The window is read below: had the menu closed, it would be gone.
    ASSERT_EQ(WindowOf(popup), menu) << "the menu stays open";
    auto* skinPainter = dynamic_cast<const TdxBarSkinPainter*>(Manager->DefaultPainter());
    ASSERT_NE(skinPainter, nullptr);
    EXPECT_NE(skinPainter, TdxBarSkinPainter::Instance());
    EXPECT_EQ(skinPainter->SkinPainter(), TdxSkinsUserSkinPainter::Instance());
    ASSERT_NE(skinPainter->SkinInfo(), nullptr);
    EXPECT_EQ(skinPainter, ControlOf(docked)->Painter());
    EXPECT_EQ(skinPainter, ControlOf(floating)->Painter());
    EXPECT_EQ(skinPainter, menu->Painter());
    EXPECT_EQ(skinPainter, Dock(dsTop)->GetPainter());
    // Each window on the screen is what it prints now, in the skin.
    int which = 0;
    for (HWND wnd : {ControlOf(docked)->WindowHandle(), ControlOf(floating)->WindowHandle(), menu->WindowHandle(),
                     Dock(dsTop)->WindowHandle()}) {
      ++which;
      const TRect window = dxBarGetWindowRect(wnd);
      TPaintDib print(window.Width(), window.Height());
      PrintWindowInto(wnd, print, PRF_CLIENT | PRF_NONCLIENT);
      HDC screen = GetWindowDC(wnd);
      int differing = 0;
      // The dock's print leaves out its toolbars: only its free end counts.
      // The last column can lie under a shadow strip, which the pointer
      // (and so WindowFromPoint) passes through.
      const int firstX = which == 4 ? window.Width() - 4 : 0;
      for (int y : {1, window.Height() / 2, window.Height() - 2})
        for (int x = firstX; x < window.Width() - 1; ++x)
          // Only what no other window (a menu, a shadow) covers on the screen.
          if (WindowFromPoint(POINT{window.Left + x, window.Top + y}) == wnd &&
              !NearlySame(GetPixel(screen, x, y), print.At(x, y)))
            ++differing;
      ReleaseDC(wnd, screen);
      EXPECT_EQ(0, differing) << round << " window " << which;
    }
    // The dock shows the skin's dock element, not the standard button face.
    HDC dockDC = GetWindowDC(Dock(dsTop)->WindowHandle());
    const COLORREF dockPixel = GetPixel(dockDC, Dock(dsTop)->Width() - 3, Dock(dsTop)->Height() / 2);
    ReleaseDC(Dock(dsTop)->WindowHandle(), dockDC);
    EXPECT_NE(GetSysColor(COLOR_BTNFACE), dockPixel);

    lf->SetSkinName(String());
    PumpQueuedMessages();
    EXPECT_EQ(TdxBarStandardPainter::Instance(), Manager->DefaultPainter());
    ASSERT_EQ(WindowOf(popup), menu) << "the menu stays open";
    EXPECT_EQ(TdxBarStandardPainter::Instance(), menu->Painter());
  }
  EXPECT_EQ(live, GdiAccounting::Live());
  // Native drawing wins over the skin where themes can draw.
  lf->SetSkinName(dxSkinsUserSkinPainterName);
  lf->SetNativeStyle(true);
  PumpQueuedMessages();
  if (dxBarThemeAvailable())
    EXPECT_EQ(TdxBarXPPainter::Instance(), Manager->PainterClass());
  else
    EXPECT_NE(nullptr, dynamic_cast<const TdxBarSkinPainter*>(Manager->DefaultPainter()));
  ASSERT_EQ(WindowOf(popup), menu) << "the menu stays open";
  menu->Hide();
  PumpQueuedMessages();
}

// The normal frame of a button's fade is the toolbar's background under the
// button as the window shows it, wherever the toolbar is: docked at the top
// (beside its gripper), at the side, as a status bar or floating. The frames
// are drawn on a bitmap of their own, in the bar's client coordinates moved
// to the bitmap's corner.
TEST_F(TSkinBarWindowTest, ButtonFadeFrameIsTheToolbarBackgroundUnderTheButton) {
  TcxLookAndFeel* lf = Manager->LookAndFeel();
  lf->SetNativeStyle(false);
  lf->SetSkinName(dxSkinsUserSkinPainterName);
  Manager->SetStyle(bmsUseLookAndFeel);
  struct Case {
    const char* Name;
    TdxBarDockingStyle Side;
    bool StatusBar;
  } const cases[] = {{"top", dsTop, false}, {"left", dsLeft, false}, {"status bar", dsBottom, true},
                     {"floating", dsNone, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TdxBar* bar = AddToolbar({L"订单", L"板材"}, c.Side);
    if (c.StatusBar) {
      bar->SetBorderStyle(bbsNone);
      bar->SetWholeRow(true);
      PumpQueuedMessages();
      ASSERT_TRUE(bar->IsStatusBarLike());
    }
    TdxBarControl* control = ControlOf(bar);
    ASSERT_NE(nullptr, dynamic_cast<const TdxBarSkinPainter*>(control->Painter()));
    const TRect window = dxBarGetWindowRect(control->WindowHandle());
    TPaintDib print(window.Width(), window.Height());
    PrintWindowInto(control->WindowHandle(), print, PRF_CLIENT | PRF_NONCLIENT);
    const TPoint offset = control->GetClientOffset();
    for (int i = 0; i < 2; ++i) {
      TdxBarButtonControl* button = ButtonControl(bar, i);
      TBitmap* normal = nullptr;
      TBitmap* hot = nullptr;
      button->PrepareFadingImages(normal, hot);
      ASSERT_NE(normal, nullptr);
      TObjectPtr<TBitmap> keepNormal(normal), keepHot(hot);
      const TRect r = button->ItemBounds();
      HDC frame = normal->Canvas()->Handle();
      // The captions sit inside; the two outer rings of the button are background.
      int compared = 0, differing = 0;
      for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x) {
          if (x > 1 && x < r.Width() - 2 && y > 1 && y < r.Height() - 2) continue;
          ++compared;
          differing += (GetPixel(frame, x, y) & 0xFFFFFF) != print.At(r.Left + offset.X + x, r.Top + offset.Y + y);
        }
      EXPECT_GT(compared, 0);
      EXPECT_EQ(0, differing) << "button " << i << " of " << compared;
    }
  }
}

// A tip shows in the skin when the skin is switched off: the skin's painter
// that drew it goes, and the tip, which has nothing left to draw with, hides
// at its next paint instead of asking the freed painter. The next tip shows
// in the new look.
TEST_F(TSkinBarWindowTest, ATipWhosePainterGoesWithTheSkinHidesInsteadOfDrawing) {
  // The tip shows and hides when the test fires its timers, not when the clock does.
  const TdxBarHintTimersHeld hintTimersHeld;
  TcxLookAndFeel* lf = Manager->LookAndFeel();
  lf->SetNativeStyle(false);
  Manager->SetStyle(bmsUseLookAndFeel);
  Manager->SetShowHint(true);
  lf->SetSkinName(dxSkinsUserSkinPainterName);
  TdxBar* bar = AddToolbar({L"订单查询", L"板材"});
  bar->ItemLinks()->Items(0)->Item()->SetHint(L"查询订单");
  PumpQueuedMessages();
  ASSERT_NE(dynamic_cast<const TdxBarSkinPainter*>(Manager->DefaultPainter()), nullptr);
  auto showTip = [&] {
    MouseMoveTo(ScreenCenter(bar, 1));
    MouseMoveTo(ScreenCenter(bar, 0));
    if (const UINT_PTR timer = dxBarHintTimers().HintTimer) dxBarHintTimerFired(timer);
    PumpQueuedMessages();
    IdxBarHintWindow* window = dxBarHintWindow();
    return window && window->IsVisible();
  };
  ASSERT_TRUE(showTip());
  auto* hint = dynamic_cast<TWinControl*>(dxBarHintWindow());
  ASSERT_NE(hint, nullptr);
  {
    TFreedMemoryKept kept;
    lf->SetSkinName(String());
    RedrawWindow(hint->WindowHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    PumpQueuedMessages();
  }
  EXPECT_FALSE(IsWindowVisible(hint->WindowHandle())) << "the tip of the old look still shows";
  EXPECT_TRUE(showTip());
  Manager->HideHint();
}

// Toolbars shown one after another in the built-in skin, each in a row of its
// own, before the form paints: the toolbars show the dock's picture, which
// each new row changes, and what the form shows afterwards is what a fresh
// paint of it shows (the toolbars are repainted once the dock has grown).
TEST_F(TSkinBarWindowTest, ADockGrownRowByRowInTheSkinShowsItsPictureAnew) {
  TcxLookAndFeel* lf = Manager->LookAndFeel();
  lf->SetNativeStyle(false);
  lf->SetSkinName(dxSkinsUserSkinPainterName);
  Manager->SetStyle(bmsUseLookAndFeel);
  Form->SetBounds(40, 40, 700, 400);
  PumpQueuedMessages();
  for (int i = 0; i < 4; ++i) AddRowToolbar(i)->SetVisible(true);
  PumpQueuedMessages();
  ASSERT_EQ(Dock(dsTop)->RowCount(), 4);
  const TTestWindowPixels shown(Form->Handle(), false);
  RedrawWindow(Form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  const TTestWindowPixels fresh(Form->Handle(), false);
  int stale = 0;
  for (int y = 0; y < shown.Height(); ++y)
    for (int x = 0; x < shown.Width(); ++x) stale += shown.At(x, y) != fresh.At(x, y);
  EXPECT_EQ(stale, 0);
}

}  // namespace

namespace {

// A manager drawing with the test skin, registered by name for the test.
class TSkinBarMenuTest : public TSkinBarWindowTest {
 protected:
  void SetUp() override {
    TSkinBarWindowTest::SetUp();
    REQUIRE_SKIN_ENGINE();
    TdxSkinLookAndFeelPainterInfo* info = NewSkinBarTable();
    ASSERT_TRUE(cxGetStylePainterRegistry()->Register(L"BarTest", TTestBarSkinPainter::Get(), info));
    TTestBarSkinPainter::Table() = info;
    Registered = true;
    Manager->LookAndFeel()->SetNativeStyle(false);
    Manager->SetStyle(bmsUseLookAndFeel);
    Manager->LookAndFeel()->SetSkinName(L"BarTest");
  }
  void TearDown() override {
    TSkinBarWindowTest::TearDown();
    if (!Registered) return;
    TTestBarSkinPainter::Table() = nullptr;
    cxGetStylePainterRegistry()->Unregister(L"BarTest");
  }
  // The row of a menu entry in the menu's print.
  static TRect RowInPrint(TdxBarSubMenuControl* AMenu, int AIndex) {
    const TRect nc = AMenu->GetNonClientExtents(true);
    const TRect r = AMenu->ItemLinks()->VisibleItems(AIndex)->ItemRect();
    return TRect(r.Left + nc.Left, r.Top + nc.Top, r.Right + nc.Left, r.Bottom + nc.Top);
  }
  bool Registered = false;
};

// The selected entry of an open menu is the selected-menu-item element in
// the hot state when enabled, in the disabled state when not.
TEST_F(TSkinBarMenuTest, SelectedMenuEntryByEnabledState) {
  ASSERT_NE(nullptr, dynamic_cast<const TdxBarSkinPainter*>(Manager->DefaultPainter()));
  auto* popup = Make<TdxBarPopupMenu>(Form);
  AddEntry(popup, L"打开");
  AddEntry(popup, L"保存")->SetEnabled(false);
  TdxBarSubMenuControl* menu = ShowPopup(popup, 160, 160);
  ASSERT_NE(menu, nullptr);
  for (auto [index, state] : {std::pair{0, esHot}, std::pair{1, esDisabled}}) {
    auto* control = dynamic_cast<TdxBarItemControl*>(menu->ItemLinks()->VisibleItems(index)->Control());
    ASSERT_NE(control, nullptr);
    menu->SetSelectedItemControl(control);
    PumpQueuedMessages();
    const TRect window = dxBarGetWindowRect(menu->WindowHandle());
    TPaintDib print(window.Width(), window.Height());
    PrintWindowInto(menu->WindowHandle(), print, PRF_CLIENT | PRF_NONCLIENT);
    const TRect row = RowInPrint(menu, index);
    const DWORD expected = SkinBarFrame(kPopupSelected, state);
    EXPECT_EQ(RGB(expected >> 16, (expected >> 8) & 0xFF, expected & 0xFF),
              print.At(row.Right - 3, (row.Top + row.Bottom) / 2))
        << index;
  }
  menu->Hide();
  PumpQueuedMessages();
}

// A docked toolbar that can neither be dragged nor customized is the
// toolbar element from edge to edge; without a border it keeps the base
// painter's drawing, which continues the dock.
TEST_F(TSkinBarMenuTest, DockedToolbarWithoutGripperOrMark) {
  TdxBar* bar = AddToolbar({L"订单查询"});
  bar->SetShowMark(false);
  bar->SetNotDocking(TdxBarDockingStyles{dsNone, dsLeft, dsRight, dsBottom});
  Manager->SetNotDocking(TdxBarDockingStyles{dsNone, dsLeft, dsTop, dsRight, dsBottom});
  PumpQueuedMessages();
  TdxBarControl* control = ControlOf(bar);
  ASSERT_NE(control, nullptr);
  ASSERT_EQ(dsTop, control->DockingStyle());
  ASSERT_FALSE(control->CanDock());
  auto colour = [](int AElement) {
    const DWORD c = SkinBarFrame(AElement, esNormal);
    return RGB(c >> 16, (c >> 8) & 0xFF, c & 0xFF);
  };
  for (TdxBarBorderStyle style : {bbsSingle, bbsNone}) {
    bar->SetBorderStyle(style);
    PumpQueuedMessages();
    control = ControlOf(bar);
    const TRect window = dxBarGetWindowRect(control->WindowHandle());
    TPaintDib print(window.Width(), window.Height());
    PrintWindowInto(control->WindowHandle(), print, PRF_CLIENT | PRF_NONCLIENT);
    const COLORREF expected = colour(style == bbsSingle ? kBar : kDock);
    for (TPoint p : {TPoint(0, 0), TPoint(1, window.Height() / 2), TPoint(window.Width() - 1, window.Height() - 1)})
      EXPECT_EQ(expected, print.At(p.X, p.Y)) << int(style) << " at " << p.X << "," << p.Y;
  }
}

// A floating toolbar: its frame's outer ring in the element's left border
// colour, the inner ring and the caption in its fill colour, and the element
// under the client area; no pixel of the window is left unpainted.
TEST_F(TSkinBarMenuTest, FloatingToolbarFrameCaptionAndClient) {
  TdxBar* bar = AddToolbar({L"五金件"}, dsNone);
  PumpQueuedMessages();
  TdxBarControl* control = ControlOf(bar);
  ASSERT_NE(control, nullptr);
  ASSERT_EQ(dsNone, control->DockingStyle());
  const TRect window = dxBarGetWindowRect(control->WindowHandle());
  TPaintDib print(window.Width(), window.Height());
  PrintWindowInto(control->WindowHandle(), print, PRF_CLIENT | PRF_NONCLIENT);
  const DWORD c = SkinBarFrame(kFloatBar, esNormal);
  const COLORREF element = RGB(c >> 16, (c >> 8) & 0xFF, c & 0xFF);
  EXPECT_EQ(0u, print.ColorsIn(TRect(0, 0, window.Width(), window.Height())).count(kMarker));
  const int middle = window.Height() / 2;
  EXPECT_EQ(kFloatBorder, print.At(0, middle));
  EXPECT_EQ(kFloatFill, print.At(1, middle));
  EXPECT_EQ(kFloatFill, print.At(3, 2));  // the caption
  const TRect client = control->ClientBounds();
  EXPECT_EQ(element, print.At(client.Left, client.Bottom - 2));
  EXPECT_EQ(element, print.At(client.Right - 1, client.Bottom - 2));
}

// A toolbar's group separator and MDI buttons have the toolbar paint its
// background into their rectangle first. The bar window paints them on its
// client canvas with rectangles in client coordinates, so the rectangle is
// taken as it is: moved by the client offset, the background would land
// beside the separator.
TEST_F(TSkinBarMenuTest, BackgroundUnderASeparatorLandsInItsRectangle) {
  TdxBar* bar = AddToolbar({L"订单查询", L"板材"});
  PumpQueuedMessages();
  TdxBarControl* control = ControlOf(bar);
  ASSERT_NE(control, nullptr);
  ASSERT_TRUE(control->CanDock());
  const TdxBarPainter* painter = Manager->DefaultPainter();
  const TPoint offset = control->GetClientOffset();
  const TRect client = control->ClientRect();
  ASSERT_GE(offset.X, 5);
  // Right of the gripper: the toolbar element there.
  const TRect separator(offset.X + 10, 4, offset.X + 15, client.Height() - 4);
  TPaintDib dib(client.Width() + offset.X, client.Height() + offset.Y);
  painter->BarDrawBeginGroup(control, dib.DC(), separator, nullptr, false);
  const DWORD c = SkinBarFrame(kBar, esNormal);
  const int y = client.Height() / 2;
  EXPECT_EQ(RGB(c >> 16, (c >> 8) & 0xFF, c & 0xFF), dib.At(separator.Left + 2, y));
  EXPECT_EQ(kMarker, dib.At(separator.Right, y));
}

// The frames of a docked mark's fade show what the mark shows on the screen,
// the dock's picture (the manager's) at the mark's place, not at the
// toolbar's corner, where the mark's element lets it through.
TEST_F(TSkinBarMenuTest, MarkFadeFramesShowTheDockWhereTheMarkIs) {
  TObjectPtr<TBitmap> picture(Make<TBitmap>());
  picture->SetSize(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) SetPixel(picture->Canvas()->Handle(), x, y, RGB(x * 4, y * 4, 100));
  Manager->Backgrounds()->SetBar(picture.get());
  for (TdxBarDockingStyle side : {dsTop, dsLeft}) {
    SCOPED_TRACE(static_cast<int>(side));
    TdxBar* bar = AddToolbar({L"订单查询", L"板材"}, side);
    TdxBarControl* control = ControlOf(bar);
    ASSERT_TRUE(control->HasMark());
    const TRect window = dxBarGetWindowRect(control->WindowHandle());
    TPaintDib print(window.Width(), window.Height());
    PrintWindowInto(control->WindowHandle(), print, PRF_CLIENT | PRF_NONCLIENT);
    TBitmap* normal = nullptr;
    TBitmap* hot = nullptr;
    int frames = 0;
    control->MarkFadingHelper()->ProvideFadingImages(normal, hot, frames, frames, frames, frames);
    ASSERT_NE(normal, nullptr);
    TObjectPtr<TBitmap> keepNormal(normal), keepHot(hot);
    const TRect mark = control->GetMarkRect();
    const TPoint offset = control->GetClientOffset();
    ASSERT_EQ(mark.Width(), normal->Width());
    int differing = 0;
    for (int y = 0; y < mark.Height(); ++y)
      for (int x = 0; x < mark.Width(); ++x)
        differing += (GetPixel(normal->Canvas()->Handle(), x, y) & 0xFFFFFF) !=
                     print.At(mark.Left + offset.X + x, mark.Top + offset.Y + y);
    EXPECT_EQ(0, differing) << "of " << mark.Width() * mark.Height();
  }
}

// A docked mark is its element, idle while the mark is, hot while it is hot
// or pressed.
TEST_F(TSkinBarMenuTest, DockedMarkIsIdleOrHot) {
  TdxBar* bar = AddToolbar({L"订单查询"});
  TdxBarControl* control = ControlOf(bar);
  ASSERT_TRUE(control->HasMark());
  const TdxBarPainter* painter = control->Painter();
  const TRect mark = control->GetMarkRect();
  for (auto [state, element] : {std::pair{msNone, esNormal}, std::pair{msSelected, esHot}, std::pair{msPressed, esHot}}) {
    SCOPED_TRACE(static_cast<int>(state));
    control->ChangeMarkState(state);
    TPaintDib dib(mark.Right, mark.Bottom);
    painter->PaintBarWindowFrame(control, dib.DC(), mark, nullptr);
    const DWORD c = SkinBarFrame(kBarCustomize, element);
    EXPECT_EQ(RGB(c >> 16, (c >> 8) & 0xFF, c & 0xFF), dib.At(mark.Right - 2, (mark.Top + mark.Bottom) / 2));
  }
  control->ChangeMarkState(msNone);
  PumpQueuedMessages();
}

// A selected split entry of a menu shows the split-label element only up to
// its arrow part, which stays free for the arrow's own drawing.
TEST_F(TSkinBarMenuTest, SplitMenuEntryLabelStopsShortOfItsArrow) {
  auto* popup = Make<TdxBarPopupMenu>(Form);
  AddEntry(popup, L"打开")->SetButtonStyle(bsDropDown);
  TdxBarSubMenuControl* menu = ShowPopup(popup, 160, 160);
  ASSERT_NE(menu, nullptr);
  auto* control = dynamic_cast<TdxBarItemControl*>(menu->ItemLinks()->VisibleItems(0)->Control());
  ASSERT_NE(control, nullptr);
  const TRect row = control->ItemBounds();
  ASSERT_GT(row.Width(), 20);
  auto* painter = dynamic_cast<const TdxBarSkinPainter*>(Manager->DefaultPainter());
  ASSERT_NE(painter, nullptr);
  TPaintDib dib(row.Right + 2, row.Bottom + 2);
  auto params = MakeOwned<TdxBarButtonLikeControlDrawParams>(control);
  params->Canvas = dib.Canvas();
  params->PaintType = ptMenu;
  params->Enabled = true;
  params->DrawSelected = true;
  params->IsDropDown = true;
  params->SplitDropDown = true;
  params->ArrowSize = TSize(7, 4);
  painter->DrawItemBackgroundInSubMenu(params.get(), row);
  const int y = (row.Top + row.Bottom) / 2;
  const DWORD c = SkinBarFrame(kSplitLabel, esHot);
  const COLORREF label = RGB(c >> 16, (c >> 8) & 0xFF, c & 0xFF);
  EXPECT_EQ(label, dib.At(row.Right - 8, y));
  EXPECT_NE(label, dib.At(row.Right - 7, y));
  EXPECT_NE(label, dib.At(row.Right - 1, y));
  menu->Hide();
  PumpQueuedMessages();
}

// A static item's border offsets on a status bar are the skin's static-border
// element's content offsets; on other bars, or without a bar, the border
// style's own offsets stand.
TEST_F(TSkinBarMenuTest, StaticBorderOffsetsOnStatusBars) {
  TdxBar* bar = AddToolbar({L"订单查询"});
  TdxBar* status = AddToolbar({L"就绪"}, dsBottom);
  status->SetBorderStyle(bbsNone);
  status->SetWholeRow(true);
  PumpQueuedMessages();
  const TdxBarPainter* painter = Manager->DefaultPainter();
  ASSERT_NE(nullptr, dynamic_cast<const TdxBarSkinPainter*>(painter));
  ASSERT_NE(nullptr, ControlOf(status));
  ASSERT_TRUE(ControlOf(status)->IsStatusBar());
  EXPECT_EQ(TRect(3, 1, 4, 2), painter->StaticControlGetBorderOffsets(ControlOf(status), sbsLowered));
  EXPECT_EQ(TRect(2, 2, 2, 2), painter->StaticControlGetBorderOffsets(ControlOf(bar), sbsEtched));
  EXPECT_EQ(TRect(1, 1, 1, 1), painter->StaticControlGetBorderOffsets(nullptr, sbsRaised));
}

// A menu with its own background picture keeps the base painter's drawing
// (the picture tiled); without one the skin's menu element fills it.
TEST_F(TSkinBarMenuTest, MenuWithBackgroundPictureKeepsTheBaseDrawing) {
  auto* popup = Make<TdxBarPopupMenu>(Form);
  AddEntry(popup, L"打开");
  AddEntry(popup, L"保存");
  TObjectPtr<TBitmap> picture(Make<TBitmap>());
  picture->SetSize(1, 1);
  const COLORREF tile = RGB(1, 2, 3);
  SetPixel(picture->Canvas()->Handle(), 0, 0, tile);
  for (bool withPicture : {true, false}) {
    popup->SetBackgroundBitmap(withPicture ? picture.get() : nullptr);
    TdxBarSubMenuControl* menu = ShowPopup(popup, 160, 160);
    ASSERT_NE(menu, nullptr);
    const TRect window = dxBarGetWindowRect(menu->WindowHandle());
    TPaintDib print(window.Width(), window.Height());
    PrintWindowInto(menu->WindowHandle(), print, PRF_CLIENT | PRF_NONCLIENT);
    const TRect row = RowInPrint(menu, 1);
    const COLORREF at = print.At(row.Right - 2, row.Bottom - 1);
    if (withPicture)
      EXPECT_EQ(tile, at);
    else
      EXPECT_NE(tile, at);
    menu->Hide();
    PumpQueuedMessages();
  }
}

// A caption-less separator row among the rarely used entries of an open menu
// is drawn by the skin as any of its separators, instead of the base drawing
// (a plain brush fill, and a line placed by the base rules that a row as
// high as the skin's separator leaves out).
TEST_F(TSkinBarMenuTest, ARarelyUsedSeparatorRowKeepsTheSkinDrawing) {
  // A separator element three pixels high in a colour of its own.
  const int kSeparator = kBarCustomize + 1;
  TdxSkinElement* element = TTestBarSkinPainter::Table()->PopupMenuSeparator;
  ASSERT_NE(element, nullptr);
  SkinBarStrip(element, kSeparator, 1);
  element->SetMinSize(TSize(1, 3));
  auto* popup = Make<TdxBarPopupMenu>(Form);
  AddEntry(popup, L"打开");
  TdxBarItem* separator = Manager->AddItem(TdxBarSeparator::StaticClass());
  separator->SetShowCaption(false);
  popup->ItemLinks()->Add(separator);
  AddEntry(popup, L"保存");
  TdxBarSubMenuControl* menu = ShowPopup(popup, 160, 160);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->ItemLinks()->VisibleItemCount(), 3);
  auto* control = dynamic_cast<TdxBarItemControl*>(menu->ItemLinks()->VisibleItems(1)->Control());
  ASSERT_NE(control, nullptr);
  // What the menu decides for a link outside the recent list once expanded.
  control->NonRecent = true;
  const TRect window = dxBarGetWindowRect(menu->WindowHandle());
  TPaintDib print(window.Width(), window.Height());
  PrintWindowInto(menu->WindowHandle(), print, PRF_CLIENT | PRF_NONCLIENT);
  const TRect row = RowInPrint(menu, 1);
  ASSERT_EQ(row.Height(), 3);
  auto colour = [](int AElement) {
    const DWORD c = SkinBarFrame(AElement, esNormal);
    return RGB(c >> 16, (c >> 8) & 0xFF, c & 0xFF);
  };
  const int x = row.Right - 4;
  // The separator element across the row, starting where the captions do:
  // the side strip still shows at the row's left end.
  for (int y = row.Top; y < row.Bottom; ++y) {
    EXPECT_EQ(colour(kSeparator), print.At(x, y)) << y;
    EXPECT_EQ(colour(kSideStrip), print.At(row.Left + 2, y)) << y;
  }
  menu->Hide();
  PumpQueuedMessages();
}

namespace {

// A menu entry whose captions start past a column of its own, as the entries
// of a quick-customization menu do past their check column.
class TOwnTextOffsetControl : public TdxBarButtonControl {
  DECLARE_CLASS(TOwnTextOffsetControl, TdxBarButtonControl)
  using TdxBarButtonControl::TdxBarButtonControl;

 protected:
  int CalcTextAreaOffset() override { return 30; }
};

}  // namespace

IMPLEMENT_CLASS(TOwnTextOffsetControl, TdxBarButtonControl, (ConstructWith<TOwnTextOffsetControl, TdxBarItemLink>))

// A menu's begin-group line starts where the entry's captions do, as the
// entry itself reckons it.
TEST_F(TSkinBarMenuTest, ABeginGroupLineStartsAtTheEntrysOwnTextOffset) {
  const int kSeparator = kBarCustomize + 1;
  TdxSkinElement* element = TTestBarSkinPainter::Table()->PopupMenuSeparator;
  ASSERT_NE(element, nullptr);
  SkinBarStrip(element, kSeparator, 1);
  element->SetMinSize(TSize(1, 3));
  auto* popup = Make<TdxBarPopupMenu>(Form);
  AddEntry(popup, L"重置工具栏");
  auto control = MakeOwned<TOwnTextOffsetControl>(popup->ItemLinks()->Items(0));
  const TdxBarPainter* painter = Manager->DefaultPainter();
  ASSERT_NE(nullptr, dynamic_cast<const TdxBarSkinPainter*>(painter));
  TdxBarSubMenuItemFrame item;
  item.Control = control.get();
  const TRect R(0, 0, 120, 6);
  TPaintDib dib(R.Right, R.Bottom);
  painter->SubMenuControlDrawBeginGroup(TdxBarSubMenuFrame(), item, dib.Canvas(), R);
  const DWORD c = SkinBarFrame(kSeparator, esNormal);
  const COLORREF separator = RGB(c >> 16, (c >> 8) & 0xFF, c & 0xFF);
  const int start = painter->SubMenuBeginGroupIndent() + 30;
  // Away from the line's blended first column.
  EXPECT_NE(separator, dib.At(start - 2, R.Bottom - 1));
  EXPECT_EQ(separator, dib.At(start + 2, R.Bottom - 1));
}

// The side strip of an ordinary menu starts at its items' left edge and spans
// the glyph band and 2 pixels more, ending before the captions start (only a
// quick-customization menu widens it by its check column).
TEST_F(TSkinBarMenuTest, MenuSideStripEndsBeforeTheCaptions) {
  auto* popup = Make<TdxBarPopupMenu>(Form);
  AddEntry(popup, L"打开");
  AddEntry(popup, L"保存");
  TdxBarSubMenuControl* menu = ShowPopup(popup, 160, 160);
  ASSERT_NE(menu, nullptr);
  ASSERT_FALSE(menu->IsQuickCustomizationControl());
  const TRect window = dxBarGetWindowRect(menu->WindowHandle());
  TPaintDib print(window.Width(), window.Height());
  PrintWindowInto(menu->WindowHandle(), print, PRF_CLIENT | PRF_NONCLIENT);
  const TRect row = RowInPrint(menu, 0);
  const DWORD c = SkinBarFrame(kSideStrip, esNormal);
  const COLORREF strip = RGB(c >> 16, (c >> 8) & 0xFF, c & 0xFF);
  const int width = menu->PainterBandSize() + 2;
  ASSERT_LT(width, menu->Painter()->SubMenuControlGetItemTextIndent(menu->MenuFrame()));
  int first = -1, count = 0;
  for (int x = 0; x < window.Width(); ++x)
    if (print.At(x, row.Top + 1) == strip) {
      if (first < 0) first = x;
      ++count;
    }
  EXPECT_EQ(row.Left, first);
  EXPECT_EQ(width, count);
  menu->Hide();
  PumpQueuedMessages();
}

}  // namespace

namespace {

// Takes the manager's skin away on its first call: the painter out of the
// registry, or the skin name cleared.
struct TSkinTakerAway : TObject {
  std::function<void()> Action;
  int Calls = 0;
  void Run() {
    if (Calls++ == 0 && Action) Action();
  }
  void PaintBar(TObject*, TcxCanvas*, const TRect&) { Run(); }
  void DrawLine(TObject*, int, const TRect&, TOwnerDrawState) { Run(); }
};

}  // namespace

// A handler run while a skinned toolbar or menu draws (a popup menu's
// OnPaintBar, a list combo's OnDrawItem) takes the skin away: the painter
// out of the registry, or the manager's skin name cleared. The manager's
// skin bar painter goes; the paint under way touches nothing of it.
TEST_F(TSkinBarMenuTest, ASkinTakenAwayByAHandlerWhileDrawing) {
  enum TRoad { rMenuBand, rToolbarCombo, rMenuCombo };
  for (TRoad road : {rMenuBand, rToolbarCombo, rMenuCombo})
    for (bool unregister : {true, false}) {
      const std::string name = std::string(road == rMenuBand ? "a menu's OnPaintBar" : road == rToolbarCombo ? "a toolbar combo's OnDrawItem" : "a menu combo's OnDrawItem") +
                               (unregister ? ", the painter unregistered" : ", the skin name cleared");
      SCOPED_TRACE(name);
      TNamedCase named(name);
      THeapGuard guard;
      if (!Registered) {
        TdxSkinLookAndFeelPainterInfo* info = NewSkinBarTable();
        ASSERT_TRUE(cxGetStylePainterRegistry()->Register(L"BarTest", TTestBarSkinPainter::Get(), info));
        TTestBarSkinPainter::Table() = info;
        Registered = true;
      }
      // The manager's painter object made on the guarded heap.
      Manager->LookAndFeel()->SetSkinName(String());
      Manager->LookAndFeel()->SetSkinName(L"BarTest");
      ASSERT_NE(nullptr, dynamic_cast<const TdxBarSkinPainter*>(Manager->DefaultPainter()));
      TSkinTakerAway taker;
      taker.Action = [&] {
        if (unregister) {
          TTestBarSkinPainter::Table() = nullptr;
          Registered = false;
          cxGetStylePainterRegistry()->Unregister(L"BarTest");
        } else {
          Manager->LookAndFeel()->SetSkinName(String());
        }
      };
      auto* popup = Make<TdxBarPopupMenu>(Form);
      AddEntry(popup, L"打开");
      TdxBar* bar = nullptr;
      HWND wnd = nullptr;
      auto addCombo = [&](TdxBarItemLinks* ALinks) {
        auto* combo = static_cast<TdxBarCombo*>(Manager->AddItem(TdxBarCombo::StaticClass()));
        combo->SetCaption(L"板材");
        combo->Items()->Add(L"颗粒板");
        combo->SetItemIndex(0);
        combo->OnDrawItem = TdxBarDrawItemEvent::Bind<&TSkinTakerAway::DrawLine>(&taker);
        ALinks->Add(combo);
      };
      if (road == rMenuBand) {
        popup->SetBarSize(20);
        popup->OnPaintBar = TdxBarPaintSubMenuBarEvent::Bind<&TSkinTakerAway::PaintBar>(&taker);
      }
      if (road == rMenuCombo) addCombo(popup->ItemLinks());
      if (road == rToolbarCombo) {
        bar = AddToolbar({L"订单查询"});
        addCombo(bar->ItemLinks());
        PumpQueuedMessages();
        wnd = ControlOf(bar)->WindowHandle();
      } else {
        TdxBarSubMenuControl* menu = ShowPopup(popup, 160, 160);
        ASSERT_NE(menu, nullptr);
        wnd = menu->WindowHandle();
      }
      RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      PumpQueuedMessages();
      EXPECT_GE(taker.Calls, 1);
      if (TdxBarSubMenuControl* open = WindowOf(popup)) open->Hide();
      TObject::Free(popup);
      if (bar) TObject::Free(bar);
      PumpQueuedMessages();
    }
}

// A combo's OnDrawItem runs while its toolbar paints its items. A handler that
// changes the manager's look there frees the skin's painter, which the
// toolbar's paint used before the items and uses after them (separators,
// mark): the paint finishes with the painter it began with, whose free waits
// until the picture is whole; the next paint takes the new look's.
namespace {
struct TSkinLookSwitchOnDraw : TObject {
  std::function<void()> Switch;
  int Calls = 0;
  void DrawItem(TObject*, int, const TRect&, TOwnerDrawState) {
    if (Calls++ == 0 && Switch) Switch();
  }
};
}  // namespace

TEST_F(TSkinBarWindowTest, ADrawingHandlerThatChangesTheLookLetsTheToolbarFinishItsPaint) {
  enum TSwitch { SkinOff, OtherStyle };
  for (TSwitch change : {SkinOff, OtherStyle}) {
    SCOPED_TRACE(change == SkinOff ? "skin name cleared" : "manager style");
    THeapGuard guard;  // the skin's painter is made here, on pages of its own
    TearDown();
    SetUp();
    TcxLookAndFeel* lf = Manager->LookAndFeel();
    lf->SetNativeStyle(false);
    lf->SetKind(lfStandard);
    Manager->SetStyle(bmsUseLookAndFeel);
    lf->SetSkinName(dxSkinsUserSkinPainterName);
    TdxBar* bar = AddToolbar({L"订单查询"});
    auto* combo = static_cast<TdxBarCombo*>(Manager->AddItem(TdxBarCombo::StaticClass()));
    combo->Items()->Add(L"柜体");
    combo->SetItemIndex(0);
    bar->ItemLinks()->Add(combo)->SetBeginGroup(true);
    PumpQueuedMessages();
    ASSERT_NE(nullptr, dynamic_cast<const TdxBarSkinPainter*>(Manager->DefaultPainter()));
    TSkinLookSwitchOnDraw handler;
    handler.Switch = [&] {
      if (change == SkinOff)
        lf->SetSkinName(L"");
      else
        Manager->SetStyle(bmsFlat);
    };
    combo->OnDrawItem = TdxBarDrawItemEvent::Bind<&TSkinLookSwitchOnDraw::DrawItem>(&handler);
    cxtest::TAccessViolationCount faults;
    {
      TFreedMemoryKept kept;
      const HWND wnd = ControlOf(bar)->WindowHandle();
      InvalidateRect(wnd, nullptr, TRUE);
      UpdateWindow(wnd);
      PumpQueuedMessages();
    }
    EXPECT_GE(handler.Calls, 1);
    EXPECT_EQ(0, cxtest::TAccessViolationCount::Count);
    EXPECT_EQ(nullptr, dynamic_cast<const TdxBarSkinPainter*>(Manager->DefaultPainter()));
  }
}

namespace {

// A toolbar's background rendering is kept between paints; a change of the
// skin's toolbar element shows on the next paint all the same.
TEST_F(TSkinBarWindowTest, AChangedToolbarElementShowsOnTheNextPaint) {
  TcxLookAndFeel* lf = Manager->LookAndFeel();
  lf->SetNativeStyle(false);
  lf->SetSkinName(dxSkinsUserSkinPainterName);
  Manager->SetStyle(bmsUseLookAndFeel);
  TdxBar* docked = AddToolbar({L"板材"});
  PumpQueuedMessages();
  auto* painter = dynamic_cast<const TdxBarSkinPainter*>(Manager->DefaultPainter());
  ASSERT_NE(painter, nullptr);
  TdxSkinLookAndFeelPainterInfo* info = painter->SkinInfo();
  ASSERT_NE(info, nullptr);
  ASSERT_NE(info->Bar, nullptr);
  HWND wnd = ControlOf(docked)->WindowHandle();
  RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
  TdxSkinElement* bar = info->Bar;
  bar->Image()->Texture()->SetHandle(nullptr);
  bar->Image()->Changed();
  bar->SetColor(RGB(10, 200, 30));
  PumpQueuedMessages();
  RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
  const TRect window = dxBarGetWindowRect(wnd);
  TPaintDib print(window.Width(), window.Height());
  SendMessageW(wnd, WM_PRINT, reinterpret_cast<WPARAM>(print.DC()), PRF_CLIENT | PRF_NONCLIENT);
  HDC screen = GetWindowDC(wnd);
  // Beside the gripper, before the first button.
  const int x = 18, y = window.Height() / 2;
  EXPECT_EQ(print.At(x, y), COLORREF(RGB(10, 200, 30)));
  EXPECT_EQ(GetPixel(screen, x, y), COLORREF(RGB(10, 200, 30)));
  ReleaseDC(wnd, screen);
}

}  // namespace

// A skinned combo's dropped list shows no stale pixel in the border it
// reserves: the ring outside its client area is the skin's frame throughout.
TEST_F(TSkinBarWindowTest, ADroppedComboListPaintsItsWholeBorder) {
  TcxLookAndFeel* lf = Manager->LookAndFeel();
  lf->SetNativeStyle(false);
  lf->SetKind(lfStandard);
  Manager->SetStyle(bmsUseLookAndFeel);
  lf->SetSkinName(dxSkinsUserSkinPainterName);
  TdxBar* bar = AddToolbar({L"订单查询"});
  auto* combo = static_cast<TdxBarCombo*>(Manager->AddItem(TdxBarCombo::StaticClass()));
  for (const wchar_t* line : {L"颗粒板", L"密度板", L"实木板"}) combo->Items()->Add(line);
  bar->ItemLinks()->Add(combo);
  PumpQueuedMessages();
  auto* control = dynamic_cast<TdxBarComboControl*>(bar->ItemLinks()->Items(1)->Control());
  ASSERT_NE(control, nullptr);
  ASSERT_NE(nullptr, dynamic_cast<const TdxBarSkinPainter*>(control->Parent()->Painter()));
  const TRect button = control->Parts().at(3);
  const TPoint at = control->Parent()->ClientToScreen(TPoint((button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2));
  MouseMoveTo(at);
  MouseDown(at);
  MouseUp(at);
  ASSERT_TRUE(control->DroppedDown());
  const HWND wnd = combo->ListBox()->WindowHandle();
  ASSERT_TRUE(IsWindowVisible(wnd));
  RECT window, client;
  GetWindowRect(wnd, &window);
  GetClientRect(wnd, &client);
  POINT origin{0, 0};
  ClientToScreen(wnd, &origin);
  const int left = origin.x - window.left, top = origin.y - window.top;
  const int w = window.right - window.left, h = window.bottom - window.top;
  ASSERT_GT(left, 0);
  const COLORREF stale = RGB(255, 0, 255);
  HDC dc = GetWindowDC(wnd);
  const RECT whole{0, 0, w, h};
  HBRUSH staleBrush = CreateSolidBrush(stale);
  FillRect(dc, &whole, staleBrush);
  DeleteObject(staleBrush);
  RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  int unpainted = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool border = x < left || y < top || x >= left + client.right || y >= top + client.bottom;
      if (border && GetPixel(dc, x, y) == stale) ++unpainted;
    }
  EXPECT_NE(stale, GetPixel(dc, 1, h / 2));
  ReleaseDC(wnd, dc);
  EXPECT_EQ(0, unpainted) << "border " << left;
  control->SetDroppedDown(false);
  PumpQueuedMessages();
}
