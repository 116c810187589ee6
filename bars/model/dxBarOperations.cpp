// What code and the customization dialogs do with a manager's items and
// toolbars: look-ups, unique captions, adding and deleting toolbars, and the
// queue of toolbars waiting to be shown again.
#include "bars/model/dxBarManager.h"

#include "bars/model/dxBarHooks.h"
#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarSelection.h"
#include "bars/model/dxBarStrs.h"
#include "bars/model/dxBarSubItems.h"
#include "bars/model/dxBarToolbars.h"

#include "foundation/cxClasses.h"
#include "foundation/cxControlsTracking.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Forms.h"

#include <algorithm>
#include <utility>

TdxBarToolbarNameDialog& dxBarToolbarNameDialog() {
  static TdxBarToolbarNameDialog dialog = nullptr;
  return dialog;
}

namespace {

TWinControl* WindowOf(IdxBarControl* AControl) {
  return AControl ? dynamic_cast<TWinControl*>(AControl->BarControlObject()) : nullptr;
}

// The root of a link collection's chain of menus: the toolbar (or popup)
// whose links opened it.
TdxBarItemLinks* RootLinks(TdxBarItemLinks* ALinks) {
  while (ALinks && ALinks->ParentItemLinks()) ALinks = ALinks->ParentItemLinks();
  return ALinks;
}

TdxBarItemLinks* RootLinksOf(TdxBarItemControlBase* AControl) {
  TdxBarItemLink* link = dxBarControlLinkOrNil(AControl);
  return link ? RootLinks(link->Owner()) : nullptr;
}

}  // namespace

TdxBar* TdxBarManager::BarByOldName(const String& AName) const {
  for (int i = 0; i < FBars->Count(); ++i)
    if (FBars->Items(i)->OldName() == AName) return FBars->Items(i);
  return nullptr;
}

TdxBarSubItem* TdxBarManager::AddSubItem() {
  return static_cast<TdxBarSubItem*>(AddItem(TdxBarSubItem::StaticClass()));
}

String TdxBarManager::GetUniqueToolbarCaption(const String& ABaseName) const {
  for (int n = 1;; ++n) {
    const String caption = ABaseName + IntToStr(n);
    if (!BarByCaption(caption)) return caption;
  }
}

void TdxBarManager::ExchangeItems(int AIndex1, int AIndex2) {
  FItems->Exchange(AIndex1, AIndex2);
  SignalDesignerModified();
}

int TdxBarManager::GetCountByCategory(int ACategory) const {
  TObjectPtr<TList> list(Make<TList>());
  return GetItemsByCategory(ACategory, list.get());
}

TdxBarItem* TdxBarManager::GetItemByCategory(int ACategory, int AIndex) const {
  TObjectPtr<TList> list(Make<TList>());
  const int count = GetItemsByCategory(ACategory, list.get());
  return AIndex >= 0 && AIndex < count ? static_cast<TdxBarItem*>(list->Get(AIndex)) : nullptr;
}

TdxBar* TdxBarManager::AddToolBar(bool AIsMainMenu, bool ANeedEditCaption) {
  String caption = GetUniqueToolbarCaption(cxLookUpResourceString(&dxSBAR_TOOLBARNEWNAME));
  // The name dialog's loop, OnBarAdd and the notices of the new toolbar's
  // steps may free it or the whole form: a toolbar that went is no result.
  TObjectWatch self(this);
  if (ANeedEditCaption && dxBarToolbarNameDialog() && !dxBarToolbarNameDialog()(this, tnmAdd, caption)) return nullptr;
  if (!self) return nullptr;
  TObjectWatch made;
  dxBarInManagerUpdate(this, [&] {
    // The toolbar lists hear of the new toolbar once, when it is set up.
    FBars->BeginUpdate();
    TFinally collectionUpdate{[&] {
      if (self) FBars->EndUpdate();
    }};
    made.Reset(FBars->Add());
    auto* bar = static_cast<TdxBar*>(made.Get());
    if (!bar) return;
    bar->SetCaption(caption);
    if (TWinControl* owner = OwnerControl()) {
      const POINT at{owner->Left(), owner->Top()};
      MONITORINFO info{};
      info.cbSize = sizeof(info);
      GetMonitorInfoW(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &info);
      int left = owner->Left() - 50;
      if (left < info.rcWork.left) left = owner->Left() + owner->Width() + 10;
      int top = owner->Top();
      if (top < info.rcWork.top) top = info.rcWork.top + 10;
      bar->SetFloatLeft(left);
      bar->SetFloatTop(top);
    }
    bar->SetDockingStyle(dsTop);
    if (!made) return;
    if (AIsMainMenu) {
      bar->SetRow(0);
      bar->SetIsMainMenu(true);
      bar->SetVisible(true);
    } else {
      // Below the rows the dock has now.
      IdxBarDockControl* dock = bar->RealDockControl();
      bar->SetRow(dock ? dock->RowCount() : 0);
      // A row of its own now, which later toolbars may share.
      bar->SetOneOnRow(true);
      bar->SetVisible(true);
      if (!made) return;
      bar->SetOneOnRow(false);
    }
    if (!made) return;
    // The new toolbar alone is selected for the user to work on.
    if (IdxBarDesignController* controller = dxBarDesignControllerSlot()) controller->SelectItem(bar, soExclusive);
  });
  return static_cast<TdxBar*>(made.Get());
}

void TdxBarManager::DeleteToolBar(TdxBar* ABar, bool AConfirmation) {
  if (!ABar) return;
  if (AConfirmation) {
    const String question = Format(cxLookUpResourceString(&dxSBAR_WANTTODELETETOOLBAR), {ABar->Caption()});
    // The question's loop may free the toolbar (or the form): it is not freed twice.
    int answer = IDCANCEL;
    if (!CallUserCode({this, ABar},
                      [&] { answer = dxBarShowAppMessageBox(question, MB_OKCANCEL | MB_ICONEXCLAMATION); }))
      return;
    if (answer != IDOK) return;
  }
  TObject::Free(ABar);
}

void TdxBarManager::HideAll() {
  if (IdxBarActiveMenus* menus = dxBarActiveMenus(); menus && menus->ActiveWindow()) menus->HideAll();
}

void TdxBarManager::RenameToolBar(TdxBar* ABar) {
  if (!ABar || !dxBarToolbarNameDialog()) return;
  String caption = ABar->Caption();
  // The dialog's loop may free the toolbar, or the form with this manager.
  bool renamed = false;
  if (!CallUserCode({this, ABar}, [&] { renamed = dxBarToolbarNameDialog()(this, tnmRename, caption); })) return;
  if (renamed) ABar->SetCaption(caption);
}

void TdxBarManager::ResetUsageDataWithConfirmation() {
  // The question's loop may free the form, and this manager with it.
  int answer = IDNO;
  if (!CallUserCode({this}, [&] {
        answer = dxBarShowAppMessageBox(cxLookUpResourceString(&dxSBAR_WANTTORESETUSAGEDATA),
                                        MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
      }))
    return;
  if (answer == IDYES) ResetUsageData();
}

bool TdxBarManager::CanEditInDesigner() const {
  const TComponentStateSet state = Owner() ? Owner()->ComponentState() : TComponentStateSet();
  return !(state.Contains(csDesigning) && state.Contains(csInline));
}

// The side docks are the first four registered, each at the position of its
// side. A side dock that goes leaves its side empty: the docks registered
// after it move up the list, and neither the next side nor a free-standing
// dock passes for the one that went. The toolbar list's slots name the side
// docks it made for as long as they live.
IdxBarDockControl* TdxBarManager::SideDockControl(TdxBarDockingStyle AStyle) const {
  if (AStyle == dsNone) return nullptr;
  if (FBars)
    if (IdxBarDockControl* dock = FBars->DockControls(AStyle)) return dock;
  const int index = static_cast<int>(AStyle) - 1;
  IdxBarDockControl* dock = index < DockControlCount() ? FDockControls[index] : nullptr;
  return dock && dock->DockingStyle() == AStyle ? dock : nullptr;
}

bool TdxBarManager::IsSideDock(IdxBarDockControl* ADockControl) const {
  if (!ADockControl) return false;
  for (TdxBarDockingStyle style : {dsLeft, dsTop, dsRight, dsBottom})
    if (SideDockControl(style) == ADockControl) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Toolbars waiting for their dock's window
// ---------------------------------------------------------------------------

void TdxBarManager::BeginBarRestoring() { FBarRestoring = true; }

void TdxBarManager::QueueBarRestore(TdxBar* ABar) {
  if (FBarRestoring && RestoreQueueIndexOf(ABar) < 0) FBarRestoringList.push_back(ABar);
}

void TdxBarManager::RemoveFromRestoreQueue(TdxBar* ABar) {
  FBarRestoringList.erase(std::remove(FBarRestoringList.begin(), FBarRestoringList.end(), ABar),
                          FBarRestoringList.end());
}

int TdxBarManager::RestoreQueueIndexOf(TdxBar* ABar) const {
  const auto found = std::find(FBarRestoringList.begin(), FBarRestoringList.end(), ABar);
  return found == FBarRestoringList.end() ? -1 : static_cast<int>(found - FBarRestoringList.begin());
}

void TdxBarManager::FreeBarRestoring() {
  FBarRestoring = false;
  FBarRestoringList.clear();
}

namespace {

// Without a dock a toolbar floats and can always show; the model's stand-in
// docks have no window to wait for.
bool DockHasWindow(IdxBarDockControl* ADock) {
  if (!ADock) return true;
  auto* window = dynamic_cast<TWinControl*>(ADock->DockControlObject());
  return !window || window->HandleAllocated();
}

}  // namespace

void TdxBarManager::RestoreQueuedBars(IdxBarDockControl* ADockControl) {
  // Toolbars stay queued: a dock may lose its window and get one again.
  std::vector<TdxBar*> restored;
  // The last queued first.
  for (TdxBar* bar : std::vector<TdxBar*>(FBarRestoringList.rbegin(), FBarRestoringList.rend()))
    if (ADockControl ? bar->RealDockControl() == ADockControl && bar->DockingStyle() != dsNone
                     : DockHasWindow(bar->RealDockControl()))
      restored.push_back(bar);
  if (ADockControl) {
    // The toolbars come back into the dock as its window was made with the
    // form's: each into its stored row, rows made up to it, and along each row
    // in the order of their stored places, so that the rows and their order
    // are those the dock had (the stored places stay as they are meanwhile).
    const bool vertical = ADockControl->DockingStyle() == dsLeft || ADockControl->DockingStyle() == dsRight;
    std::stable_sort(restored.begin(), restored.end(), [vertical](TdxBar* A, TdxBar* B) {
      if (A->Row() != B->Row()) return A->Row() < B->Row();
      return vertical ? A->DockedTop() < B->DockedTop() : A->DockedLeft() < B->DockedLeft();
    });
  }
  // OnBarVisibleChange, told of each toolbar shown, may free another of them,
  // the dock, or this manager: a toolbar that went is passed over, and the
  // restoring ends with the manager.
  TObjectWatch self(this);
  TObjectWatch dock(ADockControl ? ADockControl->DockControlObject() : nullptr);
  const TWatchedObjects<TdxBar> bars(restored);
  auto showAll = [&] {
    for (TdxBar* bar : bars) {
      if (bar) bar->SetVisible(true);
      if (!self) return;
    }
  };
  if (!ADockControl) {
    showAll();
    return;
  }
  const bool creating = IsCreatingHandles();
  if (!creating) FInternalState += bisHandleCreating;
  {
    TFinally done{[&] {
      if (!creating && self) FInternalState -= bisHandleCreating;
    }};
    showAll();
  }
  if (!self) return;
  // A dock that made its window alone: nothing waits any more once its
  // toolbars are back, and a toolbar whose window goes later is not queued.
  if (!creating && FBarRestoringList.empty()) FreeBarRestoring();
  if (!creating && dock) ADockControl->UpdateDock();
}

// ---------------------------------------------------------------------------
// Customization, selection and dialogs
// ---------------------------------------------------------------------------

void TdxBarManager::Customizing(bool AValue) {
  if (FIsCustomizing == AValue) return;
  // One customization at a time in the process. The design controller is made
  // on first use: opening the customization form is such a use.
  IdxBarDesignController* controller = dxBarDesignControllerSlot();
  if (!controller && AValue) controller = dxBarSharedDesignController();
  if (AValue && ((controller && controller->CustomizationFormWindow()) ||
                 (dxBarManagerList() && dxBarManagerList()->CustomizingBarManager())))
    return;
  // Open menus close before the item controls are made anew; a menu's OnCloseUp may free the
  // form, and this manager with it.
  if (!CallUserCode({this}, [&] { HideAll(); })) return;
  FIsCustomizing = AValue;
  // No hint while customizing: one that shows or waits goes now.
  if (AValue) HideHint();
  // A toolbar's item controls going run a focused edit's OnExit, which may
  // free a toolbar still to come, or the form with this manager.
  TObjectWatch self(this);
  {
    TWatchedObjects<TdxBar> bars;
    for (int i = 0; i < FBars->Count(); ++i) bars.Add(FBars->Items(i));
    for (size_t i = 0; i < bars.Count() && self; ++i) {
      if (TdxBar* bar = bars[i]) bar->ItemLinks()->RebuildLists();
      if (TdxBar* bar = bars[i])
        if (IdxBarControl* control = bar->Control()) control->RebuildItemControls();
    }
  }
  if (!self) return;
  for (int i = 0; i < ItemCount(); ++i)
    if (TdxBarItemLinks* links = Items(i)->ItemLinks()) links->RebuildLists();
  for (int i = 0; i < PopupMenuCount(); ++i)
    if (auto* owner = dynamic_cast<IdxBarLinksOwner*>(PopupMenuAt(i)))
      if (TdxBarItemLinks* links = owner->GetItemLinks()) links->RebuildLists();
  // The form's show and hide handlers may free this manager's form.
  if (controller && !CallUserCode({this}, [&] { controller->ShowCustomizationForm(this, AValue); })) return;
  for (int i = 0; i < FBars->Count(); ++i)
    if (IdxBarControl* control = FBars->Items(i)->Control()) control->RefreshBarBackground();
}

void TdxBarManager::SetSelectedItem(TdxBarItemControlBase* AValue) {
  if (FSelectedItem == AValue) return;
  // The selection moves to another toolbar: the old one lets go of its own.
  if (IsCustomizing() && FSelectedItem) {
    TdxBarItemLinks* oldRoot = RootLinksOf(FSelectedItem);
    if (oldRoot && (!AValue || RootLinksOf(AValue) != oldRoot)) {
      IdxBarControl* control = oldRoot->BarControl();
      if (dynamic_cast<TdxBar*>(oldRoot->LinksOwner())) {
        if (control) control->DeselectItemControl();
      } else if (IdxBarDesignController* controller = dxBarDesignControllerSlot();
                 control && controller && controller->SubMenuEditorWindow()) {
        // While customizing, a menu that is no toolbar's is the sub-menu
        // editor's: its window goes with the selection.
        oldRoot->DestroyBarControl();
      }
    }
  }
  FSelectedItem = AValue;
}

HWND TdxBarManager::DialogParentHandle() const {
  if (IdxBarDesignController* controller = dxBarDesignControllerSlot(); controller && IsRunTimeCustomizing())
    if (HWND form = controller->CustomizationFormWindow()) return form;
  if (Application && Application->Handle() && IsWindowVisible(Application->Handle())) return Application->Handle();
  TWinControl* owner = OwnerControl();
  return owner ? owner->Handle() : nullptr;
}

void TdxBarManager::DisableFloatingBarWindows() {
  for (int i = 0; i < FBars->Count(); ++i) {
    TdxBar* bar = FBars->Items(i);
    TWinControl* window = WindowOf(bar->Control());
    if (bar->DockingStyle() != dsNone || !window || !window->HandleAllocated() || !IsWindowEnabled(window->Handle()))
      continue;
    EnableWindow(window->Handle(), FALSE);
    FDisabledToolBarsList.push_back(bar);
  }
}

void TdxBarManager::EnableFloatingBarWindows() {
  const std::vector<TdxBar*> disabled = std::exchange(FDisabledToolBarsList, {});
  for (TdxBar* bar : disabled) {
    // A toolbar freed or hidden meanwhile has no window to enable.
    if (FBars->IndexOf(bar) < 0) continue;
    if (TWinControl* window = WindowOf(bar->Control()); window && window->HandleAllocated())
      EnableWindow(window->Handle(), TRUE);
  }
}

void TdxBarManager::RunItemDrag(TdxBarItem* AItem, TdxBarItemLink* AItemLink) {
  if (!FDragInfo || IsDragging() || (!AItem && !AItemLink)) return;
  if (!AItem) AItem = AItemLink->Item();
  // The drag always ends, also when its loop or its drop raises. What runs in
  // the loop may free the form, and this manager and its drag information
  // with it: the drag then ended with them.
  TObjectWatch self(this);
  try {
    FDragInfo->BeginDrag(AItem, AItemLink);
    // Beginning hands the mouse messages that wait to their windows, whose
    // handlers may have freed the form already.
    if (self && FDragInfo) FDragInfo->HandleDragging();
  } catch (...) {
    if (self && FDragInfo) FDragInfo->EndDrag();
    throw;
  }
  if (self && FDragInfo) FDragInfo->EndDrag();
}

bool TdxBarManager::IsDragging() const { return FDragInfo && FDragInfo->DraggingItem(); }

void TdxBarManager::DesignerSelectObject(TPersistent* AObject, TdxBarSelectionOperation AOperation) {
  if (IdxBarDesigner* designer = dxBarDesignerOf(this)) designer->SelectObject(AObject, AOperation);
}

void TdxBarManager::FetchSelectedObjects(TdxObjectList* AList) const {
  AList->Clear();
  IdxBarDesigner* designer = dxBarDesignerOf(const_cast<TdxBarManager*>(this));
  if (!designer) return;
  TObjectPtr<TdxObjectList> selection(Make<TdxObjectList>());
  designer->GetSelection(selection.get());
  for (int i = 0; i < selection->Count(); ++i)
    if (auto* object = dynamic_cast<TPersistent*>(selection->Get(i));
        object && designer->GetSelectionStatus(object) == ssActiveSelected)
      AList->Add(object);
}

// ---------------------------------------------------------------------------
// Mouse tracking and hot tracking
// ---------------------------------------------------------------------------

void TdxBarManager::StartMouseTracking(IdxBarControl* AControl) {
  if (AControl == FMouseTrackingBarControl) return;
  if (IdxBarControl* previous = std::exchange(FMouseTrackingBarControl, nullptr)) {
    if (auto* caller = dynamic_cast<IcxMouseTrackingCaller*>(previous->BarControlObject())) {
      cxStopMouseTracking(caller);
      caller->TrackedMouseLeft();
    }
  }
  FMouseTrackingBarControl = AControl;
  TWinControl* window = WindowOf(AControl);
  auto* caller = AControl ? dynamic_cast<IcxMouseTrackingCaller*>(AControl->BarControlObject()) : nullptr;
  if (!window || !caller || !window->HandleAllocated()) return;
  // The whole window, frame included, in its client coordinates.
  RECT bounds;
  GetWindowRect(window->Handle(), &bounds);
  MapWindowPoints(nullptr, window->Handle(), reinterpret_cast<POINT*>(&bounds), 2);
  cxStartMouseTracking(window, TRect(bounds.left, bounds.top, bounds.right, bounds.bottom), caller);
}

void TdxBarManager::ReleaseMouseTracking(IdxBarControl* AControl) {
  if (!AControl || AControl != FMouseTrackingBarControl) return;
  FMouseTrackingBarControl = nullptr;
  if (auto* caller = dynamic_cast<IcxMouseTrackingCaller*>(AControl->BarControlObject())) cxStopMouseTracking(caller);
}

void TdxBarManager::RefreshHotTrackUnderMouse(IdxBarControl* AControl) {
  POINT cursor;
  if (!GetCursorPos(&cursor)) return;
  HWND under = WindowFromPoint(cursor);
  auto* control = dynamic_cast<IdxBarControl*>(FindControl(under));
  if (!control || (AControl && control != AControl)) return;
  control->ResetLastMousePos();
  ScreenToClient(under, &cursor);
  PostMessageW(under, WM_MOUSEMOVE, 0, MAKELPARAM(cursor.x, cursor.y));
}

// ---------------------------------------------------------------------------
// Dock controls
// ---------------------------------------------------------------------------

void TdxBarManager::UnregisterDockControl(IdxBarDockControl* ADockControl) {
  const auto registered = std::find(FDockControls.begin(), FDockControls.end(), ADockControl);
  if (!ADockControl || registered == FDockControls.end()) return;
  FDockControls.erase(registered);
  // A dock that goes while the form lives leaves its toolbars without a
  // place: they hide rather than float at a stale position. When the form
  // goes, the toolbars go with it and keep the visibility the layout saves.
  TWinControl* owner = OwnerControl();
  const bool teardown = IsDestroying() || (owner && owner->ComponentState().Contains(csDestroying));
  if (FBars) {
    std::vector<TdxBar*> bars;
    for (int i = 0; i < FBars->Count(); ++i) bars.push_back(FBars->Items(i));
    // A toolbar hidden here tells OnBarVisibleChange, mostly as the dock is
    // being freed: a handler that frees the manager, or the form, frees it
    // once that free has ended (or the hiding, when no free is under way).
    TObjectWatch self(this);
    CallUserCodeWhileFreeing({this, Owner()}, [&] {
      for (TdxBar* bar : bars)
        if (self && FBars->IndexOf(bar) >= 0) bar->DockControlRemoving(ADockControl, !teardown);
    });
    if (!self) return;
    FBars->ForgetSideDock(ADockControl);
  }
  // The notice is one link for both sides: a popup menu link of this manager
  // on the dock still needs it, to let go of the dock when it is freed.
  if (auto* component = dynamic_cast<TComponent*>(ADockControl->DockControlObject())) {
    bool linked = false;
    for (int i = 0; FPopupMenuLinks && i < FPopupMenuLinks->Count() && !linked; ++i)
      linked = FPopupMenuLinks->Items(i)->Control() == component;
    if (!linked) component->RemoveFreeNotification(this);
  }
  if (auto* control = dynamic_cast<TControl*>(ADockControl->DockControlObject());
      control && !control->ComponentState().Contains(csDestroying))
    control->SetParentColor(true);
}
