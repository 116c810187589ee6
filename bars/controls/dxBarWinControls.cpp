/*
 * Hosts a native window inside a bar item and keeps its messages, text and focus in step with the
 * item and the bar. Once HookWindowProc has subclassed the window, messages run through
 * InstanceWndProc and FilterWindowMessage to the key, mouse and focus handlers, and what these
 * leave over goes through DefaultHandler to the window's former procedure. Pressing, deactivation
 * and unhooking meet in SetFocused, which starts or ends the editing and may hand the focus back.
 * Item events and focus changes can run user code that frees the control, so many steps take a
 * life watch first and test it before touching members again.
 */
#include "bars/controls/dxBarWinControls.h"

#include "bars/controls/dxBarControls.h"
#include "bars/controls/dxBarPainter.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/model/dxBarHooks.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarSelection.h"
#include "foundation/cxClasses.h"
#include "foundation/cxControlsRoutines.h"
#include "foundation/cxGraphicsCanvas.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Messaging.h"
#include "platform/gui/ShiftState.h"

#include <string>

namespace {

// The buttons, the wheels and the X buttons: every mouse message but a move.
bool WinControlIsMouseButtonMessage(UINT AMessage) { return AMessage >= WM_LBUTTONDOWN && AMessage <= WM_MOUSEHWHEEL; }

bool WinControlIsWheelMessage(UINT AMessage) { return AMessage == WM_MOUSEWHEEL || AMessage == WM_MOUSEHWHEEL; }

// The casts to short keep the sign: a point left of the window arrives as 0xFFFB and must read as
// -5, not 65531.
TPoint WinControlMessagePoint(const TMessage& AMessage) {
  return TPoint(static_cast<short>(LOWORD(AMessage.LParam)), static_cast<short>(HIWORD(AMessage.LParam)));
}

LPARAM WinControlPointParam(TPoint APoint) {
  return MAKELPARAM(static_cast<WORD>(static_cast<short>(APoint.X)), static_cast<WORD>(static_cast<short>(APoint.Y)));
}

// The key flags of a mouse message for the keyboard state now.
WPARAM WinControlKeyFlags() {
  // The left button is set without asking the keyboard, because these flags go with a left press
  // that ForwardMousePress makes up itself.
  WPARAM flags = MK_LBUTTON;
  if (GetKeyState(VK_SHIFT) < 0) flags |= MK_SHIFT;
  if (GetKeyState(VK_CONTROL) < 0) flags |= MK_CONTROL;
  return flags;
}

}  // namespace

IMPLEMENT_CLASS(TdxBarWinControl, TdxBarItemControl, nullptr)

TdxBarWinControl::~TdxBarWinControl() {
  // A descendant that did not undo its subclassing leaves no procedure bound to a dead object.
  if (FDefWndProc) {
    if (FHookedWindow && IsWindow(FHookedWindow))
      SetWindowLongPtrW(FHookedWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FPrevDefWndProc));
    // The instance is freed only after the window has its former procedure back, or the next
    // message would call freed memory. IsWindow comes first because the window may have been
    // destroyed before the control.
    FreeObjectInstance(FDefWndProc);
    FDefWndProc = nullptr;
  }
}

// Both the bar's window and the inner window must be enabled. A control without an inner window
// depends on the bar's window alone.
bool TdxBarWinControl::CanTakeFocus() {
  if (!FParent || !FParent->HandleAllocated() || !IsWindowEnabled(FParent->WindowHandle())) return false;
  return !HasInnerWindow() || IsWindowEnabled(Handle());
}

// Without an inner window or a bar window the point comes back unchanged.
TPoint TdxBarWinControl::WindowToParentPoint(TPoint APoint) {
  POINT p{APoint.X, APoint.Y};
  if (FParent && FParent->HandleAllocated() && HasInnerWindow()) MapWindowPoints(Handle(), FParent->WindowHandle(), &p, 1);
  return TPoint(p.x, p.y);
}

TPoint TdxBarWinControl::ParentToWindowPoint(TPoint APoint) {
  POINT p{APoint.X, APoint.Y};
  if (FParent && FParent->HandleAllocated() && HasInnerWindow()) MapWindowPoints(FParent->WindowHandle(), Handle(), &p, 1);
  return TPoint(p.x, p.y);
}

// A disabled control, or an item with EmptyWindow set, answers an empty rectangle, while
// FWindowRect keeps the last one assigned. Hit tests against this result then treat every point as
// outside the window.
TRect TdxBarWinControl::WindowRect() {
  TdxBarWindowItem* item = WindowItem();
  return Enabled() && !(item && item->EmptyWindow()) ? FWindowRect : TRect();
}

// The rectangle is kept even when no window can be moved now. A visible window is compared in the
// bar's client coordinates and moved only on a difference, so a repeated layout with equal bounds
// causes no move and no AdjustTextRect.
void TdxBarWinControl::SetWindowRect(const TRect& AValue) {
  FWindowRect = AValue;
  HWND wnd = Handle();
  if (!wnd || !IsWindowVisible(wnd) || !FParent || !FParent->HandleAllocated()) return;
  RECT screen{};
  GetWindowRect(wnd, &screen);
  TRect current(screen.left, screen.top, screen.right, screen.bottom);
  cxMapRectBetweenWindows(nullptr, FParent->WindowHandle(), current);
  const TRect wanted = WindowRect();
  if (current == wanted) return;
  SetWindowPos(wnd, nullptr, wanted.Left, wanted.Top, wanted.Width(), wanted.Height(), SWP_NOACTIVATE | SWP_NOZORDER);
  AdjustTextRect();
}

// ---------------------------------------------------------------------------
// Subclassing
// ---------------------------------------------------------------------------

void TdxBarWinControl::HookWindowProc() {
  HWND wnd = Handle();
  // A set FDefWndProc means the window is already subclassed. Hooking again would store our own
  // instance as the previous procedure, and DefaultHandler would then call itself without end.
  if (!wnd || FDefWndProc) return;
  FDefWndProc = MakeObjectInstance(TWndMethod::Bind<&TdxBarWinControl::InstanceWndProc>(this));
  FHookedWindow = wnd;
  FPrevDefWndProc =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FDefWndProc)));
}

// Editing ends first, while the window still has this procedure. Then the former procedure goes
// back, and only after that is the instance freed. Clearing both fields leaves the destructor
// nothing to undo and lets HookWindowProc run again.
void TdxBarWinControl::UnhookWindowProc(bool) {
  HWND wnd = Handle();
  if (!wnd) return;
  SetFocused(false);
  if (!FDefWndProc) return;
  if (IsWindow(wnd)) SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FPrevDefWndProc));
  FreeObjectInstance(FDefWndProc);
  FDefWndProc = nullptr;
  FHookedWindow = nullptr;
}

void TdxBarWinControl::LeaveFocusAsItGoes(const std::function<void()>& ALeave) {
  TdxBarItemLink* link = ItemLink();
  TdxBarItemLinks* links = link ? link->Owner() : nullptr;
  TdxBarManager* manager = BarManager();
  // Any of these may be null: a control without a link has no item or links, and one without a
  // manager has no manager's owner.
  TObject* const kept[] = {link,    link ? link->Item() : nullptr, links, links ? links->Owner() : nullptr,
                           FParent, manager,                       manager ? manager->Owner() : nullptr};
  CallUserCodeWhileFreeing(kept, ALeave);
}

void TdxBarWinControl::InstanceWndProc(TMessage& AMessage) {
  // What the handlers raise reaches the application's handler, not the window system.
  try {
    FilterWindowMessage(AMessage);
  } catch (...) {
    HandleCallbackException();
  }
}

// AMessage must point to a TMessage. The inherited handler runs first, then the window's former
// procedure, whose answer replaces Result. Before hooking there is no former procedure and the
// inherited result stands.
void TdxBarWinControl::DefaultHandler(void* AMessage) {
  TdxBarItemControl::DefaultHandler(AMessage);
  HWND wnd = Handle();
  if (!wnd || !FPrevDefWndProc) return;
  TMessage& message = *static_cast<TMessage*>(AMessage);
  message.Result = CallWindowProcW(FPrevDefWndProc, wnd, message.Msg, message.WParam, message.LParam);
}

// ---------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------

String TdxBarWinControl::Text() {
  HWND wnd = Handle();
  if (!wnd) return String();
  // The whole text: a fixed buffer would cut long texts short when they are stored.
  const LRESULT length = SendMessageW(wnd, WM_GETTEXTLENGTH, 0, 0);
  // WM_GETTEXT counts the closing null in its size: for "abc" the length is 3, the buffer holds 4
  // and 3 characters are copied. The string is built from the copied count, since the reported
  // length may be larger than the text.
  std::wstring buffer(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
  const LRESULT copied = SendMessageW(wnd, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
  return String(buffer.data(), static_cast<size_t>(copied > 0 ? copied : 0));
}

// With EmptyWindow set, WindowRect is empty and the window does not show the new text, so the
// control is repainted instead.
void TdxBarWinControl::SetText(const String& AValue) {
  if (HWND wnd = Handle()) SetWindowTextW(wnd, AValue.c_str());
  if (TdxBarWindowItem* item = WindowItem(); item && item->EmptyWindow()) Repaint();
}

void TdxBarWinControl::LoadTextFromItem() {
  if (TdxBarWindowItem* item = WindowItem()) SetText(item->Text());
}

// The item's setter may run user code; callers that go on afterwards check that the control is
// still alive.
void TdxBarWinControl::StoreTextToItem() {
  if (TdxBarWindowItem* item = WindowItem()) item->SetText(Text());
}

void TdxBarWinControl::RefreshWindowLook() { FOnGlass = FParent && FParent->IsOnGlass(); }

// ---------------------------------------------------------------------------
// Focus
// ---------------------------------------------------------------------------

void TdxBarWinControl::SetFocused(bool AValue) {
  if (AValue == FFocused) return;
  // The flag changes before anything else runs. Activation, deactivation and focus changes can
  // lead back here, and a nested call with the same value then ends at the test above.
  FFocused = AValue;
  TdxBarManager* manager = BarManager();
  if (AValue) {
    // The window to return to is read before activation can move the focus. While the lock count
    // is above zero, the one recorded earlier stays.
    if (manager && manager->ChangingFocusedItemControlLockCount() <= 0) manager->SetPrevFocusedControl(GetFocus());
    TcxObjectLinkScope self(this);
    if (!IsActive()) BecomeActive(true, true);
    if (!self.Alive()) return;
    if (FParent) FParent->NotifyItemControlFocused(this);
    if (self.Alive()) RefreshWindowLook();
    return;
  }
  // Esc held without Ctrl or Alt means the text is given up; so does Esc typed
  // into the window, which may have been released before its message came.
  const bool escape = FCancelling || (GetAsyncKeyState(VK_ESCAPE) < 0 && GetAsyncKeyState(VK_CONTROL) >= 0 &&
                                      GetAsyncKeyState(VK_MENU) >= 0);
  TcxObjectLinkScope self(this);
  // The argument is true only if the manager always saves text and the editing was not given up.
  // With AlwaysSaveText on, leaving by a click passes true and leaving by Esc passes false.
  DeactivateWindow(manager && manager->AlwaysSaveText() && !escape);
  if (!self.Alive() || !manager) return;
  // In these states the focus stays where it is. FilterKillFocus takes the lock when another
  // window is receiving the focus, so that window is not robbed of it.
  if (manager->ChangingFocusedItemControlLockCount() > 0 || manager->InternalState().Contains(bisToolbarsVisibleChanging) ||
      manager->IsDestroying())
    return;
  ReturnFocusAfterEditing();
}

// Needs a manager; SetFocused has tested for one before the call.
void TdxBarWinControl::ReturnFocusAfterEditing() {
  TdxBarManager* manager = BarManager();
  HWND previous = manager->PrevFocusedControl();
  IdxBarDesignController* designer = dxBarDesignControllerSlot();
  TCustomForm* customizing = designer ? designer->CustomizationForm() : nullptr;
  // True when the remembered window is the customization form itself or lies anywhere inside it.
  const bool toCustomizing = customizing && previous && customizing->HandleAllocated() &&
                             (previous == customizing->WindowHandle() || IsChild(customizing->WindowHandle(), previous));
  // The customize popup stays above the form while the focus goes back to it.
  if (toCustomizing) designer->SetCustomizePopupTopMosts(true);
  TWinControl* owner = manager->OwnerControl();
  TCustomForm* form = owner ? GetParentForm(owner) : nullptr;
  // The window given the focus back runs its handlers at once (a control's focus-change
  // handler), which may free this manager, with the form.
  TObjectWatch managerAlive(manager);
  // The choices go in order: the remembered window if it still exists and is visible, then the
  // owner's form if visible, then the window after a hidden form in the Z order. If none fits, the
  // focus is left alone.
  if (previous && IsWindow(previous) && IsWindowVisible(previous))
    SetFocus(previous);
  else if (form && form->HandleAllocated() && IsWindowVisible(form->WindowHandle()))
    SetFocus(form->WindowHandle());
  else if (form && form->HandleAllocated())
    if (HWND next = GetWindow(form->WindowHandle(), GW_HWNDNEXT)) SetFocus(next);
  if (toCustomizing) designer->SetCustomizePopupTopMosts(false);
  // The remembered window serves one return only; the next editing records its own.
  if (managerAlive) manager->SetPrevFocusedControl(nullptr);
}

bool TdxBarWinControl::BarWindowShown() { return dxBarControlWindowVisible(FParent); }

void TdxBarWinControl::FocusFromItem() {
  // Taking the keyboard runs the bar's actions' update handlers, which may free the form,
  // the toolbar or this control.
  if (auto* bar = dynamic_cast<TdxBarControl*>(FParent))
    if (!CallUserCode({this}, [&] { bar->BarGetFocus(this); })) return;
  PressAndClick(false);
}

TWinControl* TdxBarWinControl::BarWindowControl() { return FParent; }

void TdxBarWinControl::PaintEditInterior(TCanvas* ACanvas, const TRect& ARect, const String& AText) {
  if (!ACanvas) return;
  TcxCanvas canvas(ACanvas);
  Painter()->EditDrawInterior(&canvas, ARect, AText);
}

// ---------------------------------------------------------------------------
// Item-control behaviour
// ---------------------------------------------------------------------------

bool TdxBarWinControl::ClickExecutesItem() { return FParent && FParent->IsVertical(); }

bool TdxBarWinControl::CanLeaveFor(TdxBarManager* AManager) {
  if (!CanLeave()) return false;
  TdxBarManager* own = BarManager();
  if (AManager == own) return true;
  // An MDI child's edit may hand the keyboard to its parent form's bars.
  TCustomForm* otherForm = AManager ? AManager->MasterForm() : nullptr;
  TCustomForm* ownForm = own ? own->MasterForm() : nullptr;
  // Only this direction passes: a child form's edit may leave for the bars of an MDI form, but an
  // edit on the MDI form may not leave for a child's bars. FFocusing also blocks the change to the
  // other manager.
  return otherForm && ownForm && otherForm->FormStyle() == fsMDIForm && ownForm->FormStyle() == fsMDIChild &&
         !FFocusing;
}

bool TdxBarWinControl::IsSelectable() {
  TdxBarWindowItem* item = WindowItem();
  return TdxBarItemControl::IsSelectable() && item && item->CanSelect();
}

// The inherited step may free the control, hence the watch. SetFocused then ends the editing, and
// does nothing if the control had no focus.
void TdxBarWinControl::BecomeInactive(bool AImmediately) {
  TcxObjectLinkScope self(this);
  TdxBarItemControl::BecomeInactive(AImmediately);
  if (self.Alive()) SetFocused(false);
}

// The control takes the focus before the press is handled, and the click is forwarded last, so the
// window receives it with the editing already begun. Each step can free the control.
void TdxBarWinControl::Press(bool AByMouse) {
  TcxObjectLinkScope self(this);
  SetFocused(true);
  if (!self.Alive()) return;
  TdxBarItemControl::Press(AByMouse);
  if (self.Alive()) ForwardMousePress(AByMouse);
}

// Without a bar window the result stays in screen coordinates.
TPoint TdxBarWinControl::CursorInParent() {
  POINT p{};
  GetCursorPos(&p);
  if (FParent && FParent->HandleAllocated()) ScreenToClient(FParent->WindowHandle(), &p);
  return TPoint(p.x, p.y);
}

void TdxBarWinControl::ReleasePress(bool AIsSelected, bool& AStop) {
  // Only a selected control in editing takes over the release; otherwise the inherited handling
  // decides, including the value of AStop.
  if (!(AIsSelected && FFocused)) return TdxBarItemControl::ReleasePress(AIsSelected, AStop);
  AStop = true;
  // Outside the window's rectangle the bar received the mouse message, so it is passed on,
  // completing the press that ForwardMousePress sent.
  if (!WindowRect().Contains(CursorInParent()) && FParent && FParent->HandleAllocated())
    PassMouseMessage(FParent->WindowHandle(), FParent->CurrentMessage());
}

void TdxBarWinControl::PassMouseMessage(HWND ASource, const TMessage& AMessage) {
  HWND wnd = Handle();
  // Messages outside the mouse range are dropped, as their LParam need not hold a point that could
  // be mapped.
  if (!wnd || AMessage.Msg < WM_MOUSEMOVE || AMessage.Msg > WM_MOUSEHWHEEL)
    return;
  POINT p{static_cast<short>(LOWORD(AMessage.LParam)), static_cast<short>(HIWORD(AMessage.LParam))};
  MapWindowPoints(ASource, wnd, &p, 1);
  SendMessageW(wnd, AMessage.Msg, AMessage.WParam, WinControlPointParam(TPoint(p.x, p.y)));
}

void TdxBarWinControl::ForwardMousePress(bool AByMouse) {
  HWND wnd = Handle();
  if (!AByMouse || !wnd || !FParent || !FParent->HandleAllocated()) return;
  const TPoint cursor = CursorInParent();
  // A press inside the rectangle needs no copy. One beside it, such as on the item's caption, is
  // sent on with its true position: with the window's client area starting at 40 in the bar, a
  // cursor at 35 arrives as -5.
  if (WindowRect().Contains(cursor)) return;
  const TPoint inWindow = ParentToWindowPoint(cursor);
  SendMessageW(wnd, WM_LBUTTONDOWN, WinControlKeyFlags(), WinControlPointParam(inWindow));
}

void TdxBarWinControl::EnabledStateChanged() {
  TcxObjectLinkScope self(this);
  // Editing ends before the inherited code handles the new state, and that code is skipped if
  // ending it freed the control.
  SetFocused(false);
  if (self.Alive()) TdxBarItemControl::EnabledStateChanged();
}

bool TdxBarWinControl::OwnsWindow(HWND AWnd) {
  if (TdxBarItemControl::OwnsWindow(AWnd)) return true;
  HWND wnd = Handle();
  // Windows nested at any depth count too, such as the edit within a combo box.
  return wnd && AWnd && (AWnd == wnd || IsChild(wnd, AWnd));
}

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------

bool TdxBarWinControl::IsMenuKeyDown(Word AKey, TShiftState) { return AKey == VK_F10 || AKey == VK_MENU; }

// F10 is missing here because it acts when pressed; Alt acts when released.
bool TdxBarWinControl::IsMenuKeyUp(Word AKey, TShiftState) { return AKey == VK_MENU; }

// Menu keys are taken out before the item's event. The event gets the key by reference, so the
// switch works on its answer: a handler that sets the key to 0 suppresses Tab, Enter and Esc here,
// and FilterWindowMessage then drops the message.
void TdxBarWinControl::HandleKeyDown(Word& AKey, TShiftState AShift) {
  if (IsMenuKeyDown(AKey, AShift)) return HandleMenuKeyDown(AKey, AShift);
  {
    TcxObjectLinkScope self(this);
    if (TdxBarWindowItem* item = WindowItem()) item->FireKeyDown(AKey, AShift);
    if (!self.Alive() || !HasInnerWindow()) {
      // The control or its window is gone, so the key is consumed and the caller passes nothing
      // on.
      AKey = 0;
      return;
    }
  }
  switch (AKey) {
    case VK_TAB:
      TabOut(AShift);
      // AKey lives in the caller, not in this object, so it can be written even if leaving the
      // field freed the control.
      AKey = 0;
      break;
    case VK_RETURN:
      AcceptInput();
      AKey = 0;
      break;
    case VK_ESCAPE:
      CancelInput();
      AKey = 0;
      break;
    default:
      break;
  }
}

void TdxBarWinControl::HandleKeyUp(Word& AKey, TShiftState AShift) {
  if (IsMenuKeyUp(AKey, AShift)) return HandleMenuKeyUp(AKey, AShift);
  // Alt that served as a modifier of another key is no menu key.
  if (AShift.Contains(ssAlt)) FKeyPressedInside = 0;
  if (TdxBarWindowItem* item = WindowItem()) item->FireKeyUp(AKey, AShift);
}

void TdxBarWinControl::HandleKeyPress(Char& AKey) {
  if (TdxBarWindowItem* item = WindowItem()) item->FireKeyPress(AKey);
}

void TdxBarWinControl::TabOut(TShiftState) {
  TcxObjectLinkScope self(this);
  StoreTextToItem();
  // Storing the text may have run code that freed the control or hid its window; there is then
  // nothing to navigate from.
  if (!self.Alive() || !HasInnerWindow() || !IsWindowVisible(Handle())) return;
  dxBarDropPendingChars(Handle());
  // The navigation reads Shift from the keyboard: Shift+Tab goes to the previous control.
  if (IdxBarNavigation* navigation = dxBarNavigation()) navigation->HandleKey(VK_TAB, 0);
}

void TdxBarWinControl::AcceptInput() {
  TcxObjectLinkScope self(this);
  if (TdxBarItemLink* link = ItemLink()) link->RealItemLink()->BringToTopInRecentList(true);
  // The text is stored explicitly before the selection is cleared, so Enter keeps it whatever
  // AlwaysSaveText says.
  StoreTextToItem();
  if (!self.Alive() || !HasInnerWindow() || !IsWindowVisible(Handle()) || !FParent) return;
  TCustomdxBarControl* parent = FParent;
  // Leaving the field runs its OnExit, which may free the bar: a watch, not
  // a lookup of the address, which a bar made since may hold.
  TObjectWatch parentAlive(parent);
  // The handle is read now because the control may be gone once the selection is cleared.
  HWND wnd = Handle();
  parent->SetSelectedItemControl(nullptr);
  dxBarDropPendingChars(wnd);
  if (parentAlive) parent->HideAll();
}

void TdxBarWinControl::CancelInput() {
  TCustomdxBarControl* parent = FParent;
  if (!parent) return;
  HWND wnd = Handle();
  TcxObjectLinkScope self(this);
  TObjectWatch parentAlive(parent);
  // SetFocused reads this flag when the selection is cleared below and then does not ask for the
  // text to be saved. It is reset on the normal and the exception path, or later editing would
  // count as cancelled too.
  FCancelling = true;
  try {
    parent->SetSelectedItemControl(nullptr);
    if (wnd && IsWindow(wnd)) dxBarDropPendingChars(wnd);
    // The bar is told even if the control did not survive, and then gets null in its place.
    if (parentAlive) parent->WinControlEditingDone(self.Alive() ? this : nullptr);
  } catch (...) {
    if (self.Alive()) FCancelling = false;
    throw;
  }
  if (self.Alive()) FCancelling = false;
}

void TdxBarWinControl::HandleMenuKeyDown(Word& AKey, TShiftState AShift) {
  // Holding Alt repeats the key press and raises the count further; only zero or above zero
  // matters, and the release resets it.
  ++FKeyPressedInside;
  if (AKey == VK_MENU) {
    AKey = 0;
    return;
  }
  if (AKey != VK_F10) return;
  FKeyPressedInside = 0;
  TcxObjectLinkScope self(this);
  if (FParent) FParent->HideAll();
  // With Shift held the hook is not called and the key is consumed at once. Otherwise the key is
  // consumed only if the hook answers 1.
  if (AShift.Contains(ssShift) || dxBarCallKeyboardHookDirectly(VK_F10, 1) == 1) AKey = 0;
}

void TdxBarWinControl::HandleMenuKeyUp(Word& AKey, TShiftState) {
  // No menu key is pending. For Alt+X, Alt sets the count to 1, releasing X with Alt still down
  // clears it in HandleKeyUp, and the release of Alt ends here without opening a menu.
  if (FKeyPressedInside <= 0) {
    AKey = 0;
    return;
  }
  FKeyPressedInside = 0;
  if (AKey != VK_MENU) return;
  if (FParent) FParent->HideAll();
  // Alt pressed and released alone: the menu key is pending for the navigation.
  dxBarSetMenuKeyPending(true);
  if (dxBarCallKeyboardHookDirectly(VK_MENU, static_cast<LPARAM>(0x80000001u)) == 1) AKey = 0;
}

// ---------------------------------------------------------------------------
// The subclassed window procedure
// ---------------------------------------------------------------------------

bool TdxBarWinControl::FilterMouseMessage(TMessage& AMessage) {
  HWND wnd = Handle();
  // The press is handled in the bar's coordinates and then sent to the bar's window, unless
  // handling it freed the control. True tells the caller to keep it from the inner window.
  if (AMessage.Msg == WM_RBUTTONDOWN) {
    // The bar's customize popup, not the window's own context menu.
    const TPoint inParent = WindowToParentPoint(WinControlMessagePoint(AMessage));
    TcxObjectLinkScope self(this);
    HandleMouseDown(mbRight, KeyboardStateToShiftState(), inParent.X, inParent.Y);
    if (self.Alive() && FParent && FParent->HandleAllocated())
      SendMessageW(FParent->WindowHandle(), WM_RBUTTONDOWN, AMessage.WParam, WinControlPointParam(inParent));
    return true;
  }
  // While the window has the mouse captured, as when text is being selected, it must get the
  // messages even for points outside it.
  if (GetCapture() == wnd || !FParent) return false;
  // A wheel message carries a screen point, the others a point in the window.
  TPoint inParent;
  if (WinControlIsWheelMessage(AMessage.Msg)) {
    if (!FParent->HandleAllocated()) return false;
    inParent = FParent->ScreenToClient(WinControlMessagePoint(AMessage));
  } else {
    inParent = WindowToParentPoint(WinControlMessagePoint(AMessage));
  }
  // Swallows messages that fall on the item but beside its window. With an item from 0 to 100 and
  // a window from 40 to 98, x = 20 is swallowed and x = 60 goes through. A disabled control has an
  // empty window rectangle, so its whole item area is swallowed.
  return !WindowRect().Contains(inParent) && FParent->GetItemRect(this).Contains(inParent);
}

// Runs the default handling once on whichever path applies, closes the bars if the editing or the
// toolbar was left, and fires the item's exit event last.
void TdxBarWinControl::FilterKillFocus(TMessage& AMessage) {
  TcxObjectLinkScope self(this);
  TCustomdxBarControl* parent = FParent;
  TObjectWatch parentAlive(parent);
  bool handled = false;
  // The user put the focus into another window: editing ends there, and the
  // focus is not pulled back to the window that had it before the editing.
  TdxBarManager* manager = AMessage.WParam ? BarManager() : nullptr;
  TcxObjectLinkScope managerLink(manager);
  if (manager) manager->LockChangingFocusedItemControl();
  // Releases the lock on every way out, exceptions included, but not if the manager was freed
  // meanwhile. It is declared after managerLink and so is destroyed while that link still exists.
  struct TUnlock {
    TdxBarManager* Manager;
    const TcxObjectLinkScope& Link;
    ~TUnlock() {
      if (Manager && Link.Alive()) Manager->UnlockChangingFocusedItemControl();
    }
  } unlock{manager, managerLink};
  if (FFocused) {
    // The window processes its loss of focus before HideAll takes the bars down, since the control
    // may not survive that.
    DefaultHandler(&AMessage);
    if (self.Alive() && parentAlive) parent->HideAll();
    handled = true;
  } else if (auto* bar = dynamic_cast<TdxBarControl*>(parent); bar && bar->HandleAllocated()) {
    HWND barWnd = bar->WindowHandle();
    HWND focus = GetFocus();
    // Looks for the toolbar at most two parents above the focus. For an edit inside a combo box on
    // this bar, the first parent is the combo box and the second the bar, so the focus has not
    // left.
    HWND h = focus == barWnd ? barWnd : (focus ? GetParent(focus) : nullptr);
    if (!dynamic_cast<TdxBarControl*>(FindControl(h))) h = h ? GetParent(h) : nullptr;
    if (h != barWnd) {
      // The focus left the toolbar.
      DefaultHandler(&AMessage);
      if (self.Alive() && HasInnerWindow()) dxBarDropPendingChars(Handle());
      if (self.Alive() && parentAlive) parent->HideAll();
      handled = true;
    }
  }
  if (!self.Alive()) return;
  if (!handled) DefaultHandler(&AMessage);
  if (self.Alive())
    if (TdxBarWindowItem* item = WindowItem()) item->FireExit();
}

// Returning early keeps a message from the window; a break lets it go on to DefaultHandler at the
// end. WM_KILLFOCUS returns because FilterKillFocus has already called it.
void TdxBarWinControl::FilterWindowMessage(TMessage& AMessage) {
  TcxObjectLinkScope self(this);
  switch (AMessage.Msg) {
    case WM_SETFOCUS:
      if (TdxBarWindowItem* item = WindowItem()) item->FireEnter();
      break;
    case WM_KILLFOCUS:
      FilterKillFocus(AMessage);
      return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      Word key = static_cast<Word>(AMessage.WParam);
      const TShiftState shift = KeyDataToShiftState(AMessage.LParam);
      if (AMessage.Msg == WM_KEYDOWN || AMessage.Msg == WM_SYSKEYDOWN)
        HandleKeyDown(key, shift);
      else
        HandleKeyUp(key, shift);
      if (key == 0) return;
      // The item's event may have exchanged the key, and the window is to see the exchanged one.
      AMessage.WParam = key;
      break;
    }
    case WM_CHAR: {
      Char ch = static_cast<Char>(AMessage.WParam);
      HandleKeyPress(ch);
      if (ch == 0) return;
      AMessage.WParam = ch;
      break;
    }
    case WM_COMMAND:
      // This notification comes from an edit that is a child of the subclassed window. Changes
      // made while FFocusing is set are not reported to the item.
      if (HIWORD(AMessage.WParam) == EN_CHANGE && !FFocusing)
        if (TdxBarWindowItem* item = WindowItem()) item->FireCurChange();
      break;
    default:
      if (WinControlIsMouseButtonMessage(AMessage.Msg) && FilterMouseMessage(AMessage)) return;
      break;
  }
  // The events fired above may have freed the control, and the former procedure is stored in it.
  if (self.Alive()) DefaultHandler(&AMessage);
}

bool dxBarIsFocusedWinControl(TdxBarItemControlBase* AControl) {
  // Null and controls of other kinds both fail the cast and count as not focused.
  auto* control = dynamic_cast<TdxBarWinControl*>(AControl);
  return control && control->Focused();
}
