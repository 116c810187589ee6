// The design controller's customization-form part: the bar model's way to
// open and close the customization form, to reach its window and to tell it
// of style, help button and option changes.
#pragma once

#include "bars/model/dxBarSelection.h"
#include "platform/core/System.h"

#include <vector>

class TcxObjectLink;
class TdxBarQuickControl;

// The items the customization machinery makes for its popups: kept out of
// the manager's item list and freed together when the popup they served is
// replaced (or with their owner, whichever comes first).
class TdxBarInternalItemList {
 public:
  TdxBarInternalItemList() = default;
  ~TdxBarInternalItemList();
  TdxBarInternalItemList(const TdxBarInternalItemList&) = delete;
  TdxBarInternalItemList& operator=(const TdxBarInternalItemList&) = delete;
  void Add(TdxBarItem* AItem);
  // Frees the item when the list holds it.
  void Remove(TdxBarItem* AItem);
  void Clear();

 private:
  std::vector<TcxObjectLink*> FItems;
};

class TdxBarDesignController : public TObject, public IdxBarDesignController {
  DECLARE_CLASS(TdxBarDesignController, TObject)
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

  // Quick customization (dxBarQuickCustomization.cpp).
  bool HasQuickControl() override;
  TdxBarControl* ShowQuickControl(TdxBarControl* ABarControl, const TRect& AOwnerRect) override;
  TdxBarControl* QuickControl() override;
  void StartQuickControlHidingTimer() override;
  void AddQuickAccessItem(TdxBarControl* ABarControl, TdxBarItemLinks* ALinks) override;
  TdxBarItem* CreateQuickCustItem(TdxBarControl* ABarControl) override;
  TdxBarItem* CreateResetToolbarItem(TdxBarControl* ABarControl) override;
  void AddCustomizeItem(TdxBarItemLinks* ALinks, bool ABeginGroup) override;
  HWND QuickControlWindow() override;
  bool IsQuickControlActive() override;
  bool IsOnQuickControlMark(const POINT& AScreenPoint) override;
  void CloseQuickControl() override;
  // Frees the internal items of the popups shown before.
  void ClearInternalItems();
  // Clears the links and frees their items when they are internal ones.
  void FreeItemsOfLinks(TdxBarItemLinks* ALinks);
  // Called by the quick control as it goes.
  void QuickControlDestroyed(TdxBarQuickControl* AControl);

  // Item drags while customizing (dxBarDragInfo.cpp): the manager's drag
  // runs its modal loop here; keys met meanwhile count as processed.
  void RunItemDrag(TdxBarManager* AManager, TdxBarItem* AItem, TdxBarItemLink* ALink) override;
  bool IsItemDragging() override { return FItemDragCount > 0; }
  bool KeyAlreadyProcessed() override { return FItemDragCount > 0; }

 private:
  TdxBarQuickControl* FQuickControl = nullptr;
  TdxBarInternalItemList FInternalItems;
  int FItemDragCount = 0;
};

// Draws an item's entry of the command list with the live form's painter
// (the standard one without a form): edits and combos as edit entries.
void dxBarDrawCommandListEntry(TCanvas* ACanvas, const TRect& ARect, bool ASelected, const String& ACaption,
                               TdxBarItem* AItem);
