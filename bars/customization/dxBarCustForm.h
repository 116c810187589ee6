// The concrete customization form: its pages for toolbars, commands and
// options (in design mode also all commands and groups), and the Close and
// Help buttons.
#pragma once

#include "bars/customization/dxBarCustomCustomizationForm.h"
#include "platform/gui/Messaging.h"
#include "platform/gui/OwnerDrawState.h"
#include "platform/gui/ShiftState.h"

#include <vector>

class TBevel;
class TBitBtn;
class TButton;
class TCheckBox;
class TComboBox;
class TGroupBox;
class TLabel;
class TPageControl;
class TPanel;
class TTabSheet;
class TTreeView;
class TdxBarComponentList;
class TdxBarGroup;
class TdxBarItemLink;

class TdxBarCustomizationForm : public TdxBarCustomCustomizationForm {
  DECLARE_CLASS(TdxBarCustomizationForm, TdxBarCustomCustomizationForm)
  explicit TdxBarCustomizationForm(TdxBarManager* ABarManager);
  ~TdxBarCustomizationForm() override;
  void AfterConstruction() override;

  TListBox* GetToolbarsListBox() override { return lbBarsList; }
  TListBox* CategoriesList() override { return lbCategories; }
  TListBox* GetCommandsListBox() override { return lbItems; }
  void RefreshListBoxes() override;
  void PreparePages() override;
  void ShowItemDescription(const String& AText) override;
  void DesignSelectionChanged(TObject* Sender) override;
  void SelectPage(int APageIndex) override;
  void SwitchToItemsPage() override;
  void UpdateHelpButton() override;
  void UpdateOptions() override;

  // Stored components.
  TPageControl* PageControl = nullptr;
  TTabSheet *tsToolbars = nullptr, *tsItems = nullptr, *tsOptions = nullptr, *tsCommands = nullptr,
            *tsGroups = nullptr, *TabSheet1 = nullptr;
  TLabel* LabelToobars = nullptr;
  TListBox* lbBarsList = nullptr;
  TButton *BBarNew = nullptr, *BBarRename = nullptr, *BBarDelete = nullptr, *BBarReset = nullptr;
  TLabel *LabelCategories = nullptr, *LabelCommands = nullptr;
  TPanel *CategoriesPopupButtonPlace = nullptr, *CommandsPopupButtonPlace = nullptr;
  TListBox *lbCategories = nullptr, *lbItems = nullptr;
  TLabel *LabelDescription = nullptr, *DescriptionLabel = nullptr;
  TBevel* Bevel1 = nullptr;
  TPanel *StandardOptionsPanel = nullptr, *EnhancedOptionsPanel = nullptr;
  TCheckBox *CBLargeIcons = nullptr, *CBHint1 = nullptr, *CBHint2 = nullptr;
  TLabel* LabelMenuAnimations = nullptr;
  TComboBox* ComboBoxMenuAnimations = nullptr;
  TLabel *Label3 = nullptr, *Label2 = nullptr, *Label1 = nullptr;
  TBevel *Bevel3 = nullptr, *Bevel2 = nullptr;
  TCheckBox *CBMenusShowRecentItemsFirst = nullptr, *CBShowFullMenusAfterDelay = nullptr;
  TButton* BResetUsageData = nullptr;
  TCheckBox *CBLargeIconsEx = nullptr, *CBHint1Ex = nullptr, *CBHint2Ex = nullptr;
  TComboBox* ComboBoxMenuAnimationsEx = nullptr;
  TListBox* LAllCommands = nullptr;
  TCheckBox* CBShowCommandsWithShortCut = nullptr;
  TListBox *lbGroups = nullptr, *lbGroupItems = nullptr;
  TTreeView* tvKeyTips = nullptr;
  TPanel *Panel1 = nullptr, *PanelRight = nullptr;
  TButton* BClose = nullptr;
  TBitBtn* BHelp = nullptr;

  // The all-commands list's column widths (name, caption, link count, shortcut).
  int FAllCommandsNameWidth = 0, FAllCommandsCaptionWidth = 0, FAllCommandsLinksCountWidth = 0,
      FAllCommandsShortCutWidth = 0;
  // The window procedures the form replaced in the all-commands, groups and group-items lists.
  TWndMethod FAllCommandListBoxOldWndProc, FGroupListBoxOldWndProc, FGroupItemListBoxOldWndProc;

  // The groups page (design time): its actions, and the selection of the
  // group-items list, which the form keeps (not the designer).
  TActionList* alGroupCustomize = nullptr;
  TAction *aAddGroup = nullptr, *aDeleteGroup = nullptr, *aMoveUpGroup = nullptr, *aMoveDownGroup = nullptr;
  TAction *aAddGroupItem = nullptr, *aDeleteGroupItem = nullptr, *aMoveUpGroupItem = nullptr,
          *aMoveDownGroupItem = nullptr;
  // Does not own its components; one that is freed leaves it.
  TdxBarComponentList* FSelectedGroupItems = nullptr;
  // The manager's link events before the form took them to refresh the all-commands list.
  TdxBarItemLinkEvent FItemLinkAddOld, FItemLinkChangeOld, FItemLinkDeleteOld;
  bool FItemLinkEventsTaken = false;
  TcxComponentListChangeEvent FGroupsOldChangeEvent;

  void aAddGroupExecute(TObject* Sender);
  void aDeleteGroupExecute(TObject* Sender);
  void aMoveGroupExecute(TObject* Sender);
  void aAddGroupItemExecute(TObject* Sender);
  void aDeleteGroupItemExecute(TObject* Sender);
  void aMoveGroupItemExecute(TObject* Sender);
  void lbGroupsClick(TObject* Sender);
  void lbGroupsKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void lbGroupItemsClick(TObject* Sender);
  void lbGroupItemsKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void lbGroupsMeasureItem(TWinControl* Control, int Index, int& Height);
  void lbGroupsDrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);
  // The group that is the single selection of the groups list, nil otherwise.
  TdxBarGroup* SelectedGroup();
  // The actions of the group-items list: adding needs a single group, the
  // rest follow the list's selection.
  void UpdateGroupItemActions();

  // Handlers.
  void LAllCommandsDrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);
  void LAllCommandsKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void CBShowCommandsWithShortCutClick(TObject* Sender);
  void lbBarsListClick(TObject* Sender);
  void lbBarsListDrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);
  void lbCategoriesClick(TObject* Sender);
  void lbItemsClick(TObject* Sender);
  void lbItemsDrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);
  void CBMenusShowRecentItemsFirstClick(TObject* Sender);
  void CBShowFullMenusAfterDelayClick(TObject* Sender);
  void BResetUsageDataClick(TObject* Sender);
  void CBLargeIconsClick(TObject* Sender);
  void CBHint1Click(TObject* Sender);
  void CBHint1ExClick(TObject* Sender);
  void CBHint2Click(TObject* Sender);
  void ComboBoxMenuAnimationsClick(TObject* Sender);
  void BCloseClick(TObject* Sender);
  void BHelpClick(TObject* Sender);

 protected:
  void RefreshListBox(TListBox* AListBox) override;
  void RestoreManagerHandlers() override;
  // The manager's link events given back as they were before the form took them.
  void ClearItemLinkEvents();
  void HandleItemListChanged(TObject* Sender, TComponent* AComponent, TcxComponentCollectionNotification AAction) override;
  void LAllCommandsClick(TObject* Sender);
  void AllCommandsWndProc(TMessage& Message);
  // The groups and group-items lists answer the list messages here.
  void GroupsWndProc(TMessage& Message);
  void GroupItemsWndProc(TMessage& Message);
  // Deleting in the group-items list takes the component out of the selected group; it stays alive.
  void RemoveGroupItem(TObject* AObject);
  void HandleGroupsChanged(TObject* Sender, TComponent* AComponent, TcxComponentCollectionNotification AAction);
  // Bursts of link changes at design time cost one refresh of the all-commands list.
  void ItemLinkChanged(TdxBarManager* Sender, TdxBarItemLink* AItemLink);

 private:
  void FillAnimationsCombo(TComboBox* ACombo);
  // The key tips of the bars of the manager's window, by the classes of their objects.
  void FillKeyTips();
  void ReplacePlaceHolder(TPanel*& APlace, TLabel* ALabel, TdxBarPopupMenu* AMenu);
  // Set while the option controls are loaded from the manager: their
  // handlers must not write the values back.
  bool FLoadingOptions = false;
};

void dxBarCustFormInitialize();
void dxBarCustFormFinalize();
