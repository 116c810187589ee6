// Shared by the bar model's tests: a form that reads stored definitions and
// counts its exit clicks, a links owner that accepts every item, and an item
// control that records what it is told.
#pragma once

#include "bars/model/dxBar.h"
#include "tests/platform/gui/StdCtrlsTestSupport.h"
#include "tests/support/ScopedHook.h"

#include "foundation/dxCore.h"
#include "platform/gui/Forms.h"

#include <functional>

#include <string>
#include <utility>
#include <vector>

class TBarTestForm : public TForm {
  DECLARE_CLASS(TBarTestForm, TForm)
  explicit TBarTestForm(TComponent* AOwner) : TForm(AOwner, 0) {}
  void btnExitClick(TObject*) { ++ExitClicks; }
  void BarEvent(TdxBarManager* AManager, TdxBar* ABar) {
    ++BarEvents;
    if (BarEventWork) BarEventWork(AManager, ABar);
  }
  void LinkEvent(TdxBarManager* AManager, TdxBarItemLink*) {
    ++LinkEvents;
    if (LinkEventWork) LinkEventWork(AManager);
  }
  int ExitClicks = 0;
  int BarEvents = 0;
  int LinkEvents = 0;
  // What the handlers a stored definition binds do besides counting.
  std::function<void(TdxBarManager*, TdxBar*)> BarEventWork;
  std::function<void(TdxBarManager*)> LinkEventWork;
};

// A form read from a stored definition in text form; the form is freed
// when the read fails.
inline TBarTestForm* ReadBarFormInto(TBarTestForm* AForm, const std::string& AText) {
  try {
    stdtest::ReadDefinition(AText.c_str(), AForm);
  } catch (...) {
    TObject::Free(AForm);
    throw;
  }
  return AForm;
}

inline TBarTestForm* ReadBarForm(const std::string& AText) {
  return ReadBarFormInto(Make<TBarTestForm>(nullptr), AText);
}

inline TdxBarManager* ManagerOf(TComponent* AForm) { return dxBarManagerFromObject(AForm); }

// The message of what the work raises, "<no error>" when it raises nothing.
inline String RaisedMessage(const std::function<void()>& AWork) {
  try {
    AWork();
  } catch (Exception& e) {
    return e.Message;
  }
  return L"<no error>";
}

// Holds a file open without sharing it, as another program may: nothing
// else can open it until the lock is released.
struct TFileLock {
  explicit TFileLock(const String& AFileName)
      : Handle(CreateFileW(AFileName.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~TFileLock() { Release(); }
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;
  bool Held() const { return Handle != INVALID_HANDLE_VALUE; }
  void Release() {
    if (Held()) CloseHandle(Handle);
    Handle = INVALID_HANDLE_VALUE;
  }
  HANDLE Handle;
};

// A window without window: shown, with a fixed client rectangle.
class TFakeBarControl : public TObject, public IdxBarControl {
  DECLARE_CLASS(TFakeBarControl, TObject)
  TFakeBarControl() = default;
  TObject* BarControlObject() override { return this; }
  bool IsDestroying() override { return false; }
  void SetItemLinks(TdxBarItemLinks* ALinks) override { Links = ALinks; }
  bool IsVertical() override { return false; }
  bool IsWindowVisible() override { return true; }
  TRect ClientRect() override { return Client; }
  void ScheduleRepaint() override {}
  void RepaintBar() override {}
  void RebuildItemControls() override {}
  void LinkDestroying(TdxBarItemLink*) override {}
  TdxBarItemControlBase* OpenedFromItemControl() override { return OpenedFrom; }
  bool IsActive() const override { return Active; }
  bool Active = false;
  TdxBarItemLinks* Links = nullptr;
  TRect Client{0, 0, 100, 20};
  // The item control that opened the window, as a sub item's opens its menu.
  TdxBarItemControlBase* OpenedFrom = nullptr;
};

// A bar window with a window of its own, shown, its client area its size;
// it records the mouse moves it hears.
class TWindowedBarControl : public TCustomControl, public IdxBarControl {
  DECLARE_CLASS(TWindowedBarControl, TCustomControl)
  explicit TWindowedBarControl(TComponent* AOwner) : TCustomControl(AOwner) {}
  TObject* BarControlObject() override { return this; }
  bool IsDestroying() override { return false; }
  void SetItemLinks(TdxBarItemLinks*) override {}
  bool IsVertical() override { return false; }
  bool IsWindowVisible() override { return true; }
  TRect ClientRect() override { return TRect(0, 0, Width(), Height()); }
  void ScheduleRepaint() override {}
  void RepaintBar() override {}
  void RebuildItemControls() override {}
  void LinkDestroying(TdxBarItemLink*) override {}
  void MouseMove(TShiftState AShift, int X, int Y) override {
    Moves.emplace_back(X, Y);
    TCustomControl::MouseMove(AShift, X, Y);
  }
  std::vector<TPoint> Moves;
};

// A dock with a fixed docking zone.
class TFakeDock : public TObject, public IdxBarDockControl {
  DECLARE_CLASS(TFakeDock, TObject)
  TFakeDock(TdxBarDockingStyle AStyle, const TRect& AZone) : Style(AStyle), Zone(AZone) {}
  TObject* DockControlObject() override { return this; }
  TdxBarDockingStyle DockingStyle() override { return Style; }
  int DockSize() override { return 0; }
  void SetDockSize(int) override {}
  bool CanDockBar(TdxBar*) override { return Accepts; }
  void UpdateDock() override {}
  bool CanReceiveFocus() override { return Enabled; }
  bool DockingZoneContains(const TPoint& P) override {
    return P.X >= Zone.Left && P.X < Zone.Right && P.Y >= Zone.Top && P.Y < Zone.Bottom;
  }
  TdxBarDockingStyle Style;
  TRect Zone;
  bool Accepts = true;
  bool Enabled = true;
};

// An item control without window; keyboard navigation stops on enabled items.
class TTestItemControl : public TdxBarItemControlBase {
  DECLARE_CLASS(TTestItemControl, TdxBarItemControlBase)
  explicit TTestItemControl(TdxBarItemLink* ALink) : TdxBarItemControlBase(ALink) {}
  bool IsSelectable() override { return Item() && Item()->Enabled(); }
  // The window layer's item control does a click; here a click only reaches the item.
  void ExecuteClick() override {
    if (TdxBarItem* item = Item()) item->DirectClick();
  }
  void CaptionChanged() override { Notices.push_back(L"caption"); }
  void ImageChanged() override { Notices.push_back(L"image"); }
  void EnabledStateChanged() override { Notices.push_back(L"enabled"); }
  void LinkVisibilityChanged() override { Notices.push_back(L"visibility"); }
  void WidthChanged() override { Notices.push_back(L"width"); }
  std::vector<String> Notices;
};

// Toolbars of the test get a window that takes no screen, and buttons an item
// control, for as long as the scope lasts.
struct TFakeToolbarWindows {
  TScopedHook<TdxBarToolbarControlFactory> Factory{
      dxBarToolbarControlFactory(),
      [](TdxBarManager*, TdxBar*) -> IdxBarControl* { return Make<TFakeBarControl>(); }};
  TFakeToolbarWindows() { dxBarAddItemClassToRegistry(TdxBarButton::StaticClass(), TTestItemControl::StaticClass()); }
  ~TFakeToolbarWindows() { dxBarRemoveItemClassFromRegistry(TdxBarButton::StaticClass()); }
  TFakeToolbarWindows(const TFakeToolbarWindows&) = delete;
  TFakeToolbarWindows& operator=(const TFakeToolbarWindows&) = delete;
};

// A manager handler that, at its first call, frees the form, the manager or
// the toolbar or link it is told of: for the steps that must end where user
// code freed what they use.
struct TFirstCallFreer : TObject {
  enum TWhat { kForm, kManager, kTold };
  TComponent* Form = nullptr;
  TdxBarManager* Manager = nullptr;
  TWhat What = kForm;
  int Calls = 0;
  void Bar(TdxBarManager*, TdxBar* ABar) { FreeAtFirstCall(ABar); }
  void Link(TdxBarManager*, TdxBarItemLink* ALink) { FreeAtFirstCall(ALink); }
  void FreeAtFirstCall(TObject* ATold) {
    if (Calls++) return;
    if (What == kForm)
      TObject::Free(std::exchange(Form, nullptr));
    else
      TObject::Free(What == kManager ? Manager : ATold);
  }
};

// Owns a link collection the way a menu does: every item may be placed; its
// window is a fake one.
class TMenuLinksOwner : public IdxBarLinksOwner {
 public:
  explicit TMenuLinksOwner(TdxBarManager* AManager) : Links(Make<TdxBarSubMenuControlItemLinks>(AManager, this)) {}
  ~TMenuLinksOwner() { TObject::Free(Links); }
  TdxBarItemLinks* GetItemLinks() override { return Links; }
  IdxBarControl* CreateBarControl() override { return Make<TFakeBarControl>(); }
  bool CanContainItem(TdxBarItem* AItem, String& AErrorText) override { return AItem->CanBePlacedOn(1, nullptr, AErrorText); }
  TComponent* GetInstance() override { return nullptr; }
  TdxBarItemLinks* Links;
};

// Names of a list of links' items ("-" for a link without item).
template <class F>
std::vector<String> LinkNames(int ACount, F&& ALinkAt) {
  std::vector<String> names;
  for (int i = 0; i < ACount; ++i) {
    TdxBarItem* item = ALinkAt(i)->Item();
    names.push_back(item ? item->Name() : String(L"-"));
  }
  return names;
}
