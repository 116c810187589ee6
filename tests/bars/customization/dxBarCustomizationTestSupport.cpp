#include "tests/bars/customization/dxBarCustomizationTestSupport.h"

#include "bars/controls/dxBarDockControl.h"
#include "bars/model/dxBarSelection.h"
#include "platform/gui/StdCtrls.h"

BEGIN_CLASS(TCustomizedForm, TForm, (ConstructWith<TCustomizedForm, TComponent>))
END_CLASS

void TCustomizationFormTest::SetUp() {
  SetCursorPos(0, 0);
  Form = Make<TCustomizedForm>(nullptr);
  Form->SetBounds(40, 40, 560, 300);
  Manager = Make<TdxBarManager>(Form);
  Manager->Categories()->Add(L"File");
  Toolbar = Manager->AddToolBar();
  Toolbar->SetCaption(L"Standard");
  Toolbar->SetDockingStyle(dsTop);
  for (const wchar_t* caption : {L"Open", L"Save"}) {
    TdxBarButton* button = Manager->AddButton();
    button->SetCaption(caption);
    Toolbar->ItemLinks()->Add(button);
  }
  Toolbar->SetVisible(true);
  Form->Show();
  PumpQueuedMessages();
}

void TCustomizationFormTest::TearDown() {
  if (GetCapture()) ReleaseCapture();
  if (Manager && Manager->IsRunTimeCustomizing()) Manager->Customizing(false);
  TObject::Free(Form);
  PumpQueuedMessages();
}

void TCustomizationFormTest::SendMouse(UINT AMessage, TPoint AScreen, WPARAM AKeys) {
  SetCursorPos(AScreen.X, AScreen.Y);
  HWND wnd = GetCapture() ? GetCapture() : WindowFromPoint(POINT{AScreen.X, AScreen.Y});
  ASSERT_NE(wnd, nullptr);
  POINT client{AScreen.X, AScreen.Y};
  ScreenToClient(wnd, &client);
  PostMessageW(wnd, AMessage, AKeys, MAKELPARAM(client.x, client.y));
  PumpQueuedMessages();
}

void TCustomizationFormTest::ClickAt(TPoint AScreen) {
  SetCursorPos(AScreen.X, AScreen.Y);
  HWND wnd = WindowFromPoint(POINT{AScreen.X, AScreen.Y});
  ASSERT_NE(wnd, nullptr);
  POINT client{AScreen.X, AScreen.Y};
  ScreenToClient(wnd, &client);
  PostMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.x, client.y));
  PostMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
  PumpQueuedMessages();
}

void TCustomizationFormTest::DoubleClickTopDock() {
  auto* control = dynamic_cast<TdxDockControl*>(Manager->Bars()->DockControls(dsTop)->DockControlObject());
  ASSERT_NE(control, nullptr);
  HWND dock = control->Handle();
  RECT r{};
  GetWindowRect(dock, &r);
  // Right of the toolbar, inside the dock.
  const TPoint p(r.right - 10, (r.top + r.bottom) / 2);
  SendMouse(WM_LBUTTONDOWN, p, MK_LBUTTON);
  SendMouse(WM_LBUTTONUP, p, 0);
  SendMouse(WM_LBUTTONDBLCLK, p, MK_LBUTTON);
  SendMouse(WM_LBUTTONUP, p, 0);
}

void TCustomizationFormTest::ClickControl(TControl* AControl) {
  const TPoint p = AControl->ClientToScreen(TPoint(AControl->Width() / 2, AControl->Height() / 2));
  SendMouse(WM_LBUTTONDOWN, p, MK_LBUTTON);
  SendMouse(WM_LBUTTONUP, p, 0);
}

void TypeInto(TEdit* AEdit, const wchar_t* AText) {
  AEdit->SetText(String());
  for (const wchar_t* c = AText; *c; ++c) PostMessageW(AEdit->Handle(), WM_CHAR, *c, 1);
}

void ClickButton(TButton* AButton) {
  const LPARAM at = MAKELPARAM(AButton->Width() / 2, AButton->Height() / 2);
  PostMessageW(AButton->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(AButton->Handle(), WM_LBUTTONUP, 0, at);
}
