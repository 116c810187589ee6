/*
 * Moves the keyboard selection over bar items and runs the key tips, through one controller that
 * the initialize and finalize functions at the end make and free. NeedsKey answers whether a key
 * belongs here and HandleKey acts on it, first for the key tips, then for the selected object,
 * then as plain movement. Key tips pass through two stages: a wait on a root object, then a shown
 * level whose list of tips is narrowed by the typed text. The selection is read from the
 * navigation bar when there is one and otherwise from the controller's own fields. Handlers run on
 * the way may free objects, so the methods hold interface references across such calls.
 */
#include "bars/controls/dxBarNavigation.h"

#include "bars/controls/dxBarAccessibility.h"
#include "bars/controls/dxBarControlRoutines.h"
#include "bars/controls/dxBarControls.h"
#include "bars/controls/dxBarDockControl.h"
#include "bars/controls/dxBarItemControls.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarSelection.h"
#include "bars/model/dxBarToolbars.h"
#include "foundation/cxControlsRoutines.h"
#include "foundation/cxControlsTimer.h"
#include "foundation/dxCore.h"
#include "platform/core/SysUtils.h"

namespace {

// The timer interval after which a wait shows the key tips by itself; a key or EndKeyTipsWaiting
// can end the wait sooner.
constexpr Cardinal dxBarKeyTipsWaitingTime = 500;

// Returned by reference so that initialize and finalize can replace the pointer. It is null before
// the first and after the second.
TdxBarNavigationController*& dxBarNavigationControllerSlot() {
  static TdxBarNavigationController* controller = nullptr;
  return controller;
}

// Null stands for the system beep; dxBarSetBeepProc puts another procedure here.
TdxBarBeepProc& dxBarNavigationBeepSlot() {
  static TdxBarBeepProc proc = nullptr;
  return proc;
}

void dxBarNavigationBeep() {
  if (TdxBarBeepProc proc = dxBarNavigationBeepSlot())
    proc(0);
  else
    MessageBeep(0);
}

// Interfaces may be different views of one helper: compare the objects behind them.
bool dxBarSameHelper(IdxBarAccessibilityHelper* A, IdxBarAccessibilityHelper* B) {
  return dxBarHelperOf(A) == dxBarHelperOf(B);
}

// The cast is unchecked, so the list may hold nothing but TdxBarKeyTipData, as BuildKeyTipsList
// fills it.
TdxBarKeyTipData* dxBarNavKeyTipAt(TObjectList* AList, int AIndex) {
  return static_cast<TdxBarKeyTipData*>(AList->Get(AIndex));
}

// Case counts here, so callers pass a normalized tip and upper-case text. "FA" begins with "F",
// but "F" does not begin with "FA"; an empty prefix fits every text.
bool dxBarNavBeginsWith(const String& AText, const String& APrefix) {
  return AText.size() >= APrefix.size() && AText.compare(0, APrefix.size(), APrefix) == 0;
}

// A null control gives null, so a bar's SelectedControl can be passed without a test.
IdxBarAccessibilityHelper* dxBarNavItemControlHelper(TdxBarItemControl* AControl) {
  return AControl ? dxBarAccessibilityIntfOf(AControl->IAccessibilityHelper()) : nullptr;
}

IdxBarAccessibilityHelper* dxBarNavHelperOfOwner(TObject* AObject) {
  auto* owner = dynamic_cast<IdxBarAccessibilityHelperOwner*>(AObject);
  return owner ? owner->AccessibilityHelper() : nullptr;
}

bool dxBarNavDockHoldsVisibleBar(TdxBarManager* AManager, IdxBarDockControl* ADock) {
  for (int i = 0; i < AManager->Bars()->Count(); ++i) {
    TdxBar* bar = AManager->Bars()->Items(i);
    if (bar->Visible() && bar->RealDockControl() == ADock) return true;
  }
  return false;
}

// The toolbar whose items a plain menu key selects: the main menu, else the
// first visible toolbar with a window.
TdxBar* dxBarNavDefaultBar(TdxBarManager* AManager) {
  if (TdxBar* mainMenu = AManager->MainMenuBar(); mainMenu && mainMenu->Visible() && mainMenu->Control())
    return mainMenu;
  for (int i = 0; i < AManager->Bars()->Count(); ++i) {
    TdxBar* bar = AManager->Bars()->Items(i);
    if (bar->Visible() && bar->Control()) return bar;
  }
  return nullptr;
}

}  // namespace

IMPLEMENT_CLASS(TdxBarNavigationController, TObject, nullptr)

TdxBarNavigationController::~TdxBarNavigationController() {
  // Ending the level first hides its windows and frees its list while the container is still
  // referenced. The timer is bound to this object, so it has to go before the object does.
  SetKeyTipsShowingState(nullptr, String());
  FreeKeyTipsWaitingTimer();
  FKeyTipsWaitingRootObject = nullptr;
  FSelectedObject = nullptr;
  FSelectedObjectParent = nullptr;
}

// ---------------------------------------------------------------------------
// The selection
// ---------------------------------------------------------------------------

TCustomdxBarControl* TdxBarNavigationController::NavigationBarControl() {
  // An active control decides alone: when it is disabled or being customized the answer is null,
  // and the designer's quick control is not tried. The quick control counts only while no control
  // is active.
  if (TCustomdxBarControl* active = dxBarCurrentActiveControl())
    return dxBarActiveControlEnabled() && !active->IsCustomizing() ? active : nullptr;
  IdxBarDesignController* designer = dxBarDesignControllerSlot();
  return designer ? designer->QuickControl() : nullptr;
}

bool TdxBarNavigationController::IsNavigationBarControl(TCustomdxBarControl* ABar) {
  return FNavigationMode && ABar && ABar == NavigationBarControl();
}

IdxBarAccessibilityHelper* TdxBarNavigationController::SelectedObject() {
  // The bar's own selected item comes before the assigned object, which answers only when there is
  // no navigation bar or its selected control yields no helper.
  if (TCustomdxBarControl* bar = NavigationBarControl())
    if (IdxBarAccessibilityHelper* selected = dxBarNavItemControlHelper(bar->SelectedControl())) return selected;
  return FSelectedObject.get();
}

IdxBarAccessibilityHelper* TdxBarNavigationController::SelectedObjectParent() {
  // A navigation bar is the parent even while none of its items is selected; HandleKey then starts
  // from its first selectable object.
  if (TCustomdxBarControl* bar = NavigationBarControl()) return bar->AccessibilityHelper();
  return FSelectedObjectParent.get();
}

// Only records the pair. No object is marked or unmarked here, which is the work of
// ChangeSelectedObject.
void TdxBarNavigationController::AssignSelectedObject(IdxBarAccessibilityHelper* AObject,
                                                      IdxBarAccessibilityHelper* AParent) {
  FSelectedObject = AObject;
  FSelectedObjectParent = AParent;
}

void TdxBarNavigationController::UnassignObject(IdxBarAccessibilityHelper* AObject) {
  if (!AObject) return;
  // Held: forgetting may drop the last reference to the object being compared.
  TInterfacePtr<IdxBarAccessibilityHelper> hold(AObject);
  if (dxBarSameHelper(FSelectedObject.get(), AObject)) FSelectedObject = nullptr;
  // Losing the parent forgets the selected object too, so no selection is kept under a parent that
  // has gone.
  if (dxBarSameHelper(FSelectedObjectParent.get(), AObject)) {
    FSelectedObject = nullptr;
    FSelectedObjectParent = nullptr;
  }
  // The timer goes together with the root, or it would fire for a wait that no longer has anything
  // to show.
  if (dxBarSameHelper(FKeyTipsWaitingRootObject.get(), AObject)) {
    FreeKeyTipsWaitingTimer();
    FKeyTipsWaitingRootObject = nullptr;
  }
  // The container of the shown level takes the whole level down; another object takes at most its
  // own tips.
  if (dxBarSameHelper(FKeyTipsShowingState.ActiveContainer.get(), AObject)) SetKeyTipsShowingState(nullptr, String());
  else DropKeyTipsOf(AObject);
}

// An object of the shown level that goes (its toolbar freed or hidden by the
// program) takes its tip along: left listed, its window would stay on the
// screen over nothing and its letters would still be taken.
void TdxBarNavigationController::DropKeyTipsOf(IdxBarAccessibilityHelper* AObject) {
  TObjectList* list = FKeyTipsShowingState.KeyTipsData;
  if (!list) return;
  IdxBarKeyTipWindowsManager* windows = nullptr;
  bool dropped = false;
  // Runs backwards because Extract shortens the list: taking out entry 2 moves the later ones down
  // but leaves 1 and 0 where they are.
  for (int i = list->Count() - 1; i >= 0; --i) {
    TdxBarKeyTipData* data = dxBarNavKeyTipAt(list, i);
    if (!dxBarSameHelper(data->OwnerHelper(), AObject)) continue;
    if (!dropped) {
      // The level's root may be on its way out too: the windows are the
      // process-wide manager's then.
      if (!FKeyTipsShowingState.ActiveContainer->KeyTipsAvailable(windows) || !windows)
        windows = dxBarKeyTipWindowsManager();
      dropped = true;
    }
    // The entry hides its window before it is freed. Extract takes it out of the owning list
    // without deleting it, so the Free here is the only one.
    data->HideKeyTipWindow(windows);
    TObject::Free(list->Extract(data));
  }
  if (!dropped) return;
  if (windows) windows->KeyTipWindowsChanged();
  // No tip left to type: the key tips end rather than take every key unseen.
  if (list->Count() == 0) SetKeyTipsShowingState(nullptr, String());
}

void TdxBarNavigationController::UnselectAssignedSelectedObject() {
  // The local reference keeps the object alive through MarkUnselected even if the controller
  // forgets it meanwhile. The null argument says that no other object takes over.
  if (TInterfacePtr<IdxBarAccessibilityHelper> selected = FSelectedObject) selected->MarkUnselected(nullptr);
}

void TdxBarNavigationController::ChangeSelectedObject(bool ASetFocus, IdxBarAccessibilityHelper* ANew,
                                                      IdxBarAccessibilityHelper* APrevious) {
  // Without a new object, or when it is the selected one, nothing changes: an arrow key that finds
  // no neighbour leaves the selection in place.
  if (!ANew || dxBarSameHelper(ANew, APrevious)) return;
  TInterfacePtr<IdxBarAccessibilityHelper> next(ANew), previous(APrevious);
  // The lock is taken only when both objects belong to the same manager. With no previous object,
  // or with two managers, manager stays null and the later steps skip it.
  TdxBarManager* manager = previous ? next->BarManager() : nullptr;
  if (manager && previous->BarManager() != manager) manager = nullptr;
  // The manager's focused item control must not follow the focus moves the
  // unselecting and selecting make in between.
  if (manager) manager->LockChangingFocusedItemControl();
  // Unselecting runs the item's OnExit, which may free the manager, the
  // object to select or the whole form.
  TObjectWatch managerAlive(manager);
  // Runs on the early return and on an exception as well, so the lock is released exactly once,
  // unless the manager has died and there is nothing to unlock.
  TFinally unlock{[&] {
    if (managerAlive) manager->UnlockChangingFocusedItemControl();
  }};
  if (previous) previous->MarkUnselected(next.get());
  // The reference keeps the helper alive but not the object it describes, hence the second test. A
  // null manager means that no lock was taken, not that the manager died.
  if ((manager && !managerAlive) || !next->GetHelper()->IsOwnerObjectLive()) return;
  next->MarkSelected(ASetFocus);
}

// Without a selectable object the navigation mode stays as it was. Otherwise the mode is set
// before the object is marked, and false selects it without asking for the focus.
void TdxBarNavigationController::SelectDefaultObject(IdxBarAccessibilityHelper* ARoot) {
  TdxBarAccessibilityHelper* root = dxBarHelperOf(ARoot);
  TdxBarAccessibilityHelper* object = root ? root->GetFirstSelectableObject() : nullptr;
  if (!object) return;
  FNavigationMode = true;
  TInterfacePtr<IdxBarAccessibilityHelper> hold(object);
  object->MarkSelected(false);
}

void TdxBarNavigationController::SelectDefaultObject(TdxBarManager* AManager) {
  TdxBar* bar = AManager ? dxBarNavDefaultBar(AManager) : nullptr;
  if (!bar) return;
  // Selecting gives the toolbar the keyboard, which cancels the form's mode
  // and with it the key-tip wait the menu key began; the key's release ends
  // that wait itself right after, showing the key tips, so the wait outlives
  // the selection (its timer has no more to do).
  TInterfacePtr<IdxBarAccessibilityHelper> waiting = FKeyTipsWaitingRootObject;
  SelectDefaultObject(dxBarNavHelperOfOwner(bar->Control()->BarControlObject()));
  // Put back only when the selection really ended the wait and no key tips have appeared since; a
  // wait that survived, or a shown level, is left alone.
  if (waiting && !FKeyTipsWaitingRootObject && !KeyTipsHandlingMode()) FKeyTipsWaitingRootObject = waiting;
}

// A link without an item control, or a control without a helper, is ignored and does not switch
// the navigation mode on.
void TdxBarNavigationController::FocusLink(TdxBarItemLink* ALink) {
  auto* control = ALink ? dynamic_cast<TdxBarItemControl*>(ALink->Control()) : nullptr;
  IdxBarAccessibilityHelper* helper = dxBarNavItemControlHelper(control);
  if (!helper) return;
  FNavigationMode = true;
  ChangeSelectedObject(true, helper);
}

// The hint is hidden first, while the selected object can still name its manager. The wait then
// ends without showing tips, and a level already shown is closed.
void TdxBarNavigationController::StopKeyboardHandling() {
  dxBarSetMenuKeyPending(false);
  if (TInterfacePtr<IdxBarAccessibilityHelper> selected = SelectedObject()) {
    if (TdxBarManager* manager = selected->BarManager()) manager->HideHint();
  }
  UnselectAssignedSelectedObject();
  // Asked again because the bar's selected item may be a different object from the assigned one
  // just unselected.
  if (TInterfacePtr<IdxBarAccessibilityHelper> selected = SelectedObject()) selected->MarkUnselected(nullptr);
  FNavigationMode = false;
  EndKeyTipsWaiting(false);
  SetKeyTipsShowingState(nullptr, String());
}

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------

bool TdxBarNavigationController::IsNavigationKey(Word AKey) {
  // The arrow codes are consecutive (left, up, right, down), so one range covers them. GetKeyState
  // is negative while Ctrl is down, which leaves Ctrl+Tab out.
  return (AKey >= VK_LEFT && AKey <= VK_DOWN) || (AKey == VK_TAB && GetKeyState(VK_CONTROL) >= 0);
}

bool TdxBarNavigationController::WantsKey(Word AKey) {
  bool result = IsNavigationKey(AKey);
  // The menu keys are wanted only while neither an active control nor a quick control exists. F10
  // also needs a parent whose manager uses it for the menu.
  if (!result && !dxBarCurrentActiveControl()) {
    IdxBarDesignController* designer = dxBarDesignControllerSlot();
    if (!designer || !designer->QuickControl()) {
      if (AKey == VK_MENU)
        result = true;
      else if (AKey == VK_F10)
        if (IdxBarAccessibilityHelper* parent = SelectedObjectParent())
          if (TdxBarManager* manager = parent->BarManager()) result = manager->UseF10ForMenu();
    }
  }
  // The objects can only add keys to those already wanted, never refuse one. The parent is asked
  // only when nothing is selected.
  if (IdxBarAccessibilityHelper* selected = SelectedObject())
    result = result || selected->WantsNavigationKey(AKey);
  else if (IdxBarAccessibilityHelper* parent = SelectedObjectParent())
    result = result || parent->WantsNavigationKey(AKey);
  return result;
}

bool TdxBarNavigationController::NeedsKey(Word AKey, TShiftState AShift) {
  // Wanting a key is not enough: the parent must also allow it for its children. A key that fails
  // this can still be needed by the key tips below.
  if (WantsKey(AKey))
    if (IdxBarAccessibilityHelper* parent = SelectedObjectParent(); parent && parent->AllowsChildNavigation(AKey))
      return true;
  if (IsKeyTipsWaiting() || KeyTipsHandlingMode()) return IsKeyTipsKey(AKey, AShift);
  return false;
}

void TdxBarNavigationController::HandleKey(Word AKey, LPARAM AKeyData) {
  HandleKey(AKey, KeyDataToShiftState(AKeyData), SelectedObject(), SelectedObjectParent());
}

void TdxBarNavigationController::HandleKey(Word AKey, TShiftState AShift, IdxBarAccessibilityHelper* ASelected,
                                           IdxBarAccessibilityHelper* AParent) {
  const bool saved = FHandleKey;
  // Lets FindKeyTip beep. The same search made through NeedsKey is only a question and stays
  // silent. The old value is restored so that a nested call does not switch the flag off for the
  // outer one.
  FHandleKey = true;
  TFinally restore{[this, saved] { FHandleKey = saved; }};
  // The objects may go while the key is handled.
  TInterfacePtr<IdxBarAccessibilityHelper> selected(ASelected), parent(AParent);

  TNotifyEvent execute;
  bool matched = false;
  // Any key ends the wait and goes no further. One that fits a tip acts as if the tips were
  // already on the screen: with a tip "F" it runs that tip, with only "FA" it opens the level with
  // "F" typed. With Alt held FindKeyTip returns false, so the wait just ends.
  if (IsKeyTipsWaiting()) {
    dxBarSetMenuKeyPending(false);
    if (FindKeyTip(AKey, AShift, execute, matched) && matched) ProcessKeyTipKey(AKey, AShift);
    EndKeyTipsWaiting(false);
    return;
  }
  if (KeyTipsHandlingMode() && AKey != VK_ESCAPE) {
    if (FindKeyTip(AKey, AShift, execute, matched)) {
      // A character that fits no key tip has beeped and changes nothing.
      if (matched) ProcessKeyTipKey(AKey, AShift);
      return;
    }
    // The key is not one for the tips, or Alt is held: the level closes and the key goes on below
    // as ordinary navigation.
    EndKeyTipsWaiting(false);
    SetKeyTipsShowingState(nullptr, String());
  }

  TInterfacePtr<IdxBarAccessibilityHelper> target = selected ? selected : parent;
  // Escape leaves one level rather than the whole navigation. The container is held because
  // stepping back can replace the active one.
  if (AKey == VK_ESCAPE && KeyTipsHandlingMode()) {
    TInterfacePtr<IdxBarAccessibilityHelper> container = FKeyTipsShowingState.ActiveContainer;
    dxBarKeyTipsStepBack(container.get());
    return;
  }
  Word key = AKey;
  if (key == VK_MENU || key == VK_F10 || key == VK_ESCAPE) {
    // Escape alone is offered to the target first. The menu key and F10 leave the navigation at
    // once.
    if (key == VK_ESCAPE && target && target->ProcessNavigationKey(key)) return;
    if (target) target->MarkUnselected(nullptr);
    LeaveNavigationMode();
    return;
  }
  // The target may use the key for itself; true means it is dealt with and the selection does not
  // move.
  if (target && target->ProcessNavigationKey(key)) return;
  IdxBarAccessibilityHelper* next = nullptr;
  // With nothing selected the key only picks the parent's first selectable object; its direction
  // does not matter yet.
  if (!selected) {
    if (TdxBarAccessibilityHelper* p = dxBarHelperOf(parent.get())) next = p->GetFirstSelectableObject();
  } else if (key == VK_TAB) {
    next = selected->NextSiblingInTabOrder(AShift);
  } else if (key >= VK_LEFT && key <= VK_DOWN) {
    // The difference numbers the directions from 0: left 0, up 1, right 2, down 3.
    next = selected->FindNeighbourInDirection(key - VK_LEFT);
  }
  // Only Tab asks for the focus as well; the arrows just move the selection.
  ChangeSelectedObject(key == VK_TAB, next, selected.get());
}

// ---------------------------------------------------------------------------
// Key tips
// ---------------------------------------------------------------------------

void TdxBarNavigationController::BeginKeyTipsWaiting(TObject* ARoot) {
  BeginKeyTipsWaiting(dxBarAccessibilityIntfOf(ARoot));
}

// A null root, or a second root during a wait, raises an exception. A repeated call with the same
// root returns and leaves the running timer alone, so the wait is not prolonged.
void TdxBarNavigationController::BeginKeyTipsWaiting(IdxBarAccessibilityHelper* ARoot) {
  if (!ARoot) throw EdxException(L"");
  if (IsKeyTipsWaiting() && !dxBarSameHelper(ARoot, FKeyTipsWaitingRootObject.get())) throw EdxException(L"");
  if (KeyTipsHandlingMode() || IsKeyTipsWaiting()) return;
  FKeyTipsWaitingRootObject = ARoot;
  FKeyTipsWaitingTimer = Make<TcxTimer>(nullptr);
  FKeyTipsWaitingTimer->SetInterval(dxBarKeyTipsWaitingTime);
  FKeyTipsWaitingTimer->SetOnTimer(
      TNotifyEvent::Bind<&TdxBarNavigationController::KeyTipsWaitingTimerHandler>(this));
}

void TdxBarNavigationController::KeyTipsWaitingTimerHandler(TObject* /*Sender*/) {
  // Another key since the menu key went down cleared the pending flag: the
  // root waits on without its key tips until a key or the caller ends it.
  if (dxBarMenuKeyPending())
    EndKeyTipsWaiting(true);
  else
    FreeKeyTipsWaitingTimer();
}

// The field is cleared before the timer is freed, so a second call finds null and does nothing.
void TdxBarNavigationController::FreeKeyTipsWaitingTimer() {
  if (TcxTimer* timer = std::exchange(FKeyTipsWaitingTimer, nullptr)) TObject::Free(timer);
}

// The pending flag is cleared even when no wait is running. The root moves to a local reference
// first, so the wait is already over when the level opens and the root outlives the cleared field.
void TdxBarNavigationController::EndKeyTipsWaiting(bool AShowKeyTips) {
  dxBarSetMenuKeyPending(false);
  if (!IsKeyTipsWaiting()) return;
  FreeKeyTipsWaitingTimer();
  TInterfacePtr<IdxBarAccessibilityHelper> root = std::move(FKeyTipsWaitingRootObject);
  FKeyTipsWaitingRootObject = nullptr;
  if (AShowKeyTips) SetKeyTipsShowingState(root.get(), String());
}

// The root is a dock control, not a single toolbar. The visible main menu's dock comes first, then
// the top dock if it holds a visible bar, then the first other dock that does; null when there is
// none.
TObject* TdxBarNavigationController::KeyTipRootForWindow(HWND AWnd) {
  TdxBarManager* manager = dxBarManagerOfWindow(AWnd);
  if (!manager) return nullptr;
  IdxBarDockControl* dock = nullptr;
  if (TdxBar* mainMenu = manager->MainMenuBar(); mainMenu && mainMenu->Visible()) dock = mainMenu->RealDockControl();
  if (!dock) {
    IdxBarDockControl* top = manager->SideDockControl(dsTop);
    if (top && dxBarNavDockHoldsVisibleBar(manager, top)) dock = top;
    for (int i = 0; !dock && i < manager->DockControlCount(); ++i)
      if (dxBarNavDockHoldsVisibleBar(manager, manager->DockControlAt(i))) dock = manager->DockControlAt(i);
  }
  auto* dockControl = dock ? dynamic_cast<TdxDockControl*>(dock->DockControlObject()) : nullptr;
  return dockControl ? dockControl->IAccessibilityHelper() : nullptr;
}

// Builds the tips in a temporary list that owns its entries and frees them on return. No window is
// shown and the current level is not touched.
bool TdxBarNavigationController::RootHasKeyTips(TObject* ARoot) {
  auto* root = dynamic_cast<TdxBarAccessibilityHelper*>(ARoot);
  if (!root) return false;
  TObjectList list(true);
  root->BuildKeyTipsList(&list);
  for (int i = 0; i < list.Count(); ++i)
    if (dxBarNavKeyTipAt(&list, i)->Visible()) return true;
  return false;
}

// Every change of level goes through here. Another container closes the old level and builds the
// new one, the same container with other text only filters its tips, and the same text does
// nothing. A null container ends the key tips.
void TdxBarNavigationController::SetKeyTipsShowingState(IdxBarAccessibilityHelper* AContainer, const String& ATyped) {
  TdxBarKeyTipsShowingState& state = FKeyTipsShowingState;
  // A level left by closing a menu may have gone with the form a handler of
  // that closing freed: its key tips would stay the active ones, with no
  // window to show them and no key to leave them.
  if (AContainer && !AContainer->GetHelper()->IsOwnerObjectLive()) AContainer = nullptr;
  if (!dxBarSameHelper(AContainer, state.ActiveContainer.get())) {
    if (TInterfacePtr<IdxBarAccessibilityHelper> old = state.ActiveContainer) {
      IdxBarKeyTipWindowsManager* windows = nullptr;
      // A container on its way out may no longer reach its root: the
      // windows are the process-wide manager's then.
      if (!old->KeyTipsAvailable(windows) || !windows) windows = dxBarKeyTipWindowsManager();
      // The list is detached from the state before its windows are hidden, so code reached from
      // there no longer finds entries that are about to be freed.
      TObjectList* list = std::exchange(state.KeyTipsData, nullptr);
      if (list) {
        for (int i = 0; i < list->Count(); ++i) dxBarNavKeyTipAt(list, i)->HideKeyTipWindow(windows);
        if (windows) windows->KeyTipWindowsChanged();
        TObject::Free(list);
      }
    }
    state.ActiveContainer = AContainer;
    state.TypingString.clear();
    if (AContainer) {
      // Set before the windows are refreshed, so a level opened with "f" already typed shows only
      // the tips that begin with "F".
      state.TypingString = AnsiUpperCase(ATyped);
      state.KeyTipsData = Make<TObjectList>(true);
      AContainer->GetBarHelper()->BuildKeyTipsList(state.KeyTipsData);
      RefreshKeyTipWindows();
    }
  } else if (AContainer && AnsiUpperCase(ATyped) != state.TypingString) {
    // Both sides are in upper case, so "fa" after "FA" is no change and causes no repaint.
    state.TypingString = AnsiUpperCase(ATyped);
    RefreshKeyTipWindows();
  }
}

// Shows or hides a window for each visible entry according to the typed text: after "F", the tips
// "FA" and "FB" stay and "H" goes. Without a level or a windows manager it does nothing and leaves
// the state as it is.
void TdxBarNavigationController::RefreshKeyTipWindows() {
  TdxBarKeyTipsShowingState& state = FKeyTipsShowingState;
  IdxBarKeyTipWindowsManager* windows = nullptr;
  if (!state.ActiveContainer || !state.KeyTipsData || !state.ActiveContainer->KeyTipsAvailable(windows) || !windows)
    return;
  for (int i = 0; i < state.KeyTipsData->Count(); ++i) {
    TdxBarKeyTipData* data = dxBarNavKeyTipAt(state.KeyTipsData, i);
    if (!data->Visible()) continue;
    if (state.TypingString.empty() || dxBarNavBeginsWith(data->NormalizedKeyTip(), state.TypingString))
      data->ShowKeyTipWindow(windows);
    else
      data->HideKeyTipWindow(windows);
  }
  // Called once after the loop, so the whole pass appears together.
  windows->KeyTipWindowsChanged();
}

bool TdxBarNavigationController::IsKeyTipsKey(Word AKey, TShiftState AShift) {
  TNotifyEvent execute;
  bool matched = false;
  return FindKeyTip(AKey, AShift, execute, matched);
}

// Three answers: the result says whether the key belongs to the key tips, AMatched whether some
// tip begins with the typed text plus this character, and AExecute is set only for a complete,
// enabled tip. With tips "FA" and "F", typing F matches the first, goes on, and runs the second;
// "FA" can then not be reached by typing.
bool TdxBarNavigationController::FindKeyTip(Word AKey, TShiftState AShift, TNotifyEvent& AExecute, bool& AMatched) {
  AExecute = TNotifyEvent();
  AMatched = false;
  // Escape belongs to a shown level although it is no tip character; AMatched stays false.
  if (KeyTipsHandlingMode() && AKey == VK_ESCAPE) return true;
  if (!dxBarIsKeyTipChar(AKey)) return false;
  TObjectList* list = FKeyTipsShowingState.KeyTipsData;
  String typed = FKeyTipsShowingState.TypingString;
  TObjectPtr<TObjectList> waitingList;
  // During a wait no level has been built, so the root's tips are collected in a temporary list,
  // and nothing counts as typed before this key.
  if (!KeyTipsHandlingMode()) {
    if (!IsKeyTipsWaiting()) return false;
    waitingList.reset(Make<TObjectList>(true));
    FKeyTipsWaitingRootObject->GetBarHelper()->BuildKeyTipsList(waitingList.get());
    list = waitingList.get();
    typed.clear();
  }
  const Char c = cxTranslateVirtualKeyToChar(AKey);
  if (!list || c == 0) return false;
  const String prefix = AnsiUpperCase(typed + String(1, c));
  for (int i = 0; i < list->Count(); ++i) {
    TdxBarKeyTipData* data = dxBarNavKeyTipAt(list, i);
    const String keyTip = data->NormalizedKeyTip();
    if (!dxBarNavBeginsWith(keyTip, prefix)) continue;
    AMatched = true;
    // A disabled entry may share the tip of the enabled one it names: the
    // enabled one runs.
    if (keyTip == prefix && data->Enabled()) {
      AExecute = data->OnExecute();
      break;
    }
  }
  // A character that fits no tip still belongs to the key tips: it must not
  // reach the bar, where it could click an item by its accelerator.
  if (!AMatched && FHandleKey) dxBarNavigationBeep();
  // With Alt held the key is not claimed, even though AMatched and AExecute may be set; callers
  // have to test the result as well.
  return !AShift.Contains(ssAlt);
}

// Searches again for the handler, then either runs it or adds the character to the typed text. An
// unmatched key changes nothing.
void TdxBarNavigationController::ProcessKeyTipKey(Word AKey, TShiftState AShift) {
  TNotifyEvent execute;
  bool matched = false;
  FindKeyTip(AKey, AShift, execute, matched);
  if (execute) {
    // The wait is over before the handler runs, so the handler can begin a wait or open a level of
    // its own. A level already shown is not closed here.
    FreeKeyTipsWaitingTimer();
    FKeyTipsWaitingRootObject = nullptr;
    execute(this);
    return;
  }
  if (!matched) return;
  const Char c = cxTranslateVirtualKeyToChar(AKey);
  TInterfacePtr<IdxBarAccessibilityHelper> container = FKeyTipsShowingState.ActiveContainer;
  String typed = FKeyTipsShowingState.TypingString;
  // No level is shown yet, so the key was typed during the wait: the waiting root becomes the
  // container and its typed text starts with this character.
  if (!container) {
    container = FKeyTipsWaitingRootObject;
    typed.clear();
    FreeKeyTipsWaitingTimer();
    FKeyTipsWaitingRootObject = nullptr;
  }
  // In a shown level the character is appended, so "F" followed by A filters by "FA".
  if (container) SetKeyTipsShowingState(container.get(), typed + String(1, c));
}

// ---------------------------------------------------------------------------
// The process-wide controller
// ---------------------------------------------------------------------------

TdxBarNavigationController* dxBarNavigationController() { return dxBarNavigationControllerSlot(); }

// A second call keeps the existing controller. The object is also published through
// dxBarNavigation, where finalize takes it back.
void dxBarNavigationInitialize() {
  if (dxBarNavigationControllerSlot()) return;
  dxBarNavigationControllerSlot() = Make<TdxBarNavigationController>();
  dxBarNavigation() = dxBarNavigationControllerSlot();
}

void dxBarNavigationFinalize() {
  // The slot is emptied before the controller is freed, so code reached from its destructor gets
  // null instead of a half-destroyed object. A second call returns at once.
  TdxBarNavigationController* controller = std::exchange(dxBarNavigationControllerSlot(), nullptr);
  if (!controller) return;
  // Cleared only if it still points to this controller; another object put there in the meantime
  // stays.
  if (dxBarNavigation() == controller) dxBarNavigation() = nullptr;
  TObject::Free(controller);
}

// Returns the procedure it replaces so that the caller can put it back; null brings back the
// system beep.
TdxBarBeepProc dxBarSetBeepProc(TdxBarBeepProc AProc) { return std::exchange(dxBarNavigationBeepSlot(), AProc); }
