/*
 * Keeps the run-time selection in one component list, which holds the state for selection queries
 * and changes. Requests to select go through Select, which swaps out the entries of the same
 * family, toolbars or non-toolbars. The list calls back into the controller: its per-item
 * notification tells the component that its selection state changed, and its list-change event is
 * passed on to OnSelectionChanged.
 */
#include "bars/customization/dxBarRunTimeSelectionController.h"

#include "bars/model/dxBarComponents.h"
#include "bars/model/dxBarToolbars.h"
#include "foundation/cxClassesComponents.h"

BEGIN_CLASS(TdxBarRunTimeSelectionController, TObject, nullptr)
END_CLASS

namespace {

void RunTimeSelectionStateChanged(TComponent* AComponent) {
  // A component on its way out is only dropped from the list, never asked.
  if (!AComponent || AComponent->ComponentState().Contains(csDestroying)) return;
  if (auto* selectable = dxBarSelectableIntfOf(AComponent)) selectable->SelectionStateChanged();
}

bool RunTimeSelectionIsToolbar(TObject* AObject) { return dynamic_cast<TdxBar*>(AObject) != nullptr; }

}  // namespace

TdxBarRunTimeSelectionController::TdxBarRunTimeSelectionController() : FSelectionList(Make<TcxComponentList>()) {
  FSelectionList->OnNotify =
      TcxComponentListNotifyEvent::Bind<&TdxBarRunTimeSelectionController::SelectionListNotify>(this);
  FSelectionList->OnComponentListChanged =
      TcxComponentListChangeEvent::Bind<&TdxBarRunTimeSelectionController::SelectionListChanged>(this);
}

TdxBarRunTimeSelectionController::~TdxBarRunTimeSelectionController() {
  // Both handlers are bound to this object, so they are detached before the list is freed;
  // otherwise its teardown could call back into a controller being destroyed.
  FSelectionList->OnComponentListChanged = {};
  FSelectionList->OnNotify = {};
  TObject::Free(FSelectionList);
}

void TdxBarRunTimeSelectionController::SelectionListNotify(TObject*, TComponent* AComponent, TListNotification) {
  RunTimeSelectionStateChanged(AComponent);
}

void TdxBarRunTimeSelectionController::SelectionListChanged(TObject*, TComponent*, TcxComponentCollectionNotification) {
  if (FOnSelectionChanged) FOnSelectionChanged(this);
}

TdxBarSelectionStatus TdxBarRunTimeSelectionController::GetSelectionStatus(TPersistent* AObject) {
  return IsComponentSelected(AObject) ? ssActiveSelected : ssUnselected;
}

void TdxBarRunTimeSelectionController::SelectObject(TPersistent* AObject, TdxBarSelectionOperation AOperation) {
  SelectComponent(AObject, AOperation);
}

void TdxBarRunTimeSelectionController::GetSelection(TdxObjectList* AList) {
  if (!AList) return;
  // Appends to AList without clearing it, so entries the caller already put there stay.
  for (int i = 0; i < FSelectionList->Count(); ++i) AList->Add(FSelectionList->Get(i));
}

bool TdxBarRunTimeSelectionController::IsComponentSelected(TPersistent* AComponent) {
  return AComponent && FSelectionList->TObjectList::IndexOf(AComponent) >= 0;
}

int TdxBarRunTimeSelectionController::SelectionCount() const { return FSelectionList->Count(); }

// With toolbar A and button B selected, selecting button C deletes only B and leaves A and C. Null
// counts as a non-toolbar: it drops the selected non-toolbar and adds nothing.
void TdxBarRunTimeSelectionController::Select(TPersistent* AComponent) {
  if (IsComponentSelected(AComponent)) return;
  const bool toolbar = RunTimeSelectionIsToolbar(AComponent);
  // One selection is one change for the listeners, however many entries it replaces.
  FSelectionList->BeginUpdate();
  bool changed = false;
  // Runs backwards because Delete shifts the later entries down.
  for (int i = FSelectionList->Count() - 1; i >= 0; --i)
    if (RunTimeSelectionIsToolbar(FSelectionList->Get(i)) == toolbar) {
      FSelectionList->Delete(i);
      changed = true;
    }
  if (auto* component = dynamic_cast<TComponent*>(AComponent)) {
    FSelectionList->Add(component);
    changed = true;
  }
  if (changed)
    FSelectionList->EndUpdate();
  else
    FSelectionList->CancelUpdate();
}

void TdxBarRunTimeSelectionController::SelectComponent(TPersistent* AComponent,
                                                       TdxBarSelectionOperation ASelectionOperation) {
  if (ASelectionOperation == soExclude) return;
  Select(AComponent);
}

void TdxBarRunTimeSelectionController::SetSelection(TdxObjectList* AList) {
  FSelectionList->BeginUpdate();
  // Ends the outer update even if a Select throws. A null or empty AList leaves the selection as
  // it was.
  TFinally done{[this] { FSelectionList->EndUpdate(); }};
  for (int i = 0; AList && i < AList->Count(); ++i) Select(dynamic_cast<TPersistent*>(AList->Get(i)));
}
