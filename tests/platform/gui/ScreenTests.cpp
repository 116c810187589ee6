// TScreen (monitors, work areas, cursors, fonts) and TMouse.
#include "FormsTestSupport.h"

#include "platform/core/StringLists.h"
#include "platform/gui/GdiAccounting.h"
#include "platform/core/SysUtils.h"

namespace {

// Checks the screen and mouse objects against the live system: each test asks Windows directly for
// a value and compares it with what the object reports, so nothing depends on one machine's
// monitor layout or fonts. Expected rectangles pass through one small converter, and the monitor
// test gathers its handles through an enumeration callback. The tests work on the global Screen,
// Mouse and Application objects. One test shuts these down, makes start-up fail at different
// points and then starts them again, so its steps must stay in order.
class ScreenTest : public FormsFixture {};

// The LPARAM carries the address of the caller's vector. Returning TRUE keeps the enumeration
// going; FALSE would end it after the first monitor.
BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  reinterpret_cast<std::vector<HMONITOR>*>(data)->push_back(monitor);
  return TRUE;
}

TRect ToRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

TEST_F(ScreenTest, MonitorsMatchTheSystem) {
  std::vector<HMONITOR> handles;
  EnumDisplayMonitors(nullptr, nullptr, &CollectMonitor, reinterpret_cast<LPARAM>(&handles));
  // Stops the test on a mismatch, because the loop below indexes handles with the screen's own
  // count.
  ASSERT_EQ(Screen->MonitorCount(), static_cast<int>(handles.size()));
  int primaries = 0;
  for (int i = 0; i < Screen->MonitorCount(); ++i) {
    TMonitor* m = Screen->Monitors(i);
    MONITORINFO info{};
    // GetMonitorInfoW fails unless the structure states its size first.
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetMonitorInfoW(m->Handle(), &info));
    EXPECT_EQ(m->Handle(), handles[i]);
    EXPECT_EQ(m->MonitorNum(), i);
    EXPECT_EQ(m->BoundsRect(), ToRect(info.rcMonitor));
    EXPECT_EQ(m->WorkareaRect(), ToRect(info.rcWork));
    EXPECT_EQ(m->Primary(), (info.dwFlags & MONITORINFOF_PRIMARY) != 0);
    // The bool adds 0 or 1, so the sum is the number of primary monitors.
    primaries += m->Primary();
  }
  EXPECT_EQ(primaries, 1);
  // The objects stay the same from call to call.
  EXPECT_EQ(Screen->Monitors(0), Screen->Monitors(0));
  // Valid indexes run from 0 to the count less one, so the count itself is the first one refused.
  EXPECT_THROW(Screen->Monitors(Screen->MonitorCount()), EListError);

  TMonitor* primary = Screen->PrimaryMonitor();
  ASSERT_NE(primary, nullptr);
  EXPECT_TRUE(primary->Primary());
  // The primary monitor's top left corner is at (0, 0) in virtual screen coordinates, so a point
  // just inside it belongs to the primary on any layout.
  EXPECT_EQ(Screen->MonitorFromPoint({1, 1}), primary);
  EXPECT_EQ(Screen->MonitorFromRect(Bounds(10, 10, 20, 20)), primary);
  // Far outside: nearest gives a monitor, null-default gives none.
  EXPECT_NE(Screen->MonitorFromPoint({-100000, -100000}), nullptr);
  EXPECT_EQ(Screen->MonitorFromPoint({-100000, -100000}, mdNull), nullptr);
}

TEST_F(ScreenTest, DesktopAndWorkAreaMatchTheSystem) {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(Screen->WorkAreaRect(), ToRect(work));
  EXPECT_EQ(Screen->WorkAreaLeft(), work.left);
  EXPECT_EQ(Screen->WorkAreaTop(), work.top);
  EXPECT_EQ(Screen->WorkAreaWidth(), work.right - work.left);
  EXPECT_EQ(Screen->WorkAreaHeight(), work.bottom - work.top);
  // The origin is read too, as it is negative when a monitor stands left of or above the primary
  // one.
  EXPECT_EQ(Screen->DesktopRect(), Bounds(GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                                          GetSystemMetrics(SM_CXVIRTUALSCREEN),
                                          GetSystemMetrics(SM_CYVIRTUALSCREEN)));
  // These metrics cover the primary monitor alone, unlike the desktop rectangle above, which spans
  // all monitors.
  EXPECT_EQ(Screen->Width(), GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(Screen->Height(), GetSystemMetrics(SM_CYSCREEN));
  HDC dc = GetDC(nullptr);
  EXPECT_EQ(Screen->PixelsPerInch(), GetDeviceCaps(dc, LOGPIXELSY));
  ReleaseDC(nullptr, dc);

  auto form = FormsOwned<TForm>(Make<TForm>(nullptr, 0), &TObject::Free);
  form->SetBounds(20, 20, 200, 100);
  EXPECT_EQ(Screen->MonitorFromWindow(form->Handle()), Screen->PrimaryMonitor());
  EXPECT_EQ(form->Monitor(), Screen->PrimaryMonitor());
}

TEST_F(ScreenTest, CursorTable) {
  struct Case {
    TCursor Id;
    LPCWSTR System;
  };
  const Case cases[] = {{crDefault, IDC_ARROW},  {crArrow, IDC_ARROW},     {crIBeam, IDC_IBEAM},
                        {crHourGlass, IDC_WAIT}, {crHandPoint, IDC_HAND}, {crSizeAll, IDC_SIZEALL},
                        {crSizeWE, IDC_SIZEWE},  {crNo, IDC_NO},           {crCross, IDC_CROSS}};
  for (const Case& c : cases) EXPECT_EQ(Screen->Cursors(c.Id), LoadCursorW(nullptr, c.System)) << c.Id;
  EXPECT_EQ(Screen->Cursors(crNone), nullptr);

  // A cursor of the library under a positive id; unknown ids give the default.
  HCURSOR own = CopyCursor(LoadCursorW(nullptr, IDC_CROSS));
  Screen->SetCursors(2105, own);
  EXPECT_EQ(Screen->Cursors(2105), own);
  EXPECT_EQ(Screen->Cursors(2106), Screen->Cursors(crDefault));
  // Setting null takes the id out of the table, so the lookup falls back to the default cursor
  // instead of returning null as crNone does.
  Screen->SetCursors(2105, nullptr);
  EXPECT_EQ(Screen->Cursors(2105), Screen->Cursors(crDefault));

  // One loaded from a resource when first looked up: shared, so not the
  // screen's to destroy; a missing resource leaves the id to the default.
  const long icons = GdiAccounting::Live(gokIcon);
  Screen->SetCursorResource(2105, nullptr, IDC_CROSS);
  Screen->SetCursorResource(2106, GetModuleHandleW(nullptr), L"NO_SUCH_CURSOR");
  EXPECT_EQ(Screen->Cursors(2105), LoadCursorW(nullptr, IDC_CROSS));
  EXPECT_EQ(Screen->Cursors(2106), Screen->Cursors(crDefault));
  // The count was taken before both lookups, so neither the shared cursor nor the failed load may
  // change it.
  EXPECT_EQ(GdiAccounting::Live(gokIcon), icons);
  Screen->SetCursors(2105, nullptr);
  Screen->SetCursors(2106, nullptr);
  EXPECT_EQ(Screen->Cursors(2105), Screen->Cursors(crDefault));
}

TEST_F(ScreenTest, GlobalCursorOverridesAndRestores) {
  EXPECT_EQ(Screen->Cursor(), crDefault);
  Screen->SetCursor(crHourGlass);
  EXPECT_EQ(Screen->Cursor(), crHourGlass);
  // The system's cursor has changed as soon as the setter returns; no message is processed in
  // between.
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
  Screen->SetCursor(crDefault);
  EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST_F(ScreenTest, FontsComeFromTheSystem) {
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof(ncm);
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0));
  EXPECT_EQ(Screen->HintFont()->Name(), String(ncm.lfStatusFont.lfFaceName));
  // A negative lfHeight means character height and a positive one cell height, so the sign must
  // come through unchanged.
  EXPECT_EQ(Screen->HintFont()->Height(), ncm.lfStatusFont.lfHeight);
  // A LOGFONT holds no colour, so this one cannot come from the metrics.
  EXPECT_EQ(Screen->HintFont()->Color(), clInfoText);
  EXPECT_EQ(Screen->MenuFont()->Name(), String(ncm.lfMenuFont.lfFaceName));
  LOGFONTW icon{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(icon), &icon, 0));
  EXPECT_EQ(Screen->IconFont()->Name(), String(icon.lfFaceName));

  TStrings* fonts = Screen->Fonts();
  ASSERT_GT(fonts->Count(), 0);
  EXPECT_GE(fonts->IndexOf(L"Tahoma"), 0);
  for (int i = 0; i < fonts->Count(); ++i) {
    // A leading @ marks the vertical writing variant of a font, which the list must leave out.
    EXPECT_NE(fonts->Get(i)[0], L'@');
    // The first name has no predecessor; from then on each neighbouring pair must be in order,
    // ignoring case.
    if (i > 0) {
      EXPECT_LE(AnsiCompareText(fonts->Get(i - 1), fonts->Get(i)), 0);
    }
  }
  EXPECT_EQ(Screen->Fonts(), fonts);   // read once
}

// Without its three fonts the screen would draw every hint, menu and icon
// title with no font: the start-up fails, leaves nothing behind and can be
// run again.
TEST_F(ScreenTest, StartUpFailsWholeWhenTheSystemFontsCannotBeMade) {
  // Start-up has to run from nothing here, so the running objects are taken down first.
  FormsFinalize();
  // The number is how many font creations succeed before the failing one. With 2, two fonts
  // already exist when the third fails, and the live count below shows whether both were released.
  for (long font : {0L, 1L, 2L}) {
    SCOPED_TRACE("font " + std::to_string(font) + " failing");
    const long fontsBefore = GdiAccounting::Live(gokFont);
    GdiAccounting::FailCreations(font, 1);
    EXPECT_THROW(FormsInitialize(), EOutOfResources);
    // Shows that the exception came from the injected failure and that it struck exactly once.
    EXPECT_EQ(GdiAccounting::InjectedFailures(), 1);
    // Cleared in each round, so that the last start-up after the loop can create its fonts.
    GdiAccounting::ResetFailures();
    EXPECT_EQ(Screen, nullptr);
    EXPECT_EQ(Application, nullptr);
    EXPECT_EQ(Mouse, nullptr);
    EXPECT_EQ(GetClass(L"TForm"), nullptr);
    EXPECT_EQ(GdiAccounting::Live(gokFont), fontsBefore);
  }
  FormsInitialize();
  ASSERT_NE(Screen, nullptr);
  ASSERT_NE(Application, nullptr);
  EXPECT_NE(GetClass(L"TForm"), nullptr);
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof(ncm);
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0));
  EXPECT_EQ(Screen->MenuFont()->Name(), String(ncm.lfMenuFont.lfFaceName));
}

TEST_F(ScreenTest, MouseSettings) {
  EXPECT_EQ(Mouse->DragThreshold(), 5);
  EXPECT_TRUE(Mouse->DragImmediate());
  UINT lines = 0;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  EXPECT_EQ(Mouse->WheelScrollLines(), static_cast<int>(lines));
  EXPECT_FALSE(Mouse->IsDragging());

  // The controls read the drag settings the mouse object holds.
  Mouse->SetDragThreshold(9);
  // 9 differs from the 5 found at the start, so a match shows that the new value was passed on.
  EXPECT_EQ(ControlsHooks().DragThreshold, 9);
  Mouse->SetDragThreshold(5);

  Mouse->SetCursorPos({123, 77});
  EXPECT_EQ(Mouse->CursorPos(), TPoint(123, 77));

  auto form = FormsOwned<TForm>(Make<TForm>(nullptr, 0), &TObject::Free);
  Mouse->SetCapture(form->Handle());
  EXPECT_EQ(Mouse->GetCapture(), form->Handle());
  // Gives the capture back while the form's window still exists.
  Mouse->SetCapture(nullptr);
  EXPECT_EQ(Mouse->GetCapture(), nullptr);
}
