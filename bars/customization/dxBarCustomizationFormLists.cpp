// The list layer of the customization form: how model changes and the
// designer's selection reach its lists, and how the lists' actions work.
#include "bars/customization/dxBarCustomCustomizationForm.h"
#include "bars/customization/dxBarRunTimeSelectionController.h"
#include "bars/model/dxBarComponents.h"
#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarSubItems.h"
#include "bars/model/dxBarToolbars.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/StdCtrls.h"

#include <algorithm>

namespace {

// Returns the row numbers in ascending order in both list modes. The callers lean on that order:
// the front element is the topmost row, and the move checks in UpdateListActions compare each
// entry with its position. In a single-select list the result holds one row, or none while
// ItemIndex is -1.
std::vector<int> CustListSelectedRows(TListBox* AListBox) {
  std::vector<int> rows;
  const int count = AListBox->Items()->Count();
  if (AListBox->MultiSelect()) {
    for (int i = 0; i < count; ++i)
      if (AListBox->GetSelected(i)) rows.push_back(i);
  } else if (const int index = AListBox->ItemIndex(); index >= 0 && index < count) {
    rows.push_back(index);
  }
  return rows;
}

}  // namespace

// The run-time controller takes precedence over the manager's own designer. The callers test the
// result for null before they use it.
IdxBarDesigner* TdxBarCustomCustomizationForm::ListDesigner() {
  if (FRunTimeSelectionController) return FRunTimeSelectionController;
  return dxBarDesignerOf(BarManager);
}

// Rows that carry no object are left out, so the result can be shorter than the number of selected
// rows. The objects keep the order of their rows.
std::vector<TObject*> TdxBarCustomCustomizationForm::ListBoxSelectedObjects(TListBox* AListBox) {
  std::vector<TObject*> objects;
  if (!AListBox) return objects;
  for (int row : CustListSelectedRows(AListBox))
    if (TObject* object = AListBox->Items()->GetObject(row)) objects.push_back(object);
  return objects;
}

// Scrolls by the topmost selected row alone; with a long selection the lower rows may stay out of
// view.
void TdxBarCustomCustomizationForm::MakeListBoxSelectionVisible(TListBox* AListBox) {
  const std::vector<int> rows = CustListSelectedRows(AListBox);
  if (rows.empty() || !AListBox->HandleAllocated()) return;
  const int row = rows.front();
  // Whole rows only: a client height of 100 with rows of 22 gives 4. With TopIndex 3 and row 10,
  // 10 > 3 + 4 - 1, so the top becomes 10 - 4 + 1 = 7 and row 10 is the last whole row shown. The
  // inner max prevents a division by zero, the outer one counts at least one row in a very low
  // list.
  const int visible = std::max(1, AListBox->ClientHeight() / std::max(1, AListBox->ItemHeight()));
  if (row < AListBox->TopIndex())
    AListBox->SetTopIndex(row);
  else if (row > AListBox->TopIndex() + visible - 1)
    AListBox->SetTopIndex(row - visible + 1);
}

// A change of one known item rewrites just its row; every other action, or a null item, rebuilds
// the list. The work itself is done by the list's helper, which receives the messages sent here
// through the list's window procedure.
void TdxBarCustomCustomizationForm::SynchronizeListBox(TListBox* AListBox, TObject* AItem,
                                                       TcxComponentCollectionNotification AAction) {
  if (!AListBox || !BarManager || BarManager->ComponentState().Contains(csDestroying)) return;
  TStrings* rows = AListBox->Items();
  rows->BeginUpdate();
  // Read before the rows are cleared, and put back after EndUpdate, so that a rebuild does not
  // throw the user back to the top of the list.
  const int top = AListBox->TopIndex();
  {
    TFinally done{[rows] { rows->EndUpdate(); }};
    if (AAction == ccnChanged && AItem) {
      const int row = rows->IndexOfObject(AItem);
      if (row >= 0) {
        // The helper writes the row's text and object anew, so the selected state is noted first
        // and set again afterwards.
        const bool selected = AListBox->MultiSelect() && AListBox->GetSelected(row);
        AListBox->Perform(dxWM_LB_SYNCHRONIZE(), reinterpret_cast<WPARAM>(AItem), row);
        if (AListBox->MultiSelect()) AListBox->SetSelected(row, selected);
      }
      AListBox->Perform(dxWM_LB_UPDATEEVENTS(), 0, 0);
    } else {
      rows->Clear();
      // A zero WParam asks the helper to fill the list. Its Fill methods only append, so without
      // the Clear before it the rows would double. The selection message has to come last, as it
      // needs the new rows.
      AListBox->Perform(dxWM_LB_SYNCHRONIZE(), 0, 0);
      AListBox->Perform(dxWM_LB_SYNCHRONIZESELECTION(), 0, 0);
    }
  }
  // After a rebuild the list may be shorter: an old top of 12 means nothing to a list of 8 rows
  // and is dropped.
  if (top >= 0 && top < rows->Count()) AListBox->SetTopIndex(top);
  MakeListBoxSelectionVisible(AListBox);
}

void TdxBarCustomCustomizationForm::PullDesignerSelection(TListBox* AListBox) {
  if (!AListBox) return;
  // While PushListBoxSelection hands this list's selection to the designer, the list is itself the
  // source, and its rows are not selected over again from a designer that may have heard only part
  // of it.
  if (AListBox != FAlreadySynchronous) {
    TObjectPtr<TdxObjectList> selection(Make<TdxObjectList>());
    if (IdxBarDesigner* designer = ListDesigner()) designer->GetSelection(selection.get());
    TStrings* rows = AListBox->Items();
    auto selected = [&](int ARow) {
      TObject* object = rows->GetObject(ARow);
      return object && selection->IndexOf(object) >= 0;
    };
    rows->BeginUpdate();
    {
      TFinally done{[rows] { rows->EndUpdate(); }};
      if (AListBox->MultiSelect()) {
        for (int i = 0; i < rows->Count(); ++i) AListBox->SetSelected(i, selected(i));
      } else {
        // A single-select list can show one row: the last match wins, and -1 clears the selection
        // when no row matches.
        int index = -1;
        for (int i = 0; i < rows->Count(); ++i)
          if (selected(i)) index = i;
        AListBox->SetItemIndex(index);
        if (AListBox->HandleAllocated()) SendMessageW(AListBox->Handle(), WM_NCPAINT, 0, 0);
      }
    }
    MakeListBoxSelectionVisible(AListBox);
  }
  // Sent for the pushing list too: its rows stay as they are, but the actions still have to follow
  // the new selection.
  AListBox->Perform(dxWM_LB_UPDATEEVENTS(), 0, 0);
}

// The reverse of PullDesignerSelection. False means that this form is gone, and the caller must
// return without touching the form, the list or its helper.
bool TdxBarCustomCustomizationForm::PushListBoxSelection(TListBox* AListBox) {
  if (!AListBox) return true;
  // The host's designer tells its listeners of each object selected; they may
  // free the selected objects, or the designed form with the manager and this form.
  TObjectWatch alive(this);
  FAlreadySynchronous = AListBox;
  TFinally done{[this, &alive] {
    if (alive) FAlreadySynchronous = nullptr;
  }};
  IdxBarDesigner* designer = ListDesigner();
  if (!designer) return true;
  const std::vector<TObject*> objects = ListBoxSelectedObjects(AListBox);
  if (objects.empty()) {
    // With no object selected in the list, the manager itself becomes the designer's selection.
    designer->SelectObject(BarManager, soExclusive);
  } else if (FRunTimeSelectionController) {
    TObjectPtr<TdxObjectList> list(Make<TdxObjectList>());
    for (TObject* object : objects) list->Add(object);
    FRunTimeSelectionController->SetSelection(list.get());
  } else {
    const TWatchedObjects<TObject> objectsAlive(objects);
    // The first object that is really selected replaces the old selection and the later ones join
    // it. The flag drops only after a SelectObject call, so if the first object has gone or is not
    // persistent, the next one still starts a fresh selection.
    bool first = true;
    for (size_t i = 0; i < objectsAlive.Count() && alive; ++i)
      if (auto* persistent = dynamic_cast<TPersistent*>(objectsAlive[i])) {
        designer->SelectObject(persistent, first ? soExclusive : soAdd);
        first = false;
      }
  }
  return alive.Alive();
}

void TdxBarCustomCustomizationForm::UpdateListActions(TListBox* AListBox, TAction* AAdd, TAction* ADelete,
                                                      TAction* AMoveUp, TAction* AMoveDown,
                                                      TdxBarListCanDeleteProc ACanDelete) {
  if (!AListBox) return;
  if (AAdd) AAdd->SetEnabled(BarManager->CanEditInDesigner());
  const std::vector<int> rows = CustListSelectedRows(AListBox);
  const int count = AListBox->Items()->Count();
  const int selected = static_cast<int>(rows.size());
  if (ADelete) {
    IdxBarDesigner* designer = ListDesigner();
    // One refusal disables the action for the whole selection, and an empty selection disables it
    // from the start. A check passed by the caller takes the place of the designer's.
    bool enabled = selected > 0;
    for (int row : rows) {
      if (!enabled) break;
      TObject* object = AListBox->Items()->GetObject(row);
      if (ACanDelete)
        enabled = (this->*ACanDelete)(object);
      else
        enabled = designer && designer->CanDeleteComponent(dynamic_cast<TComponent*>(object));
    }
    ADelete->SetEnabled(enabled);
  }
  bool up = false, down = false;
  // The selection can move up unless it already fills the first rows, and down unless it fills the
  // last. With 5 rows and rows 0 and 1 selected, up stays false, while 0 differs from 5 - 2 + 0 =
  // 3, so down is true. Rows 0 and 2 can move up, because the gap between them can close.
  for (int i = 0; i < selected; ++i) {
    up = up || rows[i] != i;
    down = down || rows[i] != count - selected + i;
  }
  if (AMoveUp) AMoveUp->SetEnabled(up);
  if (AMoveDown) AMoveDown->SetEnabled(down);
}

bool TdxBarCustomCustomizationForm::IsBarDeletable(TObject* ABar) {
  auto* selectable = dxBarSelectableIntfOf(ABar);
  return selectable && selectable->MayBeDeleted(true);
}

void TdxBarCustomCustomizationForm::UpdateToolbarListActions() {
  TdxBar* bar = SelectedBar();
  // At run time a predefined toolbar keeps its name; while designing, any selected one may be
  // renamed.
  aRenameToolBar->SetEnabled(bar && (BarManager->Designing() || !bar->IsPredefined()));
  aResetToolBar->SetEnabled(bar && bar->CanReset());
  UpdateListActions(GetToolbarsListBox(), aNewToolBar, aDeleteToolBar, nullptr, nullptr,
                    &TdxBarCustomCustomizationForm::IsBarDeletable);
}

void TdxBarCustomCustomizationForm::UpdateCommandListActions() {
  TListBox* commands = GetCommandsListBox();
  if (!commands) return;
  const std::vector<TObject*> selected = ListBoxSelectedObjects(commands);
  // Stays null unless exactly one command is selected; the submenu editor is then disabled and the
  // description shown is empty.
  TObject* single = selected.size() == 1 ? selected.front() : nullptr;
  aSubMenuEditor->SetEnabled(dynamic_cast<TdxBarSubItem*>(single) || dynamic_cast<TdxBarContainerItem*>(single));
  IdxBarDesigner* designer = ListDesigner();
  // Clearing needs a designer, at least one row and its consent for every command in the list,
  // selected or not; the loop stops at the first refusal.
  bool clear = commands->Items()->Count() > 0 && designer;
  for (int i = 0; clear && i < commands->Items()->Count(); ++i)
    clear = designer->CanDeleteComponent(dynamic_cast<TComponent*>(commands->Items()->GetObject(i)));
  aClearItemList->SetEnabled(clear);
  UpdateListActions(commands, aAddItem, aDeleteItem, aMoveUpItem, aMoveDownItem);
  auto* item = dynamic_cast<TdxBarItem*>(single);
  ShowItemDescription(item ? item->Description() : String());
}

bool TdxBarCustomCustomizationForm::DeleteListBoxSelection(TListBox* AListBox, bool AUpdateSelection,
                                                           TdxBarListFreeProc AFreeProc) {
  if (!AListBox) return true;
  // Freeing an object runs handlers (OnBarDelete, OnDestroy) that may free the customized
  // form, and the manager and this form with it, or another object of the selection. The
  // designer hears of the change in every case, and its answer may free them too: the
  // caller learns of that as well, so the signal comes before the answer is given.
  TAliveScope alive{this, BarManager, AListBox};
  bool left = false;
  {
    TFinally signal{[&] {
      if (alive) BarManager->SignalDesignerModified();
    }};
    left = DeleteListBoxRows(AListBox, AUpdateSelection, AFreeProc);
  }
  // Tested after the signal has been sent, so a form freed by the designer's answer is reported as
  // well.
  return left && alive;
}

bool TdxBarCustomCustomizationForm::DeleteListBoxRows(TListBox* AListBox, bool AUpdateSelection,
                                                      TdxBarListFreeProc AFreeProc) {
  TAliveScope alive{this, BarManager, AListBox};
  TStrings* rows = AListBox->Items();
  const std::vector<int> selectedRows = CustListSelectedRows(AListBox);
  auto isSelected = [&](int ARow) {
    return std::find(selectedRows.begin(), selectedRows.end(), ARow) != selectedRows.end();
  };
  // Picks the row to select afterwards: the nearest unselected one below the focused row, else the
  // nearest above. With rows 0 to 4 and 3 and 4 selected, focus on 4, that is row 2. It is
  // remembered by its object, since row numbers shift as rows go.
  const int index = AListBox->ItemIndex();
  int next = -1;
  for (int i = index + 1; next < 0 && i < rows->Count(); ++i)
    if (!isSelected(i)) next = i;
  for (int i = index - 1; next < 0 && i >= 0; --i)
    if (!isSelected(i)) next = i;
  TObject* nextObject = next >= 0 ? rows->GetObject(next) : nullptr;
  // The objects first: freeing one may refill the list at once.
  // The addresses stay: a row is found by its object's address also after the object went.
  std::vector<TObject*> objects;
  for (int row : selectedRows) objects.push_back(rows->GetObject(row));
  const TWatchedObjects<TObject> objectsAlive(objects);
  rows->BeginUpdate();
  {
    TFinally done{[&] {
      if (alive) rows->EndUpdate();
    }};
    // Runs from the last row to the first, which suits the search in DeleteRowOfObject: each next
    // row lies above the one just deleted.
    for (size_t i = objects.size(); i-- > 0;) {
      TObject* object = objects[i];
      // The row goes with its object: a row must never show a freed object
      // until the deferred refresh comes.
      DeleteRowOfObject(AListBox, object);
      if (!object || !objectsAlive[i]) continue;
      FreeRowObject(AListBox, object, AFreeProc);
      if (!alive) return false;
    }
  }
  // Gives -1, and so no selection, if the chosen object's row went away during the frees.
  const int nextRow = nextObject ? rows->IndexOfObject(nextObject) : -1;
  if (AListBox->MultiSelect())
    for (int i = 0; i < rows->Count(); ++i) AListBox->SetSelected(i, i == nextRow);
  AListBox->SetItemIndex(nextRow);
  return !AUpdateSelection || PushListBoxSelection(AListBox);
}

void TdxBarCustomCustomizationForm::DeleteRowOfObject(TListBox* AListBox, TObject* AObject) {
  TStrings* rows = AListBox->Items();
  const int count = rows->Count();
  auto last = std::find_if(FLastDeletedRows.begin(), FLastDeletedRows.end(),
                           [AListBox](const auto& AEntry) { return AEntry.first == AListBox; });
  if (last == FLastDeletedRows.end()) last = FLastDeletedRows.insert(FLastDeletedRows.end(), {AListBox, count});
  // The search starts where this list last lost a row and goes up first, then down. After row 7 is
  // deleted, the next search begins at row 6, so deleting a block from its end finds each row at
  // once. The clamp covers a list that has been refilled with fewer rows since.
  const int start = std::clamp(last->second, 0, count);
  int row = -1;
  for (int i = start - 1; row < 0 && i >= 0; --i)
    if (rows->GetObject(i) == AObject) row = i;
  for (int i = start; row < 0 && i < count; ++i)
    if (rows->GetObject(i) == AObject) row = i;
  if (row < 0) return;
  rows->Delete(row);
  last->second = row;
}

// Notes the list and object whose row is already removed for as long as the free runs, then puts
// the outer pair back, unless the free took this form with it.
void TdxBarCustomCustomizationForm::FreeRowObject(TListBox* AListBox, TObject* AObject, TdxBarListFreeProc AFreeProc) {
  // Nested frees (an OnDestroy that frees another command) look for their own rows.
  TListBox* const savedList = std::exchange(FRowGoneList, AListBox);
  TObject* const savedObject = std::exchange(FRowGoneObject, AObject);
  TAliveScope alive{this};
  TFinally restore{[&] {
    if (!alive) return;
    FRowGoneList = savedList;
    FRowGoneObject = savedObject;
  }};
  if (AFreeProc)
    (this->*AFreeProc)(AObject);
  else
    TObject::Free(AObject);
}

bool TdxBarCustomCustomizationForm::MoveListBoxSelection(TListBox* AListBox, TcxComponentList* AList, int ADirection) {
  if (!AListBox || !AList || (ADirection != -1 && ADirection != 1)) return true;
  std::vector<TObject*> objects;
  for (TObject* object : ListBoxSelectedObjects(AListBox))
    if (AList->TObjectList::IndexOf(object) >= 0) objects.push_back(object);
  const int n = static_cast<int>(objects.size());
  // The list's change handlers, run as its update ends, and the host's designer, told of the
  // move, may free the designed form with the manager, the list and this form.
  TAliveScope alive{this, BarManager};
  if (n > 0) {
    TObjectWatch listAlive(AList);
    AList->BeginUpdate();
    TFinally done{[&] {
      if (listAlive) AList->EndUpdate();
    }};
    auto indexOf = [AList](TObject* AObject) { return AList->TObjectList::IndexOf(AObject); };
    if (ADirection < 0) {
      // The selected objects close up behind the first one. In A B C D E with C and E selected, C
      // goes from 2 to 1 and E to 1 + 1 = 2, giving A C E B D. At the top the first stays at 0 and
      // the others still close up.
      const int first = std::max(indexOf(objects.front()) - 1, 0);
      AList->Move(indexOf(objects.front()), first);
      for (int i = 1; i < n; ++i) AList->Move(indexOf(objects[i]), first + i);
    } else {
      // The mirror case, placed from the back so that objects already placed keep their positions.
      // In A B C D E with A and C selected, C goes to 3 and A to 3 - 1 + 0 = 2, giving B D A C E.
      const int last = std::min(indexOf(objects.back()) + 1, AList->Count() - 1);
      AList->Move(indexOf(objects.back()), last);
      for (int i = n - 2; i >= 0; --i) AList->Move(indexOf(objects[i]), last - (n - 1) + i);
    }
  }
  // Checked after the block above has ended, because EndUpdate runs there and its change handlers
  // may have freed the manager.
  if (!alive) return false;
  BarManager->SignalDesignerModified();
  return alive.Alive();
}
