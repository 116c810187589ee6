// Messages of the owner's window reach the manager through the call-window hook.
#include "tests/bars/model/dxBarFakeDesignController.h"
#include "tests/bars/model/dxBarFakeNavigation.h"
#include "tests/bars/model/dxBarTestSupport.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/ScopedHook.h"

#include "platform/gui/ExtCtrls.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Each row gives a rectangle and where it must end up inside the 800 by 600 work area; the size
// never changes, only the position. A bar at top 580 with height 50 would end at 630, which is 30
// too low, so its top becomes 550. When a side is longer than the work area, both edges cannot fit
// and the left or top edge wins.
TEST(dxBarOwnerMessages, RectanglesAreKeptInTheWorkArea) {
  const TRect work(0, 0, 800, 600);
  const struct {
    // Bounds takes left, top, width and height, while TRect takes the four edges. In the row from
    // 10 to INT_MAX the width is INT_MAX - 10, so with the left edge at 0 the right edge must be
    // INT_MAX - 10.
    TRect rect, kept;
  } cases[] = {
      {Bounds(10, 10, 100, 50), Bounds(10, 10, 100, 50)},
      {Bounds(10, 580, 100, 50), Bounds(10, 550, 100, 50)},
      {Bounds(-30, -20, 100, 50), Bounds(0, 0, 100, 50)},
      {Bounds(750, 10, 100, 50), Bounds(700, 10, 100, 50)},
      // Taller than the work area: its top stays visible.
      {Bounds(10, 100, 100, 700), Bounds(10, 0, 100, 700)},
      // As wide or as far away as an int holds: moved, not wrapped.
      {TRect(10, 10, INT_MAX, 50), TRect(0, 10, INT_MAX - 10, 50)},
      {TRect(INT_MAX - 100, INT_MIN, INT_MAX, INT_MIN + 50), Bounds(700, 0, 100, 50)},
  };
  for (const auto& c : cases) EXPECT_EQ(dxBarKeepRectInWorkArea(c.rect, work), c.kept) << c.rect.Left << "," << c.rect.Top;
}

// Base for the tests below: a form with a manager it owns, and a fake in place of keyboard
// navigation. The tests send window messages to the form's handle and then read the state of the
// manager or its bars, so a pass shows that the message went through the form's window to the
// manager.
class dxBarOwnerMessagesTest : public ::testing::Test {
 protected:
  // The navigation hook is a member initializer, so it is already in place when the manager is
  // made here.
  void SetUp() override {
    form.reset(Make<TBarTestForm>(nullptr));
    form->SetBounds(100, 100, 400, 300);
    manager = Make<TdxBarManager>(form.get());
  }
  TFakeNavigation navigation;
  // Declared before the form: members are destroyed in reverse order, so the form and its manager
  // go while the fake navigation is still hooked and alive.
  TScopedHook<IdxBarNavigation*> seam{dxBarNavigation(), &navigation};
  TObjectPtr<TBarTestForm> form;
  // Owned by the form, so it must not be used once the form has been reset.
  TdxBarManager* manager = nullptr;
};

TEST_F(dxBarOwnerMessagesTest, LosingTheApplicationActivationEndsKeyboardMode) {
  // The manager starts out active, otherwise the inactive state checked below would prove nothing.
  manager->SetFormActive(true, false, nullptr);
  SendMessageW(form->Handle(), WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_FALSE(manager->MainFormActive());
  EXPECT_EQ(navigation.Stops, 1);
}

// Only the stored float positions are compared, so no bar needs a window. The message goes to the
// form alone, and the manager has to pass it on to its bars.
TEST_F(dxBarOwnerMessagesTest, WorkAreaChangeBringsFloatingToolbarsBack) {
  TdxBar* floating = manager->AddToolBar();
  floating->SetDockingStyle(dsNone);
  floating->SetFloatClientWidth(120);
  floating->SetFloatClientHeight(40);
  floating->SetFloatLeft(-5000);
  floating->SetFloatTop(-5000);
  TdxBar* docked = manager->AddToolBar();
  docked->SetDockingStyle(dsTop);
  // The same far-off position as the floating bar, but on a docked one: it must still read -5000
  // at the end, because only floating bars are brought back.
  docked->SetFloatLeft(-5000);
  // Stored as wide and tall as an int holds: moved, not wrapped, so that its
  // top-left corner is what stays on the work area.
  TdxBar* huge = manager->AddToolBar();
  huge->SetDockingStyle(dsNone);
  huge->SetFloatClientWidth(INT_MAX);
  huge->SetFloatClientHeight(INT_MAX);
  huge->SetFloatLeft(300);
  huge->SetFloatTop(200);
  // The real work area does not change. The message only makes the manager check positions that
  // are already out of range.
  SendMessageW(form->Handle(), WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  // The form occupies 100 to 500 across and 100 to 400 down, so (300, 250) is its centre. This
  // picks the form's monitor, and the expected numbers hold for whatever work area that monitor
  // has.
  GetMonitorInfoW(MonitorFromPoint(POINT{300, 250}, MONITOR_DEFAULTTONEAREST), &info);
  EXPECT_EQ(floating->FloatLeft(), info.rcWork.left);
  EXPECT_EQ(floating->FloatTop(), info.rcWork.top);
  EXPECT_EQ(docked->FloatLeft(), -5000);
  // The bar started at 300, 200 and so was already on the form, but its right and bottom edges can
  // never fit; it is therefore pushed to the top-left corner.
  EXPECT_EQ(huge->FloatLeft(), info.rcWork.left);
  EXPECT_EQ(huge->FloatTop(), info.rcWork.top);
}

// Deactivating an enabled form makes it inactive. Deactivating a disabled one leaves the state as
// it was, which takes two rows to show: one starts active and stays so, the other starts inactive
// and stays so.
TEST_F(dxBarOwnerMessagesTest, ActivationOfTheForm) {
  const struct {
    bool startActive, enabled;
    WORD state;
    bool active;
  } cases[] = {
      {true, true, WA_INACTIVE, false},
      // A modal dialog disabled the form: it still counts as active.
      {true, false, WA_INACTIVE, true},
      {false, false, WA_INACTIVE, false},
      {false, true, WA_ACTIVE, true},
  };
  for (const auto& c : cases) {
    // Each row sets its own starting state, since the row before has left the manager in whatever
    // state it tested.
    manager->SetFormActive(c.startActive, true, nullptr);
    EnableWindow(form->Handle(), c.enabled);
    SendMessageW(form->Handle(), WM_ACTIVATE, c.state, 0);
    EXPECT_EQ(manager->MainFormActive(), c.active) << c.startActive << c.enabled << c.state;
  }
  EnableWindow(form->Handle(), TRUE);
}

TEST_F(dxBarOwnerMessagesTest, ShowingHidingAndMDIActivation) {
  // SW_SHOWNA shows the window without activating it, so the manager has to turn active on the
  // showing itself.
  ShowWindow(form->Handle(), SW_SHOWNA);
  EXPECT_TRUE(manager->MainFormActive());
  ShowWindow(form->Handle(), SW_HIDE);
  EXPECT_FALSE(manager->MainFormActive());
  // WM_MDIACTIVATE carries the window losing activation in WPARAM and the one gaining it in
  // LPARAM. The form is passed first as the gaining and then as the losing window, and the manager
  // must tell the two apart.
  SendMessageW(form->Handle(), WM_MDIACTIVATE, 0, reinterpret_cast<LPARAM>(form->Handle()));
  EXPECT_TRUE(manager->MainFormActive());
  SendMessageW(form->Handle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(form->Handle()), 0);
  EXPECT_FALSE(manager->MainFormActive());
}

TEST_F(dxBarOwnerMessagesTest, QueuedToolbarsShowWhenTheFormGetsItsWindow) {
  TdxBar* bar = manager->AddToolBar();
  bar->SetDockingStyle(dsNone);
  // Without a window on the form the queued bar cannot show yet. It has to wait in the queue until
  // HandleNeeded makes the window again.
  form->DestroyHandle();
  manager->BeginBarRestoring();
  manager->QueueBarRestore(bar);
  EXPECT_FALSE(bar->Visible());
  form->HandleNeeded();
  EXPECT_TRUE(bar->Visible());
}

TEST_F(dxBarOwnerMessagesTest, ShortCutOfAToolbarWaitingToShowRuns) {
  TdxBar* bar = manager->AddToolBar();
  TdxBarButton* button = manager->AddButton();
  button->SetShortCut(0x4000 | 'Q');
  button->OnClick = TNotifyEvent::Bind<&TBarTestForm::btnExitClick>(form.get());
  bar->ItemLinks()->Add(button);
  // The bar is neither shown nor queued at this point, so its button's shortcut finds nothing to
  // run. Queuing the bar is the only change before the second attempt, and the single click
  // counted at the end confirms that the first attempt ran nothing.
  EXPECT_FALSE(manager->ExecuteShortCut(0x4000 | 'Q'));
  manager->BeginBarRestoring();
  manager->QueueBarRestore(bar);
  EXPECT_TRUE(manager->ExecuteShortCut(0x4000 | 'Q'));
  EXPECT_EQ(form->ExitClicks, 1);
}

// A toolbar window that records how it follows the form.
class TFloatingWindow : public TFakeBarControl {
  DECLARE_CLASS(TFloatingWindow, TFakeBarControl)
  TFloatingWindow() { Windows().push_back(this); }
  // Taking itself off the list keeps only live windows there, so its size can be checked and no
  // pointer in it dangles.
  ~TFloatingWindow() override { std::erase(Windows(), this); }
  // Keeps the last order given, not a count: a second order to show changes nothing that a test
  // could see.
  void ShowFloatingWindow(bool AShow) override { Shown = AShow; }
  void RefreshFrame() override { ++Frames; }
  void RefreshShadow() override { ++Shadows; }
  void BarMouseLeft() override { ++Leaves; }
  HWND BarWindow() override { return Window; }
  // A function-local static exists from its first use, so the constructor can register a window at
  // any time.
  static std::vector<TFloatingWindow*>& Windows() {
    static std::vector<TFloatingWindow*> windows;
    return windows;
  }
  bool Shown = false;
  int Frames = 0;
  int Shadows = 0;
  int Leaves = 0;
  // Null unless a test supplies a real window. The test that creates one also destroys it and sets
  // this back to null.
  HWND Window = nullptr;
};
IMPLEMENT_CLASS(TFloatingWindow, TFakeBarControl, nullptr)

// Toolbars get recording windows; one floats, one is docked.
class dxBarFloatingWindowsTest : public dxBarOwnerMessagesTest {
 protected:
  // The base SetUp must run first because it makes the manager. The factory hook is a member and
  // is already in place by then, so both toolbars get a TFloatingWindow and the static casts below
  // are valid.
  void SetUp() override {
    dxBarOwnerMessagesTest::SetUp();
    floating = manager->AddToolBar();
    floating->SetDockingStyle(dsNone);
    floating->SetVisible(true);
    docked = manager->AddToolBar(false);
    window = static_cast<TFloatingWindow*>(floating->Control()->BarControlObject());
    dockedWindow = static_cast<TFloatingWindow*>(docked->Control()->BarControlObject());
  }
  TScopedHook<TdxBarToolbarControlFactory> windows{
      dxBarToolbarControlFactory(), [](TdxBarManager*, TdxBar*) -> IdxBarControl* { return Make<TFloatingWindow>(); }};
  TdxBar* floating = nullptr;
  TdxBar* docked = nullptr;
  // Taken once in SetUp. A toolbar that is hidden and shown again gets a new window from the
  // factory, so a test that does this must ask the toolbar for its control again.
  TFloatingWindow* window = nullptr;
  TFloatingWindow* dockedWindow = nullptr;
};

// The rows run in order and each starts from the state the previous one left: hidden, back, kept,
// back, and finally kept with the option off. Leaving for another application hides the bar, while
// leaving for a window of the same program does not.
TEST_F(dxBarFloatingWindowsTest, FloatingToolbarsFollowTheFormsActivation) {
  ASSERT_EQ(TFloatingWindow::Windows().size(), 2u);
  manager->SetHideFloatingBarsWhenInactive(true);
  ShowWindow(form->Handle(), SW_SHOWNA);
  EXPECT_TRUE(window->Shown);
  // A plain window of this process that belongs to no form. It is passed in the LPARAM of
  // WM_ACTIVATE, which names the other window involved; the rows for another application pass null
  // there.
  HWND edit = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  const struct {
    const char* what;
    bool hideWhenInactive;
    WORD state;
    HWND other;
    bool shown;
    int frames;
  } cases[] = {
      {"another application", true, WA_INACTIVE, nullptr, false, 0},
      {"back again", true, WA_ACTIVE, nullptr, true, 0},
      {"a window of the program that is no form", true, WA_INACTIVE, edit, true, 0},
      {"back again", true, WA_ACTIVE, nullptr, true, 0},
      {"kept: only the caption changes", false, WA_INACTIVE, nullptr, true, 1},
  };
  for (const auto& c : cases) {
    manager->SetHideFloatingBarsWhenInactive(c.hideWhenInactive);
    // Cleared after the option is set, so that only frame refreshes caused by the message are
    // counted.
    window->Frames = 0;
    SendMessageW(form->Handle(), WM_ACTIVATE, c.state, reinterpret_cast<LPARAM>(c.other));
    EXPECT_EQ(window->Shown, c.shown) << c.what;
    EXPECT_EQ(window->Frames, c.frames) << c.what;
  }
  EXPECT_FALSE(dockedWindow->Shown);
  EXPECT_EQ(dockedWindow->Frames, 0);
  // Switching the option over follows the present activation at once.
  manager->SetHideFloatingBarsWhenInactive(true);
  EXPECT_FALSE(window->Shown);
  manager->SetHideFloatingBarsWhenInactive(false);
  EXPECT_TRUE(window->Shown);
  DestroyWindow(edit);
  ShowWindow(form->Handle(), SW_HIDE);
}

// Leaving the application hides the floating toolbars. Coming back brings
// them back at once only when a modal dialog held the form meanwhile: the
// dialog, not the form, gets the activation then.
TEST_F(dxBarFloatingWindowsTest, ReturningToTheApplicationShowsWhatAModalDialogHeld) {
  manager->SetHideFloatingBarsWhenInactive(true);
  for (bool modal : {false, true}) {
    // Showing the form makes the manager active and the toolbar visible, so both rounds start from
    // the same state. The round before ends by hiding the form, which makes this a real change
    // again.
    ShowWindow(form->Handle(), SW_SHOWNA);
    ASSERT_TRUE(window->Shown);
    // Stands in for a modal dialog, which disables its owner while it is open.
    EnableWindow(form->Handle(), !modal);
    SendMessageW(form->Handle(), WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_FALSE(window->Shown) << modal;
    EXPECT_FALSE(manager->MainFormActive()) << modal;
    SendMessageW(form->Handle(), WM_ACTIVATEAPP, TRUE, 0);
    // The enabled form is still waiting for its own WM_ACTIVATE, which is not sent here, so its
    // toolbars stay hidden. For the disabled form the return to the application has to be enough.
    EXPECT_EQ(window->Shown, modal) << modal;
    EXPECT_EQ(manager->MainFormActive(), modal) << modal;
    EnableWindow(form->Handle(), TRUE);
    ShowWindow(form->Handle(), SW_HIDE);
  }
}


// Hiding a floating toolbar whose edit holds the focus runs the edit's
// OnExit, which may free the form: the other floating toolbars, and the
// manager, are not touched after.
class TFreeingFloatingWindow : public TFloatingWindow {
  DECLARE_CLASS(TFreeingFloatingWindow, TFloatingWindow)
  TFreeingFloatingWindow() = default;
  // The order is recorded first, because resetting the form may destroy this window too and no
  // member may be touched afterwards. The exchange clears Form before the reset, so further calls
  // while the form is being torn down do not reset it again.
  void ShowFloatingWindow(bool AShow) override {
    TFloatingWindow::ShowFloatingWindow(AShow);
    if (AShow == FreeOnShow && Form) std::exchange(Form, nullptr)->reset();
  }
  // Points at the fixture's own pointer, so that freeing the form also leaves the fixture's
  // pointer null. While this is null the class acts like its base.
  static inline TObjectPtr<TBarTestForm>* Form = nullptr;
  // Selects the order that frees the form: false for hiding, true for showing.
  static inline bool FreeOnShow = false;
};
IMPLEMENT_CLASS(TFreeingFloatingWindow, TFloatingWindow, nullptr)

TEST_F(dxBarFloatingWindowsTest, AFormFreedAsAFloatingToolbarHidesEndsTheHiding) {
  manager->SetHideFloatingBarsWhenInactive(true);
  ShowWindow(form->Handle(), SW_SHOWNA);
  // The toolbar already has a window from the fixture's factory. Hiding it, swapping the factory
  // and showing it again makes it take a window of the freeing kind, which the assertion below
  // confirms.
  floating->SetVisible(false);
  TScopedHook<TdxBarToolbarControlFactory> freeing{
      dxBarToolbarControlFactory(),
      [](TdxBarManager*, TdxBar*) -> IdxBarControl* { return Make<TFreeingFloatingWindow>(); }};
  floating->SetVisible(true);
  ASSERT_NE(dynamic_cast<TFreeingFloatingWindow*>(floating->Control()->BarControlObject()), nullptr);
  TFreeingFloatingWindow::Form = &form;
  // Another floating toolbar that would be hidden in the same pass. Once the first one has freed
  // the form, the manager must stop before reaching this one.
  TdxBar* second = manager->AddToolBar();
  second->SetDockingStyle(dsNone);
  second->SetVisible(true);
  {
    TFreedMemoryKept kept;
    SendMessageW(form->Handle(), WM_ACTIVATEAPP, FALSE, 0);
  }
  // If nothing was freed, the static would otherwise go on pointing into a fixture that is about
  // to end.
  TFreeingFloatingWindow::Form = nullptr;
  EXPECT_EQ(form, nullptr);
}

// Back in the application after a modal dialog held the form, the floating
// toolbars show again; one whose showing frees the form leaves the manager
// untouched after.
TEST_F(dxBarFloatingWindowsTest, AFormFreedAsTheApplicationComesBackIsLeftAlone) {
  TScopedHook<TdxBarToolbarControlFactory> freeing{
      dxBarToolbarControlFactory(),
      [](TdxBarManager*, TdxBar*) -> IdxBarControl* { return Make<TFreeingFloatingWindow>(); }};
  manager->SetHideFloatingBarsWhenInactive(true);
  ShowWindow(form->Handle(), SW_SHOWNA);
  floating->SetVisible(false);
  floating->SetVisible(true);
  ASSERT_NE(dynamic_cast<TFreeingFloatingWindow*>(floating->Control()->BarControlObject()), nullptr);
  EnableWindow(form->Handle(), FALSE);
  // Sent while Form is still null, so this hiding frees nothing. Only the return to the
  // application, with FreeOnShow set, is meant to.
  SendMessageW(form->Handle(), WM_ACTIVATEAPP, FALSE, 0);
  TFreeingFloatingWindow::Form = &form;
  TFreeingFloatingWindow::FreeOnShow = true;
  {
    TFreedMemoryKept kept;
    SendMessageW(form->Handle(), WM_ACTIVATEAPP, TRUE, 0);
  }
  TFreeingFloatingWindow::Form = nullptr;
  TFreeingFloatingWindow::FreeOnShow = false;
  EXPECT_EQ(form, nullptr);
}


// After a change of the display a floating toolbar's window lies off the
// screen: it moves into the work area of the form's monitor, keeping its size.
TEST_F(dxBarFloatingWindowsTest, DisplayChangeMovesAFloatingWindowIntoTheWorkArea) {
  // The fake bar has no window of its own, so a real one of 120 by 40 is lent to it. It lies far
  // to the left and far below, so it must end at the left edge and the bottom edge of the work
  // area.
  window->Window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, -5000, 20000, 120, 40, nullptr, nullptr, nullptr, nullptr);
  // The depth and size in the message are only filler. The result is compared with the monitor's
  // actual work area, not with 800 by 600.
  SendMessageW(form->Handle(), WM_DISPLAYCHANGE, 32, MAKELPARAM(800, 600));
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  GetMonitorInfoW(MonitorFromPoint(POINT{300, 250}, MONITOR_DEFAULTTONEAREST), &info);
  RECT r{};
  GetWindowRect(window->Window, &r);
  EXPECT_EQ(r.left, info.rcWork.left);
  EXPECT_EQ(r.bottom, info.rcWork.bottom);
  EXPECT_EQ(r.right - r.left, 120);
  EXPECT_EQ(r.bottom - r.top, 40);
  DestroyWindow(window->Window);
  window->Window = nullptr;
}

// Only the floating bar's shadow is refreshed, and exactly once. For the brush the test asks no
// more than that one exists after the message.
TEST_F(dxBarFloatingWindowsTest, SystemColoursRebuildFloatingShadowsAndBrushes) {
  SendMessageW(form->Handle(), WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_EQ(window->Shadows, 1);
  EXPECT_EQ(dockedWindow->Shadows, 0);
  EXPECT_NE(dxBarCheckerBrush, nullptr);
}

TEST_F(dxBarOwnerMessagesTest, LeavingTheFormEndsMouseTrackingAndHandsActivationToTheCustomizationForm) {
  TFloatingWindow tracked;
  manager->SetMouseTrackingBarControl(&tracked);
  SendMessageW(form->Handle(), WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_EQ(tracked.Leaves, 1);
  // The tracked window lives on the stack, so the manager has to let go of it before the test
  // ends.
  manager->SetMouseTrackingBarControl(nullptr);
  // Customizing disables the form: its activation goes on to the customization form.
  TFakeDesignController controller;
  // Hooked after the controller is made, so the hook is undone before the controller goes.
  TScopedHook<IdxBarDesignController*> seam(dxBarDesignControllerSlot(), &controller);
  struct TActivations {
    static LRESULT CALLBACK Proc(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
      // The system's own activations of the window are not the form's.
      if (AMsg == WM_ACTIVATE && LOWORD(AWParam) == WA_CLICKACTIVE) Others().push_back(reinterpret_cast<HWND>(ALParam));
      return DefWindowProcW(AWnd, AMsg, AWParam, ALParam);
    }
    static std::vector<HWND>& Others() {
      static std::vector<HWND> others;
      return others;
    }
  };
  TActivations::Others().clear();
  // This replaces the window procedure instead of chaining to it: messages that are not recorded
  // go straight to DefWindowProcW.
  SetWindowLongPtrW(controller.Window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TActivations::Proc));
  manager->Customizing(true);
  EnableWindow(form->Handle(), FALSE);
  SendMessageW(form->Handle(), WM_ACTIVATE, WA_CLICKACTIVE, 0);
  EnableWindow(form->Handle(), TRUE);
  SendMessageW(form->Handle(), WM_ACTIVATE, WA_CLICKACTIVE, 0);
  manager->Customizing(false);
  // One entry for two messages: the activation sent while the form was disabled was handed on, the
  // one sent while it was enabled was not. The message sent had a zero LPARAM, so the form's
  // handle in the entry was put there by the forwarding.
  EXPECT_EQ(TActivations::Others(), (std::vector<HWND>{form->Handle()}));
}

// A file name in the temporary folder, deleted when the test ends.
struct TLayoutFile {
  TLayoutFile() {
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    Name = String(folder) + L"lanze-owner-layout.ini";
    // A file left by an earlier run would make Exists true before anything had been saved.
    DeleteFileW(Name.c_str());
  }
  ~TLayoutFile() { DeleteFileW(Name.c_str()); }
  bool Exists() const { return GetFileAttributesW(Name.c_str()) != INVALID_FILE_ATTRIBUTES; }
  String Name;
};

TEST_F(dxBarOwnerMessagesTest, LayoutIsSavedWhenTheFormGoesNotWhenItsWindowIsMadeAgain) {
  TLayoutFile file;
  manager->SetIniFileName(file.Name);
  manager->SetStoreInIniFile(true);
  manager->AddToolBar()->SetCaption(L"Tools");
  form->HandleNeeded();
  // Destroying and making the window again is not the end of the form, so no file may appear. Only
  // freeing the form, and the manager with it, writes the layout.
  form->DestroyHandle();
  form->HandleNeeded();
  EXPECT_FALSE(file.Exists());
  form.reset();
  EXPECT_TRUE(file.Exists());
}

TEST_F(dxBarOwnerMessagesTest, LayoutOfAManagerOwnedByAnUnownedPanelIsSavedWhenItsFormGoes) {
  TLayoutFile file;
  // With no owner, the panel is tied to the form only as its parent. The form's end therefore
  // reaches the manager through the panel and not through the form's list of owned components.
  auto* panel = Make<TPanel>(nullptr);
  panel->SetParent(form.get());
  auto* panelManager = Make<TdxBarManager>(panel);
  panelManager->SetIniFileName(file.Name);
  panelManager->SetStoreInIniFile(true);
  panelManager->AddToolBar()->SetCaption(L"Tools");
  form->HandleNeeded();
  panel->HandleNeeded();
  // The form frees the panel it parents, and the panel its manager.
  form.reset();
  EXPECT_TRUE(file.Exists());
}

// A toolbar window whose point (5, 5) holds an item, for help requests.
class THelpBar : public TWindowedBarControl {
  DECLARE_CLASS(THelpBar, TWindowedBarControl)
  explicit THelpBar(TComponent* AOwner) : TWindowedBarControl(AOwner) {}
  HWND BarWindow() override { return Handle(); }
  // The point comes in screen coordinates and is turned into the bar's own. An x below 10 hits the
  // item: the test's 5 does, its 50 does not.
  TdxBarItemControlBase* ItemControlAtScreenPoint(const TPoint& APoint) override {
    POINT p{APoint.X, APoint.Y};
    ::ScreenToClient(Handle(), &p);
    return p.x < 10 ? Item : nullptr;
  }
  int BarHelpContext() override { return 7; }
  TdxBarItemControlBase* Item = nullptr;
};
IMPLEMENT_CLASS(THelpBar, TWindowedBarControl, nullptr)

struct THelpLog : TObject {
  std::vector<std::pair<Word, NativeInt>> Calls;
  // Notes the request and clears ACallHelp, which keeps the application from going on to open real
  // help.
  bool Help(Word ACommand, NativeInt AData, bool& ACallHelp) {
    Calls.emplace_back(ACommand, AData);
    ACallHelp = false;
    return true;
  }
};

TEST_F(dxBarOwnerMessagesTest, F1OnAToolbarAsksForTheHelpOfTheItemOrOfTheBar) {
  THelpLog log;
  // Application is shared by the whole program, so its handler is put back at the end of the test.
  const THelpEvent saved = Application->OnHelp;
  Application->OnHelp = THelpEvent::Bind<&THelpLog::Help>(&log);
  auto* bar = Make<THelpBar>(form.get());
  bar->SetParent(form.get());
  bar->SetBounds(0, 0, 100, 20);
  TMenuLinksOwner menu(manager);
  TdxBarButton* button = manager->AddButton();
  TObjectPtr<TTestItemControl> control(Make<TTestItemControl>(menu.Links->Add(button)));
  bar->Item = control.get();
  // Takes an x inside the bar, converts it to the screen position HELPINFO expects, and names the
  // bar's window as the source, although the message goes to the form. The log is cleared first,
  // so the result holds only the calls of this key press.
  auto pressF1At = [&](int X) {
    HELPINFO info{};
    info.cbSize = sizeof(info);
    info.iContextType = HELPINFO_WINDOW;
    info.hItemHandle = bar->Handle();
    POINT p{X, 5};
    ClientToScreen(bar->Handle(), &p);
    info.MousePos = p;
    log.Calls.clear();
    SendMessageW(form->Handle(), WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    return log.Calls;
  };
  using C = std::vector<std::pair<Word, NativeInt>>;
  button->SetHelpContext(42);
  EXPECT_EQ(pressF1At(5), (C{{HELP_CONTEXT, 42}}));
  EXPECT_EQ(pressF1At(50), (C{{HELP_CONTEXT, 7}}));
  // A help context of zero means that the item has none, so the same point now gives the bar's 7.
  button->SetHelpContext(0);
  EXPECT_EQ(pressF1At(5), (C{{HELP_CONTEXT, 7}}));
  // A form with a help button shows the help as a popup, under the item for an item's help.
  form->SetBorderIcons({biSystemMenu, biHelp});
  button->SetHelpContext(42);
  const C popup = pressF1At(5);
  // The item's popup takes two calls, the position first and then the context. The position
  // depends on where the window stands, so only its command is checked. The bar's own help below
  // makes no position call.
  ASSERT_EQ(popup.size(), 2u);
  EXPECT_EQ(popup[0].first, HELP_SETPOPUP_POS);
  EXPECT_EQ(popup[1], (std::pair<Word, NativeInt>{HELP_CONTEXTPOPUP, 42}));
  EXPECT_EQ(pressF1At(50), (C{{HELP_CONTEXTPOPUP, 7}}));
  Application->OnHelp = saved;
}

}  // namespace
