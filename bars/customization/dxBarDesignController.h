// The design controller's customization-form part: the bar model's way to
// open and close the customization form, to reach its window and to tell it
// of style, help button and option changes.
#pragma once

#include "bars/model/dxBarSelection.h"
#include "foundation/cxClasses.h"
#include "foundation/cxControlsRoutines.h"
#include "platform/core/System.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

class TComponentList;
class TcxObjectLink;
class TcxFreeNotificator;
class TdxBarItem;
class TdxBarItemLink;
class TdxBarItemLinks;
class TdxBarQuickControl;
class TdxBarSubMenuControl;
class TdxObjectList;

// Set while an item drag runs: the keys its loop met are no one else's.
DECLARE_ENUM(TdxDesignState, dsKeyAlreadyProcessed)
using TdxDesignStates = TSet<TdxDesignState, 8>;

class TdxBarDesignController : public TcxDesignController, public IdxBarDesignController {
  DECLARE_CLASS(TdxBarDesignController, TcxDesignController)
  TdxBarDesignController() = default;

  TCustomForm* CustomizationForm() override;
  HWND CustomizationFormWindow() override;
  void ShowCustomizationForm(TdxBarManager* AManager, bool AShow) override;
  TdxBarManager* CustomizationFormManager() override;
  bool IsCustomizationFormActive() override;
  void UpdateCustomizationFormVisibility(const WINDOWPOS& APos) override;
  void CustomizationFormStyleChanged() override;
  void UpdateCustomizationFormHelpButton() override;
  void UpdateCustomizationFormOptions() override;
  HWND SubMenuEditorWindow() override;
  // The form designer hears of a change (once, and not while locked).
  void DesignerModified(TCustomForm* AForm) override { TcxDesignController::DesignerModified(AForm); }

  // Construction and destruction of the registries, the free notificator and
  // the internal items.
  void AfterConstruction() override;
  ~TdxBarDesignController() override;

  // Internal items: real items of the customized manager that only popups
  // show; never stored, listed or customized, and freed before the next popup.
  TdxBarItemLink* AddInternalItem(TdxBarItemLinks* AItemLinks, TClass AItemClass, const String& ACaption,
                                  TNotifyEvent AOnClick, NativeInt ATag = 0, bool ABeginGroup = false);
  // Keeps AItem in AList (nil: the controller's own) and out of its manager's item list.
  void AddInternalItem(TdxBarItem* AItem, TComponentList* AList = nullptr);
  void ClearInternalItems();
  int InternalItemCount() const;
  void BarManagerDestroying(TdxBarManager* AManager) override;
  // Empties the links by freeing the item of the first link until none is left.
  static void FreeItemsOfLinks(TdxBarItemLinks* AItemLinks);
  static void RemoveItemFromBarManagerList(TdxBarItem* AItem);
  // The "Customize..." entry, only for a manager that allows customizing.
  TdxBarItemLink* AddCustomizeItem(TdxBarItemLinks* AItemLinks, TClass AItemClass, bool ABeginGroup);
  void AddCustomizeItem(TdxBarItemLinks* ALinks, bool ABeginGroup) override;
  // Fills the toolbars popup's links: a check entry per toolbar the user may show or hide.
  void InitToolBarPopup(TdxBarItemLinks* AItemLinks);
  // Shows the toolbars popup at the mouse cursor; an empty one is never shown.
  void ShowToolbarsPopup(TdxBarManager* ABarManager, const TdxBarPainter* APainter) override;
  TdxBarManager* CustomizingBarManager() const { return FCustomizingBarManager; }

  // Registries of control editors and of design helpers per bar-control class.
  void RegisterBarControlDesignHelper(TClass ABarControlClass, TClass AHelperClass);
  void UnregisterBarControlDesignHelper(TClass ABarControlClass, TClass AHelperClass);
  // The helper of the class or of its nearest registered ancestor, nil when none.
  TClass FindBarControlDesignHelper(TClass ABarControlClass) const;
  void RegisterBarControlEditor(TClass AEditor);
  void UnregisterBarControlEditor(TClass AEditor);
  const std::vector<TClass>& RegisteredBarControlEditors() const { return FRegisteredBarControlEditors; }

  // The last object selected through the controller.
  using IdxBarDesignController::SelectItem;
  IdxBarSelectableItem* LastSelectedItem() override { return FLastSelectedItem; }
  void SetLastSelectedItem(IdxBarSelectableItem* AValue);
  void DropSelection(IdxBarSelectableItem* ASelectableItem) override;
  void SynchronizeLastSelectedItem() override;
  bool IsItemLastSelected(IdxBarSelectableItem* ASelectableItem);
  void SelectItem(IdxBarSelectableItem* ASelectableItem, TdxBarSelectionOperation ASelectionOperation);

  // What a customization popup acts on: the bar control (until the popup
  // closes), its links and the link (until the next popup).
  TCustomdxBarControl* CustomizingBarControl() const {
    return static_cast<TCustomdxBarControl*>(FCustomizingBarControl.Get());
  }
  TdxBarItemLink* CustomizingItemLink() override { return FCustomizingItemLink; }
  TdxBarItemLinks* CustomizingItemLinks() const { return static_cast<TdxBarItemLinks*>(FCustomizingItemLinks.Get()); }
  // The open customization popup, nil when none.
  TdxBarSubMenuControl* CustomizationPopup() const;

  // Selection through the designer of the object's manager.
  void SelectItem(TPersistent* AItem, int AOperation) override;
  void SelectObject(TPersistent* AObject, TdxBarSelectionOperation ASelectionOperation);
  // Focuses the link's control on its customizing bar and selects the link alone.
  void SelectItemLink(TdxBarItemLink* AItemLink);
  bool IsCustomizedByPopup() const;
  bool IsItemLinkCustomized() const;
  bool IsItemCustomized(IdxBarSelectableItem* ASelectableItem) const;
  // The designer's selection of the manager, selectable objects only.
  static void FetchDesignerSelection(TdxBarManager* ABarManager, std::vector<IdxBarSelectableItem*>& AList);
  bool IsSelectionSingle(TdxBarManager* ABarManager);
  bool IsItemSingleSelected(IdxBarSelectableItem* ASelectableItem);
  bool IsSelectionComplex(TdxBarManager* ABarManager) override;
  bool NeedDefaultSelection(IdxBarSelectableItem* ASelectableItem);
  bool NeedDefaultSelection(TPersistent* AItem) override;
  bool IsSelected(TPersistent* AObject) override;
  // The link last selected through the controller when it belongs to the manager.
  TdxBarItemLink* DesignSelectedLink(TdxBarManager* ABarManager) override;
  bool SelectParentComponent() override;
  // The customizing manager tells its designer of a change.
  void DesignerModified();

  // Del removes the selected links, Ctrl+Del the selected objects themselves.
  bool DeleteSelectedObjects(bool AByCtrl) override { return DeleteSelectedObjects(AByCtrl, true); }
  bool DeleteSelectedObjects(bool ADestruction, bool AIsKeyboardAction);
  void DeleteCustomizingItem();
  void DeleteCustomizingItemLink();

  // Popups of a link.
  using TdxBarInitPopupProc = void (TdxBarDesignController::*)(TdxBarItemLinks* ALinks);
  void ShowCustomCustomizePopup(TdxBarManager* ABarManager, TdxBarInitPopupProc AInitPopupProc,
                                const TdxBarPainter* APainter, TCustomdxBarControl* ACustomizingBarControl,
                                TdxBarItemLink* ACustomizingItemLink);
  void ShowCustomizePopup(TCustomdxBarControl* ABarControl, TdxBarItemLink* ACustomizingItemLink) override;
  void SetCustomizePopupTopMosts(bool AShow) override;
  // A new item of the class in the customizing links, right after the customized link.
  TdxBarItemLink* AddItem(TClass ABarItemClass);
  // The popup's content: add commands, then one entry per allowed action
  // (dxBarCustomizePopup.cpp).
  void BuildCustomizePopup(TdxBarItemLinks* ALinks);
  void RunCustomizeAction(TObject* Sender);
  void CaptionEditChanged(TObject* Sender);

  // Quick customization (dxBarQuickCustomization.cpp).
  bool HasQuickControl() override;
  TdxBarControl* ShowQuickControl(TdxBarControl* ABarControl, const TRect& AOwnerRect) override;
  TdxBarControl* QuickControl() override;
  void StartQuickControlHidingTimer() override;
  void AddQuickAccessItem(TdxBarControl* ABarControl, TdxBarItemLinks* ALinks) override;
  TdxBarItem* CreateQuickCustItem(TdxBarControl* ABarControl) override;
  TdxBarItem* CreateResetToolbarItem(TdxBarControl* ABarControl) override;
  HWND QuickControlWindow() override;
  bool IsQuickControlActive() override;
  bool IsOnQuickControlMark(const POINT& AScreenPoint) override;
  void CloseQuickControl() override;
  // The destroy handler of the open quick control.
  void QuickControlDestroy(TObject* Sender);

  // Set by a manager's drag information while its loop runs: keys met
  // meanwhile count as processed.
  bool IsItemDragging() override { return FDesignStates.Contains(dsKeyAlreadyProcessed); }
  bool KeyAlreadyProcessed() override { return FDesignStates.Contains(dsKeyAlreadyProcessed); }
  TdxDesignStates DesignStates() const { return FDesignStates; }
  void SetDesignStates(TdxDesignStates AValue) { FDesignStates = AValue; }

 private:
  void FreeNotification(TComponent* AComponent);
  void ToolbarPopupButtonClick(TObject* Sender);
  void CustomizeItemClick(TObject* Sender);
  // The nearest registered ancestor of a bar control class answers.
  TcxRegisteredClassList* FRegisteredBarControlDesignHelpers = nullptr;
  std::vector<TClass> FRegisteredBarControlEditors;
  TcxFreeNotificator* FNotifyComponent = nullptr;
  TComponentList* FInternalItems = nullptr;
  // The toolbar of each toolbars popup entry, watched: one freed while the
  // popup is open is never mistaken for a new toolbar at its address.
  std::map<TdxBarItem*, std::unique_ptr<TObjectWatch>> FToolbarEntryBars;
  IdxBarSelectableItem* FLastSelectedItem = nullptr;
  TdxBarManager* FindCustomizingManager();
  // Whether the selection of the manager may be worked on now: keys count
  // only while the focus is inside the manager's owner window.
  static bool IsParentFocused(TdxBarManager* AManager);
  bool CanProcessSelection(TdxBarManager* AManager, bool AIsKeyboardAction);
  // The link the manager's designer has selected.
  TdxBarItemLink* SelectedLinkInDesigner(TdxBarManager* ABarManager);
  void CustomizationPopupCloseUp(TObject* Sender);
  void UpdateViewLevelButtons();
  // Followed by a watch: the bar may go while its popup is open, and a bar
  // made since at its address must not pass for it.
  TObjectWatch FCustomizingBarControl;
  TdxBarManager* FCustomizingBarManager = nullptr;
  TdxBarItemLink* FCustomizingItemLink = nullptr;
  // The popup may outlive the toolbar or sub-menu it customizes (a timer frees it): watched.
  TObjectWatch FCustomizingItemLinks;
  // The open customization popup, held so that its going reads as nil.
  TcxObjectLink* FCustomizationPopup = nullptr;
  // The view-level entries of the open popup, for their down states. Watched:
  // the designer or a handler told of a level change may free one.
  TWatchedObjects<TdxBarItem> FViewLevelButtons;
  TdxBarControl* FQuickControl = nullptr;
  TdxDesignStates FDesignStates;
};

// Draws an item's entry of the command list with the live form's painter
// (the standard one without a form): edits and combos as edit entries.
void dxBarDrawCommandListEntry(TCanvas* ACanvas, const TRect& ARect, bool ASelected, const String& ACaption,
                               TdxBarItem* AItem,
                               TdxBarCommandListEntry AEntry);

// The items of a manager's item list, in order: the design tools hold the list
// in update mode while they add and take away items of their own, which no
// list is to hear of, and end the update quietly only while it still holds
// what it held (a handler that freed or made an item meanwhile must still be
// heard of by the lists that show the items).
std::vector<TComponent*> dxBarItemListContents(TdxBarManager* AManager);
// Ends the update begun on the manager's item list: quietly while the list
// holds AContents, else telling the lists of the change.
void dxBarEndItemListUpdate(TdxBarManager* AManager, const std::vector<TComponent*>& AContents);
