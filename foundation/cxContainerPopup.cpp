#include "foundation/cxContainerPopup.h"

#include "foundation/cxClasses.h"
#include "foundation/cxContainerInternal.h"
#include "foundation/cxControlsRoutines.h"
#include "foundation/cxControlsTimer.h"
#include "platform/core/Exceptions.h"
#include "platform/gui/Forms.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <vector>

namespace {

using cxcontainer::TCounterScope;
using cxcontainer::TFlagScope;

struct TPopupModuleState {
  int InitCount = 0;
  std::vector<TcxCustomPopupWindow*>* Popups = nullptr;
  HHOOK CallWndProcHook = nullptr;
  HHOOK GetMessageHook = nullptr;
  HHOOK MouseHook = nullptr;
  bool InPopupTransition = false;
  int FocusChangeCount = 0;
  // The hooks are there only while a popup is open or a popup's focus changes (the counter
  // above is up): with no popup they do nothing, and each hook installed costs every message
  // the thread sends or takes from its queue round trips to the window server.
  bool OnDemandHooks = true;
  // Popups that do not take the focus are topmost (nothing turns it off).
  bool TopMostNonCapturing = true;
  WNDPROC SwallowedWndProc = nullptr;
  HWND SwallowedWnd = nullptr;
};

TPopupModuleState& State() {
  static TPopupModuleState state;
  return state;
}

std::vector<TcxCustomPopupWindow*>& Popups() {
  static std::vector<TcxCustomPopupWindow*> empty;
  return State().Popups ? *State().Popups : empty;
}

bool IsComponentDestroying(TComponent* AComponent) {
  return AComponent && AComponent->ComponentState().Contains(csDestroying);
}

bool OwnerUsable(TcxCustomPopupWindow* APopup) {
  TWinControl* owner = APopup->OwnerControl();
  return owner && !IsComponentDestroying(owner) && owner->HandleAllocated();
}

HWND OwnerFormWindow(TcxCustomPopupWindow* APopup) {
  TCustomForm* form = APopup->OwnerControl() ? GetParentForm(APopup->OwnerControl()) : nullptr;
  return form && form->HandleAllocated() ? form->WindowHandle() : nullptr;
}

int IndexOfPopup(TcxCustomPopupWindow* APopup) {
  auto& list = Popups();
  auto it = std::find(list.begin(), list.end(), APopup);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

bool InstallHooks();
void RemoveHooks();
void UpdateHooks();

// The focus-change counter held up for a scope, with the hooks there meanwhile.
class TFocusChangeScope {
 public:
  TFocusChangeScope() {
    ++State().FocusChangeCount;
    UpdateHooks();
  }
  ~TFocusChangeScope() {
    --State().FocusChangeCount;
    UpdateHooks();
  }
  TFocusChangeScope(const TFocusChangeScope&) = delete;
  TFocusChangeScope& operator=(const TFocusChangeScope&) = delete;
};

// ---- message swallowing

LRESULT CALLBACK SwallowingWndProc(HWND AWnd, UINT, WPARAM, LPARAM) {
  TPopupModuleState& state = State();
  if (state.SwallowedWnd == AWnd && state.SwallowedWndProc) {
    SetWindowLongPtrW(AWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(state.SwallowedWndProc));
    state.SwallowedWndProc = nullptr;
    state.SwallowedWnd = nullptr;
  }
  return 1;
}

// The message now being sent to the window never reaches its procedure.
void SwallowMessage(HWND AWnd) {
  TPopupModuleState& state = State();
  if (!AWnd || state.SwallowedWnd) return;
  state.SwallowedWnd = AWnd;
  state.SwallowedWndProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(AWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SwallowingWndProc)));
}

// ---- call-window-procedure hook

// The popups from AIndex on are taken first and closed newest first: a
// closing's handlers may free or close others, and the list shifts under an
// index kept across them.
void ClosePopupsFrom(int AIndex) {
  const auto& list = Popups();
  // Linked, so that a popup freed meanwhile is known gone even when a new one
  // takes its place in memory.
  std::deque<TcxObjectLinkScope> closing;
  for (size_t i = AIndex; i < list.size(); ++i) closing.emplace_back(list[i]);
  for (auto it = closing.rbegin(); it != closing.rend(); ++it)
    if (it->Alive()) static_cast<TcxCustomPopupWindow*>(it->Get())->CloseUp();
}

void HandleSentMessage(const CWPSTRUCT& AMsg) {
  TPopupModuleState& state = State();
  if ((AMsg.message == CM_ACTIVATE || AMsg.message == CM_DEACTIVATE) && state.FocusChangeCount != 0) {
    SwallowMessage(AMsg.hwnd);
    return;
  }
  auto& list = Popups();
  if (list.empty()) return;
  switch (AMsg.message) {
    case WM_DESTROY:
      for (TcxCustomPopupWindow* popup : std::vector<TcxCustomPopupWindow*>(list)) {
        if (IsComponentDestroying(popup) || popup->WindowHandle() != AMsg.hwnd) continue;
        // The window goes while the popup shows itself (the owner's form freed
        // by a handler the showing ran, which takes the windows it owns): its
        // visibility cannot change until the showing returns, and the popup
        // closes then (see Popup).
        if (popup->FormState().Contains(fsShowing)) break;
        TcxObjectLinkScope link(popup);
        popup->Close();
        // The form's close only hides it; whatever its handlers decided, a
        // popup whose window goes cannot stay open: it is closed, with its
        // notifications, and may open again with a new window.
        if (link.Alive() && popup->IsVisible()) popup->CloseUp();
        if (link.Alive() && !popup->IsVisible() && !IsComponentDestroying(popup) && popup->TerminateOnDestroy() &&
            Application)
          Application->Terminate();
        break;
      }
      break;
    case WM_CLOSE:
      for (TcxCustomPopupWindow* popup : std::vector<TcxCustomPopupWindow*>(list)) {
        if (IsComponentDestroying(popup)) continue;
        if (popup->WindowHandle() == AMsg.hwnd) {
          TcxObjectLinkScope link(popup);
          if (popup->CloseQuery() && link.Alive()) popup->CloseUp();
          if (link.Alive() && !popup->IsVisible() && popup->CaptureFocus() && popup->OwnerControl() &&
              !IsComponentDestroying(popup->OwnerControl()) && popup->OwnerControl()->HandleAllocated())
            SendMessageW(cxFindTopLevelAncestorWindow(popup->OwnerControl()->WindowHandle()), WM_CLOSE, 0, 0);
          break;
        }
        if (popup->CaptureFocus() || !popup->OwnerControl() || IsComponentDestroying(popup->OwnerControl()))
          continue;
        HWND formWnd = OwnerFormWindow(popup);
        if (!formWnd || formWnd == AMsg.hwnd) popup->CloseUp();
        break;
      }
      break;
    case WM_SHOWWINDOW:
      if (AMsg.wParam) break;
      for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
        TcxCustomPopupWindow* popup = list[i];
        if (IsComponentDestroying(popup) || !OwnerUsable(popup)) continue;
        if (popup->OwnerControl()->WindowHandle() == AMsg.hwnd) {
          ClosePopupsFrom(i);
          break;
        }
      }
      break;
    case WM_ACTIVATEAPP: {
      if (AMsg.wParam) break;
      size_t i = 0;
      while (i < list.size()) {
        TcxCustomPopupWindow* popup = list[i];
        if (HWND formWnd = OwnerFormWindow(popup)) PostMessageW(formWnd, WM_NCACTIVATE, FALSE, 0);
        const bool activeForm = Screen && Screen->ActiveCustomForm() == popup;
        // The application loses the activation while the popup shows itself (its OnShow
        // hid or freed the owner's form): its visibility cannot change until the showing
        // returns, and the popup closes then if its owner is gone from sight (see Popup).
        if (popup->FormState().Contains(fsShowing)) {
          ++i;
          continue;
        }
        if ((!popup->CaptureFocus() || !activeForm) && popup->HandleAllocated() &&
            IsWindowEnabled(popup->WindowHandle())) {
          TWinControl* owner = popup->OwnerControl();
          TObjectWatch ownerGuard(owner);
          popup->CloseUp();
          if (ownerGuard.Alive())
            if (auto* container = dynamic_cast<TcxContainer*>(owner)) container->FocusChanged();
          i = 0;
          continue;
        }
        ++i;
      }
      break;
    }
    case WM_WINDOWPOSCHANGED: {
      size_t i = 0;
      while (i < list.size()) {
        TcxCustomPopupWindow* popup = list[i];
        if (!IsComponentDestroying(popup) && popup->HandleAllocated() && OwnerUsable(popup) &&
            popup->OwnerControl()->WindowHandle() == AMsg.hwnd && !cxIsControlShowing(popup->OwnerControl())) {
          popup->CloseUp();
          i = 0;
          continue;
        }
        ++i;
      }
      break;
    }
    case WM_NCACTIVATE:
      if (AMsg.wParam) break;
      if (state.InPopupTransition) {
        SwallowMessage(AMsg.hwnd);
        break;
      }
      for (TcxCustomPopupWindow* popup : list)
        if (!IsComponentDestroying(popup) && OwnerFormWindow(popup) == AMsg.hwnd) {
          SwallowMessage(AMsg.hwnd);
          break;
        }
      break;
  }
}

LRESULT CALLBACK CallWndProcHook(int ACode, WPARAM wParam, LPARAM lParam) {
  if (ACode == HC_ACTION) GuardCallback([&] { HandleSentMessage(*reinterpret_cast<const CWPSTRUCT*>(lParam)); });
  return CallNextHookEx(State().CallWndProcHook, ACode, wParam, lParam);
}

// ---- get-message hook

LRESULT CALLBACK GetMessageHook(int ACode, WPARAM wParam, LPARAM lParam) {
  if (ACode == HC_ACTION && wParam == PM_REMOVE)
    GuardCallback([&] {
      MSG& msg = *reinterpret_cast<MSG*>(lParam);
      auto& list = Popups();
      if (list.empty() || msg.message != WM_SYSKEYDOWN) return;
      TcxCustomPopupWindow* newest = list.back();
      if (!(newest->CaptureFocus() && newest->ModalMode()) && !newest->AcceptsSysKey(static_cast<Word>(msg.wParam)))
        msg.message = WM_NULL;
    });
  return CallNextHookEx(State().GetMessageHook, ACode, wParam, lParam);
}

// ---- mouse hook

bool IsClickMessage(WPARAM AMsg) {
  switch (AMsg) {
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN: case WM_NCLBUTTONDBLCLK: case WM_NCRBUTTONDOWN: case WM_NCRBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN: case WM_NCMBUTTONDBLCLK:
      return true;
  }
  return false;
}

LRESULT CALLBACK MouseHook(int ACode, WPARAM wParam, LPARAM lParam) {
  bool discard = false;
  if (ACode == HC_ACTION && !Popups().empty() && IsClickMessage(wParam))
    GuardCallback([&] {
      const MOUSEHOOKSTRUCT& mouse = *reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
      discard = !cxPopupClickDecision(mouse.hwnd, static_cast<UINT>(wParam), TPoint(mouse.pt.x, mouse.pt.y));
    });
  if (discard) return 1;
  return CallNextHookEx(State().MouseHook, ACode, wParam, lParam);
}

// All three or none: with one missing the next update would install over the others and
// assert, while popups open and close without the hooks (only no click elsewhere closes them).
// Answers whether they are there.
bool InstallHooks() {
  TPopupModuleState& state = State();
  Assert(!state.MouseHook, L"cxContainer: the popup hooks are installed already");
  if (cxInstallThreadHook(state.CallWndProcHook, WH_CALLWNDPROC, &CallWndProcHook) &&
      cxInstallThreadHook(state.GetMessageHook, WH_GETMESSAGE, &GetMessageHook) &&
      cxInstallThreadHook(state.MouseHook, WH_MOUSE, &MouseHook))
    return true;
  RemoveHooks();
  return false;
}

void RemoveHooks() {
  TPopupModuleState& state = State();
  cxRemoveThreadHook(state.MouseHook);
  cxRemoveThreadHook(state.GetMessageHook);
  cxRemoveThreadHook(state.CallWndProcHook);
}

// On demand: the hooks are installed while a popup is open or a popup's focus changes, and
// removed when neither holds any more (also from inside a hook procedure: the system lets the
// chain that runs go on past it).
void UpdateHooks() {
  TPopupModuleState& state = State();
  if (!state.OnDemandHooks || !state.Popups) return;
  const bool wanted = !state.Popups->empty() || state.FocusChangeCount > 0;
  const bool installed = state.MouseHook != nullptr;
  if (wanted && !installed)
    InstallHooks();
  else if (!wanted && installed)
    RemoveHooks();
}

}  // namespace

// ---------------------------------------------------------------------------
// The list of open popups
// ---------------------------------------------------------------------------

int cxVisiblePopupCount() { return static_cast<int>(Popups().size()); }

bool cxPopupHooksInstalled() { return State().MouseHook != nullptr; }

TcxCustomPopupWindow* cxVisiblePopup(int AIndex) { return Popups().at(static_cast<size_t>(AIndex)); }

void cxAddVisiblePopup(TcxCustomPopupWindow* APopup) {
  Assert(APopup && IndexOfPopup(APopup) < 0, L"cxContainer: the popup cannot be added to the open popups");
  Assert(State().Popups != nullptr, L"cxContainer: the module has not started");
  State().Popups->push_back(APopup);
  UpdateHooks();
}

void cxRemoveVisiblePopup(TcxCustomPopupWindow* APopup) {
  const int index = APopup ? IndexOfPopup(APopup) : -1;
  Assert(index >= 0, L"cxContainer: the popup is not among the open popups");
  State().Popups->erase(State().Popups->begin() + index);
  UpdateHooks();
}

bool cxPopupClickDecision(HWND AWnd, UINT AMsg, const TPoint& APoint) {
  TPopupModuleState& state = State();
  auto& list = Popups();
  bool result = true;
  size_t i = 0;
  while (i < list.size()) {
    TcxCustomPopupWindow* popup = list[i];
    const bool activeForm = Screen && Screen->ActiveCustomForm() == popup;
    if ((popup->CaptureFocus() && !activeForm) || cxIsControlWindow(popup, AWnd, true)) {
      ++i;
      continue;
    }
    TWinControl* owner = popup->OwnerControl();
    TCustomForm* ownerForm = owner ? GetParentForm(owner) : nullptr;
    auto* ownerPopup = dynamic_cast<TcxCustomPopupWindow*>(ownerForm);
    if (cxIsWindowOnControlForm(owner, AWnd) || (ownerPopup && !ownerPopup->IsVisible())) {
      const TShiftState shift = cxGetCurrentShiftState();
      bool ownerClick = false, asked = false;
      if (cxIsControlWindow(owner, AWnd, true) && (AMsg == WM_LBUTTONDOWN || AMsg == WM_LBUTTONDBLCLK) &&
          popup->OwnerScreenBounds().Contains(APoint)) {
        ownerClick = true;
        asked = true;
        if (popup->ConsumeClosingClick(AWnd, AMsg, APoint, shift)) popup->FJustClosed = true;
      }
      TObjectWatch ownerGuard(owner);
      {
        TcxObjectLinkScope link(popup);
        TFlagScope transition(state.InPopupTransition, true);
        popup->LockDeactivate(true);
        try {
          if (result && !asked) result = !popup->ConsumeClosingClick(AWnd, AMsg, APoint, shift);
          if (link.Alive()) popup->CloseUp();
        } catch (...) {
          if (link.Alive()) popup->LockDeactivate(false);
          throw;
        }
        if (link.Alive()) popup->LockDeactivate(false);
      }
      if (ownerClick && (!ownerGuard.Alive() || IsComponentDestroying(owner) || !owner->Visible())) result = false;
      i = 0;
      continue;
    }
    if (ownerForm && ownerForm->FormStyle() == fsMDIChild) {
      TForm* frame = Application ? Application->MainForm() : nullptr;
      const bool inFrame = frame && frame->HandleAllocated() &&
                           (AWnd == frame->ClientHandle() || AWnd == frame->WindowHandle() ||
                            IsChild(frame->WindowHandle(), AWnd));
      if (inFrame) {
        if (result) result = !popup->ConsumeClosingClick(AWnd, AMsg, APoint, cxGetCurrentShiftState());
        popup->CloseUp();
        i = 0;
        continue;
      }
    }
    ++i;
  }
  return result;
}

// ---------------------------------------------------------------------------
// Window ownership routines (they know the open popups)
// ---------------------------------------------------------------------------

bool cxIsWindowInsideControl(TWinControl* AControl, HWND AWnd) {
  if (!AControl || !AWnd) return false;
  HWND own = AControl->WindowHandle();
  if (own && AWnd == own) return false;
  if (own && IsChild(own, AWnd)) return true;
  for (int i = 0; i < AControl->ControlCount(); ++i) {
    auto* child = dynamic_cast<TWinControl*>(AControl->Controls(i));
    if (!child) continue;
    if (child->WindowHandle() == AWnd || cxIsWindowInsideControl(child, AWnd)) return true;
  }
  auto& list = Popups();
  if (auto* popup = dynamic_cast<TcxCustomPopupWindow*>(AControl))
    for (TcxCustomPopupWindow* other : list)
      if (other != popup && other->OwnerControl() && GetParentForm(other->OwnerControl()) == popup &&
          (other->WindowHandle() == AWnd || cxIsWindowInsideControl(other, AWnd)))
        return true;
  for (TcxCustomPopupWindow* other : list)
    if (other != AControl && other->OwnerControl() == AControl &&
        (other->WindowHandle() == AWnd || cxIsWindowInsideControl(other, AWnd)))
      return true;
  return false;
}

bool cxIsControlWindow(TWinControl* AControl, HWND AWnd, bool ADeep) {
  if (!AControl) return false;
  if (AWnd && AControl->WindowHandle() == AWnd) return true;
  return ADeep && cxIsWindowInsideControl(AControl, AWnd);
}

bool cxIsWindowOnControlForm(TWinControl* AControl, HWND AWnd) {
  if (!AControl) return false;
  TCustomForm* form = GetParentForm(AControl);
  if (!form) return false;
  if (cxIsControlWindow(form, AWnd, true)) return true;
  if (form->Parent() || !form->HandleAllocated()) return false;
  HWND top = form->WindowHandle();
  if (!(GetWindowLongW(top, GWL_STYLE) & WS_CHILD)) return false;
  while (GetWindowLongW(top, GWL_STYLE) & WS_CHILD) {
    HWND parent = GetParent(top);
    if (!parent) break;
    top = parent;
  }
  if (top == form->WindowHandle()) return false;
  return AWnd == top || IsChild(top, AWnd);
}

// ---------------------------------------------------------------------------
// TcxCustomPopupWindow
// ---------------------------------------------------------------------------

BEGIN_CLASS(TcxCustomPopupWindow, TcxPopupWindow, nullptr)
  b.Message<&TcxCustomPopupWindow::WMActivateApp>(WM_ACTIVATEAPP);
  b.Message<&TcxCustomPopupWindow::WMEraseBkgnd>(WM_ERASEBKGND);
  b.Message<&TcxCustomPopupWindow::CMMouseEnter>(CM_MOUSEENTER);
  b.Message<&TcxCustomPopupWindow::CMMouseLeave>(CM_MOUSELEAVE);
  b.Message<&TcxCustomPopupWindow::DXMClosePopupWindow>(DXM_CLOSEPOPUPWINDOW);
  b.Message<&TcxCustomPopupWindow::DXMShowPopupWindow>(DXM_SHOWPOPUPWINDOW);
  b.Message<&TcxCustomPopupWindow::DXMCloseHiddenPopup>(DXM_CLOSEHIDDENPOPUP);
  b.Message<&TcxCustomPopupWindow::CMModalResultSet>(CM_MODALRESULTSET);
  using P = TcxCustomPopupWindow;
  DefaultValue(b.Prop(L"CaptureFocus", &P::CaptureFocus, &P::SetCaptureFocus), true);
  DefaultValue(b.Prop(L"ModalMode", &P::ModalMode, &P::SetModalMode), true);
  b.Field(L"OnClosed", &P::OnClosed);
  b.Field(L"OnClosing", &P::OnClosing);
  b.Field(L"OnShowed", &P::OnShowed);
  b.Field(L"OnShowing", &P::OnShowing);
END_CLASS

TcxCustomPopupWindow::TcxCustomPopupWindow(TWinControl* AOwnerControl) : FOwnerControl(AOwnerControl) {
  SetFormStyle(fsNormal);
  SetVisible(false);
  SetKeyPreview(true);
  if (FOwnerControl) FOwnerControl->FreeNotification(this);
}

void TcxCustomPopupWindow::AfterConstruction() {
  TcxPopupWindow::AfterConstruction();
  FStyle = GetStyleClass().Create(this, csNormal, nullptr, false);
  FStyle->OnChanged = TNotifyEvent::Bind<&TcxCustomPopupWindow::AfterStyleChange>(this);
  FViewInfo = GetViewInfoClass().Create();
}

void TcxCustomPopupWindow::BeforeDestruction() {
  FFreeing = true;
  TcxPopupWindow::BeforeDestruction();
}

TcxCustomPopupWindow::~TcxCustomPopupWindow() {
  cxClearObjectLinks(this);
  SetPopupMode(pmNone);
  if (IndexOfPopup(this) >= 0) cxRemoveVisiblePopup(this);
  if (FOwnerControl) FOwnerControl->RemoveFreeNotification(this);
  FreeAndNil(FViewInfo);
  if (FStyle) FStyle->OnChanged = nullptr;
  FreeAndNil(FStyle);
}

void TcxCustomPopupWindow::Notification(TComponent* AComponent, TOperation Operation) {
  TcxPopupWindow::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FOwnerControl) {
    FOwnerControl = nullptr;
    // A popup drops from its control: without it, it closes (and its loop
    // ends) at the message posted here, after the free under way.
    if (IsVisible() && !FFreeing) ClosePopup();
  }
  if (AComponent == FFocusedControl) FFocusedControl = nullptr;
}

TcxContainerStyleClass TcxCustomPopupWindow::GetStyleClass() { return TcxContainerStyleClass::Of<TcxContainerStyle>(); }

TcxContainerViewInfoClass TcxCustomPopupWindow::GetViewInfoClass() {
  return TcxContainerViewInfoClass::Of<TcxContainerViewInfo>();
}

bool TcxCustomPopupWindow::IsVisible() const { return IndexOfPopup(const_cast<TcxCustomPopupWindow*>(this)) >= 0; }

bool TcxCustomPopupWindow::Focused() {
  return IsVisible() && FCaptureFocus && cxIsControlWindow(this, GetFocus(), true);
}

bool TcxCustomPopupWindow::HasCapture() { return HandleAllocated() && GetCapture() == WindowHandle(); }

bool TcxCustomPopupWindow::IsShortCut(TWMKey& Message) {
  if (TcxPopupWindow::IsShortCut(Message)) return true;
  TCustomForm* form = FOwnerControl ? GetParentForm(FOwnerControl) : nullptr;
  return form && form != this && form->IsShortCut(Message);
}

bool TcxCustomPopupWindow::JustClosed() {
  const bool result = FJustClosed;
  FJustClosed = false;
  return result;
}

bool TcxCustomPopupWindow::AcceptsSysKey(Word AKey) { return (AKey >= VK_PRIOR && AKey <= VK_DOWN) || AKey == VK_F4; }

void TcxCustomPopupWindow::NotifyClosed() { cxInvokeNotifyEvent(this, OnClosed); }
void TcxCustomPopupWindow::NotifyClosing() { cxInvokeNotifyEvent(this, OnClosing); }
void TcxCustomPopupWindow::NotifyShowed() { cxInvokeNotifyEvent(this, OnShowed); }
void TcxCustomPopupWindow::NotifyShowing() { cxInvokeNotifyEvent(this, OnShowing); }

void TcxCustomPopupWindow::SetCaptureFocus(bool AValue) {
  if (FCaptureFocus == AValue) return;
  FCaptureFocus = AValue;
  RecreateWindowReopening();
}

void TcxCustomPopupWindow::SetIsTopMost(bool AValue) {
  if (FIsTopMost == AValue) return;
  FIsTopMost = AValue;
  RecreateWindowReopening();
}

void TcxCustomPopupWindow::RecreateWindowReopening() {
  // Closing runs the close notifications and making the window anew its first messages:
  // either may free the popup.
  TcxObjectLinkScope link(this);
  const bool wasOpen = IsVisible();
  if (wasOpen) CloseUp();
  if (!link.Alive()) return;
  // Freed as its new window was made: the change ends there.
  if (HandleAllocated() && !RecreateWndSurvived()) return;
  if (link.Alive() && wasOpen) Popup(FFocusedControl);
}

TRect TcxCustomPopupWindow::GetOwnerScreenBounds() {
  if (FOwnerControl && FOwnerControl->HandleAllocated() && cxHasChildWindowStyle(FOwnerControl->WindowHandle()))
    return TcxPopupWindow::GetOwnerScreenBounds();
  return GetOwnerBounds();
}

void TcxCustomPopupWindow::CreateParams(TCreateParams& Params) {
  TcxPopupWindow::CreateParams(Params);
  if (FCaptureFocus) {
    TCustomForm* form = FOwnerControl ? GetParentForm(FOwnerControl) : nullptr;
    if (form) Params.WndParent = form->Handle();
    Params.Style = (Params.Style & ~WS_CHILD) | WS_POPUP;
    if (FIsTopMost && (!form || (GetWindowLongW(form->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST)))
      Params.ExStyle |= WS_EX_TOPMOST;
  } else {
    Params.Style = WS_CHILD;
    Params.ExStyle |= WS_EX_TOOLWINDOW;
    if (!Params.WndParent)
      if (TcxMessageWindow* window = cxGetMessageWindow()) Params.WndParent = window->Handle();
  }
  Params.Style |= WS_CLIPCHILDREN;
}

void TcxCustomPopupWindow::CreateWnd() {
  // While the window is made the popup counts as open, so that the hooks
  // leave the activation and caption messages of its creation alone.
  const bool listed = IsVisible();
  if (!listed && State().Popups) cxAddVisiblePopup(this);
  try {
    TcxPopupWindow::CreateWnd();
  } catch (...) {
    if (!listed && IsVisible()) cxRemoveVisiblePopup(this);
    throw;
  }
  if (!listed && IsVisible()) cxRemoveVisiblePopup(this);
  if (!FCaptureFocus) ::SetParent(WindowHandle(), nullptr);
}

void TcxCustomPopupWindow::CorrectBoundsWithDesktopWorkArea(TPoint& APosition) {
  if (!ShouldFitToWorkArea()) return;
  TRect workArea;
  cxWorkAreaFromPoint(APosition, workArea);
  // In 64 bits: a position far off the screen must not wrap the size it
  // takes away round to a huge one.
  long long width = Width(), height = Height();
  if (APosition.X < workArea.Left) {
    width -= static_cast<long long>(workArea.Left) - APosition.X;
    APosition.X = workArea.Left;
  }
  if (APosition.Y < workArea.Top) {
    height -= static_cast<long long>(workArea.Top) - APosition.Y;
    APosition.Y = workArea.Top;
  }
  height = std::min<long long>(height, static_cast<long long>(workArea.Bottom) - APosition.Y);
  width = std::min<long long>(width, static_cast<long long>(workArea.Right) - APosition.X);
  const int askedHeight = static_cast<int>(std::max<long long>(height, 0));
  // OnResize may free the popup.
  TObjectWatch alive(this);
  SetBounds(Left(), Top(), static_cast<int>(std::max<long long>(width, 0)), askedHeight);
  if (!alive) return;
  if (Height() != askedHeight && APosition.Y == workArea.Top) APosition.Y += askedHeight - Height();
}

void TcxCustomPopupWindow::Popup(TWinControl* AFocusedControl) {
  if (IsVisible() || !cxIsControlShowing(FOwnerControl)) return;
  TPopupModuleState& state = State();
  // Taking the owner's font, the content's size and a place in the work area
  // resize a window already made: OnResize may free the popup.
  TcxObjectLinkScope link(this);
  // The control to focus may be freed by what the opening runs as well (content made anew).
  TObjectWatch focusedAlive(AFocusedControl);
  InheritOwnerFont();
  if (!link.Alive()) return;
  CalculateSize();
  if (!link.Alive()) return;
  TPoint position;
  CalculatePosition(position);
  CorrectBoundsWithDesktopWorkArea(position);
  if (!link.Alive()) return;
  {
    TFlagScope transition(state.InPopupTransition, true);
    cxAddVisiblePopup(this);
    // The notification, the bounds (OnResize), showing the form (OnShow, and the focused
    // control's OnEnter as it activates) all run user code that may free the popup.
    NotifyShowing();
    if (!link.Alive()) return;
    SetBounds(position.X, position.Y, Width(), Height());
    if (!link.Alive()) return;
    bool windowLost = false;
    try {
      Show();
    } catch (const EAbort&) {
      if (!link.Alive()) return;   // freed as its window was made
      // The window went at once with the owner's form, freed by a handler its first
      // messages ran: the popup has nothing to stand by and closes (below).
      if (cxIsControlShowing(FOwnerControl)) throw;
      windowLost = true;
    }
    if (!link.Alive()) return;
    if (!windowLost) SetBounds(position.X, position.Y, Width(), Height());
  }
  if (!link.Alive()) return;
  // What the showing ran may have freed or hidden the owner: the popup has
  // nothing to stand by and closes, now that it may.
  if (!cxIsControlShowing(FOwnerControl)) {
    CloseUp();
    return;
  }
  // The focus target: a capturing popup takes the given control when it can,
  // else its first tab stop, else itself; a popup that does not capture the
  // focus gives it to the given control (to itself when none is given).
  TWinControl* target = focusedAlive ? AFocusedControl : nullptr;
  if (FCaptureFocus && !(target && target->CanFocus() && target->TabStop())) {
    target = FindNextControl(nullptr, true, true, false);
    if (!target) target = this;
  }
  FFocusedControl = target;
  // Remembered for the next opening: the popup hears when it is freed
  // (Notification forgets it then).
  if (target && target != this) target->FreeNotification(this);
  TWinControl* focus = target ? target : this;
  if (focus->CanFocus()) focus->SetFocus();
  if (!link.Alive()) return;
  TCustomForm* ownerForm = FOwnerControl ? GetParentForm(FOwnerControl) : nullptr;
  bool stayOnTopShown = false;
  if (Screen)
    for (int i = 0; i < Screen->CustomFormCount(); ++i)
      if (Screen->CustomForms(i)->FormStyle() == fsStayOnTop && Screen->CustomForms(i)->Visible())
        stayOnTopShown = true;
  const bool topMost = !ownerForm ||
                       (ownerForm->HandleAllocated() &&
                        (GetWindowLongW(ownerForm->WindowHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST)) ||
                       (!FCaptureFocus && (stayOnTopShown || state.TopMostNonCapturing));
  SetWindowPos(WindowHandle(), topMost ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0,
               SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  SetModalResult(mrNone);
  NotifyShowed();
  if (!link.Alive() || !FCaptureFocus || !FModalMode) return;
  FInModalLoop = true;
  try {
    RunModalLoop(link);
  } catch (...) {
    if (link.Alive()) FInModalLoop = false;
    throw;
  }
  if (link.Alive()) FInModalLoop = false;
}

void TcxCustomPopupWindow::RunModalLoop(TObjectWatch& link) {
  while (link.Alive() && Visible() && Application && !Application->Terminated()) {
    MSG msg;
    // Alt+Enter, Alt alone and Alt+Space would reach the owner form's
    // system menu behind the popup.
    while (PeekMessageW(&msg, nullptr, WM_SYSKEYDOWN, WM_SYSKEYDOWN, PM_NOREMOVE) &&
           (msg.wParam == VK_RETURN || msg.wParam == VK_MENU || msg.wParam == VK_SPACE))
      PeekMessageW(&msg, nullptr, WM_SYSKEYDOWN, WM_SYSKEYDOWN, PM_REMOVE);
    if (ModalResult() != mrNone) {
      if (CloseQuery()) {
        if (link.Alive()) CloseOnModalResult();
      } else if (link.Alive()) {
        SetModalResult(mrNone);
      }
      if (!link.Alive() || !Visible()) break;
    }
    Application->HandleMessage();
  }
}

void TcxCustomPopupWindow::CMModalResultSet(TMessage&) {
  // The popup's own loop reads the result itself; a message that comes after
  // the popup closed, or after a close query turned the result back, is late.
  if (FInModalLoop || FClosingOnModalResult || !IsVisible() || ModalResult() == mrNone) return;
  TcxObjectLinkScope link(this);
  bool canClose = false;
  FClosingOnModalResult = true;
  try {
    canClose = CloseQuery();
  } catch (...) {
    if (link.Alive()) FClosingOnModalResult = false;
    throw;
  }
  if (!link.Alive()) return;
  FClosingOnModalResult = false;
  if (!canClose)
    SetModalResult(mrNone);
  else if (IsVisible())
    CloseOnModalResult();
}

void TcxCustomPopupWindow::CloseUp() {
  if (!IsVisible()) return;
  TFocusChangeScope focusChange;
  TcxObjectLinkScope link(this);
  cxRemoveVisiblePopup(this);
  // Each step runs user code that may free the popup: the notifications, hiding the window
  // (the activation moving away: OnDeactivate, the content's OnExit) and the form's OnHide.
  NotifyClosing();
  if (!link.Alive()) return;
  if (HandleAllocated()) ShowWindow(WindowHandle(), SW_HIDE);
  if (!link.Alive()) return;
  Hide();
  if (!link.Alive()) return;
  NotifyClosed();
  if (!link.Alive()) return;
  if (HandleAllocated()) {
    HWND capture = GetCapture();
    if (capture && (capture == WindowHandle() || IsChild(WindowHandle(), capture))) ReleaseCapture();
  }
  if (!Popups().empty() || !FOwnerControl) return;
  TCustomForm* form = GetParentForm(FOwnerControl);
  if (form && form->HandleAllocated() && form->FormStyle() != fsMDIForm && !form->Active())
    SendMessageW(form->WindowHandle(), WM_NCACTIVATE, FALSE, 0);
}

void TcxCustomPopupWindow::ClosePopup() {
  if (HandleAllocated()) PostMessageW(WindowHandle(), DXM_CLOSEPOPUPWINDOW, 0, 0);
}

bool TcxCustomPopupWindow::SetFocusedControl(TWinControl* Control) {
  TFocusChangeScope focusChange;
  return TcxPopupWindow::SetFocusedControl(Control);
}

void TcxCustomPopupWindow::Deactivate() {
  TcxObjectLinkScope link(this);
  TForm::Deactivate();
  if (!link.Alive()) return;
  FDeactivation = false;
  if (FDeactivateLockCount != 0) return;
  // A window that went out of sight before it lost the activation is being
  // hidden or destroyed by whoever holds it: a destruction reaches the hooks'
  // rule for it (with TerminateOnDestroy) before this popup closes, later.
  const bool outOfSight = HandleAllocated() && !IsWindowVisible(WindowHandle());
  const auto close = [&](TcxCustomPopupWindow* APopup) {
    if (APopup == this && outOfSight)
      PostMessageW(WindowHandle(), DXM_CLOSEHIDDENPOPUP, 0, 0);
    else
      APopup->CloseUp();
  };
  auto& list = Popups();
  if (!list.empty()) {
    HWND active = GetActiveWindow();
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
      if (i >= static_cast<int>(list.size())) continue;
      TcxCustomPopupWindow* popup = list[i];
      if (popup->HandleAllocated() && popup->WindowHandle() == active) return;
      if (popup->HandleAllocated() && IsWindowEnabled(popup->WindowHandle()) && popup->FDeactivateLockCount == 0)
        close(popup);
      if (!link.Alive()) return;
    }
  }
  if (!Popups().empty() && IsVisible()) close(this);
}

void TcxCustomPopupWindow::DXMCloseHiddenPopup(TMessage&) {
  if (IsVisible() && !IsWindowVisible(WindowHandle())) CloseUp();
}

void TcxCustomPopupWindow::DoHide() {
  // Hidden as a form (Close, Hide) rather than through CloseUp: it closes
  // with its notifications, so that it leaves the open popups and can open again.
  TcxObjectLinkScope link(this);
  if (IsVisible() && !FFreeing) {
    CloseUp();
    if (!link.Alive()) return;
  }
  TcxPopupWindow::DoHide();   // OnHide
  if (!link.Alive() || !FCaptureFocus || !FOwnerControl || ComponentState().Contains(csDesigning)) return;
  TCustomForm* form = GetParentForm(FOwnerControl);
  if (form && form->HandleAllocated() && GetFocus() == form->WindowHandle() && FOwnerControl->CanFocus())
    FOwnerControl->SetFocus();
}

void TcxCustomPopupWindow::KeyDown(Word& Key, TShiftState Shift) {
  if (Key == VK_ESCAPE && IsVisible() && HasCapture()) {
    ReleaseCapture();
    Key = 0;
    return;
  }
  // A modal popup's loop holds the user until it closes: Esc cancels it, as
  // it does any modal window. (An editor's popup runs no loop; its editor
  // takes Esc.)
  if (Key == VK_ESCAPE && IsVisible() && FCaptureFocus && FModalMode) {
    SetModalResult(mrCancel);
    Key = 0;
    return;
  }
  TcxPopupWindow::KeyDown(Key, Shift);
}

void TcxCustomPopupWindow::Paint() { FViewInfo->Paint(cxCanvas()); }

void TcxCustomPopupWindow::WMActivateApp(TWMActivateApp&) {}

void TcxCustomPopupWindow::WMEraseBkgnd(TWMEraseBkgnd& Message) {
  if (ShouldEraseBackground())
    DispatchInherited(TcxCustomPopupWindow::StaticClass(), &Message);
  else
    Message.Result = 1;
}

// The inherited step fires OnMouseEnter / OnMouseLeave, whose handler may free
// the popup.
void TcxCustomPopupWindow::CMMouseEnter(TCMMouseEnterLeave& Message) {
  if (!CallUserCode({this}, [&] { DispatchInherited(TcxCustomPopupWindow::StaticClass(), &Message); })) return;
  MouseEntered(Message.Control ? Message.Control : this);
}

void TcxCustomPopupWindow::CMMouseLeave(TCMMouseEnterLeave& Message) {
  if (!CallUserCode({this}, [&] { DispatchInherited(TcxCustomPopupWindow::StaticClass(), &Message); })) return;
  MouseLeft(Message.Control ? Message.Control : this);
}

void TcxCustomPopupWindow::DXMClosePopupWindow(TMessage&) {
  TcxObjectLinkScope link(this);
  LockDeactivate(true);
  try {
    CloseUp();
  } catch (...) {
    if (link.Alive()) LockDeactivate(false);
    throw;
  }
  if (!link.Alive()) return;
  LockDeactivate(false);
  if (FOwnerControl && FOwnerControl->HandleAllocated()) SendMessageW(FOwnerControl->WindowHandle(), WM_SETFOCUS, 0, 0);
}

void TcxCustomPopupWindow::DXMShowPopupWindow(TMessage&) { Popup(FFocusedControl); }

// ---------------------------------------------------------------------------
// Module
// ---------------------------------------------------------------------------

void cxContainerInitialize() {
  TPopupModuleState& state = State();
  if (state.InitCount++ != 0) return;
  cxInitScrollBarInfoAccess();
  GroupDescendentsWith(TcxStyleController::StaticClass(), TControl::StaticClass());
  state.Popups = new std::vector<TcxCustomPopupWindow*>();
  if (!state.OnDemandHooks) InstallHooks();
}

void cxContainerFinalize() {
  TPopupModuleState& state = State();
  if (state.InitCount <= 0 || --state.InitCount != 0) return;
  RemoveHooks();
  delete state.Popups;
  state.Popups = nullptr;
}
