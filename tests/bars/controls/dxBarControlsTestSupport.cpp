#include "tests/bars/controls/dxBarControlsTestSupport.h"

#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/model/dxBarPopupMenus.h"
#include "foundation/cxControlsTracking.h"
#include "tests/support/KeyInput.h"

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

TdxBarSubMenuControl* TBarWindowTest::ShowPopup(TdxBarPopupMenu* AMenu, int AX, int AY) {
  AMenu->PopupEx(AX, AY, 0, 0, false, nullptr, false);
  PumpQueuedMessages();
  return WindowOf(AMenu);
}

TPoint TBarWindowTest::ScreenCenter(TdxBar* ABar, int AIndex) const {
  const TRect r = ABar->ItemLinks()->Items(AIndex)->ItemRect();
  return ControlOf(ABar)->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
}

void TBarWindowTest::SendMouse(UINT AMessage, TPoint AScreen, WPARAM AKeys) {
  SetCursorPos(AScreen.X, AScreen.Y);
  HWND wnd = WindowFromPoint(POINT{AScreen.X, AScreen.Y});
  if (GetCapture()) wnd = GetCapture();
  ASSERT_NE(wnd, nullptr);
  POINT client{AScreen.X, AScreen.Y};
  ScreenToClient(wnd, &client);
  PostMessageW(wnd, AMessage, AKeys, MAKELPARAM(client.x, client.y));
  PumpQueuedMessages();
  TickMouseTracking();
}

// A bar learns that the mouse left it from its tracking timer; its check runs
// here as the next tick would, so no test waits on the clock. (A click handler
// may have freed the form and its manager.)
void TBarWindowTest::TickMouseTracking() {
  if (Form)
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

void TBarWindowTest::MouseMoveTo(TPoint AScreen) { SendMouse(WM_MOUSEMOVE, AScreen, 0); }

void TBarWindowTest::MouseDown(TPoint AScreen, bool ADouble) {
  SendMouse(ADouble ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, AScreen, MK_LBUTTON);
}

void TBarWindowTest::MouseUp(TPoint AScreen) { SendMouse(WM_LBUTTONUP, AScreen, 0); }

void TBarWindowTest::Click(TPoint AScreen) {
  MouseMoveTo(AScreen);
  MouseDown(AScreen);
  MouseUp(AScreen);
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
