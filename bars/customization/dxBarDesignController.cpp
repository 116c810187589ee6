#include "bars/customization/dxBarDesignController.h"

#include "bars/customization/dxBarCustomCustomizationForm.h"
#include "bars/customization/dxBarPopupMenuEd.h"
#include "bars/customization/dxBarQuickCustomization.h"
#include "bars/customization/dxBarToolbarsPopup.h"
#include "bars/controls/dxBarControls.h"
#include "bars/controls/dxBarItemControls.h"
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/model/dxBarComponents.h"
#include "bars/model/dxBarEditItems.h"
#include "bars/model/dxBarHooks.h"
#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarStrs.h"
#include "bars/model/dxBarToolbars.h"
#include "foundation/cxClasses.h"
#include "platform/core/ResStrings.h"

#include <algorithm>

BEGIN_CLASS(TdxBarDesignController, TcxDesignController, nullptr)
END_CLASS

TCustomForm* TdxBarDesignController::CustomizationForm() { return dxBarGetCustomizationForm(); }

HWND TdxBarDesignController::CustomizationFormWindow() {
  TCustomForm* form = CustomizationForm();
  return form && form->HandleAllocated() ? form->Handle() : nullptr;
}

void TdxBarDesignController::ShowCustomizationForm(TdxBarManager* AManager, bool AShow) {
  dxBarShowCustomizationForm(AManager, AShow);
}

TdxBarManager* TdxBarDesignController::CustomizationFormManager() {
  TdxBarCustomCustomizationForm* form = dxBarGetCustomizationForm();
  return form ? form->BarManager : nullptr;
}

bool TdxBarDesignController::IsCustomizationFormActive() {
  TCustomForm* form = CustomizationForm();
  return form && form->Active();
}

void TdxBarDesignController::UpdateCustomizationFormVisibility(const WINDOWPOS& APos) {
  if (TdxBarCustomCustomizationForm* form = dxBarGetCustomizationForm()) form->UpdateVisibility(APos);
}

void TdxBarDesignController::CustomizationFormStyleChanged() { dxBarNotifyCustomizationFormStyleChanged(); }

void TdxBarDesignController::UpdateCustomizationFormHelpButton() { dxBarUpdateCustomizationFormHelpButton(); }

void TdxBarDesignController::UpdateCustomizationFormOptions() { dxBarUpdateCustomizationFormOptions(); }

HWND TdxBarDesignController::SubMenuEditorWindow() {
  TdxBarSubMenuEditor* editor = dxBarGetSubMenuEditor();
  return editor && editor->HandleAllocated() ? editor->Handle() : nullptr;
}

void TdxBarDesignController::AfterConstruction() {
  TcxDesignController::AfterConstruction();
  FNotifyComponent = Make<TcxFreeNotificator>(nullptr);
  FNotifyComponent->OnFreeNotification = TcxFreeNotificationEvent::Bind<&TdxBarDesignController::FreeNotification>(this);
  FInternalItems = Make<TComponentList>(true);
  FRegisteredBarControlDesignHelpers = Make<TcxRegisteredClassList>();
}

TdxBarDesignController::~TdxBarDesignController() {
  FLastSelectedItem = nullptr;
  cxReleaseObjectLink(FCustomizationPopup);
  if (FInternalItems) TObject::Free(FInternalItems);
  if (FNotifyComponent) TObject::Free(FNotifyComponent);
  TObject::Free(FRegisteredBarControlDesignHelpers);
}

// ---------------------------------------------------------------------------
// Internal items
// ---------------------------------------------------------------------------

// The manager's item list held in update mode: its update ends silently only
// while it holds what it held, so a command a handler freed leaves the lists.
std::vector<TComponent*> dxBarItemListContents(TdxBarManager* AManager) {
  TcxComponentList* list = AManager->ItemList();
  std::vector<TComponent*> items(list->Count());
  for (int i = 0; i < list->Count(); ++i) items[i] = list->Items(i);
  return items;
}

void dxBarEndItemListUpdate(TdxBarManager* AManager, const std::vector<TComponent*>& AContents) {
  if (dxBarItemListContents(AManager) == AContents)
    AManager->ItemList()->CancelUpdate();
  else
    AManager->ItemList()->EndUpdate();
}

// The manager's OnItemLinkAdd and OnItemLinkChange run as the entry is made:
// they may take the new link away, or free the whole form with the popup and
// these links. Then there is no entry, and the caller, which watches its
// links, tells which of the two happened.
TdxBarItemLink* TdxBarDesignController::AddInternalItem(TdxBarItemLinks* AItemLinks, TClass AItemClass,
                                                        const String& ACaption, TNotifyEvent AOnClick, NativeInt ATag,
                                                        bool ABeginGroup) {
  // The caption may be the text of what the new link's OnItemLinkAdd frees (a toolbar's).
  const String caption = ACaption;
  TdxBarItemLink* link = AItemLinks->AddItemOfClass(AItemClass, AItemLinks->BarManager());
  if (!link) return nullptr;
  TdxBarItem* item = link->Item();
  AddInternalItem(item);
  item->SetCaption(caption);
  item->OnClick = AOnClick;
  item->SetTag(ATag);
  if (!CallUserCode({link, item}, [&] { link->SetBeginGroup(ABeginGroup); })) return nullptr;
  return link;
}

void TdxBarDesignController::AddInternalItem(TdxBarItem* AItem, TComponentList* AList) {
  if (!AItem) return;
  (AList ? AList : FInternalItems)->Add(AItem);
  RemoveItemFromBarManagerList(AItem);
}

void TdxBarDesignController::ClearInternalItems() {
  FInternalItems->Clear();
  FToolbarEntryBars.clear();
}

int TdxBarDesignController::InternalItemCount() const { return FInternalItems->Count(); }

// The items outlive their manager otherwise (a handler that freed the manager
// while a popup was built), pointing at it until their form frees them.
void TdxBarDesignController::BarManagerDestroying(TdxBarManager* AManager) {
  // The customization form holds its manager: it goes first.
  dxBarCloseCustomizationFormOf(AManager);
  if (FCustomizingBarManager == AManager) FCustomizingBarManager = nullptr;
  for (int i = FInternalItems->Count() - 1; i >= 0; --i) {
    if (i >= FInternalItems->Count()) continue;
    auto* item = dynamic_cast<TdxBarItem*>(FInternalItems->Items(i));
    if (item && item->BarManager() == AManager) TObject::Free(item);
  }
}

void TdxBarDesignController::FreeItemsOfLinks(TdxBarItemLinks* AItemLinks) {
  // Freeing an item takes its links with it; a link without an item goes itself,
  // so the loop always ends. A link's OnItemLinkDelete may free the form, and
  // these links with it.
  TObjectWatch alive(AItemLinks);
  while (alive && AItemLinks->Count() > 0) {
    TdxBarItemLink* link = AItemLinks->Items(0);
    // One whose free waits (kept by a step that called this code) leaves the links; it goes
    // with its item once the keeping ends.
    TdxBarItem* item = link->Item();
    FreeListEntry(item ? static_cast<TObject*>(item) : link, [link] { link->SetCollection(nullptr); });
  }
}

void TdxBarDesignController::RemoveItemFromBarManagerList(TdxBarItem* AItem) {
  if (TdxBarManager* manager = AItem ? AItem->BarManager() : nullptr; manager && manager->ItemList())
    manager->ItemList()->Remove(AItem);
}

TdxBarItemLink* TdxBarDesignController::AddCustomizeItem(TdxBarItemLinks* AItemLinks, TClass AItemClass,
                                                         bool ABeginGroup) {
  TdxBarManager* manager = AItemLinks ? AItemLinks->BarManager() : nullptr;
  if (!manager || !manager->CanCustomize()) return nullptr;
  TdxBarItemLink* link = AddInternalItem(AItemLinks, AItemClass, cxLookUpResourceString(&dxSBAR_CUSTOMIZE),
                                         TNotifyEvent(), reinterpret_cast<NativeInt>(manager), ABeginGroup);
  if (!link) return nullptr;
  link->Item()->OnClick = TNotifyEvent::Bind<&TdxBarDesignController::CustomizeItemClick>(this);
  link->Item()->SetEnabled(dxBarGetCustomizationForm() == nullptr);
  return link;
}

void TdxBarDesignController::CustomizeItemClick(TObject* Sender) {
  auto* item = dynamic_cast<TdxBarItem*>(Sender);
  if (TdxBarManager* manager = item ? item->BarManager() : nullptr) manager->Customizing(true);
}

void TdxBarDesignController::AddCustomizeItem(TdxBarItemLinks* ALinks, bool ABeginGroup) {
  AddCustomizeItem(ALinks, TdxBarQuickCustExtButton::StaticClass(), ABeginGroup);
}

void TdxBarDesignController::InitToolBarPopup(TdxBarItemLinks* AItemLinks) {
  FreeItemsOfLinks(AItemLinks);
  TdxBarManager* manager = AItemLinks->BarManager();
  if (!manager) return;
  // Entries that went with their popup watch nothing any more.
  std::erase_if(FToolbarEntryBars, [this](const auto& AEntry) { return FInternalItems->IndexOf(AEntry.first) < 0; });
  // Each entry runs the manager's link handlers, which may free the form.
  TAliveScope alive{AItemLinks, manager};
  for (int i = 0; i < manager->Bars()->Count(); ++i) {
    TdxBar* bar = manager->Bars()->Items(i);
    if (!bar->IsClosable() || bar->Hidden() || bar->MergedWith()) continue;
    const bool visible = bar->Visible();
    TdxBarItemLink* link =
        AddInternalItem(AItemLinks, TdxBarButton::StaticClass(), bar->Caption(),
                        TNotifyEvent::Bind<&TdxBarDesignController::ToolbarPopupButtonClick>(this),
                        reinterpret_cast<NativeInt>(bar));
    if (!alive) return;
    if (!link) continue;
    FToolbarEntryBars[link->Item()] = std::make_unique<TObjectWatch>(bar);
    auto* button = static_cast<TdxBarButton*>(link->Item());
    button->SetButtonStyle(bsChecked);
    button->SetDown(visible);
  }
  AddCustomizeItem(AItemLinks, TdxBarButton::StaticClass(), true);
}

void TdxBarDesignController::ShowToolbarsPopup(TdxBarManager* ABarManager, const TdxBarPainter* APainter) {
  if (!ABarManager) return;
  ClearInternalItems();
  FViewLevelButtons.Clear();
  FCustomizingBarManager = ABarManager;
  auto* popup = Make<TdxBarToolbarsPopup>(ABarManager);
  ABarManager->OwnedObjects()->Add(popup);
  if (APainter) popup->SetPainter(APainter);
  // The entries and the manager's handler may free its form, and the popup with it.
  if (!CallUserCode({ABarManager, popup}, [&] { InitToolBarPopup(popup->ItemLinks()); })) return;
  if (!CallUserCode({ABarManager, popup}, [&] { ABarManager->DoShowToolbarsPopup(popup->ItemLinks()); })) return;
  if (popup->ItemLinks()->Count() == 0) {
    TObject::Free(popup);
    return;
  }
  // Closing the menus still open runs their OnCloseUp, which may free the
  // manager or the form with this popup.
  if (!CallUserCode({ABarManager, popup}, [&] { ABarManager->HideAll(); })) return;
  POINT cursor{};
  GetCursorPos(&cursor);
  popup->SetMenuOrigin(TPoint(cursor.x, cursor.y));
  popup->SetShowAnimation(true);
  popup->Show();
}

void TdxBarDesignController::ToolbarPopupButtonClick(TObject* Sender) {
  auto* button = dynamic_cast<TdxBarItem*>(Sender);
  TdxBarManager* manager = button ? button->BarManager() : nullptr;
  if (!manager) return;
  // The tag names a toolbar that may have gone meanwhile, and a new one may
  // have taken its address: only the live toolbar the entry was made for,
  // still the manager's, is toggled.
  const auto entry = FToolbarEntryBars.find(button);
  auto* bar = entry != FToolbarEntryBars.end() ? static_cast<TdxBar*>(entry->second->Get()) : nullptr;
  if (!bar || reinterpret_cast<NativeInt>(bar) != button->Tag() || manager->Bars()->IndexOf(bar) < 0) return;
  bar->SetVisible(!bar->Visible());
}

// ---------------------------------------------------------------------------
// Registries
// ---------------------------------------------------------------------------

void TdxBarDesignController::RegisterBarControlDesignHelper(TClass ABarControlClass, TClass AHelperClass) {
  FRegisteredBarControlDesignHelpers->Register(ABarControlClass, AHelperClass);
}

void TdxBarDesignController::UnregisterBarControlDesignHelper(TClass ABarControlClass, TClass AHelperClass) {
  FRegisteredBarControlDesignHelpers->Unregister(ABarControlClass, AHelperClass);
}

TClass TdxBarDesignController::FindBarControlDesignHelper(TClass ABarControlClass) const {
  return ABarControlClass ? FRegisteredBarControlDesignHelpers->FindClass(ABarControlClass) : nullptr;
}

void TdxBarDesignController::RegisterBarControlEditor(TClass AEditor) { FRegisteredBarControlEditors.push_back(AEditor); }

void TdxBarDesignController::UnregisterBarControlEditor(TClass AEditor) {
  auto found = std::find(FRegisteredBarControlEditors.begin(), FRegisteredBarControlEditors.end(), AEditor);
  if (found != FRegisteredBarControlEditors.end()) FRegisteredBarControlEditors.erase(found);
}

// ---------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------

void TdxBarDesignController::SetLastSelectedItem(IdxBarSelectableItem* AValue) {
  if (FLastSelectedItem == AValue) return;
  if (IdxBarSelectableItem* old = std::exchange(FLastSelectedItem, AValue)) {
    old->RefreshDesignView();
    if (auto* component = dynamic_cast<TComponent*>(old->SelectableInstance()))
      FNotifyComponent->RemoveSender(component);
  }
  if (FLastSelectedItem) {
    FLastSelectedItem->RefreshDesignView();
    if (auto* component = dynamic_cast<TComponent*>(FLastSelectedItem->SelectableInstance()))
      FNotifyComponent->AddSender(component);
  }
}

void TdxBarDesignController::FreeNotification(TComponent* AComponent) {
  DropSelection(dxBarSelectableIntfOf(AComponent));
}

void TdxBarDesignController::DropSelection(IdxBarSelectableItem* ASelectableItem) {
  // The item goes away: it is neither asked to redraw nor unsubscribed.
  if (ASelectableItem && ASelectableItem == FLastSelectedItem) FLastSelectedItem = nullptr;
  // A popup still open for a link that went acts on nothing.
  if (ASelectableItem && FCustomizingItemLink && static_cast<IdxBarSelectableItem*>(FCustomizingItemLink) == ASelectableItem)
    FCustomizingItemLink = nullptr;
}

void TdxBarDesignController::SynchronizeLastSelectedItem() {
  if (FLastSelectedItem && (!FLastSelectedItem->IsDesignSelected() || !dxBarAppIsForeground()))
    SetLastSelectedItem(nullptr);
}

bool TdxBarDesignController::IsItemLastSelected(IdxBarSelectableItem* ASelectableItem) {
  return ASelectableItem && ASelectableItem == FLastSelectedItem;
}

void TdxBarDesignController::SelectItem(IdxBarSelectableItem* ASelectableItem,
                                        TdxBarSelectionOperation ASelectionOperation) {
  if (!ASelectableItem) return;
  // The designer tells its listeners of the change, and they may free the object or its form.
  TObjectWatch alive(dynamic_cast<TObject*>(ASelectableItem->SelectableInstance()));
  ASelectableItem->SelectInDesigner(ASelectionOperation);
  if (ASelectionOperation == soExclude || !alive)
    SynchronizeLastSelectedItem();
  else
    SetLastSelectedItem(ASelectableItem);
}

void dxBarDrawCommandListEntry(TCanvas* ACanvas, const TRect& ARect, bool ASelected, const String& ACaption,
                               TdxBarItem* AItem, TdxBarCommandListEntry AEntry) {
  TdxBarCustomCustomizationForm* form = dxBarGetCustomizationForm();
  TdxBarCustomizationFormPainterClass painter =
      form ? form->PainterClass() : TdxBarCustomizationFormStandardPainter::Instance();
  switch (AEntry) {
    case TdxBarCommandListEntry::Combo: painter->DrawEdit(ACanvas, ARect, AItem, ASelected, true); break;
    case TdxBarCommandListEntry::Edit: painter->DrawEdit(ACanvas, ARect, AItem, ASelected, false); break;
    default: painter->DrawButtonOrSubItem(ACanvas, ARect, AItem, ACaption, ASelected); break;
  }
}

// ---------------------------------------------------------------------------
// Selection through the designer
// ---------------------------------------------------------------------------

namespace {

TdxBarManager* DesignControllerManagerOf(TPersistent* AObject) {
  if (auto* selectable = dxBarSelectableIntfOf(AObject)) return selectable->BarManager();
  return nullptr;
}

}  // namespace

void TdxBarDesignController::SelectItem(TPersistent* AItem, int AOperation) {
  SelectObject(AItem, static_cast<TdxBarSelectionOperation>(AOperation));
}

void TdxBarDesignController::SelectObject(TPersistent* AObject, TdxBarSelectionOperation ASelectionOperation) {
  if (!AObject) return;
  if (auto* selectable = dxBarSelectableIntfOf(AObject)) {
    SelectItem(selectable, ASelectionOperation);
    return;
  }
  if (TdxBarManager* manager = FindCustomizingManager()) manager->DesignerSelectObject(AObject, ASelectionOperation);
}

void TdxBarDesignController::SelectItemLink(TdxBarItemLink* AItemLink) {
  TCustomdxBarControl* bar = CustomizingBarControl();
  if (!AItemLink || !bar) return;
  auto* control = dynamic_cast<TdxBarItemControl*>(AItemLink->Control());
  if (!control || AItemLink->ItemRect().IsEmpty()) return;
  bar->BarGetFocus(control);
  SelectItem(AItemLink, soExclusive);
}

TdxBarSubMenuControl* TdxBarDesignController::CustomizationPopup() const {
  return static_cast<TdxBarSubMenuControl*>(dxBarObjectOfLink(FCustomizationPopup));
}

bool TdxBarDesignController::IsCustomizedByPopup() const { return CustomizationPopup() != nullptr; }

bool TdxBarDesignController::IsItemLinkCustomized() const {
  return IsCustomizedByPopup() && FCustomizingItemLink != nullptr;
}

bool TdxBarDesignController::IsItemCustomized(IdxBarSelectableItem* ASelectableItem) const {
  return IsCustomizedByPopup() && ASelectableItem && FCustomizingItemLink &&
         ASelectableItem->SelectableInstance() == FCustomizingItemLink;
}

void TdxBarDesignController::FetchDesignerSelection(TdxBarManager* ABarManager,
                                                    std::vector<IdxBarSelectableItem*>& AList) {
  AList.clear();
  IdxBarDesigner* designer = ABarManager ? dxBarDesignerOf(ABarManager) : nullptr;
  if (!designer) return;
  TObjectPtr<TdxObjectList> selection(Make<TdxObjectList>());
  designer->GetSelection(selection.get());
  for (int i = 0; i < selection->Count(); ++i)
    if (auto* selectable = dxBarSelectableIntfOf(selection->Get(i))) AList.push_back(selectable);
}

bool TdxBarDesignController::IsSelectionSingle(TdxBarManager* ABarManager) {
  std::vector<IdxBarSelectableItem*> selection;
  FetchDesignerSelection(ABarManager, selection);
  return selection.size() == 1;
}

bool TdxBarDesignController::IsItemSingleSelected(IdxBarSelectableItem* ASelectableItem) {
  return ASelectableItem && IsSelectionSingle(ASelectableItem->BarManager());
}

bool TdxBarDesignController::IsSelectionComplex(TdxBarManager* ABarManager) {
  std::vector<IdxBarSelectableItem*> selection;
  FetchDesignerSelection(ABarManager, selection);
  return std::any_of(selection.begin(), selection.end(),
                     [](IdxBarSelectableItem* AItem) { return AItem->HasMultipleParts(); });
}

bool TdxBarDesignController::NeedDefaultSelection(IdxBarSelectableItem* ASelectableItem) {
  if (!ASelectableItem) return false;
  TdxBarManager* manager = ASelectableItem->BarManager();
  if (manager && !manager->Designing() && IsItemLastSelected(ASelectableItem)) return true;
  if (!IsSelectionSingle(manager)) return false;
  return IsSelectionComplex(manager) ? IsItemCustomized(ASelectableItem) : true;
}

bool TdxBarDesignController::NeedDefaultSelection(TPersistent* AItem) {
  return NeedDefaultSelection(dxBarSelectableIntfOf(AItem));
}

bool TdxBarDesignController::IsSelected(TPersistent* AObject) {
  IdxBarDesigner* designer = dxBarDesignerOf(DesignControllerManagerOf(AObject));
  return designer && designer->GetSelectionStatus(AObject) != ssUnselected;
}

TdxBarItemLink* TdxBarDesignController::DesignSelectedLink(TdxBarManager* ABarManager) {
  return SelectedLinkInDesigner(ABarManager);
}

TdxBarItemLink* TdxBarDesignController::SelectedLinkInDesigner(TdxBarManager* ABarManager) {
  auto* link = dynamic_cast<TdxBarItemLink*>(dxBarSelectableInstance(FLastSelectedItem));
  return link && ABarManager && link->BarManager() == ABarManager && link->IsDesignSelected() ? link : nullptr;
}

TdxBarManager* TdxBarDesignController::FindCustomizingManager() {
  if (FLastSelectedItem) return FLastSelectedItem->BarManager();
  TdxBarManagerList* managers = dxBarManagerList();
  for (int i = 0; managers && i < managers->Count(); ++i) {
    TdxBarManager* manager = managers->ManagerAt(i);
    std::vector<IdxBarSelectableItem*> selection;
    FetchDesignerSelection(manager, selection);
    if (!selection.empty()) return manager;
  }
  return nullptr;
}

bool TdxBarDesignController::CanProcessSelection(TdxBarManager* AManager, bool AIsKeyboardAction) {
  return AManager && (!AIsKeyboardAction || IsParentFocused(AManager));
}

bool TdxBarDesignController::IsParentFocused(TdxBarManager* AManager) {
  auto* owner = dynamic_cast<TWinControl*>(AManager->Owner());
  if (!owner || !owner->HandleAllocated()) return false;
  HWND focus = GetFocus();
  return focus && (focus == owner->Handle() || IsChild(owner->Handle(), focus));
}

bool TdxBarDesignController::SelectParentComponent() {
  TdxBarManager* manager = FindCustomizingManager();
  if (!CanProcessSelection(manager, true)) return false;
  TObjectPtr<TdxObjectList> selected(Make<TdxObjectList>());
  manager->FetchSelectedObjects(selected.get());
  auto* last = selected->Count() > 0 ? dxBarSelectableIntfOf(selected->Last()) : nullptr;
  return last && last->SelectParentInDesigner();
}

void TdxBarDesignController::DesignerModified() {
  if (TdxBarManager* manager = FindCustomizingManager()) manager->SignalDesignerModified();
}

// ---------------------------------------------------------------------------
// Deletion
// ---------------------------------------------------------------------------

namespace {

// Whether one of the object's masters (followed through their own masters) is in the list.
bool DesignControllerHasMasterIn(IdxBarSelectableItem* AItem, const std::vector<IdxBarSelectableItem*>& AList,
                                 int ADepth = 0) {
  if (ADepth > 16) return false;  // a master chain that loops ends here
  TObjectPtr<TdxObjectList> masters(Make<TdxObjectList>());
  AItem->CollectMasterObjects(masters.get());
  for (int i = 0; i < masters->Count(); ++i) {
    auto* master = dxBarSelectableIntfOf(masters->Get(i));
    if (!master) continue;
    if (std::find(AList.begin(), AList.end(), master) != AList.end()) return true;
    if (DesignControllerHasMasterIn(master, AList, ADepth + 1)) return true;
  }
  return false;
}

}  // namespace

bool TdxBarDesignController::DeleteSelectedObjects(bool ADestruction, bool AIsKeyboardAction) {
  TdxBarManager* manager = FindCustomizingManager();
  if (!CanProcessSelection(manager, AIsKeyboardAction)) return false;
  if (!manager->Designing()) {
    // At run time the selected link goes; the item stays in the commands.
    if (TdxBarItemLink* link = SelectedLinkInDesigner(manager)) {
      DropSelection(link);
      TObject::Free(link);
    }
    return false;
  }
  std::vector<IdxBarSelectableItem*> list;
  FetchDesignerSelection(manager, list);
  for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
    IdxBarSelectableItem* object = list[i];
    if (!object->MayBeDeleted(ADestruction) || (ADestruction && DesignControllerHasMasterIn(object, list)))
      list.erase(list.begin() + i);
  }
  if (list.empty()) return false;
  // The question's loop, and each deletion (OnDestroy, OnItemLinkDelete, the designer), may
  // free objects of the list, or the designed form with the manager.
  TObjectWatch managerAlive(manager);
  TWatchedObjects<TObject> listAlive;
  for (IdxBarSelectableItem* object : list) listAlive.Add(dynamic_cast<TObject*>(object->SelectableInstance()));
  if (!ADestruction) {
    const bool complex = std::any_of(list.begin(), list.end(), [](IdxBarSelectableItem* AObject) {
      auto* item = dynamic_cast<TdxBarItem*>(AObject->SelectableInstance());
      return item && item->LinkCount() > 1;
    });
    int answer = IDYES;
    if (complex)
      answer = dxBarShowAppMessageBox(cxLookUpResourceString(&dxSBAR_WANTTODELETECOMPLEXITEM), MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES || !managerAlive) return true;
    // What went while the question was up is not deleted again.
    std::vector<IdxBarSelectableItem*> left;
    for (size_t i = 0; i < list.size(); ++i)
      if (listAlive[i]) left.push_back(list[i]);
    if (left.size() != list.size()) {
      list = std::move(left);
      listAlive.Clear();
      for (IdxBarSelectableItem* object : list) listAlive.Add(dynamic_cast<TObject*>(object->SelectableInstance()));
    }
    if (list.empty()) return true;
  }
  manager->BeginUpdate();
  try {
    const auto deleting = [&](IdxBarSelectableItem* AObject) {
      return std::find(list.begin(), list.end(), AObject) != list.end();
    };
    IdxBarSelectableItem* start = list.back();
    IdxBarSelectableItem* next = start->FollowingSelectable();
    // Items follow one another through their links, which can run round among the deleted
    // ones without coming back to the start: more steps than objects deleted is such a round.
    for (size_t steps = 0; next && next != start && deleting(next); next = next->FollowingSelectable())
      if (++steps > list.size()) {
        next = nullptr;
        break;
      }
    if (next == start || (next && deleting(next))) next = nullptr;
    if (!next)
      if (auto* parent = dxBarSelectableIntfOf(start->SelectableParentObject()); parent && !deleting(parent))
        next = parent;
    TcxObjectLink* nextLink = next ? cxCreateObjectLink(dynamic_cast<TObject*>(next->SelectableInstance())) : nullptr;
    for (size_t i = list.size(); i-- > 0 && managerAlive;) {
      if (!listAlive[i]) continue;
      IdxBarSelectableItem* reference = list[i];
      reference->DeleteFromDesigner(reference, ADestruction);
    }
    if (managerAlive && nextLink && nextLink->Ref) SelectItem(next, soExclusive);
    cxReleaseObjectLink(nextLink);
  } catch (...) {
    if (managerAlive) manager->EndUpdate(true);
    throw;
  }
  if (!managerAlive) return true;
  manager->EndUpdate(true);
  DesignerModified();
  return true;
}

void TdxBarDesignController::DeleteCustomizingItem() {
  TdxBarItemLink* link = std::exchange(FCustomizingItemLink, nullptr);
  if (TdxBarItem* item = dxBarLinkItemOrNil(link)) TObject::Free(item);
}

void TdxBarDesignController::DeleteCustomizingItemLink() {
  if (TdxBarItemLink* link = std::exchange(FCustomizingItemLink, nullptr)) TObject::Free(link);
}

// ---------------------------------------------------------------------------
// Customization popups
// ---------------------------------------------------------------------------

void TdxBarDesignController::ShowCustomCustomizePopup(TdxBarManager* ABarManager, TdxBarInitPopupProc AInitPopupProc,
                                                      const TdxBarPainter* APainter,
                                                      TCustomdxBarControl* ACustomizingBarControl,
                                                      TdxBarItemLink* ACustomizingItemLink) {
  if (!ABarManager) return;
  // The entries' and the popup's handlers may free the bar; a watch, not a
  // lookup of its address, tells.
  TObjectWatch customizedAlive(ACustomizingBarControl);
  ClearInternalItems();
  FViewLevelButtons.Clear();
  FCustomizingBarControl.Reset(ACustomizingBarControl);
  FCustomizingItemLink = ACustomizingItemLink;
  FCustomizingBarManager = ABarManager;
  auto* popup = Make<TdxBarCustomizingPopup>(ABarManager);
  ABarManager->OwnedObjects()->Add(popup);
  cxReleaseObjectLink(FCustomizationPopup);
  FCustomizationPopup = cxCreateObjectLink(popup);
  if (ACustomizingBarControl && ACustomizingBarControl->HandleAllocated())
    popup->SetMenuParentWindow(ACustomizingBarControl->WindowHandle());
  if (APainter) popup->SetPainter(APainter);
  popup->SetOnCloseUp(TNotifyEvent::Bind<&TdxBarDesignController::CustomizationPopupCloseUp>(this));
  TcxObjectLinkScope alive(popup);
  if (AInitPopupProc) (this->*AInitPopupProc)(popup->ItemLinks());
  if (!alive.Alive()) {
    // The entries' handlers freed the form: the customized bar and link went with it.
    FCustomizingBarControl.Reset(nullptr);
    FCustomizingItemLink = nullptr;
    FCustomizingItemLinks.Reset(nullptr);
    FCustomizingBarManager = nullptr;
    return;
  }
  if (popup->ItemLinks()->Count() == 0) {
    TObject::Free(popup);
    FCustomizingBarControl.Reset(nullptr);
    return;
  }
  if (TCustomdxBarControl* bar = CustomizingBarControl())
    if (TdxBarItemControl* selected = bar->SelectedControl(); selected && selected->IsActive())
      selected->BecomeInactive(true);
  const bool wasCustomizing = ABarManager->IsCustomizing();
  TObjectWatch managerAlive(ABarManager);
  popup->DoShowCustomizingPopup();
  if (!alive.Alive()) return;
  // A handler that switched customizing off leaves nothing for the entries to
  // customize: they would change the links at run time.
  const bool customizingEnded = wasCustomizing && (!managerAlive || !ABarManager->IsCustomizing());
  if ((ACustomizingBarControl && !customizedAlive) || customizingEnded) {
    // The handler freed the bar the popup was to customize, and the window
    // the popup was to open from, or ended the customization: nothing is
    // left to show it for.
    FCustomizingBarControl.Reset(nullptr);
    FCustomizingItemLink = nullptr;
    FCustomizingItemLinks.Reset(nullptr);
    TObject::Free(popup);
    return;
  }
  // The handler may also have taken every entry away: an empty popup is not shown.
  if (popup->ItemLinks()->Count() == 0) {
    TObject::Free(popup);
    FCustomizingBarControl.Reset(nullptr);
    return;
  }
  POINT cursor{};
  GetCursorPos(&cursor);
  popup->SetMenuOrigin(TPoint(cursor.x, cursor.y));
  popup->Show();
}

void TdxBarDesignController::CustomizationPopupCloseUp(TObject*) { FCustomizingBarControl.Reset(nullptr); }

void TdxBarDesignController::ShowCustomizePopup(TCustomdxBarControl* ABarControl,
                                                TdxBarItemLink* ACustomizingItemLink) {
  if (!ABarControl) return;
  FCustomizingItemLinks.Reset(ABarControl->ItemLinks());
  ShowCustomCustomizePopup(ABarControl->BarManager(), &TdxBarDesignController::BuildCustomizePopup,
                           ABarControl->GetPainter(), ABarControl, ACustomizingItemLink);
}

void TdxBarDesignController::SetCustomizePopupTopMosts(bool AShow) {
  TdxBarSubMenuControl* popup = CustomizationPopup();
  if (!popup || !popup->HandleAllocated()) return;
  std::vector<HWND> chain;
  for (TCustomdxBarControl* bar = CustomizingBarControl(); bar && dxBarIsLiveControl(bar); bar = bar->ParentBar())
    if (bar->HandleAllocated()) chain.push_back(bar->WindowHandle());
  if (AShow) {
    dxBarSetWindowZPos(popup->WindowHandle(), HWND_TOPMOST);
    if (FCustomizingItemLink && FCustomizingItemLink->Control()) {
      HWND after = popup->WindowHandle();
      for (HWND wnd : chain) {
        dxBarSetWindowZPos(wnd, after);
        after = wnd;
      }
    }
  } else {
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) dxBarSetWindowZPos(*it, HWND_NOTOPMOST);
    dxBarSetWindowZPos(popup->WindowHandle(), HWND_NOTOPMOST);
  }
}

TdxBarItemLink* TdxBarDesignController::AddItem(TClass ABarItemClass) {
  TdxBarItemLinks* links = CustomizingItemLinks();
  TdxBarManager* manager = links ? links->BarManager() : nullptr;
  if (!manager || !ABarItemClass) return nullptr;
  // The link's OnItemLinkAdd and the item's settings run the program's handlers, which may
  // free the new link, its item, these links, or the form with the manager: each step goes on
  // only with what is left, and each bracket is closed on what still exists.
  TObjectWatch managerAlive(manager), linksAlive(links), linkAlive, itemAlive;
  TdxBarComponentList* itemList = manager->ItemList();
  TdxBarItemLink* link = nullptr;
  {
    itemList->BeginUpdate();
    links->BeginUpdate();
    TFinally done{[&] {
      if (linksAlive) links->EndUpdate();
      if (managerAlive) itemList->EndUpdate();
    }};
    link = links->AddItemOfClass(ABarItemClass, manager->Owner());
    linkAlive.Reset(link);
    TdxBarItem* item = link && managerAlive ? link->Item() : nullptr;
    itemAlive.Reset(item);
    if (!item) return nullptr;
    // "Default" comes from the string table itself, not from the text repository.
    const int category = manager->Categories()->IndexOf(LoadResString(&dxSBAR_DEFAULTCATEGORYNAME));
    item->SetCategory(std::max(category, 0));
    if (itemAlive && managerAlive) item->SetName(manager->GetUniqueItemName(ABarItemClass));
    if (itemAlive) item->SetCaption(item->GetNewItemCaption());
    if (linkAlive && linksAlive && FCustomizingItemLink && links->IndexOf(FCustomizingItemLink) >= 0)
      link->SetIndex(FCustomizingItemLink->Index() + 1);
  }
  return linkAlive && itemAlive && managerAlive ? link : nullptr;
}
