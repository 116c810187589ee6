#include "bars/customization/dxBarDesignController.h"

#include "bars/customization/dxBarCustomCustomizationForm.h"
#include "bars/customization/dxBarPopupMenuEd.h"
#include "bars/customization/dxBarQuickCustomization.h"
#include "bars/customization/dxBarToolbarsPopup.h"
#include "bars/model/dxBarEditItems.h"
#include "bars/model/dxBarHooks.h"
#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarStrs.h"
#include "bars/model/dxBarToolbars.h"
#include "foundation/cxClasses.h"

BEGIN_CLASS(TdxBarDesignController, TObject, nullptr)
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
  TObject::AfterConstruction();
  FNotifyComponent = Make<TcxFreeNotificator>(nullptr);
  FNotifyComponent->OnFreeNotification = TcxFreeNotificationEvent::Bind<&TdxBarDesignController::FreeNotification>(this);
  FInternalItems = Make<TComponentList>(true);
}

TdxBarDesignController::~TdxBarDesignController() {
  FLastSelectedItem = nullptr;
  if (FInternalItems) TObject::Free(FInternalItems);
  if (FNotifyComponent) TObject::Free(FNotifyComponent);
}

// ---------------------------------------------------------------------------
// Internal items
// ---------------------------------------------------------------------------

TdxBarItemLink* TdxBarDesignController::AddInternalItem(TdxBarItemLinks* AItemLinks, TClass AItemClass,
                                                        const String& ACaption, TNotifyEvent AOnClick, NativeInt ATag,
                                                        bool ABeginGroup) {
  TdxBarItemLink* link = AItemLinks->AddItemOfClass(AItemClass, AItemLinks->BarManager());
  TdxBarItem* item = link->Item();
  AddInternalItem(item);
  item->SetCaption(ACaption);
  item->OnClick = AOnClick;
  item->SetTag(ATag);
  link->SetBeginGroup(ABeginGroup);
  return link;
}

void TdxBarDesignController::AddInternalItem(TdxBarItem* AItem, TComponentList* AList) {
  if (!AItem) return;
  (AList ? AList : FInternalItems)->Add(AItem);
  RemoveItemFromBarManagerList(AItem);
}

void TdxBarDesignController::ClearInternalItems() { FInternalItems->Clear(); }

int TdxBarDesignController::InternalItemCount() const { return FInternalItems->Count(); }

void TdxBarDesignController::FreeItemsOfLinks(TdxBarItemLinks* AItemLinks) {
  // Freeing an item takes its links with it; a link without an item goes itself,
  // so the loop always ends.
  while (AItemLinks && AItemLinks->Count() > 0) {
    TdxBarItemLink* link = AItemLinks->Items(0);
    if (TdxBarItem* item = link->Item())
      TObject::Free(item);
    else
      TObject::Free(link);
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
  for (int i = 0; i < manager->Bars()->Count(); ++i) {
    TdxBar* bar = manager->Bars()->Items(i);
    if (!bar->IsClosable() || bar->Hidden() || bar->MergedWith()) continue;
    TdxBarItemLink* link =
        AddInternalItem(AItemLinks, TdxBarButton::StaticClass(), bar->Caption(),
                        TNotifyEvent::Bind<&TdxBarDesignController::ToolbarPopupButtonClick>(this),
                        reinterpret_cast<NativeInt>(bar));
    auto* button = static_cast<TdxBarButton*>(link->Item());
    button->SetButtonStyle(bsChecked);
    button->SetDown(bar->Visible());
  }
  AddCustomizeItem(AItemLinks, TdxBarButton::StaticClass(), true);
}

void TdxBarDesignController::ShowToolbarsPopup(TdxBarManager* ABarManager, const TdxBarPainter* APainter) {
  if (!ABarManager) return;
  ClearInternalItems();
  FCustomizingBarManager = ABarManager;
  auto* popup = Make<TdxBarToolbarsPopup>(ABarManager);
  ABarManager->OwnedObjects()->Add(popup);
  if (APainter) popup->SetPainter(APainter);
  InitToolBarPopup(popup->ItemLinks());
  ABarManager->DoShowToolbarsPopup(popup->ItemLinks());
  if (popup->ItemLinks()->Count() == 0) {
    TObject::Free(popup);
    return;
  }
  ABarManager->HideAll();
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
  // The tag names a toolbar that may have gone meanwhile: only a live one is toggled.
  for (int i = 0; i < manager->Bars()->Count(); ++i)
    if (TdxBar* bar = manager->Bars()->Items(i); reinterpret_cast<NativeInt>(bar) == button->Tag())
      bar->SetVisible(!bar->Visible());
}

// ---------------------------------------------------------------------------
// Registries
// ---------------------------------------------------------------------------

void TdxBarDesignController::RegisterBarControlDesignHelper(TClass ABarControlClass, TClass AHelperClass) {
  FRegisteredBarControlDesignHelpers.emplace_back(ABarControlClass, AHelperClass);
}

void TdxBarDesignController::UnregisterBarControlDesignHelper(TClass ABarControlClass, TClass AHelperClass) {
  auto& list = FRegisteredBarControlDesignHelpers;
  auto found = std::find(list.begin(), list.end(), std::pair{ABarControlClass, AHelperClass});
  if (found != list.end()) list.erase(found);
}

TClass TdxBarDesignController::FindBarControlDesignHelper(TClass ABarControlClass) const {
  for (TClass cls = ABarControlClass; cls; cls = cls->Parent)
    for (auto it = FRegisteredBarControlDesignHelpers.rbegin(); it != FRegisteredBarControlDesignHelpers.rend(); ++it)
      if (it->first == cls) return it->second;
  return nullptr;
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
  DropSelection(dynamic_cast<IdxBarSelectableItem*>(AComponent));
}

void TdxBarDesignController::DropSelection(IdxBarSelectableItem* ASelectableItem) {
  // The item goes away: it is neither asked to redraw nor unsubscribed.
  if (ASelectableItem && ASelectableItem == FLastSelectedItem) FLastSelectedItem = nullptr;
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
  ASelectableItem->SelectInDesigner(ASelectionOperation);
  if (ASelectionOperation == soExclude)
    SynchronizeLastSelectedItem();
  else
    SetLastSelectedItem(ASelectableItem);
}

void dxBarDrawCommandListEntry(TCanvas* ACanvas, const TRect& ARect, bool ASelected, const String& ACaption,
                               TdxBarItem* AItem) {
  TdxBarCustomCustomizationForm* form = dxBarGetCustomizationForm();
  TdxBarCustomizationFormPainterClass painter =
      form ? form->PainterClass() : TdxBarCustomizationFormStandardPainter::Instance();
  if (dynamic_cast<TCustomdxBarCombo*>(AItem))
    painter->DrawEdit(ACanvas, ARect, AItem, ASelected, true);
  else if (dynamic_cast<TdxBarEdit*>(AItem))
    painter->DrawEdit(ACanvas, ARect, AItem, ASelected, false);
  else
    painter->DrawButtonOrSubItem(ACanvas, ARect, AItem, ACaption, ASelected);
}
