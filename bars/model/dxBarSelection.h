// Design-time selection of the bar system's objects (items, toolbars, item
// links) and the seams through which the form designer and the design
// controller of the customization layer are reached. The program never runs
// in design mode: until those are there, every query answers its neutral
// value (not selected, nothing customizing, deleting allowed).
#pragma once

#include "bars/model/dxBarBase.h"

class TCanvas;
class TCustomForm;
class TCustomdxBarControl;
class TdxBarControl;
class TdxObjectList;

DECLARE_ENUM(TdxBarCustomizationAction, caReset, caDelete, caDeleteItem, caDeleteLink, caChangeCaption,
             caChangeButtonPaintStyle, caChangePosition, caChangeViewLevels, caChangeButtonGroup,
             caChangeDistributed, caChangeBeginGroup, caChangeVisible, caChangeRecentList)
using TdxBarCustomizationActions = TSet<TdxBarCustomizationAction, 16>;
DECLARE_ENUM(TdxBarSelectionStatus, ssUnselected, ssActiveSelected, ssInactiveSelected)
DECLARE_ENUM(TdxBarSelectionOperation, soAdd, soExclude, soExclusive)

// What the designer and the customization form ask of a selectable object.
// ADeleteComponent: the component itself is to go, not only its placements.
class IdxBarSelectableItem {
 public:
  virtual bool MayBeDeleted(bool ADeleteComponent) = 0;
  // Clears the caller's reference first: the object may be gone afterwards.
  virtual void DeleteFromDesigner(IdxBarSelectableItem*& AReference, bool ADeleteComponent) = 0;
  virtual void RunCustomizationAction(TdxBarCustomizationAction AAction) = 0;
  virtual TdxBarManager* BarManager() const = 0;
  virtual void CollectMasterObjects(TdxObjectList* AList) = 0;
  // What to select once this object is deleted.
  virtual IdxBarSelectableItem* FollowingSelectable() = 0;
  virtual TPersistent* SelectableParentObject() = 0;
  virtual TdxBarSelectionStatus DesignSelectionState() = 0;
  virtual TdxBarCustomizationActions SupportedCustomizationActions() = 0;
  virtual void RefreshDesignView() = 0;
  virtual bool HasMultipleParts() = 0;
  virtual bool IsDesignSelected() = 0;
  virtual void SelectInDesigner(TdxBarSelectionOperation AOperation) = 0;
  // Selects the containing object instead; false when it did nothing.
  virtual bool SelectParentInDesigner() = 0;
  virtual void SelectionStateChanged() = 0;
  virtual TPersistent* SelectableInstance() = 0;

 protected:
  ~IdxBarSelectableItem() = default;
};

// The form designer of a manager being designed.
class IdxBarDesigner {
 public:
  virtual bool CanDeleteComponent(TComponent* AComponent) = 0;
  virtual TdxBarSelectionStatus GetSelectionStatus(TPersistent* AObject) = 0;
  virtual void SelectObject(TPersistent* AObject, TdxBarSelectionOperation AOperation) = 0;
  virtual String UniqueName(const String& ABaseName) = 0;
  // Opens the source of the component's default event handler.
  virtual void ShowDefaultEventHandler(TComponent* AComponent) = 0;
  // The objects the designer lists as its selection.
  virtual void GetSelection(TdxObjectList* /*AList*/) {}

 protected:
  ~IdxBarDesigner() = default;
};

// The process's design controller of the customization layer: what is being
// customized and selected, the customization form, the popups and drags it
// runs, and the keys it takes in the designer. It is the bar model's one way
// into that layer. Every question has a neutral answer here, which is what
// the bars get while no customization layer is there: no form is open, no
// popup shows and no designer takes keys.
class IdxBarDesignController {
 public:
  // The link whose settings customization actions copy; nil when none.
  virtual TdxBarItemLink* CustomizingItemLink() { return nullptr; }
  virtual IdxBarSelectableItem* LastSelectedItem() { return nullptr; }
  // Forgets the object when it is the last selected one.
  virtual void DropSelection(IdxBarSelectableItem* /*AItem*/) {}
  virtual void SynchronizeLastSelectedItem() {}
  // The link selected in the manager's designer, nil when none.
  virtual TdxBarItemLink* DesignSelectedLink(TdxBarManager* /*AManager*/) { return nullptr; }
  virtual bool IsSelectionComplex(TdxBarManager* /*AManager*/) { return false; }
  // Whether the designer has the object (a toolbar) selected.
  virtual bool IsSelected(TPersistent* /*AObject*/) { return false; }
  // Whether a selected item shows the default selection frame.
  virtual bool NeedDefaultSelection(TPersistent* /*AItem*/) { return true; }
  // 0 selects the item alone, 1 adds it to the selection, 2 toggles it.
  virtual void SelectItem(TPersistent* /*AItem*/, int /*AOperation*/) {}
  // The last selected object follows a selection change.
  virtual void SelectionChanged(TObject* /*AObject*/) {}
  // A toolbar is being moved with the mouse.
  virtual void SetMoving(bool /*AValue*/) {}
  virtual void ShowCustomizePopup(TCustomdxBarControl* /*ABarControl*/, TdxBarItemLink* /*ALink*/) {}
  // The popup that lists the manager's toolbars, drawn by that painter.
  virtual void ShowToolbarsPopup(TdxBarManager* /*AManager*/, const TdxBarPainter* /*APainter*/) {}
  // The quick-customization popup of a toolbar, opened against a screen
  // rectangle; the open one (nil when none); its hiding timer.
  virtual bool HasQuickControl() { return false; }
  virtual TdxBarControl* ShowQuickControl(TdxBarControl* /*ABarControl*/, const TRect& /*AOwnerRect*/) {
    return nullptr;
  }
  virtual TdxBarControl* QuickControl() { return nullptr; }
  virtual void StartQuickControlHidingTimer() {}
  // A manager goes: the internal items made for it, which are not its own
  // (its form owns them), go first, as nothing else would tell them.
  virtual void BarManagerDestroying(TdxBarManager* /*AManager*/) {}
  // The entries of a toolbar's overflow popup that belong to quick
  // customizing: the "Add or Remove Buttons" sub-menu (an internal sub item
  // that begins a group and asks ABarControl->FillQuickCustomizeLinks when
  // it opens); the internal button that stands for each link the user may
  // show or hide; the "Reset Toolbar" button, which calls
  // ABarControl->ResetToolbar(); the designer's customize entry.
  virtual void AddQuickAccessItem(TdxBarControl* /*ABarControl*/, TdxBarItemLinks* /*ALinks*/) {}
  virtual TdxBarItem* CreateQuickCustItem(TdxBarControl* /*ABarControl*/) { return nullptr; }
  virtual TdxBarItem* CreateResetToolbarItem(TdxBarControl* /*ABarControl*/) { return nullptr; }
  virtual void AddCustomizeItem(TdxBarItemLinks* /*ALinks*/, bool /*ABeginGroup*/) {}
  // The designer's action on a double-clicked item in design mode.
  virtual void DesignerAction(TdxBarItem* /*AItem*/) {}
  // The open customization form, nil when none, and its window (the form's,
  // nil while it has none).
  virtual TCustomForm* CustomizationForm() { return nullptr; }
  // The customize popup stays above the customization form while the
  // keyboard focus goes back to that form (only while customizing by popup).
  virtual void SetCustomizePopupTopMosts(bool /*ATopMost*/) {}
  virtual HWND CustomizationFormWindow();
  // Opens the customization form for the manager, or closes it (AShow false).
  virtual void ShowCustomizationForm(TdxBarManager* /*AManager*/, bool /*AShow*/) {}
  // The manager the open form customizes and whether the form is the active window.
  virtual TdxBarManager* CustomizationFormManager() { return nullptr; }
  virtual bool IsCustomizationFormActive() { return false; }
  // What the open form is told: the show and hide flags of the main form's
  // position to mirror, and that the manager's style, help button or
  // options changed.
  virtual void UpdateCustomizationFormVisibility(const WINDOWPOS& /*APos*/) {}
  virtual void CustomizationFormStyleChanged() {}
  virtual void UpdateCustomizationFormHelpButton() {}
  virtual void UpdateCustomizationFormOptions() {}
  // The open sub-menu editor's window, nil when none.
  virtual HWND SubMenuEditorWindow() { return nullptr; }
  // The open quick-customization popup's window (nil when none), whether it
  // is active, whether a screen point lies on its parent toolbar's mark, and
  // closing it.
  virtual HWND QuickControlWindow() { return nullptr; }
  virtual bool IsQuickControlActive() { return false; }
  virtual bool IsOnQuickControlMark(const POINT& /*AScreenPoint*/) { return false; }
  virtual void CloseQuickControl() {}
  // Items are being dragged.
  virtual bool IsItemDragging() { return false; }
  // The designer's keys: a key it already processed, selecting the parent
  // of the selection and deleting the selection (true when done).
  virtual bool KeyAlreadyProcessed() { return false; }
  virtual bool SelectParentComponent() { return false; }
  virtual bool DeleteSelectedObjects(bool /*AByCtrl*/) { return false; }
  // Tells the form's designer that the form changed.
  virtual void DesignerModified(TCustomForm* /*AForm*/) {}

 protected:
  ~IdxBarDesignController() = default;
};

// The drag of an item (and its link) while customizing. Each manager owns
// one, made with the manager by the maker the customization layer installs
// (none without that layer); the manager's RunItemDrag runs it.
class TdxBarCustomDragInfo : public TObject {
  DECLARE_CLASS(TdxBarCustomDragInfo, TObject)
  virtual void BeginDrag(TdxBarItem* AItem, TdxBarItemLink* AItemLink) = 0;
  // The modal loop, until the drop, Esc or the capture's loss.
  virtual void HandleDragging() = 0;
  virtual void EndDrag() = 0;
  // The item being dragged, nil between drags.
  virtual TdxBarItem* DraggingItem() const = 0;
};
using TdxBarDragInfoMaker = TdxBarCustomDragInfo* (*)(TdxBarManager* AManager);
TdxBarDragInfoMaker& dxBarDragInfoMaker();

using TdxBarDesignerLookup = IdxBarDesigner* (*)(TdxBarManager* AManager);
// Filled by the customization layer; nil: no manager has a designer.
TdxBarDesignerLookup& dxBarDesignerLookup();
// The manager's designer: only while the manager is designed, else nil.
IdxBarDesigner* dxBarDesignerOf(TdxBarManager* AManager);
// Filled by the customization layer; nil until then.
IdxBarDesignController*& dxBarDesignControllerSlot();

// The look of an item's entry in the customization form's command list.
enum class TdxBarCommandListEntry { Button, Edit, Combo };
// Draws an item's entry of the customization form's command list with the
// form's painter; filled by the customization layer.
using TdxBarCommandListDrawProc = void (*)(TCanvas* ACanvas, const TRect& ARect, bool ASelected,
                                           const String& ACaption, TdxBarItem* AItem,
                                           TdxBarCommandListEntry AEntry);
TdxBarCommandListDrawProc& dxBarCommandListDrawer();
