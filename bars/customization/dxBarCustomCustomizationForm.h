// The base of the modeless "Customize" window through which a user edits one
// bar manager: its toolbars, categories and commands. The process holds at
// most one such form; the routines below create, find, show and free it.
#pragma once

#include "bars/customization/dxBarCustomizationFormPainter.h"
#include "foundation/cxClassesComponents.h"
#include "platform/gui/Forms.h"

#include <utility>
#include <vector>

class TAction;
class TActionList;
class TBasicAction;
class TImageList;
class TListBox;
class TdxBar;
class TdxBarButton;
class TdxBarCombo;
class TdxBarItem;
class TdxBarPopupMenu;
class TdxBarManager;
class TdxBarRunTimeSelectionController;
class TdxBarCustomizationFormListBoxHelper;
class TcxComponentList;
class TcxCustomLookAndFeelPainter;
class IdxBarDesigner;
using TcxCustomLookAndFeelPainterClass = const TcxCustomLookAndFeelPainter*;

// Posted by the form to itself for a deferred full refresh of the list box in WParam.
constexpr UINT WM_DXREFRESHLISTBOX = WM_APP + 104;
// Posted by the form to itself when one of its popup menus closed: the
// menus' buttons are disabled again once the click that closed the menu ran.
constexpr UINT WM_DXPOPUPMENUCLOSED = WM_APP + 105;

class TdxBarCustomCustomizationForm : public TForm {
  DECLARE_CLASS(TdxBarCustomCustomizationForm, TForm)
  // Reads the stored definitions; the manager is known before.
  explicit TdxBarCustomCustomizationForm(TdxBarManager* ABarManager);
  ~TdxBarCustomCustomizationForm() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;

  TdxBarManager* BarManager = nullptr;

  virtual void RunHelpAction();
  virtual TColor GetCommandsListColor();
  // The toolbar shown in a row of the toolbars list, nil out of range.
  virtual TdxBar* GetToolbarAtRow(int ARow);
  virtual TListBox* GetToolbarsListBox() = 0;
  virtual TListBox* CategoriesList() = 0;
  virtual TListBox* GetCommandsListBox() = 0;
  virtual TdxBarCustomizationFormPainterClass PainterClass();
  virtual void RefreshListBoxes() = 0;
  virtual void PreparePages() {}
  // Replaces the item list's change handler: the old one, then the commands list follows.
  virtual void HandleItemListChanged(TObject* Sender, TComponent* AComponent, TcxComponentCollectionNotification AAction);
  virtual void RestoreManagerHandlers();
  virtual void ShowItemDescription(const String&) {}
  virtual void BarManagerStyleChanged();
  virtual void DesignSelectionChanged(TObject* Sender) = 0;
  virtual void SelectPage(int APageIndex) = 0;
  virtual void SwitchToItemsPage() = 0;
  virtual void UpdateHelpButton() = 0;
  virtual void UpdateOptions() = 0;

  TcxCustomLookAndFeelPainterClass LookAndFeelPainter();
  // The designer's selection when the form opened.
  const std::vector<TPersistent*>& SelectionList() const { return FSelectionList; }
  // The single selected toolbar of the toolbars list, nil unless exactly one row is selected.
  TdxBar* SelectedBar();
  // Shows or hides the form with the main form (the show and hide flags of its position).
  void UpdateVisibility(const WINDOWPOS& AWindowPos);
  // The toolbar actions' enabled states follow the toolbars list's selection.
  void UpdateToolbarActions();

  // Stored components.
  TImageList* imgGroups = nullptr;
  TActionList* alCustomize = nullptr;
  TAction* aNewToolBar = nullptr;
  TAction* aRenameToolBar = nullptr;
  TAction* aDeleteToolBar = nullptr;
  TAction* aResetToolBar = nullptr;
  TAction* aAddItem = nullptr;
  TAction* aDeleteItem = nullptr;
  TAction* aMoveUpItem = nullptr;
  TAction* aMoveDownItem = nullptr;
  TAction* aSubMenuEditor = nullptr;
  TAction* aClearItemList = nullptr;

  // The internal manager of the design-time popup menus beside the category
  // and command labels, its buttons and the menus.
  TdxBarManager* BarManager1 = nullptr;
  TdxBarButton *CategoriesAdd = nullptr, *CategoriesInsert = nullptr, *CategoriesRename = nullptr,
               *CategoriesVisible = nullptr, *CategoriesDelete = nullptr;
  TdxBarCombo* CategoriesItemsVisible = nullptr;
  TdxBarButton *CommandsAdd = nullptr, *CommandsDelete = nullptr, *CommandsClear = nullptr, *CommandsMoveUp = nullptr,
               *CommandsMoveDown = nullptr, *CommandsSubMenuEditor = nullptr;
  TdxBarPopupMenu *CategoriesPopupMenu = nullptr, *CommandsPopupMenu = nullptr;

  // Popup menu handlers (design time).
  void CategoriesAddClick(TObject* Sender);
  void CategoriesInsertClick(TObject* Sender);
  void CategoriesRenameClick(TObject* Sender);
  void CategoriesVisibleClick(TObject* Sender);
  void CategoriesItemsVisibleChange(TObject* Sender);
  void CategoriesDeleteClick(TObject* Sender);
  void CategoriesPopupMenuPopup(TObject* Sender);
  // More than one category, one selected, and every command of the list may be deleted.
  bool CanDeleteCategory();
  void CommandsPopupMenuPopup(TObject* Sender);
  void CommandsAddClick(TObject* Sender);
  void CommandsDeleteClick(TObject* Sender);
  void CommandsClearClick(TObject* Sender);
  void CommandsMoveUpClick(TObject* Sender);
  void CommandsMoveDownClick(TObject* Sender);
  void CommandsSubMenuEditorClick(TObject* Sender);

  // Action handlers.
  void aNewToolBarExecute(TObject* Sender);
  void aRenameToolBarExecute(TObject* Sender);
  void aDeleteToolBarExecute(TObject* Sender);
  void aResetToolBarExecute(TObject* Sender);
  void aAddItemExecute(TObject* Sender);
  void aDeleteItemExecute(TObject* Sender);
  void aMoveItemExecute(TObject* Sender);
  void aSubMenuEditorExecute(TObject* Sender);
  void aClearItemListExecute(TObject* Sender);

  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;
  void DestroyWindowHandle() override;
  void MouseWheelHandler(TMessage& Message) override;

 protected:
  // The customized manager's owner beginning to go ends the customization.
  void Notification(TComponent* AComponent, TOperation AOperation) override;
  // Gives the manager its handlers and its designer back and forgets it.
  void LeaveManager();
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormDestroy(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormHide(TObject* Sender);
  // The manager's index of the category selected in the categories list, -1 when none.
  int SelectedCategory();
  TdxBarItem* CommandAtRow(int ARow);
  // Refreshes the commands list, selects the item's row and focuses the list.
  void SelectCommand(TdxBarItem* AItem);
  // Selects the category row, rebuilds the commands list and focuses the categories list.
  void CategoryRowChanged(int ARow);
  // Re-enables what the form disabled while shown.
  void EnableDisabledWindows();
  virtual void RefreshListBox(TListBox* AListBox) = 0;
  // A full refresh of the list once the messages now queued are handled.
  void PostRefresh(TListBox* AListBox);
  // Brings a list that shows items up to date after a change of the manager's item list.
  void FollowItemListChange(TListBox* AListBox, TComponent* AComponent, TcxComponentCollectionNotification AAction);
  void HandleBarsChanged(TObject* Sender, TcxComponentCollectionItem* AItem, TcxComponentCollectionNotification AAction);
  // The manager's categories changed: the categories list follows once the change is whole.
  void HandleCategoriesChanged(TObject* Sender);
  // Refills the categories list when its rows no longer name the manager's categories,
  // keeping the category shown selected, and the commands list with it.
  void FollowCategoriesChange();

 public:
  // The lists follow the model and the designer's selection.
  // Whether a selected object of a list may be deleted.
  using TdxBarListCanDeleteProc = bool (TdxBarCustomCustomizationForm::*)(TObject* AObject);
  using TdxBarListFreeProc = void (TdxBarCustomCustomizationForm::*)(TObject* AObject);
  // Brings a list up to date after a change of AItem (nil: of the whole list).
  void SynchronizeListBox(TListBox* AListBox, TObject* AItem, TcxComponentCollectionNotification AAction);
  // Selects in the list the objects of the designer's selection.
  void PullDesignerSelection(TListBox* AListBox);
  // Makes the designer's selection the list's selection (the manager when nothing is selected).
  // False when the designer's listeners freed this form meanwhile.
  bool PushListBoxSelection(TListBox* AListBox);
  void UpdateListActions(TListBox* AListBox, TAction* AAdd, TAction* ADelete, TAction* AMoveUp, TAction* AMoveDown,
                         TdxBarListCanDeleteProc ACanDelete = nullptr);
  // Frees (or hands to AFreeProc) the selected objects, last first; the next row takes the selection.
  // False when freeing an object (its OnDestroy, OnBarDelete, OnItemLinkDelete) freed this
  // form or its manager: the caller stops there.
  // The designer's answer to the change may free them too.
  bool DeleteListBoxSelection(TListBox* AListBox, bool AUpdateSelection, TdxBarListFreeProc AFreeProc = nullptr);
  // Moves the selected objects one step up (-1) or down (+1) as one block inside AList. False
  // when the designer's answer to the move (or a change handler of AList) freed this form or
  // its manager.
  bool MoveListBoxSelection(TListBox* AListBox, TcxComponentList* AList, int ADirection);
  bool IsBarDeletable(TObject* ABar);
  // The designer the lists select through: the form designer in design mode,
  // the form's own run-time selection at run time.
  IdxBarDesigner* ListDesigner();
  TdxBarRunTimeSelectionController* RunTimeSelectionController() const { return FRunTimeSelectionController; }
  // The objects of the list's selected rows, in row order.
  std::vector<TObject*> ListBoxSelectedObjects(TListBox* AListBox);
  // Scrolls the first selected row into view.
  void MakeListBoxSelectionVisible(TListBox* AListBox);
  // The actions of the toolbars and commands lists, on their update-events message.
  void UpdateToolbarListActions();
  void UpdateCommandListActions();
  // While it holds a list, that list ignores the designer's echo of its own selection.
  TListBox* FAlreadySynchronous = nullptr;
  TdxBarRunTimeSelectionController* FRunTimeSelectionController = nullptr;
  TdxBarCustomizationFormListBoxHelper* FBarListBoxHelper = nullptr;
  TdxBarCustomizationFormListBoxHelper* FCategoryListBoxHelper = nullptr;
  TdxBarCustomizationFormListBoxHelper* FItemsListBoxHelper = nullptr;

 protected:
  // The designer's selection when the form opened; it comes back when the form goes.
  std::vector<TPersistent*> FSelectionList;
  TcxComponentCollectionChangeEvent FBarsOldChangeEvent;
  TcxComponentListChangeEvent FItemsOldChangeEvent;
  TNotifyEvent FCategoriesOldChangeEvent;

 private:
  // The popup menus' buttons carry short cuts (Del, Ins, Ctrl+Up,
  // Ctrl+Down) that the keyboard hook would run for a key typed anywhere in
  // the form, before the focused list sees it. They are enabled only while
  // their menu is up, by the menu's popup handler.
  void DisablePopupButtons();
  void PopupMenuCloseUp(TObject* Sender);
  // DeleteListBoxSelection's work before the designer is told.
  bool DeleteListBoxRows(TListBox* AListBox, bool AUpdateSelection, TdxBarListFreeProc AFreeProc);
  // Takes away the row of AObject (nothing when it has none). The row is looked for first
  // above the place where the list lost its last row, then from there down: a burst frees
  // its commands last first, in the order of the lists, so that each list is walked about
  // once for the whole burst instead of once from its top for every command.
  void DeleteRowOfObject(TListBox* AListBox, TObject* AObject);
  // Frees AObject whose row the caller took from AListBox already: that list is not
  // searched for it again as it goes.
  void FreeRowObject(TListBox* AListBox, TObject* AObject, TdxBarListFreeProc AFreeProc);

  // Where each list lost its last row.
  std::vector<std::pair<TListBox*, int>> FLastDeletedRows;
  // The list and the object whose row is gone already, while the object is freed.
  TListBox* FRowGoneList = nullptr;
  TObject* FRowGoneObject = nullptr;

  std::vector<HWND> FDisabledWindows;
  int FDesignedHeight = 0;
  // The menus' close-up handlers the form found (the drop-down buttons').
  TNotifyEvent FCategoriesMenuCloseUp;
  TNotifyEvent FCommandsMenuCloseUp;
};

using TdxBarCustomizationFormClass = TClassOf<TdxBarCustomCustomizationForm, TdxBarManager*>;
// The class dxBarShowCustomizationForm makes; the concrete form's module step sets it.
TdxBarCustomizationFormClass& dxBarCustomizationFormClass();
TdxBarCustomCustomizationForm* dxBarGetCustomizationForm();
bool dxBarCustomizationFormExists();
// Opens the form for the manager (nothing when one is open) or closes it.
void dxBarShowCustomizationForm(TdxBarManager* AManager, bool AShow);
// Closes the customization form when it is the manager's, however it was
// opened: its manager, or the form that holds it, is going.
void dxBarCloseCustomizationFormOf(TdxBarManager* AManager);
void dxBarNotifyCustomizationFormStyleChanged();
void dxBarUpdateCustomizationFormHelpButton();
void dxBarUpdateCustomizationFormOptions();
// Copies the manager's font name and charset to the form's font.
void dxBarApplyManagerFont(TCustomForm* AForm, TdxBarManager* AManager);
// Repaints the toolbars of every live manager but AManager.
void dxBarRepaintOtherManagersBars(TdxBarManager* AManager);
// The list messages, registered by the module step.
UINT dxWM_LB_SYNCHRONIZE();
UINT dxWM_LB_SYNCHRONIZESELECTION();
UINT dxWM_LB_UPDATEEVENTS();
void dxBarCustomCustomizationFormInitialize();
void dxBarCustomCustomizationFormFinalize();
