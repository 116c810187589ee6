#include "tests/bars/controls/dxBarControlsTestSupport.h"

#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/model/dxBarPopupMenus.h"
#include "foundation/cxControlsTracking.h"
#include "tests/support/KeyInput.h"
#include "tests/support/RealMouse.h"

#include <memory>
#include <utility>

BEGIN_CLASS(TBarWindowForm, TForm, (ConstructWith<TBarWindowForm, TComponent>))
END_CLASS

void TBarWindowTest::SetUp() {
  // The pointer starts off the form: where the last test left it, a new bar's button
  // would be hot from its first paint.
  SetCursorPos(0, 0);
  Form = Make<TBarWindowForm>(nullptr);
  Form->SetBounds(40, 40, 640, 320);
  Manager = Make<TdxBarManager>(Form);
}

void TBarWindowTest::TearDown() {
  // A test that pressed the button without releasing it leaves it up for the next.
  if (GetAsyncKeyState(VK_LBUTTON) < 0) {
    INPUT up = RealMouseButtonInput(MOUSEEVENTF_LEFTUP);
    SendInput(1, &up, sizeof(INPUT));
  }
  if (GetCapture()) ReleaseCapture();
  TObject::Free(Form);
  PumpQueuedMessages();
}

TdxBar* TBarWindowTest::AddToolbar(std::initializer_list<const wchar_t*> ACaptions, TdxBarDockingStyle AStyle) {
  TdxBar* bar = Manager->AddToolBar();
  bar->SetDockingStyle(AStyle);
  for (const wchar_t* caption : ACaptions) {
    TdxBarButton* button = Manager->AddButton();
    button->SetCaption(caption);
    button->OnClick = TNotifyEvent::Bind<&TBarWindowForm::ButtonClick>(Form);
    bar->ItemLinks()->Add(button);
  }
  bar->SetVisible(true);
  if (!Form->Visible()) Form->Show();
  PumpQueuedMessages();
  return bar;
}

TdxBar* TBarWindowTest::AddRowToolbar(int ARow) {
  TdxBar* bar = Manager->AddToolBar();
  bar->SetDockingStyle(dsTop);
  bar->SetRow(ARow);
  TdxBarButton* button = Manager->AddButton();
  button->SetCaption(L"工艺设置" + std::to_wstring(ARow));
  bar->ItemLinks()->Add(button);
  return bar;
}

TdxBarControl* TBarWindowTest::ControlOf(TdxBar* ABar) const {
  return ABar->Control() ? dynamic_cast<TdxBarControl*>(ABar->Control()->BarControlObject()) : nullptr;
}

TdxDockControl* TBarWindowTest::Dock(TdxBarDockingStyle AStyle) const {
  return dynamic_cast<TdxDockControl*>(Manager->Bars()->DockControls(AStyle)->DockControlObject());
}

TdxBarButtonControl* TBarWindowTest::ButtonControl(TdxBar* ABar, int AIndex) const {
  return dynamic_cast<TdxBarButtonControl*>(ABar->ItemLinks()->Items(AIndex)->Control());
}

TdxBarButton* TBarWindowTest::AddEntry(TdxBarPopupMenu* AMenu, const wchar_t* ACaption) {
  TdxBarButton* button = Manager->AddButton();
  button->SetCaption(ACaption);
  AMenu->ItemLinks()->Add(button);
  return button;
}

TdxBarSubMenuControl* TBarWindowTest::WindowOf(TdxBarPopupMenu* AMenu) {
  IdxBarControl* window = AMenu->SubMenuControl();
  return window ? dynamic_cast<TdxBarSubMenuControl*>(window->BarControlObject()) : nullptr;
}

void TBarWindowTest::SettleActivation() {
  if (!Form->Visible()) Form->Show();
  const HWND form = Form->Handle();
  auto settled = [form] {
    const HWND focus = GetFocus();
    return GetForegroundWindow() == form && GetActiveWindow() == form && (focus == form || IsChild(form, focus));
  };
  auto ask = [&] {
    if (settled()) return true;
    if (GetForegroundWindow() != form) SetForegroundWindow(form);
    if (GetActiveWindow() != form) SetActiveWindow(form);
    if (const HWND focus = GetFocus(); focus != form && !IsChild(form, focus)) ::SetFocus(form);
    return settled();
  };
  // Settled once it held across two marker rounds in a row: what the window
  // system had queued for the thread by then has been handled. The count of
  // rounds is bounded: a front that keeps moving fails the test.
  int held = 0;
  for (int round = 0; round < 50 && held < 2; ++round) {
    ASSERT_TRUE(PumpMessagesUntil(ask)) << "the form never became the active window";
    TPostedAction marker([] {});
    ASSERT_TRUE(PumpMessagesUntil([&] { return marker.Ran(); }));
    held = settled() ? held + 1 : 0;
  }
  ASSERT_EQ(held, 2) << "the form's activation never settled";
}

TdxBarSubMenuControl* TBarWindowTest::ShowPopup(TdxBarPopupMenu* AMenu, int AX, int AY) {
  SettleActivation();
  if (::testing::Test::HasFatalFailure()) return nullptr;
  AMenu->PopupEx(AX, AY, 0, 0, false, nullptr, false);
  PumpQueuedMessages();
  return WindowOf(AMenu);
}

TPoint TBarWindowTest::ScreenCenter(TdxBar* ABar, int AIndex) const {
  const TRect r = ABar->ItemLinks()->Items(AIndex)->ItemRect();
  return ControlOf(ABar)->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
}

void TBarWindowTest::SendMouse(TPoint AScreen, std::initializer_list<DWORD> AButtons) {
  std::vector<INPUT> inputs{RealMouseMoveInput(AScreen)};
  for (DWORD button : AButtons) inputs.push_back(RealMouseButtonInput(button));
  // A handler the input runs may free the form: with no window of the thread
  // left active the marker key has nowhere to go, so the wait ends there.
  ASSERT_TRUE(SendRealMouse(std::move(inputs), [this] { return !Form; }));
  TickMouseTracking();
}

// A bar learns that the mouse left it from its tracking timer; its check runs
// here as the next tick would, so no test waits on the clock. (A click handler
// may have freed the form or its manager.)
void TBarWindowTest::TickMouseTracking() {
  if (Form && Manager)
    for (int i = 0; i < Manager->Bars()->Count(); ++i)
      if (TdxBarControl* bar = ControlOf(Manager->Bars()->Items(i)))
        if (TMouseTrackingTimer* tracker = cxMouseTrackingTimerOf(bar)) tracker->Tick(nullptr);
  PumpQueuedMessages();
}

void TBarWindowTest::RealMouseMoveTo(TPoint AScreen) {
  SetCursorPos(AScreen.X - 1, AScreen.Y);
  TKeyInputMarker marker;
  std::vector<INPUT> inputs(1);
  inputs[0].type = INPUT_MOUSE;
  inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE;
  inputs[0].mi.dx = 1;
  for (const INPUT& key : KeysThenMarker({}, false)) inputs.push_back(key);
  ASSERT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
  ASSERT_TRUE(PumpMessagesUntil([&marker] { return marker.Seen() >= 2; }));
  TickMouseTracking();
}

void TBarWindowTest::MouseMoveTo(TPoint AScreen) { SendMouse(AScreen, {}); }

void TBarWindowTest::MouseDown(TPoint AScreen) { SendMouse(AScreen, {MOUSEEVENTF_LEFTDOWN}); }

void TBarWindowTest::MouseUp(TPoint AScreen) { SendMouse(AScreen, {MOUSEEVENTF_LEFTUP}); }

// The press and the release in one go, as a quick click: a press that begins
// a loop of its own (a drag refused by the item) finds the release queued.
void TBarWindowTest::Click(TPoint AScreen) { SendMouse(AScreen, {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP}); }

void TBarWindowTest::Gesture(std::vector<TMouseStep> ASteps) {
  size_t taken = 0;
  std::vector<std::unique_ptr<TPostedAction>> following;
  auto send = [&ASteps](size_t AStep) {
    INPUT inputs[2] = {RealMouseMoveInput(ASteps[AStep].At), RealMouseButtonInput(ASteps[AStep].Button)};
    inputs[0].mi.time = inputs[1].mi.time = MouseInputStamp(false);
    const UINT count = ASteps[AStep].Button ? 2 : 1;
    SendInput(count, inputs, sizeof(INPUT));
  };
  auto messageOf = [](DWORD AButton) -> UINT {
    switch (AButton) {
      case MOUSEEVENTF_LEFTDOWN: return WM_LBUTTONDOWN;
      case MOUSEEVENTF_LEFTUP: return WM_LBUTTONUP;
      default: return WM_MOUSEMOVE;
    }
  };
  TMouseMessageWatch watch([&](UINT AMessage, TPoint AAt) {
    if (taken == ASteps.size()) return;
    const TMouseStep& step = ASteps[taken];
    const UINT expected = messageOf(step.Button);
    // A press may arrive as a double click's, and any of them as the
    // non-client message over a frame.
    UINT message = AMessage >= WM_NCMOUSEMOVE && AMessage <= WM_NCMBUTTONDBLCLK ? AMessage + WM_MOUSEMOVE - WM_NCMOUSEMOVE
                                                                                : AMessage;
    if (message == WM_LBUTTONDBLCLK) message = WM_LBUTTONDOWN;
    const bool matches = message == expected && (expected != WM_MOUSEMOVE || AAt == step.At);
    if (!matches) return;
    if (step.Taken) step.Taken();
    // The next step goes out once this one was handled: input sent while the
    // hook runs would merge into the move being taken.
    if (++taken < ASteps.size()) following.push_back(std::make_unique<TPostedAction>([&send, next = taken] { send(next); }));
  });
  // Should a step never be taken inside a loop the press began, the release
  // ends that loop.
  THangGuard guard([] {
    INPUT up = RealMouseButtonInput(MOUSEEVENTF_LEFTUP);
    SendInput(1, &up, sizeof(INPUT));
  });
  send(0);
  ASSERT_TRUE(PumpMessagesUntil([&] { return taken == ASteps.size() || !Form; }));
  PumpQueuedMessages();
  ASSERT_FALSE(guard.Fired());
  TickMouseTracking();
}

namespace {
TMouseMessageWatch*& CurrentMouseMessageWatch() {
  static TMouseMessageWatch* current = nullptr;
  return current;
}
}  // namespace

TMouseMessageWatch::TMouseMessageWatch(std::function<void(UINT, TPoint)> AOnMessage) : FOnMessage(std::move(AOnMessage)) {
  FPrevious = std::exchange(CurrentMouseMessageWatch(), this);
  FHook = SetWindowsHookExW(WH_MOUSE, &Proc, nullptr, GetCurrentThreadId());
}

TMouseMessageWatch::~TMouseMessageWatch() {
  UnhookWindowsHookEx(FHook);
  CurrentMouseMessageWatch() = FPrevious;
}

LRESULT CALLBACK TMouseMessageWatch::Proc(int ACode, WPARAM AWParam, LPARAM ALParam) {
  if (ACode == HC_ACTION)
    if (TMouseMessageWatch* watch = CurrentMouseMessageWatch()) {
      const POINT pt = reinterpret_cast<const MOUSEHOOKSTRUCT*>(ALParam)->pt;
      watch->FOnMessage(static_cast<UINT>(AWParam), TPoint(pt.x, pt.y));
    }
  return CallNextHookEx(nullptr, ACode, AWParam, ALParam);
}

void TBarWindowTest::DoubleClick(TPoint AScreen) {
  SendMouse(AScreen, {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
}

void TBarWindowTest::TypeKeys(const std::vector<std::pair<WORD, bool>>& AKeys) {
  if (!Form->Visible()) Form->Show();
  if (GetActiveWindow() != Form->Handle() || GetFocus() != Form->Handle()) {
    SetForegroundWindow(Form->Handle());
    SetActiveWindow(Form->Handle());
    ::SetFocus(Form->Handle());
    ASSERT_TRUE(PumpMessagesUntil([this] { return GetActiveWindow() == Form->Handle(); }));
  }
  ASSERT_TRUE(PressKeys(AKeys));
}

void TBarWindowTest::TypeKey(WORD AKey, bool ACtrl) {
  std::vector<std::pair<WORD, bool>> keys{{AKey, false}, {AKey, true}};
  if (ACtrl) {
    keys.insert(keys.begin(), {WORD(VK_CONTROL), false});
    keys.push_back({WORD(VK_CONTROL), true});
  }
  TypeKeys(keys);
}
