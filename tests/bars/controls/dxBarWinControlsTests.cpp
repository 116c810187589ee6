// The window-hosting control's routing, seen through a toolbar edit and real
// keys: menu keys inside the window, Tab to the next control, a handler that
// raises, a window destroyed from outside.
#include "bars/controls/dxBarEditControls.h"
#include "bars/model/dxBarHooks.h"
#include "bars/model/dxBarItemLinks.h"
#include "tests/bars/controls/dxBarControlsTestSupport.h"
#include "tests/bars/model/dxBarFakeNavigation.h"
#include "tests/support/ScopedHook.h"
#include "platform/gui/Messaging.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct TWinControlRaiser : TObject {
  int Raised = 0;
  int Handled = 0;
  void KeyDown(TObject*, Word& AKey, TShiftState) {
    if (AKey != 'R') return;
    ++Raised;
    throw Exception(L"order number refused");
  }
  void HandleException(TObject*, Exception&) { ++Handled; }
};

INPUT WinControlTestKey(WORD AKey, bool AUp) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = AKey;
  in.ki.dwFlags = AUp ? KEYEVENTF_KEYUP : 0;
  return in;
}

// Navigation that records the keys handed to it.
class TWinControlNavigation : public TFakeNavigation {
 public:
  void HandleKey(Word AKey, LPARAM AKeyData) override { Handled.push_back({AKey, AKeyData}); }
  std::vector<std::pair<Word, LPARAM>> Handled;
};

class TWinControlTest : public TBarWindowTest {
 protected:
  void SetUp() override {
    TBarWindowTest::SetUp();
    Edit = static_cast<TdxBarEdit*>(Manager->AddItem(TdxBarEdit::StaticClass()));
    Edit->SetText(L"甲");
    Edit->OnKeyDown = TKeyEvent::Bind<&TWinControlRaiser::KeyDown>(&Raiser);
    Bar = AddToolbar({L"新建"});
    Bar->ItemLinks()->Add(Edit);
    Bar->ItemLinks()->Add(Manager->AddButton());
    PumpQueuedMessages();
    SetForegroundWindow(Form->Handle());
    SetActiveWindow(Form->Handle());
    ASSERT_TRUE(PumpMessagesUntil([this] { return GetActiveWindow() == Form->Handle(); }));
  }
  TdxBarEditControl* Control() const { return dynamic_cast<TdxBarEditControl*>(Bar->ItemLinks()->Items(1)->Control()); }
  void Focus() {
    TdxBarEditControl* control = Control();
    const TRect r = control->Parts().at(0);
    Click(control->Parent()->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)));
    ASSERT_TRUE(PumpMessagesUntil([control] { return control->Focused() && GetFocus() == control->Handle(); }));
  }
  void Keys(std::vector<INPUT> AInputs, const std::function<bool()>& ADone) {
    ASSERT_EQ(AInputs.size(), SendInput(static_cast<UINT>(AInputs.size()), AInputs.data(), sizeof(INPUT)));
    ASSERT_TRUE(PumpMessagesUntil(ADone));
    PumpQueuedMessages();
  }
  TdxBar* Bar = nullptr;
  TdxBarEdit* Edit = nullptr;
  TWinControlRaiser Raiser;
  TWinControlNavigation Navigation;
  TScopedHook<IdxBarNavigation*> NavigationSeam{dxBarNavigation(), &Navigation};
};

}  // namespace

TEST_F(TWinControlTest, AltReleasedAloneEndsEditingAndStartsMenuKeyHandlingAltWithAKeyDoesNot) {
  Focus();
  HWND wnd = Control()->Handle();
  // Alt used as the modifier of another key: eaten, editing goes on.
  Keys({WinControlTestKey(VK_MENU, false), WinControlTestKey('Q', false), WinControlTestKey('Q', true),
        WinControlTestKey(VK_MENU, true), WinControlTestKey(VK_F13, false), WinControlTestKey(VK_F13, true)},
       [&] { return GetAsyncKeyState(VK_MENU) >= 0 && Control()->KeyPressedInside() == 0; });
  EXPECT_TRUE(Control()->Focused());
  EXPECT_TRUE(IsWindowVisible(wnd));
  EXPECT_EQ(nullptr, Navigation.Selected);
  // Alt alone: the menus close and the manager's menu-key handling starts.
  Keys({WinControlTestKey(VK_MENU, false), WinControlTestKey(VK_MENU, true)},
       [&] { return !IsWindowVisible(wnd); });
  EXPECT_FALSE(Control()->Focused());
  EXPECT_EQ(Manager, Navigation.Selected);
}

TEST_F(TWinControlTest, ShiftF10IsEatenAndTabStoresTheTextAndMovesOn) {
  Focus();
  HWND wnd = Control()->Handle();
  Keys({WinControlTestKey(VK_SHIFT, false), WinControlTestKey(VK_F10, false), WinControlTestKey(VK_F10, true),
        WinControlTestKey(VK_SHIFT, true)},
       [&] { return !IsWindowVisible(wnd); });
  EXPECT_EQ(nullptr, Navigation.Selected);
  Focus();
  SetWindowTextW(Control()->Handle(), L"乙");
  Keys({WinControlTestKey(VK_TAB, false), WinControlTestKey(VK_TAB, true)}, [&] { return !Navigation.Handled.empty(); });
  EXPECT_EQ(L"乙", Edit->Text());
  ASSERT_EQ(1u, Navigation.Handled.size());
  EXPECT_EQ(VK_TAB, Navigation.Handled[0].first);
}

TEST_F(TWinControlTest, ARaisingKeyHandlerReachesTheApplicationAndEditingGoesOn) {
  TScopedHook<TExceptionEvent> handler(Application->OnException,
                                       TExceptionEvent::Bind<&TWinControlRaiser::HandleException>(&Raiser));
  Focus();
  Keys({WinControlTestKey('R', false), WinControlTestKey('R', true)}, [&] { return Raiser.Handled > 0; });
  EXPECT_EQ(1, Raiser.Raised);
  EXPECT_TRUE(Control()->Focused());
}

TEST_F(TWinControlTest, AWindowDestroyedFromOutsideIsForgottenAndMadeAgainOnTheNextFocus) {
  Edit->SetReadOnly(true);
  Focus();
  HWND wnd = Control()->Handle();
  DestroyWindow(wnd);
  EXPECT_EQ(nullptr, Control()->Handle());
  EXPECT_FALSE(Control()->Focused());
  Focus();
  EXPECT_TRUE(IsWindow(Control()->Handle()));
  EXPECT_TRUE(IsWindowVisible(Control()->Handle()));
  EXPECT_EQ(L"甲", Control()->Text());
  // The new window is as read-only as the item.
  EXPECT_NE(0, GetWindowLongPtrW(Control()->Handle(), GWL_STYLE) & ES_READONLY);
}

TEST_F(TWinControlTest, LimitsSetAfterTheWindowWasMadeHoldWhileEditing) {
  Edit->SetMaxLength(3);
  Edit->SetReadOnly(true);
  Focus();
  EXPECT_EQ(3, SendMessageW(Control()->Handle(), EM_GETLIMITTEXT, 0, 0));
  EXPECT_NE(0, GetWindowLongPtrW(Control()->Handle(), GWL_STYLE) & ES_READONLY);
}

TEST_F(TWinControlTest, EscWhoseKeyIsAlreadyUpStillGivesTheTextUp) {
  Manager->SetAlwaysSaveText(true);
  Focus();
  HWND wnd = Control()->Handle();
  SetWindowTextW(wnd, L"乙");
  // The key went up before its message came: nothing holds Esc down now.
  SendMessageW(wnd, WM_KEYDOWN, VK_ESCAPE, 1);
  PumpQueuedMessages();
  EXPECT_FALSE(Control()->Focused());
  EXPECT_EQ(L"甲", Edit->Text());
}

TEST_F(TWinControlTest, ALongTextIsStoredWhole) {
  Focus();
  const String text(300, L'料');
  SetWindowTextW(Control()->Handle(), text.c_str());
  Keys({WinControlTestKey(VK_RETURN, false), WinControlTestKey(VK_RETURN, true)}, [&] { return Edit->Text() != L"甲"; });
  EXPECT_EQ(text, Edit->Text());
}

TEST_F(TWinControlTest, ControlsRebuiltForAToolbarMoveLeaveNoWindowBoundToThem) {
  HWND wnd = Control()->Handle();
  ASSERT_TRUE(IsWindow(wnd));
  const int instances = ObjectInstanceCount();
  ControlOf(Bar)->SwitchMovingMode(true);
  // The old control's window went with it: no message can reach a procedure bound to a freed control.
  EXPECT_FALSE(IsWindow(wnd));
  EXPECT_EQ(instances - 1, ObjectInstanceCount());
  ControlOf(Bar)->SwitchMovingMode(false);
  PumpQueuedMessages();
  Focus();
  EXPECT_EQ(L"甲", Control()->Text());
}

namespace {

// Counts the messages of some kinds that windows are sent or get posted, by window.
struct TWinControlMessageSpy {
  explicit TWinControlMessageSpy(std::vector<UINT> AKinds) : Kinds(std::move(AKinds)) {
    Self() = this;
    CallHook = SetWindowsHookExW(WH_CALLWNDPROC, &CallProc, nullptr, GetCurrentThreadId());
    PostHook = SetWindowsHookExW(WH_GETMESSAGE, &PostProc, nullptr, GetCurrentThreadId());
  }
  ~TWinControlMessageSpy() {
    UnhookWindowsHookEx(CallHook);
    UnhookWindowsHookEx(PostHook);
    Self() = nullptr;
  }
  static TWinControlMessageSpy*& Self() {
    static TWinControlMessageSpy* self = nullptr;
    return self;
  }
  void Note(HWND AWnd, UINT AMessage) {
    for (UINT kind : Kinds)
      if (kind == AMessage) Seen.emplace_back(AWnd, AMessage);
  }
  int Count(HWND AWnd, UINT AMessage) const {
    return static_cast<int>(std::count(Seen.begin(), Seen.end(), std::make_pair(AWnd, AMessage)));
  }
  static LRESULT CALLBACK CallProc(int ACode, WPARAM AWParam, LPARAM ALParam) {
    if (ACode == HC_ACTION && Self()) {
      auto* msg = reinterpret_cast<CWPSTRUCT*>(ALParam);
      Self()->Note(msg->hwnd, msg->message);
    }
    return CallNextHookEx(nullptr, ACode, AWParam, ALParam);
  }
  static LRESULT CALLBACK PostProc(int ACode, WPARAM AWParam, LPARAM ALParam) {
    if (ACode == HC_ACTION && AWParam == PM_REMOVE && Self()) {
      auto* msg = reinterpret_cast<MSG*>(ALParam);
      Self()->Note(msg->hwnd, msg->message);
    }
    return CallNextHookEx(nullptr, ACode, AWParam, ALParam);
  }
  std::vector<UINT> Kinds;
  std::vector<std::pair<HWND, UINT>> Seen;
  HHOOK CallHook = nullptr;
  HHOOK PostHook = nullptr;
};

}  // namespace

// A right press inside the window is the bar's (its customize popup), not
// the window's own; a wheel turned over the control's caption, outside the
// window, is eaten there; one over the window goes on into it (and from the
// window on to its parent, the bar).
TEST_F(TWinControlTest, ARightPressInTheWindowReachesTheBarAndAWheelOverTheCaptionIsEaten) {
  Edit->SetShowCaption(true);
  Edit->SetCaption(L"订单号");
  PumpQueuedMessages();
  Focus();
  TdxBarEditControl* control = Control();
  HWND wnd = control->Handle();
  HWND barWnd = ControlOf(Bar)->WindowHandle();
  const TRect field = control->WindowRect();
  const TRect item = control->ItemBounds();
  ASSERT_GT(field.Left, item.Left + 2) << "a caption left of the field";
  TWinControlMessageSpy spy({WM_RBUTTONDOWN, WM_MOUSEWHEEL});
  SendMessageW(wnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(2, 2));
  EXPECT_EQ(1, spy.Count(barWnd, WM_RBUTTONDOWN));
  const struct {
    const char* what;
    TPoint client;  // in the bar
    int reachesBar;
  } wheels[] = {{"over the caption", TPoint(item.Left + 2, (item.Top + item.Bottom) / 2), 0},
                {"over the window", TPoint(field.Left + 2, (field.Top + field.Bottom) / 2), 1}};
  for (const auto& w : wheels) {
    spy.Seen.clear();
    const TPoint screen = ControlOf(Bar)->ClientToScreen(w.client);
    // Ctrl held: the window hands the wheel on to its parent instead of scrolling.
    SendMessageW(wnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WHEEL_DELTA),
                 MAKELPARAM(static_cast<WORD>(screen.X), static_cast<WORD>(screen.Y)));
    EXPECT_EQ(w.reachesBar, spy.Count(barWnd, WM_MOUSEWHEEL)) << w.what;
  }
}

// The press went into the window when it came on the control's caption; the
// release on the bar follows it there before the click.
TEST_F(TWinControlTest, AReleaseOnTheSelectedControlsCaptionIsPassedIntoItsWindow) {
  Edit->SetShowCaption(true);
  Edit->SetCaption(L"订单号");
  PumpQueuedMessages();
  Focus();
  TdxBarEditControl* control = Control();
  const TRect item = control->ItemBounds();
  const TPoint onCaption(item.Left + 2, (item.Top + item.Bottom) / 2);
  ASSERT_FALSE(control->WindowRect().Contains(onCaption));
  TWinControlMessageSpy spy({WM_LBUTTONUP});
  SendMessageW(ControlOf(Bar)->WindowHandle(), WM_LBUTTONUP, 0, MAKELPARAM(onCaption.X, onCaption.Y));
  EXPECT_EQ(1, spy.Count(control->Handle(), WM_LBUTTONUP));
}

// Editing moved by the mouse from one edit to the next goes straight there:
// the window focused before editing does not get the focus on the way.
TEST_F(TWinControlTest, EditingMovedToAnotherEditDoesNotHandTheFocusBackOnTheWay) {
  auto* second = static_cast<TdxBarEdit*>(Manager->AddItem(TdxBarEdit::StaticClass()));
  Bar->ItemLinks()->Add(second);
  HWND before = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 10, 200, 80, 20, Form->Handle(), nullptr,
                                nullptr, nullptr);
  ASSERT_NE(before, nullptr);
  ::SetFocus(before);
  PumpQueuedMessages();
  Focus();
  auto* other = dynamic_cast<TdxBarEditControl*>(Bar->ItemLinks()->Items(3)->Control());
  ASSERT_NE(other, nullptr);
  TWinControlMessageSpy spy({WM_SETFOCUS});
  const TRect r = other->Parts().at(0);
  Click(other->Parent()->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)));
  ASSERT_TRUE(PumpMessagesUntil([other] { return other->Focused() && GetFocus() == other->Handle(); }));
  EXPECT_EQ(0, spy.Count(before, WM_SETFOCUS));
  EXPECT_FALSE(Control()->Focused());
  DestroyWindow(before);
}
