/*
 * Checks the Office 2003 palette from three sides: the colours a reload puts into it, the life of
 * its brushes and bitmaps, and the recolouring of a bitmap to a gradient. Colour tests set up what
 * a reload reads, a reported visual style or overridden system colours, then call
 * dxReloadOffice11Colors and compare fields of the global dxOffice11Palette. Lifetime tests add
 * and remove palette users and compare live GDI object counts, also while object creation fails.
 * Palette, user count, entry points and system colours are shared by the whole program, so guards
 * restore them, and a reload must follow or the palette keeps test colours.
 */
#include "platform/WinApi.h"
#include "foundation/dxOffice11.h"
#include "foundation/cxLookAndFeelPaintersOffice11.h"
#include "foundation/dxThemeManager.h"
#include "foundation/dxUxTheme.h"
#include "platform/gui/GdiAccounting.h"
#include "tests/foundation/dxOffice11TestSupport.h"
#include "tests/support/GdiFailures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The names the stand-in for GetCurrentThemeName reports.
const wchar_t* fakeFileName = L"";
const wchar_t* fakeColorName = L"";
// Has the signature of the real entry point so that it can take its place in dxUxThemeProcs. It
// answers from the two pointers above at the time of the call, so a later ReportStyle changes the
// answer without replacing the function again.
HRESULT WINAPI FakeCurrentThemeName(LPWSTR file, int fileChars, LPWSTR color, int colorChars, LPWSTR size,
                                    int sizeChars) {
  // lstrcpynW copies at most the given count less one and ends the text with a null, so a long
  // theme path is cut to the caller's buffer instead of running past it.
  lstrcpynW(file, fakeFileName, fileChars);
  lstrcpynW(color, fakeColorName, colorChars);
  lstrcpynW(size, L"NormalSize", sizeChars);
  return S_OK;
}
BOOL WINAPI FakeThemeActive() { return TRUE; }

// The theme manager reads whether styles are active when it hears of a theme change.
void TellThemeChanged() {
  // Without a receiver there is no window to tell, and nothing is sent. SendMessageW returns only
  // after the window procedure has handled the message, so a reload right after this call already
  // meets the manager's new state; a posted message would leave that to chance.
  if (TdxThemeChangedEventReceiver* receiver = dxThemeChangedEventReceiver())
    SendMessageW(receiver->WindowHandle(), WM_THEMECHANGED, 0, 0);
}

// The system colours the classic palette is derived from in these tests.
const std::vector<std::pair<int, COLORREF>> kClassicColors = {
    {COLOR_BTNFACE, RGB(212, 208, 200)},   {COLOR_WINDOW, RGB(250, 240, 230)},
    {COLOR_BTNSHADOW, RGB(120, 130, 140)}, {COLOR_HIGHLIGHT, RGB(10, 36, 106)},
    {COLOR_BTNTEXT, RGB(1, 2, 3)},         {COLOR_GRAYTEXT, RGB(100, 110, 120)},
    {COLOR_BTNHIGHLIGHT, RGB(254, 253, 252)}};

// Rebuilds the palette from the real system once a test is done with it.
class DxOffice11Palette : public testing::Test {
 protected:
  void TearDown() override {
    guard_.reset();
    TellThemeChanged();
    dxReloadOffice11Colors();
  }
  // Reports an active visual style through a stand-in for the library, so the
  // schemes are read whether the system here has styles on or not.
  void ReportStyle(const wchar_t* file, const wchar_t* color) {
    // The names are stored before the message goes out, since a handler of the theme change may
    // ask for them at once.
    fakeFileName = file;
    fakeColorName = color;
    dxUxThemeProcs.GetCurrentThemeName = &FakeCurrentThemeName;
    dxUxThemeProcs.IsThemeActive = &FakeThemeActive;
    TellThemeChanged();
  }
  // Held in an optional so that TearDown can end the guard early. A plain member would restore the
  // entry points only when the fixture is destroyed, after the reload in TearDown. The guard
  // cannot be copied, hence the construction in place.
  std::optional<fndtest::TUxThemeProcsGuard> guard_{std::in_place};
};

using TField = TColor (*)(const TdxOffice11Palette&);
// One palette field with its expected colour in each scheme. Get is a plain function pointer,
// which a lambda without captures converts to, so fields and array elements such as MarkA[1] are
// read the same way. Name appears only in the failure message.
struct TFieldRow {
  const char* Name;
  TField Get;
  TColor Scheme[3];   // blue, olive, silver
};

// Colours are written as 0x00BBGGRR. ToolbarLight in the first scheme, 0xFEECDD, is thus red 0xDD,
// green 0xEC and blue 0xFE. A row with three equal values states that the field does not change
// with the scheme, so it still has to be compared under all three.
const TFieldRow kSchemeFields[] = {
    {"ToolbarLight", [](const TdxOffice11Palette& p) { return p.ToolbarLight; }, {0xFEECDD, 0xDEF7F4, 0xFAF4F3}},
    {"ToolbarDark", [](const TdxOffice11Palette& p) { return p.ToolbarDark; }, {0xE2A981, 0x91C6B7, 0xB59799}},
    {"DockFirst", [](const TdxOffice11Palette& p) { return p.DockFirst; }, {0xF5BE9E, 0xA7D9D9, 0xE5D7D7}},
    {"DockSecond", [](const TdxOffice11Palette& p) { return p.DockSecond; }, {0xF9DAC3, 0xE4F0F2, 0xF7F3F3}},
    {"MarkA[0]", [](const TdxOffice11Palette& p) { return p.MarkA[0]; }, {0xF1A675, 0x8CC2B0, 0xC8B2B3}},
    {"MarkA[1]", [](const TdxOffice11Palette& p) { return p.MarkA[1]; }, {0xD3F8FF, 0xD3F8FF, 0xD3F8FF}},
    {"MarkA[2]", [](const TdxOffice11Palette& p) { return p.MarkA[2]; }, {0x5295FE, 0x5295FE, 0x5295FE}},
    {"MarkB[0]", [](const TdxOffice11Palette& p) { return p.MarkB[0]; }, {0x913500, 0x6B7760, 0x927476}},
    {"MarkB[1]", [](const TdxOffice11Palette& p) { return p.MarkB[1]; }, {0x76C1FF, 0x76C1FF, 0x76C1FF}},
    {"MarkB[2]", [](const TdxOffice11Palette& p) { return p.MarkB[2]; }, {0x98DDFF, 0x98DDFF, 0x98DDFF}},
    {"MarkBase", [](const TdxOffice11Palette& p) { return p.MarkBase; }, {0xE0A47B, 0x8FC4B5, 0xB09193}},
    {"BarEdge", [](const TdxOffice11Palette& p) { return p.BarEdge; }, {0x9C613B, 0x588060, 0x947C7C}},
    {"GripDark", [](const TdxOffice11Palette& p) { return p.GripDark; }, {0x764127, 0x335E51, 0x755454}},
    {"GripLight", [](const TdxOffice11Palette& p) { return p.GripLight; }, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF}},
    {"SeparatorDark", [](const TdxOffice11Palette& p) { return p.SeparatorDark; }, {0xCB8C6A, 0x588060, 0x8F6D6E}},
    {"SeparatorLight", [](const TdxOffice11Palette& p) { return p.SeparatorLight; }, {0xFFF9F1, 0xDEF7F4, 0xFFFFFF}},
    {"FloatingFrame", [](const TdxOffice11Palette& p) { return p.FloatingFrame; }, {0xC9662A, 0x5E8674, 0x99797A}},
    {"FloatingFrameInner", [](const TdxOffice11Palette& p) { return p.FloatingFrameInner; }, {0xF9DBC4, 0xADDEE1, 0xE4DADB}},
    {"MenuFrame", [](const TdxOffice11Palette& p) { return p.MenuFrame; }, {0x962D00, 0x5E8D75, 0x947C7C}},
    {"MenuBack", [](const TdxOffice11Palette& p) { return p.MenuBack; }, {0xF6F6F6, 0xEEF4F4, 0xFFFAFD}},
    {"Selected", [](const TdxOffice11Palette& p) { return p.Selected; }, {0xC2EEFF, 0xC2EEFF, 0xC2EEFF}},
    {"SelectedFrame", [](const TdxOffice11Palette& p) { return p.SelectedFrame; }, {0x800000, 0x385D3F, 0x6F4B4B}},
    {"HotFirst", [](const TdxOffice11Palette& p) { return p.HotFirst; }, {0xCCF4FF, 0xCCF4FF, 0xCCF4FF}},
    {"HotSecond", [](const TdxOffice11Palette& p) { return p.HotSecond; }, {0x91D0FF, 0x91D0FF, 0x91D0FF}},
    {"PressedFirst", [](const TdxOffice11Palette& p) { return p.PressedFirst; }, {0x8ED3FF, 0x8ED3FF, 0x8ED3FF}},
    {"PressedSecond", [](const TdxOffice11Palette& p) { return p.PressedSecond; }, {0x4E91FE, 0x4E91FE, 0x4E91FE}},
    {"Checked", [](const TdxOffice11Palette& p) { return p.Checked; }, {0xFCE1CB, 0xB6E3D8, 0xE7D3D6}},
    {"Downed", [](const TdxOffice11Palette& p) { return p.Downed; }, {0x6FC0FF, 0x6FC0FF, 0x6FC0FF}},
    {"DownedSelected", [](const TdxOffice11Palette& p) { return p.DownedSelected; }, {0x3E80FE, 0x3E80FE, 0x3E80FE}},
    {"DetachCaption", [](const TdxOffice11Palette& p) { return p.DetachCaption; }, {0xF0C7A9, 0x9FD4C5, 0xD3C0C0}},
    {"Text", [](const TdxOffice11Palette& p) { return p.Text; }, {0x000000, 0x000000, 0x000000}},
    {"DisabledText", [](const TdxOffice11Palette& p) { return p.DisabledText; }, {0x8D8D8D, 0x8D8D8D, 0x8D8D8D}},
    {"Group", [](const TdxOffice11Palette& p) { return p.Group; }, {0xFBDABE, 0x91BAAF, 0xEBE5E5}},
    {"DateNavigatorSelection", [](const TdxOffice11Palette& p) { return p.DateNavigatorSelection; }, {0x94E6FB, 0x94E6FB, 0x94E6FB}},
    {"SchedulerControl", [](const TdxOffice11Palette& p) { return p.SchedulerControl; }, {0xFADAC4, 0xE4F1F2, 0xF7F3F3}},
    {"SchedulerFrame", [](const TdxOffice11Palette& p) { return p.SchedulerFrame; }, {0x962D00, 0x588060, 0x947C7C}},
    {"GroupRowText", [](const TdxOffice11Palette& p) { return p.GroupRowText; }, {0xB96837, 0x548973, 0x916F70}},
    {"FloatingCaption", [](const TdxOffice11Palette& p) { return p.FloatingCaption; }, {0xFEECDD, 0xDEF7F4, 0xFAF4F3}},
    {"FloatingCaptionBack", [](const TdxOffice11Palette& p) { return p.FloatingCaptionBack; }, {0xC9662A, 0x5E8674, 0x99797A}},
    {"MenuSideLight", [](const TdxOffice11Palette& p) { return p.MenuSideLight; }, {0xFEECDD, 0xDEF7F4, 0xFAF4F3}},
    {"MenuSideDark", [](const TdxOffice11Palette& p) { return p.MenuSideDark; }, {0xE2A981, 0x91C6B7, 0xB59799}},
    {"OwnerLinkLight", [](const TdxOffice11Palette& p) { return p.OwnerLinkLight; }, {0xFEECDD, 0xDEF7F4, 0xFAF4F3}},
    {"OwnerLinkDark", [](const TdxOffice11Palette& p) { return p.OwnerLinkDark; }, {0xE2A981, 0x91C6B7, 0xB59799}},
    {"DateNavigatorHeader", [](const TdxOffice11Palette& p) { return p.DateNavigatorHeader; }, {0xF5BE9E, 0xA7D9D9, 0xE5D7D7}},
    {"ControlFrame", [](const TdxOffice11Palette& p) { return p.ControlFrame; }, {0x962D00, 0x5E8D75, 0x947C7C}},
    {"GroupRowSeparator", [](const TdxOffice11Palette& p) { return p.GroupRowSeparator; }, {0xE0A47B, 0x8FC4B5, 0xB09193}},
    {"MarkC[0]", [](const TdxOffice11Palette& p) { return p.MarkC[0]; }, {0xF2AD7F, 0x94C8B6, 0xCDB8B9}},
    {"MarkC[2]", [](const TdxOffice11Palette& p) { return p.MarkC[2]; }, {0x639EFB, 0x609FFD, 0x639EFD}},
    {"MarkD[0]", [](const TdxOffice11Palette& p) { return p.MarkD[0]; }, {0xB96D3E, 0x7E9E8B, 0xA18385}},
    {"MarkD[1]", [](const TdxOffice11Palette& p) { return p.MarkD[1]; }, {0xABB3BE, 0x83C3DB, 0x93AACA}},
    {"GroupByBox", [](const TdxOffice11Palette& p) { return p.GroupByBox; }, {0xB96D3E, 0x7E9E8B, 0xA18385}},
    {"MenuSideLightShade", [](const TdxOffice11Palette& p) { return p.MenuSideLightShade; }, {0xEAD9CB, 0xCCE3E0, 0xE6E0E0}},
    {"MenuSideDarkShade", [](const TdxOffice11Palette& p) { return p.MenuSideDarkShade; }, {0xD09B77, 0x85B6A8, 0xA78B8D}},
    {"MarkGlyph", [](const TdxOffice11Palette& p) { return p.MarkGlyph; }, {0x000000, 0x000000, 0x000000}},
    {"MarkGlyphShadow", [](const TdxOffice11Palette& p) { return p.MarkGlyphShadow; }, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF}},
    {"CaptionText", [](const TdxOffice11Palette& p) { return p.CaptionText; }, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF}},
    {"ItemText", [](const TdxOffice11Palette& p) { return p.ItemText; }, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF}},
    {"MarkArrow2", [](const TdxOffice11Palette& p) { return p.MarkArrow2; }, {0x000000, 0x000000, 0x000000}},
    {"GroupRowContent", [](const TdxOffice11Palette& p) { return p.GroupRowContent; }, {0xC9EEFD, 0xC9EEFD, 0xC9EEFD}},
};

// Reports three styles in turn and compares the reloaded palette with the table above. The third
// colour name is written in lower case and must be recognised all the same.
TEST_F(DxOffice11Palette, RecognisedSchemesTakeTheirTableColours) {
  if (!dxUxLibraryLoaded()) GTEST_SKIP() << "uxtheme disabled";
  struct TScheme {
    const wchar_t* File;
    const wchar_t* Color;
    // Scheme counts from 1, in the order of the columns of TFieldRow. Midpoint is the gradient
    // midpoint that belongs to the scheme.
    int Scheme, Midpoint;
  };
  // From Windows 6.0 on the style's file does not matter, only its colour.
  const TScheme schemes[] = {{L"C:\\Windows\\Resources\\Themes\\Luna\\Luna.msstyles", L"NormalColor", 1, 41},
                             {L"C:\\Windows\\Resources\\Themes\\Aero\\aero.msstyles", L"HomeStead", 2, 125},
                             {L"C:\\Windows\\Resources\\Themes\\Luna\\luna.msstyles", L"metallic", 3, 40}};
  for (const TScheme& s : schemes) {
    SCOPED_TRACE(testing::Message() << "scheme " << s.Scheme);
    ReportStyle(s.File, s.Color);
    // The style has to be reported before this call, because the checks below look at what the
    // reload stored in the global palette.
    dxReloadOffice11Colors();
    EXPECT_EQ(dxCurrentOffice11Scheme(), s.Scheme);
    EXPECT_TRUE(dxIsOffice11SchemeThemed());
    EXPECT_EQ(dxOffice11Palette.GradientMidpoint, s.Midpoint);
    // Scheme numbers start at 1 and the array at 0: for scheme 3 the expected colour is Scheme[2],
    // the silver column. A scheme number outside 1 to 3 would read past the row.
    for (const TFieldRow& row : kSchemeFields)
      EXPECT_EQ(row.Get(dxOffice11Palette), row.Scheme[s.Scheme - 1]) << row.Name;
  }
}

// An active style is not enough to get table colours; its colour name must be a known one.
// "NormalColour" differs from the recognised "NormalColor" by one letter, which shows that a near
// match does not count.
TEST_F(DxOffice11Palette, AnyOtherColourNameGivesTheClassicPalette) {
  if (!dxUxLibraryLoaded()) GTEST_SKIP() << "uxtheme disabled";
  for (const wchar_t* color : {L"Blue", L"", L"NormalColour"}) {
    ReportStyle(L"light.msstyles", color);
    // Detection is asked before the reload, so it is checked by itself and not through the
    // palette.
    EXPECT_EQ(dxDetectOffice11Scheme(), dxOffice11SchemeNone);
    dxReloadOffice11Colors();
    EXPECT_FALSE(dxIsOffice11SchemeThemed());
    EXPECT_EQ(dxOffice11Palette.GradientMidpoint, 75);
  }
}

// The classic palette follows the system colours: a changed colour scheme
// gives new values at the next reload.
TEST_F(DxOffice11Palette, ClassicPaletteFollowsTheSystemColours) {
  // Puts the palette on the classic path whatever style the system really has. With a recognised
  // scheme active, the reload would take table colours and the rows below would not apply.
  ReportStyle(L"light.msstyles", L"Blue");
  // Declared in the test body, so the previous colours return before TearDown reloads the palette.
  fndtest::TSysColorsOverride colors(kClassicColors);
  // An assertion that ends the test, because with other system colours every derived value below
  // would differ and hide the real cause.
  ASSERT_TRUE(colors.Ok()) << "SetSysColors did not take the colours";
  dxReloadOffice11Colors();
  // Makes sure the reload took the classic path before derived colours are compared.
  ASSERT_EQ(dxCurrentOffice11Scheme(), dxOffice11SchemeNone);

  // Like TFieldRow, but with one expected colour, as the classic palette has no schemes to choose
  // between.
  struct TClassicRow {
    const char* Name;
    TField Get;
    TColor Expected;
  };
  // Many rows are a system colour as it is: DockFirst is the button face (212,208,200), written
  // 0xC8D0D4, and MenuBack is the window colour. Others are mixes. ToolbarLight takes 22 % of the
  // face and 78 % of the window: red 47 + 195 = 242, green 46 + 187 = 233, blue 44 + 179 = 223,
  // which gives 0xDFE9F2. Each term is rounded before the sum, so changing the rounding can move a
  // value by one.
  const TClassicRow rows[] = {
      {"ToolbarLight", [](const TdxOffice11Palette& p) { return p.ToolbarLight; }, 0xDFE9F2},
      {"ToolbarDark", [](const TdxOffice11Palette& p) { return p.ToolbarDark; }, 0xC9D2D6},
      {"DockFirst", [](const TdxOffice11Palette& p) { return p.DockFirst; }, 0xC8D0D4},
      {"DockSecond", [](const TdxOffice11Palette& p) { return p.DockSecond; }, 0xE0EAF2},
      {"MarkA[0]", [](const TdxOffice11Palette& p) { return p.MarkA[0]; }, 0xA49E9A},
      {"MarkB[0]", [](const TdxOffice11Palette& p) { return p.MarkB[0]; }, 0x8C8278},
      {"MarkA[1]", [](const TdxOffice11Palette& p) { return p.MarkA[1]; }, 0xC7B9BA},
      {"MarkB[2]", [](const TdxOffice11Palette& p) { return p.MarkB[2]; }, 0xCCCCD0},
      {"MarkC[0]", [](const TdxOffice11Palette& p) { return p.MarkC[0]; }, 0xB9B9B9},
      {"MarkC[1]", [](const TdxOffice11Palette& p) { return p.MarkC[1]; }, 0xD7D5DA},
      {"MarkD[0]", [](const TdxOffice11Palette& p) { return p.MarkD[0]; }, 0xAAA9A6},
      {"MarkD[2]", [](const TdxOffice11Palette& p) { return p.MarkD[2]; }, 0xCACED2},
      {"BarEdge", [](const TdxOffice11Palette& p) { return p.BarEdge; }, 0xCDD5DA},
      {"GripDark", [](const TdxOffice11Palette& p) { return p.GripDark; }, 0xA19D97},
      {"GripLight", [](const TdxOffice11Palette& p) { return p.GripLight; }, 0xE6F0FA},
      {"SeparatorDark", [](const TdxOffice11Palette& p) { return p.SeparatorDark; }, 0xA7A39F},
      {"SeparatorLight", [](const TdxOffice11Palette& p) { return p.SeparatorLight; }, 0xFFFFFF},
      {"MarkGlyph", [](const TdxOffice11Palette& p) { return p.MarkGlyph; }, 0x030201},
      {"MarkGlyphShadow", [](const TdxOffice11Palette& p) { return p.MarkGlyphShadow; }, 0xE6F0FA},
      {"FloatingFrame", [](const TdxOffice11Palette& p) { return p.FloatingFrame; }, 0x8C8278},
      {"FloatingFrameInner", [](const TdxOffice11Palette& p) { return p.FloatingFrameInner; }, 0xC9D2D6},
      {"FloatingCaption", [](const TdxOffice11Palette& p) { return p.FloatingCaption; }, 0xDFE9F2},
      {"FloatingCaptionBack", [](const TdxOffice11Palette& p) { return p.FloatingCaptionBack; }, 0x8C8278},
      {"CaptionText", [](const TdxOffice11Palette& p) { return p.CaptionText; }, 0xFCFDFE},
      {"MarkArrow1", [](const TdxOffice11Palette& p) { return p.MarkArrow1; }, 0x030201},
      {"MenuBack", [](const TdxOffice11Palette& p) { return p.MenuBack; }, 0xE6F0FA},
      {"MenuSideLightShade", [](const TdxOffice11Palette& p) { return p.MenuSideLightShade; }, 0xCDD6DF},
      {"MenuSideDarkShade", [](const TdxOffice11Palette& p) { return p.MenuSideDarkShade; }, 0xB9C1C5},
      {"MenuFrame", [](const TdxOffice11Palette& p) { return p.MenuFrame; }, 0x8C8278},
      {"Selected", [](const TdxOffice11Palette& p) { return p.Selected; }, 0xC2B4B3},
      {"SelectedFrame", [](const TdxOffice11Palette& p) { return p.SelectedFrame; }, 0x6A240A},
      {"HotSecond", [](const TdxOffice11Palette& p) { return p.HotSecond; }, 0xC2B4B3},
      {"PressedFirst", [](const TdxOffice11Palette& p) { return p.PressedFirst; }, 0xA78D86},
      {"Checked", [](const TdxOffice11Palette& p) { return p.Checked; }, 0xC9D2D6},
      {"Downed", [](const TdxOffice11Palette& p) { return p.Downed; }, 0xCCCCD0},
      {"DownedSelected", [](const TdxOffice11Palette& p) { return p.DownedSelected; }, 0xA78D86},
      {"DetachCaption", [](const TdxOffice11Palette& p) { return p.DetachCaption; }, 0xC9D2D6},
      {"Text", [](const TdxOffice11Palette& p) { return p.Text; }, 0x030201},
      {"DisabledText", [](const TdxOffice11Palette& p) { return p.DisabledText; }, 0x786E64},
      {"DateNavigatorHeader", [](const TdxOffice11Palette& p) { return p.DateNavigatorHeader; }, 0xC8D0D4},
      {"GroupByBox", [](const TdxOffice11Palette& p) { return p.GroupByBox; }, 0xAAA9A6},
      {"ControlFrame", [](const TdxOffice11Palette& p) { return p.ControlFrame; }, 0x8C8278},
      {"Group", [](const TdxOffice11Palette& p) { return p.Group; }, 0xC8D0D4},
      {"DateNavigatorSelection", [](const TdxOffice11Palette& p) { return p.DateNavigatorSelection; }, 0xCCCCD0},
      {"SchedulerControl", [](const TdxOffice11Palette& p) { return p.SchedulerControl; }, 0xC8D0D4},
      {"SchedulerFrame", [](const TdxOffice11Palette& p) { return p.SchedulerFrame; }, 0x8C8278},
      {"GroupRowContent", [](const TdxOffice11Palette& p) { return p.GroupRowContent; }, 0xC8D0D4},
      {"GroupRowText", [](const TdxOffice11Palette& p) { return p.GroupRowText; }, 0x8C8278},
      {"GroupRowSeparator", [](const TdxOffice11Palette& p) { return p.GroupRowSeparator; }, 0x8C8278},
  };
  for (const TClassicRow& row : rows) EXPECT_EQ(row.Get(dxOffice11Palette), row.Expected) << row.Name;
  // The classic palette has its own midpoint; the three recognised schemes use 41, 125 and 40.
  EXPECT_EQ(dxOffice11Palette.GradientMidpoint, 75);

  // Another scheme: new values at the next reload.
  fndtest::TSysColorsOverride darker({{COLOR_BTNFACE, RGB(100, 100, 100)}});
  // Only the button face changes here; the window colour still comes from the outer override, and
  // the mix below relies on it. The inner object is destroyed first and puts back the face the
  // outer one set, after which the outer one restores the system's own.
  ASSERT_TRUE(darker.Ok());
  dxReloadOffice11Colors();
  // DockFirst is the button face unmixed: 100 is 0x64 in each channel.
  EXPECT_EQ(dxOffice11Palette.DockFirst, 0x646464);
  EXPECT_EQ(dxOffice11Palette.ToolbarLight, 0xC9D1D9);   // 22 % of (100,100,100) mixed into (250,240,230)
}

// With a pure black or pure white button face the light blends give up mixing and return the
// highlight colour, (10,36,106) or 0x6A240A, whatever weights are passed. No reload is called
// here: the functions are asked directly under the overridden colours.
TEST_F(DxOffice11Palette, BlackOrWhiteButtonFaceLightBlendsGiveTheHighlight) {
  for (COLORREF face : {RGB(0, 0, 0), RGB(255, 255, 255)}) {
    // Built anew in each round, so the system's own colours are back before the next face is set
    // and are what the next object saves.
    fndtest::TSysColorsOverride colors(
        {{COLOR_BTNFACE, face}, {COLOR_HIGHLIGHT, RGB(10, 36, 106)}, {COLOR_BTNTEXT, RGB(255, 255, 0)}});
    ASSERT_TRUE(colors.Ok());
    EXPECT_EQ(dxBlendLightColor(-2, 30, 72), 0x6A240A);
    EXPECT_EQ(dxBlendLightColor(41, 11, 48), 0x6A240A);
    // RGB(0, 0, 0) is the number 0, so comparing face with 0 tells the two rounds apart.
    EXPECT_EQ(dxIsButtonFaceBlack(), face == 0);
    EXPECT_EQ(dxIsButtonFaceWhite(), face != 0);
    EXPECT_EQ(dxIsHighContrastColoredText(), face == 0);   // the text is not white
  }
}

TEST(DxOffice11Colors, MixRoundsEachTermAndStaysInRange) {
  // 50 % of 0x01 and 0x02: MulDiv(2, 50, 100) + MulDiv(1, 50, 100) = 1 + 1 (halves away from zero).
  EXPECT_EQ(dxMixColors(0x010101, 0x020202, 50), 0x020202);
  // The weight is the share of the first colour: 100 gives the first one alone, 0 the second.
  EXPECT_EQ(dxMixColors(clWhite, clBlack, 100), 0xFFFFFF);
  EXPECT_EQ(dxMixColors(clWhite, clBlack, 0), 0x000000);
  // Weights outside 0..100 are clamped at both ends, not wrapped.
  EXPECT_EQ(dxMixColors(clWhite, clBlack, -1), 0x000000);
  // With the colours swapped, -1 again gives the second one, so a negative weight acts as 0 for
  // either order. Without the clamp, the white term would come out above 255 here and spill into
  // the neighbouring channel.
  EXPECT_EQ(dxMixColors(clBlack, clWhite, -1), 0xFFFFFF);
}

// ---------------------------------------------------------------------------
// Users, brushes and bitmaps
// ---------------------------------------------------------------------------

// Each test starts with the palette unused.
class DxOffice11Users : public testing::Test {
 private:
  // As a member it is built before the test body and destroyed after it, so the users set aside
  // return even when an ASSERT leaves the test early. Users the test left behind are removed
  // first.
  fndtest::TOffice11UsersAside aside_;
};

// Follows the count through 0, 1, 2, 1 and 0. Brushes and bitmaps must appear at the first step
// and go at the last, with nothing rebuilt or freed between.
TEST_F(DxOffice11Users, FirstUserBuildsLastUserFreesTheThirteenBrushes) {
  ASSERT_EQ(dxOffice11ColorsUserCount(), 0);
  ASSERT_EQ(dxOffice11Palette.GripDarkBrush, nullptr) << "the last user that left freed the brushes";
  // The rest of the program owns GDI objects too, so the counts before the first user serve as the
  // base and only differences are compared.
  const long brushes = GdiAccounting::Live(gokBrush);
  const long bitmaps = GdiAccounting::Live(gokBitmap);
  dxAddOffice11ColorsUser();
  EXPECT_EQ(GdiAccounting::Live(gokBrush), brushes + 13);
  // The handle is kept to show later that the second user and the first removal leave the very
  // same brush in place; an equal count alone would also fit a rebuild.
  const HBRUSH grip = dxOffice11Palette.GripDarkBrush;
  ASSERT_NE(grip, nullptr);
  ASSERT_NE(dxOffice11Palette.SubMenuExpandBitmap, nullptr);
  EXPECT_EQ(dxOffice11Palette.ExpandButtonMinusBitmap->Width(), 11);
  EXPECT_EQ(dxOffice11Palette.ExpandButtonPlusBitmap->Height(), 11);
  EXPECT_FALSE(dxOffice11Palette.SubMenuExpandBitmap->Empty());

  dxAddOffice11ColorsUser();   // no rebuild
  EXPECT_EQ(dxOffice11Palette.GripDarkBrush, grip);
  EXPECT_EQ(GdiAccounting::Live(gokBrush), brushes + 13);
  dxRemoveOffice11ColorsUser();
  EXPECT_EQ(dxOffice11Palette.GripDarkBrush, grip);

  // The last user leaves. The counts must return to the base, and the palette's pointers must be
  // null so that nothing draws with a freed object.
  dxRemoveOffice11ColorsUser();
  EXPECT_EQ(GdiAccounting::Live(gokBrush), brushes);
  EXPECT_EQ(GdiAccounting::Live(gokBitmap), bitmaps);
  EXPECT_EQ(dxOffice11Palette.GripDarkBrush, nullptr);
  EXPECT_EQ(dxOffice11Palette.SubMenuExpandBitmap, nullptr);
  dxRemoveOffice11ColorsUser();   // one too many: ignored
  EXPECT_EQ(dxOffice11ColorsUserCount(), 0);
}

// Colours and GDI objects are separate: a reload always refreshes the colours but creates brushes
// only when somebody uses them.
TEST_F(DxOffice11Users, ReloadWithoutUsersRebuildsTheColoursOnly) {
  ASSERT_EQ(dxOffice11ColorsUserCount(), 0);
  const long brushes = GdiAccounting::Live(gokBrush);
  {
    // The inner block ends the override before the reload that follows it, which then takes the
    // restored system colours into the palette.
    fndtest::TSysColorsOverride colors({{COLOR_BTNFACE, RGB(90, 91, 92)}});
    ASSERT_TRUE(colors.Ok());
    dxReloadOffice11Colors();
    // DockFirst follows the button face: (90,91,92) is 0x5A, 0x5B, 0x5C, with blue in the high
    // byte.
    EXPECT_EQ(dxOffice11Palette.DockFirst, 0x5C5B5A);
    EXPECT_EQ(dxOffice11Palette.GripDarkBrush, nullptr);
    EXPECT_EQ(GdiAccounting::Live(gokBrush), brushes);
  }
  dxReloadOffice11Colors();
}

TEST_F(DxOffice11Users, ReloadWithUsersRebuildsBrushesFromTheNewColours) {
  dxAddOffice11ColorsUser();
  const long brushes = GdiAccounting::Live(gokBrush);
  {
    fndtest::TSysColorsOverride colors({{COLOR_WINDOW, RGB(1, 2, 3)}, {COLOR_BTNFACE, RGB(9, 8, 7)}});
    ASSERT_TRUE(colors.Ok());
    // Table colours do not follow the system colours, so the comparison holds only for the classic
    // palette.
    if (!dxIsOffice11SchemeThemed()) {
      dxReloadOffice11Colors();
      LOGBRUSH lb{};
      // The colour is read back from the brush itself, since the palette's colour field could be
      // new while the brush is still the old one. MenuBack is the window colour, hence (1,2,3).
      GetObjectW(dxOffice11Palette.MenuBackBrush, sizeof(lb), &lb);
      EXPECT_EQ(lb.lbColor, RGB(1, 2, 3));
      // The same count as before the reload means that the replaced brushes were freed; a leak
      // would show as a higher number.
      EXPECT_EQ(GdiAccounting::Live(gokBrush), brushes);
    }
  }
  // The user goes first, so the closing reload has no brushes to build for this test.
  dxRemoveOffice11ColorsUser();
  dxReloadOffice11Colors();
}

// With the system out of GDI objects the first user gets every brush and
// bitmap of the palette, or the failure and nothing: a user counted over
// missing brushes would have the painters fill nothing where they expect a
// colour until the next change of the system colours.
TEST_F(DxOffice11Users, AFirstUserTheSystemCannotServeGetsTheFailureAndNothingElse) {
  // The lambda may run many times, with creation failing at different points. armed runs the given
  // step and tells whether it went through. Each pass begins by asserting that there are no users,
  // so the branch for success must remove the one it added.
  gdifail::SweepCreationFailures("the first user", [](const gdifail::TArmed& armed) {
    ASSERT_EQ(dxOffice11ColorsUserCount(), 0);
    if (!armed([] { dxAddOffice11ColorsUser(); })) {
      EXPECT_EQ(dxOffice11ColorsUserCount(), 0);
      EXPECT_EQ(dxOffice11Palette.GripDarkBrush, nullptr);
      EXPECT_EQ(dxOffice11Palette.SubMenuExpandBitmap, nullptr);
      return;
    }
    const TdxOffice11Palette& p = dxOffice11Palette;
    // These are the thirteen brushes counted in the first test of this fixture. A brush added to
    // the palette belongs in both places.
    for (HBRUSH brush : {p.GripDarkBrush, p.GripLightBrush, p.SeparatorDarkBrush, p.SeparatorLightBrush,
                         p.MenuFrameBrush, p.MenuBackBrush, p.SelectedFrameBrush, p.CheckedBrush, p.DownedBrush,
                         p.DownedSelectedBrush, p.DetachCaptionBrush, p.SelectedBrush, p.GroupByBoxBrush})
      EXPECT_NE(brush, nullptr);
    for (TBitmap* bitmap : {p.SubMenuExpandBitmap, p.ExpandButtonMinusBitmap, p.ExpandButtonPlusBitmap})
      EXPECT_TRUE(bitmap && !bitmap->Empty());
    EXPECT_EQ(dxOffice11ColorsUserCount(), 1);
    dxRemoveOffice11ColorsUser();
  });
}

// A reload the system cannot serve leaves the users the brushes and bitmaps
// they had, and reports the failure.
TEST_F(DxOffice11Users, AReloadTheSystemCannotServeKeepsTheBrushesInUse) {
  // Taken outside the sweep, because the test is about a palette already in use; without a user a
  // reload has no brushes to replace.
  dxAddOffice11ColorsUser();
  gdifail::SweepCreationFailures("a reload", [](const gdifail::TArmed& armed) {
    // Read anew in each pass, since a reload that succeeded may have put other handles in place.
    const HBRUSH hot = dxOffice11Palette.SelectedBrush;
    TBitmap* const expand = dxOffice11Palette.SubMenuExpandBitmap;
    if (armed([] { dxReloadOffice11Colors(); })) {
      EXPECT_NE(dxOffice11Palette.SelectedBrush, nullptr);
    } else {
      EXPECT_EQ(dxOffice11Palette.SelectedBrush, hot);
      EXPECT_EQ(dxOffice11Palette.SubMenuExpandBitmap, expand);
      // An unchanged handle does not prove that the brush lives, as the palette could still hold
      // one that was deleted. GetObjectW returns the size of the structure for a live brush and 0
      // for a dead handle.
      LOGBRUSH lb{};
      EXPECT_EQ(GetObjectW(hot, sizeof(lb), &lb), int(sizeof(lb))) << "the brush in use was deleted";
    }
    // Whether the reload succeeds or fails, it must not change the number of users.
    EXPECT_EQ(dxOffice11ColorsUserCount(), 1);
  });
  dxRemoveOffice11ColorsUser();
}

// The Office 11 painters' start-up takes its palette user again after a
// start that the system could not serve.
TEST_F(DxOffice11Users, ThePaintersStartUpThatFailedTakesItsUserWhenStartedAgain) {
  cxLookAndFeelPaintersOffice11Finalize();   // the module's own start, undone
  ASSERT_EQ(dxOffice11ColorsUserCount(), 0);
  // Makes creations fail until ResetFailures is called, which has to happen before the second
  // start below. The check between them is an EXPECT, so the reset is reached even if it fails.
  GdiAccounting::FailNextCreations(LONG_MAX);
  EXPECT_THROW(cxLookAndFeelPaintersOffice11Initialize(), EOutOfResources);
  GdiAccounting::ResetFailures();
  EXPECT_EQ(dxOffice11ColorsUserCount(), 0);
  // This start must take the user that the failed one did not leave counted. The painters stay
  // started at the end of the test, and the fixture then replaces this user with those it had set
  // aside.
  cxLookAndFeelPaintersOffice11Initialize();
  EXPECT_EQ(dxOffice11ColorsUserCount(), 1);
  EXPECT_NE(dxOffice11Palette.SelectedBrush, nullptr);
}

// ---------------------------------------------------------------------------
// Recolouring "DXSUBMENUEXPAND"
// ---------------------------------------------------------------------------

// One row of pixels (RGB colours) in a 24-bit bitmap.
TBitmap* RowBitmap(const std::vector<TColor>& pixels) {
  // The caller owns the bitmap and releases it with TObject::Free.
  auto* bitmap = Make<TBitmap>();
  bitmap->SetPixelFormat(pf24bit);
  bitmap->SetSize(static_cast<int>(pixels.size()), 1);
  auto* row = static_cast<Byte*>(bitmap->ScanLine(0));
  for (size_t i = 0; i < pixels.size(); ++i) {
    // A 24-bit row stores blue, green, red, while TColor holds blue in its high byte, so the
    // shifts run 16, 8, 0. For example 0x0000C8 becomes the bytes 0, 0, 200.
    row[3 * i] = static_cast<Byte>(pixels[i] >> 16);
    row[3 * i + 1] = static_cast<Byte>(pixels[i] >> 8);
    row[3 * i + 2] = static_cast<Byte>(pixels[i]);
  }
  return bitmap;
}

// The reverse of RowBitmap. It steps three bytes a pixel, so the bitmap must still be 24-bit after
// recolouring, and only its first row is read.
std::vector<TColor> RowOf(TBitmap* bitmap) {
  std::vector<TColor> pixels;
  auto* row = static_cast<const Byte*>(bitmap->ScanLine(0));
  for (int i = 0; i < bitmap->Width(); ++i)
    pixels.push_back(row[3 * i + 2] | (row[3 * i + 1] << 8) | (row[3 * i] << 16));
  return pixels;
}

TEST(DxOffice11Recolor, ShadesSpreadOverTheGradientKeyAndBlackStay) {
  const TColor key = 0xFF00FF;
  // Reds 200 (greatest), 150 and 100 (least); the greens and blues do not count.
  TBitmap* bitmap = RowBitmap({key, 0x0000C8, 0x000000, 0x404096, 0xFFFF64, key});
  // The weight of a shade is its place between the least and greatest red: (150 - 100) of (200 -
  // 100) is 50 %, while 200 takes the first colour and 100 the second. The key, red 255, and
  // black, red 0, must stay out of that range; counted in, they would become its ends and shift
  // all three results.
  dxRecolorToGradient(bitmap, 0x0000FF, 0xFF0000);
  EXPECT_EQ(RowOf(bitmap),
            (std::vector<TColor>{key, 0x0000FF, 0x000000, dxMixColors(0x0000FF, 0xFF0000, 50), 0xFF0000, key}));
  TObject::Free(bitmap);
}

// All shades equal: no range to spread (the weight would divide by zero).
TEST(DxOffice11Recolor, EqualShadesAllTakeTheDarkEnd) {
  TBitmap* bitmap = RowBitmap({0xFF00FF, 0x808080, 0x808080});
  dxRecolorToGradient(bitmap, 0xF0E0D0, 0x102030);
  EXPECT_EQ(RowOf(bitmap), (std::vector<TColor>{0xFF00FF, 0x102030, 0x102030}));
  TObject::Free(bitmap);
}

// Equal ends would turn all shades into one flat colour. The dark end is therefore replaced by
// black, or by white if the colour is itself black: red 200 keeps the given colour and red 100
// takes the replacement.
TEST(DxOffice11Recolor, EqualEndsGoToBlackOrWhite) {
  TBitmap* bitmap = RowBitmap({0xFF00FF, 0x0000C8, 0x000064});
  dxRecolorToGradient(bitmap, 0x123456, 0x123456);
  EXPECT_EQ(RowOf(bitmap), (std::vector<TColor>{0xFF00FF, 0x123456, 0x000000}));
  TObject::Free(bitmap);
  bitmap = RowBitmap({0xFF00FF, 0x0000C8, 0x000064});
  dxRecolorToGradient(bitmap, clBlack, clBlack);
  EXPECT_EQ(RowOf(bitmap), (std::vector<TColor>{0xFF00FF, 0x000000, 0xFFFFFF}));
  TObject::Free(bitmap);
}

TEST(DxOffice11Recolor, TheMenuExpandBitmapRunsFromToolbarLightToToolbarDark) {
  // The bitmap exists only while the palette has a user, so one is added here and removed after
  // the last read. The bitmap belongs to the palette and is not freed by the test.
  dxAddOffice11ColorsUser();
  TBitmap* bitmap = dxOffice11Palette.SubMenuExpandBitmap;
  ASSERT_FALSE(bitmap->Empty()) << "DXSUBMENUEXPAND is not linked into the program";
  TCanvas* canvas = bitmap->Canvas();
  // The middle column crosses the disc from top to bottom, which is the way the gradient runs.
  const int cx = bitmap->Width() / 2;
  std::vector<TColor> column;
  for (int y = 0; y < bitmap->Height(); ++y) column.push_back(ColorToRGB(canvas->GetPixel(cx, y)));
  const TColor key = ColorToRGB(canvas->GetPixel(0, 0));
  EXPECT_EQ(key, 0xFF00FF);
  // The lightest shade sits at the top of the disc, the darkest at its bottom.
  const auto first = std::find_if(column.begin(), column.end(), [&](TColor c) { return c != key; });
  const auto last = std::find_if(column.rbegin(), column.rend(), [&](TColor c) { return c != key; });
  // Checked before either iterator is dereferenced. If the column has a pixel other than the key,
  // the search from the bottom finds one as well, so one check serves both.
  ASSERT_NE(first, column.end());
  EXPECT_EQ(*first, dxOffice11Palette.ToolbarLight);
  EXPECT_EQ(*last, dxOffice11Palette.ToolbarDark);
  EXPECT_NE(std::count(column.begin(), column.end(), clBlack), 0);   // the chevrons stay
  dxRemoveOffice11ColorsUser();
}

}  // namespace
