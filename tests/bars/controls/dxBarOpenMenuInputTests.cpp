// The thread hooks with a real menu open (the popup menu's window, as the bar
// controls report it to the hooks): what the user's mouse and keys, and the
// form's activation, do to it and to the form behind it.
#include "bars/controls/dxBarSubItemControls.h"
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/model/dxBarPopupMenus.h"
#include "bars/model/dxBarSubItems.h"
#include "tests/bars/controls/dxBarControlsTestSupport.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScopedHook.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// What reaches the form behind the menu.
struct TOpenMenuFormLog : TObject {
  std::vector<std::pair<TMouseButton, bool>> Buttons;
  std::vector<std::pair<Word, bool>> Keys;
  int Wheels = 0;
  void Down(TObject*, TMouseButton AButton, TShiftState, int, int) { Buttons.emplace_back(AButton, false); }
  void Up(TObject*, TMouseButton AButton, TShiftState, int, int) { Buttons.emplace_back(AButton, true); }
  void Wheel(TObject*, TShiftState, int, TPoint, bool& AHandled) {
    ++Wheels;
    AHandled = true;
  }
  void KeyDown(TObject*, Word& AKey, TShiftState) {
    if (AKey != VK_F13) Keys.emplace_back(AKey, false);
  }
  void KeyUp(TObject*, Word& AKey, TShiftState) {
    if (AKey != VK_F13) Keys.emplace_back(AKey, true);
  }
};

INPUT OpenMenuMouse(DWORD AFlags, DWORD AData = 0) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = AFlags;
  in.mi.mouseData = AData;
  return in;
}

class TOpenMenuInputTest : public TBarWindowTest {
 protected:
  void SetUp() override {
    TBarWindowTest::SetUp();
    Form->OnMouseDown = TMouseEvent::Bind<&TOpenMenuFormLog::Down>(&Log);
    Form->OnMouseUp = TMouseEvent::Bind<&TOpenMenuFormLog::Up>(&Log);
    Form->OnMouseWheel = TMouseWheelEvent::Bind<&TOpenMenuFormLog::Wheel>(&Log);
    Form->OnKeyDown = TKeyEvent::Bind<&TOpenMenuFormLog::KeyDown>(&Log);
    Form->OnKeyUp = TKeyEvent::Bind<&TOpenMenuFormLog::KeyUp>(&Log);
    Form->Show();
    Menu = Make<TdxBarPopupMenu>(Form);
    for (const wchar_t* caption : {L"剪切", L"复制"}) AddEntry(Menu, caption);
    SetForegroundWindow(Form->Handle());
    SetActiveWindow(Form->Handle());
    ::SetFocus(Form->Handle());
    ASSERT_TRUE(PumpUntil([this] { return GetActiveWindow() == Form->Handle() && GetFocus() == Form->Handle(); }));
    // On the form, away from where the menu opens.
    Away = Form->ClientToScreen(TPoint(Form->ClientWidth() - 40, Form->ClientHeight() - 40));
    SetCursorPos(Away.X, Away.Y);
  }
  void TearDown() override {
    if (TdxBarSubMenuControl* window = Menu ? WindowOf(Menu) : nullptr) window->HideAll();
    TBarWindowTest::TearDown();
  }
  // The menu open at the form's top left, with no loop of its own: the test's
  // input goes through the thread's hooks to it.
  TdxBarSubMenuControl* Open() {
    TdxBarSubMenuControl* window = ShowPopup(Menu, Form->Left() + 20, Form->Top() + 60);
    EXPECT_NE(window, nullptr);
    return window;
  }
  // The input, then the marker key; waits until the marker went through.
  void Input(std::vector<INPUT> AInputs) {
    TKeyInputMarker marker;
    for (const INPUT& key : KeysThenMarker({}, false)) AInputs.push_back(key);
    ASSERT_EQ(SendInput(static_cast<UINT>(AInputs.size()), AInputs.data(), sizeof(INPUT)), AInputs.size());
    ASSERT_TRUE(PumpUntil([&marker] { return marker.Seen() >= 2; }));
  }
  TdxBarPopupMenu* Menu = nullptr;
  TOpenMenuFormLog Log;
  TPoint Away;
};

}  // namespace

// The wheel behind a menu that does not take it is swallowed.
TEST_F(TOpenMenuInputTest, WheelBehindAMenuThatRefusesItIsSwallowed) {
  TdxBarSubMenuControl* window = Open();
  ASSERT_NE(window, nullptr);
  Input({OpenMenuMouse(MOUSEEVENTF_WHEEL, WHEEL_DELTA)});
  EXPECT_EQ(Log.Wheels, 0);
  EXPECT_EQ(WindowOf(Menu), window);
  window->HideAll();
  Input({OpenMenuMouse(MOUSEEVENTF_WHEEL, WHEEL_DELTA)});
  EXPECT_EQ(Log.Wheels, 1);
}

// A left press elsewhere closes the menu and is the form's own click.
TEST_F(TOpenMenuInputTest, ALeftPressElsewhereClosesTheMenuAndReachesTheForm) {
  ASSERT_NE(Open(), nullptr);
  Input({OpenMenuMouse(MOUSEEVENTF_LEFTDOWN), OpenMenuMouse(MOUSEEVENTF_LEFTUP)});
  EXPECT_EQ(WindowOf(Menu), nullptr);
  using B = std::pair<TMouseButton, bool>;
  EXPECT_EQ(Log.Buttons, (std::vector<B>{{mbLeft, false}, {mbLeft, true}}));
}

// Keys go to the open menu, not to the form with the focus; the Escape that
// closes it takes its release along.
TEST_F(TOpenMenuInputTest, KeysGoToTheOpenMenuAndTheClosingKeysReleaseStaysThere) {
  TdxBarSubMenuControl* window = Open();
  ASSERT_NE(window, nullptr);
  Input(KeysThenMarker({{VK_DOWN, false}, {VK_DOWN, true}}, false));
  ASSERT_EQ(WindowOf(Menu), window);
  EXPECT_EQ(window->SelectedLink(), Menu->ItemLinks()->Items(0));
  Input(KeysThenMarker({{VK_ESCAPE, false}, {VK_ESCAPE, true}}, false));
  EXPECT_EQ(WindowOf(Menu), nullptr);
  EXPECT_TRUE(Log.Keys.empty());
}

// The menu's window taking the activation leaves its form active; with no
// menu open, the same message makes the form inactive.
TEST_F(TOpenMenuInputTest, AWindowOfTheMenusTakingTheActivationKeepsTheForm) {
  TdxBarSubMenuControl* window = Open();
  ASSERT_NE(window, nullptr);
  const HWND menuWnd = window->WindowHandle();
  Manager->SetFormActive(true, false, nullptr);
  SendMessageW(Form->Handle(), WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(menuWnd));
  EXPECT_TRUE(Manager->MainFormActive());
  window->HideAll();
  ASSERT_EQ(WindowOf(Menu), nullptr);
  SendMessageW(Form->Handle(), WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(menuWnd));
  EXPECT_FALSE(Manager->MainFormActive());
}

// The strips of an open menu's shadow are popups of their own, which the
// window system may make the active window (it picks a visible one when the
// active window goes): they never take it of themselves, and when they get
// it the menu stays open over its form, still active.
TEST_F(TOpenMenuInputTest, TheMenusShadowTakingTheActivationKeepsTheMenuOpen) {
  Manager->SetStyle(bmsOffice11);
  TdxBarSubMenuControl* window = Open();
  ASSERT_NE(window, nullptr);
  struct TFind {
    HWND Owner;
    std::vector<HWND> Strips;
    static BOOL CALLBACK Add(HWND AWnd, LPARAM AFind) {
      auto* f = reinterpret_cast<TFind*>(AFind);
      if (GetWindow(AWnd, GW_OWNER) == f->Owner && IsWindowVisible(AWnd)) f->Strips.push_back(AWnd);
      return TRUE;
    }
  } find{window->WindowHandle(), {}};
  EnumThreadWindows(GetCurrentThreadId(), &TFind::Add, reinterpret_cast<LPARAM>(&find));
  ASSERT_FALSE(find.Strips.empty()) << "the menu casts a shadow";
  for (HWND strip : find.Strips) EXPECT_TRUE(GetWindowLongPtrW(strip, GWL_EXSTYLE) & WS_EX_NOACTIVATE);
  // Made active all the same, as the window system may.
  SetActiveWindow(find.Strips[0]);
  PumpQueuedMessages();
  EXPECT_EQ(WindowOf(Menu), window);
  EXPECT_TRUE(Manager->MainFormActive());
  window->HideAll();
  SetActiveWindow(Form->Handle());
  PumpQueuedMessages();
}

// The application losing the activation, and a modal mode of the form that
// begins, close the manager's open menu.
TEST_F(TOpenMenuInputTest, LosingTheApplicationOrAModalModeClosesTheMenu) {
  const struct {
    const char* Name;
    UINT Message;
  } cases[] = {{"application deactivated", WM_ACTIVATEAPP}, {"mode cancelled", WM_CANCELMODE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Manager->SetFormActive(true, false, nullptr);
    ASSERT_NE(Open(), nullptr);
    SendMessageW(Form->Handle(), c.Message, FALSE, 0);
    EXPECT_EQ(WindowOf(Menu), nullptr);
    PumpQueuedMessages();
  }
}

// The menu's OnCloseUp frees the form, or the manager, as a modal mode of
// the form begins or F1 asks for the help of the selected entry: the
// message's handling ends there and touches nothing that went.
TEST_F(TOpenMenuInputTest, AClosingMenuThatFreesTheFormEndsTheOwnersMessage) {
  struct TCloseUpFreer : TObject {
    TComponent* Target = nullptr;
    int Calls = 0;
    void CloseUp(TObject*) {
      if (!Calls++) TObject::Free(Target);
    }
  };
  const struct {
    const char* Name;
    UINT Message;
    bool WholeForm;
  } cases[] = {{"mode cancelled, the form freed", WM_CANCELMODE, true},
               {"mode cancelled, the manager freed", WM_CANCELMODE, false},
               {"F1, the form freed", WM_HELP, true},
               {"F1, the manager freed", WM_HELP, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (!Form) SetUp();
    Menu->ItemLinks()->Items(0)->Item()->SetHelpContext(7);
    ASSERT_NE(Open(), nullptr);
    WindowOf(Menu)->SetSelectedItemControl(dynamic_cast<TdxBarItemControl*>(Menu->ItemLinks()->Items(0)->Control()));
    TCloseUpFreer freer;
    freer.Target = c.WholeForm ? static_cast<TComponent*>(Form) : Manager;
    Menu->OnCloseUp = TNotifyEvent::Bind<&TCloseUpFreer::CloseUp>(&freer);
    HELPINFO info{};
    info.cbSize = sizeof(info);
    info.iContextType = HELPINFO_WINDOW;
    const long faults = FaultsRaised();
    {
      TFreedMemoryKept kept;
      SendMessageW(Form->Handle(), c.Message, 0, c.Message == WM_HELP ? reinterpret_cast<LPARAM>(&info) : 0);
    }
    EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
    EXPECT_EQ(freer.Calls, 1);
    if (c.WholeForm) {
      Form = nullptr;
      Menu = nullptr;
      continue;
    }
    EXPECT_EQ(dxBarManagerFromObject(Form), nullptr);
    // The menu went with its manager.
    Menu = nullptr;
    TearDown();
    Form = nullptr;
  }
}

// F1 in a menu serves the nearest item with help: the entry selected in a
// sub-menu has none, the sub item that opened it has.
TEST_F(TOpenMenuInputTest, F1InAMenuServesTheNearestItemWithHelp) {
  auto* more = static_cast<TdxBarSubItem*>(Manager->AddItem(TdxBarSubItem::StaticClass()));
  more->SetCaption(L"更多");
  more->SetHelpContext(5);
  more->ItemLinks()->Add(Manager->AddButton())->Item()->SetCaption(L"粘贴");
  Menu->ItemLinks()->Add(more);
  struct THelpLog : TObject {
    std::vector<std::pair<Word, NativeInt>> Calls;
    bool Help(Word ACommand, NativeInt AData, bool& ACallHelp) {
      Calls.emplace_back(ACommand, AData);
      ACallHelp = false;
      return true;
    }
  } help;
  TScopedHook<THelpEvent> onHelp(Application->OnHelp, THelpEvent::Bind<&THelpLog::Help>(&help));
  ASSERT_NE(Open(), nullptr);
  // End selects the sub item (the last entry), Right opens it with its entry selected.
  Input(KeysThenMarker({{VK_END, false}, {VK_END, true}, {VK_RIGHT, false}, {VK_RIGHT, true}}, false));
  auto* opener = dynamic_cast<TdxBarSubItemControl*>(Menu->ItemLinks()->Items(2)->Control());
  ASSERT_NE(opener, nullptr);
  TdxBarSubMenuControl* sub = opener->SubMenu();
  ASSERT_NE(sub, nullptr);
  ASSERT_NE(sub->SelectedLink(), nullptr);
  HELPINFO info{};
  info.cbSize = sizeof(info);
  info.iContextType = HELPINFO_WINDOW;
  SendMessageW(sub->WindowHandle(), WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  using C = std::vector<std::pair<Word, NativeInt>>;
  EXPECT_EQ(help.Calls, (C{{HELP_CONTEXT, 5}}));
  EXPECT_EQ(WindowOf(Menu), nullptr);
}
